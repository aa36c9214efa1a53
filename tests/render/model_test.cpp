/*
 * Small model files are built in memory with the psxw structures, loaded into a region, and then
 * read back to check how loading rewrote them in place. Most tests follow the same path: faces go
 * into a model, the model into a file, and the built file through LoadPsxIntoRegion, whose row
 * leads to the models, items and region fields. The M3dInit tests at the end load no region; they
 * call the renderer's set-up functions directly and check the globals, tables or packet bytes
 * these write.
 */
#include <gtest/gtest.h>

#include "Pc/display.h"
#include "Pc/qvstub.h"
#include "core/spool.h"
#include "objects/item.h"
#include "render/model.h"
#include "tests/support/psxsupport.h"

namespace {

using qvtest::LoadPsxIntoRegion;

class ModelFixup : public qvtest::SpoolTest {};

psxw::Face MakeFace(uint16_t flags) {
  psxw::Face f;
  f.flags = flags;
  f.vertex[0] = 0;
  f.vertex[1] = 1;
  f.vertex[2] = 2;
  f.vertex[3] = 3;
  return f;
}

// With two normals and four vertices, the normal count cannot equal vertices plus faces, so the
// vertex-normal case arises only when a test replaces the normals.
psxw::Model FourVertexModel(std::vector<psxw::Face> faces) {
  psxw::Model m;
  m.checksum = 77;
  m.vertices = {{0, 0, 0, 0}, {64, 0, 0, 0}, {0, 0, 64, 0}, {64, 0, 64, 0}};
  m.normals = {{0, -4096, 0, 0}, {4096, 0, 0, 0}};
  m.faces = std::move(faces);
  return m;
}

psxw::File OneModel(psxw::Model m) {
  psxw::File f;
  f.models = {std::move(m)};
  f.items = {psxw::Item{0, 1 << 12, 2 << 12, 3 << 12, 0}};
  return f;
}

// Faces vary in size, so the only way to reach one is to step over those before it by their own
// Length(). The index is not checked against the face count; the caller must stay within the faces
// it stored.
SModelFace* FaceAt(SModel* m, int index) {
  uint8_t* p = reinterpret_cast<uint8_t*>(m->FirstFace());
  for (int i = 0; i < index; i++) p += reinterpret_cast<SModelFace*>(p)->Length();
  return reinterpret_cast<SModelFace*>(p);
}

}  // namespace

TEST_F(ModelFixup, FaceFlagsToggleAndModelFlagsFollowTheFaces) {
  // Bit 0x0080 flips only where 0x0040 is clear: 0x1004 becomes 0x1084, while 0x00C0 stays as it
  // is.
  struct Case {
    uint16_t stored;
    uint16_t after;
  } cases[] = {
      {0x0000, 0x0080},           // opaque, stored visible -> drawable
      {0x0080, 0x0000},           // opaque, stored hidden -> hidden
      {0x0040, 0x0040},           // semi-transparent keeps its bits
      {0x00C0, 0x00C0},
      {0x0010, 0x0090},           // triangle
      {0x1004, 0x1084},
  };
  std::vector<psxw::Face> faces;
  for (const Case& c : cases) faces.push_back(MakeFace(c.stored));
  int row = LoadPsxIntoRegion(psxw::Build(OneModel(FourVertexModel(faces))), "flags");
  ASSERT_EQ(Regions[row].state, REGION_USABLE);
  SModel* m = Spool_Model(row, 0);
  for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(FaceAt(m, int(i))->Flags(), cases[i].after) << i;
  EXPECT_EQ(m->flags & MF_LIT, MF_LIT);
  EXPECT_EQ(m->flags & MF_FLAG1000, MF_FLAG1000);
  EXPECT_EQ(m->flags & MF_NODRAW, 0);
  EXPECT_EQ(m->flags & MF_NOCOLLIDE, 0);
  EXPECT_EQ(Regions[row].fastPath, 0);  // a lit face
}

