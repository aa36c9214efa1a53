// Fuzz target: "cretex.bin" images as the texture-set database reads them, then the walks the
// editor makes over the sets it accepted.
#include <cstdint>
#include <cstring>

#include "core/init.h"
#include "core/memory.h"
#include "createskater/texturedb.h"

namespace {

// The static flag limits this to the first input, so later inputs share one pool and each run has
// to free its own block and database.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  Mem_CreatePool();
  Init_SplitHeaps(16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size > (1 << 16)) return 0;
  // An empty input still gets a 4-byte block, while Parse is told the true size of 0.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size ? size : 4), 1, 1, nullptr));
  if (size) memcpy(block, data, size);
  auto* db = new CTextureSetDatabase(0);
  db->Parse(block, static_cast<int32_t>(size), "cretex.bin");
  for (int kind = 0; kind <= 6; kind++) {
    const int32_t first = db->FirstOfKind(kind);
    if (first < 0) continue;
    int32_t id = first;
    // The id reached after eight forward steps feeds the family lookup, and the backward steps
    // start from it too.
    for (int i = 0; i < 8; i++) id = db->Step(-1, id, 1);
    const int32_t root = db->FindPrevInFamily(-1, id);
    for (int i = 0; i < 8; i++) id = db->Step(root, id, -1);
    if (const STextureSet* set = db->FindSet(id))
      for (int t = 0; t < set->textureCount; t++) (void)strlen(set->textures[t]->name);
  }
  // Deleted before the block is freed, so the destructor runs while the bytes it parsed still
  // exist.
  delete db;
  Mem_Free(block);
  return 0;
}
