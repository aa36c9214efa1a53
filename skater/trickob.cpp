/*
 * Keeps a linked list of trick objects, matches a landed combo to one of them by model checksum,
 * and records who claimed it and for what score. A claim then spreads through the node's links,
 * handing its owner and score over in globals, and TrickOb_UpdateColours animates the tint of
 * claimed items from the vblank count. The tips half compares the first skater's running totals
 * with the values last seen and calls TrickTips_ShowTip when a habit repeats. TrickTips_Draw both
 * prints the tip and counts down its time, so a tip lasts a number of draws.
 */
#include "skater/trickob.h"

#include <cstdint>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "modes/message.h"
#include "modes/netgame.h"
#include "modes/tag.h"
#include "objects/item.h"
#include "objects/trigger.h"
#include "skater/physics.h"
#include "skater/replay.h"
#include "skater/ruvak.h"
#include "skater/video.h"

// The network game's record of a claim, until the network game defines it.
QV_WEAK void NETGAME_TrickedOnItem(CRuvak* skater, CItem* item, int value);
QV_WEAK void NETGAME_TrickedOnItem(CRuvak*, CItem*, int) {}
// The level table's "no trick tips" word of the current level (bits of tips not shown there).
QV_WEAK int32_t LevelTable_NoTrickTips();
QV_WEAK int32_t LevelTable_NoTrickTips() { return 0; }

namespace {

constexpr int kGameCareer = 1;
constexpr int kGameGraffiti = 8;

bool Disco() { return Career_IsCheatOn(CHEAT_DISCO) != 0; }

// A claimed item is lit with the tint pass in dark grey, its top colour byte kept.
void Highlight(CItem* item) {
  item->mRenderFlags |= ITEM_TINT;
  item->mTint = (item->mTint & 0xFF000000u) | 0x202020u;
}

CTrickOb* FindByNode(int node) {
  for (CTrickOb* t = GTrickObList; t; t = t->mNext)
    if (t->mNode == node) return t;
  return nullptr;
}

// Replaces one byte and leaves the other three: 0x00202020 with shift 16 and value 64 becomes
// 0x00402020. Only the low 8 bits of the value are used.
void SetByte(uint32_t* word, int shift, int value) {
  *word = (*word & ~(0xFFu << shift)) | ((static_cast<uint32_t>(value) & 0xFFu) << shift);
}

}  // namespace

CTrickOb* GTrickObList;
CTrickOb*& TrickObList = GTrickObList;
int GTrickObLastOwner;
int GTrickObLastScore;
int GTrickObLinkPulse;

CTrickOb::CTrickOb(int node, int delayLevel)
    : mChecksum(0), mNode(static_cast<int16_t>(node)), mTagged(0), mOwner(0), mBestScore(0), mNext(GTrickObList),
      mItem(nullptr) {
  // The object joins the list before the node is checked, so one with a bad node is linked too,
  // with checksum 0, and the destructor can unlink it as usual.
  GTrickObList = this;
  const bool inRange = node >= 0 && node < NumNodes;
  QASSERT(inRange, "Bad node sent to CTrickOb");
  QASSERT(delayLevel < 3, "Bad delay level in CTrickOb");
  if (!inRange) return;
  const int type = Trig_NodeType(node);
  QASSERT(type == TRIG_TRICKOB || type == TRIG_GOALOB, "Node not TRICKOB or GOALOB");
  int32_t checksum = 0;
  if (Trig_GetChecksum(node, &checksum)) mChecksum = static_cast<uint32_t>(checksum);
  QASSERT(mChecksum != 0, "Checksum is 0, huh?");
}

// Walks the links themselves rather than the objects, so removing the head needs no special case.
// TrickOb_DeleteAll depends on this unlinking: its loop ends only because each delete moves the
// head on.
CTrickOb::~CTrickOb() {
  for (CTrickOb** p = &GTrickObList; *p; p = &(*p)->mNext) {
    if (*p == this) {
      *p = mNext;
      break;
    }
  }
}

