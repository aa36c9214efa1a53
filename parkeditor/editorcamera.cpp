/*
 * Places the park editor's camera on a circle around a look-at point and publishes the view.
 * SetTarget, NextView and StartTurn only change state; Update turns that state into an eye
 * position, pushes it off the park's edge and hands it to the camera. PadToGrid reads the same
 * angle, so the pad's directions follow a turn while it is still running.
 */
#include "parkeditor/editorcamera.h"

#include "Pc/qvstub.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "parkeditor/editorglobal.h"
#include "render/m3d.h"

namespace {

constexpr int32_t UNIT = 4096;

// Moves a coordinate that would rest 0 to 29 units inside the park's edge 2 units outside it.
int32_t OffTheEdge(int32_t fixed, int32_t half) {
  int32_t whole = fixed >> 12;
  int32_t moved = whole;
  // With half at 2720, a whole coordinate of 2700 becomes 2722 and -2700 becomes -2722. A
  // coordinate that is not moved keeps its fraction.
  if (half - moved >= 0 && half - moved <= 29) moved = half + 2;
  if (moved + half >= 0 && moved + half <= 29) moved = -half - 2;
  return moved == whole ? fixed : moved * UNIT;
}

}  // namespace

CEditorCamera::CEditorCamera() {
  mView = 1;
  mAngle = EDITOR_CAMERA_START_ANGLE;
  mTurnStep = 0;
  mTripod = new CGameObject();
  mCamera = new CCamera(mTripod);
  mCamera->mMode = CAM_MODE_FIXED_POINT;
  mEye = CVector{0, -2000 * UNIT, 0};
  mCamera->mPos[0] = mEye.x;
  mCamera->mPos[1] = mEye.y;
  mCamera->mPos[2] = mEye.z;
  mCamera->mTrackTripod = 0;
  mLookAt = new CGameObject();
  mCamera->mTarget = mLookAt;
  mCamera->mTrackTarget = 1;
}

CEditorCamera::~CEditorCamera() {
  // The camera was built on the tripod and targets the look-at object, so it goes before both.
  delete mCamera;
  delete mLookAt;
  delete mTripod;
}

void CEditorCamera::NextView() { mView = (mView + 1) % EDITOR_CAMERA_VIEWS; }

void CEditorCamera::StartTurn() {
  if (mTurnStep == 0) mTurnStep = EDITOR_CAMERA_TURN_STEP;
}

void CEditorCamera::SetTarget(int32_t x, int32_t y, int32_t z) {
  if (mLookAt->mPos[0] == x && mLookAt->mPos[1] == y && mLookAt->mPos[2] == z) return;
  mLookAt->mPos[0] = x;
  mLookAt->mPos[1] = y;
  mLookAt->mPos[2] = z;
  mCamera->mTarget = mLookAt;
  mCamera->mTrackTarget = 1;
}

void CEditorCamera::Update() {
  if (mTurnStep) {
    int before = mAngle;
    int after = before + mTurnStep;
    // Crossing a multiple of 1024 ends the turn exactly on it. From 3072, steps of 128 reach 4096
    // on the eighth update, stored as 0.
    if (after / 1024 != before / 1024) {
      mAngle = static_cast<int16_t>((after / 1024 * 1024) & 4095);
      mTurnStep = 0;
    } else {
      mAngle = static_cast<int16_t>(after);
    }
  }
  const int32_t cx = mLookAt->mPos[0], cy = mLookAt->mPos[1], cz = mLookAt->mPos[2];
  int32_t radius = 2000, height = 1732, angle = mAngle;
  switch (mView) {
    case 0:
      radius = 1000;
      height = 1200;
      angle = (mAngle + 340) & 4095;
      break;
    case 1:
      angle = (mAngle + 340) & 4095;
      break;
    case 2:
      break;
    default:
      // Stored in mAngle itself, so PadToGrid also works from the start angle in this view.
      mAngle = EDITOR_CAMERA_START_ANGLE;
      radius = 0;
      height = 4000;
      break;
  }
  mEye.x = cx + Qvstub_FixedCos(angle) * radius;
  mEye.z = cz + Qvstub_FixedSin(angle) * radius;
  mEye.y = cy - height * UNIT;
  mEye.x = OffTheEdge(mEye.x, ParkWidth * 340 / 2);
  mEye.z = OffTheEdge(mEye.z, ParkDepth * 340 / 2);
  // A fixed eye: the camera neither rides its tripod nor moves the eye itself.
  mCamera->mTrackTripod = 0;
  mCamera->mPos[0] = mEye.x;
  mCamera->mPos[1] = mEye.y;
  mCamera->mPos[2] = mEye.z;
  mCamera->mTripodPos = mCamera->mPrevTripodPos = mEye;
  mCamera->mEyeOffset = CVector{0, 0, 0};
  if (pCurrentViewport) mCamera->AI();
  // Written again after AI so that the published view uses this eye, whatever AI left in mPos.
  mCamera->mPos[0] = mEye.x;
  mCamera->mPos[1] = mEye.y;
  mCamera->mPos[2] = mEye.z;
  mCamera->PublishView();
}

int CEditorCamera::PadToGrid(int pad) const {
  // Grid bits for left, right, up and down in each quarter of the camera angle.
  static const int kMap[4][4] = {
      {EDGRID_Z_PLUS, EDGRID_Z_MINUS, EDGRID_X_MINUS, EDGRID_X_PLUS},
      {EDGRID_X_PLUS, EDGRID_X_MINUS, EDGRID_Z_PLUS, EDGRID_Z_MINUS},
      {EDGRID_Z_MINUS, EDGRID_Z_PLUS, EDGRID_X_PLUS, EDGRID_X_MINUS},
      {EDGRID_X_MINUS, EDGRID_X_PLUS, EDGRID_Z_MINUS, EDGRID_Z_PLUS},
  };
  // Adding 512 rounds to the nearest quarter: 3072 gives quarter 3, and a turn from there changes
  // the mapping half-way, at 3584, to quarter 0.
  int quarter = ((mAngle + 512) & 4095) / 1024;
  int grid = 0;
  for (int k = 0; k < 4; k++)
    if (pad & (1 << k)) grid |= kMap[quarter][k];
  return grid;
}
