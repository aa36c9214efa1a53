#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/spool.h"
#include "render/anim.h"
#include "tests/support/psxsupport.h"
#include "tools/animwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Streams = std::vector<std::vector<Bytes>>;

// ---------------------------------------------------------------- one channel stream

struct ChannelCase {
  const char* what;
  Bytes stream;
  int frames;
  std::vector<int16_t> expected;
  size_t consumed;
};

TEST(AnimChannel, DecodesEveryStreamTypeToTheExpectedFrames) {
  const ChannelCase cases[] = {
      {"zero", {0x0F}, 5, {0, 0, 0, 0, 0}, 1},
      {"constant", {0x0E, 0xF9, 0xFF}, 3, {-7, -7, -7}, 3},
      // 10 frames, spacing 4: keys at 0, 4, 8 and the last frame 9, stepped between.
      {"keys m=4", {0x30, 0, 0, 40, 0, 80, 0, 83, 0}, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 83}, 9},
      // The step is truncated: 7 / 4 = 1, so frame 3 is 3 and not near 7.
      {"truncated step", {0x30, 0, 0, 7, 0}, 5, {0, 1, 2, 3, 7}, 5},
      {"truncated negative step", {0x30, 0, 0, 0xF9, 0xFF}, 5, {0, -1, -2, -3, -7}, 5},
      {"keys m=1 wrap", {0x00, 0xFF, 0x7F, 0x00, 0x80}, 2, {32767, -32768}, 5},
      // 4-bit deltas +5, -3 (0101 1101): the last delta ends on the byte boundary.
      {"bits ends on boundary", {0x03, 100, 0, 0x5D}, 3, {100, 105, 102}, 4},
      // One more delta +1 (0001): ends within the next byte.
      {"bits partial byte", {0x03, 100, 0, 0x5D, 0x10}, 4, {100, 105, 102, 103}, 5},
      // 5-bit deltas with spacing 2 over 6 frames: n = 2, d = 1. Deltas +8, -4, +3:
      // 01000 11100 00011 -> 0100 0111 0000 0110 (0x47 0x06).
      {"bits m=2 tail", {0x14, 0, 0, 0x47, 0x06}, 6, {0, 4, 8, 6, 4, 7}, 5},
      // 16-bit wrap of a delta: 32760 + 13.
      {"bits wrap", {0x04, 0xF8, 0x7F, 0x68}, 2, {32760, -32763}, 4},
      // One frame: only the first value, whatever the type.
      {"one frame keys", {0x30, 9, 0}, 1, {9}, 3},
      {"one frame bits", {0x0D, 9, 0}, 1, {9}, 3},
  };
  for (const ChannelCase& c : cases) {
    Bytes s = c.stream;
    s.resize(s.size() + 2, 0xAA);  // look-ahead room that must not change anything
    std::vector<int16_t> out(c.frames * 2, 0x5555);
    const uint8_t* end = Decomp_DecodeChannel(s.data(), s.data() + s.size(), out.data(), 2, c.frames);
    ASSERT_NE(end, nullptr) << c.what;
    EXPECT_EQ(static_cast<size_t>(end - s.data()), c.consumed) << c.what;
    for (int f = 0; f < c.frames; f++) {
      EXPECT_EQ(out[2 * f], c.expected[f]) << c.what << " frame " << f;
      EXPECT_EQ(out[2 * f + 1], 0x5555) << c.what << " wrote between strides";
    }
  }
}

