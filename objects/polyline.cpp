/*
 * Builds the point and colour arrays behind the two kinds of polyline, and a bit that releases
 * smoke. Both line classes go through the same helpers: the segment count is held to its range
 * first and the array is then allocated at that size, so later loops can rely on the stored count.
 * Construction links a line into the list of its class; destruction frees the array and unlinks
 * it.
 */
#include "objects/polyline.h"

#include "Pc/log.h"
#include "core/memory.h"
#include "core/util.h"
#include "objects/spritebit.h"

int32_t BitMemoryBytes = 0;

namespace {

// A bad count is reported and then held to 1..99, so that the array and the drawing agree.
int CheckedCount(int segments, const char* message) {
  QASSERT(segments > 0 && segments < POLY_MAX_SEGMENTS + 1, "%s", message);
  if (segments < 1) return 1;
  if (segments > POLY_MAX_SEGMENTS) return POLY_MAX_SEGMENTS;
  return segments;
}

SPolySegment* NewSegments(int count, uint32_t colour) {
  auto* s = static_cast<SPolySegment*>(Mem_Alloc(count * static_cast<int32_t>(sizeof(SPolySegment)), 0, 1, nullptr));
  for (int i = 0; i < count; i++) s[i] = SPolySegment{CVector{0, 0, 0}, colour};
  BitMemoryBytes += Mem_GetAllocSize(s) + 4;
  return s;
}

// The block's size has to be read before Mem_Free, and the extra 4 bytes match those added in
// NewSegments, so the total comes back to its earlier value.
void FreeSegments(SPolySegment* s) {
  BitMemoryBytes -= Mem_GetAllocSize(s) + 4;
  Mem_Free(s);
}

// Segment i (from 0) ends at start + (i + 1) x step, step = (end - start) / n per component.
void Spread(SPolySegment* s, int count, const CVector& start, const CVector& end) {
  // Whole-number division drops the remainder, so the last point can fall short of the end: a
  // difference of 10 over 3 segments gives steps of 3 and a last point at 9.
  const CVector step = (end - start) / count;
  CVector p = start;
  for (int i = 0; i < count; i++) {
    p += step;
    s[i].point = p;
  }
}

// Changes the one flag bit and keeps the rest of the word: 0x40FFFFFF becomes 0x42FFFFFF and back.
void SetSemi(SPolySegment* s, int count, bool on) {
  for (int i = 0; i < count; i++) s[i].colour = on ? s[i].colour | POLY_SEMITRANS : s[i].colour & ~POLY_SEMITRANS;
}

}  // namespace

CPolyLine::CPolyLine(int segments) {
  mFixedIndex = 0;
  mStart = CVector{0, 0, 0};
  mSegmentCount = CheckedCount(segments, "Bad numsegs sent to polyline constructor");
  mSegments = NewSegments(mSegmentCount, POLYLINE_COLOUR);
  Link(&PolyLineList);
}

CPolyLine::~CPolyLine() {
  FreeSegments(mSegments);
  Unlink(&PolyLineList);
}

void CPolyLine::SetSemiTrans() { SetSemi(mSegments, mSegmentCount, true); }
void CPolyLine::ClearSemiTrans() { SetSemi(mSegments, mSegmentCount, false); }

void CPolyLine::SetLine(const CVector& start, const CVector& end) {
  mStart = start;
  Spread(mSegments, mSegmentCount, start, end);
}

CGPolyLine::CGPolyLine(int segments) {
  mFixedIndex = 0;
  mStart = CVector{0, 0, 0};
  mStartColour = GPOLYLINE_COLOUR;
  mSegmentCount = CheckedCount(segments, "Bad numsegs sent to gpolyline constructor");
  mSegments = NewSegments(mSegmentCount, GPOLYLINE_COLOUR);
  Link(&GPolyLineList);
}

CGPolyLine::~CGPolyLine() {
  FreeSegments(mSegments);
  Unlink(&GPolyLineList);
}

void CGPolyLine::SetSemiTrans() {
  SetSemi(mSegments, mSegmentCount, true);
  mStartColour |= POLY_SEMITRANS;
}

void CGPolyLine::ClearSemiTrans() {
  SetSemi(mSegments, mSegmentCount, false);
  mStartColour &= ~POLY_SEMITRANS;
}

void CGPolyLine::SetLine(const CVector& start, const CVector& end) {
  mStart = start;
  Spread(mSegments, mSegmentCount, start, end);
}

CSmokeEmitter::CSmokeEmitter(const CVector& position, int duration, int puffsPerFrame, int r, int g, int b,
                             int minRise, int riseRange, int minSize, int sizeRange) {
  QASSERT(duration != 0, "Smoke duration must be non zero");
  SetPos(position);
  mLife = static_cast<uint16_t>(duration);
  mPuffsPerFrame = puffsPerFrame;
  mRed = static_cast<uint8_t>(r);
  mGreen = static_cast<uint8_t>(g);
  mBlue = static_cast<uint8_t>(b);
  mMinRise = minRise;
  mRiseRange = riseRange;
  mMinSize = minSize;
  mSizeRange = sizeRange;
}

void CSmokeEmitter::Update() {
  for (int i = 0; i < mPuffsPerFrame; i++) {
    // Up is negative y, and 4096 turns whole units into 12 fraction bits: a minimum of 2 with a
    // range of 3 gives velocities from -8192 to -16384.
    const int rise = Util_Random(mRiseRange) + mMinRise;
    const CVector velocity{0, -rise * 4096, 0};
    const int size = Util_Random(mSizeRange) + mMinSize;
    CSmokePuff* puff = new CSmokePuff(mPos, velocity, "Smoke", size, 0, 10);
    puff->mDepthBias = 100;
    puff->mRotation = static_cast<int16_t>(Util_Random(4096));
    puff->SetColour(mRed, mGreen, mBlue);
  }
  mAge = static_cast<int16_t>(mAge + 1);
  // Compared unsigned, because an age past 32767 is negative in its signed field. The puffs of the
  // last frame are already out when the bit dies.
  if (static_cast<uint16_t>(mAge) == mLife && mLife != 0xFFFF) Die();
}
