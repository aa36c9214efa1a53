// Save files on the card: names and stamps, the header, the scan of the directory, saving,
// replacing and loading, and the failures that must not lose what is saved or in memory.
#include "modes/savefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Pc/options.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "modes/career.h"
#include "render/services.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own scratch card folder and a fresh memory pool. Put makes
// files on the card behind the back of CMemCard; Ready then polls and scans, so a test calls it
// again after the card's contents change and before it relies on the rows.
class SaveFileTest : public ::testing::Test {
 protected:
  // Built before SetUp and destroyed after TearDown, so the folder exists for as long as
  // ProgramFolder names it.
  qvtest::ScratchDir dir;

  void SetUp() override {
    fs::create_directory(dir.file("prog"));
    // The card's files are found under prog/CARD, so this must be set before a test touches the
    // card.
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    Mem_CreatePool();
    Init_SplitHeaps(16);
    // One player is the starting point; a test that needs the larger replay size raises it, and
    // the next SetUp puts it back.
    GNumPlayers = 1;
    GGameType = 1;
    // These are globals that outlive a CMemCard and a test. Left over from an earlier test, a set
    // flag or name would let a check pass without the save or load having done its work.
    MMU_CareerFileKnown = MMU_ParkFileKnown = MMU_CareerSavedThisLevel = 0;
    MMU_LastCareerFile[0] = MMU_LastParkFile[0] = MMU_LastParkName[0] = MMU_LastFileOpen[0] = 0;
  }
  void TearDown() override {
    // Cleared so that the global no longer names this test's folder once the test is over.
    ProgramFolder[0] = 0;
    Mem_DestroyPool();
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
  // Searches the whole log so far, so a match may come from any earlier step of the same test. To
  // check one step alone, compare against the log's earlier length, as the long-title test does.
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  std::string CardFile(const std::string& name) { return dir.file("prog/CARD/" + name); }
  std::vector<uint8_t> Bytes(const std::string& name) {
    std::vector<unsigned char> b = qvtest::ReadBytes(CardFile(name));
    return std::vector<uint8_t>(b.begin(), b.end());
  }

  // A card that is ready and scanned.
  void Ready(CMemCard& card, int filter = 0) {
    // As the card screen does every frame: a poll after a read starts a presence check, the
    // next one finds the card ready.
    int32_t busy = 1;
    // The poll that starts a presence check leaves busy unchanged, so busy has to begin non-zero
    // for the loop to make its second call.
    for (int frame = 0; frame < 2 && busy; frame++) card.PollStatus(&busy);
    // A failed ASSERT returns from this helper only; the calling test carries on with a card that
    // may not have been scanned.
    ASSERT_EQ(busy, 0);
    ASSERT_EQ(card.GetState(), CARD_READY);
    ASSERT_EQ(card.Scan(filter), 0);
  }
  // A save file made directly on the card, with a header titled prefix + description.
  void Put(const char* name, int blocks, int type, const char* description) {
    // The two card calls report success differently: creating gives 0, writing gives 1.
    ASSERT_EQ(PsxCard_CreateFile(0, name, blocks), 0);
    SSaveHeader h;
    MMU_WriteHeader(&h, blocks, 2, nullptr, nullptr, nullptr, nullptr);
    char prefix[32];
    MMU_GetTitlePrefix(prefix, type);
    // The title is written after MMU_WriteHeader, which got no texts to work with. The type's
    // prefix has to come first, since the scan gives back only what follows it as the description.
    snprintf(h.title, sizeof(h.title), "%s%s", prefix, description);
    // Only the header is written. The data behind it stays zero as created, which the park load in
    // the last test relies on.
    ASSERT_EQ(PsxCard_WriteFile(0, name, &h, 0, sizeof(h)), 1);
  }
};

// With no file to count up from, the first stamp is 1, not 0. Both types get 01 because making a
// name creates no file, so the second call still sees an empty card.
TEST_F(SaveFileTest, AnEmptyCardGivesTheFirstFileStampOne) {
  CMemCard card;
  Ready(card);
  EXPECT_EQ(card.GetFileCount(), 0);
  EXPECT_EQ(card.GetFreeBlocks(), 15);
  char name[PSXCARD_NAME_SIZE];
  card.MakeFileName(name, SAVE_CAREER);
  EXPECT_STREQ(name, "QRVL2_G01.SAV");
  card.MakeFileName(name, SAVE_PARK);
  EXPECT_STREQ(name, "QRVL2_P01.SAV");
  EXPECT_TRUE(Logged("Incremented time stamp to QRVL2_P01 1\n"));
  EXPECT_TRUE(Logged("new ts: 1\n"));
  EXPECT_TRUE(Logged("Card contents:\n"));
}

// The digits run 0 to 9, then A to V for 10 to 31, high digit first: AU is 10 x 32 + 30 = 350, and
// VV is 31 x 32 + 31 = 1023, the largest stamp. Each case is formatted, then read back from a file
// name placed straight into row 0, so no scan is needed.
TEST_F(SaveFileTest, StampsAreTwoBaseThirtyTwoDigits) {
  CMemCard card;
  char out[2];
  struct Case {
    int stamp;
    const char* text;
  } cases[] = {{0, "00"}, {1, "01"}, {31, "0V"}, {32, "10"}, {1023, "VV"}, {350, "AU"}};
  for (const Case& c : cases) {
    card.FormatTimeStamp(out, c.stamp);
    EXPECT_EQ(std::string(out, 2), c.text);
    snprintf(card.mRows[0].name, PSXCARD_NAME_SIZE, "QRVL2_G%.2s.SAV", c.text);
    EXPECT_EQ(card.GetTimeStamp(0), c.stamp) << c.text;
  }
  // Any other character counts as ten.
  snprintf(card.mRows[0].name, PSXCARD_NAME_SIZE, "QRVL2_Gz1.SAV");
  // The z counts as 10, so the stamp is 10 x 32 + 1 = 321.
  EXPECT_EQ(card.GetTimeStamp(0), 321);
}

// The newest file is picked by stamp across all types: park VV (1023) beats career 05, so even the
// next career name follows from it. 1023 + 1 wraps to 0.
TEST_F(SaveFileTest, TheNewestFileWrapsTheNextStampToZero) {
  Put("QRVL2_G05.SAV", 1, SAVE_CAREER, "CAREER A");
  Put("QRVL2_PVV.SAV", 1, SAVE_PARK, "PARK A");
  CMemCard card;
  Ready(card);
  ASSERT_EQ(card.GetFileCount(), 2);
  EXPECT_EQ(card.GetFreeBlocks(), 13);
  EXPECT_STREQ(card.GetFileName(card.FindNewestFile()), "QRVL2_PVV.SAV");
  char name[PSXCARD_NAME_SIZE];
  card.MakeFileName(name, SAVE_CAREER);
  EXPECT_STREQ(name, "QRVL2_G00.SAV");
  // A stamp already in use on the card is stepped over.
  Put("QRVL2_P00.SAV", 1, SAVE_PARK, "PARK B");
  // VV is still the newest, so the next stamp is again 0. As 00 is now taken for both types, each
  // name moves on to 01.
  Put("QRVL2_G00.SAV", 1, SAVE_CAREER, "CAREER B");
  Ready(card);
  card.MakeFileName(name, SAVE_CAREER);
  EXPECT_STREQ(name, "QRVL2_G01.SAV");
  card.MakeFileName(name, SAVE_PARK);
  EXPECT_STREQ(name, "QRVL2_P01.SAV");
  // Now 00 and 01 are both taken by park files, so the search has to step twice to reach 02.
  Put("QRVL2_P01.SAV", 1, SAVE_PARK, "PARK C");
  Ready(card);
  card.MakeFileName(name, SAVE_PARK);
  EXPECT_STREQ(name, "QRVL2_P02.SAV");
}

// Files are kept by their name, whatever their size: the four-block replay is reported but still
// listed, while OTHER.SAV is left out although its header holds a proper career title. The rows
// come out in name order, not in the order of creation, so the career file is row 0.
TEST_F(SaveFileTest, TheScanKeepsSaveFilesWithTheirTypesAndTitles) {
  Put("QRVL2_V02.SAV", 3, SAVE_REPLAY, "REPLAY A");
  Put("OTHER.SAV", 1, SAVE_CAREER, "not ours");
  Put("QRVL2_G03.SAV", 1, SAVE_CAREER, "CAREER A");
  Put("QRVL2_V04.SAV", 4, SAVE_REPLAY, "REPLAY B");
  CMemCard card;
  Ready(card);
  // OTHER.SAV is not listed but still takes up room: 3 + 1 + 1 + 4 = 9 blocks used.
  EXPECT_EQ(card.GetFreeBlocks(), 15 - 9);
  ASSERT_EQ(card.GetFileCount(), 3);
  EXPECT_STREQ(card.GetFileName(0), "QRVL2_G03.SAV");
  EXPECT_EQ(card.GetFileType(0), SAVE_CAREER);
  EXPECT_STREQ(card.GetDescription(0), "CAREER A");
  EXPECT_EQ(card.GetFileType(1), SAVE_REPLAY);
  EXPECT_STREQ(card.GetDescription(2), "REPLAY B");
  EXPECT_TRUE(Logged("Wrong number of blocks 4"));
  EXPECT_TRUE(Logged("0: CAREER A QRVL2_G03.SAV 3\n"));
  // The number 14 matches the length of the replay prefix, counting its trailing space.
  EXPECT_TRUE(Logged("QRVL2 REPLAY-  14\n"));
  char type[16];
  int blocks = 0;
  card.GetTypeAndBlocks(1, type, &blocks);
  EXPECT_STREQ(type, "replay");
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(card.CountFilesOfType(SAVE_REPLAY), 2);
  EXPECT_EQ(card.FindFile("QRVL2_V04.SAV"), 2);
  EXPECT_EQ(card.FindFile("OTHER.SAV"), -1);
  EXPECT_TRUE(card.HasFileName("QRVL2_G03.SAV"));
  EXPECT_TRUE(card.HasDescription("REPLAY A"));
  // Row 1 is itself REPLAY A, so leaving that row out leaves no match.
  EXPECT_FALSE(card.HasDescriptionElsewhere("REPLAY A", 1));
  // A description has to match whole; the start of one is not enough.
  EXPECT_FALSE(card.HasDescription("REPLAY"));
  // Three rows make 2 the last valid index, so 3 is the first one to be reported.
  card.GetDescription(3);
  EXPECT_TRUE(Logged("file index out of range"));
  // Filtered to one type.
  Ready(card, SAVE_CAREER);
  EXPECT_EQ(card.GetFileCount(), 1);
}

// The header is filled with N and has no terminator anywhere. After the 14-character prefix the
// description must stop at 32 characters by its own limit, or it would run on through the rest of
// the header.
TEST_F(SaveFileTest, ATitleFromTheCardIsReadWithinItsField) {
  ASSERT_EQ(PsxCard_CreateFile(0, "QRVL2_G01.SAV", 1), 0);
  std::vector<uint8_t> header(512, 'N');
  memcpy(header.data() + 4, "QRVL2 CAREER- ", 14);
  ASSERT_EQ(PsxCard_WriteFile(0, "QRVL2_G01.SAV", header.data(), 0, 512), 1);
  CMemCard card;
  Ready(card);
  ASSERT_EQ(card.GetFileCount(), 1);
  EXPECT_EQ(std::string(card.GetDescription(0)), std::string(32, 'N'));
  // A file too short for its header ends the scan.
  std::ofstream(CardFile("QRVL2_G01.SAV"), std::ios::binary | std::ios::trunc) << "SC";
  // Ready cannot be used here because it asserts that Scan returns 0, and this scan must return -1
  // with no rows.
  CMemCard again;
  int32_t busy = 1;
  again.PollStatus(&busy);
  EXPECT_EQ(again.Scan(0), -1);
  EXPECT_EQ(again.GetFileCount(), 0);
}

// A replay needs three blocks per player: the 512-byte header and one 24064-byte buffer fill 24576
// bytes, exactly three blocks of 8192. An unsupported type is reported and counted as one block.
TEST_F(SaveFileTest, BlocksNeededByType) {
  EXPECT_EQ(MMU_BlocksNeeded(SAVE_CAREER, MMU_SAVE), 1);
  EXPECT_EQ(MMU_BlocksNeeded(SAVE_PARK, MMU_SAVE), 1);
  EXPECT_EQ(MMU_BlocksNeeded(SAVE_REPLAY, MMU_SAVE), 3);
  GNumPlayers = 2;
  EXPECT_EQ(MMU_BlocksNeeded(SAVE_REPLAY, MMU_SAVE), 6);
  EXPECT_EQ(MMU_BlocksNeeded(SAVE_OTHER, MMU_SAVE), 1);
  EXPECT_TRUE(Logged("Unsupported file type"));
  MMU_BlocksNeeded(SAVE_REPLAY, MMU_LOAD);
  EXPECT_TRUE(Logged("Action type 1 must be SAVE TYPE instead of 0!"));
  GGameType = 7;
  MMU_BlocksNeeded(SAVE_REPLAY, MMU_SAVE);
  EXPECT_TRUE(Logged("Horse mode is not supported when saving off files"));
}

// Takes a career through the card and back, checking the file's layout byte by byte in between.
TEST_F(SaveFileTest, ACareerIsSavedAndLoadedWhole) {
  Career_Reset();
  uint8_t* block = reinterpret_cast<uint8_t*>(&GCareer);
  // Both loops lay down changing byte patterns, so a byte that is lost or shifted on the way shows
  // up in the comparisons below.
  for (int i = 2352; i < 2488; i++) block[i] = static_cast<uint8_t>(i * 7);
  for (int i = 2604; i < 2636; i++) block[i] = static_cast<uint8_t>(i * 3);
  GCareer.progress[4].moneyEarned = 123456;
  // The card code works on a buffer of fixed size, here 3712 bytes, not on GCareer itself. The
  // struct is copied to its start and whatever remains stays zero.
  std::vector<uint8_t> padded(MMU_CAREER_BUFFER, 0);
  memcpy(padded.data(), &GCareer, sizeof(GCareer));
  const SCareer saved = GCareer;

  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(padded.data(), MMU_CAREER_BUFFER);
  // An index equal to the file count lies past the last row, which asks for a new file instead of
  // replacing one.
  ASSERT_TRUE(card.Save("CAREER A", card.GetFileCount(), SAVE_CAREER));
  EXPECT_TRUE(MMU_CareerFileKnown);
  EXPECT_TRUE(MMU_CareerSavedThisLevel);
  EXPECT_STREQ(MMU_LastCareerFile, "QRVL2_G01.SAV");
  EXPECT_TRUE(Logged("data size = 3712\n"));
  // The data goes in at offset 512, right behind the header, and is 3712 bytes long.
  EXPECT_TRUE(Logged("written out QRVL2_G01.SAV 512 3712\n"));

  const std::vector<uint8_t> file = Bytes("QRVL2_G01.SAV");
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_EQ(file[0], 'S');
  EXPECT_EQ(file[1], 'C');
  EXPECT_EQ(file[2], 0x12);
  // Byte 3 holds the file's size in blocks; the two-player replay below has 6 here.
  EXPECT_EQ(file[3], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 4), "QRVL2 CAREER- CAREER A");
  // The title field covers bytes 4 to 67, and the 28 bytes after it must stay zero.
  for (int i = 68; i < 96; i++) EXPECT_EQ(file[i], 0) << i;
  EXPECT_EQ(memcmp(file.data() + 128, file.data() + 384, 128), 0);  // frame 3 is frame 1
  EXPECT_EQ(memcmp(file.data() + 512, &saved, sizeof(saved)), 0);

