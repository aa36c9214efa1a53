/*
 * Turns the live bits into primitive records for one viewport and links them into its ordering
 * table. Bit_DrawAll fills BitView and loads the view rotation first, since the projection helpers
 * read both, and then runs the list passes in a fixed order. A typical pass projects a bit's
 * points relative to the eye, takes a record from the frame's primitive pool, fills it and links
 * it at an index derived from depth. Records linked later at the same index are drawn earlier, so
 * a draw-mode record is linked after the primitives it affects. A pass returns false when the pool
 * has no room left, which ends drawing for that viewport.
 */
#include "objects/bitrender.h"

#include <cstring>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/texnode.h"
#include "objects/bit.h"
#include "objects/blood.h"
#include "objects/camera.h"
#include "objects/glow.h"
#include "objects/polyline.h"
#include "objects/spark.h"
#include "objects/quadbit.h"
#include "objects/spritebit.h"
#include "render/dbuffer.h"
#include "render/m3d.h"

SBitView BitView;

namespace {

// The coprocessor leaves the newest screen point in GteScreenXY[1]; after a three-point projection
// the order is 0, 2, 1, as BitRender_Glass reads it.
void ProjectV0(SBitPoint* out) {
  Gte_TransformProjectV0();
  out->vx = GteMAC[0];
  out->vy = GteMAC[1];
  out->vz = GteMAC[2];
  out->sx = GteScreenXY[1].x;
  out->sy = GteScreenXY[1].y;
}

}  // namespace

// The fraction bits go first and then the eye is subtracted, so a position of 409600 with the eye
// at 40 gives 100 - 40 = 60. The difference has to fit 16 bits, which limits points to about 32767
// units from the eye on each axis.
void BitRender_Project(const CVector& p, SBitPoint* out) {
  GteV0[0] = static_cast<int16_t>((p.x >> 12) - BitView.eye[0]);
  GteV0[1] = static_cast<int16_t>((p.y >> 12) - BitView.eye[1]);
  GteV0[2] = static_cast<int16_t>((p.z >> 12) - BitView.eye[2]);
  ProjectV0(out);
}

// For points already in whole units, such as the corners of a chunk; passing a position with
// fraction bits would put it 4096 times too far out.
void BitRender_ProjectUnits(const CVector& p, SBitPoint* out) {
  GteV0[0] = static_cast<int16_t>(p.x - BitView.eye[0]);
  GteV0[1] = static_cast<int16_t>(p.y - BitView.eye[1]);
  GteV0[2] = static_cast<int16_t>(p.z - BitView.eye[2]);
  ProjectV0(out);
}

void BitRender_SetTexture(SPrimTexQuad* quad, const STextureNode* node) {
  quad->uv0 = {node->u0, node->v0};
  quad->clut = node->paletteId;
  quad->uv1 = {node->u1, node->v1};
  quad->tpage = node->texturePage;
  quad->uv2 = {node->u2, node->v2};
  // The fourth corner's coordinates are packed here as well as in uv3: u in the low byte, v in the
  // high byte.
  quad->pad2 = static_cast<uint16_t>(node->u3 | node->v3 << 8);
  quad->uv3 = {node->u3, node->v3};
  quad->pad3 = 0;
  quad->node.set(node);
}

// A triangle has no fourth corner to draw, yet pad2 still carries the node's fourth coordinate
// pair, as it does in the quad version.
void BitRender_SetTexture(SPrimTexTri* tri, const STextureNode* node) {
  tri->uv0 = {node->u0, node->v0};
  tri->clut = node->paletteId;
  tri->uv1 = {node->u1, node->v1};
  tri->tpage = node->texturePage;
  tri->uv2 = {node->u2, node->v2};
  tri->pad2 = static_cast<uint16_t>(node->u3 | node->v3 << 8);
  tri->node.set(node);
}

// Fills the record but does not link it. The caller links it after the primitives at the same
// index, so that it is drawn before them and sets their blending.
void BitRender_SetAdditive(SPrimDrawMode* mode) {
  mode->next.setNull();
  mode->command = BIT_ADDITIVE_DRAW_MODE;
  mode->node.setNull();
}

// ---------------------------------------------------------------------------------------------
// The list passes.

bool BitRender_SpecialDisplay() {
  // The cast is unchecked here and in the other passes: a list may hold just the class that its
  // pass casts to, which holds as long as the constructors link to the right head.
  for (CBit* b = SpecialDisplayList; b; b = b->mNext) static_cast<CSpecialDisplayBit*>(b)->Draw();
  return true;
}


