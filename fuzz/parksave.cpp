// Fuzz target: park save blocks as the park slot files and the card bring them. The block is
// decoded into a fresh map; a block that is taken must encode again into one that is taken,
// with the same size and theme. The same bytes are then loaded into the cell block and brought
// into use by a generator, as the level select does, and built as a level for play.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/init.h"
#include "core/memory.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/parkfuzz.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/parksave.h"

namespace {

void FreshMap() {
  // Each run ends by releasing the map, so none is left from the last one.
  LevelGen_ForgetMemory();
  qvfuzz::SetUpHeadlessSpool();
  for (int theme = 0; theme < PARK_THEMES; theme++) qvfuzz::PlaceParkTheme(theme);
  GridSizeIndex = 1;
  ParkWidth = ParkDepth = 24;
  SetPieceTheme(0);
  EditorGlobal_AllocMap();
  LevelGen_PrepareMap(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  FreshMap();
  // A copy of exactly the input's size, so that reads past it are caught.
  auto* block = static_cast<uint8_t*>(malloc(size ? size : 1));
  memcpy(block, data, size);
  int out[2];
  if (LevelGen_DecodePark(block, static_cast<int32_t>(size), out)) {
    GridSizeIndex = out[0];
    ParkWidth = ParkGridSizes[out[0]].width;
    ParkDepth = ParkGridSizes[out[0]].depth;
    SetPieceTheme(out[1]);
    LevelGen_PrepareMap(0);
    SParkSaveBuffer record{};
    int32_t encoded = LevelGen_EncodePark(&record);
    int again[2];
    if (!encoded || !LevelGen_DecodePark(record.block, encoded, again) || again[0] != out[0] || again[1] != out[1])
      abort();
    Mem_Free(record.block);
  }
  free(block);

  ParkMapState = PARK_MAP_LOADED;
  memcpy(static_cast<SParkCell*>(pParkMapRows[0]), data, size < PARK_CELL_BLOCK_SIZE ? size : PARK_CELL_BLOCK_SIZE);
  CLevelGen* generator = nullptr;
  LevelGen_CreateGenerator(&generator, 1);
  delete generator;
  LevelGen_ReleaseRegion(1);
  EditorGlobal_ReleaseMap();
  Spool_Reset();
  Mem_DestroyPool();
  return 0;
}
