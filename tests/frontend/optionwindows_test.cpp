// The options sub-windows: level choice, gap checklist, high scores, movie list, sound levels,
// cheat list and player controls.
#include <cstring>
#include <string>
#include <vector>

#include "core/music.h"
#include "frontend/gamefmv.h"
#include "frontend/optionwindows.h"
#include "frontend/playerui.h"
#include "modes/career.h"
#include "parkeditor/editorglobal.h"
#include "render/services.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Tests each options sub-window by itself: a test sets globals and pad presses, builds the window,
// calls its HandleInput, Update or Draw, and reads back items or globals. Which call takes a press
// depends on the window: sound levels step in Update, the cheat weight and the high score level in
// Draw, the button layout in HandleInput. The gap lookups are function pointers that tests
// replace, so the fixture saves them at construction and puts them back in TearDown. Windows are
// deleted within the test, before the pool goes.
class OptionWindowsTest : public FrontTest {
 protected:
  void SetUp() override {
    // Read before the base setup and the assignment below, so that TearDown restores the level
    // from before the test.
    savedLevel = GLevel;
    FrontTest::SetUp();
    Career_Reset();
    GLevel = 0;
    ParkIsEmpty = 0;
  }
  void TearDown() override {
    // The pointer leads into Table's storage, which the next assignment to Table may move or free.
    GGapTable = nullptr;
    Options_GapInLevel = SavedInLevel;
    Options_GotGap = SavedGot;
    GLevel = savedLevel;  // the display buffers are sized by the level
    Db_FreeBuffers();     // they sit in the pool, which goes next
    FrontTest::TearDown();
  }
  int savedLevel = 0;
  // These initialisers run when the fixture is built, before any test body can replace the
  // lookups.
  bool (*SavedInLevel)(int) = Options_GapInLevel;
  bool (*SavedGot)(int) = Options_GotGap;
};

TEST_F(OptionWindowsTest, LevelChoiceWrapsOverTheShownRowsAndSkipsTheParkWhereItMust) {
  // Two levels are shown, 0 and 1, with the park as 1. With both open, a step either way from 0
  // gives 1; with the park skipped, the same step comes round to 0 again.
  struct Case {
    int level, direction;
    bool gaps;
    uint8_t parkEmpty;
    int expected;
  } cases[] = {
      {0, 1, false, 0, 1}, {1, 1, false, 0, 0}, {0, -1, false, 0, 1},  // both rows
      {0, 1, false, 1, 0}, {0, -1, false, 1, 0},                       // an empty park is skipped
      {0, 1, true, 0, 0},  {0, -1, true, 0, 0},  {1, 1, true, 0, 0},   // never the park's gaps
  };
  for (const Case& c : cases) {
    ParkIsEmpty = c.parkEmpty;
    EXPECT_EQ(Options_StepLevel(c.level, c.direction, c.gaps), c.expected)
        << c.level << " " << c.direction << " " << c.gaps << " " << int(c.parkEmpty);
  }
}

// Every bracket is removed wherever it stands, with or without a partner: "]gap[" becomes "gap".
TEST(GapNames, BracketsAreStripped) {
  char name[32] = "[Big] ramp ]gap[";
  Gap_StripBrackets(name);
  EXPECT_STREQ(name, "Big ramp gap");
}

// The gap table of the checks: flags non-zero on every record, -1 ends it.
SGapRecord Gap(int16_t id, int16_t points, const char* name) {
  SGapRecord r{};
  // Id -2 marks a heading and gets 128. Other records get 1, the end record included.
  r.flags = id == -2 ? 128 : 1;
  r.id = id;
  r.points = points;
  // snprintf cuts a name that is too long for the record and still terminates it.
  snprintf(r.name, sizeof(r.name), "%s", name);
  return r;
}

// These are at file scope because the lookups are plain function pointers, which cannot capture a
// test's local variables.
std::vector<SGapRecord> Table;
std::vector<bool> InLevel, Got;
bool TestInLevel(int g) { return g >= 0 && g < int(InLevel.size()) && InLevel[g]; }
bool TestGot(int g) { return g >= 0 && g < int(Got.size()) && Got[g]; }

