// The level's trigger file and its node graph.
#pragma once
#include <cstdint>

// Builds the level's objects from the trigger nodes (and asks for the level's goal flags).
void Trig_ParseNodes();
// Places the skaters at the level's restart point.
void Trig_ExecuteRestart();
void Trig_FreeTriggers();
void Trig_UnloadFile();
void Trig_ClearRestartPoints();
// Times the node graph has been parsed.
extern int TrigParseCount;

// The water height under each skater, 0x7FFFFFFF for none.
extern int32_t GWaterLevel[2];

// The region of the level's track model file (set by a trigger command; -1 for none): its
// texture wibble and colour pulse step with every viewport.
extern int GTrackRegion;
