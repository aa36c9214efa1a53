/*
 * Frames each picture between a begin and an end call and manages the DirectDraw surfaces behind
 * it. In hardware mode the pair brackets a Direct3D scene; in software mode the back buffer is
 * locked at the start, drawn by the rasteriser and unlocked before the flip. Two flags remember
 * which of these was really started, so the end call undoes only that. A lost surface is restored
 * and blackened and the program goes on, while other failures end it.
 */
#include "Pc/d3dfunc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/soundlib.h"
#include "Pc/timer.h"
#include "platform/ddraw/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/win32/process.h"
#include "render/services.h"

namespace {

// Whether the scene of the current frame began (BeginScene can answer a lost surface) and
// whether the back buffer is locked for the software rasteriser.
bool SceneBegun;
bool BackBufferLocked;

// Ends the program at once with a code, without a release pass.
[[noreturn]] void ExitNow(HRESULT code, int line) {
  Log_D3DError(code, __FILE__, line);
  ExitProcess(static_cast<UINT>(code));
}

void Check(HRESULT result, int line) {
  if (FAILED(result)) WINMAIN_DirectXFatal(result, __FILE__, line);
}

HRESULT FillBlack(IDirectDrawSurface7* surface) {
  DDBLTFX fx;
  memset(&fx, 0, sizeof(fx));
  // DirectDraw checks the structure's size field, so it must be set after the memset.
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0xFF000000u;
  return surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void FillBothBlack() {
  if (pPrimarySurface) Check(FillBlack(pPrimarySurface), __LINE__);
  if (pBackBuffer) Check(FillBlack(pBackBuffer), __LINE__);
}

// Releases an object that must not stay referenced.
template <typename T>
void ReleaseLast(T*& object, int line) {
  if (!object) return;
  // Release returns the references still held. Anything above zero means another owner is left,
  // and that count becomes the exit code.
  ULONG remaining = object->Release();
  object = nullptr;
  if (remaining != 0) ExitNow(static_cast<HRESULT>(remaining), line);
}

// Writes low byte first, as BMP headers require, whatever the alignment of p.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = v & 255;
  p[1] = v >> 8;
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (v >> (8 * i)) & 255;
}

}  // namespace

void D3dfunc_LockBackBuffer(uint16_t** pixels, int* width, int* height, int* pitch) {
  *pixels = nullptr;
  *width = *height = *pitch = 0;
  if (!pBackBuffer) return;
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  Check(pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, nullptr), __LINE__);
  // The lock outlives this function: D3dfunc_EndSceneAndFlip releases it once the rasteriser has
  // finished, and the pixel pointer is valid only until then.
  BackBufferLocked = true;
  *pixels = static_cast<uint16_t*>(desc.lpSurface);
  *width = static_cast<int>(desc.dwWidth);
  *height = static_cast<int>(desc.dwHeight);
  *pitch = desc.lPitch;
}

void D3dfunc_ClearViewport(int alpha, int r, int g, int b) {
  if (!pD3DDevice) return;
  DWORD flags = D3DCLEAR_TARGET;
  // The software path clears colour alone. Depth is cleared to 0.0, the far end here, since
  // PcModel_FogColour gives the smallest depths the most fog.
  if (!SoftwareRenderer) flags |= D3DCLEAR_ZBUFFER;
  D3DCOLOR colour = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(r) << 16) |
                    (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
  Check(pD3DDevice->Clear(0, nullptr, flags, colour, 0.0f, 0), __LINE__);
}

void D3dfunc_BeginScene() {
  SceneBegun = false;
  if (!SoftwareRenderer && pD3DDevice) {
    HRESULT result = pD3DDevice->BeginScene();
    if (result == DDERR_SURFACELOST) {
      D3dfunc_RestoreSurfaces();
    } else {
      Check(result, __LINE__);
      SceneBegun = true;
    }
  }
  // Runs even when the scene could not begin, because it resets the render-state cache and, in
  // software mode, locks the back buffer.
  D3dpoly_BeginFrame();
}

void D3dfunc_EndSceneAndFlip() {
  // The rasteriser must finish before the unlock below takes its pixels away, and the unlock must
  // come before the flip, which a locked surface would refuse.
  D3dpoly_EndFrame();
  if (SoftwareRenderer) {
    if (BackBufferLocked && pBackBuffer) {
      BackBufferLocked = false;
      Check(pBackBuffer->Unlock(nullptr), __LINE__);
    }
  } else if (SceneBegun && pD3DDevice) {
    // A scene that never began (lost surface at its start) has nothing to end.
    SceneBegun = false;
    HRESULT result = pD3DDevice->EndScene();
    if (result == DDERR_SURFACELOST) D3dfunc_RestoreSurfaces();
    else Check(result, __LINE__);
  }
  if (!pPrimarySurface) return;
  HRESULT result = pPrimarySurface->Flip(nullptr, DDFLIP_WAIT);
  if (result == DDERR_SURFACELOST) {
    // The frame is dropped; the next one draws onto the restored surfaces.
    D3dfunc_RestoreSurfaces();
    return;
  }
  Check(result, __LINE__);
}

void D3dfunc_SaveScreenshot() {
  static bool taken;
  static int32_t lastTick;
  int32_t now = GameVblanks.load();
  // Allows one picture per vblank tick. The taken flag lets the first call through even when the
  // counter is still 0, the initial value of lastTick.
  if (taken && now == lastTick) return;
  taken = true;
  lastTick = now;
  char path[MAX_PATH + 32];
  for (int n = 0;; n++) {
    snprintf(path, sizeof(path), "%s\\SCR%05i.bmp", ProgramFolder, n);
    // The first number whose file cannot be opened for reading is taken, so gaps left by deleted
    // pictures are filled again.
    FILE* existing = fopen(PC_HostPath(path).c_str(), "rb");
    if (!existing) break;
    fclose(existing);
  }
  Log_Printf("SCREENSHOT %s\n", path);
  SaveSurfaceAsBMP(path, pPrimarySurface, ScreenWidth, ScreenHeight);
}

