// The replay stream: the bit coding, the frame record written and read back, the block's
// header, the checks on a block that comes from outside and the recorded events.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Pc/geom.h"
#include "Pc/timer.h"
#include "skater/replay.h"
#include "skater/video.h"
#include "tests/skater/skater_fixture.h"
#include "tools/replaywriter.h"

namespace {

using skatertest::U;

// A record over a plain buffer, for the bit coding alone.
struct BufferStream {
  // The buffer holds the block's leading VIDEO_STREAM_OFFSET bytes plus the given number of 32-bit
  // words, so a test chooses exactly where the stream ends. The record keeps raw pointers into the
  // vector, so a BufferStream must not be copied and its vector must not be resized.
  explicit BufferStream(size_t words) : data(words * 4 + VIDEO_STREAM_OFFSET, 0) {
    v.pBlockStart = data.data();
    v.pStreamStart = data.data() + VIDEO_STREAM_OFFSET;
    v.pStreamEnd = data.data() + data.size();
  }
  void Write() { Video_RewindForWriting(&v); }
  void Read() { Video_RewindForReading(&v); }
  // While writing, bitCount is the number of bits still free in the current 32-bit word. With the
  // cursor 8 bytes in and bitCount at 27, the result is 64 + 5 = 69 bits.
  size_t BitsWritten() const { return size_t(v.pCursor - v.pStreamStart) * 8 + size_t(32 - v.bitCount); }
  std::vector<uint8_t> data;
  VInfo v{};
};

// Random widths from 1 to 32 make values start at varying bit positions and straddle words. The
// fixed seed gives the same sequence on every run. Widths average about 16 bits, so 300 values
// need roughly 155 of the 200 words.
TEST(ReplayBits, ValuesOfEveryWidthComeBackAcrossWordBoundaries) {
  BufferStream b(200);
  b.Write();
  std::mt19937 rng(7);
  std::vector<std::pair<uint32_t, int>> values;
  for (int i = 0; i < 300; i++) {
    const int n = 1 + int(rng() % 32);
    // The full width has its own case because shifting a 32-bit value by 32 is undefined in C++.
    const uint32_t value = rng() & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1);
    values.push_back({value, n});
    // Bits above the width are not written.
    Video_WriteBits(&b.v, value | (n < 32 ? 0xFFFFFFFFu << n : 0), n);
  }
  Video_WriteBits(&b.v, 0x5, 0);  // nothing
  // The last word is usually only partly filled, so it has to be flushed before the buffer is read
  // back.
  Video_FlushBits(&b.v);
  b.Read();
  for (size_t i = 0; i < values.size(); i++)
    ASSERT_EQ(Video_ReadBits(&b.v, values[i].second), values[i].first) << i;
  EXPECT_EQ(b.v.overrun, 0);
}

// The four fields take 3 + 3 + 12 + 20 = 38 bits, so the last one begins at bit 18 and crosses
// into the second word. Its sign must survive that split.
TEST(ReplayBits, SignedValuesAndWidths) {
  BufferStream b(4);
  b.Write();
  Video_WriteBits(&b.v, uint32_t(-3), 3);
  Video_WriteBits(&b.v, 3, 3);
  Video_WriteBits(&b.v, uint32_t(-2048), 12);
  Video_WriteBits(&b.v, uint32_t(-1), 20);
  Video_FlushBits(&b.v);
  b.Read();
  EXPECT_EQ(Video_ReadSignedBits(&b.v, 3), -3);
  EXPECT_EQ(Video_ReadSignedBits(&b.v, 3), 3);
  EXPECT_EQ(Video_ReadSignedBits(&b.v, 12), -2048);
  EXPECT_EQ(Video_ReadSignedBits(&b.v, 20), -1);

  // A signed field of w bits holds -2^(w-1) to 2^(w-1) - 1, so -4 fits in 3 bits while -5 and 7
  // need 4. The smallest answer is 2, even for 0. The pairs sit on both sides of the limits where
  // the width grows.
  const std::pair<int32_t, int> needed[] = {{0, 2},  {1, 2},   {-2, 2},  {2, 3},      {-3, 3},      {-4, 3},
                                            {-5, 4}, {7, 4},   {8, 5},   {-2048, 12}, {2047, 12},   {2048, 13},
                                            {524287, 20}, {-524288, 20}, {524288, 21}};
  for (auto [v, w] : needed) EXPECT_EQ(BitsNeeded(v), w) << v;
}