  // The career and its flag are wiped first, so that only the load can bring them back.
  memset(&GCareer, 0, sizeof(GCareer));
  MMU_CareerFileKnown = 0;
  CMemCard loader;
  Ready(loader, SAVE_CAREER);
  ASSERT_EQ(loader.GetFileCount(), 1);
  EXPECT_STREQ(loader.GetDescription(0), "CAREER A");
  // The 0xEE filling makes any part the load fails to write differ from what was saved.
  std::vector<uint8_t> in(MMU_CAREER_BUFFER, 0xEE);
  loader.AddSaveBuffer(in.data(), MMU_CAREER_BUFFER);
  ASSERT_TRUE(loader.Load(0, SAVE_CAREER));
  // Load fills the registered buffer and leaves GCareer alone; copying it over is the caller's
  // step.
  memcpy(&GCareer, in.data(), sizeof(GCareer));
  EXPECT_EQ(memcmp(&GCareer, &saved, sizeof(saved)), 0);
  EXPECT_TRUE(MMU_CareerFileKnown);
  EXPECT_STREQ(MMU_LastFileOpen, "QRVL2_G01.SAV");
  EXPECT_TRUE(Logged("MMU_LastFileOpen = QRVL2_G01.SAV\n"));
}

// The buffers are written back to back in the order they were added: the first at 512, the second
// at 512 + 24064 = 24576, ending at 48640 of the 49152 bytes. The marked first and last bytes
// would show a buffer placed one byte off.
TEST_F(SaveFileTest, ATwoPlayerReplayTakesSixBlocks) {
  GNumPlayers = 2;
  std::vector<uint8_t> one(MMU_REPLAY_BUFFER, 0x11), two(MMU_REPLAY_BUFFER, 0x22);
  one[0] = 0xA1;
  two[MMU_REPLAY_BUFFER - 1] = 0xB2;
  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(one.data(), MMU_REPLAY_BUFFER);
  card.AddSaveBuffer(two.data(), MMU_REPLAY_BUFFER);
  ASSERT_TRUE(card.Save("REPLAY A", 0, SAVE_REPLAY));
  EXPECT_TRUE(Logged("data size = 48128\n"));
  const std::vector<uint8_t> file = Bytes("QRVL2_V01.SAV");
  ASSERT_EQ(file.size(), 6u * 8192);
  EXPECT_EQ(file[3], 6);
  EXPECT_EQ(memcmp(file.data() + 512, one.data(), one.size()), 0);
  EXPECT_EQ(memcmp(file.data() + 24576, two.data(), two.size()), 0);
  EXPECT_EQ(file[48640], 0);  // nothing past the second buffer
  // Only career saves set this flag; saving a replay must leave it clear.
  EXPECT_FALSE(MMU_CareerFileKnown);
}

