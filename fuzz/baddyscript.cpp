// Fuzz target: the scripts of scripted level objects and the roads of cars, as a level runs
// them: the trigger file is checked and installed, an object is made (awake) from every object
// node, and the baddy list runs for a few frames, which runs each object's script and drives
// each car; then the objects are deleted.
#include <cstdint>
#include <initializer_list>

#include "fuzz/trigfuzz.h"
#include "objects/baddy.h"

namespace {

constexpr int kFrames = 6;

void Reset() {
  qvfuzz::ResetLevelObjects();
  Bit_InitSystem();
  NumBaddies = 0;
}

void DeleteAll(CGameObject** list) {
  for (CGameObject* o = *list; o;) {
    CGameObject* next = Obj_Next(o);
    delete o;
    o = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  Reset();
  if (qvfuzz::InstallTrigInput(data, size)) {
    for (int n = 0; n < NumNodes && n < 64; n++) {
      const int type = Trig_NodeType(n);
      if (type != TRIG_OBJECT && type != TRIG_SEEDABLE_OBJECT) continue;
      if (CGameObject* o = Trig_CreateObject(n)) o->Unsuspend();
    }
    for (int f = 0; f < kFrames; f++) {
      UpdateObjectList(&BaddyList);
      DisplayObjectList(&EnvironmentalObjectList);
      Bit_UpdateAll();
      Bit_DeleteDead();
    }
    for (CGameObject** list : {&BaddyList, &EnvironmentalObjectList, &PowerUpList, &SuspendedList}) DeleteAll(list);
    Trig_UnloadFile();
  }
  Mem_DestroyPool();
  return 0;
}
