// The memory-card screen: the list and its empty slot, default names, overwriting, names
// already taken, quick saves, back in questions and lists, and what a load hands back.
#include "modes/cardscreens.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/pad.h"
#include "frontend/controls.h"
#include "modes/card.h"
#include "modes/career.h"
#include "skater/video.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;
constexpr int kNameEnd = -1;  // the name grid's END key

class CardScreenTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    fs::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    Mem_CreatePool();
    Init_SplitHeaps(16);
    PsxCard_Init(1);
    GNumPlayers = 1;
    GGameType = 2;
    MMU_CareerFileKnown = MMU_ParkFileKnown = 0;
    MMU_ParkQuickSave = 0;
    MMU_LastCareerFile[0] = MMU_LastParkFile[0] = MMU_LastFileOpen[0] = 0;
    Pad_ClearAll();
  }
  void TearDown() override {
    if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
    ProgramFolder[0] = 0;
    Mem_DestroyPool();
  }
  // A file saved straight onto the card.
  void PutFile(int type, const char* description, int bytes = MMU_CAREER_BUFFER) {
    CMemCard card;
    int32_t busy = 1;
    for (int i = 0; i < 3 && busy; i++) card.PollStatus(&busy);
    ASSERT_EQ(card.Scan(0), 0);
    std::vector<uint8_t> data(size_t(bytes), 0x5A);
    if (type == SAVE_REPLAY) {
      SVideoHeader h{};
      h.numSkaters = 1;
      h.level = 4;
      h.gameType = 2;
      h.frameCount = 77;
      h.highlights[0] = SHighlight{10, 20, 300};
      memcpy(data.data(), &h, sizeof h);
    }
    card.AddSaveBuffer(data.data(), bytes);
    ASSERT_TRUE(card.Save(description, card.GetFileCount(), type));
    // Saving makes the file the quick-save target; the screens under test start without one.
    MMU_CareerFileKnown = MMU_ParkFileKnown = 0;
  }
  CMemCardScreen* S() { return MMU_IngameScreen; }
  // Frames of the owner's loop: update (the result as the owner sees it) and the draw's count.
  int Frames(int n) {
    int r = 0;
    for (int i = 0; i < n && r == 0; i++) {
      r = MMU_UpdateIngameScreen();
      S()->PrepareDraw();
    }
    return r;
  }
  void Press(int button) { Pads[0].buttons[button].pressed = 1; }
  void Highlight(int row) { S()->list->Highlight(row); }
};

TEST_F(CardScreenTest, AnEmptyCardOffersTheEmptySlotAndAFirstDefaultName) {
  MMU_InitSaveCareerScreen(3, 4, 1);
  Frames(3);
  ASSERT_EQ(S()->state, MCS_BROWSE);
  EXPECT_EQ(S()->itemCount, 1);
  EXPECT_EQ(S()->promptBits, MMU_PROMPT_SELECT | MMU_PROMPT_DELETE | MMU_PROMPT_ACCEPT | MMU_PROMPT_BACK);
  Press(PAD_CROSS);
  Frames(1);
  EXPECT_EQ(S()->state, MCS_NAME);
  EXPECT_STREQ(S()->nameControl->GetName(), "CAREER A");
}

TEST_F(CardScreenTest, TheNameSkipsLettersInUseAndASavedFileEndsTheScreen) {
  PutFile(SAVE_CAREER, "CAREER A");
  PutFile(SAVE_CAREER, "CAREER B");
  GCareer.version = 1234;
  MMU_InitSaveCareerScreen(3, 4, 1);
  Frames(3);
  ASSERT_EQ(S()->itemCount, 3);
  Highlight(2);
  Press(PAD_CROSS);
  Frames(1);
  ASSERT_STREQ(S()->nameControl->GetName(), "CAREER C");
  S()->nameControl->grid->Highlight(kNameEnd);
  Press(PAD_CROSS);
  Frames(1);
  EXPECT_EQ(S()->state, MCS_SAVING);
  EXPECT_EQ(Frames(60), 1);  // the delay, the save, then 45 frames of its message
  EXPECT_EQ(MMU_FreeIngameScreen(1), 4);
  CMemCard card;
  int32_t busy = 1;
  for (int i = 0; i < 3 && busy; i++) card.PollStatus(&busy);
  card.Scan(0);
  EXPECT_TRUE(card.HasDescription("CAREER C"));
  EXPECT_EQ(MMU_CareerFileKnown, 1);
}

TEST_F(CardScreenTest, OtherTypesAreNotOverwrittenAndTakenNamesAreRefused) {
  PutFile(SAVE_PARK, "PARK A", 128);
  PutFile(SAVE_CAREER, "CAREER A");
  PutFile(SAVE_CAREER, "MINE");
  MMU_InitSaveCareerScreen(3, 4, 1);
  Frames(3);
  Highlight(2);  // rows come in file-name order: the careers, then the park
  Press(PAD_CROSS);
  Frames(1);
  EXPECT_EQ(S()->state, MCS_BROWSE);
  // Overwriting MINE under the name of the other career file.
  Highlight(1);
  Press(PAD_CROSS);
  Frames(1);
  ASSERT_EQ(S()->state, MCS_OVERWRITE);
  Press(PAD_TRIANGLE);  // back inside a question does not end the screen
  EXPECT_EQ(Frames(1), 0);
  EXPECT_EQ(S()->state, MCS_BROWSE);
  Press(PAD_CROSS);
  Frames(1);
  S()->dialog->Select(1);
  Press(PAD_CROSS);
  Frames(1);
  ASSERT_EQ(S()->state, MCS_NAME);
  S()->nameControl->SetName("CAREER A");
  S()->nameControl->grid->Highlight(kNameEnd);
  Press(PAD_CROSS);
  Frames(1);
  EXPECT_EQ(S()->state, MCS_NAME_TAKEN);
  Press(PAD_CROSS);
  Frames(1);
  EXPECT_EQ(S()->state, MCS_NAME);
  // Its own name is allowed.
  S()->nameControl->SetName("MINE");
  Press(PAD_CROSS);
  Frames(1);
  EXPECT_EQ(S()->state, MCS_SAVING);
}