namespace {

// Glow rows: the tip and the ring points of one spoke.
constexpr int GLOW_MAX_RINGS = 32;
constexpr int32_t GLOW_FAR = 20000;
constexpr int32_t GLOW_DIM_DEPTH = 700;
// Two neighbouring spokes are enough to draw the slice between them; BitRender_Glows swaps the
// rows as it goes round. Entry 0 is the tip, hence the extra element.
SPrimXY GlowRows[2][GLOW_MAX_RINGS + 1];

// Scales the three colour channels by dim/256 and keeps the top byte, which carries the
// primitive's command code. With dim 128 a channel of 200 becomes 200 * 128 >> 8 = 100; 256 or
// more returns the word unchanged.
uint32_t Dim(uint32_t word, int32_t dim) {
  if (dim >= 256) return word;
  uint32_t out = word & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= ((((word >> shift) & 0xFF) * static_cast<uint32_t>(dim)) >> 8) << shift;
  return out;
}

SPrimRGB RgbOf(uint32_t word) {
  return SPrimRGB{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16), 0};
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The tip and ring points of spoke i at angle a around the centre (cx, cy) at depth z.
void GlowRow(const CGlow* glow, int spoke, int32_t angle, int32_t cx, int32_t cy, int32_t z, int rings, SPrimXY* row) {
  // The sine is widened by 400/256, so the glow is about 1.56 times as wide as it is high in
  // screen pixels. A sine of 4096 (one) becomes 6400.
  const int32_t sx = Qvstub_FixedSin(angle) * 400 / 256;
  const int32_t cs = Qvstub_FixedCos(angle);
  int32_t r = glow->mSpokes[spoke].radius;
  for (int j = 0; j <= rings; j++) {
    // Fringe radii are increments: ring j lies at the spoke's radius plus the radii of the fringes
    // up to it.
    if (j > 0) r += glow->Fringe(j - 1, spoke).radius;
    // The caller has to rule out z = 0. A radius of 64 at depth 400 gives 64, which at a sine of
    // one puts the point 64 * 6400 / 4096 = 100 pixels to the right of the centre.
    const int32_t rs = r * 400 / z;
    row[j].x = static_cast<int16_t>(Clamp(cx + (rs * sx) / 4096, -100, 612));
    row[j].y = static_cast<int16_t>(Clamp(cy - (rs * cs) / 4096, -100, 340));
  }
}

}  // namespace

bool BitRender_Glows() {
  for (CBit* b = GlowList; b; b = b->mNext) {
    CGlow* glow = static_cast<CGlow*>(b);
    SBitPoint p;
    BitRender_Project(glow->mPos, &p);
    auto* mode = BitRender_Take<SPrimDrawMode>();
    if (!mode) return false;
    const int32_t z = p.vz;
    // The draw-mode record of a skipped glow stays taken for the frame.
    if (z <= 0 || z > GLOW_FAR || glow->mSpokeCount == 0) continue;
    // Fades a glow out as the camera gets close: depth 350 gives 350 * 255 / 700 + 1 = 128, half
    // brightness, and from depth 700 on it is 256, full brightness.
    const int32_t dim = z < GLOW_DIM_DEPTH ? z * 255 / GLOW_DIM_DEPTH + 1 : 256;
    int32_t cx, cy;
    // Nearer than half the projection distance the coprocessor's perspective divide saturates and
    // its screen point is wrong, so the centre is worked out again from the view coordinates.
    if (z < BitView.h / 2) {
      cx = Clamp(BitView.h * p.vx / z + BitView.centreX, -1024, 1023);
      cy = Clamp(BitView.h * p.vy / z + BitView.centreY, -1024, 1023);
    } else {
      cx = p.sx;
      cy = p.sy;
    }
    // A centre sitting on one of these limits is taken as clamped, its true place being unknown,
    // and the glow is dropped.
    if (cx == -1024 || cx == 1023 || cy == -1024 || cy == 1023) continue;
    // A row of GlowRows has room for the tip and 32 rings; further fringes are not drawn.
    const int rings = glow->mFringeCount > GLOW_MAX_RINGS ? GLOW_MAX_RINGS : static_cast<int>(glow->mFringeCount);
    const int count = static_cast<int>(glow->mSpokeCount);
    const int index = BitRender_Index(z);
    SPrimXY* prev = GlowRows[0];
    SPrimXY* cur = GlowRows[1];
    int32_t angle = glow->mStartAngle;
    // The slice of spoke 0 needs a row before it, so the last spoke is computed first at the start
    // angle. With 3 spokes the rows run 2, 0, 1, 2 and the fan closes.
    GlowRow(glow, count - 1, angle, cx, cy, z, rings, prev);
    angle += glow->mAngleStep;
    const uint32_t centre = Dim(glow->mCentreColour, dim);
    for (int i = 0; i < count; i++) {
      // The last spoke closes the fan at exactly the start angle.
      GlowRow(glow, i, i == count - 1 ? glow->mStartAngle : angle, cx, cy, z, rings, cur);
      // The mask has 32 bits and repeats after that: spoke 33 uses bit 1. A cleared bit hides both
      // the fan triangle and the fringes of the slice, while mFanOff hides the triangle alone.
      const bool on = (glow->mSpokeMask >> (i & 31)) & 1;
      const uint32_t spoke = Dim(glow->mSpokes[i].colour, dim);
      if (on && !glow->mFanOff) {
        auto* tri = BitRender_Take<SPrimGouraudTri>();
        if (!tri) return false;
        // The code byte of the centre colour survived Dim and becomes the triangle's command; for
        // the fringe quads below it comes from the outer colour.
        Prim_SetCommandWord(tri, centre);
        tri->xy0 = SPrimXY{static_cast<int16_t>(cx), static_cast<int16_t>(cy)};
        tri->rgb1 = RgbOf(spoke);
        tri->xy1 = prev[0];
        tri->rgb2 = RgbOf(spoke);
        tri->xy2 = cur[0];
        BitRender_Link(tri, index);
      }
      if (on) {
        for (int j = 0; j < rings; j++) {
          auto* quad = BitRender_Take<SPrimGouraudQuad>();
          if (!quad) return false;
          const uint32_t outer = Dim(glow->Fringe(j, i).colour, dim);
          // Each ring starts with the colour the one inside it ended on, the first with the
          // spoke's own, so the shading runs on without a step.
          const uint32_t inner = j == 0 ? spoke : Dim(glow->Fringe(j - 1, i).colour, dim);
          Prim_SetCommandWord(quad, outer);
          quad->xy0 = prev[j + 1];
          quad->rgb1 = RgbOf(outer);
          quad->xy1 = cur[j + 1];
          quad->rgb2 = RgbOf(inner);
          quad->xy2 = prev[j];
          quad->rgb3 = RgbOf(inner);
          quad->xy3 = cur[j];
          BitRender_Link(quad, index);
        }
      }
      // The row just drawn becomes the left side of the next slice. This happens for masked-out
      // spokes too, since their row still borders the next one.
      SPrimXY* t = prev;
      prev = cur;
      cur = t;
      angle += glow->mAngleStep;
    }
    BitRender_SetAdditive(mode);
    BitRender_Link(mode, index);
  }
  return true;
}

