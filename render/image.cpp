/*
 * Turns BMP pictures into textures and draws them as textured quads in a virtual 512 by 240
 * layout. Reading a picture leaves its texture in PendingImageTexture, and the image being set up
 * takes it from there, so a read has to come directly before the setup it belongs to. Drawing
 * works out the corners, fills a quad from the image's colours and flags and links it into the
 * order table. The last functions work on spooled textures found by checksum.
 */
#include "render/image.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "Pc/texture.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "render/palette.h"

// Holds a single texture between ReadBMPData and LoadTexture, which clears it on taking it over.
D3DTexture* PendingImageTexture = nullptr;

namespace {

// Header fields this module reads itself; the texture table checks the rest of the picture.
constexpr int32_t BMP_MIN_HEADER = 30;

// Builds a signed value from two bytes, low byte first, so the data needs no alignment.
int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The depth sits in bytes 28 and 29, hence the 30 byte minimum. Null or short data gives 0, which
// callers treat as an unsupported depth; once 4 or 8 comes back, the size fields at 18 and 22 are
// in range too.
int BmpDepth(const uint8_t* bmp, int32_t size) {
  return bmp && size >= BMP_MIN_HEADER ? static_cast<uint16_t>(Read16(bmp + 28)) : 0;
}

// Screen scaling of the virtual 512 x 240 layout.
int16_t ScreenX(int x) { return static_cast<int16_t>(x * ScreenWidth >> 9); }
// With a height of 480, y = 120 gives 240. The division rounds toward zero, while the shift in
// ScreenX rounds down, so the two differ for negative coordinates.
int16_t ScreenY(int y) { return static_cast<int16_t>(y * ScreenHeight / 240); }

// Offset of the anchor for an alignment: 0 none, 1 half, anything else the whole extent.
int AlignOffset(int alignment, int extent) {
  if (alignment == 0) return 0;
  if (alignment == 1) return extent / 2;
  return extent;
}

}  // namespace

// ---- BMP reading ----

int ReadBMPData(const uint8_t* bmp, int32_t size, const char* name, int16_t* width, int16_t* height,
                int16_t* paletteId, int* depth) {
  const int bits = BmpDepth(bmp, size);
  // Stored before the check, so the caller learns the depth even when it is refused.
  if (depth) *depth = bits;
  if (bits != 4 && bits != 8) {
    QASSERT(0, "Unrecognized color depth %d", bits);
    return 0;
  }
  D3DTexture* texture = bits == 4 ? AddToTextureTable4(bmp, size, nullptr, 0, name)
                                  : AddToTextureTable3(bmp, size, nullptr, 0, name);
  if (!texture) {
    // The texture table logged why the picture was refused.
    Log_Printf("\nPicture %s not loaded\n", name ? name : "(unnamed)");
    return 0;
  }
  PendingImageTexture = texture;
  if (width) *width = Read16(bmp + 18);
  if (height) *height = Read16(bmp + 22);
  // The palette position in frame memory is (0, 0) on this platform.
  const int px = 0, py = 0;
  // The packing puts x / 16 in the low six bits and y from bit 6 up; with both at 0 the id is 0,
  // the value ReloadPixels also sets.
  if (paletteId) *paletteId = static_cast<int16_t>(((px >> 4) & 63) | (py << 6));
  return 1;
}

int ReadBMPFile(const char* path, int16_t* width, int16_t* height, int16_t* paletteId, int* depth) {
  int32_t size = FileIO_Open(path);
  if (size <= 0) {
    Log_Printf("\nFile %s not found", path);
    return 0;
  }
  QASSERT(size > 16, "screwy BMP file size");
  if (size > FILEIO_MAX_FILE_SIZE) {
    Log_Printf("\nNot enough memory to load %s", path);
    return 0;
  }
  auto* buffer = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  if (!buffer) {
    Log_Printf("\nNot enough memory to load %s", path);
    return 0;
  }
  FileIO_Load(buffer);
  // The load must be synchronised before ReadBMPData looks at the buffer.
  FileIO_Sync();
  int result = ReadBMPData(buffer, size, path, width, height, paletteId, depth);
  Mem_Free(buffer);
  return result;
}

// ---- CImage and CSlicedImage ----

CImage::~CImage() = default;

// The pixels argument is ignored: the texture comes from PendingImageTexture, so a picture must
// have been read beforehand.
CSlicedImage::CSlicedImage(const void* pixels, int w, int h, int sw, int sh, int bits, int palette) {
  (void)pixels;
  SetUp(w, h, sw, sh, bits, palette);
}

