// The rail network: node queries, building the rails from a trigger file, switching rails on
// and off, cutting the rails of a custom park against its geometry, and the rail catch.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "skater/rail.h"
#include "tests/skater/rail_fixture.h"
#include "tests/skater/skater_fixture.h"
#include "tools/trigwriter.h"

namespace {

using skatertest::U;

using skatertest::RailNode;

class RailTest : public skatertest::SkaterTest {
 protected:
  void TearDown() override {
    Rail_DeleteAll();
    Trig_UnloadFile();
    CustomParkLevel = 0;
    SkaterTest::TearDown();
  }
  // Node 0 is a restart point; the rail nodes follow from node 1.
  void Install(std::vector<trigw::Node> rails) { skatertest::InstallNodes(std::move(rails)); }
  std::vector<int> RailStarts() {
    std::vector<int> starts;
    for (CRail* r = GRailList; r; r = r->mNext) starts.push_back(r->mStartNode);
    return starts;
  }
  CRail* RailAt(int start) {
    for (CRail* r = GRailList; r; r = r->mNext)
      if (r->mStartNode == start) return r;
    return nullptr;
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
};

TEST_F(RailTest, NodeQueriesReadFlagsLinksAndPlayers) {
  // 1 -> 2 and 1 -> 3 (the last qualifying link wins); 4 starts a rail so 3 never leads to it;
  // 5 is only in two-player games; 6 has its flags word as 0xFFFF; 7 is not a rail node.
  Install({RailNode({0, 0, 0}, {2, 3, 7}, 0x0003), RailNode({10, 0, 0}, {}), RailNode({0, 0, 10}, {4, 5}),
           RailNode({0, 0, 20}, {}, 0x8000), RailNode({0, 0, 30}, {}, 0x0020), RailNode({0, 0, 40}, {}, 0xFFFF),
           trigw::Point(TRIG_LINKED_POINT, {0, 0, 50})});
  EXPECT_EQ(Rail_GetNodeFlags(1), 3);
  EXPECT_EQ(Rail_GetKind(1), 3);
  EXPECT_EQ(Rail_GetNodeFlags(6), 0);
  EXPECT_EQ(Rail_GetNumLinks(1), 3);
  EXPECT_EQ(Rail_GetLink(1, 1), 3);
  EXPECT_EQ(Rail_GetNextNode(1), 3);
  EXPECT_EQ(Rail_GetNextNode(3), 0);  // 4 starts a rail, 5 is absent in one-player games
  EXPECT_FALSE(Rail_IsRailNode(5));
  EXPECT_FALSE(Rail_IsRailNode(7));
  GNumPlayers = 2;
  EXPECT_TRUE(Rail_IsRailNode(5));
  EXPECT_EQ(Rail_GetNextNode(3), 5);
  GNumPlayers = 1;
  EXPECT_EQ(Rail_FindPrevNode(3), 1);
  EXPECT_EQ(Rail_FindPrevNode(1), 0);
  EXPECT_EQ(Rail_GetPrevNode(3, 1), 1);
  EXPECT_EQ(Rail_GetPrevNode(2, 1), 0);  // the walk from 1 goes to 3, not 2
}

TEST_F(RailTest, BadIndicesAreReportedAndGiveNoNode) {
  // (The trigger loader refuses links to missing nodes, so only indices can be wrong here.)
  Install({RailNode({0, 0, 0}, {2}), RailNode({10, 0, 0}, {})});
  EXPECT_EQ(Rail_GetLink(1, 1), 0);
  EXPECT_TRUE(Logged("Link number to big"));
  // An index with bit 15 set passes the check but reads nothing.
  EXPECT_EQ(Rail_GetLink(1, 0x8000), 0);
  EXPECT_EQ(Rail_GetNumLinks(99), 0);
  EXPECT_TRUE(Logged("Node Index wrong"));
  EXPECT_EQ(Rail_GetLink(-1, 0), 0);
  EXPECT_TRUE(Logged("Rail Node Index wrong"));
  EXPECT_EQ(Rail_FindPrevNode(5000), 0);
  EXPECT_EQ(Rail_GetNextNode(1), 2);
  EXPECT_EQ(Rail_GetLink(1, 0), 2);
}

TEST_F(RailTest, SetupBuildsOneRailPerChainWithItsBox) {
  // A chain 1 -> 2 -> 3 of kind 2, a chain 4 -> 5 that starts switched off, and a closed
  // loop 6 -> 7 -> 8 -> 6 with no start node.
  Install({RailNode({100, -50, 200}, {2}, 0x0002), RailNode({300, -70, 180}, {3}), RailNode({500, -40, 260}, {}),
           RailNode({0, 0, 0}, {5}, 0x0040), RailNode({0, 0, 100}, {}),
           RailNode({900, 0, 900}, {7}), RailNode({1000, 0, 900}, {8}), RailNode({950, 0, 1000}, {6})});
  Rail_SetupRails();
  EXPECT_EQ(RailCount, 3);
  ASSERT_NE(RailAt(1), nullptr);
  ASSERT_NE(RailAt(4), nullptr);
  EXPECT_EQ(GRailList->mStartNode, 6);  // new rails go to the head
  const CRail* r = RailAt(1);
  EXPECT_EQ(r->mKind, 2);
  EXPECT_EQ(r->mEnabled, 1);
  EXPECT_EQ(r->mBoxMin[0], 100 << 12);
  EXPECT_EQ(r->mBoxMin[1], -70 << 12);
  EXPECT_EQ(r->mBoxMin[2], 180 << 12);
  EXPECT_EQ(r->mBoxMax[0], 500 << 12);
  EXPECT_EQ(r->mBoxMax[1], -40 << 12);
  EXPECT_EQ(r->mBoxMax[2], 260 << 12);
  EXPECT_EQ(RailAt(4)->mEnabled, 0);
  for (int n = 1; n <= 8; n++) EXPECT_EQ(Trig_NodeType(n), TRIG_RAILDEF) << n;

  // Switching a rail through any of its nodes; a node of no rail changes nothing.
  Rail_EnableRail(5);
  EXPECT_EQ(RailAt(4)->mEnabled, 1);
  Rail_DisableRail(2);
  EXPECT_EQ(RailAt(1)->mEnabled, 0);
  Rail_DisableRail(0);
  EXPECT_EQ(RailAt(4)->mEnabled, 1);

  // A restart sets the rails up again from the same nodes.
  Rail_DeleteAll();
  EXPECT_EQ(GRailList, nullptr);
  Rail_SetupRails();
  EXPECT_EQ(RailCount, 3);
}

TEST_F(RailTest, NodesAbsentInThisGameSplitTheChain) {
  // 2 is only present in two-player games: in a one-player game 1 and 3 are separate rails.
  Install({RailNode({0, 0, 0}, {2}), RailNode({100, 0, 0}, {3}, 0x0020), RailNode({200, 0, 0}, {})});
  Rail_SetupRails();
  EXPECT_EQ(RailCount, 2);
  EXPECT_NE(RailAt(1), nullptr);
  EXPECT_NE(RailAt(3), nullptr);
  Rail_DeleteAll();
  GNumPlayers = 2;
  Rail_SetupRails();
  EXPECT_EQ(RailCount, 1);
  EXPECT_NE(RailAt(1), nullptr);
}

TEST_F(RailTest, BadChainsEndWithoutHanging) {
  // 1 -> 2 -> 3 -> 2: a loop that never comes back to the rail's start.
  Install({RailNode({0, 0, 0}, {2}, 0x8000), RailNode({100, 0, 0}, {3}), RailNode({200, 0, 0}, {2})});
  Rail_SetupRails();
  EXPECT_GE(RailCount, 1);
  EXPECT_EQ(Rail_GetPrevNode(1, 1), 0);
  Rail_EnableRail(99);
  skatertest::Place(a = Make(0), U(100, -10, 0));
  a->mPad = &Pads[0];
  a->mPhysicsState = PHYS_AIR;
  Pads[0].buttons[PAD_TRIANGLE].held = 1;
  Rail_FindCatch(a);
  EXPECT_TRUE(Logged("loops without coming back"));
}

TEST_F(RailTest, MoreRailNodesThanTheTableHoldsAreLeftOut) {
  std::vector<trigw::Node> nodes;
  for (int i = 0; i < RAIL_TABLE_SIZE + 5; i++) nodes.push_back(RailNode({i, 0, 0}, {}));
  Install(nodes);
  Rail_SetupRails();
  EXPECT_EQ(RailCount, RAIL_TABLE_SIZE - 1);  // entry 0 stays empty
  EXPECT_TRUE(Logged("out of space in rail node table"));
}

TEST_F(RailTest, RailNodeAsFirstNodeIsReported) {
  trigw::File f;
  f.nodes = {RailNode({0, 0, 0}, {1}), RailNode({100, 0, 0}, {})};
  const std::vector<uint8_t> bytes = trigw::Build(f);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
  memcpy(image, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "rails"));
  Rail_SetupRails();
  EXPECT_TRUE(Logged("First node in .trg is a RAIL, please fix"));
}

TEST_F(RailTest, CustomParkRailsAreCutAgainstTheGeometry) {
  // The test level: a floor over x, z 0..1024 at y 0 and a wall facing -x at x 1536 over
  // z 0..512, y -256..0.
  LoadFloor();
  CustomParkLevel = 1;
  struct Case {
    const char* what;
    std::array<int32_t, 3> from, to;
    bool cut;
  } cases[] = {
      {"along the top of the wall", {1536, -256, 100}, {1536, -256, 400}, false},
      {"in the air over the floor", {200, -100, 200}, {600, -100, 200}, true},
      {"just over the floor", {200, -15, 200}, {600, -15, 200}, true},
      {"beside the wall, which stands across it", {1540, -100, 100}, {1540, -100, 400}, true},
  };
  for (const Case& c : cases) {
    Install({RailNode(c.from, {2}), RailNode(c.to, {})});
    Rail_SetupRails();
    EXPECT_EQ(Rail_GetNextNode(1), c.cut ? 0 : 2) << c.what;
    EXPECT_EQ((Rail_GetNodeFlags(2) & RAILFLAG_START) != 0, c.cut) << c.what;
    EXPECT_EQ(RailCount, c.cut ? 2 : 1) << c.what;
    Rail_DeleteAll();
    Trig_UnloadFile();
  }
  // Outside a custom park nothing is cut.
  CustomParkLevel = 0;
  Install({RailNode({200, -100, 200}, {2}), RailNode({600, -100, 200}, {})});
  Rail_SetupRails();
  EXPECT_EQ(Rail_GetNextNode(1), 2);
}

class RailCatchTest : public RailTest {
 protected:
  void SetUp() override {
    RailTest::SetUp();
    s = Make(0);
    s->mPad = &Pads[0];
    s->mPhysicsState = PHYS_AIR;
    Pads[0].buttons[PAD_TRIANGLE].held = 1;
  }
  // The skater moved by a frame's velocity to reach a position.
  void Move(CVector to, CVector velocity) {
    skatertest::Place(s, to);
    s->mOldPos = to - velocity;
    s->mVelocity = velocity;
  }
  CRuvak* s = nullptr;
};

TEST_F(RailCatchTest, CatchDistanceDependsOnTheApproach) {
  // A straight rail of kind 1 over x 100..500 at z 200, 50 units up. The skater's path this
  // frame passes over it.
  Install({RailNode({100, -50, 200}, {2}, 0x0001), RailNode({500, -50, 200}, {})});
  Rail_SetupRails();
  struct Case {
    const char* what;
    CVector to, velocity;
    bool caught;
  } cases[] = {
      {"along the rail, passing 90 units above it", U(310, -140, 201), U(20, 0, 2), true},
      {"along the rail, passing 110 units above it", U(310, -160, 201), U(20, 0, 2), false},
      {"across the rail, passing 40 units above it", U(300, -90, 205), U(0, 0, 10), true},
      {"across the rail, passing 60 units above it", U(300, -110, 205), U(0, 0, 10), false},
      {"past the rail's end", U(530, -60, 201), U(20, 0, 2), false},
      {"before the rail's start, moving back", U(70, -60, 199), U(-20, 0, -2), false},
  };
  for (const Case& c : cases) {
    s->mRailCandidate = 0;
    Move(c.to, c.velocity);
    Rail_FindCatch(s);
    EXPECT_EQ(s->mRailCandidate, c.caught ? 1 : 0) << c.what;
  }

  // Moving toward the end node: the travel direction points back along the segment.
  s->mRailCandidate = 0;
  Move(U(300, -60, 200), U(10, 0, 1));
  Rail_FindCatch(s);
  ASSERT_EQ(s->mRailCandidate, 1);
  EXPECT_EQ(s->mCurrentRail, 1);
  EXPECT_EQ(s->mCurrentRailSegemnt, 1);
  EXPECT_EQ(s->mRailKind, 1);
  EXPECT_EQ(s->mRailSign, -1);
  EXPECT_EQ(s->mRailDirection.x, -4096);
  EXPECT_EQ(s->mRailCatchPoint.y, -50 << 12);
  EXPECT_EQ(s->mLedgeSide, 0);
  // Moving the other way.
  s->mRailCandidate = 0;
  Move(U(300, -60, 200), U(-10, 0, 1));
  Rail_FindCatch(s);
  ASSERT_EQ(s->mRailCandidate, 1);
  EXPECT_EQ(s->mRailSign, 1);
  EXPECT_EQ(s->mRailDirection.x, 4096);
}

TEST_F(RailCatchTest, LocksButtonStateAndSwitchedOffRails) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  Rail_SetupRails();
  Move(U(300, -60, 200), U(10, 0, 1));
  // The grind button up clears the grind lock.
  Pads[0].buttons[PAD_TRIANGLE].held = 0;
  s->mGrindLock = 5;
  Rail_FindCatch(s);
  EXPECT_EQ(s->mGrindLock, 0);
  EXPECT_EQ(s->mRailCandidate, 0);
  Pads[0].buttons[PAD_TRIANGLE].held = 1;
  // The lock, grinding and bailing each stop the search.
  for (int32_t CRuvak::*field : {&CRuvak::mGrindLock, &CRuvak::mGrinding, &CRuvak::mBailing}) {
    s->*field = 1;
    Rail_FindCatch(s);
    EXPECT_EQ(s->mRailCandidate, 0);
    s->*field = 0;
  }
  // The rail just left, while the re-catch lock runs.
  s->mLastLeftRail = 1;
  s->mRailRecatchLock = 3;
  Rail_FindCatch(s);
  EXPECT_EQ(s->mRailCandidate, 0);
  s->mRailRecatchLock = 0;
  // A switched-off rail.
  Rail_DisableRail(1);
  Rail_FindCatch(s);
  EXPECT_EQ(s->mRailCandidate, 0);
  Rail_EnableRail(2);
  Rail_FindCatch(s);
  EXPECT_EQ(s->mRailCandidate, 1);
  // On the ground a rail above the skater is not caught.
  s->mRailCandidate = 0;
  s->mPhysicsState = PHYS_GROUND;
  Move(U(300, -40, 200), U(10, 0, 1));
  Rail_FindCatch(s);
  EXPECT_EQ(s->mRailCandidate, 0);
  Move(U(300, -60, 200), U(10, 0, 1));
  Rail_FindCatch(s);
  EXPECT_EQ(s->mRailCandidate, 1);
}

