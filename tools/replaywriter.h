// Writes replay blocks as a save keeps them: the header at byte 0 (frame count, five
// highlights, skater count, skaters, costumes, level, game type, goal flags, progress byte,
// money mask) and the frame stream from byte 1152, bit-packed least significant bit first
// into little-endian 32-bit words. Each frame: position as the second difference of whole
// units under a class code, the three angle changes under a class code, state, animation,
// frame, stance, script spin, time step, one sound event and the event bits. Used by mkreplay,
// the checks and the fuzz seeds; any field may be set to what the game refuses.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace replayw {

constexpr size_t kSavedBlock = 24064;
constexpr size_t kStreamOffset = 1152;

class BitWriter {
 public:
  void Put(uint32_t value, int n) {
    for (int i = 0; i < n; i++) {
      if (mUsed == 32) Flush();
      mWord |= ((value >> i) & 1u) << mUsed;
      mUsed++;
    }
  }
  // k one-bits then a zero; six ones stand alone.
  void Class(int k) {
    Put((1u << k) - 1, k);
    if (k < 6) Put(0, 1);
  }
  std::vector<uint32_t> Words() {
    std::vector<uint32_t> w = mWords;
    if (mUsed) w.push_back(mWord);
    return w;
  }
  size_t Bits() const { return mWords.size() * 32 + size_t(mUsed); }

 private:
  void Flush() {
    mWords.push_back(mWord);
    mWord = 0;
    mUsed = 0;
  }
  std::vector<uint32_t> mWords;
  uint32_t mWord = 0;
  int mUsed = 0;
};

inline int BitsFor(int32_t v) {
  int w = 2;
  while (w < 32 && (v < -(int64_t{1} << (w - 1)) || v > (int64_t{1} << (w - 1)) - 1)) w++;
  return w;
}

struct Frame {
  std::array<int32_t, 3> pos{};     // whole units
  std::array<int16_t, 3> angles{};  // 0..4095
  int state = 0;
  int anim = 0;
  int frame = 0;
  bool stance = false;
  bool spin = false;
  int32_t spinAngle = 0;
  int step = 2;        // ticks, 2..5
  int sound = -1;      // -1 none, 0 stop, 1 start
  int soundId = 0;
  int splat = -1;      // body part, -1 none
  int trickOb = -1;    // list position, -1 none
  bool events = false; // the event bit even without an event of this stream (the other's)
};

struct Highlight {
  int16_t start = 0, end = 0;
  int32_t score = 0;
};

struct Block {
  int32_t frameCount = -1;  // -1: the number of frames
  std::array<Highlight, 5> highlights{};
  int16_t numSkaters = 1;
  std::array<uint8_t, 2> skater{0, 0};
  std::array<uint8_t, 2> costume{0, 0};
  int16_t level = 0;
  int16_t gameType = 2;
  uint8_t goalsDone = 7;
  uint8_t progress = 0;
  std::array<uint32_t, 2> moneyMask{};
  std::vector<Frame> frames;
  size_t size = kSavedBlock;

