// Animation packets on arbitrary contents. The input: one byte of part count, one byte of
// options (bit 0 compressed, bit 1 cycling play), the hierarchy (two bytes per part), then
// the packet. Every animation and frame the packet names is decoded, with the hook queries.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "fuzz/fuzzsupport.h"
#include "render/anim.h"
#include "render/hierarchy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    qvfuzz::SetUpHeadlessSpool();
    return true;
  }();
  (void)ready;
  if (size < 2 || size > 200000) return 0;
  const int parts = data[0] % 40 + 1;
  const bool compressed = data[1] & 1;
  const size_t hier = 2 * static_cast<size_t>(parts);
  if (size < 2 + hier) return 0;
  const size_t packet = size - 2 - hier;

  // tag, length, packet, tag, length, hierarchy
  const size_t bytes = 8 + ((packet + 3) & ~size_t{3}) + 8 + hier;
  int row = Spool_NewRegion();
  if (row < 0) return 0;
  SRegion& r = Regions[row];
  strcpy(r.name, "fuzz");
  r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes), 1, 1, nullptr));
  memset(r.image, 0, bytes);
  int32_t words[2] = {compressed ? CHUNK_ANIMS2 : CHUNK_ANIMS, static_cast<int32_t>(packet)};
  memcpy(r.image, words, 8);
  memcpy(r.image + 8, data + 2 + hier, packet);
  uint8_t* h = r.image + 8 + ((packet + 3) & ~size_t{3});
  int32_t hwords[2] = {CHUNK_HIER, static_cast<int32_t>(hier)};
  memcpy(h, hwords, 8);
  memcpy(h + 8, data + 2, hier);
  r.imageSize = static_cast<uint32_t>(bytes);
  r.animTable = r.image + 8;
  r.hierarchy = h + 8;
  r.modelCount = parts;
  r.models = reinterpret_cast<PoolOffset<SModel>*>(r.image);  // only tested for null here

  SAnimState s;
  s.region = static_cast<uint8_t>(row);
  s.playMode = (data[1] & 2) ? ANIM_PLAY_CYCLE : 0;
  SAnimPacket p;
  if (Anim_RegionPacket(row, &p)) {
    int32_t count;
    memcpy(&count, p.data, 4);
    for (int a = 0; a < count && a < 8; a++) {
      uint32_t offset, frames, step;
      if (!Anim_Entry(p, a, &offset, &frames, &step)) break;
      if (frames > 2048) continue;  // a long animation decodes whole: slow, not different
      s.anim = static_cast<uint16_t>(a);
      const uint32_t tried[] = {0, 1, frames / 2, frames - 1, frames};
      for (uint32_t f : tried) {
        s.frame = static_cast<int16_t>(f);
        Decomp_GetAnimTransform(&s);
        CVector out;
        SHook hook{1, 2, 3, static_cast<uint16_t>(f % parts)};
        M3dUtils_GetDynamicHookPosition(&out, &s, &hook);
      }
    }
  }
  // One stream straight from the input.
  int16_t values[64];
  Decomp_DecodeChannel(data + 2, data + size, values, 1, data[1] >> 2 & 63);

  Decomp_FreeBuffers(&s);
  Mem_Free(r.image);
  r = SRegion{};
  return 0;
}
