/*
 * Turns indexed console pixels and BMP pictures into DirectDraw texture surfaces. TextureFormat is
 * set first, because palette colours are converted to its bit layout when their records are made.
 * The functions that add textures build a D3DTexture, give it pixels and a palette, and hand it to
 * UploadD3DTexture, which fills a staging surface in system memory and stretches that onto the
 * texture's surface. In software mode a plain 16-bit copy is kept and the surface is normally
 * dropped again. Textures and shared palettes sit in two global linked lists, which recolouring
 * and shutdown walk; SplitTextureIntoTiles cuts an oversized picture into records outside the
 * list.
 */
#include "Pc/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/d3dpolydevice.h"
#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/winmain.h"
#include "platform/win32/beep.h"

// Until a format is chosen, conversions use the first choice's layout, 1-5-5-5.
STextureFormat TextureFormat = {{sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, {16}, {0x7C00}, {0x03E0}, {0x001F}, {0x8000}},
                                1, 5, 5, 5, 15, 10, 5, 0};
// Governs the NEWTEX lookup of spool textures and the NEWBMP lookup of 4-bit pictures;
// AddPictureTexture looks for a replacement of an 8-bit picture whatever this holds.
uint8_t UseReplacementTextures;
uint8_t TextureDumpEnabled;

// Doubly linked in order of creation. Sprite tiles are left out of it, so a recolour or
// FreeAllD3DTextures does not reach them.
D3DTexture* TextureTableHead;
D3DTexture* TextureTableTail;
int TextureTableCount;
// Holds the palettes made by CreateD3DPalette, found by ownerKey. A picture's own palette stays
// outside and is freed with its texture.
SD3DPalette* PaletteListHead;
SD3DPalette* PaletteListTail;
int PaletteListCount;

// An alpha mask of 0 leaves DDPF_ALPHAPIXELS out, which SetTextureFormat then reads as a format
// without alpha.
DDPIXELFORMAT TexturePixelFormat(uint32_t bits, uint32_t alphaMask, uint32_t redMask, uint32_t greenMask,
                                 uint32_t blueMask) {
  DDPIXELFORMAT pf = {};
  pf.dwSize = sizeof(pf);
  pf.dwFlags = DDPF_RGB | (alphaMask ? DDPF_ALPHAPIXELS : 0);
  pf.dwRGBBitCount = bits;
  pf.dwRGBAlphaBitMask = alphaMask;
  pf.dwRBitMask = redMask;
  pf.dwGBitMask = greenMask;
  pf.dwBBitMask = blueMask;
  return pf;
}

namespace {

// ---- the chosen format ----

int LowestBit(uint32_t mask) { return mask ? Log_CountTrailingZeros(mask) : 0; }

// Each 8-bit channel loses its low bits and moves to its mask's position. In 1-5-5-5, red 255
// becomes 255 >> 3 = 31, shifted by 10 to 0x7C00, and alpha 255 becomes 1, shifted by 15 to
// 0x8000. A channel with no bits in the format adds nothing.
uint16_t Place(int r8, int g8, int b8, int a8) {
  const STextureFormat& f = TextureFormat;
  uint32_t v = 0;
  if (f.redBits) v |= static_cast<uint32_t>(r8 >> (8 - f.redBits)) << f.redShift;
  if (f.greenBits) v |= static_cast<uint32_t>(g8 >> (8 - f.greenBits)) << f.greenShift;
  if (f.blueBits) v |= static_cast<uint32_t>(b8 >> (8 - f.blueBits)) << f.blueShift;
  if (f.alphaBits) v |= static_cast<uint32_t>(a8 >> (8 - f.alphaBits)) << f.alphaShift;
  return static_cast<uint16_t>(v);
}

DDPIXELFORMAT Format1555() { return TexturePixelFormat(16, 0x8000, 0x7C00, 0x03E0, 0x001F); }

struct SFormatList {
  DDPIXELFORMAT formats[16];
  int count;
};

// Enumeration callback that gathers the device's formats in the order reported. It stops the
// enumeration once the 16 slots are taken, so the array cannot overflow.
HRESULT CALLBACK CollectFormat(LPDDPIXELFORMAT format, LPVOID context) {
  auto* list = static_cast<SFormatList*>(context);
  if (list->count >= 16) return D3DENUMRET_CANCEL;
  list->formats[list->count++] = *format;
  return D3DENUMRET_OK;
}

// ---- DirectX helpers (every failure is fatal) ----

#define TEX_CHECK(call)                                               \
  do {                                                                \
    HRESULT result_ = (call);                                         \
    if (FAILED(result_)) WINMAIN_DirectXFatal(result_, __FILE__, __LINE__); \
  } while (0)

// Makes either a driver-managed texture or a plain system memory surface, both in the chosen
// TextureFormat, so a Blt between them needs no colour conversion. The caller owns the returned
// reference.
IDirectDrawSurface7* CreateSurface(int width, int height, bool texture) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = TextureFormat.format;
  if (texture) {
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  } else {
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  }
  IDirectDrawSurface7* surface = nullptr;
  if (!pDirectDraw) WINMAIN_DirectXFatal(DDERR_INVALIDOBJECT, __FILE__, __LINE__);
  TEX_CHECK(pDirectDraw->CreateSurface(&desc, &surface, nullptr));
  return surface;
}

// The pitch is the distance in bytes between rows and may exceed width * 2, so rows must be
// stepped by it and not by the width.
struct SLocked {
  uint8_t* bits;
  int pitch;
};

// Locks the whole surface and waits while it is busy. The caller must Unlock it before the surface
// is used in a Blt.
SLocked LockSurface(IDirectDrawSurface7* surface, DWORD flags) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  TEX_CHECK(surface->Lock(nullptr, &desc, flags | DDLOCK_WAIT, nullptr));
  return {static_cast<uint8_t*>(desc.lpSurface), static_cast<int>(desc.lPitch)};
}

// Lets the device and the renderer's cache forget a surface that is about to go.
void UnbindFromDevice(IDirectDrawSurface7* surface) {
  if (pD3DDevice) {
    IDirectDrawSurface7* current = nullptr;
    if (SUCCEEDED(pD3DDevice->GetTexture(0, &current)) && current) {
      // GetTexture adds a reference to the surface it returns, so it is dropped at once; after
      // that the pointer serves just for the comparison.
      current->Release();
      if (current == surface) pD3DDevice->SetTexture(0, nullptr);
    }
  }
  // A later surface could be created at the same address, and a stale cache entry would then take
  // it for the one already set.
  if (D3dpolyCache.lastTexture == surface) D3dpolyCache.lastTexture = nullptr;
}

// Does nothing when there is no surface, so it may be called again on the same texture. Clearing
// the pointer also makes the next upload create a new surface.
void ReleaseSurface(D3DTexture* texture) {
  if (!texture->surface) return;
  UnbindFromDevice(texture->surface);
  texture->surface->Release();
  texture->surface = nullptr;
}

// ---- lists ----