  static void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  }
  static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  }

  // The stream of the frames.
  std::vector<uint32_t> Stream() const {
    static const int kPos[] = {3, 4, 5, 7, 8, 16, 20};
    static const int kAngle[] = {2, 4, 5, 6, 7, 9, 12};
    static const int kSpin[] = {0, 6, 7, 8, 12};
    BitWriter w;
    std::array<int32_t, 3> p1{}, p2{};
    std::array<int, 3> prevAngle{};
    int prevState = 0, prevAnim = 0, prevFrame = 0;
    int32_t prevSpin = 0, prevResidual = 0;
    auto pick = [](const int* widths, int count, int need) {
      for (int k = 0; k < count; k++)
        if (widths[k] >= need) return k;
      return count - 1;
    };
    for (const Frame& f : frames) {
      std::array<int32_t, 3> r{};
      int need = 2;
      for (int i = 0; i < 3; i++) {
        r[size_t(i)] = f.pos[size_t(i)] - 2 * p1[size_t(i)] + p2[size_t(i)];
        need = std::max(need, BitsFor(r[size_t(i)]));
      }
      int k = pick(kPos, 7, need);
      w.Class(k);
      for (int32_t v : r) w.Put(uint32_t(v), kPos[k]);
      p2 = p1;
      p1 = f.pos;
      std::array<int32_t, 3> d{};
      need = 2;
      for (int i = 0; i < 3; i++) {
        int v = (f.angles[size_t(i)] - prevAngle[size_t(i)]) & 4095;
        if (v >= 2048) v -= 4096;
        d[size_t(i)] = v;
        need = std::max(need, BitsFor(v));
        prevAngle[size_t(i)] = f.angles[size_t(i)] & 4095;
      }
      k = pick(kAngle, 7, need);
      w.Class(k);
      for (int32_t v : d) w.Put(uint32_t(v), kAngle[k]);
      if (f.state == prevState) {
        w.Put(0, 1);
      } else {
        w.Put(1, 1);
        w.Put(uint32_t(f.state), 4);
        prevState = f.state;
      }
      if (f.anim == prevAnim) {
        w.Put(0, 1);
      } else {
        w.Put(1, 1);
        w.Put(uint32_t(f.anim), 8);
        prevAnim = f.anim;
      }
      const int df = f.frame - prevFrame;
      if (df >= 0 && df <= 3) {
        w.Put(0, 1);
        w.Put(uint32_t(df), 2);
      } else {
        w.Put(1, 1);
        w.Put(uint32_t(f.frame), 8);
      }
      prevFrame = f.frame;
      w.Put(f.stance ? 1 : 0, 1);
      if (!f.spin) {
        w.Put(0, 1);
        prevSpin = prevResidual = 0;
      } else {
        w.Put(1, 1);
        const int32_t res = f.spinAngle - prevSpin - prevResidual;
        int c = 0;
        if (res != 0) {
          c = 4;
          for (int j = 1; j < 4; j++)
            if (kSpin[j] >= BitsFor(res)) {
              c = j;
              break;
            }
        }
        w.Class(c);
        if (kSpin[c]) w.Put(uint32_t(res), kSpin[c]);
        prevSpin = f.spinAngle;
        prevResidual = res;
      }
      w.Put(uint32_t(f.step - 2), 2);
      if (f.sound < 0) {
        w.Put(0, 1);
      } else {
        w.Put(1, 1);
        w.Put(uint32_t(f.sound), 1);
        w.Put(uint32_t(f.soundId), 9);
      }
      if (!f.events && f.splat < 0 && f.trickOb < 0) {
        w.Put(0, 1);
      } else {
        w.Put(1, 1);
        if (f.splat >= 0) {
          w.Put(1, 1);
          w.Put(uint32_t(f.splat), 2);
        } else {
          w.Put(0, 1);
        }
        if (f.trickOb >= 0) {
          w.Put(1, 1);
          w.Put(uint32_t(f.trickOb), 9);
        } else {
          w.Put(0, 1);
        }
      }
    }
    return w.Words();
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> b(std::max(size, size_t(128)), 0);
    Put32(b, 0, uint32_t(frameCount < 0 ? int32_t(frames.size()) : frameCount));
    for (size_t i = 0; i < 5; i++) {
      Put16(b, 4 + 8 * i, uint16_t(highlights[i].start));
      Put16(b, 6 + 8 * i, uint16_t(highlights[i].end));
      Put32(b, 8 + 8 * i, uint32_t(highlights[i].score));
    }
    Put16(b, 44, uint16_t(numSkaters));
    b[46] = skater[0];
    b[47] = skater[1];
    b[48] = costume[0];
    b[49] = costume[1];
    Put16(b, 50, uint16_t(level));
    Put16(b, 52, uint16_t(gameType));
    b[56] = goalsDone;
    b[57] = progress;
    Put32(b, 60, moneyMask[0]);
    Put32(b, 64, moneyMask[1]);
    const std::vector<uint32_t> words = Stream();
    for (size_t i = 0; i < words.size() && kStreamOffset + 4 * i + 4 <= b.size(); i++)
      Put32(b, kStreamOffset + 4 * i, words[i]);
    b.resize(size);
    return b;
  }
};

}  // namespace replayw
