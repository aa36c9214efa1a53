// Pixel bits and sparks: the spark settings, emission, the spark's update in fixed point, the
// burst, and the tiles the renderer writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/spark.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

class Sparks : public BitTest {
 protected:
  void SetUp() override {
    BitTest::SetUp();
    SparkSize = 1 | 1 << 16;
    Bit_SetSparkStartRGB(128, 128, 128);
    Bit_SetSparkColourStep(4, 4, 4);
    SparkSemiTrans = 1;
    Bit_SetEmitDirection(CShortVector{0, 0, 0});
    Bit_SetEmitSpread(CShortVector{0, 0, 0});
  }
};

TEST_F(Sparks, DefaultSparkIsAGreyPixelThatDarkensAndWraps) {
  CSpark* s = new CSpark(V(0, 0, 0), 0, 0, 1);
  s->mLife = 100;
  EXPECT_EQ(s->mColour, 0x6A808080u);  // one pixel, semi-transparent, grey 128
  EXPECT_EQ(s->mSizeWord, 1u);
  EXPECT_EQ(s->mFloor, 0);
  EXPECT_EQ(Members(PixelList), (std::vector<CBit*>{s}));
  for (int i = 0; i < 32; i++) Bit_UpdateAll();
  EXPECT_EQ(s->mColour, 0x6A000000u);
  Bit_UpdateAll();
  EXPECT_EQ(s->mColour, 0x6AFCFCFCu);  // 252: no clamping
}

TEST_F(Sparks, SettingsShapeTheNextSparks) {
  Bit_SetSparkSize(4);
  EXPECT_EQ(SparkSize, 0x00040004);
  Bit_SetSparkStartRGB(200, 100, 50);
  Bit_SetSparkColourStep(1, 2, 3);
  SparkSemiTrans = 0;
  CSpark* s = new CSpark(V(0, 0, 0), 0, 0, 10);
  EXPECT_EQ(s->mColour, 0x603264C8u);
  EXPECT_EQ(s->mSizeWord, 0x00040004u);
  EXPECT_EQ(s->mColourStep[2], 3);
  // Only the low four bits of the size decide the one-pixel form.
  SparkSize = 17 | 17 << 16;
  CSpark* t = new CSpark(V(0, 0, 0), 0, 0, 10);
  EXPECT_EQ(t->mColour >> 24, PIXEL_CODE_ONE);
  EXPECT_EQ(t->mSizeWord, 1u);
  Bit_SetSparkSize(16);
  EXPECT_NE(Log().find("Daft spark size"), std::string::npos);
}

TEST_F(Sparks, EmissionFollowsTheDirectionWithASpread) {
  CVector v;
  Bit_EmitVelocity(&v, 10);
  EXPECT_EQ(v, (CVector{0, 0, -10 * 4096}));  // yaw 0 faces along negative z
  Bit_EmitVelocity(&v, -10);
  EXPECT_EQ(v, (CVector{0, 0, 10 * 4096}));
  Bit_SetEmitDirection(CShortVector{-1024, 0, 0});  // pitched straight up (y is down)
  Bit_EmitVelocity(&v, 3);
  EXPECT_LE(v.y, -3 * 4095);
  EXPECT_EQ(v.x, 0);

  // A spread of 1 adds nothing but uses a random number, as does a spread of z.
  Bit_SetEmitDirection(CShortVector{0, 1024, 0});
  Bit_SetEmitSpread(CShortVector{1, 0, 5});
  Util_SeedRandom(42);
  Bit_EmitVelocity(&v, 10);
  const int next = Util_Random(1000);
  Util_SeedRandom(42);
  Util_Random(1);
  Util_Random(5);
  EXPECT_EQ(Util_Random(1000), next);
  CVector straight;
  Util_VectorFromAngles(&straight, 10, CShortVector{0, 1024, 0});
  EXPECT_EQ(v, straight);

  // A spread s moves the angle by Util_Random(s) - s / 2.
  Bit_SetEmitSpread(CShortVector{0, 100, 0});
  Util_SeedRandom(5);
  Bit_EmitVelocity(&v, 10);
  Util_SeedRandom(5);
  CVector expect;
  Util_VectorFromAngles(&expect, 10, CShortVector{0, static_cast<int16_t>(1024 + Util_Random(100) - 50), 0});
  EXPECT_EQ(v, expect);
}

