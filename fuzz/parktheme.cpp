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
  CLevelGen* gen = qvfuzz::MakePlayGenerator(std::vector<uint8_t>(data, data + size));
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
  qvfuzz::FreePlayGenerator(gen);
  return 0;
}
