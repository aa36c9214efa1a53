#include "modes/panel.h"

void Panel_Init() {}
void Panel_Uninit() {}
void Panel_DrawAll() {}
void Panel_DrawDebugInfo() {}
void Panel_DrawVerticalMeter(int, int, int, int, int, uint32_t, uint32_t) {}
void Panel_AddRect(int, int, int, int, int, int, int, int) {}