void LinkTexture(D3DTexture* t) {
  t->previous = TextureTableTail;
  t->next = nullptr;
  if (TextureTableTail)
    TextureTableTail->next = t;
  else
    TextureTableHead = t;
  TextureTableTail = t;
  TextureTableCount++;
}

// A record with no previous one that is not the head either was never linked. Returning there
// keeps the count and the tail right, which lets FreeD3DTexture handle tiles and table textures
// alike.
void UnlinkTexture(D3DTexture* t) {
  if (t->previous)
    t->previous->next = t->next;
  else if (TextureTableHead == t)
    TextureTableHead = t->next;
  else
    return;  // not in the table (a sprite tile)
  if (t->next)
    t->next->previous = t->previous;
  else
    TextureTableTail = t->previous;
  t->previous = t->next = nullptr;
  TextureTableCount--;
}

// The record starts zeroed, so its pointers, flags and links are null until set. It comes from
// calloc and must be released with free.
D3DTexture* NewTexture(bool inTable) {
  auto* t = static_cast<D3DTexture*>(calloc(1, sizeof(D3DTexture)));
  if (inTable) LinkTexture(t);
  return t;
}

// Makes a record that is not yet in the list, with its converted colours at 0, which is
// transparent. Without ownsSource the source pointer stays null for the caller to fill, and the
// record will not free it.
SD3DPalette* NewPaletteRecord(int32_t key, int count, bool ownsSource) {
  auto* p = static_cast<SD3DPalette*>(calloc(1, sizeof(SD3DPalette)));
  p->ownerKey = key;
  p->count = static_cast<int16_t>(count);
  p->converted = static_cast<uint16_t*>(calloc(static_cast<size_t>(count), sizeof(uint16_t)));
  if (ownsSource) {
    p->source = static_cast<uint16_t*>(calloc(static_cast<size_t>(count), sizeof(uint16_t)));
    p->ownsSource = 1;
  }
  return p;
}

// Frees a palette record that is not in the list (a picture's own).
void FreePaletteRecord(SD3DPalette* p) {
  if (!p) return;
  free(p->converted);
  if (p->ownsSource) free(p->source);
  free(p);
}

// Takes the record out of the list without freeing it. A record that was never linked is left
// alone and not counted.
void UnlinkPalette(SD3DPalette* p) {
  if (p->previous)
    p->previous->next = p->next;
  else if (PaletteListHead == p)
    PaletteListHead = p->next;
  else
    return;
  if (p->next)
    p->next->previous = p->previous;
  else
    PaletteListTail = p->previous;
  p->previous = p->next = nullptr;
  PaletteListCount--;
}

// Pixels borrowed from a spool record or a caller are just forgotten; those marked
// D3DTEX_OWNS_PIXELS are freed. The software copy and the replacement path belong to the texture
// in either case. The pointers are cleared, so a second call does no harm.
void FreeOwnedPixels(D3DTexture* t) {
  if (t->flags & D3DTEX_OWNS_PIXELS) free(t->pixels);
  t->pixels = nullptr;
  t->flags &= ~D3DTEX_OWNS_PIXELS;
  free(t->softPixels);
  t->softPixels = nullptr;
  free(t->replacementName);
  t->replacementName = nullptr;
}

// ---- BMP images (outside input: every header field is checked before use) ----

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Reads little-endian bytes at any alignment. The casts come before the shifts so that a top byte
// of 0x80 or more is not shifted into the sign of an int.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Filled by ParseBmp; the offsets count from the start of the file and can be used once ParseBmp
// has returned true.
struct SBmpInfo {
  int width, height, bits;
  int colours;          // palette entries to read (4- and 8-bit)
  uint32_t palette;     // offset of the palette
  uint32_t data;        // offset of the bottom row
  int rowBytes;         // bytes of one stored row
};

// Reads and checks the headers of a BMP image of size bytes. Damaged or unsupported headers are
// logged with the name and refused.
bool ParseBmp(const uint8_t* bmp, int64_t size, const char* name, SBmpInfo* out) {
  const char* why = nullptr;
  // 54 bytes are the 14-byte file header and the 40-byte information header, so the fixed header
  // reads below stay inside the buffer.
  if (!bmp || size < 54) {
    why = "too short for its headers";
  } else {
    uint32_t infoSize = Read32(bmp + 14);
    int32_t width = static_cast<int32_t>(Read32(bmp + 18));
    // Read as signed, so a BMP stored top row first, which has a negative height, is refused below
    // as an unusable size. Later code can then rely on the bottom row coming first.
    int32_t height = static_cast<int32_t>(Read32(bmp + 22));
    int bits = Read16(bmp + 28);
    uint32_t compression = Read32(bmp + 30);
    uint32_t used = Read32(bmp + 46);
    uint32_t data = Read32(bmp + 10);
    if (bmp[0] != 'B' || bmp[1] != 'M') {
      why = "not a BMP file";
    } else if (infoSize < 40 || infoSize > 1024) {
      why = "an unknown information header";
    } else if (width <= 0 || height <= 0 || width > D3DTEX_MAX_SOURCE_SIZE || height > D3DTEX_MAX_SOURCE_SIZE) {
      why = "an unusable size";
    } else if (bits != 4 && bits != 8 && bits != 24) {
      why = "an unsupported bit depth";
    } else if (compression != 0) {
      why = "compressed";
    } else {
      // The output is written before the last three checks, so its contents mean nothing when the
      // function returns false.
      out->width = width;
      out->height = height;
      out->bits = bits;
      out->palette = 14 + infoSize;
      int full = bits == 24 ? 0 : 1 << bits;
      // A count of 0 stands for the full palette of the depth. The cap comes before the cast
      // because a huge count would otherwise turn negative and slip under the check against full.
      out->colours = used == 0 ? full : static_cast<int>(std::min<uint32_t>(used, 65536));
      // Stored rows are padded to 4 bytes. A row of 10 pixels at 8 bits gives (80 + 31) / 32 = 3
      // words, so 12 bytes; 5 pixels at 4 bits fit in one word, so 4 bytes.
      out->rowBytes = ((width * bits + 31) / 32) * 4;
      out->data = data;
      // The palette and row sums that follow are made in 64 bits, so an offset close to the 32-bit
      // limit cannot wrap round and pass as being within the file.
      if (out->colours > full) {
        why = "more palette colours than its depth allows";
      } else if (static_cast<int64_t>(out->palette) + 4 * out->colours > size) {
        why = "a palette past its end";
      } else if (static_cast<int64_t>(data) + static_cast<int64_t>(out->rowBytes) * height > size) {
        why = "pixel rows past its end";
      }
    }
  }
  if (why) {
    Log_Printf("BMP %s refused: %s\r\n", name ? name : "(unnamed)", why);
    return false;
  }
  return true;
}

// Reads a whole resource of the pack; false when it is missing.
bool ReadPackFile(const char* path, std::vector<uint8_t>& out) {
  int handle = PCopen(path, 0, 0);
  if (handle < 0) return false;
  // Seeking to the end yields the size, and the seek back is needed before reading. An empty file
  // counts as a failure.
  int size = PClseek(handle, 0, 2);
  PClseek(handle, 0, 0);
  bool ok = size > 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    // A short read fails too, so the vector's contents are to be used only after a true result.
    ok = PCread(handle, out.data(), size) == size;
  }
  PCclose(handle);
  return ok;
}

