// On-screen messages: short texts that pop up in the middle of the screen during play, each
// following a small animation program (grow in, hold, shrink out, perhaps a pulsing colour) and
// deleting itself at its end. Also the one in-game message font, through which the HUD, the
// in-game menus and the network status line print.
#pragma once
#include <cstddef>
#include <cstdint>

class CFont;

// One step of a message program (32 bytes, little-endian); a program is an array of steps.
struct SMessProgram {
  uint16_t duration;     // frames, never 0; the step shows for duration + 1 frames
  uint8_t unused2;       // 1 in the game's programs
  uint8_t justify;       // 0 centred, 1 left, 2 right
  int16_t startScale;    // 256 = normal size
  int16_t endScale;
  uint8_t startRGB[3];
  uint8_t endRGB[3];
  uint16_t startDepth;
  uint16_t endDepth;
  int16_t startX;        // 512-unit-wide screen
  int16_t startY;
  int16_t endX;
  int16_t endY;
  uint8_t blink;         // blink period in frames, 0 none
  uint8_t unused27;
  uint16_t pulse;        // non-zero: the colour pulses instead
  int8_t next;           // 0 the message ends after this step, 127 hold for ever, else jump
  uint8_t unused31;
};
static_assert(sizeof(SMessProgram) == 32);
static_assert(offsetof(SMessProgram, startScale) == 4 && offsetof(SMessProgram, startRGB) == 8 &&
              offsetof(SMessProgram, endRGB) == 11 && offsetof(SMessProgram, startDepth) == 14 &&
              offsetof(SMessProgram, startX) == 18 && offsetof(SMessProgram, endY) == 24 &&
              offsetof(SMessProgram, blink) == 26 && offsetof(SMessProgram, pulse) == 28 &&
              offsetof(SMessProgram, next) == 30);

constexpr int8_t MESS_NEXT_END = 0;
constexpr int8_t MESS_NEXT_HOLD = 127;

// A queued message. The text is the caller's: it is not copied, must stay alive while the
// message runs, and deletion by text compares the pointer.
struct SMessage {
  const char* text;
  uint16_t stepFrame;  // frames spent in the current step
  uint16_t age;        // frames since queued
  int16_t xOffset;
  int16_t yOffset;
  uint8_t stacked;     // stacked messages are spread vertically
  const SMessProgram* step;
  SMessage* next;
  SMessage* prev;
  void* block;  // the pool block the record sits in (records start on 8 bytes)
};

// Plain white grow-hold-shrink (40 frames) and the same with a pulsing red (60 frames).
extern const SMessProgram GMessProgramPlain[5];
extern const SMessProgram GMessProgramPulse[5];

// The queue, newest first, and the number of messages in it.
extern SMessage* GMessageList;
extern int MessCount;

// ---- The message font ----
// The message font object (always there; holds glyphs only while a font is loaded).
CFont* Mess_GetFont();
bool Mess_FontLoaded();
void Mess_LoadFont(const char* fileName, int spacing, int outlineOffset);
void Mess_UnloadFont();
// 0 centred, 1 left, 2 right.
void Mess_SetJustify(int justify);
// 256 = normal size.
void Mess_SetScale(int scale);
int Mess_GetScale();
void Mess_SetColour(int r, int g, int b);
void Mess_SetSort(int sort);
void Mess_Print(int x, int y, const char* text);
void Mess_PrintAtDepth(int x, int y, const char* text, int depth);
void Mess_SetCurrentFont();

// ---- The queue ----
SMessage* Mess_AddMessage(const char* text, const SMessProgram* program, int stacked, int xOffset, int yOffset);
void Mess_DeleteMessage(SMessage* message);
void Mess_DeleteMessageByText(const char* text);
void Mess_DeleteAllMessages();
// Once a frame: steps every message's program.
void Mess_UpdateMessages();
// Once a frame after the 3D scene: draws every message.
void Mess_DrawMessages();
