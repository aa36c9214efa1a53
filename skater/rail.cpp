/*
 * Turns the linked rail nodes of the trigger file into CRail objects and finds, frame by frame,
 * the rail segment a skater can catch. Rail_SetupRails needs a loaded trigger file; it notes each
 * node's predecessor, walks back to a chain's start and builds a rail there, whose constructor
 * walks forward again, grows the box and marks the nodes as taken. Rail_FindCatch then goes
 * through GRailList and lets TrySegment leave the best match in the skater. The node types and
 * flags are changed in the loaded file itself, so the node queries can answer differently after a
 * build. Node 0 doubles as "none" throughout.
 */
#include "skater/rail.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "objects/trigger.h"
#include "Pc/log.h"
#include "parkeditor/editorglobal.h"
#include "render/hierarchy.h"
#include "render/m3dcolij.h"
#include "skater/ground.h"
#include "skater/ruvak.h"

CRail* GRailList;
int RailCount;

namespace {

// One unit with 12 fraction bits, used both for positions and as the length of a normalised
// vector.
constexpr int32_t kUnit = 4096;

// The table of rail nodes, only while the rails are built.
SRailTableEntry* gRailTable;
int gRailTableCount;

// The flags word's address in the loaded file, null when the node has none inside the file.
uint8_t* FlagsWord(int node) {
  // The flags follow directly after the position, so the pointer returned by Trig_GetPosition is
  // their address. It is rebuilt from pTrigFile to make it writable, which the CRail constructor
  // needs when it cuts a chain.
  const int type = Trig_NodeType(node);
  if (type != TRIG_RAILPOINT && type != TRIG_RAILDEF) return nullptr;
  CVector position;
  const uint8_t* after = static_cast<const uint8_t*>(Trig_GetPosition(&position, node));
  if (!after || !Trig_InFile(after, 2)) return nullptr;
  return pTrigFile + (after - pTrigFile);
}

void SetNodeType(int node, int16_t type) {
  STrigNode* n = Trig_GetNode(node);
  if (n) memcpy(&n->type, &type, 2);
}

CVector NodePos(int node) {
  CVector p{0, 0, 0};
  Trig_GetPosition(&p, node);
  return p;
}

// Chains are walked node by node; a damaged file can link a chain into a loop that does not
// come back to its start, so no walk takes more steps than there are nodes.
int WalkLimit() { return NumNodes > 0 ? NumNodes : 0; }

// The horizontal perpendicular of a segment (x, z turned a quarter turn), 10 units long.
CVector SidePerpendicular(const CVector& from, const CVector& to) {
  // The height is left out, so a sloping rail still gets a level side vector. A segment along +x
  // gives (0, 0, -4096) after normalising and (0, 0, -40960) as the result.
  CVector p{to.z - from.z, 0, -(to.x - from.x)};
  M3dUtils_ShrinkVector(&p);
  return CVector{p.x * 10, p.y * 10, p.z * 10};
}

// The point a quarter of the way along a segment, raised 10 units.
CVector QuarterPoint(const CVector& from, const CVector& to) {
  CVector q{from.x + (to.x - from.x) / 4, from.y + (to.y - from.y) / 4, from.z + (to.z - from.z) / 4};
  // Y grows downwards: subtracting raises the point, and Down() adds.
  q.y -= 10 * kUnit;
  return q;
}

CVector Add(const CVector& a, const CVector& b) { return CVector{a.x + b.x, a.y + b.y, a.z + b.z}; }
// Multiplies before dividing to keep precision, in 32 bits, so it suits short vectors such as the
// side perpendicular and not world positions.
CVector Scaled(const CVector& v, int num, int den) { return CVector{v.x * num / den, v.y * num / den, v.z * num / den}; }
CVector Down(const CVector& v, int units) { return CVector{v.x, v.y + units * kUnit, v.z}; }

bool LineHits(const CVector& from, const CVector& to) {
  SCollisionLine line;
  return skaterphys::SkaterLine(from, to, &line);
}
// Tries both directions, so the answer does not depend on which end the line starts from.
bool LineHitsEitherWay(const CVector& a, const CVector& b) { return LineHits(a, b) || LineHits(b, a); }

// The generated geometry of a custom park decides where its rails really run: a rail is cut
// where something stands across it, where there is ground level with it on both sides, or
// where nothing lies just under it.
bool SegmentIsCut(const CVector& from, const CVector& to) {
  // Heights relative to the rail: q is 10 units above it. The first test runs level through q, 10
  // units to each side. The second drops from 20 units out on each side, from 10 above to 20 below
  // the rail, and cuts when both sides hit. The last runs level 10 units below the rail, 20 units
  // to each side, and cuts when it meets nothing.
  const CVector q = QuarterPoint(from, to);
  const CVector p = SidePerpendicular(from, to);
  const CVector p2 = Scaled(p, 2, 1);
  if (LineHitsEitherWay(Add(q, p), q - p)) return true;
  const CVector left = q - p2, right = Add(q, p2);
  if (LineHits(left, Down(left, 30)) && LineHits(right, Down(right, 30))) return true;
  const CVector lowRight = Down(right, 20), lowLeft = Down(left, 20);
  return !LineHitsEitherWay(lowRight, lowLeft);
}

// Boxes that just touch count as meeting. An inverted box (INT_MAX to INT_MIN) meets no ordinary
// box.
bool BoxesMeet(const int32_t aMin[3], const int32_t aMax[3], const int32_t bMin[3], const int32_t bMax[3]) {
  for (int i = 0; i < 3; i++)
    if (aMax[i] < bMin[i] || aMin[i] > bMax[i]) return false;
  return true;
}

// Expects a box that starts inverted, so that the first point sets both corners.
void Grow(int32_t mn[3], int32_t mx[3], const CVector& v) {
  const int32_t c[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; i++) {
    if (c[i] < mn[i]) mn[i] = c[i];
    if (c[i] > mx[i]) mx[i] = c[i];
  }
}

int RailTable_Find(int node) {
  for (int i = 1; i < gRailTableCount; i++)
    if (gRailTable[i].node == node) return i;
  QASSERT(0, "node not in list");
  return 0;
}

// Two passes, because a node's successor may have a higher number and must be in the table before
// its prev can be set. Entry 0 stays zeroed, since index 0 means "no previous". If two nodes lead
// to the same one, the later entry wins.
void RailTable_Build() {
  gRailTableCount = 1;
  memset(&gRailTable[0], 0, sizeof gRailTable[0]);
  for (int node = 1; node < NumNodes; node++) {
    if (!Rail_IsRailNode(node)) continue;
    if (gRailTableCount >= RAIL_TABLE_SIZE) {
      QASSERT(0, "out of space in rail node table");
      break;
    }
    gRailTable[gRailTableCount].node = static_cast<uint16_t>(node);
    gRailTable[gRailTableCount].prev = 0;
    gRailTableCount++;
  }
  for (int j = 1; j < gRailTableCount; j++) {
    const int next = Rail_GetNextNode(gRailTable[j].node);
    if (!next) continue;
    const int e = RailTable_Find(next);
    if (e) gRailTable[e].prev = static_cast<uint16_t>(j);
  }
}

// Whether a rail's chain holds a node.
bool RailContains(const CRail* r, int node) {
  int m = r->mStartNode;
  for (int steps = 0; m && steps < WalkLimit(); steps++) {
    if (m == node) return true;
    m = Rail_GetNextNode(m);
    if (m == r->mStartNode) break;
  }
  return false;
}

// Sums in 64 bits before shifting, as products of positions or speeds would overflow 32. Two
// parallel unit vectors give 4096 * 4096 >> 12 = 4096.
int32_t Dot12(const CVector& a, const CVector& b) {
  return static_cast<int32_t>((int64_t{a.x} * b.x + int64_t{a.y} * b.y + int64_t{a.z} * b.z) >> 12);
}

// Which side of a caught segment a ledge is on, probing around its quarter point.
int LedgeSide(const CVector& m, const CVector& n) {
  // Returns 1 for the side against the perpendicular, 2 for the side along it and 0 for undecided.
  // The wide probes stand 20 units out and reach 20 below the rail; if both hit, side 1 wins
  // because it is asked first. The near probes stand 5 units out and reach 5 below, and there a
  // hit on both sides stays undecided.
  const CVector q = QuarterPoint(m, n);
  const CVector p = SidePerpendicular(m, n);
  const CVector a = q - Scaled(p, 2, 1), b = Add(q, Scaled(p, 2, 1));
  const bool hitA = LineHits(a, Down(a, 30));
  const bool hitB = LineHits(b, Down(b, 30));
  if (hitA) return 1;
  if (hitB) return 2;
  const CVector a2 = q - Scaled(p, 1, 2), b2 = Add(q, Scaled(p, 1, 2));
  const bool nearA = LineHits(a2, Down(a2, 15));
  const bool nearB = LineHits(b2, Down(b2, 15));
  if (nearA && !nearB) return 1;
  if (nearB && !nearA) return 2;
  return 0;
}

// One segment m-n of a rail against the skater's path this frame.
void TrySegment(CRuvak* s, const CRail* rail, int m, int n, const CVector& pos) {
  const CVector a = NodePos(m), b = NodePos(n);
  CVector onPath, onRail;
  int32_t tPath, tRail;
  const int32_t d = M3dUtils_SegmentClosestPoints(s->mOldPos, pos, a, b, &onPath, &tPath, &onRail, &tRail);

  CVector hv{s->mVelocity.x, 0, s->mVelocity.z};
  CVector hr{b.x - a.x, 0, b.z - a.z};
  M3dUtils_ShrinkVector(&hv);
  M3dUtils_ShrinkVector(&hr);
  // e is the cosine between the level motion and the rail, 0 for square across and 4096 for
  // parallel; the sign is dropped because a rail can be ridden either way. The weight is then 50 *
  // d for a parallel rail and 4146 * d for a crossing one, so direction counts far more than
  // distance.
  int32_t e = std::abs(Dot12(hv, hr));
  if (e > kUnit) e = kUnit;
  const int64_t weight = int64_t{4146 - e} * d;

  const bool offGround = s->mPhysicsState != PHYS_GROUND && s->mPhysicsState != PHYS_VERT;
  // On the ground or on vert a rail counts only while the skater is above its closest point; in
  // the other states height does not matter.
  if (weight >= s->mRailBestWeight || !(offGround || pos.y < onRail.y)) return;
  // The weight is claimed before the remaining tests, so a better-weighted segment that then fails
  // one of them also withdraws the candidate found earlier.
  s->mRailBestWeight = static_cast<int32_t>(weight);
  s->mRailCandidate = 0;
  // The limit shrinks with the angle: a parallel rail is accepted up to d = 100, one square across
  // only up to d = 50.
  if (int64_t{8192 - e} * d / 4096 > 100) return;  // too far from the rail

  if (e > 3500) {
    Log_Printf("Clearing mDontStickTimer\n");
    s->mDontStickTimer = 0;
  }
  CVector r = b - a;
  M3dUtils_ShrinkVector(&r);
  // A positive value means travel from m to n. Below one unit of speed along the rail the motion
  // says too little, so the forward axis decides, with its sign reversed. The stored direction
  // points against the travel: -r with sign -1 when moving towards n.
  int32_t along = Dot12(r, s->mVelocity);
  if (std::abs(along) < kUnit) along = -Dot12(r, s->mForward);
  if (along > 0) {
    // A catch right at the end being left is refused, and so is one at the end ahead when no
    // further node continues the rail. The other branch mirrors this for travel towards m.
    if (onRail == a) return;
    if (onRail == b && !Rail_GetNextNode(n)) return;
    s->mRailDirection = -r;
    s->mRailSign = -1;
  } else {
    if (onRail == b) return;
    if (onRail == a && !Rail_FindPrevNode(m)) return;
    s->mRailDirection = r;
    s->mRailSign = 1;
  }
  s->mRailCandidate = 1;
  s->mCurrentRail = rail->mStartNode;
  s->mRailCatchPoint = onRail;
  s->mCurrentRailSegemnt = m;
  s->mRailKind = Rail_GetKind(m);
  s->mLedgeSide = LedgeSide(a, b);
}

}  // namespace

