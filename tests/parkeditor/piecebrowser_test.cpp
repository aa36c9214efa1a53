// The piece browser: the choice of set and piece (with the pieces the 60 by 6 park refuses), the
// memory meter's level, the message line and the prompt layouts.
#include "parkeditor/piecebrowser.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "parkeditor/leveleditor.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

namespace {

// Counts from 0, which is why the header reads "Set 11 of 18".
constexpr int POOLS = 10;
// These are rows of PieceMap, not piece numbers: row 108 holds piece 83. The set covers rows 108
// to 115.
constexpr int BOWL = 108, POOL = 109, CLOVER = 110, SIDE = 111, PIT = 115;

// No font or picture in the pack: the browser runs without them.
class PieceBrowserTest : public ::testing::Test {
 protected:
  // The pool and heaps must exist before anything allocates, and the small pack is on disk before
  // FileIO_Init runs. TearDown goes the other way, deleting the browser while its pool is still
  // there.
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "readme.txt", {'x'}}}));
    FileIO_Init();
    SetPieceTheme(0);
    browser = new CPieceBrowser;
  }
  void TearDown() override {
    delete browser;
    FileIO_Close();
    Mem_DestroyPool();
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

  // Being a member, the directory exists before SetUp writes files and is still there through
  // TearDown.
  qvtest::ScratchDir dir;
  CPieceBrowser* browser = nullptr;
};

