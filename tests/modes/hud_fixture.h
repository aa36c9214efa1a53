// Shared by the HUD checks: the skater set-up of the skater checks on a headless display, with
// the HUD's fonts and pictures in the pack, and a font loaded for the panel's text styles.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "core/fileio.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/ordertable.h"
#include "render/palette.h"
#include "modes/message.h"
#include "modes/panel.h"
#include "tests/skater/skater_fixture.h"
#include "tests/support/device.h"
#include "tests/support/packwriter.h"
#include "tools/bmpwriter.h"
#include "tools/fntwriter.h"

namespace hudtest {

// 60 glyphs 8 wide (glyph 0, also the space, 10 wide), 10 high with 8 rows above the baseline.
inline std::vector<uint8_t> HudFontFile(uint16_t colour) {
  std::vector<qvfnt::Glyph> glyphs;
  for (int i = 0; i < 60; i++) glyphs.push_back(qvfnt::Solid(i == 0 ? 10 : 8, 10, 8, 1));
  return qvfnt::Write(glyphs, {qvfnt::kMagenta, colour, 0x03E0});
}

// An 8-bit picture: a frame of the second colour around the first (magenta inside is clear).
inline std::vector<uint8_t> HudPicture(int w, int h, qvbmp::Rgb inside, qvbmp::Rgb edge) {
  std::vector<uint8_t> pixels(size_t(w) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) pixels[size_t(y) * w + x] = 1;
  return qvbmp::WriteIndexed(w, h, 8, {inside, edge}, pixels);
}

class HudTest : public skatertest::SkaterTest {
 protected:
  virtual int DisplayWidth() const { return 512; }
  virtual int DisplayHeight() const { return 240; }

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(DisplayWidth(), DisplayHeight()));
    SkaterTest::SetUp();
    qvtest::AllowAnyTextureSize();
    PendingImageTexture = nullptr;
    Pal_Init(256, 80);
    FontTools_ClearSlots();
    memset(FontSlotNames, 0, sizeof(FontSlotNames));
    Db_Init(0, 0, 1);
    Db_BeginFrame();
    qvtest::WriteBytes("Demo.pkr",
                       qvtest::BuildPackImage({{"data/", "TIME.FNT", HudFontFile(0x001F)},
                                               {"data/", "SCORE.FNT", HudFontFile(0x7FFF)},
                                               {"data/", "Q9TRICKS.FNT", HudFontFile(0x7FE0)},
                                               {"data/", "INGAME1.FNT", HudFontFile(0x7FFF)},
                                               {"data/", "Q9SWITCH.BMP", HudPicture(32, 16, {0, 0, 255}, {255, 255, 255})},
                                               {"data/", "Q9ICON8.BMP", HudPicture(16, 16, {0, 255, 0}, {0, 0, 0})},
                                               {"data/", "Q9ICON9.BMP", HudPicture(16, 16, {255, 0, 0}, {0, 0, 0})},
                                               {"data/", "Q9ICON10.BMP", HudPicture(24, 24, {255, 255, 0}, {0, 0, 0})},
                                               {"data/", "Q9BLOOD.BMP", HudPicture(32, 32, {160, 0, 0}, {90, 0, 0})},
                                               {"data/", "SCOREP.BMP", HudPicture(150, 30, {255, 0, 255}, {200, 200, 200})},
                                               {"data/", "SPEC_BAR.BMP", HudPicture(130, 8, {255, 0, 255}, {180, 180, 180})}}));
    FileIO_Init();
    Mess_DeleteAllMessages();
    PanelLetterFlash = PanelTapeFlash = 0;
  }
  void TearDown() override {
    Mess_DeleteAllMessages();
    if (Mess_FontLoaded()) Mess_UnloadFont();
    while (MechList) delete MechList;
    for (CFont*& f : FontSlots) {
      delete f;
      f = nullptr;
    }
    D3dfunc_ReleaseAll(1);
    SkaterTest::TearDown();
  }
  bool Logged(const char* text) { return Log().find(text) != std::string::npos; }
  // A one-player skater whose panel styles come from the loaded fonts.
  CRuvak* MakeWithFonts(int player) {
    for (const char* f : {"time.fnt", "score.fnt", "q9tricks.fnt"})
      if (!FontTools_IsLoaded(f)) FontTools_Load(f);
    return Make(player);
  }
};

}  // namespace hudtest
