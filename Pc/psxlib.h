// The console run-time library entry points that the game code calls (graphics, system, pads,
// disc, sound, debug text). On this platform the PC layers do the work; these answer the
// constants the callers act on: drawing waits return at once, the vertical-blank count never
// moves, the pad library reports no pad state, switching reverb on reports failure. Only the
// draw-area and draw-mode record builders do real work.
#pragma once
#include <cstdint>

#include "render/dbuffer.h"
#include "render/ordertable.h"

// Graphics.
int PsxLib_ResetGraphics(int mode);
int PsxLib_SetGraphicsOption(int option);
void PsxLib_SetDisplayEnable(int enable);
int PsxLib_BeginDisplaySetup();
void PsxLib_FinishDisplaySetup();
// Fill nothing; answer the environment.
SDispEnv* PsxLib_InitDisplayEnv(SDispEnv* env, int x, int y, int width, int height);
SDrawEnv* PsxLib_InitDrawEnv(SDrawEnv* env, int x, int y, int width, int height);
SDispEnv* PsxLib_ApplyDisplayEnv(SDispEnv* env);
SDrawEnv* PsxLib_ApplyDrawEnv(SDrawEnv* env);
int PsxLib_WaitDrawDone(int mode);
// The callbacks are never called.
int PsxLib_SetDrawDoneCallback(void (*callback)());
int PsxLib_SetVBlankCallback(void (*callback)());
// 0 for every mode, however often it is asked: the count never grows.
int PsxLib_GetVblankCount(int mode);
int PsxLib_ClearImage(const SRect16* rect, int red, int green, int blue);
int PsxLib_ClearImageAlt(const SRect16* rect, int red, int green, int blue);
int PsxLib_UploadImage(const SRect16* rect, const void* pixels);
// The buffer is left unchanged.
int PsxLib_DownloadImage(const SRect16* rect, void* buffer);
int PsxLib_UploadPalette(const void* colours, int x, int y);
// The table is unchanged (the renderer prepares and walks the tables itself).
SOTEntry* PsxLib_ClearOrderTableStub(SOTEntry* table, int count);
void PsxLib_DrawOrderTableStub(SOTEntry* table);
void PsxLib_DrawPrimitiveStub(void* record);
// Command word 0xE3000000 and the rectangle (a width or height of 0 becomes 1); the link word
// and the depth are left alone.
void PsxLib_MakeDrawAreaPrim(SPrimDrawArea* record, const SRect16* rect);
// All 16 bytes 0 but the code byte, 0xE0 (which the renderer ignores); the other arguments
// are not used.
SPrimDrawMode* PsxLib_MakeDrawModePrim(SPrimDrawMode* record, int dither, int drawOnDisplay,
                                       int page, const SRect16* window);
// The two palette loaders (nothing calls them): the colours go to the rectangle (x, y, 256, 1)
// or (x, y, 16, 1); the answer is the palette id ((x >> 4) AND 0x3F) OR (y << 6).
int PsxLib_LoadPalette256(const void* colours, int x, int y);
int PsxLib_LoadPalette16(const void* colours, int x, int y);
// Frame-memory areas: the positions stay as the caller set them.
int PsxStub_AllocVram(int mode, int width, int height, int16_t* x, int16_t* y, int alignment,
                      int flags, const void* data);
void PsxStub_FreeVram(int x, int y);
void PsxStub_Sync();

// Debug text: nothing is shown.
void PsxLib_LoadDebugFont(int x, int y);
int PsxLib_OpenDebugText(int x, int y, int width, int height, int background, int size);
int PsxLib_PrintDebugText(const char* format, ...);
int PsxLib_FlushDebugText(int id);

// System, teardown and level modes.
int PsxLib_ResetSystem();
void PsxLib_StopCallbacks();
void PsxLib_PadStop();
void PsxLib_SoundQuit();
int PsxLib_CdSync(int mode, int result);
int PsxLib_SetLevelMode(int mode);
void PsxLib_HardResetHook();
void PsxLib_CleanupHook();

// Pads: no pad state, so no motor starts.
void PsxLib_PadInit(uint8_t* buffer1, uint8_t* buffer2);
void PsxLib_PadStart();
int PsxLib_PadSetMode(int port, int offset, int lock);
int PsxLib_PadGetState(int port);
void PsxLib_PadSetActuators(int port, uint8_t* table, int length);
int PsxLib_PadAlignActuators(int port, uint8_t* table);

// Disc: the position record is left unchanged.
int PsxLib_CdSectorToPosition(int sector, void* position);
int PsxLib_CdCommand(int command, void* position);

// Sound reverb: setting the attributes always succeeds (0, never -1); switching reverb on
// answers 0, which the caller takes as failure.
int PsxLib_SoundReverbAttributes(void* attributes);
int PsxLib_SoundReverbSwitch(int on);
int PsxLib_SoundReverbVoices(int on, int voices);
