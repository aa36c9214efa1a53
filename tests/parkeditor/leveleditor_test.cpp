// The park editor screen driven by scripted pads: cursor steering with key repeat, placing and
// gap sides, the main menu's save, exit and new-park paths, a controller pulled mid-menu, and a
// whole run through its own frame loop.
#include "parkeditor/leveleditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/pcinput.h"
#include "core/pad.h"
#include "core/spool.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "modes/cardscreens.h"
#include "modes/savefile.h"
#include "parkeditor/editorcamera.h"
#include "parkeditor/editorcursor.h"
#include "parkeditor/parkfilemenu.h"
#include "parkeditor/parksave.h"
#include "parkeditor/piecebrowser.h"
#include "render/dbuffer.h"
#include "tests/frontend/frontfixture.h"
#include "tests/parkeditor/park_fixture.h"
#include "tests/support/device.h"
#include "tools/parkwriter.h"

namespace {

constexpr int SET_GAP = 1, SET_QUARTER_PIPES = 3;

class LevelEditorTest : public ::testing::Test {
 protected:
  // Whether the pack carries the band's font and pictures.
  virtual bool WithEditorArt() const { return true; }

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(512, 240));
    qvtest::AllowAnyTextureSize();
    PendingImageTexture = nullptr;
    Pal_Init(256, 80);
    FontTools_ClearSlots();
    memset(FontSlotNames, 0, sizeof(FontSlotNames));
    Db_Init(0, 0, 1);
    D3dpoly_Init();
    LevelGen_ForgetMemory();
    pSpoolTextureTable = &SpoolDefaultTextureTable;  // a device is up: real textures
    Spool_Reset();
    std::vector<qvtest::PackFile> files = ParkThemeFiles();
    files.push_back({"data/", "ingame1.fnt", qvfront::MenuFontFile()});
    if (WithEditorArt()) {
      for (const char* font : {"q9tricks.fnt", "q9font2.fnt", "q9park1.fnt"})
        files.push_back({"data/", font, qvfront::MenuFontFile()});
      for (const char* picture : {"q9l1l2.bmp", "q9r1r2.bmp", "q9EDsqua.bmp", "q9EDcirc.bmp", "q9EDcros.bmp",
                                  "q9EDtria.bmp", "KzoselectA.bmp", "KzoselectB.bmp", "q9gap.bmp"})
        files.push_back({"data/", picture, qvfront::Picture(16, 12)});
    }
    // A pre-made park: the 60 by 6 grid with a quarter pipe (save code 16) in its first cell.
    parkw::Park longPark(PARK_LONG_GRID, 0);
    longPark.At(0, 0).codes[0] = 16;
    files.push_back({"data/", "CDParks.txt", {'$', 'L', 'o', 'n', 'g', ' ', 'p', 'a', 'r', 'k', '\r', '\n'}});
    files.push_back({"data/", "park0.prk", longPark.Build()});
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    ParkFixture_NewMap();
    memset(Pads, 0, sizeof(Pads));
    Pads[0].kind = Pads[1].kind = 0x41;
    MouseX = MouseY = 400;
    MouseButton = MouseClicked = MouseSteering = 0;
    EditorTestPlay = 0;
    MMU_IngameScreen = nullptr;
  }
  void TearDown() override {
    delete editor;
    editor = nullptr;
    ScreenTools_FrameHook = nullptr;
    ParkFixture_ForgetMap();
    ParkRegion = -1;
    LevelGen_ForgetMemory();
    Spool_Reset();
    for (CFont*& f : FontSlots) {
      delete f;
      f = nullptr;
    }
    FileIO_Close();
    Db_FreeBuffers();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  void Make() { editor = new CLevelEditor; }
  // One frame as the editor's loop runs it, with the pads as the check left them; the answer
  // of the editor's update.
  bool Frame() {
    Db_BeginFrame();
    SetPolyBufferEnd();
    editor->Draw();
    M3d_EndViewport();
    return editor->Update();
  }
  static void Press(int button) { Pads[0].buttons[button].pressed = 1; }
  static void Hold(int button, bool on) { Pads[0].buttons[button].held = on ? 1 : 0; }
  // Highlights a menu item by id and accepts it.
  bool Choose(int id) {
    EXPECT_NE(editor->mMenu, nullptr);
    if (!editor->mMenu) return false;
    editor->mMenu->menu->Highlight(id);
    Press(PAD_CROSS);
    return Frame();
  }
  // Opens the main menu from placing: the press, then the frame that builds it.
  void OpenMainMenu() {
    Press(PAD_START);
    Frame();
    Frame();
    ASSERT_EQ(editor->EditorMode, EDMODE_MENU);
    ASSERT_EQ(editor->EditorMenuState, EDMENU_MAIN);
    ASSERT_NE(editor->mMenu, nullptr);
  }
  // Steers the cursor until its footprint starts at that cell.
  void MoveTo(int x, int z) {
    for (int i = 0; i < 64 && editor->mCursor->mOriginX != x; i++) {
      Press(editor->mCursor->mOriginX < x ? PAD_RIGHT : PAD_LEFT);
      Frame();
    }
    for (int i = 0; i < 64 && editor->mCursor->mOriginZ != z; i++) {
      Press(editor->mCursor->mOriginZ < z ? PAD_DOWN : PAD_UP);
      Frame();
    }
    ASSERT_EQ(editor->mCursor->mOriginX, x);
    ASSERT_EQ(editor->mCursor->mOriginZ, z);
  }
  void GoToSet(int set) {
    while (editor->mBrowser->mSet != set) {
      Press(PAD_L1);
      Frame();
    }
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

  qvtest::ScratchDir dir;
  CLevelEditor* editor = nullptr;
};

TEST_F(LevelEditorTest, OpensOnTheGeneratedParkWithTheCursorInTheMiddle) {
  Make();
  EXPECT_NE(editor->pItemList, nullptr);
  EXPECT_EQ(editor->mRegion, ParkRegion);
  EXPECT_EQ(editor->mBrowser->mMemoryBudget, PARK_MEMORY_BUDGET);
  EXPECT_EQ(editor->mCursor->mPiece, editor->mBrowser->CurrentPiece());
  EXPECT_EQ(editor->mCursor->mAnchorX, 12);
  EXPECT_EQ(ParkOverBudget, 0);
  for (int i = 0; i < 3; i++) EXPECT_FALSE(Frame());
  const std::string log = Log();
  EXPECT_NE(log.find("Welcome to the Level Editor, address"), std::string::npos);
  EXPECT_NE(log.find("mRegion is " + std::to_string(ParkRegion)), std::string::npos);
  EXPECT_EQ(log.find("ASSERT"), std::string::npos) << log;
}

TEST_F(LevelEditorTest, AHeldDirectionMovesAtOnceThenEveryFourthFrameAndRightBeatsLeft) {
  Make();
  const int x0 = editor->mCursor->mAnchorX;
  Press(PAD_RIGHT);
  Hold(PAD_RIGHT, true);
  std::vector<int> moved;
  for (int frame = 0; frame < 9; frame++) {
    const int before = editor->mCursor->mAnchorX;
    Frame();
    if (editor->mCursor->mAnchorX != before) moved.push_back(frame);
  }
  EXPECT_EQ(moved, (std::vector<int>{0, 4, 8}));
  EXPECT_EQ(editor->mCursor->mAnchorX, x0 + 3);
  Hold(PAD_RIGHT, false);
  for (int i = 0; i < 4; i++) Frame();
  // Both ways at once: right; both up and down: down.
  const int x1 = editor->mCursor->mAnchorX, z1 = editor->mCursor->mAnchorZ;
  Press(PAD_RIGHT);
  Press(PAD_LEFT);
  Press(PAD_UP);
  Press(PAD_DOWN);
  Frame();
  EXPECT_EQ(editor->mCursor->mAnchorX, x1 + 1);
  EXPECT_EQ(editor->mCursor->mAnchorZ, z1 + 1);
}

TEST_F(LevelEditorTest, PlacingAPieceWhileAGapWaitsForItsSecondSideAbandonsTheGap) {
  Make();
  GoToSet(SET_QUARTER_PIPES);
  Press(PAD_CROSS);
  Frame();
  const int x = editor->mCursor->mOriginX, z = editor->mCursor->mOriginZ;
  EXPECT_EQ(GridTab[z][x].piece[0], editor->mBrowser->CurrentPiece());
  GoToSet(SET_GAP);
  Frame();
  ASSERT_EQ(editor->EditorMode, EDMODE_GAP);
  MoveTo(x, z);
  Press(PAD_CROSS);  // the first side on the piece just placed
  Frame();
  const int gap = editor->mGapInProgress;
  ASSERT_GE(gap, 0);
  EXPECT_EQ(GapTab[gap].kind, GAP_FIRST_SIDE);
  EXPECT_EQ(editor->mBrowser->mRequestedMessage, BROWSER_MSG_SECOND_GAP_SIDE);
  GoToSet(SET_QUARTER_PIPES);
  EXPECT_EQ(editor->EditorMode, EDMODE_PLACE);
  const int next = x + editor->mCursor->mWidth;
  MoveTo(next, z);
  Press(PAD_CROSS);
  Frame();
  EXPECT_EQ(GridTab[z][next].piece[0], editor->mBrowser->CurrentPiece());
  EXPECT_EQ(editor->mGapInProgress, -1);
  EXPECT_EQ(GapTab[gap].kind, GAP_FREE);
  EXPECT_EQ(editor->mBrowser->mRequestedMessage, BROWSER_MSG_FIRST_GAP_SIDE);
}

TEST_F(LevelEditorTest, AGapClosedOnItsSecondSideIsTypedValuedAndItsEdgesStayOnTheGrid) {
  Make();
  GoToSet(SET_QUARTER_PIPES);
  MoveTo(0, 0);
  Press(PAD_CROSS);
  Frame();
  MoveTo(4, 0);
  Press(PAD_CROSS);
  Frame();
  GoToSet(SET_GAP);
  Frame();
  MoveTo(0, 0);
  Press(PAD_CROSS);
  Frame();
  const int gap = editor->mGapInProgress;
  ASSERT_GE(gap, 0);
  MoveTo(0, 0);
  Press(PAD_CROSS);  // the same piece again: refused, the gap still waits
  Frame();
  EXPECT_EQ(editor->mGapInProgress, gap);
  EXPECT_EQ(editor->mBrowser->mRequestedMessage, BROWSER_MSG_SECOND_GAP_SIDE);
  MoveTo(4, 0);
  Press(PAD_CROSS);
  Frame();
  EXPECT_EQ(editor->mGapInProgress, -1);
  EXPECT_EQ(editor->mSelectedGap, gap);
  EXPECT_EQ(editor->mSelectedSide, 1);
  EXPECT_EQ(editor->EditorMode, EDMODE_GAP_MENU);
  EXPECT_EQ(GapTab[gap].kind, GAP_NEW);
  Frame();
  ASSERT_NE(editor->mMenu, nullptr);
  EXPECT_STREQ(static_cast<CTextItem*>(editor->mMenu->items[0])->text, ("[Gap " + std::to_string(gap + 1) + "]").c_str());
  Choose(3);  // Set Gap Type
  Frame();
  Choose(GAP_RAIL);
  EXPECT_EQ(GapTab[gap].kind, GAP_RAIL);
  Frame();
  Choose(1);  // Set Point Value
  Frame();
  Choose(5);
  EXPECT_EQ(GapTab[gap].pointValue, 5);
  Frame();
  Choose(2);  // Adjust
  ASSERT_EQ(editor->EditorMode, EDMODE_ADJUST);
  // The second side stands on the piece at (4, 0), two cells square, on a 24 x 24 grid: only
  // the edges that would pass z = 0 are refused; no adjust goes past 3.
  SParkGap& g = GapTab[gap];
  struct Case {
    int direction, left, right;
  } cases[] = {{0, 3, 0}, {1, 3, 3}, {2, 0, 3}, {3, 3, 3}};
  for (const Case& c : cases) {
    for (int i = 0; i < 4 && g.direction[1] != c.direction; i++) {
      Press(PAD_CIRCLE);
      Frame();
    }
    ASSERT_EQ(g.direction[1], c.direction);
    EXPECT_EQ(g.leftAdjust[1], 0);
    EXPECT_EQ(g.rightAdjust[1], 0);
    for (int i = 0; i < 4; i++) {
      Press(PAD_LEFT);
      Frame();
      Press(PAD_UP);
      Frame();
    }
    EXPECT_EQ(g.leftAdjust[1], c.left) << c.direction;
    EXPECT_EQ(g.rightAdjust[1], c.right) << c.direction;
  }
  Press(PAD_RIGHT);  // narrows the left edge again
  Frame();
  EXPECT_EQ(g.leftAdjust[1], 2);
  Press(PAD_CROSS);
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_GAP_MENU);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_GAP);
  Frame();
  Choose(4);  // Done
  EXPECT_EQ(editor->EditorMode, EDMODE_GAP);
  // Erasing the gap from one of its pieces.
  MoveTo(0, 0);
  Press(PAD_TRIANGLE);
  Frame();
  EXPECT_EQ(GapTab[gap].kind, GAP_FREE);
}

