// The skater select: each player picks a skater from the roster, shown turning in the skater
// view with the name, biography, stat dots and, after the choice, a small menu.
#pragma once
#include <cstdint>

#include "frontend/screenelement.h"
#include "render/font.h"

class CMenu;
class CMenuItem;
class CMenuProperties;
class CButtonPrompt;
class CMedalElement;
class CSkaterView;
class D3DSprite;
class CBmpImage;

// The roster rows chosen for slots 0 and 1, kept when the screen ends.
extern int ChosenSkaterIds[2];

// The player label of two-player games.
class CSkaterList : public CScreenWindow {
 public:
  CSkaterList(CFont* font, int x, int y, int startX, int startY);
  int Update() override;
  // The label slides in again from the right.
  void Restart();
  CTextElement* label = nullptr;
  CFont* font = nullptr;
};

// The ten rows of stat dots, each cut to the current skater's stat.
class CSelectDots : public CScreenWindow {
 public:
  CSelectDots(int x, int y);
  ~CSelectDots() override;
  int Update() override;
  void Draw(int x, int y) override;
  CSpriteElement* dots = nullptr;  // owned, not a child
};

constexpr int BIO_MAX_LINES = 16;

// The biography text, scrolled with up and down inside its box.
class CBioScroll : public CScreenWindow {
 public:
  CBioScroll(int x, int y, int startX, int startY);
  ~CBioScroll() override;
  int Update() override;
  void Draw(int x, int y) override;
  void SetRow(int row);
  void ClearLines();

  CSpriteElement* scrollBar = nullptr;
  CFont font{};
  CTextElement* lines[BIO_MAX_LINES] = {};
  int32_t lineCount = 0;
  int32_t totalHeight = 0;
  int32_t row = -1;
};

constexpr int SELECT_MENU_ITEMS = 96;

class CSelectMenu : public CScreenWindow {
 public:
  CSelectMenu(int twoPlayer, int gameType, CFont* font, int x, int y);
  ~CSelectMenu() override;
  void Draw(int x, int y) override;
  // Item 2's text for the current skater: "Appearance" or the costume's style letter.
  void UpdateStyleText();

  CMenu* menu = nullptr;
  CMenuProperties* properties = nullptr;
  CMenuItem* items[SELECT_MENU_ITEMS] = {};
  int32_t itemCount = 0;
  CBmpImage* cursors[2] = {};
  int32_t chosen = 0;
};

class CSkaterSelect : public CScreenWindow {
 public:
  explicit CSkaterSelect(int gameType);
  ~CSkaterSelect() override;
  // Once a frame before the children: 0 go on, 1 the choice is complete, 2 back.
  int UpdateSelect();
  // The children's frame (the window's virtual update).
  int Update() override;
  void Draw(int x, int y) override;
  int HandleBrowse();
  int HandleMenu();
  void ShowPrompts(bool show);
  // The next (or previous) player starts choosing.
  void StartPlayer();

  int32_t gameType = 0;
  int32_t state = 0;
  int32_t twoPlayer = 0;
  int32_t players = 1;
  D3DSprite* background = nullptr;
  CFont promptFont{}, nameFont{}, medalFont{};
  CButtonPrompt* prompts[6] = {};
  CTextElement* name = nullptr;
  CSelectDots* dots = nullptr;
  CSkaterList* playerLabel = nullptr;
  CMedalElement* medals = nullptr;
  CBioScroll* bio = nullptr;
  CSelectMenu* selectMenu = nullptr;
  CSkaterView* view = nullptr;
};

// Runs the screen; the result is -1 for back, else 0.
void Playsel_Run(int gameType, int* result);