TEST_F(RailCatchTest, ApproachAlongTheRailClearsTheStickTimer) {
  Install({RailNode({100, -50, 200}, {2}), RailNode({500, -50, 200}, {})});
  Rail_SetupRails();
  s->mDontStickTimer = 5;
  Move(U(300, -50, 250), U(0, 0, 10));  // across: the timer stays
  Rail_FindCatch(s);
  EXPECT_EQ(s->mDontStickTimer, 5);
  Move(U(310, -100, 201), U(20, 0, 2));  // along
  Rail_FindCatch(s);
  EXPECT_EQ(s->mDontStickTimer, 0);
  EXPECT_TRUE(Logged("Clearing mDontStickTimer\n"));
}

TEST_F(RailCatchTest, CatchAtAMiddleNodeAndTheBestSegment) {
  // 1 -> 2 -> 3 along x; the catch at node 2 moving on is taken (3 follows), and of two
  // rails the closer one wins.
  Install({RailNode({100, -50, 200}, {2}), RailNode({300, -50, 200}, {3}), RailNode({500, -50, 200}, {}),
           RailNode({100, -50, 240}, {5}, 0x0002), RailNode({500, -50, 240}, {})});
  Rail_SetupRails();
  Move(U(302, -60, 190), U(2, 0, -10));
  Rail_FindCatch(s);
  ASSERT_EQ(s->mRailCandidate, 1);
  EXPECT_EQ(s->mCurrentRail, 1);
  EXPECT_EQ(s->mRailCatchPoint.x, 300 << 12);
  EXPECT_EQ(s->mCurrentRailSegemnt, 1);
  Move(U(300, -60, 235), U(0, 0, 10));
  Rail_FindCatch(s);
  ASSERT_EQ(s->mRailCandidate, 1);
  EXPECT_EQ(s->mCurrentRail, 4);
  EXPECT_EQ(s->mRailKind, 2);
}

TEST_F(RailCatchTest, LedgeSideFromTheGroundBesideTheRail) {
  // Rails along the floor's edge at x 1024: the floor lies on the -x side.
  LoadFloor();
  struct Case {
    std::array<int32_t, 3> from, to;
    int side;
  } cases[] = {
      {{1024, -5, 100}, {1024, -5, 400}, 1},
      {{1024, -5, 400}, {1024, -5, 100}, 2},
      {{1536, -256, 100}, {1536, -256, 400}, 0},
  };
  for (const Case& c : cases) {
    Install({RailNode(c.from, {2}), RailNode(c.to, {})});
    Rail_SetupRails();
    s->mRailCandidate = 0;
    Move(U(c.from[0], c.from[1] - 10, 250), U(1, 0, 10));
    Rail_FindCatch(s);
    ASSERT_EQ(s->mRailCandidate, 1);
    EXPECT_EQ(s->mLedgeSide, c.side);
    Rail_DeleteAll();
    Trig_UnloadFile();
  }
}

}  // namespace