// The checksum is written as eight hex digits with leading zeros: 0x1A2B gives
// NEWTEX\00001A2B.BMP.
std::string NewTexPath(uint32_t checksum) {
  char path[64];
  snprintf(path, sizeof(path), "%s\\%08X.BMP", "NEWTEX", checksum);
  return path;
}

// "NEWBMP\" + the picture's name without its folders, or empty when the name cannot be a
// file of that folder.
std::string NewBmpPath(const char* name) {
  if (!name || !*name) return std::string();
  const char* base = strrchr(name, '\\');
  base = base ? base + 1 : name;
  // The name comes from the caller and ends up in a path, so one that PC_IsSafeName refuses yields
  // an empty string, which AddPictureTexture treats as no replacement.
  if (!PC_IsSafeName(base, true)) return std::string();
  char path[PC_PATH_SIZE];
  snprintf(path, sizeof(path), "%s\\%s", "NEWBMP", base);
  return path;
}

// ---- conversion ----

// A picture palette entry (blue, green, red): converted colour and console source colour.
void ConvertPictureEntry(const uint8_t* bgr, uint16_t* converted, uint16_t* source) {
  int b = bgr[0], g = bgr[1], r = bgr[2];
  // Near-full red and blue count as well as 255, because 248 and above all become 31 once cut to
  // five bits.
  if (r >= 248 && g == 0 && b >= 248) {  // magenta: transparent
    *converted = 0;
    *source = 0;
    return;
  }
  *converted = Place(r, g, b, 255);
  // Black would come out as source colour 0, which ConvertColoursToTextureFormat treats as
  // transparent, so it is stored as 0x8000 instead. Other colours are packed with red lowest: red
  // 255, green 128, blue 0 gives 16 << 5 | 31 = 0x021F.
  if (r <= 7 && g <= 7 && b <= 7)
    *source = 0x8000;
  else
    *source = static_cast<uint16_t>((g >> 3) << 5 | r >> 3 | (b >> 3) << 10);
}

// A 24-bit replacement pixel: black is transparent, anything else opaque.
uint16_t ConvertReplacementPixel(int r, int g, int b) {
  if (r == 0 && g == 0 && b == 0) return 0;
  // The top bit marks the texel as opaque; the alpha passed to Place is 0, so this bit is what
  // sets it apart from the transparent 0.
  return static_cast<uint16_t>(Place(r, g, b, 0) | 0x8000);
}

// Writes the texture's indexed pixels through the colours into the locked staging surface.
void FillFromIndexed(D3DTexture* t, const SD3DPalette* palette, SLocked dst) {
  // The texture is taken as opaque until a texel without the top bit turns up, so the flag is
  // worked out anew at each fill, for instance after a palette change.
  t->flags |= D3DTEX_OPAQUE;
  const int w = t->width, h = t->height;
  const bool fourBit = t->pixelColours == 16;
  const int colourCount = palette ? palette->count : 0;
  const int rowBytes = TextureSourceRowBytes(w, fourBit ? 16 : 256);
  for (int y = 0; y < h; y++) {
    auto* out = reinterpret_cast<uint16_t*>(dst.bits + static_cast<size_t>(y) * dst.pitch);
    const uint8_t* row = t->pixels ? t->pixels + static_cast<size_t>(y) * rowBytes : nullptr;
    for (int x = 0; x < w; x++) {
      int index = 0;
      // In 4-bit rows the low half of a byte is the left texel: 0x21 gives index 1 at x = 0 and
      // index 2 at x = 1. LoadPicturePixels swaps BMP bytes to match this.
      if (row) index = fourBit ? (row[x >> 1] >> ((x & 1) * 4)) & 15 : row[x];
      // An index past the palette, or a missing palette, gives the transparent colour 0 and not a
      // read past the array.
      uint16_t c = index < colourCount ? palette->converted[index] : 0;
      if (!(c & 0x8000)) t->flags &= ~D3DTEX_OPAQUE;
      out[x] = c;
    }
  }
}

