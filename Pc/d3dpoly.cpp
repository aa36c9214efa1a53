/*
 * Walks linked lists of drawing records and turns each into a polygon or line for Direct3D or the
 * software rasteriser. The code byte of a record picks a handler from a table; for console records
 * the blend, depth and alpha are set up first, while PC polygons set up their own. Render states
 * pass through a cache that drops repeated settings, so device states must be changed through it
 * or the two fall out of step. D3dpoly_Init must run before any walk, and each frame's drawing
 * lies between D3dpoly_BeginFrame and D3dpoly_EndFrame.
 */
#include "Pc/d3dpoly.h"

#include "Pc/d3dfunc.h"
#include "Pc/d3dpolydevice.h"
#include "Pc/display.h"
#include "Pc/log.h"
#include "render/services.h"

// Indexed by the code with its two low flag bits cleared, so only every fourth slot is ever
// called.
D3dpolyHandler D3dpolyHandlers[256];
SD3dpolyCache D3dpolyCache;
// Carries over from record to record: a draw-mode record or a semi-transparent textured one sets
// it, and later untextured semi-transparent records use it.
int D3dpolySemiTransMode;
// This and D3dpolyAlpha are set by DrawConsoleRecord just before it calls a handler, and
// ConsoleColour reads them for each vertex.
int D3dpolyRawTexture;
uint32_t D3dpolyAlpha;

