#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/pack.h"
#include "core/fileio.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "frontend/skaterview.h"
#include "objects/super.h"
#include "skater/skatermanager.h"
#include "tests/frontend/skaterview_fixture.h"
#include "tests/support/psxsupport.h"

namespace {


int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

using qvskater::SkaterFile;
using qvskater::Text;

class SkaterModel : public qvtest::SpoolTest {};

TEST_F(SkaterModel, CompactionKeepsOnlyTheColourChunkAndTheFileStillSetsUp) {
  const psxw::File file = SkaterFile();
  std::vector<uint8_t> bytes = psxw::Build(file);
  SPsxLayout before{};
  ASSERT_TRUE(Spool_CheckImage(bytes.data(), uint32_t(bytes.size()), &before, "sk"));
  const std::vector<uint8_t> original = bytes;

  int32_t size = SkaterView_CompactModel(bytes.data(), int32_t(bytes.size()), "sk");
  ASSERT_GT(size, 0);
  EXPECT_LT(size, int32_t(original.size()));
  SPsxLayout after{};
  ASSERT_TRUE(Spool_CheckImage(bytes.data(), uint32_t(size), &after, "sk"));
  // The chunk list: the colour chunk, then the terminator.
  EXPECT_EQ(Word(bytes, after.chunkList), CHUNK_RGBS);
  EXPECT_EQ(Word(bytes, after.chunkList + 4), 12);
  EXPECT_EQ(Word(bytes, after.chunkList + 8), 0x000000FF);
  EXPECT_EQ(Word(bytes, after.chunkList + 20), CHUNK_END);
  EXPECT_EQ(after.colourCount, 3);
  EXPECT_EQ(after.textureCount, before.textureCount);
  EXPECT_EQ(after.pal16Count, 1);
  EXPECT_EQ(after.pal256Count, 1);
  ASSERT_EQ(after.texRecordCount, 2);
  // Everything after the chunk list moved down as one piece, texture offsets with it.
  const uint32_t moved = before.checksums - after.checksums;
  // Gone: every chunk but the colour chunk (tag, size and three colours).
  EXPECT_EQ(moved, before.checksums - before.chunkList - (8u + 12u + 4u));
  for (int r = 0; r < 2; r++) {
    uint32_t was = uint32_t(Word(original, before.texRecordTable + 4 * r));
    uint32_t now = uint32_t(Word(bytes, after.texRecordTable + 4 * r));
    EXPECT_EQ(was - now, moved);
    EXPECT_EQ(memcmp(original.data() + was, bytes.data() + now, 20 + (r == 0 ? 128 : 1024)), 0);
  }
  // The models in front of the chunk list are untouched.
  EXPECT_EQ(memcmp(original.data(), bytes.data(), before.chunkList), 0);

  std::vector<uint8_t> compacted(bytes.begin(), bytes.begin() + size);
  int row = qvtest::LoadPsxIntoRegion(compacted, "sk");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Regions[row].state, REGION_USABLE);
  EXPECT_EQ(Regions[row].modelCount, 2);
  EXPECT_EQ(Regions[row].colourCount, 3);
}

TEST_F(SkaterModel, CompactionRefusesBadColourTablesAndBrokenFiles) {
  struct Case {
    size_t colours;
    bool ok;
  } cases[] = {{0, false}, {1, true}, {256, true}, {257, false}};
  for (const Case& c : cases) {
    psxw::File f = SkaterFile();
    // Faces reading the colour table index up to 2.
    std::vector<uint32_t> table(c.colours, 0x00112233u);
    for (auto& chunk : f.chunks)
      if (chunk.tag == CHUNK_RGBS) chunk = psxw::ColourChunk(table);
    for (auto& m : f.models)
      for (auto& face : m.faces) face.colour[0] = face.colour[1] = face.colour[2] = 0;
    std::vector<uint8_t> bytes = psxw::Build(f);
    int32_t size = SkaterView_CompactModel(bytes.data(), int32_t(bytes.size()), "sk");
    EXPECT_EQ(size > 0, c.ok) << c.colours;
  }
  EXPECT_NE(Log().find("Bad Numcolors 257"), std::string::npos);

  // A file cut short, or no file at all, is refused and left alone.
  std::vector<uint8_t> bytes = psxw::Build(SkaterFile());
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  const std::vector<uint8_t> copy = cut;
  EXPECT_EQ(SkaterView_CompactModel(cut.data(), int32_t(cut.size()), "cut"), 0);
  EXPECT_EQ(cut, copy);
  EXPECT_EQ(SkaterView_CompactModel(nullptr, 100, "none"), 0);
}