TEST(AnimChannel, WrittenStreamsReproduceTheirKeysExactly) {
  std::vector<int16_t> values;
  for (int f = 0; f < 37; f++) values.push_back(static_cast<int16_t>(f * f * 3 - 400));
  for (int m : {1, 2, 4, 7, 16}) {
    for (int type = 0; type <= 13; type++) {
      if (type > 0 && type < 12) continue;  // the wide ones hold every delta here
      Bytes s = type == 0 ? animw::KeyStream(values, m) : animw::DeltaStream(values, m, type + 1);
      s.push_back(0);
      s.push_back(0);
      std::vector<int16_t> out(values.size());
      const uint8_t* end =
          Decomp_DecodeChannel(s.data(), s.data() + s.size(), out.data(), 1, static_cast<int>(values.size()));
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(static_cast<size_t>(end - s.data()), s.size() - 2) << "m " << m << " type " << type;
      for (int k : animw::KeyFrames(static_cast<int>(values.size()), m))
        EXPECT_EQ(out[k], values[k]) << "m " << m << " type " << type << " key " << k;
    }
  }
}

TEST(AnimChannel, StreamsThatRunPastTheirEndAreRefused) {
  int16_t out[16];
  const Bytes cases[] = {
      {},                        // nothing
      {0x0E, 0x01},              // constant without its second byte
      {0x30, 0, 0, 40},          // keys cut in the second key
      {0x03, 100, 0},            // bit stream without its deltas
      {0x0D, 100, 0, 0xFF},      // 14-bit delta with only 8 bits present
  };
  for (const Bytes& s : cases) {
    EXPECT_EQ(Decomp_DecodeChannel(s.data(), s.data() + s.size(), out, 1, 5), nullptr) << s.size();
  }
  const Bytes ok = {0x0F};
  EXPECT_EQ(Decomp_DecodeChannel(ok.data(), ok.data() + 1, out, 1, 0), nullptr);  // no frames
}

// ---------------------------------------------------------------- packets in a region

class AnimPacket : public qvtest::SpoolTest {
 protected:
  // A file of parts empty models with the chunks given.
  int Load(int parts, std::vector<psxw::Chunk> chunks) {
    psxw::File f;
    for (int i = 0; i < parts; i++) {
      psxw::Model m;
      m.checksum = 100 + i;
      f.models.push_back(m);
    }
    f.chunks = std::move(chunks);
    int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "anim");
    EXPECT_GE(row, 0);
    EXPECT_EQ(Regions[row].state, REGION_USABLE);
    return row;
  }
  // The chunks laid out by hand in a region, past the model file's own checks: what the
  // decoder must refuse by itself.
  int Place(int parts, std::vector<psxw::Chunk> chunks) {
    Bytes image(16, 0);
    std::vector<size_t> at;
    for (const psxw::Chunk& c : chunks) {
      animw::Put32(image, static_cast<uint32_t>(c.tag));
      animw::Put32(image, static_cast<uint32_t>(c.data.size()));
      at.push_back(image.size());
      image.insert(image.end(), c.data.begin(), c.data.end());
      while (image.size() & 3) image.push_back(0);
    }
    int row = qvtest::PlacePsxInRegion(image, "raw");
    EXPECT_GE(row, 0);
    SRegion& r = Regions[row];
    for (size_t i = 0; i < chunks.size(); i++) {
      if (chunks[i].tag == CHUNK_HIER) r.hierarchy = r.image + at[i];
      else r.animTable = r.image + at[i];
    }
    r.modelCount = parts;
    return row;
  }
  SAnimState State(int row, uint16_t anim, int16_t frame) {
    SAnimState s;
    s.region = static_cast<uint8_t>(row);
    s.anim = anim;
    s.frame = frame;
    return s;
  }
  void TearDown() override {
    for (SAnimState* s : owned) Decomp_FreeBuffers(s);
    qvtest::SpoolTest::TearDown();
  }
  std::vector<SAnimState*> owned;
};

Bytes Zero() { return animw::ZeroStream(); }
Bytes Keys(std::vector<int16_t> v) { return animw::KeyStream(v, 1); }

