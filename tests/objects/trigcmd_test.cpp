// The trigger command interpreter: pulses and their counts, conditionals and the operand
// skipper, restarts and their menus, gaps, the kill-and-reset command, the link walks that
// kill, hit, show and hide, box commands and the settings the commands change.
#include <gtest/gtest.h>

#include "core/gamemain.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "modes/panel.h"
#include "modes/tag.h"
#include "objects/background.h"
#include "objects/camera.h"
#include "objects/envitems.h"
#include "objects/platform.h"
#include "objects/powerup.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/model.h"
#include "skater/physics.h"
#include "tests/objects/trig_fixture.h"

using namespace trigtest;
using namespace objtest;

namespace {

// Each test writes a small trigger file in memory, installs it, then either pulses or fires a
// command point, so the counts and touch bits of its entry take part, or runs a list directly
// through Run. The effects are read back from the game's globals, the object lists and the log.
class TrigCmdTest : public TrigTest {
 protected:
  // Node 0 is a command point (checksum 0x100) with the list and links, then the other nodes;
  // the file is installed and parsed.
  void CommandPoint(trigw::Commands list, std::vector<uint16_t> links = {}, std::vector<trigw::Node> more = {}) {
    trigw::File f;
    f.nodes.push_back(trigw::CommandPoint(0x100, links, list));
    for (const trigw::Node& n : more) f.nodes.push_back(n);
    // A failed ASSERT in a helper returns from the helper alone, so the calling test goes on, here
    // without the parse. The log is printed to show why the file was not accepted.
    ASSERT_TRUE(Install(f)) << Log();
    Trig_ParseNodes();
  }
  // Node 0 is an AUTOEXEC list.
  void Autoexec(trigw::Commands list, std::vector<trigw::Node> more = {}) {
    trigw::File f;
    f.nodes.push_back(trigw::Autoexec(list));
    for (const trigw::Node& n : more) f.nodes.push_back(n);
    // Unlike CommandPoint, this stops after the install: no entries or objects exist for the nodes
    // until the test calls Trig_ParseNodes itself.
    ASSERT_TRUE(Install(f)) << Log();
  }
  // Going straight to the interpreter bypasses Trig_SendPulseToNode, so the entry's pulse count
  // does not advance. Tests of pulse counts have to send pulses instead.
  void Run(int node = 0, int atStart = 0) { Trig_RunCommandList(Trig_GetCommandList(node), node, atStart); }
  // Counts by the node number each object keeps, so a test can tell how often one node was pulsed
  // even when other objects share the list.
  size_t Made(CGameObject* list, int node) {
    size_t n = 0;
    for (CGameObject* o = list; o; o = Obj_Next(o)) n += o->mNode == node;
    return n;
  }
  // Reported faults carry the word ASSERT in the log, so its absence means that the commands ran
  // without a report.
  bool Clean() { return Log().find("ASSERT") == std::string::npos; }
  // The first object found for the node decides. The result is false both for a living object and
  // when no object of the node is in the three lists.
  bool FromNodeDead(int node) {
    for (CGameObject* list : {BaddyList, EnvironmentalObjectList, PowerUpList})
      for (CGameObject* o = list; o; o = Obj_Next(o))
        if (o->mNode == node) return o->IsDead();
    return false;
  }
};

using trigw::Commands;

// The list runs on all four pulses, which is why pulseCount reaches 4, but its SendPulse passes
// just twice. Command 134 is met again on every run, and initialPulsesSet keeps it from refilling
// pulsesLeft; otherwise four objects would be made.
TEST_F(TrigCmdTest, SetInitialPulsesLimitsTheSendPulsesOfACommandPoint) {
  CommandPoint(Commands().W(134).W(2).W(3), {1}, {trigw::Object(203, {2}, {0, 0, 0})});
  for (int i = 0; i < 4; i++) Trig_SendPulseToNode(0);
  EXPECT_EQ(Made(BaddyList, 1), 2u);
  EXPECT_EQ(Trig_FindEntry(0)->pulsesLeft, 0);
  EXPECT_EQ(Trig_FindEntry(0)->initialPulsesSet, 1);
  EXPECT_EQ(Trig_FindEntry(0)->pulseCount, 4);
  EXPECT_TRUE(Clean()) << Log();
}

TEST_F(TrigCmdTest, WithoutSetInitialPulsesEveryPulsePasses) {
  CommandPoint(Commands().W(3), {1}, {trigw::Object(203, {2}, {0, 0, 0})});
  for (int i = 0; i < 3; i++) Trig_SendPulseToNode(0);
  EXPECT_EQ(Made(BaddyList, 1), 3u);
}

// The operand of command 148 is compared with the entry's pulse count, which is already 1 while
// the list runs for the first pulse. On the second pulse the count is 2, so the 111 is skipped and
// the 5 after the Endif is still stored.
TEST_F(TrigCmdTest, IfPulseCountRunsItsBlockOnTheMatchingPulseOnly) {
  CommandPoint(Commands().W(148).W(1).W(170).W(111).W(149).W(169).W(5));
  Trig_SendPulseToNode(0);
  EXPECT_EQ(SuspendDistance, 111);
  EXPECT_EQ(M3dDepthBiasDefaults[1], 5);
  // Both values are cleared so that what is read after the second pulse must have been written by
  // it.
  SuspendDistance = 0;
  M3dDepthBiasDefaults[1] = 0;
  Trig_SendPulseToNode(0);
  EXPECT_EQ(SuspendDistance, 0);
  EXPECT_EQ(M3dDepthBiasDefaults[1], 5);  // after the Endif, every time
  EXPECT_TRUE(Clean()) << Log();
}

// The first pulse does not match 7, so everything up to the Endif has to be stepped over by
// operand length alone. One wrong length would land the skipper inside an operand, where it could
// miss the Endif or take data for a command.
TEST_F(TrigCmdTest, ASkippedBlockPassesEveryOperandShape) {
  Commands c;
  c.W(148).W(7);
  // The strings have odd and even lengths because a string with its end byte is padded to an even
  // size: "abc" fills 4 bytes, "xyz1" takes 5 and is padded to 6. Command 2 takes a run of strings
  // closed by an empty one.
  c.W(126).S("abc").W(140).S("xyz1").W(159).S("q").W(2).S("a").S("bc").S("");
  c.W(133).B({{0, 0, 0, 1, 1, 1}, {2, 2, 2, 3, 3, 3}}).W(141).W(0).W(1).B({{5, 5, 5, 6, 6, 6}});
  // The long operands are aligned to 4 bytes, so their padding depends on where the command falls.
  // The inner 148 is reported but opens no second level: the single Endif that follows closes the
  // outer block.
  c.W(171).L(0x12345678).W(1).W(2).W(3).W(201).L(0x99).W(4).W(148).W(2).W(104).W(1).W(2).W(3);
  c.W(149).W(170).W(222);
  CommandPoint(c);
  Trig_SendPulseToNode(0);
  EXPECT_EQ(SuspendDistance, 222);
  EXPECT_EQ(BackgroundCount, 0);
  EXPECT_EQ(GRestartNode, 0xFFFF);
  EXPECT_EQ(Count("Cannot nest IfPulseCount"), 1u);
  EXPECT_EQ(Count("ASSERT"), 1u) << Log();
}

// Walks a list without running it and collects the opcodes met. The unknown 9999 is stepped over
// as a single word, so the 3 behind it is still found, and at the end mark the result is null
// instead of a pointer past the list.
TEST_F(TrigCmdTest, SkipCommandStepsOverEachCommand) {
  Commands c;
  c.W(13).W(5).W(104).W(1).W(2).W(3).W(2).S("x").S("yz").S("").W(133).B({{1, 2, 3, 4, 5, 6}});
  c.W(141).W(1).W(0).B({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}).W(171).L(-1).W(0).W(0).W(0);
  c.W(201).L(3).W(4).W(140).S("abc").W(167).W(1).W(2).W(9999).W(3);
  Autoexec(c);
  std::vector<int> ops;
  const uint16_t* p = Trig_GetCommandList(0);
  for (; *p != 0xFFFF; p = SkipCommand(p)) ops.push_back(*p);
  EXPECT_EQ(SkipCommand(p), nullptr);
  EXPECT_EQ(ops, (std::vector<int>{13, 104, 2, 133, 141, 171, 201, 140, 167, 9999, 3}));
  EXPECT_TRUE(Logged("Unknown command, need to update SkipCommand"));
}

// The second triple holds a start of 2000 and a range of 1024, which gives the end 2000 + 1024 =
// 3024.
TEST_F(TrigCmdTest, OnlyTheLastFogIsAppliedOnceAfterTheList) {
  // The first triple's range is no power of two: applying it would be reported.
  Autoexec(Commands().W(104).W(1).W(100).W(3).W(104).W(1).W(2000).W(1024).W(170).W(1));
  M3dFogStart = 0;
  Run(0, 1);
  EXPECT_EQ(M3dFogStart, 2000);
  EXPECT_EQ(M3dFogEnd, 3024);
  EXPECT_TRUE(Clean()) << Log();
}

// Command 178 comes after 176 in the list, so with two players its choice, node 2, replaces node
// 1. With one player its string is still passed over, as the 333 stored by the next command shows.
TEST_F(TrigCmdTest, SetRestart2OnlyActsInTwoPlayerGames) {
  Autoexec(Commands().W(176).S("A").W(178).S("B").W(170).W(333),
           {trigw::Restart("A", {0, 0, 0}), trigw::Restart("B", {0, 0, 0})});
  Run(0, 1);
  EXPECT_EQ(GRestartNode, 1);
  EXPECT_EQ(SuspendDistance, 333);
  GNumPlayers = 2;
  Run(0, 1);
  EXPECT_EQ(GRestartNode, 2);
  EXPECT_TRUE(Clean()) << Log();
}

TEST_F(TrigCmdTest, BlockAndCommandFaultsAreReported) {
  CommandPoint(Commands().W(148).W(0).W(170).W(5));
  Run();  // pulse count 0: the block opens and is never closed
  EXPECT_EQ(SuspendDistance, 5);
  EXPECT_TRUE(Logged("Missing Endif"));
  Autoexec(Commands().W(149).W(9999).W(170).W(444).W(3).W(134).W(1).W(148).W(1).W(149).W(115).W(121).W(162).S("ai"));
  // Running with TRIG_NO_NODE leaves the commands that need a node or a command point without one.
  // Each reports this and the list goes on, so a single run collects all the messages below.
  Trig_RunCommandList(Trig_GetCommandList(0), TRIG_NO_NODE, 0);
  EXPECT_TRUE(Logged("Endif without if"));
  EXPECT_TRUE(Logged("Unknown command\n "));
  EXPECT_EQ(SuspendDistance, 444);  // the unknown opcode took only itself
  EXPECT_TRUE(Logged("SendPulse command requires the command list to be associated with a node."));
  EXPECT_TRUE(Logged("SetInitialPulses command requires a command point"));
  EXPECT_TRUE(Logged("IfPulseCount command only valid for a command point"));
  EXPECT_TRUE(Logged("Command no longer supported"));
  EXPECT_TRUE(Logged("CamFollowPath not currently supported"));
  EXPECT_TRUE(Logged("LoadAI command not supported!"));
}

// Names are matched without regard to case, and the lookup works on the installed file before any
// parse. Command 140 clears the messages when a restart point was already selected, while 176
// selects without touching them. The nodes are 1 for A, 2 for B and 3 for Ho_1.
TEST_F(TrigCmdTest, SelectingARestartPoint) {
  Autoexec(Commands().W(140).S("a"), {trigw::Restart("A", {0, 0, 0}), trigw::Restart("B", {0, 0, 0}),
                                      trigw::Restart("Ho_1", {0, 0, 0}), trigw::Autoexec(Commands().W(140).S("b")),
                                      trigw::Autoexec(Commands().W(176).S("a"))});
  MessCount = 3;
  Run(0);
  EXPECT_EQ(GRestartNode, 1);
  EXPECT_EQ(MessCount, 3);  // no restart point was selected before
  Run(4);
  EXPECT_EQ(GRestartNode, 2);
  EXPECT_EQ(MessCount, 0);
  // Set to a nonzero value again, since the run before left 0 and a second clearing would not
  // show.
  MessCount = 2;
  Run(5);  // quietly
  EXPECT_EQ(GRestartNode, 1);
  EXPECT_EQ(MessCount, 2);
  // HORSE: the string is passed over and the chosen HORSE point is taken.
  GGameType = 7;
  // Parsing collects the HORSE points from the restart names. Just Ho_1 qualifies here, so the
  // list "b" of node 4 now leads to node 3.
  Trig_ParseNodes();
  Run(4);
  EXPECT_EQ(GRestartNode, 3);
  // With a single HORSE point the index 1 lies outside the list, and this is reported.
  GHorseRestart = 1;
  Run(4);
  EXPECT_TRUE(Logged("GHorseRestart != 0"));
  GNumHorseRestarts = 0;
  Run(4);
  EXPECT_TRUE(Logged("NO Horse restart points found"));
}

// A gap command with a checksum and a gap id opens a slot that waits for the command point of that
// checksum. Firing that point closes the slot and awards the gap. The slot stores the gap's index
// in the table, not its id, so 3007 becomes 0 and 3008 becomes 1. An id of -1 ends the table.
TEST_F(TrigCmdTest, GapsOpenAtOneCommandPointAndAreAwardedAtTheOther) {
  // Gap ids of the first level's range (3000..3299).
  static const SGapRecord gaps[] = {{0, 0, 3007, 100, "Big Gap"}, {0x08, 0, 3008, 50, "Manual Gap"}, {0, 0, -1, 0, ""}};
  GGapTable = gaps;
  trigw::File f;
  f.nodes = {trigw::CommandPoint(0xA, {}, Commands().W(201).L(0xB).W(3007)),
             trigw::CommandPoint(0xB, {2}, Commands().W(201).L(0).W(0)),
             trigw::Object(203, {2}, {0, 0, 0}),
             trigw::CommandPoint(0xC, {}, Commands().W(201).L(0xC).W(3008)),
             trigw::CommandPoint(0xD, {}, Commands().W(201).L(0xB).W(99))};
  ASSERT_TRUE(Install(f));
  Trig_ParseNodes();
  CRuvak* s = MakeSkater(0);
  // Gaps belong to the skater who touches the trigger, so the current skater must be set before
  // firing.
  pCurrentSkater = s;
  Trig_FireTrigger(0xA);
  EXPECT_EQ(s->mGapSlots[0].checksum, 0xBu);
  EXPECT_EQ(s->mGapSlots[0].gap, 0);
  Trig_FireTrigger(0xB);
  EXPECT_EQ(s->mGapSlots[0].checksum, 0u);
  EXPECT_EQ(s->mScoredGap, 1);
  EXPECT_EQ(CareerGapsLanded, 1);
  // The list of 0xB holds no SendPulse command, so the object of node 2 comes from the award
  // itself, which pulses the links of the closing command point.
  EXPECT_EQ(Made(BaddyList, 2), 1u);
  EXPECT_TRUE(Clean()) << Log();

  // A special gap waits as pending; a gap ending at its own command point is reported.
  Trig_FireTrigger(0xC);
  EXPECT_TRUE(Logged("Gap command has own checksum"));
  EXPECT_EQ(s->mGapSlots[0].checksum, 0xCu);
  // A fired entry stays quiet until it is re-armed. Clearing the touch bits first makes it look
  // untouched, and the re-arming then lets the same checksum fire again. Bit 1 stands for player
  // 0.
  Trig_ClearTouchBits(1);
  Trig_RearmTriggers(1);
  Trig_FireTrigger(0xC);
  // This firing closes the slot opened before and puts the gap in the pending list with its node,
  // 3. CareerGapsLanded stays at 1, as a pending gap is not yet counted.
  EXPECT_EQ(s->mPendingGaps[0].gap, 1);
  EXPECT_EQ(s->mPendingGaps[0].node, 3);
  EXPECT_EQ(CareerGapsLanded, 1);
  Trig_FireTrigger(0xD);
  EXPECT_TRUE(Logged("gap type (99) not found"));

  // Nothing while the skater bails.
  Trig_ClearTouchBits(1);
  Trig_RearmTriggers(1);
  s->mBailing = 1;
  Trig_FireTrigger(0xA);
  // Slot 0 holds the 0xC opened anew by the second firing. The empty slot 1 shows that neither the
  // unknown gap of 0xD nor the firing during the bail took a slot.
  EXPECT_EQ(s->mGapSlots[0].checksum, 0xCu);
  EXPECT_EQ(s->mGapSlots[1].checksum, 0u);

  // All 20 slots in use.
  s->mBailing = 0;
  // 0x55 is the checksum of no command point here, so firing 0xA cannot close a gap and free a
  // slot before it looks for one.
  for (SGapSlot& slot : s->mGapSlots) slot.checksum = 0x55;
  Trig_ClearTouchBits(1);
  Trig_RearmTriggers(1);
  Trig_FireTrigger(0xA);
  EXPECT_TRUE(Logged("Too many gaps in list"));
}

// Command 152 expects exactly one link, to a restart node. Node 0 meets this; nodes 1, 3 and 4
// have no link, two links and a link to a command point, and each gets its own report.
TEST_F(TrigCmdTest, KillRuvakPutsTheSkaterBackAtItsRestartPoint) {
  trigw::File f;
  f.nodes = {trigw::CommandPoint(1, {2}, Commands().W(152)),
             trigw::CommandPoint(2, {}, Commands().W(152)),
             trigw::Restart("R", {50, -10, 60}, {0, 100, 0}),
             trigw::CommandPoint(3, {2, 2}, Commands().W(152)),
             trigw::CommandPoint(4, {1}, Commands().W(152))};
  ASSERT_TRUE(Install(f));
  Trig_ParseNodes();
  CRuvak* s = MakeSkater(0);
  CRuvak* other = MakeSkater(1);
  // Speed, air state and bail are set so that the reset has something to undo.
  s->mVelocity = CVector{1, 2, 3};
  s->mPhysicsState = PHYS_AIR;
  s->mBailing = 1;
  pCurrentSkater = s;
  Run(0);
  EXPECT_EQ(s->mPos[0], 50 << 12);
  // Up is negative y. 0x19000 is 25 units of 4096, so the skater is set down 25 units above the
  // point: -10 - 25 = -35 units. The previous position is moved along with it.
  EXPECT_EQ(s->mPos[1], (-10 << 12) - 0x19000);
  EXPECT_EQ(s->mPreviousPosition.y, s->mPos[1]);
  EXPECT_EQ(s->mVelocity.y, -0x4000);
  EXPECT_EQ(s->mVelocity.x, 0);
  EXPECT_EQ(s->mAngles[1], 100);
  EXPECT_EQ(s->mPhysicsState, PHYS_GROUND);
  EXPECT_EQ(s->mBailing, 0);
  EXPECT_GE(s->mPanel.mLevelText, 1);  // one of the level's reset texts is shown
  // Cleared so that the zero expected after the tag game's run proves that no reset text was
  // shown.
  s->mPanel.mLevelText = 0;
  // The skater has no animations here: its reset animation is reported, nothing else.
  EXPECT_EQ(Count("ASSERT"), Count("Bad anim sent to RunAnim")) << Log();

  // In a tag game the skater who is "It" hands it on instead.
  GGameType = 9;
  TagIt = s;
  GTagRunner = other;
  s->mIt = 1;
  Run(0);
  EXPECT_EQ(TagIt, other);
  EXPECT_EQ(s->mPanel.mLevelText, 0);

  Run(1);
  EXPECT_TRUE(Logged("KILLRUVAK not linked to anything"));
  Run(3);
  EXPECT_TRUE(Logged("KILLRUVAK linked to more than one thing"));
  Run(4);
  EXPECT_TRUE(Logged("KillRuvak liked to Non-restart node"));
}

// A set bit hides: 0x01 belongs to the first skater's view and 0x40 to the second's, and 0x41
// covers both. Operand 0 of command 13 hides and 1 shows. With one player both bits change
// together. The linked object of kind 203 is reported and the walk goes on.
TEST_F(TrigCmdTest, ShowAndHideLinkedPickUps) {
  CommandPoint(Commands().W(13).W(0), {1, 2},
               {trigw::PowerUp(4, {0, 0, 0}, 1, 1, 100), trigw::Object(203, {}, {0, 0, 0}),
                trigw::CommandPoint(5, {1}, Commands().W(13).W(1))});
  CGameObject* pickUp = PowerUpList;
  ASSERT_NE(pickUp, nullptr);
  Run(0);
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0x41);
  EXPECT_TRUE(Logged("SendVisible to non-crate"));
  Run(3);
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0);
  // Two players: only the current skater's bit.
  GNumPlayers = 2;
  CRuvak* first = MakeSkater(0);
  CRuvak* second = MakeSkater(1);  // heads MechList
  pCurrentSkater = first;
  // The bits are clear from the run before, so the first skater's bit appears alone, and the
  // second skater's run then adds 0x40 to it.
  Run(0);
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0x01);
  pCurrentSkater = second;
  Run(0);
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0x41);
  SendVisible(99, 0);
  EXPECT_TRUE(Logged("Bad node sent to SendVisible"));
}