// The 64 characters fill the title field and leave no room for its terminator, so the last one
// gives way to a zero at byte 67. The remembered park name is not cut.
TEST_F(SaveFileTest, ATooLongTitleIsReportedAndCut) {
  std::vector<uint8_t> data(128, 1);
  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(data.data(), 128);
  const std::string user(52, 'L');  // 12 + 52 = 64 characters with the park prefix
  ASSERT_TRUE(card.Save(user.c_str(), 0, SAVE_PARK));
  EXPECT_TRUE(Logged("Went into reserve space"));
  const std::vector<uint8_t> file = Bytes("QRVL2_P01.SAV");
  EXPECT_EQ(file[4 + 63], 0);
  for (int i = 68; i < 96; i++) EXPECT_EQ(file[i], 0) << i;
  EXPECT_STREQ(MMU_LastParkName, user.c_str());
  EXPECT_TRUE(MMU_ParkFileKnown);
  EXPECT_STREQ(MMU_LastParkFile, "QRVL2_P01.SAV");
  // A name that fits leaves no such report.
  const std::string before = Log();
  card.Save("PARK A", 0, SAVE_PARK);
  // The log still holds the first save's report, so only the text added since is searched.
  EXPECT_EQ(Log().substr(before.size()).find("Went into reserve space"), std::string::npos);
}

