// The short-lived visual effects ("bits"): the base class, the thirteen typed lists that decide
// how a bit is drawn, and the level-wide passes that step, delete, draw and clear them.
//
// A concrete bit class links itself at the head of its list in its constructor and unlinks
// itself in its destructor. Bits are stepped once per frame of play by Bit_UpdateAll, mark
// themselves dead with Die, are deleted by Bit_DeleteDead in the same frame and drawn by
// Bit_DrawAll (objects/bitrender.h) once per viewport. A protected bit belongs to another
// object, never dies and is deleted only by its owner.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base.h"
#include "core/vector.h"

class CBit : public CBase {
 public:
  CBit();
  ~CBit() override;

  // One step of the bit, once per frame of play; empty in the base.
  virtual void Update();

  // Zero-filled blocks from the long-lived end of the main heap; running out stops the game.
  static void* operator new(size_t size);
  static void operator delete(void* pointer);

  // Inserts the bit at the head of the list.
  void Link(CBit** head);
  // Joins the neighbours; the head moves on when the bit is the head.
  void Unlink(CBit** head);
  // Marks the bit dead; the next Bit_DeleteDead deletes it.
  void Die();
  void SetPos(const CVector& position) { mPos = position; }
  // Each velocity component becomes a whole-unit random value in -range..range.
  void SetRandomVelocity(int range);
  // position += velocity; velocity += acceleration; then the velocity decays by the shifts.
  void Move();

  CBit* mPrev;           // previous bit of the list (null at the head)
  CBit* mNext;           // next bit of the list (null at the end)
  int16_t mAge;          // frames lived, for the kinds that expire by age
  uint16_t mLife;        // frames to live for those kinds
  CVector mPos;          // world position, 12 fraction bits
  CVector mVel;          // added to the position each step by the moving kinds
  CVector mAccel;        // added to the velocity each step
  SDecayShifts mDamping; // per axis: the velocity loses itself shifted right by this count
  uint8_t mDead;         // 1 once the bit has died
  int16_t mDepthBias;    // subtracted from the view depth before the ordering-table index
  uint8_t mProtected;    // owned by another object, which deletes it; never dies
  uint8_t mPolyKind;     // general polygon and chunk bits: 5 triangle, 6 quad
};

// A bit that draws itself: the renderer calls Draw for every bit of SpecialDisplayList.
class CSpecialDisplayBit : public CBit {
 public:
  CSpecialDisplayBit();
  ~CSpecialDisplayBit() override;
  virtual void Draw();
};

// A bit that is never drawn: it only drives other bits.
class CNonRenderedBit : public CBit {
 public:
  CNonRenderedBit();
  ~CNonRenderedBit() override;
};

// The list heads (the newest bit, null when empty).
extern CBit* NonRenderedBitList;
extern CBit* FlatBitList;
extern CBit* Linked2EndedBitList;
extern CBit* PixelList;
extern CBit* PolyLineList;
extern CBit* GPolyLineList;
extern CBit* QuadBitList;
extern CBit* GenPolyList;
extern CBit* ChunkBitList;
extern CBit* GlowList;
extern CBit* GlassList;
extern CBit* GLineList;
extern CBit* SpecialDisplayList;

// Bits constructed and not yet destroyed; spawners read it as a budget.
extern int NumBits;

// The sprite sequences looked up by name when a level starts (null when missing).
enum EBitSequence {
  BITSEQ_SHADOW = 0,
  BITSEQ_SMOKE = 1,
  BITSEQ_RIBBON = 2,
  BITSEQ_BUTTONS = 3,
  BITSEQ_COUNT = 4,
};
extern uint8_t* BitSequences[BITSEQ_COUNT];

// While a level loads, before any bit exists: no bits, empty lists, the sequences looked up.
void Bit_InitSystem();
// Steps every live bit, list by list in the update order.
void Bit_UpdateAll();
// Deletes every dead bit, list by list in the delete order.
void Bit_DeleteDead();
// Level teardown: deletes every unprotected bit and reports any bit left.
void Bit_CleanupLevel();
// Draws the bits for the current viewport (objects/bitrender.cpp).
void Bit_DrawAll();
