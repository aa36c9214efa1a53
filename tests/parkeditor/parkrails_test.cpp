/*
 * Tests rail strings, linked lists of points that are open or closed into a loop, from the theme's
 * trigger file to the combined rails of a finished park. Theme rails are stored per piece relative
 * to its item; placing copies, turns and moves them, and joining, merging and splitting then
 * combine the copies where they touch. The middle tests build strings by hand and run one such
 * step, while the last ones run Generate and then CreateRails. Steps work on the strings in place
 * and can leave one empty or cut off a new one, so the tests free leftovers too. Misuse is
 * reported in the log, which is searched for it.
 */
#include "parkeditor/parkrails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/gamemain.h"
#include "core/spoolservices.h"
#include "Pc/hostfile.h"
#include "Pc/pack.h"
#include "objects/trigger.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

using P = std::array<int, 3>;

constexpr int RAIL_PIECE = 56;
constexpr int RISER_1X1 = 34;

// The closing flag goes with the last point, which links it back to the first. Countpoints is left
// out below two points because it logs an error for such a string. Points start with model -1,
// meaning not placed.
SRailString* Make(const std::vector<P>& points, bool loop, int kind = 0) {
  SRailString* s = RailString_New();
  for (size_t i = 0; i < points.size(); i++)
    RailString_AddPoint(s, RailPoint_New(points[i][0], points[i][1], points[i][2], kind, -1),
                        loop && i + 1 == points.size());
  if (points.size() >= 2) Countpoints(s);
  return s;
}

// A loop is a circular list, so the walk stops when the next point is the first again. The limit
// of 1000 keeps a wrongly linked list from running for ever.
std::vector<P> Of(const SRailString* s) {
  std::vector<P> v;
  for (const SRailPoint* p = s->PointList; p; p = p->next) {
    v.push_back({p->x, p->y, p->z});
    if (p->next == s->PointList || v.size() > 1000) break;
  }
  return v;
}

// Whether the loop passes these points in this cyclic order (any starting point).
bool SameLoop(const SRailString* s, const std::vector<P>& want) {
  std::vector<P> got = Of(s);
  if (got.size() != want.size() || !s->loop) return false;
  // Tries each point as the start, but in one direction, so a loop running the opposite way does
  // not match.
  for (size_t start = 0; start < got.size(); start++) {
    bool same = true;
    for (size_t i = 0; i < got.size() && same; i++) same = got[(start + i) % got.size()] == want[i];
    if (same) return true;
  }
  return false;
}