namespace {

// Scratch vertices: formats 0x44 (XYZRHW | DIFFUSE) and 0x144 (the same plus TEX1).
SD3dpolyVertex FlatVerts[4];
SD3dpolyTexVertex TexVerts[4];

// Already in the top byte of an ARGB colour, which the gamma tables leave zero, so they can simply
// be ORed in.
constexpr uint32_t ALPHA_OPAQUE = 0xFF000000u;
constexpr uint32_t ALPHA_HALF = 0x80000000u;
constexpr uint32_t ALPHA_QUARTER = 0x40000000u;

// Software mode (SoftwareRenderer, read at every call) keeps the cache but sends nothing.
bool Hardware() { return !SoftwareRenderer; }

// ---- render-state cache: each state goes to the device only when it changes ----

void SetBlendType(int32_t type) {
  if (D3dpolyCache.blendType == type) return;
  D3dpolyCache.blendType = type;
  if (Hardware()) D3dpolyDevice_SetBlend(type);
}

void SetDepthState(int32_t state) {
  int32_t old = D3dpolyCache.depthState;
  if (old == state) return;
  D3dpolyCache.depthState = state;
  if (!Hardware()) return;
  // With the test off the write setting has no effect, so it is not sent; it is sent again on the
  // way back.
  if (state == D3DPOLY_DEPTH_OFF) {
    D3dpolyDevice_SetDepthEnable(false);
    return;
  }
  // Going from off to test-only sends enable and then write off; going from test-only to
  // test-and-write sends the write setting alone.
  if (old == D3DPOLY_UNSET || old == D3DPOLY_DEPTH_OFF) D3dpolyDevice_SetDepthEnable(true);
  D3dpolyDevice_SetDepthWrite(state == D3DPOLY_DEPTH_TEST_WRITE);
}

void SetColourKey(int32_t on) {
  if (D3dpolyCache.colourKey == on) return;
  D3dpolyCache.colourKey = on;
  if (Hardware()) D3dpolyDevice_SetColourKey(on != 0);
}

void SetAlphaOp(int32_t op) {
  if (D3dpolyCache.alphaOp == op) return;
  D3dpolyCache.alphaOp = op;
  if (Hardware()) D3dpolyDevice_SetAlphaOp(op);
}

void SetShadeMode(int32_t mode) {
  if (D3dpolyCache.shadeMode == mode) return;
  D3dpolyCache.shadeMode = mode;
  if (Hardware()) D3dpolyDevice_SetShadeMode(mode);
}

void SetColourOp(int32_t op) {
  if (D3dpolyCache.colourOp == op) return;
  D3dpolyCache.colourOp = op;
  if (Hardware()) D3dpolyDevice_SetColourOp(op);
}

void SetDrawMode(int32_t mode) {
  if (D3dpolyCache.drawMode == mode) return;
  D3dpolyCache.drawMode = mode;
  // Gouraud serves flat polygons too, as their vertices all carry the same colour. Shade mode and
  // colour operation follow from the draw mode, so code that sets them directly must leave the
  // draw mode unset, as D3dpoly_BeginFrame does, or the early return above would keep the wrong
  // values.
  SetShadeMode(D3DPOLY_SHADE_GOURAUD);
  SetColourOp(mode == D3DPOLY_TEXTURED ? D3DPOLY_OP_MODULATE : D3DPOLY_OP_SELECTARG2);
}

void SetAddressMode(int32_t mode) {
  if (D3dpolyCache.addressMode == mode) return;
  D3dpolyCache.addressMode = mode;
  if (Hardware()) D3dpolyDevice_SetAddressMode(mode);
}

void BindTexture(const SD3dpolyTexture& texture) {
  // Textures are told apart by surface pointer alone. ResetCache and D3dpoly_Shutdown forget the
  // pointer, so the next textured draw binds afresh.
  if (D3dpolyCache.lastTexture == texture.surface) return;
  if (Hardware()) {
    D3dpolyDevice_SetTexture(nullptr);
    D3dpolyDevice_SetTexture(texture.surface);
  }
  D3dpolyCache.lastTexture = texture.surface;
}

void ResetCache() {
  // Unset equals no real state, so the next call of each setter reaches the device even if the
  // value is the one it had before.
  D3dpolyCache.blendType = D3DPOLY_UNSET;
  D3dpolyCache.depthState = D3DPOLY_UNSET;
  D3dpolyCache.colourKey = D3DPOLY_UNSET;
  D3dpolyCache.alphaOp = D3DPOLY_UNSET;
  D3dpolyCache.drawMode = D3DPOLY_UNSET;
  D3dpolyCache.shadeMode = D3DPOLY_UNSET;
  D3dpolyCache.colourOp = D3DPOLY_UNSET;
  D3dpolyCache.addressMode = D3DPOLY_UNSET;
  D3dpolyCache.lastTexture = nullptr;
}

// ---- vertices ----

uint32_t Gamma(uint8_t r, uint8_t g, uint8_t b) {
  // Each table holds its channel already shifted into place, so ORing the three gives a packed
  // colour with a zero top byte.
  return D3dpolyGammaR[r] | D3dpolyGammaG[g] | D3dpolyGammaB[b];
}

uint32_t GammaKeepAlpha(uint32_t colour) {
  return (colour & 0xFF000000u) | Gamma((colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
}

// The depth step: a depth that is not >= 0 switches the test off and draws at z 1.0.
float DepthZ(float depth) {
  // Written as a negation so that a NaN depth is caught as well. Since this changes the depth
  // state, callers make their own depth setting first and this one wins.
  if (!(depth >= 0.0f)) {
    SetDepthState(D3DPOLY_DEPTH_OFF);
    return 1.0f;
  }
  return depth;
}

// Vertex colour of a console vertex: gamma plus the walk's alpha, white for raw textures.
uint32_t ConsoleColour(uint8_t r, uint8_t g, uint8_t b) {
  // White makes the modulate operation hand the texture through unchanged, as gamma maps 255 to
  // 255.
  if (D3dpolyRawTexture) return Gamma(255, 255, 255) | D3dpolyAlpha;
  return Gamma(r, g, b) | D3dpolyAlpha;
}

// Triangles, quadrilaterals and tiles wider than 1024 or taller than 512 pixels are not drawn.
bool Oversized(const SPrimXY* const* xy, int count) {
  // Both limits are inclusive: a span of exactly 1024 by 512 is still drawn. At least one vertex
  // is needed.
  int minX = xy[0]->x, maxX = xy[0]->x, minY = xy[0]->y, maxY = xy[0]->y;
  for (int i = 1; i < count; i++) {
    if (xy[i]->x < minX) minX = xy[i]->x;
    if (xy[i]->x > maxX) maxX = xy[i]->x;
    if (xy[i]->y < minY) minY = xy[i]->y;
    if (xy[i]->y > maxY) maxY = xy[i]->y;
  }
  return maxX - minX > 1024 || maxY - minY > 512;
}

// Untextured console kinds. The software rasteriser takes triangles and quadrilaterals as
// polygons, a line list as one segment and a line strip as its closed outline.
void DrawFlat(int type, const SPrimXY* const* xy, const uint32_t* colours, int count, float depth,
              bool shaded) {
  bool line = type == D3DPOLY_LINELIST || type == D3DPOLY_LINESTRIP;
  // Lines are exempt from the size limit.
  if (!line && Oversized(xy, count)) return;
  float z = DepthZ(depth);
  for (int i = 0; i < count; i++) {
    // The positions are already screen pixels, so the reciprocal w is 1.0 and no perspective
    // applies.
    FlatVerts[i] = {static_cast<float>(xy[i]->x), static_cast<float>(xy[i]->y), z, 1.0f, colours[i]};
  }
  SetDrawMode(D3DPOLY_UNTEXTURED);
  if (Hardware()) {
    D3dpolyDevice_DrawPrimitive(type, D3DPOLY_FVF_FLAT, FlatVerts, count);
  } else if (type == D3DPOLY_LINELIST) {
    SoftRast_DrawLine(&FlatVerts[0], &FlatVerts[1], depth, shaded ? 1 : 0);
  } else if (type == D3DPOLY_LINESTRIP) {
    // The modulo joins the last point to the first: three points give the segments 0-1, 1-2 and
    // 2-0.
    for (int i = 0; i < count; i++) SoftRast_DrawLine(&FlatVerts[i], &FlatVerts[(i + 1) % count], depth, 0);
  } else if (shaded) {
    SoftRast_DrawGouraudPoly(FlatVerts, count, depth, 1);
  } else {
    SoftRast_DrawFlatPoly(FlatVerts, count, depth, 0);
  }
}

// Textured console kinds: node link, texture page's record, uv per vertex.
void DrawTextured(int type, const PoolOffset<STextureNode>& node, const SPrimXY* const* xy, const SPrimUV* const* uv,
                  const uint32_t* colours, int count, float depth, bool shaded) {
  SD3dpolyTexture texture;
  // A record whose texture cannot be resolved is skipped before any state changes.
  if (!D3dpoly_ResolveTexture(node.get(), &texture)) return;
  if (Oversized(xy, count)) return;
  // A texture without flag 0x10 is tested against the depth but does not write it. This overrides
  // the state chosen in DrawConsoleRecord, and a negative depth overrides this in turn.
  if (!(texture.flags & 0x10)) SetDepthState(D3DPOLY_DEPTH_TEST);
  float z = DepthZ(depth);
  // Texel coordinates are divided by size - 1 so that the last texel lands on 1.0: u = 255 in a
  // texture 256 wide gives 1.0. A width of 1 divides by 1 instead of 0.
  float su = texture.width < 2 ? 1.0f / static_cast<float>(texture.width) : 1.0f / static_cast<float>(texture.width - 1);
  float sv = texture.height < 2 ? 1.0f / static_cast<float>(texture.height) : 1.0f / static_cast<float>(texture.height - 1);
  for (int i = 0; i < count; i++) {
    TexVerts[i] = {static_cast<float>(xy[i]->x), static_cast<float>(xy[i]->y), z, 1.0f, colours[i],
                   static_cast<float>(uv[i]->u) * su, static_cast<float>(uv[i]->v) * sv};
  }
  SetDrawMode(D3DPOLY_TEXTURED);
  // Console textures clamp; the mode is sent on every one of them, whatever the cache holds.
  D3dpolyCache.addressMode = D3DPOLY_CLAMP;
  if (Hardware()) D3dpolyDevice_SetAddressMode(D3DPOLY_CLAMP);
  BindTexture(texture);
  if (Hardware()) {
    D3dpolyDevice_DrawPrimitive(type, D3DPOLY_FVF_TEX, TexVerts, count);
  } else if (shaded) {
    SoftRast_DrawGouraudTexturedPoly(TexVerts, count, depth, 3, texture.record);
  } else {
    SoftRast_DrawTexturedPoly(TexVerts, count, depth, 2, texture.record);
  }
}

// ---- console handlers ----

void DrawNothing(SPrimHeader*) {}

void DrawFlatTri(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimFlatTri*>(h);
  const SPrimXY* xy[3] = {&p->xy0, &p->xy1, &p->xy2};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[3] = {c, c, c};
  DrawFlat(D3DPOLY_TRIANGLELIST, xy, colours, 3, p->depth, false);
}

void DrawFlatQuad(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimFlatQuad*>(h);
  // Console quads list their corners in a Z pattern, while a fan needs them in order around the
  // edge, hence 0, 1, 3, 2. The original order would make the two triangles overlap and leave part
  // of the quad empty.
  const SPrimXY* xy[4] = {&p->xy0, &p->xy1, &p->xy3, &p->xy2};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[4] = {c, c, c, c};
  DrawFlat(D3DPOLY_TRIANGLEFAN, xy, colours, 4, p->depth, false);
}

void DrawGouraudTri(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimGouraudTri*>(h);
  const SPrimXY* xy[3] = {&p->xy0, &p->xy1, &p->xy2};
  uint32_t colours[3] = {ConsoleColour(h->r, h->g, h->b), ConsoleColour(p->rgb1.r, p->rgb1.g, p->rgb1.b),
                         ConsoleColour(p->rgb2.r, p->rgb2.g, p->rgb2.b)};
  DrawFlat(D3DPOLY_TRIANGLELIST, xy, colours, 3, p->depth, true);
}

void DrawGouraudQuad(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimGouraudQuad*>(h);
  const SPrimXY* xy[4] = {&p->xy0, &p->xy1, &p->xy3, &p->xy2};
  // Colours are reordered like the corners, so that each stays with its own vertex.
  uint32_t colours[4] = {ConsoleColour(h->r, h->g, h->b), ConsoleColour(p->rgb1.r, p->rgb1.g, p->rgb1.b),
                         ConsoleColour(p->rgb3.r, p->rgb3.g, p->rgb3.b),
                         ConsoleColour(p->rgb2.r, p->rgb2.g, p->rgb2.b)};
  DrawFlat(D3DPOLY_TRIANGLEFAN, xy, colours, 4, p->depth, true);
}

void DrawTexTri(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimTexTri*>(h);
  const SPrimXY* xy[3] = {&p->xy0, &p->xy1, &p->xy2};
  const SPrimUV* uv[3] = {&p->uv0, &p->uv1, &p->uv2};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[3] = {c, c, c};
  DrawTextured(D3DPOLY_TRIANGLELIST, p->node, xy, uv, colours, 3, p->depth, false);
}

void DrawTexQuad(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimTexQuad*>(h);
  const SPrimXY* xy[4] = {&p->xy0, &p->xy1, &p->xy3, &p->xy2};
  // Texture coordinates follow the same 0, 1, 3, 2 order as the corners.
  const SPrimUV* uv[4] = {&p->uv0, &p->uv1, &p->uv3, &p->uv2};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[4] = {c, c, c, c};
  DrawTextured(D3DPOLY_TRIANGLEFAN, p->node, xy, uv, colours, 4, p->depth, false);
}

void DrawGouraudTexTri(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimGouraudTexTri*>(h);
  const SPrimXY* xy[3] = {&p->xy0, &p->xy1, &p->xy2};
  const SPrimUV* uv[3] = {&p->uv0, &p->uv1, &p->uv2};
  uint32_t colours[3] = {ConsoleColour(h->r, h->g, h->b), ConsoleColour(p->rgb1.r, p->rgb1.g, p->rgb1.b),
                         ConsoleColour(p->rgb2.r, p->rgb2.g, p->rgb2.b)};
  DrawTextured(D3DPOLY_TRIANGLELIST, p->node, xy, uv, colours, 3, p->depth, true);
}

void DrawGouraudTexQuad(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimGouraudTexQuad*>(h);
  const SPrimXY* xy[4] = {&p->xy0, &p->xy1, &p->xy3, &p->xy2};
  const SPrimUV* uv[4] = {&p->uv0, &p->uv1, &p->uv3, &p->uv2};
  uint32_t colours[4] = {ConsoleColour(h->r, h->g, h->b), ConsoleColour(p->rgb1.r, p->rgb1.g, p->rgb1.b),
                         ConsoleColour(p->rgb3.r, p->rgb3.g, p->rgb3.b),
                         ConsoleColour(p->rgb2.r, p->rgb2.g, p->rgb2.b)};
  DrawTextured(D3DPOLY_TRIANGLEFAN, p->node, xy, uv, colours, 4, p->depth, true);
}

void DrawLine(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimLine*>(h);
  const SPrimXY* xy[2] = {&p->xy0, &p->xy1};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[2] = {c, c};
  DrawFlat(D3DPOLY_LINELIST, xy, colours, 2, p->depth, false);
}

void DrawGouraudLine(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimGouraudLine*>(h);
  const SPrimXY* xy[2] = {&p->xy0, &p->xy1};
  uint32_t colours[2] = {ConsoleColour(h->r, h->g, h->b), ConsoleColour(p->rgb1.r, p->rgb1.g, p->rgb1.b)};
  DrawFlat(D3DPOLY_LINELIST, xy, colours, 2, p->depth, true);
}

void DrawPolyLine3(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimPolyLine3*>(h);
  const SPrimXY* xy[3] = {&p->xy0, &p->xy1, &p->xy2};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[3] = {c, c, c};
  DrawFlat(D3DPOLY_LINESTRIP, xy, colours, 3, p->depth, false);
}

void DrawPolyLine4(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimPolyLine4*>(h);
  // The swapped order makes the line run around the outline instead of crossing it.
  const SPrimXY* xy[4] = {&p->xy0, &p->xy1, &p->xy3, &p->xy2};
  uint32_t c = ConsoleColour(h->r, h->g, h->b);
  uint32_t colours[4] = {c, c, c, c};
  DrawFlat(D3DPOLY_LINESTRIP, xy, colours, 4, p->depth, false);
}

void DrawTileSized(SPrimTile* p, int w, int h) {
  // The corners are built in order around the edge, so no swap is needed. Sums wrap at 16 bits: x
  // = 32760 with w = 16 gives -32760, and the huge span that results makes Oversized reject the
  // tile.
  SPrimXY corners[4] = {{p->xy.x, p->xy.y},
                        {static_cast<int16_t>(p->xy.x + w), p->xy.y},
                        {static_cast<int16_t>(p->xy.x + w), static_cast<int16_t>(p->xy.y + h)},
                        {p->xy.x, static_cast<int16_t>(p->xy.y + h)}};
  const SPrimXY* xy[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
  uint32_t c = ConsoleColour(p->hdr.r, p->hdr.g, p->hdr.b);
  uint32_t colours[4] = {c, c, c, c};
  DrawFlat(D3DPOLY_TRIANGLEFAN, xy, colours, 4, p->depth, false);
}

void DrawTile(SPrimHeader* h) {
  auto* p = reinterpret_cast<SPrimTile*>(h);
  DrawTileSized(p, p->w, p->h);
}
// The fixed-size kinds take only position, colour and depth from the record and never read its w
// and h.
void DrawTile1(SPrimHeader* h) { DrawTileSized(reinterpret_cast<SPrimTile*>(h), 1, 1); }
void DrawTile8(SPrimHeader* h) { DrawTileSized(reinterpret_cast<SPrimTile*>(h), 8, 8); }
void DrawTile16(SPrimHeader* h) { DrawTileSized(reinterpret_cast<SPrimTile*>(h), 16, 16); }

// ---- the PC polygon ----

void DrawPcPoly(SPrimHeader* h) {
  // The vertices are changed in place, so a record may be drawn only once after it is filled; a
  // second pass would apply fog and gamma again.
  auto* p = reinterpret_cast<SPrimPcPoly*>(h);
  uint32_t alpha;
  if (!(p->flags & PCPOLY_SEMITRANS)) {
    SetBlendType(1);
    SetDepthState(D3DPOLY_DEPTH_TEST_WRITE);
    alpha = ALPHA_OPAQUE;
  } else {
    SetDepthState(D3DPOLY_DEPTH_TEST);
    // The same four blends as in DrawConsoleRecord, with the mode taken from the polygon's own
    // flags instead of a texture page.
    switch (p->flags & PCPOLY_MODE_MASK) {
      case 0x000: SetBlendType(1); alpha = ALPHA_HALF; break;
      case 0x080: SetBlendType(2); alpha = ALPHA_OPAQUE; break;
      case 0x100: SetBlendType(4); alpha = 0; break;
      default: SetBlendType(2); alpha = ALPHA_QUARTER; break;
    }
  }
  int count = p->count;
  if (count < 0) count = 0;
  // The count is forced into 0 to PCPOLY_MAX_VERTICES so that the loop stays inside the vertex
  // array.
  if (count > PCPOLY_MAX_VERTICES) count = PCPOLY_MAX_VERTICES;
  bool textured = !p->node.null();
  bool software = !Hardware();
  // A vertex is x, y, z, reciprocal w and colour in 32-bit words, followed by u and v when
  // textured. This is the layout the device takes, so the array is passed on directly.
  int stride = textured ? 7 : 5;
  bool visible = false;
  for (int i = 0; i < count; i++) {
    uint32_t* v = p->vertices + i * stride;
    float z;
    // The words are declared as integers; memcpy reads them as floats without breaking the
    // aliasing rules.
    memcpy(&z, &v[2], 4);
    uint32_t colour;
    if (software && textured) {
      // The rasteriser interpolates u, v with perspective; the colour keeps its own alpha.
      float rhw, u, tv;
      memcpy(&rhw, &v[3], 4);
      memcpy(&u, &v[5], 4);
      memcpy(&tv, &v[6], 4);
      u *= rhw;
      tv *= rhw;
      memcpy(&v[5], &u, 4);
      memcpy(&v[6], &tv, 4);
      colour = v[4];
    } else {
      colour = (v[4] & 0x00FFFFFFu) | alpha;
    }
    // Fog comes before gamma, since the fog tables blend uncorrected colours. It also fades the
    // alpha, down to 0 at full fog.
    if (!(p->flags & PCPOLY_NO_FOG)) PcModel_FogColour(&colour, z);
    colour = GammaKeepAlpha(colour);
    v[4] = colour;
    // One vertex above alpha 0x10 is enough to keep a textured polygon. A fully fogged one has
    // alpha 0 everywhere and is dropped below before its texture is looked up.
    if ((colour >> 24) > 0x10) visible = true;
  }
  // Bit 3 marks semi-transparency and the mode goes to the bits from 4 up: mode 0x100 gives 8 | (2
  // << 4) = 0x28. In the calls below, bit 0 goes with shading and bits 1 and 2 with a texture.
  uint32_t softFlags = (p->flags & PCPOLY_SEMITRANS) ? 8 | (((p->flags & PCPOLY_MODE_MASK) >> 7) << 4) : 0;
  bool shaded = (p->flags & PCPOLY_SHADED) != 0;
  if (!textured) {
    SetDrawMode(D3DPOLY_UNTEXTURED);
    SetAlphaOp(D3DPOLY_OP_SELECTARG2);
    if (!software) D3dpolyDevice_DrawPrimitive(D3DPOLY_TRIANGLEFAN, D3DPOLY_FVF_FLAT, p->vertices, count);
    else if (shaded) SoftRast_DrawGouraudPoly(p->vertices, count, p->depth, softFlags | 1);
    else SoftRast_DrawFlatPoly(p->vertices, count, p->depth, softFlags);
    return;
  }
  if (!visible) return;
  SD3dpolyTexture texture;
  if (!D3dpoly_ResolveTexture(p->node.get(), &texture)) return;
  SetDrawMode(D3DPOLY_TEXTURED);
  SetAlphaOp(D3DPOLY_OP_MODULATE);
  SetAddressMode((p->flags & PCPOLY_WRAP) ? D3DPOLY_WRAP : D3DPOLY_CLAMP);
  BindTexture(texture);
  // Must come after the depth state chosen at the top, because it takes depth writing away from
  // opaque polygons whose texture lacks flag 0x10.
  if (!(texture.flags & 0x10)) SetDepthState(D3DPOLY_DEPTH_TEST);
  if (!software) D3dpolyDevice_DrawPrimitive(D3DPOLY_TRIANGLEFAN, D3DPOLY_FVF_TEX, p->vertices, count);
  else if (shaded) SoftRast_DrawGouraudTexturedPoly(p->vertices, count, p->depth, softFlags | 7, texture.record);
  else SoftRast_DrawTexturedPoly(p->vertices, count, p->depth, softFlags | 6, texture.record);
}

// Bit 0x04 marks a texture in polygon codes, but 0x4C has it set as well and would otherwise be
// read as textured.
bool IsLineKind(uint8_t kind) { return kind == 0x40 || kind == 0x48 || kind == 0x4C || kind == 0x50; }

// The texture page of a textured console record: its position differs between the flat and the
// shaded kinds.
uint16_t TexturePage(const SPrimHeader* h) {
  // The two low bits are flags and are masked off, so one case serves all variants of a kind.
  switch (h->code & 0xFC) {
    case PRIM_TEX_TRI: return reinterpret_cast<const SPrimTexTri*>(h)->tpage;
    case PRIM_TEX_QUAD: return reinterpret_cast<const SPrimTexQuad*>(h)->tpage;
    case PRIM_GOURAUD_TEX_TRI: return reinterpret_cast<const SPrimGouraudTexTri*>(h)->tpage;
    case PRIM_GOURAUD_TEX_QUAD: return reinterpret_cast<const SPrimGouraudTexQuad*>(h)->tpage;
    default: return 0;  // codes without a handler carry no page
  }
}

void DrawConsoleRecord(SPrimHeader* h) {
  uint8_t code = h->code;
  uint8_t kind = code & 0xFC;
  D3dpolyRawTexture = code & PRIM_FLAG_RAW;
  bool textured = (code & 0x04) && !IsLineKind(kind);
  uint16_t tpage = 0;
  if (textured) {
    SetAlphaOp(D3DPOLY_OP_MODULATE);
    tpage = TexturePage(h);
  } else {
    SetAlphaOp(D3DPOLY_OP_SELECTARG2);
  }
  if (code & PRIM_FLAG_SEMITRANS) {
    SetDepthState(D3DPOLY_DEPTH_TEST);
    // Bits 5 and 6 of the page hold the mode: page 0x0040 gives 2. Untextured records have no page
    // and keep the mode last set.
    if (textured) D3dpolySemiTransMode = (tpage >> 5) & 3;
    switch (D3dpolySemiTransMode) {
      case SEMITRANS_AVERAGE: D3dpolyAlpha = ALPHA_HALF; SetBlendType(1); break;
      case SEMITRANS_ADD: D3dpolyAlpha = ALPHA_OPAQUE; SetBlendType(2); break;
      case SEMITRANS_SUBTRACT: D3dpolyAlpha = 0; SetBlendType(4); break;
      default: D3dpolyAlpha = ALPHA_QUARTER; SetBlendType(2); break;
    }
  } else {
    D3dpolyAlpha = ALPHA_OPAQUE;
    SetBlendType(1);
    SetDepthState(D3DPOLY_DEPTH_TEST_WRITE);
  }
  // Called last, as the handler reads the alpha and raw flag set above and may still change the
  // depth state.
  D3dpolyHandlers[kind](h);
}

// One record of a walk.
void DrawRecord(SPrimHeader* h) {
  uint32_t command = Prim_CommandWord(h);
  if (command == 0) return;  // an ordering-table entry
  uint8_t code = h->code;
  if (code == PRIM_DRAW_MODE) {
    // Draws nothing; it sets the mode for the untextured semi-transparent records that come after
    // it.
    D3dpolySemiTransMode = (command >> 5) & 3;
  } else if (code == PRIM_DRAW_AREA) {
    D3dpoly_ApplyDrawArea(reinterpret_cast<SPrimDrawArea*>(h));
  } else if (code >= 0x80) {
    // These codes skip the console setup, so their handler has to set blend, depth and alpha
    // itself, as DrawPcPoly does.
    D3dpolyHandlers[code & 0xFC](h);
  } else {
    DrawConsoleRecord(h);
  }
}

// The reversed-table heap of software mode: 176,000 bytes of {record, next} nodes.
struct SReversedNode {
  PoolOffset<SPrimHeader> record;
  int32_t next;
};
// Eight bytes per node means the 176,000 bytes hold 22,000 records.
static_assert(sizeof(SReversedNode) == 8);
SReversedNode ReversedHeap[D3DPOLY_REVERSED_NODES];
int32_t ReversedHeapUsed;

void FillHandlers() {
  // Filling all slots first lets the walk call the table without a null check; an unknown code
  // simply draws nothing.
  for (auto& handler : D3dpolyHandlers) handler = DrawNothing;
  D3dpolyHandlers[PRIM_FLAT_TRI] = DrawFlatTri;
  D3dpolyHandlers[PRIM_TEX_TRI] = DrawTexTri;
  D3dpolyHandlers[PRIM_FLAT_QUAD] = DrawFlatQuad;
  D3dpolyHandlers[PRIM_TEX_QUAD] = DrawTexQuad;
  D3dpolyHandlers[PRIM_GOURAUD_TRI] = DrawGouraudTri;
  D3dpolyHandlers[PRIM_GOURAUD_TEX_TRI] = DrawGouraudTexTri;
  D3dpolyHandlers[PRIM_GOURAUD_QUAD] = DrawGouraudQuad;
  D3dpolyHandlers[PRIM_GOURAUD_TEX_QUAD] = DrawGouraudTexQuad;
  D3dpolyHandlers[PRIM_LINE] = DrawLine;
  D3dpolyHandlers[PRIM_POLYLINE3] = DrawPolyLine3;
  D3dpolyHandlers[PRIM_POLYLINE4] = DrawPolyLine4;
  D3dpolyHandlers[PRIM_GOURAUD_LINE] = DrawGouraudLine;
  D3dpolyHandlers[PRIM_TILE] = DrawTile;
  D3dpolyHandlers[PRIM_TILE1] = DrawTile1;
  D3dpolyHandlers[PRIM_TILE8] = DrawTile8;
  D3dpolyHandlers[PRIM_TILE16] = DrawTile16;
  D3dpolyHandlers[PRIM_PC_POLY] = DrawPcPoly;
}

}  // namespace

void D3dpoly_Init() {
  SoftRast_Init();
  ReversedHeapUsed = 0;
  ResetCache();
  D3dpolySemiTransMode = SEMITRANS_AVERAGE;
  FillHandlers();
  // The tables reflect Gamma as it is now; a later change needs another build.
  D3dpoly_BuildGammaTables();
}

void D3dpoly_BeginFrame() {
  // Comes first so that the settings below reach the device even when they equal those of the
  // previous frame.
  ResetCache();
  if (!Hardware()) {
    uint16_t* pixels;
    int width, height, pitch;
    D3dfunc_LockBackBuffer(&pixels, &width, &height, &pitch);
    SoftRast_BeginFrame(pixels, width, height, pitch);
  } else {
    D3dpolyDevice_BeginFrameStates();
  }
  // Recorded without a device call: the cache takes wrapping as the mode the device is in at this
  // point.
  D3dpolyCache.addressMode = D3DPOLY_WRAP;
  // Depth state and draw mode are left unset here, so the first record that needs them sends them
  // in full.
  SetBlendType(0);
  SetColourKey(0);
  SetShadeMode(D3DPOLY_SHADE_FLAT);
  SetColourOp(D3DPOLY_OP_SELECTARG2);
  SetAlphaOp(D3DPOLY_OP_SELECTARG2);
}

void D3dpoly_EndFrame() {
  if (!Hardware()) SoftRast_EndFrame();
}

void D3dpoly_Shutdown() {
  SoftRast_Shutdown();
  ReversedHeapUsed = 0;
  // Drops the device's reference to the last texture. D3dfunc_ReleaseAll relies on this by calling
  // here before it frees the textures and the device.
  if (Hardware()) D3dpolyDevice_SetTexture(nullptr);
  D3dpolyCache.lastTexture = nullptr;
}

SOTEntry* D3dpoly_ClearOTagR(SOTEntry* table, int count) {
  if (!table || count <= 0) return table;
  // Entry 0 ends the chain and each other entry points to the one below, so a walk starts at the
  // highest index: with count 3 it goes 2, 1, 0.
  table[0].link.setNull();
  table[0].zero = 0;
  for (int i = 1; i < count; i++) {
    table[i].link.set(reinterpret_cast<SPrimHeader*>(&table[i - 1]));
    // The zero stands where a record has its command word, which is how DrawRecord knows to pass
    // over table entries.
    table[i].zero = 0;
  }
  // The result is one past the last entry, not the entry a walk starts from.
  return table + count;
}

void D3dpoly_DrawOTag(SOTEntry* start) {
  SPrimHeader* first = reinterpret_cast<SPrimHeader*>(start);
  if (Hardware()) {
    for (SPrimHeader* h = first; h; h = h->next.get()) DrawRecord(h);
    return;
  }
  // The rasteriser wants the records front to back: push every record of the walk at the head
  // of a fresh list, then draw the list.
  ReversedHeapUsed = 0;
  int32_t head = -1;
  for (SPrimHeader* h = first; h; h = h->next.get()) {
    // On overrun the rest of the walk is left out and the records collected so far are still
    // drawn.
    if (ReversedHeapUsed == D3DPOLY_REVERSED_NODES) {
      Log_Printf("Reversed OT heap overrun\n");
      break;
    }
    SReversedNode& node = ReversedHeap[ReversedHeapUsed];
    node.record.set(h);
    // Each node points to the one pushed before it, and the first gets -1, which ends the drawing
    // loop.
    node.next = head;
    head = ReversedHeapUsed++;
  }
  for (int32_t i = head; i >= 0; i = ReversedHeap[i].next) DrawRecord(ReversedHeap[i].record.get());
}

void D3dpoly_SetViewport(int x, int y, int width, int height) {
  D3dpolyDevice_SetViewport(x, y, width, height);
}

void D3dpoly_ApplyDrawArea(SPrimDrawArea* area) {
  int y = area->y;
  // Drops multiples of 256 but keeps the sign: 266 becomes 10 and -300 becomes -44. Since the
  // result is stored back, a second pass over the record changes nothing more.
  y = y >= 0 ? (y & 0xFF) : -((-y) & 0xFF);
  area->y = static_cast<int16_t>(y);
  int W = ScreenWidth, H = ScreenHeight;
  // Scales from a 512 by 240 area to the screen: at 640 by 480, x = 256 becomes 320 and y = 120
  // becomes 240.
  int X = (area->x * W) >> 9;
  int width = (area->w * W) >> 9;
  int Y = y * H / 240;
  int height = area->h * H / 240;
  auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  X = clamp(X, W);
  width = clamp(width, W);
  Y = clamp(Y, H);
  height = clamp(height, H);
  // Clamping each value alone does not keep the sum on the screen: X = 320 with width 640 on a
  // 640-pixel screen reaches 960, and then the previous viewport stays in force.
  if (X + width <= W && Y + height <= H) D3dpoly_SetViewport(X, Y, width, height);
}