// The texture is released and its pointer cleared first; the owned buffer goes last, after Unload
// and Commit have run.
CSlicedImage::~CSlicedImage() {
  if (node.d3dTexture) FreeD3DTexture(node.d3dTexture);
  node.d3dTexture = nullptr;
  if (uploaded) Unload();
  if (committed) Commit();
  if (ownedBuffer) Mem_Free(ownedBuffer);
  ownedBuffer = nullptr;
}

void CSlicedImage::SetUp(int w, int h, int sw, int sh, int bits, int palette) {
  width = static_cast<int16_t>(w);
  height = static_cast<int16_t>(h);
  sliceWidth = static_cast<int16_t>(sw);
  sliceHeight = static_cast<int16_t>(sh);
  paletteId = static_cast<int16_t>(palette);
  QASSERT(bits == 4 || bits == 8 || bits == 16, "Unsupported bpp value");
  // Higher modes mean fewer bits: 4 gives 2, 8 gives 1 and 16 gives 0. GetBitsPerPixel and
  // FillQuad turn this around again.
  depthMode = bits == 4 ? 2 : bits == 8 ? 1 : 0;
  QASSERT(w > 0 && w < 640, "Unlikely width value %d", w);
  QASSERT(h > 0 && h < 480, "Unlikely height value %d", h);
  QASSERT(sw >= 0 && sw < 640, "Unlikely slice_width value %d", sw);
  QASSERT(sh >= 0 && sh < 480, "Unlikely slice_height value %d", sh);
  if (bits == 8) QASSERT((sw & 1) == 0, "8 bit slicedimage must have even width");
  // A slice size of 0 means none was given and becomes 255.
  if (sliceWidth == 0) sliceWidth = 255;
  if (sliceHeight == 0) sliceHeight = 255;
  LoadTexture(nullptr);
}

void CSlicedImage::LoadTexture(const void* pixels) {
  (void)pixels;
  word0 = word1 = 0;
  // Without a pending texture the function leaves before the free below, so an image that already
  // has a picture keeps it.
  if (!PendingImageTexture) {
    Log_Printf("No D3D Texture Loaded!!!\n");
    return;
  }
  if (node.d3dTexture) FreeD3DTexture(node.d3dTexture);
  BindTextureNode(&node, PendingImageTexture);
  // Cleared so that the next image cannot take the same texture, which would then be freed twice.
  PendingImageTexture = nullptr;
}

int CSlicedImage::GetBitsPerPixel(int* mode) const {
  // The mode given out counts the other way from depthMode: 0, 1 and 2 stand for 4, 8 and 16 bits,
  // as 4 << mode shows.
  if (mode) *mode = 2 - depthMode;
  return 4 << (2 - depthMode);
}

// The caller's array must hold the palette's full count of colours; it is left untouched when
// there is no source to copy.
void CSlicedImage::GetPaletteColours(uint16_t* colours) {
  SD3DPalette* palette = GetTexturePalette(node.d3dTexture);
  const uint16_t* source = GetPaletteSourceColours(palette);
  if (!source || !colours) return;
  memcpy(colours, source, sizeof(uint16_t) * palette->count);
}

void CSlicedImage::SetPaletteColours(uint16_t* colours) {
  SD3DPalette* palette = GetTexturePalette(node.d3dTexture);
  if (!palette || !colours) return;
  // The source copy is updated along with the D3D palette, so that GetPaletteColours returns the
  // new colours.
  if (palette->source) memcpy(palette->source, colours, sizeof(uint16_t) * palette->count);
  SetD3DPaletteColours(palette, colours);
}

void CSlicedImage::MakeGreyscale() { MakeTextureGreyscale(node.d3dTexture); }

void CSlicedImage::FillQuad(SPrimTexQuad* quad) const {
  // Texture coordinates are bytes and name the last texel, so a width of 256 gives 255.
  const uint8_t u1 = static_cast<uint8_t>(width - 1), v2 = static_cast<uint8_t>(height - 1);
  quad->uv0 = {0, 0};
  quad->uv1 = {u1, 0};
  quad->uv2 = {0, v2};
  quad->uv3 = {u1, v2};
  quad->hdr.r = red;
  quad->hdr.g = green;
  quad->hdr.b = blue;
  uint8_t code = PRIM_TEX_QUAD;
  if (semiTransparent) code |= PRIM_FLAG_SEMITRANS;
  // An image that is not tinted is marked raw as well as carrying its colour.
  if (!tinted) code |= PRIM_FLAG_RAW;
  quad->hdr.code = code;
  // Bits 7 and 8 hold the colour depth: depthMode 2 gives -512 & 0x1FF = 0, mode 1 gives 128 and
  // mode 0 gives 256. Bits 5 and 6 hold the blend mode, 0 to 3.
  quad->tpage = static_cast<uint16_t>((((-depthMode - 2) * 128) & 0x1FF) | ((semiTransMode * 32) & 0x7F));
  quad->clut = static_cast<uint16_t>(paletteId);
  quad->pad2 = quad->pad3 = 0;
  quad->node.set(&node);
}

