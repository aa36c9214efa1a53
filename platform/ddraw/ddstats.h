// The device's batching, measured and switchable, for benchmarks and checks: the count of
// OpenGL draws, and a mode in which every DrawPrimitive is drawn on its own.
#pragma once

// OpenGL draws made by the device since start-up.
int DDraw_DrawCallCount();
// 1 (the default): consecutive primitives that share the state are gathered into one draw;
// 0: each DrawPrimitive call is drawn at once.
void DDraw_SetBatching(int on);
int DDraw_Batching();

// Inside the display layer: counts one OpenGL draw.
void DDraw_CountDrawCall();