// The user's text goes into the title only, while the file name is made from type and stamp. The
// text therefore comes back unchanged from the scan.
TEST_F(SaveFileTest, AUserNameNeverBecomesAPath) {
  std::vector<uint8_t> data(128, 3);
  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(data.data(), 128);
  ASSERT_TRUE(card.Save("../../escape/x", 0, SAVE_PARK));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.file("prog/CARD"))) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"QRVL2_P01.SAV"});
  // From prog/CARD, two steps up lead to the scratch folder, so that is where a path made from the
  // name would have ended up.
  EXPECT_FALSE(fs::exists(dir.file("escape")));
  Ready(card);
  EXPECT_STREQ(card.GetDescription(0), "../../escape/x");
}

// Replacing 03 while 07 is the newest writes the data under 08 and removes 03. A file that is
// already the newest needs no new stamp and is replaced under its own name.
TEST_F(SaveFileTest, ReplacingAnOlderFileMakesItTheNewest) {
  Put("QRVL2_G03.SAV", 1, SAVE_CAREER, "CAREER A");
  Put("QRVL2_G07.SAV", 1, SAVE_CAREER, "CAREER B");
  std::vector<uint8_t> data(MMU_CAREER_BUFFER, 0x5C);
  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(data.data(), MMU_CAREER_BUFFER);
  ASSERT_EQ(card.FindFile("QRVL2_G03.SAV"), 0);
  ASSERT_TRUE(card.Save("CAREER A", 0, SAVE_CAREER));
  EXPECT_FALSE(fs::exists(CardFile("QRVL2_G03.SAV")));
  ASSERT_TRUE(fs::exists(CardFile("QRVL2_G08.SAV")));
  EXPECT_EQ(Bytes("QRVL2_G08.SAV")[512], 0x5C);
  EXPECT_TRUE(Logged("Incremented time stamp to QRVL2_G08.SAV 8\n"));
  // Replacing the newest keeps its name.
  Ready(card);
  ASSERT_TRUE(card.Save("CAREER A", card.FindFile("QRVL2_G08.SAV"), SAVE_CAREER));
  EXPECT_TRUE(fs::exists(CardFile("QRVL2_G08.SAV")));
  EXPECT_TRUE(fs::exists(CardFile("QRVL2_G07.SAV")));
}

