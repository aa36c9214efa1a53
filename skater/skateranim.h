// The skater's animation transitions, its display rotation and model parts, its pad rumble and
// the sounds of its states.
#pragma once
#include <cstdint>

class CRuvak;
class CSuper;

// A pad rumble for the player whose turn it is; nothing with the player's vibration off or
// while a replay plays back.
void VibratePad(CRuvak* skater, int frames, int motor, int power);
// The pad a skater's rumble goes to, -1 for none.
int Skater_RumblePad(const CRuvak* skater);

// The model part index (0-18) drawn as animation part partId.
int GetPartIndex(CRuvak* skater, int partId);
// Moves the board parts of one skater's model along z to a board offset (0 or 250); the
// model region remembers the offset its vertices hold, so only the change is applied.
void OffsetModelParts(CRuvak* skater, int32_t offset);
// The weight of a skater's body: percent 90-125 widens the body parts (the custom skater's
// weight), a negative percent (Kid mode, -120) scales by the other table and part 15 in height
// too; undo scales back.
void ApplyWeight(CSuper* object, int percent, int undo);

// The board offset of the nollie stance.
constexpr int32_t BOARD_OFFSET_NOLLIE = 250;