class ParkRailsTest : public ParkTest {
 protected:
  // The generator and a trigger file still loaded after a failed check are released before the
  // base teardown destroys the pool.
  void TearDown() override {
    delete gen;
    gen = nullptr;
    if (pTrigFile) Trig_UnloadFile();
    ParkTest::TearDown();
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  CLevelGen* gen = nullptr;
};

TEST_F(ParkRailsTest, ThemeRailsAreReadPerPieceRelativeToItsItem) {
  gen = MakeGenerator(0, 0);
  EXPECT_EQ(pTrigFile, nullptr);  // unloaded again
  const SRailString* straight = gen->mSources[RAIL_PIECE].rails;
  ASSERT_NE(straight, nullptr) << Log();
  EXPECT_EQ(straight->next, nullptr);
  EXPECT_FALSE(straight->loop);
  // The rail runs through the middle of a cell 340 wide, at z 170 and one level (170) up, since up
  // is negative y.
  EXPECT_EQ(Of(straight), (std::vector<P>{{0, -170, 170}, {170, -170, 170}, {340, -170, 170}}));
  EXPECT_EQ(straight->PointList->kind, 13);
  EXPECT_EQ(straight->PointList->model, -1);
  EXPECT_EQ(straight->min[0], 0);
  EXPECT_EQ(straight->max[0], 340);
  const SRailString* loop = gen->mSources[RISER_1X1].rails;
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->loop);
  EXPECT_EQ(loop->count, 4);
  EXPECT_EQ(gen->mSources[0].rails, nullptr);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(ParkRailsTest, RailNodesWithoutATrickObjectOrWithAnUnknownModelGiveNoString) {
  gen = MakeGenerator(0, 0);
  // Frees the rails that MakeGenerator loaded, so that whatever the sources hold later comes from
  // files A, B and C.
  LevelGen_FreeThemeRails(gen);
  trigw::File f = parktheme::RailFile(0, {{RAIL_PIECE, {{0, 0, 0}, {340, 0, 0}}, 0, false}});
  // In these small files node 1 is the trick object and the rail points start at node 2. Keeping
  // link 3 alone leaves the chain whole but without its object.
  f.nodes[2].links = {3};  // the chain's first node loses its trick-object link
  trigw::File g = parktheme::RailFile(0, {{RISER_1X1, {{0, 0, 0}, {340, 0, 0}}, 0, false}});
  g.nodes[1].checksum = 0x1234;  // names no model of the theme
  // A chain whose last node leads back into its middle is cut, not walked for ever.
  trigw::File h = parktheme::RailFile(0, {{RISER_1X1, {{0, 0, 0}, {340, 0, 0}, {340, 0, 340}}, 0, false}});
  // The three points are nodes 2, 3 and 4, so this makes the last lead back to the middle one.
  h.nodes[4].links = {3};
  // The old pack is unloaded before its file is replaced, and FileIO_Init then opens the new one.
  PKR_UnloadPack(PackPath);
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "A.trg", trigw::Build(f), RESCOMP_NONE},
                                                          {"data/", "B.trg", trigw::Build(g), RESCOMP_NONE},
                                                          {"data/", "C.trg", trigw::Build(h), RESCOMP_NONE}}));
  FileIO_Init();
  LevelGen_LoadThemeRails(gen, "A");
  EXPECT_EQ(gen->mSources[RAIL_PIECE].rails, nullptr);
  LevelGen_LoadThemeRails(gen, "B");
  EXPECT_EQ(gen->mSources[RISER_1X1].rails, nullptr);
  EXPECT_TRUE(Logged("no model found matching trickob"));
  LevelGen_LoadThemeRails(gen, "C");
  ASSERT_NE(gen->mSources[RISER_1X1].rails, nullptr);
  // The cut falls at the link that leads back, so all three points are kept.
  EXPECT_EQ(gen->mSources[RISER_1X1].rails->count, 3);
  EXPECT_TRUE(Logged("runs into itself"));
  EXPECT_EQ(pTrigFile, nullptr);
}

TEST_F(ParkRailsTest, PlacingTurnsAndMovesAString) {
  SRailString* s = Make({{10, 0, 20}, {30, -5, 20}}, false, 7);
  // A quarter turn takes (x, z) to (-z, x) about the piece's origin. Point (10, 20) becomes (-20,
  // 10), which moved by (100, 300) gives (80, 310); y is moved but not turned.
  const std::array<std::vector<P>, 4> want = {{{{110, 200, 320}, {130, 195, 320}},
                                               {{80, 200, 310}, {80, 195, 330}},
                                               {{90, 200, 280}, {70, 195, 280}},
                                               {{120, 200, 290}, {120, 195, 270}}}};
  for (int r = 0; r < 4; r++) {
    // Placing makes a new string and leaves the source as it was, so the same source serves all
    // four turns.
    SRailString* placed = RailString_Place(s, 100, 200, 300, r, 5);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(Of(placed), want[r]) << "rotation " << r;
    EXPECT_EQ(placed->PointList->model, 5);
    EXPECT_EQ(placed->PointList->kind, 7);
    EXPECT_EQ(placed->count, 2);
    RailString_Free(placed);
  }
  // Rotations run from 0 to 3; 4 gives no string and a message.
  EXPECT_EQ(RailString_Place(s, 0, 0, 0, 4, 0), nullptr);
  EXPECT_TRUE(Logged("weird rotation"));
  RailString_Free(s);
}

TEST_F(ParkRailsTest, CountingAndAddingReportMisuse) {
  SRailString* one = Make({{0, 0, 0}}, false);
  EXPECT_EQ(Countpoints(one), 1);
  EXPECT_TRUE(Logged("not enough points in rail string, only 1"));
  SRailString* loop = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
  SRailPoint* extra = RailPoint_New(1, 1, 1, 0, -1);
  // A refused point does not join the string, so it still belongs to the caller and is freed
  // separately below.
  RailString_AddPoint(loop, extra, 0);
  EXPECT_TRUE(Logged("can't add new points to a loop"));
  EXPECT_EQ(loop->count, 3);
  SRailString* fresh = RailString_New();
  SRailPoint* closing = RailPoint_New(1, 1, 1, 0, -1);
  // A first point cannot close a loop, as there is nothing to link it back to.
  RailString_AddPoint(fresh, closing, 1);
  EXPECT_TRUE(Logged("cannot make a loop"));
  Spool_FreeAligned(extra);
  Spool_FreeAligned(closing);
  RailSet_Free(one);
  RailString_Free(loop);
  RailString_Free(fresh);
}