// The card is full: 6 + 6 + 3 = 15 blocks. Removing the old replay frees three, the new one needs
// six, so the save fails after the old file has been taken off and it must be restored byte for
// byte.
TEST_F(SaveFileTest, AFailedReplacementPutsTheOldFileBack) {
  Put("QRVL2_V01.SAV", 6, SAVE_REPLAY, "REPLAY A");
  Put("QRVL2_V02.SAV", 6, SAVE_REPLAY, "REPLAY B");
  Put("QRVL2_V03.SAV", 3, SAVE_REPLAY, "REPLAY C");
  std::vector<uint8_t> marker(64, 0x77);
  // A mark inside the data area, so that restoring only the header would not pass.
  ASSERT_EQ(PsxCard_WriteFile(0, "QRVL2_V03.SAV", marker.data(), 4000, 64), 1);
  const std::vector<uint8_t> before = Bytes("QRVL2_V03.SAV");
  // A two-player replay needs six blocks; the three freed by the old file are not enough.
  GNumPlayers = 2;
  std::vector<uint8_t> one(MMU_REPLAY_BUFFER, 1), two(MMU_REPLAY_BUFFER, 2);
  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(one.data(), MMU_REPLAY_BUFFER);
  card.AddSaveBuffer(two.data(), MMU_REPLAY_BUFFER);
  EXPECT_FALSE(card.Save("REPLAY C", card.FindFile("QRVL2_V03.SAV"), SAVE_REPLAY));
  EXPECT_EQ(Bytes("QRVL2_V03.SAV"), before);
  EXPECT_FALSE(fs::exists(CardFile("QRVL2_V04.SAV")));
  EXPECT_TRUE(Logged("put back"));
}