// Five words are written into room for two. The first two must stay intact, the cursor must rest
// on the end, and overrun must be set instead of memory beyond the buffer being touched.
TEST(ReplayBits, ReadsAndWritesStopAtTheStreamEnd) {
  BufferStream b(2);
  b.Write();
  for (int i = 0; i < 5; i++) Video_WriteBits(&b.v, 0xFFFFFFFFu, 32);
  EXPECT_EQ(b.v.pCursor, b.v.pStreamEnd);
  EXPECT_EQ(b.v.overrun, 1);
  b.Read();
  EXPECT_EQ(Video_ReadBits(&b.v, 32), 0xFFFFFFFFu);
  EXPECT_EQ(Video_ReadBits(&b.v, 32), 0xFFFFFFFFu);
  EXPECT_EQ(Video_ReadBits(&b.v, 32), 0u);  // nothing beyond the end
  EXPECT_EQ(b.v.overrun, 1);
  EXPECT_EQ(b.v.pCursor, b.v.pStreamEnd);
}

// Builds an orientation from three angles as playback does.
SMatrix FromAngles(int x, int y, int z) {
  SMatrix m{};
  GeomFloat_AnglesToMatrixYXZAlt(CShortVector{int16_t(x), int16_t(y), int16_t(z)}, &m);
  // The sign of the whole middle column is flipped. A later test compares this matrix byte for
  // byte with the one playback leaves in the skater, so both must apply the same flip.
  for (int r = 0; r < 3; r++) m.m[r][1] = int16_t(-m.m[r][1]);
  return m;
}

// Angles have 4096 units to a turn, and the result is the shorter way round. For 2 and 4095 the
// masked difference is 3; swapped, it is 4093, which becomes 4096 - 4093 = 3. Negative angles work
// too, because the mask wraps them.
int AngleError(int a, int b) {
  const int d = (a - b) & 4095;
  return d > 2048 ? 4096 - d : d;
}

// Each x angle lies within a quarter turn of zero (3800 is -296). An orientation can be described
// by two sets of angles, so with a larger x the recovered set could differ from the one given. The
// tolerance of 2 units absorbs the rounding of the 16-bit matrix entries.
TEST(ReplayBits, EulerAnglesOfAnOrientationAreTheOnesItWasBuiltFrom) {
  const int cases[][3] = {{0, 0, 0}, {0, 1024, 0}, {300, 0, 0}, {0, 0, 500}, {200, 3000, 100}, {3800, 1500, 3900}};
  for (const auto& c : cases) {
    int16_t e[3];
    Video_MatrixToEuler(FromAngles(c[0], c[1], c[2]), e);
    for (int i = 0; i < 3; i++) EXPECT_LE(AngleError(e[i], c[i]), 2) << c[0] << " " << c[1] << " " << c[2] << " axis " << i;
  }
}

