// Fuzz target: a park theme's rail file ("SkEd<n>_T"). The input is installed as the loaded
// trigger file and read into the sample theme's pieces; a play park with rail pieces side by
// side, turned every way, then places and combines the rails.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/parkfuzz.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/parkrails.h"
#include "parkeditor/pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  CLevelGen* gen = qvfuzz::MakePlayGenerator();
  LevelGen_FreeThemeRails(gen);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size < 16 ? 16 : size), 0, 1, nullptr));
  memcpy(image, data, size);
  if (Trig_InstallImage(image, static_cast<int32_t>(size), "fuzz")) {
    LevelGen_ReadThemeRails(gen, "fuzz");
    Trig_UnloadFile();
  }
  const int pieces[] = {56, 34, 72, 56};
  int x = 0;
  for (int piece : pieces)
    for (int r = 0; r < 4; r++, x += 2)
      if (x < 14) gen->PlacePiece(x, (r * 3) % 14, 0, r, piece);
  int region = -1;
  gen->Generate(&region, 1);
  gen->CreateRails();
  gen->BuildTriggerFile();
  if (pTrigFile) {
    Trig_FreeTriggers();
    Trig_UnloadFile();
  }
  qvfuzz::FreePlayGenerator(gen);
  return 0;
}