// ---- Node queries ----

int Rail_GetNodeFlags(int node) {
  const uint8_t* w = FlagsWord(node);
  if (!w) return 0;
  // Read byte by byte, low byte first. The value 0xFFFF counts as no flags at all; taken literally
  // it would set every bit, including the start and switched-off flags.
  const int flags = w[0] | (w[1] << 8);
  return flags == 0xFFFF ? 0 : flags;
}

int Rail_GetKind(int node) { return Rail_GetNodeFlags(node) & RAILFLAG_KIND_MASK; }

bool Rail_IsRailNode(int node) {
  const int type = Trig_NodeType(node);
  if (type != TRIG_RAILPOINT && type != TRIG_RAILDEF) return false;
  // Bits 4 and 5 become a mask that is compared with the player count: flags 0x20 give 2, which is
  // absent with one player (2 & 1 = 0) and present with two.
  const int players = (Rail_GetNodeFlags(node) >> 4) & 3;
  return players == 0 || (players & GNumPlayers) != 0;
}

int Rail_GetNumLinks(int node) {
  if (node < 0 || node >= NumNodes) {
    QASSERT(0, "Node Index wrong");
    return 0;
  }
  return Trig_LinkCount(node);
}

int16_t Rail_GetLink(int node, int n) {
  if (node < 0 || node >= NumNodes) {
    QASSERT(0, "Rail Node Index wrong");
    return 0;
  }
  const int count = Trig_LinkCount(node);
  const int16_t index = static_cast<int16_t>(n);
  QASSERT(index < count, "Link number to big");
  // An index the check lets through (bit 15 set) still reads nothing outside the list.
  if (index < 0 || index >= count) return 0;
  const uint16_t* links = Trig_GetLinksPointer(node);
  uint16_t raw;
  // The list opens with a 16-bit word, hence the extra 2 bytes. Copying avoids any demand on
  // alignment.
  memcpy(&raw, reinterpret_cast<const uint8_t*>(links) + 2 + 2 * index, 2);
  const int16_t link = static_cast<int16_t>(raw);
  if (link < 0 || link >= NumNodes) {
    QASSERT(0, "Illegal Rail Link (Link %d = %d) in rail node %d", index, link, node);
    return 0;
  }
  return link;
}

