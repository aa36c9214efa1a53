/*
 * Draws polygons and lines into a 16-bit frame through per-row lists of spans, so where opaque
 * shapes overlap a pixel is filled at most once by them. A draw call converts its vertices, clips
 * them to the screen, walks the edges row by row and hands each row's span to InsertSpan, which
 * cuts it against the opaque spans already there. The earlier call therefore wins, and opaque
 * shapes have to be submitted front to back. See-through spans go on a second list, filled after
 * the opaque one. SoftRast_Init must run first because the fills read its tables; each frame then
 * runs BeginFrame, draw calls, EndFrame.
 */
#include "Pc/softrast.h"

#include "Pc/texture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>


// Shared by all rows of a frame and handed out in order. The row lists point straight into it, so
// its count may only be reset together with the row table.
SSoftRastSpan SoftRastSpanPool[SOFTRAST_SPAN_POOL];
int SoftRastSpansUsed;
SSoftRastRow* SoftRastRows;
uint16_t* SoftRastPixels;
// The pitch is in bytes, not pixels, so row addresses are computed through a byte pointer.
int SoftRastWidth, SoftRastHeight, SoftRastPitch;
// Indexed by texel channel * 256 + 8-bit colour. Each entry holds the product in all three 565
// fields, so one lookup per channel and a mask give bits already in place.
uint16_t SoftRastModulate[32 * 256];
// One table per blend mode, indexed by destination * 32 + source, with the result repeated in all
// three 565 fields as in SoftRastModulate.
uint16_t SoftRastBlend[4][32 * 32];
uint16_t SoftRastGridTexels[64 * 64];
D3DTexture SoftRastGridTexture;

