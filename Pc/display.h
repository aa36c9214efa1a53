// Display device set-up: the DirectDraw object in exclusive full-screen mode, the 16-bit display
// mode with its flipping primary surface and back buffer, the Direct3D device drawing into the
// back buffer and its Z-buffer; mode changes and the switch between Direct3D and the software
// rasteriser.
#pragma once
#include <cstdint>

#include "platform/ddraw/d3d.h"
#include "platform/ddraw/ddraw.h"

extern IDirectDraw7* pDirectDraw;
extern IDirect3D7* pDirect3D;
extern IDirect3DDevice7* pD3DDevice;
extern IDirectDrawSurface7* pPrimarySurface;
extern IDirectDrawSurface7* pBackBuffer;
extern IDirectDrawSurface7* pZBuffer;  // only in Direct3D mode

// The current display mode; both 0 before the first set-up.
extern int ScreenWidth;
extern int ScreenHeight;
// 1: the software rasteriser draws; 0: Direct3D.
extern uint8_t SoftwareRenderer;
// Texture memory as DirectDraw reports it at start-up.
extern unsigned VideoMemory;

// Texture limits of the chosen device, for the texture table.
extern int TexturePow2Only;
extern int TextureSquareOnly;
extern int MaxTextureWidth;
extern int MaxTextureHeight;
extern int MinTextureWidth;
extern int MinTextureHeight;

// Start-up: DirectDraw, exclusive mode, the display mode, the primary surface and its back
// buffer, both cleared to black.
void WINMAIN_InitDirectDraw(HWND window);
// The Direct3D device on the back buffer (with a Z-buffer when asked for and Direct3D draws),
// its viewport and fixed states, and the texture limits.
void WINMAIN_InitDirect3D(int createZBuffer);
// 1: the resolution chosen in the video settings; 2: 640 by 480.
void WINMAIN_SetVideoMode(int which);
// 4: to Direct3D; 8: to the software rasteriser.
void WINMAIN_SwitchRenderer(int which);

void PcSys_GetScreenSize(int* width, int* height);
bool PcSys_CanUseVideoMode(int width, int height);

// Enumeration callbacks and the device description dump.
BOOL CALLBACK WINMAIN_EnumDDrawDevice(GUID* guid, LPSTR description, LPSTR name, LPVOID context,
                                      HMONITOR monitor);
HRESULT CALLBACK WINMAIN_EnumD3DDevice(LPSTR description, LPSTR name, LPD3DDEVICEDESC7 desc,
                                       LPVOID context);
HRESULT CALLBACK WINMAIN_EnumZBufferFormat(LPDDPIXELFORMAT format, LPVOID context);
HRESULT CALLBACK WINMAIN_EnumDisplayMode(LPDDSURFACEDESC2 mode, LPVOID context);
void WINMAIN_DumpDeviceDesc(const D3DDEVICEDESC7* desc);

// The fatal end of a failing DirectX call: the result logged by name with the source position,
// every DirectX object released, and the process ended with the result as its exit code.
[[noreturn]] void WINMAIN_DirectXFatal(HRESULT result, const char* file, int line);
