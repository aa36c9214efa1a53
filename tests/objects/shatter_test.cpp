// Shattering: the pieces and shards made from the faces of a small model, the six-face limit,
// breakable-only marking, low memory, the piece's flight, and the pending glass sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "objects/item.h"
#include "objects/shatter.h"
#include "render/model.h"
#include "tests/objects/bit_fixture.h"
#include "tests/render/colij_level.h"

using namespace bittest;

namespace {

// Breaks faces of a small in-memory model through Shatter_Face and Shatter_Object, then inspects
// the pieces on ChunkBitList, the shards on GlassList and the flags changed in the faces. Load
// must run before Face is used, since it builds the level data, puts it in a region and sets the
// item and model pointers. Shatter_Face leaves the centre, normal and colour of the last face in
// globals; the flight test sets the first two by hand to build a piece alone. The low-memory flag
// and the pending sound are global too, so TearDown clears them.
constexpr uint16_t TEX_TRI = 0x0011;
constexpr uint16_t TEX_QUAD = 0x0001;
constexpr uint16_t GLASS_TRI = 0x0051;
constexpr uint16_t COLOURED_QUAD = 0x0800;

class Shatter : public BitTest {
 protected:
  // These three are filled by Load and point into the region; a second Load moves them to the
  // newly loaded one.
  CItem* item = nullptr;
  SModel* model = nullptr;
  int row = -1;

  void TearDown() override {
    // Left set, this flag would make later shattering produce no pieces or shards.
    MemLowFlag = 0;
    ShatterSoundPending = 0;
    BitTest::TearDown();
  }

