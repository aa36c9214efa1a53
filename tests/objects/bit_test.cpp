// The bit system: allocation, the typed lists, the update, delete and clean-up passes with
// their orders, and the renderer's shared set-up and special-display pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

// Drives the bit lists through the passes of a frame and compares what happened with expected
// orders and values. Probe bits append a step to the shared Trace string list whenever they are
// updated, deleted or drawn, so a whole pass is checked as one sequence. A frame runs
// Bit_UpdateAll, then Bit_DeleteDead, then Bit_DrawAll. Bit_DrawAll also fills the view state that
// the BitRender_ calls read, so the renderer tests call it before they project or link anything.
std::vector<std::string> Trace;

// A bit in any list that records its steps ("U<id>") and its deletion ("D<id>"), and can die
// or make another bit in its update.

class CProbe : public CBit {
 public:
  // The list's address is kept because the destructor must unlink from the same list that the bit
  // was linked into.
  CProbe(CBit** list, std::string id) : mList(list), mId(std::move(id)) { Link(list); }
  ~CProbe() override {
    Trace.push_back("D" + mId);
    Unlink(mList);
  }
  void Update() override {
    Trace.push_back("U" + mId);
    if (mDieNow) Die();
    if (mSpawnInto) {
      new CProbe(mSpawnInto, mId + "+");
      // Cleared so that the spawn happens once; a second update of the same bit makes nothing. The
      // child's id is the parent's plus "+", so "h" makes "h+".
      mSpawnInto = nullptr;
    }
  }
  CBit** mList;
  std::string mId;
  bool mDieNow = false;
  CBit** mSpawnInto = nullptr;
};

class CDrawProbe : public CSpecialDisplayBit {
 public:
  // Makes no Link call of its own, unlike CProbe, yet Bit_DrawAll is expected to reach it.
  explicit CDrawProbe(std::string id) : mId(std::move(id)) {}
  void Draw() override { Trace.push_back("W" + mId); }
  std::string mId;
};

struct SListName {
  // Address of the global head pointer, not a copy of it, so a probe made through the table
  // changes the real list.
  CBit** head;
  const char* name;
};
// In the delete order.
const std::vector<SListName> ListsByDeleteOrder = {
    {&NonRenderedBitList, "NonRendered"}, {&FlatBitList, "Flat"},   {&Linked2EndedBitList, "Linked2Ended"},
    {&PixelList, "Pixel"},                {&PolyLineList, "PolyLine"}, {&GPolyLineList, "GPolyLine"},
    {&QuadBitList, "QuadBit"},            {&GenPolyList, "GenPoly"}, {&ChunkBitList, "ChunkBit"},
    {&GlowList, "Glow"},                  {&GlassList, "Glass"},     {&GLineList, "GLine"},
    {&SpecialDisplayList, "SpecialDisplay"},
};

class BitCore : public BitTest {
 protected:
  void SetUp() override {
    BitTest::SetUp();
    // Trace outlives a single test, so steps left by an earlier one would break the exact
    // comparisons.
    Trace.clear();
  }
};

TEST_F(BitCore, NewBitsAreZeroFilledCountedAndLinkedAtTheHead) {
  CProbe* a = new CProbe(&PixelList, "a");
  EXPECT_EQ(NumBits, 1);
  EXPECT_EQ(a->mAge, 0);
  EXPECT_EQ(a->mLife, 0);
  EXPECT_EQ(a->mDead, 0);
  EXPECT_EQ(a->mProtected, 0);
  EXPECT_EQ(a->mDepthBias, 0);
  EXPECT_EQ(a->mPos, (CVector{0, 0, 0}));
  // Damping is the exception to the zero fill: it is a shift count, and 1 takes half of the
  // velocity away in each Move.
  EXPECT_EQ(a->mDamping.x, 1);
  EXPECT_EQ(a->mDamping.y, 1);
  EXPECT_EQ(a->mDamping.z, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) & 7, 0u);
  CProbe* b = new CProbe(&PixelList, "b");
  CProbe* c = new CProbe(&PixelList, "c");
  EXPECT_EQ(NumBits, 3);
  EXPECT_EQ(Members(PixelList), (std::vector<CBit*>{c, b, a}));
  EXPECT_EQ(c->mPrev, nullptr);
  EXPECT_EQ(b->mPrev, c);
  EXPECT_EQ(a->mPrev, b);

  // Middle, then head, then the only bit.
  delete b;
  EXPECT_EQ(Members(PixelList), (std::vector<CBit*>{c, a}));
  // Removing the middle bit has to mend both directions: c's next link, seen through Members, and
  // a's back link.
  EXPECT_EQ(a->mPrev, c);
  delete c;
  EXPECT_EQ(PixelList, a);
  EXPECT_EQ(a->mPrev, nullptr);
  delete a;
  EXPECT_EQ(PixelList, nullptr);
  EXPECT_EQ(NumBits, 0);
}

