// The trick database: names, costs and categories taken from the scripts, duplicates, the
// combination tables, a skater's default tricks and keys, and the player trick tables built
// from the trick choices.
#include <gtest/gtest.h>

#include <cstring>

#include "modes/career.h"
#include "skater/skatermanager.h"
#include "skater/trickdb.h"
#include "tests/skater/tricks_fixture.h"

using namespace trickstest;

namespace {

trickw::Script Named(const std::string& name) {
  trickw::Script s;
  s("name", {name})("end");
  return s;
}

// Tricks of every category, a lip trick, a manual, a special, one listed twice, one without a
// name and one missing from the all-tricks list.
trickw::File DbFile() {
  trickw::File f;
  trickw::Script heel, melon, axle, manual, noname;
  heel("name", {std::string("Heel")})("menuname", {std::string("{Heel Flip}")})("name", {std::string("Later")})("end");
  melon("name", {std::string("Melon")})("cost", {50})("cost", {60})("anim", {120})("anim", {121})("end");
  axle("menuname", {std::string("{FS Axle}")})("end");
  manual("name", {std::string("Manual")})("category", {0x1000})("end");
  noname("anim", {3})("end");
  f.scripts = {{"kick", Named("KICKFLIP")},  {"heel", heel},     {"melon", melon},
               {"axle", axle},               {"manual", manual}, {"special", Named("Special One")},
               {"dup", Named("Dup")},        {"noname", noname}, {"orphan", Named("Orphan")}};
  f.defaultScript = "kick";
  f.bail = {"kick"};
  f.all = {{{4, 10}, "kick", 20},      {{3, 10}, "heel", 20},      {{1, 9}, "melon", 20},
           {{2, 12}, "axle", 0x4000},  {{1, 2}, "manual", 0x2000}, {{1, 4, 10}, "special", 0x8000},
           {{2, 9}, "dup", 20},        {{3, 9}, "noname", 20},     {{3, 3, 9}, "dup", 0x8000}};
  f.tables["k"] = {{{4, 10}, "kick", 20},         {{3, 10}, "heel", 20},     {{1, 9}, "melon", 20},
                   {{2, 12}, "axle", 0x4000},     {{1, 2}, "manual", 0x2000}, {{1, 4, 10}, "special", 0x8000},
                   {{3, 3, 9}, "dup", 0x8000},    {{3, 9}, "noname", 20},     {{6, 10}, "orphan", 20}};
  for (std::string& r : f.keyRows) r = "k";
  return f;
}

class TrickDbTest : public TricksTest {
 protected:
  void SetUp() override {
    TricksTest::SetUp();
    ASSERT_TRUE(Install(DbFile()));
    db = new CTrickDb;
  }
  void TearDown() override {
    delete db;
    TricksTest::TearDown();
  }
  uint16_t Key(const char* script) { return static_cast<uint16_t>(labels.at(script)); }
  const STrick* T(const char* script) { return db->GetTrickByKey(Key(script)); }
  int Index(const char* script) { return db->GetTrickIndex(Key(script)); }
  std::vector<int> Words(const uint8_t* table) {
    std::vector<int> v;
    for (int i = 0; i < TRICKS_PLAYER_TABLE_WORDS; i++) {
      v.push_back(Tricks_ReadWord(table + 2 * i));
      if (v.back() == 0) break;
      const int n = v.back();
      for (int k = 0; k < n + 2; k++) v.push_back(Tricks_ReadWord(table + 2 * ++i));
    }
    return v;
  }
  CTrickDb* db = nullptr;
};

TEST_F(TrickDbTest, RecordsTakeNamesCostsAndCategoriesFromTheScripts) {
  EXPECT_EQ(db->mOwnsFile, 0);
  EXPECT_EQ(db->GetNumTricks(), 8);
  struct Case {
    const char* script;
    const char* name;
    int cost;
    int flags;
    int tableFlags;
  };
  const Case cases[] = {
      {"kick", "kickflip", 123, 0x400, 20},
      {"heel", "heel flip", 123, 0x400, 20},        // the menu name wins, lowered, braces gone
      {"melon", "melon", 60, 0x200, 20},            // the last cost
      {"axle", "axle", 123, 0x4000, 0x4000},        // a lip trick is no grind; "fs " dropped
      {"manual", "manual", 123, 0x3000, 0x2000},    // command 88 and the table's bit
      {"special", "special one", 123, 0x8400, 0x8000},
      {"dup", "dup", 123, 0x8200, 0x8014},          // listed again as special
      {"noname", "Unknown trick", 123, 0x200, 20},
  };
  for (const Case& c : cases) {
    const STrick* t = T(c.script);
    ASSERT_NE(t, nullptr) << c.script;
    EXPECT_STREQ(t->name, c.name) << c.script;
    EXPECT_EQ(t->cost, c.cost) << c.script;
    EXPECT_EQ(t->flags, c.flags) << c.script;
    EXPECT_EQ(t->tableFlags, c.tableFlags) << c.script;
  }
  // The texts are lowered in the loaded image itself.
  EXPECT_EQ(memcmp(At("kick") + 1, "kickflip", 9), 0);
  EXPECT_TRUE(Logged("Warning:  Cost listed 2 times for melon"));
  EXPECT_TRUE(Logged("Trick has been listed twice as both normal AND special"));
  EXPECT_EQ(T("orphan"), nullptr);
  EXPECT_EQ(db->GetTrickIndex(Key("orphan")), -1);
  EXPECT_TRUE(Logged("Trick not found"));
  EXPECT_EQ(db->GetTrick(8), nullptr);
  EXPECT_TRUE(Logged("Out of range index 8"));
}

TEST_F(TrickDbTest, NamesAreCleaned) {
  struct Case {
    const char* in;
    bool grind;
    const char* out;
  };
  const Case cases[] = {
      {"{fs 50-50}", true, "50-50"}, {"fs smith", true, "smith"},   {"{bs crooked}", true, "crooked"},
      {"a fs b", true, "a fs b"},    {"{fs 50-50}", false, "fs 50-50"}, {"x{y}z", false, "xyz"},
      {"fsx", true, "fsx"},          {"", true, ""},
  };
  for (const Case& c : cases) {
    char name[32];
    snprintf(name, sizeof name, "%s", c.in);
    CleanTrickName(name, c.grind);
    EXPECT_STREQ(name, c.out) << c.in;
  }
}

TEST_F(TrickDbTest, ComboTablesAnswerTheMenus) {
  EXPECT_EQ(db->GetNumCombos(), 30);
  EXPECT_EQ(db->GetComboButtonCount(4), 3);
  EXPECT_EQ(db->GetComboButton(4, 2), 12);
  EXPECT_EQ(db->GetComboButton(7, 0), 6);   // UR K
  EXPECT_EQ(db->GetComboButton(29, 1), 3);  // L L G
  EXPECT_EQ(db->GetComboButton(30, 0), 0);
  EXPECT_TRUE(Logged("Out of range button index"));
  EXPECT_EQ(db->GetComboButton(0, 2), 0);
  EXPECT_TRUE(Logged("Out of range press index"));
  const int rk[] = {4, 10}, uug[] = {1, 1, 9}, ldgr[] = {3, 2, 12}, urk[] = {1, 4, 10}, lrg[] = {3, 4, 9};
  EXPECT_EQ(db->FindCombo(2, rk), 8);
  EXPECT_EQ(db->FindCombo(3, uug), 26);
  EXPECT_EQ(db->FindCombo(3, ldgr), -1);
  EXPECT_EQ(db->FindSpecialCombo(3, ldgr), 11);
  EXPECT_EQ(db->FindSpecialCombo(3, urk), 12);
  EXPECT_EQ(db->FindSpecialCombo(3, lrg), 34);
  EXPECT_EQ(db->FindSpecialCombo(2, rk), -1);
  EXPECT_EQ(db->FindCombo(5, rk), -1);
  EXPECT_TRUE(Logged("Unlikely NumButtons (5) in trick table for skater"));
  EXPECT_EQ(db->FindCombo(2, nullptr), -1);
  EXPECT_TRUE(Logged("No pointer to buttons list"));
}

TEST_F(TrickDbTest, DefaultTricksAndKeysGoIntoTheProgressRecord) {
  SCharacterProgress* p = Career_GetProgress(2);
  memset(p->tricksOwned, 0, sizeof p->tricksOwned);
  memset(p->trickSlots, 7, sizeof p->trickSlots);
  memset(p->specialTricks, 7, sizeof p->specialTricks);
  memset(p->specialKeys, 255, sizeof p->specialKeys);
  db->SetDefaultTricks(2);
  for (const char* owned : {"kick", "heel", "melon", "axle", "manual", "special", "dup", "noname"})
    EXPECT_TRUE(p->tricksOwned[Index(owned) >> 5] & (1u << (Index(owned) & 31))) << owned;
  db->SetDefaultKeys(2);
  for (int slot = 0; slot < CAREER_TRICK_SLOTS; slot++) {
    const int expected = slot == 8    ? Index("kick")
                         : slot == 12 ? Index("heel")
                         : slot == 14 ? Index("melon")
                         : slot == 2  ? Index("axle")
                         : slot == 20 ? Index("noname")
                                      : 255;
    EXPECT_EQ(p->trickSlots[slot], expected) << slot;
  }
  EXPECT_EQ(p->specialTricks[0], Index("special"));
  EXPECT_EQ(p->specialKeys[0], 12);
  for (int i = 1; i < CAREER_SPECIAL_SLOTS; i++) EXPECT_EQ(p->specialTricks[i], 255);
  EXPECT_TRUE(Logged("Unrecognized special key combo for skater 2 dup"));
  EXPECT_TRUE(Logged("Trick exists in skater 2's tricks, but not in alltricks"));
}

TEST_F(TrickDbTest, PlayerTablesFollowTheCategoryOrder) {
  Set_Selected_Skater(0, 0);
  db->SetDefaultKeys(0);
  db->BuildPlayerTable(0, GPlayer1Tricks);
  const int manual = Key("manual"), special = Key("special"), axle = Key("axle");
  const std::vector<int> expected = {
      2, 1, 2, manual, 0x2000,                                // 0x1000: the fixed manual
      3, 1, 4, 10, special, -0x8000,                           // 0x2000: the special first,
      2, 1, 2, manual, 0x2000,                                //   then the fixed tricks again
      2, 2, 12, axle, 0x4000,                                 // 0x4000: the lip slot
      2, 4, 10, Key("kick"), 20,  2, 3, 10, Key("heel"), 20,  // 0x600: group 3 in row order
      2, 1, 9, Key("melon"), 20,  2, 3, 9, Key("noname"), 20,
      0};
  EXPECT_EQ(Words(GPlayer1Tricks), expected);

  // A diagonal slot (group 2) comes before the plain ones; a double press (group 1) before it.
  SCharacterProgress* p = Career_GetProgress(0);
  p->trickSlots[15] = static_cast<uint8_t>(Index("melon"));  // UR G
  p->trickSlots[23] = static_cast<uint8_t>(Index("kick"));   // R R K
  p->specialTricks[0] = 255;
  db->BuildPlayerTable(0, GPlayer1Tricks);
  std::vector<int> w = Words(GPlayer1Tricks);
  ASSERT_GE(w.size(), 27u);
  EXPECT_EQ(std::vector<int>(w.begin() + 15, w.begin() + 27),
            (std::vector<int>{3, 4, 4, 10, Key("kick"), 20, 2, 6, 9, Key("melon"), 20, 2}));
  EXPECT_FALSE(Logged("Trick table is too big"));
}

TEST_F(TrickDbTest, LoadedCustomSkatersAndTheSecondPlayer) {
  uint8_t* p2 = GPlayer2Tricks;
  for (int i = 0; i < 8; i++) Tricks_WriteWord(p2 + 2 * i, 0x5555);
  // One player: player 2's room is left alone.
  GNumPlayers = 1;
  TrickDb_SetupPlayerTricks();
  EXPECT_EQ(Tricks_ReadWord(p2), 0x5555);
  // A loaded custom skater in slot 1 brings its own choices.
  GSkaterManager.mLoaded[1].loaded = 1;
  memset(GSkaterManager.mLoaded[1].tricks, 255, sizeof GSkaterManager.mLoaded[1].tricks);
  GSkaterManager.mLoaded[1].tricks[6] = static_cast<uint8_t>(Index("kick"));  // U K
  GNumPlayers = 2;
  TrickDb_SetupPlayerTricks();
  const int manual = Key("manual");
  EXPECT_EQ(Words(p2), (std::vector<int>{2, 1, 2, manual, 0x2000, 2, 1, 2, manual, 0x2000, 2, 1, 10, Key("kick"), 20, 0}));
  GSkaterManager.mLoaded[1].loaded = 0;
  // A special whose combo index is past the special rows is left out.
  SCharacterProgress* p = Career_GetProgress(Get_Selected_Skater(1));
  memset(p->trickSlots, 255, sizeof p->trickSlots);
  p->specialTricks[0] = static_cast<uint8_t>(Index("special"));
  p->specialKeys[0] = 40;
  db->BuildPlayerTable(1, p2);
  EXPECT_EQ(Words(p2), (std::vector<int>{2, 1, 2, manual, 0x2000, 2, 1, 2, manual, 0x2000, 0}));
  p->specialKeys[0] = 60;
  db->BuildPlayerTable(1, p2);
  EXPECT_TRUE(Logged("Unlikely key combo index"));
  db->BuildPlayerTable(1, nullptr);
  EXPECT_TRUE(Logged("No tricks table buffer"));
}

TEST_F(TrickDbTest, ATableTooBigForItsRoomIsCutShort) {
  // 120 fixed manuals of three presses: 6 words each, far past the 512 words.
  trickw::File f = DbFile();
  f.tables["k"].clear();
  for (int i = 0; i < 120; i++) f.tables["k"].push_back({{1 + i % 8, 2, 2}, "manual", 0x2000});
  delete db;
  db = nullptr;
  ASSERT_TRUE(Install(f));
  // The byte past the room is watched: the table and its end word stay inside.
  uint8_t* room = GPlayer1Tricks;
  const int16_t after = Tricks_ReadWord(room + 2 * TRICKS_PLAYER_TABLE_WORDS);
  db = new CTrickDb;
  Set_Selected_Skater(0, 0);
  db->SetDefaultKeys(0);
  db->BuildPlayerTable(0, room);
  EXPECT_TRUE(Logged("Trick table is too big (must be 512 shorts or less)"));
  EXPECT_EQ(Tricks_ReadWord(room + 2 * TRICKS_PLAYER_TABLE_WORDS), after);
  const std::vector<int> w = Words(room);
  EXPECT_LE(w.size(), static_cast<size_t>(TRICKS_PLAYER_TABLE_WORDS));
  EXPECT_EQ(w.back(), 0);
}

TEST_F(TrickDbTest, TheDatabaseLoadsTheFileItNeedsAndDumpsItself) {
  // The career reset of the set-up found no file: an empty database, nothing asserted.
  EXPECT_TRUE(Logged("No tricks.bin: the trick database is empty"));
  EXPECT_FALSE(Logged("GAllTricks doesn't exist"));
  delete db;
  db = nullptr;
  const std::vector<uint8_t> bytes = trickw::Build(DbFile(), nullptr, &labels);
  UnloadTricks();
  WritePack(bytes);
  db = new CTrickDb;
  EXPECT_EQ(db->mOwnsFile, 1);
  EXPECT_NE(GTricks, nullptr);
  db->Dump();
  EXPECT_TRUE(Logged("TRICK #  0: kickflip"));
  EXPECT_TRUE(Logged("SPECIAL TRICK #  5: special one"));
  EXPECT_TRUE(Logged("WARNING:  Unspecified name for trick Unknown trick"));
  const int16_t table[] = {2, 1, 99, static_cast<int16_t>(Key("kick")), 20, 1, 12, 7, 20, 0};
  for (int i = 0; i < 10; i++) Tricks_WriteWord(GPlayer1Tricks + 2 * i, table[i]);
  db->DumpPlayerTable(GPlayer1Tricks);
  EXPECT_TRUE(Logged("PLAYER TRICK #  0: kickflip"));
  EXPECT_TRUE(Logged(" U Unrecognized pad 99 } 0014"));
  EXPECT_TRUE(Logged("PLAYER TRICK #  1: ???? 0007 { Gr } 0014"));
  delete db;
  db = nullptr;
  EXPECT_EQ(GTricks, nullptr);
}

TEST_F(TrickDbTest, AnimationSizesAreReportedByGroup) {
  // Animation a holds (a % 5) x 4 bytes; 300 of them, so every built-in id has a size.
  std::vector<animw::Animation> anims(300);
  for (size_t a = 0; a < anims.size(); a++) {
    anims[a].frames = 10;
    anims[a].data.assign((a % 5) * 4, 1);
  }
  animTable = animw::Packet(anims);
  SRegion& r = Regions[kAnimRegion];
  snprintf(r.name, sizeof r.name, "jl7anim");
  r.image = r.animTable = animTable.data();
  r.imageSize = static_cast<uint32_t>(animTable.size());
  int defaults = 0;
  for (int i = 0; i < EXTRA_ANIMS_BUILTIN; i++) defaults += (GExtraAnims[i] % 5) * 4;
  db->ReportAnimSizes();
  EXPECT_TRUE(Logged("DEFAULT ANIMS = " + std::to_string(defaults) + " bytes\n")) << Log();
  // Melon plays 120 (0 bytes) and 121 (4 bytes); the others only built-in or no animations.
  EXPECT_TRUE(Logged("FLIP/GRAB/MISCELLANEOUS TRICKS\n0: name = melon size = 4\n"));
  EXPECT_TRUE(Logged("SPECIAL TRICKS\n0: name = special one size = 0\n1: name = dup size = 0\n"));
  EXPECT_TRUE(Logged("TOTAL JL7ANIM SIZE = (roughly) " + std::to_string(defaults + 4) + " bytes\n"));
  // No region of that name: the report is refused.
  snprintf(r.name, sizeof r.name, "other");
  db->ReportAnimSizes();
  EXPECT_TRUE(Logged("Bad region"));
}

}  // namespace
