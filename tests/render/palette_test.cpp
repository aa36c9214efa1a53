/*
 * Runs the palette store through upload, row allocation, freeing and colour replacement.
 * Pal_Upload rewrites the caller's colours in place and returns a node, so the tests look at the
 * array, the node, the free-row tables and the error log together. A 16-colour and a 256-colour
 * palette take rows from separate tables, and in both tables row 0 stays reserved. The tables and
 * the node list are globals, so the fixture builds the pool and calls Pal_Init anew before each
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "render/palette.h"
#include "tests/support/testsupport.h"

namespace {

class PaletteTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    Pal_Init(256, 80);
  }
  void TearDown() override { Mem_DestroyPool(); }
  // Reads by bare name, which works because the scratch folder is the working folder while the
  // fixture lives.
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
};

}  // namespace

TEST_F(PaletteTest, MagentaIsSwappedToEntryZero) {
  uint16_t colours[16];
  for (int i = 0; i < 16; i++) colours[i] = static_cast<uint16_t>(0x0100 + i);
  colours[5] = 0x7C1F | 0x8000;  // magenta with bit 15 set
  uint16_t plain[16];
  // Copied before the first upload, because Pal_Upload would otherwise have converted the colours
  // the second call needs.
  for (int i = 0; i < 16; i++) plain[i] = colours[i];

  SPalNode* noSwap = Pal_Upload(1, plain, 1, false);
  EXPECT_EQ(plain[5], 0);
  // Opaque colours gain bit 15: 0x0100 becomes 0x8100.
  EXPECT_EQ(plain[0], 0x8100);
  // Without the swap the index stays 0 although the transparent colour is at entry 5; the table
  // below still records that there is one.
  EXPECT_EQ(noSwap->transparentIndex, 0);
  EXPECT_TRUE(Pal16HasTransparency[noSwap->slot]);

  SPalNode* node = Pal_Upload(2, colours, 1, true);
  EXPECT_EQ(colours[0], 0);       // the transparent colour moved to entry 0
  EXPECT_EQ(colours[5], 0x8100);  // the old entry 0, converted
  EXPECT_EQ(colours[1], 0x8101);
  // Holds the entry the key came from, not the one it occupies after the swap.
  EXPECT_EQ(node->transparentIndex, 5);
  EXPECT_EQ(node->loaded, 1);
  EXPECT_EQ(node->usage, 0);
  EXPECT_EQ(node->flags, 1);
}

TEST_F(PaletteTest, WithoutMagentaOnlyBlackIsTransparent) {
  uint16_t colours[256];
  // No multiple of 0x81 in this range equals magenta, and only i = 0 gives black.
  for (int i = 0; i < 256; i++) colours[i] = static_cast<uint16_t>(i * 0x81);
  colours[7] = 0x8000;
  colours[9] = 0x0000;
  SPalNode* node = Pal_Upload(3, colours, 2, true);
  EXPECT_EQ(colours[7], 0);
  EXPECT_EQ(colours[9], 0);
  EXPECT_EQ(colours[0], 0);
  EXPECT_EQ(colours[1], 0x8081);
  EXPECT_EQ(colours[255], static_cast<uint16_t>(255 * 0x81) | 0x8000);
  EXPECT_EQ(node->transparentIndex, 0);
  // Black entries become 0 but do not mark the row as having transparency; a magenta entry does.
  EXPECT_FALSE(Pal256HasTransparency[node->slot]);
}

TEST_F(PaletteTest, RowsAreHandedOutFromOneAndNeverPastTheArea) {
  uint16_t colours[256] = {};
  SPalNode* first = Pal_Upload(10, colours, 1, false);
  EXPECT_EQ(first->slot, 1);  // row 0 is reserved
  // The palette word is the row shifted left by 6, the same form the free functions take.
  EXPECT_EQ(first->paletteWord, 1 << 6);
  SPalNode* big = Pal_Upload(11, colours, 2, false);
  // Also 1, since the 256-colour rows are counted apart from the 16-colour ones.
  EXPECT_EQ(big->slot, 1);
  EXPECT_EQ(Pal_FindByOwner(11), big);
  EXPECT_EQ(Pal_FindByOwner(12), nullptr);
  // 80 rows of 256 colours: rows 1..79, then the report.
  for (int i = 2; i < 80; i++) EXPECT_EQ(Pal_Alloc256(), i);
  // Row 0 is never handed out, so 0 can mean that no row was left.
  EXPECT_EQ(Pal_Alloc256(), 0);
  EXPECT_NE(Log().find("Run out of 256 colour palettes"), std::string::npos);
  Pal_Free256(static_cast<uint16_t>(40 << 6));
  EXPECT_EQ(Pal_Alloc256(), 40);
  Pal_Free16(static_cast<uint16_t>(300 << 6));  // past the area
  EXPECT_NE(Log().find("Couldn't deallocate 16 colour palette"), std::string::npos);
  Pal_ReportUsage();
  // The reserved row counts as used: 79 rows handed out plus row 0. In the same way one 16-colour
  // upload reports 2.
  EXPECT_NE(Log().find("8-bit palettes used: 80 out of 80\n"), std::string::npos);
  EXPECT_NE(Log().find("4-bit palettes used: 2 out of 256\n"), std::string::npos);
}

TEST_F(PaletteTest, FreeUnusedKeepsPalettesInUse) {
  uint16_t a[16] = {1}, b[16] = {2}, c[256] = {3};
  SPalNode* na = Pal_Upload(1, a, 1, false);
  SPalNode* nb = Pal_Upload(2, b, 1, false);
  SPalNode* nc = Pal_Upload(3, c, 2, false);
  na->d3dPalette = CreateD3DPalette(1, a, 16);
  nc->d3dPalette = CreateD3DPalette(3, c, 256);
  // Usage starts at 0 after an upload, so only nb survives the call below.
  nb->usage = 1;
  EXPECT_EQ(PalNodeBytes, 3 * 28);
  // The result is what remains, not what was freed: 84 - 2 x 28 = 28.
  EXPECT_EQ(Pal_FreeUnused(), 28);
  EXPECT_EQ(PalNodeList, nb);
  EXPECT_EQ(nb->next, nullptr);
  EXPECT_EQ(PaletteListCount, 0);
  EXPECT_FALSE(Pal16Free[nb->slot]);
  EXPECT_TRUE(Pal16Free[1]);   // na's row back
  EXPECT_TRUE(Pal256Free[1]);  // nc's row back
  // The freed rows are handed out again.
  EXPECT_EQ(Pal_Upload(4, a, 1, false)->slot, 1);
}

TEST_F(PaletteTest, InitChecksItsCounts) {
  Pal_Init(300, 80);
  EXPECT_NE(Log().find("Out of range 4-bit pal count (300 must be less than 256)"), std::string::npos);
  // A count that is too large is reported and cut to 256.
  EXPECT_EQ(Pal16Count, 256);
  EXPECT_EQ(PalNodeList, nullptr);
  Pal_Init(256, 96);
  EXPECT_EQ(Pal256Count, 96);
  EXPECT_TRUE(Pal256Free[95]);
  EXPECT_FALSE(Pal256Free[0]);
  // Entries past the requested count are marked as taken, so the usable rows are 1 to 95.
  EXPECT_FALSE(Pal256Free[96]);
  uint16_t colours[16] = {};
  // The uploads above pass 1 for 16 colours and 2 for 256; 3 is refused.
  Pal_Upload(1, colours, 3, false);
  EXPECT_NE(Log().find("Bad flags"), std::string::npos);
}

TEST_F(PaletteTest, ColoursReadAndReplacedThroughTheDirect3DPalette) {
  uint16_t colours[16];
  for (int i = 0; i < 16; i++) colours[i] = static_cast<uint16_t>(0x8000 | i);
  SPalNode* node = Pal_Upload(5, colours, 1, false);
  node->d3dPalette = CreateD3DPalette(5, colours, 16);
  uint16_t out[16] = {};
  Pal_GetColours(node, out);
  EXPECT_EQ(out[15], 0x800F);
  uint16_t fresh[16];
  for (int i = 0; i < 16; i++) fresh[i] = static_cast<uint16_t>(i << 5);
  Pal_SetColours(node, fresh);
  Pal_GetColours(node, out);
  // Read back exactly as set, without bit 15 added.
  EXPECT_EQ(out[3], 3 << 5);
  EXPECT_EQ(colours[3], 3 << 5);  // a region palette's colours live in its file
  // The device colours are made with bit 15 set, while a colour of 0 stays 0 and so transparent.
  EXPECT_EQ(node->d3dPalette->converted[3], ConvertConsoleColour(0x8000 | 3 << 5));
  EXPECT_EQ(node->d3dPalette->converted[0], 0);
}