class ReplayTest : public skatertest::SkaterTest {
 protected:
  // The clock and game state are set to known values before the streams are allocated and the
  // skater is made. TearDown undoes this in reverse, freeing the streams before the base fixture
  // is torn down.
  void SetUp() override {
    SkaterTest::SetUp();
    GameVblanks = 1000;
    GState = 0;
    Video_AllocStreams();
    s = Make(0);
    skatertest::Place(s, U(100, -20, 300));
  }
  void TearDown() override {
    Video_FreeStreams();
    SkaterTest::TearDown();
  }
  // The tests take this before and after recording a frame, and the difference is that frame's
  // cost in bits.
  size_t BitsWritten(const VInfo& v) const {
    return size_t(v.pCursor - v.pStreamStart) * 8 + size_t(32 - v.bitCount);
  }
  // Frame i of a run: moving, turning, changing state, animation, stance and spin.
  void Pose(int i) {
    // Positions have 12 fraction bits. The 5000 units added at frame 40 alone make x move by 5003
    // and then by -4997, so both a large step out and a large step back are coded among steps of
    // 3.
    s->mPos[0] = (100 + 3 * i + (i == 40 ? 5000 : 0)) << 12;
    s->mPos[1] = (-20 - (i % 7) * (i % 3)) * 4096 + 1234;  // fractions are not kept
    s->mPos[2] = (300 - i * i / 4) << 12;
    // The x angle passes a quarter turn from frame 28 on (28 * 37 = 1036), so the angles recovered
    // from the matrix need not be the ones passed in here.
    s->mOrientation = FromAngles((i * 37) & 4095, (i * 101) & 4095, (i % 5) * 9);
    s->mPhysicsState = (i / 10) % 9;
    s->mAnim = uint16_t((i / 6) * 13 % 200);
    s->mFrame = int16_t(i % 12 == 0 ? 200 : (i % 30));
    if (i & 4) s->mDrawMode |= SKATER_FLAG_STANCE;
    else s->mDrawMode &= uint8_t(~SKATER_FLAG_STANCE);
    // Spin is on for every second group of eight frames. The angle grows with the square of the
    // frame's place in the group, from 0 to 49 * 30 = 1470, so a group's first frame has a spin
    // with an angle of zero.
    s->mScriptSpinTurns = (i / 8) % 2;
    s->mScriptSpinAngle = s->mScriptSpinTurns ? (i % 8) * (i % 8) * 30 : 0;
  }
  CRuvak* s = nullptr;
};

// The values are zeroed after Video_Start, and even the first frame must cost 28 bits. A new
// stream is therefore coded against zeros and not against where the skater stood when recording
// began.
TEST_F(ReplayTest, AStandingSkaterTakesTwentyEightBitsAFrame) {
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  Pose(0);
  s->mPos[0] = s->mPos[1] = s->mPos[2] = 0;
  s->mOrientation = FromAngles(0, 0, 0);
  s->mPhysicsState = 0;
  s->mAnim = 0;
  s->mFrame = 0;
  s->mDrawMode = 0;
  s->mScriptSpinTurns = 0;
  const VInfo& v = GVInfo[0];
  for (int i = 0; i < 3; i++) {
    const size_t before = BitsWritten(v);
    GameVblanks += 2;
    Video_RecordFrame(s);
    EXPECT_EQ(BitsWritten(v) - before, 28u) << i;
  }
  EXPECT_EQ(v.frameCount, 3);
}

