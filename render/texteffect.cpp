/*
 * Animates the glyphs a font prints by standing between the font and the screen as its transform.
 * Frame counters advance in Update, BindFont turns them into a font scale or resets the per-print
 * counts, and the glyph callbacks then move, colour or streak the letters while the text prints.
 * IsFinished reads what that print left behind, so it belongs after Print in the frame. Both
 * effects do nothing while their enabled flag is zero, and Start sets it again.
 */
#include "render/texteffect.h"

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/util.h"
#include "frontend/front.h"
#include "render/image.h"
#include "render/rect.h"

namespace {

// Update leaves the counters alone while this is true, so a text that is still printed during a
// pause stands still.
bool PlayHeld() { return GameFrozen.load() != 0 || GamePaused.load() != 0; }

constexpr int kGameTypeHorse = 7;

}  // namespace

// ---- The base ----

void CTextEffect::BindFont(CFont* font) {
  if (!enabled) return;
  QASSERT(font != nullptr, "No font to bind");
  if (!font) return;
  QASSERT(font->GetTransform() == nullptr, "Font has already been bound to another text effect");
  font->SetTransform(this);
}

void CTextEffect::UnbindFont(CFont* font) {
  if (!enabled) return;
  QASSERT(font != nullptr && font->GetTransform() == this, "Text effect not allowed to unbind");
  if (font && font->GetTransform() == this) font->SetTransform(nullptr);
}

void CTextEffect::MoveGlyph(int32_t* x, int32_t* y) {
  if (!enabled) return;
  QASSERT(x != nullptr && y != nullptr, "No pointer to return variable");
}

void CTextEffect::GetRGB(int32_t* red, int32_t* green, int32_t* blue) {
  if (!enabled) return;
  QASSERT(red != nullptr && green != nullptr && blue != nullptr, "No pointer to return variable");
}

// ---- Dripping blood ----

CRotatableImage* CBloodTextEffect::Sprite = nullptr;

void CBloodTextEffect::LoadSprite() {
  QASSERT(Sprite == nullptr, "Sprite should be empty");
  // A second load keeps the picture already there, so the first one is not leaked.
  if (Sprite) return;
  Sprite = new CRotatableImage("q9blood.bmp", 1, 32, 32);
  Sprite->tinted = true;
}

void CBloodTextEffect::FreeSprite() {
  QASSERT(Sprite != nullptr, "Sprite does not exist");
  delete Sprite;
  Sprite = nullptr;
}

int CBloodTextEffect::Start() {
  enabled = 1;
  for (SBloodDrip& d : drips) {
    d.delay = static_cast<int16_t>(Util_Random(30) + 15);
    d.xOffset = static_cast<int16_t>(Util_Random(48));
    d.fall = 0;
    // The mask wraps negative angles into the 4096-step circle: -128 becomes 3968.
    d.angle = static_cast<int16_t>((Util_Random(256) - 128) & 4095);
  }
  bottom = BLOOD_BOTTOM;
  age = 0;
  mode = Util_Random(2) == 0 ? 1 : 0;
  return 1;
}

void CBloodTextEffect::Update() {
  if (!enabled || PlayHeld()) return;
  for (SBloodDrip& d : drips) d.delay = static_cast<int16_t>(d.delay - 1);
  age++;
}

void CBloodTextEffect::BindFont(CFont* font) {
  CTextEffect::BindFont(font);
  if (!enabled || !font) return;
  font->scale = fontScale;
  // Both counts start again with each bind, so glyph i of the text meets the same drip every frame
  // and movingCount describes this print alone.
  movingCount = 0;
  glyphCounter = 0;
}

// Heights are in 1/4096 pixel. The incoming y is the glyph's resting place, and the whole fall is
// worked out afresh from the delay, so nothing accumulates between frames.
void CBloodTextEffect::MoveGlyph(int32_t* x, int32_t* y) {
  QASSERT(enabled, "Text effect not enabled");
  QASSERT(x != nullptr && y != nullptr, "No pointer to return variable");
  if (!enabled || !x || !y) return;
  const SBloodDrip& d = drips[glyphCounter & (BLOOD_DRIPS - 1)];
  if (d.delay >= 0) {
    // A waiting glyph counts as moving; otherwise the effect would end before the first letter
    // fell.
    movingCount++;
  } else {
    // Ten frames after the delay passes zero, delay is -10: the linear fall is 10 * 8192, or 20
    // pixels, and the accelerating one 100 * 4096, or 100 pixels.
    const int32_t fall = mode == 1 ? -d.delay * 8192 : d.delay * d.delay * 4096;
    if (*y + fall < bottom * 4096) {
      *y += fall;
      movingCount++;
    } else {
      *y = bottom * 4096;
    }
  }
  glyphCounter++;
}

void CBloodTextEffect::GetRGB(int32_t* red, int32_t* green, int32_t* blue) {
  QASSERT(enabled, "Text effect not enabled");
  QASSERT(red != nullptr && green != nullptr && blue != nullptr, "No pointer to return variable");
  if (!enabled || !red || !green || !blue) return;
  *red = 255;
  *green = 50;
  *blue = 50;
}

// The effect ends itself once a print has left every glyph at the bottom. A bind followed by no
// glyphs also ends it, as movingCount is then still zero.
int CBloodTextEffect::IsFinished() {
  enabled = movingCount != 0;
  return movingCount == 0;
}