TEST_F(OptionWindowsTest, GapChecklistSortsEachHeadingsGapsByPointsAndCountsTheFoundOnes) {
  Table = {Gap(-2, 0, "AIR GAPS"),   Gap(10, 500, "[Big] air"), Gap(11, 100, "Hop A"),   Gap(12, 100, "Hop B"),
           Gap(13, 50, "Other level"), Gap(-2, 0, "EMPTY"),     Gap(-2, 0, "GRIND GAPS"), Gap(20, 300, "Rail"),
           Gap(-2, 0, "FOREIGN"),    Gap(30, 10, "Not here"),  Gap(-1, 0, "")};
  // Both lists run parallel to Table by row, not by gap id. Rows 1, 2, 3 and 7 are in the level
  // and rows 2 and 7 are found, which gives the "2 of 4 gaps" below.
  InLevel = {false, true, true, true, false, false, false, true, false, false, false};
  Got = {false, false, true, false, false, false, false, true, false, false, false};
  GGapTable = Table.data();
  Options_GapInLevel = TestInLevel;
  Options_GotGap = TestGot;
  GLevel = 0;
  auto* w = new CGapChecklist(font);
  w->Update();
  ASSERT_NE(w->menu, nullptr);
  // Headings shown: AIR GAPS and GRIND GAPS; EMPTY (followed by a heading) and FOREIGN (by a
  // gap of another level) are not.
  std::vector<std::string> names;
  std::vector<int> ids;
  for (int i = 0; i < w->itemCount; i++) {
    names.push_back(static_cast<CTextItem*>(w->items[i])->Text());
    ids.push_back(w->items[i]->id);
  }
  // Points rise within each heading: 100, 100, 500. Hop A and Hop B tie and stay in table order.
  EXPECT_EQ(names, (std::vector<std::string>{"AIR GAPS", "Hop A", "Hop B", "Big air", "GRIND GAPS", "Rail"}));
  // A gap's item carries its points as its id, not the id from the table, while a heading keeps
  // -2.
  EXPECT_EQ(ids, (std::vector<int>{-2, 100, 100, 500, -2, 300}));
  auto* hopA = static_cast<CColumnItem*>(w->items[1]);
  auto* hopB = static_cast<CColumnItem*>(w->items[2]);
  auto* big = static_cast<CColumnItem*>(w->items[3]);
  EXPECT_STREQ(hopA->columns[1].text, "100");
  // The items point at property sets held inside the window, so those pointers are good only while
  // the window lives.
  EXPECT_EQ(hopA->properties, &w->gapProperties);
  EXPECT_STREQ(hopB->columns[1].text, "?");
  EXPECT_EQ(hopB->properties, &w->missingProperties);
  EXPECT_EQ(big->columns[1].x, 360);
  EXPECT_STREQ(w->countText->Text(), "2 of 4 gaps");
  EXPECT_EQ(GLevel, 0);
  EXPECT_EQ(w->shownLevel, 0);
  // R2 forces a rebuild with the same result.
  Press(0, PAD_R2);
  w->Draw(0, 0);
  // Draw only marks the list as out of date, with -1 standing for no level shown, and the next
  // Update rebuilds it. Item pointers taken before that rebuild, such as hopA, must not be used
  // afterwards.
  EXPECT_EQ(w->shownLevel, -1);
  w->Update();
  EXPECT_EQ(w->itemCount, 6);
  delete w;
}

TEST_F(OptionWindowsTest, GapChecklistWithNothingFoundShowsEveryGapMissing) {
  // There is no heading record here, so this also shows that gaps without one are listed, still
  // sorted by points with 20 before 200.
  Table = {Gap(10, 200, "[Kink] jump"), Gap(11, 20, "Ledge"), Gap(-1, 0, "")};
  InLevel = {true, true, false};
  Got = {false, false, false};
  GGapTable = Table.data();
  Options_GapInLevel = TestInLevel;
  Options_GotGap = TestGot;
  auto* w = new CGapChecklist(font);
  w->Update();
  ASSERT_EQ(w->itemCount, 2);
  EXPECT_STREQ(static_cast<CTextItem*>(w->items[0])->Text(), "Ledge");
  EXPECT_STREQ(static_cast<CTextItem*>(w->items[1])->Text(), "Kink jump");
  for (int i = 0; i < 2; i++) {
    auto* item = static_cast<CColumnItem*>(w->items[i]);
    EXPECT_STREQ(item->columns[1].text, "?");
    EXPECT_EQ(item->properties, &w->missingProperties);
  }
  EXPECT_STREQ(w->countText->Text(), "0 of 2 gaps");
  delete w;
}

TEST_F(OptionWindowsTest, GapChecklistWithoutATableIsEmpty) {
  GGapTable = nullptr;
  auto* w = new CGapChecklist(font);
  w->Update();
  EXPECT_EQ(w->itemCount, 0);
  // A null table counts as one without gaps, and the count line is still made.
  EXPECT_STREQ(w->countText->Text(), "0 of 0 gaps");
  delete w;
}

