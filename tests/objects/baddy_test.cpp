// Scripted level objects: the script runner (end, waits, signals, labels, conditionals and
// their nesting, arithmetic on variables and its read-back), the variable table, the level
// object's own commands (smoke jets, rain, water level), killing and the links it pulses, and
// scripts that would run past their file or round in a circle.
#include <gtest/gtest.h>

#include "core/gamemain.h"
#include "modes/career.h"
#include "core/util.h"
#include "objects/baddy.h"
#include "objects/bit.h"
#include "objects/polyline.h"
#include "objects/powerup.h"
#include "objects/smokejet.h"
#include "skater/physics.h"
#include "tests/objects/trig_fixture.h"

using namespace trigtest;
using namespace objtest;
using trigw::Commands;

namespace {

// Script words as the object record holds them: the record's script starts two bytes past a
// multiple of 4 in the file, so the long operands are padded from there.
std::vector<uint8_t> ScriptBytes(const Commands& script) {
  std::vector<uint8_t> out(2, 0);
  script.Emit(out);
  return std::vector<uint8_t>(out.begin() + 2, out.end());
}

// Command and variable words.
constexpr uint16_t END = 0x4100, GOTO = 0x4101, GOTO_WAIT = 0x4102, LABEL = 0x4104, FIND_LABELS = 0x4105;
constexpr uint16_t SET_SCRIPT_NODE = 0x4106, WAIT_FRAME = 0x4107, ADD = 0x4110, SUB = 0x4111;
constexpr uint16_t IF_GREATER = 0x4112, IF_LESS = 0x4113, IF_EQUAL = 0x4114, IF_FLAGS_SET = 0x4115, ENDIF = 0x4120;
constexpr uint16_t IF_CAREER_FLAG = 0x4122, KILL = 0x4205, WAIT = 0x4280, WAIT_SIGNAL = 0x4281;
constexpr uint16_t SIGNAL_NODE = 0x42B3, SMOKEJET_ON = 0x42A1, SMOKEJET_ON_B = 0x429B, SMOKEJET_OFF = 0x429F;
constexpr uint16_t RAIN = 0x4503, WATER = 0x429E, CREATE_POWERUP = 0x42A0, SET_FLAG_100 = 0x4700;
constexpr uint16_t REG = 0x2120, POS_X = 0x2140, POS_Y = 0x2141, HIT = 0x2100, RADIUS = 0x2101;

class BaddyTest : public TrigTest {
 protected:
  void SetUp() override {
    TrigTest::SetUp();
    Bit_InitSystem();
    Util_SeedRandom(UTIL_LEVEL_SEED);
    GWaterLevel[0] = GWaterLevel[1] = 0x7FFFFFFF;
    pCurrentSkater = nullptr;
    NumBaddies = 0;
  }
  void TearDown() override {
    pCurrentSkater = nullptr;
    Bit_InitSystem();
    TrigTest::TearDown();
  }
  // Node 0: a scripted object (created active) with the script and links; then the other
  // nodes. Gives the object.
  CLevelBaddy* Make(const Commands& script, std::vector<uint16_t> links = {}, std::vector<trigw::Node> more = {}) {
    trigw::File f;
    trigw::Node n = trigw::Object(203, {1, 2}, {100, -50, 300}, links);
    n.extra = ScriptBytes(script);
    f.nodes.push_back(n);
    for (const trigw::Node& m : more) f.nodes.push_back(m);
    EXPECT_TRUE(Install(f)) << Log();
    return static_cast<CLevelBaddy*>(Trig_CreateObject(0));
  }
  static Commands Script() { return Commands().NoEnd(); }
  bool Clean() { return Log().find("ASSERT") == std::string::npos; }
};

TEST_F(BaddyTest, AnEmptyScriptEndsAtOnceAndTheObjectGoesOnItsNextStep) {
  CLevelBaddy* b = Make(Script().W(END));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(NumBaddies, 1);
  EXPECT_EQ(b->mKind, 203);
  EXPECT_EQ(b->mPos[0], 100 << 12);
  EXPECT_EQ(b->mCollisionRadius, 0);
  EXPECT_EQ(b->mRenderFlags & 0x41, 0x41);
  b->AI();  // the script runs and ends
  EXPECT_EQ(b->mRunning, 0);
  EXPECT_FALSE(b->IsDead());
  b->AI();  // not running: kills itself
  EXPECT_TRUE(b->IsDead());
  UpdateObjectList(&BaddyList);
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(BaddyList, nullptr);
  EXPECT_EQ(NumBaddies, 0);
  EXPECT_TRUE(Clean()) << Log();
}

TEST_F(BaddyTest, KillingPulsesTheNodesLinksOnceAndHides) {
  // Node 1 is a command point whose pulse count shows each pulse.
  CLevelBaddy* b = Make(Script().W(KILL).W(KILL).W(END), {1}, {trigw::CommandPoint(0x100, {}, Commands())});
  Trig_ParseNodes();
  b->AI();
  EXPECT_TRUE(b->IsDead());
  EXPECT_EQ(b->mLinksFired, 1);
  EXPECT_EQ(Trig_FindEntry(1)->pulseCount, 1);
  EXPECT_EQ(b->Kill(), 1);
  EXPECT_EQ(Trig_FindEntry(1)->pulseCount, 1);
}

TEST_F(BaddyTest, WaitSuspendsTheScriptForItsFrames) {
  CLevelBaddy* b = Make(Script().W(WAIT).W(3).W(REG).W(0).W(7).W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_EQ(b->mWaitFrames, 3);
  for (int i = 0; i < 3; i++) {
    b->AI();
    EXPECT_EQ(b->mRegisters[0], 0) << i;
  }
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 7);
  EXPECT_EQ(b->mRunning, 1);
}

TEST_F(BaddyTest, WaitSignalWaitsUntilASignalArrives) {
  // Node 1 is a command point that signals the object (node 0).
  CLevelBaddy* b = Make(Script().W(WAIT_SIGNAL).W(REG).W(0).W(1).W(WAIT_FRAME).W(WAIT_SIGNAL).W(REG).W(0).W(2).W(WAIT_FRAME).W(END),
                        {}, {trigw::CommandPoint(0x100, {0}, Commands().W(10))});
  Trig_ParseNodes();
  for (int i = 0; i < 3; i++) b->AI();
  EXPECT_EQ(b->mRegisters[0], 0);
  Trig_RunCommandList(Trig_GetCommandList(1), 1, 0);
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 1);
  // The signal was taken and counted; on the next frame the second wait holds.
  EXPECT_EQ(b->mByteVar2C, 1);
  EXPECT_EQ(b->mFrameFlags & 1, 0);
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 1);
  EXPECT_TRUE(Clean()) << Log();
}

