#include "Pc/d3dpolydevice.h"

// No display device yet: nothing reaches a screen.
void D3dpolyDevice_BeginFrameStates() {}
void D3dpolyDevice_SetBlend(int) {}
void D3dpolyDevice_SetDepthEnable(bool) {}
void D3dpolyDevice_SetDepthWrite(bool) {}
void D3dpolyDevice_SetColourKey(bool) {}
void D3dpolyDevice_SetAlphaOp(int) {}
void D3dpolyDevice_SetColourOp(int) {}
void D3dpolyDevice_SetShadeMode(int) {}
void D3dpolyDevice_SetAddressMode(int) {}
void D3dpolyDevice_SetTexture(void*) {}
void D3dpolyDevice_DrawPrimitive(int, uint32_t, const void*, int) {}
void D3dpolyDevice_SetViewport(int, int, int, int) {}