TEST_F(OptionWindowsTest, HighScoresShowTheLevelsTableAndNeverAnEmptyParksTable) {
  // Each level has eight entries: 0 to 7 belong to level 0 and 8 to 15 to level 1. The scores name
  // their entry, so 1007 is the last row of level 0 and 1008 the first row of level 1.
  for (int i = 0; i < 16; i++) {
    SHighScore& e = GCareer.highScores[i];
    memcpy(e.initials, i < 8 ? "ABC" : "XYZ", 3);
    e.skater = 0;
    e.score = 1000 + i;
  }
  ParkIsEmpty = 1;
  auto* w = new CHighScoreWindow(font);
  EXPECT_EQ(w->wantedLevel, 0);
  w->Update();
  EXPECT_STREQ(w->rows[0][0]->Text(), "ABC");
  EXPECT_STREQ(w->rows[7][2]->Text(), "1007");
  EXPECT_LT(w->rows[1][0]->GetX(), 0);  // odd rows come in from the left, even from the right
  EXPECT_GT(w->rows[0][0]->GetX(), 96);
  EXPECT_EQ(w->rows[0][0]->targetX, 96);
  Press(0, PAD_RIGHT);
  w->Draw(0, 0);
  // With the park empty the step from 0 ends on 0 again, so the wanted level does not change.
  EXPECT_EQ(w->wantedLevel, 0);
  ParkIsEmpty = 0;
  Press(1, PAD_LEFT);
  w->Draw(0, 0);
  // Left from 0 wraps to 1. Draw only records the wanted level; the rows take their new text in
  // the Update that follows.
  EXPECT_EQ(w->wantedLevel, 1);
  w->Update();
  EXPECT_STREQ(w->rows[0][0]->Text(), "XYZ");
  EXPECT_STREQ(w->rows[0][2]->Text(), "1008");
  delete w;
  // Only tables 0 and 1 exist, so an index past them gives null.
  EXPECT_EQ(Options_HighScoreTable(2), nullptr);
}

TEST(MovieUnlock, KindsDecideWhatIsOpen) {
  EXPECT_TRUE(CMovieMenu::IsUnlocked(FMV_ALWAYS, -1));
  EXPECT_FALSE(CMovieMenu::IsUnlocked(FMV_UNLISTED, -4));
  EXPECT_FALSE(CMovieMenu::IsUnlocked(FMV_SECRET, -5));
  // Kind 7 stays locked with the same id that FMV_ALWAYS opens, so it is the kind that decides
  // here.
  EXPECT_FALSE(CMovieMenu::IsUnlocked(7, -1));
  // A skater's movie stays locked even with a gold medal.
  const int32_t savedMovie = GSkaterProfiles[0].movie;
  GSkaterProfiles[0].movie = -9;
  SCharacterProgress* p = Career_GetProgress(0);
  const uint16_t savedGoals = p->goals[0];
  p->goals[0] |= CAREER_GOLD;
  EXPECT_FALSE(CMovieMenu::IsUnlocked(FMV_SKATER, -9));
  EXPECT_FALSE(CMovieMenu::IsUnlocked(FMV_SKATER, -12345));
  GSkaterProfiles[0].movie = savedMovie;
  p->goals[0] = savedGoals;
}

