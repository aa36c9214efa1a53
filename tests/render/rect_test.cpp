#include <gtest/gtest.h>

#include "render/m3d.h"
#include "render/rect.h"
#include "tests/render/m3dscene.h"
#include "tests/render/screen_prims.h"

using qvscreen::Chain;

namespace {

class RectTest : public qvscreen::FrameTest {};

void ExpectCorners(const SPrimFlatQuad* q, int l, int t, int r, int b) {
  EXPECT_EQ(q->xy0.x, l);
  EXPECT_EQ(q->xy0.y, t);
  EXPECT_EQ(q->xy1.x, r);
  EXPECT_EQ(q->xy1.y, t);
  EXPECT_EQ(q->xy2.x, l);
  EXPECT_EQ(q->xy2.y, b);
  EXPECT_EQ(q->xy3.x, r);
  EXPECT_EQ(q->xy3.y, b);
}

}  // namespace

TEST_F(RectTest, FlatRectanglesAreScaledOpaqueQuadsAtTheFront) {
  Gfx_AddFlatRect(256, 120, 256, 120, 10, 20, 30);
  auto chain = Chain(&pDoubleBuffer->OT[0]);
  ASSERT_EQ(chain.size(), 1u);
  auto* q = reinterpret_cast<SPrimFlatQuad*>(chain[0]);
  EXPECT_EQ(q->hdr.code, 0x28);
  EXPECT_EQ(q->hdr.r, 10);
  EXPECT_EQ(q->hdr.g, 20);
  EXPECT_EQ(q->hdr.b, 30);
  ExpectCorners(q, 512, 384, 1024, 768);
  EXPECT_EQ(q->depth, -1.0f);

  // Each corner is scaled on its own with integer arithmetic; width 0 still gives a quad.
  struct Case {
    int w, h, x, y, rw, rh, l, t, r, b;
  } cases[] = {
      {640, 480, 3, 7, 0, 10, 3, 14, 3, 34},     // (3 x 640) >> 9 = 3, 7 x 480 / 240 = 14
      {800, 600, 511, 239, 1, 1, 798, 597, 800, 600},
      {640, 480, -10, -3, 20, 3, -13, -6, 12, 0},  // arithmetic shift, division toward zero
  };
  for (const Case& c : cases) {
    ScreenWidth = c.w;
    ScreenHeight = c.h;
    Gfx_AddFlatRect(c.x, c.y, c.rw, c.rh, 1, 2, 3);
    ExpectCorners(reinterpret_cast<SPrimFlatQuad*>(Chain(&pDoubleBuffer->OT[0])[0]), c.l, c.t, c.r, c.b);
  }
}

TEST_F(RectTest, TransparentRectanglesCarryALibraryDrawModeRecordDrawnFirst) {
  Gfx_AddFlatRect(0, 0, 10, 10, 1, 1, 1);
  Gfx_AddTransRect(0, 0, 512, 240, 40, 50, 60);
  auto chain = Chain(&pDoubleBuffer->OT[0]);
  ASSERT_EQ(chain.size(), 3u);
  // Later records are drawn earlier: the draw-mode record, the quad, then the older rectangle.
  EXPECT_EQ(chain[0]->code, 0xE0);
  EXPECT_EQ(chain[1]->code, 0x2A);
  EXPECT_EQ(chain[1]->r, 40);
  ExpectCorners(reinterpret_cast<SPrimFlatQuad*>(chain[1]), 0, 0, 1024, 768);
  EXPECT_EQ(chain[2]->code, 0x28);
}

