// The movie table, the choice of a movie by its complemented row and the front-end package
// preloader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/fileio.h"
#include "core/package.h"
#include "core/spoolmanager.h"
#include "frontend/gamefmv.h"
#include "tests/support/packwriter.h"
#include "tests/support/psxsupport.h"

namespace {

// Exercises the movie table, the play-by-selector call and the package preloader through their
// global state. The table test reads rows and asks which are listed, while the play test follows
// each selector to GameFmvCurrent and the log. The preloader test needs its pack written and
// FileIO_Init run before the package manager and the spooler are created, then polls the update
// until the load ends. TearDown clears FrontPreloader so that no fade, countdown or name carries
// over into the next test.
class GamefmvTest : public qvtest::SpoolTest {
 protected:
  void TearDown() override {
    Spooler_Destroy();
    PRE_DeleteManager();
    FrontPreloader = {};
    qvtest::SpoolTest::TearDown();
  }
};

TEST_F(GamefmvTest, TableListsTitledRowsThatAreNotSecret) {
  EXPECT_EQ(GameFmvCount, 35);
  EXPECT_EQ(GameFmvTable[35].fileName, nullptr);
  std::vector<int> listed;
  for (int row = 0; row < 35; row++) {
    ASSERT_NE(GameFmvTable[row].fileName, nullptr) << row;
    if (Gamefmv_IsListed(row)) listed.push_back(row);
  }
  std::vector<int> expect = {0, 1, 2};
  // Rows 0 to 2, 16 to 30 and 34 make 19 listed rows out of 35.
  for (int row = 16; row <= 30; row++) expect.push_back(row);
  expect.push_back(34);
  EXPECT_EQ(listed, expect);
  EXPECT_STREQ(GameFmvTable[16].fileName, "\\X\\BAILS02.STR;1");
  EXPECT_STREQ(GameFmvTable[30].title, "Custom Skater");
  for (int row : {3, 4, 5, 15}) EXPECT_EQ(GameFmvTable[row].kind, FMV_UNLISTED);
  for (int row : {31, 32, 33}) EXPECT_EQ(GameFmvTable[row].kind, FMV_SECRET);
  EXPECT_FALSE(Gamefmv_IsListed(35));
}

TEST_F(GamefmvTest, PlayMovieTakesTheComplementOfTheRow) {
  // No movie files here: each play logs its row and the open failure, then returns.
  struct {
    // The row is the selector with its bits inverted, so -17 gives 16, and row 0 still has a
    // nonzero selector, -1.
    int selector, row;
    const char* line;
  } cases[] = {{-1, 0, "PCMOVIE_PlayGameFMV: 0  \\PLMXLOGO.STR;1  Pellumbrax Logo\n"},
               {-17, 16, "PCMOVIE_PlayGameFMV: 16  \\X\\BAILS02.STR;1  Bails\n"},
               {-3, 2, "PCMOVIE_PlayGameFMV: 2  \\INTRO.STR;1  Intro\n"}};
  for (auto& c : cases) {
    Gamefmv_PlayMovie(c.selector);
    EXPECT_EQ(GameFmvCurrent, c.row);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
  }
  Gamefmv_StopMovie();
}

TEST_F(GamefmvTest, PreloaderLoadsThePackageOfItsKey) {
  std::vector<uint8_t> pre = PRE_BuildImage({{"skater.txt", {'h', 'i'}}});
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "player.pre", pre, RESCOMP_NONE}}));
  FileIO_Init();
  PRE_CreateManager();
  Spooler_Create();

  // An unknown key starts nothing.
  EXPECT_FALSE(FrontPre_Start(2));
  EXPECT_EQ(FrontPreloader.loading, 0);
  EXPECT_EQ(pSpoolManager->mCount, 0);

  ASSERT_TRUE(FrontPre_Start(1));
  EXPECT_STREQ(FrontPreloader.name, "player.pre");
  // The same key 2 was refused above while idle, so true here means a load is running, not that
  // the key is known.
  EXPECT_TRUE(FrontPre_Start(2));  // a load runs: true at once
  int frames = 0;
  while (!FrontPre_Update() && frames < 100) frames++;
  ASSERT_LT(frames, 100);
  // frames counts the false answers, so the update ran frames + 1 times. Three false answers would
  // give a fade of 32, and from the 32nd call on, 8 * 32 = 256 is held at 255.
  EXPECT_EQ(FrontPreloader.fade, std::min(255, 8 * (frames + 1)));
  EXPECT_EQ(FrontPreloader.loading, 0);
  EXPECT_TRUE(pPREManager->IsLoaded("player.pre"));
  int32_t size = 0;
  const char* data = static_cast<const char*>(pPREManager->FindFile("skater.txt", &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(memcmp(data, "hi", 2), 0);

  // Idle: the countdown runs down to 0, then the update answers true.
  FrontPreloader.countdown = 2;
  // The first call takes 2 to 1 and answers false; the second reaches 0 and answers true, and it
  // stays true from then on.
  EXPECT_FALSE(FrontPre_Update());
  EXPECT_TRUE(FrontPre_Update());
  EXPECT_TRUE(FrontPre_Update());
}

}  // namespace
