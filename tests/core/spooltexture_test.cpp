// A model file's textures and palettes through the texture table and the palette manager on
// the display device.
#include <gtest/gtest.h>

#include "Pc/d3dfunc.h"
#include "Pc/display.h"
#include "Pc/texture.h"
#include "Pc/winmain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "render/palette.h"
#include "tests/support/psxsupport.h"
#include "tests/support/device.h"

namespace {

class SpoolTextureTable : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(320, 240));
    qvtest::AllowAnyTextureSize();
    UseReplacementTextures = 0;
    Pal_Init(256, 80);
    pSpoolTextureTable = &SpoolDefaultTextureTable;
    Spool_Reset();
  }
  void TearDown() override {
    Spool_ClearAllRegions();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
};

}  // namespace

TEST_F(SpoolTextureTable, NodesAreBoundToTexturesAndPalettesAndReleasedWithTheirFile) {
  psxw::File f = psxw::SampleFile();
  f.palettes16[0].colours[4] = 0x7C1F;  // magenta: swapped to entry 0, pixels 0 and 4 swap
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "sample");
  ASSERT_EQ(Regions[row].state, REGION_USABLE);
  STextureNode* t16 = Spool_FindTexture(0x2000B001u);
  STextureNode* t256 = Spool_FindTexture(0x2000B002u);
  ASSERT_NE(t16->d3dTexture, nullptr);
  ASSERT_NE(t256->d3dTexture, nullptr);
  EXPECT_EQ(t16->d3dTexture->owner, t16);
  EXPECT_EQ(t16->d3dTexture->width, 16);
  EXPECT_EQ(t256->d3dTexture->height, 32);
  SPalNode* p16 = Pal_FindByOwner(0x3000C001);
  ASSERT_NE(p16, nullptr);
  EXPECT_EQ(t16->palette, p16);
  EXPECT_EQ(p16->usage, 1);
  EXPECT_EQ(p16->transparentIndex, 4);
  EXPECT_NE(p16->d3dPalette, nullptr);
  EXPECT_EQ(t16->paletteId, p16->paletteWord);
  EXPECT_GT(Spool_CountTextureColours(0x2000B002u), 1);
  EXPECT_EQ(TextureTableCount, 2);

  ClearRegion(row, 1);
  EXPECT_EQ(Spool_FindTexture(0x2000B001u), nullptr);
  EXPECT_EQ(TextureTableCount, 0);
  EXPECT_EQ(Pal_FindByOwner(0x3000C001), nullptr);
}
