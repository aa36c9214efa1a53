// The options screen: its main menu, the state machine over the sub-windows, the toggles it
// stores on leaving.
#include <cstring>

#include "frontend/options.h"
#include "frontend/playerui.h"
#include "core/music.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "render/services.h"
#include "tests/frontend/frontfixture.h"

namespace {

// Runs the options screen one frame at a time: a press is planted, HandleInput acts on it, and
// while that returns 0 Update and Draw follow. A change of window goes through requested, which
// Update turns into the current state, so tests either call Update before the first press or set
// requested themselves. A result of 1 or 2 leaves the screen, and what should open next is left in
// global flags that SetUp clears.
class OptionsTest : public qvfront::FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    Career_Reset();
    OptionsWantControls = OptionsWantVideo = 0;
    ShellCreditsKind = 0;
    screen = new COptionsScreen();
  }
  void TearDown() override {
    delete screen;
    // The display buffers sit in the pool, so they must be freed before the base fixture's
    // teardown.
    Db_FreeBuffers();
    FrontTest::TearDown();
  }
  // One frame as the loop runs it: the input, then (while it stays) the update and the draw.
  int Frame() {
    const int r = screen->HandleInput();
    if (r != 0) return r;
    screen->Update();
    screen->Draw(0, 0);
    return 0;
  }
  // Runs a whole frame, so when this returns 0 the Update has already made the chosen window
  // current.
  int Accept() {
    Press(0, PAD_CROSS);
    return Frame();
  }
  COptionsScreen* screen = nullptr;
};

TEST_F(OptionsTest, TheHighlightPassesOverTheItemsThatLeadNowhere) {
  screen->Update();
  EXPECT_EQ(screen->mainMenu->GetHighlightedId(), 3);
  // The selectable ids are 3, 6, 7 and 18. The fourth press wraps from 18 to 3, and the fifth
  // leaves 6 highlighted for the upward press below.
  const int expected[] = {6, 7, 18, 3, 6};
  for (int id : expected) {
    Press(0, PAD_DOWN);
    Frame();
    EXPECT_EQ(screen->mainMenu->GetHighlightedId(), id);
  }
  Press(1, PAD_UP);
  Frame();
  EXPECT_EQ(screen->mainMenu->GetHighlightedId(), 3);
}

TEST_F(OptionsTest, BackLeavesWithAcceptAndTriangleWithBack) {
  screen->Update();
  Press(1, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 2);
  screen->mainMenu->Highlight(18);
  EXPECT_EQ(Accept(), 1);
  // Leaving through Back must not ask the shell for another screen.
  EXPECT_EQ(OptionsWantControls, 0);
  EXPECT_EQ(OptionsWantVideo, 0);
}

TEST_F(OptionsTest, TogglesAreLoadedAndStored) {
  // One option on and one off shows both mappings: 1 loads as state 1, 0 as state 2.
  GTrickTipsOn = 1;
  GPanelDisplayOn = 0;
  screen->LoadOptions();
  EXPECT_EQ(screen->FindMainItem(6)->state, 1);
  EXPECT_EQ(screen->FindMainItem(7)->state, 2);
  screen->FindMainItem(6)->state = 2;
  screen->FindMainItem(7)->state = 1;
  // Storing writes the live globals and the career's copies alike, so the two cannot drift apart.
  screen->StoreOptions();
  EXPECT_EQ(GTrickTipsOn, 0);
  EXPECT_EQ(GPanelDisplayOn, 1);
  EXPECT_EQ(GCareer.trickTipsOn, 0);
  EXPECT_EQ(GCareer.panelDisplayOn, 1);
}

TEST_F(OptionsTest, SoundLevelsOpenOneFrameLateAndCloseBackToTheMainMenu) {
  screen->Update();
  screen->mainMenu->Highlight(3);
  EXPECT_EQ(Accept(), 0);
  ASSERT_NE(screen->sound, nullptr);
  EXPECT_EQ(screen->state, OPTIONS_SOUND);  // made current by the update of that frame
  // Back highlighted shows the back and accept prompts.
  screen->sound->menu->Highlight(-1);
  Frame();
  // The screen is 240 units high, so a prompt aimed at 220 is visible and one aimed at 260 is sent
  // below the edge.
  EXPECT_EQ(screen->prompts[0]->targetY, 220);  // back
  EXPECT_EQ(screen->prompts[3]->targetY, 220);  // accept
  EXPECT_EQ(screen->prompts[2]->targetY, 260);  // selecta
  // The sub-window takes the triangle, so the frame returns 0 and not 2: only the window closes,
  // and the options screen stays.
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(screen->sound, nullptr);
  EXPECT_EQ(screen->requested, OPTIONS_MAIN);
  EXPECT_EQ(screen->state, OPTIONS_MAIN);
}

