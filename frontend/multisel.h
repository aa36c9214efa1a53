// The two-player set-up screens: the choice of the two-player game, and each player's handicap
// of stat points given or taken before a two-player game.
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/screenelement.h"
#include "render/font.h"

// The game type carried into and out of the two-player select (2 practice after back).
extern int32_t MultiselGameType;

class CMultiSelect : public CScreenWindow {
 public:
  CMultiSelect();
  ~CMultiSelect() override;
  int Update() override;
  void Draw(int x, int y) override;
  // SCREEN_ACCEPT or SCREEN_BACK once decided (the game type is then set), else SCREEN_STAY.
  int HandleInput();

  D3DSprite* background = nullptr;
  CFont promptFont;
  uint8_t done = 0;
  CMenu* menu = nullptr;
  CMenuProperties* itemProperties = nullptr;
  CMenuProperties* titleProperties = nullptr;
  CMenuItem* items[10] = {};
  int32_t itemCount = 0;
  CBmpImage* cursors[2] = {};
};

class CHandicapScreen : public CScreenWindow {
 public:
  CHandicapScreen();
  ~CHandicapScreen() override;
  // Each player's left and right step their own handicap within -5..5.
  int Update() override;
  void Draw(int x, int y) override;

  D3DSprite* background = nullptr;
  CFont fonts[4];  // prompts, heading, players, add/subtract lines
  CBmpImage* dots = nullptr;
  CDotsBar* bars[2] = {};
};

// Accept or back on either pad; back at once without a second pad.
int Handicap_HandleInput();

// The screens' shell entries: -1 back, 0 accepted.
void Multisel_Run(int unused, int* result);
void Handicap_Run(int unused, int* result);
