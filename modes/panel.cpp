#include "modes/panel.h"

#include "Pc/log.h"

int MessCount;
int PanelPlayerNum;

void Panel_SetPlayerNum(int player) {
  QASSERT(player >= 0 && player < 2, "player num out of bounds");
  if (player >= 0 && player < 2) PanelPlayerNum = player;
}

// The panel loads no fonts or sprites yet, and no message is ever queued.
void Panel_Uninit() {}
void Panel_DrawAll() {}
void Panel_DrawDebugInfo() {}
void Panel_DrawVerticalMeter(int, int, int, int, int, uint32_t, uint32_t) {}
void Mess_UpdateMessages() {}
void Mess_DrawMessages() {}
void Mess_DeleteAllMessages() { MessCount = 0; }

// No texts are drawn yet: the panel counts the starts.
void CPanel::StartLevelText() { mLevelTextCount++; }