void TrickOb_DeleteAll() {
  while (GTrickObList) delete GTrickObList;
}

void TrickOb_Cleanup() {
  for (CTrickOb* t = GTrickObList; t;) {
    // The successor is read first, because t is gone after the delete.
    CTrickOb* next = t->mNext;
    delete t;
    t = next;
  }
  GTrickObList = nullptr;
}

bool TrickOb_IsGoalNode(int node) { return Trig_NodeType(node) == TRIG_GOALOB; }

// Finds the object, decides whether this claim counts, updates score and owner, then passes the
// claim on to linked nodes. An item without a trick object is ignored. The order matters: mTagged
// keeps its old value until the end, since it tells a steal from a first claim.
void TrickOb_TrickedOnItem(CItem* item, CRuvak* skater, int score) {
  if (!item || !skater) return;
  const uint32_t checksum = Spool_GetItemChecksum(item);
  int position = 0;
  CTrickOb* t = GTrickObList;
  for (; t && t->mChecksum != checksum; t = t->mNext) position++;
  if (!t) return;

  const bool goal = TrickOb_IsGoalNode(t->mNode);
  if (score == -1 && !goal) return;
  const int b = skater->mPlayer == 0 ? 1 : 2;
  const bool disco = Disco();
  // A claimed object is closed, except in Graffiti to the other player, or to anyone under the
  // disco cheat.
  if (t->mTagged && (GGameType != kGameGraffiti || t->mOwner == b) && !disco) return;

  if (goal && GGameType == kGameCareer) {
    SFX_Play(20, 8192, 0);
    Highlight(item);
  } else {
    if (GGameType != kGameGraffiti && !disco) return;
    // Equal scores pass, so a 1500 combo takes an item held with 1500.
    if (score < t->mBestScore) return;
    t->mBestScore = score;
    Highlight(item);
    NETGAME_TrickedOnItem(skater, item, score);
    if (!disco && !NETGAME_IsRemoteSkater(skater)) {
      SFX_Play(24, 8192, 0);
      skater->mGraffitiCount++;
      // Being tagged here means the other player held it, since a repeat claim by the owner has
      // already returned. One item therefore moves from their count to this skater's.
      if (t->mTagged) {
        CRuvak* other = skater->mOtherSkater ? skater->mOtherSkater : GSkaters[b == 1 ? 1 : 0];
        if (other && other != skater) other->mGraffitiCount--;
        skater->mStealCount++;
        skater->mPanel.ShowSteal();
        SFX_Play(382, 8192, 0);
      }
    }
    t->mOwner = static_cast<uint8_t>(b);
  }

  // Set before the links are followed, because TrickOb_TagLinkedNode copies both values.
  GTrickObLastOwner = b;
  GTrickObLastScore = score;
  // The replay receives the object's position in the list, not a pointer, so the position depends
  // on the order in which objects were created.
  Video_RecordTrickOb(b, position);

  // The first word is the number of links and the node numbers follow: 2, 14, 30 means nodes 14
  // and 30.
  if (const uint16_t* links = Trig_GetLinksPointer(t->mNode)) {
    const int count = links[0];
    for (int i = 1; i <= count; i++) {
      const int node = links[i];
      const int type = Trig_NodeType(node);
      if (type == TRIG_GOALOB || type == TRIG_TRICKOB) {
        TrickOb_TagLinkedNode(node);
      } else {
        // While this is set, a pulse that comes back through TrickOb_PulseNode tags the object
        // with the current claim instead of adding it to a combo.
        GTrickObLinkPulse = 1;
        Trig_SendPulseToNode(node);
        GTrickObLinkPulse = 0;
      }
    }
  }
  t->mTagged = 1;
  t->mItem = item;
}

