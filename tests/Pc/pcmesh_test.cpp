/*
 * Draws small hand-built models through the mesh renderer and inspects the polygon records it
 * leaves in the ordering table. Each model is written as a PSX file image, loaded into a region
 * and fetched as an SModel; Begin prepares the frame, a draw call emits records, and AllPolys
 * returns them with their table entries. Expected positions follow from a projection centred on
 * (160, 120) with a scale of 160 / depth, so 100 units at depth 1000 cover 16 pixels. Rotation,
 * lighting, bias and mirroring are globals that a test sets before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Pc/colourtab.h"
#include "Pc/texture.h"
#include "core/texnode.h"
#include "tests/render/m3dscene.h"

namespace {

using m3dtest::FileOf;
using m3dtest::Square;

// Adds loading and direct drawing of single models to the scene, so that a test can call
// PcModel_DrawMesh without building an object.
class PcMesh : public m3dtest::Scene {
 protected:
  // The model is moved into a file of its own, so it has index 0 in the region that the loader
  // returns.
  SModel* Load(psxw::Model m) {
    int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({std::move(m)})), "mesh");
    EXPECT_GE(row, 0);
    return Spool_Model(row, 0);
  }
  // Draws the model with no rotation at an offset from the eye.
  void Draw(SModel* model, int32_t x, int32_t y, int32_t z, int mode = 0) {
    // 4096 is 1.0 in the fixed-point matrix. The whole matrix is zeroed first because the loop
    // below writes just the diagonal.
    memset(M3dObjectRotation, 0, sizeof M3dObjectRotation);
    for (int i = 0; i < 3; i++) M3dObjectRotation[i][i] = 4096;
    M3dObjectOffset[0] = x;
    M3dObjectOffset[1] = y;
    M3dObjectOffset[2] = z;
    PcModel_DrawMesh(model, mode);
  }
  // Empties the table so that AllPolys sees just the next draw. pNextPrim is left alone, so
  // records keep using up the primitive area.
  void Clear() { memset(table, 0, TABLE * sizeof(SOTEntry)); }
};

TEST_F(PcMesh, FacesCrossingTheNearPlaneAreClippedToIt) {
  // A quad with vertex 0 behind the near plane (16): five vertices.
  psxw::Model quad = Square(100, 50, 50, 50);
  // One corner behind the plane is replaced by the two points where its edges cross it: 4 - 1 + 2
  // = 5 vertices, two of them at z = 1.
  quad.vertices[0].z = -990;  // depth 10
  // A triangle with two vertices behind it: a smaller triangle.
  psxw::Model tri = Square(100, 50, 50, 50, 0x0010);
  // Corners 1 and 2 lie at depth 1000 - 995 = 5 and the tip at 1000. Both edges from the tip are
  // cut, so the count stays at 3.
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
    // z is 1 on the near plane and smaller beyond it, so values within a small tolerance of 1 mark
    // the cut points.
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
  // The tip is unclipped: 120 - 100 x 160 / 1000 = 104.
  EXPECT_FLOAT_EQ(p->Flat()[0].y, 104);
  // The cut of edge 0-1 at depth 16: t = 984 / 995 along it, x = 160 + 10 x', rhw = 10.
  const float t = 984.0f / 995.0f;
  // t is about 0.989, so the cut lies 98.9 units to the side and lands near x = 1149. Clipping
  // works on depth alone and leaves points far outside the screen.
  EXPECT_NEAR(p->Flat()[1].x, 160 + 10 * (100 * t), 0.05);
  EXPECT_NEAR(p->Flat()[1].y, 120 + 10 * (-100 + 200 * t), 0.05);
  EXPECT_FLOAT_EQ(p->Flat()[1].z, 1.0f);
  EXPECT_FLOAT_EQ(p->Flat()[1].rhw, 10.0f);
  EXPECT_NEAR(p->Flat()[2].x, 160 - 10 * (100 * t), 0.05);
  // Wholly behind: nothing, and the record is given back.
  Clear();
  // The record is claimed before clipping finds nothing left, so the pointer has to come back to
  // this value.
  uint8_t* before = pNextPrim;
  Draw(Load(Square(100, 1, 1, 1)), 0, 0, -500);
  EXPECT_TRUE(AllPolys().empty());
  EXPECT_EQ(pNextPrim, before);
}

TEST_F(PcMesh, DepthKeysAndBiasesChooseTheEntry) {
  // Brought forward from 16 so that the square at depth 3 is not clipped away.
  viewport.near = 1;
  Begin();
  // The entry is (depth + bias) / 4 + 1, capped at 4095. Depth 1000 gives 251, and bias B of 400
  // gives 1400 / 4 + 1 = 351. A negative bias A wraps as an unsigned 16-bit number, which pushes
  // the face to the far end of the table.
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
  // Swapping both pairs mirrors the square left to right, which reverses its winding without
  // moving its outline.
  std::swap(back.vertices[0], back.vertices[1]);
  std::swap(back.vertices[2], back.vertices[3]);
  psxw::Model flat = front;  // no area: its cross product is 0
  for (auto& v : flat.vertices) v = {0, 0, 0, 0};
  SModel* f = Load(front);
  SModel* b = Load(back);
  SModel* z = Load(flat);
  // The flat model shows that the two tests are strict opposites: a cross product of 0 fails the
  // normal one and passes the mirrored one. At x = -1080 the square spans about -29 to 3 on
  // screen, so part of it is visible.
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
  // Mirroring is a global and would turn the facing test round for later draws.
  M3dMirrored = 0;
}

TEST_F(PcMesh, LightingTakesAmbientForNormalsFacingAwayAndModulatesLitFaces) {
  // Three lights along the axes, coloured red, green and blue, with 4096 as full strength. The
  // last row is the ambient level.
  SLightingRecord light = {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}},
                           {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}},
                           {512, 512, 512}};
  M3dLighting = &light;
  memcpy(M3dLightDirections, light.direction, sizeof M3dLightDirections);
  psxw::Model m = Square(100, 255, 128, 255, 0x0004);
  // The first normal has a negative product with each light, which counts as no light instead of
  // darkening the ambient. The second points straight along light 0: 4096 + 512 exceeds full
  // strength and is capped.
  m.normals = {{-2365, 2365, -2365, 0}, {0, -4096, 0, 0}};
  m.faces[0].normal = 1;
  SModel* model = Load(m);
  PcModel_LightVertices(model->Normals(), model->normalCount, nullptr, 0);
  EXPECT_EQ(PcMeshLitColours[0], 0x1F1F1Fu);  // away from all three: ambient 512 / 4096 x 255
  EXPECT_EQ(PcMeshLitColours[1], 0xFF1F1Fu);  // along light 0 (red), capped at 255
  // Each channel is multiplied and divided by 255: 128 x 64 / 255 = 32, or 0x20. The alpha of the
  // first colour is kept.
  EXPECT_EQ(PcModel_ModulateColour(0xFF808080u, 0x00FF4000u), 0xFF802000u);
  Begin();
  Draw(model, 0, 0, 1000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  // 255 x 255 / 255, 128 x 31 / 255, 255 x 31 / 255.
  EXPECT_EQ(polys[0].second->Flat()[0].colour, 0xFFFF0F1Fu);
  // The record is a local variable, so the global must let go of it before the test returns.
  M3dLighting = nullptr;
}

TEST_F(PcMesh, FogLeavesTheNearPlaneAndReachesTheFogColourFarAway) {
  D3dpoly_SetFogColour(0x00FF8040);
  Begin();
  SModel* model = Load(Square(100, 10, 200, 30));
  // Depth 16 is exactly on the near plane, which still counts as in front of it.
  Draw(model, 0, 0, 16);
  Draw(model, 0, 0, 60000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 2u);
  SPcPolyFlatVertex nearV = polys[0].second->Flat()[0], farV = polys[1].second->Flat()[0];
  EXPECT_FLOAT_EQ(nearV.z, 1.0f);
  uint32_t c = nearV.colour;
  // The test fogs a copy of the drawn colour itself, using the z that the renderer stored. At z =
  // 1 the colour must come back unchanged.
  PcModel_FogColour(&c, nearV.z);
  EXPECT_EQ(c, 0xFF0AC81Eu);
  c = farV.colour;
  PcModel_FogColour(&c, farV.z);
  // The mask leaves alpha out, since the fog colour was given without one.
  EXPECT_EQ(c & 0x00FFFFFFu, 0x00FF8040u);
}

TEST_F(PcMesh, APrimitiveAreaPastItsLimitDropsFacesAndIsReported) {
  psxw::Model m = Square(100, 1, 1, 1);
  m.faces.push_back(m.faces[0]);
  m.faces.push_back(m.faces[0]);
  SModel* model = Load(m);
  Begin();
  // A record may still start exactly at the limit. The first of the three faces does, which moves
  // pNextPrim past it, and the other two are dropped.
  GPolyBufferEnd = pNextPrim;  // room for one record
  Draw(model, 0, 0, 1000);
  EXPECT_EQ(AllPolys().size(), 1u);
  EXPECT_NE(Log().find("Too Many Polygons"), std::string::npos);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it just groups the following tests under a name of their own.
class PcMeshParts : public PcMesh {};

TEST_F(PcMeshParts, SharedVerticesReachLaterPartsEvenFromAHiddenPart) {
  // Part models are in 1/16 units: rotation 4096 / 65536 and translation >> 4.
  psxw::Model first = Square(1600, 1, 1, 1);
  first.vertices[3].flags = 0x01;  // shared entry 0: (1600, 1600, 0) = (100, 100) whole units
  psxw::Model second = Square(1600, 2, 2, 2, 0x0010);
  // This corner has no position of its own and takes the one stored in shared entry 0 by the part
  // drawn before it, so the order of the two draws matters.
  second.vertices[0] = {0, 0, 0, 0x02};  // the reference: y holds shared index 0 in the file
  second.vertices[1] = {0, -1600, 0, 0};
  second.vertices[2] = {3200, 1600, 0, 0};
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(FileOf({first, second})), "parts");
  SModel* a = Spool_Model(row, 0);
  SModel* b = Spool_Model(row, 1);
  ASSERT_NE(b, nullptr);
  // Loading turns the index from y into a byte offset in x, at 8 bytes an entry.
  EXPECT_EQ(b->Vertices()[0].x, 0);  // index 0 x 8
  Begin();
  memset(M3dObjectRotation, 0, sizeof M3dObjectRotation);
  memset(PcMeshPartRotation, 0, sizeof PcMeshPartRotation);
  for (int i = 0; i < 3; i++) M3dObjectRotation[i][i] = PcMeshPartRotation[i][i] = 4096;
  // Part drawing places the model by the object origin plus the part's own rotation and
  // translation, so these are set here instead of the offset that Draw fills.
  M3dObjectOrigin[0] = M3dObjectOrigin[1] = 0;
  M3dObjectOrigin[2] = 1000;
  PcMeshPartTranslation[0] = PcMeshPartTranslation[1] = PcMeshPartTranslation[2] = 0;
  // The second pass draws the first part as transform-only: it emits no polygon, yet its shared
  // corner must still reach the second part.
  for (int hidden = 0; hidden < 2; hidden++) {
    Clear();
    PcModel_DrawMesh(a, PCMESH_PART | PCMESH_FIRST_PART | (hidden ? PCMESH_TRANSFORM_ONLY : 0));
    PcMeshPartTranslation[0] = 160;  // 10 whole units to the right for the second part
    PcModel_DrawMesh(b, PCMESH_PART);
    PcMeshPartTranslation[0] = 0;
    auto polys = AllPolys();
    ASSERT_EQ(polys.size(), hidden ? 1u : 2u);
    SPrimPcPoly* tri = nullptr;
    // The triangle is picked by its vertex count, so the test does not depend on where it stands
    // in the list.
    for (auto& e : polys)
      if (e.second->count == 3) tri = e.second;
    ASSERT_NE(tri, nullptr);
    // The shared vertex keeps the first part's place; the second part's own vertices move.
    EXPECT_FLOAT_EQ(tri->Flat()[0].x, 176);
    EXPECT_FLOAT_EQ(tri->Flat()[0].y, 136);
    EXPECT_FLOAT_EQ(tri->Flat()[1].y, 120 - 100 * 0.16f);
    // 3200 / 16 = 200, plus the shift of 160 / 16 = 10, makes 210 units.
    EXPECT_FLOAT_EQ(tri->Flat()[2].x, 160 + 210 * 0.16f);
  }
}

TEST_F(PcMeshParts, TexturedFacesScaleTheirCoordinatesAndSilhouettesDropTheTexture) {
  psxw::Model m = Square(100, 128, 128, 128, 0x0001);
  const uint8_t uv[8] = {0, 0, 63, 0, 0, 31, 63, 31};
  memcpy(m.faces[0].uv, uv, 8);
  psxw::File f = FileOf({m});
  f.textures = {0xABCD};
  f.palettes256 = {psxw::Palette{9, std::vector<uint16_t>(256, 0x1234)}};
  // The 9 ties this texture to the palette above, and 0xABCD is the key by which the loaded node
  // is found again.
  f.records = {psxw::TextureRecord{0, 256, 9, 0, 64, 32, {}}};
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "tex");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  SModel* model = Spool_Model(row, 0);
  STextureNode* node = Spool_FindTexture(0xABCD);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->d3dTexture, nullptr);
  // Coordinates are divided by the size minus one, so on a surface 64 wide the last texel, 63,
  // maps to exactly 1.
  float w = static_cast<float>(node->d3dTexture->width - 1), h = static_cast<float>(node->d3dTexture->height - 1);
  Begin();
  Draw(model, 0, 0, 1000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  SPrimPcPoly* p = polys[0].second;
  EXPECT_EQ(p->node.get(), node);
  // Polygon order 0, 1, 3, 2 of the strip.
  const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; i++) {
    EXPECT_FLOAT_EQ(p->Textured()[i].u, uv[2 * order[i]] / w) << i;
    EXPECT_FLOAT_EQ(p->Textured()[i].v, uv[2 * order[i] + 1] / h) << i;
    EXPECT_EQ(p->Textured()[i].colour, 0xFF808080u);
  }
  Clear();
  Draw(model, 0, 0, 1000, PCMESH_SILHOUETTE);
  polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_TRUE(polys[0].second->node.null());
  // With bit 0 clear the record holds flat vertices, so the colour below is read through Flat and
  // not Textured.
  EXPECT_EQ(polys[0].second->flags & 1u, 0u);
  EXPECT_EQ(polys[0].second->Flat()[3].colour, 0xFF010101u);
}

TEST_F(PcMeshParts, VertexColoursComeFromTheRegionColourTable) {
  psxw::Model m = Square(100, 0, 1, 2, 0x0800);
  // Square fills in three of the colour bytes, so the fourth corner needs its table index set
  // here.
  m.faces[0].colour[3] = 3;
  psxw::File f = FileOf({m});
  f.chunks = {psxw::ColourChunk({0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0x00808080u})};
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "rgb");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  // This goes through the object list and not through Draw, so the renderer works from the
  // object's region and its colour table.
  Object(row, 0, 0, 1000);
  Begin();
  M3d_RenderObjectList(objects[0]);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  // Table entries are red, green, blue bytes; each colour stays with its vertex in the
  // polygon order 0, 1, 3, 2.
  SPcPolyFlatVertex* v = polys[0].second->Flat();
  EXPECT_EQ(v[0].colour, 0xFFFF0000u);
  // With the order 0, 1, 3, 2, the third place holds corner 3 and its grey, and the blue of corner
  // 2 comes last.
  EXPECT_EQ(v[1].colour, 0xFF00FF00u);
  EXPECT_EQ(v[2].colour, 0xFF808080u);
  EXPECT_EQ(v[3].colour, 0xFF0000FFu);
}

}  // namespace

namespace {

TEST_F(PcMeshParts, ScreenOffsetVerticesStandOffTheirLineInScreenSpace) {
  psxw::Model m = Square(100, 5, 5, 5, 0x0010);
  // Off vertex 0 across the line from vertex 0 to vertex 1, 200 units wide at vertex 0's scale.
  m.vertices[3] = {0 * 8, 1 * 8, 200, 0x10};
  // The triangle uses the offset vertex as its third corner in place of the square's vertex 2.
  m.faces[0].vertex[2] = 3;
  SModel* model = Load(m);
  ASSERT_NE(model, nullptr) << Log();
  EXPECT_TRUE(model->flags2 & MF2_SCREENOFFSET);
  Begin();
  Draw(model, 0, 0, 1000);
  auto polys = AllPolys();
  ASSERT_EQ(polys.size(), 1u);
  SPcPolyFlatVertex* v = polys[0].second->Flat();
  EXPECT_FLOAT_EQ(v[2].x, 144);
  // The line from (144, 104) to (176, 104) is level, so the offset goes straight down by 200 x
  // 0.16 = 32 pixels. Depth is taken over from vertex 0.
  EXPECT_FLOAT_EQ(v[2].y, 104 + 200 * 0.16f);
  EXPECT_FLOAT_EQ(v[2].z, v[0].z);
  // Three values for each of the four vertices: screen x, screen y and the depth in whole units.
  int16_t projected[12];
  PcModel_CopyProjected(4, projected);
  EXPECT_EQ(projected[0], 144);
  EXPECT_EQ(projected[1], 104);
  EXPECT_EQ(projected[2], 1000);
}

}  // namespace