// Records 80 varied poses in mode 1, plays them in mode 2 and compares each frame with what was
// noted while recording. Most fields change at different intervals, so a field read at the wrong
// width or in the wrong order throws off the ones after it.
TEST_F(ReplayTest, PlayingTheRecordedStreamGivesBackEveryFrame) {
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  struct Expect {
    int32_t pos[3];
    int16_t euler[3];
    int state, anim, frame, stance, spin;
  };
  std::vector<Expect> frames;
  const int kFrames = 80;
  for (int i = 0; i < kFrames; i++) {
    Pose(i);
    GameVblanks += 2;
    Video_RecordFrame(s);
    Expect e{};
    // The shift rounds down to whole units: -20 * 4096 + 1234 gives -20, so the added fraction
    // does not change the expected position.
    for (int k = 0; k < 3; k++) e.pos[k] = s->mPos[k] >> 12;
    // The expected angles come from the recorder's own record, because the angles Pose used may be
    // another description of the same orientation.
    memcpy(e.euler, GVInfo[0].euler, sizeof e.euler);
    e.state = s->mPhysicsState;
    e.anim = s->mAnim;
    e.frame = s->mFrame;
    e.stance = s->IsStance();
    e.spin = s->mScriptSpinAngle;
    frames.push_back(e);
  }
  Video_Stop(s);
  EXPECT_EQ(GVInfo[0].frameCount, kFrames);
  EXPECT_EQ(GVInfo[0].VMode, 0);

  Video_Start(s, 2, 1, 0x7FFFFFFF);
  EXPECT_EQ(GVInfo[0].framesToPlay, kFrames);
  const int32_t clock = GVInfo[0].playClock;
  for (int i = 0; i < kFrames; i++) {
    const CVector before{s->mPos[0], s->mPos[1], s->mPos[2]};
    Video_PlayFrame(s, 1);
    const Expect& e = frames[size_t(i)];
    for (int k = 0; k < 3; k++) ASSERT_EQ(s->mPos[k], e.pos[k] << 12) << i;
    // Velocity is the distance moved in this frame. On the first frame that is the jump from the
    // last recorded pose back to the start, 100 - 337 = -237 units in x.
    ASSERT_EQ(s->mVelocity.x, s->mPos[0] - before.x) << i;
    for (int k = 0; k < 3; k++) ASSERT_EQ(GVInfo[0].euler[k], e.euler[k]) << i;
    ASSERT_EQ(s->mPhysicsState, e.state) << i;
    ASSERT_EQ(s->mAnim, e.anim) << i;
    ASSERT_EQ(s->mFrame, e.frame) << i;
    ASSERT_EQ(int(s->IsStance()), e.stance) << i;
    ASSERT_EQ(s->mScriptSpinAngle, e.spin) << i;
    // Any recorded spin plays back as 1000 turns, whatever the number was. The test on i covers
    // the first frame of each spin, where the angle alone is still 0.
    ASSERT_EQ(s->mScriptSpinTurns, e.spin || (i / 8) % 2 ? 1000 : 0) << i;
  }
  // Steady frames two ticks apart replay at the same pace.
  EXPECT_EQ(GVInfo[0].playClock - clock, 2 * kFrames);
  EXPECT_EQ(GVInfo[0].overrun, 0);
  // The orientation is rebuilt from the angles.
  const SMatrix last = FromAngles(frames.back().euler[0], frames.back().euler[1], frames.back().euler[2]);
  EXPECT_EQ(memcmp(s->mOrientation.m, last.m, sizeof last.m), 0);
  EXPECT_EQ(s->mForward.z, last.m[2][2]);

  // The animation scan reads the same frames without a skater.
  VInfo copy = GVInfo[0];
  Video_RewindForReading(&copy);
  std::vector<int> anims;
  for (int i = 0; i < kFrames; i++)
    if (int a = Video_ScanFrame(&copy); a >= 0) anims.push_back(a);
  std::vector<int> changes;
  // The scan returns an animation only for a frame that changes it, and a negative value
  // otherwise. Counting starts from 0, so the first six frames, which use animation 0, report
  // nothing; the list is 13, 26 and so on up to 169.
  int prev = 0;
  for (const Expect& e : frames) {
    if (e.anim != prev) changes.push_back(e.anim);
    prev = e.anim;
  }
  EXPECT_EQ(anims, changes);
}

// A frame stores a step of at most 5 ticks. After the gap of 12, the carry goes from 7 to 7 + 2 -
// 5 = 4 and then to 4 + 4 - 5 = 3, so the last three frames all play as 5 and 3 ticks are still
// unstored at the end.
TEST_F(ReplayTest, TimeStepsOfTwoToFiveTicksAndLongerGapsCarried) {
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  const int gaps[] = {2, 3, 5, 12, 2, 4};
  for (int g : gaps) {
    GameVblanks += g;
    Video_RecordFrame(s);
  }
  Video_Stop(s);
  Video_Start(s, 2, 1, 0x7FFFFFFF);
  std::vector<int> steps;
  for (size_t i = 0; i < std::size(gaps); i++) {
    const int32_t before = GVInfo[0].playClock;
    Video_PlayFrame(s, 1);
    steps.push_back(GVInfo[0].playClock - before);
  }
  // 12 ticks are stored as 5 and the rest carried: 5 + 2 (the 7 left, then a step of 2).
  EXPECT_EQ(steps, (std::vector<int>{2, 3, 5, 5, 5, 5}));
  // Skipping sets the playback clock to the game time.
  Video_PlayFrame(s, -1);
  EXPECT_EQ(GVInfo[0].playClock, GameVblanks.load());
}