// A platform with script flag 0x10 answers the first kill by starting its knock, marked by 0x20,
// and pulsing its links once. With 0x20 already set the next kill is an ordinary one, and its
// links are not pulsed again.
TEST_F(TrigCmdTest, KillLinkedKnocksBouncyPlatformsAndKillsTheRest) {
  CommandPoint(Commands().W(11), {1, 2, 4, 5},
               {trigw::Object(203, {1, 2}, {0, 0, 0}),        // 1
                trigw::Object(402, {1, 2}, {0, 0, 0}, {3}),   // 2 bouncy platform
                trigw::Object(213, {2}, {0, 0, 0}),           // 3 made when the platform's links pulse
                trigw::Light({0, 0, 0}, {100, 1, 1, 1}, {}),  // 4
                trigw::Point(10, {0, 0, 0})});                // 5 rail node
  // These pointers are read after the kills. Killing marks an object as dead and leaves it in
  // memory, so they stay usable.
  CGameObject* baddy = BaddyList;
  CPlatform* platform = static_cast<CPlatform*>(EnvironmentalObjectList);
  ASSERT_TRUE(baddy && platform && NonRenderedBitList);
  platform->mScriptFlags = 0x10;
  CRuvak* s = MakeSkater(0);
  pCurrentSkater = s;
  Run();
  EXPECT_TRUE(baddy->IsDead());
  EXPECT_FALSE(platform->IsDead());  // knocked instead
  EXPECT_EQ(platform->mScriptFlags & 0x20, 0x20);
  EXPECT_EQ(platform->mRenderFlags & ITEM_NEVER_COLLIDED, ITEM_NEVER_COLLIDED);
  EXPECT_EQ(platform->mLinksFired, 1);
  EXPECT_EQ(Made(BaddyList, 3), 1u);
  EXPECT_EQ(NonRenderedBitList->mDead, 1);
  // Bouncing already: killed like the rest.
  Run();
  EXPECT_TRUE(platform->IsDead());
  EXPECT_EQ(Made(BaddyList, 3), 1u);
  SendKillFromNode(-2, 0);
  EXPECT_TRUE(Logged("Bad node sent to SendKillFromNode"));
}

