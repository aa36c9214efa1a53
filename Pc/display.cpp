/*
 * Brings up the DirectDraw and Direct3D 7 display and rebuilds it when the screen size or the
 * renderer changes. WINMAIN_InitDirectDraw comes first: it leaves the DirectDraw object, the
 * display mode and the flipping surfaces in the globals, from which WINMAIN_InitDirect3D makes the
 * Z-buffer and the device. WINMAIN_SetVideoMode and WINMAIN_SwitchRenderer tear down part of that
 * and run WINMAIN_InitDirect3D again, so the size and renderer globals must hold their new values
 * before that call. Failing DirectX calls go to WINMAIN_DirectXFatal, which does not return.
 */
#include "Pc/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Pc/d3dfunc.h"
#include "Pc/log.h"
#include "frontend/vidmenu.h"
#include "platform/win32/process.h"

IDirectDraw7* pDirectDraw;
IDirect3D7* pDirect3D;
// Null while no device exists; the polygon device calls test it before each use.
IDirect3DDevice7* pD3DDevice;
IDirectDrawSurface7* pPrimarySurface;
IDirectDrawSurface7* pBackBuffer;
// Created only while SoftwareRenderer is 0. The teardown paths test it for null before releasing
// it.
IDirectDrawSurface7* pZBuffer;

// Both zero means no size has been chosen yet, and WINMAIN_InitDirectDraw then takes 640 by 480.
int ScreenWidth;
int ScreenHeight;
// Nonzero selects the RGB device, fixed texture limits and no Z-buffer. It is read during
// WINMAIN_InitDirect3D, so a change takes effect only when the device is built again.
uint8_t SoftwareRenderer;
// Total texture memory in bytes as the driver reports it, doubled for one kind of card; not the
// amount still free.
unsigned VideoMemory;

// Texture limits, filled by WINMAIN_InitDirect3D and set again each time the device is rebuilt.
int TexturePow2Only;
int TextureSquareOnly;
int MaxTextureWidth;
int MaxTextureHeight;
int MinTextureWidth;
int MinTextureHeight;

namespace {

// Capacities of the fixed arrays below. The enumeration callbacks cancel the enumeration once an
// array is full, so further entries are dropped.
constexpr int kMaxDevices = 8;
constexpr int kMaxZFormats = 8;
constexpr int kMaxModes = 64;

// One enumerated driver. An all-zero guid stands for the entry that came without one; the
// description is a malloc copy that WINMAIN_InitDirectDraw frees.
struct SDDrawDevice {
  GUID guid;
  char* description;
};
struct SD3DDevice {
  D3DDEVICEDESC7 desc;
  char* description;
};

struct SDDrawDeviceList {
  SDDrawDevice entries[kMaxDevices];
  int count;
};
struct SD3DDeviceList {
  SD3DDevice entries[kMaxDevices];
  int count;
};
struct SZBufferList {
  DDPIXELFORMAT entries[kMaxZFormats];
  int count;
};

// The display-mode list, which nothing in the program fills.
struct SDisplayMode {
  int width, height, bits;
};
SDisplayMode DisplayModes[kMaxModes];
int DisplayModeCount;

// The copy outlives the enumeration callback that supplied the text. It includes the terminating
// zero and is released with free.
char* CopyText(const char* text) {
  size_t n = strlen(text);
  char* copy = static_cast<char*>(malloc(n + 1));
  memcpy(copy, text, n + 1);
  return copy;
}

// A failing call ends the program.
#define DX_CHECK(call)                                                   \
  do {                                                                   \
    HRESULT check_ = (call);                                             \
    if (FAILED(check_)) WINMAIN_DirectXFatal(check_, __FILE__, __LINE__); \
  } while (0)

// A release must leave no reference behind; a remaining count ends the program with it.
#define DX_RELEASE(object)                                                               \
  do {                                                                                   \
    ULONG left_ = (object)->Release();                                                   \
    (object) = nullptr;                                                                  \
    if (left_ != 0) WINMAIN_DirectXFatal(static_cast<HRESULT>(left_), __FILE__, __LINE__); \
  } while (0)

// Recognises the zero guid that WINMAIN_EnumDDrawDevice stores for a null one, so that it can be
// turned back into null when the DirectDraw object is created.
bool IsZeroGuid(const GUID& g) {
  static const GUID zero = {};
  return g == zero;
}

// Fills the whole surface, since no rectangle is given. The caller passes its own line number so
// that a failure is logged at the place of the call.
void FillBlack(IDirectDrawSurface7* surface, int line) {
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0;
  HRESULT hr = surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (FAILED(hr)) WINMAIN_DirectXFatal(hr, __FILE__, line);
}

// The complex flipping primary surface with one back buffer, usable by the 3D device.
void CreatePrimarySurface() {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  // One back buffer makes a chain of two surfaces. It is created together with the primary
  // surface, so it is fetched below and not created separately.
  desc.dwBackBufferCount = 1;
  DX_CHECK(pDirectDraw->CreateSurface(&desc, &pPrimarySurface, nullptr));
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  DX_CHECK(pPrimarySurface->GetAttachedSurface(&caps, &pBackBuffer));
}

// Needs the exclusive cooperative level to be set already. The depth is fixed at 16 bits, and zero
// for the refresh rate leaves that choice to the driver.
void SetDisplayMode() {
  Log_Printf("Video Mode %ix%ix%ibpp\r\n", ScreenWidth, ScreenHeight, 16);
  DX_CHECK(pDirectDraw->SetDisplayMode(ScreenWidth, ScreenHeight, 16, 0, 0));
}

}  // namespace