  // One model of the given faces over a triangle (vertices 0-2, 40 units across) and a quad
  // (3-6), normal 0 facing -z; the item stands at (100, 0, 200).
  void Load(const std::vector<psxw::Face>& faces, const char* name = "break") {
    psxw::File f;
    f.palettes256 = {psxw::Palette{0x91, std::vector<uint16_t>(256, 0x7FFF)}};
    f.textures = {0x600};
    f.records = {psxw::TextureRecord{0, 256, 0x91, 0, 32, 32, {}}};
    psxw::Model m;
    m.vertices = {{-20, 0, 0}, {20, 0, 0}, {0, -30, 0}, {-20, 0, 10}, {20, 0, 10}, {-20, -40, 10}, {20, -40, 10}};
    m.normals = {{0, 0, -4096}};
    m.faces = faces;
    f.models = {m};
    f.items = {psxw::Item{0, 100 << 12, 0, 200 << 12, 0}};
    // Red is the low byte. Quad gives its corners entries 0 to 3, so they are dark red, green and
    // blue and a grey of 0x40.
    f.chunks = {psxw::ColourChunk({0x00000010u, 0x00002000u, 0x00300000u, 0x00404040u})};
    row = qvtest::LoadPsxIntoRegion(psxw::Build(f), name);
    // A failed ASSERT leaves only Load, not the test that called it, which would go on with null
    // or old pointers.
    ASSERT_GE(row, 0) << Log();
    item = &Regions[row].items[0];
    model = Regions[row].models[0].get();
  }
  static psxw::Face Tri(uint16_t flags, uint16_t flags2 = 0) {
    psxw::Face f;
    f.flags = flags;
    // A triangle has no fourth corner, so the last slot repeats the third.
    f.vertex[0] = 0, f.vertex[1] = 1, f.vertex[2] = 2, f.vertex[3] = 2;
    f.flags2 = flags2;
    return f;
  }
  static psxw::Face Quad(uint16_t flags, uint16_t flags2 = 0) {
    psxw::Face f;
    f.flags = flags;
    f.vertex[0] = 3, f.vertex[1] = 4, f.vertex[2] = 5, f.vertex[3] = 6;
    f.colour[0] = 0, f.colour[1] = 1, f.colour[2] = 2, f.colour[3] = 3;
    f.flags2 = flags2;
    return f;
  }
  // Faces vary in length, so each one must be stepped over by its own Length. The index is not
  // checked and must be below the number of faces loaded.
  SModelFace* Face(int index) {
    uint8_t* p = reinterpret_cast<uint8_t*>(model->FirstFace());
    for (int i = 0; i < index; i++) p += reinterpret_cast<SModelFace*>(p)->Length();
    return reinterpret_cast<SModelFace*>(p);
  }
  static std::vector<CShatterPiece*> Pieces() {
    std::vector<CShatterPiece*> v;
    // New bits go to the head of the list, so inserting at the front restores the order of
    // creation: pieces[0] is the first one made. The cast holds only while nothing but shatter
    // pieces is on this list.
    for (CBit* b = ChunkBitList; b; b = b->mNext) v.insert(v.begin(), static_cast<CShatterPiece*>(b));
    return v;
  }
  static int Count(CBit* head) {
    int n = 0;
    for (CBit* b = head; b; b = b->mNext) n++;
    return n;
  }
};

TEST_F(Shatter, TriangleAtDepthZeroMakesOnePieceThatDiesOnTheFaceCentre) {
  Load({Tri(TEX_TRI)});
  // The result is 1 when a face breaks into pieces, 2 when it sprays glass and 0 when it is left
  // alone. The centre is the mean of the corners: y is (0 + 0 - 30) / 3 = -10.
  EXPECT_EQ(Shatter_Face(item, Face(0), 0, 0, 0, 1), 1);
  // Corners through the item's position; the centre in whole units, truncated.
  EXPECT_EQ(ShatterFaceCentre, V(100, -10, 200));
  EXPECT_EQ(ShatterFaceNormal[2], -4096);
  EXPECT_EQ(ShatterPaletteId, Spool_FindTexture(0x600)->paletteId);
  auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 1u);
  // At depth 0 the single piece has the same centre as the face, so it has no direction to fly in
  // and is dead from the start.
  EXPECT_EQ(pieces[0]->mDead, 1);
  EXPECT_EQ(pieces[0]->mPos, V(100, -10, 200));
  EXPECT_EQ(pieces[0]->mTexture, Spool_FindTexture(0x600));
  EXPECT_EQ(pieces[0]->mColours[0], 0x808080u);
  EXPECT_EQ(pieces[0]->mTextureWindow, 0u);
  // Relative corners with a jitter of -8..7 units along the normal (z).
  EXPECT_EQ(pieces[0]->mLocal[0].x, -20);
  EXPECT_EQ(pieces[0]->mLocal[1].x, 20);
  // Corners are stored relative to the piece's centre: -30 - (-10) = -20.
  EXPECT_EQ(pieces[0]->mLocal[2].y, -20);
  for (int i = 0; i < 3; i++) {
    EXPECT_GE(pieces[0]->mLocal[i].z, -8);
    EXPECT_LE(pieces[0]->mLocal[i].z, 7);
  }
  EXPECT_EQ(ShatterSoundPending, 0);
  const int bits = NumBits;
  Bit_DeleteDead();  // its ribbon, if it got one, goes with it
  EXPECT_EQ(ChunkBitList, nullptr);
  EXPECT_LE(NumBits, bits - 1);
  EXPECT_EQ(NumBits, 0);
}

TEST_F(Shatter, DepthOneSplitsIntoTwoPiecesFlyingApart) {
  Load({Tri(TEX_TRI)});
  int flying = 0;
  for (int run = 0; run < 20; run++) {
    // Each run gets its own fixed seed, so the random splits differ between runs but repeat from
    // one execution to the next.
    Util_SeedRandom(1000 + run);
    ASSERT_EQ(Shatter_Face(item, Face(0), 1, 0, 0, 1), 1);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    for (CShatterPiece* p : pieces) {
      const CVector d = p->mPos - ShatterFaceCentre;
      // A random split can still put a piece on the face centre, and such a piece has no flight to
      // check.
      if (p->mDead) continue;
      flying++;
      EXPECT_LE(p->mVel.y, 0);
      // Away from the face centre in x; along the normal (-z) or not at all in z.
      EXPECT_GE(static_cast<int64_t>(p->mVel.x) * d.x, 0);
      EXPECT_LE(p->mVel.z, 0);
      EXPECT_GE(p->mLife, 45);
      EXPECT_LT(p->mLife, 75);
      // The spin is about x or about y, never both, at 80 to 239 per frame.
      EXPECT_TRUE((p->mSpin.x >= 80 && p->mSpin.x < 240 && p->mSpin.y == 0) ||
                  (p->mSpin.y >= 80 && p->mSpin.y < 240 && p->mSpin.x == 0));
      if (p->mRibbon) {
        EXPECT_EQ(p->mRibbon->mProtected, 1);
        EXPECT_EQ(p->mRibbon->mLinkCount, 4);
      }
    }
    // Without this the next run would also count the pieces of this one.
    Bit_CleanupLevel();
  }
  // Twenty runs make 40 pieces; this bound keeps the skip above from hiding a failure where nearly
  // all of them are dead.
  EXPECT_GT(flying, 30);
}

