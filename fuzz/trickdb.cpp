// Fuzz target: trick files as the trick database and the trick input take them: the database
// built from the list of all tricks and their scripts, every skater's default tricks and keys,
// both player tables rebuilt and dumped, then a skater in the air pressing through a few
// combinations that are matched against player 1's table, queued and started.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/pad.h"
#include "fuzz/fuzzsupport.h"
#include "objects/gameobject.h"
#include "render/services.h"
#include "skater/ruvak.h"
#include "skater/trickdb.h"
#include "skater/trickfile.h"
#include "skater/trickinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 40000) return 0;
  qvfuzz::ResetSkaterLevel();
  if (qvfuzz::InstallTricks(data, size)) {
    CTrickDb* db = new CTrickDb;
    for (int row = 0; row < TRICKS_KEY_ROWS; row++) {
      db->SetDefaultTricks(row);
      db->SetDefaultKeys(row);
    }
    db->BuildPlayerTable(0, GPlayer1Tricks);
    db->BuildPlayerTable(1, GPlayer2Tricks);
    db->DumpPlayerTable(GPlayer1Tricks);
    delete db;

    CRuvak* skater = new CRuvak;
    skater->mPad = &Pads[0];
    skater->mPhysicsState = PHYS_AIR;
    skater->mSpecial = 4096;
    // Directions and buttons in turn, held for a frame or two each.
    static const int kButtons[] = {PAD_UP, PAD_SQUARE, PAD_RIGHT, PAD_CIRCLE, PAD_DOWN, PAD_TRIANGLE, PAD_L2, PAD_CROSS};
    for (int frame = 0; frame < 24; frame++) {
      memset(Pads[0].buttons, 0, sizeof Pads[0].buttons);
      Pads[0].buttons[kButtons[(frame / 2) % 8]].held = 1;
      if (frame % 3 == 0) Pads[0].buttons[kButtons[(frame / 3) % 8]].held = 1;
      skater->mPhysicsState = frame < 16 ? PHYS_AIR : PHYS_GROUND;
      GGameClock += 2;
      skater->Animate();
      HandleTricks(skater);
    }
    delete skater;
    UnloadTricks();
  }
  Mem_DestroyPool();
  return 0;
}