// Reads a 24-bit picture of the pack into the locked staging surface (width x height texels).
void FillFrom24Bit(D3DTexture* t, SLocked dst) {
  // A picture replaced by name carries its own path; a spool texture's path is built from its
  // checksum. The file is read again at each upload, since its pixels are not kept in memory.
  std::string path = (t->flags & D3DTEX_BY_NAME) && t->replacementName ? t->replacementName : NewTexPath(t->checksum);
  std::vector<uint8_t> file;
  SBmpInfo info;
  if (!ReadPackFile(path.c_str(), file) || !ParseBmp(file.data(), static_cast<int64_t>(file.size()), path.c_str(), &info) ||
      info.bits != 24) {
    Log_Printf("ERROR!: %s is not in correct 24-bit BMP format\r\n", path.c_str());
    return;
  }
  // The file is opened anew here and may differ in size from the one measured earlier, so the copy
  // is limited to what both the file and the surface hold.
  const int w = std::min<int>(t->width, info.width);
  const int h = std::min<int>(t->height, info.height);
  for (int y = 0; y < h; y++) {
    // File rows are bottom row first.
    const uint8_t* src = file.data() + info.data + static_cast<size_t>(y) * info.rowBytes;
    auto* out = reinterpret_cast<uint16_t*>(dst.bits + static_cast<size_t>(t->height - 1 - y) * dst.pitch);
    for (int x = 0; x < w; x++) out[x] = ConvertReplacementPixel(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
  }
}

// Returns v itself when it is already a power of two: 64 stays 64 and 100 becomes 128. The limit
// of 1 << 30 stops the shift from overflowing.
int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

// Surface size for a width x height texture under the device's limits; tooBig reports when the
// limits could not be met.
void SurfaceSize(int width, int height, int* outW, int* outH, bool* tooBig) {
  int w = width, h = height;
  if (TexturePow2Only) {
    w = NextPowerOfTwo(w);
    h = NextPowerOfTwo(h);
  }
  // Squaring comes after the rounding, so both rules hold together: 100 x 60 becomes 128 x 64 and
  // then 128 x 128.
  if (TextureSquareOnly) w = h = std::max(w, h);
  *tooBig = w > MaxTextureWidth || h > MaxTextureHeight;
  // The rounding is given up when the result exceeds the limits. With a limit of 256, a 512 x 240
  // picture rounds to 512 x 256, is too big, and comes back as 512 x 240, to be cut up later by
  // SplitTextureIntoTiles.
  if (*tooBig) {
    w = width;
    h = height;
  }
  w = std::max(w, MinTextureWidth);
  h = std::max(h, MinTextureHeight);
  *outW = w;
  *outH = h;
}

// Packs the rows with no padding, so the copy is indexed as y * surfaceWidth + x whatever the
// surface's pitch was. An earlier copy is freed first. The texture must still have its surface.
void CopySurfaceToSoftware(D3DTexture* t) {
  const int w = t->surfaceWidth, h = t->surfaceHeight;
  free(t->softPixels);
  t->softPixels = static_cast<uint16_t*>(malloc(static_cast<size_t>(w) * h * sizeof(uint16_t)));
  SLocked src = LockSurface(t->surface, DDLOCK_READONLY);
  for (int y = 0; y < h; y++)
    memcpy(t->softPixels + static_cast<size_t>(y) * w, src.bits + static_cast<size_t>(y) * src.pitch,
           static_cast<size_t>(w) * sizeof(uint16_t));
  t->surface->Unlock(nullptr);
}

// A 24-bit BMP written to a program-folder file; rows are top row first, 3 bytes per pixel in
// blue, green, red order.
bool WriteBmp24(const char* gamePath, int width, int height, const std::vector<uint8_t>& bgrRows) {
  std::string host = PC_HostPath(gamePath);
  FILE* f = fopen(host.c_str(), "wb");
  if (!f) return false;
  // Rounds the row up to a multiple of 4 as the format demands: 5 pixels are 15 bytes, stored as
  // 16. The row buffer starts at zero, and the copy does not reach its padding.
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(rowBytes) * height;
  uint8_t header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(2, 54 + dataSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  put32(34, dataSize);
  bool ok = fwrite(header, 1, sizeof(header), f) == sizeof(header);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
  // The input has its top row first and the file its bottom row first, so the rows are written
  // backwards.
  for (int y = height - 1; y >= 0 && ok; y--) {
    memcpy(row.data(), bgrRows.data() + static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3);
    ok = fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  // fclose comes first in the test so that the file is closed even after a failed write. Its
  // result counts because buffered data may fail to reach the disk only then.
  return fclose(f) == 0 && ok;
}

// The texture dump of a staging surface: "%s\TEX\O-%08X.BMP".
void DumpStagingSurface(const D3DTexture* t, IDirectDrawSurface7* staging) {
  char path[PC_PATH_SIZE + 32];
  snprintf(path, sizeof(path), "%s\\%s\\O-%08X.BMP", ProgramFolder, "TEX", t->checksum);
  // At this point of the upload, width and height are still the staging surface's size; for a
  // replaced texture they change at the end of UploadD3DTexture.
  SaveSurfaceAsBMP(path, staging, t->width, t->height);
}

// Reads the picture that a picture texture uses (the given one or its replacement) into the
// texture: palette record, pixel rows. False when the picture is refused.
bool LoadPicturePixels(D3DTexture* t, const uint8_t* bmp, const SBmpInfo& info, SD3DPalette* palette) {
  // The palette record must have room for this many entries, which holds because the caller comes
  // here only when the picture's depth matches the one the record was made for. Entries the file
  // does not supply stay 0, transparent.
  const int full = info.bits == 4 ? 16 : 256;
  for (int i = 0; i < info.colours && i < full; i++)
    ConvertPictureEntry(bmp + info.palette + 4 * i, &palette->converted[i], &palette->source[i]);
  // Rows are stored top-down, each as long as the fill reads it.
  const int rowBytes = TextureSourceRowBytes(info.width, full);
  const int copyBytes = info.bits == 8 ? info.width : (info.width + 1) / 2;
  auto* pixels = static_cast<uint8_t*>(calloc(static_cast<size_t>(rowBytes) * info.height, 1));
  for (int y = 0; y < info.height; y++) {
    // Takes file rows from the last to the first, which turns the picture the right way up.
    const uint8_t* src = bmp + info.data + static_cast<size_t>(info.height - 1 - y) * info.rowBytes;
    uint8_t* out = pixels + static_cast<size_t>(y) * rowBytes;
    if (info.bits == 8) {
      memcpy(out, src, static_cast<size_t>(copyBytes));
    } else {
      // A BMP keeps the left pixel in the high half of the byte, while FillFromIndexed reads it
      // from the low half, so 0x12 is stored as 0x21.
      for (int i = 0; i < copyBytes; i++) out[i] = static_cast<uint8_t>(src[i] << 4 | src[i] >> 4);
      // With 5 pixels the third byte holds one texel, now in its low half; the other half is
      // filler and is cleared.
      if (info.width & 1) out[copyBytes - 1] &= 0x0F;  // no texel right of the last one
    }
  }
  t->pixels = pixels;
  t->pixelColours = static_cast<int16_t>(full);
  t->flags |= D3DTEX_OWNS_PIXELS;
  return true;
}

// Common path of the 8-bit and 4-bit pictures: makes a texture or refills an existing one, swaps
// in a replacement picture if there is one, uploads the result and settles which palette record
// the texture keeps.
D3DTexture* AddPictureTexture(const uint8_t* bmp, int32_t size, D3DTexture* existing, int keepSurface,
                              const char* name, int depth) {
  const bool fourBit = depth == 4;
  SBmpInfo given;
  // A refused picture leaves the existing texture untouched and returns it; without one the result
  // is null.
  if (!ParseBmp(bmp, size, name, &given)) return existing;
  // Step 1: the texture and a new palette record.
  D3DTexture* t = existing;
  SD3DPalette* oldPalette = nullptr;
  // An existing palette is set aside so that the upload uses the new colours. A texture without
  // one will keep the new record, so it is marked as that record's owner.
  if (t) {
    if (t->palette)
      oldPalette = t->palette;
    else
      t->flags |= D3DTEX_OWNS_PALETTE;
    t->palette = nullptr;
    FreeOwnedPixels(t);
    t->flags &= ~(D3DTEX_NEWBMP_INDEXED | D3DTEX_REPLACED_24 | D3DTEX_BY_NAME);
  } else {
    t = NewTexture(true);
    t->flags = D3DTEX_OWNS_PALETTE;
  }
  // The key -1 is not looked up here: the record goes straight into the texture, and the upload
  // searches the list only when the texture has no palette.
  SD3DPalette* palette = NewPaletteRecord(-1, fourBit ? 16 : 256, true);

  // Step 3: a replacement picture by name.
  const uint8_t* picture = bmp;
  SBmpInfo info = given;
  std::vector<uint8_t> replacement;
  if (!fourBit || UseReplacementTextures) {
    std::string path = NewBmpPath(name);
    std::vector<uint8_t> file;
    SBmpInfo r;
    if (!path.empty() && ReadPackFile(path.c_str(), file) &&
        ParseBmp(file.data(), static_cast<int64_t>(file.size()), path.c_str(), &r)) {
      // A 24-bit replacement is accepted for an 8-bit picture but not for a 4-bit one; a
      // palettised replacement must have the same depth as the picture asked for.
      bool usable = r.bits == 24 ? !fourBit : r.bits == depth;
      if (!usable) {
        Log_Printf("\t\tACK!!!! %s won't read\r\n", path.c_str());
      } else {
        // The console size waits here while width and height hold the replacement's size; the end
        // of the upload exchanges the two pairs.
        t->otherWidth = static_cast<int16_t>(given.width);
        t->otherHeight = static_cast<int16_t>(given.height);
        // The old surface was made for another picture size, so it goes, and the upload creates
        // one that suits the replacement.
        ReleaseSurface(t);
        if (r.bits == 24) {
          t->flags |= D3DTEX_REPLACED_24 | D3DTEX_BY_NAME;
          t->replacementName = strdup(path.c_str());
        } else {
          t->flags |= D3DTEX_NEWBMP_INDEXED;
          // The swap moves the file's bytes out of this block, so that picture still points at
          // living memory when the pixels are read below.
          replacement.swap(file);
          picture = replacement.data();
        }
        info = r;
      }
    }
  }

  // Step 4: palette and pixels of a palettised picture.
  if (!(t->flags & D3DTEX_REPLACED_24)) {
    if (fourBit)
      QASSERT(info.bits == 4, "NON 4-bit, %i-bit texture in AddToTextureTable4\r\n", info.bits);
    else
      QASSERT(info.bits == 8, "NON 8-bit, %i-bit texture in AddToTextureTable3\r\n", info.bits);
    if (info.bits == depth) LoadPicturePixels(t, picture, info, palette);
  }
  // Step 5: the size the surface is made at (a replacement's own), console size kept aside.
  t->width = static_cast<int16_t>(info.width);
  t->height = static_cast<int16_t>(info.height);

  // Step 6.
  t->palette = palette;
  t->flags |= D3DTEX_OPAQUE;
  UploadD3DTexture(t, -1, keepSurface);

  // Step 7: a palette the texture had keeps its identity and takes the new colours.
  if (oldPalette) {
    // A 24-bit replacement has no palette, and the new record then holds nothing but zeros;
    // copying it would wipe the old palette's colours.
    if (!(t->flags & D3DTEX_REPLACED_24)) {
      if (oldPalette->count == palette->count) {
        memcpy(oldPalette->converted, palette->converted, sizeof(uint16_t) * palette->count);
        if (oldPalette->source) memcpy(oldPalette->source, palette->source, sizeof(uint16_t) * palette->count);
      } else {
        Log_Printf("\t\tACK! Palette sizes do not match %s - %i != %i", name ? name : "", oldPalette->count,
                   palette->count);
      }
    }
    // The upload has already used the new colours, so the temporary record can go. Code holding a
    // pointer to the old palette still finds it in the texture.
    t->palette = oldPalette;
    FreePaletteRecord(palette);
  }
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

uint16_t ConvertConsoleColour(uint16_t c) {
  // Red is in the lowest five bits, then green, then blue, with the top bit as alpha. For 0x801F,
  // red is 0xF8 and alpha 0x80, which Place turns into 0xFC00 in 1-5-5-5.
  return Place((c << 3) & 0xF8, (c >> 2) & 0xF8, (c >> 7) & 0xF8, (c >> 8) & 0x80);
}

// Converts in place. Zero stays 0, transparent, while other values get the top bit set first and
// so come out opaque even if they lacked it.
void ConvertColoursToTextureFormat(uint16_t* colours, int count) {
  for (int i = 0; i < count; i++) {
    uint16_t c = colours[i];
    if (c) c |= 0x8000;
    colours[i] = c ? ConvertConsoleColour(c) : 0;
  }
}

// Derives bit counts and shifts from the masks: 0x03E0 gives 5 bits at shift 5. Palettes already
// converted are not redone here, so the format has to be settled before palettes and textures are
// made.
void SetTextureFormat(const DDPIXELFORMAT& format) {
  STextureFormat& f = TextureFormat;
  f.format = format;
  f.alphaBits = (format.dwFlags & DDPF_ALPHAPIXELS) ? Log_CountSetBits(format.dwRGBAlphaBitMask) : 0;
  f.redBits = Log_CountSetBits(format.dwRBitMask);
  f.greenBits = Log_CountSetBits(format.dwGBitMask);
  f.blueBits = Log_CountSetBits(format.dwBBitMask);
  f.alphaShift = f.alphaBits ? LowestBit(format.dwRGBAlphaBitMask) : 0;
  f.redShift = LowestBit(format.dwRBitMask);
  f.greenShift = LowestBit(format.dwGBitMask);
  f.blueShift = LowestBit(format.dwBBitMask);
}

// Without a device the list stays empty, and the choice falls through to the 1-5-5-5 layout.
void ChooseTextureFormat() {
  SFormatList list = {};
  if (pD3DDevice) TEX_CHECK(pD3DDevice->EnumTextureFormats(CollectFormat, &list));
  ChooseTextureFormatFrom(list.formats, list.count);
}

// Ranks the formats: 1-5-5-5 with red above blue, then 1-5-5-5 with blue above red, then 4-4-4-4.
// If several entries match the same rank, the last one is taken. Entries that are not RGB are
// skipped.
void ChooseTextureFormatFrom(const DDPIXELFORMAT* formats, int count) {
  SFormatList list = {};
  for (int i = 0; i < count && list.count < 16; i++) list.formats[list.count++] = formats[i];
  int first = -1, second = -1, third = -1;
  for (int i = 0; i < list.count; i++) {
    const DDPIXELFORMAT& pf = list.formats[i];
    if (!(pf.dwFlags & DDPF_RGB)) continue;
    const bool hasAlpha = (pf.dwFlags & DDPF_ALPHAPIXELS) != 0;
    uint32_t am = hasAlpha ? pf.dwRGBAlphaBitMask : 0;
    int a = Log_CountSetBits(am), r = Log_CountSetBits(pf.dwRBitMask), g = Log_CountSetBits(pf.dwGBitMask),
        b = Log_CountSetBits(pf.dwBBitMask);
    int as = LowestBit(am), rs = LowestBit(pf.dwRBitMask), gs = LowestBit(pf.dwGBitMask), bs = LowestBit(pf.dwBBitMask);
    int bits = static_cast<int>(pf.dwRGBBitCount);
    if (bits == 16) {
      if (hasAlpha)
        Log_Printf("D3DTEX: got ARGB %2i - %i,%i,%i,%i - \r\n", bits, a, r, g, b);
      else
        Log_Printf("D3DTEX: got  RGB %2i -   %i,%i,%i - \r\n", bits, r, g, b);
      Log_Printf("%2i,%2i,%2i,%2i\r\n", as, rs, gs, bs);
      if (hasAlpha && a == 1 && r == 5 && g == 5 && b == 5) {
        if (rs > bs)
          first = i;
        else
          second = i;
      } else if (hasAlpha && a == 4 && r == 4 && g == 4 && b == 4) {
        third = i;
      }
    } else {
      Log_Printf("D3DTEX: got ARGB %2i - %i,%i,%i,%i - \r\n", bits, a, r, g, b);
      Log_Printf("%2i,%2i,%2i,%2i - NOT USED\r\n", as, rs, gs, bs);
    }
  }
  int chosen = first >= 0 ? first : second >= 0 ? second : third;
  if (chosen < 0) {
    MessageBeep(0);
    Log_Printf("D3DTEX: Did not find acceptable 16-bit Alpha format\r\n");
    // Without any format the 1-5-5-5 layout is taken, so conversions stay defined.
    SetTextureFormat(list.count > 0 ? list.formats[0] : Format1555());
    return;
  }
  SetTextureFormat(list.formats[chosen]);
}

// The pixels are used where they lie in the record and are not marked as owned, so the record has
// to stay in memory as long as the texture can be uploaded again, as SetD3DPaletteColours does.
D3DTexture* AddSpoolTexture(const STextureRecord* record, int32_t paletteChecksum, STextureNode* node) {
  // Both sizes and the colour count are checked before the narrowing casts to int16_t and before
  // the pixel rows are read.
  if (!record || record->width == 0 || record->height == 0 || record->width > D3DTEX_MAX_SOURCE_SIZE ||
      record->height > D3DTEX_MAX_SOURCE_SIZE || (record->colourCount != 16 && record->colourCount != 256)) {
    Log_Printf("Texture %08X refused: size %i x %i, %i colours\r\n", node ? node->checksum : 0u,
               record ? record->width : 0, record ? record->height : 0, record ? record->colourCount : 0);
    return nullptr;
  }
  D3DTexture* t = NewTexture(true);
  t->pixels = const_cast<uint8_t*>(record->Pixels());
  t->width = static_cast<int16_t>(record->width);
  t->height = static_cast<int16_t>(record->height);
  t->checksum = node ? node->checksum : 0;
  t->pixelColours = static_cast<int16_t>(record->colourCount);
  t->flags = D3DTEX_OPAQUE;
  if (UseReplacementTextures) {
    std::string path = NewTexPath(t->checksum);
    std::vector<uint8_t> file;
    if (ReadPackFile(path.c_str(), file)) {
      SBmpInfo info;
      if (!ParseBmp(file.data(), static_cast<int64_t>(file.size()), path.c_str(), &info) || info.bits != 24) {
        Log_Printf("ERROR!: %s is not in correct 24-bit BMP format\r\n", path.c_str());
        BindTextureNode(node, t);
        return t;  // no surface: primitives using it are not drawn
      }
      // From here to the end of the upload, width and height are the replacement's and the other
      // pair is the console size.
      t->otherWidth = t->width;
      t->otherHeight = t->height;
      t->width = static_cast<int16_t>(info.width);
      t->height = static_cast<int16_t>(info.height);
      t->flags |= D3DTEX_REPLACED_24;
    }
  }
  UploadD3DTexture(t, paletteChecksum, 0);
  BindTextureNode(node, t);
  return t;
}

D3DTexture* AddToTextureTable3(const uint8_t* bmp, int32_t size, D3DTexture* existing, int keepSurface,
                               const char* name) {
  return AddPictureTexture(bmp, size, existing, keepSurface, name, 8);
}

D3DTexture* AddToTextureTable4(const uint8_t* bmp, int32_t size, D3DTexture* existing, int keepSurface,
                               const char* name) {
  return AddPictureTexture(bmp, size, existing, keepSurface, name, 4);
}

// A depth of 2 selects the 4-bit path and other values the 8-bit one. The node is bound to
// whatever comes back, so a refused picture with no existing texture clears the node's link.
void AddToTextureTable(D3DTexture* existing, const uint8_t* bmp, int32_t size, STextureNode* node, const char* name,
                       int depth) {
  D3DTexture* t = depth == 2 ? AddToTextureTable4(bmp, size, existing, 0, name)
                             : AddToTextureTable3(bmp, size, existing, 0, name);
  BindTextureNode(node, t);
}

// The colours must already be in the texture format, since they are copied into the converted
// table as they are. The pixels stay the caller's: the texture points at them and does not free
// them.
D3DTexture* CreateTextureFromPixels(uint8_t* pixels, int width, int height, const uint16_t* colours, int count,
                                    STextureNode* node) {
  if (!pixels || width <= 0 || height <= 0 || width > D3DTEX_MAX_SOURCE_SIZE || height > D3DTEX_MAX_SOURCE_SIZE ||
      (count != 16 && count != 256)) {
    Log_Printf("Glyph texture refused: size %i x %i, %i colours\r\n", width, height, count);
    return nullptr;
  }
  D3DTexture* t = NewTexture(true);
  t->pixels = pixels;
  t->width = static_cast<int16_t>(width);
  t->height = static_cast<int16_t>(height);
  t->pixelColours = static_cast<int16_t>(count);
  t->flags = D3DTEX_OPAQUE;
  SD3DPalette* temporary = NewPaletteRecord(-1, count, false);
  memcpy(temporary->converted, colours, sizeof(uint16_t) * count);
  t->palette = temporary;
  UploadD3DTexture(t, -1, 0);
  // The palette lives just for this upload. The texture must let go of it before it is freed, or
  // it would keep a dangling pointer.
  t->palette = nullptr;
  FreePaletteRecord(temporary);
  BindTextureNode(node, t);
  return t;
}

// On entry, width and height are the size of the picture to fill from; on return they are the
// console size, so a replaced texture needs its pairs exchanged again before another upload.
void UploadD3DTexture(D3DTexture* t, int32_t paletteKey, int keepSurface) {
  if (!t) return;
  // 1. The palette.
  if (!t->palette) {
    SD3DPalette* found = nullptr;
    for (SD3DPalette* p = PaletteListHead; p; p = p->next)
      if (p->ownerKey == paletteKey) {
        found = p;
        break;
      }
    if (!found) {
      Log_Printf("Palette Checksum not found %x\n", static_cast<unsigned>(paletteKey));
      // An unknown key falls back to the first palette in the list. With an empty list this is
      // null, and an indexed texture is then filled with transparent texels.
      found = PaletteListHead;
    }
    t->palette = found;
  }
  const int w = t->width, h = t->height;
  if (w <= 0 || h <= 0) return;
  // 2-3. The staging surface, filled.
  IDirectDrawSurface7* staging = CreateSurface(w, h, false);
  SLocked dst = LockSurface(staging, DDLOCK_WRITEONLY);
  if (t->flags & D3DTEX_REPLACED_24)
    FillFrom24Bit(t, dst);
  else
    FillFromIndexed(t, t->palette, dst);
  TEX_CHECK(staging->Unlock(nullptr));
  if (TextureDumpEnabled) DumpStagingSurface(t, staging);
  // 4. The texture surface.
  if (!t->surface) {
    int sw, sh;
    bool tooBig;
    SurfaceSize(w, h, &sw, &sh, &tooBig);
    if (tooBig) Log_Printf("\tTEX too big. Better be used by D3DSprite...\n");
    t->surfaceWidth = static_cast<int16_t>(sw);
    t->surfaceHeight = static_cast<int16_t>(sh);
    t->surface = CreateSurface(sw, sh, true);
  }
  // 5. Stretched onto the whole surface.
  TEX_CHECK(t->surface->Blt(nullptr, staging, nullptr, DDBLT_WAIT, nullptr));
  staging->Release();
  // 6. Software mode keeps a plain copy.
  if (SoftwareRenderer) {
    CopySurfaceToSoftware(t);
    // The plain copy is enough for drawing in software, but SplitTextureIntoTiles needs the
    // surface of an oversized picture, which is what keepSurface is for.
    if (!keepSurface) ReleaseSurface(t);
  }
  // 7. Width and height are the console size again.
  if (t->flags & (D3DTEX_NEWBMP_INDEXED | D3DTEX_REPLACED_24)) {
    std::swap(t->width, t->otherWidth);
    std::swap(t->height, t->otherHeight);
  }
}

// Sets both directions of the link and accepts null on either side.
void BindTextureNode(STextureNode* node, D3DTexture* texture) {
  if (node) node->d3dTexture = texture;
  if (texture) texture->owner = node;
}

void FreeD3DTexture(D3DTexture* t) {
  QASSERT(t != nullptr, "Attempt to free NULL D3DTexture");
  if (!t) return;
  ReleaseSurface(t);
  // The node is left alone during shutdown. Otherwise its link is cleared, but only if it still
  // points at this texture, because it may have been bound to another one since.
  if (!ShuttingDown && t->owner) {
    if (t->owner->d3dTexture == t) t->owner->d3dTexture = nullptr;
    t->owner = nullptr;
  }
  UnlinkTexture(t);
  FreeOwnedPixels(t);
  // A shared palette from the list survives its textures; a picture's own record is freed here.
  if (t->flags & D3DTEX_OWNS_PALETTE) FreePaletteRecord(t->palette);
  free(t);
}

void FreeTextureTile(D3DTexture* tile) { FreeD3DTexture(tile); }

// The colours are not copied: the record keeps the caller's pointer as its source, so that array
// must outlive the palette. Null colours give a palette of zeros.
SD3DPalette* CreateD3DPalette(int32_t key, uint16_t* colours, int count) {
  if (count != 16 && count != 256) {
    Log_Printf("Palette %x refused: %i colours\r\n", static_cast<unsigned>(key), count);
    return nullptr;
  }
  SD3DPalette* p = NewPaletteRecord(key, count, false);
  p->source = colours;
  for (int i = 0; i < count; i++) p->converted[i] = colours ? ConvertConsoleColour(colours[i]) : 0;
  p->previous = PaletteListTail;
  if (PaletteListTail)
    PaletteListTail->next = p;
  else
    PaletteListHead = p;
  PaletteListTail = p;
  PaletteListCount++;
  return p;
}

// Replaces the converted colours and uploads again the table's textures that use this palette,
// since the colours are baked into their surfaces. The colours must hold palette->count entries;
// the palette's source pointer is not changed.
void SetD3DPaletteColours(SD3DPalette* palette, uint16_t* colours) {
  if (!palette || !colours) return;
  // The caller's colours stay as they are; the converted copy becomes the palette's.
  std::vector<uint16_t> converted(colours, colours + palette->count);
  ConvertColoursToTextureFormat(converted.data(), palette->count);
  memcpy(palette->converted, converted.data(), sizeof(uint16_t) * palette->count);
  for (D3DTexture* t = TextureTableHead; t; t = t->next) {
    if (t->palette != palette) continue;
    // A replaced texture is uploaded at its replacement's size. A 24-bit one holds the region's
    // palette too (taken at its first upload), so it gets the same swap.
    if (t->flags & (D3DTEX_NEWBMP_INDEXED | D3DTEX_REPLACED_24)) {
      // The last upload left the console size in width and height. The exchange brings back the
      // replacement's size, and the upload swaps the pairs once more at its end.
      std::swap(t->width, t->otherWidth);
      std::swap(t->height, t->otherHeight);
    }
    UploadD3DTexture(t, palette->ownerKey, 0);
  }
}

SD3DPalette* GetTexturePalette(D3DTexture* texture) { return texture ? texture->palette : nullptr; }
uint16_t* GetPaletteSourceColours(SD3DPalette* palette) { return palette ? palette->source : nullptr; }

// Changes the stored texels in place and leaves palette and pixels alone, so a later upload brings
// the colours back.
void MakeTextureGreyscale(D3DTexture* t) {
  if (!t) return;
  auto grey = [](uint16_t* row, int count, const STextureFormat& f) {
    for (int x = 0; x < count; x++) {
      uint32_t p = row[x];
      uint32_t r = (p & f.format.dwRBitMask) >> f.redShift;
      uint32_t g = (p & f.format.dwGBitMask) >> f.greenShift;
      uint32_t b = (p & f.format.dwBBitMask) >> f.blueShift;
      // Takes 55 percent of the channels' average, so the result is darker as well as grey: white
      // in five bits is 31 + 31 + 31 = 93, and 93 * 550 / 3000 gives 17.
      uint32_t v = (r + g + b) * 550 / 3000;
      // Keeps the bits outside the colour masks, so transparent texels stay transparent.
      uint32_t out = p & ~(f.format.dwRBitMask | f.format.dwGBitMask | f.format.dwBBitMask);
      out |= ((v << f.redShift) & f.format.dwRBitMask) | ((v << f.greenShift) & f.format.dwGBitMask) |
             ((v << f.blueShift) & f.format.dwBBitMask);
      row[x] = static_cast<uint16_t>(out);
    }
  };
  if (t->surface && !SoftwareRenderer) {
    if (TextureFormat.format.dwRGBBitCount < 16) return;
    SLocked s = LockSurface(t->surface, 0);
    for (int y = 0; y < t->surfaceHeight; y++)
      grey(reinterpret_cast<uint16_t*>(s.bits + static_cast<size_t>(y) * s.pitch), t->surfaceWidth, TextureFormat);
    TEX_CHECK(t->surface->Unlock(nullptr));
  } else if (t->softPixels) {
    // The software copy is read as 1-5-5-5; blue needs no shift, so its field keeps the 0 it
    // starts with.
    STextureFormat f = {};
    f.format = Format1555();
    f.redShift = 10;
    f.greenShift = 5;
    grey(t->softPixels, t->surfaceWidth * t->surfaceHeight, f);
  }
}

// Counts the distinct palette colours found in the uploaded texels, from the surface or else from
// the software copy. Without either the result is 0.
int CountUsedColours(D3DTexture* t) {
  if (!t || !t->palette) return 0;
  std::vector<uint8_t> indexOf(65536, 0);
  // Maps a converted colour back to its index. Entries with the same colour share one slot, where
  // the last index wins, so duplicates count once. A texel whose colour is not in the palette
  // counts as entry 0.
  for (int i = 0; i < t->palette->count; i++) indexOf[t->palette->converted[i]] = static_cast<uint8_t>(i);
  std::vector<uint8_t> used(256, 0);
  const int w = t->surfaceWidth, h = t->surfaceHeight;
  if (t->surface) {
    SLocked s = LockSurface(t->surface, DDLOCK_READONLY);
    for (int y = 0; y < h; y++) {
      const auto* row = reinterpret_cast<const uint16_t*>(s.bits + static_cast<size_t>(y) * s.pitch);
      for (int x = 0; x < w; x++) used[indexOf[row[x]]] = 1;
    }
    t->surface->Unlock(nullptr);
  } else if (t->softPixels) {
    for (int i = 0; i < w * h; i++) used[indexOf[t->softPixels[i]]] = 1;
  }
  int n = 0;
  for (uint8_t u : used) n += u;
  return n;
}

// Consumes the texture when it succeeds: its record is gone and the tiles belong to the caller,
// who frees them with FreeTextureTile. A result of 0 leaves the texture as it was.
int SplitTextureIntoTiles(D3DTexture* t, D3DTexture** tiles, RECT* rects, int maxTiles) {
  if (!t || !tiles || !rects || maxTiles < 1) return 0;
  if (t->surfaceWidth <= MaxTextureWidth && t->surfaceHeight <= MaxTextureHeight) {
    D3DTexture* tile = NewTexture(false);
    *tile = *t;
    // The plain copy also took over the list links, which must be cleared because a tile is not in
    // the table; otherwise freeing it would unlink its former neighbours.
    tile->previous = tile->next = nullptr;
    if (tile->owner && tile->owner->d3dTexture == t) tile->owner->d3dTexture = tile;
    // The record goes; what it owned now belongs to the tile.
    UnlinkTexture(t);
    // A bare free, because surface, pixels and palette now belong to the tile; FreeD3DTexture
    // would release them.
    free(t);
    if (SoftwareRenderer) ReleaseSurface(tile);
    tiles[0] = tile;
    rects[0] = {0, 0, tile->width, tile->height};
    return 1;
  }
  // In software mode the surface exists only if the picture was uploaded with keepSurface set.
  if (!t->surface) return 0;
  if (SoftwareRenderer) {
    free(t->softPixels);
    t->softPixels = nullptr;
  }
  const int sw = t->surfaceWidth, sh = t->surfaceHeight;
  IDirectDrawSurface7* staging = CreateSurface(sw, sh, false);
  TEX_CHECK(staging->Blt(nullptr, t->surface, nullptr, DDBLT_WAIT, nullptr));
  ReleaseSurface(t);
  // Rounds up so that a partial column gets its own tile: 640 across with a limit of 256 gives
  // (640 + 255) / 256 = 3.
  const int across = (sw + MaxTextureWidth - 1) / MaxTextureWidth;
  const int down = (sh + MaxTextureHeight - 1) / MaxTextureHeight;
  int count = 0;
  for (int i = 0; i < across; i++) {
    for (int j = 0; j < down; j++) {
      // Tiles are numbered down each column first: with 2 rows, the top tile of the second column
      // has index 2. Those that do not fit in the arrays are skipped.
      const int index = i * down + j;
      if (index >= maxTiles) continue;
      // The last column and row are cut at the picture's edge: at 640 wide the third tile runs
      // from 512 to 640.
      RECT r = {i * MaxTextureWidth, j * MaxTextureHeight, std::min(sw, (i + 1) * MaxTextureWidth),
                std::min(sh, (j + 1) * MaxTextureHeight)};
      D3DTexture* tile = NewTexture(false);
      // The tile has a surface of its own but shares nothing else, so the ownership flags are
      // dropped and freeing it will not touch the picture's pixels or palette.
      tile->flags = t->flags & ~(D3DTEX_OWNS_PIXELS | D3DTEX_OWNS_PALETTE);
      // These are the whole picture's size; the tile's own size is in surfaceWidth and
      // surfaceHeight.
      tile->width = t->width;
      tile->height = t->height;
      int tw, th;
      bool tooBig;
      SurfaceSize(r.right - r.left, r.bottom - r.top, &tw, &th, &tooBig);
      tile->surfaceWidth = static_cast<int16_t>(tw);
      tile->surfaceHeight = static_cast<int16_t>(th);
      tile->surface = CreateSurface(tw, th, true);
      // Stretches the cut-out over the whole tile surface, which may be larger: under the
      // power-of-two rule a piece 128 x 240 fills a surface of 128 x 256.
      TEX_CHECK(tile->surface->Blt(nullptr, staging, &r, DDBLT_WAIT, nullptr));
      if (SoftwareRenderer) {
        CopySurfaceToSoftware(tile);
        ReleaseSurface(tile);
      }
      tiles[index] = tile;
      rects[index] = r;
      count++;
    }
  }
  staging->Release();
  // The node must not be left pointing at the record that is freed next; the tiles are not bound
  // to it here.
  if (t->owner && t->owner->d3dTexture == t) t->owner->d3dTexture = nullptr;
  t->owner = nullptr;
  FreeD3DTexture(t);
  return across * down <= maxTiles ? across * down : count;
}

void FreeAllD3DTextures() {
  while (TextureTableHead) FreeD3DTexture(TextureTableHead);
}

// Textures in the table that used the palette are left without one, so their next upload looks a
// palette up by key again. Their surfaces keep the old colours until then.
void FreeD3DPalette(SD3DPalette* p) {
  if (!p) return;
  UnlinkPalette(p);
  // Textures that still point at it forget it.
  for (D3DTexture* t = TextureTableHead; t; t = t->next)
    if (t->palette == p) t->palette = nullptr;
  free(p->converted);
  if (p->ownsSource) free(p->source);
  free(p);
}

void FreeAllD3DPalettes() {
  while (PaletteListHead) FreeD3DPalette(PaletteListHead);
}

// With the textures gone first, freeing each palette finds an empty table and has no pointers to
// clear.
void FreeAllTexturesAndPalettes() {
  FreeAllD3DTextures();
  FreeAllD3DPalettes();
}

// Writes a picture one pixel high with one pixel per colour. It shows the console source colours,
// not the converted ones; a palette without a source comes out black.
void SaveD3DPaletteAsBMP(const SD3DPalette* palette) {
  if (!palette) return;
  char path[PC_PATH_SIZE + 32];
  snprintf(path, sizeof(path), "%s\\%s\\P%08X.BMP", ProgramFolder, "PAL", static_cast<unsigned>(palette->ownerKey));
  std::vector<uint8_t> row(static_cast<size_t>(palette->count) * 3);
  for (int i = 0; i < palette->count; i++) {
    uint16_t c = palette->source ? palette->source[i] : 0;
    // Blue goes first, as WriteBmp24 expects, and comes from the highest five colour bits: 0x7C00
    // >> 7 = 0xF8.
    row[i * 3 + 0] = static_cast<uint8_t>((c >> 7) & 0xF8);
    row[i * 3 + 1] = static_cast<uint8_t>((c >> 2) & 0xF8);
    row[i * 3 + 2] = static_cast<uint8_t>((c << 3) & 0xF8);
  }
  if (!WriteBmp24(path, palette->count, 1, row)) Log_Printf("SaveSurfaceAsBMP(): Problems creating: %s...\r\n", path);
}

// Tells the polygon code what to draw with. A false result leaves the output untouched and means
// there is nothing to draw.
bool D3dpoly_ResolveTexture(const STextureNode* node, SD3dpolyTexture* out) {
  if (!node || !node->d3dTexture) return false;
  D3DTexture* t = node->d3dTexture;
  // The renderer in use decides what must be present: the plain copy in software, the surface
  // otherwise. In software mode the surface handed out below may therefore be null.
  if (SoftwareRenderer ? !t->softPixels : !t->surface) return false;
  out->surface = t->surface;
  out->record = t;
  out->width = t->width;
  out->height = t->height;
  out->flags = t->flags;
  return true;
}