namespace {

constexpr float INV31 = 0.032258064f;
constexpr float INV255 = 0.003921569f;

int RowTableHeight;  // the height the row table was allocated for

// ---- colour tables ----

int Nearest(float value) { return static_cast<int>(value + 0.5f); }

// Packs one intensity into the red, green and blue fields alike. The value must lie in 0..1 or a
// field spills into its neighbour, hence the clamping in BuildTables. 0.5 gives 16, 32 and 16,
// which is 0x8410.
uint16_t Entry(float value) {
  return static_cast<uint16_t>((Nearest(value * 31.0f) << 11) | (Nearest(value * 63.0f) << 5) |
                               Nearest(value * 31.0f));
}

void BuildTables() {
  for (int t = 0; t < 32; t++) {
    for (int i = 0; i < 256; i++) {
      // Texel 16 with colour 128 gives about 0.259, so the fields become 8, 16 and 8 and the entry
      // 0x4208.
      float value = (static_cast<float>(t) * INV31) * (static_cast<float>(i) * INV255);
      SoftRastModulate[t * 256 + i] = Entry(std::min(value, 1.0f));
    }
  }
  for (int d = 0; d < 32; d++) {
    for (int s = 0; s < 32; s++) {
      float fd = static_cast<float>(d) * INV31, fs = static_cast<float>(s) * INV31;
      // The modes are average, add, destination minus source, and add a quarter of the source. For
      // destination 20 and source 8 the red field becomes 14, 28, 12 and 22.
      SoftRastBlend[0][d * 32 + s] = Entry(fd * 0.5f + fs * 0.5f);
      SoftRastBlend[1][d * 32 + s] = Entry(std::min(fd + fs, 1.0f));
      SoftRastBlend[2][d * 32 + s] = Entry(std::clamp(fd - fs, 0.0f, 1.0f));
      SoftRastBlend[3][d * 32 + s] = Entry(std::min(fd + fs * 0.25f, 1.0f));
    }
  }
}

// The three results of one blend, from the 5-bit source and destination channels.
inline uint16_t Blend(const uint16_t* table, uint16_t dst, int sr, int sg, int sb) {
  // Green drops its lowest bit to index the 32-step table, but the looked-up result again carries
  // six bits of green.
  int dr = dst >> 11, dg = (dst >> 6) & 31, db = dst & 31;
  return static_cast<uint16_t>((table[dr * 32 + sr] & 0xF800) | (table[dg * 32 + sg] & 0x07E0) |
                               (table[db * 32 + sb] & 0x001F));
}

const uint16_t* BlendTable(uint32_t flags) { return SoftRastBlend[(flags & SOFTRAST_MODE_MASK) >> SOFTRAST_MODE_SHIFT]; }

// A float as a 32-bit fixed-point integer: truncated, the console way wrapping past 32 bits
// (only the low bits of texture coordinates matter), never an out-of-range conversion.
inline int32_t Fixed(double value) {
  // Written as a negated range test so that NaN, which fails every comparison, also ends up as 0.
  if (!(value > -9.0e18 && value < 9.0e18)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

// A colour channel (0..1) in 8.16 fixed point, kept to 0..255.
inline int32_t Channel(float value) {
  double v = static_cast<double>(value) * 255.0 * 65536.0;
  // The negated test sends NaN to 0 along with negative values.
  if (!(v > 0.0)) return 0;
  if (v > 255.0 * 65536.0) return 255 << 16;
  return static_cast<int32_t>(v);
}

// Truncates each channel and drops alpha: red 255, green 128, blue 64 become 31, 32 and 8, which
// is 0xFC08.
uint16_t Pack565(uint32_t argb) {
  return static_cast<uint16_t>((((argb >> 16) & 0xFF) >> 3) << 11 | (((argb >> 8) & 0xFF) >> 2) << 5 |
                               ((argb & 0xFF) >> 3));
}

// ---- fills ----

void FillFlat(const SSoftRastSpan* span, uint16_t* p) {
  uint16_t c = static_cast<uint16_t>(span->flatColour);
  std::fill_n(p, span->length, c);  // wide stores
}

void FillFlatBlend(const SSoftRastSpan* span, uint16_t* p) {
  const uint16_t* table = BlendTable(span->flags);
  uint16_t c = static_cast<uint16_t>(span->flatColour);
  // The source channels stay the same over the whole span, so they are unpacked once before the
  // loop.
  int sr = c >> 11, sg = (c >> 6) & 31, sb = c & 31;
  for (int i = 0; i < span->length; i++) p[i] = Blend(table, p[i], sr, sg, sb);
}

// Running colour of a span and its step per pixel, each channel with 16 fraction bits.
struct SShade {
  int32_t r, g, b, dr, dg, db;
};

// The length must not be zero; EmitSpan and the cuts in InsertSpan only let spans of at least one
// pixel through. The step divides by the length, so the last pixel stops one step short of the
// right value: red 0 to 1 over 4 pixels gives 0, 63.75, 127.5 and 191.25.
SShade ShadeOf(const SSoftRastSpan* span) {
  SShade s;
  s.r = Channel(span->left.red);
  s.g = Channel(span->left.green);
  s.b = Channel(span->left.blue);
  float per = 255.0f * 65536.0f / static_cast<float>(span->length);
  s.dr = static_cast<int32_t>(per * (span->right.red - span->left.red));
  s.dg = static_cast<int32_t>(per * (span->right.green - span->left.green));
  s.db = static_cast<int32_t>(per * (span->right.blue - span->left.blue));
  return s;
}

void FillGouraud(const SSoftRastSpan* span, uint16_t* p) {
  SShade s = ShadeOf(span);
  for (int i = 0; i < span->length; i++) {
    // Red moves to the top of the word and green to bits 5 to 10, each trailing lower bits of its
    // own. The mask 0xFFE0 clears what falls in the blue field before blue is put there.
    p[i] = static_cast<uint16_t>(((((s.r >> 8) & 0xF81F) | s.g >> 13) & 0xFFE0) | s.b >> 19);
    s.r += s.dr;
    s.g += s.dg;
    s.b += s.db;
  }
}

void FillGouraudBlend(const SSoftRastSpan* span, uint16_t* p) {
  const uint16_t* table = BlendTable(span->flags);
  SShade s = ShadeOf(span);
  for (int i = 0; i < span->length; i++) {
    p[i] = Blend(table, p[i], (s.r >> 19) & 31, (s.g >> 19) & 31, (s.b >> 19) & 31);
    s.r += s.dr;
    s.g += s.dg;
    s.b += s.db;
  }
}

// Textured fills. u runs in texels (u x W), v in texel rows times W (v x H x W), both 24.8.
template <bool SHADED, bool PERSPECTIVE, bool BLEND>
void FillTextured(const SSoftRastSpan* span, uint16_t* p) {
  SSoftRastTexels tex;
  // The texture is looked up again at flush time, so its record and pixels must stay valid until
  // the frame ends, not just for the draw call.
  if (!SoftRast_TexelsOf(span->texture, &tex)) return;
  int shift = 0;
  while ((1 << (shift + 1)) <= tex.width) shift++;
  // Masks make the texture repeat and rely on power-of-two sizes. For 64 x 64, vMask is 63 << 6; u
  // 0.5 gives column 32 and v 0.25 gives 1024, the start of row 16, so the index is 1056. The mask
  // on v also removes the column part of its fraction.
  const int32_t uMask = tex.width - 1, vMask = (tex.height - 1) << shift;
  const double uScale = static_cast<double>(tex.width) * 256.0;
  const double vScale = static_cast<double>(tex.height) * static_cast<double>(tex.width) * 256.0;
  const uint16_t* table = BlendTable(span->flags);
  const int n = span->length;

  SShade s{};
  int ir = 0, ig = 0, ib = 0;
  if (SHADED) {
    s = ShadeOf(span);
  } else {
    // For textured spans flatColour is the full 8-bit-per-channel colour, whereas the untextured
    // fills expect it already packed to 565. DrawPolygon makes that choice.
    ir = (span->flatColour >> 16) & 0xFF;
    ig = (span->flatColour >> 8) & 0xFF;
    ib = span->flatColour & 0xFF;
  }

  int32_t u = 0, v = 0, du = 0, dv = 0;
  // Perspective: u x w, v x w and w run linearly; u and v are exact every 16 pixels.
  double uw = 0, vw = 0, w = 0, duw = 0, dvw = 0, dw = 0;
  // A w close to zero cannot be divided by, so the fallback is used: 0 at the start of the span,
  // later the coordinate reached so far.
  auto exact = [&](double a, double ww, double scale, int32_t fallback) {
    if (!(ww > 1.0e-12 || ww < -1.0e-12)) return fallback;
    return Fixed(a / ww * scale);
  };
  if (PERSPECTIVE) {
    // u and v are taken as already multiplied by w. Nothing on the way from Convert to here does
    // that multiplication, so callers setting the perspective flag must supply them so.
    uw = span->left.u;
    vw = span->left.v;
    w = span->left.w;
    duw = (static_cast<double>(span->right.u) - span->left.u) / n;
    dvw = (static_cast<double>(span->right.v) - span->left.v) / n;
    dw = (static_cast<double>(span->right.w) - span->left.w) / n;
    u = exact(uw, w, uScale, 0);
    v = exact(vw, w, vScale, 0);
  } else {
    u = Fixed(span->left.u * uScale);
    v = Fixed(span->left.v * vScale);
    du = Fixed((static_cast<double>(span->right.u) - span->left.u) * uScale / n);
    dv = Fixed((static_cast<double>(span->right.v) - span->left.v) * vScale / n);
  }

  for (int i = 0; i < n; i++) {
    if (PERSPECTIVE && (i & 15) == 0) {
      // The last block may be shorter than 16; its run is at least 1, so the divisions below hold.
      int run = std::min(16, n - i);
      double nuw = uw + duw * run, nvw = vw + dvw * run, nw = w + dw * run;
      int32_t nu = exact(nuw, nw, uScale, u), nv = exact(nvw, nw, vScale, v);
      // The step aims from the u actually reached, not from the previous exact value, so the
      // truncation in du is taken up by the next block and does not build up along the span.
      du = (nu - u) / run;
      dv = (nv - v) / run;
      uw = nuw;
      vw = nvw;
      w = nw;
    }
    uint16_t texel = tex.texels[((v >> 8) & vMask) + ((u >> 8) & uMask)];
    // A texel with bit 15 clear leaves the pixel as it is, but the coordinates and colour below
    // still have to advance.
    if (texel & 0x8000) {
      if (SHADED) {
        ir = (s.r >> 16) & 0xFF;
        ig = (s.g >> 16) & 0xFF;
        ib = (s.b >> 16) & 0xFF;
      }
      int tr = (texel >> 10) & 31, tg = (texel >> 5) & 31, tb = texel & 31;
      // The colour can only darken a texel: 255 keeps it as it is, 0 turns it black.
      uint16_t c = static_cast<uint16_t>((SoftRastModulate[tr * 256 + ir] & 0xF800) |
                                         (SoftRastModulate[tg * 256 + ig] & 0x07E0) |
                                         (SoftRastModulate[tb * 256 + ib] & 0x001F));
      if (BLEND) c = Blend(table, p[i], c >> 11, (c >> 6) & 31, c & 31);
      p[i] = c;
    }
    u += du;
    v += dv;
    if (SHADED) {
      s.r += s.dr;
      s.g += s.dg;
      s.b += s.db;
    }
  }
}

SoftRastFill ChooseFill(uint32_t flags) {
  bool blend = (flags & SOFTRAST_SEMITRANS) != 0;
  bool shaded = (flags & SOFTRAST_SHADED) != 0;
  if (!(flags & SOFTRAST_TEXTURED)) {
    if (shaded) return blend ? FillGouraudBlend : FillGouraud;
    return blend ? FillFlatBlend : FillFlat;
  }
  bool persp = (flags & SOFTRAST_PERSPECTIVE) != 0;
  static const SoftRastFill fills[8] = {
      FillTextured<false, false, false>, FillTextured<false, false, true>,
      FillTextured<false, true, false>,  FillTextured<false, true, true>,
      FillTextured<true, false, false>,  FillTextured<true, false, true>,
      FillTextured<true, true, false>,   FillTextured<true, true, true>,
  };
  // The index is built from shaded 4, perspective 2 and blend 1, matching the order of the table;
  // a shaded, blended, affine texture takes entry 5.
  return fills[(shaded ? 4 : 0) | (persp ? 2 : 0) | (blend ? 1 : 0)];
}

// ---- spans ----

SSoftRastSpan* TakeSpan() {
  // An exhausted pool yields null, and the callers then drop that piece of the picture.
  if (SoftRastSpansUsed >= SOFTRAST_SPAN_POOL) return nullptr;
  return &SoftRastSpanPool[SoftRastSpansUsed++];
}

// Only the span taken last can go back to the pool.
void GiveBack(SSoftRastSpan* span) {
  // Any other span keeps its slot until the next frame resets the count.
  if (SoftRastSpansUsed > 0 && span == &SoftRastSpanPool[SoftRastSpansUsed - 1]) SoftRastSpansUsed--;
}

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The carried values at column x of the span.
SSoftRastVertex ValuesAt(const SSoftRastSpan* span, int x) {
  // The span must still have its old, non-empty extent here. Column 15 of a span from 10 to 20
  // gives t = 0.5.
  float t = static_cast<float>(x - span->xStart) / static_cast<float>(span->xEnd - span->xStart);
  SSoftRastVertex r = span->left;
  const SSoftRastVertex &a = span->left, &b = span->right;
  r.x = static_cast<float>(x);
  r.u = Lerp(a.u, b.u, t);
  r.v = Lerp(a.v, b.v, t);
  r.w = Lerp(a.w, b.w, t);
  r.red = Lerp(a.red, b.red, t);
  r.green = Lerp(a.green, b.green, t);
  r.blue = Lerp(a.blue, b.blue, t);
  return r;
}

void CutRight(SSoftRastSpan* span, int x) {
  // The value at the cut must be computed before xEnd moves, since the interpolation uses the old
  // extent. CutLeft keeps the same order with xStart.
  span->right = ValuesAt(span, x);
  span->xEnd = x;
  span->length = x - span->xStart;
}

void CutLeft(SSoftRastSpan* span, int x) {
  span->left = ValuesAt(span, x);
  span->xStart = x;
  span->length = span->xEnd - x;
}

// A visible piece: into the opaque list before `before` (null: at the end, after `last`), or at
// the head of the blend list.
void Place(SSoftRastRow& row, SSoftRastSpan* span, SSoftRastSpan* before, SSoftRastSpan* last) {
  if (span->flags & (SOFTRAST_SEMITRANS | SOFTRAST_TRANSPARENT)) {
    span->previous = nullptr;
    // Adding at the head means the blend list is filled latest first, so shapes submitted front to
    // back are blended back to front.
    span->next = row.blend;
    if (row.blend) row.blend->previous = span;
    row.blend = span;
    return;
  }
  // Only opaque spans count as cover; a see-through span must not hide what is submitted after it.
  row.covered += span->length;
  span->next = before;
  span->previous = before ? before->previous : last;
  if (span->previous) span->previous->next = span;
  else row.opaque = span;
  if (before) before->previous = span;
}

// Inserts a filled-in span (x start, x end, row set) into its row, cut against the opaque spans
// already there: what they cover is dropped.
void InsertSpan(SSoftRastSpan* span) {
  // The opaque list stays sorted by x and free of overlaps, which the single walk below depends
  // on. With 10..20 present, a new span 5..30 is split: 5..10 is placed before it, the rest is cut
  // to 20..30 and placed after it, and covered rises from 10 to 25.
  SSoftRastRow& row = SoftRastRows[span->row];
  // Opaque spans never overlap, so their summed length reaches the width exactly when the row is
  // full. See-through spans are dropped then as well.
  if (row.covered >= SoftRastWidth) {
    GiveBack(span);
    return;
  }
  SSoftRastSpan* e = row.opaque;
  SSoftRastSpan* last = nullptr;
  while (e) {
    if (e->xStart >= span->xEnd) break;
    if (span->xStart < e->xStart) {
      // The part left of e is visible.
      SSoftRastSpan* rest = nullptr;
      // The part beyond e's end needs a span of its own. If the pool is empty, only the left part
      // gets drawn.
      if (span->xEnd > e->xEnd) {
        rest = TakeSpan();
        if (rest) {
          *rest = *span;
          // The copy is taken and cut before the original is shortened, because CutRight
          // overwrites the right-hand values that the copy needs.
          CutLeft(rest, e->xStart);
        }
      }
      CutRight(span, e->xStart);
      Place(row, span, e, last);
      if (!rest) return;
      span = rest;
    }
    if (span->xStart < e->xEnd) {
      // Skip the run of spans that touch end to start.
      SSoftRastSpan* runEnd = e;
      while (runEnd->next && runEnd->next->xStart == runEnd->xEnd) runEnd = runEnd->next;
      // Touching spans act as one block: with 10..20 and 20..30 in the row, a new span 12..28 is
      // hidden completely and its slot returned.
      if (span->xEnd <= runEnd->xEnd) {
        GiveBack(span);
        return;
      }
      CutLeft(span, runEnd->xEnd);
      e = runEnd;
    }
    // Remembered for Place, which needs the tail when the walk runs off the end of the list.
    last = e;
    e = e->next;
  }
  Place(row, span, e, last);
}

// A span of the row from the left to the right values.
void EmitSpan(const SSoftRastVertex& left, const SSoftRastVertex& right, int row, float depth, uint32_t flags,
              uint32_t flatColour, const void* texture, SoftRastFill fill) {
  if (row < 0 || row >= SoftRastHeight) return;
  int xs = static_cast<int>(left.x), xe = static_cast<int>(right.x);
  // An edge pair that meets in one column still draws one pixel, which keeps thin shapes and steep
  // lines from vanishing.
  if (xs == xe && xs >= 0 && xs < SoftRastWidth) xe = xs + 1;
  int cs = std::max(xs, 0), ce = std::min(xe, SoftRastWidth);
  if (ce <= cs) return;
  SSoftRastSpan* span = TakeSpan();
  if (!span) return;
  span->flags = flags;
  span->left = left;
  span->right = right;
  span->xStart = xs;
  span->xEnd = xe;
  span->row = row;
  // The right column is exclusive, so shapes sharing an edge do not normally claim the same pixel.
  span->length = xe - xs;
  span->depth = depth;
  span->flatColour = flatColour;
  span->texture = texture;
  span->fill = fill;
  // Only lines can reach past the screen; their ends are cut to it.
  if (cs > xs) CutLeft(span, cs);
  // The cuts interpolate the carried values, so colour and texture stay in place instead of being
  // squeezed into the visible part.
  if (ce < xe) CutRight(span, ce);
  InsertSpan(span);
}

// ---- polygons ----

constexpr int MAX_INPUT = 16;
// Clipping a convex polygon adds at most one vertex per plane, and there are four planes.
constexpr int MAX_CLIPPED = MAX_INPUT + 4;

// A vertex is x, y, z, w and a packed colour with alpha in the top byte, then u and v when
// textured. The textured flag must match the caller's layout, because it sets the stride of 7 or 5
// words.
void Convert(const void* vertices, int index, bool textured, SSoftRastVertex* out) {
  const uint32_t* in = static_cast<const uint32_t*>(vertices) + index * (textured ? 7 : 5);
  memcpy(&out->x, &in[0], 4);
  memcpy(&out->y, &in[1], 4);
  memcpy(&out->z, &in[2], 4);
  memcpy(&out->w, &in[3], 4);
  out->colour = in[4];
  if (textured) {
    memcpy(&out->u, &in[5], 4);
    memcpy(&out->v, &in[6], 4);
  } else {
    out->u = out->v = 0.0f;
  }
  out->red = static_cast<float>((in[4] >> 16) & 0xFF) * INV255;
  out->green = static_cast<float>((in[4] >> 8) & 0xFF) * INV255;
  out->blue = static_cast<float>(in[4] & 0xFF) * INV255;
  out->alpha = static_cast<float>(in[4] >> 24) * INV255;
}

// A point exactly on the right or bottom border counts as outside here, though Distance keeps it.
// This only causes an extra clip pass, or drops a shape that lies wholly on or past that border.
int Outcode(const SSoftRastVertex& v) {
  int code = 0;
  if (v.x < 0.0f) code |= 1;
  if (v.x >= static_cast<float>(SoftRastWidth)) code |= 2;
  if (v.y < 0.0f) code |= 4;
  if (v.y >= static_cast<float>(SoftRastHeight)) code |= 8;
  return code;
}

// The point at fraction t from a to b.
SSoftRastVertex Between(const SSoftRastVertex& a, const SSoftRastVertex& b, float t) {
  SSoftRastVertex r = a;
  r.x = Lerp(a.x, b.x, t);
  r.y = Lerp(a.y, b.y, t);
  r.z = Lerp(a.z, b.z, t);
  r.w = Lerp(a.w, b.w, t);
  r.u = Lerp(a.u, b.u, t);
  r.v = Lerp(a.v, b.v, t);
  r.red = Lerp(a.red, b.red, t);
  r.green = Lerp(a.green, b.green, t);
  r.blue = Lerp(a.blue, b.blue, t);
  r.alpha = Lerp(a.alpha, b.alpha, t);
  return r;
}

// Signed distance to plane 0 (x = 0), 1 (x = width), 2 (y = 0) or 3 (y = height); a vertex
// at a distance of 0 or more is kept.
float Distance(const SSoftRastVertex& v, int plane) {
  switch (plane) {
    case 0: return v.x;
    case 1: return static_cast<float>(SoftRastWidth) - v.x;
    case 2: return v.y;
    default: return static_cast<float>(SoftRastHeight) - v.y;
  }
}

// Sutherland-Hodgman against one plane; the new vertex lies exactly on it.
int ClipPlane(const SSoftRastVertex* in, int n, SSoftRastVertex* out, int plane) {
  int m = 0;
  for (int i = 0; i < n; i++) {
    const SSoftRastVertex& a = in[i];
    const SSoftRastVertex& b = in[(i + 1) % n];
    float da = Distance(a, plane), db = Distance(b, plane);
    bool ina = da >= 0.0f, inb = db >= 0.0f;
    if (ina) out[m++] = a;
    if (ina != inb && m < MAX_CLIPPED) {
      // The two distances have opposite sides of the zero test, so the divisor is never zero. From
      // x = -10 to x = 30 against plane 0, t is -10 / -40 = 0.25.
      SSoftRastVertex c = Between(a, b, da / (da - db));
      // Set outright because interpolation may round to a value just off the plane.
      if (plane < 2) c.x = plane == 0 ? 0.0f : static_cast<float>(SoftRastWidth);
      else c.y = plane == 2 ? 0.0f : static_cast<float>(SoftRastHeight);
      out[m++] = c;
    }
    if (m >= MAX_CLIPPED) break;
  }
  return m;
}

// Clips the polygon in place to the screen; returns the vertex count left (0 when dropped).
int ClipPolygon(SSoftRastVertex* v, int n) {
  int all = 0xF, any = 0;
  for (int i = 0; i < n; i++) {
    int code = Outcode(v[i]);
    all &= code;
    any |= code;
  }
  // A bit left in all means every vertex lies beyond the same border, so nothing can be visible.
  if (all) return 0;
  if (!any) return n;
  static const int planeBit[4] = {1, 2, 4, 8};
  SSoftRastVertex work[MAX_CLIPPED];
  for (int plane = 0; plane < 4 && n >= 3; plane++) {
    // Cut points lie between existing vertices, so clipping cannot push the polygon past a border
    // it did not cross before; the codes gathered at the start remain sufficient.
    if (!(any & planeBit[plane])) continue;
    n = ClipPlane(v, n, work, plane);
    memcpy(v, work, sizeof(SSoftRastVertex) * n);
  }
  return n;
}

// One edge of a chain: the values at the current row and their steps per row.
struct SEdge {
  float x, u, v, w, r, g, b;
  float dx, du, dv, dw, dr, dg, db;
  int endY;
  int to;  // index of the end vertex
};

void StartEdge(SEdge& e, const SSoftRastVertex& a, const SSoftRastVertex& b, int to) {
  e.x = a.x;
  e.u = a.u;
  e.v = a.v;
  e.w = a.w;
  e.r = a.red;
  e.g = a.green;
  e.b = a.blue;
  int rows = static_cast<int>(b.y) - static_cast<int>(a.y);
  e.endY = static_cast<int>(b.y);
  e.to = to;
  // An edge within one row gets zero steps, which avoids dividing by zero; ScanConvert moves past
  // it at once.
  if (rows <= 0) {
    e.dx = e.du = e.dv = e.dw = e.dr = e.dg = e.db = 0.0f;
    return;
  }
  // Holds the row count itself, which the lines below divide by.
  float inv = static_cast<float>(rows);
  e.dx = (b.x - a.x) / inv;
  e.du = (b.u - a.u) / inv;
  e.dv = (b.v - a.v) / inv;
  e.dw = (b.w - a.w) / inv;
  e.dr = (b.red - a.red) / inv;
  e.dg = (b.green - a.green) / inv;
  e.db = (b.blue - a.blue) / inv;
}

void StepEdge(SEdge& e) {
  e.x += e.dx;
  e.u += e.du;
  e.v += e.dv;
  e.w += e.dw;
  e.r += e.dr;
  e.g += e.dg;
  e.b += e.db;
}

// The base vertex only supplies the fields that an edge does not carry, such as y and z.
SSoftRastVertex EdgeValues(const SEdge& e, const SSoftRastVertex& base) {
  SSoftRastVertex r = base;
  r.x = e.x;
  r.u = e.u;
  r.v = e.v;
  r.w = e.w;
  r.red = e.r;
  r.green = e.g;
  r.blue = e.b;
  return r;
}

// Expects a convex polygon, so that each row is bounded by just two edges. The bottom row is
// exclusive: a square from (0,0) to (10,10) fills rows 0 to 9 and columns 0 to 9, and a polygon
// lying within one row draws nothing.
void ScanConvert(const SSoftRastVertex* v, int n, float depth, uint32_t flags, uint32_t flatColour,
                 const void* texture) {
  SoftRastFill fill = ChooseFill(flags);
  int top = 0, bottomRow = static_cast<int>(v[0].y);
  for (int i = 1; i < n; i++) {
    int y = static_cast<int>(v[i].y), x = static_cast<int>(v[i].x);
    int ty = static_cast<int>(v[top].y), tx = static_cast<int>(v[top].x);
    // Topmost row first, then leftmost column, so both chains start from one well-defined vertex.
    if (y < ty || (y == ty && x < tx)) top = i;
    bottomRow = std::max(bottomRow, y);
  }
  // One chain walks through the previous vertices, the other through the following ones.
  SEdge chain[2];
  // Adding n - 1 modulo n steps one vertex back without going negative.
  int dir[2] = {n - 1, 1};
  int walked[2] = {1, 1};
  for (int c = 0; c < 2; c++) {
    int to = (top + dir[c]) % n;
    StartEdge(chain[c], v[top], v[to], to);
  }
  int y = static_cast<int>(v[top].y);
  if (y < 0) y = 0;
  for (; y < bottomRow && y < SoftRastHeight; y++) {
    // A chain moves past every edge that ends at or above this row (more than one when
    // vertices share a row), so it never stays on an edge of no height.
    for (int c = 0; c < 2; c++) {
      // The walked count bounds the loop when no edge reaches further down.
      while (y >= chain[c].endY && walked[c] < n) {
        int from = chain[c].to, to = (from + dir[c]) % n;
        StartEdge(chain[c], v[from], v[to], to);
        walked[c]++;
      }
    }
    // Sides are chosen anew on each row, so either winding order works.
    int l = chain[0].x <= chain[1].x ? 0 : 1;
    EmitSpan(EdgeValues(chain[l], v[top]), EdgeValues(chain[1 - l], v[top]), y, depth, flags, flatColour,
             texture, fill);
    StepEdge(chain[0]);
    StepEdge(chain[1]);
  }
}

void DrawPolygon(const void* vertices, int count, float depth, uint32_t flags, const void* texture) {
  if (!SoftRastPixels || !SoftRastRows || !vertices || count < 3) return;
  if (count > MAX_INPUT) count = MAX_INPUT;
  bool textured = (flags & SOFTRAST_TEXTURED) != 0;
  if (textured) {
    SSoftRastTexels tex;
    if (!SoftRast_TexelsOf(texture, &tex)) return;
    // Without flag 0x10 the texture goes to the blend list, since texels skipped by the fill must
    // let later shapes show through. The fill itself does not change: this flag affects only the
    // placement.
    if (!(tex.flags & 0x10)) flags |= SOFTRAST_TRANSPARENT;
  }
  SSoftRastVertex v[MAX_CLIPPED];
  for (int i = 0; i < count; i++) {
    Convert(vertices, i, textured, &v[i]);
    // NaN or infinity would also make the later float-to-integer conversions undefined.
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return;  // no position: nothing to draw
  }
  // Read before clipping, which may replace the first vertex with one carrying another colour.
  uint32_t first = v[0].colour;
  int n = ClipPolygon(v, count);
  if (n < 3) return;
  uint32_t flat = textured ? first : Pack565(first);
  ScanConvert(v, n, depth, flags, flat, texture);
}

// Clips a segment to the screen; false when nothing is left.
bool ClipSegment(SSoftRastVertex& a, SSoftRastVertex& b) {
  // Both ends beyond the same border: no part can cross the screen.
  if (Outcode(a) & Outcode(b)) return false;
  for (int plane = 0; plane < 4; plane++) {
    float da = Distance(a, plane), db = Distance(b, plane);
    if (da < 0.0f && db < 0.0f) return false;
    if (da >= 0.0f && db >= 0.0f) continue;
    // Only one end is outside at this point. It is replaced at once, so the next plane measures
    // the shortened segment.
    SSoftRastVertex c = Between(a, b, da / (da - db));
    if (plane < 2) c.x = plane == 0 ? 0.0f : static_cast<float>(SoftRastWidth);
    else c.y = plane == 2 ? 0.0f : static_cast<float>(SoftRastHeight);
    if (da < 0.0f) a = c;
    else b = c;
  }
  return true;
}

}  // namespace

// ---- texture records ----

bool SoftRast_TexelsOf(const void* texture, SSoftRastTexels* out) {
  if (!texture) return false;
  const D3DTexture* t = static_cast<const D3DTexture*>(texture);
  if (!t->softPixels || t->surfaceWidth <= 0 || t->surfaceHeight <= 0) return false;
  out->texels = t->softPixels;
  out->width = t->surfaceWidth;
  out->height = t->surfaceHeight;
  out->flags = t->flags;
  return true;
}

// ---- entry points ----

void SoftRast_Init() {
  BuildTables();
  // White lines on every fourth texel over blue. Both values have bit 15 set, so no texel is
  // skipped by the fills.
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) SoftRastGridTexels[y * 64 + x] = (x % 4 == 0 || y % 4 == 0) ? 0xFFFF : 0x801F;
  SoftRastGridTexture = {};
  SoftRastGridTexture.softPixels = SoftRastGridTexels;
  SoftRastGridTexture.flags = D3DTEX_OPAQUE;
  SoftRastGridTexture.width = SoftRastGridTexture.surfaceWidth = 64;
  SoftRastGridTexture.height = SoftRastGridTexture.surfaceHeight = 64;
}

void SoftRast_BeginFrame(uint16_t* pixels, int width, int height, int pitch) {
  SoftRastPixels = pixels;
  SoftRastWidth = width > 0 ? width : 0;
  SoftRastHeight = height > 0 ? height : 0;
  SoftRastPitch = pitch;
  // With SoftRastPixels null, the draw calls, the clear and the flush all return early, so a frame
  // without a target needs no special handling by the caller.
  if (!pixels || SoftRastHeight == 0) {
    SoftRastPixels = nullptr;
    SoftRastSpansUsed = 0;
    return;
  }
  // The table is kept between frames and replaced only when the height changes. After a failed
  // allocation its recorded height is 0 and the next frame tries again.
  if (!SoftRastRows || RowTableHeight != SoftRastHeight) {
    free(SoftRastRows);
    SoftRastRows = static_cast<SSoftRastRow*>(malloc(sizeof(SSoftRastRow) * SoftRastHeight));
    RowTableHeight = SoftRastRows ? SoftRastHeight : 0;
    if (!SoftRastRows) {
      SoftRastPixels = nullptr;
      return;
    }
  }
  // Zeroed rows mean empty lists and no cover. This must go together with resetting the pool
  // count, or old lists would point at spans being reused.
  memset(SoftRastRows, 0, sizeof(SSoftRastRow) * SoftRastHeight);
  SoftRastSpansUsed = 0;
  // Needed because the flush writes only where spans lie; everything else keeps the cleared
  // colour.
  SoftRast_ClearFrame(0);
}

// Writes directly to the frame and leaves the span lists alone, so shapes already submitted still
// appear at the flush.
void SoftRast_ClearFrame(uint16_t colour) {
  if (!SoftRastPixels) return;
  for (int y = 0; y < SoftRastHeight; y++) {
    uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(SoftRastPixels) +
                                                static_cast<ptrdiff_t>(y) * SoftRastPitch);
    // Every display width offered is a multiple of 32.
    for (int block = 0; block < SoftRastWidth / 32; block++) std::fill_n(row + block * 32, 32, colour);
  }
}

