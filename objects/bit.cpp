/*
 * Holds the heads of the thirteen effect lists and the passes that walk them. A concrete bit joins
 * its list when built and leaves it when destroyed, so deleting a bit is what takes it off the
 * list. A frame runs Bit_UpdateAll, where a bit may mark itself dead, and then Bit_DeleteDead,
 * which frees the marked ones. Bit_InitSystem has to run before the first bit is made, because it
 * empties the heads and resets NumBits without deleting anything.
 */
#include "objects/bit.h"

#include "Pc/log.h"
#include "core/spool.h"
#include "core/util.h"

CBit* NonRenderedBitList;
CBit* FlatBitList;
CBit* Linked2EndedBitList;
CBit* PixelList;
CBit* PolyLineList;
CBit* GPolyLineList;
CBit* QuadBitList;
CBit* GenPolyList;
CBit* ChunkBitList;
CBit* GlowList;
CBit* GlassList;
CBit* GLineList;
CBit* SpecialDisplayList;

int NumBits;
uint8_t* BitSequences[BITSEQ_COUNT];

namespace {

// Bit_InitSystem also empties the heads through this table, so a list left out here would be
// neither stepped nor reset; DeleteOrder must name the same thirteen.
CBit** const UpdateOrder[] = {
    &PixelList,     &FlatBitList,         &GlassList,    &GenPolyList,   &ChunkBitList,
    &QuadBitList,   &GlowList,            &NonRenderedBitList, &Linked2EndedBitList,
    &PolyLineList,  &GPolyLineList,       &GLineList,    &SpecialDisplayList,
};

struct SDeleteEntry {
  CBit** head;
  const char* leftover;
};
const SDeleteEntry DeleteOrder[] = {
    {&NonRenderedBitList, "NonRenderedBitList  Leftover protected bits!"},
    {&FlatBitList, "FlatBitList  Leftover protected bits!"},
    {&Linked2EndedBitList, "Linked2EndedBitListLeftover protected bits!"},
    {&PixelList, "PixelList  Leftover protected bits!"},
    {&PolyLineList, "PolyLineList  Leftover protected bits!"},
    {&GPolyLineList, "GPolyLineList  Leftover protected bits!"},
    {&QuadBitList, "QuadBitList  Leftover protected bits!"},
    {&GenPolyList, "GenPolyList  Leftover protected bits!"},
    {&ChunkBitList, "ChunkBitList  Leftover protected bits!"},
    {&GlowList, "GlowList  Leftover protected bits!"},
    {&GlassList, "GlassList  Leftover protected bits!"},
    {&GLineList, "GLineList  Leftover protected bits!"},
    {&SpecialDisplayList, "SpecialDisplayList  Leftover protected bits!"},
};

const char* const SequenceNames[BITSEQ_COUNT] = {"SHADOW", "SMOKE", "ribbon", "Buttons"};

}  // namespace

// The dead mark, the protected mark and the links are not set here; they rely on the zero-filled
// block from operator new.
CBit::CBit() {
  mPos = CVector{0, 0, 0};
  mVel = CVector{0, 0, 0};
  mAccel = CVector{0, 0, 0};
  mDamping = SDecayShifts{1, 1, 1};
  NumBits++;
}

CBit::~CBit() { NumBits--; }

void CBit::Update() {}

void* CBit::operator new(size_t size) {
  QASSERT(size < 512, "Bit size rather big");
  return CBase::operator new(size);
}

void CBit::operator delete(void* pointer) { CBase::operator delete(pointer); }

void CBit::Link(CBit** head) {
  mPrev = nullptr;
  mNext = *head;
  if (*head) (*head)->mPrev = this;
  *head = this;
}

void CBit::Unlink(CBit** head) {
  if (mPrev)
    mPrev->mNext = mNext;
  else if (*head == this)
    *head = mNext;
  if (mNext) mNext->mPrev = mPrev;
  mPrev = mNext = nullptr;
}

void CBit::Die() {
  QASSERT(!mProtected, "A protected bit died");
  mDead = 1;
}

void CBit::SetRandomVelocity(int range) {
  // With range 3 the draw of 0 to 6 becomes -3 to 3, then gains the 12 fraction bits.
  mVel.x = (Util_Random(2 * range + 1) - range) << 12;
  mVel.y = (Util_Random(2 * range + 1) - range) << 12;
  mVel.z = (Util_Random(2 * range + 1) - range) << 12;
}

void CBit::Move() {
  // The position moves by the old velocity, so an acceleration shows one step later.
  mPos += mVel;
  mVel += mAccel;
  mVel.Decay(mDamping);
}

CSpecialDisplayBit::CSpecialDisplayBit() { Link(&SpecialDisplayList); }
CSpecialDisplayBit::~CSpecialDisplayBit() { Unlink(&SpecialDisplayList); }
void CSpecialDisplayBit::Draw() {}

CNonRenderedBit::CNonRenderedBit() { Link(&NonRenderedBitList); }
CNonRenderedBit::~CNonRenderedBit() { Unlink(&NonRenderedBitList); }

void Bit_InitSystem() {
  NumBits = 0;
  for (CBit** head : UpdateOrder) *head = nullptr;
  for (int i = 0; i < BITSEQ_COUNT; i++) BitSequences[i] = Spool_FindSequence(SequenceNames[i]);
}

void Bit_UpdateAll() {
  for (CBit** head : UpdateOrder) {
    for (CBit* b = *head; b;) {
      // A bit made by this update goes to a list head, never between b and its next.
      CBit* next = b->mNext;
      if (!b->mDead) b->Update();
      b = next;
    }
  }
}

void Bit_DeleteDead() {
  for (const SDeleteEntry& e : DeleteOrder) {
    for (CBit* b = *e.head; b;) {
      // The destructor clears mNext, so the next bit is read before the delete.
      CBit* next = b->mNext;
      if (b->mDead) delete b;
      b = next;
    }
  }
}

void Bit_CleanupLevel() {
  for (const SDeleteEntry& e : DeleteOrder) {
    for (CBit* b = *e.head; b;) {
      CBit* next = b->mNext;
      if (!b->mProtected) delete b;
      b = next;
    }
  }
  // A protected bit still here means its owner has not deleted it; the lists are checked before
  // the count so that the report can name the list.
  for (const SDeleteEntry& e : DeleteOrder) QASSERT(*e.head == nullptr, "%s", e.leftover);
  QASSERT(NumBits == 0, "Still some bits left");
}
