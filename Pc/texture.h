// The texture table: the game's 4- and 8-bit palettised textures (of model files, pictures and
// fonts) as 16-bit Direct3D texture surfaces with an alpha bit, the converted palettes they
// use, replacement pictures from the resource pack, and their release at shutdown.
#pragma once
#include <cstdint>

#include "core/texnode.h"
#include "platform/ddraw/ddraw.h"

struct SD3DPalette {
  int32_t ownerKey;        // palette (CLUT) checksum, or -1 for a picture's own palette
  int16_t count;           // 16 or 256
  uint16_t* converted;     // count colours in the chosen texture format (owned)
  uint16_t* source;        // count 15-bit console colours
  uint8_t ownsSource;      // pictures own their source colours; region palettes borrow them
  SD3DPalette* previous;
  SD3DPalette* next;
};

// Flag bits of a texture record.
enum : uint32_t {
  D3DTEX_OWNS_PIXELS = 0x01,    // the record owns its indexed pixel buffer
  D3DTEX_NEWBMP_INDEXED = 0x04, // replaced by a 4- or 8-bit picture from "NEWBMP"
  D3DTEX_REPLACED_24 = 0x08,    // replaced by a 24-bit picture ("NEWTEX" or "NEWBMP")
  D3DTEX_OPAQUE = 0x10,         // no texel is transparent: the renderer writes depth for it
  D3DTEX_OWNS_PALETTE = 0x20,   // the record owns its palette record
  D3DTEX_BY_NAME = 0x40,        // the 24-bit replacement was found by name ("NEWBMP")
};

struct D3DTexture {
  IDirectDrawSurface7* surface;  // null while none exists (and in software mode after the copy)
  STextureNode* owner;           // the node bound to the texture
  uint8_t* pixels;               // indexed source pixels (rows as the fill reads them)
  uint32_t checksum;             // a region texture's checksum: names its replacement and dump
  uint32_t flags;
  int16_t width, height;                // texel size for texture coordinates (console size)
  int16_t surfaceWidth, surfaceHeight;  // size of the surface as created
  int16_t otherWidth, otherHeight;      // a replaced texture's replacement size
  SD3DPalette* palette;
  D3DTexture* previous;
  D3DTexture* next;
  // Software mode: the 16-bit copy of the surface (surface width x height, 1-5-5-5).
  uint16_t* softPixels;
  // The name of a 24-bit replacement found by name (flag 0x40), owned.
  char* replacementName;
  // Colours the indexed pixels address: 16 (4-bit pixels) or 256 (8-bit pixels).
  int16_t pixelColours;
};

// A texture record of a loaded model file, as the spooler hands it on (the pixels follow).
struct STextureRecord {
  int32_t flags;           // bit 0: tiled
  int32_t colourCount;     // 16 or 256
  int32_t paletteChecksum;
  int32_t textureIndex;
  uint16_t width;
  uint16_t height;
  // pixel data follows
  const uint8_t* Pixels() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(STextureRecord) == 20);

// The chosen texture format with its channel bit counts and lowest-bit positions.
struct STextureFormat {
  DDPIXELFORMAT format;
  int alphaBits, redBits, greenBits, blueBits;
  int alphaShift, redShift, greenShift, blueShift;
};
extern STextureFormat TextureFormat;

// Replacement pictures are used (texture-resolution setting 0).
extern uint8_t UseReplacementTextures;
// Writes every staging surface to "TEX\O-%08X.BMP" in the program folder; nothing sets it.
extern uint8_t TextureDumpEnabled;

// The table and the palette list.
extern D3DTexture* TextureTableHead;
extern D3DTexture* TextureTableTail;
extern int TextureTableCount;
extern SD3DPalette* PaletteListHead;
extern SD3DPalette* PaletteListTail;
extern int PaletteListCount;

// Textures larger than this in either direction are refused as damaged data.
constexpr int D3DTEX_MAX_SOURCE_SIZE = 4096;

void ChooseTextureFormat();
// The choice among enumerated formats (at most 16 are looked at): 1-5-5-5 with red above blue,
// then 1-5-5-5 with blue above red, then 4-4-4-4, the last of each kind counting; with none of
// them a beep, a log line and the first format.
void ChooseTextureFormatFrom(const DDPIXELFORMAT* formats, int count);
// Takes a format as the chosen one (ChooseTextureFormat ends here).
void SetTextureFormat(const DDPIXELFORMAT& format);
// An RGB pixel format of the given size and channel masks (alpha bit flagged when it has a mask).
DDPIXELFORMAT TexturePixelFormat(uint32_t bits, uint32_t alphaMask, uint32_t redMask, uint32_t greenMask,
                                 uint32_t blueMask);

D3DTexture* AddSpoolTexture(const STextureRecord* record, int32_t paletteChecksum, STextureNode* node);
// Picture textures from a BMP image in memory of size bytes (8-bit and 4-bit).
D3DTexture* AddToTextureTable3(const uint8_t* bmp, int32_t size, D3DTexture* existing, int keepSurface,
                               const char* name);
D3DTexture* AddToTextureTable4(const uint8_t* bmp, int32_t size, D3DTexture* existing, int keepSurface,
                               const char* name);
// Replaces the pixels of a spooled texture by a picture: depth 1 is 8-bit, 2 is 4-bit.
void AddToTextureTable(D3DTexture* existing, const uint8_t* bmp, int32_t size, STextureNode* node,
                       const char* name, int depth);
D3DTexture* CreateTextureFromPixels(uint8_t* pixels, int width, int height, const uint16_t* colours,
                                    int count, STextureNode* node);
void UploadD3DTexture(D3DTexture* texture, int32_t paletteKey, int keepSurface);
void BindTextureNode(STextureNode* node, D3DTexture* texture);
void FreeD3DTexture(D3DTexture* texture);

SD3DPalette* CreateD3DPalette(int32_t key, uint16_t* colours, int count);
void SetD3DPaletteColours(SD3DPalette* palette, uint16_t* colours);
// Frees one palette record of the list (the palette manager's release of an unused palette);
// textures that use it forget it.
void FreeD3DPalette(SD3DPalette* palette);
SD3DPalette* GetTexturePalette(D3DTexture* texture);
uint16_t* GetPaletteSourceColours(SD3DPalette* palette);

void MakeTextureGreyscale(D3DTexture* texture);
int CountUsedColours(D3DTexture* texture);
// Tiles for a screen sprite (at most maxTiles); the texture record is freed.
int SplitTextureIntoTiles(D3DTexture* texture, D3DTexture** tiles, RECT* rectangles, int maxTiles);
// Frees a tile made by SplitTextureIntoTiles (tiles are not in the table).
void FreeTextureTile(D3DTexture* tile);

void FreeAllD3DTextures();
void FreeAllD3DPalettes();
void FreeAllTexturesAndPalettes();

// Colour conversions into the chosen format.
uint16_t ConvertConsoleColour(uint16_t colour);
void ConvertColoursToTextureFormat(uint16_t* colours, int count);

// Source row sizes of indexed pixels: 4-bit ((width + 3) AND NOT 3) / 2, 8-bit (width + 1) AND NOT 1.
inline int TextureSourceRowBytes(int width, int colourCount) {
  return colourCount == 16 ? ((width + 3) & ~3) / 2 : (width + 1) & ~1;
}

// The palette dump (nothing calls it): "PAL\P%08X.BMP" in the program folder.
void SaveD3DPaletteAsBMP(const SD3DPalette* palette);