TEST_F(TrigCmdTest, BoxCommandsKillAndHideWhatLiesInside) {
  // The box spans -10 to 10 on each axis: the object at x = 0 lies inside and dies, the one at x =
  // 50 lives on.
  Autoexec(Commands().W(133).B({{-10, -10, -10, 10, 10, 10}}), {trigw::Object(203, {1, 2}, {0, 0, 0}),
                                                                trigw::Object(203, {1, 2}, {50, 0, 0}),
                                                                trigw::PowerUp(4, {100, 0, 0}, 1, 1, 9)});
  Trig_ParseNodes();
  Run(0);
  EXPECT_TRUE(FromNodeDead(1));
  EXPECT_FALSE(FromNodeDead(2));

  // Visibility: modes 0 and 1 for the current collision skater, 2 and more for no skater.
  Autoexec(Commands().W(141).W(0).W(1).B({{90, -5, -5, 110, 5, 5}}), {trigw::PowerUp(4, {100, 0, 0}, 1, 1, 9),
           trigw::Autoexec(Commands().W(141).W(2).W(1).B({{90, -5, -5, 110, 5, 5}})),
           trigw::Autoexec(Commands().W(141).W(3).W(1).B({{90, -5, -5, 110, 5, 5}}))});
  while (PowerUpList) delete PowerUpList;
  Trig_ParseNodes();
  CGameObject* pickUp = PowerUpList;
  // Two players are needed to tell one skater's bit from both; with one player both bits would
  // change in every mode.
  GNumPlayers = 2;
  CRuvak* first = MakeSkater(0);
  MakeSkater(1);
  GCollisionSkater = first;
  pCurrentSkater = first;
  Run(0);
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0x01);
  Run(3);  // mode 3: no particular skater, both bits
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0);
  Run(2);
  EXPECT_EQ(pickUp->mRenderFlags & 0x41, 0x41);
  // The modes that serve no particular skater must leave both globals as they were, since later
  // code in the frame still relies on them.
  EXPECT_EQ(GCollisionSkater, first);
  EXPECT_EQ(pCurrentSkater, first);
}

