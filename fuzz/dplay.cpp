// Packets from a network peer. The input: one byte choosing the receiving side (host from a
// joined side, host from a new side, joining side), then the packet, which also goes through the
// session query and answer readers.
#include <cstddef>
#include <cstdint>

#include "platform/dplay/dpparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 70000) return 0;
  DPlay_ParsePacket(data[0] % 3, data + 1, size - 1);
  return 0;
}