void SaveSurfaceAsBMP(const char* path, IDirectDrawSurface7* surface, int width, int height) {
  if (!surface || width <= 0 || height <= 0) return;
  DDPIXELFORMAT format;
  memset(&format, 0, sizeof(format));
  format.dwSize = sizeof(format);
  Check(surface->GetPixelFormat(&format), __LINE__);
  if (format.dwRGBBitCount < 16) return;
  int rowSize = D3dfunc_BmpRowSize(width);
  FILE* file = fopen(PC_HostPath(path).c_str(), "wb");
  if (!file) {
    Log_Printf("SaveSurfaceAsBMP(): Problems creating: %s...\r\n", path);
    return;
  }
  // The 54 bytes are the 14-byte file header and the 40-byte info header; fields not set below
  // stay zero, which for the compression field means uncompressed.
  uint8_t header[54] = {};
  uint32_t imageSize = static_cast<uint32_t>(rowSize) * static_cast<uint32_t>(height);
  header[0] = 'B';
  header[1] = 'M';
  PutU32(header + 2, imageSize + 54);
  PutU32(header + 10, 54);
  PutU32(header + 14, 40);
  PutU32(header + 18, static_cast<uint32_t>(width));
  PutU32(header + 22, static_cast<uint32_t>(height));
  PutU16(header + 26, 1);
  PutU16(header + 28, 24);
  PutU32(header + 34, imageSize);
  fwrite(header, 1, sizeof(header), file);

  // Blue comes first because a 24-bit BMP stores its pixels in the order blue, green, red.
  const uint32_t masks[3] = {format.dwBBitMask, format.dwGBitMask, format.dwRBitMask};
  int bits[3], low[3];
  for (int c = 0; c < 3; c++) {
    // The width and position of each channel come from its mask, so 555 and 565 layouts both work.
    // Mask 0x07E0 gives 6 bits at position 5.
    bits[c] = Log_CountSetBits(masks[c]);
    low[c] = masks[c] ? Log_CountTrailingZeros(masks[c]) : 0;
  }
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  Check(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_NOSYSLOCK, nullptr), __LINE__);
  // Pixels outside the locked surface (a caller's size larger than it) are written as black.
  int surfaceWidth = static_cast<int>(desc.dwWidth), surfaceHeight = static_cast<int>(desc.dwHeight);
  std::string row(static_cast<size_t>(rowSize), '\0');
  // A positive height in the header means the bottom row comes first. The padding at the end of
  // each row stays zero, as only the first 3 x width bytes are rewritten.
  for (int y = height - 1; y >= 0; y--) {
    const uint8_t* line = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch;
    for (int x = 0; x < width; x++) {
      uint16_t pixel = 0;
      if (x < surfaceWidth && y < surfaceHeight) memcpy(&pixel, line + 2 * x, 2);
      for (int c = 0; c < 3; c++) {
        // Scales a channel to 8 bits by shifting: a 5-bit 31 becomes 248, not 255. Channels wider
        // than 8 bits are shifted down.
        int shift = 8 - bits[c];
        uint32_t value = (pixel & masks[c]) >> low[c];
        row[static_cast<size_t>(3 * x + c)] = static_cast<char>(shift >= 0 ? value << shift : value >> -shift);
      }
    }
    fwrite(row.data(), 1, row.size(), file);
  }
  fclose(file);
  surface->Unlock(nullptr);
}

int D3dfunc_RestoreSurfaces() {
  if (!pDirectDraw) return 0;
  Check(pDirectDraw->RestoreAllSurfaces(), __LINE__);
  // Restoring brings back the memory but not the picture, so both buffers are given a defined
  // content.
  FillBothBlack();
  return 0;
}

void D3dfunc_ClearBuffers() {
  if (pDirectDraw) FillBothBlack();
}

void D3dfunc_ReleaseAll(int full) {
  if (full) {
    D3dpoly_Shutdown();
    FreeAllTexturesAndPalettes();
    Soundlib_Shutdown();
  }
  // The device goes before the surfaces because it holds references to those it renders to, which
  // would make the counts below nonzero. A partial release keeps the surfaces and pDirectDraw,
  // only blackening the buffers.
  ReleaseLast(pD3DDevice, __LINE__);
  // A failing fill ends the program at once: this is already the release pass.
  if (pPrimarySurface) {
    HRESULT result = FillBlack(pPrimarySurface);
    if (FAILED(result)) ExitNow(result, __LINE__);
  }
  if (pBackBuffer) {
    HRESULT result = FillBlack(pBackBuffer);
    if (FAILED(result)) ExitNow(result, __LINE__);
  }
  if (full) {
    pBackBuffer = nullptr;  // released with the primary surface it is attached to
    ReleaseLast(pPrimarySurface, __LINE__);
    ReleaseLast(pZBuffer, __LINE__);
  }
  if (pDirect3D) {
    ULONG remaining = pDirect3D->Release();
    pDirect3D = nullptr;
    // A leftover reference is only logged here, whereas ReleaseLast would end the program.
    if (remaining != 0) Log_D3DError(static_cast<HRESULT>(remaining), __FILE__, __LINE__);
  }
  if (full) ReleaseLast(pDirectDraw, __LINE__);
}
