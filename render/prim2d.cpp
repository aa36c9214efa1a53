/*
 * Turns 8-bit BMP data into palette indices or 15-bit pixels, and builds 2D primitives at
 * descending entries of a view table. The loaders share one path: the headers are checked, the
 * palette is converted, the rows are flipped and padded, and the result is passed to the console
 * library. The depth builders share a counter that picks both the table entry and the depth value
 * and moves down after each linked primitive, so it has to be reset before it runs out.
 */
#include "render/prim2d.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/texnode.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "render/rect.h"

int32_t Prim2dSeed;
int32_t Prim2dDepth = 4095;
int32_t Prim2dDepthSpare;

namespace {

// Reading byte by byte works at odd addresses, which BMP header fields can have. The top byte is
// widened to unsigned before the shift so that a value of 128 or more does not run into a sign
// bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The largest picture the loaders take: the console's frame memory is 1024 x 512.
constexpr int kMaxSide = 1024;

// The pointers lead into the caller's BMP bytes, so a value of this type is usable just as long as
// those bytes are.
struct SBmp {
  int width, height, bits, colours;
  const uint8_t* palette;
  const uint8_t* rows;  // bottom row first
  int rowBytes;
};

// Reads and checks the headers of an 8-bit picture against its size. The bit-depth refusal
// logs the message of the caller's kind.
bool ParseBmp(const uint8_t* bmp, int32_t size, const char* name, bool sayDepth, SBmp* out) {
  if (!name) name = "memory image";
  // 54 bytes are the 14-byte file header plus a 40-byte info header; this check comes first
  // because the field reads below go up to byte 49.
  if (!bmp || size < 54 || bmp[0] != 'B' || bmp[1] != 'M') {
    Log_Printf("\nBad bitmap %s", name);
    return false;
  }
  const uint32_t infoSize = U32(bmp + 14);
  const int bits = U16(bmp + 28);
  if (bits != 8) {
    if (sayDepth)
      Log_Printf("\nNot 8 bits per pixel, is %d bits per pixel", bits);
    else
      Log_Printf("\nNot 8 bits per pixel");
    return false;
  }
  const int32_t width = static_cast<int32_t>(U32(bmp + 18)), height = static_cast<int32_t>(U32(bmp + 22));
  uint32_t colours = U32(bmp + 46);
  // In a BMP header a colour count of 0 stands for the full table, 256 entries at 8 bits.
  if (colours == 0) colours = 256;
  const uint32_t dataOffset = U32(bmp + 10);
  const int rowBytes = (width + 3) & ~3;
  const uint64_t paletteEnd = 14 + uint64_t{infoSize} + 4 * uint64_t{colours};
  // Compressed pictures and those with a negative height, which BMP uses for top-down rows, are
  // refused. The sums are made in 64 bits so that huge header values cannot wrap round and pass. A
  // 10 x 3 picture has 12-byte rows and needs 36 bytes from its data offset.
  if (infoSize < 40 || U32(bmp + 30) != 0 || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
      colours > 256 || paletteEnd > uint64_t(size) ||
      uint64_t{dataOffset} + uint64_t(rowBytes) * uint64_t(height) > uint64_t(size)) {
    Log_Printf("\nBad bitmap %s", name);
    return false;
  }
  *out = {width, height, bits, static_cast<int>(colours), bmp + 14 + infoSize, bmp + dataOffset, rowBytes};
  return true;
}

// The picture's indices top row first, rows padded to 4 bytes with the transparent index, each
// row written `copies` times.
uint8_t* IndexImage(const SBmp& b, const SPrim2dPalette& palette, int copies) {
  const int padded = (b.width + 3) & ~3;
  auto* image = static_cast<uint8_t*>(Mem_Alloc(padded * b.height * copies, 0, 0, nullptr));
  if (!image) return nullptr;
  const uint8_t pad = static_cast<uint8_t>(palette.transparent >= 0 ? palette.transparent : 0);
  uint8_t* to = image;
  for (int y = 0; y < b.height; y++) {
    // BMP rows run bottom to top, so for a height of 3 the output row 0 comes from stored row 2.
    const uint8_t* from = b.rows + size_t(b.height - 1 - y) * b.rowBytes;
    for (int c = 0; c < copies; c++, to += padded) {
      memcpy(to, from, b.width);
      memset(to + b.width, pad, padded - b.width);
    }
  }
  return image;
}

uint16_t* Image15(const uint8_t* bmp, int32_t size, int copies, int* width, int* height) {
  SBmp b;
  if (!ParseBmp(bmp, size, nullptr, false, &b)) return nullptr;
  SPrim2dPalette palette;
  Prim2d_ConvertPalette(b.palette, b.colours, &palette);
  uint8_t* indices = IndexImage(b, palette, copies);
  if (!indices) return nullptr;
  // The row length in the image is the padded width, while the width reported to the caller is the
  // picture's own. For a width of 10 the caller must step 12 pixels per row.
  const int padded = (b.width + 3) & ~3, count = padded * b.height * copies;
  auto* image = static_cast<uint16_t*>(Mem_Alloc(count * 2, 0, 0, nullptr));
  if (image) {
    // The colour table has 256 entries, with zeros past the picture's own count, so any byte is a
    // valid index here.
    for (int i = 0; i < count; i++) image[i] = palette.colours[indices[i]];
    const SRect16 rect = {0, 0, static_cast<int16_t>(padded), static_cast<int16_t>(b.height * copies)};
    PsxLib_UploadImage(&rect, image);
  }
  Mem_Free(indices);
  if (width) *width = b.width;
  if (height) *height = b.height * copies;
  return image;
}

// The view table the depth-ordered builders link into.
SOTEntry* ViewTable() {
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return nullptr;
  return pDoubleBuffer->CurrentViewOT ? pDoubleBuffer->CurrentViewOT : pDoubleBuffer->ViewOT;
}

float DepthAt(const SOTEntry* table, int32_t counter) {
  if (table == pDoubleBuffer->OT) return PRIM_DEPTH_NONE;
  const float near = pCurrentViewport ? static_cast<float>(pCurrentViewport->near) : 0.0f;
  // The value grows as the counter falls: near / 16380 at 4095, near / 4 at 1. Counter 0 is
  // handled apart to avoid a division by zero and gives near itself.
  return counter == 0 ? near : near / static_cast<float>(4 * counter);
}

// The entry of the current counter, or null once the counter has run below the table (a
// screen of more than 4096 primitives) or above it.
SOTEntry* DepthEntry() {
  SOTEntry* table = ViewTable();
  if (!table) return nullptr;
  // The counter is not wrapped or clamped, so once it is below 0 the builders add nothing until it
  // is set back into range.
  if (Prim2dDepth < 0 || Prim2dDepth >= DB_VIEW_TABLE_LENGTH) {
    QASSERT(0, "2D depth out of range: %d", Prim2dDepth);
    return nullptr;
  }
  return &table[Prim2dDepth];
}

}  // namespace

