// The panel (HUD) of each skater and the on-screen messages.
#pragma once

void Panel_Uninit();
void Panel_DrawAll();
void Panel_DrawDebugInfo();
void Mess_UpdateMessages();
void Mess_DrawMessages();
void Mess_DeleteAllMessages();
// Queued on-screen messages.
extern int MessCount;
