/*
 * Stores the camera points of a level and, during a replay, moves a skater's camera between them.
 * Points are added to a list that a reset empties by its count alone. An update then tests whether
 * the skater is still in view, picks a near point, rewrites the control words and the camera if it
 * switches, and finally applies the current point's view even when nothing switched. Each skater
 * has a separate ReplayCameraInfo record, but the control words, the CamView settings and the
 * viewport are shared, so the skater updated last decides them.
 */
#include "objects/campt.h"

#include <cstddef>
#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/util.h"
#include "objects/camera.h"
#include "objects/trigger.h"
#include "render/m3d.h"
#include "render/model.h"
#include "skater/ruvak.h"

SCameraPoint CamptPoints[CAMPT_MAX_POINTS];
int32_t CamptCount;
int32_t CamptControl[CAMPT_MAX_POINTS] = {0x532, 0x550, 0x51E, 0x53C, 0x532, 0x550, 0x51E, 0x800};
SReplayCameraInfo ReplayCameraInfo[2];

namespace {

// The level's fog, taken when its points are added (the level scripts set it before), so
// that the distance fog of a fixed camera is always the level's plus the distance.
int32_t LevelFogStart = 6000;
int32_t LevelFogRange = 2048;

// Rows 4 to 6 are rows 0 to 2 with a yaw of 2048, half a turn, so they frame the skater from the
// other side; row 5 also stands 20 units further back than row 1.
struct SPreset {
  int32_t fovTan, distance, pitch, height, yaw;
};
// Preset 3 keeps the view as it is (fovTan 0 marks it).
constexpr SPreset kPresets[7] = {
    {2410, 245, 215, -70, 0},   {2930, 175, 50, -17, 0},   {3410, 290, 150, -108, 0},
    {0, 0, 0, 0, 0},            {2410, 245, 215, -70, 2048}, {2930, 195, 50, -17, 2048},
    {3410, 290, 150, -108, 2048},
};

// Tests against the current count, not the array size, so an index kept in a replay record from
// before a reset is rejected until that many points exist again.
bool ValidPoint(int32_t i) { return i >= 0 && i < CamptCount; }

}  // namespace

void Campt_Reset() { CamptCount = 0; }

// The three values equal the distance, pitch and height of preset 2, so a level starts with that
// framing.
void Campt_ResetForLevel() {
  CamptCount = 0;
  CamViewDistance = 290;
  CamViewPitch = 150;
  CamViewHeight = -108;
}

void Campt_AddPoint(int32_t node) {
  CVector position{};
  const void* rest = Trig_GetPosition(&position, node);
  // A node whose four bytes would run past the file is passed on with a length of 0, which the
  // other overload refuses.
  const int32_t bytes = rest && Trig_InFile(rest, 4) ? 4 : 0;
  Campt_AddPoint(node, position, rest, bytes);
}

void Campt_AddPoint(int32_t node, const CVector& position, const void* rest, int32_t restBytes) {
  QASSERT(CamptCount < CAMPT_MAX_POINTS, "Too many camera points!");
  if (CamptCount >= CAMPT_MAX_POINTS) return;
  // Refusing before a slot is filled leaves the count alone, so the list has no gaps. memcpy below
  // reads the fields whatever the alignment of the record.
  if (!rest || restBytes < 4) {
    Log_Printf("Camera point node %d has no kind and preset: not used\n", node);
    return;
  }
  int16_t fields[2];
  memcpy(fields, rest, sizeof(fields));
  SCameraPoint& p = CamptPoints[CamptCount];
  p.node = static_cast<int16_t>(node);
  p.kind = fields[0];
  p.preset = fields[1];
  p.position = position;
  CamptCount++;
  LevelFogStart = M3dFogStart;
  LevelFogRange = M3dFogEnd - M3dFogStart;
}