TEST_F(ReplayTest, AFullBlockStopsTheRecording) {
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  int frames = 0;
  std::mt19937 rng(3);
  // Two positions can be up to 399999 units apart, which takes 20 signed bits. The limit on frames
  // ends the loop if recording never stops by itself.
  while (GVInfo[0].VMode == 1 && frames < 100000) {
    // Big random moves and turns: the widest classes.
    for (int k = 0; k < 3; k++) s->mPos[k] = int32_t(rng() % 400000 - 200000) << 12;
    s->mOrientation = FromAngles(int(rng() & 4095), int(rng() & 4095), int(rng() & 4095));
    s->mAnim = uint16_t(rng() % 256);
    s->mFrame = int16_t(rng() % 256);
    s->mPhysicsState = int(rng() % 9);
    GameVblanks += 2;
    Video_RecordFrame(s);
    frames++;
  }
  EXPECT_EQ(GVInfo[0].VMode, 0);
  EXPECT_EQ(GVInfo[0].overrun, 0);
  EXPECT_LE(GVInfo[0].pCursor, GVInfo[0].pStreamEnd);
  // The call that finds the block full ends the recording without adding a frame, so the count is
  // one less than the number of calls.
  EXPECT_EQ(GVInfo[0].frameCount, frames - 1);
  // Recording may stop a little early, but with no more than 24 bytes left unused.
  EXPECT_GE(GVInfo[0].pCursor + 24, GVInfo[0].pStreamEnd);
}

TEST_F(ReplayTest, EventsAreRecordedOnceAndReplayed) {
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  // Standing still from the third frame on: 28 bits a frame.
  Video_RecordFrame(s);
  Video_RecordFrame(s);
  const size_t plain = BitsWritten(GVInfo[0]);
  Video_RecordSplat(s, 2);
  Video_QueueSoundStart(300);
  Video_RecordFrame(s);  // + the sound command and id (10) and the splat and claim bits (4)
  EXPECT_EQ(BitsWritten(GVInfo[0]) - plain, 28u + 10 + 4);
  const size_t second = BitsWritten(GVInfo[0]);
  Video_RecordTrickOb(2, 7);  // the other player's claim: this stream marks the frame only
  Video_RecordFrame(s);
  // The splat frame cost 4 bits for its events and this one costs 2: either event brings both
  // marks, and a splat adds its 2-bit part. The splat is not counted again, so the frame that
  // stored it also used it up.
  EXPECT_EQ(BitsWritten(GVInfo[0]) - second, 28u + 2);
  // Out-of-range event values are reported.
  Video_RecordTrickOb(3, 0);
  EXPECT_NE(Log().find("wrong skater no"), std::string::npos);
  const size_t third = BitsWritten(GVInfo[0]);
  // Command 2 is refused when pushed, so it must add no bits to the next frame.
  Video_PushSound(2, 5);
  Video_RecordSplat(s, 6);
  Video_RecordFrame(s);  // no sound; the splat's part is cut to its 2 bits
  EXPECT_EQ(BitsWritten(GVInfo[0]) - third, 28u + 4);
  for (const char* text : {"bad cached sound cmd", "BodyPart > 2 bits", "Splat1 too large"})
    EXPECT_NE(Log().find(text), std::string::npos) << text;
  // The splat is replayed, the bits before it leave the skater alone.
  Video_Stop(s);
  Video_Start(s, 2, 1, 0x7FFFFFFF);
  // Cleared here so that a pending splat seen later can only have come from the stream.
  s->mSplatPending = 0;
  Video_PlayFrame(s, 1);
  Video_PlayFrame(s, 1);
  EXPECT_EQ(s->mSplatPending, 0);
  GVideoFastForward = 1;  // no sound while skipping
  Video_PlayFrame(s, -1);
  GVideoFastForward = 0;
  EXPECT_EQ(s->mSplatPending, 1);
  EXPECT_EQ(s->mSplatKind, 2);
  EXPECT_EQ(s->mSplatCount, 100);
  Video_PlayFrame(s, 1);
  // The third frame already left 2 here, so it is reset to show that the fifth frame writes the
  // value itself.
  s->mSplatKind = 0;
  Video_PlayFrame(s, 1);
  EXPECT_EQ(s->mSplatKind, 2);  // 6 cut to its 2 bits
  EXPECT_EQ(GVInfo[0].overrun, 0);
}

