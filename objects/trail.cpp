/*
 * Draws additive bands through rows of world points, as a textured ribbon or a plain shaded trail.
 * A draw projects its points into Work, gives them screen normals, spreads them sideways into
 * Edges, then links the quads of a segment into the order table at the depth of its nearer end.
 * The stages must run in that order, as a later one reads what an earlier one stored. Both kinds
 * share Work and Edges, so one draw has to finish before the next begins. The points belong to the
 * ribbon or trail, from constructor to destructor.
 */
#include "objects/trail.h"

#include <cstdlib>
#include <cstring>

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/texnode.h"
#include "objects/bitrender.h"

namespace {

// The points as drawn this frame; one ribbon at a time.
SRibbonScreen Work[RIBBON_MAX_POINTS];

// Screen points around a point: its centre and the inner and outer edges on both sides.
struct SEdges {
  SPrimXY centre, innerP, innerM, outerP, outerM;
};
// Entry i belongs to Work[i] and holds for the current ribbon once ComputeEdges has run.
SEdges Edges[RIBBON_MAX_POINTS];

// A bad count is reported, then held to 2..36 so that the points fit the work storage.
int CheckedPoints(int numPoints, int leaveTrail) {
  QASSERT(numPoints > 1, "NumPoints must be at least 2");
  QASSERT(numPoints <= RIBBON_MAX_POINTS, "NumPoints too big for buffer.");
  // This value is reported but not corrected; CTrail::Draw takes any non-zero value as on.
  QASSERT(leaveTrail == 0 || leaveTrail == 1, "LeaveTrail must be 0 or 1");
  if (numPoints < 2) return 2;
  if (numPoints > RIBBON_MAX_POINTS) return RIBBON_MAX_POINTS;
  return numPoints;
}

// The block passes to the caller, which frees it with Mem_Free. Clearing it also makes the colours
// black, which adds nothing to the picture in an additive draw.
SRibbonPoint* NewPoints(int count) {
  const int32_t bytes = count * static_cast<int32_t>(sizeof(SRibbonPoint));
  auto* p = static_cast<SRibbonPoint*>(Mem_Alloc(bytes, 0, 1, nullptr));
  memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

// Projects every point; a point is on when its depth lies in the viewport's range, and its
// screen half-widths are then half-width x 400 / depth. An off point has no width.
void ProjectPoints(const SRibbonPoint* points, int count, bool outerToo) {
  for (int i = 0; i < count; i++) {
    SRibbonScreen& w = Work[i];
    w.depth = Bit_ProjectPoint(points[i].pos, &w.xy);
    // The depth > 0 test also guards the divisions below, whatever range the viewport has.
    w.off = !(BitRender_InDepthRange(w.depth) && w.depth > 0);
    if (w.off) {
      w.inner = w.outer = 0;
    } else {
      // A half-width of 20 at depth 800 gives 20 * 400 / 800 = 10 pixels. The division drops the
      // fraction, so a half-width of 1 vanishes beyond depth 400.
      w.inner = points[i].inner * 400 / w.depth;
      w.outer = outerToo ? points[i].outer * 400 / w.depth : 0;
    }
  }
}

// The shift by 6 cancels the normal's length of about 64: nx = 64 and width 10 give 640 >> 6 = 10
// pixels. Both signs use the same rounded offset, so the two edges stay symmetric about the
// centre.
SPrimXY Offset(SPrimXY p, int32_t nx, int32_t ny, int32_t width, int sign) {
  const int32_t ox = (nx * width) >> 6, oy = (ny * width) >> 6;
  return SPrimXY{static_cast<int16_t>(p.x + sign * ox), static_cast<int16_t>(p.y + sign * oy)};
}

// Needs the final normals of all count points, the last one included. A point without width or
// normal gets five equal points, so its band closes to a tip there.
void ComputeEdges(int count) {
  for (int i = 0; i < count; i++) {
    const SRibbonScreen& w = Work[i];
    SEdges& e = Edges[i];
    e.centre = w.xy;
    e.innerP = Offset(w.xy, w.nx, w.ny, w.inner, 1);
    e.innerM = Offset(w.xy, w.nx, w.ny, w.inner, -1);
    e.outerP = Offset(w.xy, w.nx, w.ny, w.outer, 1);
    e.outerM = Offset(w.xy, w.nx, w.ny, w.outer, -1);
  }
}

bool ZeroNormal(const SRibbonScreen& w) { return w.nx == 0 && w.ny == 0; }

SPrimRGB Rgb(uint8_t r, uint8_t g, uint8_t b) { return SPrimRGB{r, g, b, 0}; }

constexpr uint8_t RIBBON_QUAD_CODE = PRIM_GOURAUD_TEX_QUAD | PRIM_FLAG_SEMITRANS;  // 0x3E
constexpr uint8_t TRAIL_QUAD_CODE = PRIM_GOURAUD_QUAD | PRIM_FLAG_SEMITRANS;       // 0x3A
// The window command with its mask and offset bits all zero, so texture coordinates pass
// unchanged.
constexpr uint32_t TEXTURE_WINDOW_OFF = 0xE2000000u;

void SetTextureWindow(SPrimDrawMode* record, uint32_t command) {
  record->next.setNull();
  record->command = command;
  record->node.setNull();
}

// One textured quad of a ribbon segment: corners 0 and 2 on point i's side with v, corners 1
// and 3 on point i - 1's side with v + the v step; u runs from uA (corners 0, 1) to uB (2, 3).
void FillRibbonQuad(SPrimGouraudTexQuad* q, const STextureNode* node, SPrimXY c0, SPrimXY c1, SPrimXY c2, SPrimXY c3,
                    SPrimRGB k0, SPrimRGB k1, SPrimRGB k2, SPrimRGB k3, int uA, int uB, int v, int vStep) {
  // The first corner's colour shares a word with the primitive code, so it has no field of its
  // own: r 0x10, g 0x20, b 0x30 give 0x3E302010.
  Prim_SetCommandWord(q, static_cast<uint32_t>(k0.r | k0.g << 8 | k0.b << 16) | static_cast<uint32_t>(RIBBON_QUAD_CODE) << 24);
  q->xy0 = c0;
  q->uv0 = {static_cast<uint8_t>(uA), static_cast<uint8_t>(v)};
  q->clut = node->paletteId;
  q->rgb1 = k1;
  q->xy1 = c1;
  q->uv1 = {static_cast<uint8_t>(uA), static_cast<uint8_t>(v + vStep)};
  q->tpage = node->texturePage;
  q->rgb2 = k2;
  q->xy2 = c2;
  q->uv2 = {static_cast<uint8_t>(uB), static_cast<uint8_t>(v)};
  q->pad2 = 0;
  q->rgb3 = k3;
  q->xy3 = c3;
  q->uv3 = {static_cast<uint8_t>(uB), static_cast<uint8_t>(v + vStep)};
  q->pad3 = 0;
  q->node.set(node);
}

// Corners run as in the ribbon quad: 0 and 2 on point i, 1 and 3 on point i - 1.
void FillTrailQuad(SPrimGouraudQuad* q, SPrimXY c0, SPrimXY c1, SPrimXY c2, SPrimXY c3, SPrimRGB k0, SPrimRGB k1,
                   SPrimRGB k2, SPrimRGB k3) {
  Prim_SetCommandWord(q, static_cast<uint32_t>(k0.r | k0.g << 8 | k0.b << 16) | static_cast<uint32_t>(TRAIL_QUAD_CODE) << 24);
  q->xy0 = c0;
  q->rgb1 = k1;
  q->xy1 = c1;
  q->rgb2 = k2;
  q->xy2 = c2;
  q->rgb3 = k3;
  q->xy3 = c3;
}

int32_t Sin(int32_t angle) { return Qvstub_FixedSin(angle); }

}  // namespace

// The screen point is written whatever the depth is; the caller has to judge the returned depth
// before using it.
int32_t Bit_ProjectPoint(const CVector& position, SPrimXY* screen) {
  SBitPoint p;
  BitRender_Project(position, &p);
  screen->x = p.sx;
  screen->y = p.sy;
  return p.vz;
}

// Reads record[1], so it must not be called for the last point. The segment is turned a quarter
// and scaled to 64 with x squeezed by 320/512, then x is stretched back. A vertical segment with
// dy = 10 gives nx = 64 * 512 / 320 = 102 and ny = 0; a horizontal one with dx = 16 gives nx = 0
// and ny = -64.
void Bit_EdgeNormal(const SRibbonScreen* record, int32_t* nx, int32_t* ny, int32_t minLength) {
  const SRibbonScreen& next = record[1];
  *nx = *ny = 0;
  if (record->off || next.off) return;
  const int32_t dy = next.xy.y - record->xy.y;
  const int32_t dx = ((next.xy.x - record->xy.x) * 320) / 512;  // aspect correction
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  // Length without a square root, as the longer side plus half the shorter: sides 3 and 4 give 4 +
  // 1 = 5, sides 10 and 10 give 15 instead of 14.1.
  const int32_t length = (ax > ay ? ax : ay) + (ax > ay ? ay : ax) / 2;
  // The zero test keeps the divisions below valid even for a minimum length of 0.
  if (length < minLength || length == 0) return;
  *ny = -dx * 64 / length;
  *nx = (dy * 64 / length) * 512 / 320;
}

// ---------------------------------------------------------------------------------------------

CTexturedRibbon::CTexturedRibbon(int numPoints, int leaveTrail) {
  // Loops and allocation use the held count, not the argument, so they agree with the size of the
  // work arrays.
  mPointCount = CheckedPoints(numPoints, leaveTrail);
  mPoints = NewPoints(mPointCount);
  mLeaveTrail = static_cast<uint8_t>(leaveTrail);
  mTexture = nullptr;
  mHidden = 0;
  mUOffset = 0;
  mVScroll = 0;
  mVStep = 8;
  mWobble = 0;
}

CTexturedRibbon::~CTexturedRibbon() { Mem_Free(mPoints); }

// Has to succeed before the first Draw. A failed lookup leaves mTexture null, and Draw then
// returns without drawing.
void CTexturedRibbon::SetTexture(uint32_t checksum) {
  mTexture = Spool_FindTexture(checksum);
  QASSERT(mTexture != nullptr, "Could not find texture for ribbon");
}

void CTexturedRibbon::SetColours(int r, int g, int b, int er, int eg, int eb) {
  for (int i = 0; i < mPointCount; i++) {
    SRibbonPoint& p = mPoints[i];
    p.r = static_cast<uint8_t>(r), p.g = static_cast<uint8_t>(g), p.b = static_cast<uint8_t>(b);
    p.er = static_cast<uint8_t>(er), p.eg = static_cast<uint8_t>(eg), p.eb = static_cast<uint8_t>(eb);
  }
}

void CTexturedRibbon::SetWidths(int inner, int outer) {
  for (int i = 0; i < mPointCount; i++) {
    mPoints[i].inner = static_cast<uint16_t>(inner);
    mPoints[i].outer = static_cast<uint16_t>(outer);
  }
}

void CTexturedRibbon::Draw() {
  if (mHidden) return;
  QASSERT(mTexture != nullptr, "CTexturedRibbon has no texture set");
  if (!mTexture) return;
  const int n = mPointCount;
  ProjectPoints(mPoints, n, true);

  // Normals: a segment too short keeps the direction of the one before.
  int32_t lastX = 0, lastY = 0;
  // Segments touching an off point also give (0, 0) and inherit the last direction. Before the
  // first usable segment there is nothing to inherit, so those points keep a zero normal.
  for (int i = 0; i < n - 1; i++) {
    int32_t nx, ny;
    Bit_EdgeNormal(&Work[i], &nx, &ny, 4);
    if (nx == 0 && ny == 0) nx = lastX, ny = lastY;
    Work[i].nx = lastX = nx;
    Work[i].ny = lastY = ny;
  }
  // The last point starts no segment, so it takes the direction of the one that ends there.
  Work[n - 1].nx = lastX;
  Work[n - 1].ny = lastY;
  ComputeEdges(n);

  const STextureNode* node = mTexture;
  const int texU = node->u0, texV = node->v0;
  const int u0 = texU + (mUOffset & 63);
  // The window keeps the low 6 bits of u and v and repeats a 64 by 64 tile at the texture's
  // corner, which must lie on a multiple of 8. With texU = 64 and texV = 128 the command is
  // 0xE2082318.
  const uint32_t windowOn = 0xE2000318u | ((static_cast<uint32_t>((texV & 0xF8) << 5) | (texU & 0xF8)) << 7);
  const int F = GLevelFrameCount;
  int32_t vScroll = mVScroll;
  SEdges prev = Edges[0];
  for (int i = 1; i < n; i++) {
    const SRibbonScreen& a = Work[i - 1];
    const SRibbonScreen& w = Work[i];
    if (a.off || w.off) {
      // A point outside the depth range has no width and no trustworthy screen point: the
      // segments touching it are left out and the band restarts from the next point.
      prev = Edges[i];
      continue;
    }
    // Zero normals occur just ahead of the first usable segment. prev is left alone, so the first
    // drawn segment reaches back to the earlier point.
    if (ZeroNormal(a) || ZeroNormal(w)) continue;
    SEdges& e = Edges[i];
    // The angle depends on the frame count and not on i, so the second half sways as one piece.
    // The outer edges stay where they are.
    if (mWobble && i >= n / 2) {
      e.innerP.y = static_cast<int16_t>(e.innerP.y + Sin(F * 200 + 130) * 2 / 4096);
      const int32_t innerOffsetY = (w.ny * w.inner) >> 6;
      e.centre.y = static_cast<int16_t>(e.centre.y + Sin(F * 250) * 3 / 4096);
      // Built from the centre already moved above, so this edge follows the centre's sway and adds
      // its own; the order of these statements matters.
      e.innerM.y = static_cast<int16_t>(e.centre.y - innerOffsetY + Sin(F * 150 + 100) * 2 / 4096);
    }
    const int index = BitRender_Index(a.depth < w.depth ? a.depth : w.depth);
    // Running out of room ends the ribbon here; segments linked earlier stay in the order table.
    if (!BitRender_Room(288)) return;
    uint8_t* const mark = pNextPrim;
    auto* windowOffRec = BitRender_Take<SPrimDrawMode>();
    auto* innerP = BitRender_Take<SPrimGouraudTexQuad>();
    auto* outerP = BitRender_Take<SPrimGouraudTexQuad>();
    auto* innerM = BitRender_Take<SPrimGouraudTexQuad>();
    auto* outerM = BitRender_Take<SPrimGouraudTexQuad>();
    auto* windowOnRec = BitRender_Take<SPrimDrawMode>();
    auto* mode = BitRender_Take<SPrimDrawMode>();
    // A segment is linked whole or not at all, so a partly taken set goes back to the mark.
    if (!windowOffRec || !innerP || !outerP || !innerM || !outerM || !windowOnRec || !mode) {
      BitRender_GiveBack(mark);
      return;
    }

    const SRibbonPoint& pi = mPoints[i];
    const SRibbonPoint& pp = mPoints[i - 1];
    const SPrimRGB centreI = Rgb(pi.r, pi.g, pi.b), centreP = Rgb(pp.r, pp.g, pp.b);
    const SPrimRGB edgeI = Rgb(pi.er, pi.eg, pi.eb), edgeP = Rgb(pp.er, pp.eg, pp.eb);
    const SPrimRGB black = Rgb(0, 0, 0);
    // v falls by one step from segment to segment while a quad adds the step on its older side, so
    // neighbours meet. With scroll 0 and step 8, segment 1 has v 0 at point 1; segment 2 has 56 +
    // 8 = 64 there, which the window folds to 0.
    const int v = texV + (vScroll & 63);
    const int step = mVStep;
    // Across the band, u runs u0 at outerP, then + 16 at innerP, + 32 at the centre, + 48 at
    // innerM and + 64 at outerM, so one tile spans the full width.
    FillRibbonQuad(innerP, node, e.innerP, prev.innerP, e.centre, prev.centre, edgeI, edgeP, centreI, centreP,
                   u0 + 16, u0 + 32, v, step);
    FillRibbonQuad(outerP, node, e.outerP, prev.outerP, e.innerP, prev.innerP, black, black, edgeI, edgeP, u0,
                   u0 + 16, v, step);
    FillRibbonQuad(innerM, node, e.innerM, prev.innerM, e.centre, prev.centre, edgeI, edgeP, centreI, centreP,
                   u0 + 48, u0 + 32, v, step);
    FillRibbonQuad(outerM, node, e.outerM, prev.outerM, e.innerM, prev.innerM, black, black, edgeI, edgeP,
                   u0 + 64, u0 + 48, v, step);
    // The window is drawing state and not part of a quad; left on, it would fold the coordinates
    // of whatever is drawn next.
    SetTextureWindow(windowOffRec, TEXTURE_WINDOW_OFF);
    SetTextureWindow(windowOnRec, windowOn);
    BitRender_SetAdditive(mode);
    // Later links are drawn first: draw mode, window, the four quads, window off.
    BitRender_Link(windowOffRec, index);
    BitRender_Link(innerP, index);
    BitRender_Link(outerP, index);
    BitRender_Link(innerM, index);
    BitRender_Link(outerM, index);
    BitRender_Link(windowOnRec, index);
    BitRender_Link(mode, index);

    // Copied after the sway, so the next segment starts on exactly the corners used here.
    prev = e;
    vScroll -= mVStep;
  }
}

// ---------------------------------------------------------------------------------------------

CTrail::CTrail(int numPoints, int leaveTrail) {
  mPointCount = CheckedPoints(numPoints, leaveTrail);
  mPoints = NewPoints(mPointCount);
  mLeaveTrail = leaveTrail;
}

CTrail::~CTrail() { Mem_Free(mPoints); }

void CTrail::SetColour(int r, int g, int b) {
  for (int i = 0; i < mPointCount; i++) {
    mPoints[i].r = static_cast<uint8_t>(r);
    mPoints[i].g = static_cast<uint8_t>(g);
    mPoints[i].b = static_cast<uint8_t>(b);
  }
}

// The trail has no outer band; Draw uses the inner half-width alone.
void CTrail::SetWidth(int width) {
  for (int i = 0; i < mPointCount; i++) mPoints[i].inner = static_cast<uint16_t>(width);
}

void CTrail::Draw() {
  const int n = mPointCount;
  ProjectPoints(mPoints, n, false);
  // Each point's normal is the average of the normals of the segments on either side of it.
  int32_t segX[RIBBON_MAX_POINTS], segY[RIBBON_MAX_POINTS];
  for (int i = 0; i < n - 1; i++) Bit_EdgeNormal(&Work[i], &segX[i], &segY[i], 2);
  for (int i = 0; i < n; i++) {
    // With at least two points, k is 1 or 2 and the divisions below are valid. A segment without a
    // normal still counts: (0, -64) and (0, 0) average to (0, -32), which halves the width at that
    // point.
    int32_t sx = 0, sy = 0, k = 0;
    if (i > 0) sx += segX[i - 1], sy += segY[i - 1], k++;
    if (i < n - 1) sx += segX[i], sy += segY[i], k++;
    Work[i].nx = sx / k;
    Work[i].ny = sy / k;
  }
  ComputeEdges(n);
  const SPrimRGB black = Rgb(0, 0, 0);
  for (int i = 1; i < n; i++) {
    const SRibbonScreen& a = Work[i - 1];
    const SRibbonScreen& w = Work[i];
    if (a.off || w.off || ZeroNormal(a) || ZeroNormal(w)) continue;
    const int index = BitRender_Index(a.depth < w.depth ? a.depth : w.depth);
    // Leaves the loop and not the method, so the screen history below is still updated.
    if (!BitRender_Room(2 * static_cast<int32_t>(sizeof(SPrimGouraudQuad)) + static_cast<int32_t>(sizeof(SPrimDrawMode))))
      break;
    uint8_t* const mark = pNextPrim;
    auto* plus = BitRender_Take<SPrimGouraudQuad>();
    auto* minus = BitRender_Take<SPrimGouraudQuad>();
    auto* mode = BitRender_Take<SPrimDrawMode>();
    if (!plus || !minus || !mode) {
      BitRender_GiveBack(mark);
      break;
    }
    const SEdges& e = Edges[i];
    const SEdges& p = Edges[i - 1];
    const SPrimRGB ci = Rgb(mPoints[i].r, mPoints[i].g, mPoints[i].b);
    const SPrimRGB cp = Rgb(mPoints[i - 1].r, mPoints[i - 1].g, mPoints[i - 1].b);
    FillTrailQuad(plus, e.innerP, p.innerP, e.centre, p.centre, black, black, ci, cp);
    FillTrailQuad(minus, e.innerM, p.innerM, e.centre, p.centre, black, black, ci, cp);
    BitRender_SetAdditive(mode);
    // The mode is linked last and therefore drawn ahead of both quads.
    BitRender_Link(plus, index);
    BitRender_Link(minus, index);
    BitRender_Link(mode, index);
  }
  // The trail remembers where its points were drawn: this frame's and the one before.
  if (mLeaveTrail) {
    for (int i = 0; i < n; i++) {
      // The old value moves to slot 1 before slot 0 is overwritten. Points whose segments were
      // skipped are recorded too.
      mPoints[i].screen[1] = mPoints[i].screen[0];
      mPoints[i].screen[0] = Work[i].xy;
    }
  }
}