// Logs first, while everything still exists, then releases and exits with the result as the
// process exit code. Callers rely on it not returning: the code after their checks uses the
// objects and indexes without testing them again.
void WINMAIN_DirectXFatal(HRESULT result, const char* file, int line) {
  Log_D3DError(result, file, line);
  D3dfunc_ReleaseAll(1);
  ExitProcess(static_cast<UINT>(result));
}

// Appends one driver to the list passed as context. DirectDraw gives a null guid for the primary
// display driver, which is stored as all zeroes.
BOOL CALLBACK WINMAIN_EnumDDrawDevice(GUID* guid, LPSTR description, LPSTR, LPVOID context,
                                      HMONITOR) {
  auto* list = static_cast<SDDrawDeviceList*>(context);
  if (list->count >= kMaxDevices) return DDENUMRET_CANCEL;
  SDDrawDevice& d = list->entries[list->count++];
  if (guid)
    d.guid = *guid;
  else
    memset(&d.guid, 0, sizeof(d.guid));
  d.description = CopyText(description);
  Log_Printf("Got DD Device: %s\n", description);
  return DDENUMRET_OK;
}

HRESULT CALLBACK WINMAIN_EnumD3DDevice(LPSTR description, LPSTR, LPD3DDEVICEDESC7 desc,
                                       LPVOID context) {
  auto* list = static_cast<SD3DDeviceList*>(context);
  if (list->count >= kMaxDevices) return D3DENUMRET_CANCEL;
  SD3DDevice& d = list->entries[list->count++];
  // The descriptor is copied whole, because the choice of device and the texture limits are worked
  // out after the enumeration has ended.
  d.desc = *desc;
  d.description = CopyText(description);
  Log_Printf("Got D3D Device: %s\n", description);
  return D3DENUMRET_OK;
}

HRESULT CALLBACK WINMAIN_EnumZBufferFormat(LPDDPIXELFORMAT format, LPVOID context) {
  auto* list = static_cast<SZBufferList*>(context);
  // The flags must match exactly, so a format that also carries a stencil flag is passed over.
  // Returning OK keeps the enumeration going to the next format.
  if (format->dwFlags != DDPF_ZBUFFER) return D3DENUMRET_OK;
  if (list->count >= kMaxZFormats) return D3DENUMRET_CANCEL;
  list->entries[list->count++] = *format;
  Log_Printf("Got ZBuffer: %i\n", static_cast<int>(format->dwZBufferBitDepth));
  return D3DENUMRET_OK;
}