TEST_F(ModelFixup, ModelFlagsFromFaceSets) {
  // The two vectors pair up by index, so flags2 needs an entry for each face. Every bit of
  // expectSet must be on and every bit of expectClear off. The last case shows that a
  // semi-transparent face counts as drawable even without bit 0x0080.
  struct Case {
    std::vector<uint16_t> faceFlags;
    std::vector<uint16_t> flags2;
    uint8_t expectSet;
    uint8_t expectClear;
  } cases[] = {
      {{}, {}, MF_NODRAW | MF_NOCOLLIDE, MF_LIT},        // no faces: nothing drawable, AND keeps all bits
      {{0x0080, 0x0080}, {1, 1}, MF_NODRAW | MF_NOCOLLIDE, 0},  // all hidden, all non-collidable
      {{0x0080, 0x0000}, {1, 0}, 0, MF_NODRAW | MF_NOCOLLIDE},
      {{0x0040}, {0}, 0, MF_NODRAW},
  };
  for (const Case& c : cases) {
    std::vector<psxw::Face> faces;
    for (size_t i = 0; i < c.faceFlags.size(); i++) {
      faces.push_back(MakeFace(c.faceFlags[i]));
      faces.back().flags2 = c.flags2[i];
    }
    int row = LoadPsxIntoRegion(psxw::Build(OneModel(FourVertexModel(faces))), "set");
    ASSERT_GE(row, 0);
    SModel* m = Spool_Model(row, 0);
    EXPECT_EQ(m->flags & c.expectSet, c.expectSet);
    EXPECT_EQ(m->flags & c.expectClear, 0);
    // Items take render flags from their model.
    CItem& item = Regions[row].items[0];
    // Two model flags reach the item under other bits: MF_NOCOLLIDE as 0x20 and MF_NODRAW as
    // 0x1000.
    EXPECT_EQ((item.mRenderFlags & 0x20) != 0, (m->flags & MF_NOCOLLIDE) != 0);
    EXPECT_EQ((item.mRenderFlags & 0x1000) != 0, (m->flags & MF_NODRAW) != 0);
    ClearRegion(row, 1);
  }
}

TEST_F(ModelFixup, FaceFieldsAreRewrittenOnce) {
  psxw::Face tri = MakeFace(0x0010);
  tri.vertex[2] = 3;
  // MakeFace already puts 3 here, so it is set to 0 to make the copy from vertex 2 visible. The 99
  // in colour[3] serves the same end for the byte that must be cleared.
  tri.vertex[3] = 0;
  tri.normal = 1;
  tri.colour[3] = 99;
  // The colour bytes of this face are indices into the three-entry colour chunk, so they stay
  // within 0 to 2.
  psxw::Face coloured = MakeFace(0x0800);
  coloured.colour[0] = 0;
  coloured.colour[1] = 1;
  coloured.colour[2] = 2;
  coloured.colour[3] = 2;
  int row = LoadPsxIntoRegion(psxw::Build([&] {
                                psxw::File f = OneModel(FourVertexModel({tri, coloured}));
                                f.chunks = {psxw::ColourChunk({1, 2, 3})};
                                return f;
                              }()),
                              "fields");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  SModel* m = Spool_Model(row, 0);
  SModelFace* a = FaceAt(m, 0);
  EXPECT_EQ(a->vertex[3], 3);  // triangle: vertex 2 copied into 3
  EXPECT_EQ(a->normal, 8);     // index x 8
  EXPECT_EQ(a->colour[3], 0);
  EXPECT_EQ(FaceAt(m, 1)->colour[3], 2);  // colour-table indices stay
  EXPECT_EQ(m->lodDistance, 6000);
  EXPECT_EQ(Regions[row].chainEndModels, 1);
}

