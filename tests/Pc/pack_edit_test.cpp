/*
 * Builds and changes pack files through the editing calls, then checks the result byte by byte or
 * through the pack reader. An edit is opened with PKR_BeginEdit, changed by adding or removing
 * resources, and written by PKR_EndEdit or dropped by PKR_AbandonEdit. The open edit and the
 * replace-all, recompress and default scheme settings live outside the calls, so they carry over
 * from one captured block to the next. Questions to the user are answered from a scripted key
 * queue, and console text is captured for comparison.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Pc/packedit.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

using qvtest::Bytes;

namespace {

std::deque<int> gKeys;
// Takes the place of the keyboard. An empty queue gives -1, which stands for a console with no
// more input, so a test cannot hang on a question.
int ScriptedKey() {
  if (gKeys.empty()) return -1;
  int k = gKeys.front();
  gKeys.pop_front();
  return k;
}

struct PackView {
  SPkrHeader header{};
  std::vector<SPkrDirEntry> folders;
  std::vector<SPkrFileEntry> files;
  std::vector<uint8_t> bytes;
};

// Reads the layout straight from the bytes, independently of the pack reader: a 16-byte header, 40
// bytes per folder, 48 per file. The counts are used as they stand, so the pack must be well
// formed. Fewer than 16 bytes give a zeroed header and empty tables.
PackView View(const std::string& path) {
  PackView v;
  v.bytes = qvtest::ReadBytes(path);
  if (v.bytes.size() < 16) return v;
  memcpy(&v.header, v.bytes.data(), 16);
  size_t at = 16;
  for (int i = 0; i < v.header.folderCount; ++i, at += 40) {
    SPkrDirEntry d;
    memcpy(&d, v.bytes.data() + at, 40);
    v.folders.push_back(d);
  }
  // The position runs on from the folder loop, as the file table follows the folder table
  // directly.
  for (int i = 0; i < v.header.fileCount; ++i, at += 48) {
    SPkrFileEntry e;
    memcpy(&e, v.bytes.data() + at, 48);
    v.files.push_back(e);
  }
  return v;
}

// Returns what the callback printed. The flush moves text still buffered in stdio into the capture
// before it closes. Captures do not nest, so the callback must not start one.
std::string Quiet(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

class PackEditTest : public testing::Test {
 protected:
  // The key hook and the queue are global, so keys left by an earlier test have to be dropped
  // here. The scratch folder member exists by then, and the tests' relative paths lead into it.
  void SetUp() override { Respack_ReadKey = ScriptedKey; gKeys.clear(); }
  qvtest::ScratchDir dir;
};

TEST_F(PackEditTest, WritesSortedAlignedPacks) {
  mkdir("src", 0777);
  qvtest::WriteFile("src/b.aaa", std::string(3000, 'b'));
  qvtest::WriteFile("src/a.bbb", "alpha");
  qvtest::WriteFile("src/_z.bbb", "under");
  qvtest::WriteFile("src/E.DAT", "");
  std::string out = Quiet([] {
    // Inside a lambda a failed ASSERT leaves the lambda and not the test, so the checks after the
    // block still run.
    ASSERT_EQ(PKR_BeginEdit("t.pkr", 2048), 1);
    EXPECT_EQ(PKR_AddResource("src/b.aaa", "zz/", RESCOMP_OPT), 1);
    EXPECT_EQ(PKR_AddResource("src/a.bbb", "zz/", RESCOMP_NONE), 1);
    EXPECT_EQ(PKR_AddResource("src/_z.bbb", "zz/", RESCOMP_NONE), 1);
    EXPECT_EQ(PKR_AddResource("src/E.DAT", "aa/", RESCOMP_OPT), 1);
    EXPECT_EQ(PKR_AddResource("src/noext", "aa/", RESCOMP_NONE), 0);  // no extension: skipped
    EXPECT_EQ(PKR_AddResource("src/.", "aa/", RESCOMP_NONE), 0);
    EXPECT_EQ(PKR_EndEdit(), 1);
  });
  // The name is stored in upper case, and the number in brackets is the size before compression.
  EXPECT_NE(out.find("Added resource zz/B.AAA [3000]\n"), std::string::npos) << out;
  PackView v = View("t.pkr");
  EXPECT_EQ(memcmp(v.header.magic, "PKR2", 4), 0);
  EXPECT_EQ(v.header.alignment, 2048);
  ASSERT_EQ(v.folders.size(), 2u);
  EXPECT_STREQ(v.folders[0].name, "aa/");
  // A folder's first field is the byte offset of its first file entry. Two folders end the folder
  // table at 16 + 80 = 96; aa/ has one entry of 48 bytes, so zz/ starts at 144.
  EXPECT_EQ(v.folders[0].first, 16 + 80);
  EXPECT_EQ(v.folders[1].first, 16 + 80 + 48);
  ASSERT_EQ(v.files.size(), 4u);
  // By folder, then extension, then name; "_" sorts before the letters.
  EXPECT_STREQ(v.files[0].name, "E.DAT");
  EXPECT_STREQ(v.files[1].name, "B.AAA");
  // In ASCII "_" is 95, after "A" at 65 but before "a" at 97, so this order is that of the names
  // in lower case.
  EXPECT_STREQ(v.files[2].name, "_Z.BBB");
  EXPECT_STREQ(v.files[3].name, "A.BBB");
  // An empty file is NONE with nothing stored, whatever was asked.
  EXPECT_EQ(v.files[0].compression, RESCOMP_NONE);
  EXPECT_EQ(v.files[0].storedSize, 0);
  // WIBD needs one run with a two-byte count, 3 bytes in all. BIBD would need 12 runs of at most
  // 255, or 24 bytes.
  EXPECT_EQ(v.files[1].compression, RESCOMP_WIBD);  // 3000 equal bytes: 3 bytes as WIBD
  EXPECT_EQ(v.files[1].storedSize, 3);
  // The tables end at 16 + 80 + 192 = 288. From there the loop checks that the gap before each
  // file's aligned offset is filled with zeros.
  int64_t end = 16 + 80 + 4 * 48;
  for (const SPkrFileEntry& e : v.files) {
    EXPECT_EQ(e.offset % 2048, 0) << e.name;
    for (int64_t i = end; i < e.offset; ++i) EXPECT_EQ(v.bytes[i], 0);
    end = e.offset + e.storedSize;
  }
  EXPECT_EQ(static_cast<int64_t>(v.bytes.size()), end);  // no padding after the last
  EXPECT_FALSE(qvtest::FileExists("t.pkr.new"));
}

TEST_F(PackEditTest, DuplicatesAskUnlessReplaceAll) {
  mkdir("src", 0777);
  qvtest::WriteFile("src/A.TXT", "one");
  qvtest::WriteFile("src/B.TXT", "two");
  Quiet([] {
    PKR_BeginEdit("t.pkr", 0);
    PKR_AddResource("src/A.TXT", "d/", RESCOMP_NONE);
    PKR_AddResource("src/B.TXT", "d/", RESCOMP_NONE);
    PKR_EndEdit();
  });
  qvtest::WriteFile("src/A.TXT", "ONE!");
  qvtest::WriteFile("src/B.TXT", "TWO!");
  // The "x" is no valid answer and is passed over; the "s" then skips the file. The new name and
  // folder also differ in case from the stored ones and must still count as duplicates.
  gKeys = {'x', 's'};
  std::string out = Quiet([] {
    PKR_BeginEdit("t.pkr", 0);
    EXPECT_EQ(PKR_AddResource("src/a.txt", "D/", RESCOMP_NONE), 0);
  });
  EXPECT_NE(out.find("\na.txt already exists in this PKR file:\n  (R)eplace, Replace (A)ll, (S)kip"
                     "\nSkipping this resource.\n"),
            std::string::npos);
  // The edit opened in the block before is still open. One "A" answers for both files below, which
  // the empty queue confirms.
  gKeys = {'A'};
  out = Quiet([] {
    EXPECT_EQ(PKR_AddResource("src/A.TXT", "d/", RESCOMP_NONE), 1);
    EXPECT_EQ(PKR_AddResource("src/B.TXT", "d/", RESCOMP_BIBD), 1);  // not asked again
    EXPECT_EQ(PKR_EndEdit(), 1);
  });
  EXPECT_TRUE(gKeys.empty());
  EXPECT_NE(out.find("Replaced resource B.TXT [4]\n"), std::string::npos);
  ASSERT_EQ(PKR_LoadPack("t.pkr"), 1);
  int32_t n = 0;
  PKR_LoadedFiles(&n);
  // Still two entries: replacing puts the new data in the old entry's place and does not add a
  // second one.
  EXPECT_EQ(n, 2);
  SPkrFileEntry e{};
  uint8_t* data = PKR_ReadResource("t.pkr", "d/", "b.txt", &e, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), e.size), "TWO!");
  // Four different bytes would make four BIBD runs of 2 bytes, 8 against 4, so the data is stored
  // as it is.
  EXPECT_EQ(e.compression, RESCOMP_NONE);  // BIBD would be larger
  free(data);
  // No console left: the question is answered "skip" rather than asked for ever.
  gKeys.clear();
  // Replace-all outlasts the edit in which it was chosen, so it must be switched off before the
  // question can come up again.
  PKR_SetReplaceAll(0);
  Quiet([] {
    PKR_BeginEdit("t.pkr", 0);
    EXPECT_EQ(PKR_AddResource("src/A.TXT", "d/", RESCOMP_NONE), 0);
    PKR_AbandonEdit();
  });
}

TEST_F(PackEditTest, RemovingTheLastFileOfAFolderRemovesTheFolder) {
  mkdir("src", 0777);
  qvtest::WriteFile("src/A.TXT", "a");
  qvtest::WriteFile("src/B.TXT", "b");
  Quiet([] {
    PKR_BeginEdit("t.pkr", 0);
    PKR_AddResource("src/A.TXT", "one/", RESCOMP_NONE);
    PKR_AddResource("src/B.TXT", "two/", RESCOMP_NONE);
    PKR_EndEdit();
    PKR_BeginEdit("t.pkr", 0);
    EXPECT_EQ(PKR_RemoveResource("a.txt", "ONE/"), 1);
    // The first call already took the file out of the open edit, so there is nothing left to
    // remove.
    EXPECT_EQ(PKR_RemoveResource("a.txt", "one/"), 0);
    PKR_EndEdit();
  });
  PackView v = View("t.pkr");
  ASSERT_EQ(v.folders.size(), 1u);
  EXPECT_STREQ(v.folders[0].name, "two/");
  // With one folder left its entry starts at 16 + 40 = 56, and the data follows the single file
  // entry at 104.
  EXPECT_EQ(v.folders[0].first, 16 + 40);
  ASSERT_EQ(v.files.size(), 1u);
  EXPECT_EQ(v.files[0].offset, 16 + 40 + 48);
  EXPECT_EQ(v.bytes.back(), 'b');
}

TEST_F(PackEditTest, RecompressKeepsTheDataAndAFailedEditKeepsTheOldPack) {
  mkdir("src", 0777);
  qvtest::WriteFile("src/R.BIN", std::string(5000, 'r'));
  qvtest::WriteFile("src/S.BIN", "short");
  Quiet([] {
    PKR_BeginEdit("t.pkr", 0);
    PKR_AddResource("src/R.BIN", "d/", RESCOMP_NONE);
    PKR_AddResource("src/S.BIN", "d/", RESCOMP_NONE);
    PKR_EndEdit();
    PKR_SetDefaultScheme(RESCOMP_ZLIB);
    PKR_SetRecompress(1);
    PKR_BeginEdit("t.pkr", 0);
    // Nothing was added or removed in this edit. The recompress setting alone makes the write pack
    // the existing files again with the default scheme.
    EXPECT_EQ(PKR_EndEdit(), 1);
  });
  PackView v = View("t.pkr");
  ASSERT_EQ(v.files.size(), 2u);
  EXPECT_EQ(v.files[0].compression, RESCOMP_ZLIB);
  EXPECT_LT(v.files[0].storedSize, 100);
  // The header and checksum of a zlib stream take 6 bytes by themselves, more than the 5 bytes of
  // "short".
  EXPECT_EQ(v.files[1].compression, RESCOMP_NONE);  // ZLIB would be larger
  uint8_t* data = PKR_ReadResourceFromFile("t.pkr", "d/", "r.bin", nullptr, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 5000), std::string(5000, 'r'));
  free(data);
  // A source that vanished before the write: the edit fails and the old pack stays whole.
  const std::vector<uint8_t> before = qvtest::ReadBytes("t.pkr");
  qvtest::WriteFile("src/GONE.BIN", "gone");
  std::string out = Quiet([] {
    PKR_SetRecompress(0);
    PKR_BeginEdit("t.pkr", 0);
    PKR_AddResource("src/GONE.BIN", "d/", RESCOMP_NONE);
    // Adding a resource notes its source, and the content is read when the edit ends. Deleting the
    // file in between is what makes the write fail.
    remove("src/GONE.BIN");
    EXPECT_EQ(PKR_EndEdit(), 0);
  });
  EXPECT_NE(out.find("Unable to open resource file src/GONE.BIN"), std::string::npos);
  EXPECT_EQ(qvtest::ReadBytes("t.pkr"), before);
  EXPECT_FALSE(qvtest::FileExists("t.pkr.new"));
  // Drops what the failed edit may still hold before the next one begins.
  PKR_AbandonEdit();
  // A damaged pack is not edited (and not destroyed).
  qvtest::WriteFile("bad.pkr", "PKR2garbage");
  // The magic is right, but the 11 bytes are less than a header.
  out = Quiet([] { EXPECT_EQ(PKR_BeginEdit("bad.pkr", 0), 0); });
  EXPECT_NE(out.find("is not a valid PKR file!"), std::string::npos);
  EXPECT_EQ(qvtest::ReadFile("bad.pkr"), "PKR2garbage");
}

TEST_F(PackEditTest, UnpackingStaysInsideTheDestination) {
  SPkrHeader h{{'P', 'K', 'R', '2'}, 1, 5, 5};
  // Five folders put the file table at 216, and five files put the data at 456.
  const int32_t t = 16 + 40 * 5;
  const int32_t data = t + 48 * 5;
  // Each folder owns one file entry, 48 bytes after the one before, so every bad name is tried by
  // itself.
  std::vector<SPkrDirEntry> d = {
      qvtest::DirEntry("../", t, 1),       qvtest::DirEntry("/tmp/", t + 48, 1),
      qvtest::DirEntry("/", t + 96, 1),    qvtest::DirEntry("ok/", t + 144, 1),
      qvtest::DirEntry("ok/../../", t + 192, 1)};
  // The entries share the single data byte, since their names are what matters here.
  std::vector<SPkrFileEntry> e = {
      qvtest::FileEntry("ESCAPE.TXT", RESCOMP_NONE, data, 1, 1),
      qvtest::FileEntry("ABS.TXT", RESCOMP_NONE, data, 1, 1),
      qvtest::FileEntry("ROOT.TXT", RESCOMP_NONE, data, 1, 1),
      qvtest::FileEntry("..", RESCOMP_NONE, data, 1, 1),
      qvtest::FileEntry("UP.TXT", RESCOMP_NONE, data, 1, 1)};
  qvtest::WriteBytes("evil.pkr", qvtest::RawPackImage(h, d, e, Bytes("x")));
  mkdir("inner", 0777);
  std::string out = Quiet([&] { PKR_UnpackPKRFile("evil.pkr", (dir.path() + "/inner/out").c_str()); });
  // From inner/out, the folder "../" would lead to inner.
  EXPECT_FALSE(qvtest::FileExists("inner/ESCAPE.TXT"));
  EXPECT_FALSE(qvtest::FileExists("/tmp/ABS.TXT"));
  EXPECT_FALSE(qvtest::FileExists("UP.TXT"));
  EXPECT_FALSE(qvtest::FileExists("inner/out/ROOT.TXT"));
  // The folder name itself is acceptable and gets created; then its file named ".." is refused.
  EXPECT_TRUE(qvtest::FileExists("inner/out/ok"));
  EXPECT_NE(out.find("\tRefusing folder name: ../\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tRefusing file name: ok/..\n"), std::string::npos) << out;
}

TEST_F(PackEditTest, ListingAndCompressionNames) {
  mkdir("src", 0777);
  qvtest::WriteFile("src/A.TXT", "abc");
  Quiet([] {
    PKR_BeginEdit("t.pkr", 0);
    PKR_AddResource("src/A.TXT", "data/", RESCOMP_NONE);
    PKR_ListPack("t.pkr", "list.txt");
    PKR_EndEdit();
  });
  EXPECT_FALSE(qvtest::FileExists("list.txt"));  // refused while editing
  Quiet([] { PKR_ListPack("t.pkr", "list.txt"); });
  // The offset is 16 + 40 + 48 = 104, as an alignment of 0 adds no padding.
  EXPECT_EQ(qvtest::ReadFile("list.txt"),
            "Dump of file: t.pkr\r\n\r\n"
            "Resource Name                   \t    Offset\t      Size\tCompressed Size\r\n" +
                std::string(80, '-') + "\r\n" +
                "data/                                     1 Files\r\n"
                "data/A.TXT                      \t       104\t         3\t         3\r\n\r\n");
  // The schemes that pack data count up from 0, while NONE, OPTIMAL and the invalid result are
  // negative. Type names are read without regard to case.
  struct Case {
    const char* text;
    int32_t scheme;
    const char* shown;
  } cases[] = {{"none", -2, "Setting compression = NONE\n"},
               {"Opt", -1, "Setting compression = OPTIMAL\n"},
               {"BIBD", 0, "Setting compression = BIBD\n"},
               {"wibd", 1, "Setting compression = WIBD\n"},
               {"ZLib", 2, "Setting compression = ZLIB\n"},
               {"zip", -3, "Invalid compression type: zip\n"}};
  for (const Case& c : cases) {
    int32_t got = 0;
    EXPECT_EQ(Quiet([&] { got = Respack_ParseCompression(c.text); }), c.shown);
    EXPECT_EQ(got, c.scheme);
  }
}
