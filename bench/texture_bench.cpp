// The texture table's hot paths: a 256 x 256 8-bit region texture converted through its
// palette and uploaded (staging surface filled, blitted onto a new texture surface), and the
// same texture converted again after a palette change (the existing surface is reused). With
// argument 1 the texture is also drawn once, so that its pixels go to OpenGL (GL_RGB5_A1).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Pc/display.h"
#include "Pc/texture.h"
#include "bench/benchsupport.h"
#include "core/init.h"
#include "core/memory.h"
#include "platform/win32/window.h"

namespace {

// The display device (shared with the other benchmarks of the process when they made one), the
// 1-5-5-5 texture format and a device that wants powers of two.
bool SetUpTable() {
  static bool ready = false;
  if (ready) return true;
  if (!pD3DDevice) {
    if (!MemoryPool) {
      Mem_CreatePool();
      Init_SplitHeaps(16);
    }
    if (!qvbench::OpenDisplay("QuarvelTextureBench")) return false;
  }
  ChooseTextureFormat();
  TexturePow2Only = 1;
  MaxTextureWidth = MaxTextureHeight = 256;
  MinTextureWidth = MinTextureHeight = 1;
  ready = true;
  return true;
}

// Draws one small textured triangle with the texture, so that the display layer copies the
// surface into its OpenGL texture.
void DrawWith(D3DTexture* t) {
  struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  } v[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {2, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0}, {0, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
  pD3DDevice->BeginScene();
  pD3DDevice->SetTexture(0, t->surface);
  pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0x144, v, 3, 0);
  pD3DDevice->SetTexture(0, nullptr);
  pD3DDevice->EndScene();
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
  if (!SetUpTable()) {
    state.SkipWithError("no display device");
    return;
  }
  SFixture fx;
  CreateD3DPalette(42, fx.colours, 256);
  for (auto _ : state) {
    STextureNode node = {};
    D3DTexture* t = AddSpoolTexture(fx.get(), 42, &node);
    if (state.range(0)) DrawWith(t);
    benchmark::DoNotOptimize(t->surface);
    FreeD3DTexture(t);
  }
  FreeAllTexturesAndPalettes();
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_ConvertAndUpload8Bit256)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReconvertAfterPaletteChange8Bit256(benchmark::State& state) {
  if (!SetUpTable()) {
    state.SkipWithError("no display device");
    return;
  }
  SFixture fx;
  SD3DPalette* palette = CreateD3DPalette(42, fx.colours, 256);
  STextureNode node = {};
  D3DTexture* t = AddSpoolTexture(fx.get(), 42, &node);
  uint16_t fresh[256];
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < 256; i++) fresh[i] = static_cast<uint16_t>((i + step) * 0x41);
    step++;
    SetD3DPaletteColours(palette, fresh);
    if (state.range(0)) DrawWith(t);
    benchmark::DoNotOptimize(palette->converted[1]);
  }
  FreeAllTexturesAndPalettes();
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_ReconvertAfterPaletteChange8Bit256)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
