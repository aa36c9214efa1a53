// The custom skater editor: the wizard's order of windows, the preview's turn, rebuild and
// stat reset, what each window shows, and the screen run's outcome when the player backs out
// or finishes, with the editor's data and without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dpoly.h"
#include "core/pad.h"
#include "createskater/creedit.h"
#include "createskater/personalwindow.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "frontend/statwindow.h"
#include "frontend/trickwindow.h"
#include "modes/career.h"
#include "objects/super.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "skater/skatermanager.h"
#include "tests/createskater/custom_fixture.h"
#include "tests/frontend/frontfixture.h"

namespace {

using namespace qvtest;

TEST(CreEditWizard, EachWindowGoesOnAndBackInItsOrder) {
  struct {
    int window, r, single;
    int answer, next;
  } cases[] = {
      // Going on: personal, appearance, stats, tricks; from the tricks the wizard is finished.
      {0, 1, 0, 0, 1}, {1, 1, 0, 0, 2}, {2, 1, 0, 0, 3}, {3, 1, 0, 1, 3},
      // Going back: from the personal details the screen is left.
      {0, 2, 0, 2, 0}, {1, 2, 0, 0, 0}, {2, 2, 0, 0, 1}, {3, 2, 0, 0, 2},
      // Staying.
      {0, 0, 0, 0, 0}, {2, 0, 0, 0, 2},
      // One window alone: the answer is the window's own.
      {1, 1, 1, 1, 1}, {1, 2, 1, 2, 1}, {1, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    int window = c.window;
    EXPECT_EQ(CreEdit_Step(&window, c.r, c.single), c.answer) << c.window << " " << c.r << " " << c.single;
    EXPECT_EQ(window, c.next) << c.window << " " << c.r << " " << c.single;
  }
}

TEST(CreEditWizard, TheShellEntryRunsTheEditor) {
  SShellScreenEntry entry{nullptr, nullptr};
  CreEdit_InitShellEntry(&entry);
  EXPECT_EQ(entry.run, &CreEdit_Run);
  ASSERT_NE(entry.setup, nullptr);
  entry.setup();  // does nothing
  CreEdit_InitShellEntry(nullptr);
}

class CreEditTest : public CustomSkaterTest {
 protected:
  static constexpr int kSlot = 1;
  int customRow = -1;

  void SetUp() override {
    CustomSkaterTest::SetUp();
    FontTools_ClearSlots();
    memset(FontSlotNames, 0, sizeof(FontSlotNames));
    memset(Pads, 0, sizeof(Pads));
    ActivePlayer = 0;
  }
  void TearDown() override {
    ScreenTools_FrameHook = nullptr;
    Front_ClearSoftReset();
    delete editor;
    editor = nullptr;
    GTextureSetDatabase = nullptr;
    GBuildTexSetDb = nullptr;
    for (CFont*& f : FontSlots) {
      delete f;
      f = nullptr;
    }
    // The display buffers live in the pool that goes next.
    Db_FreeBuffers();
    CustomSkaterTest::TearDown();
  }
  // The pack with the editor's fonts and pictures, slot 1's base model and looks, slot 1 as
  // the current custom skater in its initial revision.
  void Open() {
    std::vector<PackFile> files;
    for (const char* font : {"Q9FONT1.FNT", "Q9FONT2.FNT", "Q9FONT3.FNT", "Q9MENU1.FNT", "Q9SKATA2.FNT", "Q9SYMBOL.FNT"})
      files.push_back({"data/", font, qvfront::MenuFontFile()});
    for (const char* picture : {"Q9ARROW6.BMP", "Q9ARROW7.BMP", "Q9ICON3.BMP", "Q9ICON4.BMP", "Q9ICON5.BMP",
                                "Q9ICON6.BMP", "Q9ICON7.BMP", "Q9DOTS.BMP", "Q9CRSKW1.BMP"})
      files.push_back({"data/", picture, qvfront::Picture(16, 16)});
    Start(1, files);
    Db_Init(0, 0, 1);
    D3dpoly_Init();
    Db_BeginFrame();
    customRow = Get_Custom_Skater(kSlot);
    GSkaterManager.mCurrent = 0;
    GSkaterManager.SetSkater(0, customRow);
    ASSERT_EQ(GSkaterManager.GetCurrentCustom(), kSlot);
    SCustomInfo& info = Info();
    snprintf(info.name, sizeof(info.name), "ROB");
    snprintf(info.hometown, sizeof(info.hometown), "ANYTOWN");
    info.age = 20;
    info.initialRevision = 1;
    info.pointsLeft = 5;
    const int32_t ids[CUSTOM_TEXSET_SLOTS] = {0, 2, 2, 0, 5, 6, 7};
    memcpy(info.textureSetIds, ids, sizeof(ids));
    GTextureSetDatabase = looks;
  }
  // The editor as the screen run makes it.
  void Make(int window, int single = 0) {
    GBuildTexSetDb = looks;
    editor = new CCustomSkaterEditor(window, single);
  }
  static SCustomInfo& Info() { return GCustomInfo[kSlot]; }
  static void Tap(int button) { Pads[0].buttons[button].pressed = 1; }
  int16_t Turn() const { return editor->mPreview->mAngles[1]; }

  CCustomSkaterEditor* editor = nullptr;
};

TEST_F(CreEditTest, BackingOutOfAWindowGoesToTheOneBeforeAndSwitchingRestartsTheSprite) {
  Open();
  Make(CREEDIT_APPEARANCE);
  for (int i = 0; i < 40; i++) editor->Update();
  EXPECT_EQ(editor->mSprite->currentX, 32);
  Tap(PAD_TRIANGLE);
  EXPECT_EQ(editor->HandleInput(), 0);
  EXPECT_EQ(editor->mWindow, CREEDIT_PERSONAL);
  EXPECT_EQ(editor->mSprite->currentX, -256);
  EXPECT_EQ(editor->mSprite->targetX, 32);
  editor->Update();
  EXPECT_GT(editor->mSprite->currentX, -256);  // sliding in again
  Tap(PAD_TRIANGLE);
  EXPECT_EQ(editor->HandleInput(), 2);  // from the personal details the screen is left
}

TEST_F(CreEditTest, TheAppearanceWindowAloneLeavesAtOnceAndItsColoursReachTheRecord) {
  Open();
  Make(CREEDIT_APPEARANCE, 1);
  Tap(PAD_TRIANGLE);
  EXPECT_EQ(editor->HandleInput(), 2);
  EXPECT_EQ(editor->mWindow, CREEDIT_APPEARANCE);
  editor->mAppearance->mMenu->Highlight(APPEAR_CONTINUE);
  editor->mAppearance->mColourItems[0]->SetIndex(5);
  Tap(PAD_CROSS);
  EXPECT_EQ(editor->HandleInput(), 1);
  EXPECT_EQ(editor->mSkater->mColourIndexes[0], 5);
  delete editor;
  editor = nullptr;
  EXPECT_EQ(Info().capColour, 5);
}

TEST_F(CreEditTest, SquareAndCircleTurnThePreviewExceptOnTheTrickWindow) {
  Open();
  Make(CREEDIT_PERSONAL);
  const int16_t start = Turn();
  SPadButton* buttons = Pads[0].buttons;
  buttons[PAD_SQUARE].held = 1;
  editor->Update();
  EXPECT_EQ(Turn(), int16_t(start + 60));
  buttons[PAD_CIRCLE].held = 1;  // both: no net turn
  editor->Update();
  EXPECT_EQ(Turn(), int16_t(start + 60));
  buttons[PAD_SQUARE].held = 0;
  editor->Update();
  EXPECT_EQ(Turn(), start);
  editor->SwitchWindow(CREEDIT_TRICKS);
  editor->Update();
  EXPECT_EQ(Turn(), start);
  // The second player's pad turns it when that player is choosing.
  editor->SwitchWindow(CREEDIT_STATS);
  buttons[PAD_CIRCLE].held = 0;
  ActivePlayer = 1;
  Pads[1].buttons[PAD_SQUARE].held = 1;
  editor->Update();
  EXPECT_EQ(Turn(), int16_t(start + 60));
}

TEST_F(CreEditTest, AStyleChangeResetsTheStatsOnlyInTheInitialRevision) {
  Open();
  Make(CREEDIT_PERSONAL);
  int8_t* stats = Career_GetProgress(customRow)->stats;
  editor->Update();
  stats[0] = 9;
  Info().style = 2;
  editor->Update();
  EXPECT_EQ(stats[0], GSkaterProfiles[customRow].stats[0] + CustomStyleStatTables[2][0]);
  EXPECT_EQ(editor->mStyle, 2);
  Info().initialRevision = 0;
  stats[0] = 9;
  Info().style = 1;
  editor->Update();
  EXPECT_EQ(stats[0], 9);
  EXPECT_EQ(editor->mStyle, 1);
}

TEST_F(CreEditTest, AWeightChangeRebuildsThePreviewOnce) {
  Open();
  Make(CREEDIT_PERSONAL);
  editor->Update();
  char* name = editor->mSkater->mTexPartNames[0];
  snprintf(name, CUSTOM_NAME_CHARS, "MARK");
  editor->Update();
  EXPECT_STREQ(name, "MARK");  // nothing changed: no rebuild
  Info().weight = 120;
  editor->Update();
  EXPECT_STREQ(name, "NONE");  // rebuilt
  EXPECT_EQ(editor->mSkater->mWeightPending, 0);  // and the new weight applied
  EXPECT_EQ(editor->mWeight, 120);
  snprintf(name, CUSTOM_NAME_CHARS, "MARK");
  editor->Update();
  EXPECT_STREQ(name, "MARK");
}

TEST_F(CreEditTest, EachWindowShowsItselfWithTheNameSpriteAndPrompts) {
  Open();
  Make(CREEDIT_PERSONAL);
  auto shown = [&] {
    std::string s;
    for (CScreenElement* w : {static_cast<CScreenElement*>(editor->mPersonal), static_cast<CScreenElement*>(editor->mAppearance),
                              static_cast<CScreenElement*>(editor->mStats), static_cast<CScreenElement*>(editor->mTricks)})
      s += w->hidden ? '-' : 'W';
    s += editor->mName->hidden ? '-' : 'N';
    s += editor->mSprite->hidden ? '-' : 'S';
    for (CButtonPrompt* p : editor->mPrompts) s += p->hidden ? '-' : 'P';
    return s;
  };
  editor->Update();
  EXPECT_EQ(shown(), "W---NSPPPPPP");
  EXPECT_STREQ(editor->mName->Text(), "ROB");
  editor->mPersonal->mState = 1;  // typing a name
  editor->Update();
  EXPECT_EQ(shown(), "W-----------");
  editor->mPersonal->mState = 0;
  const struct {
    int window;
    const char* expected;
  } cases[] = {{CREEDIT_APPEARANCE, "-W--NSPPPPPP"}, {CREEDIT_STATS, "--W-NSPPPPPP"}, {CREEDIT_TRICKS, "---WNS------"}};
  for (const auto& c : cases) {
    editor->SwitchWindow(c.window);
    editor->Update();
    EXPECT_EQ(shown(), c.expected) << c.window;
  }
  // The name follows the record.
  snprintf(Info().name, sizeof(Info().name), "ROBIN");
  editor->Update();
  EXPECT_STREQ(editor->mName->Text(), "ROBIN");
  editor->Draw(0, 0);
}

TEST_F(CreEditTest, BackingOutOfTheScreenSelectsTheRememberedSkaterAgain) {
  Open();
  GSkaterManager.SetSkater(0, 3);
  BackgroundColour = 0x123456;
  ScreenTools_FrameHook = [](int frame) {
    if (frame == 0) Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
    if (frame > 50) SoftResetFlag = 1;  // never a hang
  };
  EXPECT_EQ(CreEdit_RunScreen(CREEDIT_PERSONAL, 0), -1);
  EXPECT_EQ(Get_Selected_Skater(0), 3);
  // The appearance window alone leaves at once as well.
  GSkaterManager.SetSkater(0, 4);
  EXPECT_EQ(CreEdit_RunScreen(CREEDIT_APPEARANCE, 1), -1);
  EXPECT_EQ(Get_Selected_Skater(0), 4);
  EXPECT_EQ(Info().used, 0);
  EXPECT_EQ(Info().initialRevision, 1);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
  EXPECT_EQ(BackgroundColour, 0x123456);  // the colour of before is back
  // Every font the run loaded is gone again.
  for (int i = 0; i < FONT_SLOTS; i++) EXPECT_EQ(FontSlots[i], nullptr) << FontSlotNames[i];
}

TEST_F(CreEditTest, FinishingTakesTheRecordOutOfItsInitialRevisionAndMarksItUsed) {
  Open();
  GSkaterManager.SetSkater(0, 3);
  SoftResetFlag = 1;  // leaves after the first frame's input, as finishing does
  CreEditAppearanceFlag = 0;
  int result = 99;
  CreEdit_Run(CREEDIT_PERSONAL, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Info().used, 1);
  EXPECT_EQ(Info().initialRevision, 0);
  EXPECT_EQ(Get_Selected_Skater(0), customRow);
  EXPECT_EQ(GBuildTexSetDb, nullptr);
}

TEST_F(CreEditTest, WithoutTheEditorsDataTheScreenStillRunsAndLeaves) {
  WriteBytes("Demo.pkr", BuildPackImage({}));
  FileIO_Init();
  Db_Init(0, 0, 1);
  D3dpoly_Init();
  Db_BeginFrame();
  looks = new CTextureSetDatabase(0);
  GTextureSetDatabase = looks;
  GSkaterManager.mCurrent = 0;
  GSkaterManager.SetSkater(0, Get_Custom_Skater(kSlot));
  int frames = 0;
  static int* counter = nullptr;
  counter = &frames;
  ScreenTools_FrameHook = [](int frame) {
    *counter = frame + 1;
    if (frame == 3) SoftResetFlag = 1;
  };
  EXPECT_EQ(CreEdit_RunScreen(CREEDIT_APPEARANCE, 0), 0);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(Info().used, 1);
  EXPECT_NE(Log().find("No front-end animations"), std::string::npos) << Log();
}

}  // namespace