void CSlicedImage::Draw(int x, int y, int back) {
  const int ox = AlignOffset(hAlign, width), oy = AlignOffset(vAlign, height);
  // The alignment offset is scaled with the picture, 4096 being full size. A width of 64, centred
  // at x = 100 with scale 2048, runs from 100 - 16 = 84 to 116.
  const int left = x - (ox * scale >> 12), top = y - (oy * scale >> 12);
  // The position is recorded before the early returns, so it is up to date even when no quad is
  // made.
  lastX = left;
  lastY = top;
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  auto* quad = Prim_Alloc<SPrimTexQuad>();
  if (!quad) return;
  const int right = left + (width * scale >> 12), bottom = top + (height * scale >> 12);
  quad->xy0 = {ScreenX(left), ScreenY(top)};
  quad->xy1 = {ScreenX(right), ScreenY(top)};
  quad->xy2 = {ScreenX(left), ScreenY(bottom)};
  quad->xy3 = {ScreenX(right), ScreenY(bottom)};
  FillQuad(quad);
  SOTEntry* entry = &pDoubleBuffer->OT[0];
  quad->depth = PRIM_DEPTH_NONE;
  if (back) {
    if (pDoubleBuffer->CurrentViewOT) {
      // A background picture goes into the last entry of the current view's table. Without such a
      // table it stays in entry 0 with no depth, like a front picture.
      entry = &pDoubleBuffer->CurrentViewOT[DB_VIEW_TABLE_LENGTH - 1];
      if (pCurrentViewport) quad->depth = static_cast<float>(pCurrentViewport->near) / 16380.0f;
    }
  }
  Prim_Link(entry, quad);
}

// ---- CBmpImage and CRotatableImage ----

void CBmpImage::Finish(int ok, int16_t w, int16_t h, int16_t palette, int depth, int upload, int sw, int sh) {
  // Both constructors end here. After a failed read the sizes are still 0, so SetUp, which checks
  // them, is skipped.
  if (!ok) {
    // No picture: the image stays without a texture and says so.
    LoadTexture(nullptr);
    return;
  }
  SetUp(w, h, sw, sh, depth, palette);
  // Upload follows SetUp, which has set the sizes and bound the texture by then.
  if (upload) Upload();
}

CBmpImage::CBmpImage(const char* path, int upload, int sw, int sh) {
  int16_t w = 0, h = 0, palette = 0;
  int depth = 0;
  int ok = ReadBMPFile(path, &w, &h, &palette, &depth);
  Finish(ok, w, h, palette, depth, upload, sw, sh);
}

CBmpImage::CBmpImage(const uint8_t* bmp, int32_t size, int upload, int sw, int sh) {
  int16_t w = 0, h = 0, palette = 0;
  int depth = 0;
  int ok = ReadBMPData(bmp, size, "memory image", &w, &h, &palette, &depth);
  Finish(ok, w, h, palette, depth, upload, sw, sh);
}

void CBmpImage::ReloadPixels(const uint8_t* bmp, int32_t size) {
  D3DTexture* texture = nullptr;
  if (depthMode == 1 || depthMode == 2) {
    const int bits = BmpDepth(bmp, size);
    // The image keeps the depth it was set up with, so a replacement picture must have the same
    // one. Differing dimensions are reported, but width and height stay as they were.
    if (bits != (depthMode == 1 ? 8 : 4)) {
      QASSERT(0, "Unrecognized color depth %d", bits);
    } else {
      texture = depthMode == 1 ? AddToTextureTable3(bmp, size, nullptr, 0, "memory image")
                               : AddToTextureTable4(bmp, size, nullptr, 0, "memory image");
    }
  }
  if (texture) {
    const int w = Read16(bmp + 18), h = Read16(bmp + 22);
    QASSERT(w == width, "data width %d does not match image width %d", w, width);
    QASSERT(h == height, "data height %d does not match image height %d", h, height);
    paletteId = 0;
    PendingImageTexture = texture;
  }
  // When the new picture was refused and nothing is pending, this logs and the old texture stays
  // bound.
  LoadTexture(nullptr);
}

CRotatableImage::CRotatableImage(const char* path, int upload, int sw, int sh) : CBmpImage(path, upload, sw, sh) {}

CRotatableImage::CRotatableImage(const uint8_t* bmp, int32_t size, int upload, int sw, int sh)
    : CBmpImage(bmp, size, upload, sw, sh) {}

