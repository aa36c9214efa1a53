// Shared by the front-end checks: a headless display with a frame open, a font file in the
// pack loaded into a slot, the pads and the mouse at rest, and the log.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/pcinput.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/pad.h"
#include "frontend/mouse.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/ordertable.h"
#include "render/palette.h"
#include "tests/support/device.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tools/bmpwriter.h"
#include "tools/fntwriter.h"
#include "tools/psxwriter.h"

namespace qvfront {

// 60 glyphs: every glyph 8 wide and 10 high with 8 rows above the baseline, except glyph 0,
// which is 10 wide.
inline std::vector<uint8_t> MenuFontFile() {
  std::vector<qvfnt::Glyph> glyphs;
  for (int i = 0; i < 60; i++) glyphs.push_back(qvfnt::Solid(i == 0 ? 10 : 8, 10, 8, 1));
  return qvfnt::Write(glyphs, {qvfnt::kMagenta, 0x7FFF, 0x03E0});
}

// An 8-bit picture of one colour.
inline std::vector<uint8_t> Picture(int w, int h) {
  return qvbmp::WriteIndexed(w, h, 8, {{0, 0, 0}, {255, 255, 255}}, std::vector<uint8_t>(size_t(w) * h, 1));
}

// A model file whose region has an animation table (with no animations in it).
inline psxw::File AnimatedFile() {
  psxw::File f = psxw::SampleFile();
  for (auto& m : f.models) m.checksum += 0x100;
  f.chunks.push_back(psxw::AnimChunk({}));
  return f;
}

class FrontTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  CFont* font = nullptr;

  // The display's size in pixels.
  virtual int DisplayWidth() const { return 512; }
  virtual int DisplayHeight() const { return 240; }

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(DisplayWidth(), DisplayHeight()));
    qvtest::AllowAnyTextureSize();
    PendingImageTexture = nullptr;
    Pal_Init(256, 80);
    FontTools_ClearSlots();
    memset(FontSlotNames, 0, sizeof(FontSlotNames));
    Db_Init(0, 0, 1);
    D3dpoly_Init();  // frames shown by screen loops draw their tables
    Db_BeginFrame();
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "INGAME1.FNT", MenuFontFile()},
                                                           {"data/", "MAINF.FNT", MenuFontFile()},
                                                           {"data/", "ARROW.BMP", Picture(8, 8)},
                                                           {"data/", "DOTS.BMP", Picture(120, 8)},
                                                           {"data/", "LOGO.BMP", Picture(40, 20)},
                                                           {"data/", "MODEL.PSX", psxw::Build(psxw::SampleFile())},
                                                           {"data/", "ANIMMOD.PSX", psxw::Build(AnimatedFile())}}));
    FileIO_Init();
    font = FontTools_Load("ingame1.fnt");
    ASSERT_NE(font, nullptr);
    font->dropShadow = false;
    memset(Pads, 0, sizeof(Pads));
    MouseX = MouseY = 400;
    MouseButton = MouseClicked = 0;
  }
  void TearDown() override {
    for (CFont*& f : FontSlots) {
      delete f;
      f = nullptr;
    }
    D3dfunc_ReleaseAll(1);
    // The display buffers live in the pool: the next test's pool may sit elsewhere.
    Db_FreeBuffers();
    Mem_DestroyPool();
  }
  std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }
  bool Logged(const char* text) { return Log().find(text) != std::string::npos; }
  // Records linked at the front entry of the current table.
  int FrontCount() {
    int n = 0;
    for (SPrimHeader* h = pDoubleBuffer->OT[0].link.get(); h && n < 10000; h = h->next.get()) {
      const uint8_t* p = reinterpret_cast<uint8_t*>(h);
      const uint8_t* start = reinterpret_cast<uint8_t*>(pDoubleBuffer->OT);
      if (p >= start && p < start + sizeof(SOTEntry) * Db_GetOTLength()) break;
      n++;
    }
    return n;
  }
  static void Press(int pad, int button) { Pads[pad].buttons[button].pressed = 1; }
  static bool Pressed(int pad, int button) { return Pads[pad].buttons[button].pressed != 0; }
};

}  // namespace qvfront