TEST_F(ReplayTest, BoardPartsFollowTheAnimation) {
  s->mPartIndex[0] = 16;
  s->mPartIndex[1] = 17;
  s->mPartIndex[2] = 18;
  // Bits 16 to 18, matching the three part indices set above.
  const uint32_t board = 7u << 16;
  // Some animations show the board on every frame tried, while others switch at a frame: 137 shows
  // it from 22 on, 204 up to 37 and 207 up to 25. Neighbouring frames are listed so that a limit
  // off by one is caught.
  const struct {
    int anim, frame;
    bool shown;
  } cases[] = {{44, 0, true}, {203, 9, true}, {137, 21, false}, {137, 22, true},
               {204, 37, true}, {204, 38, false}, {207, 25, true}, {207, 26, false}, {10, 0, false}};
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  for (const auto& c : cases) {
    s->mAnim = uint16_t(c.anim);
    s->mFrame = int16_t(c.frame);
    Video_RecordFrame(s);
  }
  Video_Stop(s);
  Video_Start(s, 2, 1, 0x7FFFFFFF);
  for (const auto& c : cases) {
    Video_PlayFrame(s, 1);
    // The test sets only the animation and frame, so playback must work out the mask from those.
    // Shown means that all three bits are set.
    EXPECT_EQ((s->mPartMask & board) == board, c.shown) << c.anim << " " << c.frame;
  }
}

TEST_F(ReplayTest, HeaderHoldsTheRunAndThePlayersSkaters) {
  GLevel = 0;
  GGameType = 2;
  GLevelWords[0] = 0x1234;
  GLevelWords[1] = 0x89AB;
  s->mSkaterId = 3;
  GVInfo[0].frameCount = 77;
  GVInfo[0].highlights[1] = SHighlight{10, 40, 500};
  SVideoHeader h{};
  Video_WriteHeader(&h, 0);
  EXPECT_EQ(h.frameCount, 77);
  EXPECT_EQ(h.highlights[1].end, 40);
  EXPECT_EQ(h.highlights[1].score, 500);
  EXPECT_EQ(h.numSkaters, 1);
  EXPECT_EQ(h.skater[0], 3);
  EXPECT_EQ(h.skater[1], 0);  // no second skater
  EXPECT_EQ(h.level, 0);
  EXPECT_EQ(h.gameType, 2);
  EXPECT_EQ(h.goalsDone, 7);
  EXPECT_EQ(h.levelWords[0], 0x1234u);
  EXPECT_EQ(h.levelWords[1], 0x89ABu);
  const std::string log = Log();
  EXPECT_NE(log.find("Storing money mask in header 1234,89ab"), std::string::npos);
  // Recording writes it into the block's header area.
  Video_Start(s, 1, 1, 0x7FFFFFFF);
  // The header is copied out of the byte buffer, which avoids reading it through a pointer that
  // may not be aligned for the struct.
  SVideoHeader stored;
  memcpy(&stored, GVInfo[0].pBlockStart + VIDEO_HEADER_OFFSET, sizeof stored);
  EXPECT_EQ(stored.skater[0], 3);
  EXPECT_EQ(stored.numSkaters, 1);
  // Only players 0 and 1 exist, so index 2 must be reported.
  Video_WriteHeader(&h, 2);
  EXPECT_NE(Log().find("bad skaternum"), std::string::npos);
}

class ReplayBlockTest : public ReplayTest {
 protected:
  // Builds a full-size block with the header at its first byte and zeros everywhere else.
  std::vector<uint8_t> Block(const SVideoHeader& h) {
    std::vector<uint8_t> b(REPLAY_BUFFER_SIZE, 0);
    memcpy(b.data(), &h, sizeof h);
    return b;
  }
};