HRESULT CALLBACK WINMAIN_EnumDisplayMode(LPDDSURFACEDESC2 mode, LPVOID) {
  int bits = static_cast<int>(mode->ddpfPixelFormat.dwRGBBitCount);
  int w = static_cast<int>(mode->dwWidth), h = static_cast<int>(mode->dwHeight);
  // Modes of another depth or larger than 1024 by 768 are skipped without ending the enumeration:
  // 800x600 at 16 bits is kept, 800x600 at 32 bits is not.
  if (bits != 16 || w > 1024 || h > 768) return DDENUMRET_OK;
  if (DisplayModeCount >= kMaxModes) return DDENUMRET_CANCEL;
  DisplayModes[DisplayModeCount++] = {w, h, bits};
  Log_Printf("Got Video Mode: %ix%ix%ibpp\n", w, h, bits);
  return DDENUMRET_OK;
}

// Writes the limits that decide texture sizes to the log. The two masked capability lines show the
// raw bit value, not 1, when the capability is present.
void WINMAIN_DumpDeviceDesc(const D3DDEVICEDESC7* desc) {
  Log_Printf("\r\n");
  Log_Printf("Dumping D3DDEVICEDESC7\r\n");
  Log_Printf("----------------------\r\n");
  Log_Printf("dwDeviceRenderBitDepth  : %li\r\n", static_cast<long>(desc->dwDeviceRenderBitDepth));
  Log_Printf("dwDeviceZBufferBitDepth : %li\r\n", static_cast<long>(desc->dwDeviceZBufferBitDepth));
  Log_Printf("dwMinTextureWidth       : %li\r\n", static_cast<long>(desc->dwMinTextureWidth));
  Log_Printf("dwMinTextureHeight      : %li\r\n", static_cast<long>(desc->dwMinTextureHeight));
  Log_Printf("dwMaxTextureWidth       : %li\r\n", static_cast<long>(desc->dwMaxTextureWidth));
  Log_Printf("dwMaxTextureHeight      : %li\r\n", static_cast<long>(desc->dwMaxTextureHeight));
  Log_Printf("dwMaxTextureRepeat      : %li\r\n", static_cast<long>(desc->dwMaxTextureRepeat));
  Log_Printf("dwMaxTextureAspectRatio : %li\r\n", static_cast<long>(desc->dwMaxTextureAspectRatio));
  Log_Printf("  Dumping dpcTriCaps\r\n");
  Log_Printf("  ------------------\r\n");
  DWORD caps = desc->dpcTriCaps.dwTextureCaps;
  Log_Printf("  dwTextureCaps                               : %li\r\n", static_cast<long>(caps));
  Log_Printf("  dwTextureCaps & D3DPTEXTURECAPS_POW2        : %li\r\n",
             static_cast<long>(caps & D3DPTEXTURECAPS_POW2));
  Log_Printf("  dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY  : %li\r\n",
             static_cast<long>(caps & D3DPTEXTURECAPS_SQUAREONLY));
  Log_Printf("\r\n");
}

