#include <gtest/gtest.h>

#include <cmath>

#include "Pc/colourtab.h"
#include "tests/render/m3dscene.h"

namespace {

using m3dtest::FileOf;
using m3dtest::Square;

class PcMesh : public m3dtest::Scene {
 protected:
  SModel* Load(psxw::Model m) {
    int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({std::move(m)})), "mesh");
    EXPECT_GE(row, 0);
    return Spool_Model(row, 0);
  }
  // Draws the model with no rotation at an offset from the eye.
  void Draw(SModel* model, int32_t x, int32_t y, int32_t z, int mode = 0) {
    memset(M3dObjectRotation, 0, sizeof M3dObjectRotation);
    for (int i = 0; i < 3; i++) M3dObjectRotation[i][i] = 4096;
    M3dObjectOffset[0] = x;
    M3dObjectOffset[1] = y;
    M3dObjectOffset[2] = z;
    PcModel_DrawMesh(model, mode);
  }
  void Clear() { memset(table, 0, TABLE * sizeof(SOTEntry)); }
};

TEST_F(PcMesh, FacesCrossingTheNearPlaneAreClippedToIt) {
  // A quad with vertex 0 behind the near plane (16): five vertices.
  psxw::Model quad = Square(100, 50, 50, 50);
  quad.vertices[0].z = -990;  // depth 10
  // A triangle with two vertices behind it: a smaller triangle.
  psxw::Model tri = Square(100, 50, 50, 50, 0x0010);
  tri.vertices = {{0, -100, 0, 0}, {100, 100, -995, 0}, {-100, 100, -995, 0}, {0, 0, 0, 0}};
  Begin();
  Draw(Load(quad), 0, 0, 1000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_EQ(polys[0].second->count, 5);
  int onPlane = 0;
  for (int i = 0; i < 5; i++) {
    float z = polys[0].second->Flat()[i].z;
    EXPECT_LE(z, 1.0001f);
    onPlane += std::fabs(z - 1.0f) < 1e-5f;
  }
  EXPECT_EQ(onPlane, 2);
  Clear();
  Draw(Load(tri), 0, 0, 1000);
  polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  SPrimPcPoly* p = polys[0].second;
  ASSERT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->Flat()[0].x, 160);
  EXPECT_FLOAT_EQ(p->Flat()[0].y, 104);
  // The cut of edge 0-1 at depth 16: t = 984 / 995 along it, x = 160 + 10 x', rhw = 10.
  const float t = 984.0f / 995.0f;
  EXPECT_NEAR(p->Flat()[1].x, 160 + 10 * (100 * t), 0.05);
  EXPECT_NEAR(p->Flat()[1].y, 120 + 10 * (-100 + 200 * t), 0.05);
  EXPECT_FLOAT_EQ(p->Flat()[1].z, 1.0f);
  EXPECT_FLOAT_EQ(p->Flat()[1].rhw, 10.0f);
  EXPECT_NEAR(p->Flat()[2].x, 160 - 10 * (100 * t), 0.05);
  // Wholly behind: nothing, and the record is given back.
  Clear();
  uint8_t* before = pNextPrim;
  Draw(Load(Square(100, 1, 1, 1)), 0, 0, -500);
  EXPECT_TRUE(AllPolys().empty());
  EXPECT_EQ(pNextPrim, before);
}

TEST_F(PcMesh, DepthKeysAndBiasesChooseTheEntry) {
  viewport.near = 1;
  Begin();
  struct Case {
    int16_t half;
    int32_t depth;
    uint16_t faceFlags;
    int16_t biasA, biasB;
    int entry;
  } cases[] = {
      {1, 3, 0, 0, 0, 1},              // less than 4 units: entry 1
      {100, 1000, 0, 0, 0, 251},
      {100, 30000, 0, 0, 0, 4095},     // very far: the last entry
      {100, 1000, 0x2000, -64, 0, 4095},  // bias A -64 adds 65472
      {100, 1000, 0x4000, 0, 400, 351},   // bias B
      {100, 1000, 0x6000, 8, 400, 253},   // A wins over B
      {100, 1000, 0x0000, -64, 400, 251}, // biases only with their face flags
  };
  for (const Case& c : cases) {
    Clear();
    M3dDepthBiasA = c.biasA;
    M3dDepthBiasB = c.biasB;
    Draw(Load(Square(c.half, 7, 7, 7, c.faceFlags)), 0, 0, c.depth);
    auto polys = AllPolys();
    ASSERT_EQ(polys.size(), 1u) << c.depth;
    EXPECT_EQ(polys[0].first, c.entry) << c.depth << " flags " << c.faceFlags;
  }
}

