// The skater object: construction per game type, the level set-up's skaters, destruction,
// effective stats, board stats, trick history and the small per-frame services.
#include <cstring>

#include "core/fileio.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "tests/support/packwriter.h"
#include "objects/camera.h"
#include "render/model.h"
#include "objects/spark.h"
#include "skater/combo.h"
#include "frontend/horsescreens.h"
#include "tests/skater/skater_fixture.h"

namespace skatertest {

// Make sets mPlayer only after the constructor has returned, so whatever is checked here, the pad
// included, was chosen by the constructor without knowing the player number.
TEST_F(SkaterTest, ConstructionSetsTheStartingState) {
  CRuvak* s = Make(0);
  EXPECT_EQ(MechList, s);
  EXPECT_EQ(RuvakCount, 1);
  EXPECT_EQ(s->mPad, &Pads[0]);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mGravityPercent, 100);
  EXPECT_EQ(s->mTopSpeed, 190902);
  EXPECT_EQ(s->mSpeed, 0x10000);
  EXPECT_EQ(s->mDrawMode, SKATER_FLAG_SET);
  EXPECT_EQ(s->mPanel.mOwner, s);
  // 4096 stands for 1.0 in this fixed-point format, so the skater starts unscaled and the three
  // axes below are unit vectors. Heights above the floor are negative y, which is why up is -4096.
  for (int16_t c : s->mScale) EXPECT_EQ(c, 4096);
  EXPECT_EQ(s->mSide, (CVector{-4096, 0, 0}));
  EXPECT_EQ(s->mUp, (CVector{0, -4096, 0}));
  EXPECT_EQ(s->mForward, (CVector{0, 0, -4096}));
  EXPECT_EQ(0, memcmp(s->mOrientation.m, s->mPrevMatrix, sizeof(s->mPrevMatrix)));
  EXPECT_EQ(s->mSurfaceNormal[1], -4096);
  EXPECT_EQ(s->mCollisionBytes[0], 5);
  EXPECT_EQ(s->mCollisionBytes[1], 1);
  EXPECT_EQ(s->mCollisionBytes[2], 5);
  EXPECT_EQ(s->mLighting, &s->mLight);
  EXPECT_EQ(0, memcmp(&s->mLight, &GSkaterLightTemplates[0], sizeof(SSkaterLight)));
  EXPECT_EQ(s->mStateFlags & OBJ_SUSPENDABLE, 0);
  // One player: the skater's own shadow, its colour mid grey.
  ASSERT_NE(s->mShadowGeometry, nullptr);
  ASSERT_NE(s->mShadowColour, nullptr);
  EXPECT_EQ(static_cast<SSkaterShadowGeometry*>(s->mShadowGeometry)->normal[1], -4096);
  EXPECT_EQ(static_cast<SSkaterShadowColour*>(s->mShadowColour)->r, 128);
  EXPECT_EQ(s->mStateFlags & OBJ_SHADOW, 0);
}

// MakePair sets GNumPlayers to 2 before either skater is built. The constructor reads the player
// count to choose the shadow kind, so setting it later would leave a skater with its own shadow.
TEST_F(SkaterTest, TwoPlayerSkatersUseTheBlobShadowAndTheirOwnPads) {
  MakePair();
  EXPECT_EQ(MechList, b);  // the skater made last heads the list
  EXPECT_EQ(b->mPad, &Pads[1]);
  for (CRuvak* s : {a, b}) {
    EXPECT_NE(s->mStateFlags & OBJ_SHADOW, 0);
    EXPECT_EQ(s->mShadowGeometry, nullptr);
  }
}

TEST_F(SkaterTest, ANewSkaterPutsTheFirstCameraInFollowMode) {
  CRuvak* first = Make(0);
  CCamera* camera = new CCamera(first);
  camera->mMode = CAM_MODE_FIXED_POINT;
  // The camera was put in fixed-point mode after the first skater was made, so only the building
  // of this second one can have brought it back to follow mode.
  Make(1);
  EXPECT_EQ(camera->mMode, CAM_MODE_FOLLOW);
}

