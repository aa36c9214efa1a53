/*
 * Drives the editor cursor over a 16 x 16 park and checks the footprint it takes, the pieces it
 * places and erases, and what it shows. The anchor is the cell asked for; the origin is the lowest
 * cell of the footprint, worked out from the anchor and the size of the piece. Placing and erasing
 * change GridTab at once, but the piece models and gap curtains come from the generator, so tests
 * that look at those run Generate first.
 */
#include "parkeditor/editorcursor.h"

#include <gtest/gtest.h>

#include "parkeditor/gapcurtain.h"
#include "render/model.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

constexpr int BOX = 98;
constexpr int RISER_1X1 = 34;
constexpr int RISER_2X1 = 71;
constexpr int RISER_1X1_HIGH = 75;  // two levels
constexpr int POOL_FLOOR = 90;      // 2 x 2
constexpr int GRID_PIECE = 26;      // shows base tiles

class EditorCursorTest : public ParkTest {
 protected:
  void SetUp() override {
    ParkTest::SetUp();
    gen = MakeGenerator(0, 0);  // 16 x 16
    cursor = new CEditorCursor;
    cursor->Init(gen);
  }
  void TearDown() override {
    // The cursor was given the generator in Init, so it goes first.
    delete cursor;
    delete gen;
    ParkTest::TearDown();
  }
  // The piece is set before the anchor because the origin depends on its size: anchor 5 gives
  // origin 4 for a piece two cells wide. The rotation is stepped until it matches, so a value that
  // Rotate never reaches would loop forever.
  void At(int model, int x, int z, int rotation = 0) {
    cursor->SetPiece(model);
    while (cursor->mRotation != rotation) cursor->Rotate(1);
    cursor->SetAnchor(x, z);
  }
  void Generate() {
    int region = -1;
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(gen->Generate(&region, 0), nullptr);
  }
  // The grid is indexed by row first, z before x. Bare ground counts as one level, so a single
  // riser gives 2.
  int Levels(int x, int z) { return GridTab[z][x].levelCount; }
  CLevelGen* gen = nullptr;
  CEditorCursor* cursor = nullptr;
};

