/*
 * Turns lists of world objects into transformed meshes and links them into the current viewport's
 * ordering table. M3d_BeginViewport sets the shared viewport, camera and table and derives the
 * projection, view planes and view rotations; the list functions then cull, pick a model, fill the
 * M3d* globals and hand each model to PcModel_DrawMesh, and M3d_EndViewport links the viewport's
 * draw area. Nearly everything passes through those globals rather than arguments, so they must be
 * set before each mesh call. Animated objects take a part-by-part path that reads their stored
 * object matrix, which M3d_CalcObjectMatrix fills. Rotations are 16-bit with 4096 as 1.0, and
 * object positions carry 12 fraction bits.
 */
#include "render/m3d.h"

#include <cstring>
#include <utility>

#include "Pc/display.h"
#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/pcmesh.h"
#include "Pc/qvstub.h"
#include "Pc/timer.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "objects/item.h"
#include "objects/super.h"
#include "objects/trigger.h"
#include "render/anim.h"
#include "render/dbuffer.h"
#include "render/model.h"
#include "render/ordertable.h"
#include "render/services.h"
#include "render/wibble.h"

SViewport* pCurrentViewport;
// The same six planes twice: in camera axes here, and turned into world axes below. The distances
// are identical in both, so world-plane tests need points relative to the camera's position.
SViewPlane M3dViewPlanes[6];
SViewPlane M3dWorldPlanes[6];

SViewCamera* M3dCamera;
SOTEntry* M3dViewOT;
// Scaled view rotation times object rotation: takes model axes straight to aspect-corrected camera
// axes.
int16_t M3dObjectRotation[3][3];
// Object position minus camera position in whole units, still along the world axes.
int32_t M3dObjectOffset[3];
// The offset above turned into camera axes; element 2 is the depth used to choose the level of
// detail.
int32_t M3dObjectOrigin[3];
// High half is an AND mask and low half an OR mask for each face's flags: flags = (high & flags) |
// low. The value 0xFFFF0000 leaves the flags as the model has them.
uint32_t M3dRenderWord = 0xFFFF0000u;
uint32_t M3dTint;
const uint32_t* M3dColourTable;
int32_t M3dColourCount;
int16_t M3dDepthBiasA;
int16_t M3dDepthBiasB;
int16_t M3dDepthBiasDefaults[3];
// Nonzero while a mirrored object is drawn. Mirroring reverses the winding on screen, so the
// facing test has to be reversed with it.
int32_t M3dMirrored;
int32_t M3dFastPath;
int32_t M3dDebugMode;
int32_t M3dSilhouette;
int32_t M3dMovieScreenDrawn;
int32_t M3dWireframeColour;
const SLightingRecord* M3dLighting;
// The current light directions in the object's own axes, so that normals can be lit without being
// rotated.
int16_t M3dLightDirections[3][3];
// Used for lit objects whose own mLighting is null. Just the first of its three directions is
// nonzero.
SLightingRecord M3dDefaultLighting = {
    {{0, 4096, 0}, {0, 0, 0}, {0, 0, 0}},
    {{4096, 0, 0}, {4096, 0, 0}, {4096, 0, 0}},
    {1024, 1024, 1024},
};
int32_t M3dTick;
int32_t M3dPreviousTick;

