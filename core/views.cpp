#include "core/views.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/viewservices.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "modes/panel.h"
#include "modes/tag.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/fade.h"
#include "render/font.h"
#include "render/hierarchy.h"
#include "render/rect.h"
#include "render/services.h"
#include "render/wibble.h"
#include "skater/ruvak.h"

// Right, bottom, left, top, near, far, field-of-view tangent; the rest is computed per view.
#define QV_VIEWPORT {512, 240, 0, 0, 10, 30000, 0, 0, 0, 0}
SViewport Viewports[VIEWPORT_COUNT] = {QV_VIEWPORT, QV_VIEWPORT, QV_VIEWPORT, QV_VIEWPORT, QV_VIEWPORT,
                                       QV_VIEWPORT, QV_VIEWPORT, QV_VIEWPORT, QV_VIEWPORT};
#undef QV_VIEWPORT
int GLayout;
int GCameraToggle;
int GCameraToggleLatch = 1;
int DarkenShade;
int32_t PrimBytesUsed;
int GMirrorMode;

namespace {

constexpr int32_t kGameTypeHorse = 7;
constexpr int32_t kGameTypeTag = 9;
constexpr int32_t kGameTypeContest = 10;

int WindowWidth() { return ScreenWidth > 0 ? ScreenWidth : 512; }
int WindowHeight() { return ScreenHeight > 0 ? ScreenHeight : 240; }

// The 512 by 240 screen space in window pixels.
int16_t ScreenX(int x) { return static_cast<int16_t>((x * WindowWidth()) >> 9); }
int16_t ScreenY(int y) { return static_cast<int16_t>(y * WindowHeight() / 240); }

uint32_t Low31(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) & 0x7FFFFFFF); }

// Pad 1's select: one toggle per press, and only while one skater is in play.
void CameraToggle() {
  SPadButton& select = Pads[0].buttons[PAD_SELECT];
  if (!select.held) {
    GCameraToggleLatch = 1;
  } else if (GCameraToggleLatch) {
    GCameraToggleLatch = 0;
    if (GNumPlayers == 1 || GGameType == kGameTypeHorse || GGameType == kGameTypeContest)
      GCameraToggle ^= 1;
  }
  Pads[1].buttons[PAD_SELECT].pressed = 0;
}

// The skaters' balance meters, for each skater in a manual whose animation follows the balance.
void DrawBalanceMeters() {
  const bool one = GSkaters[1] == nullptr;
  for (int p = 0; p < 2; p++) {
    CRuvak* s = GSkaters[p];
    if (!s || !s->mManual || s->mBalanceMode != 3) continue;
    if (one)
      Panel_DrawVerticalMeter(s->mBalance, 4000, 30, 200, 120, 255, 0xFF00);
    else
      Panel_DrawVerticalMeter(s->mBalance, 4000, 25, p == 0 ? 80 : 336, 120, 255, 0xFF00);
  }
}

// The skater flattened onto the ground under it: a dark, untextured copy drawn through the
// silhouette list.
void DrawGroundSilhouette(CRuvak* s) {
  int32_t nx = s->mGroundNormal.x, ny = s->mGroundNormal.y, nz = s->mGroundNormal.z;
  if (ny == 0) ny = 1;
  // (x, y, z) -> (x, -(nx x + nz z) / ny, z): every point moves vertically onto the plane
  // through the origin perpendicular to the ground normal.
  const int16_t flatten[3][3] = {{4096, 0, 0},
                                 {static_cast<int16_t>(-nx * 4096 / ny), 0, static_cast<int16_t>(-nz * 4096 / ny)},
                                 {0, 0, 4096}};
  int16_t product[3][3];
  memcpy(GteRotation, flatten, sizeof flatten);
  for (int c = 0; c < 3; c++) {
    for (int r = 0; r < 3; r++) GteIR[r] = s->mOrientation.m[r][c];
    Gte_RotateIR();
    for (int r = 0; r < 3; r++) product[r][c] = GteIR[r];
  }
  memcpy(s->mOrientation.m, product, sizeof product);
  s->mOrientation.t[0] = s->mOrientation.t[1] = s->mOrientation.t[2] = 0;
  int32_t saved[3];
  memcpy(saved, s->mPos, sizeof saved);
  s->mPos[0] = s->mGroundPoint.x;
  s->mPos[1] = s->mGroundPoint.y;
  s->mPos[2] = s->mGroundPoint.z;
  M3d_CalcObjectMatrix(s);
  M3dSilhouette = 1;
  M3d_RenderSuperItemList(MechList);
  M3dSilhouette = 0;
  memcpy(s->mPos, saved, sizeof saved);
}

// The yaw of a flat direction for the tag arrow.
int32_t FlatAngle(CVector v) {
  v.y = 0;
  M3dUtils_ShrinkVector(&v);
  return (1024 - GeomFloat_Atan2(v.z, v.x)) & 4095;
}