TEST_F(LevelEditorTest, APreMadeParkTakesItsSizeAndNameAndTheBrowserLeavesARefusedPiece) {
  Make();
  GoToSet(10);  // Pools
  Press(PAD_R1);
  Frame();
  ASSERT_STREQ(editor->mBrowser->mPieceName, "pool");
  OpenMainMenu();
  Choose(8);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_PREMADE);
  Frame();
  ASSERT_NE(editor->mFileMenu, nullptr);
  EXPECT_EQ(editor->mBrowser->mPromptLayout, PROMPTS_NONE);
  editor->mFileMenu->menu->menu->Highlight(0);
  Press(PAD_CROSS);
  Frame();
  EXPECT_EQ(editor->mFileMenu, nullptr);
  EXPECT_EQ(editor->mLoadBuffer, nullptr);
  EXPECT_EQ(editor->EditorMode, EDMODE_PLACE);
  EXPECT_EQ(GridSizeIndex, PARK_LONG_GRID);
  EXPECT_EQ(ParkWidth, 60);
  EXPECT_EQ(ParkDepth, 6);
  EXPECT_EQ(GridTab[0][0].piece[0], 5);
  EXPECT_STREQ(ParkName, "Long park");
  EXPECT_EQ(editor->mCursor->mOriginX, 28);  // the bowl, two cells wide, centred on even cells
  EXPECT_STREQ(editor->mBrowser->mPieceName, "bowl");
  EXPECT_EQ(editor->mCursor->mPiece, 83);
}