TEST(SkaterParts, ModelPartsTakeTheFirstAnimationPartOfTheSameName) {
  char a0[] = "pelvis", a1[] = "torso", a2[] = "head", a3[] = "torso";
  char m0[] = "head", m1[] = "torso", m2[] = "board", m3[] = "Head";
  char* anims[] = {a0, a1, a2, a3};
  char* models[] = {m0, m1, m2, m3};
  int32_t map[SKATERVIEW_PARTS][SKATERVIEW_ROWS];
  for (auto& row : map)
    for (int32_t& v : row) v = -7;
  SkaterView_MapParts(&map[0][5], SKATERVIEW_ROWS, anims, 4, models, 4);
  EXPECT_EQ(map[0][5], 2);
  EXPECT_EQ(map[1][5], 1);
  EXPECT_EQ(map[2][5], -7);  // no match keeps its entry
  EXPECT_EQ(map[3][5], -7);  // names compare exactly
  EXPECT_EQ(map[0][4], -7);  // other rows untouched
  EXPECT_EQ(map[0][6], -7);
}

TEST(SkaterIcons, RosterAndCustomRowsShowTheirStyleAndStance) {
  // Row 0: a roster skater, style 0, goofy.
  EXPECT_EQ(SkaterView_IconMask(0), 0x02u | 0x08u | 0x40u);
  // Row 1: style 1, regular; row 2: style 2.
  EXPECT_EQ(SkaterView_IconMask(1), 0x02u | 0x04u | 0x20u);
  EXPECT_EQ(SkaterView_IconMask(2) & 0x1Cu, 0x10u);
  // A custom row reads its custom record.
  int custom = Get_Custom_Skater(0);
  ASSERT_TRUE(SkaterView_IsCustomRow(custom));
  SCustomInfo saved = GCustomInfo[0];
  GCustomInfo[0].style = 2;
  GCustomInfo[0].stance = 1;
  EXPECT_EQ(SkaterView_IconMask(custom), 0x01u | 0x10u | 0x40u);
  GCustomInfo[0].style = 1;
  GCustomInfo[0].stance = 0;
  EXPECT_EQ(SkaterView_IconMask(custom), 0x01u | 0x04u | 0x20u);
  GCustomInfo[0] = saved;
}
// A model file too big for the view's spool buffer.
psxw::File BigFile() {
  psxw::File f = SkaterFile();
  f.records[1].width = 256;
  f.records[1].height = 300;
  f.records[1].pixels.clear();
  return f;
}

class SkaterSpoolTest : public qvskater::SkaterScreenTest {
 protected:
  void SetUp() override {
    extra = {{"sk1b.psx", psxw::Build(SkaterFile())},
             {"sk1b.psh", Text(psxw::PartsFile("SK1B", {{"torso", "0"}}))},
             {"sk2.psx", psxw::Build(BigFile())},
             {"sk2.psh", Text(psxw::PartsFile("SK2", {{"torso", "0"}}))}};
    SkaterScreenTest::SetUp();
    spooler.view = nullptr;
    SkaterSpool_Init(spooler);
  }
  void TearDown() override {
    SkaterSpool_FreeAll(spooler);
    SkaterScreenTest::TearDown();
  }
  // Frame updates until the row is done; gives the frames taken, -1 when it never is.
  int RunUntilDone(int row, int limit = 3000) {
    for (int n = 1; n <= limit; n++) {
      SkaterSpool_Update(spooler, 0);
      if (spooler.done[row]) return n;
    }
    return -1;
  }
  SSkaterSpooler spooler{};
};

TEST_F(SkaterSpoolTest, TheShownSkaterLoadsFirstCompactedAndACostumeChangeReloadsIt) {
  ASSERT_GT(RunUntilDone(0), 0);
  ASSERT_NE(spooler.models[0], nullptr);
  // Held compacted: only the colour chunk is left in the chunk list.
  SPsxLayout l{};
  ASSERT_TRUE(Spool_CheckImage(spooler.models[0], uint32_t(Mem_GetAllocSize(spooler.models[0])), &l, "sk1"));
  int32_t tag;
  memcpy(&tag, spooler.models[0] + l.chunkList, 4);
  EXPECT_EQ(tag, CHUNK_RGBS);
  // Row 1 comes next; its file is too big and is reported, not held.
  ASSERT_GT(RunUntilDone(1), 0);
  EXPECT_EQ(spooler.models[1], nullptr);
  EXPECT_TRUE(Logged("sk2.PSX file was too big (contains animation?))")) << Log();

  // The model goes into a display region, whose earlier image is replaced.
  int region = Spool_NewRegion();
  ASSERT_GE(region, 0);
  snprintf(Regions[region].name, sizeof Regions[region].name, "skview");
  ASSERT_TRUE(SkaterSpool_ModelSetup(spooler, region, 0));
  EXPECT_EQ(Regions[region].state, REGION_USABLE);
  ASSERT_TRUE(SkaterSpool_ModelSetup(spooler, region, 0));
  EXPECT_EQ(Regions[region].state, REGION_USABLE);
  EXPECT_EQ(Regions[region].modelCount, 2);
  EXPECT_FALSE(SkaterSpool_ModelSetup(spooler, region, 1));  // not held: nothing happens
  EXPECT_EQ(Regions[region].state, REGION_USABLE);

  // A new costume drops the model and loads the costume's own.
  GSkaterManager.SetCostume(0, 1, 0);
  SkaterSpool_Update(spooler, 0);
  EXPECT_EQ(spooler.costumes[0], 1);
  EXPECT_EQ(spooler.done[0], 0);
  ASSERT_GT(RunUntilDone(0), 0);
  EXPECT_NE(spooler.models[0], nullptr);
  ClearRegion(region, 1);
  Regions[region].name[0] = 0;
}

