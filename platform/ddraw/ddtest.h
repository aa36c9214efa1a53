// Inside the platform layer and its checks only: fault injection and machine shape for the
// display objects, so that tests can drive the game's error paths.
#pragma once
#include "platform/win32/win32.h"

// The next call named `call` fails with `result` (after `skip` calls of that name have gone
// through). Names are "DirectDrawCreateEx", "DirectDrawEnumerateExA" or
// "<interface>::<method>", e.g. "IDirectDraw7::SetCooperativeLevel",
// "IDirectDrawSurface7::Blt", "IDirect3D7::CreateDevice", "IDirect3DDevice7::SetViewport".
void DDraw_FailNextCall(const char* call, HRESULT result, int skip = 0);
// The next IDirectDraw7::SetCooperativeLevel does its work and then answers `result` (as a
// second request for exclusive mode would).
void DDraw_AnswerNextCooperativeLevel(HRESULT result);
// Forgets every pending failure.
void DDraw_ClearFailures();

// The Z-buffer depths that IDirect3D7::EnumZBufferFormats offers (plain Z formats, in this
// order); a count below 0 restores the usual list (16, 24 with 8 stencil bits, 24, 32).
void DDraw_SetZBufferDepths(const int* depths, int count);
// Extra devices offered by the enumerations, for machines with many adapters: `extraDisplays`
// secondary display drivers after the primary one, `extraDevices` further hardware devices
// after the usual two.
void DDraw_SetExtraDevices(int extraDisplays, int extraDevices);

// Presentations done by Flip since start-up.
int DDraw_PresentCount();
// The size of the window's drawing area as the display set it (0, 0 without a window).
void DDraw_GetWindowSize(int* width, int* height);
