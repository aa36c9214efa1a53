// Direct3D frame services: locking the back buffer, clearing, the scene, flipping, restoring
// lost surfaces, clearing both buffers to black, releasing every DirectX object, and saving a
// surface as a 24-bit BMP file.
#pragma once
#include <cstdint>

#include "platform/win32/win32.h"

struct IDirectDrawSurface7;

void D3dfunc_LockBackBuffer(uint16_t** pixels, int* width, int* height, int* pitch);
void D3dfunc_ClearViewport(int alpha, int r, int g, int b);
void D3dfunc_BeginScene();
void D3dfunc_EndSceneAndFlip();
void D3dfunc_SaveScreenshot();
int D3dfunc_RestoreSurfaces();
void D3dfunc_ClearBuffers();
void D3dfunc_ReleaseAll(int full);
void SaveSurfaceAsBMP(const char* path, IDirectDrawSurface7* surface, int width, int height);

// Row size of a 24-bit BMP: width x 3 rounded up to a multiple of 4.
inline int D3dfunc_BmpRowSize(int width) { return (width * 3 + 3) & ~3; }