TEST_F(ModelFixup, VerticesReferencesNormalsAndFastPath) {
  psxw::Model m = FourVertexModel({MakeFace(0)});
  // A reference keeps its index in y. Loading moves it to x times 8 and clears y, so the 5 stored
  // below becomes x 40, replacing the 64 from FourVertexModel.
  m.vertices[1].flags = MVF_REFERENCE | MVF_SHARED;
  m.vertices[1].y = 5;
  m.vertices[2].flags = MVF_SCREENOFFSET;
  m.vertices[2].x = 0;
  m.vertices[2].y = 8;
  // normal count = vertex count + face count: vertex normals take the shared and reference bits.
  m.normals.assign(5, psxw::Vertex{0, -4096, 0, 0});
  // The model names itself as its next level, so it no longer ends a chain and chainEndModels
  // comes out 0 rather than 1.
  m.nextLod = 0;
  int row = LoadPsxIntoRegion(psxw::Build(OneModel(m)), "verts");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  SModel* model = Spool_Model(row, 0);
  SModelVertex* v = model->Vertices();
  EXPECT_EQ(v[1].x, 40);
  EXPECT_EQ(v[1].y, 0);
  EXPECT_EQ(model->flags2 & MF2_SCREENOFFSET, MF2_SCREENOFFSET);
  SModelVertex* n = model->Normals();
  // Four vertices and one face make five normals. The first four match the vertices by index, so
  // normal 1 takes vertex 1's flags and its reference, 40; normal 4 belongs to the face and keeps
  // flags 0.
  EXPECT_EQ(n[1].flags, MVF_REFERENCE | MVF_SHARED);
  EXPECT_EQ(n[1].x, 40);
  EXPECT_EQ(n[1].y, 0);
  EXPECT_EQ(n[4].flags, 0);
  EXPECT_EQ(Regions[row].chainEndModels, 0);
  EXPECT_EQ(Regions[row].fastPath, 1);

  // Shared vertices count over the whole file: 98 + 3 shared > 100.
  psxw::Model big = FourVertexModel({});
  big.vertices.assign(98, psxw::Vertex{});
  psxw::Model shared = FourVertexModel({});
  for (int i = 0; i < 3; i++) shared.vertices[i].flags = MVF_SHARED;
  psxw::File f;
  f.models = {shared, big};
  int second = LoadPsxIntoRegion(psxw::Build(f), "shared");
  EXPECT_EQ(Regions[second].fastPath, 0);
}

TEST_F(ModelFixup, ItemsAreLinkedAndKnowTheirRegion) {
  int row = LoadPsxIntoRegion(psxw::Build(psxw::SampleFile()), "sample");
  ASSERT_EQ(Regions[row].state, REGION_USABLE);
  CItem* items = Regions[row].items;
  EXPECT_EQ(items[0].mNext, &items[1]);
  EXPECT_EQ(items[1].mNext, nullptr);
  EXPECT_EQ(items[1].mRegion, row);
  EXPECT_EQ(items[1].mPos[0], 100 << 12);
  EXPECT_EQ(items[1].mModel, 1);
}

TEST_F(ModelFixup, TiledFacesTakeTheNodeTextureWindow) {
  // The faces differ only in bit 0x0002. Both get the texture node, but the window is checked only
  // on the first, which has that bit.
  psxw::File f = OneModel(FourVertexModel({MakeFace(0x0023), MakeFace(0x0021)}));
  f.textures = {0xABCD};
  f.palettes256 = {psxw::Palette{9, std::vector<uint16_t>(256, 0x1234)}};
  f.records = {psxw::TextureRecord{1, 256, 9, 0, 64, 32, {}}};
  int row = LoadPsxIntoRegion(psxw::Build(f), "tiled");
  ASSERT_EQ(Regions[row].state, REGION_USABLE) << Log();
  STextureNode* node = Spool_FindTexture(0xABCD);
  ASSERT_NE(node, nullptr);
  // 64 x 32: ((-32 >> 3) & 31) << 5 | ((-64 >> 3) & 31)
  EXPECT_EQ(node->textureWindow, 0xE2000000u | (28u << 5) | 24u);
  SModel* m = Spool_Model(row, 0);
  EXPECT_EQ(FaceAt(m, 0)->textureWindow, node->textureWindow);
  EXPECT_EQ(FaceAt(m, 0)->texture.get(), node);
  EXPECT_EQ(FaceAt(m, 1)->texture.get(), node);
}

