/*
 * Answers the console library's calls without any hardware behind them: most ignore their
 * arguments and return a constant, and those that return a pointer hand back the caller's own. The
 * two record builders write only into the caller's record, and the palette loaders pass through
 * PsxLib_UploadImage, which drops the colours, so just the computed id is left of them.
 */
#include "Pc/psxlib.h"

#include <cstring>

int PsxLib_ResetGraphics(int) { return 0; }
int PsxLib_SetGraphicsOption(int) { return 0; }
void PsxLib_SetDisplayEnable(int) {}
int PsxLib_BeginDisplaySetup() { return 0; }
void PsxLib_FinishDisplaySetup() {}
SDispEnv* PsxLib_InitDisplayEnv(SDispEnv* env, int, int, int, int) { return env; }
SDrawEnv* PsxLib_InitDrawEnv(SDrawEnv* env, int, int, int, int) { return env; }
SDispEnv* PsxLib_ApplyDisplayEnv(SDispEnv* env) { return env; }
SDrawEnv* PsxLib_ApplyDrawEnv(SDrawEnv* env) { return env; }
int PsxLib_WaitDrawDone(int) { return 0; }
int PsxLib_SetDrawDoneCallback(void (*)()) { return 0; }
int PsxLib_SetVBlankCallback(void (*)()) { return 0; }
int PsxLib_GetVblankCount(int) { return 0; }
int PsxLib_ClearImage(const SRect16*, int, int, int) { return 0; }
int PsxLib_ClearImageAlt(const SRect16*, int, int, int) { return 0; }
int PsxLib_UploadImage(const SRect16*, const void*) { return 0; }
int PsxLib_DownloadImage(const SRect16*, void*) { return 0; }
int PsxLib_UploadPalette(const void*, int, int) { return 0; }
SOTEntry* PsxLib_ClearOrderTableStub(SOTEntry* table, int) { return table; }
void PsxLib_DrawOrderTableStub(SOTEntry*) {}
void PsxLib_DrawPrimitiveStub(void*) {}

void PsxLib_MakeDrawAreaPrim(SPrimDrawArea* record, const SRect16* rect) {
  Prim_SetCommandWord(record, 0xE3000000u);
  record->x = rect->x;
  record->y = rect->y;
  // Only 0 is replaced, here and for the height, so the area has no empty side; other values pass
  // through unchanged.
  record->w = rect->w ? rect->w : 1;
  record->h = rect->h ? rect->h : 1;
}

SPrimDrawMode* PsxLib_MakeDrawModePrim(SPrimDrawMode* record, int, int, int, const SRect16*) {
  // Whatever the caller has stored in these 16 bytes is lost, so this must come before anything
  // else is put in the record.
  memset(record, 0, 16);
  // Byte 7 is the top byte of the second 32-bit word on a little-endian machine.
  reinterpret_cast<uint8_t*>(record)[7] = 0xE0;
  return record;
}

// The id counts x in steps of 16, so the low four bits of x are lost and x wraps at 1024. For x =
// 320, y = 480 it is 20 | 30720 = 30740.
static int PaletteId(int x, int y) { return ((x >> 4) & 0x3F) | (y << 6); }

int PsxLib_LoadPalette256(const void* colours, int x, int y) {
  SRect16 rect = {static_cast<int16_t>(x), static_cast<int16_t>(y), 256, 1};
  PsxLib_UploadImage(&rect, colours);
  return PaletteId(x, y);
}

int PsxLib_LoadPalette16(const void* colours, int x, int y) {
  // Only the rectangle's width differs from the 256-colour loader; the id does not tell the two
  // sizes apart.
  SRect16 rect = {static_cast<int16_t>(x), static_cast<int16_t>(y), 16, 1};
  PsxLib_UploadImage(&rect, colours);
  return PaletteId(x, y);
}

int PsxStub_AllocVram(int, int, int, int16_t*, int16_t*, int, int, const void*) { return 0; }
void PsxStub_FreeVram(int, int) {}
void PsxStub_Sync() {}

void PsxLib_LoadDebugFont(int, int) {}
int PsxLib_OpenDebugText(int, int, int, int, int, int) { return 0; }
int PsxLib_PrintDebugText(const char*, ...) { return 0; }
int PsxLib_FlushDebugText(int) { return 0; }

int PsxLib_ResetSystem() { return 0; }
void PsxLib_StopCallbacks() {}
void PsxLib_PadStop() {}
void PsxLib_SoundQuit() {}
int PsxLib_CdSync(int, int) { return 0; }
int PsxLib_SetLevelMode(int) { return 0; }
void PsxLib_HardResetHook() {}
void PsxLib_CleanupHook() {}

void PsxLib_PadInit(uint8_t*, uint8_t*) {}
void PsxLib_PadStart() {}
int PsxLib_PadSetMode(int, int, int) { return 0; }
int PsxLib_PadGetState(int) { return 0; }
void PsxLib_PadSetActuators(int, uint8_t*, int) {}
int PsxLib_PadAlignActuators(int, uint8_t*) { return 0; }

int PsxLib_CdSectorToPosition(int, void*) { return 0; }
int PsxLib_CdCommand(int, void*) { return 0; }

int PsxLib_SoundReverbAttributes(void*) { return 0; }
int PsxLib_SoundReverbSwitch(int) { return 0; }
int PsxLib_SoundReverbVoices(int, int) { return 0; }