TEST_F(Shatter, QuadMakesTwoPiecesAwayFromItsCentre) {
  Load({Quad(TEX_QUAD | 0x0020)});
  EXPECT_EQ(Shatter_Face(item, Face(0), 0, 0, 0, 1), 1);
  EXPECT_EQ(ShatterFaceCentre, V(100, -20, 210));
  auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  // (A, B, C) and (B, C, D): centres left-low and right-high of the quad's centre.
  EXPECT_EQ(pieces[0]->mPos, V(100 - 7, -13, 210));
  // The means are truncated to whole units. For (B, C, D) x is 100 + 20 / 3, cut to 106, and y is
  // -80 / 3, cut to -26; for (A, B, C) x is 93.3, cut to 93, which is 100 - 7.
  EXPECT_EQ(pieces[1]->mPos, V(100 + 6, -26, 210));
  for (CShatterPiece* p : pieces) EXPECT_EQ(p->mDead, 0);
  EXPECT_LE(pieces[0]->mVel.x, 0);
  EXPECT_GE(pieces[1]->mVel.x, 0);
  // A tiled face: the pieces take the texture's window word.
  EXPECT_EQ(pieces[0]->mTextureWindow, Spool_FindTexture(0x600)->textureWindow);
}

TEST_F(Shatter, GlassFacesSprayShardsInTheFaceColourAndAskForOneSound) {
  Load({Tri(GLASS_TRI), Quad(COLOURED_QUAD)});
  SModelFace* glass = Face(0);
  // The colours are written straight into the loaded face, and each shard keeps a quarter of them:
  // 200, 100 and 40 become 50, 25 and 10.
  glass->colour[0] = 200, glass->colour[1] = 100, glass->colour[2] = 40;
  EXPECT_EQ(Shatter_Face(item, glass, 0, 0, 1, 1), 2);
  EXPECT_EQ(Count(GlassList), 15);
  EXPECT_EQ(glass->Flags() & MFF_SEMITRANS, 0);  // marked: no longer semi-transparent
  const CGlass* g = static_cast<CGlass*>(GlassList);
  EXPECT_EQ(g->mBase[0], 50);
  EXPECT_EQ(g->mBase[1], 25);
  EXPECT_EQ(g->mBase[2], 10);
  EXPECT_EQ(g->mFloor, 0x7FFFFFFF);  // nothing below
  EXPECT_EQ(ShatterSoundPending, 1);
  // An untextured quad: 30 shards in the mean of its four vertex colours.
  EXPECT_EQ(Shatter_Face(item, Face(1), 0, 0, 0, 1), 2);
  // A triangle gives 15 shards and a quad, as two triangles, 30, on top of the 15 already there.
  EXPECT_EQ(Count(GlassList), 45);
  g = static_cast<CGlass*>(GlassList);
  EXPECT_EQ(ShatterFaceColour[0], (0x10 + 0x40) >> 2);
  EXPECT_EQ(ShatterFaceColour[1], (0x20 + 0x40) >> 2);
  EXPECT_EQ(ShatterFaceColour[2], (0x30 + 0x40) >> 2);
  // The colour is quartered twice, once for the mean and once for the shard: red is (16 + 64) / 4
  // = 20, then 5.
  EXPECT_EQ(g->mBase[0], ((0x10 + 0x40) >> 2) >> 2);
  Shatter_PlayPendingSound();
  EXPECT_EQ(ShatterSoundPending, 0);
  // Playing clears the request, so a second call finds nothing to do.
  Shatter_PlayPendingSound();
  EXPECT_EQ(ShatterSoundPending, 0);
}

