// The trick file: loading through the file layer, its checks, the tables it locates, and the
// list of extra animations gathered from its scripts.
#include <gtest/gtest.h>

#include "render/services.h"
#include "tests/skater/tricks_fixture.h"

using namespace trickstest;

namespace {

TEST_F(TricksTest, LoadsOnceSetsTheTablesAndUnloads) {
  std::string error;
  std::map<std::string, size_t> l;
  const std::vector<uint8_t> bytes = trickw::Build(SampleFile(), &error, &l);
  ASSERT_FALSE(bytes.empty()) << error;
  WritePack(bytes);
  ASSERT_EQ(LoadTricks(), 1) << Log();
  ASSERT_NE(GTricks, nullptr);
  EXPECT_EQ(GTricksSize, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(memcmp(GTricks, bytes.data(), bytes.size()), 0);
  uint8_t* const tables[6] = {GTricksKeys, GGrindTricks, GBailTricks, GPlayer1Tricks, GPlayer2Tricks, GAllTricks};
  for (int i = 0; i < 6; i++) EXPECT_EQ(tables[i], GTricks + Tricks_ReadWord(bytes.data() + 2 * i)) << i;
  // The tables lead to the scripts they name.
  EXPECT_EQ(Tricks_GrindScript(0), GTricks + l.at("grind_5050"));
  EXPECT_EQ(Tricks_GrindScript(130), GTricks + l.at("grind_boardslide"));
  EXPECT_EQ(Tricks_BailScript(2), GTricks + l.at("bail_slam"));
  EXPECT_EQ(Tricks_KeyTable(16), GTricks + l.at("table:default"));
  EXPECT_EQ(Tricks_ReadWord(GAllTricks), 2);
  EXPECT_EQ(Tricks_ReadWord(GAllTricks + 6), static_cast<int16_t>(l.at("kickflip")));

  // A second load does nothing and tells the caller it does not own the file.
  uint8_t* image = GTricks;
  EXPECT_EQ(LoadTricks(), 0);
  EXPECT_EQ(GTricks, image);
  EXPECT_EQ(Count("Loading GTricks"), 1u);

  uint8_t* keys = GTricksKeys;
  UnloadTricks();
  EXPECT_TRUE(Logged("UnLoading GTricks\n"));
  EXPECT_EQ(GTricks, nullptr);
  EXPECT_EQ(GAllTricks, nullptr);
  EXPECT_EQ(GTricksKeys, keys);  // stale until the next load
  EXPECT_EQ(Tricks_GrindScript(0), nullptr);
  UnloadTricks();
  EXPECT_EQ(Count("UnLoading GTricks"), 1u);
  EXPECT_EQ(LoadTricks(), 1);
}

TEST_F(TricksTest, DamagedFilesAreRefusedWithALogLine) {
  const trickw::File sample = SampleFile();
  const std::vector<uint8_t> good = trickw::Build(sample);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* log;
  };
  std::vector<Case> cases;
  cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 11), "shorter than its header"});
  cases.push_back({"large", std::vector<uint8_t>(40000, 0), "larger than 32768 bytes"});
  for (int i = 0; i < 6; i++) {
    trickw::File f = sample;
    f.header[i] = static_cast<int16_t>(good.size() - 1);
    cases.push_back({"past the end", trickw::Build(f), "a table lies outside the file"});
    f.header[i] = -2;
    cases.push_back({"negative", trickw::Build(f), "a table lies outside the file"});
  }
  // The player tables need their full room even at the very end of the file.
  std::vector<uint8_t> cut = good;
  cut.resize(Tricks_ReadWord(good.data() + 8) + 2 * 511);
  cases.push_back({"player table cut", cut, "a table lies outside the file"});
  for (const Case& c : cases) {
    WritePack(c.bytes);
    EXPECT_EQ(LoadTricks(), 0) << c.what;
    EXPECT_EQ(GTricks, nullptr) << c.what;
    EXPECT_TRUE(Logged(std::string("tricks.bin refused: ") + c.log)) << c.what << Log();
  }
  // A missing file is logged and leaves nothing loaded.
  PKR_UnloadPack(PKR_LoadedPath());
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "other.bin", good, RESCOMP_NONE}}));
  FileIO_Init();
  EXPECT_EQ(LoadTricks(), 0);
  EXPECT_EQ(GTricks, nullptr);
  EXPECT_TRUE(Logged("tricks.bin could not be opened"));
}

