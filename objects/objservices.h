// What the object lists read of the skaters, the level loop and the replays.
#pragma once

#include "core/gamemain.h"   // GSkaters, GFrameTimeFactor, GGameClock
#include "render/services.h" // GNumPlayers
#include "skater/video.h"    // Video_IsPlayback

class CItem;

// Skater n (0 or 1) as a placed item, null when absent.
const CItem* Obj_Skater(int n);