TEST_F(EditorCursorTest, StartsInTheMiddleAndTakesAPieceAtRest) {
  EXPECT_EQ(cursor->mAnchorX, 8);
  EXPECT_EQ(cursor->mAnchorZ, 8);
  ASSERT_TRUE(cursor->SetPiece(BOX));
  EXPECT_EQ(cursor->mFrame, CURSOR_REST);
  EXPECT_EQ(cursor->mOriginX, 8);
  EXPECT_EQ(cursor->mOriginZ, 8);
  EXPECT_EQ(cursor->mWidth, 1);
  EXPECT_EQ(cursor->mParts[0].model, BOX);
  EXPECT_EQ(cursor->mParts[1].model, -1);
  EXPECT_EQ(cursor->mParts[0].item.mNext, nullptr);
  cursor->Animate();
  // Cell 8 of 16 starts at (8 - 8) * 340, and the item sits half a cell, 170 units, in from there.
  // Rows run against world z, hence the minus sign on the next line.
  EXPECT_EQ(cursor->mParts[0].item.mPos[0], (0 * 340 + 170) * 4096);
  EXPECT_EQ(cursor->mParts[0].item.mPos[2], (0 * 340 - 170) * 4096);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(EditorCursorTest, ARiserIsCrownedByTheUpperFloorTileOfItsFootprint) {
  At(RISER_2X1, 4, 4);
  EXPECT_EQ(cursor->mParts[1].model, PieceFloor1x2[1]);
  EXPECT_EQ(cursor->mParts[1].dl, 1);
  EXPECT_EQ(cursor->mParts[0].item.mNext, &cursor->mParts[1].item);
  // Up is negative y and one level is 170 units, so the crown lies at -170.
  EXPECT_EQ(cursor->mParts[1].item.mPos[1], -170 * 4096);
  EXPECT_EQ(cursor->mExtentX, 2);
  EXPECT_EQ(cursor->mExtentH, 2);
  cursor->Rotate(1);
  EXPECT_EQ(cursor->mWidth, 1);
  EXPECT_EQ(cursor->mDepth, 2);
}

TEST_F(EditorCursorTest, AWidePieceAtTheLastColumnStaysInsideTheGrid) {
  // Column 16 is one past the end. The anchor is held at 15 and the origin at 14, so that the
  // piece covers 14 and 15.
  At(RISER_2X1, 16, 5);
  EXPECT_EQ(cursor->mOriginX, 14);
  EXPECT_EQ(cursor->mAnchorX, 15);
  // Direction 2 is towards +x. The move reports success even though the limit leaves the cursor
  // where it was.
  ASSERT_TRUE(cursor->Move(2));
  EXPECT_EQ(cursor->mAnchorX, 15);
  EXPECT_EQ(cursor->mOriginX, 14);
  cursor->SetAnchor(-3, -1);
  EXPECT_EQ(cursor->mOriginX, 0);
  EXPECT_EQ(cursor->mOriginZ, 0);
  EXPECT_EQ(Log().find("cursor is out of bounds"), std::string::npos);
}

TEST_F(EditorCursorTest, APoolPieceMovesTwoCellsOnEvenCellsAndOnlyOnTheGround) {
  At(POOL_FLOOR, 5, 5);
  EXPECT_EQ(cursor->mOriginX % 2, 0);
  EXPECT_EQ(cursor->mOriginZ % 2, 0);
  const int x = cursor->mAnchorX;
  cursor->Move(2);
  EXPECT_EQ(cursor->mAnchorX, x + 2);
  EXPECT_EQ(cursor->mParts[0].itemBytes[0], 129);
  EXPECT_TRUE(cursor->Place());
  // On a riser: refused.
  At(RISER_1X1, 10, 10);
  ASSERT_TRUE(cursor->Place());
  ASSERT_TRUE(cursor->SetPiece(RISER_1X1));
  cursor->SetAnchor(11, 10);
  ASSERT_TRUE(cursor->Place());
  At(RISER_1X1, 10, 11);
  ASSERT_TRUE(cursor->Place());
  At(RISER_1X1, 11, 11);
  ASSERT_TRUE(cursor->Place());
  // The four risers make cells 10 and 11 level in both directions and the origin 10 is even, so
  // height above the ground is the one reason left for the refusal.
  At(POOL_FLOOR, 11, 11);
  EXPECT_EQ(cursor->mOriginX, 10);
  EXPECT_FALSE(cursor->Place());
}

TEST_F(EditorCursorTest, PlacementRulesRefuseUnevenGroundAndTooHighStacks) {
  At(RISER_1X1, 5, 5);
  ASSERT_TRUE(cursor->Place());
  EXPECT_EQ(Levels(5, 5), 2);
  EXPECT_EQ(GridTab[5][5].piece[1], -1);
  // A 2-wide piece half on the riser.
  At(RISER_2X1, 5, 5);
  // The footprint covers column 4 with one level and column 5 with two.
  EXPECT_EQ(cursor->mOriginX, 4);
  EXPECT_FALSE(cursor->Place());
  // Stack risers to level count 4, then a riser two high does not fit.
  At(RISER_1X1, 5, 5);
  ASSERT_TRUE(cursor->Place());
  // Risers stack without moving the cursor: the count goes from 2 to 3 and then to 4.
  ASSERT_TRUE(cursor->Place());
  EXPECT_EQ(Levels(5, 5), 4);
  cursor->SetAnchor(5, 5);
  // The base level is the index of the topmost level, one less than the count of 4. A riser two
  // high would need a count of 6.
  EXPECT_EQ(cursor->mBaseLevel, 3);
  At(RISER_1X1_HIGH, 5, 5);
  EXPECT_FALSE(cursor->Place());
  // An occupied cell.
  At(BOX, 7, 7);
  ASSERT_TRUE(cursor->Place());
  EXPECT_FALSE(cursor->Place());
  // No piece chosen.
  CEditorCursor* fresh = new CEditorCursor;
  fresh->Init(gen);
  EXPECT_FALSE(fresh->Place());
  EXPECT_NE(Log().find("what the hell model is this?"), std::string::npos);
  delete fresh;
}

TEST_F(EditorCursorTest, ASeventhHorsePointIsRefusedAndASecondStartMoves) {
  for (int i = 0; i < 6; i++) {
    At(PieceHorseStart, 1 + 2 * i, 1);
    ASSERT_TRUE(cursor->Place()) << i;
  }
  // This cell is free, so the refusal comes from the six points already placed at x = 1, 3, 5, 7,
  // 9 and 11.
  At(PieceHorseStart, 1, 5);
  EXPECT_FALSE(cursor->Place());
  At(PiecePlayer1Start, 3, 9);
  ASSERT_TRUE(cursor->Place());
  At(PiecePlayer1Start, 9, 9);
  ASSERT_TRUE(cursor->Place());
  EXPECT_EQ(gen->mStarts[0].x, 9);
  // Placing the start at (9, 9) also emptied its former cell, x 3 and z 9.
  EXPECT_EQ(GridTab[9][3].piece[0], -1);
}

TEST_F(EditorCursorTest, ErasingTakesOrdinaryPiecesBeforeRisers) {
  At(RISER_1X1, 5, 5);
  ASSERT_TRUE(cursor->Place());
  At(BOX, 6, 5);
  ASSERT_TRUE(cursor->Place());
  At(RISER_2X1, 6, 5);
  // The footprint spans the riser in column 5 and the box in column 6. The three Erase calls take
  // the box, then the riser, then find nothing and return false.
  ASSERT_EQ(cursor->mOriginX, 5);
  ASSERT_TRUE(cursor->Erase());
  EXPECT_EQ(GridTab[5][6].piece[0], -1);
  EXPECT_EQ(GridTab[5][5].piece[0], RISER_1X1);
  ASSERT_TRUE(cursor->Erase());
  EXPECT_EQ(GridTab[5][5].piece[0], -1);
  EXPECT_FALSE(cursor->Erase());
  // A riser with a piece on it: the piece goes first, then the riser.
  At(RISER_1X1, 9, 9);
  ASSERT_TRUE(cursor->Place());
  At(BOX, 9, 9);
  ASSERT_TRUE(cursor->Place());
  // The riser fills index 0, so a piece standing on it is stored at index 1.
  EXPECT_EQ(GridTab[9][9].piece[1], BOX);
  ASSERT_TRUE(cursor->Erase());
  EXPECT_EQ(GridTab[9][9].piece[1], -1);
  EXPECT_EQ(GridTab[9][9].piece[0], RISER_1X1);
  ASSERT_TRUE(cursor->Erase());
  EXPECT_EQ(GridTab[9][9].piece[0], -1);
}

TEST_F(EditorCursorTest, GapSidesGoOnPiecesAndShowTheirCurtains) {
  At(BOX, 2, 4);
  ASSERT_TRUE(cursor->Place());
  At(BOX, 7, 4);
  ASSERT_TRUE(cursor->Place());
  At(PiecePlayer1Start, 11, 4);
  ASSERT_TRUE(cursor->Place());
  Generate();
  At(PieceGapPlacement, 2, 4);
  int gap = -1;
  // Passing -1 opens a new gap and hands its number back through the pointer; passing that number
  // later adds the second side.
  ASSERT_TRUE(cursor->AddGapSide(-1, &gap));
  EXPECT_EQ(gap, 0);
  Generate();
  // A piece that carries a side takes no other; a marker piece takes none.
  EXPECT_FALSE(cursor->AddGapSide(-1, &gap));
  cursor->SetAnchor(11, 4);
  EXPECT_FALSE(cursor->AddGapSide(0, &gap));
  cursor->SetAnchor(7, 4);
  ASSERT_TRUE(cursor->AddGapSide(0, &gap));
  Generate();
  int side = -1;
  EXPECT_EQ(cursor->GapUnder(&side), 0);
  EXPECT_EQ(side, 1);
  // The anchor is set again, to the same cell, because the curtains were built by the Generate
  // after the last move.
  cursor->SetAnchor(7, 4);
  GapPiece* a = gen->mGapCurtains;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->imageModel->flags & MF_NODRAW, 0);
  // Off the gap's pieces the curtains hide again.
  cursor->SetAnchor(5, 10);
  EXPECT_EQ(a->imageModel->flags & MF_NODRAW, MF_NODRAW);
  EXPECT_EQ(cursor->GapUnder(&side), -1);
  EXPECT_FALSE(cursor->RemoveGaps());
  cursor->SetAnchor(2, 4);
  ASSERT_TRUE(cursor->RemoveGaps());
  // Removing the gap from the cell of one side frees the whole record, not just that side.
  EXPECT_EQ(GapTab[0].kind, GAP_FREE);
}

