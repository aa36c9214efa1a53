// Trick objects: level items that react to combos landed over them (career goal objects ticked
// off, GRAFFITI items claimed and tinted, the disco cheat's colour cycling). Trick tips: the short
// hints the career slides onto the screen when the run counters show a beginner's problem.
#pragma once
#include <cstdint>

#include "core/base.h"

class CItem;
class CRuvak;

// The trick object of a TRICKOB or GOALOB trigger node, kept in GTrickObList (newest first).
class CTrickOb : public CBase {
 public:
  CTrickOb(int node, int delayLevel);
  ~CTrickOb() override;

  uint32_t mChecksum;  // model checksum of the level item it stands for
  int16_t mNode;
  uint8_t mTagged;     // claimed
  uint8_t mOwner;      // 1 player 1, 2 player 2, 0 before
  // The combo score of the owner's claim. Kept in 32 bits: combos pass 32767 and a wrapped
  // score would let any small combo steal the item.
  int32_t mBestScore;
  CTrickOb* mNext;
  CItem* mItem;  // null until claimed
};
extern CTrickOb* GTrickObList;
// The older name of the list head, kept for the replay code.
extern CTrickOb*& TrickObList;

// The last claim: its player (1 or 2) and score; linked nodes are tagged with it.
extern int GTrickObLastOwner;
extern int GTrickObLastScore;
// Set while a claim pulses the nodes linked from its object.
extern int GTrickObLinkPulse;

void TrickOb_DeleteAll();
void TrickOb_Cleanup();
bool TrickOb_IsGoalNode(int node);
// A combo (score) landed over a level item, -1 for a goal object crossed on a rail.
void TrickOb_TrickedOnItem(CItem* item, CRuvak* skater, int score);
// A level-script pulse reached a trick-object node.
void TrickOb_PulseNode(int node);
void TrickOb_TagLinkedNode(int node);
void TrickOb_UpdateColours();
void TrickOb_TagAll();

// --- trick tips ---
constexpr int TRICK_TIPS = 22;
struct STrickTipRow {
  int32_t kind;    // 0 a general tip, 1 or 2 an event tip
  int32_t number;  // 1 or 2; nothing reads it
  const char* lines[3];
};
extern const STrickTipRow TrickTipTable[TRICK_TIPS + 1];

class CTrickTips {
 public:
  virtual ~CTrickTips() = default;

  CRuvak* mSkater;
  int32_t mFrame;     // frames since the last reset
  int32_t mLastTip;   // frame of the last tip shown
  const char* mText[4];  // title and three lines of the tip on screen
  int32_t mTimeLeft;
  // Run counters and the values last seen.
  int32_t mForwardFrames;
  int32_t mShortJumps;
  int32_t mRailBails;
  int32_t mSeenShortJumps;
  int32_t mSeenRailBails;
  int32_t mSeenJumps;
  int32_t mSeenLandings;
  int32_t mSeenBails;
};
extern CTrickTips GTrickTips;

void TrickTips_Reset();
void TrickTips_Update();
void TrickTips_Draw();
void TrickTips_ShowTip(int n);
