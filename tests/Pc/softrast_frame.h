// A frame for the rasteriser checks: a 5-6-5 pixel buffer with padded rows, the vertices the
// primitive renderer hands over, texture records, and a 24-bit BMP writer for the pictures.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pc/d3dpolydevice.h"
#include "Pc/softrast.h"
#include "Pc/texture.h"

namespace softrasttest {

// Pixels with a guard band past each row, so writes outside the width show.
struct Frame {
  static constexpr int PAD = 16;  // pixels past each row
  static constexpr uint16_t GUARD = 0xA5A5;
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;

  void Begin(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w + PAD) * (h + 1), GUARD);
    SoftRast_BeginFrame(pixels.data(), w, h, (w + PAD) * 2);
  }
  void End() { SoftRast_EndFrame(); }
  uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * (width + PAD) + x]; }
  uint16_t& Ref(int x, int y) { return pixels[static_cast<size_t>(y) * (width + PAD) + x]; }
  bool GuardsIntact() const {
    for (int y = 0; y <= height; y++)
      for (int x = (y == height ? 0 : width); x < width + PAD; x++)
        if (pixels[static_cast<size_t>(y) * (width + PAD) + x] != GUARD) return false;
    return true;
  }
  int Count(uint16_t colour) const {
    int n = 0;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) n += At(x, y) == colour;
    return n;
  }
  // The bounding box of the pixels that are not the colour: {x0, y0, x1, y1} inclusive, or all -1.
  std::vector<int> BoundsNot(uint16_t colour) const {
    std::vector<int> b = {-1, -1, -1, -1};
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        if (At(x, y) == colour) continue;
        if (b[0] < 0 || x < b[0]) b[0] = x;
        if (b[1] < 0) b[1] = y;
        if (x > b[2]) b[2] = x;
        b[3] = y;
      }
    return b;
  }
};

inline SD3dpolyVertex V(float x, float y, uint32_t colour = 0xFFFFFFFFu) { return {x, y, 0.5f, 1.0f, colour}; }
inline SD3dpolyTexVertex TV(float x, float y, float u, float v, uint32_t colour = 0xFFFFFFFFu, float rhw = 1.0f) {
  return {x, y, 0.5f, rhw, colour, u, v};
}

inline void FlatPoly(std::vector<SD3dpolyVertex> v, uint32_t flags = 0) {
  SoftRast_DrawFlatPoly(v.data(), static_cast<int>(v.size()), 0.5f, flags);
}
inline void GouraudPoly(std::vector<SD3dpolyVertex> v, uint32_t flags = 0) {
  SoftRast_DrawGouraudPoly(v.data(), static_cast<int>(v.size()), 0.5f, flags);
}
inline void Rect(float x, float y, float w, float h, uint32_t colour, uint32_t flags = 0) {
  FlatPoly({V(x, y, colour), V(x + w, y, colour), V(x + w, y + h, colour), V(x, y + h, colour)}, flags);
}
inline void Line(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, uint32_t flags = 0) {
  SD3dpolyVertex a = V(x0, y0, c0), b = V(x1, y1, c1);
  SoftRast_DrawLine(&a, &b, 0.5f, flags);
}

// 5-6-5 of 8-bit channels, as the flat fill packs them.
inline uint16_t Rgb(uint32_t argb) {
  return static_cast<uint16_t>((((argb >> 16) & 0xFF) >> 3) << 11 | (((argb >> 8) & 0xFF) >> 2) << 5 |
                               ((argb & 0xFF) >> 3));
}

// A texture record with surface width x height 1-5-5-5 texels from a function of (x, y).
struct Texture {
  std::vector<uint16_t> texels;
  D3DTexture record{};
  Texture(int w, int h, const std::function<uint16_t(int, int)>& texel) {
    texels.resize(static_cast<size_t>(w) * h);
    uint32_t flags = 0x10;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint16_t t = texel(x, y);
        texels[static_cast<size_t>(y) * w + x] = t;
        if (!(t & 0x8000)) flags = 0;
      }
    record.softPixels = texels.data();
    record.width = record.surfaceWidth = static_cast<int16_t>(w);
    record.height = record.surfaceHeight = static_cast<int16_t>(h);
    record.flags = flags;
  }
  void* Record() { return &record; }
};

inline void TexPoly(std::vector<SD3dpolyTexVertex> v, Texture& t, uint32_t flags = 0) {
  SoftRast_DrawTexturedPoly(v.data(), static_cast<int>(v.size()), 0.5f, flags, t.Record());
}
inline void GouraudTexPoly(std::vector<SD3dpolyTexVertex> v, Texture& t, uint32_t flags = 0) {
  SoftRast_DrawGouraudTexturedPoly(v.data(), static_cast<int>(v.size()), 0.5f, flags, t.Record());
}

// The frame as a bottom-up 24-bit BMP, channels widened by repeating their top bits.
inline std::string Bmp(const Frame& f) {
  int stride = (f.width * 3 + 3) & ~3;
  uint32_t imageSize = static_cast<uint32_t>(stride) * f.height;
  std::string out(54 + imageSize, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(f.width));
  put32(22, static_cast<uint32_t>(f.height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < f.height; y++) {
    size_t row = 54 + static_cast<size_t>(f.height - 1 - y) * stride;
    for (int x = 0; x < f.width; x++) {
      uint16_t p = f.At(x, y);
      int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      out[row + x * 3 + 0] = static_cast<char>((b << 3) | (b >> 2));
      out[row + x * 3 + 1] = static_cast<char>((g << 2) | (g >> 4));
      out[row + x * 3 + 2] = static_cast<char>((r << 3) | (r >> 2));
    }
  }
  return out;
}

}  // namespace softrasttest
