// What the primitive renderer sends to the Direct3D device: render states, textures, viewport
// and pre-transformed vertices. The renderer's cache decides when; these calls only send.
#pragma once
#include <cstdint>

struct STextureNode;

struct SD3dpolyVertex {  // format 0x44: XYZRHW | DIFFUSE
  float x, y, z, rhw;
  uint32_t colour;
};
struct SD3dpolyTexVertex {  // format 0x144: XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(SD3dpolyVertex) == 20 && sizeof(SD3dpolyTexVertex) == 28);

constexpr uint32_t D3DPOLY_FVF_FLAT = 0x44;
constexpr uint32_t D3DPOLY_FVF_TEX = 0x144;

// Primitive types, with the device's values.
enum {
  D3DPOLY_LINELIST = 2,
  D3DPOLY_LINESTRIP = 3,
  D3DPOLY_TRIANGLELIST = 4,
  D3DPOLY_TRIANGLEFAN = 6,
};

// A texture as the renderer needs it: the surface to bind, its size and its flags (0x10: no
// transparent texels).
struct SD3dpolyTexture {
  void* surface;  // bound on stage 0
  void* record;   // the texture record, for the software rasteriser
  int width, height;
  uint32_t flags;
};

// The current texture of a texture node; false when there is no node,
// no texture on it or no surface.
bool D3dpoly_ResolveTexture(const STextureNode* node, SD3dpolyTexture* out);

// Frame-start states: no culling, clipping, no colour key, blending on, depth test
// greater-or-equal; stage 0 arguments texture and diffuse, wrap addressing, linear filters.
void D3dpolyDevice_BeginFrameStates();
// Blend types: 0 ONE/ZERO, 1 SRCALPHA/INVSRCALPHA, 2 SRCALPHA/ONE, 4 ZERO/INVSRCCOLOR.
void D3dpolyDevice_SetBlend(int type);
void D3dpolyDevice_SetDepthEnable(bool on);
void D3dpolyDevice_SetDepthWrite(bool on);
void D3dpolyDevice_SetColourKey(bool on);
void D3dpolyDevice_SetAlphaOp(int op);   // D3DPOLY_OP_
void D3dpolyDevice_SetColourOp(int op);  // D3DPOLY_OP_
void D3dpolyDevice_SetShadeMode(int mode);
void D3dpolyDevice_SetAddressMode(int mode);
void D3dpolyDevice_SetTexture(void* surface);
void D3dpolyDevice_DrawPrimitive(int type, uint32_t fvf, const void* vertices, int count);
void D3dpolyDevice_SetViewport(int x, int y, int width, int height);