TEST_F(BaddyTest, ConditionalsNestOnlyOnTheComparisonAndFlagTests) {
  // A failed test whose block holds another comparison: the inner ENDIF does not close it.
  CLevelBaddy* a = Make(Script()
                            .W(IF_EQUAL).W(1).W(2)
                            .W(IF_LESS).W(1).W(2).W(ENDIF)
                            .W(REG).W(0).W(5)
                            .W(ENDIF)
                            .W(REG).W(1).W(7)
                            .W(END));
  a->AI();
  EXPECT_EQ(a->mRegisters[0], 0);
  EXPECT_EQ(a->mRegisters[1], 7);
  Trig_UnloadFile();
  // A career-flag test does not open a level: its block ends at the first ENDIF.
  CLevelBaddy* b = Make(Script()
                            .W(IF_GREATER).W(1).W(2)
                            .W(IF_CAREER_FLAG).W(0)
                            .W(REG).W(0).W(5)
                            .W(ENDIF)
                            .W(REG).W(1).W(7)
                            .W(ENDIF)
                            .W(END));
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 0);
  EXPECT_EQ(b->mRegisters[1], 7);
}

TEST_F(BaddyTest, AnOperandWithTheVariableBitIsReadAsAVariable) {
  // 0xFFFF is a variable code, not -1: it reads as 0, so 0xFFFF equals 0.
  CLevelBaddy* b = Make(Script().W(IF_EQUAL).W(0xFFFF).W(0).W(REG).W(0).W(1).W(ENDIF).W(END));
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 1);
  EXPECT_TRUE(Logged("Unknown script variable, maybe value above 8191 ?"));
}

