// Text effects: the per-frame drip positions of the blood text, its streaks, and the scale and
// colour of the trick text through its states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/util.h"
#include "frontend/front.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/image.h"
#include "render/ordertable.h"
#include "render/palette.h"
#include "render/texteffect.h"
#include "tests/support/device.h"
#include "tests/support/testsupport.h"
#include "tools/bmpwriter.h"
#include "tools/fntwriter.h"

namespace {

std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

class TextEffect : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override {
    GamePaused = 0;
    GameFrozen = 0;
    GNumPlayers = 1;
    GGameType = 2;
  }
};

// A blood effect with every drip set by hand.
CBloodTextEffect Blood(int mode, int delay) {
  CBloodTextEffect e;
  e.Start();
  e.SetMode(mode);
  for (SBloodDrip& d : e.drips) d.delay = static_cast<int16_t>(delay);
  return e;
}

TEST_F(TextEffect, BloodDripMovesItsGlyphByTheFallOfItsMode) {
  struct Row {
    int mode, delay;
    int32_t y;  // before, units
    int32_t moved;  // after, in 1/4096 units
    int moving;
  } rows[] = {
      {0, -3, 100, (100 + 9) * 4096, 1},   // delay squared
      {1, -3, 100, (100 + 6) * 4096, 1},   // twice the frames fallen
      {1, 0, 100, 100 * 4096, 1},          // still waiting: stays, counts as moving
      {0, 5, 100, 100 * 4096, 1},
      {1, -10, 249, 269 * 4096, 1},        // lands just above the bottom
      {1, -10, 250, 270 * 4096, 0},        // would reach the bottom: held there, not moving
      {0, -20, 10, 270 * 4096, 0},         // 400 units down: held at the bottom
  };
  for (const Row& r : rows) {
    CBloodTextEffect e = Blood(r.mode, r.delay);
    CFont font;
    e.BindFont(&font);
    int32_t x = 7 * 4096, y = r.y * 4096;
    e.MoveGlyph(&x, &y);
    EXPECT_EQ(y, r.moved) << "mode " << r.mode << " delay " << r.delay << " y " << r.y;
    EXPECT_EQ(x, 7 * 4096);
    EXPECT_EQ(e.movingCount, r.moving);
    EXPECT_EQ(e.glyphCounter, 1);
    e.UnbindFont(&font);
  }
}

TEST_F(TextEffect, BloodStartSetsEveryDripAndDrawsTheModeLast) {
  Util_SeedRandom(1234);
  CBloodTextEffect e;
  EXPECT_EQ(e.mode, 0);
  e.Start();
  Util_SeedRandom(1234);
  std::vector<int> expected;
  for (int i = 0; i < BLOOD_DRIPS; i++) {
    expected.push_back(Util_Random(30) + 15);
    expected.push_back(Util_Random(48));
    expected.push_back((Util_Random(256) - 128) & 4095);
  }
  const int mode = Util_Random(2) == 0 ? 1 : 0;
  for (int i = 0; i < BLOOD_DRIPS; i++) {
    EXPECT_EQ(e.drips[i].delay, expected[3 * i]) << i;
    EXPECT_EQ(e.drips[i].xOffset, expected[3 * i + 1]) << i;
    EXPECT_EQ(e.drips[i].angle, expected[3 * i + 2]) << i;
    EXPECT_EQ(e.drips[i].fall, 0);
    EXPECT_GE(e.drips[i].delay, 15);
    EXPECT_LE(e.drips[i].delay, 44);
  }
  EXPECT_EQ(e.mode, mode);
  EXPECT_EQ(e.bottom, 270);
  EXPECT_EQ(e.age, 0);
  EXPECT_TRUE(e.IsEnabled());
}