// Three parts in a chain 0 <- 1 <- 2. Animation 0 (two frames): the root sits at (10, 20, 30)
// and turns a quarter about y in frame 1; part 1 is a quarter turn about y at (100, 0, 0) from
// the root; part 2 lies (0, 0, 50) from part 1. Animation 1 (one frame): everything zero but
// the root's offset x of 7.
std::vector<psxw::Chunk> ChainPacket() {
  Streams a0 = {
      {Zero(), Keys({0, 1024}), Zero(), animw::ConstStream(10), animw::ConstStream(20), animw::ConstStream(30)},
      {Zero(), animw::ConstStream(1024), Zero(), animw::ConstStream(100), Zero(), Zero()},
      {Zero(), Zero(), Zero(), Zero(), Zero(), animw::ConstStream(50)},
  };
  Streams a1 = {
      {Zero(), Zero(), Zero(), animw::ConstStream(7), Zero(), Zero()},
      {Zero(), Zero(), Zero(), Zero(), Zero(), Zero()},
      {Zero(), Zero(), Zero(), Zero(), Zero(), Zero()},
  };
  Bytes packet = animw::Packet({animw::CompressedAnimation(2, a0), animw::CompressedAnimation(1, a1)});
  return {{CHUNK_ANIMS2, packet}, {CHUNK_HIER, animw::Hierarchy({0, 0, 1})}};
}

void ExpectTransform(const SShortMatrix& m, std::vector<int> rot, std::vector<int> t, const char* what) {
  for (int i = 0; i < 9; i++) EXPECT_EQ(m.m[i / 3][i % 3], rot[i]) << what << " rotation " << i;
  for (int i = 0; i < 3; i++) EXPECT_EQ(m.t[i], t[i]) << what << " translation " << i;
}

const std::vector<int> kIdentity = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
// A quarter turn's sine is trunc(sin * 4096) at single precision: 4095.
const std::vector<int> kQuarterY = {0, 0, 4095, 0, 4096, 0, -4095, 0, 0};

TEST_F(AnimPacket, CompressedChainComposesOffsetsThroughParentRotations) {
  int row = Load(3, ChainPacket());
  SAnimState s = State(row, 0, 0);
  owned.push_back(&s);
  SShortMatrix* r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(s.root, 0);
  ExpectTransform(r[0], kIdentity, {10, 20, 30}, "f0 root");
  ExpectTransform(r[1], kQuarterY, {110, 20, 30}, "f0 part 1");
  // Part 1's quarter turn carries (0, 0, 50) to (50 x 4095 >> 12, 0, 0) = (49, 0, 0).
  ExpectTransform(r[2], kIdentity, {159, 20, 30}, "f0 part 2");

  s.frame = 1;
  r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  ExpectTransform(r[0], kQuarterY, {10, 20, 30}, "f1 root");
  // Angles are absolute: part 1 keeps its own quarter turn; its offset turns with the root:
  // z = -4095 x 100 >> 12 = -100 (the shift rounds down).
  ExpectTransform(r[1], kQuarterY, {10, 20, -70}, "f1 part 1");
  ExpectTransform(r[2], kIdentity, {59, 20, -70}, "f1 part 2");

  // Another animation is decoded when it starts.
  s.anim = 1;
  s.frame = 0;
  r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  ExpectTransform(r[0], kIdentity, {7, 0, 0}, "a1 root");
  ExpectTransform(r[2], kIdentity, {7, 0, 0}, "a1 part 2");
}

TEST_F(AnimPacket, AnHeldFrameIsNotRebuiltAndAnimationsAbove255AreNotTakenForOthers) {
  // 257 animations: 0 and 256 differ, the rest are unloaded.
  Streams a = {{Zero(), Zero(), Zero(), animw::ConstStream(1), Zero(), Zero()}};
  Streams b = {{Zero(), Zero(), Zero(), animw::ConstStream(2), Zero(), Zero()}};
  std::vector<animw::Animation> anims(257);
  anims[0] = animw::CompressedAnimation(1, a);
  anims[256] = animw::CompressedAnimation(1, b);
  int row = Load(1, {{CHUNK_ANIMS2, animw::Packet(anims)}, {CHUNK_HIER, animw::Hierarchy({0})}});
  SAnimState s = State(row, 256, 0);
  owned.push_back(&s);
  SShortMatrix* r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].t[0], 2);
  r[0].t[1] = 99;  // a held frame returns the rows as they are
  EXPECT_EQ(Decomp_GetAnimTransform(&s)[0].t[1], 99);
  s.anim = 0;
  r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].t[0], 1);
  EXPECT_EQ(r[0].t[1], 0);
}