TEST_F(BitCore, LargeBitClassIsReportedButStillMade) {
  struct CBig : public CNonRenderedBit {
    uint8_t payload[600];
  };
  CBig* big = new CBig;
  // Plain new does not initialise the payload, so a zero in its last byte shows that the
  // allocation clears the full size of the derived class, not just the CBit part.
  EXPECT_EQ(big->payload[599], 0);
  EXPECT_NE(Log().find("Bit size rather big"), std::string::npos);
  delete big;
  EXPECT_EQ(NonRenderedBitList, nullptr);
}

TEST_F(BitCore, UpdateWalksTheListsInUpdateOrderNewestFirstAndSkipsDeadBits) {
  // One bit per list, made in delete order, plus a second pixel bit and a dead one.
  for (const SListName& l : ListsByDeleteOrder) new CProbe(l.head, l.name);
  new CProbe(&PixelList, "Pixel2");
  CProbe* dead = new CProbe(&FlatBitList, "DeadFlat");
  // Set directly instead of through Die. The update pass must skip the bit but leave it linked for
  // Bit_DeleteDead.
  dead->mDead = 1;
  Bit_UpdateAll();
  EXPECT_EQ(Trace, (std::vector<std::string>{"UPixel2", "UPixel", "UFlat", "UGlass", "UGenPoly", "UChunkBit",
                                             "UQuadBit", "UGlow", "UNonRendered", "ULinked2Ended", "UPolyLine",
                                             "UGPolyLine", "UGLine", "USpecialDisplay"}));
  Trace.clear();
  // Deletion goes in the delete order, and only dead bits go.
  GlassList->mDead = 1;
  NonRenderedBitList->mDead = 1;
  Bit_DeleteDead();
  // Glass was marked before NonRendered, yet the list order decides, not the order of marking.
  EXPECT_EQ(Trace, (std::vector<std::string>{"DNonRendered", "DDeadFlat", "DGlass"}));
  // 13 lists with one bit each, plus Pixel2 and DeadFlat, make 15; three were deleted.
  EXPECT_EQ(NumBits, 12);
}

TEST_F(BitCore, BitThatDiesInItsUpdateIsDeletedInTheSameFrame) {
  CProbe* a = new CProbe(&GLineList, "a");
  CProbe* b = new CProbe(&GLineList, "b");
  a->mDieNow = true;
  Bit_UpdateAll();
  // Readable here because the update pass only marks the bit; after Bit_DeleteDead the pointer is
  // stale.
  EXPECT_EQ(a->mDead, 1);
  Bit_DeleteDead();
  EXPECT_EQ(Trace, (std::vector<std::string>{"Ub", "Ua", "Da"}));
  EXPECT_EQ(Members(GLineList), (std::vector<CBit*>{b}));
  EXPECT_EQ(NumBits, 1);
}

TEST_F(BitCore, BitMadeDuringTheUpdateIsSteppedWhenItsListComesLater) {
  // A glass bit spawns into the pixel list (already walked) and into the special list (later).
  CProbe* glass = new CProbe(&GlassList, "g");
  glass->mSpawnInto = &PixelList;
  CProbe* glass2 = new CProbe(&GlassList, "h");
  glass2->mSpawnInto = &SpecialDisplayList;
  Bit_UpdateAll();
  // "h" is newer than "g" and so is stepped first. "h+" gets its step in this same pass, while
  // "g+" has to wait for the next one.
  EXPECT_EQ(Trace, (std::vector<std::string>{"Uh", "Ug", "Uh+"}));
  Trace.clear();
  Bit_UpdateAll();
  EXPECT_EQ(Trace, (std::vector<std::string>{"Ug+", "Uh", "Ug", "Uh+"}));
}

