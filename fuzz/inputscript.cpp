// The scripted input source's parser on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/dinput/testinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return freopen("/dev/null", "w", stderr) != nullptr; }();
  (void)quiet;
  TestInput_ParseScript(reinterpret_cast<const char*>(data), size, "fuzz");
  return 0;
}
