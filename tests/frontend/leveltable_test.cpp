// The level table: the rows the front end launches, the custom park's name buffer, and the
// readers' rules for checklist texts and the globe's crosshair.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/leveltable.h"

namespace {

// Row 0 is checked figure by figure, then its goals in one loop because they all hold the same
// values. The globe angle here is 0 although the row has a marker, while the custom park row has
// angle 2708 and no marker, so the angle cannot tell whether a crosshair is drawn.
TEST(LevelTable, ThePlayableLevelIsAContestWithItsFilesFiguresAndGoals) {
  const SLevelInfo& r = GLevelTable[0];
  EXPECT_STREQ(r.name, "Marseille");
  EXPECT_STREQ(r.location, "France");
  EXPECT_STREQ(r.shortName, "mar");
  EXPECT_STREQ(r.modelFile, "SkMar_T");
  EXPECT_EQ(r.competition, 1);
  EXPECT_EQ(r.judgePoints[0], 50000);
  EXPECT_EQ(r.judgePoints[2], 20000);
  EXPECT_EQ(r.medalPrizes[0], 3500);
  EXPECT_EQ(r.medalPrizes[1], 2500);
  EXPECT_EQ(r.medalPrizes[2], 1000);
  EXPECT_STREQ(r.previewPicture, "q9rend01.bmp");
  EXPECT_STREQ(r.levelPicture, "q9levl01.bmp");
  EXPECT_EQ(r.globeAngle, 0);
  EXPECT_EQ(r.globeMarker, -21);
  EXPECT_TRUE(r.HasGlobeMarker());
  EXPECT_EQ(r.crowd, 1);
  EXPECT_EQ(r.levelMovie, -20);
  EXPECT_EQ(r.extraPrimMemory[0], 0);
  EXPECT_EQ(r.extraPrimMemory[1], 0);
  EXPECT_EQ(r.heatIntroPoint[0], 4000);
  EXPECT_EQ(r.heatIntroPoint[1], -800);
  EXPECT_EQ(r.heatIntroAngles[1], 2048);
  // This range must stay clear of the park row's 2700 to 2799.
  EXPECT_EQ(r.gapRange[0], 3000);
  EXPECT_EQ(r.gapRange[1], 3299);
  for (const SLevelGoal& g : r.goals) {
    EXPECT_EQ(g.type, LEVEL_GOAL_SCORE);
    EXPECT_EQ(g.target, 10000000);
    EXPECT_EQ(g.prize, 1000);
    EXPECT_EQ(g.countedName, nullptr);
    // No checklist text of its own: the checklist shows the goal text.
    EXPECT_STREQ(g.ChecklistText(), "Temp Score");
  }
}

// The row is taken by non-const reference because the test writes a new park name into it and puts
// the old one back.
TEST(LevelTable, TheCustomParkRowHoldsTheParkNameBufferAndItsOwnGoals) {
  SLevelInfo& r = GLevelTable[LEVEL_CUSTOM_PARK];
  // The default text has 26 characters, and 7 spaces pad it to 33, the length that
  // LEVEL_PARK_NAME_CHARS must equal on the next line.
  EXPECT_EQ(std::string(r.name), "Custom park name goes here" + std::string(7, ' '));
  EXPECT_EQ(std::strlen(r.name), static_cast<size_t>(LEVEL_PARK_NAME_CHARS));
  // One byte more than the longest name, for the terminator.
  EXPECT_GE(sizeof(r.name), static_cast<size_t>(LEVEL_PARK_NAME_CHARS + 1));
  EXPECT_STREQ(r.location, " ");
  EXPECT_STREQ(r.shortName, "sked");
  EXPECT_STREQ(r.modelFile, "");  // the park is generated
  EXPECT_EQ(r.competition, 0);
  EXPECT_EQ(r.crowd, 0);
  EXPECT_FALSE(r.HasGlobeMarker());
  EXPECT_EQ(r.globeAngle, 2708);
  EXPECT_STREQ(r.previewPicture, "levna.bmp");
  EXPECT_STREQ(r.levelPicture, "q9levl10.bmp");
  EXPECT_EQ(r.gapRange[0], 2700);
  EXPECT_EQ(r.gapRange[1], 2799);
  // Goals 0 to 7 share one target and text; from index 8 on they ask for ten million.
  for (int i = 0; i < LEVEL_GOALS; i++) {
    EXPECT_EQ(r.goals[i].target, i < 8 ? 10000 : 10000000) << i;
    EXPECT_STREQ(r.goals[i].ChecklistText(), i < 8 ? "High Score A" : "Ten Million!") << i;
  }
  EXPECT_STREQ(r.resetTexts[0], "You got shafted");
  // The name is the one field that changes.
  char saved[sizeof(r.name)];
  // The whole buffer is saved, not just the string, because the table is global and later tests
  // expect the padded default name. A failed EXPECT does not leave the test, so the restore below
  // still runs.
  std::memcpy(saved, r.name, sizeof(saved));
  std::strcpy(r.name, "My First Park");
  EXPECT_STREQ(GLevelTable[1].name, "My First Park");
  std::memcpy(r.name, saved, sizeof(saved));
}

TEST(LevelTable, EveryRowHasTextsToPrintAndResetListsThatEnd) {
  // Indexed by row number, so a larger LEVEL_TABLE_ROWS needs a further entry here.
  const char* const expectedFirst[] = {"Oooooh...hole!", "You got shafted", ""};
  for (int row = 0; row < LEVEL_TABLE_ROWS; row++) {
    const SLevelInfo& r = GLevelTable[row];
    for (const char* s : {r.location, r.shortName, r.modelFile, r.previewPicture, r.levelPicture})
      EXPECT_NE(s, nullptr) << row;
    for (const SLevelGoal& g : r.goals) EXPECT_NE(g.ChecklistText(), nullptr) << row;
    // An ASSERT, since the count below reads through this pointer.
    ASSERT_NE(r.resetTexts, nullptr) << row;
    int n = 0;
    while (r.resetTexts[n] && n < 16) n++;
    // n counts the texts before the null entry that ends the list: five in rows 0 and 1, one in
    // row 2.
    EXPECT_EQ(n, row == 2 ? 1 : 5) << row;
    EXPECT_STREQ(r.resetTexts[0], expectedFirst[row]);
  }
  // The empty row: nothing to load, its movie field set, goals like the park's.
  EXPECT_STREQ(GLevelTable[2].name, "");
  EXPECT_EQ(GLevelTable[2].levelMovie, 1);
  EXPECT_STREQ(GLevelTable[2].goals[9].text, "Ten Million!");
}

// Valid indexes run from 0 to LEVEL_TABLE_ROWS - 1, and the result points into the table itself,
// not at a copy. The nearest values on either side give null, so a caller with an unchecked index
// must test the result.
TEST(LevelTable, RowsOutsideTheTableAreRefused) {
  EXPECT_EQ(LevelTable_Row(0), &GLevelTable[0]);
  EXPECT_EQ(LevelTable_Row(LEVEL_TABLE_ROWS - 1), &GLevelTable[LEVEL_TABLE_ROWS - 1]);
  EXPECT_EQ(LevelTable_Row(-1), nullptr);
  EXPECT_EQ(LevelTable_Row(LEVEL_TABLE_ROWS), nullptr);
}

TEST(LevelTable, AGoalWithItsOwnChecklistTextShowsIt) {
  // Filled by position, so a field added to or moved within SLevelGoal shifts these values.
  const SLevelGoal g = {LEVEL_GOAL_COLLECT, 5, "tapes", 500, "Collect 5 tapes", "5 tapes"};
  EXPECT_STREQ(g.ChecklistText(), "5 tapes");
}

}  // namespace
