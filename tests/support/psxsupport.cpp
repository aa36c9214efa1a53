/*
 * Gives checks a fresh memory pool and region table, and copies model-file bytes into a region's
 * image. The pool has to exist before PlacePsxInRegion runs, because the image comes from
 * Mem_Alloc.
 */
#include "tests/support/psxsupport.h"

#include <cstring>

#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"

namespace qvtest {

int PlacePsxInRegion(const std::vector<uint8_t>& bytes, const char* name) {
  int row = Spool_NewRegion();
  if (row < 0) return row;
  SRegion& r = Regions[row];
  snprintf(r.name, sizeof r.name, "%s", name);
  r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
  memcpy(r.image, bytes.data(), bytes.size());
  r.imageSize = static_cast<uint32_t>(bytes.size());
  return row;
}

int LoadPsxIntoRegion(const std::vector<uint8_t>& bytes, const char* name) {
  int row = PlacePsxInRegion(bytes, name);
  if (row >= 0) Spool_SetupRegion(row);
  return row;
}

void SpoolTest::SetUp() {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  pSpoolTextureTable = &SpoolHeadlessTextureTable;
  Spool_Reset();
}

void SpoolTest::TearDown() {
  // The regions are reset while the pool that holds their images still exists.
  Spool_Reset();
  Mem_DestroyPool();
}

}  // namespace qvtest