// Must run once before WINMAIN_InitDirect3D, which uses the DirectDraw object and the back buffer
// made here. The steps depend on their order: the exclusive level must precede the mode change and
// the flipping surface, and the mode must be set before the primary surface takes its size from
// it.
void WINMAIN_InitDirectDraw(HWND window) {
  // 1. The device list and the display-mode list start empty.
  SDDrawDeviceList devices = {};
  DisplayModeCount = 0;

  // 2. The DirectDraw devices, attached secondary ones included.
  DX_CHECK(DirectDrawEnumerateExA(WINMAIN_EnumDDrawDevice, &devices,
                                  DDENUM_ATTACHEDSECONDARYDEVICES));
  // With no entry the index count - 1 below would be -1.
  if (devices.count == 0) WINMAIN_DirectXFatal(DDERR_NODIRECTDRAWHW, __FILE__, __LINE__);

  // 3. The last one enumerated.
  GUID guid = devices.entries[devices.count - 1].guid;
  Log_Printf("DD Device: %s\n", devices.entries[devices.count - 1].description);
  // Only the guid, already copied, is needed from here on.
  for (int i = 0; i < devices.count; i++) free(devices.entries[i].description);

  // 4. The DirectDraw object.
  DX_CHECK(DirectDrawCreateEx(IsZeroGuid(guid) ? nullptr : &guid,
                              reinterpret_cast<void**>(&pDirectDraw), IID_IDirectDraw7, nullptr));

  // 5. Texture memory.
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_TEXTURE;
  DWORD total = 0, available = 0;
  DX_CHECK(pDirectDraw->GetAvailableVidMem(&caps, &total, &available));
  VideoMemory = total;

  // 6. The card.
  DDDEVICEIDENTIFIER2 id = {};
  DX_CHECK(pDirectDraw->GetDeviceIdentifier(&id, 0));
  Log_Printf("\t\tVideo Card: %s\r\n", id.szDescription);
  // Matched anywhere within the description. The doubled figure is the one PcSys_CanUseVideoMode
  // later compares with.
  if (strstr(id.szDescription, "Voodoo Rush")) {
    VideoMemory *= 2;
    Log_Printf("\t\tDoubling Video Mem on %s boards\r\n", "Voodoo Rush");
  }
  Log_Printf("\t\tAvailiable Video Mem: %i\r\n", static_cast<int>(VideoMemory));

  // 7. Exclusive full screen; already being exclusive is fine.
  HRESULT hr = pDirectDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (hr != DDERR_EXCLUSIVEMODEALREADYSET) DX_CHECK(hr);

  // 8. The display mode.
  if (ScreenWidth == 0 && ScreenHeight == 0) {
    // Applied only when both are zero; a size set beforehand is used as it is.
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  SetDisplayMode();

  // 9. The primary surface and its back buffer.
  CreatePrimarySurface();

  // 10. Both black.
  FillBlack(pPrimarySurface, __LINE__);
  FillBlack(pBackBuffer, __LINE__);
}

// Builds the Direct3D interface, an optional Z-buffer and the device on the existing back buffer.
// It runs at start and again after each mode or renderer change, once the old device is gone. The
// argument asks for a Z-buffer, but none is made while SoftwareRenderer is nonzero.
void WINMAIN_InitDirect3D(int createZBuffer) {
  // 1. The Direct3D interface.
  DX_CHECK(pDirectDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&pDirect3D)));

  // 2. The devices.
  SD3DDeviceList devices = {};
  DX_CHECK(pDirect3D->EnumDevices(WINMAIN_EnumD3DDevice, &devices));

  // 3. The choice: the RGB device in software mode, the HAL device otherwise (never the one
  //    with transform and lighting: the vertices come transformed and lit), the RGB device
  //    when there is no HAL device.
  int tnl = -1, hal = -1, rgb = -1;
  // Going backwards leaves the lowest index when a guid occurs more than once. An index of -1
  // means that kind was not found.
  for (int i = devices.count - 1; i >= 0; i--) {
    const GUID& g = devices.entries[i].desc.deviceGUID;
    if (g == IID_IDirect3DTnLHalDevice) tnl = i;
    if (g == IID_IDirect3DHALDevice) hal = i;
    if (g == IID_IDirect3DRGBDevice) rgb = i;
  }
  (void)tnl;
  // With HAL at 2 and RGB at 0, hardware mode takes 2 and software mode takes 0. Software mode has
  // no fallback: without an RGB device the program ends below, even if a HAL device exists.
  int chosen = SoftwareRenderer ? rgb : (hal >= 0 ? hal : rgb);
  if (chosen < 0) {
    // Neither a HAL nor an RGB device: nothing can draw.
    for (int i = 0; i < devices.count; i++) free(devices.entries[i].description);
    WINMAIN_DirectXFatal(D3DERR_INVALID_DEVICE, __FILE__, __LINE__);
  }
  // Taken by value, as are the guid and the flag below; the Z-buffer, the texture limits and the
  // device creation all work from this one choice.
  D3DDEVICEDESC7 desc = devices.entries[chosen].desc;
  GUID guid = desc.deviceGUID;
  // Can be true with SoftwareRenderer at 0, when the RGB device stands in for a missing HAL
  // device. The Z-buffer is then still made, but in system memory, where the software rasteriser
  // can reach it.
  bool rgbDevice = guid == IID_IDirect3DRGBDevice;
  Log_Printf("D3D Device: %s\n", devices.entries[chosen].description);
  for (int i = 0; i < devices.count; i++) free(devices.entries[i].description);

  // 4. The Z-buffer, for the Direct3D renderer.
  if (createZBuffer && SoftwareRenderer == 0) {
    SZBufferList formats = {};
    DX_CHECK(pDirect3D->EnumZBufferFormats(guid, WINMAIN_EnumZBufferFormat, &formats));
    // No plain Z-buffer format at all: there is nothing to test depth with.
    if (formats.count == 0) WINMAIN_DirectXFatal(DDERR_NOZBUFFERHW, __FILE__, __LINE__);
    // The last 16-bit format wins, and entry 0 stays if no later one is 16-bit. Depths 16, 24 keep
    // entry 0. Depths 24, 32 also leave entry 0, which fails the test below, so the last entry,
    // 32, is taken.
    int take = 0;
    for (int i = 1; i < formats.count; i++)
      if (formats.entries[i].dwZBufferBitDepth == 16) take = i;
    if (formats.entries[take].dwZBufferBitDepth != 16) {
      take = formats.count - 1;
      Log_Printf("No 16-bit ZBuffer found. Using %i-bit ZBuffer\r\n",
                 static_cast<int>(formats.entries[take].dwZBufferBitDepth));
    }
    Log_Printf("ZBuffer: %i\n", static_cast<int>(formats.entries[take].dwZBufferBitDepth));

    DDSURFACEDESC2 zdesc = {};
    zdesc.dwSize = sizeof(zdesc);
    zdesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    zdesc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (rgbDevice ? DDSCAPS_SYSTEMMEMORY : 0);
    // The depth surface has the size of the back buffer it is attached to, so the screen size must
    // be up to date here.
    zdesc.dwWidth = static_cast<DWORD>(ScreenWidth);
    zdesc.dwHeight = static_cast<DWORD>(ScreenHeight);
    zdesc.ddpfPixelFormat = formats.entries[take];
    DX_CHECK(pDirectDraw->CreateSurface(&zdesc, &pZBuffer, nullptr));
    // Attached before the device is created, because the device picks up the depth buffer of its
    // render target at that moment. The attachment holds its own reference to the Z-buffer.
    DX_CHECK(pBackBuffer->AddAttachedSurface(pZBuffer));
  }

  // 5. What the device offers.
  WINMAIN_DumpDeviceDesc(&desc);

  // 6. Texture limits.
  if (SoftwareRenderer) {
    // Fixed limits for the software renderer, whatever the device reports: power-of-two sizes, not
    // necessarily square, from 1 to 256 on each side.
    TexturePow2Only = 1;
    TextureSquareOnly = 0;
    MaxTextureWidth = 256;
    MaxTextureHeight = 256;
    MinTextureWidth = 1;
    MinTextureHeight = 1;
  } else {
    DWORD tc = desc.dpcTriCaps.dwTextureCaps;
    // Reduced to 0 or 1, unlike the raw masks in the log.
    TexturePow2Only = (tc & D3DPTEXTURECAPS_POW2) ? 1 : 0;
    TextureSquareOnly = (tc & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
    MaxTextureWidth = static_cast<int>(desc.dwMaxTextureWidth);
    MaxTextureHeight = static_cast<int>(desc.dwMaxTextureHeight);
    MinTextureWidth = static_cast<int>(desc.dwMinTextureWidth);
    MinTextureHeight = static_cast<int>(desc.dwMinTextureHeight);
  }

  // 7. The device on the back buffer.
  DX_CHECK(pDirect3D->CreateDevice(guid, pBackBuffer, &pD3DDevice));

  // 8. The whole screen, depth 0 to 1.
  D3DVIEWPORT7 viewport = {0, 0, static_cast<DWORD>(ScreenWidth), static_cast<DWORD>(ScreenHeight),
                           0.0f, 1.0f};
  DX_CHECK(pD3DDevice->SetViewport(&viewport));

  // 9. Fixed states (the renderer sets its own at every frame start).
  DX_CHECK(pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));
  DX_CHECK(pD3DDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE));
  // Off only until the first frame: the polygon renderer's frame-start states turn blending on.
  DX_CHECK(pD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE));
  DX_CHECK(pD3DDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR));
  DX_CHECK(pD3DDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR));
}

