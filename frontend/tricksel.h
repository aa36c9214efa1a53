// The trick select: the current skater turning in its idle animation on the right half of the
// screen, its name, and the trick configuration window on the left, which takes all input and
// decides when the screen ends.
#pragma once
#include "frontend/skaterpreview.h"
#include "render/font.h"

class CTrickWindow;

class CTrickSelectScreen : public CPreviewScreen {
 public:
  CTrickSelectScreen();
  ~CTrickSelectScreen() override;
  // The trick window's answer: 1 "Continue", 2 backed out, else 0.
  int HandleInput() override;
  int Update() override;

  CFont nameFont;
  CTrickWindow* window = nullptr;  // a child
  CTextElement* name = nullptr;    // a child
};

// The screen's visit: -1 when the trick window backed out, else 0 (also on a soft reset).
int Tricksel_Loop();
// The shell's entry: stores Tricksel_Loop's result.
void Tricksel_Run(int unused, int* result);
