/*
 * Adds flat rectangles and clip rectangles to the current buffer's tables, swaps the two buffers,
 * and draws the items object with a camera of its own. Rectangle corners are given on a 512 x 240
 * screen and scaled to the window, while clip rectangles stay unscaled. Records come from the
 * primitive area of the current buffer, so a swap, which restarts that area, ends the use of
 * whatever the new buffer held before.
 */
#include "render/rect.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/geom.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "core/spool.h"
#include "objects/camera.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/ordertable.h"

CItemsObject* pItemsObject;

namespace {
// The items object's own camera: the renderer keeps pointing at it after the draw.
SViewCamera ItemsCamera;
}  // namespace

namespace {

SOTEntry* FrontEntry() {
  return pDoubleBuffer && pDoubleBuffer->OT ? &pDoubleBuffer->OT[0] : nullptr;
}

// An opaque or semi-transparent flat quad with the rectangle's corners in strip order.
SPrimFlatQuad* AddQuadAt(SOTEntry* entry, int x, int y, int w, int h, int red, int green, int blue, uint8_t code) {
  // Null means that nothing was linked, either for want of a table or of primitive space;
  // Gfx_AddTransRect relies on this to leave out its mode record.
  if (!entry) return nullptr;
  auto* quad = Prim_Alloc<SPrimFlatQuad>();
  if (!quad) return nullptr;
  memset(quad, 0, sizeof(*quad));
  quad->hdr.r = static_cast<uint8_t>(red);
  quad->hdr.g = static_cast<uint8_t>(green);
  quad->hdr.b = static_cast<uint8_t>(blue);
  quad->hdr.code = code;
  const int16_t left = static_cast<int16_t>(Gfx_ScaleX(x));
  const int16_t right = static_cast<int16_t>(Gfx_ScaleX(x + w));
  const int16_t top = static_cast<int16_t>(Gfx_ScaleY(y));
  const int16_t bottom = static_cast<int16_t>(Gfx_ScaleY(y + h));
  quad->xy0 = {left, top};
  quad->xy1 = {right, top};
  quad->xy2 = {left, bottom};
  quad->xy3 = {right, bottom};
  quad->depth = PRIM_DEPTH_NONE;
  Prim_Link(entry, quad);
  return quad;
}

SPrimFlatQuad* AddQuad(int x, int y, int w, int h, int red, int green, int blue, uint8_t code) {
  return AddQuadAt(FrontEntry(), x, y, w, h, red, green, blue, code);
}

}  // namespace

// The shift divides by 512: at a window width of 640, x = 256 gives 320. Negative values round
// down here, whereas the division in Gfx_ScaleY rounds towards 0.
int Gfx_ScaleX(int x) { return (x * ScreenWidth) >> 9; }
int Gfx_ScaleY(int y) { return y * ScreenHeight / 240; }

void Gfx_AddFlatRect(int x, int y, int w, int h, int red, int green, int blue) {
  AddQuad(x, y, w, h, red, green, blue, PRIM_FLAT_QUAD);
}

void Gfx_AddFlatRectAt(int x, int y, int w, int h, int red, int green, int blue, int otIndex) {
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  // An index outside the table falls back to entry 0, the one Gfx_AddFlatRect uses, so the
  // rectangle is still added.
  if (otIndex < 0 || otIndex >= Db_GetOTLength()) otIndex = 0;
  AddQuadAt(&pDoubleBuffer->OT[otIndex], x, y, w, h, red, green, blue, PRIM_FLAT_QUAD);
}

void Gfx_AddTransRect(int x, int y, int w, int h, int red, int green, int blue) {
  if (!AddQuad(x, y, w, h, red, green, blue, PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS)) return;
  // The renderer ignores this record's code, so the rectangle blends in the mode last set.
  auto* mode = Prim_Alloc<SPrimDrawMode>();
  // The quad is already linked at this point and stays in the table without a mode record.
  if (!mode) return;
  PsxLib_MakeDrawModePrim(mode, 0, 0, GFX_TRANS_RECT_MODE, nullptr);
  Prim_Link(FrontEntry(), mode);
}