// The last suitable link wins when there are several. A link to a start node does not count, which
// is how a start flag ends the chain before it.
int Rail_GetNextNode(int node) {
  if (node < 0 || node >= NumNodes) return 0;
  const int count = Trig_LinkCount(node);
  int next = 0;
  for (int i = 0; i < count; i++) {
    const int link = Rail_GetLink(node, i);
    if (link && Rail_IsRailNode(link) && !(Rail_GetNodeFlags(link) & RAILFLAG_START)) next = link;
  }
  return next;
}

int Rail_FindPrevNode(int node) {
  if (node < 0 || node >= NumNodes) {
    QASSERT(0, "Node Index wrong");
    return 0;
  }
  // Searches the whole node list and each node's links, so it is costly; TrySegment asks for it
  // only at the very end of a segment.
  for (int i = 1; i < NumNodes; i++)
    if (Rail_IsRailNode(i) && Rail_GetNextNode(i) == node) return i;
  return 0;
}

int Rail_GetPrevNode(int node, int start) {
  int m = start;
  for (int steps = 0; m && steps < WalkLimit(); steps++) {
    const int next = Rail_GetNextNode(m);
    // This comparison must come before the loop test: on a closed rail, asking for the node before
    // the start has to return the last node, not 0.
    if (next == node) return m;
    if (!next || next == start) return 0;
    m = next;
  }
  return 0;
}

