// Trick input: the pad into the press ring, matching against the player's trick table, the
// queued tricks and the running trick script.
//
// Input codes: 1-8 the directions (up, down, left, right, up-left, up-right, down-left,
// down-right), 9 circle, 10 square, 11 cross, 12 triangle (the grind button), 14 L2, 16 R2.
// Code 0 marks a used ring entry.
#pragma once

#include <cstdint>

class CRuvak;

// Trick table entry flags.
constexpr int TRICK_WINDOW_MASK = 0x7FF;
constexpr int TRICK_ANY_STATE = 0x2000;
constexpr int TRICK_PASS_ON = 0x4000;
constexpr int TRICK_NEEDS_SPECIAL = 0x8000;
// A queued trick older than this is dropped when its turn comes.
constexpr int32_t TRICK_QUEUE_LIFE = 180;
constexpr int TRICK_INPUT_GRIND = 12;
constexpr int TRICK_INPUT_MAX = 16;

// The per-frame trick step: pad into the ring, matching, a queued trick, the running script.
void HandleTricks(CRuvak* skater);
// Starts the script of a queued ground trick (a manual, a script offset) and runs it at once.
void StartGroundTrick(CRuvak* skater, int32_t trick);
// Starts and runs the queued exit script of a manual.
void RunExitScript(CRuvak* skater);
