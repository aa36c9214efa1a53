/*
 * Drives the park file menu, which loads a park from numbered slot files or, through its card
 * face, takes one from a saved game. The tests write a pack with a names text and slot files, open
 * the menu on a byte buffer, set button presses in Pads and call Update until it reports an end.
 * Buffer, ParkName and MMU_ParkFileKnown start with known values, so the checks show what a choice
 * changes and what backing out or a failed load leaves alone.
 */
#include "parkeditor/parkfilemenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/pad.h"
#include "createskater/createmenu.h"
#include "modes/savefile.h"
#include "parkeditor/editorglobal.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The sum wraps at 256: seed 5 gives 5, 12, 19 and at index 36 the value 1. Since 7 is odd, 256
// bytes in a row all differ, so data loaded at a wrong offset does not match.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + i * 7);
  return v;
}

class ParkFileMenuTest : public ::testing::Test {
 protected:
  // Pads is global and would carry presses over from an earlier test. The flag starts at 1 so that
  // a load which clears it can be seen. WritePack opens the file system later, once a pack exists.
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    memset(Pads, 0, sizeof(Pads));
    EditorGlobal_SetParkName("old park", 0);
    MMU_ParkFileKnown = 1;
  }
  void TearDown() override {
    FileIO_Close();
    Mem_DestroyPool();
  }
  // The pack has to be on disk before FileIO_Init opens it.
  void WritePack(const std::vector<qvtest::PackFile>& files) {
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
  }
  void StandardPack() {
    WritePack({{"data/", "CDParks.txt", Bytes("; park names\r\n$First Park\r\n$Second\r\n$Third\r\n")},
               {"data/", "park0.prk", Pattern(300, 1)},
               {"data/", "park1.prk", Pattern(9000, 5)}});
  }
  // No pad reading runs in these tests, so a press that the menu does not use stays set until the
  // test clears it.
  static void Press(int pad, int button) { Pads[pad].buttons[button].pressed = 1; }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }

  qvtest::ScratchDir dir;
};

TEST(ParkFileNames, NamesRunFromDollarToCarriageReturnAndMissingOnesAreEmpty) {
  std::string text = "comment $A\r\n junk $Bee Cee\r\n$\r\n$Unended";
  const char* names[PARK_FILE_SLOTS];
  // Text before a dollar sign is skipped, and an empty name still takes a slot. "$Unended" has no
  // carriage return to close it and is dropped, which leaves 3.
  EXPECT_EQ(ParkFile_ParseSlotNames(text.data(), int(text.size()), names), 3);
  EXPECT_STREQ(names[0], "A");
  EXPECT_STREQ(names[1], "Bee Cee");
  EXPECT_STREQ(names[2], "");
  for (int i = 3; i < PARK_FILE_SLOTS; i++) EXPECT_STREQ(names[i], "") << i;
  // Fifty names and then more: only fifty are taken.
  std::string many;
  for (int i = 0; i < 60; i++) many += "$N" + std::to_string(i) + "\r\n";
  EXPECT_EQ(ParkFile_ParseSlotNames(many.data(), int(many.size()), names), PARK_FILE_SLOTS);
  EXPECT_STREQ(names[49], "N49");
}

TEST_F(ParkFileMenuTest, ChoosingSlotZeroLoadsItsFileAndNamesThePark) {
  StandardPack();
  // The 0xEE filling makes untouched bytes visible: after a 300-byte file, byte 300 must still
  // hold it.
  std::vector<uint8_t> buffer(PARK_FILE_BUFFER_SIZE, 0xEE);
  CParkFileMenu menu(0, buffer.data(), 1);
  EXPECT_STREQ(menu.slotNames[0], "First Park");
  EXPECT_STREQ(menu.slotNames[2], "Third");
  EXPECT_STREQ(menu.slotNames[3], "");
  EXPECT_EQ(menu.menu->pad, 1);
  EXPECT_EQ(menu.Update(), PARKFILE_RUNNING);
  Press(0, PAD_CROSS);  // not this menu's pad
  EXPECT_EQ(menu.Update(), PARKFILE_RUNNING);
  Pads[0].buttons[PAD_CROSS].pressed = 0;
  Press(1, PAD_CROSS);
  EXPECT_EQ(menu.Update(), PARKFILE_DONE);
  const std::vector<uint8_t> want = Pattern(300, 1);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), buffer.begin()));
  EXPECT_EQ(buffer[300], 0xEE);
  EXPECT_STREQ(ParkName, "First Park");
  EXPECT_EQ(ParkIsEmpty, 0);
  // A park from a slot clears the flag that SetUp set, while taking a card name leaves it at 1.
  EXPECT_EQ(MMU_ParkFileKnown, 0);
  EXPECT_NE(Log().find("loading park0.prk!!! size is 300"), std::string::npos);
}

