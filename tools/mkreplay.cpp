// Replay blocks for the replay fuzz target's seeds.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/replaywriter.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "mkreplay: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A short run: rolling, a jump with a spin, a landing, a splat, a sound and a trick-object claim.
replayw::Block Run(int frames) {
  replayw::Block b;
  b.highlights[0] = {10, 40, 1200};
  for (int i = 0; i < frames; i++) {
    replayw::Frame f;
    f.pos = {100 + 4 * i, -(i > 20 && i < 40 ? (i - 20) * (40 - i) / 4 : 0), 300 + i};
    f.angles = {int16_t((i * 3) & 4095), int16_t((i * 40) & 4095), int16_t(i > 30 ? 12 : 0)};
    f.state = i > 20 && i < 40 ? 1 : 0;
    f.anim = i / 10;
    f.frame = i % 10;
    f.stance = i > 50;
    f.spin = i > 22 && i < 38;
    f.spinAngle = f.spin ? (i - 22) * 256 : 0;
    f.step = 2 + (i % 7 == 0 ? 3 : 0);
    if (i == 25) f.sound = 1, f.soundId = 12;
    if (i == 45) f.splat = 1;
    if (i == 46) f.trickOb = 0;
    b.frames.push_back(f);
  }
  return b;
}

}  // namespace

// Usage: mkreplay seeds <folder>   the replay fuzz target's seed files
int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "seeds") {
    fprintf(stderr, "usage: mkreplay seeds <folder>\n");
    return 2;
  }
  const std::string dir = argv[2];
  replayw::Block second = Run(30);
  second.numSkaters = 0;
  const std::vector<uint8_t> other = second.Build();
  replayw::Block p2 = Run(60);
  p2.numSkaters = 2;
  std::vector<uint8_t> pair = p2.Build();
  pair.insert(pair.end(), other.begin(), other.end());
  replayw::Block bad = Run(5);
  bad.frameCount = 7000;
  const bool ok = Save(dir + "/run.rep", Run(60).Build()) && Save(dir + "/pair.rep", pair) &&
                  Save(dir + "/empty.rep", replayw::Block{}.Build()) && Save(dir + "/toolong.rep", bad.Build());
  return ok ? 0 : 1;
}
