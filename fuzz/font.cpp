// Fuzz target: font files as the font loader reads them: checked, built into glyph textures,
// measured, printed into an ordering table and released.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Pc/display.h"
#include "Pc/texture.h"
#include "core/init.h"
#include "core/memory.h"
#include "fuzz/fuzzsupport.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/palette.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  Mem_CreatePool();
  Init_SplitHeaps(16);
  qvfuzz::SetUpHostTextures();
  ScreenWidth = 512;
  ScreenHeight = 240;
  Pal_Init(256, 80);
  Db_Init(0, 0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size > (1 << 16)) return 0;
  // The loader reads from a pool block, as it would from a loaded file.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size ? size : 4), 1, 1, nullptr));
  if (size) memcpy(block, data, size);
  auto* font = new CFont(block, static_cast<int32_t>(size), "fuzz.fnt");
  if (font->Valid()) {
    Db_BeginFrame();
    static const char kText[] = "Hello World 0123 {x} ~a| [b] <c> ^ ?!:.,-%+'#/$_ @\xF8";
    font->GetTextWidth(kText);
    font->GetTextHeight(kText);
    font->Print(10, 10, kText, 0);
    font->mapping = 2;
    font->hAlign = 1;
    font->vAlign = 2;
    font->Print(256, 120, kText, 1);
    font->mapping = 1;
    font->monospace = 1;
    font->Print(500, 200, kText, 0);
    char fit[64];
    strcpy(fit, "A TEXT TO SHORTEN");
    font->FitText(fit, 40);
  }
  delete font;
  Mem_Free(block);
  return 0;
}
