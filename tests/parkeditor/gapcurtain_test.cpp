/*
 * Checks the curtains that mark the two sides of a gap, from their rectangle on the ground to the
 * model and item made for each. AddGapSide records the sides in GapTab, Generate turns them into a
 * linked list of GapPiece on the generator, and showing or hiding then only changes a flag on
 * their models. Whether a gap with one side gets curtains depends on the play mode given to the
 * generator.
 */
#include "parkeditor/gapcurtain.h"

#include <gtest/gtest.h>

#include <cstring>

#include "objects/item.h"
#include "render/model.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

constexpr int BOX = 98;

uint16_t Word16(const uint8_t* p) {
  // Copied byte by byte, since the face data is a plain byte array and reading it through a wider
  // pointer would break aliasing rules.
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

class GapCurtainTest : public ParkTest {
 protected:
  void TearDown() override {
    // The rectangle test makes no generator; deleting a null pointer does nothing.
    delete gen;
    gen = nullptr;
    ParkTest::TearDown();
  }
  // Two boxes on a 16 x 16 park and a gap between them (second side unless firstOnly).
  void MakeGap(int playMode, bool firstOnly) {
    gen = MakeGenerator(playMode, 0);
    gen->PlacePiece(2, 4, 0, 0, BOX);
    gen->PlacePiece(7, 4, 0, 0, BOX);
    gap = gen->AddGapSide(2, 0, 4, -1);
    // The tests expect number 0, so MakeGap needs a table with no gap left in it.
    ASSERT_EQ(gap, 0);
    if (!firstOnly) {
      ASSERT_EQ(gen->AddGapSide(7, 0, 4, gap), gap);
    }
    int region = -1;
    ASSERT_NE(gen->Generate(&region, 1), nullptr);
  }
  int Curtains() {
    int n = 0;
    for (GapPiece* c = gen->mGapCurtains; c; c = c->next) n++;
    return n;
  }
  CLevelGen* gen = nullptr;
  int gap = -1;
};

// The letters are the edges of the model's footprint: e = (4 - 8) * 340 is its low x, t = e + 2 *
// 340 its high x, o = (8 - 3) * 340 its high z and r = o - 340 its low z. Directions 0 to 3 pick
// the edges at t, o, e and r. Each adjust lengthens one end by 340 a step: direction 1 with left 3
// moves x1 from -680 to 340.
TEST_F(GapCurtainTest, RectangleStandsOnTheSidesEdgeWithItsAdjusts) {
  SetSize(0);  // 16 x 16
  EditorOutModel model{};
  model.x = 4;
  model.z = 3;
  model.xCells = 2;
  model.zCells = 1;
  model.level = 2;
  GapPiece c{};
  c.model = &model;
  struct Case {
    int direction, left, right, x0, x1, z0, z1;
  };
  // e = -1360, t = -680, o = 1700, r = 1360.
  const Case cases[] = {
      {0, 0, 0, -680, -680, 1360, 1700},   {1, 0, 0, -1360, -680, 1700, 1700},
      {2, 0, 0, -1360, -1360, 1360, 1700}, {3, 0, 0, -1360, -680, 1360, 1360},
      {1, 3, 0, -1360, 340, 1700, 1700},   {1, 0, 2, -2040, -680, 1700, 1700},
      {0, 1, 2, -680, -680, 1020, 2380},   {2, 1, 2, -1360, -1360, 680, 2040},
      {3, 1, 2, -1700, 0, 1360, 1360},
  };
  for (const Case& k : cases) {
    GapPiece_SetRect(&c, k.direction, k.left, k.right);
    EXPECT_EQ(c.x0, k.x0) << k.direction << " " << k.left << " " << k.right;
    EXPECT_EQ(c.x1, k.x1) << k.direction;
    EXPECT_EQ(c.z0, k.z0) << k.direction;
    EXPECT_EQ(c.z1, k.z1) << k.direction;
    EXPECT_EQ(c.width, k.x1 - k.x0);
    EXPECT_EQ(c.depth, k.z1 - k.z0);
    // Level 2 is two steps of 170 up, and up is negative; the 10 shifts the curtain slightly down.
    EXPECT_EQ(c.y, 10 - 340);
  }
  GapPiece none{};
  GapPiece_SetRect(&none, 0, 0, 0);
  EXPECT_NE(Log().find("model member of GapPiece not set"), std::string::npos);
}

TEST_F(GapCurtainTest, ACompleteGapGetsTwoCurtainModelsAndItems) {
  MakeGap(1, false);
  ASSERT_EQ(Curtains(), 2);
  GapPiece* a = gen->mGapCurtains;
  GapPiece* b = a->next;
  EXPECT_TRUE(a->side0);
  EXPECT_FALSE(b->side0);
  EXPECT_EQ(a->otherSide, b);
  EXPECT_EQ(b->otherSide, a);
  EXPECT_EQ(a->model->gapCurtain, a);
  EXPECT_EQ(a->complete, 1);
  // Side 0 at (2, 4) faces side 1 further along +x: its curtain is the +x edge of its box.
  EXPECT_EQ(GapTab[gap].direction[0], 0);
  // The box fills column 2, so its +x edge is where column 3 begins: (3 - 8) * 340 = -1700.
  EXPECT_EQ(a->x0, (3 - 8) * 340);
  EXPECT_EQ(a->x1, a->x0);
  EXPECT_EQ(a->z0, (8 - 4) * 340 - 340);
  EXPECT_EQ(a->z1, (8 - 4) * 340);
  // The items come last, numbered on from the others, and chain among themselves only.
  EXPECT_EQ(b->itemNumber, ParkTotalItems);
  EXPECT_EQ(a->itemNumber, ParkTotalItems - 1);
  EXPECT_EQ(gen->mFirstCurtainItem, a->item);
  EXPECT_EQ(a->item->mNext, b->item);
  EXPECT_EQ(b->item->mNext, nullptr);
  // The ordinary items must not lead into the curtains, which are reached through
  // mFirstCurtainItem.
  EXPECT_NE((a->item - 1)->mNext, a->item);
  EXPECT_EQ(a->item->mPos[0], a->x0 * 4096);
  EXPECT_EQ(a->item->mPos[1], 10 * 4096);
  EXPECT_EQ(a->item->mPos[2], ((a->z0 + a->z1) >> 1) * 4096);
  // The model: hidden until shown, 49 vertices in seven rows, 72 double-sided faces.
  SModel* m = a->imageModel;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->flags | (m->flags2 << 8), 0x0438);
  EXPECT_EQ(m->vertexCount, 49);
  EXPECT_EQ(m->normalCount, 72);
  EXPECT_EQ(m->faceCount, 72);
  EXPECT_EQ(m->box[0], 0);
  EXPECT_EQ(m->box[2], 0);
  EXPECT_EQ(m->box[3], -2040);
  EXPECT_EQ(m->box[4], 170);
  EXPECT_EQ(m->box[5], -170);
  // The radius is a plain sum of width 0, half depth 170 and height 2040, which is never less than
  // the true distance.
  EXPECT_EQ(m->radius, (0 + 170 + 2040) << 12);
  SModelVertex* v = m->Vertices();
  EXPECT_EQ(v[0].z, -170);
  // 340 / 6 is cut to 56, so the last column ends at 166, not at 170.
  EXPECT_EQ(v[6].z, -170 + 6 * 56);  // six whole steps of 340 / 6
  EXPECT_EQ(v[48].y, -2040);
  EXPECT_EQ(m->Normals()[0].x, 4096);
  EXPECT_EQ(m->Normals()[1].x, -4096);
  const uint8_t* faces = reinterpret_cast<const uint8_t*>(m->Normals() + 72);
  // Cell (1, 2): corner vertex 9; front then back.
  const uint8_t* front = faces + 32 * 8;
  EXPECT_EQ(Word16(front), 0x0080);
  EXPECT_EQ(Word16(front + 2), 16);
  EXPECT_EQ(front[4], 9);
  EXPECT_EQ(front[5], 10);
  EXPECT_EQ(front[6], 16);
  EXPECT_EQ(front[7], 17);
  EXPECT_EQ(front[10], 0xFF);
  EXPECT_EQ(Word16(front + 12), 16 * 8 + 8);
  EXPECT_EQ(Word16(front + 14), 2);
  // The back face swaps 9 and 10, which reverses its winding so that it is seen from the other
  // side.
  EXPECT_EQ(front[16 + 4], 10);
  EXPECT_EQ(front[16 + 5], 9);
  EXPECT_EQ(Word16(front + 16 + 12), 16 * 8);
  // Shown: drawn.
  LevelGen_ShowCurtainsOf(gen, a->model);
  // Only bit 0x20 has gone from 0x38. Asking for one side's piece shows both curtains.
  EXPECT_EQ(m->flags, 0x18);
  EXPECT_EQ(b->imageModel->flags, 0x18);
  LevelGen_ShowCurtainsOf(gen, nullptr);
  EXPECT_EQ(m->flags, 0x38);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(GapCurtainTest, AFirstSideOnlyHasTwoCurtainsInTheEditorAndNoneInPlay) {
  MakeGap(0, true);
  ASSERT_EQ(Curtains(), 2);
  GapPiece* a = gen->mGapCurtains;
  EXPECT_EQ(a->complete, 0);
  EXPECT_EQ(a->x0, a->next->x0);
  // With no second side yet, both curtains stand on the edge of the first one.
  EXPECT_EQ(a->z0, a->next->z0);
  EXPECT_EQ(gen->mCurtainBuilding, a->next);
  // Not complete: never drawn, even shown.
  LevelGen_ShowCurtainsOf(gen, a->model);
  EXPECT_EQ(a->imageModel->flags & MF_NODRAW, MF_NODRAW);
  const uint8_t* faces = reinterpret_cast<const uint8_t*>(a->imageModel->Normals() + 72);
  EXPECT_EQ(Word16(faces + 14), 0);
  // MakeGap overwrites the pointer, so the old generator has to go first.
  delete gen;
  gen = nullptr;
  MakeGap(1, true);
  EXPECT_EQ(Curtains(), 0);
  EXPECT_EQ(gen->mCurtainBuilding, nullptr);
}

TEST_F(GapCurtainTest, GapPiecesAreTintedAndTheSideBeingBuiltPulses) {
  MakeGap(0, true);
  EditorOutModel* carrier = gen->mGapCurtains->model;
  EditorOutModel* other = carrier == gen->mOutList ? gen->mOutList->next : gen->mOutList;
  // Each call moves the pulse on by 16. The top is held at 127 instead of 128, and the way down
  // starts from there: 111, 95.
  const int pulse[] = {0, 16, 32, 48, 64, 80, 96, 112, 127, 111, 95};
  for (int level : pulse) {
    gen->HighlightGaps(1);
    EXPECT_EQ(carrier->item->mRenderFlags, 0x400);
    // The level goes in the third byte and a quarter of it in each of the two below: 64 gives
    // 0x401010.
    EXPECT_EQ(carrier->item->mTint, (uint32_t(level) << 16) + uint32_t(level / 4) * 0x101u) << level;
  }
  EXPECT_EQ(other->item->mRenderFlags, 0);
  gen->HighlightGaps(0);
  EXPECT_EQ(carrier->item->mRenderFlags, 0);
  EXPECT_EQ(carrier->item->mTint, 0u);
  LevelGen_TintModel(other, 1, 128);
  EXPECT_EQ(other->item->mTint, 0x800000u + 32u * 0x101u);
}

TEST_F(GapCurtainTest, MovingASideRebuildsOnlyThatCurtain) {
  MakeGap(0, false);
  GapPiece* a = gen->mGapCurtains;
  GapPiece* b = a->next;
  const int bx = b->x0, bz0 = b->z0;
  GapTab[gap].leftAdjust[0] = 1;
  gen->RebuildGapSide(gap, 0);
  // One step of left adjust moves the low end from 1020 to 680. The curtain is then 680 deep, so
  // its box reaches 340 either side of the middle.
  EXPECT_EQ(a->z0, (8 - 4) * 340 - 340 - 340);
  EXPECT_EQ(a->imageModel->box[5], -340);
  EXPECT_EQ(b->x0, bx);
  EXPECT_EQ(b->z0, bz0);
  // Erasing a piece of the gap frees the gap and its curtains go at the next build.
  ASSERT_TRUE(gen->RemovePieceAt(7, 4, nullptr, 1));
  int region = -1;
  ASSERT_NE(gen->Generate(&region, 1), nullptr);
  EXPECT_EQ(Curtains(), 0);
}

}  // namespace