// Flags and goals are bits of the progress found by mSkaterId, here 3, though the skater is player
// 0. Flag 2 therefore reads back as 1 << 2 = 4. The block for goal 10 runs; those for the unset
// flag 3 and the illegal goal 11 are skipped up to their Endif.
TEST_F(TrigCmdTest, CareerFlagsAndGoals) {
  GLevel = 0;  // the career has one level
  CRuvak* s = MakeSkater(0);
  s->mSkaterId = 3;
  Career_GetProgress(3)->goals[0] = 1 << 10;
  CommandPoint(Commands().W(203).W(2).W(203).W(9).W(204).W(2).W(170).W(1).W(149).W(204).W(3).W(170).W(2).W(149)
                   .W(205).W(10).W(169).W(7).W(149).W(205).W(11).W(166).W(7).W(149));
  Run();
  EXPECT_EQ(Career_GetProgress(3)->careerFlags[0], 1 << 2);
  EXPECT_TRUE(Logged("Illegal Flag (9)"));
  EXPECT_EQ(SuspendDistance, 1);
  EXPECT_EQ(M3dDepthBiasDefaults[1], 7);
  EXPECT_EQ(M3dDepthBiasDefaults[0], 0);
  EXPECT_TRUE(Logged("Illegal Goal (11)"));
  Autoexec(Commands().W(204).W(2).W(149));
  Run();
  EXPECT_TRUE(Logged("IfCareerFlag command only valid for a command point"));
}