// The users' frame: Update, bind, the font's per-glyph calls, unbind, IsFinished. Glyph i sits
// at y = 20 + 10 i; the text finishes in the first frame in which every glyph is at 270.
TEST_F(TextEffect, BloodTextFinishesWhenEveryGlyphReachedTheBottom) {
  for (int mode : {0, 1}) {
    CBloodTextEffect e;
    e.Start();
    e.SetMode(mode);
    e.SetFontScale(2048);
    const int delays[3] = {2, 5, 3};
    for (int i = 0; i < BLOOD_DRIPS; i++) e.drips[i].delay = static_cast<int16_t>(delays[i % 3]);
    // Frame f: delay d - f; a glyph lands once its fall carries it to 270.
    int lastLanding = 0;
    for (int i = 0; i < 3; i++) {
      int f = delays[i] + 1;
      for (;; f++) {
        int n = f - delays[i];
        int32_t fall = mode == 1 ? n * 8192 : n * n * 4096;
        if ((20 + 10 * i) * 4096 + fall >= 270 * 4096) break;
      }
      lastLanding = std::max(lastLanding, f);
    }
    CFont font;
    int finishedAt = 0;
    std::vector<int32_t> firstGlyphY;
    for (int frame = 1; frame <= 200 && !finishedAt; frame++) {
      e.Update();
      e.BindFont(&font);
      EXPECT_EQ(font.scale, 2048);
      EXPECT_EQ(font.GetTransform(), &e);
      for (int i = 0; i < 3; i++) {
        int32_t x = 0, y = (20 + 10 * i) * 4096;
        font.GetTransform()->MoveGlyph(&x, &y);
        if (i == 0) firstGlyphY.push_back(y >> 12);
      }
      e.UnbindFont(&font);
      EXPECT_EQ(font.GetTransform(), nullptr);
      if (e.IsFinished()) finishedAt = frame;
    }
    EXPECT_EQ(finishedAt, lastLanding) << "mode " << mode;
    EXPECT_FALSE(e.IsEnabled());
    EXPECT_EQ(e.age, finishedAt);
    // The first glyph waits two frames (delays 1 and 0), then falls.
    ASSERT_GE(firstGlyphY.size(), 5u);
    std::vector<int32_t> head(firstGlyphY.begin(), firstGlyphY.begin() + 5);
    if (mode == 1)
      EXPECT_EQ(head, (std::vector<int32_t>{20, 20, 22, 24, 26}));
    else
      EXPECT_EQ(head, (std::vector<int32_t>{20, 20, 21, 24, 29}));
  }
}

TEST_F(TextEffect, PausedOrFrozenPlayHoldsBothEffects) {
  CBloodTextEffect blood = Blood(1, 10);
  CTrickTextEffect trick;
  trick.Start();
  for (int held = 0; held < 2; held++) {
    (held ? GameFrozen : GamePaused) = 1;
    blood.Update();
    trick.Update();
    EXPECT_EQ(blood.drips[0].delay, 10);
    EXPECT_EQ(blood.age, 0);
    EXPECT_EQ(trick.counter, 0);
    GamePaused = 0;
    GameFrozen = 0;
  }
  blood.Update();
  trick.Update();
  EXPECT_EQ(blood.drips[31].delay, 9);
  EXPECT_EQ(blood.age, 1);
  EXPECT_EQ(trick.counter, 1);
}

TEST_F(TextEffect, BindingReportsASecondEffectAndReplacesIt) {
  CFont font;
  CTrickTextEffect first, second;
  first.Start();
  second.Start();
  first.BindFont(&font);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos);
  second.BindFont(&font);
  EXPECT_NE(Log().find("Font has already been bound to another text effect"), std::string::npos);
  EXPECT_EQ(font.GetTransform(), &second);
  first.UnbindFont(&font);
  EXPECT_NE(Log().find("Text effect not allowed to unbind"), std::string::npos);
  EXPECT_EQ(font.GetTransform(), &second);
  second.UnbindFont(&font);
  EXPECT_EQ(font.GetTransform(), nullptr);
  // A disabled effect binds nothing and changes no glyph.
  CBloodTextEffect off;
  off.BindFont(&font);
  EXPECT_EQ(font.GetTransform(), nullptr);
  int32_t x = 5, y = 6;
  off.CTextEffect::MoveGlyph(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  off.BindFont(nullptr);
  first.BindFont(nullptr);
  EXPECT_NE(Log().find("No font to bind"), std::string::npos);
}

