// The stat window: the current skater's ten stats as bars bought with money, or with the five
// free points of a created skater still in its initial revision; and the cash window beside it.
#pragma once
#include <cstdint>

#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/screenelement.h"
#include "render/font.h"

constexpr int STAT_COUNT = 10;

class CCashWindow : public CScreenWindow {
 public:
  CCashWindow(CFont* font, CFont* font2, int x, int y);
  ~CCashWindow() override = default;
  // Remembers a roster row's stats and cash, then shows them.
  void Refresh(int row);
  void Refresh() override { UpdateDisplay(); }
  // The cash, and either the cost of the next point or a created skater's free points left.
  void UpdateDisplay();
  // Whether the current skater's stat total differs from the remembered one.
  bool PointsChanged();
  // The confirmation asked before leaving with changed stats.
  void GetQuestion(char* out, int size);

  int8_t rememberedStats[STAT_COUNT] = {};
  int32_t rememberedCash = 0;
  int32_t row = 0;
  CTextElement* cashLabel = nullptr;
  CMoneyElement* cash = nullptr;
  CTextElement* nextLabel = nullptr;
  CMoneyElement* cost = nullptr;
  CTextElement* pointsText = nullptr;
};

class CStatWindow : public CScreenWindow {
 public:
  CStatWindow(int x, int y);
  ~CStatWindow() override;
  // 0 stay, 1 go on, 2 go back.
  int HandleInput();
  int Update() override;
  void Draw(int x, int y) override;
  void HighlightFirst();
  // A created skater in its initial revision starts again from its base and style stats.
  void ResetStats();
  // The bars take the skater's stats as their lower limits; the cash window refreshes.
  void CommitBars();
  void BuildMenu();

  CFont fonts[3];
  CBmpImage* dots = nullptr;
  CBmpImage* leftArrow = nullptr;
  CBmpImage* rightArrow = nullptr;
  CCashWindow* cashWindow = nullptr;
  CScrollMenu* menu = nullptr;
  CMenuProperties* properties = nullptr;
  CSliderItem* bars[STAT_COUNT] = {};
  CTextItem* continueItem = nullptr;
  CDialogBox* dialog = nullptr;
  int32_t dialogPurpose = 0;  // 1 going on, 2 going back
};

// The current skater's roster row, its progress record's stats and whether it is a created
// skater still in its initial revision (its record is then given).
int StatWindow_CurrentRow();
struct SCustomInfo* StatWindow_InitialRecord(int row);
