// Fuzz target: the scripts of scripted level objects and the roads of cars, as a level runs
// them: the trigger file is checked and installed, an object is made (awake) from every object
// node, and the baddy list runs for a few frames, which runs each object's script and drives
// each car; then the objects are deleted.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/init.h"
#include "core/memory.h"
#include "objects/background.h"
#include "objects/baddy.h"
#include "objects/bit.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "skater/tricks.h"

namespace {

constexpr int kFrames = 6;

void Reset() {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  for (CGameObject** list : {&BackgroundList, &BaddyList, &CameraList, &MechList, &EnvironmentalObjectList,
                             &PowerUpList, &SuspendedList})
    *list = nullptr;
  TrickObList = nullptr;
  Bit_InitSystem();
  BackgroundCount = 0;
  NumBaddies = 0;
  Trig_ClearRestartPoints();
  GRestartNode = 0xFFFF;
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
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size < 16 ? 16 : size), 0, 1, nullptr));
  memcpy(image, data, size);
  if (Trig_InstallImage(image, static_cast<int32_t>(size), "fuzz")) {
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
