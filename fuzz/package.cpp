// Fuzz target: the package reader (entry walk of a loaded package).
#include <cstdint>
#include <cstring>
#include <string>

#include "core/init.h"
#include "core/memory.h"
#include "core/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    return true;
  }();
  (void)ready;
  if (size > 1000000) return 0;
  PRE_CreateManager();
  void* block = Mem_Alloc(static_cast<int32_t>(size), 1, 1, nullptr);
  memcpy(block, data, size);
  pPREManager->AddBuffer(block, "fuzz.pre");
  // Ask for every name that appears in the input, and a few others.
  int asked = 0;
  for (size_t i = 4; i < size && asked < 64; ++i) {
    size_t n = 0;
    while (i + n < size && data[i + n] && n < 15) ++n;
    if (n > 0 && n < 15) {
      std::string name(reinterpret_cast<const char*>(data + i), n);
      int32_t out = 0;
      if (uint8_t* hit = static_cast<uint8_t*>(pPREManager->FindFile(name.c_str(), &out))) {
        volatile uint8_t sink = out > 0 ? hit[out - 1] : 0;
        (void)sink;
      }
      ++asked;
    }
    i += n;
  }
  int32_t out = 0;
  pPREManager->FindFile("MISSING.BIN", &out);
  PRE_DeleteManager();
  return 0;
}
