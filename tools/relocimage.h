// Writer of relocatable module files: the code image (".bin", little-endian 32-bit words)
// and its relocation list (".rel", entries of offset | type, a high-half entry followed by its
// full value, ended by 0xFFFFFFFF). Also the single-file form the fuzz target reads: the code
// image's size as a 32-bit word, the code image, then the relocation list. Shared by the
// module tool and the checks.
#pragma once
#include <cstdint>
#include <vector>

namespace relocimage {

struct Relocation {
  uint32_t type;        // 0 word, 1 high half, 2 low half, 3 jump target
  uint32_t offset;      // byte offset into the code image, a multiple of 4
  uint32_t value = 0;   // the full value, for a high half only
};

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> CodeImage(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) Put32(out, w);
  return out;
}

// The list entries without their end marker.
inline std::vector<uint32_t> Entries(const std::vector<Relocation>& relocations) {
  std::vector<uint32_t> out;
  for (const Relocation& r : relocations) {
    out.push_back((r.offset & ~3u) | (r.type & 3u));
    if ((r.type & 3u) == 1) out.push_back(r.value);
  }
  return out;
}

// Raw list words, as given (for damaged lists), optionally followed by the end marker.
inline std::vector<uint8_t> RawList(const std::vector<uint32_t>& entries, bool endMarker) {
  std::vector<uint8_t> out;
  for (uint32_t e : entries) Put32(out, e);
  if (endMarker) Put32(out, 0xFFFFFFFFu);
  return out;
}

inline std::vector<uint8_t> RelocationList(const std::vector<Relocation>& relocations) {
  return RawList(Entries(relocations), true);
}

inline std::vector<uint8_t> FuzzInput(const std::vector<uint8_t>& code, const std::vector<uint8_t>& list) {
  std::vector<uint8_t> out;
  Put32(out, static_cast<uint32_t>(code.size()));
  out.insert(out.end(), code.begin(), code.end());
  out.insert(out.end(), list.begin(), list.end());
  return out;
}

}  // namespace relocimage