void Gfx_AddDrawArea(int x, int y, int w, int h, int toViewTable) {
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  SOTEntry* entry;
  float depth = PRIM_DEPTH_NONE;
  if (toViewTable) {
    SOTEntry* view = pDoubleBuffer->CurrentViewOT ? pDoubleBuffer->CurrentViewOT : pDoubleBuffer->ViewOT;
    if (!view) return;
    // The last entry is where Post_WalkViewTable starts, so a record linked here comes ahead of
    // those at lower entries.
    entry = &view[DB_VIEW_TABLE_LENGTH - 1];
    // The view pointer can be the main table itself; records there carry no depth, so the back
    // depth is set just for a separate view table.
    if (view != pDoubleBuffer->OT)
      depth = pCurrentViewport ? pCurrentViewport->near * GFX_BACK_DEPTH_SCALE : 0.0f;
  } else {
    entry = &pDoubleBuffer->OT[0];
  }
  auto* area = Prim_Alloc<SPrimDrawArea>();
  if (!area) return;
  memset(area, 0, sizeof(*area));
  SRect16 rect = {static_cast<int16_t>(x), static_cast<int16_t>(y + pDoubleBuffer->DrawOffsetY),
                  static_cast<int16_t>(w), static_cast<int16_t>(h)};
  PsxLib_MakeDrawAreaPrim(area, &rect);
  area->depth = depth;
  Prim_Link(entry, area);
}

void Gfx_ImageHook(int, int, int) {}

void Gfx_ClearMainTable() {
  if (pDoubleBuffer && pDoubleBuffer->OT) PsxLib_ClearOrderTableStub(pDoubleBuffer->OT, Db_GetOTLength());
}

void Gfx_SwapBuffers() {
  PsxLib_ResetGraphics(1);
  if (!pDoubleBuffer) return;
  // The table goes to the draw call before the pointers change, while pDoubleBuffer is still the
  // buffer that was just filled.
  PsxLib_DrawOrderTableStub(pDoubleBuffer->ViewOT);
  SDoubleBuffer* old = pDoubleBuffer;
  // Without a second buffer the current one is kept and simply reused.
  pDoubleBuffer = pOtherDoubleBuffer ? pOtherDoubleBuffer : old;
  pOtherDoubleBuffer = old;
  // Allocation restarts at the beginning of the new buffer's area, so primitive pointers kept from
  // its last turn must not be used any more.
  pNextPrim = pDoubleBuffer->PrimArea;
}

void Gfx_Nothing() {}

CItemsObject::CItemsObject(int, int) {
  mRenderFlags = 0x0200;  // scaled
  mPos[0] = 0;
  // Positions have 12 fraction bits, so this is 20 units in the negative direction, stored as
  // -81920.
  mPos[1] = -20 << 12;
  mPos[2] = 0;
  mAngles[0] = 384;
  mAngles[1] = 0;
  mAngles[2] = 0;
  mScale[0] = mScale[1] = mScale[2] = 1024;
  const int region = Spool_FindRegion("items");
  // Without the model file the object is still constructed, but its region and model are not set
  // here.
  if (region >= 0) {
    mRegion = static_cast<uint8_t>(region);
    mModel = static_cast<uint16_t>(Spool_GetModel(ITEMS_MODEL_CHECKSUM, region));
  } else {
    Log_Printf("Items object: the model file \"items\" is not loaded\n");
  }
}

CItemsObject::~CItemsObject() {
  // The check keeps the global pointer intact when it already refers to another items object.
  if (pItemsObject == this) pItemsObject = nullptr;
}

void CItemsObject::DrawOnScreen() {
  if (!pCurrentViewport) return;
  memset(&ItemsCamera, 0, sizeof ItemsCamera);
  const CVector eye{0, 0, -100};
  ItemsCamera.position[0] = eye.x;
  ItemsCamera.position[1] = eye.y;
  ItemsCamera.position[2] = eye.z;
  Geom_IdentityRotation(&ItemsCamera.orientation);
  GeomFloat_SetTranslation(&ItemsCamera.orientation, eye);
  // This replaces the renderer's camera and does not put the old one back, so later drawing from
  // another view has to set its camera again.
  M3d_SetCamera(&ItemsCamera);
  // A list of this object alone.
  CItem* next = mNext;
  // Cutting the link keeps the renderer from going on to the objects after this one. It must be
  // restored afterwards, or the rest of the list would be lost.
  mNext = nullptr;
  M3d_RenderObjectList(this);
  mNext = next;
}