TEST_F(SkaterTest, RunEndTimeByGameType) {
  struct Case {
    int gameType;
    int competition;
    int32_t end;
  } cases[] = {
      {1, 1, 3630}, {1, 0, 7230}, {7, 0, 630}, {0, 0, 7230}, {2, 0, 7230},
      {5, 0, 1800}, {8, 0, 1800}, {9, 1, 1800},
  };
  // Types 5, 8 and 9 take their run length from this limit. 1800 differs from all the fixed
  // lengths in the table, so a mix-up would show. The competition flag shortens type 1 from 7230
  // to 3630 but leaves type 9 at the limit.
  GTimeLimit = 1800;
  for (const Case& c : cases) {
    GGameType = c.gameType;
    GLevelTable[0].competition = static_cast<uint8_t>(c.competition);
    CRuvak* s = new CRuvak;
    EXPECT_EQ(s->mEndOfRunTime, c.end) << "game type " << c.gameType;
    // Each skater goes before the next is made; otherwise the third case would already trip the
    // check on three skaters.
    delete s;
  }
  // SetUp does not assign GTimeLimit, so the test puts a value back itself.
  GTimeLimit = 7230;
}

TEST_F(SkaterTest, KidModeShrinksTheSkater) {
  // The scale is fixed during construction, so the cheat has to be on before Make. 2900 / 4096 is
  // about 0.71 of full size.
  GCheatKidMode = 1;
  CRuvak* s = Make(0);
  for (int16_t c : s->mScale) EXPECT_EQ(c, 2900);
}

TEST_F(SkaterTest, AThirdSkaterAssertsButIsBuilt) {
  MakePair();
  // Plain new is used instead of Make, so this skater gets no entry in GSkaters. It is still on
  // MechList, from which TearDown deletes it. The assertion only logs here, and the pad choice
  // stays at the second pad.
  CRuvak* third = new CRuvak;
  EXPECT_EQ(RuvakCount, 3);
  EXPECT_EQ(MechList, third);
  EXPECT_EQ(third->mPad, &Pads[1]);
  EXPECT_NE(Log().find("3 or more CRuvaks"), std::string::npos);
}

TEST_F(SkaterTest, DestructionLeavesTheListsAndTheSkaterTable) {
  MakePair();
  for (int32_t v : a->mVoices) EXPECT_EQ(v, -1);
  // New skaters go to the head, so the list is b, then a. Deleting a therefore tests unlinking the
  // tail: the head must stay and its next pointer must become null.
  delete a;
  EXPECT_EQ(RuvakCount, 1);
  EXPECT_EQ(GSkaters[0], nullptr);
  EXPECT_EQ(MechList, b);
  EXPECT_EQ(Obj_Next(b), nullptr);
  // The free byte count is taken just before the last delete, so the comparison covers the memory
  // given back by that one skater.
  const int32_t freeBefore = Mem_GetFreeBytes(1);
  delete b;
  EXPECT_EQ(MechList, nullptr);
  EXPECT_EQ(RuvakCount, 0);
  EXPECT_GT(Mem_GetFreeBytes(1), freeBefore);
}

TEST_F(SkaterTest, KillHidesTheSkaterOnce) {
  CRuvak* s = Make(0);
  EXPECT_EQ(s->Kill(), 0);
  EXPECT_TRUE(s->IsDead());
  EXPECT_EQ(s->mRenderFlags & 0x41, 0x41);
  // The flags are wiped so that a second Kill that set them again would be noticed. It must return
  // 1 and change nothing, and Hit on a dead skater likewise answers 1.
  s->mRenderFlags = 0;
  EXPECT_EQ(s->Kill(), 1);
  EXPECT_EQ(s->mRenderFlags, 0);
  EXPECT_EQ(s->Hit(5, CVector{}, nullptr), 1);
}

TEST_F(SkaterTest, LevelSetUpMakesOneSkaterPerPlayerBoundToItsModel) {
  // The two-player model and the part lists the set-up reads, in the resource pack.
  auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
  // The same name is used for the pack entries and for the load below, so the region row that
  // Spool_PSX returns can be compared with the one each skater is bound to.
  const std::string model = GSkaterProfiles[0].costumes[0].lowModel;
  qvtest::WriteBytes("Demo.pkr",
                     qvtest::BuildPackImage({{"data/", model + ".psx", SkaterModelFile(), RESCOMP_NONE},
                                             {"data/", "jl7anim.psh", text(psxw::PartsFile("jl7anim", {{"deck", "16"}})),
                                              RESCOMP_NONE},
                                             {"data/", model + ".psh", text(psxw::PartsFile(model, {{"deck", "16"}})),
                                              RESCOMP_NONE}}));
  FileIO_Init();
  const int row = Spool_PSX(model.c_str(), 0, 0, 1);
  SpoolSync();
  ASSERT_GE(row, 0);
  // CreateSkaters takes the number of skaters from this global, so it must be set before the call.
  GNumPlayers = 2;
  GGameType = 0;
  CreateSkaters();
  ASSERT_NE(GSkaters[0], nullptr);
  ASSERT_NE(GSkaters[1], nullptr);
  EXPECT_EQ(RuvakCount, 2);
  EXPECT_EQ(MechList, GSkaters[1]);
  EXPECT_EQ(Obj_Next(GSkaters[1]), GSkaters[0]);
  for (int i = 0; i < 2; i++) {
    CRuvak* s = GSkaters[i];
    EXPECT_EQ(s->mPlayer, i);
    EXPECT_EQ(s->mRegion, row);
    EXPECT_NE(s->mCamera, nullptr);
    // 1 - i turns 0 into 1 and 1 into 0, so each skater must point at the other.
    EXPECT_EQ(s->mOtherSkater, GSkaters[1 - i]);
    EXPECT_EQ(s->mPad, &Pads[i]);
  }
  EXPECT_NE(Log().find("Durability = "), std::string::npos);
}

