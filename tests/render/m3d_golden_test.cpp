#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "platform/ddraw/d3d.h"
#include "objects/super.h"
#include "tests/render/m3dscene.h"
#include "tests/support/golden.h"
#include "tests/support/testwindow.h"

// One reviewed picture of the model renderer at 320 x 240: a lit, rotated cube, a tinted
// square, a triangle cut by the near plane, a fogged wall far away and a backdrop quad, drawn
// from the view table by the primitive renderer and compared with tests/golden/m3d_scene.bmp
// within a small tolerance. QV_UPDATE_GOLDEN=1 writes the picture instead.
namespace {

using m3dtest::FileOf;
using m3dtest::Square;

constexpr int W = 320, H = 240;

psxw::Model Cube(int16_t h) {
  psxw::Model m;
  for (int i = 0; i < 8; i++)
    m.vertices.push_back({int16_t(i & 1 ? h : -h), int16_t(i & 2 ? h : -h), int16_t(i & 4 ? h : -h), 0});
  const uint8_t colours[6][3] = {{220, 60, 60}, {60, 220, 60}, {60, 60, 220},
                                 {220, 220, 60}, {60, 220, 220}, {220, 60, 220}};
  int face = 0;
  for (int axis = 0; axis < 3; axis++)
    for (int sign = -1; sign <= 1; sign += 2, face++) {
      int b = (axis + 1) % 3, c = (axis + 2) % 3;
      uint8_t v[4];
      for (int k = 0; k < 4; k++) {
        int bits = (sign > 0 ? 1 << axis : 0) | ((k & 1) ? 1 << b : 0) | ((k & 2) ? 1 << c : 0);
        v[k] = static_cast<uint8_t>(bits);
      }
      // Front faces wind so that (v1 - v0) x (v2 - v0) points into the cube.
      auto at = [&](int k, int a) { return m.vertices[v[k]].x * (a == 0) + m.vertices[v[k]].y * (a == 1) + m.vertices[v[k]].z * (a == 2); };
      int e1[3], e2[3];
      for (int a = 0; a < 3; a++) e1[a] = at(1, a) - at(0, a), e2[a] = at(2, a) - at(0, a);
      int cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      if (cross[axis] * sign > 0) std::swap(v[1], v[2]);
      psxw::Face f;
      f.flags = 0x0004;
      for (int k = 0; k < 4; k++) f.vertex[k] = v[k];
      f.colour[0] = colours[face][0];
      f.colour[1] = colours[face][1];
      f.colour[2] = colours[face][2];
      f.normal = static_cast<uint16_t>(face);
      m.faces.push_back(f);
      psxw::Vertex n{0, 0, 0, 0};
      (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = static_cast<int16_t>(4096 * sign);
      m.normals.push_back(n);
    }
  m.radius = (h * 2) << 12;
  return m;
}

class M3dGolden : public m3dtest::Scene {
 protected:
  void SetUp() override {
    m3dtest::Scene::SetUp();
    ScreenWidth = W;
    ScreenHeight = H;
    WINMAIN_InitDirectDraw(qvtest::MakeTestWindow(W, H));
    WINMAIN_InitDirect3D(1);
    ASSERT_NE(pD3DDevice, nullptr);
    D3dpoly_Init();
    Gamma = 1.0f;
    D3dpoly_BuildGammaTables();
    D3dpoly_SetFogColour(0x00406080);
    D3dpoly_ClearOTagR(table, TABLE);
  }
  // Draws the view table and compares the frame with the reviewed picture of that name.
  void Shoot(const char* name) {
    D3dfunc_BeginScene();
    D3dfunc_ClearViewport(255, 16, 24, 40);
    D3dpoly_DrawOTag(&table[TABLE - 1]);
    D3dpoly_EndFrame();
    pD3DDevice->EndScene();
    std::string shot = dir.path() + "\\m3d.bmp";
    SaveSurfaceAsBMP(shot.c_str(), pBackBuffer, W, H);
    std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/" + name;
    if (qvtest::UpdateGolden(golden, dir.file("m3d.bmp"))) GTEST_SKIP() << "wrote " << golden;
    qvtest::ExpectNearGolden(golden, dir.file("m3d.bmp"), W, H);
  }
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    m3dtest::Scene::TearDown();
  }
};

TEST_F(M3dGolden, SceneMatchesTheReviewedPicture) {
  psxw::Model wall = Square(4000, 200, 200, 200);
  wall.lodDistance = 30000;
  psxw::Model near = Square(100, 255, 160, 40, 0x0010);
  near.vertices = {{-60, -40, 0, 0}, {140, 60, -300, 0}, {-160, 80, -300, 0}, {0, 0, 0, 0}};
  psxw::Model sky = Square(300, 40, 40, 90);
  for (auto& v : sky.vertices) v.z = 2000, v.y = static_cast<int16_t>(v.y - 500);
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({Cube(60), Square(50, 255, 255, 255), near, wall, sky})), "scene");
  ASSERT_GE(row, 0);
  SLightingRecord light = {{{0, -2896, -2896}, {2896, 0, -2896}, {0, 0, 0}},
                           {{4096, 1024, 0}, {3500, 2048, 0}, {3000, 4096, 0}},
                           {700, 700, 900}};
  CItem* cube = Object(row, -40, -10, 500, 0);
  cube->mAngles[0] = 300;
  cube->mAngles[1] = 500;
  cube->mRenderFlags = 0x0080;
  cube->mLighting = &light;
  CItem* tinted = Object(row, 120, 40, 600, 1);
  tinted->mRenderFlags = 0x0400;
  tinted->mTint = 0x0040C0FF;
  tinted->mAngles[2] = 400;
  Object(row, 0, 200, 300, 2);
  Object(row, 0, 0, 15000, 3);
  CItem* backdrop = Object(row, 0, 0, 0, 4);
  objects[3]->mNext = nullptr;  // the backdrop is a list of its own
  Begin();
  M3d_RenderBackgroundList(backdrop);
  M3d_RenderObjectList(objects[0]);
  M3d_EndViewport();
  EXPECT_GE(AllPolys().size(), 6u);

  Shoot("m3d_scene.bmp");
}

