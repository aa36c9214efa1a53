#include "objects/objservices.h"

#include "objects/item.h"

#if __has_include("skater/ruvak.h")
#include "skater/ruvak.h"
#endif

// Until the level loop and the skaters are linked these stand in for them (weak definitions:
// the owner's definition replaces each).
#define QV_DEFAULT __attribute__((weak))
QV_DEFAULT CRuvak* GSkaters[2];
QV_DEFAULT int GFrameTimeFactor = 256;
QV_DEFAULT int GGameClock;
QV_DEFAULT bool Video_IsPlayback() { return false; }

const CItem* Obj_Skater(int n) {
  if (n < 0 || n > 1 || !GSkaters[n]) return nullptr;
#if __has_include("skater/ruvak.h")
  return static_cast<const CItem*>(GSkaters[n]);
#else
  // The skater is a CItem at the start of its object (single inheritance all the way down).
  return reinterpret_cast<const CItem*>(GSkaters[n]);
#endif
}
