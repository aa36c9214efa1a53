// Sponsor logos: placeholder textures of a loaded model file replaced by logo pictures read
// from the pack's "logos" folder, on the headless display device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/texture.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/texnode.h"
#include "render/dynamiclogo.h"
#include "render/palette.h"
#include "render/services.h"
#include "skater/skatermanager.h"
#include "tests/support/device.h"
#include "tests/support/packwriter.h"
#include "tests/support/psxsupport.h"
#include "tools/bmpwriter.h"

namespace {

// Placeholders of the fixed list: two of 32 texels, one not in the file, one of 64, one of 48.
constexpr uint32_t kFirst32 = 0x608D2937, kMissing = 0x1151121A, kSecond32 = 0xE80D5664, kWide64 = 0x80AE04A6,
                   kOdd48 = 0x5F5B1AE8;

// An 8-bit logo whose every pixel is the index.
std::vector<uint8_t> Logo(int width, uint8_t index) {
  std::vector<qvbmp::Rgb> palette(256);
  for (int i = 0; i < 256; i++) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  return qvbmp::WriteIndexed(width, 16, 8, palette, std::vector<uint8_t>(width * 16, index));
}

class DynamicLogo : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  const char* saved = nullptr;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(320, 240));
    qvtest::AllowAnyTextureSize();
    UseReplacementTextures = 0;
    Pal_Init(256, 80);
    pSpoolTextureTable = &SpoolDefaultTextureTable;
    Spool_Reset();
    // Logos named by width class (the digit before the extension), each filled with its own index.
    std::vector<qvtest::PackFile> files = {
        {"data/logos/", "A1.BMP", Logo(32, 11)}, {"data/logos/", "B1.BMP", Logo(32, 12)},
        {"data/logos/", "C1.BMP", Logo(32, 13)}, {"data/logos/", "D3.BMP", Logo(96, 14)},
    };
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    psxw::File f;
    f.textures = {kFirst32, kSecond32, kWide64, kOdd48};
    f.palettes256 = {psxw::Palette{9, std::vector<uint16_t>(256, 0x1234)}};
    f.records = {psxw::TextureRecord{0, 256, 9, 0, 32, 16, std::vector<uint8_t>(32 * 16, 1)},
                 psxw::TextureRecord{0, 256, 9, 1, 32, 16, std::vector<uint8_t>(32 * 16, 2)},
                 psxw::TextureRecord{0, 256, 9, 2, 64, 16, std::vector<uint8_t>(64 * 16, 3)},
                 psxw::TextureRecord{0, 256, 9, 3, 48, 16, std::vector<uint8_t>(48 * 16, 4)}};
    psxw::Model m;
    m.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}};
    m.faces = {psxw::Face{}};
    f.models = {m};
    f.items = {psxw::Item{}};
    ASSERT_GE(qvtest::LoadPsxIntoRegion(psxw::Build(f), "boards"), 0);
    GSkaterManager.mSlots[0].skater = 0;  // both players on the roster's first row
    GSkaterManager.mSlots[1].skater = 0;
    GNumPlayers = 1;
  }
  void TearDown() override {
    GSkaterProfiles[0].logos = nullptr;
    Spool_ClearAllRegions();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
  static int Pixel(uint32_t checksum) {
    STextureNode* node = Spool_FindTexture(checksum);
    if (!node || !node->d3dTexture || !node->d3dTexture->pixels) return -1;
    return node->d3dTexture->pixels[0];
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
};

}  // namespace

TEST_F(DynamicLogo, PlaceholdersOfAClassTakeConsecutiveLogosAndTheRestStay) {
  static const char* const logos[] = {"A1.BMP", "B1.BMP", "D3.BMP", "C1.BMP", nullptr};
  GSkaterProfiles[0].logos = logos;
  ASSERT_EQ(Pixel(kFirst32), 1);
  DynamicLogo_ReplaceLogos();
  EXPECT_EQ(FileIO_GetSubDir(), std::string(""));
  const int first = Pixel(kFirst32), second = Pixel(kSecond32), odd = Pixel(kOdd48);
  // The class starts after the list's first name and the walks wrap to that start, so the
  // class-0 boards take B and C in turn (the random start picks which comes first). The
  // missing placeholder moves nothing; the one of an illegal width is reported and taken as
  // class 0.
  ASSERT_TRUE(first == 12 || first == 13) << first << Log();
  EXPECT_EQ(second, first == 12 ? 13 : 12);
  EXPECT_EQ(odd, first);
  EXPECT_NE(Log().find("Illegal width (48) in Placeholder texture 5f5b1ae8"), std::string::npos) << Log();
  // No logo of 64 texels: that board keeps its own picture.
  EXPECT_EQ(Pixel(kWide64), 3);
}

