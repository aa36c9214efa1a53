// Writers of the texture-wibble (chunk 6) and colour-pulse (chunk 7) packets of a model file,
// from the same layout the renderer reads.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/psxwriter.h"

namespace qvwibble {

struct WibbleVertex {
  uint8_t u = 0, v = 0, uWobble = 0, vWobble = 0;
};
struct WibbleGroup {
  int32_t item = 0;  // index of the item in the file's item records
  int16_t uSpeed = 0, vSpeed = 0;
  int32_t rate = 0;
  std::vector<std::vector<WibbleVertex>> faces;  // four vertices each
};

inline psxw::Chunk WibbleChunk(const std::vector<WibbleGroup>& groups) {
  psxw::Out o;
  for (const WibbleGroup& g : groups) {
    o.i32(12 + 36 * g.item);
    o.i16(g.uSpeed);
    o.i16(g.vSpeed);
    o.i32(g.rate);
    o.u16(static_cast<uint16_t>(g.faces.size()));
    o.u8(0);
    o.u8(0);
    for (const auto& face : g.faces)
      for (int c = 0; c < 4; c++) {
        WibbleVertex v = c < static_cast<int>(face.size()) ? face[c] : WibbleVertex{};
        o.u8(v.u);
        o.u8(v.v);
        o.u8(v.uWobble);
        o.u8(v.vWobble);
      }
  }
  o.i32(0);
  return psxw::Chunk{6, o.bytes};
}

struct PulseKey {
  uint8_t r = 0, g = 0, b = 0, interval = 0;
};
struct PulseRecord {
  uint8_t index = 0;
  uint8_t key = 0, time = 0;
  std::vector<PulseKey> keys;
};

inline psxw::Chunk PulseChunk(const std::vector<PulseRecord>& records) {
  psxw::Out o;
  for (const PulseRecord& r : records) {
    o.u8(r.index);
    o.u8(static_cast<uint8_t>(r.keys.size()));
    o.u8(r.key);
    o.u8(r.time);
    for (const PulseKey& k : r.keys) {
      o.u8(k.r);
      o.u8(k.g);
      o.u8(k.b);
      o.u8(k.interval);
    }
  }
  return psxw::Chunk{7, o.bytes};
}

}  // namespace qvwibble
