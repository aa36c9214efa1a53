// Writes park save blocks as the park slot files and the card's park saves carry them:
// the version, grid size index and theme; one 8-byte record per cell (five save codes, a
// reserved byte, the level count and the five rotations in one word); ten 36-byte gap records
// (version 20005 or the older 20004 layout); the eight high-score entries; padding up to the
// block size. All little-endian. Used by the checks and the fuzz seeds; every field can be set
// to values the game refuses, to build damaged blocks.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace parkw {

constexpr uint8_t kEmpty = 255;  // save code of an empty level

struct Cell {
  std::array<uint8_t, 5> codes{kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
  std::array<uint8_t, 5> rotations{};
  uint8_t levelCount = 1;
  uint8_t reserved = 0;
};

struct Gap {
  std::array<uint8_t, 2> x{}, level{}, z{}, direction{}, leftAdjust{}, rightAdjust{};
  uint16_t kind = 0x80;  // a free slot
  uint8_t point = 0;
  std::string name;
};

struct Score {
  std::string initials = "AAA";
  uint8_t skater = 0;
  int32_t score = 0;
};

inline const int kWidths[5] = {16, 24, 30, 30, 60};
inline const int kDepths[5] = {16, 24, 30, 18, 6};

class Park {
 public:
  // An empty park of a grid size (0..4) and theme: every cell empty, every gap free and named
  // "Gap n", every score "AAA" 0.
  Park(int sizeIndex, int theme) : version(20005), sizeIndex(sizeIndex), theme(theme) {
    int i = sizeIndex >= 0 && sizeIndex < 5 ? sizeIndex : 0;
    width = kWidths[i];
    depth = kDepths[i];
    cells.resize(static_cast<size_t>(width * depth));
    for (int g = 0; g < 10; g++) gaps[g].name = "Gap " + std::to_string(g + 1);
  }

  Cell& At(int x, int z) { return cells[static_cast<size_t>(z * width + x)]; }

  int32_t DataLength() const { return 12 + 8 * width * depth + 360 + 64; }
  int32_t BlockSize() const { return (8 * width * depth + 559) / 128 * 128; }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    Put32(out, static_cast<uint32_t>(version));
    Put32(out, static_cast<uint32_t>(sizeIndex));
    Put32(out, static_cast<uint32_t>(theme));
    for (const Cell& c : cells) {
      for (uint8_t code : c.codes) out.push_back(code);
      out.push_back(c.reserved);
      uint32_t word = c.levelCount & 7u;
      for (int k = 0; k < 5; k++) word |= (c.rotations[k] & 3u) << (3 + 2 * k);
      Put16(out, word);
    }
    for (const Gap& g : gaps) {
      size_t start = out.size();
      for (int j = 0; j < 2; j++) out.push_back(g.x[j]);
      for (int j = 0; j < 2; j++) out.push_back(g.level[j]);
      for (int j = 0; j < 2; j++) out.push_back(g.z[j]);
      Put16(out, (g.leftAdjust[0] & 0xFu) | (g.rightAdjust[0] & 0xFu) << 4 | (g.leftAdjust[1] & 0xFu) << 8 |
                     (g.rightAdjust[1] & 0xFu) << 12);
      uint32_t directions = (g.direction[0] & 3u) | (g.direction[1] & 3u) << 2;
      if (version == 20004) {
        out.push_back(static_cast<uint8_t>(directions | (g.kind & 0xFu) << 4));
      } else {
        Put16(out, directions | (g.kind & 0xFFFu) << 4);
      }
      out.push_back(g.point);
      // The name fills the rest of the record; an over-long one is written without its NUL.
      for (char ch : g.name)
        if (out.size() < start + 36) out.push_back(static_cast<uint8_t>(ch));
      while (out.size() < start + 36) out.push_back(0);
    }
    for (const Score& s : scores) {
      for (int i = 0; i < 3; i++) out.push_back(i < static_cast<int>(s.initials.size()) ? s.initials[i] : ' ');
      out.push_back(s.skater);
      Put32(out, static_cast<uint32_t>(s.score));
    }
    while (static_cast<int32_t>(out.size()) < BlockSize()) out.push_back(0);
    return out;
  }

  int32_t version;
  int32_t sizeIndex;
  int32_t theme;
  int width = 0;
  int depth = 0;
  std::vector<Cell> cells;
  std::array<Gap, 10> gaps;
  std::array<Score, 8> scores;

 private:
  static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
  }
};

}  // namespace parkw
