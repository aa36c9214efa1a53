// The level's rails: chains of rail nodes in the trigger file turned into rail objects with
// bounding boxes at level start, the node queries the grind and the park generator use, and
// the search for a rail segment close enough to the skater's path to be caught.
#pragma once
#include <cstdint>

#include "core/base.h"

class CRuvak;

// Bits of a rail node's flags word (the 16-bit word after its position).
constexpr int RAILFLAG_KIND_MASK = 0x000F;   // rail kind 0-3 (sounds and grind kind)
constexpr int RAILFLAG_ONE_PLAYER = 0x0010;  // present in one-player games
constexpr int RAILFLAG_TWO_PLAYER = 0x0020;  // present in two-player games (neither: always)
constexpr int RAILFLAG_STARTS_OFF = 0x0040;  // the rail starts switched off
constexpr int RAILFLAG_START = 0x8000;       // starts a rail: never the next node of another

// The rail node table used while the rails are built.
constexpr int RAIL_TABLE_SIZE = 2000;
struct SRailTableEntry {
  uint16_t node;
  uint16_t prev;  // index of the previous entry, 0 none
};
static_assert(sizeof(SRailTableEntry) == 4);

// The search's starting weight: anything closer beats it.
constexpr int32_t RAIL_NO_WEIGHT = 100000000;

class CRail : public CBase {
 public:
  // Builds the rail that starts at a node and marks its chain as taken (type 11).
  explicit CRail(int startNode);
  ~CRail() override;

  CRail* mNext;
  CRail* mPrev;
  uint8_t mEnabled;
  uint8_t mKind;
  int16_t mStartNode;
  int32_t mBoxMin[3];  // 12 fraction bits, as the node positions
  int32_t mBoxMax[3];
};

// The head of the rail list (new rails go to the head).
extern CRail* GRailList;
// Rails built and not deleted.
extern int RailCount;

int Rail_GetNodeFlags(int node);
int Rail_GetKind(int node);
bool Rail_IsRailNode(int node);
int Rail_GetNumLinks(int node);
int16_t Rail_GetLink(int node, int n);
// The node after a node along its rail, 0 for none.
int Rail_GetNextNode(int node);
// The first rail node whose next node is this one, 0 for none.
int Rail_FindPrevNode(int node);
// Walking from start along the next nodes, the node whose next is this one; 0 for none.
int Rail_GetPrevNode(int node, int start);

void Rail_SetupRails();
void Rail_Cleanup();
void Rail_DeleteAll();
// Switch on or off the rail that contains a rail node (nothing when no rail contains it).
void Rail_SetEnabled(int node, int value);
void Rail_EnableRail(int node);
void Rail_DisableRail(int node);
// An empty routine; trigger commands 136 and 137 call it with 1 and 0.
void Rail_SetFlag(int flag);

// The rail catch search of one frame: leaves the skater's catch candidate, catch point,
// segment, rail kind, travel direction and sign and ledge side for the grind to use.
void Rail_FindCatch(CRuvak* skater);