TEST_F(ParkFileMenuTest, BackingOutChangesNeitherBufferNorName) {
  StandardPack();
  std::vector<uint8_t> buffer(PARK_FILE_BUFFER_SIZE, 0xEE);
  CParkFileMenu menu(0, buffer.data());
  Press(0, PAD_TRIANGLE);
  EXPECT_EQ(menu.Update(), PARKFILE_BACK);
  EXPECT_EQ(buffer, std::vector<uint8_t>(PARK_FILE_BUFFER_SIZE, 0xEE));
  EXPECT_STREQ(ParkName, "old park");
  EXPECT_EQ(MMU_ParkFileKnown, 1);
}

TEST_F(ParkFileMenuTest, ALargeSlotFileIsCutAtTheBufferAndAMissingOneLoadsNothing) {
  StandardPack();
  // The menu is told of PARK_CARD_BUFFER_SIZE bytes, and the 4 behind them are guards against
  // writing past that limit.
  std::vector<uint8_t> buffer(PARK_CARD_BUFFER_SIZE + 4, 0xEE);
  CParkFileMenu menu(0, buffer.data(), 0, PARK_CARD_BUFFER_SIZE);
  Press(0, PAD_DOWN);
  menu.Update();
  Press(0, PAD_CROSS);
  EXPECT_EQ(menu.Update(), PARKFILE_DONE);
  const std::vector<uint8_t> want = Pattern(9000, 5);
  EXPECT_TRUE(std::equal(want.begin(), want.begin() + PARK_CARD_BUFFER_SIZE, buffer.begin()));
  EXPECT_EQ(buffer[PARK_CARD_BUFFER_SIZE], 0xEE);
  EXPECT_STREQ(ParkName, "Second");

  // Slot 2 is named but has no file.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  // The same menu goes on after a load with its cursor on slot 1, so one more step down reaches
  // slot 2.
  Press(0, PAD_DOWN);
  menu.Update();
  Press(0, PAD_CROSS);
  EXPECT_EQ(menu.Update(), PARKFILE_BACK);
  EXPECT_EQ(buffer, std::vector<uint8_t>(PARK_CARD_BUFFER_SIZE + 4, 0xEE));
  EXPECT_STREQ(ParkName, "Second");
  EXPECT_NE(Log().find("Park file park2.prk is missing"), std::string::npos);
}

TEST_F(ParkFileMenuTest, WithoutANamesFileTheSlotsAreBlankButStillLoad) {
  WritePack({{"data/", "park0.prk", Pattern(40, 9)}});
  std::vector<uint8_t> buffer(PARK_FILE_BUFFER_SIZE, 0);
  CParkFileMenu menu(0, buffer.data());
  EXPECT_EQ(menu.namesText, nullptr);
  EXPECT_STREQ(menu.slotNames[0], "");
  Press(0, PAD_CROSS);
  EXPECT_EQ(menu.Update(), PARKFILE_DONE);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_NE(Log().find("No park names in CDParks.txt"), std::string::npos);
}

TEST_F(ParkFileMenuTest, TheCardFaceRunsAsItsPlayerAndAParkFromItKeepsTheAutosaveFlag) {
  WritePack({});
  std::vector<uint8_t> buffer(PARK_CARD_BUFFER_SIZE, 0);
  ActivePlayer = 0;
  {
    CParkFileMenu card(1, buffer.data(), 1);
    EXPECT_EQ(card.menu, nullptr);
    // Backing out of the card screen ends the card face.
    int r = PARKFILE_RUNNING;
    // The frame limit turns a card screen that does not close into a failed check instead of an
    // endless loop.
    for (int frame = 0; frame < 200 && r == PARKFILE_RUNNING; frame++) {
      Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
      r = card.Update();
    }
    EXPECT_NE(r, PARKFILE_RUNNING);
    EXPECT_EQ(ActivePlayer, 0);
    // A card name longer than the park's name is cut, not written past it.
    std::string longName(60, 'C');
    // This copy is cut to its own array as well, and what remains must still be longer than a park
    // name for the next check to mean anything.
    snprintf(MMU_LastParkName, sizeof(MMU_LastParkName), "%s", longName.c_str());
    card.TakeCardName();
    // The last byte of ParkName is kept for the terminator, so PARK_NAME_SIZE - 1 characters
    // remain.
    EXPECT_EQ(std::string(ParkName), longName.substr(0, PARK_NAME_SIZE - 1));
    EXPECT_EQ(MMU_ParkFileKnown, 1);
  }
}

}  // namespace