TEST_F(DynamicLogo, TwoPlayersListsAreMergedOneByOne) {
  static const char* const one[] = {"A1.BMP", "C1.BMP", "D3.BMP", nullptr};
  static const char* const two[] = {"B1.BMP", nullptr};
  const char* merged[DYNAMICLOGO_MERGE_LIMIT + 2];
  EXPECT_EQ(DynamicLogo_MergeLists(one, two, merged), 4);
  EXPECT_EQ(std::vector<std::string>(merged, merged + 4),
            (std::vector<std::string>{"A1.BMP", "B1.BMP", "C1.BMP", "D3.BMP"}));
  EXPECT_EQ(merged[4], nullptr);
  EXPECT_EQ(DynamicLogo_MergeLists(nullptr, two, merged), 1);
  // Long lists stop at 98 names.
  std::vector<std::string> names(120);
  std::vector<const char*> longList;
  for (size_t i = 0; i < names.size(); i++) names[i] = "L" + std::to_string(i) + "1.BMP";
  for (const std::string& n : names) longList.push_back(n.c_str());
  longList.push_back(nullptr);
  EXPECT_EQ(DynamicLogo_MergeLists(longList.data(), longList.data(), merged), 98);
  EXPECT_EQ(merged[98], nullptr);
  EXPECT_EQ(DynamicLogo_MergeLists(longList.data(), two, merged), 98);
  EXPECT_STREQ(merged[97], "L961.BMP");

  // Both players' lists (the same row here) feed the boards: A, A, C, C; the class starts at
  // the second A, and the walks wrap to it.
  static const char* const row[] = {"A1.BMP", "C1.BMP", nullptr};
  GSkaterProfiles[0].logos = row;
  GNumPlayers = 2;
  DynamicLogo_ReplaceLogos();
  GNumPlayers = 1;
  const int first = Pixel(kFirst32);
  EXPECT_TRUE(first == 11 || first == 13) << first << Log();

  // A list whose only class-0 name is its first: every class-0 board takes it.
  static const char* const lone[] = {"C1.BMP", "D3.BMP", nullptr};
  GSkaterProfiles[0].logos = lone;
  DynamicLogo_ReplaceLogos();
  EXPECT_EQ(Pixel(kFirst32), 13);
  EXPECT_EQ(Pixel(kSecond32), 13);
}

TEST_F(DynamicLogo, FindNextWalksOneClassRoundTheListAndMatchClassReadsTheDigit) {
  static const char* const list[] = {"X2.BMP", "A1.BMP", "B2.BMP", "C1.BMP", nullptr};
  const char* const* start = DynamicLogo_FindNext(list, list, 1);
  ASSERT_EQ(start, &list[2]);
  // At the list's end the walk goes on from start; the position itself is looked at last.
  EXPECT_EQ(DynamicLogo_FindNext(start, list, 1), &list[0]);
  EXPECT_EQ(DynamicLogo_FindNext(start, start, 1), &list[2]);
  EXPECT_EQ(DynamicLogo_FindNext(&list[0], start, 1), &list[2]);
  EXPECT_EQ(DynamicLogo_FindNext(list, list, 0), &list[1]);
  EXPECT_EQ(DynamicLogo_FindNext(nullptr, list, 0), nullptr);
  EXPECT_EQ(DynamicLogo_FindNext(list, list, 3), nullptr);  // none of the class
  static const char* const single[] = {"Q4.BMP", nullptr};
  EXPECT_EQ(DynamicLogo_FindNext(single, single, 3), &single[0]);  // the only one comes round
  static const char* const empty[] = {nullptr};
  EXPECT_EQ(DynamicLogo_FindNext(empty, empty, 0), nullptr);
  EXPECT_EQ(DynamicLogo_FindNext(list, nullptr, 0), nullptr);
  EXPECT_NE(Log().find("NULL pStart in DynamicLogo_FindNext"), std::string::npos);
  DynamicLogo_FindNext(list, list, 4);
  EXPECT_NE(Log().find("Illegal Type (4) in DynamicLogo_FindNext"), std::string::npos);
  EXPECT_TRUE(DynamicLogo_MatchClass("LOGO3.BMP", 2));
  EXPECT_FALSE(DynamicLogo_MatchClass("LOGO3.BMP", 1));
  EXPECT_FALSE(DynamicLogo_MatchClass(".BMP", 0));
  EXPECT_FALSE(DynamicLogo_MatchClass("NODOT", 0));
  EXPECT_NE(Log().find("Replacement texture NODOT missing period"), std::string::npos);
}
