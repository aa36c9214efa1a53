// The level load: the order of its steps, the sound bank and models chosen for the players,
// the HUD pictures it makes, the back-out while loading, and the front-end mode word.
#include <gtest/gtest.h>

#include <string>

#include "Pc/d3dpoly.h"
#include "Pc/hostfile.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/spool.h"
#include "core/pad.h"
#include "createskater/create.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/loadscreen.h"
#include "frontend/shell.h"
#include "modes/panel.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "render/image.h"
#include "skater/skatermanager.h"
#include "skater/video.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Each test starts from a small pack holding the fonts, HUD pictures and skater part lists. The
// pack holds no .psx models, so a load logs each one it asks for as not found, and the tests read
// the log to see what was chosen and in which order.
class LoadGameTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    std::vector<qvtest::PackFile> files = {{"data/", "INGAME1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "Q9FONT1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "Q9SKATA1.FNT", qvfront::MenuFontFile()},
                                           {"data/", "SCOREP.BMP", qvfront::Picture(64, 32)},
                                           {"data/", "SPEC_BAR.BMP", qvfront::Picture(64, 16)},
                                           {"data/", "PAUSED.BMP", qvfront::Picture(128, 32)}};
    // The part lists the skater set-up reads, for the animation file and each roster model.
    auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    std::vector<std::string> lists = {"jl7anim"};
    // Both roster rows are covered because two-player loads read both, with full and low models of
    // each costume, so the tests do not depend on which costume is selected.
    for (int row = 0; row < 2; row++)
      for (int c = 0; c < Get_Num_Costumes(row); c++) {
        lists.push_back(GSkaterProfiles[row].costumes[c].model);
        lists.push_back(GSkaterProfiles[row].costumes[c].lowModel);
      }
    for (const std::string& name : lists)
      files.push_back({"data/", name + ".psh", text(psxw::PartsFile(name, {{"deck", "16"}}))});
    // The pack has to be on disk before the file layer is started on it.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    PCunloadPack();
    FileIO_Init();
    D3dpoly_Init();
    // The base case is a one-player game on level 0; tests change these globals before calling
    // Load.
    GGameType = 2;
    GNumPlayers = 1;
    GLevel = 0;
    GAttractMode = 0;
    GVideoRestart.numSkaters = 0;
    CustomParkLevel = 0;
    GAutoTest = 1;  // no wait for start
    GLoadAborted = 0;
    SoftResetFlag = 0;
    // Slot i plays roster row i, which lets the tests look up names in GSkaterProfiles by slot
    // number.
    GSkaterManager.SetSkater(0, 0);
    GSkaterManager.SetSkater(1, 1);
    // Kept because one test switches the created-skater bit in these flags.
    for (int i = 0; i < 2; i++) savedFlags[i] = GSkaterProfiles[i].flags;
  }
  void TearDown() override {
    for (int i = 0; i < 2; i++) GSkaterProfiles[i].flags = savedFlags[i];
    // Drops what the last load left behind, so a test may end straight after Load.
    Init_HardReset();
    GAutoTest = 0;
    GNumPlayers = 1;
    FrontTest::TearDown();
  }
  // The log of one load.
  std::string Load() {
    size_t before = Log().size();
    front_loadgame();
    std::string log = Log();
    // If the log was emptied during the load it can be shorter than before, and substr would then
    // throw; the whole log is returned instead.
    return log.size() >= before ? log.substr(before) : log;
  }
  // Counts occurrences by moving on one character after each hit, so overlapping ones count too:
  // "aa" is found twice in "aaa".
  static size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
    return n;
  }
  uint32_t savedFlags[2] = {};
};