// Parts: a torso, a head, two arms hanging out at 30 degrees and two legs, boxes in model
// units (1/16 world unit), with their own part transforms; the figure turned and lit, and a
// second one drawn as a silhouette by the animated-object list.
TEST_F(M3dGolden, AnimatedFigureAndItsSilhouetteMatchTheReviewedPicture) {
  auto box = [](int16_t hx, int16_t hy, int16_t hz) {
    psxw::Model m = Cube(1);
    for (auto& v : m.vertices) v.x = static_cast<int16_t>(v.x * hx), v.y = static_cast<int16_t>(v.y * hy), v.z = static_cast<int16_t>(v.z * hz);
    m.radius = 200 << 12;
    return m;
  };
  int row = qvtest::LoadPsxIntoRegion(
      psxw::Build(FileOf({box(400, 640, 192), box(224, 224, 224), box(128, 560, 128), box(128, 560, 128),
                          box(160, 720, 160), box(160, 720, 160)})),
      "figure");
  ASSERT_GE(row, 0);
  ASSERT_EQ(Regions[row].chainEndModels, 6);
  auto place = [](int16_t x, int16_t y, int16_t sinZ) {
    SShortMatrix m{};
    const int16_t c = static_cast<int16_t>(sinZ ? 3547 : 4096);
    m.m[0][0] = c, m.m[0][1] = static_cast<int16_t>(-sinZ), m.m[1][0] = sinZ, m.m[1][1] = c, m.m[2][2] = 4096;
    m.t[0] = x, m.t[1] = y;
    return m;
  };
  SShortMatrix parts[6] = {place(0, 0, 0),         place(0, -900, 0),      place(-720, -60, 2048),
                           place(720, -60, -2048), place(-220, 1380, 0),   place(220, 1380, 0)};
  SLightingRecord light = {{{0, -2896, -2896}, {2896, 0, -2896}, {0, 0, 0}},
                           {{4096, 1024, 0}, {3500, 2048, 0}, {3000, 4096, 0}},
                           {700, 700, 900}};
  CSuper* figures[2];
  for (int i = 0; i < 2; i++) {
    CSuper* s = new CSuper;
    objects.push_back(s);
    s->mRegion = static_cast<uint8_t>(row);
    s->mPos[0] = (i ? 70 : -60) << 12;
    s->mPos[2] = 350 << 12;
    s->mAngles[1] = static_cast<int16_t>(i ? -300 : 400);
    s->mRenderFlags |= RF_PART_TRANSFORMS | RF_LIT;
    s->mPartTransforms = parts;
    s->mLighting = &light;
    M3d_CalcObjectMatrix(s);
    figures[i] = s;
  }
  Begin();
  M3d_RenderObjectList(figures[0]);
  M3dSilhouette = 1;
  M3d_RenderSuperItemList(figures[1]);
  M3dSilhouette = 0;
  M3d_EndViewport();
  EXPECT_GE(AllPolys().size(), 12u);
  Shoot("m3d_figure.bmp");
}

}  // namespace