// --- stats ---

TEST_F(SkaterTest, OnePlayerStatIsBoardBonusPlusCareerStat) {
  CRuvak* s = Make(0);
  Career_GetProgress(0)->stats[STAT_OLLIE] = 6;
  s->mBoardBonus[STAT_OLLIE] = 20;
  // Each career point counts ten: 6 * 10 + 20 = 80.
  EXPECT_EQ(s->GetStat(STAT_OLLIE), 80);
  // Special adds 30 % of the bonus and the maximum still holds.
  s->mSpecial = 4096;
  // The special state lifts 80 to 110, an addition of 30.
  EXPECT_EQ(s->GetStat(STAT_OLLIE), 110);
  Career_GetProgress(0)->stats[STAT_OLLIE] = 12;
  // 12 * 10 + 20 + 30 would be 170; the result is held at 130.
  EXPECT_EQ(s->GetStat(STAT_OLLIE), 130);
  s->mSpecial = 0;
  // The override replaces the career value and is scaled by ten as well, so stats this test never
  // set also read 100.
  GCheatStatOverride = 10;
  EXPECT_EQ(s->GetStat(STAT_AIR), 100);
  EXPECT_EQ(s->GetStat(STAT_SPEED), 100);
}

TEST_F(SkaterTest, TwoPlayerStatComesFromTheRosterAndHandicapAtLeastThirty) {
  MakePair();
  GSkaterProfiles[0].stats[STAT_AIR] = 0;
  GCareerHandicap[0] = -5;
  // A roster value of 0 with a handicap of -5 would fall below the minimum, so the floor of 30 is
  // what comes back.
  EXPECT_EQ(a->GetStat(STAT_AIR), 30);
  GSkaterProfiles[0].stats[STAT_AIR] = 5;
  GCareerHandicap[0] = 1;
  EXPECT_EQ(a->GetStat(STAT_AIR), 80);
  // The roster table and the handicap are globals that outlive the test and SetUp names neither,
  // so both are written again before leaving.
  GSkaterProfiles[0].stats[STAT_AIR] = 5;
  GCareerHandicap[0] = 0;
}

TEST_F(SkaterTest, RidingSwitchCostsByTheSwitchStat) {
  CRuvak* s = Make(0);
  EXPECT_FALSE(s->RidesSwitch());  // the stance bit clear on a row whose stance byte is not 0
  // Riding switch depends on the stance bit together with the roster row's stance byte. With a
  // non-zero byte, setting the bit means switch and clearing it means the natural stance.
  s->mDrawMode |= SKATER_FLAG_STANCE;
  ASSERT_TRUE(s->RidesSwitch());
  struct Case {
    int air;
    int switchStat;
    int expected;
  } cases[] = {{10, 0, 75}, {10, 10, 100}, {10, 5, 88}, {6, 0, 45}};
  for (const Case& c : cases) {
    Career_GetProgress(0)->stats[STAT_AIR] = static_cast<int8_t>(c.air);
    Career_GetProgress(0)->stats[STAT_SWITCH] = static_cast<int8_t>(c.switchStat);
    EXPECT_EQ(s->GetStat(STAT_AIR), c.expected) << c.air << " " << c.switchStat;
  }
  // Clearing the draw mode clears the stance bit too, so the last case's air 6 now reads its full
  // 60.
  s->mDrawMode = 0;
  EXPECT_EQ(s->GetStat(STAT_AIR), 60);
}

