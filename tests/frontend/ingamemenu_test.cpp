// The in-game menu widget: layout, moving the highlight with its key repeat, hidden and
// disabled entries, the scale animation and colours, the mouse, and the level's menus.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "frontend/ingamemenu.h"
#include "frontend/mouse.h"
#include "modes/career.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

class InGameMenuTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    InGameMenuRepeat = 0;
    MouseMoved = MouseClicked = 0;
  }
  void TearDown() override {
    Front_DeleteMenus();
    FrontTest::TearDown();
  }
  static CInGameMenu* Five() {
    auto* m = new CInGameMenu(256, 0, 0, 335, 256, 22);
    for (const char* t : {"A", "B", "C", "D", "E"}) m->AddEntry(t);
    return m;
  }
  static void Hold(int button, bool down) { Pads[0].buttons[button].held = down ? 1 : 0; }
};

TEST_F(InGameMenuTest, CentringCountsShownEntriesAndTheirGaps) {
  CInGameMenu* m = Five();
  m->Centre();
  EXPECT_EQ(m->y, (240 - 4 * 22) / 2);
  m->Hide("B");
  m->SetGap("D", 7);
  m->Centre();
  EXPECT_EQ(m->y, (240 - 3 * 22 - 7) / 2);
  // Entry rows: a hidden entry takes no place; a gap pushes its entry down.
  EXPECT_EQ(m->EntryY(0), m->y);
  EXPECT_EQ(m->EntryY(2), m->y + 22);
  EXPECT_EQ(m->EntryY(3), m->y + 44 + 7);
  // The division truncates toward zero for a list taller than the screen.
  auto* tall = new CInGameMenu(256, 0, 0, 335, 256, 40);
  for (int i = 0; i < 8; i++) tall->AddEntry("x");
  tall->SetGap("x", 1);
  tall->Centre();
  EXPECT_EQ(tall->y, (240 - 7 * 40 - 1) / 2);
  delete tall;
  delete m;
}

TEST_F(InGameMenuTest, UpAndDownSkipHiddenAndDisabledEntriesAndWrap) {
  CInGameMenu* m = Five();
  m->Disable("B");
  m->Hide("C");
  Hold(PAD_DOWN, true);
  m->Update();
  EXPECT_EQ(m->selected, 3);
  Hold(PAD_DOWN, false);
  m->Update();
  Hold(PAD_UP, true);
  m->Update();
  EXPECT_EQ(m->selected, 0);
  Hold(PAD_UP, false);
  m->Update();
  Hold(PAD_UP, true);
  m->Update();  // from 0 to the last
  EXPECT_EQ(m->selected, 4);
  Hold(PAD_UP, false);
  // Only one entry shown and enabled: every move lands on it.
  m->Disable("A");
  m->Disable("D");
  for (int button : {PAD_UP, PAD_DOWN}) {
    Hold(button, true);
    m->Update();
    EXPECT_EQ(m->selected, 4);
    Hold(button, false);
    m->Update();
  }
  delete m;
}

TEST_F(InGameMenuTest, HoldingMovesOnceThenEveryFourthFrameAfterTheSixteenth) {
  CInGameMenu* m = new CInGameMenu(256, 0, 0, 335, 256, 22);
  for (int i = 0; i < 15; i++) m->AddEntry("x");
  Hold(PAD_DOWN, true);
  int moves = 0, last = m->selected;
  for (int frame = 0; frame < 60; frame++) {
    m->Update();
    if (m->selected != last) moves++;
    last = m->selected;
    if (frame == 15) {
      EXPECT_EQ(moves, 1);
    }
    if (frame == 16) {
      EXPECT_EQ(moves, 2);
    }
  }
  EXPECT_EQ(moves, 12);  // counter 0, then 16, 20, ... 56
  Hold(PAD_DOWN, false);
  m->Update();
  EXPECT_EQ(InGameMenuRepeat, 0);
  delete m;
}

TEST_F(InGameMenuTest, AHiddenSelectionMovesToTheNextShownEntryEvenWhenDisabled) {
  CInGameMenu* m = Five();
  m->Select(1);
  m->Disable("C");
  m->Hide("B");
  m->Update();
  EXPECT_EQ(m->selected, 2);
  EXPECT_EQ(m->entries[1].currentScale, 256);
  EXPECT_EQ(m->entries[2].targetScale, 335);
  // Hiding the last one wraps to the first.
  m->Select(4);
  m->Hide("E");
  m->Update();
  EXPECT_EQ(m->selected, 0);
  delete m;
}

