// The trick tables, trick objects and trick tips.
#pragma once

// 1 when "tricks.bin" was loaded into the trick tables, 0 when already loaded.
int LoadTricks();
void UnloadTricks();
extern int TricksLoaded;
void TrickDb_SetupPlayerTricks();
void TrickOb_TagAll();
void TrickOb_UpdateColours();
void TrickOb_Cleanup();
void TrickOb_DeleteAll();
void TrickTips_Reset();
void TrickTips_Update();