TEST_F(LoadGameTest, ALevelLoadsItsTriggerFileTheHudAndTheSkatersInOrder) {
  std::string log = Load();
  const SLevelInfo* row = LevelTable_Row(0);
  EXPECT_STREQ(TriggerFileName, row->modelFile);
  size_t level = log.find(std::string("\tLoading Level: ") + row->modelFile + "\r\n");
  size_t bank = log.find("Normal SFX\n");
  size_t player = log.find(std::string("\tLoading Player: ") + GSkaterProfiles[0].name);
  size_t trig = log.find(std::string("Trig file ") + row->modelFile + ".trg");
  size_t time = log.find("Loading Time = 0,  Processing Time = 0\n");
  ASSERT_NE(level, std::string::npos) << log;
  // A text that is not found gives npos, the largest size_t. If the bank, player or trigger line
  // is missing, the comparison after it fails, because npos is not less than anything.
  EXPECT_LT(level, bank);
  EXPECT_LT(bank, player);
  EXPECT_LT(player, trig) << log;
  EXPECT_LT(trig, time);
  EXPECT_EQ(log.find("Unhandled Load_Error"), std::string::npos);
  // The HUD pictures: the two panel pictures tinted, the pause picture centred.
  ASSERT_NE(ScorePanelImage, nullptr);
  ASSERT_NE(SpecialBarImage, nullptr);
  ASSERT_NE(PausedImage, nullptr);
  EXPECT_TRUE(ScorePanelImage->tinted);
  EXPECT_TRUE(SpecialBarImage->tinted);
  EXPECT_FALSE(PausedImage->tinted);
  EXPECT_EQ(PausedImage->hAlign, 1);
  EXPECT_NE(GSkaters[0], nullptr);
  EXPECT_EQ(GLoadAborted, 0);
  // The level's clean-up frees them.
  Init_Cleanup(CLEANUP_HARD);
  // The clean-up must also null the globals, or later code would hold pointers to freed pictures.
  EXPECT_EQ(ScorePanelImage, nullptr);
  EXPECT_EQ(PausedImage, nullptr);
}

// Game type decides as well as player count: with two players, type 10 loads one full model, type
// 7 two full ones and type 9 two low ones, while the sound bank is the two-player one in all
// three.
TEST_F(LoadGameTest, PlayerCountModelDetailAndSoundBankFollowTheGameType) {
  struct Case {
    int players, gameType;
    size_t models;
    bool lowDetail;
    const char* bank;
  };
  const Case cases[] = {
      {1, 2, 1, false, "Normal SFX\n"},
      {2, 10, 1, false, "2P SFX\n"},  // a contest loads one skater
      {2, 7, 2, false, "2P SFX\n"},   // HORSE: two full models
      {2, 9, 2, true, "2P SFX\n"},    // any other two-player game: two low-detail models
  };
  for (const Case& c : cases) {
    GNumPlayers = c.players;
    GGameType = c.gameType;
    std::string log = Load();
    EXPECT_EQ(Count(log, "\tLoading Player: "), c.models) << c.gameType;
    EXPECT_NE(log.find(c.bank), std::string::npos) << c.gameType;
    // The missing-file line names the model that was asked for, which shows whether slot 0 got its
    // full or its low one.
    std::string full = std::string("\t") + Get_Skater_Model(0, GSkaterManager.GetCostume(0)) + ".psx not found";
    std::string low = std::string("\t") + Get_Skater_LowModel(0, GSkaterManager.GetCostume(0)) + ".psx not found";
    EXPECT_NE(log.find(c.lowDetail ? low : full), std::string::npos) << c.gameType << log;
    // Each case must start with nothing loaded by the one before.
    Init_HardReset();
  }
}

TEST_F(LoadGameTest, CustomSkatersAreBuiltBeforeRosterModels) {
  GNumPlayers = 2;
  GGameType = 9;
  GSkaterProfiles[0].flags &= ~2u;
  // Bit value 2 marks a created skater. It is set for slot index 1 and cleared for index 0, so
  // loading in plain slot order would fail this test.
  GSkaterProfiles[1].flags |= 2u;  // slot 2 plays a created skater
  std::string log = Load();
  size_t second = log.find(std::string("\tLoading Player: ") + GSkaterProfiles[1].name);
  size_t first = log.find(std::string("\tLoading Player: ") + GSkaterProfiles[0].name);
  // Both positions must be real before they are compared, since a missing first line would be npos
  // and pass the order check.
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(second, first);
  EXPECT_EQ(PlayerModelRegion[1], -1);  // nothing could be built here
}