void CRotatableImage::DrawRotated(int x, int y, int angle) {
  QASSERT(angle >= 0 && angle <= 4095, "illegal rotation value");
  // Wraps an angle outside the range into one turn of 4096: 4096 becomes 0 and -1 becomes 4095.
  angle &= 0xFFF;
  // The factor applies to vertical distances alone: 4096 leaves them as they are, 2560 shrinks
  // them to 0.625.
  const int k = aspectMode == 0 ? 4096 : 2560;
  const int32_t c = Qvstub_FixedCos(angle), s = Qvstub_FixedSin(angle), S = scale;
  // m00 and m01 are the x and y steps for one pixel along the width, m10 and m11 those along the
  // height. At 1024, a quarter turn, with full scale and aspectMode 0, they are 0, -4096, 4096 and
  // 0, so the width runs up the screen.
  const int32_t m00 = c * S >> 12;
  const int32_t m10 = s * S >> 12;
  const int32_t m01 = (-(s * k) >> 12) * S >> 12;
  const int32_t m11 = ((c * k) >> 12) * S >> 12;
  const int ox = AlignOffset(hAlign, width), oy = AlignOffset(vAlign, height);
  // The anchor offset is turned with the picture before it is taken off, so the anchor stays at x,
  // y and the rotation goes around it.
  const int32_t x0 = x * 4096 - oy * m10 - ox * m00;
  const int32_t y0 = y * 4096 - oy * m11 - ox * m01;
  const int32_t wx = width * m00, wy = width * m01, hx = height * m10, hy = height * m11;
  lastX = x0 >> 12;
  lastY = y0 >> 12;
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  auto* quad = Prim_Alloc<SPrimTexQuad>();
  if (!quad) return;
  // Corners keep their 12 fraction bits until here; adding the edge vectors first avoids piling up
  // rounding errors. The fourth corner is the start plus both edges.
  quad->xy0 = {ScreenX(x0 >> 12), ScreenY(y0 >> 12)};
  quad->xy1 = {ScreenX((x0 + wx) >> 12), ScreenY((y0 + wy) >> 12)};
  quad->xy2 = {ScreenX((x0 + hx) >> 12), ScreenY((y0 + hy) >> 12)};
  quad->xy3 = {ScreenX((x0 + wx + hx) >> 12), ScreenY((y0 + wy + hy) >> 12)};
  FillQuad(quad);
  quad->depth = PRIM_DEPTH_NONE;
  Prim_Link(&pDoubleBuffer->OT[0], quad);
}

// ---- Spooled textures ----

void ReplaceTextureWithBMPData(uint32_t checksum, const uint8_t* bmp, int32_t size, const char* name) {
  QASSERT(bmp != nullptr, "No data buffer");
  if (!bmp) return;
  STextureNode* node = Spool_FindTexture(checksum);
  if (!node) {
    Log_Printf("Could not find texture %x\n", static_cast<unsigned>(checksum));
    return;
  }
  const int bits = BmpDepth(bmp, size);
  // The kinds match depthMode, 1 for 8 bits and 2 for 4. Other depths leave the spooled texture as
  // it is, without a log line.
  const int kind = bits == 8 ? 1 : bits == 4 ? 2 : 0;
  if (!kind) return;
  // The existing texture and its node are passed along, so the picture is replaced under the same
  // checksum entry.
  AddToTextureTable(node->d3dTexture, bmp, size, node, name, kind);
}

void ValidateBMPDimensions(const uint8_t* bmp, int32_t size, int w, int h, const char* name) {
  if (!bmp || size < BMP_MIN_HEADER) {
    QASSERT(0, "No data buffer");
    return;
  }
  const int bits = BmpDepth(bmp, size);
  QASSERT(bits == 8, "Non-8 bit texture in ValidateBMPDimensions %x", bits);
  if (!name) name = "unknown texture";
  const int bw = Read16(bmp + 18), bh = Read16(bmp + 22);
  // The expected width counts pairs of 8-bit pixels: w = 32 calls for a picture 64 wide.
  // Mismatches are reported and nothing is changed.
  QASSERT(bw == 2 * w, "Bad W in %s (%d instead of %d)", name, bw, 2 * w);
  QASSERT(bh == h, "Bad H in %s (%d instead of %d)", name, bh, h);
}

void TintTexturePalette(uint32_t checksum, int red, int green, int blue) {
  (void)red;
  (void)green;
  (void)blue;
  // The lookup serves to report an unknown checksum; the colours are not used.
  if (!Spool_FindTexture(checksum)) Log_Printf("Could not find texture %x\n", static_cast<unsigned>(checksum));
  // The fill of the palette's frame-memory row has no effect on this platform.
}