TEST_F(LevelEditorTest, SavingClearsTheParkHighScoresBeforeTheCardScreenOpens) {
  Make();
  SParkScore* scores = EditorGlobal_ParkHighScores();
  for (int i = 0; i < PARK_SCORES; i++) {
    memcpy(scores[i].initials, "XYZ", 3);
    scores[i].score = 1000 + i;
  }
  OpenMainMenu();
  Choose(1);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_SAVE);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  Frame();
  ASSERT_NE(MMU_IngameScreen, nullptr);
  EXPECT_NE(editor->mSaveBuffer.block, nullptr);
  for (int i = 0; i < PARK_SCORES; i++) {
    EXPECT_EQ(std::string(scores[i].initials, 3), "AAA") << i;
    EXPECT_EQ(scores[i].score, 0) << i;
  }
  // The encoded block carries the cleared table.
  const SParkScore* saved = reinterpret_cast<const SParkScore*>(
      editor->mSaveBuffer.block + ParkSave_DataLength(ParkWidth, ParkDepth) - PARK_SCORES * PARK_SAVE_SCORE);
  EXPECT_EQ(std::string(saved[0].initials, 3), "AAA");
  EXPECT_EQ(saved[0].score, 0);
}

TEST_F(LevelEditorTest, ExitWithSaveLeavesOnlyAfterTheSaveAndBackingOutReturnsToTheMainMenu) {
  Make();
  OpenMainMenu();
  EXPECT_FALSE(Choose(0));  // Exit Editor
  EXPECT_EQ(editor->EditorMenuState, EDMENU_SAVE_QUIT);
  Frame();
  EXPECT_FALSE(Choose(0));  // yes: save first
  EXPECT_EQ(editor->EditorMenuState, EDMENU_SAVE);
  EXPECT_FALSE(Frame());
  ASSERT_NE(MMU_IngameScreen, nullptr);
  // Backing out of the card screen: the main menu again, nothing left.
  Press(PAD_TRIANGLE);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  EXPECT_EQ(editor->mSaveBuffer.block, nullptr);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_MAIN);
  EXPECT_FALSE(Frame());
  ASSERT_NE(editor->mMenu, nullptr);
  // Again, and this time the save goes through.
  Choose(0);
  Frame();
  Choose(0);
  EXPECT_FALSE(Frame());
  ASSERT_NE(MMU_IngameScreen, nullptr);
  for (int i = 0; i < 3; i++) EXPECT_FALSE(Frame()) << i;
  snprintf(MMU_LastParkName, sizeof(MMU_LastParkName), "%s", "Card park");
  MMU_ParkFileKnown = 1;
  MMU_IngameScreen->result = 1;
  EXPECT_TRUE(Frame());
  EXPECT_EQ(editor->EditorMenuState, EDMENU_LEAVE);
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  EXPECT_STREQ(ParkName, "Card park");
  EXPECT_EQ(MMU_ParkFileKnown, 1);
  EXPECT_EQ(EditorTestPlay, 0);
}