// Changes the screen size: 2 goes to 640 by 480, 1 takes the entry selected in the video settings,
// and other values do nothing. An unchanged size returns early, which avoids a needless rebuild of
// surfaces and device.
void WINMAIN_SetVideoMode(int which) {
  // 1. The size asked for.
  int width, height;
  if (which == 2) {
    if (ScreenWidth == 640 && ScreenHeight == 480) return;
    width = 640;
    height = 480;
  } else if (which == 1) {
    // An entry of the offered list, such as "1024x768": the width before the last four
    // characters, the height after the "x". An index outside the list changes nothing.
    int index = GVideoSettings[VIDEO_SCREEN_RESOLUTION];
    if (index < 0 || index >= 6 || !GVideoModeList[index]) return;
    const char* entry = GVideoModeList[index];
    size_t n = strlen(entry);
    const char* x = strchr(entry, 'x');
    // The width needs at least one character before the last four; without this test n - 4 could
    // wrap round to a huge length.
    if (n <= 4 || !x) return;
    char widthText[16] = {};
    // At most 15 characters are copied, so the zeroed array stays terminated. For "1024x768" the
    // length is 8 and "1024" is copied. A four-digit height such as "1280x1024" copies "1280x",
    // and atoi stops at the x, giving 1280.
    memcpy(widthText, entry, std::min<size_t>(n - 4, sizeof(widthText) - 1));
    width = atoi(widthText);
    height = atoi(x + 1);
    if (width == ScreenWidth && height == ScreenHeight) return;
  } else {
    return;
  }

  // 2. The device and the Direct3D interface go; the surfaces stay, cleared.
  ScreenWidth = width;
  // Both globals change before the teardown and rebuild, because SetDisplayMode and
  // WINMAIN_InitDirect3D read the size from them.
  ScreenHeight = height;
  D3dfunc_ReleaseAll(0);

  // 3. The new mode.
  SetDisplayMode();

  // 4. The old surfaces go (the back buffer with its primary surface).
  if (pPrimarySurface) DX_RELEASE(pPrimarySurface);
  // Only the pointer is cleared; it would otherwise refer to a surface that went with the primary
  // one.
  pBackBuffer = nullptr;
  if (pZBuffer) DX_RELEASE(pZBuffer);

  // 5. New ones of the new size, and the device on them.
  CreatePrimarySurface();
  D3dfunc_ClearBuffers();
  // The request for a Z-buffer has no effect in software mode, so the same call serves both
  // renderers.
  WINMAIN_InitDirect3D(1);
}

