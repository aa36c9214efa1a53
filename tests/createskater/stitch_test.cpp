#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/vector.h"
#include "createskater/stitch.h"
#include "render/model.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

namespace {

constexpr int kModels = 20;  // the last one hidden

struct V {
  int16_t x, y, z;
  uint8_t flags;
};

// A source model file of 20 models; model i has the given vertices (a ghost's reference goes
// in y, as the file stores it) or one plain vertex far from every other; a face each.
std::vector<uint8_t> SourceFile(const std::vector<std::vector<V>>& vertices, int hiddenFrom = kModels - 1,
                                const std::vector<psxw::Chunk>& chunks = {}) {
  psxw::File f;
  for (int i = 0; i < kModels; i++) {
    psxw::Model m;
    m.checksum = 0x1000A000u + uint32_t(i);
    if (i >= hiddenFrom) m.flags |= MF_NODRAW;
    if (size_t(i) < vertices.size() && !vertices[i].empty())
      for (const V& v : vertices[i]) m.vertices.push_back(psxw::Vertex{v.x, v.y, v.z, v.flags});
    else
      m.vertices.push_back(psxw::Vertex{int16_t(1000 + i * 100), 0, 0, 0});
    psxw::Face face;
    for (uint8_t& index : face.vertex) index = 0;
    m.faces.push_back(face);
    // One normal per vertex and face: the loader gives the normals their vertices' seam roles.
    m.normals.assign(m.vertices.size() + 1, psxw::Vertex{0, -4096, 0, 0});
    f.models.push_back(m);
  }
  f.chunks = chunks;
  return psxw::Build(f);
}

class StitchTest : public qvtest::SpoolTest {
 protected:
  int source = -1, build = -1;
  SPartMapEntry map[STITCH_MAX_MODELS];
  CStitcher* stitcher = nullptr;