TEST_F(PcMesh, OffScreenAndBackFacesAreRejectedAndMirroringReversesTheTest) {
  Begin();
  psxw::Model front = Square(100, 1, 1, 1);
  psxw::Model back = front;
  std::swap(back.vertices[0], back.vertices[1]);
  std::swap(back.vertices[2], back.vertices[3]);
  psxw::Model flat = front;  // no area: its cross product is 0
  for (auto& v : flat.vertices) v = {0, 0, 0, 0};
  SModel* f = Load(front);
  SModel* b = Load(back);
  SModel* z = Load(flat);
  struct Case {
    SModel* model;
    int32_t x;
    int mirrored;
    bool drawn;
  } cases[] = {
      {f, 0, 0, true},   {f, 0, 1, false}, {b, 0, 0, false}, {b, 0, 1, true},
      {z, 0, 0, false},  {z, 0, 1, true},
      {f, -2200, 0, false},  // wholly left: x < 0 for every vertex, at any depth
      {f, 2200, 0, false},   // wholly right
      {f, -1080, 0, true},   // across the left edge: kept whole
  };
  for (const Case& c : cases) {
    Clear();
    M3dMirrored = c.mirrored;
    Draw(c.model, c.x, 0, 1000);
    EXPECT_EQ(AllPolys().size(), c.drawn ? 1u : 0u) << c.x << " mirrored " << c.mirrored;
  }
  M3dMirrored = 0;
}

TEST_F(PcMesh, LightingTakesAmbientForNormalsFacingAwayAndModulatesLitFaces) {
  SLightingRecord light = {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}},
                           {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}},
                           {512, 512, 512}};
  M3dLighting = &light;
  memcpy(M3dLightDirections, light.direction, sizeof M3dLightDirections);
  psxw::Model m = Square(100, 255, 128, 255, 0x0004);
  m.normals = {{-2365, 2365, -2365, 0}, {0, -4096, 0, 0}};
  m.faces[0].normal = 1;
  SModel* model = Load(m);
  PcModel_LightVertices(model->Normals(), model->normalCount, nullptr, 0);
  EXPECT_EQ(PcMeshLitColours[0], 0x1F1F1Fu);  // away from all three: ambient 512 / 4096 x 255
  EXPECT_EQ(PcMeshLitColours[1], 0xFF1F1Fu);  // along light 0 (red), capped at 255
  EXPECT_EQ(PcModel_ModulateColour(0xFF808080u, 0x00FF4000u), 0xFF802000u);
  Begin();
  Draw(model, 0, 0, 1000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  // 255 x 255 / 255, 128 x 31 / 255, 255 x 31 / 255.
  EXPECT_EQ(polys[0].second->Flat()[0].colour, 0xFFFF0F1Fu);
  M3dLighting = nullptr;
}

TEST_F(PcMesh, FogLeavesTheNearPlaneAndReachesTheFogColourFarAway) {
  D3dpoly_SetFogColour(0x00FF8040);
  Begin();
  SModel* model = Load(Square(100, 10, 200, 30));
  Draw(model, 0, 0, 16);
  Draw(model, 0, 0, 60000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 2u);
  SPcPolyFlatVertex nearV = polys[0].second->Flat()[0], farV = polys[1].second->Flat()[0];
  EXPECT_FLOAT_EQ(nearV.z, 1.0f);
  uint32_t c = nearV.colour;
  PcModel_FogColour(&c, nearV.z);
  EXPECT_EQ(c, 0xFF0AC81Eu);
  c = farV.colour;
  PcModel_FogColour(&c, farV.z);
  EXPECT_EQ(c & 0x00FFFFFFu, 0x00FF8040u);
}

TEST_F(PcMesh, APrimitiveAreaPastItsLimitDropsFacesAndIsReported) {
  psxw::Model m = Square(100, 1, 1, 1);
  m.faces.push_back(m.faces[0]);
  m.faces.push_back(m.faces[0]);
  SModel* model = Load(m);
  Begin();
  GPolyBufferEnd = pNextPrim;  // room for one record
  Draw(model, 0, 0, 1000);
  EXPECT_EQ(AllPolys().size(), 1u);
  EXPECT_NE(Log().find("Too Many Polygons"), std::string::npos);
}

}  // namespace