namespace {

// A texture coordinate one texel in, for sprites whose far edge would otherwise bleed.
void SubOne(uint8_t& coordinate) {
  // Subtracting from 0 would wrap to 255 and stretch the sprite over most of the texture page.
  QASSERT(coordinate != 0, "Sub on zero");
  coordinate = static_cast<uint8_t>(coordinate - 1);
}

void SetXY(SPrimXY& xy, int32_t x, int32_t y) {
  xy.x = static_cast<int16_t>(x);
  xy.y = static_cast<int16_t>(y);
}

}  // namespace

bool BitRender_FlatBits() {
  for (CBit* b = FlatBitList; b; b = b->mNext) {
    CFlatBit* bit = static_cast<CFlatBit*>(b);
    const SBitFrame* frame = bit->mFrame;
    const STextureNode* node = frame ? frame->texture.get() : nullptr;
    if (!node) continue;  // no animation set, or a frame without texture: nothing to draw
    SBitPoint p;
    BitRender_Project(bit->mPos, &p);
    auto* quad = BitRender_Take<SPrimTexQuad>();
    if (!quad) return false;
    if (p.vz <= 0 || p.vz < BitView.h / 2 || p.vz > BitView.farZ) {
      // Giving the record back works because it is the last one taken; nothing else may be taken
      // from the pool in between.
      BitRender_GiveBack(quad);
      continue;
    }
    // The scale has 7 fraction bits, so 128 is one pixel per frame unit. Size 500 at depth 1000
    // gives 64, and a frame 32 wide is drawn 32 * 64 >> 7 = 16 pixels wide. Above 512, four times
    // the frame's size, the sprite is dropped unless SPRITE_ANY_SIZE is set.
    const uint32_t s = static_cast<uint32_t>(bit->mSize * 128) / static_cast<uint32_t>(p.vz);
    if (s > 512 && !bit->TestFlag(SPRITE_ANY_SIZE)) {
      BitRender_GiveBack(quad);
      continue;
    }
    Prim_SetCommandWord(quad, bit->mColour);
    BitRender_SetTexture(quad, node);
    if (bit->mClut) quad->clut = bit->mClut;
    // Bits 5 and 6 of the texture page select the blend mode. mBlend is ORed in as it is, so it
    // must already be shifted into those bits.
    quad->tpage = static_cast<uint16_t>((quad->tpage & ~0x60u) | bit->mBlend);
    if (s >= 256 || bit->mRotation != 0) {
      SubOne(quad->uv1.u);
      SubOne(quad->uv2.v);
      SubOne(quad->uv3.u);
      SubOne(quad->uv3.v);
    }
    const int32_t si = static_cast<int32_t>(s);
    int32_t cx[4], cy[4];
    if (bit->mRotation == 0) {
      const int32_t x0 = p.sx + ((frame->x * si) >> 7);
      const int32_t y0 = p.sy + ((frame->y * si) >> 7);
      int32_t w = (frame->width * si) >> 7;
      int32_t h = (frame->height * si) >> 7;
      // Keeps a distant sprite visible: a width below 5 pixels is drawn as 2 and a height below 5
      // as 1, so a computed width of 4 also becomes 2.
      if (w < 5) w = 2;
      if (h < 5) h = 1;
      cx[0] = x0, cy[0] = y0;
      cx[1] = x0 + w, cy[1] = y0;
      cx[2] = x0, cy[2] = y0 + h;
      cx[3] = x0 + w, cy[3] = y0 + h;
    } else {
      const int32_t xs = (bit->mXScale * si) >> 12;
      const int32_t ys = (bit->mYScale * si) >> 12;
      const int32_t sn = Qvstub_FixedSin(bit->mRotation), cs = Qvstub_FixedCos(bit->mRotation);
      const int32_t lx[4] = {frame->x, frame->x + frame->width, frame->x, frame->x + frame->width};
      const int32_t ly[4] = {frame->y, frame->y, frame->y + frame->height, frame->y + frame->height};
      for (int i = 0; i < 4; i++) {
        // The shift of 19 removes the 12 fraction bits of the sine and cosine and the 7 of the
        // scale. An offset of 10 at cosine 4096 and scale 128 gives 10 * 4096 * 128 >> 19 = 10.
        cx[i] = p.sx + (((lx[i] * cs - ly[i] * sn) * xs) >> 19);
        cy[i] = p.sy + (((lx[i] * sn + ly[i] * cs) * ys) >> 19);
      }
    }
    // Mirroring swaps the left and right screen corners and leaves the texture coordinates as they
    // are.
    const int order[4] = {0, 1, 2, 3}, mirrored[4] = {1, 0, 3, 2};
    const int* k = bit->TestFlag(SPRITE_MIRROR) ? mirrored : order;
    SetXY(quad->xy0, cx[k[0]], cy[k[0]]);
    SetXY(quad->xy1, cx[k[1]], cy[k[1]]);
    SetXY(quad->xy2, cx[k[2]], cy[k[2]]);
    SetXY(quad->xy3, cx[k[3]], cy[k[3]]);
    // A non-zero fixed index overrides depth sorting, so the bit stays at that place in the table
    // at any distance.
    BitRender_Link(quad, bit->mFixedIndex ? bit->mFixedIndex : BitRender_Index(p.vz, bit->mDepthBias));
  }
  return true;
}