int Prim2d_PlayerQueryStub(int) { return 0; }

int Prim2d_RandomStep(int32_t value) {
  const uint32_t t = static_cast<uint32_t>(value ^ Prim2dSeed);
  // Rotates the mixed value left by one bit and multiplies by 521, modulo 2^32. From seed 0, a
  // value of 1 gives 2 * 521 = 1042. A value equal to the seed gives 0.
  Prim2dSeed = static_cast<int32_t>(((t >> 31) ^ (t * 2)) * 521u);
  Prim2dSeed += 0;
  return 0;
}

void Prim2d_ResetDepth() {
  Prim2dDepthSpare = 0;
  Prim2dDepth = 4095;
}

void Prim2d_AddFlatRectAtDepth(int x, int y, int w, int h, int red, int green, int blue) {
  SOTEntry* entry = DepthEntry();
  if (!entry) return;
  auto* quad = Prim_Alloc<SPrimFlatQuad>();
  if (!quad) return;
  memset(quad, 0, sizeof(*quad));
  quad->hdr.r = static_cast<uint8_t>(red);
  quad->hdr.g = static_cast<uint8_t>(green);
  quad->hdr.b = static_cast<uint8_t>(blue);
  quad->hdr.code = PRIM_FLAT_QUAD;
  // The far edges are scaled as x + w and y + h, not as a scaled size, so rectangles that touch in
  // unscaled coordinates still share an edge after rounding.
  const int16_t left = static_cast<int16_t>(Gfx_ScaleX(x)), right = static_cast<int16_t>(Gfx_ScaleX(x + w));
  const int16_t top = static_cast<int16_t>(Gfx_ScaleY(y)), bottom = static_cast<int16_t>(Gfx_ScaleY(y + h));
  quad->xy0 = {left, top};
  quad->xy1 = {right, top};
  quad->xy2 = {left, bottom};
  quad->xy3 = {right, bottom};
  // The depth must be taken before the counter moves, so that it belongs to the entry the quad is
  // linked to.
  quad->depth = DepthAt(ViewTable(), Prim2dDepth);
  Prim_Link(entry, quad);
  Prim2dDepth--;
}