// ---- Rails ----

CRail::CRail(int startNode) {
  // Links itself in before the node is checked, so a rail with a bad start is still listed and can
  // be deleted normally. It stays disabled with an inverted box, and the catch search passes over
  // it.
  mNext = GRailList;
  mPrev = nullptr;
  if (GRailList) GRailList->mPrev = this;
  GRailList = this;
  RailCount++;
  mStartNode = static_cast<int16_t>(startNode);
  mEnabled = 0;
  mKind = 0;
  for (int i = 0; i < 3; i++) {
    mBoxMin[i] = INT_MAX;
    mBoxMax[i] = INT_MIN;
  }
  if (startNode < 0 || startNode >= NumNodes) {
    QASSERT(0, "Bad node sent to CRail");
    return;
  }
  const int type = Trig_NodeType(startNode);
  if (type != TRIG_RAILPOINT && type != TRIG_RAILDEF) {
    QASSERT(0, "Start node not raildef or railpoint");
    return;
  }
  const int flags = Rail_GetNodeFlags(startNode);
  mKind = static_cast<uint8_t>(flags & RAILFLAG_KIND_MASK);
  mEnabled = (flags & RAILFLAG_STARTS_OFF) ? 0 : 1;
  int m = startNode;
  int steps = 0;
  while (m) {
    const CVector p = NodePos(m);
    Grow(mBoxMin, mBoxMax, p);
    // The type is the "taken" mark that Rail_SetupRails looks at. Both types count as rail nodes,
    // so marking does not break the walk.
    SetNodeType(m, TRIG_RAILDEF);
    const int n = Rail_GetNextNode(m);
    if (!n || n == startNode) break;
    if (++steps >= WalkLimit()) {
      Log_Printf("Rail from node %d loops without coming back to its start\n", startNode);
      break;
    }
    // The start flag on n splits the chain for good: n is no longer anyone's next node, and as it
    // is still unmarked, setup later builds a rail from it. With 5-6-7 cut after 6, this rail
    // holds 5 and 6, and 7 starts its own.
    if (CustomParkLevel && SegmentIsCut(p, NodePos(n))) {
      if (uint8_t* w = FlagsWord(n)) {
        const int f = (w[0] | (w[1] << 8)) == 0xFFFF ? 0 : (w[0] | (w[1] << 8));
        const int cut = f | RAILFLAG_START;
        w[0] = static_cast<uint8_t>(cut);
        w[1] = static_cast<uint8_t>(cut >> 8);
      }
      break;
    }
    m = n;
  }
}