bool BitRender_GLines() {
  for (CBit* b = GLineList; b; b = b->mNext) {
    CGLine* line = static_cast<CGLine*>(b);
    SBitPoint a, e;
    BitRender_Project(line->mEndA, &a);
    // Both ends have to be in range. There is no clipping, so a line with one end outside is
    // dropped whole.
    if (!BitRender_InDepthRange(a.vz)) continue;
    BitRender_Project(line->mEndB, &e);
    if (!BitRender_InDepthRange(e.vz)) continue;
    auto* prim = BitRender_Take<SPrimGouraudLine>();
    if (!prim) return false;
    // Colour A's code byte is the line's command; only the channels of colour B are used.
    Prim_SetCommandWord(prim, line->mColourA);
    prim->rgb1 = {static_cast<uint8_t>(line->mColourB), static_cast<uint8_t>(line->mColourB >> 8),
                  static_cast<uint8_t>(line->mColourB >> 16), 0};
    SetXY(prim->xy0, a.sx, a.sy);
    SetXY(prim->xy1, e.sx, e.sy);
    // The nearer end decides the place in the table.
    BitRender_Link(prim, BitRender_Index(a.vz < e.vz ? a.vz : e.vz));
  }
  return true;
}

namespace {

// The segment record of the line passes, reused for every segment.
SProjectedSegment ClipLineBuf;
static_assert(sizeof ClipLineBuf <= 48, "SClipLineBuf too big");

// Walks one polyline: each segment from the end of the one before (the start point for the
// first). A segment whose nearer end is behind the camera is left out. Each drawn segment takes
// a draw-mode record and its line; the draw-mode record is linked after the line (so it applies
// to it) when the colour that decides blending is semi-transparent.
template <typename Line, typename Fill>
bool DrawPolyLine(const CVector& start, const SPolySegment* segments, int count, uint8_t fixedIndex,
                  uint32_t startColour, bool semiFromFirst, Fill fill) {
  const SViewCamera* camera = &Cam_CurrentView();
  ClipLineBuf.end[0] = start;
  uint32_t first = startColour;
  for (int i = 0; i < count; i++) {
    ClipLineBuf.end[1] = segments[i].point;
    const int32_t index = Qvstub_ProjectSegment(&ClipLineBuf, camera);
    if (index >= 0) {
      // Room for both records is checked before either is taken, so a full pool does not leave
      // half a pair behind.
      if (!BitRender_Room(static_cast<int32_t>(sizeof(SPrimDrawMode) + sizeof(Line)))) return false;
      uint8_t* mark = pNextPrim;
      auto* mode = BitRender_Take<SPrimDrawMode>();
      auto* line = BitRender_Take<Line>();
      if (!mode || !line) {
        // Going back to the mark returns whichever of the two records was taken.
        BitRender_GiveBack(mark);
        return false;
      }
      fill(line, first, segments[i].colour);
      // A screen word holds x in its low half and y in its high half: 0x00640032 is x 50, y 100.
      line->xy0 = {static_cast<int16_t>(ClipLineBuf.screen[0] & 0xFFFF), static_cast<int16_t>(ClipLineBuf.screen[0] >> 16)};
      line->xy1 = {static_cast<int16_t>(ClipLineBuf.screen[1] & 0xFFFF), static_cast<int16_t>(ClipLineBuf.screen[1] >> 16)};
      const int at = fixedIndex ? fixedIndex : index;
      BitRender_Link(line, at);
      // A shaded line takes its command from its first colour and a flat line from its segment's
      // colour, so the blending test looks at the same word. When the bit is clear, the draw-mode
      // record stays taken but unlinked.
      const uint32_t decides = semiFromFirst ? first : segments[i].colour;
      if (decides & POLY_SEMITRANS) {
        BitRender_SetAdditive(mode);
        BitRender_Link(mode, at);
      }
    }
    // Done for skipped segments too; otherwise the next one would start from the wrong point.
    ClipLineBuf.end[0] = ClipLineBuf.end[1];
    first = segments[i].colour;
  }
  return true;
}

}  // namespace

