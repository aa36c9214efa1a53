// Fuzz target: trigger files as the level loader takes them: checked and installed, every node
// queried, every command list walked with the operand skipper, the nodes parsed into objects
// and entries, then every node pulsed and every entry fired, which runs the command lists.
// Lists with commands that load model files, play sounds, end the game or move a skater are
// only walked, not run.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/init.h"
#include "fuzz/trigfuzz.h"
#include "core/memory.h"
#include "objects/background.h"
#include "objects/bit.h"
#include "objects/envitems.h"
#include "objects/gameobject.h"
#include "objects/trigcmd.h"
#include "objects/trigger.h"
#include "skater/rail.h"
#include "skater/tricks.h"

namespace {

bool Runnable(const uint16_t* list) {
  for (const uint16_t* p = list; p; p = SkipCommand(p)) {
    switch (*p) {
      case 105: case 106: case 126: case 127: case 128: case 129: case 152: case 157: case 158:
      case 201:
        return false;
      default:
        break;
    }
  }
  return true;
}

// A fresh pool and empty lists for each input.
void Reset() {
  qvfuzz::ResetLevelObjects();
  NonRenderedBitList = nullptr;  // the lights
  NumBits = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  Reset();
  if (qvfuzz::InstallTrigInput(data, size)) {
    bool runnable = true;
    for (int n = 0; n < NumNodes; n++) {
      CVector p{};
      Trig_GetPosition(&p, n);
      const uint16_t* links = Trig_GetLinksPointer(n);
      for (int i = 0; links && i < links[0]; i++) (void)Trig_NodeType(links[1 + i]);
      Trig_GetRestartName(n);
      if (const uint16_t* list = Trig_GetCommandList(n)) runnable = runnable && Runnable(list);
    }
    Trig_ParseNodes();
    // The rails built from the rail nodes and their queries.
    Rail_SetupRails();
    for (int n = 0; n < NumNodes && n < 512; n++) Rail_GetPrevNode(n, Rail_GetNextNode(n));
    Rail_EnableRail(NumNodes - 1);
    Rail_DeleteAll();
    if (runnable) {
      Trig_RunAutoexec();
      for (int n = 0; n < NumNodes; n++) Trig_SendPulseToNode(n);
      for (STrigEntry* e = pTrigEntries; e; e = e->next) Trig_FireTrigger(e->checksum);
      if (GRestartNode != 0xFFFF) Trig_ExecuteRestart();
    }
    Trig_UnloadFile();
  }
  Mem_DestroyPool();
  return 0;
}