CRail::~CRail() {
  if (mPrev) mPrev->mNext = mNext;
  else if (GRailList == this) GRailList = mNext;
  if (mNext) mNext->mPrev = mPrev;
  RailCount--;
}

void Rail_SetupRails() {
  if (NumNodes <= 0) {
    QASSERT(0, "Bad value for NumNodes");
    return;
  }
  M3dColij_ResetCaches();
  QASSERT(!Rail_IsRailNode(0), "First node in .trg is a RAIL, please fix");
  // Clears the marks of an earlier build; nodes still marked as taken would get no rail.
  for (int node = 0; node < NumNodes; node++) {
    const int type = Trig_NodeType(node);
    if (type == TRIG_RAILPOINT || type == TRIG_RAILDEF) SetNodeType(node, TRIG_RAILPOINT);
  }
  gRailTable = static_cast<SRailTableEntry*>(Mem_Alloc(RAIL_TABLE_SIZE * sizeof(SRailTableEntry), 0, 1, nullptr));
  RailTable_Build();
  for (int j = 1; j < gRailTableCount; j++) {
    const int node = gRailTable[j].node;
    if (Trig_NodeType(node) != TRIG_RAILPOINT) continue;
    int r = j;
    // Walks back to the first node of the chain, stopping at a start flag, at a node without
    // predecessor, or on coming round to j on a closed rail, which then starts at j. The start
    // flag is checked before prev because a cut made during this loop leaves the table's prev in
    // place.
    for (int steps = 0; steps < gRailTableCount; steps++) {
      if (r >= gRailTableCount) {
        QASSERT(0, "r is wrong, is %d", r);
        r = j;
        break;
      }
      const int current = gRailTable[r].node;
      if ((Rail_GetNodeFlags(current) & RAILFLAG_START) || !gRailTable[r].prev) break;
      r = gRailTable[r].prev;
      if (r == j) break;
    }
    // The constructor puts the rail in GRailList, which owns it from here on.
    new CRail(gRailTable[r].node);
  }
  Mem_Free(gRailTable);
  gRailTable = nullptr;
  gRailTableCount = 0;
}