// The header counts towards the size: 512 + 8192 = 8704 bytes do not fit the single block of a
// career file, although the data alone would.
TEST_F(SaveFileTest, AnOverfullSaveIsRefusedBeforeTheCardIsTouched) {
  Put("QRVL2_G01.SAV", 1, SAVE_CAREER, "CAREER A");
  const std::vector<uint8_t> before = Bytes("QRVL2_G01.SAV");
  std::vector<uint8_t> big(8192, 9);
  CMemCard card;
  Ready(card);
  card.AddSaveBuffer(big.data(), 8192);
  EXPECT_FALSE(card.Save("CAREER A", 0, SAVE_CAREER));
  EXPECT_TRUE(Logged("File overflows block size"));
  EXPECT_EQ(Bytes("QRVL2_G01.SAV"), before);
  card.AddSaveBuffer(big.data(), 128);
  card.AddSaveBuffer(big.data(), 128);
  card.AddSaveBuffer(big.data(), 128);
  // The refused save kept its buffer, so this is the fifth. Four is the limit, and the extra one
  // is reported and not added.
  card.AddSaveBuffer(big.data(), 128);
  EXPECT_TRUE(Logged("Too many save buffers"));
  EXPECT_EQ(card.mBufferCount, 4);
}

// A load must have all its data before it changes any buffer. The replay file holds the whole
// first buffer but only 100 bytes of the second, so copying each one as it is read would already
// have overwritten the first.
TEST_F(SaveFileTest, AFailedLoadLeavesTheBuffersAsTheyWere) {
  Put("QRVL2_V01.SAV", 3, SAVE_REPLAY, "REPLAY A");
  Put("QRVL2_G02.SAV", 1, SAVE_CAREER, "CAREER A");
  // The replay file is cut short inside its second buffer's range, the career file before its data.
  fs::resize_file(CardFile("QRVL2_V01.SAV"), 512 + 24064 + 100);
  // A career needs 512 + 3712 = 4224 bytes. At 1000 the header is still whole, so the scan lists
  // the file and only the load fails.
  fs::resize_file(CardFile("QRVL2_G02.SAV"), 1000);
  GNumPlayers = 2;
  CMemCard card;
  Ready(card);
  ASSERT_EQ(card.GetFileCount(), 2);
  std::vector<uint8_t> one(MMU_REPLAY_BUFFER, 0x61), two(MMU_REPLAY_BUFFER, 0x62);
  card.AddSaveBuffer(one.data(), MMU_REPLAY_BUFFER);
  card.AddSaveBuffer(two.data(), MMU_REPLAY_BUFFER);
  EXPECT_FALSE(card.Load(card.FindFile("QRVL2_V01.SAV"), SAVE_REPLAY));
  EXPECT_EQ(one, std::vector<uint8_t>(MMU_REPLAY_BUFFER, 0x61));
  EXPECT_EQ(two, std::vector<uint8_t>(MMU_REPLAY_BUFFER, 0x62));

  Career_Reset();
  // A non-zero value, so that an untouched career can be told from one overwritten with the file's
  // zeros.
  GCareer.progress[2].moneyToSpend = 999;
  const SCareer saved = GCareer;
  std::vector<uint8_t> in(MMU_CAREER_BUFFER);
  memcpy(in.data(), &GCareer, sizeof(GCareer));
  CMemCard loader;
  Ready(loader, SAVE_CAREER);
  loader.AddSaveBuffer(in.data(), MMU_CAREER_BUFFER);
  EXPECT_FALSE(loader.Load(0, SAVE_CAREER));
  EXPECT_EQ(memcmp(in.data(), &saved, sizeof(saved)), 0);
  EXPECT_EQ(memcmp(&GCareer, &saved, sizeof(saved)), 0);
  EXPECT_FALSE(MMU_CareerFileKnown);
}

