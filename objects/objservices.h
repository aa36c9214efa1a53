// What the object lists read of the skaters, the level loop and the replays.
#pragma once

class CItem;
class CRuvak;

// The players' skaters (null when absent).
extern CRuvak* GSkaters[2];
// 256 = one 30 Hz frame of play; the level loop's scaled tick count.
extern int GFrameTimeFactor;
extern int GGameClock;
// 1 or 2 players.
extern int GNumPlayers;
// Set while a recorded run is played back.
bool Video_IsPlayback();

// Skater n (0 or 1) as a placed item, null when absent.
const CItem* Obj_Skater(int n);
