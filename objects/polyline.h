// Polylines and the smoke emitter: chains of flat or Gouraud-shaded line segments whose owner
// moves and recolours their points each frame (the expanding ring, rain streaks), and a bit
// that releases smoke puffs every frame for a while.
#pragma once
#include <cstdint>

#include "core/gameservices.h"
#include "core/vector.h"
#include "objects/bit.h"

// One segment of a polyline: where it ends and its colour word (red in the low byte, then green,
// blue and the primitive code on top; 0x02000000 marks it semi-transparent).
struct SPolySegment {
  CVector point;    // 12 fraction bits
  uint32_t colour;
};
static_assert(sizeof(SPolySegment) == 16);

constexpr uint32_t POLY_SEMITRANS = 0x02000000u;
constexpr uint32_t POLYLINE_COLOUR = 0x40FFFFFFu;   // white flat line
constexpr uint32_t GPOLYLINE_COLOUR = 0x50FFFFFFu;  // white Gouraud line
constexpr int POLY_MAX_SEGMENTS = 99;

// BitMemoryBytes (core/gameservices.h) counts the bytes of the segment arrays; defined here.

// A chain of flat-coloured line segments, drawn from the start point through each segment's
// point; each segment in its own colour.
class CPolyLine : public CBit {
 public:
  // 1 to 99 segments, every point at the origin, white.
  explicit CPolyLine(int segments);
  ~CPolyLine() override;

  void SetSemiTrans();
  void ClearSemiTrans();
  // Spreads the segment points evenly from start towards end (each step truncated).
  void SetLine(const CVector& start, const CVector& end);

  uint8_t mFixedIndex;   // ordering-table entry of every segment; 0 = by each segment's depth
  int32_t mSegmentCount;
  SPolySegment* mSegments;
  CVector mStart;
};

// A chain of Gouraud-shaded segments: each runs from the colour of the point before it (the
// start colour for the first) to its own colour.
class CGPolyLine : public CBit {
 public:
  explicit CGPolyLine(int segments);
  ~CGPolyLine() override;

  // Also marks the start colour, which decides whether the first segment blends.
  void SetSemiTrans();
  void ClearSemiTrans();
  void SetLine(const CVector& start, const CVector& end);

  int32_t mSegmentCount;
  SPolySegment* mSegments;
  CVector mStart;
  uint32_t mStartColour;  // red, green, blue, code (low byte first), as a segment's colour word
  uint8_t mFixedIndex;
};

// Releases smoke puffs at its position every frame until its duration runs out (0xFFFF: for
// ever); the duration is the bit's life.
class CSmokeEmitter : public CNonRenderedBit {
 public:
  CSmokeEmitter(const CVector& position, int duration, int puffsPerFrame, int r, int g, int b, int minRise,
                int riseRange, int minSize, int sizeRange);
  void Update() override;

  int32_t mPuffsPerFrame;
  uint8_t mRed, mGreen, mBlue;
  int32_t mMinRise;    // whole units per frame
  int32_t mRiseRange;  // random extra rise, 0 .. range - 1
  int32_t mMinSize;
  int32_t mSizeRange;
};