TEST_F(LevelEditorTest, ANewSizeAsksToEraseWithNoPreselectedAndYesStartsAnUnsavedPark) {
  Make();
  Press(PAD_CROSS);  // a piece in the old park
  Frame();
  EditorGlobal_SetParkName("Old park", 0);
  MMU_ParkFileKnown = 1;
  OpenMainMenu();
  Choose(7);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_SIZE);
  Frame();
  Choose(3);  // 30 by 18
  EXPECT_EQ(editor->EditorMenuState, EDMENU_ERASE);
  Frame();
  ASSERT_NE(editor->mMenu, nullptr);
  EXPECT_EQ(editor->mMenu->menu->GetHighlightedId(), 1);
  EXPECT_STREQ(static_cast<CTextItem*>(editor->mMenu->items[0])->text, "Erase current park?");
  // "no" keeps everything.
  Press(PAD_CROSS);
  Frame();
  EXPECT_EQ(ParkWidth, 24);
  EXPECT_STREQ(ParkName, "Old park");
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_PLACE);
  OpenMainMenu();
  Choose(7);
  Frame();
  Choose(3);
  Frame();
  Choose(0);  // yes
  EXPECT_EQ(ParkWidth, 30);
  EXPECT_EQ(ParkDepth, 18);
  EXPECT_EQ(GridSizeIndex, 3);
  EXPECT_STREQ(ParkName, "unsaved park");
  EXPECT_EQ(MMU_ParkFileKnown, 0);
  for (int z = 0; z < ParkDepth; z++)
    for (int x = 0; x < ParkWidth; x++) ASSERT_EQ(GridTab[z][x].piece[0], -1) << x << "," << z;
  EXPECT_EQ(editor->mCursor->mAnchorX, 15);
  EXPECT_EQ(editor->mCursor->mAnchorZ, 9);
  EXPECT_EQ(editor->mBrowser->mSizeIndex, 3);
  EXPECT_NE(editor->pItemList, nullptr);
}

