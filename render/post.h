// The post pass: recolours the primitives of the finished first view table before they are
// drawn, with a decaying tint towards a colour and a fade to black. Nothing in the game calls
// it; its entry points stay for the console build's effects.
#pragma once
#include <cstdint>

struct SPrimHeader;

struct SPostState {
  uint8_t tint[3];       // the colour the tint pulls towards, one value per colour byte
  uint8_t tintShift;     // s: the tint lasts 2^s frames
  uint16_t tintCounter;  // k: from 2^s down to 0
  uint8_t fading;        // a fade to black runs
  uint8_t fadeLevel;     // 128 unchanged, 0 black; falls by 8 a frame
};
extern SPostState PostState;

// The end marker of a console ordering table.
constexpr uint32_t POST_END_MARKER = 0xFFFFFF;

// Calls the callback on every record of the current buffer's first view table, from its last
// entry along the links (the table's own entries are passed over).
void Post_WalkViewTable(void (*callback)(SPrimHeader* record));
void Post_StartTint(int shift, int target0, int target1, int target2);
// Per frame: while the counter is not 0, tints every record and counts down.
void Post_UpdateTint();
// Starts a fade (level 128) unless one runs; gives the fade flag as it was.
int Post_StartFadeOut();
// Per frame while fading: fades every record and lowers the level; gives the new level.
int Post_UpdateFadeOut();