// In tag, while the chase runs and player p's skater is "it": the items object points from
// the player's view towards the other skater.
void DrawTagArrow(int p) {
  if (GGameType != kGameTypeTag || TagState != 2 || !TagIt || TagIt != GSkaters[p] || !pItemsObject) return;
  CRuvak* other = GSkaters[p ^ 1];
  if (!other || !TagIt->mCamera) return;
  const CVector it{TagIt->mPos[0], TagIt->mPos[1], TagIt->mPos[2]};
  const int32_t* cam = TagIt->mCamera->mPos;
  const CVector a{it.x - cam[0], it.y - cam[1], it.z - cam[2]};
  const CVector b{other->mPos[0] - it.x, other->mPos[1] - it.y, other->mPos[2] - it.z};
  pItemsObject->mAngles[1] = static_cast<int16_t>((FlatAngle(a) - FlatAngle(b)) & 4095);
  pItemsObject->DrawOnScreen();
}

// Byte offsets of the x coordinates of each console record kind (code & 0x7C); 0 ends a row.
struct SFlipRow {
  uint8_t kind;
  uint8_t offsets[4];
};
constexpr SFlipRow FlipRows[] = {
    {0x20, {8, 12, 16, 0}},  {0x24, {8, 16, 24, 0}},  {0x28, {8, 12, 16, 20}}, {0x2C, {8, 16, 24, 32}},
    {0x30, {8, 16, 24, 0}},  {0x34, {8, 20, 32, 0}},  {0x38, {8, 16, 24, 32}}, {0x3C, {8, 20, 32, 44}},
    {0x40, {8, 12, 0, 0}},   {0x50, {8, 16, 0, 0}},   {0x68, {8, 0, 0, 0}},
};

void FlipConsoleRecord(uint8_t* record, uint8_t code) {
  for (const SFlipRow& row : FlipRows) {
    if (row.kind != (code & 0x7C)) continue;
    for (uint8_t off : row.offsets) {
      if (!off) break;
      int16_t x;
      memcpy(&x, record + off, 2);
      x = static_cast<int16_t>(512 - x);
      memcpy(record + off, &x, 2);
    }
    return;
  }
}

// The PC polygons of the world carry window-pixel vertices: they are mirrored about the
// window's middle, so that the whole view turns over and not just the console kinds.
void FlipPcPoly(SPrimPcPoly* p) {
  int count = p->count;
  if (count < 0) count = 0;
  if (count > PCPOLY_MAX_VERTICES) count = PCPOLY_MAX_VERTICES;
  const int stride = p->node.null() ? 5 : 7;
  const float width = static_cast<float>(WindowWidth());
  for (int i = 0; i < count; i++) {
    float x;
    memcpy(&x, &p->vertices[i * stride], 4);
    x = width - x;
    memcpy(&p->vertices[i * stride], &x, 4);
  }
}

}  // namespace

void RenderFrame() {
  if (!GameFrozen) UpdateObjectList(&CameraList);
  CameraToggle();
  GLayout = 0;
  for (const char* name : {"c_taxi", "c_bull"}) {
    const int region = Spool_FindRegion(name);
    if (region != -1) M3d_UpdateTextureWibble(region);
  }
  Mouse_DrawCursor();
  if (!GameFrozen) {
    if (GCameraToggle == 1) {
      CamViewDistance = 386;
      CamViewPitch = 30;
      CamViewHeight = -160;
    } else {
      CamViewDistance = 290;
      CamViewPitch = 150;
      CamViewHeight = -108;
    }
  }
  RenderViewport(&Viewports[0], NetGameActive ? GLocalPlayer : 0);
  // The small font is loaded with the level's sequences; a level set without it draws no text
  // rather than reporting the missing font every frame.
  if (SmallFont) Font_Display();
  Panel_DrawAll();
  Pad_UnmapButtons();
  Front_Update();
  Pad_MapButtons();
  Front_Draw();
  Mess_DrawMessages();
  DrawBalanceMeters();
  if (GamePaused && GFrontMode != 42)
    DrawScreenDarken();
  else
    DarkenShade = 0;
  Fade_Draw();
  if (pDoubleBuffer && pDoubleBuffer->PrimArea)
    PrimBytesUsed = static_cast<int32_t>(Low31(pNextPrim) - Low31(pDoubleBuffer->PrimArea));
}