TEST_F(SkaterTest, KidModeAndSimModeOverrideStats) {
  CRuvak* s = Make(0);
  Career_GetProgress(0)->stats[STAT_LANDING] = 12;
  Career_GetProgress(0)->stats[STAT_SWITCH] = 3;
  GCheatKidMode = 1;
  EXPECT_EQ(s->GetStat(STAT_LANDING), 160);  // 120 + 60, at most 160
  // Adding 60 to 3 * 10 would give only 90, so the 100 shows that the switch stat is handled apart
  // from the others in kid mode.
  EXPECT_EQ(s->GetStat(STAT_SWITCH), 100);
  // Kid mode goes off first so that its bonus cannot mix with the values checked under the sim
  // cheat.
  GCheatKidMode = 0;
  Career_SetCheat(CHEAT_SIM, 1, 0);
  Career_GetProgress(0)->stats[STAT_SPIN] = 2;
  EXPECT_EQ(s->GetStat(STAT_SPIN), 250);
  // The sim cheat raises spin to 250 but leaves landing at its plain 12 * 10.
  EXPECT_EQ(s->GetStat(STAT_LANDING), 120);
}

TEST_F(SkaterTest, IllegalStatIndexAsserts) {
  CRuvak* s = Make(0);
  // An index out of range is logged and answered with 0; the call still returns normally.
  EXPECT_EQ(s->GetStat(11), 0);
  EXPECT_NE(Log().find("Illegal Stat index 11"), std::string::npos);
}

TEST_F(SkaterTest, BoardStatsFollowTheOwnedDecks) {
  CRuvak* s = Make(0);
  // Three decks owned: deck 3 of the set (weight 2, speed 2, durability 2).
  Career_GetProgress(0)->decksOwned = 0x7;
  // The truck tightness goes into the turning value unchanged, independent of the deck chosen.
  GCareerTruckTightness[0] = 3;
  s->SetupBoardStats();
  EXPECT_EQ(s->mBoardWeight, 2);
  EXPECT_EQ(s->mBoardSpeed, 2);
  EXPECT_EQ(s->mBoardDurability, 2);
  EXPECT_EQ(s->mBoardTurning, 3);
  EXPECT_EQ(s->mBoardBonus[STAT_SPEED], 10);
  EXPECT_EQ(s->mBoardBonus[STAT_AIR], 0);
  EXPECT_EQ(s->mBoardBonus[STAT_OLLIE], 10);
  EXPECT_EQ(s->mBoardBonus[STAT_HANGTIME], 0);
  EXPECT_EQ(s->mBoardBonus[STAT_LANDING], 5);
  EXPECT_NE(Log().find("Durability = 2\nSpeed = 2\nWeight = 2\nTurning = 3\n"), std::string::npos);
  // Seven decks: deck 7 (4, 4, 4).
  Career_GetProgress(0)->decksOwned = 0x7F;
  s->SetupBoardStats();
  EXPECT_EQ(s->mBoardBonus[STAT_SPEED], 20);
  EXPECT_EQ(s->mBoardBonus[STAT_AIR], 10);
  EXPECT_EQ(s->mBoardBonus[STAT_OLLIE], 20);
  EXPECT_EQ(s->mBoardBonus[STAT_HANGTIME], 10);
  EXPECT_EQ(s->mBoardBonus[STAT_LANDING], 15);
  // Eight decks on a roster row of eight: no such deck, the board stays at 1.
  Career_GetProgress(0)->decksOwned = 0xFF;
  s->SetupBoardStats();
  EXPECT_EQ(s->mBoardWeight, 1);
  // The bonuses must fall from deck 7's 20 and 15 back to 0, so a failed lookup cannot leave the
  // previous deck's values in place.
  EXPECT_EQ(s->mBoardBonus[STAT_SPEED], 0);
  EXPECT_EQ(s->mBoardBonus[STAT_LANDING], 0);
  EXPECT_NE(Log().find("illegal deck number"), std::string::npos);
}

// --- trick history ---

TEST_F(SkaterTest, TrickHistoryCountsPerNameAndSwitchBit) {
  CRuvak* s = Make(0);
  EXPECT_EQ(s->AddTrickHistory("Kickflip", 0), 1);
  EXPECT_EQ(s->AddTrickHistory("Kickflip", 0), 2);
  // Bit 0 goes into the hash, so the same name ridden switch has an entry and a count of its own.
  EXPECT_EQ(s->AddTrickHistory("Kickflip", 1), 1);
  // Spin counts above bit 0 do not enter the hash.
  EXPECT_EQ(s->AddTrickHistory("Kickflip", 1 | (3 << 1)), 2);
  EXPECT_EQ(s->GetTrickHistoryCount("Kickflip", 0), 2);
  EXPECT_EQ(s->FindTrickHistory("Heelflip", 0), -1);
  s->RemoveTrickHistory("Kickflip", 0);
  EXPECT_EQ(s->GetTrickHistoryCount("Kickflip", 0), 1);
  s->ClearTrickHistory();
  EXPECT_EQ(s->mTrickHistoryCount, 0);
  EXPECT_EQ(s->GetTrickHistoryCount("Kickflip", 0), 0);
}

