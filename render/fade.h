// Screen flash and fade-out: one full-screen colour effect at a time, a flash (an additive
// colour that fades away) or a fade-out to black (subtractive), stepped once per frame and
// drawn as one semi-transparent rectangle at a chosen entry of the main ordering table.
#pragma once
#include <cstdint>

struct SFadeState {
  int32_t red, green, blue;              // current colour, 16.16 (255 = full)
  int32_t stepRed, stepGreen, stepBlue;  // per-frame change, 16.16
  uint8_t priority;                      // of the running flash; 255 fading out; 0 idle
  int32_t layer;                         // entry of the main ordering table
  int32_t flashFrames;                   // frames left of a flash
  int32_t fadingOut;                     // non-zero while a fade-out runs or holds
  int32_t fadeOutFrames;                 // frames left of the fade-out
};
extern SFadeState FadeState;

// Draw-mode words: subtract during a fade-out, add for a flash.
constexpr uint32_t FADE_MODE_SUBTRACT = 0xE1000640u;
constexpr uint32_t FADE_MODE_ADD = 0xE1000620u;
// Room the two records need.
constexpr int32_t FADE_PRIM_BYTES = 44;

void Fade_Reset();
bool Fade_IsFadeOutDone();
void Fade_StartFlash(int red, int green, int blue, int frames, int priority, int layer);
void Fade_StartFadeOut(int frames, int layer);
void Fade_Update();
void Fade_Draw();
