// Crowd ambience: which reactions play on which levels and games, at what levels, and the
// drifting murmur.
#include "core/crowd.h"

#include "core/sfx.h"
#include "frontend/leveltable.h"
#include "tests/core/sfx_fixture.h"

namespace {

const std::vector<int> kCrowdIds = {44, 46, 47, 48, 49, 50, 222, 223, 285};

class CrowdTest : public sfxtest::SoundFixture {
 protected:
  void SetUp() override {
    SFXMasterVolume = SFX_FULL_VOLUME;
    GNumPlayers = 1;
    GGameType = 1;  // career
    GLevel = 0;     // a crowd level with big cheers
    CrowdExcitement = 0;
    CrowdVoice = -1;
    Util_SeedRandom(312921176);
    Open(kCrowdIds, {44});
  }
  int PlayingCount() {
    int n = 0;
    for (int id : kCrowdIds) n += Playing(id);
    return n;
  }
  void Quiet() { Soundlib_StopAll(); }
};

}  // namespace

TEST_F(CrowdTest, LevelWithoutCrowdIsSilent) {
  ASSERT_EQ(GLevelTable[1].crowd, 0);
  GLevel = 1;
  Crowd_Start();
  EXPECT_EQ(CrowdVoice, -1);
  Crowd_ReactLanded(20000);
  Crowd_ReactBail(50);
  Crowd_ReactBailedCombo(20000);
  Crowd_Cheer(8000);
  CrowdExcitement = 5;
  for (int i = 0; i < 300; i++) Crowd_Update();
  EXPECT_EQ(PlayingCount(), 0);
  EXPECT_EQ(Crowd_LevelHasCrowd(), 0);
  GLevel = 0;
  EXPECT_EQ(Crowd_LevelHasCrowd(), 1);
}

TEST_F(CrowdTest, LandedCombos) {
  // A big combo on a big-cheer level: the big cheer, then the cheer sounds at full level.
  Crowd_ReactLanded(20000);
  EXPECT_TRUE(HeardAt(222, 6553));
  EXPECT_TRUE(HeardAt(285, 16384) != HeardAt(48, 16384));
  EXPECT_TRUE(HeardAt(46, 16384));
  EXPECT_TRUE(HeardAt(49, 16384));
  Quiet();
  Crowd_ReactLanded(300);
  EXPECT_EQ(PlayingCount(), 0);
  Crowd_ReactLanded(1000);  // level 1638: only 46, at four times that
  EXPECT_TRUE(HeardAt(46, 6552));
  EXPECT_EQ(PlayingCount(), 1);
  Quiet();
  Crowd_ReactLanded(5000);  // level 8192, below 8000 score for 49
  EXPECT_TRUE(HeardAt(46, 8192));
  EXPECT_FALSE(Playing(49));
  EXPECT_FALSE(Playing(222));
  Quiet();
  // However large the score, the levels are capped, not overflowed.
  Crowd_ReactLanded(1000000000);
  EXPECT_TRUE(HeardAt(222, 16384));
  EXPECT_TRUE(HeardAt(46, 16384));
  EXPECT_TRUE(HeardAt(49, 16384));
  Quiet();
  Crowd_ReactLanded(0);
  EXPECT_EQ(PlayingCount(), 0);
  // Without big cheers there is no big cheer; any game type reacts.
  GLevelTable[0].bigCheer = 0;
  GGameType = 0;
  Crowd_ReactLanded(20000);
  EXPECT_FALSE(Playing(222));
  EXPECT_TRUE(Playing(46));
  GLevelTable[0].bigCheer = 1;
}

TEST_F(CrowdTest, LandedCombosSpendExcitement) {
  CrowdExcitement = 3;
  Crowd_ReactLanded(50);
  EXPECT_EQ(CrowdExcitement, 2);
  Crowd_ReactLanded(100);
  EXPECT_EQ(CrowdExcitement, 0);
  Crowd_ReactLanded(50);
  EXPECT_EQ(CrowdExcitement, 0);
}

TEST_F(CrowdTest, Bails) {
  Crowd_ReactBail(5);  // held at the floor
  EXPECT_TRUE(HeardAt(49, 2048));
  EXPECT_EQ(CrowdExcitement, 1);
  Crowd_ReactBail(40);
  EXPECT_TRUE(HeardAt(49, 8192));
  Crowd_ReactBail(1000000);
  EXPECT_TRUE(HeardAt(49, 16384));
  EXPECT_EQ(CrowdExcitement, 3);
  Quiet();
  GGameType = 2;  // not a career game
  Crowd_ReactBail(40);
  EXPECT_EQ(PlayingCount(), 0);
  EXPECT_EQ(CrowdExcitement, 3);
}