// Applies the last claim to another object without following that object's own links, so linked
// objects can't set each other off endlessly. The skaters' counts are not touched.
void TrickOb_TagLinkedNode(int node) {
  if (GGameType != kGameGraffiti) return;
  CTrickOb* t = FindByNode(node);
  if (!t) return;
  CItem* item = Spool_FindItemByChecksum(t->mChecksum);
  QASSERT(item, "TrickOb at Node %d, CS %lx has no Item", node, static_cast<unsigned long>(t->mChecksum));
  if (!item) return;
  t->mItem = item;
  t->mBestScore = GTrickObLastScore;
  t->mOwner = static_cast<uint8_t>(GTrickObLastOwner);
  Highlight(item);
  t->mTagged = 1;
}

// Has two roles. During a claim it tags the node at once; otherwise, in Graffiti, it only hands
// the item to the current skater through AddTrickItem, falling back to the first skater when none
// is current.
void TrickOb_PulseNode(int node) {
  if (GTrickObLinkPulse) {
    TrickOb_TagLinkedNode(node);
    return;
  }
  if (GGameType != kGameGraffiti || node == 0) return;
  CTrickOb* t = FindByNode(node);
  CRuvak* skater = pCurrentSkater ? pCurrentSkater : GSkaters[0];
  if (!t || !skater) return;
  CItem* item = t->mItem ? t->mItem : Spool_FindItemByChecksum(t->mChecksum);
  if (item) skater->AddTrickItem(item);
}

void TrickOb_UpdateColours() {
  const bool disco = Disco();
  const int32_t T = GameVblanks.load();
  for (CTrickOb* t = GTrickObList; t; t = t->mNext) {
    if ((!t->mTagged && !disco) || !t->mItem) continue;
    CItem* item = t->mItem;
    uint32_t w = item->mTint;
    if (disco) {
      // A triangle wave shifted by the item's position, so neighbours are out of step. With a
      // shifted position of 10 and T = 20, a is 120 and the level 80; the peak is 100.
      const int32_t a = ((item->mPos[0] >> 12) + T) * 4 % 200;
      const int32_t level = a < 104 ? a : 200 - a;
      // Kept channels by address: none, r, g, rg, b, rb, gb, gb.
      static const uint8_t kKept[8] = {0, 1, 2, 3, 4, 5, 6, 6};
      // The item's address serves as a fixed pick of which channels stay still, so its colour
      // pattern holds from frame to frame.
      const uint8_t kept = kKept[(reinterpret_cast<uintptr_t>(item) >> 2) & 7];
      for (int c = 0; c < 3; c++)
        if (!(kept & (1 << c))) SetByte(&w, 8 * c, level);
    } else if (GGameType == kGameGraffiti) {
      // The score sets the depth and length of the pulse, up to 64 from 2000 points on. At 1000
      // points d is 32 and the period 66; with T = 10, a goes from 40 back to 26 and ends as 90.
      int32_t d = 64;
      if (t->mBestScore <= 2000) {
        d = t->mBestScore * 4 / 125;
        if (d > 4095) d = 4095;
      }
      const int32_t period = 2 * d + 2;
      // The test on period keeps a zero divisor out of the remainder.
      int32_t a = period > 0 ? (T * 4) % period : 0;
      if (a > d + 1) a = period - a;
      a += 64;
      if (t->mOwner == 1) SetByte(&w, 16, a);
      if (t->mOwner == 2) SetByte(&w, 0, a);
    } else {
      // Swings the low byte between 32 and 64 over 128 vblanks: T = 100 gives s = 50, then 14,
      // then 46.
      const int32_t s = (T / 2) & 63;
      SetByte(&w, 0, (s > 32 ? 64 - s : s) + 32);
    }
    item->mTint = w;
  }
}

// Sends every item in the chain through the normal claim path for the first skater. With the cheat
// on, that path skips the graffiti and steal counts.
void TrickOb_TagAll() {
  if (!Disco()) return;
  CRuvak* first = GSkaters[0];
  if (!first) return;
  for (CItem* item = EnviroItemChain; item; item = item->mNext)
    TrickOb_TrickedOnItem(item, first, 1000 + Util_Random(1000));
}

// --- trick tips ---

