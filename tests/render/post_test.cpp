// The post pass over the first view table of the current display buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "render/dbuffer.h"
#include "render/ordertable.h"
#include "render/post.h"
#include "render/services.h"
#include "tests/support/testsupport.h"

namespace {

// The walk takes a plain function with no context argument, so the visited records are gathered in
// a global that is cleared before each new walk.
std::vector<SPrimHeader*> Seen;
void Note(SPrimHeader* h) { Seen.push_back(h); }

class Post : public testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    GNumPlayers = 1;
    Db_Init(0, 0, 1);
    Db_BeginGameFrame();
    // The post state is a global, so a tint or fade left running by one test would carry over into
    // the next.
    PostState = SPostState{};
    Seen.clear();
  }
  void TearDown() override {
    // The buffers are released while the pool still exists.
    Db_FreeBuffers();
    Mem_DestroyPool();
  }
  // Builds a flat triangle and links it at the given view table entry. The memset has to come
  // before Prim_Link, which writes the next link inside the header. The tests keep the pointer to
  // read the colours that the post pass changes in place.
  SPrimFlatTri* Tri(int entry, uint8_t r, uint8_t g, uint8_t b) {
    auto* t = Prim_Alloc<SPrimFlatTri>();
    memset(t, 0, sizeof *t);
    t->hdr.code = PRIM_FLAT_TRI;
    t->hdr.r = r;
    t->hdr.g = g;
    t->hdr.b = b;
    Prim_Link(&pDoubleBuffer->ViewOT[entry], t);
    return t;
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
};

}  // namespace

TEST_F(Post, TheWalkVisitsEveryRecordFromTheLastEntryAndStopsAtTheEndMarker) {
  SPrimFlatTri* nearer = Tri(10, 1, 1, 1);
  SPrimFlatTri* farther = Tri(4000, 2, 2, 2);
  Post_WalkViewTable(Note);
  // Entry 4000 is reached before entry 10, because the walk starts at the back of the table.
  EXPECT_EQ(Seen, (std::vector<SPrimHeader*>{&farther->hdr, &nearer->hdr}));
  // A record whose link is the console end marker ends the walk.
  const uint32_t marker = POST_END_MARKER;
  // The raw word is copied in because the link type stores pool offsets made from pointers. It
  // also cuts off the nearer triangle, so only the farther one is seen.
  memcpy(static_cast<void*>(&farther->hdr.next), &marker, 4);
  Seen.clear();
  Post_WalkViewTable(Note);
  EXPECT_EQ(Seen, (std::vector<SPrimHeader*>{&farther->hdr}));
  EXPECT_EQ(Log().find("eh?"), std::string::npos);
  // A link past 16 MB is reported and not followed.
  const uint32_t wild = 0x01000010u;
  // 0x01000010 is 16 bytes past 16 MB.
  memcpy(static_cast<void*>(&farther->hdr.next), &wild, 4);
  Seen.clear();
  Post_WalkViewTable(Note);
  // The farther record is visited before its own link is checked, so it still counts.
  EXPECT_EQ(Seen.size(), 1u);
  EXPECT_NE(Log().find("eh?"), std::string::npos);
}

TEST_F(Post, TheTintPullsTowardsItsTargetAndDecaysOverTwoToTheShiftFrames) {
  SPrimFlatTri* t = Tri(100, 0, 0, 0);
  Post_StartTint(3, 255, 0, 0);
  // The counter starts at 1 << 3 = 8.
  EXPECT_EQ(PostState.tintCounter, 8);
  std::vector<int> reds;
  for (int frame = 0; frame < 9; frame++) {
    t->hdr.r = t->hdr.g = t->hdr.b = 0;  // each frame builds its records afresh
    Post_UpdateTint();
    reds.push_back(t->hdr.r);
    EXPECT_EQ(t->hdr.g, 0);
    EXPECT_EQ(t->hdr.code, PRIM_FLAT_TRI);
  }
  // Each value is 255 x counter >> 3 for a black record: 255 x 8 >> 3 = 255, then 255 x 7 >> 3 =
  // 223. In the ninth frame the counter is 0 and nothing is added.
  EXPECT_EQ(reds, (std::vector<int>{255, 223, 191, 159, 127, 95, 63, 31, 0}));
  EXPECT_EQ(PostState.tintCounter, 0);
  // Towards a darker target the step shifts arithmetically: 51 + (-51 >> 1) = 25.
  Post_StartTint(1, 0, 0, 0);
  // Half strength: the counter is 1 of the 2 that a shift of 1 starts with. The shift rounds -25.5
  // down to -26, where a division would give -25 and a red of 26.
  PostState.tintCounter = 1;
  t->hdr.r = 51;
  Post_UpdateTint();
  EXPECT_EQ(t->hdr.r, 25);
}

TEST_F(Post, TheFadeScalesColoursByItsLevelDownToBlackAndEnds) {
  SPrimFlatTri* t = Tri(100, 255, 128, 7);
  // 0 means that this call began the fade, 1 that one was already running.
  EXPECT_EQ(Post_StartFadeOut(), 0);
  PostState.fadeLevel = 64;
  EXPECT_EQ(Post_StartFadeOut(), 1);  // running: nothing changes
  EXPECT_EQ(PostState.fadeLevel, 64);
  PostState.fadeLevel = 128;
  // Colours are scaled by the level before the step, and the lowered level is returned. At 128 the
  // scale is 128 >> 7 = 1, so red and green keep their values.
  EXPECT_EQ(Post_UpdateFadeOut(), 120);
  EXPECT_EQ(t->hdr.r, 255);
  EXPECT_EQ(t->hdr.g, 128);
  // Scaling happens in place, so red is restored before each step to keep the factors from
  // multiplying up.
  t->hdr.r = 255;
  EXPECT_EQ(Post_UpdateFadeOut(), 112);
  // 30600 >> 7 = 239.
  EXPECT_EQ(t->hdr.r, (255 * 120) >> 7);
  PostState.fadeLevel = 8;
  t->hdr.r = 255;
  EXPECT_EQ(Post_UpdateFadeOut(), 0);
  EXPECT_EQ(t->hdr.r, (255 * 8) >> 7);
  // Level 0 has been returned but not yet drawn, so the fade stays on for one more call that
  // paints black.
  EXPECT_EQ(PostState.fading, 1);
  t->hdr.r = 255;
  EXPECT_EQ(Post_UpdateFadeOut(), 0);  // below 8: black, and the fade ends
  EXPECT_EQ(t->hdr.r, 0);
  EXPECT_EQ(PostState.fading, 0);
  t->hdr.r = 255;
  EXPECT_EQ(Post_UpdateFadeOut(), 0);
  // Once the fade has ended, the colours are left alone.
  EXPECT_EQ(t->hdr.r, 255);
}
