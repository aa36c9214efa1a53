// Writes Windows BMP pictures: 4- and 8-bit with a palette, and 24-bit. Used by the content
// tools, the checks and the fuzz seeds, so it is all inline and needs no library.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvbmp {

struct Rgb {
  uint8_t r, g, b;
};

constexpr int FILE_HEADER_SIZE = 14;
constexpr int INFO_HEADER_SIZE = 40;

// Bytes of one stored row: rows are padded to a multiple of 4 bytes.
inline int RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

namespace detail {
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void Headers(std::vector<uint8_t>& out, int width, int height, int bits,
                    int paletteEntries, int coloursUsed) {
  const uint32_t dataOffset = FILE_HEADER_SIZE + INFO_HEADER_SIZE + 4u * paletteEntries;
  const uint32_t imageSize = static_cast<uint32_t>(RowBytes(width, bits)) * static_cast<uint32_t>(height);
  out.push_back('B');
  out.push_back('M');
  Put32(out, dataOffset + imageSize);
  Put32(out, 0);
  Put32(out, dataOffset);
  Put32(out, INFO_HEADER_SIZE);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);  // no compression
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, static_cast<uint32_t>(coloursUsed));
  Put32(out, 0);
}
}  // namespace detail

// A 4- or 8-bit picture. pixels holds one palette index per pixel, top row first, width x
// height of them. The palette is written as given (at most 16 or 256 entries); coloursUsed
// goes into the header as it is (-1: the palette's size, or 0 when it is full).
inline std::vector<uint8_t> WriteIndexed(int width, int height, int bits, const std::vector<Rgb>& palette,
                                         const std::vector<uint8_t>& pixels, int coloursUsed = -1) {
  const int full = 1 << bits;
  const int entries = static_cast<int>(palette.size()) < full ? static_cast<int>(palette.size()) : full;
  if (coloursUsed < 0) coloursUsed = entries == full ? 0 : entries;
  std::vector<uint8_t> out;
  detail::Headers(out, width, height, bits, entries, coloursUsed);
  for (int i = 0; i < entries; i++) {
    out.push_back(palette[i].b);
    out.push_back(palette[i].g);
    out.push_back(palette[i].r);
    out.push_back(0);
  }
  const int rowBytes = RowBytes(width, bits);
  for (int y = height - 1; y >= 0; y--) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < width; x++) {
      size_t at = static_cast<size_t>(y) * width + x;
      uint8_t index = at < pixels.size() ? pixels[at] : 0;
      if (bits == 8) {
        row[x] = index;
      } else {  // the left pixel in the high nibble
        row[x / 2] |= static_cast<uint8_t>((index & 15) << ((x & 1) ? 0 : 4));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A 24-bit picture from width x height colours, top row first.
inline std::vector<uint8_t> Write24(int width, int height, const std::vector<Rgb>& pixels) {
  std::vector<uint8_t> out;
  detail::Headers(out, width, height, 24, 0, 0);
  const int rowBytes = RowBytes(width, 24);
  for (int y = height - 1; y >= 0; y--) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < width; x++) {
      size_t at = static_cast<size_t>(y) * width + x;
      Rgb c = at < pixels.size() ? pixels[at] : Rgb{0, 0, 0};
      row[x * 3 + 0] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

inline bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace qvbmp
