// Blood drops: the drop's construction from the emission settings and its random draws, its
// update relative to the skater, the burst's budget, and the Gouraud lines the renderer writes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "objects/blood.h"
#include "objects/item.h"
#include "objects/spark.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

class Blood : public BitTest {
 protected:
  CItem* skater = nullptr;
  void SetUp() override {
    BitTest::SetUp();
    Bit_SetEmitDirection(CShortVector{0, 0, 0});
    Bit_SetEmitSpread(CShortVector{0, 0, 0});
    skater = new CItem;
    MoveSkater(100, -50, 300);
  }
  void TearDown() override {
    Bit_CleanupLevel();
    delete skater;
    BitTest::TearDown();
  }
  void MoveSkater(int x, int y, int z) {
    skater->mPos[0] = x << 12;
    skater->mPos[1] = y << 12;
    skater->mPos[2] = z << 12;
  }
  CVector SkaterPos() const { return CVector{skater->mPos[0], skater->mPos[1], skater->mPos[2]}; }
};

TEST_F(Blood, PlainLineDefaults) {
  CGLine* l = new CGLine;
  EXPECT_EQ(l->mColourA, 0x50808080u);
  EXPECT_EQ(l->mColourB, 0x55808080u);
  EXPECT_EQ(l->mEndA, (CVector{0, 0, 0}));
  EXPECT_EQ(Members(GLineList), (std::vector<CBit*>{l}));
  delete l;
  EXPECT_EQ(GLineList, nullptr);
}

TEST_F(Blood, DropDrawsItsRandomNumbersInOrder) {
  Bit_SetEmitDirection(CShortVector{0, 512, 0});
  Bit_SetEmitSpread(CShortVector{450, 900, 0});
  Util_SeedRandom(1234);
  CBloodDrop* d = new CBloodDrop(skater, V(0, 25, 0), -40, 4096, 5);
  // Again by hand: speed, spreads, life, green.
  Util_SeedRandom(1234);
  const int s = -(Util_Random(40) + 20);
  const int16_t pitch = static_cast<int16_t>(Util_Random(450) - 225);
  const int16_t yaw = static_cast<int16_t>(512 + Util_Random(900) - 450);
  const int life = Util_Random(5) + 1;
  const uint32_t green = 16u * static_cast<uint32_t>((Util_Random(159) >> 5) + 2);
  CVector v;
  Util_VectorFromAngles(&v, s, CShortVector{pitch, yaw, 0});
  EXPECT_EQ(d->mVel, v);
  EXPECT_EQ(d->mLife, life);
  EXPECT_EQ(d->mColourA, 0x52000080u | green << 8);
  EXPECT_EQ(d->mColourB, 0x55000000u);
  EXPECT_EQ(d->mAccel, (CVector{0, 4096, 0}));
  EXPECT_EQ(d->mDamping.x, 3);
  EXPECT_EQ(d->mPos, V(0, 25, 0));
  EXPECT_EQ(d->mPrevPos, V(0, 25, 0));
  EXPECT_EQ(d->mEndA, SkaterPos() + V(0, 25, 0));
  EXPECT_EQ(d->mEndB, d->mEndA);
}

