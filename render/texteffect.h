// Text effects: an effect bound to a font animates every glyph the font draws. The blood effect
// lets the letters of a text drip down the screen leaving a streak of blood (the bail and
// run-end texts); the trick-text effect zooms a trick name in, holds it, shrinks it away, or
// flashes it red when a combo is lost. Users call, each frame: Update, BindFont, the font's
// Print, UnbindFont and IsFinished.
#pragma once
#include <cstdint>

#include "render/font.h"

class CRotatableImage;

class CTextEffect : public CFontTransform {
 public:
  CTextEffect() = default;
  ~CTextEffect() override = default;

  // When enabled: binds the effect to a font that has none ("No font to bind", "Font has
  // already been bound to another text effect"; a second binding replaces the first).
  virtual void BindFont(CFont* font);
  // When enabled: the font's effect must be this one ("Text effect not allowed to unbind").
  virtual void UnbindFont(CFont* font);
  virtual int Start() = 0;
  virtual void Update() = 0;
  // The base operations check their pointers and change nothing.
  void MoveGlyph(int32_t* x, int32_t* y) override;
  void GetRGB(int32_t* red, int32_t* green, int32_t* blue) override;
  virtual int IsFinished() = 0;
  void Draw(int32_t xBefore, int32_t yBefore, int32_t xAfter, int32_t yAfter) override {}

  void Disable() { enabled = 0; }
  int32_t IsEnabled() const { return enabled; }

 protected:
  int32_t enabled = 0;
};

// One drip per glyph position (glyph i uses drip i AND 31).
struct SBloodDrip {
  int16_t delay;    // frames before the glyph starts to fall (counts down into negatives)
  int16_t xOffset;  // where in the blood picture the streak is taken from
  int16_t fall;
  int16_t angle;    // rotation of the blood picture
};

constexpr int BLOOD_DRIPS = 32;
// The lowest y a glyph reaches: the virtual screen height and 30.
constexpr int BLOOD_BOTTOM = 240 + 30;

class CBloodTextEffect : public CTextEffect {
 public:
  CBloodTextEffect() = default;
  ~CBloodTextEffect() override = default;

  void BindFont(CFont* font) override;
  int Start() override;
  void Update() override;
  void MoveGlyph(int32_t* x, int32_t* y) override;
  void GetRGB(int32_t* red, int32_t* green, int32_t* blue) override;
  int IsFinished() override;
  void Draw(int32_t xBefore, int32_t yBefore, int32_t xAfter, int32_t yAfter) override;

  void SetFontScale(int32_t scale) { fontScale = scale; }
  // 1: linear fall with blood streaks; 0: accelerating fall, no streaks.
  void SetMode(int32_t value) { mode = value; }
  // The blood picture's colour for the current age (mode 1 only).
  void UpdateSpriteColour();

  // The module-wide blood picture, "q9blood.bmp" in 32 x 32 slices, loaded with the panel.
  static void LoadSprite();
  static void FreeSprite();
  static CRotatableImage* Sprite;

  SBloodDrip drips[BLOOD_DRIPS] = {};
  int32_t bottom = BLOOD_BOTTOM;
  int32_t glyphCounter = 0;
  int32_t fontScale = 4096;
  int32_t movingCount = 0;
  int32_t mode = 0;
  int32_t age = 0;
};

// States of the trick text.
enum ETrickTextState {
  TRICKTEXT_NONE = 0,
  TRICKTEXT_GROW = 1,
  TRICKTEXT_SETTLE = 2,
  TRICKTEXT_HOLD = 3,
  TRICKTEXT_SHRINK = 4,
  TRICKTEXT_PULSE = 5,
  TRICKTEXT_PULSE_HELD = 6,
  TRICKTEXT_GONE = 7,
};

class CTrickTextEffect : public CTextEffect {
 public:
  CTrickTextEffect() = default;
  ~CTrickTextEffect() override = default;

  // Binds, then sets the font's scale for this frame's state and frame counter.
  void BindFont(CFont* font) override;
  int Start() override;
  void Update() override;
  void GetRGB(int32_t* red, int32_t* green, int32_t* blue) override;
  int IsFinished() override;
  // The combo was lost: from the current scale to the held one while turning red.
  void StartPulse();

  int32_t state = TRICKTEXT_NONE;
  int32_t counter = 0;
  int32_t lastScale = 0;
  int32_t pulseStartScale = 0;
};
