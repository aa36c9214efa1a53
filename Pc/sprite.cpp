#include "Pc/sprite.h"

#include <cstring>
#include <new>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/texture.h"
#include "core/memory.h"
#include "core/texnode.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/ordertable.h"

namespace {

// 1/16380: the depth of view index 4095.
constexpr float kBackDepthScale = 0.000061050065f;
constexpr float kInv512 = 1.0f / 512.0f;
constexpr float kInv240 = 0.004166667f;

// Tiles the split will make of a surface of this size under the device limits.
int TilesFor(int width, int height) {
  if (MaxTextureWidth <= 0 || MaxTextureHeight <= 0 || width <= 0 || height <= 0) return 0;
  if (width <= MaxTextureWidth && height <= MaxTextureHeight) return 1;
  const int across = (width + MaxTextureWidth - 1) / MaxTextureWidth;
  const int down = (height + MaxTextureHeight - 1) / MaxTextureHeight;
  return across * down;
}

}  // namespace

D3DSprite::D3DSprite(uint8_t* bmp, int32_t size, const char* name, int nearFlag) {
  depth = nearFlag ? SPRITE_DEPTH_NEAR : SPRITE_DEPTH_FAR;
  if (!name) name = "";
  // The record is filled from the picture; the split takes it out of the texture table.
  texture = bmp ? AddToTextureTable3(bmp, size, nullptr, 1, name) : nullptr;
  if (bmp) Mem_Free(bmp);
  if (!texture) {
    Log_Printf("Sprite %s: the picture could not be made into a texture\n", name);
    return;
  }
  const int most = TilesFor(texture->surfaceWidth, texture->surfaceHeight);
  if (most <= 0) {
    Log_Printf("Sprite %s: no tiles fit the device's texture limits\n", name);
    FreeD3DTexture(texture);
    texture = nullptr;
    return;
  }
  tiles = new D3DTexture*[most]();
  rectangles = new RECT[most]();
  const int made = SplitTextureIntoTiles(texture, tiles, rectangles, most);
  texture = nullptr;
  tileCount = made < most ? made : most;
  if (tileCount <= 0) {
    tileCount = 0;
    return;
  }
  // Nodes are referred to from primitives by pool offsets, so they live in the pool.
  const int32_t bytes = static_cast<int32_t>(sizeof(STextureNode)) * tileCount;
  nodeBlock = Mem_Alloc(bytes + 8, 0, 0, nullptr);
  if (!nodeBlock) {
    Log_Printf("Sprite %s: no room for its texture nodes\n", name);
    return;
  }
  const uintptr_t start = (reinterpret_cast<uintptr_t>(nodeBlock) + 7) & ~uintptr_t{7};
  nodes = reinterpret_cast<STextureNode*>(start);
  memset(static_cast<void*>(nodes), 0, static_cast<size_t>(bytes));
  for (int i = 0; i < tileCount; i++) {
    new (&nodes[i]) STextureNode();
    if (tiles[i]) BindTextureNode(&nodes[i], tiles[i]);
  }
}

D3DSprite::~D3DSprite() {
  if (nodeBlock) Mem_Free(nodeBlock);
  nodeBlock = nullptr;
  nodes = nullptr;
  delete[] rectangles;
  rectangles = nullptr;
  if (tiles) {
    for (int i = 0; i < tileCount; i++) {
      if (!tiles[i]) continue;
      // The node goes with the sprite; the tile must not point back at it.
      tiles[i]->owner = nullptr;
      FreeTextureTile(tiles[i]);
    }
  }
  delete[] tiles;
  tiles = nullptr;
  tileCount = 0;
}

void D3DSprite::Draw(SOTEntry* table, float x, float y) {
  if (!table || !nodes) return;
  const bool mainTable = pDoubleBuffer && table == pDoubleBuffer->OT;
  const float key = mainTable ? PRIM_DEPTH_NONE
                              : (pCurrentViewport ? pCurrentViewport->near * kBackDepthScale : 0.0f);
  for (int i = 0; i < tileCount; i++) {
    if (!tiles[i]) continue;
    auto* poly = Prim_Alloc<SPrimPcPoly>();
    if (!poly) return;  // the area is full: this tile and the rest are dropped
    memset(poly, 0, sizeof(*poly));
    poly->hdr.r = poly->hdr.g = poly->hdr.b = 255;
    poly->hdr.code = PRIM_PC_POLY;
    poly->flags = 0;
    poly->node.set(&nodes[i]);
    poly->count = 4;
    const RECT& r = rectangles[i];
    const float left = x + static_cast<float>(r.left), right = x + static_cast<float>(r.right);
    const float top = y + static_cast<float>(r.top), bottom = y + static_cast<float>(r.bottom);
    SPcPolyVertex* v = poly->Textured();
    const float corners[4][4] = {
        {left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    // A replacement picture split into tiles is drawn at its own pixel size.
    const bool ownSize = tileCount >= 2 && (tiles[i]->flags & (D3DTEX_NEWBMP_INDEXED | D3DTEX_REPLACED_24));
    for (int c = 0; c < 4; c++) {
      v[c].x = corners[c][0];
      v[c].y = corners[c][1];
      v[c].z = depth;
      v[c].rhw = 1.0f;
      v[c].colour = 0xFFFFFFFFu;
      v[c].u = corners[c][2];
      v[c].v = corners[c][3];
      if (!ownSize) {
        v[c].x = v[c].x * static_cast<float>(ScreenWidth) * kInv512;
        v[c].y = v[c].y * static_cast<float>(ScreenHeight) * kInv240;
      }
    }
    poly->depth = key;
    Prim_Link(&table[DB_VIEW_TABLE_LENGTH - 1], poly);
  }
}