TEST_F(InGameMenuTest, ScalesMoveFortyAFrameAndColoursFollowTheState) {
  CInGameMenu* m = Five();
  EXPECT_EQ(m->entries[0].currentScale, 335);
  Hold(PAD_DOWN, true);
  m->Update();
  EXPECT_EQ(m->entries[1].currentScale, 296);
  EXPECT_EQ(m->entries[0].currentScale, 295);
  m->Update();
  EXPECT_EQ(m->entries[1].currentScale, 335);  // stops on the target
  EXPECT_EQ(m->entries[0].currentScale, 256);
  Hold(PAD_DOWN, false);

  uint8_t rgb[3];
  m->EntryColour(0, rgb);
  EXPECT_EQ(rgb[0], 122);
  m->Disable("A");
  m->EntryColour(0, rgb);
  EXPECT_EQ(rgb[0], 61);  // half as bright
  TotalVblanks = 10;  // phase 20: red up, green down by 20
  m->EntryColour(1, rgb);
  EXPECT_EQ(rgb[0], 202);
  EXPECT_EQ(rgb[1], 112);
  EXPECT_EQ(rgb[2], 36);
  TotalVblanks = 20;  // phase 40: pulse 20 on the way back
  m->EntryColour(1, rgb);
  EXPECT_EQ(rgb[0], 202);
  TotalVblanks = 0;
  delete m;
}

TEST_F(InGameMenuTest, AMouseClickOnARowSelectsItAndPressesCross) {
  CInGameMenu* m = Five();
  m->Centre();
  MouseX = 300;
  MouseY = m->EntryY(3) + 5;
  MouseMoved = 1;
  MouseClicked = 1;
  EXPECT_TRUE(m->MouseHit());
  EXPECT_EQ(m->selected, 3);
  PcInput_BuildPadWord();
  EXPECT_TRUE(PcInput_PadWords[0] & 0x0040);
  // A still mouse over another row does not move the highlight.
  MouseMoved = MouseClicked = 0;
  MouseButton = 0;
  MouseY = m->EntryY(1) + 5;
  EXPECT_TRUE(m->MouseHit());
  EXPECT_EQ(m->selected, 3);
  MouseX = 100;  // left of the rows
  EXPECT_FALSE(m->MouseHit());
  delete m;
}

TEST_F(InGameMenuTest, TooManyEntriesAndUnknownTextsAreReported) {
  CInGameMenu* m = new CInGameMenu(256, 0, 0, 335, 256, 22);
  for (int i = 0; i < 16; i++) m->AddEntry("x");
  EXPECT_EQ(m->count, 15);
  EXPECT_TRUE(Logged("Too many entries added to menu"));
  EXPECT_EQ(m->FindEntry("nothing"), 0);
  EXPECT_TRUE(Logged("Entry not found"));
  m->entries[3].text = "Watch Replay";
  EXPECT_EQ(m->FindEntry("watch replay"), 3);
  delete m;
}

TEST_F(InGameMenuTest, TheLevelsMenusAreBuiltAsTheScreensExpect) {
  GGameType = 7;
  GSoundVolume = 12;
  GMusicVolume = 6;
  Front_InitMenus();
  ASSERT_NE(EndMenu, nullptr);
  EXPECT_FALSE(EndMenu->IsShown("Watch replay"));
  EXPECT_TRUE(EndMenu->IsSelected("Retry"));
  EXPECT_TRUE(TimeMenu->IsSelected("Two Minutes"));
  EXPECT_EQ(YesNoMenu->entries[0].highlightScale, 400);
  EXPECT_EQ(YesNoMenu->y, 0);  // each screen places it
  EXPECT_EQ(ReplayMenu->y, (240 - 2 * 22) / 2);
  EXPECT_STREQ(SoundMenu->entries[0].text, "SFX level: 10");
  EXPECT_STREQ(SoundMenu->entries[1].text, "Music level: 10");
  EXPECT_EQ(SoundMenu->entries[1].enabled, 0);  // HORSE: no music controls
  EXPECT_EQ(SoundMenu->entries[2].enabled, 0);
  Front_DeleteMenus();
  EXPECT_EQ(SoundMenu, nullptr);
  GGameType = 2;
  Front_InitMenus();
  EXPECT_EQ(SoundMenu->entries[1].enabled, 1);
}

TEST_F(InGameMenuTest, SoundLevelsMapTheEndsOfEachScale) {
  for (int top : {12, 6}) {
    EXPECT_EQ(SoundLevel_Shown(0, top), 0);
    EXPECT_EQ(SoundLevel_Shown(top, top), 10);
    EXPECT_EQ(SoundLevel_Stored(0, top), 0);
    EXPECT_EQ(SoundLevel_Stored(10, top), top);
    for (int shown = 0; shown <= 10; shown++) {
      int stored = SoundLevel_Stored(shown, top);
      EXPECT_GE(stored, 0);
      EXPECT_LE(stored, top);
    }
  }
}

}  // namespace