const STrickTipRow TrickTipTable[TRICK_TIPS + 1] = {
    {0, 2, {"HOLD X TO", "CROUCH AND", "GO FASTER"}},
    {2, 2, {"DONT HOLD FORWARD", "UNLESS YOU WANT", "TO LEAVE RAMPS"}},
    {2, 2, {"HOLD JUMP LONGER", "TO OLLIE HIGHER", nullptr}},
    {2, 2, {"RELEASE JUMP AT", "THE TOP OF RAMPS", "FOR BIG AIR"}},
    {2, 2, {"HOLD FORWARD TO", "GET OVER POOL LIP", nullptr}},
    {1, 1, {"USE LEFT AND", "RIGHT TO BALANCE", "WHILE GRINDING"}},
    {2, 2, {"PRESS JUMP WHILE", "GRINDING TO", "OLLIE OUT"}},
    {0, 2, {"PRESS X AT", "IMPACT TO", "LAND BIG DROPS"}},
    {0, 2, {"USE R2 TO", "SWITCH OR", "UNSWITCH"}},
    {0, 2, {"HIT BUTTONS", "TO GET UP", "FASTER"}},
    {0, 2, {"TAP UP THEN", "DOWN TO", "MANUAL"}},
    {0, 2, {"SCORE POINTS", "TO FILL YOUR", "SPECIAL BAR"}},
    {0, 2, {"TRY SPECIAL", "TRICKS WHEN", "POWERED UP"}},
    {0, 2, {"EARN MONEY", "BY COMPLETING", "LEVEL GOALS"}},
    {0, 2, {"SPEND CASH ON", "STATS, TRICKS", "AND DECKS"}},
    {0, 2, {"HOLD UP TO", "ROLL OVER", "HUMPS, RAMPS"}},
    {0, 1, {"TAP UP", "THEN JUMP", "TO NOLLIE"}},
    {0, 2, {"DOUBLE TAP UP", "THEN JUMP", "TO BONELESS"}},
    {0, 2, {"USE SWITCH", "TRICKS FOR", "HIGHER SCORES"}},
    {0, 2, {"OLLIE INTO WALL", "AND HIT GRIND", "TO WALLRIDE"}},
    {0, 2, {"HOLD GRIND", "AND DIRECTION", "FOR LIP TRICKS"}},
    {0, 1, {"USE R1 AND L1", "TO SPIN FASTER", nullptr}},
    {0, 0, {nullptr, nullptr, nullptr}},
};

CTrickTips GTrickTips;

// Takes the skater's present totals as already seen, so earlier jumps and bails don't count
// towards a tip. Frame 0 makes the next update offer a general tip.
void TrickTips_Reset() {
  CTrickTips& g = GTrickTips;
  CRuvak* s = GSkaters[0];
  g.mSkater = s;
  g.mFrame = 0;
  g.mLastTip = 0;
  for (const char*& text : g.mText) text = nullptr;
  g.mTimeLeft = 0;
  g.mForwardFrames = 0;
  g.mShortJumps = 0;
  g.mRailBails = 0;
  g.mSeenShortJumps = s ? s->mPartialJumps : 0;
  g.mSeenRailBails = s ? s->mRailBails : 0;
  g.mSeenJumps = s ? s->mJumpCount : 0;
  g.mSeenLandings = s ? s->mLandings : 0;
  g.mSeenBails = s ? s->mBails : 0;
}

