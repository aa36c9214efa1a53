// Set-up shared by the fuzz targets that take trigger files: a fresh pool with empty object
// lists for each input, and the input installed as the loaded trigger file.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/init.h"
#include "core/memory.h"
#include "objects/background.h"
#include "objects/bit.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "skater/tricks.h"

namespace qvfuzz {

inline void ResetLevelObjects() {
  Mem_CreatePool();
  Init_SplitHeaps(16);
  for (CGameObject** list : {&BackgroundList, &BaddyList, &CameraList, &MechList, &EnvironmentalObjectList,
                             &PowerUpList, &SuspendedList})
    *list = nullptr;
  TrickObList = nullptr;
  BackgroundCount = 0;
  Trig_ClearRestartPoints();
  GRestartNode = 0xFFFF;
}

// Copies the input into a pool block and installs it; false when the file is refused.
inline bool InstallTrigInput(const uint8_t* data, size_t size) {
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size < 16 ? 16 : size), 0, 1, nullptr));
  memcpy(image, data, size);
  return Trig_InstallImage(image, static_cast<int32_t>(size), "fuzz");
}

}  // namespace qvfuzz
