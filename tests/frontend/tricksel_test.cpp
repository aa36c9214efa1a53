// The trick select: its results, and the preview it shares with the stat editor (a created
// skater built and freed on each visit, the stance flag of roster skaters).
#include <gtest/gtest.h>

#include "core/pad.h"
#include "createskater/create.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "frontend/skaterpreview.h"
#include "frontend/tricksel.h"
#include "objects/super.h"
#include "render/fontslots.h"
#include "skater/skatermanager.h"
#include "tests/frontend/skaterview_fixture.h"

namespace {

// Pad bits injected on the frames of a visit (one press every other frame).
const uint16_t* GScript = nullptr;
int GScriptLength = 0;
int GFrames = 0;

class TrickSelectTest : public qvskater::SkaterScreenTest {
 protected:
  void SetUp() override {
    for (const char* fnt : {"q9menu1.fnt", "q9symbol.fnt", "q9skata2.fnt"}) extra.push_back({fnt, qvfront::MenuFontFile()});
    // The created skater's part list.
    extra.push_back({"jl7def.psh", qvskater::Text(psxw::PartsFile("JL7DEF", {{"pelvis", "0"}, {"torso", "1"}}))});
    SkaterScreenTest::SetUp();
    ActivePlayer = 0;
    GFrames = 0;
    ScreenTools_FrameHook = [](int frame) {
      GFrames = frame + 1;
      const int step = frame / 2;
      if (frame % 2 == 1 && step < GScriptLength) PcInput_InjectPadBits(GScript[step]);
      if (frame > 200) SoftResetFlag = 1;  // a stuck script ends the visit
    };
  }
  void TearDown() override {
    ScreenTools_FrameHook = nullptr;
    SoftResetFlag = 0;
    SkaterScreenTest::TearDown();
  }
  template <size_t N>
  int Run(const uint16_t (&script)[N]) {
    GScript = script;
    GScriptLength = static_cast<int>(N);
    int result = 99;
    Tricksel_Run(0, &result);
    return result;
  }
  static int LoadedFonts() {
    int n = 0;
    for (CFont* f : FontSlots) n += f != nullptr;
    return n;
  }
};

TEST_F(TrickSelectTest, ContinueGivesZeroAndBackingOutMinusOne) {
  const int fontsBefore = LoadedFonts();
  const uint16_t toContinue[] = {PADBIT_DOWN, PADBIT_DOWN, PADBIT_DOWN, PADBIT_DOWN, PADBIT_CROSS};
  EXPECT_EQ(Run(toContinue), 0);
  EXPECT_LT(GFrames, 20);
  const uint16_t back[] = {PADBIT_TRIANGLE};
  EXPECT_EQ(Run(back), -1);
  EXPECT_LT(GFrames, 5);
  // A category entered and left on the way out.
  const uint16_t roundTrip[] = {PADBIT_CROSS, PADBIT_TRIANGLE, PADBIT_TRIANGLE};
  EXPECT_EQ(Run(roundTrip), -1);
  // The visit's fonts are gone again.
  EXPECT_EQ(LoadedFonts(), fontsBefore);
}

TEST_F(TrickSelectTest, ASoftResetLeavesWithZero) {
  SoftResetFlag = 1;
  const uint16_t nothing[] = {0};
  EXPECT_EQ(Run(nothing), 0);
}

TEST_F(TrickSelectTest, RosterPreviewSetsTheStanceFlagOfRegularSkatersOnly) {
  struct {
    int row;
    bool mirrored;
  } cases[] = {{0, false}, {1, true}};  // row 0 is goofy, row 1 regular
  for (const auto& c : cases) {
    ASSERT_EQ(GSkaterProfiles[c.row].stance, c.mirrored ? 0 : 1);
    GSkaterManager.SetSkater(0, c.row);
    CSkaterPreview preview(c.row);
    EXPECT_EQ((preview.object->mDrawMode & 2) != 0, c.mirrored) << c.row;
    EXPECT_FALSE(preview.created);
    preview.Update();
    preview.Draw();
  }
  // Row 0's model is in the pack: it is loaded for the visit and freed after.
  int region;
  {
    GSkaterManager.SetSkater(0, 0);
    CSkaterPreview preview(0);
    region = preview.modelRegion;
    ASSERT_GE(region, 0);
    EXPECT_GE(preview.animRegion, 0);
    EXPECT_NE(preview.object->mRegion, 0xFF);
  }
  EXPECT_EQ(Regions[region].image, nullptr);
}

TEST_F(TrickSelectTest, CreatedSkaterIsBuiltForTheVisitAndFreed) {
  // A created skater keeps real textures and palettes.
  pSpoolTextureTable = &SpoolDefaultTextureTable;
  const int row = Get_Custom_Skater(0);
  GSkaterManager.SetSkater(0, row);
  GCustomInfo[Get_Custom_Index(row)].used = 1;
  for (int visit = 0; visit < 2; visit++) {
    {
      CSkaterPreview preview(row);
      EXPECT_TRUE(preview.created);
      ASSERT_NE(GPlayerCustomSkaters[0], nullptr);
      EXPECT_EQ(preview.modelRegion, GPlayerCustomSkaters[0]->GetRegion());
      EXPECT_EQ(preview.object->mDrawMode & 2, 0);
      for (int frame = 0; frame < 3; frame++) preview.Update();
    }
    EXPECT_EQ(GPlayerCustomSkaters[0], nullptr) << visit;
  }
}

}  // namespace