// Switches between the renderers on the existing primary surface and back buffer: 4 goes from
// software to Direct3D, 8 goes back. Any other value, or a renderer that is already active, leaves
// everything in place and only writes the log line.
void WINMAIN_SwitchRenderer(int which) {
  int previous = SoftwareRenderer;
  // -1 means no rebuild; otherwise it is the Z-buffer argument for WINMAIN_InitDirect3D.
  int rebuild = -1;
  if (which == 4 && SoftwareRenderer == 1) {
    D3dfunc_ReleaseAll(0);
    // Set before the rebuild, which chooses the device and the texture limits from this flag.
    SoftwareRenderer = 0;
    rebuild = 1;
  } else if (which == 8 && SoftwareRenderer == 0) {
    if (pZBuffer) {
      // The attachment holds a reference to the Z-buffer, so it is detached first; otherwise the
      // release would leave a count behind and end the program.
      DX_CHECK(pBackBuffer->DeleteAttachedSurface(0, pZBuffer));
      DX_RELEASE(pZBuffer);
    }
    D3dfunc_ReleaseAll(0);
    SoftwareRenderer = 1;
    rebuild = 0;
  }
  Log_Printf("\t\tD3D RENDERER: From %i to %i\r\n", previous, static_cast<int>(SoftwareRenderer));
  if (rebuild >= 0) WINMAIN_InitDirect3D(rebuild);
}

void PcSys_GetScreenSize(int* width, int* height) {
  *width = ScreenWidth;
  *height = ScreenHeight;
}

// Tells whether the card's texture memory covers six bytes for each pixel of the mode. 640 by 480
// needs 1,843,200 bytes and 1024 by 768 needs 4,718,592; exactly that much is enough. It relies on
// VideoMemory, so WINMAIN_InitDirectDraw must have run.
bool PcSys_CanUseVideoMode(int width, int height) {
  int needed = width * height * 6;
  if (VideoMemory >= static_cast<unsigned>(needed)) return true;
  Log_Printf("\t\tCannot do Mode (%i,%i): %i > %i\r\n", width, height, needed,
             static_cast<int>(VideoMemory));
  return false;
}