void Prim2d_AddDrawAreaAtDepth(int x, int y, int w, int h) {
  SOTEntry* entry = DepthEntry();
  if (!entry) return;
  auto* area = Prim_Alloc<SPrimDrawArea>();
  if (!area) return;
  memset(area, 0, sizeof(*area));
  // Unlike the quad's corners, this rectangle is not scaled; it is moved down by the buffer's
  // drawing offset. pDoubleBuffer is known to be set, because DepthEntry gives null without it.
  const SRect16 rect = {static_cast<int16_t>(x), static_cast<int16_t>(y + pDoubleBuffer->DrawOffsetY),
                        static_cast<int16_t>(w), static_cast<int16_t>(h)};
  PsxLib_MakeDrawAreaPrim(area, &rect);
  area->depth = DepthAt(ViewTable(), Prim2dDepth);
  Prim_Link(entry, area);
  Prim2dDepth--;
}

void Prim2d_ConvertPalette(const uint8_t* entries, int count, SPrim2dPalette* out) {
  memset(out->colours, 0, sizeof(out->colours));
  out->transparent = -1;
  if (count > 256) count = 256;
  for (int i = 0; i < count; i++) {
    const int blue = entries[4 * i], green = entries[4 * i + 1], red = entries[4 * i + 2];
    // The key is a range round magenta: green exactly 0, red at least 248, blue at least 128. If
    // several entries match, all become 0 and the last one is recorded.
    if (blue >= 128 && green == 0 && red >= 248) {
      out->transparent = i;
      out->colours[i] = 0;
    } else if (red > 7 || green > 7 || blue > 7) {
      // Each channel keeps its top 5 bits: red 255, green 128, blue 8 give 31 + 512 + 1024 = 1567.
      out->colours[i] = static_cast<uint16_t>((red >> 3) + (green >> 3) * 32 + (blue >> 3) * 1024);
    } else {
      // With all channels at 7 or less the 5-bit colour would be 0, the value used for
      // transparent, so opaque black is stored instead. Among the converted entries, 0 thus marks
      // the key alone.
      out->colours[i] = PRIM2D_OPAQUE_BLACK;
    }
  }
}