bool BitRender_GPolyLines() {
  for (CBit* b = GPolyLineList; b; b = b->mNext) {
    CGPolyLine* bit = static_cast<CGPolyLine*>(b);
    // The code byte of the starting colour is the line's command; the end colour supplies just its
    // three channels.
    auto fill = [](SPrimGouraudLine* line, uint32_t from, uint32_t to) {
      Prim_SetCommandWord(line, from);
      line->rgb1 = {static_cast<uint8_t>(to), static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(to >> 16), 0};
    };
    if (!DrawPolyLine<SPrimGouraudLine>(bit->mStart, bit->mSegments, bit->mSegmentCount, bit->mFixedIndex,
                                        bit->mStartColour, true, fill))
      return false;
  }
  return true;
}

bool BitRender_PolyLines() {
  for (CBit* b = PolyLineList; b; b = b->mNext) {
    CPolyLine* bit = static_cast<CPolyLine*>(b);
    // A flat line has no use for the colour before it, which is why the start colour is passed as
    // 0 below.
    auto fill = [](SPrimLine* line, uint32_t, uint32_t colour) { Prim_SetCommandWord(line, colour); };
    if (!DrawPolyLine<SPrimLine>(bit->mStart, bit->mSegments, bit->mSegmentCount, bit->mFixedIndex, 0, false,
                                 fill))
      return false;
  }
  return true;
}

bool BitRender_Pixels() {
  for (CBit* b = PixelList; b; b = b->mNext) {
    CPixelBit* bit = static_cast<CPixelBit*>(b);
    SBitPoint p;
    BitRender_Project(bit->mPos, &p);
    if (!BitRender_InDepthRange(p.vz)) continue;
    auto* tile = BitRender_Take<SPrimTile>();
    if (!tile) return false;
    const bool one = (bit->mSizeWord & 0xF) == 1;
    const uint32_t code = one ? PIXEL_CODE_ONE : PIXEL_CODE_TILE;
    // Keeps the three channels and the semi-transparency bit (0x02 of the code byte) of the bit's
    // colour; the rest of the command comes from the chosen tile shape.
    Prim_SetCommandWord(tile, (bit->mColour & 0x02FFFFFFu) | code << 24);
    SetXY(tile->xy, p.sx, p.sy);
    // The size word has the width in its low half and the height in its high half: 0x00030002 is 2
    // wide and 3 high.
    tile->w = static_cast<int16_t>(one ? 1 : bit->mSizeWord & 0xFFFF);
    tile->h = static_cast<int16_t>(one ? 1 : bit->mSizeWord >> 16);
    BitRender_Link(tile, BitRender_Index(p.vz, bit->mDepthBias));
  }
  return true;
}