TEST_F(Sparks, UpdateMovesDampsAgesAndDies) {
  CSpark* s = new CSpark(V(0, 0, 0), 0, 1000, 1);
  s->mVel = CVector{8000, -16000, 7};
  s->mLife = 2;
  Bit_UpdateAll();
  EXPECT_EQ(s->mPos, (CVector{8000, -16000, 7}));
  // (v + a) - ((v + a) >> 3): 8000 - 1000, -15000 + 1875, 7 - 0
  EXPECT_EQ(s->mVel, (CVector{7000, -13125, 7}));
  EXPECT_EQ(s->mAge, 1);
  EXPECT_EQ(s->mDead, 0);
  Bit_UpdateAll();
  EXPECT_EQ(s->mDead, 1);
  EXPECT_EQ(s->mColour & 0xFF, 120u);  // it still darkened on its last step
  EXPECT_EQ(s->mPos.x, 15000);
  Bit_DeleteDead();
  EXPECT_EQ(PixelList, nullptr);

  // A life of 0 dies on the first update.
  CSpark* t = new CSpark(V(0, 0, 0), 0, 0, 1);
  EXPECT_EQ(t->mLife, 0);
  Bit_UpdateAll();
  EXPECT_EQ(t->mDead, 1);
}

TEST_F(Sparks, FallingSparkRestsOnItsFloor) {
  CSpark* s = new CSpark(V(5, 0, 5), 0, 4096, 1);
  s->mLife = 100;
  s->mFloor = 3 << 12;
  s->mVel = CVector{4096, 2 << 12, 0};
  Bit_UpdateAll();  // y 0 -> 2
  EXPECT_EQ(s->mPos.y, 2 << 12);
  const CVector v = s->mVel;
  Bit_UpdateAll();  // would pass 3: held at the floor
  EXPECT_EQ(s->mPos.y, 3 << 12);
  EXPECT_EQ(s->mPos.x, (5 << 12) + 4096);  // x and z stay
  EXPECT_EQ(s->mVel, v);
  for (int i = 0; i < 5; i++) Bit_UpdateAll();
  EXPECT_EQ(s->mPos.y, 3 << 12);
  EXPECT_EQ(s->mPos.x, (5 << 12) + 4096);
}

TEST_F(Sparks, BurstMakesTenSparksWhileTheHeapHasRoom) {
  Bit_SparkBurst(V(1, 2, 3));
  EXPECT_EQ(NumBits, 10);
  for (CBit* b : Members(PixelList)) {
    EXPECT_EQ(b->mPos, V(1, 2, 3));
    EXPECT_LT(b->mLife, 10);
    EXPECT_EQ(b->mVel.Length(), 10);
  }
  Bit_CleanupLevel();
  // Heap 1 nearly full: none.
  void* filler = Mem_Alloc(Mem_GetFreeBytes(1) - 9000, 1, 1, nullptr);
  ASSERT_NE(filler, nullptr);
  Bit_SparkBurst(V(1, 2, 3));
  EXPECT_EQ(NumBits, 0);
  Mem_Free(filler);
}

TEST_F(Sparks, PixelBitsAreTilesAtTheirProjectedPoint) {
  CSpark* one = new CSpark(V(20, 10, 320), 0, 0, 10);
  Bit_SetSparkSize(4);
  SparkSemiTrans = 0;
  CSpark* big = new CSpark(V(-20, 0, 400), 0, 0, 10);
  big->mDepthBias = 40;
  CSpark* far = new CSpark(V(0, 0, 9000), 0, 0, 10);
  CSpark* behind = new CSpark(V(0, 0, -10), 0, 0, 10);
  (void)one, (void)far, (void)behind;
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, 80);  // one: 320 >> 2
  auto* t = reinterpret_cast<SPrimTile*>(all[0].second);
  EXPECT_EQ(Prim_CommandWord(t), 0x6A808080u);
  EXPECT_EQ(t->xy.x, 170);
  EXPECT_EQ(t->xy.y, 125);
  EXPECT_EQ(t->w, 1);
  EXPECT_EQ(t->h, 1);
  EXPECT_FLOAT_EQ(t->depth, 16.0f / 320.0f);
  EXPECT_EQ(all[1].first, 90);  // big: (400 - 40) >> 2
  t = reinterpret_cast<SPrimTile*>(all[1].second);
  EXPECT_EQ(Prim_CommandWord(t), 0x60808080u);
  EXPECT_EQ(t->w, 4);
  EXPECT_EQ(t->h, 4);
  EXPECT_EQ(Used(), 40);
}

}  // namespace