// Opaque spans have to be in the frame before blending reads it. The lists are not emptied here
// but in BeginFrame, so a second flush in the same frame would blend the see-through spans twice.
void SoftRast_FlushSpans() {
  if (!SoftRastPixels || !SoftRastRows) return;
  for (int y = 0; y < SoftRastHeight; y++) {
    uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(SoftRastPixels) +
                                                static_cast<ptrdiff_t>(y) * SoftRastPitch);
    for (const SSoftRastSpan* s = SoftRastRows[y].opaque; s; s = s->next) s->fill(s, row + s->xStart);
    for (const SSoftRastSpan* s = SoftRastRows[y].blend; s; s = s->next) s->fill(s, row + s->xStart);
  }
}

void SoftRast_EndFrame() { SoftRast_FlushSpans(); }

void SoftRast_Shutdown() {}

void SoftRast_DrawFlatPoly(const void* vertices, int count, float depth, uint32_t flags) {
  // The textured bit must be cleared because it decides how many words Convert reads per vertex.
  DrawPolygon(vertices, count, depth, flags & ~(SOFTRAST_TEXTURED | SOFTRAST_PERSPECTIVE | SOFTRAST_TRANSPARENT),
              nullptr);
}

void SoftRast_DrawGouraudPoly(const void* vertices, int count, float depth, uint32_t flags) {
  DrawPolygon(vertices, count, depth,
              (flags | SOFTRAST_SHADED) & ~(SOFTRAST_TEXTURED | SOFTRAST_PERSPECTIVE | SOFTRAST_TRANSPARENT), nullptr);
}