// Draws chains of textured strips, where a link starts on the edge the link before it ended on.
// The links of a chain must therefore be neighbours in the list. New bits go to the head, so the
// link flagged SPRITE_CHAIN_FIRST has to be the newest of its chain.
bool BitRender_Linked2Ended() {
  // Carried from one link to the next: its end edge and end point, and whether it failed.
  SPrimXY prevQ1{0, 0}, prevQ2{0, 0}, prevB{0, 0};
  SPrimXY firstP1{0, 0}, firstP2{0, 0};
  bool failed = false;
  for (CBit* b = Linked2EndedBitList; b; b = b->mNext) {
    CLinked2EndedBit* bit = static_cast<CLinked2EndedBit*>(b);
    const SBitFrame* frame = bit->mFrame;
    const STextureNode* node = frame ? frame->texture.get() : nullptr;
    if (!node) {
      failed = true;
      continue;
    }
    const int32_t w = frame->width;
    auto halfWidth = [&](int32_t z) {
      // Size 100 with a frame 32 wide at depth 400 gives 8, halved to 4. The minimum of 2 keeps
      // far links from collapsing to a line, and depth 0 falls back to it as well.
      const int32_t hw = (z ? bit->mSize * w / z : 0) >> 1;
      return hw < 2 ? 2 : hw;
    };
    // After a link that was not drawn there is no usable edge to continue from, so this one
    // projects its own start and computes its own width there.
    const bool projectA = bit->TestFlag(SPRITE_CHAIN_FIRST) || failed;
    SBitPoint a{}, e{};
    int32_t hwA = 0;
    if (projectA) {
      BitRender_Project(bit->mEndA, &a);
      if (!BitRender_InDepthRange(a.vz)) {
        failed = true;
        continue;
      }
      hwA = halfWidth(a.vz);
    } else {
      a.sx = prevB.x;
      a.sy = prevB.y;
    }
    auto* quad = BitRender_Take<SPrimTexQuad>();
    if (!quad) return false;
    Prim_SetCommandWord(quad, bit->mColour);
    BitRender_SetTexture(quad, node);
    quad->uv1.u = static_cast<uint8_t>(quad->uv1.u - 1);
    quad->uv2.v = static_cast<uint8_t>(quad->uv2.v - 1);
    quad->uv3.u = static_cast<uint8_t>(quad->uv3.u - 1);
    quad->uv3.v = static_cast<uint8_t>(quad->uv3.v - 1);
    BitRender_Project(bit->mEndB, &e);
    if (!BitRender_InDepthRange(e.vz)) {
      BitRender_GiveBack(quad);
      failed = true;
      continue;
    }
    const int32_t hwB = halfWidth(e.vz);
    const int32_t dx = e.sx - a.sx, dy = e.sy - a.sy;
    const int32_t len = Geom_SquareRoot(dx * dx + dy * dy);
    // Ends that meet on one pixel have no direction, and the length is a divisor below.
    if (len == 0) {
      BitRender_GiveBack(quad);
      failed = true;
      continue;
    }
    SPrimXY p1, p2, q1, q2;
    if (projectA) {
      // The offset is the link's direction turned by a right angle and scaled to the half width.
      // For dx 30, dy 40, length 50 and half width 5 it is (4, -3), added for one corner and
      // subtracted for the other.
      const int32_t ox = dy * hwA / len, oy = -(dx * hwA / len);
      SetXY(p1, a.sx + ox, a.sy + oy);
      SetXY(p2, a.sx - ox, a.sy - oy);
    } else {
      p1 = prevQ1;
      p2 = prevQ2;
    }
    if (bit->TestFlag(SPRITE_CHAIN_FIRST)) {
      firstP1 = p1;
      firstP2 = p2;
    }
    // The closing link ends on the corners saved from the first link instead of its own, so the
    // loop joins without a gap.
    if (bit->TestFlag(SPRITE_CHAIN_CLOSE)) {
      q1 = firstP1;
      q2 = firstP2;
    } else {
      const int32_t ox = dy * hwB / len, oy = -(dx * hwB / len);
      SetXY(q1, e.sx + ox, e.sy + oy);
      SetXY(q2, e.sx - ox, e.sy - oy);
    }
    // SPRITE_MIRROR swaps the two long sides. SPRITE_ACROSS turns the texture by a quarter, so
    // that its top edge lies across end B instead of along the link.
    switch (bit->mFlags & (SPRITE_MIRROR | SPRITE_ACROSS)) {
      case 0:
        quad->xy0 = p1, quad->xy1 = q1, quad->xy2 = p2, quad->xy3 = q2;
        break;
      case SPRITE_MIRROR:
        quad->xy0 = p2, quad->xy1 = q2, quad->xy2 = p1, quad->xy3 = q1;
        break;
      case SPRITE_ACROSS:
        quad->xy0 = q2, quad->xy1 = q1, quad->xy2 = p2, quad->xy3 = p1;
        break;
      default:
        quad->xy0 = q1, quad->xy1 = q2, quad->xy2 = p1, quad->xy3 = p2;
        break;
    }
    BitRender_Link(quad, BitRender_Index(e.vz, bit->mDepthBias));
    // Reached just by links that were drawn; a failed one leaves these values alone and sets
    // failed instead.
    prevQ1 = q1;
    prevQ2 = q2;
    SetXY(prevB, e.sx, e.sy);
    failed = false;
  }
  return true;
}

