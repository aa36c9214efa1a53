#include "objects/trigger.h"

#include "core/gamemain.h"

int TrigParseCount;
int32_t GWaterLevel[2] = {0x7FFFFFFF, 0x7FFFFFFF};

// No trigger file is loaded yet: the level has no nodes, so parsing makes no objects; the
// parser still takes the level's goal flags, as it does for every level.
void Trig_ParseNodes() {
  TrigParseCount++;
  SetupLevelMM();
}
void Trig_ExecuteRestart() {}
void Trig_FreeTriggers() {}
void Trig_UnloadFile() {}
void Trig_ClearRestartPoints() {}
