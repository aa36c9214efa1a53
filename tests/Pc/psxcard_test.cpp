/*
 * Runs the PsxCard calls against real files: a card is a CARD folder below ProgramFolder, or below
 * the working folder when that is empty, and holds up to 15 blocks of 8192 bytes. Most tests first
 * build a Card, which points the ProgramFolder global at a fresh scratch folder, so each of them
 * starts with an empty card and can check files and log lines directly. Creating, deleting and
 * listing answer 0 on success, while reading and writing answer 1 on success and 0 on refusal.
 * PsxCard_Sync then names the last operation, with result 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Pc/options.h"
#include "Pc/psxcard.h"
#include "tests/support/testsupport.h"

namespace {

// A card whose folder lies in a fresh program folder.
struct Card : qvtest::ScratchDir {
  // The base class is built first, so file() already works here. CARD itself is not made, which
  // lets a test see whether a call made it.
  Card() {
    std::filesystem::create_directory(file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", file("prog").c_str());
  }
  // ProgramFolder outlives the test, so it is emptied before the base class goes; otherwise later
  // tests would still be pointed at this folder.
  ~Card() { ProgramFolder[0] = 0; }
  std::string CardFile(const std::string& name) const { return file("prog/CARD/" + name); }
  std::string Log() const { return qvtest::ReadFile(file("QVPCERR.LOG")); }
};

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted to be comparable with a
  // literal list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PsxCard, SyncAnswersTheLastOperationWithResultZero) {
  int32_t op = -1, result = -1;
  // Both outputs start at -1, which proves that Sync fills them in even when nothing was started.
  EXPECT_EQ(PsxCard_Sync(1, &op, &result), 1);
  EXPECT_EQ(op, PSXCARD_OP_NONE);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PsxCard_StartAccept(0), 0);
  EXPECT_EQ(PsxCard_Sync(0, &op, &result), 1);
  EXPECT_EQ(op, PSXCARD_OP_ACCEPT);
  EXPECT_EQ(result, 0);
  // StartCheck answers 1 where StartAccept answers 0, yet Sync reports both in the same way.
  EXPECT_EQ(PsxCard_StartCheck(0), 1);
  EXPECT_EQ(PsxCard_Sync(1, &op, &result), 1);
  EXPECT_EQ(op, PSXCARD_OP_CHECK);
  EXPECT_EQ(PsxCard_Format(0), 0);
}

TEST(PsxCard, FileIsWrittenListedReadBackAndDeleted) {
  Card card;
  SPsxCardRow rows[16];
  // The 0xEE fill tells cleared bytes from untouched ones. There are 16 rows for a request of 15,
  // and at 40 bytes a row, byte 600 is the first one of the spare row.
  memset(rows, 0xEE, sizeof(rows));
  int32_t count = 99;
  // An empty card: rows 0..14 cleared (600 bytes), nothing listed.
  EXPECT_EQ(PsxCard_GetDirectory(0, "*.SAV", rows, &count, 0, 15), 0);
  EXPECT_EQ(count, 0);
  for (size_t i = 0; i < 600; i++) ASSERT_EQ(reinterpret_cast<uint8_t*>(rows)[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<uint8_t*>(rows)[600], 0xEE);

  ASSERT_EQ(PsxCard_CreateFile(0, "QRVL2_G01.SAV", 1), 0);
  ASSERT_EQ(PsxCard_CreateFile(0, "QRVL2_V01.SAV", 3), 0);
  // This name does not match *.SAV, so the listing below must leave it out and count 2.
  ASSERT_EQ(PsxCard_CreateFile(0, "OTHER.DAT", 1), 0);
  EXPECT_EQ(std::filesystem::file_size(card.CardFile("QRVL2_V01.SAV")), 3u * 8192u);

  std::vector<uint8_t> header(512), data(3712);
  // The two patterns differ, so a part stored at the wrong offset would show up when read back.
  for (size_t i = 0; i < header.size(); i++) header[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 13 + 1);
  EXPECT_EQ(PsxCard_WriteFile(0, "QRVL2_G01.SAV", header.data(), 0, 512), 1);
  int32_t op = 0, result = -1;
  PsxCard_Sync(0, &op, &result);
  EXPECT_EQ(op, PSXCARD_OP_WRITE);
  EXPECT_EQ(result, 0);
  // This write starts where the header ends; the header is compared again further down, so a write
  // must keep the bytes outside its own range.
  EXPECT_EQ(PsxCard_WriteFile(0, "QRVL2_G01.SAV", data.data(), 512, 3712), 1);
  // No temporary file stays behind.
  EXPECT_EQ(FolderEntries(card.file("prog/CARD")),
            (std::vector<std::string>{"OTHER.DAT", "QRVL2_G01.SAV", "QRVL2_V01.SAV"}));

  EXPECT_EQ(PsxCard_GetDirectory(0, "*.SAV", rows, &count, 0, 15), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(rows[0].name, "QRVL2_G01.SAV");
  EXPECT_EQ(rows[0].size, 8192);
  EXPECT_STREQ(rows[1].name, "QRVL2_V01.SAV");
  EXPECT_EQ(rows[1].size, 3 * 8192);
  EXPECT_EQ(rows[2].name[0], 0);

  std::vector<uint8_t> back(512), backData(3712);
  EXPECT_EQ(PsxCard_ReadFile(0, "QRVL2_G01.SAV", back.data(), 0, 512), 1);
  PsxCard_Sync(0, &op, &result);
  EXPECT_EQ(op, PSXCARD_OP_READ);
  EXPECT_EQ(back, header);
  EXPECT_EQ(PsxCard_ReadFile(0, "QRVL2_G01.SAV", backData.data(), 512, 3712), 1);
  EXPECT_EQ(backData, data);
  // The rest of the block is still zero.
  uint8_t tail[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // 8184 + 8 = 8192, so this read ends exactly at the end of the one-block file and is still
  // allowed.
  EXPECT_EQ(PsxCard_ReadFile(0, "QRVL2_G01.SAV", tail, 8184, 8), 1);
  for (uint8_t b : tail) EXPECT_EQ(b, 0);

  EXPECT_EQ(PsxCard_DeleteFile(0, "QRVL2_G01.SAV"), 0);
  EXPECT_EQ(PsxCard_DeleteFile(0, "QRVL2_G01.SAV"), PSXCARD_REFUSED);
  EXPECT_EQ(PsxCard_ReadFile(0, "QRVL2_G01.SAV", back.data(), 0, 512), 0);
  EXPECT_EQ(PsxCard_GetDirectory(0, "*.SAV", rows, &count, 0, 15), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(rows[0].name, "QRVL2_V01.SAV");
}

TEST(PsxCard, FullCardRefusesANewFileAndKeepsWhatIsSaved) {
  Card card;
  ASSERT_EQ(PsxCard_CreateFile(0, "A.SAV", 6), 0);
  ASSERT_EQ(PsxCard_CreateFile(0, "B.SAV", 6), 0);
  uint8_t saved[4] = {9, 8, 7, 6};
  ASSERT_EQ(PsxCard_WriteFile(0, "A.SAV", saved, 100, 4), 1);
  // 12 of 15 blocks in use.
  EXPECT_EQ(PsxCard_CreateFile(0, "C.SAV", 4), PSXCARD_REFUSED);
  EXPECT_NE(card.Log().find("CARD: create of C.SAV refused: 4 blocks needed, 3 free\n"),
            std::string::npos);
  EXPECT_FALSE(qvtest::FileExists(card.CardFile("C.SAV")));
  // Three blocks are free (15 - 12), so this one fits exactly and fills the card; after it even a
  // single block is refused.
  EXPECT_EQ(PsxCard_CreateFile(0, "C.SAV", 3), 0);
  EXPECT_EQ(PsxCard_CreateFile(0, "D.SAV", 1), PSXCARD_REFUSED);
  // An existing file is not made again (and not emptied).
  EXPECT_EQ(PsxCard_CreateFile(0, "A.SAV", 1), PSXCARD_REFUSED);
  uint8_t back[4] = {};
  EXPECT_EQ(PsxCard_ReadFile(0, "A.SAV", back, 100, 4), 1);
  EXPECT_EQ(memcmp(back, saved, 4), 0);
  // Writes and reads stay inside the file.
  struct Range {
    int offset, bytes;
  } outside[] = {{6 * 8192 - 3, 4}, {-1, 4}, {0, -4}, {6 * 8192, 1}};
  // The file is 6 * 8192 = 49152 bytes long. The first range starts at 49149 and would end at
  // 49153, one byte too far; the last starts right at the end. Negative offsets and lengths are
  // refused as well.
  for (const Range& r : outside) {
    EXPECT_EQ(PsxCard_WriteFile(0, "A.SAV", saved, r.offset, r.bytes), 0) << r.offset;
    EXPECT_EQ(PsxCard_ReadFile(0, "A.SAV", back, r.offset, r.bytes), 0) << r.offset;
  }
  // A refused write must not have made the file longer.
  EXPECT_EQ(std::filesystem::file_size(card.CardFile("A.SAV")), 6u * 8192u);
  EXPECT_EQ(PsxCard_WriteFile(0, "MISSING.SAV", saved, 0, 4), 0);
  // Zero blocks are refused although they would need no space, and 16 is more than even an empty
  // card holds.
  EXPECT_EQ(PsxCard_CreateFile(0, "E.SAV", 0), PSXCARD_REFUSED);
  EXPECT_EQ(PsxCard_CreateFile(0, "E.SAV", 16), PSXCARD_REFUSED);
}

TEST(PsxCard, NamesOutsideTheCardNameSetAreRefused) {
  Card card;
  // The last name has 20 letters and is refused, while the 19-letter one in the good list passes,
  // so 19 is the longest length. A single dot inside a name is fine, but two in a row are not.
  const char* bad[] = {"",          "..",          "../QRVL2.SAV", "a/b.SAV",  "a\\b.SAV",
                       "/tmp/x",    "C:X.SAV",     "A..SAV",       "SP CE.SAV", "TAB\tX",
                       "\xC3\xA9.SAV", "~A.SAV.tmp", ".",            "ABCDEFGHIJKLMNOPQRST"};
  uint8_t buf[4] = {};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PsxCard_IsCardName(name));
    EXPECT_EQ(PsxCard_CreateFile(0, name, 1), PSXCARD_REFUSED);
    EXPECT_EQ(PsxCard_WriteFile(0, name, buf, 0, 4), 0);
    EXPECT_EQ(PsxCard_ReadFile(0, name, buf, 0, 4), 0);
    EXPECT_EQ(PsxCard_DeleteFile(0, name), PSXCARD_REFUSED);
  }
  EXPECT_FALSE(PsxCard_IsCardName(nullptr));
  EXPECT_NE(card.Log().find("CARD: create refused: \"../QRVL2.SAV\" is not a card file name\n"),
            std::string::npos);
  // Nothing was made anywhere.
  EXPECT_TRUE(FolderEntries(card.file("prog")).empty());
  // Only the log has joined the program folder here. Capitals sort before small letters, hence the
  // order.
  EXPECT_EQ(FolderEntries(card.path()), (std::vector<std::string>{"QVPCERR.LOG", "prog"}));
  const char* good[] = {"QRVL2_GA9.SAV", "a", "x-y_z.1", "ABCDEFGHIJKLMNOPQRS"};
  for (const char* name : good) EXPECT_TRUE(PsxCard_IsCardName(name)) << name;
}

TEST(PsxCard, WithoutAProgramFolderTheCardLiesInTheWorkingFolder) {
  qvtest::ScratchDir dir;
  ProgramFolder[0] = 0;
  ASSERT_EQ(PsxCard_CreateFile(0, "QRVL2_P00.SAV", 1), 0);
  EXPECT_TRUE(qvtest::FileExists(dir.file("CARD/QRVL2_P00.SAV")));
  // Stray files in the folder are no card files.
  qvtest::WriteFile(dir.file("CARD/~QRVL2_P01.SAV.tmp"), "half");
  // This name matches *.SAV but contains a space, so the listing has to apply the card name rule
  // on top of the pattern to arrive at a count of 1.
  qvtest::WriteFile(dir.file("CARD/bad name.SAV"), "x");
  SPsxCardRow rows[15];
  int32_t count = 0;
  PsxCard_GetDirectory(0, "*.SAV", rows, &count, 0, 15);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(rows[0].name, "QRVL2_P00.SAV");
}

}  // namespace