// The trick text's scale, frame by frame from Start (each frame: Update, then the bind).
std::vector<int32_t> TrickScales(int frames, int pulseAt = -1) {
  CFont font;
  CTrickTextEffect e;
  EXPECT_EQ(e.Start(), 1);
  std::vector<int32_t> scales;
  for (int f = 1; f <= frames; f++) {
    if (f == pulseAt) e.StartPulse();
    e.Update();
    e.BindFont(&font);
    scales.push_back(font.scale);
    EXPECT_EQ(e.lastScale, font.scale);
    e.UnbindFont(&font);
  }
  return scales;
}

TEST_F(TextEffect, TrickTextGrowsSettlesHoldsAndShrinks) {
  struct Case {
    int players, type;
    int32_t full, held;
  } cases[] = {
      {1, 2, 4096, 3008},  // one player: grows to full size, settles to 3008
      {2, 2, 2368, 2368},  // two players: grows straight to 2368
      {2, 7, 3008, 3008},  // HORSE
  };
  for (const Case& c : cases) {
    GNumPlayers = c.players;
    GGameType = c.type;
    std::vector<int32_t> s = TrickScales(5 + 5 + 30 + 10 + 3);
    std::vector<int32_t> expected;
    for (int k = 1; k <= 5; k++) expected.push_back(k * (c.full - 960) / 5 + 960);
    for (int k = 1; k <= 5; k++) expected.push_back(c.full + k * (c.held - c.full) / 5);
    for (int k = 1; k <= 30; k++) expected.push_back(c.held);
    for (int k = 1; k <= 10; k++) expected.push_back(c.held - c.held * k / 10);
    for (int k = 0; k < 3; k++) expected.push_back(0);
    EXPECT_EQ(s, expected) << c.players << " players, type " << c.type;
  }
  // The two-player numbers themselves.
  GNumPlayers = 2;
  GGameType = 2;
  std::vector<int32_t> s = TrickScales(52);
  EXPECT_EQ(std::vector<int32_t>(s.begin(), s.begin() + 5), (std::vector<int32_t>{1241, 1523, 1804, 2086, 2368}));
  EXPECT_EQ(s[39], 2368);
  EXPECT_EQ(s[40], 2132);
  EXPECT_EQ(s[49], 0);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos) << Log();
}

TEST_F(TextEffect, PulseWhileGrowingMovesToTheHeldScaleAndTurnsRed) {
  GNumPlayers = 2;
  CFont font;
  CTrickTextEffect e;
  e.Start();
  for (int f = 0; f < 2; f++) {
    e.Update();
    e.BindFont(&font);
    e.UnbindFont(&font);
  }
  EXPECT_EQ(font.scale, 1523);
  int32_t r = 128, g = 128, b = 128;
  e.GetRGB(&r, &g, &b);
  EXPECT_EQ(r, 128);  // no colour change outside the pulse
  e.StartPulse();
  EXPECT_EQ(e.pulseStartScale, 1523);
  std::vector<int32_t> scales, reds, greens;
  for (int f = 1; f <= 12; f++) {
    e.Update();
    e.BindFont(&font);
    scales.push_back(font.scale);
    e.GetRGB(&r, &g, &b);
    reds.push_back(r);
    greens.push_back(g);
    EXPECT_EQ(b, g);
    e.UnbindFont(&font);
    EXPECT_EQ(e.IsFinished(), f >= 10) << f;
  }
  std::vector<int32_t> expected;
  for (int k = 1; k <= 10; k++) expected.push_back(1523 + k * (2368 - 1523) / 10);
  EXPECT_EQ(std::vector<int32_t>(scales.begin(), scales.begin() + 10), expected);
  EXPECT_EQ(reds[0], 140);
  EXPECT_EQ(greens[0], 121);
  EXPECT_EQ(reds[4], 191);
  EXPECT_EQ(greens[4], 89);
  // The held pulse keeps its red (255, 50, 50) and the last scale.
  EXPECT_EQ(reds[9], 255);
  EXPECT_EQ(greens[9], 50);
  EXPECT_FALSE(e.IsEnabled());
}

