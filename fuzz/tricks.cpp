// Fuzz target: trick files as the level start takes them: checked and installed, the tables
// walked for their animations with the command skipper, then the first scripts of the list of
// all tricks, a few grinds and bails run for a few frames on a skater, with its button held
// and then let go.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/pad.h"
#include "objects/gameobject.h"
#include "render/services.h"
#include "skater/ruvak.h"
#include "skater/trickfile.h"
#include "skater/trickscript.h"

namespace {

void Reset() {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  for (CGameObject** list : {&BackgroundList, &BaddyList, &CameraList, &MechList, &EnvironmentalObjectList,
                             &PowerUpList, &SuspendedList})
    *list = nullptr;
  GSkaters[0] = GSkaters[1] = nullptr;
  RuvakCount = 0;
  GNumPlayers = 2;
  GGameClock = 0;
  memset(Pads, 0, sizeof(Pads));
}

// The scripts of a trick table, until its end word or a count no table holds.
template <typename F>
void EachEntryScript(const uint8_t* table, F&& f) {
  for (const uint8_t* p = table; Tricks_Contains(p, 2);) {
    const int n = Tricks_ReadWord(p);
    if (n < 1 || n > TRICKS_MAX_BUTTONS || !Tricks_Contains(p, 2 * (n + 3))) break;
    if (const uint8_t* s = Tricks_At(Tricks_ReadWord(p + 2 * (n + 1)))) f(s);
    p += 2 * (n + 3);
  }
}

void RunScript(CRuvak* skater, const uint8_t* script) {
  StartTrickScript(skater, script);
  skater->mTrickButton = 10;
  for (int frame = 0; frame < 12 && skater->mScriptFlag; frame++) {
    Pads[0].buttons[PAD_SQUARE].held = frame < 6;
    skater->mGrinding = frame < 4;
    for (int32_t& m : skater->mSpinRemaining) m = frame < 8 ? m : 0;
    GGameClock += 2;
    skater->Animate();
    TrickScript_Run(skater);
  }
  skater->mScriptFlag = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 40000) return 0;
  Reset();
  const int32_t room = static_cast<int32_t>(size < 12 ? 12 : size);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(room, 1, 1, nullptr));
  memcpy(image, data, size);
  if (Tricks_Install(image, static_cast<int32_t>(size))) {
    ExtraAnims_Reset();
    // A walk through a damaged script steps byte by byte to the image end: a few of each kind.
    for (int row : {0, 16}) ExtraAnims_AddFromTrickTable(Tricks_KeyTable(row));
    ExtraAnims_AddFromTrickTable(GPlayer1Tricks);
    ExtraAnims_AddFromTrickTable(GAllTricks);
    for (int n : {0, 2, 130, 207}) ExtraAnims_AddFromScript(Tricks_GrindScript(n));
    for (int kind = 0; kind < 2; kind++) ExtraAnims_AddFromScript(Tricks_BailScript(kind));

    CRuvak* skater = new CRuvak;
    int runs = 0;
    EachEntryScript(GAllTricks, [&](const uint8_t* s) {
      if (runs++ < 4) RunScript(skater, s);
    });
    for (int n : {0, 2, 130, 207})
      if (const uint8_t* s = Tricks_GrindScript(n)) RunScript(skater, s);
    for (int kind = 0; kind < 2; kind++)
      if (const uint8_t* s = Tricks_BailScript(kind)) RunScript(skater, s);
    delete skater;
    UnloadTricks();
  } else {
    Mem_Free(image);
  }
  Mem_DestroyPool();
  return 0;
}