TEST_F(BitCore, ProtectedBitDiesWithAnAssertion) {
  CProbe* a = new CProbe(&QuadBitList, "a");
  a->mProtected = 1;
  a->Die();
  // The assertion reports and execution goes on, so the protected bit still ends up marked dead.
  EXPECT_EQ(a->mDead, 1);
  EXPECT_NE(Log().find("A protected bit died"), std::string::npos);
  a->mProtected = 0;
}

TEST_F(BitCore, EmptyLevelCleansUpSilently) {
  Bit_UpdateAll();
  Bit_DeleteDead();
  Bit_DrawAll();
  Bit_CleanupLevel();
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}

TEST_F(BitCore, CleanupDeletesUnprotectedBitsAndReportsProtectedLeftovers) {
  new CProbe(&FlatBitList, "f");
  CProbe* kept = new CProbe(&Linked2EndedBitList, "k");
  kept->mProtected = 1;
  CProbe* kept2 = new CProbe(&GlowList, "g");
  kept2->mProtected = 1;
  // Linked ahead of the protected kept2, so clean-up has to remove the head of the list and keep
  // the bit behind it.
  new CProbe(&GlowList, "h");
  Bit_CleanupLevel();
  EXPECT_EQ(Trace, (std::vector<std::string>{"Df", "Dh"}));
  EXPECT_EQ(Members(Linked2EndedBitList), (std::vector<CBit*>{kept}));
  EXPECT_EQ(Members(GlowList), (std::vector<CBit*>{kept2}));
  const std::string log = Log();
  const size_t l2 = log.find("Linked2EndedBitListLeftover protected bits!");
  const size_t glow = log.find("GlowList  Leftover protected bits!");
  const size_t still = log.find("Still some bits left");
  ASSERT_NE(l2, std::string::npos);
  ASSERT_NE(glow, std::string::npos);
  ASSERT_NE(still, std::string::npos);
  // Leftovers are reported in the delete order, Linked2Ended before Glow, and the overall message
  // comes last.
  EXPECT_LT(l2, glow);
  EXPECT_LT(glow, still);
  EXPECT_EQ(log.find("FlatBitList  Leftover"), std::string::npos);
  // The owner deletes its bits; then nothing is left.
  delete kept;
  delete kept2;
  // The log still holds the earlier reports, so the second search starts where they end.
  const size_t before = Log().size();
  Bit_CleanupLevel();
  EXPECT_EQ(Log().find("ASSERT", before), std::string::npos);
  EXPECT_EQ(NumBits, 0);
}

TEST_F(BitCore, InitEmptiesTheListsAndLooksUpTheSequences) {
  new CProbe(&PixelList, "a");
  Bit_InitSystem();
  EXPECT_EQ(PixelList, nullptr);
  EXPECT_EQ(NumBits, 0);
  for (uint8_t* s : BitSequences) EXPECT_EQ(s, nullptr);  // no sequence file is loaded
}

TEST_F(BitCore, MoveStepsPositionVelocityAndDamping) {
  CProbe* a = new CProbe(&PixelList, "a");
  a->mPos = V(1, 2, 3);
  a->mVel = CVector{4096, -8192, 100};
  a->mAccel = CVector{0, 4096, 0};
  a->mDamping = SDecayShifts{1, 2, 3};
  a->Move();
  // Position moves by the velocity from before this step; acceleration and damping come afterwards
  // and first show in the next Move.
  EXPECT_EQ(a->mPos, (CVector{(1 << 12) + 4096, (2 << 12) - 8192, (3 << 12) + 100}));
  // (4096 + 0) - 2048, (-4096) - (-1024), 100 - 12
  EXPECT_EQ(a->mVel, (CVector{2048, -3072, 88}));
  a->SetRandomVelocity(3);
  for (int32_t c : {a->mVel.x, a->mVel.y, a->mVel.z}) {
    // Whole units only: the low 12 fraction bits must be clear, which holds for negative values
    // too, such as -3 << 12.
    EXPECT_EQ(c & 0xFFF, 0);
    EXPECT_GE(c >> 12, -3);
    EXPECT_LE(c >> 12, 3);
  }
  a->SetPos(V(7, 8, 9));
  EXPECT_EQ(a->mPos, V(7, 8, 9));
}

TEST_F(BitCore, DrawCallsEverySpecialBitNewestFirst) {
  new CDrawProbe("1");
  new CDrawProbe("2");
  Bit_DrawAll();
  EXPECT_EQ(Trace, (std::vector<std::string>{"W2", "W1"}));
  // No viewport: nothing is drawn.
  Trace.clear();
  pCurrentViewport = nullptr;
  Bit_DrawAll();
  EXPECT_TRUE(Trace.empty());
}