TEST_F(ParkRailsTest, LoopsAreTurnedToRunOneWay) {
  // Clockwise seen from above in the game's cross product: reversed.
  SRailString* s = Make({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}, true);
  SRailString* t = Make({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, true);
  RailString_OrientLoop(s);
  RailString_OrientLoop(t);
  // Both describe the same square, listed in opposite directions. Only s has to be reversed, so
  // afterwards the two agree.
  EXPECT_TRUE(SameLoop(s, Of(t)));
  // A loop far from the origin with many points keeps the same answer (wide sums).
  std::vector<P> far;
  for (int i = 0; i < 40; i++) far.push_back({4000 + (i < 20 ? i * 10 : 200 - (i - 20) * 10), 0, i < 20 ? 4000 : 4300});
  // The points were listed in the direction of t above; reversing them gives the call something to
  // turn.
  std::reverse(far.begin(), far.end());
  SRailString* f = Make(far, true);
  RailString_OrientLoop(f);
  const SRailPoint* p = f->PointList;
  const int64_t cx = 4100, cz = 4150;
  // The sign tells the direction around a point inside. For t's first edge, (0, 0) to (100, 0),
  // seen from (50, 50), it is 0 * -50 - 100 * -50 = 5000, so a positive result is t's direction.
  EXPECT_GT((p->next->z - p->z) * (p->x - cx) - (p->next->x - p->x) * (p->z - cz), 0);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
  RailString_Free(s);
  RailString_Free(t);
  RailString_Free(f);
}

TEST_F(ParkRailsTest, OpenStringsJoinEndToEndAndCloseIntoLoops) {
  // End to start, with a 6-unit slack.
  SRailString* s = Make({{0, 0, 0}, {340, 0, 0}}, false, 1);
  // The start is 6 off in x and also in z, about 8.5 in a straight line, so the slack holds for
  // each axis by itself. The joined point keeps the position from s.
  SRailString* t = Make({{346, 0, 6}, {680, 0, 0}}, false, 2);
  ASSERT_TRUE(RailString_Join(s, t));
  EXPECT_EQ(Of(s), (std::vector<P>{{0, 0, 0}, {340, 0, 0}, {680, 0, 0}}));
  EXPECT_EQ(s->PointList->next->kind, 2);  // the shared point takes the kind of t's first
  // A joined string gives its points away and is left empty, but the string itself must still be
  // freed.
  EXPECT_EQ(t->PointList, nullptr);
  EXPECT_EQ(s->max[0], 680);
  // Start to start: t is reversed and comes first.
  SRailString* u = Make({{0, 0, 0}, {0, 0, 340}}, false);
  ASSERT_TRUE(RailString_Join(s, u));
  EXPECT_EQ(Of(s), (std::vector<P>{{0, 0, 340}, {0, 0, 0}, {340, 0, 0}, {680, 0, 0}}));
  // Points more than 6 apart do not join.
  SRailString* far = Make({{687, 0, 0}, {900, 0, 0}}, false);
  // 687 is 7 away from the end at 680, one more than the slack.
  EXPECT_FALSE(RailString_Join(s, far));
  // A string that would turn straight back along itself does not join.
  SRailString* back = Make({{680, 0, 0}, {340, 0, 0}}, false);
  EXPECT_FALSE(RailString_Join(s, back));
  // Both ends meet: a loop.
  SRailString* closing = Make({{680, 0, 0}, {680, 0, 340}, {0, 0, 340}}, false);
  // The new string meets both ends of s. Of 4 + 3 points, the two that coincide are dropped, which
  // leaves a loop of 5.
  ASSERT_TRUE(RailString_Join(s, closing));
  EXPECT_TRUE(s->loop);
  EXPECT_TRUE(SameLoop(s, {{0, 0, 340}, {0, 0, 0}, {340, 0, 0}, {680, 0, 0}, {680, 0, 340}}));
  for (SRailString* x : {s, t, u, far, back, closing}) RailString_Free(x);
}

TEST_F(ParkRailsTest, LoopsSharingAnEdgeMergeIntoOneLoop) {
  SRailString* a = Make({{0, 0, 0}, {340, 0, 0}, {340, 0, 340}, {0, 0, 340}}, true);
  SRailString* b = Make({{340, 0, 0}, {680, 0, 0}, {680, 0, 340}, {340, 0, 340}}, true);
  RailString_OrientLoop(a);
  RailString_OrientLoop(b);
  SRailString* in = a;
  a->next = b;
  SRailString* out = nullptr;
  // The strings move from the input set to the output set, so freeing out is enough for both a and
  // b.
  LevelGen_MergeRailSet(&out, &in, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->next, nullptr);
  EXPECT_TRUE(out->loop);
  std::vector<P> got = Of(out);
  // The loops have 4 points each and share the two at x 340, so 4 + 4 - 2 = 6 remain. Those two
  // stay, although they now lie in the middle of straight sides.
  EXPECT_EQ(got.size(), 6u);
  for (P corner : std::vector<P>{{0, 0, 0}, {680, 0, 0}, {680, 0, 340}, {0, 0, 340}})
    EXPECT_NE(std::find(got.begin(), got.end(), corner), got.end());
  EXPECT_EQ(out->min[0], 0);
  EXPECT_EQ(out->max[0], 680);
  // Loops apart stay apart, and touching at one corner is not sharing an edge.
  SRailString* c = Make({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, true);
  SRailString* d = Make({{100, 0, 100}, {200, 0, 100}, {200, 0, 200}}, true);
  // Their one common point is (100, 0, 100), and a merge needs two points in a row.
  EXPECT_FALSE(RailString_MergeLoops(c, d));
  EXPECT_FALSE(Logged("ASSERT")) << Log();
  RailSet_Free(out);
  RailString_Free(c);
  RailString_Free(d);
}

TEST_F(ParkRailsTest, AStringTakesTheStraightRunOfAnotherThatCarriesItOn) {
  SRailString* s = Make({{-340, 0, 0}, {0, 0, 0}}, false);
  SRailString* t = Make({{0, 0, 0}, {340, 0, 0}, {340, 0, 340}, {0, 0, 340}}, true);
  SRailString* fragment = nullptr;
  // The end of s touches t at the origin, where t goes straight on to x 340 and then turns by 90
  // degrees. So s takes that one edge, and t, opened there, keeps its other three.
  ASSERT_TRUE(RailString_TakeSharedRun(s, t, &fragment));
  EXPECT_EQ(Of(s), (std::vector<P>{{-340, 0, 0}, {0, 0, 0}, {340, 0, 0}}));
  EXPECT_FALSE(t->loop);
  EXPECT_EQ(Of(t), (std::vector<P>{{340, 0, 0}, {340, 0, 340}, {0, 0, 340}, {0, 0, 0}}));
  EXPECT_EQ(fragment, nullptr);
  // An open string cut in its middle leaves a fragment.
  SRailString* u = Make({{0, 0, 1000}, {100, 0, 1000}}, false);
  SRailString* v = Make({{100, 0, 900}, {100, 0, 1000}, {200, 0, 1000}, {300, 0, 1000}, {300, 0, 1200}}, false);
  // The run goes from x 100 to x 300, where v turns away. What comes before it stays in v, and
  // what comes after becomes the fragment; the points at both cuts belong to both sides.
  ASSERT_TRUE(RailString_TakeSharedRun(u, v, &fragment));
  EXPECT_EQ(Of(u), (std::vector<P>{{0, 0, 1000}, {100, 0, 1000}, {200, 0, 1000}, {300, 0, 1000}}));
  EXPECT_EQ(Of(v), (std::vector<P>{{100, 0, 900}, {100, 0, 1000}}));
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(Of(fragment), (std::vector<P>{{300, 0, 1000}, {300, 0, 1200}}));
  // A turn of more than 45 degrees is no run.
  SRailString* w = Make({{0, 0, 2000}, {100, 0, 2000}}, false);
  SRailString* x = Make({{100, 0, 2000}, {100, 0, 2300}}, false);
  // A fresh pointer, because fragment still holds the string cut off above.
  SRailString* none = nullptr;
  EXPECT_FALSE(RailString_TakeSharedRun(w, x, &none));
  EXPECT_EQ(none, nullptr);
  for (SRailString* r : {s, t, u, v, fragment, w, x}) RailString_Free(r);
}

TEST_F(ParkRailsTest, SelfLoopsSplitOff) {
  // A figure eight through (0,0,0).
  SRailString* s = Make({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 0}, {-100, 0, 0}, {-100, 0, -100}}, true);
  // The loop passes the origin twice. The first round, up to the second visit, is split off, and
  // each part keeps its own copy of that point, so 6 points become 3 and 3.
  SRailString* split = RailString_SplitSelfLoop(s);
  ASSERT_NE(split, nullptr);
  EXPECT_TRUE(SameLoop(split, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}));
  EXPECT_TRUE(SameLoop(s, {{0, 0, 0}, {-100, 0, 0}, {-100, 0, -100}}));
  // With no point visited twice the result is null, which ends a caller's repeated splitting.
  EXPECT_EQ(RailString_SplitSelfLoop(s), nullptr);
  RailString_Free(s);
  RailString_Free(split);
}