void CBloodTextEffect::Draw(int32_t xBefore, int32_t yBefore, int32_t xAfter, int32_t yAfter) {
  if (!enabled || mode != 1) return;
  // Glyphs from 16 pixels left of the screen up to x pixel 512 pass; others get no streak.
  if (xBefore < -65536 || xBefore > 0x200FFF) return;
  QASSERT(Sprite != nullptr, "No blood sprite");
  if (!Sprite) return;
  // Front records are drawn in the reverse order of adding: the narrow clip below applies to
  // the picture, and the full-screen one restores normal drawing for what follows.
  Gfx_AddDrawArea(0, 0, 512, 240, 0);
  // The glyph just moved took the drip before the counter rose.
  const SBloodDrip& d = drips[(glyphCounter - 1) & (BLOOD_DRIPS - 1)];
  // The streak hangs from where the glyph would have rested, and its height is the distance
  // fallen.
  const int x = xBefore >> 12, y = yBefore >> 12;
  Sprite->scale = 8192;
  // Moving the picture left by xOffset under a fixed clip shows a different strip of it for each
  // drip.
  Sprite->DrawRotated(x - d.xOffset, y - d.fall, d.angle & 4095);
  // The strip is 16 pixels wide, cut at the right edge: at x = 500 it is 12.
  const int w = x >= 497 ? 512 - x : 16;
  int h = (yAfter - yBefore) >> 12;
  if (y + h > 240) h = 240 - y;
  QASSERT(x + w <= 512, "Clip width is bad");
  QASSERT(y + h <= 240, "Clip height is bad");
  Gfx_AddDrawArea(x, y, w, h, 0);
}

void CBloodTextEffect::UpdateSpriteColour() {
  if (!enabled || mode != 1 || !Sprite) return;
  Sprite->semiTransparent = true;
  Sprite->semiTransMode = 1;
  // The two parts meet at age 50, where 246 - 150 is 96; the level then drops by 3 a frame and
  // reaches 0 at age 82.
  int level = age <= 50 ? 96 : 246 - 3 * age;
  if (level < 0) level = 0;
  Sprite->red = Sprite->green = Sprite->blue = static_cast<uint8_t>(level);
}

// ---- Trick text ----

int CTrickTextEffect::Start() {
  counter = 0;
  enabled = 1;
  state = TRICKTEXT_GROW;
  return 1;
}

void CTrickTextEffect::Update() {
  if (!enabled || PlayHeld()) return;
  counter++;
}

void CTrickTextEffect::StartPulse() {
  state = TRICKTEXT_PULSE;
  // Starting from the scale last shown keeps the text from jumping when the combo is lost in
  // mid-zoom.
  pulseStartScale = lastScale;
  counter = 0;
}

void CTrickTextEffect::BindFont(CFont* font) {
  CTextEffect::BindFont(font);
  if (!enabled || !font) return;
  // With more than one player full equals held, so the text grows straight to its held size and
  // the settle state shows no change.
  const int32_t held = (GNumPlayers == 1 || GGameType == kGameTypeHorse) ? 3008 : 2368;
  const int32_t full = GNumPlayers == 1 ? 4096 : held;
  const int32_t k = counter;
  // The state's scale for this frame; on reaching its limit the counter restarts and the
  // next state begins with the next frame.
  auto step = [&](int32_t limit, int32_t next) {
    QASSERT(k >= 0 && k <= limit, "Scale out of range");
    if (k >= limit) {
      counter = 0;
      state = next;
    }
  };
  switch (state) {
    case TRICKTEXT_NONE:
      QASSERT(0, "Should not be null trick state");
      break;
    case TRICKTEXT_GROW:
      // With one player this runs from 960 to 4096: k = 2 gives 2 * 3136 / 5 + 960 = 2214.
      font->scale = k * (full - 960) / 5 + 960;
      step(5, TRICKTEXT_SETTLE);
      break;
    case TRICKTEXT_SETTLE:
      font->scale = full + k * (held - full) / 5;
      step(5, TRICKTEXT_HOLD);
      break;
    case TRICKTEXT_HOLD:
      font->scale = held;
      if (k >= 30) {
        counter = 0;
        state = TRICKTEXT_SHRINK;
      }
      break;
    case TRICKTEXT_SHRINK:
      font->scale = held - held * k / 10;
      step(10, TRICKTEXT_GONE);
      break;
    case TRICKTEXT_PULSE:
      font->scale = pulseStartScale + k * (held - pulseStartScale) / 10;
      step(10, TRICKTEXT_PULSE_HELD);
      break;
    case TRICKTEXT_GONE:
      font->scale = 0;
      break;
    default:  // held pulse: unchanged
      break;
  }
  // StartPulse picks this up, so it must be stored after the switch has chosen the scale.
  lastScale = font->scale;
}

void CTrickTextEffect::GetRGB(int32_t* red, int32_t* green, int32_t* blue) {
  if (!enabled) return;
  QASSERT(red != nullptr && green != nullptr && blue != nullptr, "No pointer to return variable");
  if (!red || !green || !blue) return;
  if (state != TRICKTEXT_PULSE && state != TRICKTEXT_PULSE_HELD) return;
  // BindFont has already reset the counter when the pulse reaches its end, so the final colour
  // needs 10 put back. At 10 the text is (255, 50, 50); at 5 it is (191, 89, 89).
  const int32_t k = state == TRICKTEXT_PULSE_HELD ? 10 : counter;
  const int32_t r = k * 127 / 10 + 128;
  const int32_t reduced = 128 - k * 78 / 10;
  QASSERT(r >= 0 && r <= 255 && reduced >= -127 && reduced <= 128, "Invalid RGB");
  *red = r;
  *green = *blue = reduced;
}

// Just the finished pulse clears enabled here; a text that has shrunk away stays enabled at scale
// 0 until it is disabled or restarted.
int CTrickTextEffect::IsFinished() {
  if (state == TRICKTEXT_PULSE_HELD) enabled = 0;
  return !enabled;
}