void Rail_DeleteAll() {
  while (GRailList) delete GRailList;
  GRailList = nullptr;
  RailCount = 0;
}

void Rail_Cleanup() { Rail_DeleteAll(); }

void Rail_SetEnabled(int node, int value) {
  // Goes through the whole list without stopping, so every rail whose chain holds the node is
  // switched.
  for (CRail* r = GRailList; r; r = r->mNext)
    if (RailContains(r, node)) r->mEnabled = static_cast<uint8_t>(value);
}

void Rail_EnableRail(int node) { Rail_SetEnabled(node, 1); }
void Rail_DisableRail(int node) { Rail_SetEnabled(node, 0); }

void Rail_SetFlag(int) {}

// ---- The rail catch ----

void Rail_FindCatch(CRuvak* s) {
  // Letting go of the button is what clears the grind lock, so once the lock is set the button
  // must be released and pressed again before another catch.
  if (!s->mPad || !s->mPad->buttons[PAD_TRIANGLE].held) {
    s->mGrindLock = 0;
    return;
  }
  if (s->mGrinding || s->mBailing || s->mGrindLock) return;

  const CVector pos{s->mPos[0], s->mPos[1], s->mPos[2]};
  int32_t boxMin[3] = {INT_MAX, INT_MAX, INT_MAX}, boxMax[3] = {INT_MIN, INT_MIN, INT_MIN};
  Grow(boxMin, boxMax, s->mOldPos);
  Grow(boxMin, boxMax, pos);
  for (int i = 0; i < 3; i++) {
    boxMin[i] -= 100 * kUnit;
    boxMax[i] += 100 * kUnit;
  }
  s->mRailBestWeight = RAIL_NO_WEIGHT;

  for (CRail* rail = GRailList; rail; rail = rail->mNext) {
    if (!rail->mEnabled || !BoxesMeet(rail->mBoxMin, rail->mBoxMax, boxMin, boxMax)) continue;
    // While the lock runs, the rail just left cannot be caught again; other rails still can.
    if (s->mRailRecatchLock > 0 && rail->mStartNode == s->mLastLeftRail) continue;
    int m = rail->mStartNode;
    for (int steps = 0; steps < WalkLimit(); steps++) {
      const int n = Rail_GetNextNode(m);
      if (!n) break;
      int32_t segMin[3] = {INT_MAX, INT_MAX, INT_MAX}, segMax[3] = {INT_MIN, INT_MIN, INT_MIN};
      Grow(segMin, segMax, NodePos(m));
      Grow(segMin, segMax, NodePos(n));
      if (BoxesMeet(segMin, segMax, boxMin, boxMax)) TrySegment(s, rail, m, n, pos);
      // Checked after the segment was tried, so the closing segment of a looped rail can be caught
      // too.
      if (n == rail->mStartNode) break;
      m = n;
    }
  }
}