TEST_F(CrowdTest, BailedCombos) {
  struct {
    int score;
    int level;     // of the boo (50 or 47)
    int groan46;   // level of 46, 0 for none
    int excitementAfter;
  } cases[] = {
      {50, 4096, 0, 2},       // small: floor level, no 46, excitement + 2
      {1000, 4096, 0, 0},     // level 3276 below the floor
      {3000, 9830, 4915, 0},  // 46 at half the level
      {6000, 16384, 8192, 0}, // above full: capped, 46 at 8192
  };
  for (auto& c : cases) {
    CrowdExcitement = 0;
    Crowd_ReactBailedCombo(c.score);
    EXPECT_TRUE(HeardAt(50, c.level) != HeardAt(47, c.level)) << c.score;
    if (c.groan46) {
      EXPECT_TRUE(HeardAt(46, c.groan46)) << c.score;
    } else {
      EXPECT_FALSE(Playing(46)) << c.score;
    }
    EXPECT_FALSE(Playing(223)) << c.score;
    EXPECT_EQ(CrowdExcitement, c.excitementAfter) << c.score;
    Quiet();
  }
  Crowd_ReactBailedCombo(20000);
  EXPECT_TRUE(HeardAt(223, 6553));
  EXPECT_TRUE(HeardAt(46, 8192));
}

TEST_F(CrowdTest, TwoPlayersHearOnlyBailsAndTheMurmur) {
  GNumPlayers = 2;
  Crowd_ReactLanded(20000);
  Crowd_ReactBailedCombo(20000);
  EXPECT_EQ(PlayingCount(), 0);
  Crowd_ReactBail(40);
  EXPECT_TRUE(HeardAt(49, 8192));
  Crowd_Start();
  EXPECT_EQ(CrowdVoice, Slot(44));
}

TEST_F(CrowdTest, MurmurDriftsAndStops) {
  GGameType = 3;
  Crowd_Start();
  EXPECT_EQ(CrowdVoice, -1);  // not a career game
  GGameType = 1;
  Crowd_Start();
  ASSERT_EQ(CrowdVoice, Slot(44));
  EXPECT_NE(Log().find("Pitch = 0 \n"), std::string::npos);
  EXPECT_FALSE(Playing(44));  // starts silent
  int moves = 0;
  for (int frame = 0; frame < 3000; frame++) {
    int left = CrowdLeft, right = CrowdRight;
    Crowd_Update();
    EXPECT_LE(std::abs(CrowdLeft - left) + std::abs(CrowdRight - right), 100);
    // Only one channel moves in a frame, and the right one only once the left has arrived.
    if (CrowdRight != right) {
      EXPECT_EQ(CrowdLeft, left);
    }
    EXPECT_GE(CrowdLeftTarget, 0);
    EXPECT_LT(CrowdLeftTarget, 8192);
    if (CrowdLeft != left || CrowdRight != right) {
      moves++;
      // Sent at two thirds of the drifting levels.
      if (CrowdLeft || CrowdRight) {
        EXPECT_TRUE(HeardAt(44, 2 * CrowdLeft / 3, 2 * CrowdRight / 3)) << frame;
      }
    }
  }
  EXPECT_GT(moves, 100);
  Crowd_Stop();
  EXPECT_EQ(CrowdVoice, -1);
  EXPECT_FALSE(Playing(44));
}

TEST_F(CrowdTest, ExcitementBringsCheers) {
  Crowd_ReactBail(5);
  Crowd_ReactBail(5);
  Quiet();
  ASSERT_EQ(CrowdExcitement, 2);
  int cheers = 0;
  for (int frame = 0; frame < 2000 && CrowdExcitement > 0; frame++) {
    int before = CrowdExcitement;
    Crowd_Update();
    if (CrowdExcitement < before) {
      // A stereo cheer at 90 to 109 percent of excitement × 8192 on each side.
      LONG v = 0;
      ASSERT_TRUE(Playing(50));
      Buffer(50)->GetVolume(&v);
      int strength = before * 8192;
      EXPECT_GE(v, Soundlib_Volume(strength * 90 / 100, strength * 90 / 100, sfxtest::kFactor));
      EXPECT_LE(v, Soundlib_Volume(strength * 109 / 100, strength * 109 / 100, sfxtest::kFactor));
      cheers++;
      Quiet();
    }
  }
  EXPECT_EQ(cheers, 2);
  EXPECT_EQ(CrowdExcitement, 0);
}
