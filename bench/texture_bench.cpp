// The texture table's hot paths: a 256 x 256 8-bit region texture converted through its
// palette and uploaded (staging surface filled, blitted onto a new texture surface), and the
// same texture converted again after a palette change (the existing surface is reused).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Pc/display.h"
#include "Pc/texture.h"

namespace {

void SetUpTable() {
  static bool done = false;
  if (done) return;
  done = true;
  // Texture surfaces live in host memory: a display object without a window is enough.
  DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&pDirectDraw), IID_IDirectDraw7, nullptr);
  DDPIXELFORMAT f = {};
  f.dwSize = sizeof(f);
  f.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
  f.dwRGBBitCount = 16;
  f.dwRGBAlphaBitMask = 0x8000;
  f.dwRBitMask = 0x7C00;
  f.dwGBitMask = 0x03E0;
  f.dwBBitMask = 0x001F;
  SetTextureFormat(f);
  TexturePow2Only = 1;
  MaxTextureWidth = MaxTextureHeight = 256;
  MinTextureWidth = MinTextureHeight = 1;
}

struct SFixture {
  uint16_t colours[256];
  std::vector<uint8_t> record;
  SFixture() : record(sizeof(STextureRecord) + 256 * 256) {
    for (int i = 0; i < 256; i++) colours[i] = static_cast<uint16_t>(i == 0 ? 0 : 0x8000 | i * 0x81);
    STextureRecord head = {0, 256, 42, 0, 256, 256};
    memcpy(record.data(), &head, sizeof(head));
    for (int i = 0; i < 256 * 256; i++) record[sizeof(head) + i] = static_cast<uint8_t>(i * 7 + i / 256);
  }
  const STextureRecord* get() const { return reinterpret_cast<const STextureRecord*>(record.data()); }
};

void BM_ConvertAndUpload8Bit256(benchmark::State& state) {
  SetUpTable();
  SFixture fx;
  CreateD3DPalette(42, fx.colours, 256);
  for (auto _ : state) {
    STextureNode node = {};
    D3DTexture* t = AddSpoolTexture(fx.get(), 42, &node);
    benchmark::DoNotOptimize(t->surface);
    FreeD3DTexture(t);
  }
  FreeAllTexturesAndPalettes();
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_ConvertAndUpload8Bit256)->Unit(benchmark::kMicrosecond);

void BM_ReconvertAfterPaletteChange8Bit256(benchmark::State& state) {
  SetUpTable();
  SFixture fx;
  SD3DPalette* palette = CreateD3DPalette(42, fx.colours, 256);
  STextureNode node = {};
  AddSpoolTexture(fx.get(), 42, &node);
  uint16_t fresh[256];
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < 256; i++) fresh[i] = static_cast<uint16_t>((i + step) * 0x41);
    step++;
    SetD3DPaletteColours(palette, fresh);
    benchmark::DoNotOptimize(palette->converted[1]);
  }
  FreeAllTexturesAndPalettes();
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_ReconvertAfterPaletteChange8Bit256)->Unit(benchmark::kMicrosecond);

}  // namespace
