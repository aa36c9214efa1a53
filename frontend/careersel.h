// The career select: before the skater select of a career, the player continues the career in
// memory, starts a new one or loads one from the memory card (the card screen then runs inside
// this screen).
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "render/font.h"

class CBmpImage;
class D3DSprite;

// The menu's item ids. Save and randomise are handled but no item carries them.
enum {
  CARSEL_NEW = 0,
  CARSEL_LOAD = 1,
  CARSEL_SAVE = 2,
  CARSEL_CONTINUE = 3,
  CARSEL_RANDOMISE = 4,
};

// The screen's modes.
enum { CARSEL_MENU = -1, CARSEL_LOADING = 1, CARSEL_SAVING = 2, CARSEL_FINISHING = 5 };

class CCareerSelect : public CScreenWindow {
 public:
  CCareerSelect();
  ~CCareerSelect() override;
  // The menu with pad 1's direction in the menu mode; only the menu's draw while finishing.
  int Update() override;
  // The card screen while loading or saving, else the children; the background behind either.
  void Draw(int x, int y) override;
  // This frame's input by mode: SCREEN_ACCEPT, SCREEN_BACK or SCREEN_STAY.
  int HandleInput();
  int PollLoad();
  int PollSave();
  // The loop's input: HandleInput, then what accept and back do to the screen. Answers accept
  // or back once the screen is finished (or a career was loaded), else stay.
  int Poll();

  CFont menuFont;
  CFont promptFont;
  D3DSprite* background = nullptr;
  uint8_t finished = 0;
  CMenu* menu = nullptr;
  CMenuProperties* properties = nullptr;
  CMenuItem* items[5] = {};
  CBmpImage* cursors[2] = {};
  int32_t mode = CARSEL_MENU;
  uint8_t loaded = 0;

 private:
  // Back from the card screen to the menu: the screen freed with its result, the pads cleared.
  void CloseCardScreen(int result);
};

// The shell's entry: -1 back, 0 go on (the skater select follows).
void Carsel_Run(int unused, int* result);