void RenderViewport(SViewport* viewport, int p) {
  if (!pDoubleBuffer || !pDoubleBuffer->ViewOT || p < 0 || p > 1) return;
  if (Career_IsCheatOn(CHEAT_WIREFRAME)) M3dDebugMode = 1;
  GCurrentCameraIndex = p;
  pDoubleBuffer->CurrentViewOT = pDoubleBuffer->ViewOT + p * DB_VIEW_TABLE_LENGTH;
  M3d_BeginViewport(&GViewCameras[p], viewport, pDoubleBuffer->CurrentViewOT);

  CRuvak* const s1 = GSkaters[0];
  CRuvak* const s2 = GSkaters[1];
  const CRuvak* own = GSkaters[p];
  EditorGlobal_ShiftFlaggedItems(own && own->mPos[1] >= 40960 ? 1 : 0, EditorGlobal_ParkRegion);

  M3d_RenderObjectList(EnviroItemChain);
  M3d_RenderObjectList(EnvironmentalObjectList);

  for (CRuvak* s : {s1, s2})
    if (s) ApplyDisplayRotation(s);
  for (CRuvak* s : {s1, s2})
    if (s) s->SpawnSplats();

  int16_t savedBias[3];
  memcpy(savedBias, M3dDepthBiasDefaults, sizeof savedBias);
  M3dDepthBiasDefaults[0] = -64;
  M3dDepthBiasDefaults[1] = (s1 && s1->mPhysicsState != PHYS_GROUND && !s1->mBailing) ? 128 : 0;
  M3dDepthBiasDefaults[2] = 64;

  // Each walk below draws one skater: the head of MechList (the skater made last) is cut off
  // from the rest of the list while they are drawn.
  const uint8_t silhouette = s1 ? s1->mSilhouette : 0;
  if (s1) s1->mSilhouette = 0;
  CGameObject* head = MechList;
  CItem* headNext = head ? head->mNext : nullptr;
  if (head) head->mNext = nullptr;
  for (CRuvak* s : {s1, s2}) {
    if (!s) continue;
    OffsetModelParts(s->mPartOffset);
    M3d_RenderObjectList(s);
  }
  if (head) head->mNext = headNext;
  if (s1) s1->mSilhouette = silhouette;

  if (GNumPlayers == 1 && silhouette && s1) DrawGroundSilhouette(s1);

  for (CRuvak* s : {s1, s2})
    if (s) UndoDisplayRotation(s);
  memcpy(M3dDepthBiasDefaults, savedBias, sizeof savedBias);

  Bit_DrawAll();
  M3d_RenderObjectList(BaddyList);
  M3d_RenderObjectList(PowerUpList);
  if (GLayout == 0) M3d_RenderBackgroundList(BackgroundList);

  DrawTagArrow(p);
  M3d_EndViewport();
  if (GMirrorMode) Level_FlipPrimitives();
}

void DrawScreenDarken() {
  if (DarkenShade < 40) DarkenShade += 4;
  if (!pNextPrim || !GPolyBufferEnd || pNextPrim + 44 > GPolyBufferEnd) return;
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  auto* quad = Prim_Alloc<SPrimFlatQuad>();
  if (!quad) return;
  memset(quad, 0, sizeof *quad);
  quad->hdr.code = PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS;
  quad->hdr.r = quad->hdr.g = quad->hdr.b = static_cast<uint8_t>(DarkenShade);
  quad->xy0 = {ScreenX(0), ScreenY(0)};
  quad->xy1 = {ScreenX(512), ScreenY(0)};
  quad->xy2 = {ScreenX(0), ScreenY(240)};
  quad->xy3 = {ScreenX(512), ScreenY(240)};
  quad->depth = PRIM_DEPTH_NONE;
  Prim_Link(&pDoubleBuffer->OT[1], quad);
  // Linked after the quad at the same entry: drawn first, so the quad is subtracted.
  auto* mode = Prim_Alloc<SPrimDrawMode>();
  if (!mode) return;
  memset(mode, 0, sizeof *mode);
  mode->command = 0xE1000640u;
  mode->depth = PRIM_DEPTH_NONE;
  Prim_Link(&pDoubleBuffer->OT[1], mode);
}

void Level_FlipPrimitives() {
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  const int length = Db_GetOTLength();
  if (length <= 0) return;
  SPrimHeader* h = reinterpret_cast<SPrimHeader*>(&pDoubleBuffer->OT[length - 1]);
  // Each record is visited once; a table that loops is cut off after as many steps as the
  // primitive area and the table can hold records.
  const int64_t limit = static_cast<int64_t>(Db_GetPrimAreaSize()) / 8 + length + 1;
  for (int64_t steps = 0; h && steps < limit; steps++) {
    const uint8_t code = h->code;
    if (code != 0 && code < 0x80) FlipConsoleRecord(reinterpret_cast<uint8_t*>(h), code);
    else if (code == PRIM_PC_POLY) FlipPcPoly(reinterpret_cast<SPrimPcPoly*>(h));
    const uint32_t next = h->next.raw();
    QASSERT(next < (1u << 24), "eh?");
    if (next >= MEM_POOL_SIZE) break;
    h = h->next.get();
  }
}