TEST_F(Blood, SpeedLifeAndGreenRanges) {
  std::set<int> speeds, lives, greens;
  Util_SeedRandom(3);
  for (int i = 0; i < 400; i++) {
    CBloodDrop* d = new CBloodDrop(skater, V(0, 0, 0), -40, 4096, 5);
    speeds.insert(d->mVel.z >> 12);  // direction 0 along -z; a negative speed turns it to +z
    lives.insert(d->mLife);
    greens.insert((d->mColourA >> 8) & 0xFF);
    delete d;
  }
  EXPECT_EQ(*speeds.begin(), 20);
  EXPECT_EQ(*speeds.rbegin(), 59);
  EXPECT_EQ(lives, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(greens, (std::set<int>{32, 48, 64, 80, 96}));
  CBloodDrop* up = new CBloodDrop(skater, V(0, 0, 0), 40, 4096, 5);
  EXPECT_LE(up->mVel.z, -(20 << 12));
  EXPECT_GE(up->mVel.z, -(59 << 12));
}

TEST_F(Blood, DropFollowsItsSkaterAndDiesAtItsLife) {
  CBloodDrop* d = new CBloodDrop(skater, V(0, 25, 0), -40, 4096, 5);
  d->mVel = CVector{8 << 12, -(16 << 12), 0};
  d->mLife = 2;
  MoveSkater(1000, 0, 0);  // the skater moved before the bits' update
  Bit_UpdateAll();
  EXPECT_EQ(d->mPrevPos, V(0, 25, 0));
  EXPECT_EQ(d->mEndB, V(1000, 25, 0));
  EXPECT_EQ(d->mPos, V(8, 9, 0));
  EXPECT_EQ(d->mEndA, V(1008, 9, 0));
  // v + a, then less an eighth: x 8 -> 7, y -16 + 1 = -15 -> -15 + 15/8
  const int32_t vy = -(15 << 12);
  EXPECT_EQ(d->mVel, (CVector{7 << 12, vy - (vy >> 3), 0}));
  EXPECT_EQ(d->mDead, 0);
  // A fast skater carries the spray: the ends move with it.
  MoveSkater(2000, 0, 0);
  Bit_UpdateAll();
  EXPECT_EQ(d->mEndB, V(2008, 9, 0));
  EXPECT_EQ(d->mDead, 1);
  Bit_DeleteDead();
  EXPECT_EQ(GLineList, nullptr);
}

TEST_F(Blood, BurstRespectsTheBitBudget) {
  Bit_BloodBurst(skater, CShortVector{0, 100, 0}, 9, V(0, 25, 0));
  EXPECT_EQ(NumBits, 9);
  EXPECT_EQ(EmitDirection.y, 100);
  EXPECT_EQ(EmitSpread.x, 450);
  EXPECT_EQ(EmitSpread.y, 900);
  EXPECT_EQ(EmitSpread.z, 0);
  for (CBit* b : Members(GLineList)) {
    EXPECT_GE(b->mLife, 1);
    EXPECT_LE(b->mLife, 5);
    EXPECT_EQ(b->mPos, V(0, 25, 0));
  }
  Bit_CleanupLevel();
  // At 250 live bits nothing is made and the emission settings stay.
  Bit_SetEmitSpread(CShortVector{1, 2, 3});
  std::vector<CBit*> filler;
  for (int i = 0; i < 250; i++) filler.push_back(new CNonRenderedBit);
  Bit_BloodBurst(skater, CShortVector{0, 700, 0}, 20, V(0, 0, 0));
  EXPECT_EQ(NumBits, 250);
  EXPECT_EQ(EmitDirection.y, 100);
  EXPECT_EQ(EmitSpread.x, 1);
  delete filler.back();
  Bit_BloodBurst(skater, CShortVector{0, 700, 0}, 20, V(0, 0, 0));
  EXPECT_EQ(NumBits, 269);
}

TEST_F(Blood, DropsAreGouraudLinesFromRedHeadToBlackTail) {
  MoveSkater(0, 0, 320);
  CBloodDrop* d = new CBloodDrop(skater, V(0, 0, 0), -40, 4096, 5);
  // Made after the frame's update: drawn once as a line of no length.
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, 80);
  auto* l = reinterpret_cast<SPrimGouraudLine*>(all[0].second);
  EXPECT_EQ(Prim_CommandWord(l), d->mColourA);
  EXPECT_EQ(l->hdr.code, 0x52);
  EXPECT_EQ(l->rgb1.r, 0);
  EXPECT_EQ(l->xy0.x, 160);
  EXPECT_EQ(l->xy1.x, 160);

  // Head at depth 640, tail at 320: linked by the nearer end.
  d->mEndA = V(80, 0, 640);
  d->mEndB = V(0, -40, 320);
  d->mColourB = 0x55010203u;
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  Bit_DrawAll();
  all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, 80);
  l = reinterpret_cast<SPrimGouraudLine*>(all[0].second);
  EXPECT_EQ(l->xy0.x, 180);
  EXPECT_EQ(l->xy0.y, 120);
  EXPECT_EQ(l->xy1.x, 160);
  EXPECT_EQ(l->xy1.y, 100);
  EXPECT_EQ(l->rgb1.r, 3);
  EXPECT_EQ(l->rgb1.g, 2);
  EXPECT_EQ(l->rgb1.b, 1);

  // Either end out of the depth range: not drawn, nothing taken.
  for (CVector tail : {V(0, 0, 10), V(0, 0, 9000)}) {
    d->mEndB = tail;
    memset(table, 0, TABLE * sizeof(SOTEntry));
    ResetArea();
    Bit_DrawAll();
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(Used(), 0);
  }
}

}  // namespace
