// Zone chunks on arbitrary contents: the checks and build of the grid against an environment
// of 16 items, then line queries through whatever grid was built.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "fuzz/fuzzsupport.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "tools/psxwriter.h"

namespace {

// 16 one-face items over 0..2048 units in x and z.
std::vector<uint8_t> Environment() {
  // The tile's one face uses the four corners of a 64 by 64 square in the y = 0 plane, with the
  // normal pointing along negative y.
  psxw::File f;
  psxw::Model tile;
  tile.vertices = {{0, 0, 0, 0}, {0, 0, 64, 0}, {64, 0, 0, 0}, {64, 0, 64, 0}};
  tile.normals = {{0, -4096, 0, 0}};
  psxw::Face face;
  face.flags = 0x0080;
  tile.faces = {face};
  tile.box[0] = tile.box[4] = 64;
  f.models = {tile};
  // Column is i % 4 and row is i / 4, 512 units apart, shifted left 12 bits: item 6 gets x = 1024
  // and z = 512 before the shift.
  for (int i = 0; i < 16; i++)
    f.items.push_back(psxw::Item{0, ((i % 4) * 512) << 12, 0, ((i / 4) * 512) << 12, 0});
  return psxw::Build(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs on the first input only. The environment then stays for the whole process, so each input
  // must undo just its zone and the caches.
  static bool ready = [] {
    qvfuzz::SetUpHeadlessSpool();
    std::vector<uint8_t> bytes = Environment();
    int row = Spool_NewRegion();
    SRegion& r = Regions[row];
    strcpy(r.name, "zone");
    r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
    memcpy(r.image, bytes.data(), bytes.size());
    r.imageSize = static_cast<uint32_t>(bytes.size());
    EnviroSlots[0].region = row;
    Spool_SetupRegion(row);
    // Read after Spool_SetupRegion, so that the slot gets the region's pointer as it stands after
    // set-up.
    EnviroSlots[0].modelChecksums = r.modelChecksums;
    AttachNewEnviro(row);
    return true;
  }();
  (void)ready;
  if (size > 100000) return 0;
  // The input is const, so the build gets its own writable copy of exactly the input's length.
  std::vector<uint8_t> chunk(data, data + size);
  M3dZone_Build(0, chunk.data(), static_cast<int32_t>(chunk.size()));
  if (ZoneGrid.valid) {
    // Lines across, along and outside the grid, from its own bounds.
    const int32_t lo = ZoneGrid.minX, hi = ZoneGrid.maxX, zlo = ZoneGrid.minZ, zhi = ZoneGrid.maxZ;
    // Halving the bounds before adding keeps the midpoint in range: 2000000000 and 2100000000 give
    // 2050000000, while their sum would overflow.
    const CVector ends[][2] = {{{lo, -4096, zlo}, {hi, 4096, zhi}},
                               {{hi, -4096, zlo}, {lo, 4096, zhi}},
                               {{lo / 2 + hi / 2, -40960, zlo}, {lo / 2 + hi / 2, 40960, zlo}},
                               {{hi, -4096, zhi}, {hi, 4096, zhi}},
                               {{lo - 4096, 0, zlo / 2 + zhi / 2}, {hi + 4096, 0, zlo / 2 + zhi / 2}}};
    for (const auto& e : ends) {
      SCollisionLine line{};
      line.start = e[0];
      line.end = e[1];
      M3dColij_InitLine(&line);
      M3dZone_QueryLine(&line, 0);
    }
  }
  // Leaves the next input without this one's grid or cached collision results.
  M3dZone_Clear(0);
  M3dColij_ResetCaches();
  return 0;
}
