/*
 * Tests the step that turns a generated park into a trigger file of nodes: restart points, trick
 * objects, rail points, gap points, kill points and an end node. A test places pieces, then Build
 * generates the park, creates the rails and writes the file, in that order. The result is read
 * back through the Trig_ and Rail_ functions, which work on the global pTrigFile and NumNodes, so
 * an image must be released before another is built.
 */
#include "parkeditor/triggen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gamemain.h"
#include "core/vector.h"
#include "objects/trigger.h"
#include "parkeditor/gapcurtain.h"
#include "parkeditor/parkbuild.h"
#include "parkeditor/parkrails.h"
#include "render/dbuffer.h"
#include "skater/rail.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

// Piece numbers as PlacePiece takes them, not rows of PieceMap.
constexpr int BOX = 98;
constexpr int RAIL_PIECE = 56;
constexpr int RISER_1X1 = 34;

class TrigGenTest : public ParkTest {
 protected:
  void SetUp() override {
    ParkTest::SetUp();
    GGameType = 1;
    GNumPlayers = 1;
  }
  // The rails go first, then the trigger file if one was built, then the generator, and the
  // fixture's own clean-up comes last. The game type is put back because one test changes it.
  void TearDown() override {
    Rail_DeleteAll();
    if (pTrigFile) {
      Trig_FreeTriggers();
      Trig_UnloadFile();
    }
    delete gen;
    gen = nullptr;
    GGameType = 1;
    ParkTest::TearDown();
  }
  void Make() { gen = MakeGenerator(1, 0); }
  // Rails are made before the trigger file, which writes them out as nodes. A failed ASSERT here
  // leaves just this helper, so the calling test goes on.
  void Build() {
    int region = -1;
    ASSERT_NE(gen->Generate(&region, 1), nullptr);
    gen->CreateRails();
    gen->BuildTriggerFile();
    ASSERT_NE(pTrigFile, nullptr) << Log();
  }
  // The link list is a 16-bit count followed by that many 16-bit node numbers. The values are
  // copied with memcpy, so nothing depends on their alignment. A node without a list gives an
  // empty vector.
  static std::vector<int> Links(int node) {
    std::vector<int> v;
    const uint16_t* l = Trig_GetLinksPointer(node);
    if (!l) return v;
    uint16_t n;
    memcpy(&n, l, 2);
    for (int i = 0; i < n; i++) {
      uint16_t x;
      memcpy(&x, reinterpret_cast<const uint8_t*>(l) + 2 + 2 * i, 2);
      v.push_back(x);
    }
    return v;
  }
  static std::vector<int> Position(int node) {
    CVector p{};
    Trig_GetPosition(&p, node);
    // Positions are fixed point with 12 fraction bits; the shift leaves whole units.
    return {p.x >> 12, p.y >> 12, p.z >> 12};
  }
  static int Yaw(int node) {
    CVector p{};
    // Trig_GetPosition returns the address just behind the position, where the angles lie. The yaw
    // is the second 16-bit value, low byte first.
    const auto* after = static_cast<const uint8_t*>(Trig_GetPosition(&p, node));
    return after[2] | (after[3] << 8);
  }
  static int RailKind(int node) { return Rail_GetNodeFlags(node); }
  static int32_t Checksum(int node) {
    // Starts at -1 so that a checksum that was not filled in does not pass for a small item
    // number.
    int32_t c = -1;
    Trig_GetChecksum(node, &c);
    return c;
  }
  static int Count(int type) {
    int n = 0;
    for (int i = 0; i < NumNodes; i++) n += Trig_NodeType(i) == type;
    return n;
  }
  CLevelGen* gen = nullptr;
};

