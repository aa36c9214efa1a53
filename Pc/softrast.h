// The software rasteriser: draws the primitive renderer's polygons and lines, front to back,
// into the locked 16-bit (5-6-5) back buffer without a depth buffer. Each primitive is clipped
// to the screen and scan-converted into one span per row; spans are cut against the opaque
// spans already in their row, so every opaque pixel is written once, and the rows are filled
// at the end of the frame (opaque spans first, then the blending ones, farthest first).
#pragma once
#include <cstdint>

#include "render/services.h"

// Span flags (the flags argument of the entry points).
enum : uint32_t {
  SOFTRAST_SHADED = 0x01,       // per-vertex colour
  SOFTRAST_TEXTURED = 0x02,
  SOFTRAST_PERSPECTIVE = 0x04,  // u and v arrive multiplied by w
  SOFTRAST_SEMITRANS = 0x08,
  SOFTRAST_MODE_SHIFT = 4,      // bits 4-5: the semi-transparency mode (average, add, subtract, quarter)
  SOFTRAST_MODE_MASK = 0x30,
  SOFTRAST_TRANSPARENT = 0x40,  // the texture has transparent texels (added by the rasteriser)
};

// The rasteriser's working vertex.
struct SSoftRastVertex {
  float x, y, z;
  float w;          // reciprocal depth (the vertex rhw)
  uint32_t colour;  // packed ARGB
  float u, v;       // multiplied by w for perspective-correct polygons
  float red, blue, green, alpha;  // 0..1: the colour bytes / 255
};

struct SSoftRastSpan;
typedef void (*SoftRastFill)(const SSoftRastSpan* span, uint16_t* pixels);

struct SSoftRastSpan {
  SSoftRastSpan* next;      // links in its row list
  SSoftRastSpan* previous;
  uint32_t flags;
  SSoftRastVertex left, right;
  int32_t xStart;           // inclusive
  int32_t xEnd;             // exclusive
  int32_t row;
  int32_t length;           // xEnd - xStart
  float depth;              // kept, not used
  uint32_t flatColour;      // 5-6-5 for untextured flat spans; the ARGB word for textured ones
  const void* texture;      // D3DTexture
  SoftRastFill fill;
};

// One display row: opaque spans sorted by x and never overlapping; blending spans (or spans with
// transparent texels), newest first; and how many pixels the opaque spans cover, so that a row
// already covered drops new spans at once.
struct SSoftRastRow {
  SSoftRastSpan* opaque;
  SSoftRastSpan* blend;
  int32_t covered;
};

// Span records of one frame, taken in order and reset at every frame start. When they run
// out, the rest of the frame's spans are dropped.
constexpr int SOFTRAST_SPAN_POOL = 384 * 1024;
extern SSoftRastSpan SoftRastSpanPool[SOFTRAST_SPAN_POOL];
extern int SoftRastSpansUsed;

// The row table (general heap, reallocated when the display height changes) and the locked
// back buffer (pitch in bytes).
extern SSoftRastRow* SoftRastRows;
extern uint16_t* SoftRastPixels;
extern int SoftRastWidth, SoftRastHeight, SoftRastPitch;

// Colour tables, each entry one result value in three positions: red in bits 11-15, green in
// bits 5-10 and blue in bits 0-4 of the same word.
extern uint16_t SoftRastModulate[32 * 256];    // texel channel (0..31) * 256 + intensity (0..255)
extern uint16_t SoftRastBlend[4][32 * 32];     // by mode: destination (0..31) * 32 + source (0..31)

// The 64 x 64 grid texture (blue texels, white every fourth row and column) and its texture
// record; nothing draws with it.
struct D3DTexture;
extern uint16_t SoftRastGridTexels[64 * 64];
extern D3DTexture SoftRastGridTexture;

// Texels of a texture record (D3DTexture) as the fills read them: the software pixel buffer of
// surface width x height 1-5-5-5 texels (powers of two), and the record's flags (0x10: no
// transparent texel). False when the record has no pixel buffer.
struct SSoftRastTexels {
  const uint16_t* texels;
  int width, height;
  uint32_t flags;
};
bool SoftRast_TexelsOf(const void* texture, SSoftRastTexels* out);

// Fills every row of the frame with the colour.
void SoftRast_ClearFrame(uint16_t colour);
// Fills the spans of every row: the opaque list in order, then the blend list from its head.
void SoftRast_FlushSpans();

// The entry points (SoftRast_Init, SoftRast_BeginFrame, SoftRast_EndFrame, SoftRast_Shutdown,
// SoftRast_DrawFlatPoly, SoftRast_DrawGouraudPoly, SoftRast_DrawTexturedPoly,
// SoftRast_DrawGouraudTexturedPoly, SoftRast_DrawLine) are declared in render/services.h.
