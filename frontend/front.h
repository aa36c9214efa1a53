// The in-game front end: the pause and end-of-run menus that hold play.
#pragma once
#include <atomic>
#include <cstdint>

// Non-zero while the in-game front end holds play. The timer thread reads it, so it is
// an atomic (read and written whole).
extern std::atomic<int32_t> GamePaused;

// Clears both display buffers to black and ends any screen flash.
void Front_BlankScreen();