  // Source model i goes to slot i unless swapped.
  void Start(const std::vector<uint8_t>& file, bool swapFirstTwo = false) {
    source = qvtest::LoadPsxIntoRegion(file, "jl7def1");
    ASSERT_GE(source, 0);
    build = Spool_NewRegion();
    ASSERT_GE(build, 0);
    SRegion& r = Regions[build];
    snprintf(r.name, sizeof(r.name), "CUSTOM1");
    auto* table = static_cast<int32_t*>(Mem_Alloc(4 + 4 * STITCH_BUILD_SLOTS, 0, 1, nullptr));
    table[0] = STITCH_BUILD_SLOTS;
    r.models = reinterpret_cast<PoolOffset<SModel>*>(table + 1);
    for (int s = 0; s < STITCH_BUILD_SLOTS; s++) r.models[s].setNull();
    r.state = REGION_USABLE;
    for (SPartMapEntry& e : map) e = SPartMapEntry{-1, -1};
    for (int i = 0; i < kModels; i++) map[i] = SPartMapEntry{i, i < STITCH_BUILD_SLOTS ? i : -1};
    if (swapFirstTwo) {
      map[0].slot = 1;
      map[1].slot = 0;
    }
    stitcher = new CStitcher(source, build, map);
  }
  void TearDown() override {
    delete stitcher;
    SpoolTest::TearDown();
  }
  SModelVertex& Built(int slot, int vertex) { return Regions[build].models[slot].get()->Vertices()[vertex]; }
  SModelVertex& BuiltNormal(int slot, int vertex) { return Regions[build].models[slot].get()->Normals()[vertex]; }
};

constexpr uint8_t S = STITCH_VERTEX, G = GHOST_VERTEX;

TEST_F(StitchTest, CopiesTheVisibleModelsIntoTheirSlots) {
  Start(SourceFile({{{0, 0, 0, 0}, {5, 5, 5, S}}}));
  EXPECT_EQ(Regions[build].modelCount, 19);
  for (int s = 0; s < STITCH_BUILD_SLOTS; s++) {
    SModel* copy = Regions[build].models[s].get();
    SModel* original = Spool_Model(source, s);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    const int32_t size = stitcher->GetModelSize(original);
    // Header, vertices, normals and one plain 16-byte face.
    EXPECT_EQ(size, 28 + 8 * (original->vertexCount + original->normalCount) + 16);
    EXPECT_EQ(memcmp(copy, original, size_t(size)), 0) << s;
  }
  EXPECT_EQ(stitcher->CountStitches(Spool_Model(source, 0)), 1);
  int32_t log[STITCH_MAX_MODELS];
  stitcher->LogStitches(source, log);
  EXPECT_EQ(log[0], 0);
  EXPECT_EQ(log[1], 1);
  EXPECT_EQ(log[19], 1);
  EXPECT_EQ(stitcher->GetSlot(19, map), -1);
  EXPECT_FALSE(stitcher->IsMapped(19, map));
  EXPECT_EQ(stitcher->GetSourceModel(4, map), 4);
  EXPECT_EQ(stitcher->GetSourceModel(30, map), -1);
  EXPECT_EQ(Log().find("Inappropriate part count"), std::string::npos);
}

TEST_F(StitchTest, ABaseModelWithoutNineteenVisibleModelsIsAsserted) {
  Start(SourceFile({}, 18));
  EXPECT_EQ(Regions[build].modelCount, 18);
  EXPECT_NE(Log().find("Inappropriate part count (18)"), std::string::npos);
}

TEST_F(StitchTest, GhostsAreRenumberedForTheBuildOrder) {
  // Model 0 holds stitches 0 and 1, model 1 stitch 2; model 2 has ghosts of 2 and of 0.
  // The build puts model 1 first: its stitch becomes 0, model 0's become 1 and 2.
  Start(SourceFile({{{0, 0, 0, S}, {1, 0, 0, S}}, {{2, 0, 0, S}}, {{0, 2, 0, G}, {0, 0, 0, G}, {7, 7, 7, 0}}}),
        true);
  EXPECT_EQ(Built(2, 0).x, 0 * 8);
  EXPECT_EQ(Built(2, 1).x, 1 * 8);
  EXPECT_EQ(BuiltNormal(2, 0).x, 0 * 8);
  EXPECT_EQ(BuiltNormal(2, 1).x, 1 * 8);
  EXPECT_EQ(Built(2, 2).x, 7);  // not a ghost
  // The source keeps its own numbers.
  EXPECT_EQ(Spool_Model(source, 2)->Vertices()[0].x, 2 * 8);
}

TEST_F(StitchTest, AGhostOfAnUnbuiltModelIsAssertedAndLeftAlone) {
  // Model 19 is hidden: a ghost of its stitch has no slot to refer to.
  std::vector<std::vector<V>> v(kModels);
  v[0] = {{0, 3, 0, G}};
  v[19] = {{0, 0, 0, S}};
  Start(SourceFile(v));
  EXPECT_NE(Log().find("Invalid ghost vertex 19 -1"), std::string::npos);
  EXPECT_EQ(Built(0, 0).x, 3 * 8);
}

TEST_F(StitchTest, MakingAStitchInsertsItsNumberBeforeLaterGhosts) {
  // Slot 0: a stitch (0) and the vertex to weld; slot 1: a ghost of 0; slot 2: a stitch (1)
  // and a ghost of it; slots 3 and 4 receive the new ghosts.
  Start(SourceFile({{{0, 0, 0, S}, {50, 0, 0, 0}}, {{0, 0, 0, G}}, {{60, 0, 0, S}, {0, 1, 0, G}}, {{70, 0, 0, 0}},
                    {{80, 0, 0, 0}}}));
  stitcher->MakeStitch(build, &Built(0, 1), &Built(3, 0), &BuiltNormal(0, 1), &BuiltNormal(3, 0));
  EXPECT_EQ(Built(0, 1).flags & S, S);
  EXPECT_EQ(BuiltNormal(0, 1).flags & S, S);
  EXPECT_EQ(Built(3, 0).flags & G, G);
  EXPECT_EQ(Built(3, 0).x, 1 * 8);
  EXPECT_EQ(Built(3, 0).y, 0);
  EXPECT_EQ(BuiltNormal(3, 0).x, 1 * 8);
  EXPECT_EQ(Built(1, 0).x, 0 * 8);   // before the new number
  EXPECT_EQ(Built(2, 1).x, 2 * 8);   // the old stitch 1 is now 2
  EXPECT_EQ(BuiltNormal(2, 1).x, 2 * 8);
  // Welding onto a vertex that already is a stitch adds no number and shifts nothing.
  stitcher->MakeStitch(build, &Built(0, 0), &Built(4, 0), &BuiltNormal(0, 0), &BuiltNormal(4, 0));
  EXPECT_EQ(Built(4, 0).x, 0);
  EXPECT_EQ(Built(4, 0).flags & G, G);
  EXPECT_EQ(Built(2, 1).x, 2 * 8);
  EXPECT_EQ(Built(3, 0).x, 1 * 8);
  EXPECT_EQ(stitcher->CountStitches(Regions[build].models[0].get()), 2);
}

TEST_F(StitchTest, SeamsWeldVerticesCloserThanTenOnEveryAxis) {
  // Pelvis (slot 0) to stomach (slot 1): 9 apart on each axis welds, 10 on one axis does not.
  // Chest (slot 2) to head (slot 3): two head vertices on one chest vertex share its stitch.
  Start(SourceFile({{{0, 0, 0, 0}},
                    {{9, 9, -9, 0}, {10, 0, 0, 0}, {0, -10, 0, 0}, {0, 0, 9, 0}},
                    {{300, 0, 0, 0}},
                    {{300, 0, 0, 0}, {305, 3, -2, 0}}}));
  stitcher->StitchSeams("jl7def1", source, build, map);
  EXPECT_EQ(Built(0, 0).flags, S);
  EXPECT_EQ(Built(1, 0).flags, G);
  EXPECT_EQ(Built(1, 0).x, 0);
  EXPECT_EQ(Built(1, 1).flags, 0);
  EXPECT_EQ(Built(1, 1).x, 10);
  EXPECT_EQ(Built(1, 2).flags, 0);
  EXPECT_EQ(Built(1, 3).flags, G);
  EXPECT_EQ(Built(2, 0).flags, S);
  EXPECT_EQ(Built(3, 0).flags, G);
  EXPECT_EQ(Built(3, 1).flags, G);
  EXPECT_EQ(Built(3, 0).x, 1 * 8);
  EXPECT_EQ(Built(3, 1).x, 1 * 8);
  EXPECT_EQ(BuiltNormal(3, 1).x, 1 * 8);
  EXPECT_EQ(BuiltNormal(3, 1).flags & G, G);
}

// Stored transforms (tag 42) of one frame, one per model: model 1 moved by dx.
psxw::Chunk PoseChunk(int16_t dx) {
  psxw::Out o;
  o.i32(1);
  o.u32(12);  // frame data after the count and the pair
  o.u32(1);   // one frame
  for (int i = 0; i < kModels; i++) {
    SShortMatrix m{};
    for (int k = 0; k < 3; k++) m.m[k][k] = 4096;
    if (i == 1) m.t[0] = dx;
    o.raw(&m, sizeof(m));
  }
  return psxw::Chunk{42, o.bytes};
}

TEST_F(StitchTest, SeamsAreFoundInTheBaseModelsPose) {
  // The stomach vertex lies 40 from the pelvis one, but the pose moves the stomach onto it.
  Start(SourceFile({{{0, 0, 0, 0}}, {{-40, 0, 0, 0}}, {{300, 0, 0, 0}}, {{400, 0, 0, 0}}}, kModels - 1,
                   {PoseChunk(40)}));
  ASSERT_NE(Regions[source].animTable, nullptr);
  stitcher->StitchSeams("jl7def1", source, build, map);
  EXPECT_EQ(Built(0, 0).flags, S);
  EXPECT_EQ(Built(1, 0).flags, G);
  EXPECT_EQ(Built(3, 0).flags, 0);
  // A base region that is not loaded is asserted.
  stitcher->StitchSeams("nothere", source, build, map);
  EXPECT_NE(Log().find("Region not found"), std::string::npos);
}

}  // namespace
