// DirectDraw 7: the display object, its surfaces and their records, as the game calls them.
// Backed by OpenGL 3.3 core on the game window (see ddraw.cpp for how each surface is held).
#pragma once
#include "platform/win32/win32.h"

#include "platform/ddraw/dderr.h"

// ---------------------------------------------------------------------------------------------
// Interface identifiers. Only compared, never interpreted.
extern const GUID IID_IDirectDraw7;
// Interfaces are told apart by comparing the whole GUID with these constants, so a caller has to
// pass these objects and not identifiers written out by hand.
extern const GUID IID_IDirectDrawSurface7;
extern const GUID IID_IDirect3D7;

// A plain signed integer instead of the Windows union, so there are no LowPart and HighPart
// members; code that wants one half shifts and masks.
typedef int64_t LARGE_INTEGER_QUAD;
// Declared without a body: the handle is only a distinct pointer type, which keeps the compiler
// from accepting some other kind of handle in its place.
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;

// ---------------------------------------------------------------------------------------------
// Records.

struct DDCOLORKEY {
  // Both ends belong to the range and are written in the pixel format of the surface. A single
  // colour has the two equal, such as 0xF81F twice for magenta in 5-6-5.
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// dwFlags decides which name of each union holds: with DDPF_RGB they are a bit count and colour
// masks, with DDPF_ZBUFFER a depth, stencil bits and a Z mask. A 1-5-5-5 texture has 16 bits,
// masks 0x7C00, 0x03E0 and 0x001F, and, with DDPF_ALPHAPIXELS set, alpha mask 0x8000. Reading a
// name that the flags do not announce gives another field's bits.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  union {
    DWORD dwRGBBitCount;
    DWORD dwYUVBitCount;
    DWORD dwZBufferBitDepth;
    DWORD dwAlphaBitDepth;
    DWORD dwLuminanceBitCount;
  };
  union {
    DWORD dwRBitMask;
    DWORD dwYBitMask;
    DWORD dwStencilBitDepth;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwUBitMask;
    DWORD dwZBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwVBitMask;
    DWORD dwStencilBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwYUVAlphaBitMask;
    DWORD dwRGBZBitMask;
  };
};
typedef DDPIXELFORMAT* LPDDPIXELFORMAT;

// Only the first word carries the DDSCAPS_ bits; the DDSCAPS2_ bits go into the second. Used both
// to describe a surface and as the filter of GetAttachedSurface.
struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};
typedef DDSCAPS2* LPDDSCAPS2;

// The older one-word form, kept here for the ddsOldCaps member of DDCAPS.
struct DDSCAPS {
  DWORD dwCaps;
};

