// The panel (HUD) of each skater and the on-screen messages.
#pragma once
#include <cstdint>

class CRuvak;

// A player's HUD panel, embedded in the skater; its first member points back to the skater.
class CPanel {
 public:
  explicit CPanel(CRuvak* owner) : mOwner(owner) {}
  // Starts the panel's level text (a random text of the current level).
  void StartLevelText();
  CRuvak* mOwner;
  int mLevelTextCount;  // level texts started
};

// The player whose panel the current frame's awards go to (0 or 1, "player num out of bounds").
void Panel_SetPlayerNum(int player);
extern int PanelPlayerNum;

void Panel_Uninit();
void Panel_DrawAll();
void Panel_DrawDebugInfo();
// The balance meter: a vertical line of half-height h about centre y at x with three ticks,
// the needle at centre y + value x h / range, and a darker copy one pixel over.
void Panel_DrawVerticalMeter(int value, int range, int halfHeight, int x, int centreY,
                             uint32_t frameColour, uint32_t needleColour);
void Mess_UpdateMessages();
void Mess_DrawMessages();
void Mess_DeleteAllMessages();
// Queued on-screen messages.
extern int MessCount;
