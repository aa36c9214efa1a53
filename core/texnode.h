// The texture node: one per texture checksum, shared by every loaded model file that names
// the texture, and the link from a primitive to the texture that draws it. Nodes are blocks of
// the memory pool (primitives hold them as pool offsets); the fields are in the game's order.
#pragma once
#include <cstdint>

struct D3DTexture;
struct SPalNode;

struct STextureNode {
  uint8_t u0, v0;         // corner 0: 0, 0
  uint16_t paletteId;     // from the palette node
  uint8_t u1, v1;         // corner 1: width - 1, 0
  uint16_t texturePage;   // 0x80 for 256 colours, 0 for 16
  uint8_t u2, v2;         // corner 2: 0, height - 1
  uint8_t u3, v3;         // corner 3: width - 1, height - 1
  uint32_t textureWindow; // texture-window command of a width x height tile
  uint16_t usage;         // region bindings; 0xFFFF never changes
  uint8_t registered;     // 1 once a texture record was bound to the node
  uint8_t tiled;          // the texture repeats across a face
  D3DTexture* d3dTexture; // written only by BindTextureNode
  uint32_t checksum;
  SPalNode* palette;      // the palette node whose usage this node holds
  int16_t frameX, frameY; // console video-memory position (none on PC)
  STextureNode* next;     // hash-bucket links
  STextureNode* previous;
};