TEST_F(BaddyTest, AddAndSubWriteBackThroughTheAssignment) {
  CLevelBaddy* b = Make(Script()
                            .W(REG).W(0).W(100)
                            .W(ADD).W(REG).W(0).W(50)
                            .W(REG).W(1).W(0x8000 | 0x7FF6)  // -10 through the assignment reader
                            .W(SUB).W(REG).W(1).W(5)
                            .W(POS_X).W(20)
                            .W(ADD).W(POS_X).W(REG).W(0)  // the amount read from a register
                            .W(REG).W(2).W(8000)
                            .W(ADD).W(REG).W(2).W(500)  // 8500 reads back as a variable code
                            .W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 150);
  EXPECT_EQ(b->mRegisters[1], -15);
  EXPECT_EQ(b->mPos[0], 170 << 12);
  EXPECT_EQ(b->mRegisters[2], 0);
  EXPECT_TRUE(Logged("Unknown script variable, maybe value above 8191 ?"));
}

TEST_F(BaddyTest, LabelsAndJumps) {
  // FIND_LABELS defines label 1 ahead; the loop counts register 0 up once a frame.
  CLevelBaddy* b = Make(Script()
                            .W(FIND_LABELS)
                            .W(GOTO).W(1)
                            .W(REG).W(3).W(9)  // jumped over
                            .W(LABEL).W(1)
                            .W(ADD).W(REG).W(0).W(1)
                            .W(GOTO_WAIT).W(1)
                            .W(END));
  for (int i = 0; i < 4; i++) b->AI();
  EXPECT_EQ(b->mRegisters[0], 4);
  EXPECT_EQ(b->mRegisters[3], 0);
  EXPECT_TRUE(Clean()) << Log();
}

TEST_F(BaddyTest, BadLabelsAreReportedAndNotUsed) {
  CLevelBaddy* b = Make(Script().W(GOTO).W(9).W(GOTO).W(2).W(LABEL).W(8).W(REG).W(0).W(1).W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_TRUE(Logged("C_GOTO out of bounds"));
  EXPECT_TRUE(Logged("C_GOTO to uninitialised label"));
  EXPECT_TRUE(Logged("Label exceeds MAX_BADDY_LABELS"));
  EXPECT_EQ(b->mRegisters[0], 1);
}

TEST_F(BaddyTest, AScriptThatJumpsInACircleIsStoppedForTheFrame) {
  CLevelBaddy* b = Make(Script().W(LABEL).W(0).W(GOTO).W(0).W(END));
  b->AI();
  EXPECT_EQ(b->mRunning, 1);
  EXPECT_TRUE(Logged("without waiting: stopped for this frame"));
}

TEST_F(BaddyTest, AScriptWithoutAnEndStopsAtTheEndOfTheFile) {
  // The record is the last thing before the terminator node: the words run into it.
  trigw::File f;
  trigw::Node n = trigw::Object(203, {1, 2}, {0, 0, 0});
  n.extra = ScriptBytes(Script().W(REG).W(0).W(3).W(IF_FLAGS_SET).W(1));
  f.nodes.push_back(n);
  f.terminate = false;  // the file ends right after the script
  ASSERT_TRUE(InstallBytes(trigw::Build(f))) << Log();
  CLevelBaddy* b = static_cast<CLevelBaddy*>(Trig_CreateObject(0));
  ASSERT_NE(b, nullptr);
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 3);
  EXPECT_EQ(b->mRunning, 0);
  EXPECT_TRUE(Logged("runs past the end of its trigger file"));
}