TEST_F(BitCore, RendererSetsUpTheViewAndProjects) {
  GViewCameras[0].position[0] = 10;
  GViewCameras[0].position[2] = -100;
  // Must come before the projections below, as it takes the camera into BitView.
  Bit_DrawAll();
  EXPECT_EQ(GteRotation[0][0], 4096);
  EXPECT_EQ(GteTranslation[2], 0);
  EXPECT_EQ(BitView.nearZ, 16);
  EXPECT_EQ(BitView.farZ, 8000);
  EXPECT_EQ(BitView.h, 160);
  EXPECT_FALSE(BitView.mainTable);
  SBitPoint p;
  BitRender_Project(V(10, 0, 60), &p);
  // Depth is relative to the camera: 60 - (-100) = 160. With x equal to the camera's 10, the point
  // lands at the screen centre, 160, 120.
  EXPECT_EQ(p.vz, 160);
  EXPECT_EQ(p.sx, 160);
  EXPECT_EQ(p.sy, 120);
  BitRender_Project(CVector{(30 << 12) + 4095, 80 << 12, 60 << 12}, &p);  // fractions drop
  EXPECT_EQ(p.vx, 20);
  // Offset from the centre is vx * h / vz: 20 * 160 / 160 = 20, giving 180. Rounding the fraction
  // up would have given 181.
  EXPECT_EQ(p.sx, 180);
  EXPECT_EQ(p.sy, 200);
  // Takes whole units, without the 12 fraction bits that BitRender_Project expects.
  BitRender_ProjectUnits(CVector{10, 0, 60}, &p);
  EXPECT_EQ(p.vz, 160);

  // The index wraps: a depth below the bias lands far back.
  EXPECT_EQ(BitRender_Index(400), 100);
  // The bias is taken off before the division by four: (400 - 100) >> 2 = 75.
  EXPECT_EQ(BitRender_Index(400, 100), 75);
  EXPECT_EQ(BitRender_Index(40, 100), ((40 - 100) >> 2) & 0xFFF);
  // -60 >> 2 is -15, and masking with 0xFFF turns that into 4096 - 15 = 4081.
  EXPECT_EQ(BitRender_Index(40, 100), 4081);
  EXPECT_FLOAT_EQ(BitRender_Depth(0), 16.0f);
  // Index 100 stands for depth 400, hence 16 / 400. Index 0 yields 16 and not a division by zero.
  EXPECT_FLOAT_EQ(BitRender_Depth(100), 16.0f / 400.0f);
  pDoubleBuffer->CurrentViewOT = mainTable;
  // The table switch reaches BitView only through another Bit_DrawAll; from then on the depth no
  // longer depends on the index.
  Bit_DrawAll();
  EXPECT_TRUE(BitView.mainTable);
  EXPECT_FLOAT_EQ(BitRender_Depth(100), PRIM_DEPTH_NONE);
}

TEST_F(BitCore, RecordsAreTakenGivenBackAndLinkedIntoTheCurrentTable) {
  Bit_DrawAll();
  auto* a = BitRender_Take<SPrimTile>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Used(), 20);
  // Giving back the latest record rewinds the area, so the 20 bytes are free for the next take.
  BitRender_GiveBack(a);
  EXPECT_EQ(Used(), 0);
  a = BitRender_Take<SPrimTile>();
  auto* b = BitRender_Take<SPrimTile>();
  BitRender_Link(a, 50);
  BitRender_Link(b, 50);
  // Linking puts a record in front of those already at the index, so the later b comes first.
  EXPECT_EQ(At(table, 50), (std::vector<SPrimHeader*>{&b->hdr, &a->hdr}));
  EXPECT_FLOAT_EQ(a->depth, 16.0f / 200.0f);
  // An exhausted area gives nothing.
  pNextPrim = GPolyBufferEnd + 1;
  EXPECT_EQ(BitRender_Take<SPrimTile>(), nullptr);
  EXPECT_FALSE(BitRender_Room(4));
  ResetArea();
  EXPECT_TRUE(BitRender_Room(AREA));
  // The limit is exact: a request for the whole area fits and one byte more does not.
  EXPECT_FALSE(BitRender_Room(AREA + 1));
}

}  // namespace
