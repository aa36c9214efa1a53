// The software rasteriser on one 640 by 480 frame of a few thousand mixed polygons (flat,
// shaded, textured affine and perspective, some blending, some with transparent texels) and a
// few hundred lines, submitted front to back: frame start (clear), every draw call, and the
// frame end that fills the spans. The argument is the number of polygons.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Pc/d3dpolydevice.h"
#include "Pc/softrast.h"
#include "Pc/texture.h"

namespace {

// The frame size serves both the shape placement and the pixel buffer. A row of 640 two-byte
// pixels is 1280 bytes, which is why the frame starts pass W * 2.
constexpr int W = 640, H = 480;

// The fixed seed makes a scene of a given size come out the same on every run, so timings compare.
// An extra call to Next anywhere changes every shape made after it.
struct Lcg {
  uint32_t s = 12345;
  uint32_t Next() {
    s = s * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very few steps, so the lowest eight are
    // dropped.
    return s >> 8;
  }
  // Both ends can occur: 0 gives lo and 0xFFFF gives hi.
  float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFF) / 65535.0f; }
};

// Both vertex arrays are filled for every shape. Kinds 0, 1 and 4 draw from f, kinds 2 and 3 from
// v with the texture, which stays null for the rest.
struct SPoly {
  int kind;  // 0 flat, 1 shaded, 2 textured, 3 shaded textured, 4 line
  uint32_t flags;
  int count;
  SD3dpolyTexVertex v[4];
  SD3dpolyVertex f[4];
  void* texture;
};

// The texture records point into this object's own vectors, so a copied scene would still refer to
// the pixels of the first one.
struct SScene {
  std::vector<uint16_t> checker, solid;
  D3DTexture checkerRecord{}, solidRecord{};
  std::vector<SPoly> polys;

  explicit SScene(int count) {
    checker.resize(64 * 64);
    solid.resize(128 * 128);
    // Squares of 8 by 8 texels alternate between 0 and a gradient: (8, 0) gives 0, while (8, 8)
    // has bit 3 of the xor clear and gets a colour. Halving 0..63 fits five bits.
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++)
        checker[y * 64 + x] = ((x ^ y) & 8) ? 0x0000 : uint16_t(0x8000 | (x / 2) << 10 | (y / 2) << 5 | 16);
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++) solid[y * 128 + x] = uint16_t(0x8000 | (x / 4) << 10 | (y / 4) << 5 | 8);
    // The pointers are taken after the resizes, which may move the storage.
    checkerRecord.softPixels = checker.data();
    checkerRecord.width = checkerRecord.surfaceWidth = 64;
    checkerRecord.height = checkerRecord.surfaceHeight = 64;
    solidRecord.softPixels = solid.data();
    solidRecord.width = solidRecord.surfaceWidth = 128;
    solidRecord.height = solidRecord.surfaceHeight = 128;
    // Every texel of this texture has bit 15 set, so the opaque flag holds. The checker has zero
    // texels and goes without it.
    solidRecord.flags = D3DTEX_OPAQUE;
    Lcg r;
    // A tenth more entries follow the polygons as lines: 3000 gives 3300 entries, the last 300 of
    // them lines.
    for (int i = 0; i < count + count / 10; i++) {
      SPoly p{};
      p.kind = i >= count ? 4 : static_cast<int>(r.Next() % 4);
      float cx = r.Range(-20, W + 20), cy = r.Range(-20, H + 20);
      float size = r.Range(6, 70);
      p.count = p.kind == 4 ? 2 : 3 + static_cast<int>(r.Next() % 2);
      for (int k = 0; k < p.count; k++) {
        float x = cx + r.Range(-size, size), y = cy + r.Range(-size, size);
        uint32_t colour = 0xFF000000u | (r.Next() & 0xFFFFFF);
        float w = r.Range(0.2f, 1.0f), u = r.Range(0, 2), v = r.Range(0, 2);
        // The texture coordinates are stored already multiplied by w, so w = 0.5 and u = 1.5 store
        // 0.75.
        p.v[k] = {x, y, 0.5f, w, colour, u * w, v * w};
        p.f[k] = {x, y, 0.5f, 1.0f, colour};
      }
      // Four random corners could cross each other. Here each corner keeps to its own quadrant,
      // 0.5 to 1 times the size from the centre on each axis.
      if (p.count == 4) {  // a convex quad around the centre
        const float dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; k++) {
          p.v[k].x = p.f[k].x = cx + dx[k] * size * r.Range(0.5f, 1.0f);
          p.v[k].y = p.f[k].y = cy + dy[k] * size * r.Range(0.5f, 1.0f);
        }
      }
      // Rolls 0 to 11 blend, three for each of the four modes; roll 7 gives mode 3.
      uint32_t roll = r.Next() % 100;
      if (roll < 12) p.flags |= SOFTRAST_SEMITRANS | (roll % 4) << SOFTRAST_MODE_SHIFT;
      if (p.kind >= 2 && p.kind < 4) {
        p.texture = (r.Next() % 4 == 0) ? static_cast<void*>(&checkerRecord) : static_cast<void*>(&solidRecord);
        if (r.Next() % 2) p.flags |= SOFTRAST_PERSPECTIVE;
      }
      // This replaces the flags, so a blend rolled above does not carry over to a line.
      if (p.kind == 4) p.flags = r.Next() % 2;
      polys.push_back(p);
    }
  }

  void Draw() const {
    for (const SPoly& p : polys) {
      switch (p.kind) {
        case 0: SoftRast_DrawFlatPoly(p.f, p.count, 0.5f, p.flags); break;
        case 1: SoftRast_DrawGouraudPoly(p.f, p.count, 0.5f, p.flags); break;
        case 2: SoftRast_DrawTexturedPoly(p.v, p.count, 0.5f, p.flags, p.texture); break;
        case 3: SoftRast_DrawGouraudTexturedPoly(p.v, p.count, 0.5f, p.flags, p.texture); break;
        default: SoftRast_DrawLine(&p.f[0], &p.f[1], 0.5f, p.flags); break;
      }
    }
  }
};

void BM_SoftRastFrame(benchmark::State& state) {
  SoftRast_Init();
  SScene scene(static_cast<int>(state.range(0)));
  std::vector<uint16_t> pixels(static_cast<size_t>(W) * H);
  long spans = 0;
  for (auto _ : state) {
    SoftRast_BeginFrame(pixels.data(), W, H, W * 2);
    scene.Draw();
    spans = SoftRastSpansUsed;
    SoftRast_EndFrame();
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["spans"] = static_cast<double>(spans);
  // The rate counts polygons only: with argument 1000 each frame also draws 100 lines that are not
  // in it.
  state.counters["polygons/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftRastFrame)->Arg(1000)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

// The frame start alone: the row table and the clear of 640 x 480 pixels.
void BM_SoftRastClear(benchmark::State& state) {
  SoftRast_Init();
  std::vector<uint16_t> pixels(static_cast<size_t>(W) * H);
  for (auto _ : state) {
    SoftRast_BeginFrame(pixels.data(), W, H, W * 2);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_SoftRastClear)->Unit(benchmark::kMicrosecond);

}  // namespace
