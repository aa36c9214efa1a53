// Animation decoding of a skater-sized skeleton: 19 parts in a tree, 60-frame animations with
// a mix of channel streams. Per frame: the part transforms of one row (the common case); on
// a change of animation: the whole animation decoded; stored key frames: the tween.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "render/anim.h"
#include "tools/animwriter.h"

namespace {

constexpr int kParts = 19;
constexpr int kFrames = 60;
// A skater-like tree: pelvis, spine, head, two arms of three, two legs of three, board.
const std::vector<uint16_t> kParents = {0, 0, 1, 2, 2, 4, 5, 2, 7, 8, 0, 10, 11, 0, 13, 14, 12, 15, 0};

std::vector<uint8_t> Packet(bool compressed) {
  std::vector<animw::Animation> anims;
  for (int a = 0; a < 2; a++) {
    if (compressed) {
      std::vector<std::vector<std::vector<uint8_t>>> parts;
      for (int p = 0; p < kParts; p++) {
        std::vector<std::vector<uint8_t>> ch;
        for (int c = 0; c < 6; c++) {
          std::vector<int16_t> v(kFrames);
          for (int f = 0; f < kFrames; f++) v[f] = static_cast<int16_t>((f * (p + 3) * (c + 1) + a * 50) % 900 - 450);
          if (c < 3) ch.push_back((p + c) % 3 == 0 ? animw::KeyStream(v, 2) : animw::DeltaStream(v, 1 + c, 12));
          else ch.push_back(p == 0 || c == 4 ? animw::ConstStream(static_cast<int16_t>(20 + p)) : animw::ZeroStream());
        }
        parts.push_back(ch);
      }
      anims.push_back(animw::CompressedAnimation(kFrames, parts));
    } else {
      std::vector<std::vector<animw::Transform>> keys((kFrames - 1) / 4 + 1, std::vector<animw::Transform>(kParts));
      for (size_t k = 0; k < keys.size(); k++)
        for (int p = 0; p < kParts; p++) keys[k][p].t[0] = static_cast<int16_t>(k * 10 + p);
      anims.push_back(animw::StoredAnimation(kFrames, 4, keys));
    }
  }
  return animw::Packet(anims);
}

int Region(bool compressed) {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  pSpoolTextureTable = &SpoolHeadlessTextureTable;
  Spool_Reset();
  std::vector<uint8_t> packet = Packet(compressed);
  std::vector<uint8_t> hier = animw::Hierarchy(kParents);
  std::vector<uint8_t> image;
  animw::Put32(image, compressed ? CHUNK_ANIMS2 : CHUNK_ANIMS);
  animw::Put32(image, static_cast<uint32_t>(packet.size()));
  image.insert(image.end(), packet.begin(), packet.end());
  animw::Put32(image, static_cast<uint32_t>(CHUNK_HIER));
  animw::Put32(image, static_cast<uint32_t>(hier.size()));
  const size_t hierAt = image.size();
  image.insert(image.end(), hier.begin(), hier.end());
  int row = Spool_NewRegion();
  SRegion& r = Regions[row];
  strcpy(r.name, "skater");
  r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(image.size()), 1, 1, nullptr));
  memcpy(r.image, image.data(), image.size());
  r.imageSize = static_cast<uint32_t>(image.size());
  r.animTable = r.image + 8;
  r.hierarchy = r.image + hierAt;
  r.modelCount = kParts;
  return row;
}

void Done(SAnimState& s) {
  Decomp_FreeBuffers(&s);
  Spool_Reset();
  Mem_DestroyPool();
}

// One new frame each call, through the animation's frames in turn.
void FrameEachCall(benchmark::State& state, bool compressed) {
  SAnimState s;
  s.region = static_cast<uint8_t>(Region(compressed));
  int16_t frame = 0;
  for (auto _ : state) {
    s.frame = frame;
    frame = static_cast<int16_t>((frame + 1) % kFrames);
    benchmark::DoNotOptimize(Decomp_GetAnimTransform(&s));
  }
  if (!Decomp_GetAnimTransform(&s)) state.SkipWithError("refused");
  Done(s);
}

// One new frame each call: one row of transforms built.
void BM_AnimFrameCompressed(benchmark::State& state) { FrameEachCall(state, true); }
BENCHMARK(BM_AnimFrameCompressed);

// A frame held: nothing rebuilt.
void BM_AnimHeldFrameCompressed(benchmark::State& state) {
  SAnimState s;
  s.region = static_cast<uint8_t>(Region(true));
  s.frame = 5;
  for (auto _ : state) benchmark::DoNotOptimize(Decomp_GetAnimTransform(&s));
  Done(s);
}
BENCHMARK(BM_AnimHeldFrameCompressed);

// The animation changes every call: the whole animation decoded, then one row built.
void BM_AnimStartCompressed(benchmark::State& state) {
  SAnimState s;
  s.region = static_cast<uint8_t>(Region(true));
  uint16_t anim = 0;
  for (auto _ : state) {
    s.anim = anim;
    anim ^= 1;
    benchmark::DoNotOptimize(Decomp_GetAnimTransform(&s));
  }
  Done(s);
}
BENCHMARK(BM_AnimStartCompressed);

// Stored key frames every 4 frames: the tween of all parts.
void BM_AnimFrameTween(benchmark::State& state) { FrameEachCall(state, false); }
BENCHMARK(BM_AnimFrameTween);

}  // namespace