// The same 16-bit operand is read by the rule of its command: 40000 stays unsigned, while 0xFFFE
// becomes -2. The colour joins two words, 0x12 above 0x3456. New backgrounds go to the head of
// their list, so the head is the second one, with index 1.
TEST_F(TrigCmdTest, SettingsBackgroundsAndTracks) {
  CRuvak* s = MakeSkater(0);
  Autoexec(Commands().W(170).W(40000).W(166).W(0xFFFE).W(169).W(3).W(202).W(0x12).W(0x3456)
               .W(171).L(0x1111).W(0).W(0).W(0).W(171).L(0x2222).W(0).W(0).W(0).W(132).W(1).W(131).W(0)
               .W(163).W(5).W(177).W(6).W(142).S("Track1").W(2).S("x").S("yy").S("").W(137).W(147).W(1));
  Run();
  EXPECT_EQ(SuspendDistance, 40000);
  EXPECT_EQ(M3dDepthBiasDefaults[0], -2);
  EXPECT_EQ(M3dDepthBiasDefaults[1], 3);
  EXPECT_EQ(BackgroundColour, 0x123456);
  ASSERT_EQ(BackgroundCount, 2);
  CBackground* second = static_cast<CBackground*>(BackgroundList);
  EXPECT_EQ(second->mIndex, 1);
  EXPECT_EQ(second->mRenderFlags & ITEM_HIDE, ITEM_HIDE);
  EXPECT_EQ(s->mScriptSettings[0], 5);
  EXPECT_EQ(s->mScriptSettings[1], 6);
  EXPECT_STREQ(GTrackName, "Track1");
  EXPECT_EQ(GTrackRegion, -1);
  ASSERT_EQ(GNumCheatRestarts, 2);
  EXPECT_STREQ(GCheatRestarts[1], "yy");
  EXPECT_TRUE(Clean()) << Log();

  // A contest keeps 15 track names.
  ContestActive = 1;
  // The run above came before the contest, so its name does not count. Of these 16 runs 15 fill
  // the buffers, and the last one is reported and stored nowhere.
  for (int i = 0; i < 16; i++) Run();
  EXPECT_EQ(ContestTrackCount, CONTEST_TRACKS);
  EXPECT_STREQ(ContestTrackNames[14], "Track1");
  EXPECT_EQ(Count("out of track spoolin buffers"), 1u);
}

