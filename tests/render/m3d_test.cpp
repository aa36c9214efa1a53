#include <gtest/gtest.h>

#include "Pc/timer.h"
#include "tests/render/m3dscene.h"

namespace {

using m3dtest::FileOf;
using m3dtest::Square;

class M3dRender : public m3dtest::Scene {};

TEST_F(M3dRender, ViewportSetUpGivesProjectionCentrePlanesAndDrawAreas) {
  Begin();
  EXPECT_EQ(viewport.projection, 160);
  EXPECT_EQ(viewport.centreX, 160);
  EXPECT_EQ(viewport.centreY, 120);
  EXPECT_EQ(viewport.far, 8192);
  EXPECT_EQ(M3dViewPlanes[0].n[2], -4096);
  EXPECT_EQ(M3dViewPlanes[0].distance, 8192);
  EXPECT_EQ(M3dViewPlanes[1].distance, -16);
  // 90 degrees across: the side planes lean at 45 degrees.
  EXPECT_NEAR(M3dViewPlanes[4].n[0], 2896, 4);
  EXPECT_NEAR(M3dViewPlanes[4].n[2], 2896, 4);
  EXPECT_EQ(M3dViewPlanes[5].n[0], -M3dViewPlanes[4].n[0]);
  SPrimHeader* h = table[0].link.get();
  ASSERT_NE(h, nullptr);
  auto* area = reinterpret_cast<SPrimDrawArea*>(h);
  EXPECT_EQ(area->command, 0xE3000000u);
  EXPECT_EQ(area->w, 512);
  EXPECT_EQ(area->h, 240);
  EXPECT_FLOAT_EQ(area->depth, 16.0f);  // not the main table: the near distance
  viewport.left = 160;
  M3d_EndViewport();
  auto* end = reinterpret_cast<SPrimDrawArea*>(table[4095].link.get());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->x, 256);
  EXPECT_EQ(end->w, 256);
  EXPECT_EQ(end->h, 240);
  EXPECT_FLOAT_EQ(end->depth, 16 * 0.000061050065f);
}

TEST_F(M3dRender, ObjectListDrawsTheFaceAtItsScreenPlaceAndDepthEntry) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({Square(100, 128, 64, 32)})), "sq");
  ASSERT_GE(row, 0);
  Object(row, 0, 0, 1000);
  Begin();
  M3d_RenderObjectList(nullptr);  // a null list draws nothing
  M3d_RenderObjectList(objects[0]);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].first, 1000 / 4 + 1);
  SPrimPcPoly* p = polys[0].second;
  EXPECT_EQ(p->count, 4);
  EXPECT_TRUE(p->node.null());
  EXPECT_EQ(p->flags & 0xFFFF, 0x0080u);
  EXPECT_FLOAT_EQ(p->depth, 16.0f / (4 * 251));
  const float want[4][2] = {{144, 104}, {176, 104}, {176, 136}, {144, 136}};
  for (int i = 0; i < 4; i++) {
    SPcPolyFlatVertex& v = p->Flat()[i];
    EXPECT_FLOAT_EQ(v.x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(v.y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(v.z, 16.0f / 1000) << i;
    EXPECT_FLOAT_EQ(v.rhw, 0.16f) << i;
    EXPECT_EQ(v.colour, 0xFF804020u) << i;
  }
}

TEST_F(M3dRender, ObjectsOffScreenBehindOrTurnedAwayAreNotDrawn) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({Square(100, 200, 200, 200)})), "sq");
  Object(row, -3000, 0, 1000);      // wholly left
  Object(row, 0, 0, -1000);         // behind the eye
  CItem* turned = Object(row, 0, 0, 1000);
  turned->mAngles[1] = 2048;        // half a turn about y: the back faces the camera
  CItem* hidden = Object(row, 0, 0, 1000);
  hidden->mRenderFlags = 0x0001;    // hidden in viewport 0
  Begin();
  M3d_RenderObjectList(objects[0]);
  EXPECT_TRUE(AllPolys().empty());
}

