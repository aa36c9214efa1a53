// Screen images: 2D pictures drawn as one textured quad into the ordering tables, laid out in
// the virtual 512 x 240 screen. CImage holds the drawing attributes, CSlicedImage a picture held
// as one texture of the texture table, CBmpImage one read from a BMP file (or a BMP image in
// memory) and CRotatableImage one drawn rotated. Also the BMP reader they use and the routines
// that replace or check spooled textures by checksum.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "core/texnode.h"

struct D3DTexture;
struct SPrimTexQuad;

// The texture the last BMP read made; the next LoadTexture takes it over and clears it.
extern D3DTexture* PendingImageTexture;

// Reads a 4- or 8-bit BMP file into a new texture left in PendingImageTexture. 1 on success;
// 0 when the file is missing, memory is short or the picture is refused as damaged.
int ReadBMPFile(const char* path, int16_t* width, int16_t* height, int16_t* paletteId, int* depth);
// The same on a BMP image of size bytes already in memory (the buffer stays the caller's).
int ReadBMPData(const uint8_t* bmp, int32_t size, const char* name, int16_t* width, int16_t* height,
                int16_t* paletteId, int* depth);

class CImage : public CBase {
 public:
  CImage() = default;
  ~CImage() override;
  // Slot 1: an operation of two arguments with no behaviour.
  virtual void Unused(int, int) {}

  bool semiTransparent = false;
  bool tinted = false;  // 0: texture drawn raw; 1: modulated by the colour
  int32_t semiTransMode = 0;
  uint8_t red = 128, green = 128, blue = 128;
  uint8_t hAlign = 0;  // 0 left edge at x, 1 centred, 2 right edge at x
  uint8_t vAlign = 0;  // 0 top at y, 1 centred, 2 bottom at y
  int32_t scale = 4096;
};

class CSlicedImage : public CImage {
 public:
  // Built empty (for the derived classes, which set themselves up after reading a picture).
  CSlicedImage() = default;
  // Built from the pending texture: the font's glyphs. The pixels are not read.
  CSlicedImage(const void* pixels, int width, int height, int sliceWidth, int sliceHeight, int bitsPerPixel,
               int paletteId);
  ~CSlicedImage() override;

  // Frees the texture the node holds and binds the pending one.
  virtual void LoadTexture(const void* pixels);
  // One textured quad at (x, y) of the virtual screen; back != 0 puts it behind the current view.
  virtual void Draw(int x, int y, int back);

  int GetWidth() const { return width * scale >> 12; }
  int GetHeight() const { return height * scale >> 12; }
  // 16, 8 or 4; the texture-page colour mode (2 - depth mode) goes to mode when given.
  int GetBitsPerPixel(int* mode = nullptr) const;
  int GetPaletteId() const { return paletteId; }
  // Source colours of the texture's palette (16 or 256 of them); setting them converts every
  // texture using that palette again.
  void GetPaletteColours(uint16_t* colours);
  void SetPaletteColours(uint16_t* colours);
  void MakeGreyscale();
  // Hooks with no behaviour on this platform.
  void Commit() {}
  void Upload() {}
  void Unload() {}

  D3DTexture* Texture() const { return node.d3dTexture; }

  STextureNode node = {};
  void* ownedBuffer = nullptr;  // freed with Mem_Free by the destructor
  int16_t width = 0, height = 0;
  int32_t lastX = 0, lastY = 0;  // top-left corner of the last drawn quad
  int16_t hoverSound = 0;
  int16_t sliceWidth = 0, sliceHeight = 0;
  int16_t word0 = 0, word1 = 0;
  bool committed = false, uploaded = false;
  int32_t depthMode = 0;  // 0 16-bit, 1 8-bit, 2 4-bit pixels
  int16_t paletteId = 0;

 protected:
  // Stores the sizes and palette, checks them and takes the pending texture.
  void SetUp(int width, int height, int sliceWidth, int sliceHeight, int bitsPerPixel, int paletteId);
  // Fills the quad's texture coordinates, colour, codes and words.
  void FillQuad(SPrimTexQuad* quad) const;
};

class CBmpImage : public CSlicedImage {
 public:
  CBmpImage(const char* path, int upload, int sliceWidth, int sliceHeight);
  // From a BMP of size bytes already in memory; the buffer stays the caller's.
  CBmpImage(const uint8_t* bmp, int32_t size, int upload, int sliceWidth, int sliceHeight);

  // Slot 2 of this class: a new texture of the same size and depth from a BMP in memory.
  virtual void ReloadPixels(const uint8_t* bmp, int32_t size);

 protected:
  CBmpImage() = default;
  void Finish(int ok, int16_t w, int16_t h, int16_t palette, int depth, int upload, int sliceWidth,
              int sliceHeight);
};

class CRotatableImage : public CBmpImage {
 public:
  CRotatableImage(const char* path, int upload, int sliceWidth, int sliceHeight);
  CRotatableImage(const uint8_t* bmp, int32_t size, int upload, int sliceWidth, int sliceHeight);

  // Drawn rotated by angle (0..4095), always at the front of the main table.
  void DrawRotated(int x, int y, int angle);
  // Slot 3 of this class takes an angle in place of the back flag.
  void Draw(int x, int y, int angle) override { DrawRotated(x, y, angle); }

  uint8_t aspectMode = 1;  // 1: the vertical extent is scaled by 2560/4096
};

// Replaces a spooled texture's pixels by a BMP in memory of size bytes.
void ReplaceTextureWithBMPData(uint32_t checksum, const uint8_t* bmp, int32_t size, const char* name);
// Checks an 8-bit texture's picture is 2w x h; assertions only.
void ValidateBMPDimensions(const uint8_t* bmp, int32_t size, int w, int h, const char* name);
// The frame-memory tint of a texture's palette: no effect on this platform beyond the lookup.
void TintTexturePalette(uint32_t checksum, int red, int green, int blue);