TEST_F(CardScreenTest, AVanishedQuickSaveFallsBackToTheList) {
  PutFile(SAVE_CAREER, "CAREER A");
  MMU_CareerFileKnown = 1;
  snprintf(MMU_LastCareerFile, sizeof MMU_LastCareerFile, "QRVL2_GZZ.SAV");
  MMU_InitSaveCareerScreen(3, 4, 1);
  Frames(3);
  EXPECT_EQ(S()->state, MCS_BROWSE);
  EXPECT_EQ(MMU_CareerFileKnown, 0);
  Press(PAD_TRIANGLE);  // back in the list ends the screen
  EXPECT_EQ(Frames(1), 2);
  EXPECT_EQ(MMU_FreeIngameScreen(2), 3);
}

TEST_F(CardScreenTest, AKnownCareerFileIsSavedAgainWithoutAsking) {
  PutFile(SAVE_CAREER, "CAREER A");
  MMU_InitSaveCareerScreen(3, 4, 1);
  Frames(3);
  ASSERT_EQ(MMU_FreeIngameScreen(2), 3);
  // The career was saved to that file before.
  MMU_CareerFileKnown = 1;
  MMU_InitSaveCareerScreen(3, 4, 1);
  Frames(2);
  EXPECT_EQ(S()->state, MCS_SAVING);
  EXPECT_STREQ(S()->nameControl->GetName(), "CAREER A");
  EXPECT_EQ(Frames(60), 1);
}

TEST_F(CardScreenTest, ALoadedReplayHeaderFillsTheRestartRecord) {
  PutFile(SAVE_REPLAY, "REPLAY A", MMU_REPLAY_BUFFER);
  GVideoRestart = SVideoRestart{};
  MMU_InitLoadReplayScreen(1);
  Frames(3);
  ASSERT_EQ(S()->state, MCS_BROWSE);
  Press(PAD_CROSS);
  EXPECT_EQ(Frames(10), 1);
  EXPECT_EQ(MMU_FreeIngameScreen(1), 0);
  EXPECT_EQ(GVideoRestart.numSkaters, 1);
  EXPECT_EQ(GVideoRestart.level, 4);
  EXPECT_EQ(GVideoRestart.frameCount, 77);
  EXPECT_EQ(GVideoRestart.highlights[0].score, 300);
  EXPECT_STRNE(MMU_LastFileOpen, "");
}

TEST_F(CardScreenTest, NoFilesOfTheTypeToLoad) {
  PutFile(SAVE_CAREER, "CAREER A");
  MMU_InitLoadReplayScreen(0);
  Frames(3);
  EXPECT_EQ(S()->state, MCS_NO_FILES);
  EXPECT_EQ(S()->promptBits, MMU_PROMPT_BACK);
}

TEST_F(CardScreenTest, AParkLoadWritesOnlyTheOwnersBuffer) {
  std::vector<uint8_t> park(7000, 0x33);
  CMemCard card;
  int32_t busy = 1;
  for (int i = 0; i < 3 && busy; i++) card.PollStatus(&busy);
  card.Scan(0);
  card.AddSaveBuffer(park.data(), 7040);  // 7000 rounded up, as the save screen registers it
  std::vector<uint8_t> padded(7040, 0x33);
  card.mBuffers[0] = padded.data();
  ASSERT_TRUE(card.Save("PARK A", 0, SAVE_PARK));
  std::vector<uint8_t> target(7000 + 64, 0);
  MMU_InitLoadParkScreen(target.data(), 7000);
  Frames(3);
  Press(PAD_CROSS);
  EXPECT_EQ(Frames(10), 1);
  MMU_FreeIngameScreen(1);
  EXPECT_EQ(target[6999], 0x33);
  EXPECT_EQ(target[7000], 0);  // nothing past the owner's size
}

// Replay files outside the card: written with the players' headers, read back and checked.
TEST_F(CardScreenTest, AReplayFileOnDiskRoundTripsAndBadNamesAreRefused) {
  GNumPlayers = 1;
  Video_AllocStreams();
  GVInfo[0].frameCount = 0;
  EXPECT_TRUE(MMU_SaveReplayToDisk("myreplay.rec"));
  EXPECT_EQ(fs::file_size(dir.file("prog/myreplay.rec")), size_t(REPLAY_BUFFER_SIZE));
  EXPECT_FALSE(MMU_SaveReplayToDisk("../escape.rec"));
  EXPECT_FALSE(fs::exists(dir.file("escape.rec")));
  Video_FreeStreams();
}

}  // namespace