// Stored transforms: animation 0 without key step (3 frames), animation 1 with key step 4
// over 10 frames (keys 0, 4, 8), animation 2 with key step 4 over 3 frames (key 0 only).
std::vector<psxw::Chunk> StoredPacket(int parts) {
  auto key = [&](int16_t x) {
    std::vector<animw::Transform> k(parts);
    for (int p = 0; p < parts; p++) {
      k[p].t[0] = static_cast<int16_t>(x + p);
      k[p].m[0] = static_cast<int16_t>(4096 - x);
    }
    return k;
  };
  Bytes packet = animw::Packet({animw::StoredAnimation(3, 1, {key(0), key(10), key(20)}),
                                animw::StoredAnimation(10, 4, {key(0), key(400), key(800)}),
                                animw::StoredAnimation(3, 4, {key(50)})});
  return {{CHUNK_ANIMS, packet}};
}

TEST_F(AnimPacket, StoredFramesAreReturnedInPlace) {
  int row = Load(2, StoredPacket(2));
  SAnimState s = State(row, 0, 2);
  SShortMatrix* r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  EXPECT_GE(reinterpret_cast<uint8_t*>(r), Regions[row].image);
  EXPECT_EQ(r[0].t[0], 20);
  EXPECT_EQ(r[1].t[0], 21);
  EXPECT_EQ(r[1].m[0][0], 4076);
}

struct TweenCase {
  int anim;
  int frame;
  uint8_t playMode;
  int16_t x;  // translation x of part 0
};

TEST_F(AnimPacket, KeyFramesAreBlendedSteppedAndWrapped) {
  int row = Load(2, StoredPacket(2));
  const TweenCase cases[] = {
      {1, 0, 0, 0},    {1, 2, 0, 200},  {1, 3, 0, 300}, {1, 4, 0, 400}, {1, 6, 0, 600},
      {1, 8, 0, 800},
      // Past the last key: a cycle blends back towards key 0 over the frames left ...
      {1, 9, ANIM_PLAY_CYCLE, 400},
      // ... otherwise the last two keys are extrapolated.
      {1, 9, 0, 900},
      // Only key 0: it is copied.
      {2, 2, 0, 50},
  };
  for (const TweenCase& c : cases) {
    SAnimState s = State(row, static_cast<uint16_t>(c.anim), static_cast<int16_t>(c.frame));
    s.playMode = c.playMode;
    SShortMatrix* r = Decomp_GetAnimTransform(&s);
    ASSERT_EQ(r, TweenBuffer) << c.anim << "/" << c.frame;
    EXPECT_EQ(r[0].t[0], c.x) << c.anim << "/" << c.frame << " mode " << int{c.playMode};
    EXPECT_EQ(r[1].t[0], c.x + 1) << c.anim << "/" << c.frame;
    EXPECT_EQ(r[0].m[0][0], 4096 - c.x) << c.anim << "/" << c.frame;
  }
}

// ---------------------------------------------------------------- hostile packets

struct HostileCase {
  const char* what;
  int parts;
  std::vector<psxw::Chunk> chunks;
  uint16_t anim;
  int16_t frame;
  const char* logged;
};

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

