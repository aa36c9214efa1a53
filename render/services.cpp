#include "render/services.h"

#include "Pc/d3dpoly.h"
#include "Pc/d3dpolydevice.h"

#define QV_DEFAULT __attribute__((weak))

QV_DEFAULT int GNumPlayers = 1;
QV_DEFAULT void Mouse_DrawCursor() {}
QV_DEFAULT void M3dInit_CalcAspect() {}

// The software rasteriser: draws nothing.
QV_DEFAULT void SoftRast_Init() {}
QV_DEFAULT void SoftRast_BeginFrame(uint16_t*, int, int, int) {}
QV_DEFAULT void SoftRast_EndFrame() {}
QV_DEFAULT void SoftRast_Shutdown() {}
QV_DEFAULT void SoftRast_DrawFlatPoly(const void*, int, float, uint32_t) {}
QV_DEFAULT void SoftRast_DrawGouraudPoly(const void*, int, float, uint32_t) {}
QV_DEFAULT void SoftRast_DrawTexturedPoly(const void*, int, float, uint32_t, void*) {}
QV_DEFAULT void SoftRast_DrawGouraudTexturedPoly(const void*, int, float, uint32_t, void*) {}
QV_DEFAULT void SoftRast_DrawLine(const void*, const void*, float, uint32_t) {}
