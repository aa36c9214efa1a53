// Screen sprites: a whole-screen picture (menu backgrounds, loading and closing screens)
// turned into a texture, split into tiles no larger than the device allows, and drawn behind
// everything else as one PC polygon per tile at the back entry of an ordering table.
#pragma once
#include <cstdint>

#include "platform/win32/win32.h"

struct D3DTexture;
struct STextureNode;
struct SOTEntry;

// Depth of every vertex: near sprites and the others.
constexpr float SPRITE_DEPTH_NEAR = 0.01f;
constexpr float SPRITE_DEPTH_FAR = 0.02f;

class D3DSprite {
 public:
  // Takes over the BMP (a pool block of size bytes) and frees it.
  D3DSprite(uint8_t* bmp, int32_t size, const char* name, int nearFlag);
  ~D3DSprite();
  D3DSprite(const D3DSprite&) = delete;
  D3DSprite& operator=(const D3DSprite&) = delete;

  // One PC polygon per tile at entry 4095 of the table, the picture's top left at (x, y) of
  // the 512 x 240 layout.
  void Draw(SOTEntry* table, float x, float y);

  D3DTexture* texture = nullptr;    // the picture's texture while it is built
  D3DTexture** tiles = nullptr;     // one texture per tile, owned by the sprite
  RECT* rectangles = nullptr;       // left, top, right, bottom of each tile in picture pixels
  int32_t tileCount = 0;
  STextureNode* nodes = nullptr;    // one pool node per tile, bound to its tile
  float depth = SPRITE_DEPTH_FAR;

 private:
  void* nodeBlock = nullptr;  // the pool block the nodes sit in, on an 8-byte boundary
};
