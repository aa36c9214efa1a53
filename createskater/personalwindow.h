// The personal details window of the skater editor: name, hometown, age, style, stance and
// weight of the current custom skater. Every change goes straight into the slot's record.
#pragma once
#include <cstdint>

#include "createskater/createmenu.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "render/font.h"

struct SCustomInfo;

// Menu item ids of the personal details window.
enum : int {
  PERSONAL_CONTINUE = -1,
  PERSONAL_BLANK = -2,
  PERSONAL_NAME = 0,
  PERSONAL_HOMETOWN = 1,
  PERSONAL_AGE = 2,
  PERSONAL_STYLE = 3,
  PERSONAL_STANCE = 4,
  PERSONAL_WEIGHT = 5,
};

constexpr int PERSONAL_ITEMS = 9;
constexpr int PERSONAL_ICONS = 5;

class CPersonalWindow : public CScreenWindow {
 public:
  CPersonalWindow(int x, int y);
  ~CPersonalWindow() override;
  int Update() override;
  void Draw(int x, int y) override;

  // 0 stay, 1 go on (Continue), 2 back.
  int HandleInput();
  void HighlightFirst();
  bool IsEnteringText() const { return mState == 1; }
  void BuildMenu();

  CFont mFont;
  CBmpImage* mLeftArrow = nullptr;
  CBmpImage* mRightArrow = nullptr;
  // Styles 0, 1, 2, then regular and goofy; children of the window.
  CSpriteElement* mIcons[PERSONAL_ICONS] = {};
  CNameControl* mNameControl = nullptr;
  CScrollMenu* mMenu = nullptr;
  CMenuProperties* mItemProperties = nullptr;
  CMenuProperties* mValueProperties = nullptr;
  CMenuItem* mItems[PERSONAL_ITEMS] = {};
  CValueItem* mAgeItem = nullptr;
  int32_t mState = 0;  // 0 browsing the menu, 1 entering text

 private:
  SCustomInfo& Info();
  void StartEntry(const char* text, const char* title);
  bool mLoadedFonts[3] = {};
};