TEST_F(LoadGameTest, ANormalLevelNeverRunsTheParkGenerator) {
  std::string log = Load();
  EXPECT_EQ(log.find("HO_1P"), std::string::npos);
  // Shows that the load got as far as the trigger file, so the text above is not absent merely
  // because the load stopped early.
  EXPECT_NE(log.find("Trig file"), std::string::npos);
}

TEST_F(LoadGameTest, BackOutAndSoftResetAbortTheLoad) {
  GLoadAborted = 0;
  // Triangle is released so that the soft reset alone causes the abort.
  Pads[0].buttons[PAD_TRIANGLE].pressed = 0;
  SoftResetFlag = 1;
  EXPECT_EQ(Front_PollLoadAbort(), 1);
  // The poll uses up the request, which is why a later poll gives 0 once GLoadAborted is cleared.
  EXPECT_EQ(SoftResetFlag, 0);
  EXPECT_EQ(GLoadAborted, 1);
  // Once set, the abort stays until LaunchGame clears it.
  EXPECT_EQ(Front_PollLoadAbort(), 1);
  GLoadAborted = 0;
  EXPECT_EQ(Front_PollLoadAbort(), 0);
  Front_RequestSoftReset();
  EXPECT_TRUE(Front_CheckSoftReset());
  Front_ClearSoftReset();
}

TEST_F(LoadGameTest, ModeWordResetAndReplayState) {
  // Cleared first, so the 1 seen below must come from Front_SetMode.
  GFrontModeJustSet = 0;
  Front_SetMode(__LINE__, 13);
  EXPECT_EQ(GFrontMode, 13);
  EXPECT_EQ(GFrontModeJustSet, 1);
  Front_SetMode(__LINE__, 0);

  // Each field starts at a value the reset has to change; the second pad's block goes the other
  // way, from 0 to 1.
  GHorsePlayer = 1;
  GHorseLetters[0] = 3;
  GHorseLetters[1] = 2;
  GHorseRestart = 4;
  GHorseScoreToMatch = 1200;
  HorsePad2Blocked = 0;
  Front_Reset();
  EXPECT_EQ(GHorsePlayer, 0);
  EXPECT_EQ(GHorseLetters[0] + GHorseLetters[1], 0);
  EXPECT_EQ(GHorseRestart, 0);
  EXPECT_EQ(GHorseScoreToMatch, 0);
  EXPECT_EQ(HorsePad2Blocked, 1);

  GVideoRestart.numSkaters = 1;
  // A replay counts as active for a positive skater count outside attract mode.
  EXPECT_TRUE(Front_ReplayActive());
  GAttractMode = 1;
  EXPECT_FALSE(Front_ReplayActive());
  GAttractMode = 0;
  GVideoRestart.numSkaters = -1;  // a demo being played
  EXPECT_FALSE(Front_ReplayActive());
  GVideoRestart.numSkaters = 0;
}

// The copy runs both ways: the skater region takes the colour table and hierarchy from the
// animation region, and the animation region takes the skater's models. The image pointer stays
// put, because a block with two owners would be freed twice.
TEST_F(LoadGameTest, CopyingAModelRegionSharesTheAnimationFilesTables) {
  SRegion& skater = Regions[5];
  SRegion& anim = Regions[6];
  uint32_t colours[4] = {};
  uint8_t hierarchy[4] = {};
  PoolOffset<SModel> models[2] = {};
  uint8_t* ownImage = hierarchy + 1;
  skater.models = models;
  skater.image = ownImage;
  anim.colourTable = colours;
  anim.hierarchy = hierarchy;
  Front_CopyModelRegion(5, 6, 1);
  EXPECT_EQ(skater.colourTable, colours);
  EXPECT_EQ(skater.hierarchy, hierarchy);
  EXPECT_EQ(anim.models, models);
  EXPECT_EQ(skater.image, ownImage);  // never two owners of one block
  // Both names refer to global regions that now point at local arrays, so they are blanked before
  // the arrays go out of scope and TearDown resets the game.
  skater = SRegion{};
  anim = SRegion{};
  size_t before = Log().size();
  // A region of -1 must be reported in the log; the search starts at the old log size so that
  // earlier text cannot match.
  Front_CopyModelRegion(-1, 6, 0);
  EXPECT_NE(Log().find("Model region should not be -1", before), std::string::npos);
}

}  // namespace