// Follows one park file from load to deletion, together with the names the module remembers.
TEST_F(SaveFileTest, DeleteFormatAndTheCardState) {
  Put("QRVL2_P01.SAV", 1, SAVE_PARK, "PARK A");
  CMemCard card;
  EXPECT_EQ(card.GetState(), CARD_NONE);
  Ready(card);
  std::vector<uint8_t> park(256, 4);
  card.AddSaveBuffer(park.data(), 256);
  ASSERT_TRUE(card.Load(0, SAVE_PARK));
  EXPECT_STREQ(MMU_LastParkName, "PARK A");
  EXPECT_STREQ(MMU_LastParkFile, "QRVL2_P01.SAV");
  EXPECT_EQ(park[0], 0);  // the file's data, zero as created
  // The scan read from the card: the next poll starts a presence check and keeps the state.
  int32_t busy = 7;
  card.PollStatus(&busy);
  // Still 7: the poll that starts the check does not write to busy, so a caller must not take an
  // old value for an answer.
  EXPECT_EQ(busy, 7);
  card.PollStatus(&busy);
  EXPECT_EQ(busy, 0);
  EXPECT_TRUE(card.Delete(0));
  EXPECT_FALSE(fs::exists(CardFile("QRVL2_P01.SAV")));
  // The file is already gone, so a second delete of the same row fails.
  EXPECT_FALSE(card.Delete(0));
  EXPECT_TRUE(card.Format());
  char out[64];
  // The remembered names live outside the card object and survive both the delete and the format.
  MMU_GetLastParkName(out);
  EXPECT_STREQ(out, "PARK A");
  MMU_GetLastFileOpen(out);
  EXPECT_STREQ(out, "QRVL2_P01.SAV");
  // A null buffer is reported, not written to.
  MMU_GetLastFileOpen(nullptr);
  EXPECT_TRUE(Logged("No return buffer specified"));
  MMU_CareerFileKnown = 1;
  MMU_ForgetCareerFile();
  EXPECT_EQ(MMU_CareerFileKnown, 0);
}

}  // namespace
