// The trigger file of a generated park: its start and HORSE points, rails, pieces, gap sides
// and pits become trigger nodes, written into an image in memory that is installed as the
// loaded trigger file. Each node object knows its size and writes its own record.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "modes/career.h"
#include "parkeditor/parkmap.h"

struct SRailPoint;
struct SStartPoint;

// The park's gap table: a row per gap slot, then the end row (id -1).
extern SGapRecord CustomParkGaps[PARK_GAPS + 1];
// Gap ids of the park's gaps: this plus the slot.
constexpr int PARK_GAP_ID_BASE = 2700;

class CGenNode : public CBase {
 public:
  explicit CGenNode(int fixedSize) : mFixedSize(fixedSize) {}
  ~CGenNode() override = default;
  // The most bytes the record can take.
  virtual int GetSize();
  // Writes the record at address (its pads count from the address) and gives the bytes written.
  virtual int Write(uint8_t* address) = 0;

  int mFixedSize;
  int mSlack = 0;  // fixed size less the bytes written
  CGenNode* mNext = nullptr;
};

class CGenRestartNode : public CGenNode {
 public:
  CGenRestartNode(const SStartPoint& point, int twoPlayer, int horse, int32_t sky);
  int Write(uint8_t* address) override;
  int mX, mLevel, mZ, mRotation, mTwoPlayer, mHorse;
  int32_t mSky;
};

class CGenRailNode : public CGenNode {
 public:
  explicit CGenRailNode(const SRailPoint* point) : CGenNode(26), mPoint(point) {}
  int Write(uint8_t* address) override;
  int mLinkCount = 0;
  int mPad = 0;
  int mNextRail = -1;
  const SRailPoint* mPoint;
  int mTrickOb = -1;
};

class CGenTrickObNode : public CGenNode {
 public:
  explicit CGenTrickObNode(int32_t checksum) : CGenNode(12), mChecksum(checksum) {}
  int Write(uint8_t* address) override;
  int32_t mChecksum;
};

class CGenGapNode : public CGenNode {
 public:
  CGenGapNode(int32_t checksum, int32_t other, int gapId) : CGenNode(22), mChecksum(checksum), mOther(other), mGapId(gapId) {}
  int Write(uint8_t* address) override;
  int32_t mChecksum, mOther;
  int mGapId;
};

class CGenKillNode : public CGenNode {
 public:
  CGenKillNode(int linked, int32_t checksum) : CGenNode(16), mLinked(linked), mChecksum(checksum) {}
  int Write(uint8_t* address) override;
  int mLinked;
  int32_t mChecksum;
};

class CGenEndNode : public CGenNode {
 public:
  CGenEndNode() : CGenNode(2) {}
  int Write(uint8_t* address) override;
};

// The rail kind a theme placeholder kind (13, 14, 15) stands for in a theme; others as they are.
int TrigGen_RailKind(int kind, int theme);
