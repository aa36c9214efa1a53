// The equipment select screen: the deck from the deck sets on the barrel and the truck
// tightness; in a career, decks the character has not got can be bought with its money.
#pragma once
#include <cstdint>

#include "frontend/deckcarousel.h"

// Price of the next deck of the row.
int32_t Equip_DeckPrice(int row);
// The row's money to spend pays for its next deck, whose owned bit is then set.
void Equip_BuyDeck(int row, int deck);
// Owned decks of the row among 0..19.
int Equip_CountOwnedDecks(int row);
// Whether the set is the equipped skater's own.
bool Equip_IsOwnSet(int set);

#include "frontend/playerui.h"
#include "render/font.h"

class CDialogBox;
class CDotsBar;
class D3DSprite;

// The shell's memory of each player's equipment.

// Stat i (0..2 the deck's ratings, 3 the trucks) of the row's deck.
int Equip_DeckStat(int stat, int row, int deck);
// The first word of the row's name, at most 10 characters.
void Equip_FirstName(int row, char* out, int size);

class CEquipDots : public CScreenElement {
 public:
  CEquipDots(int x, int y);
  ~CEquipDots() override;
  int Update() override;
  void Draw(int x, int y) override;

  CBmpImage* dots = nullptr;
  CDotsBar* bars[4] = {};
};

class CEquipWindow : public CScreenWindow {
 public:
  CEquipWindow(int x, int y, int startX, int startY);
  ~CEquipWindow() override;
  int Update() override;
  void Show(bool show);

  int32_t homeX;
  uint8_t shown = 0;
  int32_t lastSet = -1, lastDeck = -1, lastMoney = -1;
  CFont fonts[2];
  uint8_t fontLoaded[2] = {};
  CMoneyElement* cash = nullptr;
  CMoneyElement* cost = nullptr;
};

class CDeckNameWindow : public CScreenWindow {
 public:
  CDeckNameWindow(int x, int y);
  ~CDeckNameWindow() override;
  void SetDeck(int set, int deck);

  enum { SHOW_NEXT = 0, NAME_SHOWN = 1, SLIDING_OUT = 3 };
  CFont font;
  uint8_t fontLoaded = 0;
  CSlidingText* text = nullptr;
  int32_t homeX;
  int32_t shownSet = -1, shownDeck = -1, wantedSet = -1, wantedDeck = -1;
  int32_t state = SHOW_NEXT;
};

class CEquipSelect : public CScreenWindow {
 public:
  CEquipSelect();
  ~CEquipSelect() override;
  int Update() override;
  void Draw(int x, int y) override;
  // Back on the player's pad; answers the done flag.
  bool HandleInput();

  uint8_t dialogOpen = 0;
  CDialogBox* dialog = nullptr;
  uint8_t done = 0;
  int32_t activePanel = 0;
  int32_t result = -1;
  D3DSprite* background = nullptr;
  CFont promptFont, dialogFont;
  uint8_t fontLoaded[2] = {};
  CButtonPrompt* prompts[6] = {};  // select, sponsor, set trucks, accept, back, set decks
  CEquipDots* dotsElement = nullptr;
  CDeckNameWindow* nameWindow = nullptr;
  CEquipWindow* cashWindow = nullptr;
  CEquipArrows* arrows = nullptr;
  CSpriteElement* logos[17] = {};
};

// The shell's entry: 1 a deck chosen, -1 back. Buy mode is game type 1 (career).
int EquipSel_Run(int gameType, int player);
int EquipSel_Loop(int gameType, int player);
