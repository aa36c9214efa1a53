// The game's own low-level routines on top of the coprocessor emulation: fixed-point sine
// and cosine.
#pragma once
#include <cstdint>

// trunc(sin(a) * 4096) and trunc(cos(a) * 4096), a = (angle AND 0xFFF) / 4096 of a turn
// (with two pi taken at single precision), read from tables made on first use.
int32_t Qvstub_FixedSin(int32_t angle);
int32_t Qvstub_FixedCos(int32_t angle);