TEST_F(OptionsTest, EveryStateOpensItsWindowAndGoesBack) {
  // The state to start from, the item to accept and the state expected one frame later. The career
  // file case must stay last, because the checks after the loop back out of the window it opens.
  struct Case {
    int from, id, state;
  } cases[] = {
      {OPTIONS_MAIN, 4, OPTIONS_MOVIES},        {OPTIONS_MOVIES, 8, OPTIONS_MOVIE_LIST},
      {OPTIONS_MAIN, 12, OPTIONS_HIGH_SCORES},  {OPTIONS_MAIN, 13, OPTIONS_GAPS},
      {OPTIONS_MAIN, 17, OPTIONS_CHEATS},       {OPTIONS_MAIN, 5, OPTIONS_MEMORY_CARD},
      {OPTIONS_MEMORY_CARD, 14, OPTIONS_CAREER_FILE},
  };
  for (const Case& c : cases) {
    // Setting requested directly returns to the starting menu without walking back out of the
    // window the previous case opened.
    screen->requested = c.from;
    screen->Update();
    CMenu* menu = c.from == OPTIONS_MAIN     ? screen->mainMenu
                  : c.from == OPTIONS_MOVIES ? screen->moviesMenu
                                             : screen->cardMenu;
    // The menu items that lead nowhere are still handled when highlighted.
    for (int i = 0; i < MENU_SLOTS && menu->items[i]; i++)
      if (menu->items[i]->id == c.id) menu->items[i]->selectable = 1;
    menu->Highlight(c.id);
    // Highlighting an unknown id keeps the old item, so without this check cross could accept the
    // wrong row.
    ASSERT_EQ(menu->GetHighlightedId(), c.id);
    EXPECT_EQ(Accept(), 0) << c.id;
    EXPECT_EQ(screen->state, c.state) << c.id;
  }
  EXPECT_NE(screen->careerFile, nullptr);
  // Backing out of the card screen closes the file window and goes back to the card menu.
  for (int frame = 0; frame < 200 && screen->careerFile; frame++) {
    // Closing may take several frames, so the press is repeated. The limit of 200 frames turns a
    // window that never closes into a failed check instead of an endless loop.
    Press(0, PAD_TRIANGLE);
    Frame();
  }
  EXPECT_EQ(screen->careerFile, nullptr);
  EXPECT_EQ(screen->state, OPTIONS_MEMORY_CARD);
  Press(0, PAD_TRIANGLE);
  Frame();
  EXPECT_EQ(screen->state, OPTIONS_MAIN);
  // The cheat list is shown only in its own state.
  EXPECT_EQ(screen->cheats->hidden, 1);
}

TEST_F(OptionsTest, CreditsAndTheShellScreensAreAskedForThroughFlags) {
  screen->requested = OPTIONS_MOVIES;
  screen->Update();
  screen->moviesMenu->Highlight(10);
  EXPECT_EQ(Accept(), 1);
  EXPECT_EQ(ShellCreditsKind, 2);
  // The accepted screen is used again, so it is first put back on its main menu.
  screen->requested = OPTIONS_MAIN;
  screen->Update();
  screen->FindMainItem(2)->selectable = 1;  // "Display Controls"
  screen->mainMenu->Highlight(2);
  EXPECT_EQ(Accept(), 1);
  EXPECT_EQ(OptionsWantVideo, 1);
}

TEST_F(OptionsTest, AnUnknownStateIsLoggedAndHidesThePrompts) {
  screen->requested = 99;
  screen->Update();
  for (CButtonPrompt* p : screen->prompts) EXPECT_EQ(p->hidden, 1);
  EXPECT_EQ(screen->HandleInput(), 0);
}

TEST_F(OptionsTest, ASoftResetLeavesTheLoopWithZeroAndStillStoresTheOptions) {
  // Options_Run is not given this screen, so the fixture's own goes first. The null pointer makes
  // the delete in TearDown do nothing.
  delete screen;
  screen = nullptr;
  GTrickTipsOn = 1;
  // The global and the career's copy start out different, so finding both at 1 proves the store
  // ran.
  GCareer.trickTipsOn = 0;
  SoftResetFlag = 1;
  // A result the test does not expect, so the 0 below must have been written by the run.
  int result = -5;
  Options_Run(0, &result);
  Front_ClearSoftReset();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GTrickTipsOn, 1);
  EXPECT_EQ(GCareer.trickTipsOn, 1);
  EXPECT_EQ(GInOptionsScreen, 0);
}

}  // namespace