void SoftRast_DrawTexturedPoly(const void* vertices, int count, float depth, uint32_t flags, void* texture) {
  // The perspective flag is passed on from the caller, while the transparent flag is cleared
  // because DrawPolygon derives it from the texture.
  DrawPolygon(vertices, count, depth, (flags | SOFTRAST_TEXTURED) & ~(SOFTRAST_SHADED | SOFTRAST_TRANSPARENT),
              texture);
}

void SoftRast_DrawGouraudTexturedPoly(const void* vertices, int count, float depth, uint32_t flags,
                                      void* texture) {
  DrawPolygon(vertices, count, depth, (flags | SOFTRAST_SHADED | SOFTRAST_TEXTURED) & ~SOFTRAST_TRANSPARENT,
              texture);
}

// Splits the line into one span per row, each covering an equal share of the width. From (10,5) to
// (40,7) there are 3 rows and a run of 10: columns 10 to 19, 20 to 29 and 30 to 39.
void SoftRast_DrawLine(const void* a, const void* b, float depth, uint32_t flags) {
  if (!SoftRastPixels || !SoftRastRows || !a || !b) return;
  // Lines go into the opaque lists: only the shaded flag counts.
  flags &= SOFTRAST_SHADED;
  SSoftRastVertex p, q;
  Convert(a, 0, false, &p);
  Convert(b, 0, false, &q);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) return;
  // The flat colour comes from the end passed first, so it is read before clipping and swapping
  // can change p.
  uint32_t first = p.colour;
  if (!ClipSegment(p, q)) return;
  // EmitSpan needs its left end first, so x must increase; y may then run up or down, which ystep
  // handles.
  if (q.x < p.x) std::swap(p, q);
  int y0 = static_cast<int>(p.y), y1 = static_cast<int>(q.y);
  int rows = std::abs(y1 - y0) + 1;
  int ystep = y1 >= y0 ? 1 : -1;
  float dx = q.x - p.x;
  float run = dx / static_cast<float>(rows);
  bool shaded = (flags & SOFTRAST_SHADED) != 0;
  // Short runs take a single colour from their left end; from 3 pixels on, or when the line is a
  // single row, the colour changes within the span.
  bool perPixel = shaded && (rows == 1 || run >= 3.0f);
  SoftRastFill flatFill = ChooseFill(flags & ~SOFTRAST_SHADED);
  SoftRastFill shadeFill = ChooseFill(flags);
  uint16_t flat = Pack565(first);
  for (int i = 0; i < rows; i++) {
    int row = y0 + i * ystep;
    // Clipping keeps a point lying exactly on the bottom border, so the row can equal the height.
    if (row < 0 || row >= SoftRastHeight) continue;
    float t0 = static_cast<float>(i) / static_cast<float>(rows);
    float t1 = static_cast<float>(i + 1) / static_cast<float>(rows);
    SSoftRastVertex l = Between(p, q, t0), r = Between(p, q, t1);
    l.x = p.x + run * static_cast<float>(i);
    r.x = l.x + run;
    if (!shaded) {
      EmitSpan(l, r, row, depth, flags, flat, nullptr, flatFill);
    } else if (perPixel) {
      EmitSpan(l, r, row, depth, flags, 0, nullptr, shadeFill);
    } else {
      // Packs the left colour to 565, since this span uses the flat fill and drops the shaded flag
      // to match.
      uint32_t c = static_cast<uint32_t>(static_cast<int>(l.red * 31.0f)) << 11 |
                   static_cast<uint32_t>(static_cast<int>(l.green * 63.0f)) << 5 |
                   static_cast<uint32_t>(static_cast<int>(l.blue * 31.0f));
      EmitSpan(l, r, row, depth, flags & ~SOFTRAST_SHADED, c & 0xFFFF, nullptr, flatFill);
    }
  }
}