TEST_F(TrigGenTest, AnEmptyParkStartsBothPlayersInTheMiddleFiveLevelsUp) {
  Make();
  Build();
  // Two starts, a trick object per floor tile and the end.
  EXPECT_EQ(NumNodes, 2 + 64 + 1);
  EXPECT_EQ(Trig_NodeType(0), TRIG_RESTART);
  EXPECT_STREQ(Trig_GetRestartName(0), "HO_1P");
  EXPECT_STREQ(Trig_GetRestartName(1), "RE_2P");
  // Cells are 340 units wide and the position is a cell's middle, hence the 170. Cell 8 of this
  // park starts at 0. Height goes down by 170 a level from -10, so level 5 gives -10 - 850 = -860.
  // The second player stands two cells further along x.
  EXPECT_EQ(Position(0), (std::vector<int>{170, -860, -170}));
  EXPECT_EQ(Position(1), (std::vector<int>{2 * 340 + 170, -860, -170}));
  EXPECT_EQ(Yaw(0), 2048);
  EXPECT_EQ(Trig_NodeType(2), TRIG_TRICKOB);
  // Trick objects carry the item numbers 1 to 64 in nodes 2 to 65.
  EXPECT_EQ(Checksum(2), 1);
  EXPECT_EQ(Checksum(65), 64);
  EXPECT_EQ(Trig_NodeType(66), TRIG_TERMINATOR);
  // The sky colour command.
  const uint16_t* list = Trig_GetCommandList(0);
  ASSERT_NE(list, nullptr);
  // The colour follows its command, 202, as two 16-bit words, high half first, and 0xFFFF ends the
  // list.
  const int32_t sky = ThemeColours[0][1][1];
  uint16_t words[4];
  memcpy(words, list, 8);
  EXPECT_EQ(words[0], 202);
  EXPECT_EQ(words[1], uint32_t(sky) >> 16);
  EXPECT_EQ(words[2], sky & 0xFFFF);
  EXPECT_EQ(words[3], 0xFFFF);
  EXPECT_EQ(BackgroundColour, sky);
  EXPECT_EQ(GRestartNode, 0);
  EXPECT_NE(Log().find("restart point at 8,5,8,1\n"), std::string::npos);
  EXPECT_NE(Log().find("I am setting the sky color in the node to"), std::string::npos);
  EXPECT_EQ(Log().find("refused"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(TrigGenTest, AStartPointFacesTheWayItWasPlaced) {
  // A full turn is 4096 and each placed rotation takes off a quarter, so rotation 1 gives 4096 -
  // 1024 = 3072.
  const int yaw[4] = {0, 3072, 2048, 1024};
  for (int r = 0; r < 4; r++) {
    Make();
    gen->PlacePiece(3, 5, 0, r, PiecePlayer1Start);
    Build();
    EXPECT_EQ(Yaw(0), yaw[r]) << r;
    // Column 3 gives -5 * 340 + 170 = -1530 and row 5 gives 3 * 340 - 170 = 850; z runs against
    // the row number.
    EXPECT_EQ(Position(0), (std::vector<int>{(3 - 8) * 340 + 170, -10, (8 - 5) * 340 - 170}));
    // Image and generator are released within the loop, since the next round builds new ones into
    // the same globals.
    Trig_FreeTriggers();
    Trig_UnloadFile();
    delete gen;
    gen = nullptr;
  }
}

TEST_F(TrigGenTest, AHorseParkWithoutAFirstPlayerStartBeginsAtThePlayerTwoPoint) {
  GGameType = 7;
  Make();
  gen->PlacePiece(2, 2, 0, 0, PieceHorseStart);
  // The two horse starts become HO_A and HO_B in the order they were placed, behind the player two
  // point at node 0.
  gen->PlacePiece(6, 2, 0, 0, PieceHorseStart);
  gen->PlacePiece(10, 10, 0, 0, PiecePit);
  Build();
  EXPECT_STREQ(Trig_GetRestartName(0), "RE_2P");
  EXPECT_STREQ(Trig_GetRestartName(1), "HO_A");
  EXPECT_STREQ(Trig_GetRestartName(2), "HO_B");
  // The kill point is the last node before the end, linked to node 0.
  const int kill = NumNodes - 2;
  EXPECT_EQ(Trig_NodeType(kill), TRIG_COMMAND_POINT);
  EXPECT_EQ(Links(kill), (std::vector<int>{0}));
  // The kill point names the pit by its item number, and its command list is a lone 152 and the
  // end mark.
  EXPECT_EQ(Checksum(kill), gen->mPits->item);
  uint16_t words[2];
  memcpy(words, Trig_GetCommandList(kill), 4);
  EXPECT_EQ(words[0], 152);
  EXPECT_EQ(words[1], 0xFFFF);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(TrigGenTest, RailsBecomeLinkedRailNodesThatTheRailNetworkBuildsFrom) {
  Make();
  gen->PlacePiece(2, 2, 0, 0, RAIL_PIECE);
  gen->PlacePiece(6, 6, 0, 0, RISER_1X1);
  Build();
  // The rail piece gives an open string of three nodes, the riser a closed loop of four.
  EXPECT_EQ(Count(TRIG_RAILPOINT), 3 + 4);
  // Strings in the rail set's order: find the open one by its three nodes.
  int open = -1;
  // The first node of a string links to the next node and to its trick object, so it has two
  // links. Two steps on, the open string has run out of links, which tells it from the loop.
  for (int n = 2; n < NumNodes; n++)
    if (Trig_NodeType(n) == TRIG_RAILPOINT && Links(n).size() == 2) {
      const int next = Links(n)[0];
      if (Trig_NodeType(next) == TRIG_RAILPOINT && Links(Links(next)[0]).empty()) open = n;
    }
  ASSERT_GE(open, 0);
  const std::vector<int> first = Links(open);
  EXPECT_EQ(first[0], open + 1);
  EXPECT_EQ(Trig_NodeType(first[1]), TRIG_TRICKOB);
  EXPECT_EQ(Checksum(first[1]), 1);  // the first placed piece's item
  EXPECT_EQ(Links(open + 1), (std::vector<int>{open + 2}));
  EXPECT_TRUE(Links(open + 2).empty());
  EXPECT_EQ(RailKind(open), 0);  // kind 13 of theme 0
  // The loop's last node leads back to its first.
  int loopFirst = -1;
  // The first rail node outside the open string starts the loop. Its nodes are written one after
  // another, so the fourth is loopFirst + 3.
  for (int n = 2; n < NumNodes; n++)
    if (Trig_NodeType(n) == TRIG_RAILPOINT && n != open && n != open + 1 && n != open + 2 && loopFirst < 0) loopFirst = n;
  ASSERT_GE(loopFirst, 0);
  EXPECT_EQ(Links(loopFirst + 3)[0], loopFirst);
  EXPECT_EQ(Checksum(Links(loopFirst)[1]), 2);
  EXPECT_EQ(RailKind(loopFirst), 1);
  // The game's own parse and rail set-up take the image.
  Trig_ParseNodes();
  Rail_SetupRails();
  // Seven rail nodes, but two strings.
  EXPECT_EQ(RailCount, 2);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(TrigGenTest, GapSidesBecomeGapPointsAndFillTheParksGapTable) {
  Make();
  gen->PlacePiece(2, 4, 0, 0, BOX);
  gen->PlacePiece(7, 4, 0, 0, BOX);
  SParkGap& g = GapTab[9];
  g.kind = GAP_AIR;
  g.x[0] = 2, g.z[0] = 4, g.x[1] = 7, g.z[1] = 4;
  g.level[0] = g.level[1] = 0;
  g.direction[0] = 0, g.direction[1] = 2;
  memset(g.name, 0, sizeof g.name);
  strcpy(g.name, "Big Air");
  g.pointValue = 15;
  Build();
  ASSERT_NE(gen->mGapCurtains, nullptr);
  // The gap's two sides are the last nodes before the end node, side 0 first.
  const int side0 = NumNodes - 3, side1 = NumNodes - 2;
  EXPECT_EQ(Trig_NodeType(side0), TRIG_COMMAND_POINT);
  EXPECT_EQ(Checksum(side0), gen->mGapCurtains->itemNumber);
  EXPECT_EQ(Checksum(side1), gen->mGapCurtains->next->itemNumber);
  const auto* list = reinterpret_cast<const uint8_t*>(Trig_GetCommandList(side0));
  ASSERT_NE(list, nullptr);
  // Command 201 is followed by padding to a multiple of four counted from the start of the file,
  // the other side's item number, and the gap's id. Slot 9 has id 2700 + 9 = 2709.
  EXPECT_EQ(list[0] | (list[1] << 8), 201);
  const uint8_t* other = list + 2;
  while ((other - pTrigFile) % 4) other++;
  int32_t otherChecksum;
  memcpy(&otherChecksum, other, 4);
  EXPECT_EQ(otherChecksum, gen->mGapCurtains->next->itemNumber);
  EXPECT_EQ(other[4] | (other[5] << 8), 2709);
  // The game's table gets the name in brackets, and point value 15 becomes 5000 points.
  EXPECT_STREQ(CustomParkGaps[9].name, "[Big Air]");
  EXPECT_EQ(CustomParkGaps[9].points, 5000);
  EXPECT_EQ(CustomParkGaps[9].flags, GAP_AIR);
  EXPECT_EQ(CustomParkGaps[9].id, 2709);
  EXPECT_EQ(CustomParkGaps[10].id, -1);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

TEST_F(TrigGenTest, NodesReportTheirSizesAndThemeRailKinds) {
  struct Case {
    int kind, theme, written;
  };
  // Kinds 13 to 15 are translated by theme, so 13 is written as 0 in theme 0 and as 1 in theme 1.
  // Kinds 3 and 0x13 are written unchanged.
  const Case cases[] = {{13, 0, 0}, {13, 1, 1}, {14, 0, 2}, {14, 3, 1}, {15, 2, 0}, {15, 3, 2}, {3, 2, 3}, {0x13, 1, 0x13}};
  for (const Case& c : cases) EXPECT_EQ(TrigGen_RailKind(c.kind, c.theme), c.written) << c.kind << " " << c.theme;
  // Pads count from the address: one or two links at an aligned address take 24 bytes, two
  // links two bytes past one the full 26.
  alignas(4) uint8_t buffer[64] = {};
  SRailPoint point{1, 2, 3, nullptr, 0, 4};
  CGenRailNode rail(&point);
  rail.mNextRail = 5;
  EXPECT_EQ(rail.Write(buffer), 24);
  // The bytes written and mSlack add up to 26 in both checks: 24 and 2, then 26 and 0.
  EXPECT_EQ(rail.mSlack, 2);
  rail.mTrickOb = 6;
  EXPECT_EQ(rail.Write(buffer), 24);
  EXPECT_EQ(rail.Write(buffer + 2), 26);
  EXPECT_EQ(rail.mSlack, 0);
  CGenRailNode lone(&point);
  EXPECT_EQ(lone.Write(buffer), 20);
  CGenTrickObNode trickOb(7);
  EXPECT_EQ(trickOb.Write(buffer), 10);
  // The padding in front of the checksum depends on the address, so the same node takes two bytes
  // more here than at the aligned start.
  EXPECT_EQ(trickOb.Write(buffer + 2), 12);
  CGenGapNode gapNode(1, 2, 2700);
  EXPECT_LE(gapNode.Write(buffer), 22);
  CGenEndNode end;
  EXPECT_EQ(end.Write(buffer), 2);
  EXPECT_EQ(end.GetSize(), 2);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos) << Log();
}

}  // namespace