TEST_F(OptionWindowsTest, MovieListHoldsTheListedRowsUnderTheirRowNumbersThenBack) {
  auto* m = new CMovieMenu(font, nullptr, nullptr);
  std::vector<int> expected;
  // A movie's id is the complement of its row: row 0 gives -1, row 3 gives -4. These are always
  // negative, which leaves 0 free for Back, and an unlisted row still uses up its number.
  for (int k = 0; k < GAMEFMV_ROWS; k++)
    if (Gamefmv_IsListed(k)) expected.push_back(~k);
  expected.push_back(0);
  std::vector<int> ids;
  for (int i = 0; i < m->itemCount; i++) ids.push_back(m->items[i]->id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(m->items[m->itemCount - 1]->selectable, 1);
  m->menu->Highlight(0);
  Press(1, PAD_CROSS);
  EXPECT_EQ(m->HandleInput(), 1);
  EXPECT_FALSE(Pressed(1, PAD_CROSS));
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(m->HandleInput(), 2);
  // The call before used up the triangle, so with nothing pressed the result is 0.
  EXPECT_EQ(m->HandleInput(), 0);
  delete m;
}

TEST_F(OptionWindowsTest, SoundLevelsStopAtTheEndsAndFollowTheHighlight) {
  GSoundVolume = 11;
  GMusicVolume = 11;
  auto* s = new CSoundLevels(font, nullptr, nullptr);
  s->menu->Highlight(0);
  // From 11 one step reaches the top value of 12. Both pads press at once, and a single Update
  // must clear both presses.
  Press(0, PAD_RIGHT);
  Press(1, PAD_RIGHT);
  s->Update();
  EXPECT_EQ(GSoundVolume, 12);
  EXPECT_FALSE(Pressed(0, PAD_RIGHT));
  EXPECT_FALSE(Pressed(1, PAD_RIGHT));
  // Each volume step is worth 1365, so 12 steps give 16380, just under 0x4000.
  EXPECT_EQ(GSoundLevel, 12 * 1365);
  // The target follows the highlighted row at each Update: 0x4000 on the sound row, 0 on the music
  // row.
  EXPECT_EQ(ShellMusicTarget, 0x4000);
  s->menu->Highlight(1);
  Press(0, PAD_RIGHT);
  s->Update();
  // The first press already reached 12, so this one checks that the volume goes no higher.
  Press(0, PAD_RIGHT);
  s->Update();
  EXPECT_EQ(GMusicVolume, 12);
  EXPECT_EQ(GMusicLevel, 252);
  EXPECT_EQ(s->musicBar->value, 12);
  EXPECT_EQ(ShellMusicTarget, 0);
  EXPECT_EQ(ShellMusicVolume, 0);
  GSoundVolume = 0;
  s->menu->Highlight(0);
  Press(0, PAD_LEFT);
  s->Update();
  EXPECT_EQ(GSoundVolume, 0);
  EXPECT_EQ(ShellMusicTarget, 0x4000);
  // Cross on a level stays; cross on Back is done; triangle is back.
  Press(0, PAD_CROSS);
  EXPECT_EQ(s->HandleInput(), 0);
  s->menu->Highlight(-1);
  EXPECT_TRUE(s->IsBackHighlighted());
  Press(1, PAD_CROSS);
  EXPECT_EQ(s->HandleInput(), 1);
  Press(1, PAD_TRIANGLE);
  EXPECT_EQ(s->HandleInput(), 2);
  delete s;
  EXPECT_EQ(ShellMusicTarget, 0x4000);
}

TEST_F(OptionWindowsTest, CheatListHidesLockedCheatsAndKeepsTheWeightInRange) {
  GCareer.cheats[3].unlocked = 1;
  GCareer.cheats[8].unlocked = 1;
  // Cheat 8 holds a number, its weight, where cheat 3 is simply on or off.
  Career_SetCheat(8, 100, 0);
  auto* c = new CCheatMenu(font, nullptr, nullptr);
  ASSERT_EQ(c->itemCount, 18);
  EXPECT_STREQ(static_cast<CTextItem*>(c->items[4])->Text(), "???");
  EXPECT_EQ(c->items[4]->selectable, 0);
  EXPECT_EQ(c->items[3]->selectable, 1);
  // Back is the last item, after the cheat rows, and its id of -1 cannot match a cheat number.
  EXPECT_EQ(c->items[17]->id, -1);
  // The highlight passes over the locked rows.
  EXPECT_EQ(c->menu->GetHighlightedId(), 3);
  c->LoadStates();
  EXPECT_EQ(c->items[8]->state, 100);
  c->menu->Highlight(8);
  EXPECT_TRUE(c->IsAdjustable());
  // The presses carry the weight from 100 to its upper limit of 150, and the left presses below
  // bring it down to the lower limit of 50.
  for (int i = 0; i < 8; i++) {
    Press(0, PAD_RIGHT);
    c->Draw(0, 0);
  }
  EXPECT_EQ(c->items[8]->state, 150);
  for (int i = 0; i < 12; i++) {
    Press(1, PAD_LEFT);
    c->Draw(0, 0);
  }
  EXPECT_EQ(c->items[8]->state, 50);
  EXPECT_STREQ(static_cast<CTextItem*>(c->items[8])->Text(), "Weight: 50");
  // Item states are a working copy until ApplyStates passes them to the career. For cheat 3 state
  // 1 is on and 2 is off; for cheat 8 the state is the weight itself.
  c->items[3]->state = 1;
  c->ApplyStates();
  EXPECT_EQ(Career_IsCheatOn(8), 50);
  EXPECT_NE(Career_IsCheatOn(3), 0);
  c->items[3]->state = 2;
  c->ApplyStates();
  EXPECT_EQ(Career_IsCheatOn(3), 0);
  // Cross off Back is refused; on Back it is done.
  Press(0, PAD_CROSS);
  EXPECT_EQ(c->HandleInput(), 0);
  c->menu->Highlight(-1);
  Press(0, PAD_CROSS);
  EXPECT_EQ(c->HandleInput(), 1);
  delete c;
}

TEST(PlayerControlsFormat, NamesAndRefusals) {
  char text[32] = "keep";
  EXPECT_TRUE(PlayerControls_FormatButton(text, sizeof(text), 2, 3));
  EXPECT_STREQ(text, "R1: Switch");
  strcpy(text, "keep");
  // There are four buttons, so index 4 is one past the last, and -1 is no action. A refusal leaves
  // the caller's text untouched.
  EXPECT_FALSE(PlayerControls_FormatButton(text, sizeof(text), 4, 0));
  EXPECT_FALSE(PlayerControls_FormatButton(text, sizeof(text), 0, -1));
  EXPECT_STREQ(text, "keep");
  EXPECT_FALSE(PlayerControls_FormatButton(nullptr, 0, 0, 0));
}

TEST_F(OptionWindowsTest, PlayerControlsKeepFourDifferentActionsAndStoreThemBack) {
  // The position is the button and the value is its action. Each action appears once, and the
  // screen must keep it so.
  int32_t layout[4] = {0, 1, 2, 3};  // L1, L2, R1, R2
  memcpy(GPlayerButtonLayout[0], layout, sizeof(layout));
  GPlayerAutoKick[0] = 1;
  GPlayerVibration[0] = 0;
  auto* pc = new CPlayerControls(font, 0, nullptr, nullptr);
  // As on the main options menu, on loads as state 1 and off as state 2.
  EXPECT_EQ(pc->autoKick->state, 1);
  EXPECT_EQ(pc->vibration->state, 2);
  pc->menu->Highlight(0);  // L1
  ASSERT_EQ(pc->menu->GetHighlightedId(), 0);
  // L1 to R1's action, twice right: 0 -> 2.
  Press(0, PAD_RIGHT);
  EXPECT_EQ(pc->HandleInput(), 0);
  // Cleared by hand so that one press gives one step, whether or not HandleInput used it up.
  Pads[0].buttons[PAD_RIGHT].pressed = 0;
  Press(0, PAD_RIGHT);
  pc->HandleInput();
  Pads[0].buttons[PAD_RIGHT].pressed = 0;
  Press(0, PAD_DOWN);
  pc->HandleInput();
  Pads[0].buttons[PAD_DOWN].pressed = 0;
  int values[4];
  // The states are gathered by item id, which is the button's index in the layout.
  for (CMenuItem* item : pc->shoulder) values[item->id] = item->state;
  // L1 stepped 0, 1, 2 and now clashes with R1, which gives way: from 2 it tries 3, which R2
  // holds, then wraps to 0, which L1 left free.
  EXPECT_EQ(values[0], 2);  // L1 kept
  EXPECT_EQ(values[2], 0);  // R1 moved on past R2's action to the free one
  // L1 passed through 1 on its way, yet L2 still has it. Clashes are therefore not settled at each
  // step, only once the choice is made.
  EXPECT_EQ(values[1], 1);  // L2
  EXPECT_EQ(values[3], 3);  // R2
  pc->Draw(0, 0);
  EXPECT_STREQ(static_cast<CTextItem*>(pc->shoulder[0])->Text(), "L1: Spin right");
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(pc->HandleInput(), 2);
  delete pc;
  // Checked after the triangle and the delete: backing out keeps the edited layout instead of
  // dropping it.
  EXPECT_EQ(GPlayerButtonLayout[0][0], 2);
  EXPECT_EQ(GPlayerButtonLayout[0][2], 0);
  EXPECT_EQ(GPlayerButtonLayout[0][3], 3);
  EXPECT_EQ(GPlayerAutoKick[0], 1);
  EXPECT_EQ(GPlayerVibration[0], 0);
}

TEST_F(OptionWindowsTest, PlayerTwoControlsLeaveWhenTheSecondPadIsGone) {
  // Kind 0 means that no pad is connected, and the window asks to go back without any press.
  Pads[1].kind = 0;
  auto* pc = new CPlayerControls(font, 1, nullptr, nullptr);
  EXPECT_EQ(pc->HandleInput(), 2);
  // The same window stays open once a pad is there, so the check is made on each call and not just
  // at construction.
  Pads[1].kind = 0x73;
  EXPECT_EQ(pc->HandleInput(), 0);
  pc->Draw(0, 0);
  EXPECT_EQ(pc->vibration->selectable, 1);
  delete pc;
}

}  // namespace