TEST_F(TrigCmdTest, CameraCommandsGoToTheFirstCamera) {
  CRuvak* s = MakeSkater(0);
  CCamera* camera = new CCamera(s);
  Autoexec(Commands().W(167).W(20).W(0).W(153).W(1).W(130).W(1).W(2).W(173));
  // Cleared so that the target found after the run must have been set by the list.
  camera->mTarget = nullptr;
  Run();
  EXPECT_EQ(camera->mZoom, 20);
  EXPECT_EQ(camera->mSideProbes, 1);
  EXPECT_EQ(camera->mTarget, camera->mTripod);
  EXPECT_TRUE(Clean()) << Log();
}

// The reader needs no game state, so this test does without the fixture. From offset 2 the long is
// padded to 4 and ends at 8, "ab" with its end byte and padding ends at 12, and the word ends at
// 14, where the box begins.
TEST(TrigReader, OperandsStayInsideTheirBlock) {
  // A block that starts 2 bytes before a multiple of 4: L pads, S pads to even, B ends at 0xFF.
  alignas(4) uint8_t block[64] = {};
  trigw::Commands c;
  std::vector<uint8_t> out(2, 0);
  c.L(-5).S("ab").W(7).B({{1, 2, 3, 4, 5, 6}}).NoEnd();
  c.Emit(out);
  ASSERT_LE(out.size(), sizeof block);
  memcpy(block, out.data(), out.size());
  CTrigReader r(block, block + 2, block + out.size());
  EXPECT_EQ(r.Long(), -5);
  EXPECT_EQ(r.Position(), block + 8);
  EXPECT_STREQ(r.String(), "ab");
  EXPECT_EQ(r.Position(), block + 12);
  EXPECT_EQ(r.Word(), 7);
  int32_t box[6];
  EXPECT_TRUE(r.Box(box));
  EXPECT_EQ(box[5], 6);
  // Meeting the end mark of the boxes is a normal end: the result is false but the reader stays
  // Ok.
  EXPECT_FALSE(r.Box(box));
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Position(), block + out.size());
  // Past the block a word reads as 0xFFFF, the value that also ends a command list, so a loop over
  // commands stops there. Ok tells this apart from a real end.
  EXPECT_EQ(r.Word(), 0xFFFF);
  EXPECT_FALSE(r.Ok());
  // A string without its end within the block.
  CTrigReader s(block, block + 8, block + 10);
  EXPECT_STREQ(s.String(), "");
  EXPECT_FALSE(s.Ok());
}

}  // namespace