TEST_F(M3dRender, LevelOfDetailSwitchesAtEachThresholdAndEndsAfterTheLast) {
  // threshold(d) = 160 d / 191: 837 for 1000, 1675 for 2000.
  psxw::Model fine = Square(100, 255, 0, 0), coarse = Square(100, 0, 255, 0);
  fine.lodDistance = 1000;
  fine.nextLod = 1;
  coarse.lodDistance = 2000;
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({fine, coarse})), "lod");
  struct Case {
    int32_t z;
    int drawn;  // 0 none, 1 fine, 2 coarse
  } cases[] = {{800, 1}, {837, 1}, {838, 2}, {1675, 2}, {1676, 0}, {3000, 0}};
  for (const Case& c : cases) {
    memset(table, 0, TABLE * sizeof(SOTEntry));
    for (CItem* o : objects) delete o;
    objects.clear();
    Object(row, 0, 0, c.z);
    Begin();
    M3d_RenderObjectList(objects[0]);
    auto polys = AllPolys();
    if (c.drawn == 0) {
      EXPECT_TRUE(polys.empty()) << c.z;
      continue;
    }
    ASSERT_EQ(polys.size(), 1u) << c.z;
    EXPECT_EQ(polys[0].second->Flat()[0].colour, c.drawn == 1 ? 0xFFFF0000u : 0xFF00FF00u) << c.z;
  }
}

TEST_F(M3dRender, NegativeLevelOfDetailDistanceScalesWithTheFarDistance) {
  psxw::Model m = Square(100, 9, 9, 9);
  m.lodDistance = -512;  // -(int16(160 x -512 / 191) x far >> 10): 3424 at far 8192, 1712 at 4096
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({m})), "neg");
  Object(row, 0, 0, 3000);
  Begin();
  EXPECT_EQ(M3d_LodThreshold(-512), 3424);
  M3d_RenderObjectList(objects[0]);
  EXPECT_EQ(AllPolys().size(), 1u);
  memset(table, 0, TABLE * sizeof(SOTEntry));
  M3dFogEnd = 4096;
  Begin();
  EXPECT_EQ(M3d_LodThreshold(-512), 1712);
  M3d_RenderObjectList(objects[0]);
  EXPECT_TRUE(AllPolys().empty());
}

TEST_F(M3dRender, TintAndForcedBlendComeFromTheRenderFlags) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({Square(100, 255, 255, 255)})), "tint");
  CItem* o = Object(row, 0, 0, 1000);
  o->mRenderFlags = 0x0400 | 0x0800;
  o->mTint = 0x00402010;  // blue 0x40, green 0x20, red 0x10
  Begin();
  M3d_RenderObjectList(o);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].second->Flat()[0].colour, 0xFF102040u);
  EXPECT_EQ(polys[0].second->flags & 0x00C8u, 0x00C8u);
}

TEST_F(M3dRender, BackgroundObjectsStayCentredOnTheCameraWithoutFog) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({[] {
                                        psxw::Model m = Square(100, 1, 2, 3);
                                        for (auto& v : m.vertices) v.z = 1000;
                                        return m;
                                      }()})),
                                      "sky");
  Object(row, 50000, 0, 50000);  // its position is not used
  Begin();
  M3d_RenderBackgroundList(objects[0]);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].first, 251);
  EXPECT_NE(polys[0].second->flags & PCPOLY_NO_FOG, 0u);
  EXPECT_FLOAT_EQ(polys[0].second->Flat()[0].x, 144);
}

}  // namespace