TEST_F(SkaterTest, TrickHistoryHashFoldsBytesIntoTheSwitchBit) {
  // The switch bit is the starting value, so an empty name returns it as it is. Each character is
  // then XORed into the value rotated left by one.
  EXPECT_EQ(TrickHistory_Hash("", 1), 1);
  EXPECT_EQ(TrickHistory_Hash("A", 0), 'A');
  // Starting from 1, 'A' gives 0x41 ^ 2 = 0x43; rotated that is 0x86, and XOR with 'B' (0x42)
  // gives 0xC4.
  EXPECT_EQ(TrickHistory_Hash("AB", 1), 'B' ^ (('A' ^ 2) << 1));
  // The rotation carries the top bit round on 32 bits.
  std::string longName(40, 'z');
  uint32_t h = 0;
  // 'z' has bit 6 set, which reaches bit 31 after 25 rotations and wraps on the next. Forty
  // characters are long enough to tell a rotation from a plain shift.
  for (unsigned char c : longName) h = c ^ ((h << 1) | (h >> 31));
  EXPECT_EQ(static_cast<uint32_t>(TrickHistory_Hash(longName.c_str(), 0)), h);
}

TEST_F(SkaterTest, TheHundredAndFirstNameReusesEntryZero) {
  CRuvak* s = Make(0);
  // 101 names of distinct hashes: the printable characters, then a few pairs.
  std::vector<std::string> names;
  // With switch bit 0 a one-character name hashes to its own code, here 33 to 126. The seven pairs
  // hash to 0xFC ^ 33 up to 0xFC ^ 39, all 0xD8 or above, so none of the 101 hashes collide.
  for (int i = 0; i < 94; i++) names.push_back(std::string(1, static_cast<char>(33 + i)));
  for (int i = 0; i < 7; i++) names.push_back(std::string("~") + static_cast<char>(33 + i));
  for (int i = 0; i < 100; i++) s->AddTrickHistory(names[i].c_str(), 0);
  EXPECT_EQ(s->mTrickHistoryCount, 100);
  // A known name only raises its count, even with all 100 entries taken. Entry 0 now holds 2,
  // which makes it visible that the next name starts afresh at 1.
  s->AddTrickHistory(names[0].c_str(), 0);
  EXPECT_EQ(s->GetTrickHistoryCount(names[0].c_str(), 0), 2);
  EXPECT_EQ(s->AddTrickHistory(names[100].c_str(), 0), 1);
  EXPECT_EQ(s->mTrickHistoryCount, 100);
  EXPECT_EQ(s->FindTrickHistory(names[100].c_str(), 0), 0);
  // The name that held entry 0 is forgotten altogether, while the last entry keeps its count.
  EXPECT_EQ(s->GetTrickHistoryCount(names[0].c_str(), 0), 0);
  EXPECT_EQ(s->GetTrickHistoryCount(names[99].c_str(), 0), 1);
  EXPECT_NE(Log().find("History buffer overflow"), std::string::npos);
}

TEST_F(SkaterTest, RemovingAnAbsentOrUsedUpTrickAsserts) {
  CRuvak* s = Make(0);
  s->RemoveTrickHistory("Nollie", 0);
  EXPECT_NE(Log().find("Error removing Nollie, not in history"), std::string::npos);
  s->AddTrickHistory("Nollie", 0);
  s->RemoveTrickHistory("Nollie", 0);
  // An entry whose count has dropped to 0 stays findable, so this second removal reports a zero
  // count rather than a missing name, and the count does not go negative.
  s->RemoveTrickHistory("Nollie", 0);
  EXPECT_EQ(s->GetTrickHistoryCount("Nollie", 0), 0);
  EXPECT_NE(Log().find("Zero count in removal of 0"), std::string::npos);
}

// --- per-frame services ---

