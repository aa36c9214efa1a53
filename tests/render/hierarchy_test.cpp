#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/geom.h"
#include "core/memory.h"
#include "core/spool.h"
#include "render/hierarchy.h"
#include "tests/support/psxsupport.h"
#include "tools/animwriter.h"

namespace {

constexpr int32_t U = 4096;  // one world unit

// ---------------------------------------------------------------- vectors and segments

TEST(HierarchyMath, ShrinkVectorNormalisesToLength4096) {
  struct Case {
    CVector in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {4096, 0, 0}},
      {{3, 4, 0}, {2457, 3276, 0}},  // x 4096 / 5, truncated
      {{100000, 0, 0}, {4096, 0, 0}},  // halved to 25000 first
      {{-30000, 40000, 0}, {-2457, 3276, 0}},
      {{0, 0, -7}, {0, 0, -4096}},
  };
  for (const Case& c : cases) {
    CVector v = c.in;
    M3dUtils_ShrinkVector(&v);
    EXPECT_EQ(v, c.out) << c.in.x << " " << c.in.y << " " << c.in.z;
  }
}

TEST(HierarchyMath, MatrixToAnglesRecoversTheAnglesOfAMatrix) {
  const CShortVector angles[] = {{0, 0, 0}, {0, 1024, 0}, {300, 0, 0}, {0, 0, -500}, {200, -700, 100}};
  for (const CShortVector& a : angles) {
    SMatrix m{};
    GeomFloat_AnglesToMatrixYXZ(a, &m);
    CShortVector back{};
    M3dUtils_MatrixToAngles(&back, m);
    EXPECT_NEAR(back.x, a.x, 1) << a.x << " " << a.y << " " << a.z;
    EXPECT_NEAR(back.y, a.y, 1) << a.x << " " << a.y << " " << a.z;
    EXPECT_NEAR(back.z, a.z, 1) << a.x << " " << a.y << " " << a.z;
  }
}

TEST(HierarchyMath, SegmentClosestPointsClampsToTheSegments) {
  struct Case {
    const char* what;
    CVector a0, a1, b0, b1;
    CVector pa, pb;
    int32_t ta, tb, distance;
  };
  const Case cases[] = {
      {"crossing", {-10 * U, 0, 0}, {10 * U, 0, 0}, {0, 5 * U, -10 * U}, {0, 5 * U, 10 * U},
       {0, 0, 0}, {0, 5 * U, 0}, 2048, 2048, 5},
      // Parallel segments: both end points.
      {"parallel", {0, 0, 0}, {10 * U, 0, 0}, {0, 3 * U, 0}, {10 * U, 3 * U, 0},
       {10 * U, 0, 0}, {10 * U, 3 * U, 0}, 4096, 4096, 3},
      // The nearest point of the lines lies past a's end; b's is in the middle.
      {"past the end", {0, 0, 0}, {10 * U, 0, 0}, {20 * U, -5 * U, 4 * U}, {20 * U, 5 * U, 4 * U},
       {10 * U, 0, 0}, {20 * U, 0, 4 * U}, 4096, 2048, 10},
      // Before the start: t = 0 and the start point.
      {"before the start", {0, 0, 0}, {10 * U, 0, 0}, {-6 * U, -5 * U, 4 * U}, {-6 * U, 5 * U, 4 * U},
       {0, 0, 0}, {-6 * U, 0, 4 * U}, 0, 2048, 7},
      // Long segments: the cross products are halved and the halvings compensated.
      {"long", {-20000 * U, 0, 0}, {20000 * U, 0, 0}, {0, 30 * U, -30000 * U}, {0, 30 * U, 30000 * U},
       {0, 0, 0}, {0, 30 * U, 0}, 2048, 2048, 30},
  };
  for (const Case& c : cases) {
    CVector pa{}, pb{};
    int32_t ta = -1, tb = -1;
    int32_t d = M3dUtils_SegmentClosestPoints(c.a0, c.a1, c.b0, c.b1, &pa, &ta, &pb, &tb);
    EXPECT_EQ(ta, c.ta) << c.what;
    EXPECT_EQ(tb, c.tb) << c.what;
    EXPECT_EQ(pa, c.pa) << c.what;
    EXPECT_EQ(pb, c.pb) << c.what;
    EXPECT_EQ(d, c.distance) << c.what;
  }
}