TEST_F(ReplayBlockTest, ABlockFromOutsideIsCheckedBeforeItIsPlayed) {
  SVideoHeader good{};
  good.numSkaters = 1;
  good.frameCount = 100;
  good.highlights[0] = SHighlight{5, 90, 1000};
  std::vector<uint8_t> b = Block(good);
  EXPECT_TRUE(Video_CheckBlock(b.data(), b.size(), true));
  // Each case spoils one field of a good header, so a refusal can be traced to that field. The
  // lambdas capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* what;
    void (*spoil)(SVideoHeader&);
    const char* logged;
  } cases[] = {
      {"negative frame count", [](SVideoHeader& h) { h.frameCount = -1; }, "frames do not fit"},
      {"more frames than the stream holds", [](SVideoHeader& h) { h.frameCount = VIDEO_MAX_SAVED_FRAMES + 1; },
       "frames do not fit"},
      {"no skaters", [](SVideoHeader& h) { h.numSkaters = 0; }, "0 skaters"},
      {"three skaters", [](SVideoHeader& h) { h.numSkaters = 3; }, "3 skaters"},
      {"highlight ending before it starts", [](SVideoHeader& h) { h.highlights[2] = SHighlight{50, 40, 1}; },
       "highlight 2"},
      {"highlight past the last frame", [](SVideoHeader& h) { h.highlights[4] = SHighlight{0, 3600, 1}; },
       "highlight 4"},
      {"negative highlight start", [](SVideoHeader& h) { h.highlights[0] = SHighlight{-1, 10, 1}; },
       "highlight 0"},
  };
  for (const Case& c : cases) {
    SVideoHeader h = good;
    c.spoil(h);
    std::vector<uint8_t> bad = Block(h);
    EXPECT_FALSE(Video_CheckBlock(bad.data(), bad.size(), true)) << c.what;
    EXPECT_FALSE(Video_AttachLoadedBlock(0, bad.data(), bad.size())) << c.what;
    EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what;
  }
  // An empty highlight slot is not checked; a short block is refused.
  SVideoHeader h = good;
  // The score of 0 is what marks the slot as empty, so its impossible frame numbers are ignored.
  h.highlights[3] = SHighlight{-5, -9, 0};
  std::vector<uint8_t> ok = Block(h);
  EXPECT_TRUE(Video_CheckBlock(ok.data(), ok.size(), true));
  EXPECT_FALSE(Video_CheckBlock(ok.data(), ok.size() - 1, true));
  EXPECT_NE(Log().find("Replay block of 24063 bytes refused"), std::string::npos);
  // Player 2's block carries no skater count of its own.
  h.numSkaters = 0;
  std::vector<uint8_t> second = Block(h);
  // The last argument says whether the skater count is checked; with false, a count of 0 passes.
  EXPECT_TRUE(Video_CheckBlock(second.data(), second.size(), false));
}

