// Services of other subsystems that the display buffers and the renderer call. Until the module
// that owns one is linked, a default in render/services.cpp stands in for it (a weak
// definition: the owner's definition replaces it).
#pragma once
#include <cstdint>

// Game state: 1 or 2 players, and the row of the level table being played.
extern int GNumPlayers;
extern int GLevel;

// Draws the mouse cursor into the current display buffer when it is shown.
void Mouse_DrawCursor();


// The software rasteriser (Pc/softrast.cpp).
void SoftRast_Init();
void SoftRast_BeginFrame(uint16_t* pixels, int width, int height, int pitch);
void SoftRast_EndFrame();
void SoftRast_Shutdown();
void SoftRast_DrawFlatPoly(const void* vertices, int count, float depth, uint32_t flags);
void SoftRast_DrawGouraudPoly(const void* vertices, int count, float depth, uint32_t flags);
void SoftRast_DrawTexturedPoly(const void* vertices, int count, float depth, uint32_t flags, void* texture);
void SoftRast_DrawGouraudTexturedPoly(const void* vertices, int count, float depth, uint32_t flags,
                                      void* texture);
void SoftRast_DrawLine(const void* a, const void* b, float depth, uint32_t flags);

// The texture table at shutdown.
void FreeAllTexturesAndPalettes();