// ---------------------------------------------------------------- hooks

class Hooks : public qvtest::SpoolTest {
 protected:
  // A file of parts empty models and an optional animation chunk.
  int Load(int parts, std::vector<psxw::Chunk> chunks = {}) {
    psxw::File f;
    for (int i = 0; i < parts; i++) {
      psxw::Model m;
      m.checksum = 200 + i;
      f.models.push_back(m);
    }
    f.chunks = std::move(chunks);
    int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "hooks");
    EXPECT_EQ(Regions[row].state, REGION_USABLE);
    return row;
  }
  // An object at (100, 0, 0) units with an identity matrix.
  SAnimState Object(int row) {
    SAnimState s;
    s.region = static_cast<uint8_t>(row);
    s.pos[0] = 100 * U;
    s.objectMatrix = SMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {100, 0, 0}};
    return s;
  }
  static SShortMatrix Shift(int16_t x, int16_t y, int16_t z) {
    return SShortMatrix{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {x, y, z}};
  }
};

TEST_F(Hooks, HookPointsComeOutOfModelUnitsIntoTheWorld) {
  int row = Load(2);
  SAnimState s = Object(row);
  SShortMatrix parts[2] = {Shift(0, 0, 0), Shift(16, 0, -32)};
  s.renderFlags = RF_OWN_TRANSFORMS;
  s.partTransforms = parts;
  // Header word, then hook 0 on part 0 and hook 1 on part 1.
  uint8_t table[4 + 16] = {};
  SHook hooks[2] = {{0, 0, 0, 0}, {32, 8, 0, 1}};
  memcpy(table + 4, hooks, sizeof hooks);
  M3dUtils_SetHookTable(&s, table);

  CVector out{};
  ASSERT_TRUE(M3dUtils_GetHookPosition(&out, &s, 1));
  // (16 + 32, 8, -32) model units are (3, 0.5, -2) world units from the object.
  EXPECT_EQ(out, (CVector{103 * U, U / 2, -2 * U}));

  // Mirrored: the hook lands on the other side in x and the matrix is left as it was.
  s.mode = ANIM_MODE_MIRRORED;
  ASSERT_TRUE(M3dUtils_GetHookPosition(&out, &s, 1));
  EXPECT_EQ(out, (CVector{97 * U, U / 2, -2 * U}));
  EXPECT_EQ(s.objectMatrix.m[0][0], 4096);

  // A caller's own hook record, and the refusals.
  SHook own{0, -16, 0, 0};
  ASSERT_TRUE(M3dUtils_GetDynamicHookPosition(&out, &s, &own));
  EXPECT_EQ(out, (CVector{100 * U, -U, 0}));
  SHook bad{0, 0, 0, 2};
  out = CVector{1, 2, 3};
  EXPECT_FALSE(M3dUtils_GetDynamicHookPosition(&out, &s, &bad));
  EXPECT_EQ(out, (CVector{1, 2, 3}));
  EXPECT_NE(Log().find("Bad part number sent to M3dUtils_GetDynamicHookPosition"), std::string::npos);
  hooks[1].part = 9;
  memcpy(table + 4, hooks, sizeof hooks);
  EXPECT_FALSE(M3dUtils_GetHookPosition(&out, &s, 1));
  M3dUtils_SetHookTable(&s, nullptr);
  EXPECT_FALSE(M3dUtils_GetHookPosition(&out, &s, 0));

  Regions[row].models = nullptr;
  EXPECT_FALSE(M3dUtils_GetDynamicHookPosition(&out, &s, &own));
  EXPECT_NE(Log().find("Tried to get hook position with no model table"), std::string::npos);
}

TEST_F(Hooks, AKeyedHookTweensOnlyItsPart) {
  // Two parts, key step 4 over 10 frames: part 1's x is 0, 400, 800 at the keys.
  std::vector<std::vector<animw::Transform>> keys(3, std::vector<animw::Transform>(2));
  keys[1][1].t[0] = 400;
  keys[2][1].t[0] = 800;
  int row = Load(2, {{CHUNK_ANIMS, animw::Packet({animw::StoredAnimation(10, 4, keys)})}});
  SAnimState s = Object(row);
  s.frame = 6;
  for (SShortMatrix& m : TweenBuffer) m = Shift(1, 1, 1);
  SHook hook{0, 0, 0, 1};
  CVector out{};
  ASSERT_TRUE(M3dUtils_GetDynamicHookPosition(&out, &s, &hook));
  EXPECT_EQ(out.x, 100 * U + 600 * 256);
  EXPECT_EQ(TweenBuffer[0].t[0], 1);  // part 0 left alone
}