TEST_F(AnimPacket, HostilePacketsAreLoggedAndRefused) {
  Streams one = {{Zero(), Zero(), Zero(), Zero(), Zero(), Zero()}};
  Bytes good = animw::Packet({animw::CompressedAnimation(1, one)});
  Bytes chainPacket = ChainPacket()[0].data;
  Bytes badOffset = good;
  animw::Set32(badOffset, 4, 0x7FFFFFF0);
  Bytes manyAnims = good;
  animw::Set32(manyAnims, 0, 0x10000000);
  Bytes stored = StoredPacket(2)[0].data;
  Bytes hugeStep = stored;
  animw::Set32(hugeStep, 4 + 8 + 4, 0xFFFF000A);  // animation 1: 10 frames, key step 65536
  Bytes tooFewKeys = animw::Packet({animw::StoredAnimation(10, 4, {{animw::Transform{}, animw::Transform{}}})});
  Bytes cutBits = animw::Packet(
      {animw::CompressedAnimation(200, {{animw::DeltaStream(std::vector<int16_t>(200, 3), 1, 14), Zero(),
                                         Zero(), Zero(), Zero(), Zero()}})});
  cutBits.resize(4 + 8 + 3 + 40);
  auto hier = [](std::vector<uint16_t> p) { return psxw::Chunk{CHUNK_HIER, animw::Hierarchy(p)}; };
  const HostileCase cases[] = {
      {"animation beyond the count", 1, {{CHUNK_ANIMS2, good}, hier({0})}, 1, 0, "Bad anim number in pSuper"},
      {"unloaded animation", 1, {{CHUNK_ANIMS2, animw::Packet({animw::Animation{}})}, hier({0})}, 0, 0,
       "Can't play animation 0 that is unloaded"},
      {"frame beyond the count", 1, {{CHUNK_ANIMS2, good}, hier({0})}, 0, 1, "Bad frame number in pSuper"},
      {"negative frame", 1, {{CHUNK_ANIMS2, good}, hier({0})}, 0, -1, "Bad frame number in pSuper"},
      {"offset beyond the packet", 1, {{CHUNK_ANIMS2, badOffset}, hier({0})}, 0, 0, "Bad packet"},
      {"pair table beyond the packet", 1, {{CHUNK_ANIMS2, manyAnims}, hier({0})}, 5000, 0, "Bad packet"},
      {"streams cut short", 3, {{CHUNK_ANIMS2, Cut(chainPacket, 24)}, hier({0, 0, 1})}, 0, 0, "Bad packet"},
      {"bit stream cut short", 1, {{CHUNK_ANIMS2, cutBits}, hier({0})}, 0, 0, "Bad packet"},
      {"no hierarchy", 1, {{CHUNK_ANIMS2, good}}, 0, 0, "Hierarchy required to decompress anim"},
      {"two roots", 2, {{CHUNK_ANIMS2, good}, hier({0, 1})}, 0, 0, "More than one root in hierarchy"},
      {"no root", 2, {{CHUNK_ANIMS2, good}, hier({1, 0})}, 0, 0, "No root found in hierarchy"},
      {"parent out of range", 2, {{CHUNK_ANIMS2, good}, hier({0, 9})}, 0, 0, "Bad packet"},
      {"unreachable cycle", 3, {{CHUNK_ANIMS2, good}, hier({0, 2, 1})}, 0, 0, "not reached from the root"},
      {"stored frames beyond the packet", 2, {{CHUNK_ANIMS, Cut(stored, 60)}}, 0, 2, "Bad packet"},
      {"key step past the keys", 2, {{CHUNK_ANIMS, hugeStep}}, 1, 9, nullptr},
      {"too few keys", 2, {{CHUNK_ANIMS, tooFewKeys}}, 0, 9, "Bad packet"},
      {"stored packet on 31 parts", 31, {{CHUNK_ANIMS, animw::Packet({animw::StoredAnimation(2, 2, {std::vector<animw::Transform>(31)})})}}, 0, 1,
       "Too many parts for TweenBuffer"},
  };
  for (const HostileCase& c : cases) {
    int row = Place(c.parts, c.chunks);
    SAnimState s = State(row, c.anim, c.frame);
    const size_t before = Log().size();
    SShortMatrix* r = Decomp_GetAnimTransform(&s);
    if (c.logged) {
      EXPECT_EQ(r, nullptr) << c.what;
      EXPECT_NE(Log().substr(before).find(c.logged), std::string::npos) << c.what << "\n" << Log();
    } else if (r) {
      // A huge key step leaves one key to copy: the result stays inside the packet's keys.
      EXPECT_EQ(r, TweenBuffer) << c.what;
    }
    Decomp_FreeBuffers(&s);
    Mem_Free(Regions[row].image);
    Regions[row] = SRegion{};
  }
}