// The block comes from the separate writer in tools, not from the recorder, so an error shared by
// recording and playback would still show up here.
TEST_F(ReplayBlockTest, ASavedBlockIsPlayedAsWritten) {
  replayw::Block b;
  b.highlights[0] = {3, 9, 700};
  for (int i = 0; i < 12; i++) {
    replayw::Frame f;
    // The 90000 units added at frame 6 force one very wide step in z and another back on the next
    // frame.
    f.pos = {-500 + 7 * i * i, 20 - i, 1000 + (i == 6 ? 90000 : 0)};
    // The x angle passes the end of the turn at frame 4, where 4120 wraps to 24, so the change in
    // angle is tested across the wrap.
    f.angles = {int16_t((4000 + 30 * i) & 4095), int16_t(i * 300), 5};
    f.state = i / 3;
    f.anim = i < 6 ? 14 : 140;
    f.frame = i < 6 ? i : 250 - i;
    f.stance = i % 2;
    f.spin = i >= 4;
    f.spinAngle = f.spin ? (i - 4) * (i - 4) * 100 : 0;
    f.step = 2 + i % 4;
    if (i == 7) f.splat = 3;
    b.frames.push_back(f);
  }
  std::vector<uint8_t> bytes = b.Build();
  ASSERT_TRUE(Video_AttachLoadedBlock(0, bytes.data(), bytes.size()));
  EXPECT_EQ(GVInfo[0].frameCount, 12);
  EXPECT_EQ(GVInfo[0].highlights[0].score, 700);
  // The record points straight into the caller's buffer and makes no copy, so the buffer must
  // outlive the playback.
  EXPECT_EQ(GVInfo[0].pStreamEnd, bytes.data() + REPLAY_BUFFER_SIZE);
  Video_Start(s, 2, 1, 0x7FFFFFFF);
  for (const replayw::Frame& f : b.frames) {
    const int32_t clock = GVInfo[0].playClock;
    s->mSplatPending = 0;
    Video_PlayFrame(s, 1);
    for (int k = 0; k < 3; k++) ASSERT_EQ(s->mPos[k], f.pos[size_t(k)] * 4096);
    for (int k = 0; k < 3; k++) ASSERT_EQ(GVInfo[0].euler[k], f.angles[size_t(k)]);
    ASSERT_EQ(s->mPhysicsState, f.state);
    ASSERT_EQ(s->mAnim, f.anim);
    ASSERT_EQ(s->mFrame, f.frame);
    ASSERT_EQ(s->IsStance(), f.stance);
    ASSERT_EQ(s->mScriptSpinAngle, f.spinAngle);
    ASSERT_EQ(GVInfo[0].playClock - clock, f.step);
    ASSERT_EQ(s->mSplatPending, f.splat >= 0 ? 1 : 0);
  }
  EXPECT_EQ(GVInfo[0].overrun, 0);
  // The record still points into the local vector, which is gone by the time TearDown frees the
  // streams, so it is emptied first.
  GVInfo[0] = VInfo{};
}

// The block check accepts this header whatever the stream contains, so playback itself has to keep
// within bounds. Every frame the header promises is played, most of them after the data has run
// out.
TEST_F(ReplayBlockTest, PlayingAGarbageStreamStaysInsideItsBlock) {
  SVideoHeader h{};
  h.numSkaters = 1;
  h.frameCount = VIDEO_MAX_SAVED_FRAMES;
  std::vector<uint8_t> b = Block(h);
  // All ones: every frame takes the widest classes and runs off the end soon.
  memset(b.data() + VIDEO_STREAM_OFFSET, 0xFF, b.size() - VIDEO_STREAM_OFFSET);
  ASSERT_TRUE(Video_AttachLoadedBlock(0, b.data(), b.size()));
  EXPECT_EQ(GVInfo[0].frameCount, VIDEO_MAX_SAVED_FRAMES);
  Video_Start(s, 2, 1, 0x7FFFFFFF);
  for (int i = 0; i < h.frameCount; i++) Video_PlayFrame(s, 1);
  EXPECT_EQ(GVInfo[0].overrun, 1);
  EXPECT_EQ(GVInfo[0].pCursor, b.data() + REPLAY_BUFFER_SIZE);
  // A state field of all ones reads as 15, which is above the last valid state and must not reach
  // the skater.
  EXPECT_LE(s->mPhysicsState, int(PHYS_HANDPLANT));
  EXPECT_NE(Log().find("past the end of its block"), std::string::npos);
  EXPECT_NE(Log().find("physics state 15 ignored"), std::string::npos);
  GVInfo[0] = VInfo{};
}

TEST_F(ReplayTest, RecordingWithoutABlockIsRefused) {
  GVInfo[0] = VInfo{};
  // The mode is set by hand so that the calls are turned away for lack of a block and not because
  // recording is off. Mode and position must stay as they were, and the scan returns -1.
  GVInfo[0].VMode = 1;
  Video_RecordFrame(s);
  Video_PlayFrame(s, 1);
  EXPECT_EQ(GVInfo[0].VMode, 1);
  EXPECT_EQ(s->mPos[0], 100 << 12);
  EXPECT_EQ(Video_ScanFrame(&GVInfo[0]), -1);
}

}  // namespace