TEST_F(Shatter, GlassFallsToTheFloorFoundBelowTheFace) {
  colijtest::LoadEnvironment(psxw::Build(colijtest::LevelFile()));  // a floor at y 0 over 0..1024
  Load({Tri(GLASS_TRI)});
  // Load stands the item at y 0, level with the floor, so it is moved 100 units above it and well
  // inside its edges before the face breaks.
  item->mPos[0] = 500 << 12;
  item->mPos[1] = -100 << 12;
  item->mPos[2] = 700 << 12;
  EXPECT_EQ(Shatter_Face(item, Face(0), 0, 0, 0, 1), 2);
  ASSERT_EQ(Count(GlassList), 15);
  for (CBit* b = GlassList; b; b = b->mNext) EXPECT_NEAR(static_cast<CGlass*>(b)->mFloor, 0, 4096);
  int bounced = 0;
  for (int frame = 0; frame < 40; frame++) Bit_UpdateAll();
  for (CBit* b = GlassList; b; b = b->mNext) bounced += static_cast<CGlass*>(b)->mAge > 0;
  EXPECT_GT(bounced, 0);
}

TEST_F(Shatter, LowMemoryMakesNothingButStillMarks) {
  Load({Tri(GLASS_TRI, FACE2_BREAKABLE), Tri(TEX_TRI, FACE2_BREAKABLE)});
  MemLowFlag = 1;
  // A glass face returns 1 here, not 2, because no shards are made and no sound is asked for. The
  // marking still happens, so the face counts as broken.
  EXPECT_EQ(Shatter_Face(item, Face(0), 0, 1, 1, 1), 1);
  EXPECT_EQ(Shatter_Face(item, Face(1), 1, 1, 1, 1), 1);
  EXPECT_EQ(NumBits, 0);
  EXPECT_EQ(ShatterSoundPending, 0);
  // Marking swaps the breakable bit for the broken one, so the same face cannot be broken a second
  // time in breakable-only mode.
  EXPECT_EQ(Face(0)->flags2 & (FACE2_BREAKABLE | FACE2_BROKEN), FACE2_BROKEN);
  EXPECT_EQ(Face(1)->flags2 & (FACE2_BREAKABLE | FACE2_BROKEN), FACE2_BROKEN);
  EXPECT_EQ(Face(0)->Flags() & MFF_SEMITRANS, 0);
}

TEST_F(Shatter, BreakableOnlyMarksAndHidesAndLeavesOtherFaces) {
  Load({Tri(TEX_TRI), Tri(TEX_TRI | 0x0100, FACE2_BREAKABLE), Quad(TEX_QUAD)});
  const uint32_t before0 = Face(0)->word0;
  // With the breakable-only argument set, an ordinary face is refused before anything in it
  // changes, even though marking was asked for.
  EXPECT_EQ(Shatter_Face(item, Face(0), 0, 1, 1, 1), 0);
  EXPECT_EQ(Face(0)->word0, before0);
  EXPECT_EQ(Shatter_Object(item, 1, 1), 1);
  EXPECT_EQ(Face(0)->flags2 & FACE2_BROKEN, 0);
  EXPECT_EQ(Face(1)->flags2 & (FACE2_BREAKABLE | FACE2_BROKEN), FACE2_BROKEN);
  EXPECT_EQ(Face(1)->Flags() & 0x0180, 0);
  EXPECT_EQ(Face(2)->flags2 & FACE2_BROKEN, 0);
  // One broken face is enough to hide the whole item, although faces 0 and 2 did not break.
  EXPECT_EQ(item->mRenderFlags & ITEM_HIDE, ITEM_HIDE);
  EXPECT_GE(Count(ChunkBitList), 1);
  // Nothing breakable left: nothing breaks and nothing is hidden.
  item->mRenderFlags = 0;
  EXPECT_EQ(Shatter_Object(item, 1, 1), 0);
  EXPECT_EQ(item->mRenderFlags & ITEM_HIDE, 0);
}

