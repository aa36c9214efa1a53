// A small hand-built level for the line queries: a floor, a wall, a steep slope, a trigger
// polygon, a stack of floors with different face bits, and a floor in the grid's last column,
// in a 4 x 4 zone grid of 512-unit cells over 0..2048 in x and z. Written with the model-file
// writer and loaded as environment slot 0.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/spool.h"
#include "core/spoolqueue.h"
#include "objects/item.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

namespace colijtest {

using P3 = std::array<int, 3>;

// Adds a quad (or, with three corners, a triangle) in outline order, wound so that a line
// coming from the side its normal faces passes inside every edge.
inline void AddFace(psxw::Model& m, std::vector<P3> outline, P3 normal, uint16_t flags2 = 0) {
  auto sub = [](P3 a, P3 b) { return P3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  P3 u = sub(outline[1], outline[0]), v = sub(outline[2], outline[0]);
  long long cx = 1LL * u[1] * v[2] - 1LL * u[2] * v[1], cy = 1LL * u[2] * v[0] - 1LL * u[0] * v[2],
            cz = 1LL * u[0] * v[1] - 1LL * u[1] * v[0];
  if (cx * normal[0] + cy * normal[1] + cz * normal[2] > 0)
    outline = std::vector<P3>(outline.rbegin(), outline.rend());
  const uint8_t base = static_cast<uint8_t>(m.vertices.size());
  auto push = [&](P3 p) {
    m.vertices.push_back(psxw::Vertex{int16_t(p[0]), int16_t(p[1]), int16_t(p[2]), 0});
  };
  psxw::Face f;
  f.flags = 0x0080;
  if (outline.size() == 3) {
    for (const P3& p : outline) push(p);
    f.flags |= 0x10;
    f.vertex[0] = base;
    f.vertex[1] = base + 1;
    f.vertex[2] = f.vertex[3] = base + 2;
  } else {
    // Outline 0-1-3-2.
    push(outline[0]);
    push(outline[1]);
    push(outline[3]);
    push(outline[2]);
    f.vertex[0] = base;
    f.vertex[1] = base + 1;
    f.vertex[2] = base + 2;
    f.vertex[3] = base + 3;
  }
  uint16_t n = 0;
  for (; n < m.normals.size(); n++)
    if (m.normals[n].x == normal[0] && m.normals[n].y == normal[1] && m.normals[n].z == normal[2])
      break;
  if (n == m.normals.size())
    m.normals.push_back(psxw::Vertex{int16_t(normal[0]), int16_t(normal[1]), int16_t(normal[2]), 0});
  f.normal = n;
  f.flags2 = flags2;
  m.faces.push_back(f);
}

inline void FitBox(psxw::Model& m) {
  int16_t b[6] = {INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX};
  for (const psxw::Vertex& v : m.vertices) {
    const int16_t c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; i++) {
      if (c[i] > b[2 * i]) b[2 * i] = c[i];
      if (c[i] < b[2 * i + 1]) b[2 * i + 1] = c[i];
    }
  }
  for (int i = 0; i < 6; i++) m.box[i] = b[i];
  m.radius = 2000 << 12;
}

constexpr P3 kUp{0, -4096, 0};  // a floor's normal: up is -y

enum Item { kFloor, kWall, kSlope, kTrigger, kStack, kCorner, kItems };

// Model checksums (also the trigger checksums of the items).
inline uint32_t Checksum(int model) { return 0x7100C000u + uint32_t(model); }

inline psxw::File LevelFile() {
  psxw::File f;
  std::vector<psxw::Model> m(kItems);
  // Floor: x, z 0..1024 at y 0.
  AddFace(m[kFloor], {{0, 0, 0}, {0, 0, 1024}, {1024, 0, 1024}, {1024, 0, 0}}, kUp);
  // Wall facing -x at x 1536, z 0..512, y -256..0.
  AddFace(m[kWall], {{1536, 0, 0}, {1536, -256, 0}, {1536, -256, 512}, {1536, 0, 512}},
          {-4096, 0, 0});
  // Steep slope (normal 60 degrees from up) over x 1100..1200, z 1100..1200.
  AddFace(m[kSlope], {{1100, 0, 1100}, {1200, -173, 1100}, {1200, -173, 1200}, {1100, 0, 1200}},
          {-3547, -2048, 0});
  // Trigger polygon facing -z at z 1800, x 1600..1800, y -256..0.
  AddFace(m[kTrigger], {{1600, 0, 1800}, {1800, 0, 1800}, {1800, -256, 1800}, {1600, -256, 1800}},
          {0, 0, -4096}, FACE2_TRIGGER);
  // The stack over x 100..300, z 1600..1800: one floor per face bit, topmost first.
  const std::pair<int, uint16_t> stack[] = {{-50, FACE2_SKATER}, {-40, FACE2_BIT6},
                                            {-30, FACE2_TRIGGER}, {-20, FACE2_CAMERA},
                                            {-10, 0}};
  for (auto [y, bits] : stack)
    AddFace(m[kStack], {{100, y, 1600}, {100, y, 1800}, {300, y, 1800}, {300, y, 1600}}, kUp, bits);
  // A floor triangle reaching the grid's far corner x 2048, z 0.
  AddFace(m[kCorner], {{1900, 0, 0}, {2048, 0, 0}, {2048, 0, 150}}, kUp);
  for (int i = 0; i < kItems; i++) {
    m[i].checksum = Checksum(i);
    FitBox(m[i]);
  }
  f.models = m;
  for (int i = 0; i < kItems; i++) f.items.push_back(psxw::Item{0, 0, 0, 0, uint16_t(i)});
  psxw::ZoneGrid g;
  g.minX = g.minZ = 0;
  g.maxX = g.maxZ = 2048 << 12;
  g.cellsX = g.cellsZ = 4;
  g.cells.assign(4, std::vector<std::vector<int32_t>>(4));
  auto put = [&](int x, int z, int item) { g.cells[z][x].push_back(item); };
  for (int x = 0; x < 2; x++)
    for (int z = 0; z < 2; z++) put(x, z, kFloor);
  put(2, 0, kWall);
  put(3, 0, kWall);
  put(2, 2, kSlope);
  put(3, 3, kTrigger);
  put(0, 3, kStack);
  put(3, 0, kCorner);
  f.chunks.push_back(psxw::ZoneChunk(g));
  return f;
}

// Loads a file as environment slot 0 with its items on the environment chain.
inline int LoadEnvironment(const std::vector<uint8_t>& bytes) {
  int row = qvtest::PlacePsxInRegion(bytes, "level");
  EnviroSlots[0].region = row;
  Spool_SetupRegion(row);
  EnviroSlots[0].modelChecksums = Regions[row].modelChecksums;
  AttachNewEnviro(row);
  M3dColij_ResetCaches();
  return row;
}

inline CVector U(int x, int y, int z) { return CVector{x * 4096, y * 4096, z * 4096}; }

inline SCollisionLine Line(CVector a, CVector b) {
  SCollisionLine line{};
  line.start = a;
  line.end = b;
  M3dColij_InitLine(&line);
  return line;
}

class LevelTest : public qvtest::SpoolTest {
 protected:
  void SetUp() override {
    SpoolTest::SetUp();
    ColijCameraOnly = ColijToggleBit6 = ColijLineOfSight = ColijTriggersOnly = 0;
    ColijSkaterFaces = 0;
    row = LoadEnvironment(psxw::Build(LevelFile()));
  }
  CItem* ItemAt(int i) { return &Regions[row].items[i]; }
  int row = -1;
};

}  // namespace colijtest