TEST_F(TextEffect, NullTrickStateAndScaleOutOfRangeAreReported) {
  CFont font;
  CTrickTextEffect e;
  e.Start();
  e.state = TRICKTEXT_NONE;
  font.scale = 1234;
  e.BindFont(&font);
  EXPECT_EQ(font.scale, 1234);
  EXPECT_NE(Log().find("Should not be null trick state"), std::string::npos);
  e.UnbindFont(&font);
  e.state = TRICKTEXT_GROW;
  e.counter = 7;
  e.BindFont(&font);
  EXPECT_NE(Log().find("Scale out of range"), std::string::npos);
  EXPECT_EQ(e.state, TRICKTEXT_SETTLE);
}

// With a real font: each glyph of a mode-1 blood text is followed by a full-screen clip, the
// rotated blood picture at the drip's offset, and a clip of the streak the glyph has fallen.
class BloodDraw : public TextEffect {
 protected:
  CFont* font = nullptr;
  void SetUp() override {
    TextEffect::SetUp();
    ASSERT_TRUE(qvtest::OpenTestDevice(512, 240, 512, 240));
    qvtest::AllowAnyTextureSize();
    PendingImageTexture = nullptr;
    Pal_Init(256, 80);
    Db_Init(0, 0, 1);
    Db_BeginFrame();
    std::vector<qvfnt::Glyph> glyphs;
    for (int i = 0; i < 26; i++) glyphs.push_back(qvfnt::Solid(10, 10, 8, 1));
    std::vector<uint8_t> file = qvfnt::Write(glyphs, {qvfnt::kMagenta, 0x7FFF});
    font = new CFont(file.data(), static_cast<int32_t>(file.size()), "blood.fnt");
    font->dropShadow = false;
    std::vector<qvbmp::Rgb> palette(256, {200, 0, 0});
    std::vector<uint8_t> bmp = qvbmp::WriteIndexed(32, 32, 8, palette, std::vector<uint8_t>(32 * 32, 1));
    CBloodTextEffect::Sprite = new CRotatableImage(bmp.data(), static_cast<int32_t>(bmp.size()), 1, 32, 32);
  }
  void TearDown() override {
    delete font;
    CBloodTextEffect::FreeSprite();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
  // Records linked at the front entry, in drawing order.
  static std::vector<SPrimHeader*> Front() {
    std::vector<SPrimHeader*> out;
    for (SPrimHeader* h = pDoubleBuffer->OT[0].link.get(); h && out.size() < 100; h = h->next.get()) {
      if (reinterpret_cast<uint8_t*>(h) >= reinterpret_cast<uint8_t*>(pDoubleBuffer->OT) &&
          reinterpret_cast<uint8_t*>(h) < reinterpret_cast<uint8_t*>(pDoubleBuffer->OT + Db_GetOTLength()))
        break;
      out.push_back(h);
    }
    return out;
  }
};

TEST_F(BloodDraw, EachGlyphDrawsItsStreakClippedToTheFall) {
  CBloodTextEffect e = Blood(1, 0);
  e.drips[0].delay = -2;  // falls 4 units
  e.drips[0].xOffset = 5;
  e.drips[0].angle = 0;
  e.drips[1].delay = -200;  // far below the screen bottom: the clip stops at 240
  e.drips[1].xOffset = 9;
  e.drips[1].angle = 100;
  e.BindFont(font);
  font->Print(100, 50, "AB", 0);  // top at 50, A at x 100, B at 114
  e.UnbindFont(font);
  std::vector<SPrimHeader*> front = Front();
  // Drawn order: B's narrow clip, B's picture, full clip, B, then the same for A.
  ASSERT_EQ(front.size(), 8u);
  auto area = [](SPrimHeader* h) { return reinterpret_cast<SPrimDrawArea*>(h); };
  for (int i : {0, 2, 4, 6}) ASSERT_EQ(area(front[i])->command, 0xE3000000u) << i;
  for (int i : {1, 3, 5, 7}) ASSERT_EQ(front[i]->code & 0xFC, PRIM_TEX_QUAD) << i;
  // B: from (114, 50) down to the screen bottom.
  EXPECT_EQ(area(front[0])->x, 114);
  EXPECT_EQ(area(front[0])->y, 50);
  EXPECT_EQ(area(front[0])->w, 16);
  EXPECT_EQ(area(front[0])->h, 190);
  EXPECT_EQ(area(front[2])->w, 512);
  EXPECT_EQ(area(front[2])->h, 240);
  // A: 4 units fallen; the picture at twice its size, 5 units left of the glyph.
  EXPECT_EQ(area(front[4])->x, 100);
  EXPECT_EQ(area(front[4])->y, 50);
  EXPECT_EQ(area(front[4])->w, 16);
  EXPECT_EQ(area(front[4])->h, 4);
  auto* picture = reinterpret_cast<SPrimTexQuad*>(front[5]);
  EXPECT_EQ(picture->xy0.x, 95);
  EXPECT_EQ(picture->xy0.y, 50);
  EXPECT_EQ(picture->xy1.x, 95 + 64);
  auto* glyphA = reinterpret_cast<SPrimTexQuad*>(front[7]);
  EXPECT_EQ(glyphA->xy0.x, 100);
  EXPECT_EQ(glyphA->xy0.y, 54);
  EXPECT_EQ(glyphA->hdr.r, 255);
  EXPECT_EQ(glyphA->hdr.g, 50);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos) << Log();
}