TEST_F(SkaterTest, TurningAroundNeedsSpeedAlongTheFacingAxis) {
  CRuvak* s = Make(0);
  s->mVelocity = CVector{0, 0, -20480};  // five units a frame along the facing axis
  EXPECT_FALSE(s->TryTurnAround());
  // 24576 is six units a frame; the five units tried above were not enough.
  s->mVelocity = CVector{0, 0, -24576};
  EXPECT_TRUE(s->TryTurnAround());
  // The turn is a half turn about the vertical axis: forward and side change sign, as do their
  // matrix entries, while the up axis stays at -4096. The stance bit is toggled with it.
  EXPECT_EQ(s->mForward, (CVector{0, 0, 4096}));
  EXPECT_EQ(s->mSide, (CVector{4096, 0, 0}));
  EXPECT_EQ(s->mOrientation.m[2][2], 4096);
  EXPECT_EQ(s->mOrientation.m[0][0], 4096);
  EXPECT_EQ(s->mOrientation.m[1][1], -4096);
  EXPECT_TRUE(s->IsStance());
  // Forward is now +z, so this velocity again runs along the facing axis at a speed that passed
  // before. That leaves the animation, and after it the turn lock, as the only reason for refusal.
  s->mVelocity = CVector{0, 0, 24576};
  s->mAnim = 34;
  EXPECT_FALSE(s->TryTurnAround());
  s->mAnim = 0;
  s->mTurnLock[1] = 1;
  EXPECT_FALSE(s->TryTurnAround());
}

TEST_F(SkaterTest, BoardPartBitsFollowThePartIndexes) {
  CRuvak* s = Make(0);
  s->mPartIndex[0] = 16;
  s->mPartIndex[1] = 17;
  s->mPartIndex[2] = 3;
  s->mPartMask = 0x1;
  s->SetBoardPartBits();
  // Bits 0, 3, 16 and 17 make 0x30009. Bit 0 belongs to no board part, so clearing the board bits
  // must leave it set.
  EXPECT_EQ(s->mPartMask, 0x1u | 1u << 16 | 1u << 17 | 1u << 3);
  s->ClearBoardPartBits();
  EXPECT_EQ(s->mPartMask, 0x1u);
}

TEST_F(SkaterTest, StickIsReadAndMirroredUnderLevelFlip) {
  CRuvak* s = Make(0);
  Pads[0].axes[PAD_AXIS_LEFT_V] = -90;
  Pads[0].axes[PAD_AXIS_LEFT_H] = 40;
  s->ReadStick();
  EXPECT_EQ(s->mStickY, -90);
  EXPECT_EQ(s->mStickX, 40);
  // The flip is applied while reading, so the stick has to be read again before the horizontal
  // value changes sign.
  GCheatLevelFlip = 1;
  s->ReadStick();
  EXPECT_EQ(s->mStickX, -40);
}

TEST_F(SkaterTest, TintFlashGoesOutAndBack) {
  CRuvak* s = Make(0);
  // The arguments are the red, green and blue to reach, then the step per update on the way out
  // and the step on the way back.
  s->StartTintFlash(100, 50, 0, 40, 25);
  s->UpdateTintFlash();
  EXPECT_EQ(s->mFlash[0], 40);
  EXPECT_EQ(s->mFlash[1], 40);
  // Red sits in the low byte and green in the next. The 512 << 16 part is present while the flash
  // runs and is gone once the tint has returned to 0.
  EXPECT_EQ(s->mTint, static_cast<uint32_t>(512 << 16 | 40 << 8 | 40));
  EXPECT_EQ(s->mTintMode[0], 8192);
  s->UpdateTintFlash();
  // Red goes 40, 80, and then 120 is cut to the target of 100. Reaching it swaps in a target of 0
  // (entry 3) and the return step (entry 6).
  s->UpdateTintFlash();  // red reaches 100: the flash turns back toward black at 25
  EXPECT_EQ(s->mFlash[0], 100);
  EXPECT_EQ(s->mFlash[3], 0);
  EXPECT_EQ(s->mFlash[6], 25);
  // Four updates of 25 bring red from 100 through 75, 50 and 25 to 0.
  for (int i = 0; i < 4; i++) s->UpdateTintFlash();
  EXPECT_EQ(s->mFlash[0], 0);
  EXPECT_EQ(s->mTint, 0u);
}