TEST_F(AnimPacket, AnUnknownTagIsABadPacket) {
  int row = Load(1, {{CHUNK_ANIMS2, animw::Packet({animw::CompressedAnimation(1, {{Zero(), Zero(), Zero(), Zero(), Zero(), Zero()}})})},
                     {CHUNK_HIER, animw::Hierarchy({0})}});
  int32_t tag = 43;
  memcpy(Regions[row].animTable - 8, &tag, 4);
  SAnimState s = State(row, 0, 0);
  EXPECT_EQ(Decomp_GetAnimTransform(&s), nullptr);
  EXPECT_NE(Log().find("Bad packet\n"), std::string::npos);
}

}  // namespace

namespace {

// An animation count far beyond the pair table: the decoder's look for the longest
// animation stops at the packet's end instead of walking the count.
TEST_F(AnimPacket, ACountBeyondThePairTableStopsAtThePacketEnd) {
  Bytes packet = animw::Packet({animw::CompressedAnimation(3, {{Zero(), Zero(), Zero(), animw::ConstStream(5), Zero(), Zero()}})});
  animw::Set32(packet, 0, 0x7FFFFFFF);
  int row = Place(1, {{CHUNK_ANIMS2, packet}, {CHUNK_HIER, animw::Hierarchy({0})}});
  SAnimState s = State(row, 0, 2);
  owned.push_back(&s);
  SShortMatrix* r = Decomp_GetAnimTransform(&s);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].t[0], 5);
}

}  // namespace

namespace {

// Frame 300 and frame 44 share their low 8 bits: the held-frame check must not take one
// for the other.
TEST_F(AnimPacket, FramesSharingTheirLowBitsAreBothBuilt) {
  std::vector<int16_t> x(301);
  for (int f = 0; f < 301; f++) x[f] = static_cast<int16_t>(f);
  int row = Place(1, {{CHUNK_ANIMS2, animw::Packet({animw::CompressedAnimation(301, {{Zero(), Zero(), Zero(), Keys(x), Zero(), Zero()}})})},
                      {CHUNK_HIER, animw::Hierarchy({0})}});
  SAnimState s = State(row, 0, 300);
  owned.push_back(&s);
  ASSERT_NE(Decomp_GetAnimTransform(&s), nullptr);
  EXPECT_EQ(Decomp_GetAnimTransform(&s)[0].t[0], 300);
  s.frame = 44;
  EXPECT_EQ(Decomp_GetAnimTransform(&s)[0].t[0], 44);
}

// A decode buffer bigger than the pool is a refusal, not a stop.
TEST_F(AnimPacket, ADecodeBufferBeyondThePoolIsRefused) {
  std::vector<std::vector<Bytes>> parts(40, std::vector<Bytes>(6, Zero()));
  std::vector<uint16_t> parents(40, 0);
  int row = Place(40, {{CHUNK_ANIMS2, animw::Packet({animw::CompressedAnimation(0xFFFF, parts)})},
                       {CHUNK_HIER, animw::Hierarchy(parents)}});
  SAnimState s = State(row, 0, 0);
  owned.push_back(&s);
  EXPECT_EQ(Decomp_GetAnimTransform(&s), nullptr);
  EXPECT_NE(Log().find("no room for a decode buffer"), std::string::npos);
}

}  // namespace