TEST_F(BloodDraw, NoStreaksInModeZeroOrOffTheScreen) {
  CBloodTextEffect e = Blood(0, -2);
  e.BindFont(font);
  font->Print(100, 50, "A", 0);
  e.UnbindFont(font);
  EXPECT_EQ(Front().size(), 1u);  // the glyph alone
  CBloodTextEffect one = Blood(1, -2);
  one.BindFont(font);
  font->Print(514, 50, "A", 0);  // beyond x 513
  font->Print(-17, 50, "A", 0);
  one.UnbindFont(font);
  EXPECT_EQ(Front().size(), 3u);
  // At the right edge the streak is only as wide as what is left of the screen.
  one.BindFont(font);
  font->Print(500, 50, "A", 0);
  one.UnbindFont(font);
  std::vector<SPrimHeader*> front = Front();
  ASSERT_EQ(front.size(), 7u);
  EXPECT_EQ(reinterpret_cast<SPrimDrawArea*>(front[0])->w, 12);
  EXPECT_EQ(Log().find("ASSERT!"), std::string::npos) << Log();
}

TEST_F(BloodDraw, BloodColourAndSpriteFade) {
  CBloodTextEffect e = Blood(1, 0);
  int32_t r = 1, g = 2, b = 3;
  e.GetRGB(&r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(b, 50);
  // The sprite's grey level: 96 up to age 50, then 246 - 3 x age down to 0.
  const int ages[][2] = {{0, 96}, {50, 96}, {51, 93}, {60, 66}, {82, 0}, {200, 0}};
  for (const auto& a : ages) {
    e.age = a[0];
    e.UpdateSpriteColour();
    EXPECT_EQ(CBloodTextEffect::Sprite->red, a[1]) << "age " << a[0];
    EXPECT_EQ(CBloodTextEffect::Sprite->blue, a[1]);
    EXPECT_TRUE(CBloodTextEffect::Sprite->semiTransparent);
    EXPECT_EQ(CBloodTextEffect::Sprite->semiTransMode, 1);
  }
  // Mode 0 leaves the sprite alone.
  CBloodTextEffect::Sprite->red = 7;
  e.SetMode(0);
  e.UpdateSpriteColour();
  EXPECT_EQ(CBloodTextEffect::Sprite->red, 7);
  CBloodTextEffect::FreeSprite();
  EXPECT_EQ(CBloodTextEffect::Sprite, nullptr);
  CBloodTextEffect::FreeSprite();
  EXPECT_NE(Log().find("Sprite does not exist"), std::string::npos);
  CBloodTextEffect::LoadSprite();  // the panel's load: "q9blood.bmp" is not there, but the image is made
  ASSERT_NE(CBloodTextEffect::Sprite, nullptr);
  EXPECT_TRUE(CBloodTextEffect::Sprite->tinted);
  CBloodTextEffect::LoadSprite();
  EXPECT_NE(Log().find("Sprite should be empty"), std::string::npos);
}

}  // namespace