TEST_F(TricksTest, TableLookupsStayInsideTheImage) {
  trickw::Script s;
  s("end");
  trickw::File f = OneScript("s", s);
  f.bail = {"s", "s"};
  ASSERT_TRUE(Install(f));
  EXPECT_EQ(Tricks_BailScript(1), At("s"));
  // The bail table is followed by the player tables: past its end the words are theirs, and
  // far past the image there is nothing.
  EXPECT_EQ(Tricks_BailScript(-1), nullptr);
  EXPECT_EQ(Tricks_BailScript(100000), nullptr);
  EXPECT_TRUE(Logged("No bail script for bail kind 100000"));
  EXPECT_EQ(Tricks_GrindScript(208), nullptr);
  EXPECT_TRUE(Logged("Invalid grind Trick 208"));
  EXPECT_EQ(Tricks_KeyTable(17), nullptr);
  // An offset in a table that points outside the image gives no script.
  Tricks_WriteWord(GGrindTricks + 2 * 5, static_cast<int16_t>(GTricksSize));
  EXPECT_EQ(Tricks_GrindScript(5), nullptr);
  Tricks_WriteWord(GGrindTricks + 2 * 5, -4);
  EXPECT_EQ(Tricks_GrindScript(5), nullptr);
  EXPECT_FALSE(Tricks_Contains(GTricks + GTricksSize - 1, 2));
  EXPECT_TRUE(Tricks_Contains(GTricks + GTricksSize - 2, 2));
}

class ExtraAnimsTest : public TricksTest {
 protected:
  void SetUp() override {
    TricksTest::SetUp();
    ExtraAnims_Reset();
  }
  std::vector<int> Added() {
    std::vector<int> v;
    int i = 0;
    while (GExtraAnims[i] != -1) i++;
    for (i++; i < EXTRA_ANIMS_WORDS && GExtraAnims[i] != -1; i++) v.push_back(GExtraAnims[i]);
    return v;
  }
};

TEST_F(ExtraAnimsTest, BuiltInRunAddedRunAndTheirEnd) {
  EXPECT_EQ(GExtraAnims[13], 175);
  EXPECT_EQ(GExtraAnims[70], 216);
  EXPECT_EQ(GExtraAnims[71], -1);
  EXPECT_TRUE(ExtraAnims_Contains(175));
  EXPECT_FALSE(ExtraAnims_Contains(300));
  ExtraAnims_Add(300);
  ExtraAnims_Add(300);  // no check for duplicates
  ExtraAnims_Add(501);  // asserted, still stored
  EXPECT_TRUE(Logged("Invalid anim (501)"));
  EXPECT_EQ(Added(), (std::vector<int>{300, 300, 501}));
  EXPECT_EQ(GExtraAnimsAdded, 3);
  EXPECT_TRUE(ExtraAnims_Contains(300));
  ExtraAnims_Reset();
  EXPECT_TRUE(Added().empty());
  EXPECT_EQ(GExtraAnimsAdded, 0);
  EXPECT_FALSE(ExtraAnims_Contains(300));
}

TEST_F(ExtraAnimsTest, AFullListRefusesMoreWithoutWritingPastIt) {
  for (int i = 0; i < EXTRA_ANIMS_MAX_ADDED; i++) ExtraAnims_Add(400);
  EXPECT_EQ(GExtraAnimsAdded, EXTRA_ANIMS_MAX_ADDED);
  EXPECT_EQ(GExtraAnims[EXTRA_ANIMS_WORDS - 1], -1);
  EXPECT_FALSE(Logged("Extra animation list full"));
  ExtraAnims_Add(401);
  EXPECT_TRUE(Logged("Extra animation list full: anim 401 not added"));
  EXPECT_EQ(GExtraAnimsAdded, EXTRA_ANIMS_MAX_ADDED);
  EXPECT_EQ(GExtraAnims[EXTRA_ANIMS_WORDS - 1], -1);
  EXPECT_FALSE(ExtraAnims_Contains(401));
}