// ---------------------------------------------------------------- instance hierarchy

std::vector<uint8_t> LinkTable(const std::vector<SHierarchyLink>& links) {
  std::vector<uint8_t> t(4 + 12 * links.size());
  uint16_t count = static_cast<uint16_t>(links.size());
  memcpy(t.data() + 2, &count, 2);
  memcpy(t.data() + 4, links.data(), 12 * links.size());
  return t;
}

TEST_F(Hooks, InstanceHierarchyComposesDownTheLinks) {
  int row = Load(4);
  SAnimState s = Object(row);
  SShortMatrix own[4] = {Shift(0, 0, 0), Shift(0, 0, 0), Shift(0, 0, 0), Shift(7, 8, 9)};
  s.renderFlags = RF_OWN_TRANSFORMS;
  s.partTransforms = own;
  // Part ids are the part numbers; part 3 has no link.
  std::vector<uint8_t> table = LinkTable({{0, -1, {10, 0, 0}, 0}, {1, 0, {0, 20, 0}, 0}, {2, 1, {0, 0, 30}, 0}});
  ASSERT_TRUE(M3dUtils_InitHierarchy(&s, table.data(), static_cast<uint32_t>(table.size())));
  SHierarchyLink resolved[3];
  memcpy(resolved, table.data() + 4, sizeof resolved);
  EXPECT_EQ(resolved[0].parentIndex, -1);
  EXPECT_EQ(resolved[1].parentIndex, 0);
  EXPECT_EQ(resolved[2].parentIndex, 1);

  // The root link turns a quarter about z: its child's (0, 20, 0) becomes (-20, 0, 0)
  // (-4095 x 20 >> 12 rounds down); the grandchild's z offset is untouched by that turn.
  s.linkRecords[2] = 1024;
  M3dUtils_CalcPartMatrices(&s);
  EXPECT_EQ(s.hierTransforms[0].t[0], 10);
  EXPECT_EQ(s.hierTransforms[1].t[0], -10);
  EXPECT_EQ(s.hierTransforms[1].t[1], 0);
  EXPECT_EQ(s.hierTransforms[2].t[0], -10);
  EXPECT_EQ(s.hierTransforms[2].t[2], 30);
  // The part no link reaches takes the animation's transform.
  EXPECT_EQ(s.hierTransforms[3].t[0], 7);
  EXPECT_EQ(s.hierTransforms[3].t[2], 9);
  M3dUtils_FreeHierarchy(&s);
  EXPECT_EQ(s.linkTable, nullptr);
  EXPECT_EQ(s.hierTransforms, nullptr);
}

TEST_F(Hooks, InstanceHierarchyStackOverflowAndShortTables) {
  int row = Load(7);
  SAnimState s = Object(row);
  SShortMatrix own[7];
  for (int i = 0; i < 7; i++) own[i] = Shift(static_cast<int16_t>(100 + i), 0, 0);
  s.renderFlags = RF_OWN_TRANSFORMS;
  s.partTransforms = own;
  std::vector<SHierarchyLink> chain;
  for (int16_t i = 0; i < 7; i++) chain.push_back({i, static_cast<int16_t>(i - 1), {1, 0, 0}, 0});
  std::vector<uint8_t> table = LinkTable(chain);
  ASSERT_TRUE(M3dUtils_InitHierarchy(&s, table.data(), static_cast<uint32_t>(table.size())));
  M3dUtils_CalcPartMatrices(&s);
  for (int i = 0; i < 5; i++) EXPECT_EQ(s.hierTransforms[i].t[0], i + 1) << i;
  EXPECT_NE(Log().find("Matrix stack overflow"), std::string::npos);
  EXPECT_EQ(s.hierTransforms[5].t[0], 105);
  EXPECT_EQ(s.hierTransforms[6].t[0], 106);
  M3dUtils_FreeHierarchy(&s);

  EXPECT_FALSE(M3dUtils_InitHierarchy(&s, table.data(), static_cast<uint32_t>(table.size() - 1)));
  EXPECT_EQ(s.linkTable, nullptr);
}

}  // namespace