TEST_F(SkaterTest, ShadowProbeFindsTheFloorAndShadesByHeight) {
  LoadFloor();
  CRuvak* s = Make(0);
  Place(s, U(500, -100, 500));
  s->UpdateShadowProbe();
  EXPECT_EQ(s->mOwnShadow, 1);
  auto* g = static_cast<SSkaterShadowGeometry*>(s->mShadowGeometry);
  EXPECT_NEAR(g->point.y, 0, 4096);
  EXPECT_EQ(g->normal[1], -4096);
  // The skater is 100 units above the floor, so this is 4200 * 128 / 4000 = 134 in whole numbers.
  // The shade falls as the height grows and equals the starting 128 at 300 units.
  EXPECT_EQ(static_cast<SSkaterShadowColour*>(s->mShadowColour)->r, (4300 - 100) * 128 / 4000);
  // Off the floor nothing is found and the shadow goes off; on a rail it is not looked for.
  Place(s, U(1300, -100, 300));
  s->UpdateShadowProbe();
  EXPECT_EQ(s->mOwnShadow, 0);
  Place(s, U(500, -100, 500));
  // The skater is back over the floor, so only the rail state can keep the shadow from being
  // turned on again.
  s->mPhysicsState = PHYS_RAIL;
  s->UpdateShadowProbe();
  EXPECT_EQ(s->mOwnShadow, 0);
}

TEST_F(SkaterTest, GroundColourBrightensTheLightInSteps) {
  CRuvak* s = Make(0);
  SModelFace face{};
  face.word0 = 16u << 16;
  face.colour[0] = face.colour[1] = face.colour[2] = 200;
  SCollisionLine ground{};
  ground.hitFace = &face;
  s->UpdateLighting(ground);
  // The target is twice the ground colour, 2 * 200 = 400. The brightness moves toward it by 40 per
  // call, here from 256 to 296.
  EXPECT_EQ(s->mBrightnessTarget, 400);
  EXPECT_EQ(s->mBrightness, 296);
  // Only the 40 above the neutral 256 is weighted: three quarters gives 30 and a scale of 286 for
  // a light colour, a tenth gives 4 and 260 for the ambient part. The shift by 8 then makes 256
  // mean unchanged.
  EXPECT_EQ(s->mChannelScale[0], 40 * 75 / 100 + 256);
  EXPECT_EQ(s->mChannelScale[3], 40 * 10 / 100 + 256);
  EXPECT_EQ(s->mLight.colour[0][0], (GSkaterLightTemplates[0].colour[0][0] * s->mChannelScale[0]) >> 8);
  EXPECT_EQ(s->mLight.colour[1][1], (GSkaterLightTemplates[0].colour[1][1] * s->mChannelScale[1]) >> 8);
  EXPECT_EQ(s->mLight.ambient[2], (GSkaterLightTemplates[0].ambient[2] * s->mChannelScale[3]) >> 8);
  // Five more steps of 40 would reach 496, so this also checks that the brightness stops at its
  // target.
  for (int i = 0; i < 5; i++) s->UpdateLighting(ground);
  EXPECT_EQ(s->mBrightness, 400);
  // Dark ground in the vert state still lights the skater neutrally.
  face.colour[0] = face.colour[1] = face.colour[2] = 10;
  s->mPhysicsState = PHYS_VERT;
  s->UpdateLighting(ground);
  // Twice 10 would be a target of 20, but here it is held at 256. The brightness moves down by the
  // same 40 a call, from 400 to 360.
  EXPECT_EQ(s->mBrightnessTarget, 256);
  EXPECT_EQ(s->mBrightness, 360);
}

TEST_F(SkaterTest, GroundColourIsInterpolatedAcrossVertexColours) {
  // A triangle over x, z 0..100 whose corners are black, white and white in the region's
  // colour table: halfway across, the brightness is half.
  psxw::File f;
  psxw::Model m;
  colijtest::AddFace(m, {{0, 0, 0}, {0, 0, 100}, {100, 0, 0}}, colijtest::kUp);
  colijtest::FitBox(m);
  f.models.push_back(m);
  f.items.push_back(psxw::Item{0, 0, 0, 0, 0});
  const int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "tri");
  ASSERT_GE(row, 0);
  uint32_t table[3] = {0x000000, 0xFFFFFF, 0xFFFFFF};
  Regions[row].colourTable = table;
  SModel* model = Spool_GetItemModel(&Regions[row].items[0]);
  ASSERT_NE(model, nullptr);
  SModelFace* face = model->FirstFace();
  // With this flag the face's colour bytes are indexes into the region's colour table instead of
  // colour values.
  face->word0 |= MFF_VERTEXCOLOURS;
  const SModelVertex* v = model->Vertices();
  // Corners are matched by position, not by order, so the black entry lands on the origin whatever
  // order the face lists its vertices in.
  for (int k = 0; k < 3; k++) face->colour[k] = static_cast<uint8_t>(v[face->vertex[k]].x == 0 && v[face->vertex[k]].z == 0 ? 0 : 1);
  CRuvak* s = Make(0);
  s->mBrightness = 0;
  SCollisionLine ground{};
  ground.hitFace = face;
  ground.hitItem = &Regions[row].items[0];
  // The line from the origin through this point meets the far edge x + z = 100 at (50, 50), so the
  // point is half the way there. Half of 255 is about 127, doubled for the target.
  ground.hitPoint = U(25, 0, 25);  // halfway from the black corner to the far edge
  s->UpdateLighting(ground);
  EXPECT_NEAR(s->mBrightnessTarget, 2 * 127, 4);
  // The table is a local array, so the region must let go of it before the function ends.
  Regions[row].colourTable = nullptr;
}