// A tip appears at most twice: first as "TIP: ", then as "REMEMBER: ", after which its bit in the
// mask stops it. Tip n uses bit n & 31 of word n >> 5, so tip 21 is bit 21 of word 0.
void TrickTips_ShowTip(int n) {
  QASSERT(n < TRICK_TIPS, "bad trick tip number");
  if (n < 0 || n >= TRICK_TIPS) return;
  CTrickTips& g = GTrickTips;
  // Leaves at least 600 frames between tips, except at frame 0. The time is noted before the later
  // tests, so a tip that is switched off or used up also starts the wait.
  if (g.mFrame != 0 && g.mFrame - g.mLastTip < 600) return;
  g.mLastTip = g.mFrame;
  if (GCareer.trickTipsOn == 0 || (LevelTable_NoTrickTips() & (1 << n))) return;
  const uint32_t bit = 1u << (n & 31);
  uint32_t& shown = GCareer.trickTipsShown[n >> 5];
  uint32_t& again = GCareer.trickTipsMask[n >> 5];
  const bool before = (shown & bit) != 0;
  shown |= bit;
  if (again & bit) return;
  if (before) {
    g.mText[0] = "REMEMBER: ";
    again |= bit;
  } else {
    g.mText[0] = "TIP: ";
  }
  for (int k = 0; k < 3; k++) g.mText[k + 1] = TrickTipTable[n].lines[k];
  g.mTimeLeft = 200;
}

void TrickTips_Update() {
  if (GGameType != kGameCareer || InCompetition() || Video_IsPlayback() || GAttractMode) return;
  CTrickTips& g = GTrickTips;
  CRuvak* s = GSkaters[0];
  if (!s) return;
  // A new skater object brings its own totals; without copying them the difference would pass for
  // a new event.
  if (g.mSkater != s) {
    g.mSkater = s;
    g.mSeenShortJumps = s->mPartialJumps;
    g.mSeenRailBails = s->mRailBails;
  }

  // Runs once after a reset and offers the first general tip not yet shown, so successive resets
  // work through the table.
  if (g.mFrame == 0) {
    for (int n = 0; n < TRICK_TIPS; n++) {
      if (TrickTipTable[n].kind != 0) continue;
      if (GCareer.trickTipsShown[n >> 5] & (1u << (n & 31))) continue;
      TrickTips_ShowTip(n);
      break;
    }
  }
  g.mFrame++;

  if (Pads[0].buttons[PAD_UP].held || Pads[1].buttons[PAD_UP].held) {
    // The tip comes on the 151st frame in a row with up held on either pad; a single frame without
    // it starts the count again.
    if (++g.mForwardFrames > 150) {
      TrickTips_ShowTip(1);
      g.mForwardFrames = 0;
    }
  } else {
    g.mForwardFrames = 0;
  }

  // Counts changes in the total, one per update, and asks for the tip at the fifth. The count
  // restarts even if TrickTips_ShowTip declines.
  if (s->mPartialJumps != g.mSeenShortJumps) {
    g.mSeenShortJumps = s->mPartialJumps;
    if (++g.mShortJumps >= 5) {
      TrickTips_ShowTip(2);
      g.mShortJumps = 0;
    }
  }
  if (s->mRailBails != g.mSeenRailBails) {
    g.mSeenRailBails = s->mRailBails;
    if (++g.mRailBails >= 3) {
      TrickTips_ShowTip(5);
      g.mRailBails = 0;
    }
  }
  g.mSeenJumps = s->mJumpCount;
  g.mSeenLandings = s->mLandings;
  g.mSeenBails = s->mBails;
}

void TrickTips_Draw() {
  CTrickTips& g = GTrickTips;
  if (!g.mText[0]) return;
  constexpr int kScale = 220;
  Mess_SetJustify(1);
  Mess_SetColour(128, 128, 0);
  Mess_SetScale(kScale);
  const int t = g.mTimeLeft;
  int x = 20;
  // Slides in over the first ten draws, from x = -380 at t = 200 to -20 at t = 191, then rests at
  // 20. The last nine go out again, from -20 at t = 9 to -340 at t = 1.
  if (t > 190) x = 7620 - 40 * t;
  else if (t < 10) x = 40 * t - 380;
  x = static_cast<int16_t>(x);
  Mess_Print(x, 100, g.mText[0]);
  for (int k = 1; k <= 3; k++)
    if (g.mText[k]) Mess_Print(x, 100 + k * (kScale * 20 / 220), g.mText[k]);
  g.mTimeLeft--;
  // Clearing the text is what ends the tip, since a null title makes the next draw return at once.
  if (t <= 1)
    for (const char*& text : g.mText) text = nullptr;
}