namespace {

// The coprocessor input of a world point with 12 fraction bits, relative to the eye.
void LoadEyeRelative(int16_t* v, const CVector& p) {
  v[0] = static_cast<int16_t>((p.x >> 12) - BitView.eye[0]);
  v[1] = static_cast<int16_t>((p.y >> 12) - BitView.eye[1]);
  v[2] = static_cast<int16_t>((p.z >> 12) - BitView.eye[2]);
}

SPrimXY ScreenXY(const SGteScreenPoint& p) { return SPrimXY{p.x, p.y}; }

// A record out of room already checked with BitRender_Room.
template <typename T>
T* Carve() {
  // Makes no check of its own: the caller must have asked BitRender_Room for the total of the
  // records it carves.
  T* record = reinterpret_cast<T*>(pNextPrim);
  pNextPrim += sizeof(T);
  return record;
}

// The screen winding of three points, through the coprocessor.
int32_t Winding(const SBitPoint& a, const SBitPoint& b, const SBitPoint& c) {
  // Entry 1 is the newest point, so the third goes there. This overwrites the coprocessor's screen
  // points, so projected points must be copied out first, as BitRender_ChunkBits does.
  GteScreenXY[0] = {a.sx, a.sy};
  GteScreenXY[2] = {b.sx, b.sy};
  GteScreenXY[1] = {c.sx, c.sy};
  Gte_ScreenWinding();
  return GteMAC0;
}

}  // namespace

bool BitRender_Glass() {
  for (CBit* b = GlassList; b; b = b->mNext) {
    CGlass* glass = static_cast<CGlass*>(b);
    LoadEyeRelative(GteV0, glass->mCorners[0]);
    LoadEyeRelative(GteV1, glass->mCorners[1]);
    LoadEyeRelative(GteV2, glass->mCorners[2]);
    Gte_TransformProjectV012();
    const int32_t z = GteMAC[2];  // the view depth of corner 2, projected last
    if (!BitRender_Room(sizeof(SPrimFlatTri) + sizeof(SPrimDrawMode))) return false;
    auto* tri = Carve<SPrimFlatTri>();
    auto* mode = Carve<SPrimDrawMode>();
    Prim_SetCommandWord(tri, uint32_t{glass->mDrawn[0]} | uint32_t{glass->mDrawn[1]} << 8 |
                                 uint32_t{glass->mDrawn[2]} << 16 | uint32_t{PRIM_FLAT_TRI | PRIM_FLAG_SEMITRANS} << 24);
    tri->xy0 = ScreenXY(GteScreenXY[0]);
    tri->xy1 = ScreenXY(GteScreenXY[2]);
    tri->xy2 = ScreenXY(GteScreenXY[1]);
    BitRender_SetAdditive(mode);
    const int index = BitRender_Index(z);
    BitRender_Link(tri, index);
    // Linked after the triangle at the same index, so the additive mode is set before the triangle
    // is drawn.
    BitRender_Link(mode, index);
  }
  return true;
}

bool BitRender_QuadBits() {
  for (CBit* b = QuadBitList; b; b = b->mNext) {
    CQuadBit* bit = static_cast<CQuadBit*>(b);
    if (!bit->mTexture) continue;
    auto* quad = BitRender_Take<SPrimTexQuad>();
    if (!quad) return false;
    SBitPoint p[4];
    bool inRange = true;
    int32_t deepest = 0;
    // Stops at the first corner out of range, which drops the whole quad. The farthest corner
    // decides its place in the table.
    for (int i = 0; i < 4 && inRange; i++) {
      BitRender_Project(bit->Corner(i), &p[i]);
      inRange = BitRender_InDepthRange(p[i].vz);
      if (i == 0 || p[i].vz > deepest) deepest = p[i].vz;
    }
    if (!inRange) {
      BitRender_GiveBack(quad);
      continue;
    }
    Prim_SetCommandWord(quad, bit->mColour);
    BitRender_SetTexture(quad, bit->mTexture);
    if (bit->mFlags & QUADBIT_SUBTRACTIVE)
      quad->tpage = static_cast<uint16_t>((quad->tpage & ~0x60u) | SEMITRANS_SUBTRACT << 5);
    SetXY(quad->xy0, p[0].sx, p[0].sy);
    SetXY(quad->xy1, p[1].sx, p[1].sy);
    SetXY(quad->xy2, p[2].sx, p[2].sy);
    SetXY(quad->xy3, p[3].sx, p[3].sy);
    BitRender_Link(quad, BitRender_Index(deepest, bit->mDepthBias));
  }
  return true;
}

// Room a chunk needs: four faces and the two texture-window records.
constexpr int32_t CHUNK_RECORD_BYTES = 4 * static_cast<int32_t>(sizeof(SPrimTexTri)) + 2 * 16;
// Four textured triangles of 40 bytes and two window records of 16 make 192. This is the worst
// case; faces that are culled take nothing.
static_assert(CHUNK_RECORD_BYTES == 192);
constexpr uint32_t TEXTURE_WINDOW_OFF = 0xE2000000u;

