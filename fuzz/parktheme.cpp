// Fuzz target: a park theme's pieces file. The input is the theme's model file; a file the
// model loader takes is used by a play generator to build a park with one of each of a few
// pieces on it, which reads every model's box, faces and vertices.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/parkfuzz.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 262144 || size < 16) return 0;
  LevelGen_ForgetMemory();
  qvfuzz::SetUpHeadlessSpool();
  qvfuzz::PlaceParkTheme(0, std::vector<uint8_t>(data, data + size));
  GridSizeIndex = 0;
  ParkWidth = ParkDepth = 16;
  SetPieceTheme(0);
  EditorGlobal_AllocMap();
  LevelGen_PrepareMap(1);
  ParkMapState = PARK_MAP_IN_USE;
  auto* gen = new CLevelGen(1);
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  gen->SetThemeAndSize(0, 0, 1);
  // A few pieces side by side and on top of each other, turned every way.
  const int pieces[] = {98, 34, 72, 2, 84, 117, 25, 23};
  int x = 0;
  for (int piece : pieces) {
    for (int r = 0; r < 4; r++, x += 2)
      if (x < 14) gen->PlacePiece(x, (r * 3) % 14, 0, r, piece);
    x %= 14;
  }
  int region = -1;
  gen->Generate(&region, 1);
  delete gen;
  LevelGen_ReleaseRegion(1);
  EditorGlobal_ReleaseMap();
  Spool_Reset();
  Mem_DestroyPool();
  return 0;
}