int Prim2d_BmpToClutImage(const uint8_t* bmp, int32_t size, const char* name, uint8_t** image, int* width,
                          int* height, int* clutId) {
  SBmp b;
  if (!ParseBmp(bmp, size, name, true, &b)) return 0;
  SPrim2dPalette palette;
  Prim2d_ConvertPalette(b.palette, b.colours, &palette);
  uint8_t* indices = IndexImage(b, palette, 1);
  if (!indices) return 0;
  int16_t x = 0, y = 0;
  PsxStub_AllocVram(1, 256, 1, &x, &y, 16, 0, palette.colours);
  const int id = PsxLib_LoadPalette256(palette.colours, x, y);
  // The rectangle is measured in 16-bit units, and each holds two indices: a width of 10 is padded
  // to 12 and gives 6.
  const SRect16 rect = {0, 0, static_cast<int16_t>(((b.width + 3) & ~3) / 2), static_cast<int16_t>(b.height)};
  PsxLib_UploadImage(&rect, indices);
  // The index image passes to the caller only if a pointer for it was given; otherwise it is freed
  // here.
  if (image)
    *image = indices;
  else
    Mem_Free(indices);
  if (width) *width = b.width;
  if (height) *height = b.height;
  if (clutId) *clutId = id;
  return 1;
}

int Prim2d_LoadBmpClut(const char* name, uint8_t** image, int* width, int* height, int* clutId) {
  const int32_t size = FileIO_Open(name);
  if (size <= 0) {
    Log_Printf("\nFile %s not found", name);
    return 0;
  }
  auto* data = static_cast<uint8_t*>(Mem_Alloc(size, 0, 0, nullptr));
  if (!data) {
    Log_Printf("\nNot enough memory to load %s", name);
    return 0;
  }
  FileIO_Load(data);
  FileIO_Sync();
  const int ok = Prim2d_BmpToClutImage(data, size, name, image, width, height, clutId);
  // The file bytes can go whether or not the conversion worked, since the index image is a
  // separate block.
  Mem_Free(data);
  return ok;
}

uint16_t* Prim2d_BmpToImage(const uint8_t* bmp, int32_t size, int* width, int* height) {
  return Image15(bmp, size, 1, width, height);
}

uint16_t* Prim2d_BmpToImageDoubled(const uint8_t* bmp, int32_t size, int* width, int* height) {
  return Image15(bmp, size, 2, width, height);
}

void Prim2d_SetClutStp(int clutId) {
  uint16_t colours[256] = {};
  // Unpacks the colour table word: the low 6 bits count steps of 16 in x, the rest is y. For 322
  // that is x = 32, y = 5.
  const SRect16 rect = {static_cast<int16_t>((clutId & 63) << 4), static_cast<int16_t>(clutId >> 6), 256, 1};
  PsxLib_DownloadImage(&rect, colours);
  for (uint16_t& c : colours)
    if (c) c |= 0x8000;
  PsxLib_UploadImage(&rect, colours);
}

void Prim2d_DrawSprite(const STextureNode* texture, int x, int y, int depth, int) {
  if (!texture) return;
  SPrimTexQuad quad;
  memset(&quad, 0, sizeof(quad));
  quad.hdr.r = quad.hdr.g = quad.hdr.b = 128;
  quad.hdr.code = PRIM_TEX_QUAD;
  const int w = texture->u1 - texture->u0, h = texture->v2 - texture->v0;
  quad.xy0 = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  quad.xy1 = {static_cast<int16_t>(x + w), static_cast<int16_t>(y)};
  quad.xy2 = {static_cast<int16_t>(x), static_cast<int16_t>(y + h)};
  quad.xy3 = {static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)};
  quad.uv0 = {texture->u0, texture->v0};
  quad.uv1 = {texture->u1, texture->v0};
  quad.uv2 = {texture->u0, texture->v2};
  quad.uv3 = {texture->u1, texture->v2};
  quad.clut = texture->paletteId;
  // Colour mode in bits 7-8 of the page word: 2 direct 15-bit, 1 8-bit.
  quad.tpage = static_cast<uint16_t>((texture->texturePage & ~0x0180) | ((depth == 16 ? 2 : 1) << 7));
  PsxLib_DrawPrimitiveStub(&quad);
}