void Campt_UpdateReplayCamera(CRuvak* skater) {
  if (!skater || !skater->mCamera) return;
  SReplayCameraInfo& r = ReplayCameraInfo[skater == GSkaters[0] ? 0 : 1];
  CCamera* camera = skater->mCamera;
  const CVector pos{skater->mPos[0], skater->mPos[1], skater->mPos[2]};
  const CVector eye = pos + skater->mUp * 110;

  // Is the skater still seen from the present camera?
  const CVector cameraPos{camera->mPos[0], camera->mPos[1], camera->mPos[2]};
  // One clear frame restarts the count. The point is excluded on the 11th blocked frame in a row,
  // so a lamp post passing by does not cause a cut. The exclusion then holds until another point
  // replaces it.
  if (Util_IsLineClear(eye, cameraPos)) {
    r.blockedFrames = 0;
  } else if (++r.blockedFrames > 10) {
    r.excludedPoint = r.currentPoint;
  }

  int32_t best = -1, second = -1;
  int32_t bestDistance = 0x7FFFFFFF, secondDistance = 0x7FFFFFFF;
  for (int32_t i = 0; i < CamptCount; i++) {
    if (i == r.excludedPoint) continue;
    const int32_t d = Util_ApproxDistance(pos, CamptPoints[i].position);
    if (d < bestDistance) {
      second = best;
      secondDistance = bestDistance;
      best = i;
      bestDistance = d;
    }
  }
  int32_t candidate = best, distance = bestDistance;
  // The current point needs no sight test here, because the blocked count above deals with it. A
  // hidden new point gives way to the former best of the scan if that one is in view; otherwise no
  // switch happens this frame.
  if (best != r.currentPoint && best != -1 && !Util_IsLineClear(eye, CamptPoints[best].position)) {
    if (second != r.currentPoint && second != -1 && Util_IsLineClear(eye, CamptPoints[second].position)) {
      candidate = second;
      distance = secondDistance;
    } else {
      candidate = -1;
    }
  }

  // The delay applies only to going straight back. After a switch from point 3 to point 5 at
  // vblank 1000, point 3 must wait until 1060, while point 7 may be taken at once; this stops
  // flicker between two points at similar distances.
  if (candidate != -1 && distance <= 9000 && candidate != r.currentPoint &&
      (candidate != r.previousPoint || GameVblanks >= r.switchTime + 60)) {
    const SCameraPoint& p = CamptPoints[candidate];
    int32_t work = CamptControl[0] & ~(CAMPT_FIXED_CAMERA | CAMPT_FOLLOW_CAMERA);
    work |= p.kind == 1 ? CAMPT_FIXED_CAMERA : CAMPT_FOLLOW_CAMERA;
    CamptControl[0] = work;
    // Replaces the zoom byte and keeps the bits above it: a draw of 2 gives 70.
    work = (work & ~0xFF) | ((50 + 10 * Util_Random(5)) & 0xFF);
    CamptControl[0] = CamptControl[candidate] = work;
    if (distance > 4000) {
      const int32_t left = distance < 10000 ? 10000 - distance : 0;
      CamptControl[0] = (CamptControl[0] & ~0xFF) | ((left * 30 / 6000 + 10) & 0xFF);
    }
    r.switchTime = GameVblanks;
    r.previousPoint = r.currentPoint;
    r.currentPoint = candidate;
    r.currentPosition = p.position;
    if (CamptControl[candidate] & CAMPT_FOLLOW_CAMERA) {
      camera->mMode = CAM_MODE_FOLLOW;
      camera->mTarget = skater;
      camera->mTrackTarget = 1;
      camera->mSnap = 1;
      camera->mTripod = skater;
      camera->mTrackTripod = 1;
      r.preset = p.preset;
    } else if (CamptControl[candidate] & CAMPT_FIXED_CAMERA) {
      camera->mMode = CAM_MODE_FIXED_POINT;
      camera->mTarget = skater;
      camera->mTrackTarget = 1;
      camera->mSnap = 1;
      camera->mTrackTripod = 0;
      camera->mTripodPos = p.position;
      // Without a tripod object the camera stays at mTripodPos, while the target still makes it
      // turn to the skater.
      camera->mTripod = nullptr;
    }
  }

  // The view of the present point. A record that has not switched to a stored point yet
  // (no camera points in the level) leaves the view alone.
  if (!ValidPoint(r.currentPoint)) return;
  const int32_t w = CamptControl[r.currentPoint];
  SViewport* viewport = pCurrentViewport != reinterpret_cast<SViewport*>(-1) ? pCurrentViewport : nullptr;
  if (w & CAMPT_FOLLOW_CAMERA) {
    camera->mYawOffset = 0;
    // Preset 3 and numbers outside the table leave the lens and the CamView settings as they were;
    // only the yaw offset has been cleared.
    if (r.preset >= 0 && r.preset < 7 && r.preset != 3) {
      const SPreset& s = kPresets[r.preset];
      if (viewport) viewport->fovTan = static_cast<uint16_t>(s.fovTan);
      CamViewDistance = s.distance;
      CamViewPitch = s.pitch;
      CamViewHeight = s.height;
      camera->mYawOffset = s.yaw;
    }
  } else if (w & CAMPT_FIXED_CAMERA) {
    if (w & CAMPT_FIXED_FOV) {
      if (viewport) viewport->fovTan = static_cast<uint16_t>(2860 - 10 * (w & 0xFF));
    } else if (w & CAMPT_FOV_FROM_DISTANCE) {
      const int32_t d = Util_Distance(pos, r.currentPosition);
      int32_t clamped = d;
      Util_Clamp(&clamped, 450, 2400);
      // The clamp limits the lens value alone: a zoom of 70 at distance 1000 gives 2389, and
      // nearer than 450 it stops growing. The fog start uses the unclamped distance.
      if (viewport) viewport->fovTan = static_cast<uint16_t>((w & 0xFF) * 34130 / clamped);
      M3dInit_SetFog(0, LevelFogStart + d, LevelFogRange);
    }
  }
}
