// The coprocessor's hot paths: one vertex and three vertices rotated, translated and
// projected, and the matrix products.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Pc/geom.h"
#include "Pc/gte.h"

namespace {

constexpr int kVertexCount = 1024;  // a model's worth of vertices, cycled through

struct SVertex {
  int16_t x, y, z;
};

SVertex gVertices[kVertexCount];

void SetUpView() {
  SMatrix m{};
  GeomFloat_AnglesToMatrixYXZ(CShortVector{200, 700, 50}, &m);
  std::memcpy(GteRotation, m.m, sizeof GteRotation);
  GteTranslation[0] = 30;
  GteTranslation[1] = -40;
  GteTranslation[2] = 1500;
  GteProjection = 300;
  GteScreenOffset[0] = 256;
  GteScreenOffset[1] = 120;
  uint32_t seed = 12345;
  for (SVertex& v : gVertices) {
    seed = seed * 1664525u + 1013904223u;
    v.x = int16_t((seed >> 8) % 2001) - 1000;
    v.y = int16_t((seed >> 12) % 2001) - 1000;
    v.z = int16_t((seed >> 4) % 2001) - 1000;
  }
}

void BM_TransformProjectV0(benchmark::State& state) {
  SetUpView();
  int i = 0;
  for (auto _ : state) {
    const SVertex& v = gVertices[i];
    i = (i + 1) & (kVertexCount - 1);
    GteV0[0] = v.x;
    GteV0[1] = v.y;
    GteV0[2] = v.z;
    Gte_TransformProjectV0();
    // The point is read as the renderer reads it, into a register for the primitive.
    uint32_t point;
    std::memcpy(&point, &GteScreenXY[1], sizeof point);
    benchmark::DoNotOptimize(point);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformProjectV0);

void BM_TransformProjectV012(benchmark::State& state) {
  SetUpView();
  int i = 0;
  for (auto _ : state) {
    const SVertex& a = gVertices[i];
    const SVertex& b = gVertices[(i + 1) & (kVertexCount - 1)];
    const SVertex& c = gVertices[(i + 2) & (kVertexCount - 1)];
    i = (i + 3) & (kVertexCount - 1);
    GteV0[0] = a.x, GteV0[1] = a.y, GteV0[2] = a.z;
    GteV1[0] = b.x, GteV1[1] = b.y, GteV1[2] = b.z;
    GteV2[0] = c.x, GteV2[1] = c.y, GteV2[2] = c.z;
    Gte_TransformProjectV012();
    uint64_t points[2];
    std::memcpy(points, GteScreenXY, sizeof points);
    benchmark::DoNotOptimize(points[0]);
    benchmark::DoNotOptimize(points[1]);
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_TransformProjectV012);

// The integer matrix product (32-bit sums, not saturated).
void BM_MulRotation(benchmark::State& state) {
  SMatrix a{}, b{}, out{};
  GeomFloat_AnglesToMatrixYXZ(CShortVector{100, 200, 300}, &a);
  GeomFloat_AnglesToMatrixYXZ(CShortVector{-400, 500, -600}, &b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    GeomFloat_MulRotation(&out, &a, &b);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MulRotation);

// The coprocessor matrix product, column by column through Gte_RotateIR.
void BM_MulRotationByMatrix(benchmark::State& state) {
  SMatrix a{}, b{}, out{};
  GeomFloat_AnglesToMatrixYXZ(CShortVector{100, 200, 300}, &a);
  GeomFloat_AnglesToMatrixYXZ(CShortVector{-400, 500, -600}, &b);
  std::memcpy(GteRotation, a.m, sizeof GteRotation);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b);
    Geom_MulRotationByMatrix(&b, &out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MulRotationByMatrix);

// A model-hierarchy step: rotation and translation composed through the coprocessor.
void BM_ComposeShortMatrix(benchmark::State& state) {
  SMatrix a{}, b{};
  GeomFloat_AnglesToMatrixYXZ(CShortVector{100, 200, 300}, &a);
  GeomFloat_AnglesToMatrixYXZ(CShortVector{-400, 500, -600}, &b);
  SShortMatrix sa{}, sb{}, out{};
  std::memcpy(sa.m, a.m, sizeof sa.m);
  std::memcpy(sb.m, b.m, sizeof sb.m);
  sa.t[0] = 10, sa.t[1] = -20, sa.t[2] = 30;
  sb.t[0] = -5, sb.t[1] = 15, sb.t[2] = 25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sb);
    Geom_ComposeShortMatrix(&out, &sa, &sb);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ComposeShortMatrix);

}  // namespace

#if defined(__x86_64__)
namespace {
// A chain of dependent one-cycle additions: the time per addition is the core's cycle time at
// the moment, against which the figures above can be read when the machine's clock varies.
void BM_CycleReference(benchmark::State& state) {
  uint64_t x = 1;
  for (auto _ : state)
    for (int i = 0; i < 64; i++) asm volatile("add $1, %0" : "+r"(x));
  benchmark::DoNotOptimize(x);
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_CycleReference);
}  // namespace
#endif
