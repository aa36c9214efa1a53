/*
 * Checks the PRE package manager: the byte layout of an image, lookup by name across slots,
 * damaged images, the manager's own creation and deletion, and loading from a pack through the
 * file layer. Images are built in memory, copied into a pool block and handed to the manager, and
 * the tests then compare what a lookup returns. The fixture sets up the pool, the heaps and a
 * manager before each test, in that order. Errors are checked by searching the log file for their
 * text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/package.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<uint8_t> B(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A pool block holding the bytes, as the manager adopts it.
void* PoolCopy(const std::vector<uint8_t>& bytes) {
  void* block = Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr);
  memcpy(block, bytes.data(), bytes.size());
  return block;
}

// The size starts at -1, so a lookup that returned data but left the size unset would make
// std::string throw instead of passing. The "<null>" text keeps a missing entry apart from an
// empty one.
std::string Find(const char* name) {
  int32_t size = -1;
  void* data = pPREManager->FindFile(name, &size);
  return data ? std::string(static_cast<char*>(data), size) : "<null>";
}

class PackageTest : public testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    PRE_CreateManager();
  }
  void TearDown() override {
    // ManagerLifecycleAsserts ends with no manager, and a further delete would log an error.
    if (pPREManager) PRE_DeleteManager();
  }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  qvtest::ScratchDir dir;
};

}  // namespace

TEST_F(PackageTest, ImageLayoutPadsNamesAndData) {
  // The stored size is the true length, not the padded one. The first entry takes 4 (name) + 4
  // (size) + 4 (data) = 12 bytes and the second 8 + 4 + 8 = 20, so with the 4-byte count the image
  // is 36 bytes.
  std::vector<uint8_t> image = PRE_BuildImage({{"abc", B("xy")}, {"abcd", B("12345")}});
  const std::vector<uint8_t> want = {
      2, 0, 0, 0,                                  // count
      'a', 'b', 'c', 0, 2, 0, 0, 0, 'x', 'y', 0, 0,  // 3 characters: size right after the NUL
      'a', 'b', 'c', 'd', 0, 0, 0, 0, 5, 0, 0, 0,  // 4 characters: 3 pad bytes
      '1', '2', '3', '4', '5', 0, 0, 0};
  EXPECT_EQ(image, want);
  pPREManager->AddBuffer(PoolCopy(image), "one.pre");
  EXPECT_EQ(Find("abc"), "xy");
  EXPECT_EQ(Find("ABCD"), "12345");  // requests are lowered
  // A prefix of a stored name must not match.
  EXPECT_EQ(Find("ab"), "<null>");
  EXPECT_TRUE(pPREManager->IsLoaded("one.pre"));
  EXPECT_FALSE(pPREManager->IsLoaded("ONE.PRE"));  // package names match exactly
}

TEST_F(PackageTest, SlotsServeInOrderAndUnloadLeavesAGap) {
  pPREManager->AddBuffer(PoolCopy(PRE_BuildImage({})), "empty.pre");
  pPREManager->AddBuffer(PoolCopy(PRE_BuildImage({{"same.bmp", B("first")}})), "a.pre");
  pPREManager->AddBuffer(PoolCopy(PRE_BuildImage({{"same.bmp", B("second")}, {"b.fnt", B("b")}})),
                         "b.pre");
  EXPECT_EQ(Find("same.bmp"), "first");
  pPREManager->Unload("a.pre");
  EXPECT_EQ(Find("same.bmp"), "second");
  pPREManager->Unload("empty.pre");
  // The walk of IsLoaded stops at the first free slot; FindFile still serves later slots.
  EXPECT_FALSE(pPREManager->IsLoaded("b.pre"));
  EXPECT_EQ(Find("B.FNT"), "b");
  pPREManager->Unload("nothere.pre");
  EXPECT_NE(Log().find("PRE file is not loaded"), std::string::npos);
  // Sixteen slots; the seventeenth package is refused.
  for (int i = 0; i < 16; ++i)
    pPREManager->AddBuffer(PoolCopy(PRE_BuildImage({})), ("p" + std::to_string(i)).c_str());
  // b.pre still holds a slot, so p0 to p14 fill the other fifteen and p15 is the one turned away.
  EXPECT_NE(Log().find("out of PREManager slots"), std::string::npos);
  // The table is full by now, yet the duplicate name must still be reported as such.
  pPREManager->AddBuffer(PoolCopy(PRE_BuildImage({})), "p0");
  EXPECT_NE(Log().find("File p0 is already loaded"), std::string::npos);
}

TEST_F(PackageTest, DamagedPackagesServeNothingPastTheDamage) {
  std::vector<uint8_t> good = PRE_BuildImage({{"ok.bin", B("fine")}});
  // An adopted buffer is known by its pool block's size, so the bytes past the image (the
  // allocator's fill) are walked too: any damage line will do, once.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> lying = good;
  lying[0] = 50;  // 50 entries in a package of one
  std::vector<uint8_t> bigSize = PRE_BuildImage({{"ok.bin", B("fine")}, {"z.bin", B("zz")}});
  // The z.bin entry starts at good.size() = 4 + 8 + 4 + 4 = 20. Its name takes 8 padded bytes, so
  // the size field is at 28, and its low byte goes from 2 to 255 with only 4 bytes of data behind
  // it.
  bigSize[good.size() + 8] = 0xFF;  // z.bin's size past the end
  std::vector<uint8_t> noNul = {1, 0, 0, 0, 'n', 'o', 'n', 'u', 'l'};
  std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<uint8_t> shortOne = {1, 0};
  const Case cases[] = {
      {"lying count", lying},     {"size past end", bigSize}, {"no terminator", noNul},
      {"negative count", negative}, {"short count", shortOne},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A fresh manager keeps the previous case's package out of the lookup, and the new name tells
    // this case's log line from the earlier ones.
    PRE_DeleteManager();
    PRE_CreateManager();
    std::string name = "c" + std::to_string(i++);
    pPREManager->AddBuffer(PoolCopy(c.bytes), name.c_str());
    EXPECT_EQ(Find("z.bin"), "<null>") << c.what;
    // The second lookup meets the same damage again, which is what gives the "reported once" check
    // below something to catch.
    EXPECT_EQ(Find("z.bin"), "<null>") << c.what;
    std::string log = Log();
    std::string line = "PRE package " + name + " is damaged (";
    size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << c.what;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "reported once: " << c.what;
  }
  // Entries before the damage are still whole and served.
  EXPECT_EQ(Find("ok.bin"), "<null>");
  // The last case was the two-byte image, which has no ok.bin to find. Starting over with bigSize
  // puts a whole entry in front of the damaged one.
  PRE_DeleteManager();
  PRE_CreateManager();
  pPREManager->AddBuffer(PoolCopy(bigSize), "again");
  EXPECT_EQ(Find("ok.bin"), "fine");
}

TEST_F(PackageTest, ManagerLifecycleAsserts) {
  // SetUp has already created a manager, so this second call must be reported.
  PRE_CreateManager();
  EXPECT_NE(Log().find("PRE Manager already created"), std::string::npos);
  PRE_DeleteManager();
  PRE_DeleteManager();
  EXPECT_NE(Log().find("no PRE Manager to delete"), std::string::npos);
  EXPECT_EQ(pPREManager, nullptr);
}

TEST_F(PackageTest, LoadsAPackageFromThePackThroughTheFileLayer) {
  qvtest::WriteBytes("Demo.pkr",
                     qvtest::BuildPackImage({{"data/", "MENU.PRE",
                                              PRE_BuildImage({{"title.bmp", B("TITLE")}}),
                                              RESCOMP_ZLIB}}));
  FileIO_Init();
  pPREManager->Load("menu.pre", 1);
  EXPECT_TRUE(pPREManager->IsLoaded("menu.pre"));
  EXPECT_EQ(Find("TITLE.BMP"), "TITLE");
  EXPECT_EQ(FileIOLoadState, 0);
  pPREManager->Unload("menu.pre");
  EXPECT_EQ(Find("title.bmp"), "<null>");
  // The exit happens in a child process, so the test itself carries on. The child's message
  // reaches the check below because it is in a file, not in memory.
  EXPECT_EXIT(pPREManager->Load("gone.pre", 1), testing::ExitedWithCode(EXIT_FAILURE), "");
  EXPECT_NE(Log().find("FileIO: cannot load gone.pre"), std::string::npos);
}