TEST_F(EditorCursorTest, TurnsAnimateOverFourFrames) {
  At(BOX, 4, 4);
  cursor->Animate();
  cursor->Rotate(1);
  // The first Animate after a turn still shows the old angle, so five calls give four steps of
  // 256. The item turns the other way and gets 4096 - a, which is 4096 rather than 0 at the start.
  const int angles[] = {0, 256, 512, 768, 1024};
  for (int a : angles) {
    cursor->Animate();
    EXPECT_EQ(cursor->mAngle, a);
    EXPECT_EQ(cursor->mParts[0].item.mAngles[1], 4096 - a);
  }
  EXPECT_EQ(cursor->mFrame, CURSOR_REST);
  cursor->Rotate(-1);
  cursor->Animate();
  EXPECT_EQ(cursor->mAngle, 1024);
}

TEST_F(EditorCursorTest, SomePiecesLayABaseGridUnderTheirFootprint) {
  At(RISER_1X1, 5, 5);
  ASSERT_TRUE(cursor->Place());
  At(GRID_PIECE, 5, 5);
  ASSERT_TRUE(cursor->mGridShown);
  EXPECT_EQ(cursor->mGrid[0].mModel, PieceFloor1x1[0]);
  // The base tile lies on top of the riser, one level of 170 units up, not on the ground.
  EXPECT_EQ(cursor->mGrid[0].mPos[1], -170 * 4096);
  EXPECT_EQ(cursor->mGrid[0].mRenderFlags & 0x1000, 0x1000);
  EXPECT_EQ(cursor->mGrid[0].mNext, nullptr);
  At(BOX, 5, 5);
  EXPECT_FALSE(cursor->mGridShown);
}

TEST_F(EditorCursorTest, TheHighlightMarksThePiecesUnderTheFootprint) {
  At(BOX, 5, 5);
  ASSERT_TRUE(cursor->Place());
  Generate();
  // The highlight is a flag bit on the generated model, so there must have been a Generate since
  // the box was placed.
  EditorOutModel* piece = cursor->PieceUnder();
  ASSERT_NE(piece, nullptr);
  cursor->Highlight(1);
  EXPECT_EQ(piece->imageModel->flags2 & 0x04, 0x04);
  cursor->Highlight(0);
  EXPECT_EQ(piece->imageModel->flags2 & 0x04, 0);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

}  // namespace