// One record for several jobs: the request to CreateSurface, the description of a display mode and
// the answer of Lock. dwFlags tells which fields count, so a field filled in without its DDSD_ bit
// is not part of the request, and dwSize is set by the caller beforehand.
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    // Bytes from one row to the next, which may be more than the pixels need: a row of 100 pixels
    // at 16 bits takes 200 bytes, yet the pitch could be 256. Step through rows by this value, not
    // by the width.
    LONG lPitch;
    DWORD dwLinearSize;
  };
  union {
    DWORD dwBackBufferCount;
    DWORD dwDepth;
  };
  union {
    // Shared storage: a texture uses it for its mipmap levels and a display mode for its refresh
    // rate, so DDSD_MIPMAPCOUNT and DDSD_REFRESHRATE do not belong in the same record.
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  // Address of the pixels, to be used only between Lock and the matching Unlock.
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  union {
    DDPIXELFORMAT ddpfPixelFormat;
    DWORD dwFVF;
  };
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

struct IDirectDrawSurface7;

// Extra arguments of Blt, each read because a flag asks for it: DDBLT_COLORFILL takes dwFillColor,
// DDBLT_DEPTHFILL takes dwFillDepth, and DDBLT_KEYSRCOVERRIDE takes ddckSrcColorkey instead of the
// key set on the source.
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  DWORD dwZDestConst;
  DWORD dwZSrcConstBitDepth;
  DWORD dwZSrcConst;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  union {
    // Already in the pixel format of the destination, not a general ARGB colour: full red is
    // 0xF800 on a 5-6-5 surface and 0x7C00 on a 1-5-5-5 one.
    DWORD dwFillColor;
    DWORD dwFillDepth;
    DWORD dwFillPixel;
  };
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
typedef DDBLTFX* LPDDBLTFX;

struct DDCAPS {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwAlphaBltConstBitDepths;
  DWORD dwAlphaBltPixelBitDepths;
  DWORD dwAlphaBltSurfaceBitDepths;
  DWORD dwAlphaOverlayConstBitDepths;
  DWORD dwAlphaOverlayPixelBitDepths;
  DWORD dwAlphaOverlaySurfaceBitDepths;
  DWORD dwZBufferBitDepths;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwMaxVisibleOverlays;
  DWORD dwCurrVisibleOverlays;
  DWORD dwNumFourCCCodes;
  DWORD dwAlignBoundarySrc;
  DWORD dwAlignSizeSrc;
  DWORD dwAlignBoundaryDest;
  DWORD dwAlignSizeDest;
  DWORD dwAlignStrideAlign;
  // One bit for each of the 256 raster operations, 32 to a word. Operation 0xCC, a plain copy, is
  // number 204 and so sits in word 6, bit 12.
  DWORD dwRops[8];
  DDSCAPS ddsOldCaps;
  DWORD dwMinOverlayStretch;
  DWORD dwMaxOverlayStretch;
  DWORD dwMinLiveVideoStretch;
  DWORD dwMaxLiveVideoStretch;
  DWORD dwMinHwCodecStretch;
  DWORD dwMaxHwCodecStretch;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwReserved3;
  DWORD dwSVBCaps;
  DWORD dwSVBCKeyCaps;
  DWORD dwSVBFXCaps;
  DWORD dwSVBRops[8];
  DWORD dwVSBCaps;
  DWORD dwVSBCKeyCaps;
  DWORD dwVSBFXCaps;
  DWORD dwVSBRops[8];
  DWORD dwSSBCaps;
  DWORD dwSSBCKeyCaps;
  DWORD dwSSBFXCaps;
  DWORD dwSSBRops[8];
  DWORD dwMaxVideoPorts;
  DWORD dwCurrVideoPorts;
  DWORD dwSVBCaps2;
  DWORD dwNLVBCaps;
  DWORD dwNLVBCaps2;
  DWORD dwNLVBCKeyCaps;
  DWORD dwNLVBFXCaps;
  DWORD dwNLVBRops[8];
  DDSCAPS2 ddsCaps;
};
typedef DDCAPS* LPDDCAPS;

#define MAX_DDDEVICEID_STRING 512
struct DDDEVICEIDENTIFIER2 {
  char szDriver[MAX_DDDEVICEID_STRING];
  char szDescription[MAX_DDDEVICEID_STRING];
  // Four 16-bit parts with the most significant first: version 4.5.1.1998 is 4 << 48 | 5 << 32 | 1
  // << 16 | 1998.
  LARGE_INTEGER_QUAD liDriverVersion;
  DWORD dwVendorId;
  DWORD dwDeviceId;
  DWORD dwSubSysId;
  DWORD dwRevision;
  GUID guidDeviceIdentifier;
  DWORD dwWHQLLevel;
};
typedef DDDEVICEIDENTIFIER2* LPDDDEVICEIDENTIFIER2;

// ---------------------------------------------------------------------------------------------
// Flags.

// DDSURFACEDESC2::dwFlags
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_BACKBUFFERCOUNT 0x00000020
#define DDSD_ZBUFFERBITDEPTH 0x00000040
#define DDSD_ALPHABITDEPTH 0x00000080
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000
#define DDSD_CKDESTOVERLAY 0x00002000
#define DDSD_CKDESTBLT 0x00004000
#define DDSD_CKSRCOVERLAY 0x00008000
#define DDSD_CKSRCBLT 0x00010000
#define DDSD_MIPMAPCOUNT 0x00020000
#define DDSD_REFRESHRATE 0x00040000
#define DDSD_LINEARSIZE 0x00080000
#define DDSD_TEXTURESTAGE 0x00100000

// DDSCAPS2::dwCaps
#define DDSCAPS_ALPHA 0x00000002
#define DDSCAPS_BACKBUFFER 0x00000004
#define DDSCAPS_COMPLEX 0x00000008
// A flipping chain is asked for with DDSCAPS_PRIMARYSURFACE, DDSCAPS_FLIP and DDSCAPS_COMPLEX
// together and a dwBackBufferCount; the back buffer is then fetched through GetAttachedSurface
// with DDSCAPS_BACKBUFFER.
#define DDSCAPS_FLIP 0x00000010
#define DDSCAPS_FRONTBUFFER 0x00000020
#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_TEXTURE 0x00001000
#define DDSCAPS_3DDEVICE 0x00002000
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDSCAPS_VISIBLE 0x00008000
#define DDSCAPS_WRITEONLY 0x00010000
#define DDSCAPS_ZBUFFER 0x00020000
#define DDSCAPS_MIPMAP 0x00400000
#define DDSCAPS_LOCALVIDMEM 0x10000000
#define DDSCAPS_NONLOCALVIDMEM 0x20000000
// DDSCAPS2::dwCaps2
#define DDSCAPS2_TEXTUREMANAGE 0x00000010
// The same bit as DDSCAPS_ZBUFFER in dwCaps, so the word it is stored in matters: placed in dwCaps
// it would ask for a Z-buffer.
#define DDSCAPS2_D3DTEXTUREMANAGE 0x00020000

// DDPIXELFORMAT::dwFlags
#define DDPF_ALPHAPIXELS 0x00000001
// For surfaces that hold nothing but alpha; a colour format with an alpha channel uses
// DDPF_ALPHAPIXELS beside DDPF_RGB.
#define DDPF_ALPHA 0x00000002
#define DDPF_FOURCC 0x00000004
#define DDPF_PALETTEINDEXED8 0x00000020
#define DDPF_RGB 0x00000040
#define DDPF_ZBUFFER 0x00000400
#define DDPF_STENCILBUFFER 0x00004000
#define DDPF_LUMINANCE 0x00020000

// SetCooperativeLevel
#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_ALLOWREBOOT 0x00000002
#define DDSCL_NOWINDOWCHANGES 0x00000004
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_ALLOWMODEX 0x00000040
#define DDSCL_MULTITHREADED 0x00000400
#define DDSCL_FPUSETUP 0x00000800
#define DDSCL_FPUPRESERVE 0x00001000

// Blt
#define DDBLT_ASYNC 0x00000200
#define DDBLT_COLORFILL 0x00000400
#define DDBLT_DDFX 0x00000800
#define DDBLT_KEYDEST 0x00002000
#define DDBLT_KEYDESTOVERRIDE 0x00004000
#define DDBLT_KEYSRC 0x00008000
#define DDBLT_KEYSRCOVERRIDE 0x00010000
#define DDBLT_ROP 0x00020000
#define DDBLT_ZBUFFER 0x00080000
#define DDBLT_WAIT 0x01000000
#define DDBLT_DEPTHFILL 0x02000000
#define DDBLT_DONOTWAIT 0x08000000

// BltFast
#define DDBLTFAST_NOCOLORKEY 0x00000000
// The wait flags are not interchangeable: this one is 0x10, Blt has 0x01000000, and Lock and Flip
// have 1.
#define DDBLTFAST_WAIT 0x00000010

// Lock
#define DDLOCK_SURFACEMEMORYPTR 0x00000000
#define DDLOCK_WAIT 0x00000001
#define DDLOCK_READONLY 0x00000010
#define DDLOCK_WRITEONLY 0x00000020
#define DDLOCK_NOSYSLOCK 0x00000800
#define DDLOCK_DISCARDCONTENTS 0x00002000
#define DDLOCK_DONOTWAIT 0x00004000

// Flip
#define DDFLIP_WAIT 0x00000001
#define DDFLIP_NOVSYNC 0x00000008
#define DDFLIP_DONOTWAIT 0x00000020

// Enumeration
#define DDENUM_ATTACHEDSECONDARYDEVICES 0x00000001
#define DDENUMRET_CANCEL 0
// What an enumeration callback returns to go on; returning 0 ends the enumeration early without
// making it an error.
#define DDENUMRET_OK 1
#define DDEDM_REFRESHRATES 0x00000001

// Colour bit depths of the device descriptions.
#define DDBD_1 0x00004000
// The values fall as the depth rises, so they can only be tested as bits and not compared by size:
// DDBD_32 is 0x100 while DDBD_16 is 0x400.
#define DDBD_2 0x00002000
#define DDBD_4 0x00001000
#define DDBD_8 0x00000800
#define DDBD_16 0x00000400
#define DDBD_24 0x00000200
#define DDBD_32 0x00000100

// DDCAPS::dwCaps
#define DDCAPS_3D 0x00000001
#define DDCAPS_BLT 0x00000040
#define DDCAPS_BLTSTRETCH 0x00000200
#define DDCAPS_ZBLTS 0x00100000
#define DDCAPS_BLTCOLORFILL 0x04000000
#define DDCAPS2_NO2DDURING3DSCENE 0x00000002
#define DDCAPS2_FLIPNOVSYNC 0x02000000

// WaitForVerticalBlank
#define DDWAITVB_BLOCKBEGIN 0x00000001

// ---------------------------------------------------------------------------------------------
// Interfaces. Every object counts its references: AddRef adds one, Release removes one and
// answers what is left; the object goes when nothing is left.

struct IUnknown {
  // On success the caller receives a reference of its own and owes a Release for it.
  virtual HRESULT QueryInterface(REFIID iid, LPVOID* object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected and not virtual, so deleting an object through an interface pointer does not compile
  // and Release remains the way to let it go.
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IDirectDrawSurface7;
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

// Called once for each mode; the answer is DDENUMRET_OK or DDENUMRET_CANCEL. Copy what is needed
// from the record, as it belongs to the enumeration.
typedef HRESULT(CALLBACK* LPDDENUMMODESCALLBACK2)(LPDDSURFACEDESC2 mode, LPVOID context);
typedef HRESULT(CALLBACK* LPDDENUMSURFACESCALLBACK7)(LPDIRECTDRAWSURFACE7 surface,
                                                     LPDDSURFACEDESC2 desc, LPVOID context);
typedef BOOL(CALLBACK* LPDDENUMCALLBACKEXA)(GUID* guid, LPSTR description, LPSTR name,
                                            LPVOID context, HMONITOR monitor);

// The methods come in this header's own order and are fewer than those of the Windows interface,
// so the virtual table fits code compiled against this header but not binaries built for the
// Windows layout.
struct IDirectDraw7 : IUnknown {
  virtual HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                                IUnknown* outer) = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC2 match, LPVOID context,
                                   LPDDENUMMODESCALLBACK2 callback) = 0;
  virtual HRESULT GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) = 0;
  virtual HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) = 0;
  // DirectDraw expects this before surfaces are created or the display mode is set. Exclusive mode
  // is requested together with full screen.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                 DWORD refreshRate, DWORD flags) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
  virtual HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free) = 0;
  virtual HRESULT RestoreAllSurfaces() = 0;
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags) = 0;
  virtual HRESULT FlipToGDISurface() = 0;

 protected:
  ~IDirectDraw7() = default;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

struct IDirectDrawSurface7 : IUnknown {
  virtual HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) = 0;
  virtual HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                      DWORD flags, LPDDBLTFX fx) = 0;
  virtual HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                          DWORD flags) = 0;
  virtual HRESULT DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE7 surface) = 0;
  virtual HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) = 0;
  // The surface handed out carries a reference for the caller, to be given back with Release.
  virtual HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) = 0;
  virtual HRESULT GetCaps(LPDDSCAPS2 caps) = 0;
  virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
  virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) = 0;
  virtual HRESULT IsLost() = 0;
  // A null rectangle means the whole surface. The pitch and the pixel address come back in the
  // record, and each successful Lock has to be matched by an Unlock.
  virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT Unlock(LPRECT rect) = 0;
  virtual HRESULT GetDDInterface(LPVOID* directDraw) = 0;

 protected:
  ~IDirectDrawSurface7() = default;
};

// Creation and enumeration of the display objects.
HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer);
HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags);