TEST_F(ExtraAnimsTest, ScriptWalkAddsEverySetAnimationUpToTheEnd) {
  trickw::Script s;
  s("anim", {20})("name", {std::string("A\x01 text")})("lipsound", {1, 2, 3, 4, std::string("Lip")})("anim", {21});
  s("random", {std::string("x"), std::string("x")})("anim", {20})("ifstate", {1, std::string("x")});
  s.Label("x")("end")("anim", {99});
  ASSERT_TRUE(Install(OneScript("s", s)));
  ExtraAnims_AddFromScript(At("s"));
  EXPECT_EQ(Added(), (std::vector<int>{20, 21, 20}));
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(ExtraAnimsTest, ScriptWalkStopsAtTheImageEnd) {
  trickw::Script s;
  s("anim", {30})("anim", {31}).Byte(11).Byte('x');  // a text without its NUL, no end command
  trickw::File f = OneScript("s", s);
  f.scripts.insert(f.scripts.begin(), {"pad", trickw::Script().Byte(7)});
  f.defaultScript = f.bail[0] = "pad";
  f.all = f.tables["t"] = {trickw::Entry{{1, 9}, "pad", 20}};
  ASSERT_TRUE(Install(f));
  ExtraAnims_AddFromScript(At("s"));
  EXPECT_EQ(Added(), (std::vector<int>{30, 31}));
  // An undefined opcode is reported and stepped over a byte at a time.
  for (int i = 0; i < 3; i++) GTricks[labels.at("s") + i] = 5;
  ExtraAnims_Reset();
  ExtraAnims_AddFromScript(At("s"));
  EXPECT_EQ(Count("Script Error 5\n"), 3u);
  EXPECT_TRUE(Logged("Undefined Script command or script parse error"));
  EXPECT_EQ(Added(), (std::vector<int>{31}));
}

TEST_F(ExtraAnimsTest, TableWalkTakesEachEntrysScriptAndStopsAtABadCount) {
  trickw::Script a, b;
  a("anim", {50})("end");
  b("anim", {51})("anim", {52})("end");
  trickw::File f = OneScript("a", a);
  f.scripts.push_back({"b", b});
  f.tables["t"] = {trickw::Entry{{11}, "a", 20}, trickw::Entry{{1, 2, 3, 11}, "b", 20},
                   trickw::Entry{{1, 2, 3, 4, 9}, "a", 20}, trickw::Entry{{9}, "b", 20}};
  ASSERT_TRUE(Install(f));
  ExtraAnims_AddFromTrickTable(Tricks_KeyTable(0));
  EXPECT_EQ(Added(), (std::vector<int>{50, 51, 52}));
  EXPECT_TRUE(Logged("Unlikely NumButtons (5) in trick table"));
}

TEST_F(ExtraAnimsTest, PlayerTablesGiveTheirAnimationsAndTheLoadIsLeftAsFound) {
  const std::vector<uint8_t> bytes = trickw::Build(SampleFile(), nullptr, &labels);
  WritePack(bytes);
  // Loaded by the caller: the rebuilt tables are walked and the file stays loaded.
  ASSERT_EQ(LoadTricks(), 1);
  const int words = 3 + 2 + 3 + 2;  // melon (1 9), then kickflip (4 10), then the end
  const int16_t melon[words] = {2, 1, 9, static_cast<int16_t>(labels.at("melon")), 20,
                                2, 4, 10, static_cast<int16_t>(labels.at("kickflip")), 20};
  for (int i = 0; i < words; i++) Tricks_WriteWord(GPlayer1Tricks + 2 * i, melon[i]);
  Tricks_WriteWord(GPlayer2Tricks, 2);
  Tricks_WriteWord(GPlayer2Tricks + 2, 1);
  Tricks_WriteWord(GPlayer2Tricks + 4, 10);
  Tricks_WriteWord(GPlayer2Tricks + 6, static_cast<int16_t>(labels.at("impossible")));
  Tricks_WriteWord(GPlayer2Tricks + 8, 20);
  GNumPlayers = 1;
  AddTrickAnimsForPlayers();
  EXPECT_NE(GTricks, nullptr);
  EXPECT_EQ(Added(), (std::vector<int>{38, 35}));
  GNumPlayers = 2;
  AddTrickAnimsForPlayers();
  EXPECT_EQ(Added(), (std::vector<int>{38, 35, 37}));
  // Not loaded: loaded for the walk and unloaded again.
  UnloadTricks();
  AddTrickAnimsForPlayers();
  EXPECT_EQ(GTricks, nullptr);
  EXPECT_EQ(Count("UnLoading GTricks"), 2u);
}

}  // namespace
