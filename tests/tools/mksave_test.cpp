// mksave: the sample saves it writes are found by the card scan with their types and titles,
// and the career file loads back as a new career.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/options.h"
#include "core/init.h"
#include "core/memory.h"
#include "modes/career.h"
#include "modes/savefile.h"
#include "tests/support/testsupport.h"

namespace {

TEST(Mksave, WritesACareerAReplayAndAParkTheScanFinds) {
  qvtest::ScratchDir dir;
  ASSERT_EQ(system((std::string(QV_BINARY_DIR) + "/mksave " + dir.path() + " > /dev/null").c_str()), 0);
  snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.path().c_str());
  Mem_CreatePool();
  Init_SplitHeaps(16);
  {
    CMemCard card;
    int32_t busy = 1;
    card.PollStatus(&busy);
    ASSERT_EQ(card.Scan(0), 0);
    ASSERT_EQ(card.GetFileCount(), 3);
    EXPECT_EQ(card.GetFreeBlocks(), 15 - 5);
    // In directory order, which is name order: G, P, V.
    const int types[3] = {SAVE_CAREER, SAVE_PARK, SAVE_REPLAY};
    const char* titles[3] = {"CAREER A", "PARK A", "REPLAY A"};
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(card.GetFileType(i), types[i]);
      EXPECT_STREQ(card.GetDescription(i), titles[i]);
    }
    std::vector<uint8_t> in(MMU_CAREER_BUFFER);
    card.AddSaveBuffer(in.data(), MMU_CAREER_BUFFER);
    ASSERT_TRUE(card.Load(0, SAVE_CAREER));
    SCareer loaded;
    memcpy(&loaded, in.data(), sizeof(loaded));
    EXPECT_EQ(loaded.version, CAREER_VERSION);
    EXPECT_EQ(loaded.highScores[0].score, 40000);
    EXPECT_EQ(loaded.cheats[8].on, 100);
  }
  Mem_DestroyPool();
  ProgramFolder[0] = 0;
  EXPECT_NE(system((std::string(QV_BINARY_DIR) + "/mksave > /dev/null").c_str()), 0) << "no folder: usage";
}

}  // namespace