TEST_F(ParkRailsTest, CreateRailsCombinesTheRailsOfNeighbouringPieces) {
  gen = MakeGenerator(1, 0);
  // Two rail pieces end to end along x, and two risers side by side.
  gen->PlacePiece(2, 2, 0, 0, RAIL_PIECE);
  gen->PlacePiece(3, 2, 0, 0, RAIL_PIECE);
  gen->PlacePiece(6, 6, 0, 0, RISER_1X1);
  gen->PlacePiece(7, 6, 0, 0, RISER_1X1);
  int region = -1;
  ASSERT_NE(gen->Generate(&region, 1), nullptr);
  // CreateRails works on the models that Generate placed, so it comes second.
  gen->CreateRails();
  EXPECT_TRUE(Logged("Leaving CreateRails\n"));
  ASSERT_EQ(RailSet_Count(gen->mRailStrings), 2) << Log();
  // The order of the finished strings is not part of the check, so the two are told apart by their
  // loop flag.
  const SRailString* loop = gen->mRailStrings->loop ? gen->mRailStrings : gen->mRailStrings->next;
  const SRailString* open = loop == gen->mRailStrings ? gen->mRailStrings->next : gen->mRailStrings;
  EXPECT_FALSE(open->loop);
  // z falls across a cell, so the middle of row 2 lies 170 below its start.
  const int x0 = ParkCell_WorldX(2), z = ParkCell_WorldZ(2) - 170;
  // Each rail piece has 3 points and the two meet at one, so 3 + 3 - 1 = 5.
  EXPECT_EQ(Of(open).size(), 5u);
  EXPECT_EQ(open->min[0], x0);
  EXPECT_EQ(open->max[0], x0 + 680);
  EXPECT_EQ(open->min[2], z);
  EXPECT_EQ(open->min[1], -170);
  EXPECT_TRUE(loop->loop);
  // The two riser loops share an edge, so 4 + 4 - 2 = 6 points go around an area two cells wide
  // and one deep.
  EXPECT_EQ(Of(loop).size(), 6u);
  EXPECT_EQ(loop->max[0] - loop->min[0], 680);
  EXPECT_EQ(loop->max[2] - loop->min[2], 340);
  // Each point knows the placed model it came from.
  EXPECT_EQ(open->PointList->model == 0 || open->PointList->model == 1, true);
  EXPECT_FALSE(Logged("ASSERT")) << Log();
}

TEST_F(ParkRailsTest, APieceTurnedOnceTurnsItsRail) {
  gen = MakeGenerator(1, 0);
  gen->PlacePiece(4, 4, 0, 1, RAIL_PIECE);
  int region = -1;
  ASSERT_NE(gen->Generate(&region, 1), nullptr);
  gen->CreateRails();
  ASSERT_EQ(RailSet_Count(gen->mRailStrings), 1);
  const SRailString* s = gen->mRailStrings;
  // Turned once: the rail runs along z, at the piece's middle in x.
  EXPECT_EQ(s->max[2] - s->min[2], 340);
  EXPECT_EQ(s->max[0], s->min[0]);
  // A quarter turn takes the rail's z of 170 to x -170, so the turned piece's origin has to lie
  // one cell further along: 340 - 170 = 170 from the cell's start.
  EXPECT_EQ(s->min[0], ParkCell_WorldX(4) + 170);
}

}  // namespace
