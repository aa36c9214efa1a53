// The stat editor: entered for player 2 it complains and still runs, backing out gives -1,
// going on 0, and the created skater built for the preview is freed on leaving.
#include <gtest/gtest.h>

#include "core/pad.h"
#include "createskater/create.h"
#include "createskater/custominfo.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "frontend/statedit.h"
#include "frontend/statwindow.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "tests/frontend/skaterview_fixture.h"

namespace {

// Drives the blocking Statedit_Run through a per-frame hook, since a test gets no control back
// until the screen has ended. Run stores the pad bits in GPress, the hook injects them on frame
// GPressFrame, and the result is checked afterwards. The hook is a lambda without captures, so
// what it needs and what it sees passes through these globals.
uint16_t GPress = 0;
constexpr int GPressFrame = 1;
bool GBuiltDuringVisit = false;

class StatEditTest : public qvskater::SkaterScreenTest {
 protected:
  void SetUp() override {
    for (const char* fnt : {"q9menu1.fnt", "q9skata2.fnt"}) extra.push_back({fnt, qvfront::MenuFontFile()});
    // The created skater's part list.
    extra.push_back({"jl7def.psh", qvskater::Text(psxw::PartsFile("JL7DEF", {{"pelvis", "0"}, {"torso", "1"}}))});
    SkaterScreenTest::SetUp();
    ActivePlayer = 0;
    GBuiltDuringVisit = false;
    ScreenTools_FrameHook = [](int frame) {
      // Sampled while the screen is up, because the preview's skater is gone again once Run
      // returns.
      if (frame == 1) GBuiltDuringVisit = GPlayerCustomSkaters[0] != nullptr;
      if (frame == GPressFrame) PcInput_InjectPadBits(GPress);
      // A visit that the press fails to end is cut off here, so the test fails on its result
      // instead of hanging.
      if (frame > 100) SoftResetFlag = 1;
    };
  }
  void TearDown() override {
    ScreenTools_FrameHook = nullptr;
    SoftResetFlag = 0;
    ActivePlayer = 0;
    // The player 2 test leaves slot 1 current, which would carry over into later tests.
    GSkaterManager.SetCurrentSlot(0);
    SkaterScreenTest::TearDown();
  }
  int Run(uint16_t press) {
    GPress = press;
    // 99 is none of the expected results, so a run that never writes its result is noticed.
    int result = 99;
    Statedit_Run(0, &result);
    return result;
  }
};

TEST_F(StatEditTest, PlayerTwoIsAssertedButTheScreenRunsForItsSlot) {
  ActivePlayer = 1;
  GSkaterManager.SetSkater(1, 2);
  SoftResetFlag = 1;
  EXPECT_EQ(Run(0), 0);
  EXPECT_TRUE(Logged("Only player 0 should edit this"));
  EXPECT_EQ(GSkaterManager.mCurrent, 1);
  EXPECT_EQ(GSkaterManager.GetCurrentSkater(), 2);
}

TEST_F(StatEditTest, RosterSkaterBacksOutWithMinusOne) {
  GSkaterManager.SetSkater(0, 0);
  EXPECT_EQ(Run(PADBIT_TRIANGLE), -1);
  EXPECT_FALSE(Logged("Only player 0 should edit this"));
}

TEST_F(StatEditTest, LeavingFreesTheCreatedSkaterOfThePreview) {
  // A created skater keeps real textures and palettes.
  pSpoolTextureTable = &SpoolDefaultTextureTable;
  const int row = Get_Custom_Skater(0);
  GSkaterManager.SetSkater(0, row);
  SCustomInfo& info = GCustomInfo[Get_Custom_Index(row)];
  info.used = 1;
  // In the initial revision leaving asks a question first, and the single triangle press would not
  // end the visit.
  info.initialRevision = 0;
  EXPECT_EQ(Run(PADBIT_TRIANGLE), -1);
  EXPECT_TRUE(GBuiltDuringVisit);
  EXPECT_EQ(GPlayerCustomSkaters[0], nullptr);
}

TEST(StatEditEntry, TheShellEntryRunsTheScreen) {
  SShellScreenEntry entry{};
  Statedit_InitShellEntry(&entry);
  ASSERT_NE(entry.setup, nullptr);
  entry.setup();
  EXPECT_EQ(entry.run, &Statedit_Run);
}

}  // namespace
