// Writes font files (".fnt"): a glyph count, one 16-byte record per glyph (row length in 16-bit
// words, height, rows above the baseline, width in pixels), 16 colours of 15-bit colour and the
// glyphs' 4-bit pixels (two per byte, the left pixel in the low nibble), each glyph padded to a
// multiple of 4 bytes. Used by the content tools, the checks and the fuzz seeds.
#pragma once
#include <cstdint>
#include <vector>

namespace qvfnt {

struct Glyph {
  int width = 0, height = 0;
  int yOffset = 0;   // rows above the baseline
  int rowWords = 0;  // row length in 16-bit words; 0: the least that holds the width
  std::vector<uint8_t> pixels;  // colour index per pixel, top row first, width x height
};

constexpr uint16_t kMagenta = 0x7C1F;  // transparent

inline int RowWords(const Glyph& g) { return g.rowWords > 0 ? g.rowWords : (g.width + 3) / 4; }

namespace detail {
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace detail

inline std::vector<uint8_t> Write(const std::vector<Glyph>& glyphs, const std::vector<uint16_t>& colours) {
  std::vector<uint8_t> out;
  detail::Put32(out, static_cast<uint32_t>(glyphs.size()));
  for (const Glyph& g : glyphs) {
    detail::Put32(out, static_cast<uint32_t>(RowWords(g)));
    detail::Put32(out, static_cast<uint32_t>(g.height));
    detail::Put32(out, static_cast<uint32_t>(g.yOffset));
    detail::Put32(out, static_cast<uint32_t>(g.width));
  }
  for (int i = 0; i < 16; i++) {
    uint16_t c = i < static_cast<int>(colours.size()) ? colours[i] : 0;
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  for (const Glyph& g : glyphs) {
    const int rowBytes = 2 * RowWords(g);
    for (int y = 0; y < g.height; y++) {
      std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
      for (int x = 0; x < g.width && x / 2 < rowBytes; x++) {
        size_t at = static_cast<size_t>(y) * g.width + x;
        uint8_t index = at < g.pixels.size() ? static_cast<uint8_t>(g.pixels[at] & 15) : 0;
        row[x / 2] |= static_cast<uint8_t>(index << ((x & 1) * 4));
      }
      out.insert(out.end(), row.begin(), row.end());
    }
    if ((RowWords(g) * g.height) & 1) {
      out.push_back(0);
      out.push_back(0);
    }
  }
  return out;
}

// A glyph of one colour index in a w x h box.
inline Glyph Solid(int width, int height, int yOffset, uint8_t index) {
  Glyph g;
  g.width = width;
  g.height = height;
  g.yOffset = yOffset;
  g.pixels.assign(static_cast<size_t>(width) * height, index);
  return g;
}

}  // namespace qvfnt
