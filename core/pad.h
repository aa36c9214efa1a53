// The two console pads: per-button records (held, pressed, frame counters) built once a frame
// from the PC input layer's pad words, the analog axes, the shoulder-button assignment, the
// mirror swap and the vibration motors.
#pragma once
#include <cstdint>

// Bits of the 16-bit pad word (pad 0 in the low half, pad 1 in the high half of
// PcInput_ReadPad's value).
enum EPadBit : uint16_t {
  PADBIT_L2 = 0x0001,
  PADBIT_R2 = 0x0002,
  PADBIT_L1 = 0x0004,
  PADBIT_R1 = 0x0008,
  PADBIT_TRIANGLE = 0x0010,
  PADBIT_CIRCLE = 0x0020,
  PADBIT_CROSS = 0x0040,
  PADBIT_SQUARE = 0x0080,
  PADBIT_SELECT = 0x0100,
  PADBIT_L3 = 0x0200,
  PADBIT_R3 = 0x0400,
  PADBIT_START = 0x0800,
  PADBIT_UP = 0x1000,
  PADBIT_RIGHT = 0x2000,
  PADBIT_DOWN = 0x4000,
  PADBIT_LEFT = 0x8000,
};

// Indices of the button records of an SPad.
enum EPadButton {
  PAD_TRIANGLE,
  PAD_SQUARE,
  PAD_CIRCLE,
  PAD_CROSS,
  PAD_L1,
  PAD_L2,
  PAD_R1,
  PAD_R2,
  PAD_LEFT,
  PAD_RIGHT,
  PAD_UP,
  PAD_DOWN,
  PAD_L3,
  PAD_R3,
  PAD_START,
  PAD_SELECT,
  PAD_NUM_BUTTONS = 20,  // the last four are spare
};

struct SPadButton {
  uint8_t held;              // 1 while down this frame
  uint8_t pressed;           // set on the frame it goes down, cleared by Pad_ClearPressed
  int32_t framesHeld;        // consecutive frames down
  int32_t framesReleased;    // consecutive frames up
  int32_t framesSincePress;  // frames since the last press
};

// Axis indices of SPad::axes.
enum { PAD_AXIS_LEFT_V, PAD_AXIS_LEFT_H, PAD_AXIS_RIGHT_V, PAD_AXIS_RIGHT_H };

struct SPad {
  SPadButton buttons[PAD_NUM_BUTTONS];
  int8_t axes[4];
  int32_t kind;  // 0x41 digital, 0x73 / 0x53 analog
  int32_t spare;
  uint8_t motorPower[2];
  uint8_t reserved;
  uint8_t actuatorsReady;
  int16_t motorTimers[2];
  SPadButton* shoulderSlots[4];  // logical L1, L2, R1, R2 -> the physical record acting as it
};

#define NUMPADS 2

extern SPad Pads[NUMPADS];

void Pad_Init();
void Pad_ClearAll();
void Pad_ClearPad(int pad);
void Pad_ClearPressed(SPad* pad);
void Pad_Update();
void Pad_UpdateButton(SPadButton* button, bool down);
void Pad_MapButtons();
void Pad_UnmapButtons();
void Pad_SetMotor(int pad, int frames, int motor, int power);
void Pad_StopMotor(int pad, int motor);
void Pad_SetAnalogMode();
int Pad_AnyPressed();
int Pad_MapAxis(int raw, int minimum, int maximum, int centre);

// Services of other subsystems that the pads use. Until the module that owns one is linked, a
// weak default in core/pad.cpp stands in for it (the owner's definition replaces it).
extern int GMirrorMode;  // set while the "Level flip" cheat is on
extern int GGameType;    // EGameType; 7 is HORSE
extern int GAutoTest;    // the automatic test driver's switch
// The console pad library (no pad state on PC).
void PsxLib_PadInit(uint8_t* buffer1, uint8_t* buffer2);
void PsxLib_PadStart();
int PsxLib_PadSetMode(int port, int offset, int lock);
int PsxLib_PadGetState(int port);
void PsxLib_PadSetActuators(int port, uint8_t* table, int length);
int PsxLib_PadAlignActuators(int port, uint8_t* table);