TEST_F(ModelFixup, OldStyleBoxIsReported) {
  psxw::Model m = FourVertexModel({});
  // Clearing the model's flags is what makes the loader take its bounding box for the old style.
  m.flags = 0;
  LoadPsxIntoRegion(psxw::Build(OneModel(m)), "old");
  EXPECT_NE(Log().find("Old-style bounding box found"), std::string::npos);
}

TEST(M3dInit, FogShiftAndAspect) {
  qvtest::ScratchDir dir;
  // The shift is 12 minus the power of two in the range: 2048 is 2 to the 11th and gives 1, while
  // 8192 gives -1.
  struct {
    int32_t range, shift;
  } fog[] = {{4096, 0}, {2048, 1}, {8192, -1}, {1, 12}};
  for (auto c : fog) {
    M3dInit_SetFog(0, 100, c.range);
    EXPECT_EQ(M3dFogShift, c.shift);
    EXPECT_EQ(M3dFogEnd, 100 + c.range);
    EXPECT_EQ(CamFogEnd, M3dFogEnd);
  }
  M3dInit_SetFog(10, 0, 3000);
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("Fogging range must be a power of two"),
            std::string::npos);

  // The scales are relative to 640 x 480, with 4096 as one. A width of 800 gives y 4096 x 800 /
  // 640 = 5120, and a height of 512 gives x 4096 x 512 / 480, cut to 4369.
  struct {
    int w, h, x, y;
  } aspect[] = {{640, 480, 4096, 4096}, {800, 480, 4096, 5120}, {640, 512, 4369, 4096}};
  for (auto c : aspect) {
    ScreenWidth = c.w;
    ScreenHeight = c.h;
    M3dInit_CalcAspect();
    EXPECT_EQ(M3dAspectX, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(M3dAspectY, c.y) << c.w << "x" << c.h;
  }
  M3dInit_Init();
  EXPECT_EQ(M3dFogEnd, 6000 + 2048);
  EXPECT_EQ(M3dSinTable[0][16], 0);
  // The row scales the sine by row / 16 and each column is 64 angle units, so column 16 is 1024, a
  // quarter turn, and column 48 is 3072.
  EXPECT_EQ(M3dSinTable[15][16], (15 * Qvstub_FixedSin(1024)) >> 4);
  EXPECT_EQ(M3dSinTable[8][48], (8 * Qvstub_FixedSin(3072)) >> 4);
}

TEST(M3dInit, TexWibbleFlagsFollowTheWobbleBytes) {
  qvtest::ScratchDir dir;
  uint8_t packet[16 + 32 + 16 + 4] = {};
  packet[0] = 12;  // item 0
  packet[12] = 2;  // two faces
  packet[16 + 2] = 31;
  packet[16 + 16 + 7] = 32;  // a v wobble byte of 32
  // The first record takes 16 bytes plus 16 for each of its two faces, so the next starts at 48,
  // and the walk needs the face count to find it.
  uint8_t* second = packet + 48;
  second[0] = 48;
  second[12] = 0;
  M3dInit_InitTexWibble(packet);
  // A wobble byte of 31 leaves its flag at 1, while 32 drops the other to 0. The second record has
  // no faces, so both of its flags stay 1.
  EXPECT_EQ(packet[14], 1);
  EXPECT_EQ(packet[15], 0);
  EXPECT_EQ(second[14], 1);
  EXPECT_EQ(second[15], 1);
  M3dInit_InitTexWibble(nullptr);
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("NULL pTexWibItemInfo"), std::string::npos);
}