TEST_F(Shatter, AtMostSixFacesBreakPerObject) {
  std::vector<psxw::Face> faces(8, Tri(TEX_TRI));
  faces.push_back(Tri(GLASS_TRI));
  Load(faces);
  EXPECT_EQ(Shatter_Object(item, 0, 0), 1);
  int pieces = Count(ChunkBitList);
  EXPECT_GE(pieces, 6);
  // Each of the six textured faces makes one or two pieces, hence 6 to 12.
  EXPECT_LE(pieces, 12);
  EXPECT_EQ(GlassList, nullptr);  // the glass face came after the sixth: allow = 0
  EXPECT_EQ(item->mRenderFlags & ITEM_HIDE, 0);
  // A glass face counts only when it makes no glass.
  Bit_CleanupLevel();
  Load({Tri(GLASS_TRI), Tri(GLASS_TRI), Tri(GLASS_TRI), Tri(GLASS_TRI), Tri(GLASS_TRI), Tri(GLASS_TRI),
        Tri(GLASS_TRI), Tri(TEX_TRI)},
       "glass");
  EXPECT_EQ(Shatter_Object(item, 0, 1), 1);
  // All seven glass faces spray, 105 shards in total, and the textured face after them still
  // breaks, so glass does not use up the limit of six.
  EXPECT_EQ(Count(GlassList), 7 * 15);
  EXPECT_GE(Count(ChunkBitList), 1);
  EXPECT_EQ(item->mRenderFlags & ITEM_HIDE, ITEM_HIDE);
}

TEST_F(Shatter, PieceFliesUnderGravityAndDiesAfterItsLife) {
  // The piece is built without Shatter_Face, so the face it flies from must be set first. Its own
  // centre at x 30 lies off that face's centre, which keeps it alive.
  ShatterFaceNormal[0] = ShatterFaceNormal[1] = 0;
  ShatterFaceNormal[2] = -4096;
  ShatterFaceCentre = V(0, 0, 0);
  Util_SeedRandom(5);
  CShatterPiece* p = new CShatterPiece(CShortVector{-5, 0, 0}, CShortVector{5, 0, 0}, CShortVector{0, -5, 0},
                                       V(30, 0, 0));
  ASSERT_EQ(p->mDead, 0);
  const int life = p->mLife;
  struct Step {
    CVector pos, vel;
    CShortVector rot;
  };
  Step expect{p->mPos, p->mVel, p->mRotation};
  int updates = 0;
  while (!p->mDead && updates < 200) {
    Bit_UpdateAll();
    updates++;
    // The position moves by the old velocity before gravity is added. Swapping the two would put y
    // off by one gravity step from the first update on.
    expect.pos += expect.vel;
    expect.vel.y += SHATTER_PIECE_GRAVITY;
    expect.rot += p->mSpin;
    ASSERT_EQ(p->mPos, expect.pos) << updates;
    ASSERT_EQ(p->mVel, expect.vel);
    ASSERT_EQ(p->mRotation, expect.rot);
  }
  // The piece outlives its counter by one update: a life of 45 takes 46 updates to die.
  EXPECT_EQ(updates, life + 1);
  Bit_DeleteDead();
  EXPECT_EQ(NumBits, 0);  // the ribbon went with it
}

TEST_F(Shatter, NullArgumentsAreReported) {
  Load({Tri(TEX_TRI)});
  // A null item or face is logged and gives 0, with no bits made.
  EXPECT_EQ(Shatter_Face(nullptr, Face(0), 0, 0, 0, 1), 0);
  EXPECT_EQ(Shatter_Face(item, nullptr, 0, 0, 0, 1), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("NULL pItem"), std::string::npos);
  EXPECT_NE(log.find("NULL pFace"), std::string::npos);
  EXPECT_EQ(NumBits, 0);
}

}  // namespace