TEST_F(PieceBrowserTest, CountsTheTablesAndStartsOnTheFirstPieceOfASet) {
  EXPECT_EQ(browser->mRowCount, PIECE_MAP_ROWS);
  EXPECT_EQ(browser->mSetCount, PIECE_SET_COUNT);
  browser->SetThemeAndSize(0, 1);
  browser->SelectSet(POOLS);
  EXPECT_EQ(browser->mRow, BOWL);
  EXPECT_EQ(browser->mPiecesInSet, 8);
  EXPECT_STREQ(browser->mSetHeader, "Set 11 of 18:");
  EXPECT_STREQ(browser->mSetName, "Pools");
  EXPECT_STREQ(browser->mPieceHeader, "Piece 1 of 8:");
  EXPECT_STREQ(browser->mPieceName, "bowl");
  EXPECT_EQ(browser->CurrentPiece(), 83);
  // Sets wrap both ways.
  browser->SelectSet(0);
  // One step back from set 0 lands on the last set, 17, and one step forward returns to 0.
  browser->StepSet(-1);
  EXPECT_EQ(browser->mSet, PIECE_SET_COUNT - 1);
  browser->StepSet(1);
  EXPECT_EQ(browser->mSet, 0);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(PieceBrowserTest, TheLongParkSkipsThePoolsAndWrapsInsideTheSet) {
  struct Case {
    int size, from, step, to;
  } cases[] = {
      {4, BOWL, 1, SIDE},   {4, SIDE, -1, BOWL}, {4, PIT, 1, BOWL},   {4, BOWL, -1, PIT},
      {1, BOWL, 1, POOL},   {1, POOL, 1, CLOVER}, {1, PIT, 1, BOWL},
  };
  // In size 4 the rows POOL and CLOVER are passed over, so a step of 1 from row 108 lands on 111.
  // The size is set before the piece is chosen because it decides which rows are usable.
  for (const Case& c : cases) {
    browser->SetThemeAndSize(0, c.size);
    browser->SelectSet(POOLS);
    browser->SelectPiece(c.from);
    browser->StepPiece(c.step);
    EXPECT_EQ(browser->mRow, c.to) << "size " << c.size << " from " << c.from << " step " << c.step;
    // The set remembers its choice as the piece number in column 0 of PieceMap, not as a row.
    EXPECT_EQ(PieceSets[POOLS].lastUsed, PieceMap[c.to].model[0]);
  }
}

TEST_F(PieceBrowserTest, ChoosingTheLongParkMovesOffAPoolToAUsablePiece) {
  for (int current : {POOL, CLOVER}) {
    browser->SetThemeAndSize(0, 1);
    browser->SelectSet(POOLS);
    browser->SelectPiece(current);
    ASSERT_EQ(browser->mRow, current);
    browser->SetThemeAndSize(-1, PARK_LONG_GRID);
    EXPECT_FALSE(browser->IsUsable(current));
    // A step of 0 moves off a row that the new size does not allow. From 109 and from 110 alike it
    // ends on 108, the set's first row, not on the next usable one, 111.
    browser->StepPiece(0);
    EXPECT_EQ(browser->mRow, BOWL) << current;
    EXPECT_EQ(browser->CurrentPiece(), 83);
    // The set remembers the usable piece: coming back to it lands there.
    browser->SelectSet(0);
    browser->SelectSet(POOLS);
    EXPECT_EQ(browser->mRow, BOWL);
  }
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(PieceBrowserTest, AForgottenLastPieceOrAnUnusableRowFallsBackToTheSetsFirst) {
  browser->SetThemeAndSize(0, PARK_LONG_GRID);
  // No row of PieceMap holds piece 250, so the lookup fails, is logged, and the set opens on its
  // first row.
  PieceSets[POOLS].lastUsed = 250;
  browser->SelectSet(POOLS);
  EXPECT_EQ(browser->mRow, BOWL);
  EXPECT_NE(Log().find("last used piece 250 not in PieceMap array"), std::string::npos);
  browser->SelectPiece(POOL);  // refused in this park: the first row, which is usable, is taken
  EXPECT_EQ(browser->mRow, BOWL);
}

TEST(PieceBrowserMeter, ReadsTheFullestBudgetAndOnlyAnExactUseReadsFull) {
  const int B = PARK_MEMORY_BUDGET;
  // Gives the memory left when the used part is level / 159 of the budget; adding 158 rounds the
  // used part up, so it just reaches that level. Levels 157 and 158 are then expected to read 156,
  // while 155 reads as itself.
  auto memoryFor = [&](int level) { return B - int((int64_t(level) * B + 158) / 159); };
  struct Case {
    int memory, faces, polygons, level;
  } cases[] = {
      {0, 2500, 4000, 159},                 // the memory budget used up exactly
      {memoryFor(158), 2500, 4000, 156},    // nearly full reads one step lower
      {memoryFor(157), 2500, 4000, 156},
      {memoryFor(156), 2500, 4000, 156},
      {memoryFor(155), 2500, 4000, 155},
      {B, 0, 4000, 159},                    // no faces left
      {B, 2500, 4000, 2},                   // nothing used: the face term's floor
      {B + 1000, 2500, 4000, 2},
      {B, 2500, 0, 159},                    // no polygons left
      {-100000, 2500, 4000, 159},           // overdrawn memory stays at the top
  };
  // The arguments are what is left of each budget, so a 0 means used up. The fullest of the three
  // sets the reading: running out of faces alone gives 159 even with the whole memory budget free.
  for (const Case& c : cases)
    EXPECT_EQ(PieceBrowser_MeterLevel(B, c.memory, c.faces, c.polygons), c.level)
        << c.memory << " " << c.faces << " " << c.polygons;
}

TEST_F(PieceBrowserTest, TheMessageSlidesOutBeforeAnotherComesInAndTheCrossPromptFollowsIt) {
  browser->mShowMessage = 1;
  browser->mRequestedMessage = BROWSER_MSG_EDIT_GAP;
  browser->Update();
  EXPECT_EQ(browser->mMessageState, 0);
  EXPECT_EQ(browser->mMessage, BROWSER_MSG_EDIT_GAP);
  EXPECT_STREQ(browser->mPromptTexts[PROMPT_CROSS], "edit ");
  EXPECT_EQ(browser->mMessageTarget, 256);  // no font: nothing to measure
  // Twenty updates give the slide time to reach its target.
  for (int i = 0; i < 20; i++) browser->Update();
  EXPECT_EQ(browser->mMessageX, 256);
  // A new request does not replace the text at once. State 1 means the old message is sliding out,
  // and mMessage and the cross prompt change when the state is back at 0.
  browser->mRequestedMessage = BROWSER_MSG_FIRST_GAP_SIDE;
  browser->Update();
  EXPECT_EQ(browser->mMessageState, 1);
  EXPECT_EQ(browser->mMessageTarget, BROWSER_MESSAGE_OFF);
  EXPECT_EQ(browser->mMessage, BROWSER_MSG_EDIT_GAP);
  // The count bounds the wait, so a slide that gets stuck fails the checks below instead of
  // hanging the test.
  for (int i = 0; i < 20 && browser->mMessageState != 0; i++) browser->Update();
  EXPECT_EQ(browser->mMessage, BROWSER_MSG_FIRST_GAP_SIDE);
  EXPECT_STREQ(browser->mPromptTexts[PROMPT_CROSS], "place ");
  // With messages switched off the browser comes to rest in state 2, with none showing.
  browser->mShowMessage = 0;
  for (int i = 0; i < 20; i++) browser->Update();
  EXPECT_EQ(browser->mMessageState, 2);
}

TEST_F(PieceBrowserTest, LayoutsMoveTheBandAndTheMeterAndRenameThePrompts) {
  struct Case {
    int layout, band, meter;
    const char* cross;
    const char* triangle;
  } cases[] = {
      {PROMPTS_MENU, -BROWSER_BAND_HEIGHT, BROWSER_METER_HIDDEN, "accept", "Back"},
      {PROMPTS_EDIT, 0, BROWSER_METER_SHOWN, "place ", "erase "},
      {PROMPTS_ADJUST, -BROWSER_BAND_HEIGHT, BROWSER_METER_HIDDEN, "okay ", "Back"},
      {PROMPTS_NONE, -BROWSER_BAND_HEIGHT, BROWSER_METER_HIDDEN, "okay ", "Back"},
  };
  // One browser goes through the layouts in turn, so each starts from the resting place of the one
  // before. Thirty updates let the band and the meter arrive.
  for (const Case& c : cases) {
    browser->SetPromptLayout(c.layout);
    for (int i = 0; i < 30; i++) browser->Update();
    EXPECT_EQ(browser->mBandOffset, c.band) << c.layout;
    EXPECT_EQ(browser->mMeterX, c.meter) << c.layout;
    EXPECT_STREQ(browser->mPromptTexts[PROMPT_CROSS], c.cross) << c.layout;
    EXPECT_STREQ(browser->mPromptTexts[PROMPT_TRIANGLE], c.triangle) << c.layout;
  }
  // Zeroed first, so the value checked next must come from SetMaxAvailableMemory.
  browser->mMemoryBudget = 0;
  browser->SetMaxAvailableMemory();
  EXPECT_EQ(browser->mMemoryBudget, 513216);
  EXPECT_NE(Log().find("In SetMaxAvailableMemory()"), std::string::npos);
}

}  // namespace
