// Fuzz target: the relocation of a module's code image by its relocation list. The input is
// the code image's size as a 32-bit word, the code image, then the list.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/reloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1000000) return 0;
  uint32_t codeSize;
  memcpy(&codeSize, data, 4);
  const size_t rest = size - 4;
  if (codeSize > rest) codeSize = static_cast<uint32_t>(rest);
  // Exactly sized copies, so any access past either end is caught.
  std::vector<uint8_t> code(data + 4, data + 4 + codeSize);
  std::vector<uint8_t> list(data + 4 + codeSize, data + size);
  const std::vector<uint8_t> before = code;
  bool ok = Reloc_Relocate(code.data(), static_cast<int32_t>(code.size()), list.data(),
                           static_cast<int32_t>(list.size()), 0x0001C000u, "fuzz");
  // A refused image is left untouched.
  if (!ok && code != before) __builtin_trap();
  return 0;
}