TEST_F(SkaterTest, Line2DHelpers) {
  EXPECT_EQ(Line2D_SignedDistance(0, 10, 0, 0, 100, 0), 10);
  EXPECT_EQ(Line2D_SignedDistance(0, -10, 0, 0, 100, 0), -10);
  const int a1[2] = {0, 0}, a2[2] = {10, 10}, b1[2] = {0, 10}, b2[2] = {10, 0};
  int p[2];
  int64_t num, den;
  Line2D_Intersect(a1, a2, b1, b2, p, &num, &den);
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[1], 5);
  // num / den is how far along the line the crossing lies; here it is one half.
  EXPECT_EQ(num * 2, den);
  const int c1[2] = {0, 5}, c2[2] = {10, 15};
  // These lines are parallel and have no crossing. The result falls back to the first point of the
  // second line, with 0 / 1 as the fraction so that a caller can still divide by den.
  Line2D_Intersect(a1, a2, c1, c2, p, &num, &den);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 5);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 1);
  EXPECT_NE(Log().find("Zero\n"), std::string::npos);
}

TEST_F(SkaterTest, ASplatMakesBloodSparksUpToTheBitBudget) {
  LoadFloor();
  CRuvak* s = Make(0);
  Place(s, U(500, -20, 500));
  s->mVelocity = U(3, 0, 0);
  // Queuing only records the request; the sparks are made by SpawnSplats. Asking for 300 makes
  // sure that the budget, not the request, sets the number.
  s->QueueSplat(1, 300);
  EXPECT_EQ(s->mSplatPending, 1);
  const int before = NumBits;
  s->SpawnSplats();
  EXPECT_EQ(s->mSplatPending, 0);
  // The budget is read again for every spark, and each spark counts in it: half of it is made.
  EXPECT_EQ(NumBits - before, (250 - before + 1) / 2);
  int sparks = 0;
  for (CBit* bit = PixelList; bit; bit = bit->mNext) {
    auto* spark = static_cast<CSpark*>(bit);
    EXPECT_NEAR(spark->mFloor, -4 * 4096, 4096);  // four units above the floor found below
    EXPECT_EQ(spark->mPos.y, (-20 - 30) * 4096);
    sparks++;
  }
  EXPECT_EQ(sparks, NumBits - before);
  EXPECT_EQ(SparkSemiTrans, 1);
  // The request is taken once; with 250 bits alive nothing more is made.
  const int made = NumBits;
  s->SpawnSplats();
  EXPECT_EQ(NumBits, made);
  // The count is forced up to the limit to show that a fresh request then makes nothing. It is put
  // back afterwards so that it agrees with the sparks really alive when TearDown cleans them up.
  NumBits = 250;
  s->QueueSplat(0, 10);
  s->SpawnSplats();
  EXPECT_EQ(NumBits, 250);
  NumBits = made;
}

TEST_F(SkaterTest, PausedOrHeatIntroFramesDoNothing) {
  CRuvak* s = Make(0);
  Place(s, U(0, 0, 0));
  s->mVelocity = U(1, 0, 0);
  GamePaused = 1;
  s->AI();
  // The velocity is one unit along x, so a frame that ran the movement would show up in this
  // coordinate.
  EXPECT_EQ(s->mPos[0], 0);
  GamePaused = 0;
  CCamera* camera = new CCamera(s);
  camera->StartHeatIntro();
  GGameClock = 100;
  s->AI();
  EXPECT_EQ(s->mPos[0], 0);
  // The constructor had set 7230 for this game type. The intro frame replaces it with the clock
  // plus 3630, so at clock 100 the run ends at 3730.
  EXPECT_EQ(s->mEndOfRunTime, 100 + 3630);
}

}  // namespace skatertest