bool BitRender_ChunkBits() {
  for (CBit* b = ChunkBitList; b; b = b->mNext) {
    CChunkBit* bit = static_cast<CChunkBit*>(b);
    if (!BitRender_Room(CHUNK_RECORD_BYTES)) return false;
    SBitPoint s[4];
    bool inRange = true;
    int32_t deepest = 0;
    for (int i = 0; i < 4 && inRange; i++) {
      BitRender_ProjectUnits(CVector{bit->mWorld[i][0], bit->mWorld[i][1], bit->mWorld[i][2]}, &s[i]);
      inRange = BitRender_InDepthRange(s[i].vz);
      if (i == 0 || s[i].vz > deepest) deepest = s[i].vz;
    }
    // No record has been carved yet at this point, so there is nothing to give back.
    if (!inRange) continue;
    const int index = BitRender_Index(deepest);
    SPrimDrawMode* windowOn = nullptr;
    if (bit->mTextureWindow != 0) {
      // Linked first, drawn last: the window is switched off again after the faces.
      auto* off = Carve<SPrimDrawMode>();
      windowOn = Carve<SPrimDrawMode>();
      off->next.setNull();
      off->command = TEXTURE_WINDOW_OFF;
      off->node.setNull();
      windowOn->next.setNull();
      windowOn->command = bit->mTextureWindow;
      windowOn->node.setNull();
      BitRender_Link(off, index);
    }
    struct SFace {
      int a, b, c, colour;
    };
    // Three corner indices and a colour index for the four faces of a tetrahedron. The corner
    // order fixes the winding, so swapping two indices would cull the face when it should show.
    static constexpr SFace Faces[4] = {{0, 1, 2, 0}, {0, 3, 1, 1}, {1, 3, 2, 2}, {2, 3, 0, 3}};
    for (const SFace& f : Faces) {
      // A positive winding means that the face is turned away. The visible faces of a convex solid
      // do not overlap on screen, so they can share one index in any order.
      if (Winding(s[f.a], s[f.b], s[f.c]) > 0) continue;
      auto* tri = Carve<SPrimTexTri>();
      Prim_SetCommandWord(tri, (bit->mColours[f.colour] & 0xFFFFFFu) | uint32_t{PRIM_TEX_TRI} << 24);
      SetXY(tri->xy0, s[f.a].sx, s[f.a].sy);
      SetXY(tri->xy1, s[f.b].sx, s[f.b].sy);
      SetXY(tri->xy2, s[f.c].sx, s[f.c].sy);
      // The packed words hold u in the low byte, v in the next and a 16-bit value above:
      // 0x12345678 gives u 0x78, v 0x56 and palette 0x1234.
      tri->uv0 = {static_cast<uint8_t>(bit->mUV0Clut), static_cast<uint8_t>(bit->mUV0Clut >> 8)};
      tri->clut = static_cast<uint16_t>(bit->mUV0Clut >> 16);
      tri->uv1 = {static_cast<uint8_t>(bit->mUV1Page), static_cast<uint8_t>(bit->mUV1Page >> 8)};
      tri->tpage = static_cast<uint16_t>(bit->mUV1Page >> 16);
      tri->uv2 = {static_cast<uint8_t>(bit->mUV2), static_cast<uint8_t>(bit->mUV2 >> 8)};
      tri->pad2 = 0;
      tri->node.set(bit->mTexture);
      BitRender_Link(tri, index);
    }
    // Linked last and so drawn first: the window is on for this chunk's faces and the other record
    // turns it off after them.
    if (windowOn) BitRender_Link(windowOn, index);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

void Bit_DrawAll() {
  if (!pCurrentViewport || !pDoubleBuffer || !pDoubleBuffer->CurrentViewOT) return;
  const SViewCamera& camera = Cam_CurrentView();
  const SViewport& vp = *pCurrentViewport;
  for (int i = 0; i < 3; i++) BitView.eye[i] = camera.position[i];
  BitView.nearZ = vp.near;
  BitView.farZ = vp.far;
  BitView.h = vp.projection;
  BitView.centreX = vp.centreX;
  BitView.centreY = vp.centreY;
  BitView.table = pDoubleBuffer->CurrentViewOT;
  BitView.mainTable = pDoubleBuffer->CurrentViewOT == pDoubleBuffer->OT;

  memcpy(GteRotation, camera.scaledViewRotation, sizeof GteRotation);
  // The eye is already subtracted from the points before they are loaded, so the transform must
  // only rotate; a translation left over from other drawing would shift every bit.
  GteTranslation[0] = GteTranslation[1] = GteTranslation[2] = 0;

  // The order is also a priority: when the pool runs out, the passes after the failing one are
  // skipped, so the linked strips are the first to go missing.
  bool (*const passes[])() = {BitRender_SpecialDisplay, BitRender_Glows,     BitRender_GPolyLines,
                              BitRender_PolyLines,      BitRender_FlatBits,  BitRender_Glass,
                              BitRender_GLines,         BitRender_QuadBits,  BitRender_ChunkBits,
                              BitRender_Pixels,         BitRender_Linked2Ended};
  for (auto pass : passes)
    if (!pass()) return;
}