TEST_F(BaddyTest, BadWordsAndUnknownCommandsAreReportedAndPassed) {
  CLevelBaddy* b = Make(Script().W(0x0123).W(0x4FFF).W(0x2FFF).W(REG).W(0).W(4).W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_TRUE(Logged("Bad script command"));
  EXPECT_TRUE(Logged("Unknown script command"));
  EXPECT_TRUE(Logged("Unknown script variable"));
  EXPECT_EQ(b->mRegisters[0], 4);
}

TEST_F(BaddyTest, AConditionalWithoutItsEndifEndsTheScript) {
  CLevelBaddy* b = Make(Script().W(IF_EQUAL).W(1).W(2).W(REG).W(0).W(5).W(END));
  b->AI();
  EXPECT_TRUE(Logged("Mismatched conditionals"));
  EXPECT_EQ(b->mRegisters[0], 0);
  EXPECT_EQ(b->mRunning, 0);
}

TEST_F(BaddyTest, CareerFlagsAndGoalsOfTheFirstPlayer) {
  CRuvak* s = MakeSkater(0);
  const int savedType = GGameType, savedLevel = GLevel;
  GGameType = 1;
  GLevel = 0;  // the one career level
  SCharacterProgress* progress = Career_GetProgress(s->mSkaterId);
  progress->careerFlags[0] = 0;
  progress->goals[0] = 1 << 10;
  CLevelBaddy* b = Make(Script()
                            .W(0x4121).W(3)
                            .W(0x4121).W(8)  // not a flag
                            .W(IF_CAREER_FLAG).W(3).W(REG).W(0).W(1).W(ENDIF)
                            .W(IF_CAREER_FLAG).W(2).W(REG).W(1).W(1).W(ENDIF)
                            .W(0x4123).W(10).W(REG).W(2).W(1).W(ENDIF)
                            .W(0x4123).W(11).W(REG).W(3).W(1).W(ENDIF)
                            .W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_EQ(progress->careerFlags[0], 1 << 3);
  EXPECT_TRUE(Logged("Illegal Flag (8)"));
  EXPECT_TRUE(Logged("Illegal Goal (11)"));
  EXPECT_EQ(b->mRegisters[0], 1);
  EXPECT_EQ(b->mRegisters[1], 0);
  EXPECT_EQ(b->mRegisters[2], 1);
  EXPECT_EQ(b->mRegisters[3], 0);
  progress->careerFlags[0] = 0;
  progress->goals[0] = 0;
  GGameType = savedType;
  GLevel = savedLevel;
}

TEST_F(BaddyTest, TheVariableTable) {
  MakeSkater(0);
  Place(GSkaters[0], 100, -50, 1300);
  CLevelBaddy* b = Make(Script()
                            .W(HIT).W(33)
                            .W(RADIUS).W(77)
                            .W(0x2125).W(2).W(44)   // attribute 2
                            .W(0x2125).W(6).W(45)   // out of range
                            .W(REG).W(6).W(1)       // out of range
                            .W(0x212D).W(0x1FF)     // low byte
                            .W(POS_Y).W(0x212A)     // y = my node (0)
                            .W(REG).W(0).W(0x2132)  // the skater's distance
                            .W(REG).W(1).W(0x2152)  // the skater's z
                            .W(REG).W(2).W(0x212B).W(0)  // the first node node 0 links to
                            .W(REG).W(3).W(HIT)
                            .W(0x2131).W(1)         // dark pass
                            .W(WAIT_FRAME).W(END),
                        {1}, {trigw::Point(3, {0, 0, 0})});
  b->AI();
  EXPECT_EQ(b->mHitValue, 33);
  EXPECT_EQ(b->mCollisionRadius, 77);
  EXPECT_EQ(b->mAttributes[2], 44);
  EXPECT_TRUE(Logged("Attribute index out of bounds"));
  EXPECT_TRUE(Logged("Bad register index"));
  EXPECT_EQ(b->mByteVar2D, 0xFF);
  EXPECT_EQ(b->mPos[1], 0);
  EXPECT_EQ(b->mRegisters[0], 1000);
  EXPECT_EQ(b->mRegisters[1], 1300);
  EXPECT_EQ(b->mRegisters[2], 1);
  EXPECT_EQ(b->mRegisters[3], 33);
  EXPECT_EQ(b->mRenderFlags & ITEM_DARK_PASS, ITEM_DARK_PASS);
}

TEST_F(BaddyTest, SkaterDistanceIsCappedAndFullWithoutASkater) {
  CLevelBaddy* b = Make(Script().W(REG).W(0).W(0x2132).W(WAIT_FRAME).W(REG).W(0).W(0x2132).W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 8191);
  MakeSkater(0);
  Place(GSkaters[0], 100, 0, 20000);
  b->AI();
  EXPECT_EQ(b->mRegisters[0], 8191);
}

TEST_F(BaddyTest, SignalNodeAndScriptNode) {
  // Node 1 is a second object made from its own node; node 2 a script point; node 3 not one.
  trigw::Node other = trigw::Object(203, {2}, {0, 0, 0});
  other.extra = ScriptBytes(Script().W(END));
  trigw::Node point = trigw::Point(1000, {0, 0, 0});
  point.extra = ScriptBytes(Script().W(REG).W(4).W(12).W(WAIT_FRAME).W(END));
  CLevelBaddy* b = Make(Script().W(SIGNAL_NODE).W(1).W(SET_SCRIPT_NODE).W(3).W(SET_SCRIPT_NODE).W(2).W(END), {},
                        {other, point, trigw::Point(3, {0, 0, 0})});
  CGameObject* second = Trig_CreateObject(1);
  ASSERT_NE(second, nullptr);
  b->AI();
  EXPECT_EQ(second->mFrameFlags & 1, 1);
  EXPECT_TRUE(Logged("C_SET_SCRIPT_NODE for non SCRIPTPOINT node"));
  EXPECT_EQ(b->mRegisters[4], 12);
}

TEST_F(BaddyTest, SmokeJetsBelongToTheObject) {
  CLevelBaddy* b = Make(Script()
                            .W(SMOKEJET_ON).W(720).W(1005).W(90).W(90).W(90).W(0x103)
                            .W(SMOKEJET_ON).W(1).W(2).W(3).W(4).W(5).W(6)
                            .W(WAIT_FRAME)
                            .W(SMOKEJET_OFF).W(SMOKEJET_OFF)
                            .W(SMOKEJET_ON_B).W(100).W(0).W(9).W(9).W(9).W(1)
                            .W(WAIT_FRAME).W(END));
  b->AI();
  ASSERT_NE(b->mSmokeJet, nullptr);
  EXPECT_TRUE(Logged("C_SMOKEJET_ON command with existing jet"));
  EXPECT_EQ(b->mSmokeJet->mLength, 720);
  EXPECT_EQ(b->mSmokeJet->mHitValue, 5);
  EXPECT_EQ(b->mSmokeJet->mHitBoth, 1);
  EXPECT_EQ(b->mSmokeJet->mScrollSpeed, 3);
  EXPECT_EQ(b->mSmokeJet->mLife, SMOKEJET_PERMANENT);
  EXPECT_EQ(b->mSmokeJet->mProtected, 1);
  const int bits = NumBits;
  b->AI();
  EXPECT_TRUE(Logged("C_SMOKEJET_OFF command with no jet"));
  ASSERT_NE(b->mSmokeJet, nullptr);
  EXPECT_EQ(b->mSmokeJet->mWobble, 1);
  EXPECT_EQ(NumBits, bits);
  b->Kill();
  UpdateObjectList(&BaddyList);
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(NumBits, 0);
}

TEST_F(BaddyTest, RainFallsAroundTheSkaterAndGoesWithTheObject) {
  CRuvak* s = MakeSkater(0);
  Place(s, 0, 0, 0);
  s->mGroundPoint = CVector{0, 0, 0};
  CLevelBaddy* b = Make(Script().W(RAIN).W(5).W(WAIT_FRAME).W(END));
  b->AI();
  ASSERT_EQ(b->mStreakCount, 5);
  EXPECT_EQ(NumBits, 5);
  int count = 0;
  for (CBit* l = GPolyLineList; l; l = l->mNext) count++;
  EXPECT_EQ(count, 5);
  for (int i = 0; i < 5; i++) {
    const SStreak& st = b->mStreaks[i];
    EXPECT_GE(st.velocity.y, 48 << 12);
    EXPECT_LT(st.velocity.y, 96 << 12);
    // Starts 800 to 1200 units above the skater and has fallen one step.
    EXPECT_LT(st.line.get()->mStart.y, (-800 + 96) << 12);
    EXPECT_GE(st.line.get()->mStart.y, -1200 << 12);
    EXPECT_EQ(st.line.get()->mProtected, 1);
    EXPECT_EQ(st.line.get()->mStartColour & 0xFFFFFF, 0x504040u);
  }
  // Streaks fall and start again above the skater once they pass its ground.
  for (int f = 0; f < 100; f++) {
    b->AI();
    for (int i = 0; i < 5; i++) EXPECT_LE(b->mStreaks[i].line.get()->mStart.y, 0) << f;
  }
  b->Kill();
  UpdateObjectList(&BaddyList);
  UpdateObjectList(&BaddyList);
  EXPECT_EQ(NumBits, 0);
  EXPECT_EQ(GPolyLineList, nullptr);
}

TEST_F(BaddyTest, ARainCountFromTheFileIsBounded) {
  CLevelBaddy* b = Make(Script().W(RAIN).W(1000).W(WAIT_FRAME).W(END));
  b->AI();
  EXPECT_EQ(b->mStreakCount, BADDY_MAX_STREAKS);
  EXPECT_EQ(NumBits, BADDY_MAX_STREAKS);
  EXPECT_TRUE(Logged("C_RAIN of 1000 streaks cut to 400"));
}

TEST_F(BaddyTest, WaterLevelGoesToTheCreatorsEntry) {
  CRuvak* second = MakeSkater(1);
  CRuvak* first = MakeSkater(0);  // the head of MechList
  const Commands script = Script().W(WATER).W(WAIT_FRAME).W(END);
  CLevelBaddy* none = Make(script);
  none->AI();
  EXPECT_EQ(GWaterLevel[0], -50 << 12);
  EXPECT_EQ(GWaterLevel[1], -50 << 12);
  GWaterLevel[0] = GWaterLevel[1] = 0x7FFFFFFF;
  pCurrentSkater = second;
  CLevelBaddy* b = static_cast<CLevelBaddy*>(Trig_CreateObject(0));
  b->AI();
  EXPECT_EQ(GWaterLevel[0], 0x7FFFFFFF);
  EXPECT_EQ(GWaterLevel[1], -50 << 12);
  pCurrentSkater = first;
  CLevelBaddy* c = static_cast<CLevelBaddy*>(Trig_CreateObject(0));
  c->AI();
  EXPECT_EQ(GWaterLevel[0], -50 << 12);
}

TEST_F(BaddyTest, CreatedPickUpsRise) {
  CLevelBaddy* b = Make(Script().W(CREATE_POWERUP).W(3).W(0).W(100).W(2).W(SET_FLAG_100).W(1).W(WAIT_FRAME).W(END));
  b->AI();
  ASSERT_NE(PowerUpList, nullptr);
  EXPECT_EQ(PowerUpList->mPos[2], 300 << 12);
  EXPECT_EQ(PowerUpList->mAcceleration.y, 2 << 12);
  EXPECT_EQ(PowerUpList->mVelocityDecay.y, 5);
  EXPECT_EQ(b->mScriptFlags & 0x100, 0x100);
}

}  // namespace
