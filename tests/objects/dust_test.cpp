// Dust clouds: the parameters by dust type and terrain, releasing one cloud a frame, growing,
// fading and drifting with the skater, replacing the darkest cloud, and emptying the set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/dust.h"
#include "skater/ruvak.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

class Dust : public BitTest {
 protected:
  CRuvak* skater = nullptr;
  CDust* dust = nullptr;

  void SetUp() override {
    BitTest::SetUp();
    LoadSequences({{"smoke", {FrameWord(-8, -8, 16, 16), FrameWord(-8, -8, 16, 16)}}});
    skater = new CRuvak;
    skater->mPos[0] = 100 << 12;
    skater->mPos[1] = 0;
    skater->mPos[2] = 300 << 12;
    dust = new CDust;
  }
  void TearDown() override {
    // The skater's set goes before the level's bits are cleared.
    delete dust;
    delete skater;
    BitTest::TearDown();
  }
  // Frames of play: the skater's update calls the set once each.
  void Frames(int n) {
    for (int i = 0; i < n; i++) dust->Update(skater);
  }
  static int Grey(const CFlatBit* cloud) { return static_cast<int>(cloud->mColour & 0xFF); }
};

TEST_F(Dust, ParametersByTypeAndTerrain) {
  struct Row {
    int type, terrain;
    int16_t scale;
    uint8_t tint;
    int16_t fade, grow;
    int32_t clouds, offset;
  };
  const Row rows[] = {
      {DUST_LAND, 3, 256, 64, 1, 8, 8, 16},  {DUST_LAND, 14, 256, 64, 1, 8, 8, 16},
      {DUST_LAND, 6, 1024, 64, 8, 64, 12, 32}, {DUST_LAND, 5, 0, 0, 0, 0, 0, 0},
      {DUST_BAIL, 3, 128, 64, 2, 8, 10, 4},  {DUST_BAIL, 5, 64, 64, 2, 8, 10, 0},
      {DUST_BAIL, 8, 64, 64, 2, 8, 10, 0},   {DUST_BAIL, 13, 64, 64, 2, 8, 10, 0},
      {DUST_BAIL, 6, 0, 0, 0, 0, 0, 0},      {DUST_BRAKE, 14, 64, 64, 2, 8, 10, 12},
      {DUST_BRAKE, 8, 64, 64, 2, 8, 6, 6},   {DUST_BRAKE, 13, 64, 64, 2, 8, 6, 6},
      {DUST_BRAKE, 0, 0, 0, 0, 0, 0, 0},     {DUST_BRAKE, 15, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    dust->Start(r.terrain, r.type);
    EXPECT_EQ(dust->mType, r.type);
    EXPECT_EQ(dust->mCloudsLeft, r.clouds) << r.type << " " << r.terrain;
    int16_t scale = 0, fade = 1, grow = 8;
    uint8_t tint = 64;
    int32_t clouds = 0, offset = 16;
    dust->get_terrain_parameters(r.terrain, &scale, &tint, &fade, &grow, &clouds, &offset);
    EXPECT_EQ(scale, r.scale);
    EXPECT_EQ(tint, r.tint);
    EXPECT_EQ(fade, r.fade);
    EXPECT_EQ(grow, r.grow);
    EXPECT_EQ(clouds, r.clouds);
    EXPECT_EQ(offset, r.offset);
  }
  // A terrain without dust releases nothing.
  dust->Start(0, DUST_LAND);
  Frames(3);
  EXPECT_EQ(dust->mCount, 0);
  EXPECT_EQ(FlatBitList, nullptr);
}

TEST_F(Dust, UnknownTypeIsReportedAndReleasesNothing) {
  dust->Start(3, 7);
  EXPECT_EQ(dust->mCloudsLeft, 0);
  const std::string log = Log();
  EXPECT_NE(log.find("Unsupported dust type"), std::string::npos);
  EXPECT_NE(log.find("Unrecognized dust type"), std::string::npos);
  // The table readers name the type they were not meant for.
  int16_t s = 0, f = 0, g = 0;
  uint8_t t = 0;
  int32_t n = 0, o = 0;
  dust->mType = DUST_BAIL;
  dust->get_land_terrain_parameters(3, &s, &t, &f, &g, &n, &o);
  EXPECT_NE(Log().find("Dust type (1) is not DUST_LAND in get_land_terrain_parameters"), std::string::npos);
  dust->get_brake_terrain_parameters(3, &s, &t, &f, &g, nullptr, &o);
  EXPECT_NE(Log().find("No pointer to return num clouds"), std::string::npos);
  dust->insert_cloud(nullptr);
  EXPECT_NE(Log().find("No dust cloud to insert"), std::string::npos);
  EXPECT_EQ(dust->mCount, 0);
  dust->Update(nullptr);
  EXPECT_NE(Log().find("No Ruvak"), std::string::npos);
}

TEST_F(Dust, LandingClouds) {
  struct Case {
    int terrain;
    int clouds;
    int16_t size;        // at release
    int grow;            // per frame while below 512
    int framesToBlack;   // 64 / fade step
  };
  for (Case c : {Case{3, 8, 256, 8, 64}, Case{14, 8, 256, 8, 64}, Case{6, 12, 1024, 64, 8}}) {
    skater->mTerrain = c.terrain;
    dust->Start(c.terrain, DUST_LAND);
    std::vector<CFlatBit*> released;
    for (int frame = 1; frame <= c.clouds; frame++) {
      Frames(1);
      ASSERT_EQ(dust->mCount, frame) << c.terrain;
      CFlatBit* cloud = dust->mClouds[frame - 1];
      released.push_back(cloud);
      EXPECT_EQ(cloud->mSize, c.size);
      EXPECT_EQ(cloud->mColour & 0xFFFFFF, 0x404040u);
      EXPECT_NE(cloud->mColour & SPRITE_SEMITRANS, 0u);
      EXPECT_EQ(cloud->mSequence, reinterpret_cast<SBitFrame*>(Spool_FindSequence("smoke")));
      // Scattered up to twice the offset each way in x and z around the skater.
      const int range = c.terrain == 6 ? 64 : 32;
      EXPECT_LE(std::abs((cloud->mPos.x >> 12) - 100), range);
      EXPECT_LE(std::abs((cloud->mPos.z >> 12) - 300), range);
    }
    EXPECT_EQ(dust->mCloudsLeft, 0);
    // The first cloud has faded once a frame since its release; the newest grows (from 1024
    // it never does).
    const int fade = 64 / c.framesToBlack;
    EXPECT_EQ(Grey(released[0]), std::max(0, 64 - fade * (c.clouds - 1)));
    Frames(1);
    EXPECT_EQ(released.back()->mSize, c.size >= 512 ? c.size : c.size + c.grow);
    // The set empties on the frame its last cloud turns black.
    int total = c.clouds + 1;
    while (dust->mCount > 0 && total < 500) {
      EXPECT_GT(Grey(released.back()), 0);
      Frames(1);
      total++;
    }
    EXPECT_EQ(total, c.clouds + c.framesToBlack);
    EXPECT_EQ(FlatBitList, nullptr);
  }
}

TEST_F(Dust, GrowthAndFadeFrameByFrame) {
  skater->mTerrain = 3;
  dust->Start(3, DUST_LAND);
  Frames(1);
  CFlatBit* cloud = dust->mClouds[0];
  for (int k = 1; k <= 40; k++) {
    Frames(1);
    ASSERT_EQ(cloud->mSize, std::min(256 + 8 * k, 512)) << k;
    ASSERT_EQ(Grey(cloud), 64 - k);
  }
}

TEST_F(Dust, BailCloudsKeepPaceAndGrowTwiceAsFast) {
  skater->mTerrain = 5;
  skater->mVelocity = CVector{8 << 12, 0, -4 << 12};
  dust->Start(5, DUST_BAIL);
  EXPECT_EQ(dust->mCloudsLeft, 10);
  Frames(1);
  CFlatBit* cloud = dust->mClouds[0];
  // Without the skater's body point the cloud starts at the skater, unscattered.
  EXPECT_EQ(cloud->mPos, (CVector{100 << 12, 0, 300 << 12}));
  EXPECT_EQ(cloud->mSize, 128);
  EXPECT_EQ(cloud->mShrinkStep, 16);
  for (int k = 1; k <= 32; k++) {
    const CVector before = cloud->mPos;
    Frames(1);
    EXPECT_EQ(cloud->mPos.x - before.x, 8 << 12);  // bail clouds follow the skater fully
    EXPECT_EQ(cloud->mPos.z - before.z, -4 << 12);
    const int rise = (before.y - cloud->mPos.y) >> 12;
    EXPECT_GE(rise, 0);
    EXPECT_LE(rise, 2);
    EXPECT_EQ(cloud->mSize, std::min(128 + 16 * k, 512));
  }
  EXPECT_EQ(Grey(cloud), 0);
  // A landing start changes the drift of the clouds still alive to half the skater's speed.
  CFlatBit* young = dust->mClouds[9];
  dust->Start(0, DUST_LAND);
  const CVector before = young->mPos;
  Frames(1);
  EXPECT_EQ(young->mPos.x - before.x, 4 << 12);
  EXPECT_EQ(young->mPos.z - before.z, -2 << 12);
}

TEST_F(Dust, EachReleasedCloudTakesTheTerrainUnderTheSkaterNow) {
  skater->mTerrain = 3;
  dust->Start(3, DUST_LAND);
  Frames(2);
  skater->mTerrain = 6;
  Frames(1);
  skater->mTerrain = 0;
  Frames(1);
  ASSERT_EQ(dust->mCount, 4);
  EXPECT_EQ(dust->mClouds[1]->mSize, 256 + 8 * 2);
  EXPECT_EQ(dust->mClouds[2]->mSize, 1024);
  // A terrain without dust at that frame: an invisible cloud that still takes its slot.
  EXPECT_EQ(dust->mClouds[3]->mSize, 0);
  EXPECT_EQ(dust->mClouds[3]->mColour & 0xFFFFFF, 0u);
}

TEST_F(Dust, BrakingOverAFullSetReplacesTheDarkestLowestSlotFirst) {
  skater->mTerrain = 6;
  dust->Start(6, DUST_LAND);
  Frames(14);  // twelve clouds; the six oldest already black
  ASSERT_EQ(dust->mCount, 12);
  skater->mTerrain = 3;
  dust->Start(3, DUST_BRAKE);
  EXPECT_EQ(dust->mCloudsLeft, 10);
  for (int k = 0; k < 10; k++) {
    const std::vector<CFlatBit*> before(dust->mClouds, dust->mClouds + 12);
    const int bits = NumBits;
    Frames(1);
    EXPECT_EQ(NumBits, bits);  // one deleted, one made
    for (int s = 0; s < 12; s++) {
      if (s == k)
        EXPECT_NE(dust->mClouds[s], before[s]) << k;
      else
        EXPECT_EQ(dust->mClouds[s], before[s]) << k << " " << s;
    }
    EXPECT_EQ(dust->mClouds[k]->mSize, 64);
  }
  EXPECT_EQ(dust->mCount, 12);
}

TEST_F(Dust, TheSetDeletesItsClouds) {
  skater->mTerrain = 3;
  dust->Start(3, DUST_BRAKE);
  Frames(5);
  EXPECT_EQ(dust->mCount, 5);
  EXPECT_EQ(NumBits, 5);
  delete dust;
  dust = nullptr;
  EXPECT_EQ(NumBits, 0);
  EXPECT_EQ(FlatBitList, nullptr);
}

}  // namespace