namespace {

// Fog start and shift of the list being drawn; kept for the lists, not read on this platform.
int32_t ListFogStart;
int32_t ListFogShift;

// (a x b) >> 12 of two 4096-scaled rotations.
void MulRotation(const int16_t a[3][3], const int16_t b[3][3], int16_t out[3][3]) {
  // The product is built in a local array, so out may be the same matrix as a or b. Two entries of
  // 1.0 give 4096 * 4096 >> 12 = 4096.
  int16_t r[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      int32_t s = 0;
      for (int k = 0; k < 3; k++) s += static_cast<int32_t>(a[i][k]) * b[k][j];
      r[i][j] = static_cast<int16_t>(s >> 12);
    }
  memcpy(out, r, sizeof r);
}

// Falls back from the window size to the render size to a fixed size, so the result is above zero.
// The callers divide by it.
int WindowWidth() { return ScreenWidth > 0 ? ScreenWidth : (M3dScreenWidth > 0 ? M3dScreenWidth : 512); }
int WindowHeight() { return ScreenHeight > 0 ? ScreenHeight : (M3dScreenHeight > 0 ? M3dScreenHeight : 240); }

bool IsMainTable(const SOTEntry* table) { return pDoubleBuffer && table == pDoubleBuffer->OT; }

// Links a draw area, given in the virtual 512 x 240 screen, at one table entry. Without a table or
// primitive memory nothing is linked and the caller isn't told.
void LinkDrawArea(int x, int y, int w, int h, int entry, float depth) {
  if (!M3dViewOT) return;
  auto* area = Prim_Alloc<SPrimDrawArea>();
  if (!area) return;
  memset(area, 0, sizeof *area);
  area->command = 0xE3000000u;
  area->x = static_cast<int16_t>(x);
  area->y = static_cast<int16_t>(y);
  area->w = static_cast<int16_t>(w);
  area->h = static_cast<int16_t>(h);
  area->depth = depth;
  Prim_Link(&M3dViewOT[entry], area);
}

// Projection, centre, view planes, the coprocessor's projection and the view rotations of
// the current viewport and camera. formula 0 is the viewport start's, 1 the re-aim's.
void SetUpView(SViewCamera* camera, int formula) {
  SViewport* vp = pCurrentViewport;
  int32_t width = vp->right - vp->left;
  // Half the width scaled by 4096, with the fraction dropped: width 511 gives 1046528, cut to
  // 1044480, which is 255 * 4096.
  int32_t span = (width * 2048) & ~0xFFF;
  int32_t aspectY = M3dAspectY ? M3dAspectY : 4096;
  int32_t aspectX = M3dAspectX ? M3dAspectX : 4096;
  int32_t projection;
  // Both branches guard against a zero divisor: the first yields projection 0, the second takes a
  // zero fovTan as 1. With width 512 and both fovTan and aspectY at 4096, each gives 1048576 /
  // 4096 = 256.
  if (formula == 0) {
    int32_t divisor = (static_cast<int32_t>(vp->fovTan) * 4096) / aspectY;
    projection = divisor ? span / divisor : 0;
  } else {
    int32_t fov = vp->fovTan ? vp->fovTan : 1;
    projection = static_cast<int32_t>((static_cast<int64_t>(span / fov) * 4096) / aspectY);
  }
  vp->projection = static_cast<uint16_t>(projection);
  vp->centreX = static_cast<int16_t>((vp->left + vp->right) >> 1);
  vp->centreY = static_cast<int16_t>((vp->top + vp->bottom) >> 1);

  SViewPlane* p = M3dViewPlanes;
  // Normals point into the view, so a point at depth z lies between these two planes when far - z
  // and z - near are both not negative. The far value must already be set on the viewport.
  p[0] = {{0, 0, -4096}, static_cast<int16_t>(vp->far)};
  p[1] = {{0, 0, 4096}, static_cast<int16_t>(-static_cast<int32_t>(vp->near))};
  int64_t v = static_cast<int64_t>(width) * 2048;
  int64_t u = static_cast<int64_t>(vp->projection) * aspectX;
  // Length of the unscaled normal, used to bring it to 4096. Width 512, projection 256 and aspect
  // 4096 make u and v 1048576 and w 362, so each component becomes 2896, about 0.707. The four
  // side planes pass through the camera, hence their distance of 0.
  int64_t w = Geom_SquareRoot(static_cast<int32_t>((v >> 12) * (v >> 12) + (u >> 12) * (u >> 12)));
  if (w == 0) w = 1;
  p[2] = {{0, static_cast<int16_t>(u / w), static_cast<int16_t>(v / w)}, 0};
  p[3] = {{0, static_cast<int16_t>(-u / w), static_cast<int16_t>(v / w)}, 0};
  int64_t u2 = static_cast<int64_t>(vp->projection) * aspectY;
  int64_t w2 = Geom_SquareRoot(static_cast<int32_t>((v >> 12) * (v >> 12) + (u2 >> 12) * (u2 >> 12)));
  if (w2 == 0) w2 = 1;
  p[4] = {{static_cast<int16_t>(u2 / w2), 0, static_cast<int16_t>(v / w2)}, 0};
  p[5] = {{static_cast<int16_t>(-u2 / w2), 0, static_cast<int16_t>(v / w2)}, 0};
  const int16_t(*o)[3] = camera->orientation.m;
  // The orientation matrix takes camera axes to world axes; its transpose, made below, goes the
  // other way.
  for (int i = 0; i < 6; i++) {
    for (int r = 0; r < 3; r++) {
      int32_t s = 0;
      for (int k = 0; k < 3; k++) s += static_cast<int32_t>(o[r][k]) * p[i].n[k];
      M3dWorldPlanes[i].n[r] = static_cast<int16_t>(s >> 12);
    }
    M3dWorldPlanes[i].distance = p[i].distance;
  }

  // The projection code reads these copies, so they must be refreshed whenever the viewport's
  // projection or centre changes.
  GteProjection = vp->projection;
  GteScreenOffset[0] = vp->centreX;
  GteScreenOffset[1] = vp->centreY;

  // A transpose is the inverse of a pure rotation, so the orientation must carry no scale.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) camera->viewRotation[i][j] = o[j][i];
  for (int j = 0; j < 3; j++) {
    // The aspect correction goes into the x and y rows alone. The z row stays unscaled, so depths
    // remain true distances.
    camera->scaledViewRotation[0][j] = static_cast<int16_t>((camera->viewRotation[0][j] * aspectY) >> 12);
    camera->scaledViewRotation[1][j] = static_cast<int16_t>((camera->viewRotation[1][j] * aspectX) >> 12);
    camera->scaledViewRotation[2][j] = camera->viewRotation[2][j];
  }
}

// The range tests come first because they protect the index into Regions.
bool RegionUsable(int region) { return region >= 0 && region < MAXPSXS && Regions[region].state == REGION_USABLE; }

// The object's own rotation: identity when unrotated, scaled by its scale factors with 0x0200.
void ObjectRotation(const CItem* o, SMatrix* m, bool* rotated) {
  *rotated = o->mAngles[0] || o->mAngles[1] || o->mAngles[2];
  if (*rotated) Geom_AnglesToMatrix(CShortVector{o->mAngles[0], o->mAngles[1], o->mAngles[2]}, m);
  else Geom_IdentityRotation(m);
  // Scaling reports the object as rotated even when its angles are zero: the matrix is no longer
  // the identity, and the caller must then take the light directions through it.
  if (o->mRenderFlags & RF_SCALED) {
    Geom_ScaleMatrixColumns(CShortVector{o->mScale[0], o->mScale[1], o->mScale[2]}, m);
    *rotated = true;
  }
}

// Fills the offset and origin of an object from the current camera, so M3dCamera must be set. The
// sum is 64-bit because an offset of 600000 times 4096 already exceeds a signed 32-bit value.
void SetObjectPlace(const CItem* o) {
  const SViewCamera* cam = M3dCamera;
  for (int i = 0; i < 3; i++) M3dObjectOffset[i] = (o->mPos[i] >> 12) - cam->position[i];
  for (int i = 0; i < 3; i++) {
    int64_t s = 0;
    for (int j = 0; j < 3; j++) s += static_cast<int64_t>(cam->scaledViewRotation[i][j]) * M3dObjectOffset[j];
    M3dObjectOrigin[i] = static_cast<int32_t>(s >> 12);
  }
}

// A region without a colour table gets a count of 0, whatever count it has stored.
void SetColourTable(int region) {
  M3dColourTable = Regions[region].colourTable;
  M3dColourCount = M3dColourTable ? Regions[region].colourCount : 0;
}

// The part of the render word an object's render flags make.
uint32_t RenderWordOf(const CItem* o) {
  // Starts from masks that change nothing; each render flag then clears bits in the AND mask and
  // forces bits in the OR mask. RF_LIT alone gives 0xFFF70004 and RF_ADDITIVE alone gives
  // 0xFFDE0002.
  uint32_t andMask = 0xFFFF, orMask = 0;
  uint16_t rf = o->mRenderFlags;
  if (rf & RF_LIT) {
    if (rf & RF_TINTED) {
      orMask = 0x000C;
    } else {
      andMask &= ~0x0008u;
      orMask |= 0x0004;
    }
  } else if (rf & RF_TINTED) {
    andMask &= ~0x0004u;
    orMask |= 0x0008;
    // A side effect callers depend on: the object's tint becomes current here, but just for
    // objects that are tinted and not lit.
    M3dTint = o->mTint;
  }
  if (rf & RF_ADDITIVE) {
    andMask &= ~0x0021u;
    orMask |= 0x0002;
  } else {
    andMask |= 0x0021;
    orMask &= ~0x0002u;
  }
  // Objects carry no blend bits of their own here: the forced blend is the average one.
  if (rf & RF_FORCE_SEMITRANS) orMask |= 0x0040;
  return andMask << 16 | orMask;
}

// The projected vertices of the last mesh (screen x, y and depth) for the wireframe overlay.
int16_t ProjectedVertices[PCMESH_MAX_VERTICES * 3];

// One overlay line, clipped to the display, at the entry of its first end's depth.
void OverlayLine(int x0, int y0, int x1, int y1, int depth, uint8_t r, uint8_t g, uint8_t b) {
  if (x0 == x1 && y0 == y1) return;
  const int width = M3dScreenWidth > 0 ? M3dScreenWidth : WindowWidth();
  const int height = M3dScreenHeight > 0 ? M3dScreenHeight : WindowHeight();
  // Four depth units share one entry, so depth 1000 goes to entry 250; the mask keeps the index
  // within 0..4095.
  const int index = (depth >> 2) & 4095;
  // Ordering the ends by x, and later by y, means each clip has to test one end per side. After
  // the rejection test the divisor cannot be zero, since the ends lie on different sides of the
  // edge being clipped.
  if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
  if (x1 < 0 || x0 > width) return;
  // The line from (-10, 0) to (30, 40) gets y0 = 40 * 10 / 40 = 10 and so starts at (0, 10).
  if (x0 < 0) y0 += (y1 - y0) * (0 - x0) / (x1 - x0), x0 = 0;
  if (x1 > width) y1 = y0 + (y1 - y0) * (width - x0) / (x1 - x0), x1 = width;
  if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
  if (y1 < 0 || y0 > height) return;
  if (y0 < 0) x0 += (x1 - x0) * (0 - y0) / (y1 - y0), y0 = 0;
  if (y1 > height) x1 = x0 + (x1 - x0) * (height - y0) / (y1 - y0), y1 = height;
  if (!M3dViewOT) return;
  auto* line = Prim_Alloc<SPrimLine>();
  if (!line) return;
  memset(line, 0, sizeof *line);
  line->hdr.code = PRIM_LINE;
  line->hdr.r = r;
  line->hdr.g = g;
  line->hdr.b = b;
  line->xy0 = {static_cast<int16_t>(x0), static_cast<int16_t>(y0)};
  line->xy1 = {static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
  // Lines in the main table carry no depth value; in any other table they get one derived from the
  // entry index and the near distance.
  line->depth = IsMainTable(M3dViewOT) ? PRIM_DEPTH_NONE : Prim_ViewDepth(pCurrentViewport->near, index);
  Prim_Link(&M3dViewOT[index], line);
}

// Debug modes 1 to 3: the outline of every drawable face of the mesh that faces the camera;
// in mode 2 faces that collide are also filled by their depth biases.
void WireframeOverlay(SModel* model) {
  // Reads back the vertices of the last mesh transformed, so this must directly follow
  // PcModel_DrawMesh for the same model. The buffer has room for PCMESH_MAX_VERTICES vertices.
  PcModel_CopyProjected(model->vertexCount, ProjectedVertices);
  // The low byte is red, the next green, the third blue; a colour of 0 therefore falls back to a
  // dark red.
  uint32_t colour = M3dWireframeColour ? static_cast<uint32_t>(M3dWireframeColour) : 0x000080u;
  const uint32_t andMask = M3dRenderWord >> 16, orMask = M3dRenderWord & 0xFFFF;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(model->FirstFace());
  for (int i = 0; i < model->faceCount; i++) {
    const SModelFace* face = reinterpret_cast<const SModelFace*>(p);
    const uint32_t length = face->Length();
    const uint32_t f = (andMask & face->Flags()) | orMask;
    const bool triangle = (f & MFF_TRIANGLE) != 0;
    auto at = [&](int k) { return &ProjectedVertices[3 * face->vertex[k]]; };
    const int16_t *a = at(0), *b = at(1), *last = at(2);
    // Twice the signed area on screen, where y grows downwards. Corners (0,0), (10,0), (0,10) run
    // clockwise and give 100, which faces the camera unless the object is mirrored.
    int64_t cross = static_cast<int64_t>(b[0] - a[0]) * (last[1] - a[1]) -
                    static_cast<int64_t>(b[1] - a[1]) * (last[0] - a[0]);
    // The quad's polygon order is 0, 1, 3, 2: its last vertex is face vertex 2 as well.
    const bool facing = M3dMirrored ? cross <= 0 : cross > 0;
    if ((f & (MFF_SEMITRANS | MFF_DRAWABLE)) && facing) {
      uint32_t c = colour;
      // This one colour acts as a switch: faces with a depth-bias flag are then outlined in green
      // or red according to which flag they have, flag A winning when both are set.
      if (colour == 0x800080u) {
        if (f & MFF_DEPTHBIASA) c = 0x008000u;
        else if (f & MFF_DEPTHBIASB) c = 0x000080u;
      }
      const uint8_t r = c & 255, g = (c >> 8) & 255, bl = (c >> 16) & 255;
      static const int triEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
      static const int quadEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
      const int edges = triangle ? 3 : 4;
      for (int e = 0; e < edges; e++) {
        const int* ends = triangle ? triEdges[e] : quadEdges[e];
        const int16_t *s = at(ends[0]), *t = at(ends[1]);
        OverlayLine(s[0], s[1], t[0], t[1], s[2], r, g, bl);
      }
      if (M3dDebugMode == 2 && !(face->flags2 & 1) && M3dViewOT) {
        int red = 0;
        if (f & MFF_DEPTHBIASA) red += static_cast<uint16_t>(M3dDepthBiasA) / 32;
        if (f & MFF_DEPTHBIASB) red += static_cast<uint16_t>(M3dDepthBiasA) / 32;
        if (red > 255) red = 255;
        // The fill is sorted by the depth of the face's first vertex, whereas each outline edge is
        // sorted by its own first end.
        const int index = (a[2] >> 2) & 4095;
        const float depth = IsMainTable(M3dViewOT) ? PRIM_DEPTH_NONE : Prim_ViewDepth(pCurrentViewport->near, index);
        if (triangle) {
          if (auto* fill = Prim_Alloc<SPrimFlatTri>()) {
            memset(fill, 0, sizeof *fill);
            fill->hdr.code = PRIM_FLAT_TRI;
            fill->hdr.r = static_cast<uint8_t>(red);
            fill->xy0 = {a[0], a[1]};
            fill->xy1 = {b[0], b[1]};
            fill->xy2 = {at(2)[0], at(2)[1]};
            fill->depth = depth;
            Prim_Link(&M3dViewOT[index], fill);
          }
        } else if (auto* fill = Prim_Alloc<SPrimFlatQuad>()) {
          memset(fill, 0, sizeof *fill);
          fill->hdr.code = PRIM_FLAT_QUAD;
          fill->hdr.r = static_cast<uint8_t>(red);
          fill->xy0 = {a[0], a[1]};
          fill->xy1 = {b[0], b[1]};
          fill->xy2 = {at(2)[0], at(2)[1]};
          fill->xy3 = {at(3)[0], at(3)[1]};
          fill->depth = depth;
          Prim_Link(&M3dViewOT[index], fill);
        }
      }
    }
    // Faces vary in size, so the walk advances by each one's stored length. A length of 0 could
    // not advance and would repeat the same face, so it ends the walk.
    if (!length) break;
    p += length;
  }
}

}  // namespace

// Turns a model's level-of-detail distance into a view depth. With projection 382 a distance of
// 1000 gives 382 * 1000 / 191 = 2000. A negative distance makes the threshold depend on far:
// projection 256, distance -191 and far 10000 give t = -256 and a result of 2500. Needs a current
// viewport, which is not checked.
int32_t M3d_LodThreshold(int32_t distance) {
  const SViewport* vp = pCurrentViewport;
  int32_t t = static_cast<int32_t>(vp->projection) * distance / 191;
  if (distance >= 0) return t;
  return -((static_cast<int16_t>(t) * static_cast<int32_t>(vp->far)) >> 10);
}

// Makes the camera, viewport and table current, then builds the view from them. The globals must
// be stored before LinkDrawArea and SetUpView, which read them, and far must be set before
// SetUpView, which makes the far plane from it. The old tick is saved first, so the difference of
// the two ticks is the time since the last call.
void M3d_BeginViewport(SViewCamera* camera, SViewport* viewport, SOTEntry* viewTable) {
  M3dPreviousTick = M3dTick;
  M3dTick = GameVblanks.load();
  M3dCamera = camera;
  pCurrentViewport = viewport;
  M3dViewOT = viewTable;
  viewport->far = static_cast<uint16_t>(M3dFogEnd);
  int displayW = M3dScreenWidth > 0 ? M3dScreenWidth : WindowWidth();
  int displayH = M3dScreenHeight > 0 ? M3dScreenHeight : WindowHeight();
  // Converts the display size to virtual units: when the display and window sizes match, the area
  // is 512 x 240.
  LinkDrawArea(0, 0, displayW * 512 / WindowWidth(), displayH * 240 / WindowHeight(), 0,
               IsMainTable(viewTable) ? PRIM_DEPTH_NONE : static_cast<float>(viewport->near));
  SetUpView(camera, 0);
  // The environment files' and the track's colour pulse step once per viewport (by the ticks
  // since the last), and so does the track's texture wibble.
  for (const SEnviroSlot& slot : EnviroSlots) M3d_UpdateColourPulse(slot.region);
  M3d_UpdateColourPulse(GTrackRegion);
  M3d_UpdateTextureWibble(GTrackRegion);
}

// Re-aims the current viewport at another camera partway through. The table, the ticks and the
// colour pulses are left alone, so it can be called repeatedly without speeding up any animation.
// Without a viewport or camera it does nothing.
void M3d_SetCamera(SViewCamera* camera) {
  if (!pCurrentViewport || !camera) return;
  M3dCamera = camera;
  pCurrentViewport->far = static_cast<uint16_t>(M3dFogEnd);
  SetUpView(camera, 1);
}

// Links the viewport's own rectangle in the deepest entry, while M3d_BeginViewport puts the whole
// display's in entry 0. Window pixels become virtual units: left 320 in a window 640 wide becomes
// 256. The current viewport and camera stay set afterwards.
void M3d_EndViewport() {
  const SViewport* vp = pCurrentViewport;
  if (!vp) return;
  int ww = WindowWidth(), wh = WindowHeight();
  LinkDrawArea(vp->left * 512 / ww, vp->top * 240 / wh, (vp->right - vp->left) * 512 / ww,
               (vp->bottom - vp->top) * 240 / wh, 4095,
               IsMainTable(M3dViewOT) ? PRIM_DEPTH_NONE : vp->near * 0.000061050065f);
}

namespace {

// The hide mask of a list: 0x0001 in viewport 0 and for BaddyList, 0x0040 in viewport 1.
uint16_t ListMask(const CItem* list) {
  return (list != BaddyList && M3dCamera == &GViewCameras[1]) ? 0x0040 : 0x0001;
}

// The tint of the dark second pass: the first level's, and every other level's.
constexpr uint32_t kDarkTintFirstLevel = 8 | 13 << 8 | 10 << 16;
constexpr uint32_t kDarkTint = 32 | 32 << 8 | 34 << 16;

// The part transforms of an animated object: its own with render flag 0x0004, else those of
// its animation's current frame (null when the animation is refused).
const SShortMatrix* PartTransforms(CSuper* s) {
  if (s->mRenderFlags & RF_PART_TRANSFORMS) return s->mPartTransforms;
  SAnimState& st = s->mDecodeState;
  // The decode state lives in the object and persists between calls, so each input is copied in
  // again before decoding. The matrix copied is the one in force now, including the column flip
  // RenderHierarchy makes for a mirrored object.
  st.region = s->mRegion;
  st.renderFlags = s->mRenderFlags;
  st.mode = s->mDrawMode;
  st.objectMatrix = s->mObjectMatrix;
  memcpy(st.pos, s->mPos, sizeof st.pos);
  st.partTransforms = s->mPartTransforms;
  st.anim = s->mAnim;
  st.frame = s->mFrame;
  st.playMode = s->mAnimMode;
  return Decomp_GetAnimTransform(&st);
}

// Draws an animated object part by part: model i of its region is part i, placed by its part
// transform inside the object matrix. mayLight: lighting is set up for lit parts; superList:
// the silhouette list's drawing (parts with nothing drawable are hidden, never the fast path).
void RenderHierarchy(CSuper* s, bool mayLight, bool superList) {
  const uint16_t rf = s->mRenderFlags;
  const bool usable = RegionUsable(s->mRegion);
  QASSERT(usable, "Tried to render superitem\twithout PSX");
  if (!usable) return;
  QASSERT(s->mModel == 0, "I thought the model number was always 0 for a superitem");
  const SRegion& region = Regions[s->mRegion];
  M3dFastPath = !superList && region.fastPath && !(rf & (RF_LIT | RF_TINTED | RF_FORCE_SEMITRANS));

  // Used as it stands and not rebuilt here, so it must already match the object's current angles,
  // scale and orientation.
  SMatrix& matrix = s->mObjectMatrix;
  const bool mirrored = (s->mDrawMode & ANIM_MODE_MIRRORED) != 0;
  auto flipColumn0 = [&] {
    for (int r = 0; r < 3; r++) matrix.m[r][0] = static_cast<int16_t>(-matrix.m[r][0]);
  };
  // Negating the first column mirrors the model along its own x axis. The object's stored matrix
  // is changed in place, so the flip is undone at the end; otherwise a second pass over the same
  // object would cancel it.
  if (mirrored) {
    flipColumn0();
    M3dMirrored = 1;
  }
  MulRotation(M3dCamera->scaledViewRotation, matrix.m, M3dObjectRotation);
  SetObjectPlace(s);
  SetColourTable(s->mRegion);

  const int models = Spool_ModelCount(s->mRegion);
  int parts = region.chainEndModels;
  if (parts > models) parts = models;
  // With no transforms the loop below is skipped, but control still reaches the code that undoes
  // the mirroring.
  const SShortMatrix* transforms = parts > 0 ? PartTransforms(s) : nullptr;
  bool lightsSet = false;
  for (int i = 0; transforms && i < parts; i++) {
    SModel* model = Spool_Model(s->mRegion, i);
    if (!model) continue;
    // Model i stays part i; the order table changes which transform places it. If mRenderOrder[2]
    // is 5, model 2 uses transform 5 when the region has 8 models, and its own transform 2 when it
    // has 4.
    int t = (s->mUseAnimOrder && i < SUPER_PARTS) ? s->mRenderOrder[i] : i;
    if (t >= models) t = i;  // an order beyond the transforms there are
    // The part mask covers the first 32 parts; later ones cannot be hidden through it.
    const bool hidden = (i < 32 && ((s->mPartMask >> i) & 1)) || (superList && (model->flags & MF_NODRAW));
    const bool lit = mayLight && ((model->flags & MF_LIT) || (rf & RF_LIT)) &&
                     !(model->flags & MF_LIGHTMODE) && !(rf & RF_ADDITIVE);
    if (lit) {
      // The lights go into object space once; a part's own rotation is not applied to them.
      if (!lightsSet) {
        M3dLighting = s->mLighting ? static_cast<const SLightingRecord*>(s->mLighting) : &M3dDefaultLighting;
        // Multiplying each direction by the object matrix takes its dot product with the matrix's
        // columns, which are the object's axes. The mirror flip has been applied by now, so the
        // lights follow it.
        MulRotation(M3dLighting->direction, matrix.m, M3dLightDirections);
        lightsSet = true;
      }
      PcModel_LightVertices(model->Normals(), model->normalCount, nullptr, 1);
    }
    // Tested after decoding and lighting, so an object that is not drawn still has its part
    // transforms brought up to date.
    if (s->mStatus & SUPER_NOT_DRAWN) continue;
    memcpy(PcMeshPartRotation, transforms[t].m, sizeof PcMeshPartRotation);
    memcpy(PcMeshPartTranslation, transforms[t].t, sizeof PcMeshPartTranslation);
    int mode = PCMESH_PART;
    if (i == 0) mode |= PCMESH_FIRST_PART;
    // A hidden part is still transformed, so that its shared vertices reach later parts.
    if (hidden) mode |= PCMESH_TRANSFORM_ONLY;
    if (!M3dFastPath) {
      // These debug modes suppress the faces but still need projected vertices for the overlay
      // drawn afterwards.
      if (M3dDebugMode == 1 || M3dDebugMode == 2) mode |= PCMESH_TRANSFORM_ONLY;
      if (M3dSilhouette) mode |= PCMESH_SILHOUETTE;
    }
    PcModel_DrawMesh(model, mode);
    if (!M3dFastPath && M3dDebugMode && !hidden) WireframeOverlay(model);
  }

  if (mirrored) {
    flipColumn0();
    M3dMirrored = 0;
  }
}

}  // namespace

// Draws a list of ordinary objects, sending animated ones to RenderHierarchy and the rest through
// level-of-detail choice, lighting and one mesh call. Does nothing for an empty list or without a
// viewport and camera.
void M3d_RenderObjectList(CItem* list) {
  if (!list || !pCurrentViewport || !M3dCamera) return;
  SViewport* vp = pCurrentViewport;
  Qvstub_CullObjectList(list, ListMask(list));
  if (list == EnviroItemChain)
    for (const SEnviroSlot& slot : EnviroSlots) M3d_UpdateTextureWibble(slot.region);
  M3dDepthBiasA = M3dDepthBiasDefaults[0];
  M3dDepthBiasB = M3dDepthBiasDefaults[1];
  M3dMirrored = 0;
  ListFogStart = M3dFogStart;
  ListFogShift = M3dFogShift;
  // A single model can switch debug mode 1 on for itself, so the caller's mode is kept here, put
  // back for each object and restored at the end.
  const int32_t debugMode = M3dDebugMode;
  for (CItem* o = list; o; o = o->mNext) {
    M3dDebugMode = debugMode;
    if (o->mRenderFlags & RF_CULLED) continue;
    if (!RegionUsable(o->mRegion)) continue;
    M3dRenderWord = RenderWordOf(o);
    // Animated hierarchies are drawn part by part by their own path; a dark second pass of
    // the same parts, tinted and unlit, follows when the object asks for one.
    if (o->mRenderFlags & RF_ANIMATED) {
      CSuper* s = dynamic_cast<CSuper*>(o);
      if (!s) continue;  // an item marked animated that has no parts to draw
      RenderHierarchy(s, true, false);
      if (s->mRenderFlags & RF_DARK_PASS) {
        // The tint flag is added for this pass to keep RenderHierarchy off the fast path, then the
        // object's own flags are put back. The render word is changed separately because
        // RenderHierarchy doesn't compute it.
        const uint16_t savedFlags = s->mRenderFlags;
        s->mRenderFlags |= RF_TINTED;
        M3dTint = GLevel == 0 ? kDarkTintFirstLevel : kDarkTint;
        M3dRenderWord = (M3dRenderWord & ~(uint32_t{MFF_LIT} << 16) & ~uint32_t{MFF_LIT}) | MFF_TINT;
        RenderHierarchy(s, false, false);
        s->mRenderFlags = savedFlags;
      }
      continue;
    }
    SModel* model = Spool_Model(o->mRegion, o->mModel);
    if (!model || (model->flags & MF_NODRAW)) continue;
    if (model->flags2 & 0x02) M3dMovieScreenDrawn = 1;
    if (model->flags2 & MF2_DEBUGMODE) M3dDebugMode = 1;

    SetObjectPlace(o);
    int32_t depth = M3dObjectOrigin[2];
    // Level of detail: coarser models while beyond each one's threshold; beyond the last, none.
    const bool negative = model->lodDistance < 0;
    // Same arithmetic as M3d_LodThreshold, except that the first model's sign decides the form for
    // the whole chain. Keep the two in step.
    auto threshold = [&](int32_t d) {
      int32_t t = static_cast<int32_t>(vp->projection) * d / 191;
      return negative ? -((static_cast<int16_t>(t) * static_cast<int32_t>(vp->far)) >> 10) : t;
    };
    // Limits the walk to the region's model count, so a chain that loops back on itself still
    // ends.
    int steps = Spool_ModelCount(o->mRegion);
    while (depth > threshold(model->lodDistance) && model->nextLod != M3D_LAST_LOD && steps-- > 0) {
      SModel* next = Spool_Model(o->mRegion, model->nextLod);
      if (!next) break;
      model = next;
    }
    // With thresholds of 2000 and 3000 in a two-model chain, depth 2500 draws the second model and
    // depth 3500 draws nothing.
    if (depth > threshold(model->lodDistance) && model->nextLod == M3D_LAST_LOD) continue;
    // Tested again because the walk may have moved to a different model with flags of its own.
    if (model->flags & MF_NODRAW) continue;

    // The fast path is for small, plain, unrotated models whose nearest point lies beyond a tenth
    // of the far distance. With far 20000, an object at depth 2500 and radius 300 units qualifies,
    // as 2200 is over 2000.
    M3dFastPath = model->vertexCount <= 100 && !(model->flags2 & MF2_SCREENOFFSET) &&
                  !(o->mRenderFlags & (RF_LIT | RF_TINTED)) && depth - (model->radius >> 12) > vp->far / 10 &&
                  !o->mAngles[0] && !o->mAngles[1] && !o->mAngles[2];
    SMatrix objRot;
    bool rotated;
    ObjectRotation(o, &objRot, &rotated);
    MulRotation(M3dCamera->scaledViewRotation, objRot.m, M3dObjectRotation);
    SetColourTable(o->mRegion);

    if ((model->flags & MF_LIGHTMODE) || (o->mRenderFlags & RF_ADDITIVE)) {
      Qvstub_UnimplementedModelDraw(o, model, nullptr);
    } else if ((model->flags & MF_LIT) || (o->mRenderFlags & RF_LIT)) {
      M3dLighting = o->mLighting ? static_cast<const SLightingRecord*>(o->mLighting) : &M3dDefaultLighting;
      // Without rotation or scale the object's axes are the world's, so the directions can be
      // copied unchanged.
      if (rotated) MulRotation(M3dLighting->direction, objRot.m, M3dLightDirections);
      else memcpy(M3dLightDirections, M3dLighting->direction, sizeof M3dLightDirections);
      PcModel_LightVertices(model->Normals(), model->normalCount, nullptr, 0);
    }

    // The viewport is shared by the whole list, so the raised far distance must be put back before
    // the next object is measured against it.
    const uint16_t savedFar = vp->far;
    if (o->mRenderFlags & RF_NO_FAR) vp->far = 32767;
    PcModel_DrawMesh(model, (M3dDebugMode == 1 || M3dDebugMode == 2) ? PCMESH_TRANSFORM_ONLY : 0);
    if (M3dDebugMode) WireframeOverlay(model);
    vp->far = savedFar;
    M3dDepthBiasA = M3dDepthBiasDefaults[0];
    M3dDepthBiasB = M3dDepthBiasDefaults[1];
  }
  M3dDebugMode = debugMode;
}

// Draws backdrop objects with neither culling, lighting nor level of detail. An empty list is
// simply no work.
void M3d_RenderBackgroundList(CItem* list) {
  if (!pCurrentViewport || !M3dCamera) return;
  ListFogStart = 32767;
  for (CItem* o = list; o; o = o->mNext) {
    if (o->mRenderFlags & (RF_HIDE_A | RF_CULLED)) continue;
    if (!RegionUsable(o->mRegion)) continue;
    SModel* model = Spool_Model(o->mRegion, o->mModel);
    if (!model) continue;
    M3dRenderWord = 0xFFFF0000u;
    SMatrix objRot;
    bool rotated;
    ObjectRotation(o, &objRot, &rotated);
    MulRotation(M3dCamera->scaledViewRotation, objRot.m, M3dObjectRotation);
    SetColourTable(o->mRegion);
    // The object's position is ignored: a zero offset keeps the backdrop around the camera however
    // far the camera moves.
    M3dObjectOffset[0] = M3dObjectOffset[1] = M3dObjectOffset[2] = 0;
    int mode = PCMESH_CENTRED;
    if (M3dDebugMode == 1 || M3dDebugMode == 2) mode |= PCMESH_TRANSFORM_ONLY;
    PcModel_DrawMesh(model, mode);
    if (M3dDebugMode) WireframeOverlay(model);
  }
}

// Draws the animated objects of a list unlit through RenderHierarchy with its superList behaviour;
// items that are not CSuper are skipped.
void M3d_RenderSuperItemList(CItem* list) {
  if (!list || !pCurrentViewport || !M3dCamera) return;
  Qvstub_CullObjectList(list, ListMask(list));
  M3dMirrored = 0;
  for (CItem* o = list; o; o = o->mNext) {
    if (o->mRenderFlags & RF_CULLED) continue;
    CSuper* s = dynamic_cast<CSuper*>(o);
    if (!s) continue;
    // Unlit: the lighting bit leaves both masks; a tint stays the object's own.
    M3dRenderWord = RenderWordOf(o) & ~(uint32_t{MFF_LIT} << 16) & ~uint32_t{MFF_LIT};
    // RenderWordOf stores the tint just for objects that are tinted and unlit, so it is set here
    // for the others too.
    M3dTint = o->mTint;
    RenderHierarchy(s, false, true);
  }
}

// Rebuilds the object-to-world matrix that RenderHierarchy reads, so call it after changing the
// angles, orientation, scale or position. Draw mode bit 1 takes the stored orientation with its
// second column negated; otherwise the angles are used. Scale goes on last, along the object's own
// axes. The translation is in whole units: a position of 40960 becomes 10.
void M3d_CalcObjectMatrix(CSuper* object) {
  if (!object) return;
  SMatrix& m = object->mObjectMatrix;
  if (object->mDrawMode & 1) {
    memcpy(m.m, object->mOrientation.m, sizeof m.m);
    for (int r = 0; r < 3; r++) m.m[r][1] = static_cast<int16_t>(-m.m[r][1]);
  } else {
    Geom_AnglesToMatrix(CShortVector{object->mAngles[0], object->mAngles[1], object->mAngles[2]}, &m);
  }
  if (object->mRenderFlags & RF_SCALED)
    Geom_ScaleMatrixColumns(CShortVector{object->mScale[0], object->mScale[1], object->mScale[2]}, &m);
  for (int i = 0; i < 3; i++) m.t[i] = object->mPos[i] >> 12;
}
