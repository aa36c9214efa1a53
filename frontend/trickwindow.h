// The trick configuration window: which trick each key combination performs for the current
// character, and buying tricks with the character's career money.
#pragma once
#include "frontend/screenelement.h"

class CTrickWindow : public CScreenWindow {
 public:
  CTrickWindow(int x, int y);
  ~CTrickWindow() override;
  // 1 "Continue" chosen, 2 backed out of the category menu, else 0.
  int HandleInput();
  int Update() override;
  void Draw(int x, int y) override;
  // Highlights the first selectable item of each of the menus that exist.
  void HighlightFirst();
};
