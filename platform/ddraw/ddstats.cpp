/*
 * Keeps the draw count and the batching switch in plain process-wide variables without any
 * locking.
 */
#include "platform/ddraw/ddstats.h"

namespace {
int DrawCalls;
int Batching = 1;
}  // namespace

int DDraw_DrawCallCount() { return DrawCalls; }
void DDraw_SetBatching(int on) { Batching = on ? 1 : 0; }
int DDraw_Batching() { return Batching; }
void DDraw_CountDrawCall() { DrawCalls++; }