TEST_F(SkaterSpoolTest, WithMoreThanSevenModelsHeldTheNineFarthestAreFreed) {
  for (int r = 0; r < SKATERVIEW_ROWS; r++) {
    spooler.models[r] = static_cast<uint8_t*>(Mem_Alloc(64, 0, 1, nullptr));
    spooler.done[r] = 1;
  }
  SkaterSpool_Start(spooler, 0);
  // Nearest first from row 0: 0 1 16 2 15 3 14 4 stay.
  for (int r : {0, 1, 16, 2, 15, 3, 14, 4}) {
    EXPECT_NE(spooler.models[r], nullptr) << r;
    EXPECT_EQ(spooler.done[r], 1) << r;
  }
  for (int r : {13, 5, 12, 6, 11, 7, 10, 8, 9}) {
    EXPECT_EQ(spooler.models[r], nullptr) << r;
    EXPECT_EQ(spooler.done[r], 0) << r;
  }
  EXPECT_EQ(SkaterSpool_HeldCount(spooler), 8);
  // The seven nearest are all done: nothing is queued.
  EXPECT_EQ(spooler.psxHandle, -1);
  EXPECT_EQ(pSpoolManager->mCount, 0);
}

class SkaterViewTest : public qvskater::SkaterScreenTest {
 protected:
  // Frames of the screen's spool step and update until the shown row's model is held.
  int RunUntilHeld(CSkaterView& view, int limit = 3000) {
    for (int n = 1; n <= limit; n++) {
      view.SpoolStep();
      view.Update();
      if (view.spooler.models[view.row]) return n;
    }
    return -1;
  }
};

TEST_F(SkaterViewTest, ShowsLoadingUntilTheModelArrivesThenTheSkaterTurnsAndIsMirroredByStance) {
  CSkaterView view(0, font, 100, 20, 100, 20);
  EXPECT_EQ(view.row, 0);
  ASSERT_NE(view.skater, nullptr);
  view.Update();
  EXPECT_EQ(view.loadingText->hidden, 0);
  EXPECT_TRUE(view.IsLoading());
  // Row 0: roster icon, style 0, goofy.
  for (int i = 0; i < SKATERVIEW_ICONS; i++) EXPECT_EQ(view.icons[i]->hidden, (i == 1 || i == 3 || i == 6) ? 0 : 1) << i;
  EXPECT_NE(view.frame, nullptr);
  EXPECT_EQ(view.frame->back, 1);

  ASSERT_GT(RunUntilHeld(view), 0);
  view.Update();
  EXPECT_EQ(view.loadingText->hidden, 1);
  EXPECT_EQ(Regions[view.displayRegion].state, REGION_USABLE);
  EXPECT_EQ(view.skater->mRegion, view.displayRegion);
  // Goofy is drawn as it is.
  EXPECT_EQ(view.skater->mDrawMode & 0x2, 0);
  // The model's parts follow the animation parts of their names.
  EXPECT_EQ(view.spooler.partMap[0][0], 1);
  EXPECT_EQ(view.spooler.partMap[1][0], 0);

  view.Refresh();
  const int16_t turn = view.skater->mAngles[1];
  EXPECT_EQ(turn, int16_t(GSkaterProfiles[0].selectTurn));
  view.Rotate(-30);
  view.Rotate(-30);
  EXPECT_EQ(view.skater->mAngles[1], int16_t(turn - 60));
  view.Rotate(30);
  EXPECT_EQ(view.skater->mAngles[1], int16_t(turn - 30));

  // A regular skater whose model is not held yet: loading again, and mirrored.
  view.row = 1;
  view.Update();
  EXPECT_EQ(view.loadingText->hidden, GSkaterProfiles[1].available ? 0 : 1);
  EXPECT_EQ(view.skater->mDrawMode & 0x2, 0x2);
  view.Draw(0, 0);
}

}  // namespace