TEST_F(LevelEditorTest, APulledControllerClosesTheMenuShowsTheBoxAndComesBack) {
  Make();
  OpenMainMenu();
  Pads[0].kind = 0;
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_NO_PAD);
  EXPECT_EQ(editor->mMenu, nullptr);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_NONE);
  ASSERT_NE(editor->mNoPadBox, nullptr);
  EXPECT_STREQ(static_cast<CTextItem*>(editor->mNoPadBox->items[0])->text, "please reinsert");
  EXPECT_STREQ(static_cast<CTextItem*>(editor->mNoPadBox->items[1])->text, "controller 1");
  EXPECT_EQ(editor->mBrowser->mPromptLayout, PROMPTS_NONE);
  Press(PAD_CROSS);  // no pad: nothing is read
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_NO_PAD);
  Pads[0].kind = 0x41;
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_MENU);
  EXPECT_EQ(editor->mNoPadBox, nullptr);
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_PLACE);

  // Pulled while the card screen is up: the screen backs out and frees what it held.
  OpenMainMenu();
  Choose(1);
  Frame();
  ASSERT_NE(MMU_IngameScreen, nullptr);
  Pads[0].kind = 0;
  Frame();
  EXPECT_EQ(MMU_IngameScreen, nullptr);
  EXPECT_EQ(editor->mSaveBuffer.block, nullptr);
  EXPECT_EQ(editor->EditorMenuState, EDMENU_NONE);
  Pads[0].kind = 0x41;
  Frame();
  Frame();
  EXPECT_EQ(editor->EditorMode, EDMODE_PLACE);
}

// The sample data may lack the band's font and pictures: the editor still runs.
class LevelEditorBareTest : public LevelEditorTest {
 protected:
  bool WithEditorArt() const override { return false; }
};

TEST_F(LevelEditorBareTest, EntryZeroRunsTheEditorsOwnLoopUntilTestPlayIsChosen) {
  static int frames;
  frames = 0;
  ScreenTools_FrameHook = [](int frame) {
    frames = frame + 1;
    if (frame == 1) PcInput_InjectPadBits(PADBIT_START);
    if (frame == 4) PcInput_InjectPadBits(PADBIT_DOWN);  // Continue -> Test Play
    if (frame == 6) PcInput_InjectPadBits(PADBIT_CROSS);
    if (frame > 40) ShellQuitRequested = 1;  // a run that does not end by itself is stopped
  };
  EditorGlobal_CallEditor(EDITOR_ENTER, nullptr);
  ShellQuitRequested = 0;
  EXPECT_EQ(EditorTestPlay, 1);
  EXPECT_EQ(EditorTestTwoPlayer, 0);
  EXPECT_LT(frames, 12);
  EXPECT_EQ(RenderLightPair[0], 0);
  EXPECT_EQ(ParkRegion, -1);
  const std::string log = Log();
  EXPECT_NE(log.find("Editor font q9park1.fnt is missing"), std::string::npos);
  EXPECT_NE(log.find("Welcome to the Level Editor"), std::string::npos);
}

}  // namespace