TEST_F(RectTest, DrawAreasStayInLayoutUnitsMovedByTheDrawOffset) {
  Gfx_AddDrawArea(16, 8, 100, 50, 0);
  auto front = Chain(&pDoubleBuffer->OT[0]);
  ASSERT_EQ(front.size(), 1u);
  auto* a = reinterpret_cast<SPrimDrawArea*>(front[0]);
  EXPECT_EQ(a->command, 0xE3000000u);
  EXPECT_EQ(a->x, 16);
  EXPECT_EQ(a->y, 8 + pDoubleBuffer->DrawOffsetY);
  EXPECT_EQ(a->w, 100);
  EXPECT_EQ(a->h, 50);
  EXPECT_EQ(a->depth, -1.0f);

  // Into the view table: its back entry, at the depth of view index 4095.
  SViewport viewport = {};
  viewport.near = 16380;
  SViewport* saved = pCurrentViewport;
  pCurrentViewport = &viewport;
  pDoubleBuffer->CurrentViewOT = pDoubleBuffer->ViewOT;
  Gfx_AddDrawArea(0, 0, 512, 240, 1);
  auto back = Chain(&pDoubleBuffer->ViewOT[4095]);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NEAR(reinterpret_cast<SPrimDrawArea*>(back[0])->depth, 1.0f, 1e-4);
  // When the view table is the main table the depth test is off.
  pDoubleBuffer->CurrentViewOT = pDoubleBuffer->OT;
  Gfx_AddDrawArea(0, 0, 512, 240, 1);
  auto main = Chain(&pDoubleBuffer->OT[4095]);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(reinterpret_cast<SPrimDrawArea*>(main[0])->depth, -1.0f);
  pCurrentViewport = saved;
}

TEST_F(RectTest, AFullPrimitiveAreaLinksNothing) {
  pNextPrim = GPolyBufferEnd + 4;
  uint8_t* before = pNextPrim;
  Gfx_AddFlatRect(0, 0, 10, 10, 1, 1, 1);
  Gfx_AddTransRect(0, 0, 10, 10, 1, 1, 1);
  Gfx_AddDrawArea(0, 0, 10, 10, 0);
  EXPECT_TRUE(Chain(&pDoubleBuffer->OT[0]).empty());
  EXPECT_EQ(pNextPrim, before);
  // Room for the quad but not for the draw-mode record after it: the quad alone.
  pNextPrim = GPolyBufferEnd - static_cast<int>(sizeof(SPrimFlatQuad)) + 4;
  Gfx_AddTransRect(0, 0, 10, 10, 1, 1, 1);
  auto chain = Chain(&pDoubleBuffer->OT[0]);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0]->code, 0x2A);
}

// ---- the items object ----

namespace {

class ItemsObject : public m3dtest::Scene {};

}  // namespace

TEST_F(ItemsObject, IsBoundToTheItemsModelAndDrawnFromItsOwnCamera) {
  psxw::Model other = m3dtest::Square(100, 1, 1, 1);
  other.checksum = 0x1234;
  psxw::Model items = m3dtest::Square(40, 200, 100, 50);
  items.checksum = ITEMS_MODEL_CHECKSUM;
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(m3dtest::FileOf({other, items})), "items");
  ASSERT_GE(row, 0);
  auto* object = new CItemsObject(0, 0);
  EXPECT_EQ(object->mRegion, row);
  EXPECT_EQ(object->mModel, 1);
  EXPECT_EQ(object->mRenderFlags, 0x0200);
  EXPECT_EQ(object->mPos[1], -20 << 12);
  EXPECT_EQ(object->mAngles[0], 384);
  EXPECT_EQ(object->mScale[2], 1024);

  // The object cull measures from the current view camera, so it stands at the same eye.
  GViewCameras[0].position[2] = -100;
  Begin();
  object->DrawOnScreen();
  auto polys = AllPolys();

  ASSERT_EQ(polys.size(), 1u);
  SPcPolyFlatVertex* v = polys[0].second->Flat();
  EXPECT_EQ(v[0].colour & 0xFFFFFF, 0xC86432u);
  // Centred across, above the middle (the object sits 20 units up).
  EXPECT_NEAR(v[0].x + v[1].x, 320.0f, 1.0f);
  EXPECT_LT(v[0].y, 120.0f);
  EXPECT_EQ(object->mNext, nullptr);
  EXPECT_EQ(M3dCamera->position[2], -100);
  EXPECT_EQ(M3dCamera->orientation.t[2], -100);
  delete object;
}