namespace {

class M3dDebug : public m3dtest::Scene {
 protected:
  std::vector<SPrimLine*> LinesAt(int entry) {
    std::vector<SPrimLine*> out;
    for (SPrimHeader* h = table[entry].link.get(); h; h = h->next.get())
      if (h->code == PRIM_LINE) out.push_back(reinterpret_cast<SPrimLine*>(h));
    return out;
  }
};

TEST_F(M3dDebug, WireframeOutlinesFacesAndIsClippedToTheDisplay) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(m3dtest::FileOf({m3dtest::Square(100, 1, 2, 3)})), "wire");
  Object(row, 1000, 0, 1000);  // x 304 to 336 on a 320-pixel display
  struct Case {
    int mode;
    size_t polys;
  } cases[] = {{1, 0}, {3, 1}};
  for (const Case& c : cases) {
    memset(table, 0, TABLE * sizeof(SOTEntry));
    M3dDebugMode = c.mode;
    Begin();
    M3d_RenderObjectList(objects[0]);
    EXPECT_EQ(AllPolys().size(), c.polys) << c.mode;
    auto lines = LinesAt(1000 >> 2);
    ASSERT_EQ(lines.size(), 3u) << c.mode;  // the right edge, at x 336, is off the display
    for (SPrimLine* l : lines) {
      EXPECT_EQ(l->hdr.r, 128);
      EXPECT_LE(l->xy0.x, 320);
      EXPECT_LE(l->xy1.x, 320);
    }
    // Linked in edge order 0-1, 3-2, 2-0: the last linked comes first.
    SPrimLine* top = lines[2];
    EXPECT_EQ(top->xy0.x, 304);
    EXPECT_EQ(top->xy0.y, 104);
    EXPECT_EQ(top->xy1.x, 320);  // cut at the display's right edge
    EXPECT_EQ(top->xy1.y, 104);
    EXPECT_FLOAT_EQ(top->depth, 16.0f / (4 * 250));
  }
  M3dDebugMode = 0;
}

TEST_F(M3dRender, ASecondViewportOfTheSameFrameSeesNoTicksPass) {
  GameVblanks = 40;
  Begin();
  GameVblanks = 44;
  Begin();
  EXPECT_EQ(M3dPreviousTick, 40);
  EXPECT_EQ(M3dTick, 44);
  Begin();  // the second viewport of the frame: nothing has passed for the colour pulse
  EXPECT_EQ(M3dPreviousTick, 44);
  EXPECT_EQ(M3dTick, 44);
}

TEST_F(M3dRender, ReAimingAtAnotherCameraKeepsTheProjectionAndTurnsTheView) {
  Begin();
  SViewCamera& other = GViewCameras[1];
  memset(&other, 0, sizeof other);
  // Turned a quarter about y: camera x along world -z, camera z along world x.
  other.orientation.m[0][2] = 4096;
  other.orientation.m[1][1] = 4096;
  other.orientation.m[2][0] = -4096;
  M3d_SetCamera(&other);
  EXPECT_EQ(viewport.projection, 160);
  EXPECT_EQ(other.viewRotation[2][0], 4096);
  EXPECT_EQ(other.scaledViewRotation[0][2], -4096);
  // The far plane faces back along the camera's z, which is world x.
  EXPECT_EQ(M3dWorldPlanes[0].n[0], -4096);
  EXPECT_EQ(M3dWorldPlanes[0].n[2], 0);
}

}  // namespace

TEST_F(M3dRender, TheCullMeasuresFromTheCameraBeingDrawn) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({Square(100, 7, 7, 7)})), "sq");
  Object(row, 0, 0, 1000);
  // The player's view record is far behind; the viewport is drawn from a camera of its own.
  GViewCameras[0].position[2] = -50000;
  SViewCamera own{};
  for (int i = 0; i < 3; i++) own.orientation.m[i][i] = 4096;
  M3d_BeginViewport(&own, &viewport, table);
  M3d_RenderObjectList(objects[0]);
  EXPECT_EQ(objects[0]->mRenderFlags & 0x8000, 0);
  EXPECT_EQ(AllPolys().size(), 1u);
  // Aimed at the far record, the same object is out of reach.
  memset(table, 0, TABLE * sizeof(SOTEntry));
  GViewCameras[0].orientation = own.orientation;
  M3d_SetCamera(&GViewCameras[0]);
  M3d_RenderObjectList(objects[0]);
  EXPECT_NE(objects[0]->mRenderFlags & 0x8000, 0);
  EXPECT_TRUE(AllPolys().empty());
}
