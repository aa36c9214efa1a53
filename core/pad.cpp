/*
 * Turns the input layer's pad word and the analog bytes into button records, and keeps the power
 * and countdown of the vibration motors. Pad_Init comes first, because it points the shoulder
 * slots at records inside Pads and the mapping functions follow those pointers. Pad_Update works
 * on records in their physical places, Pad_MapButtons rearranges them for readers, and
 * Pad_UnmapButtons has to put them back before the next Pad_Update, since held flags and frame
 * counts carry over between frames.
 */
#include "core/pad.h"

#include <cstring>
#include <utility>

#include "Pc/log.h"
#include "Pc/pcinput.h"

SPad Pads[NUMPADS];

#define QV_DEFAULT __attribute__((weak))
QV_DEFAULT int GGameType = 0;
QV_DEFAULT int GAutoTest = 0;
QV_DEFAULT void PsxLib_PadInit(uint8_t*, uint8_t*) {}
QV_DEFAULT void PsxLib_PadStart() {}
QV_DEFAULT int PsxLib_PadSetMode(int, int, int) { return 0; }
// A state of 0 makes Pad_SetMotor return before it stores anything, so with this default no motor
// is ever started.
QV_DEFAULT int PsxLib_PadGetState(int) { return 0; }
QV_DEFAULT void PsxLib_PadSetActuators(int, uint8_t*, int) {}
QV_DEFAULT int PsxLib_PadAlignActuators(int, uint8_t*) { return 0; }

namespace {

bool Initialised = false;
// The pad library's receive buffers (status, kind, two button bytes, four analog bytes...).
uint8_t PadReceive[NUMPADS][34];
// The console status byte of each port; nothing on PC sets it.
uint8_t PadStatus[NUMPADS];
// The actuator tables handed to the pad library.
uint8_t ActuatorAlign[NUMPADS][6] = {{0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 1, 0xFF, 0xFF, 0xFF, 0xFF}};

constexpr int kCalMin = 0, kCalMax = 255, kCalCentre = 128;
// The comparison is strict: with the calibration above, a raw value of 65 maps to -41 and counts
// as left or up, 191 maps to 41 and counts as right or down, and 66 to 190 press nothing.
constexpr int kStickThreshold = 40;

int PortOf(int pad) { return pad == 0 ? 0 : 16; }

void Pad_PollDevices() { PcInput_Poll(); }

}  // namespace

void Pad_Init() {
  QASSERT(NUMPADS != 0, "NUMPADS defined as 0");
  QASSERT(!Initialised, "Control system already initialised");
  for (SPad& pad : Pads) {
    pad.shoulderSlots[0] = &pad.buttons[PAD_L1];
    pad.shoulderSlots[1] = &pad.buttons[PAD_L2];
    pad.shoulderSlots[2] = &pad.buttons[PAD_R1];
    pad.shoulderSlots[3] = &pad.buttons[PAD_R2];
  }
  Pad_ClearAll();
  PsxLib_PadInit(PadReceive[0], PadReceive[1]);
  PsxLib_PadStart();
  Initialised = true;
}

void Pad_ClearAll() {
  Pad_ClearPad(0);
  Pad_ClearPad(1);
}

// Leaves the shoulder slots, kind and motor state alone, so the button assignment survives a
// clear. A button that is still down afterwards counts as newly pressed at the next update,
// because its held flag was dropped.
void Pad_ClearPad(int pad) {
  if (pad < 0 || pad >= NUMPADS) return;
  SPad& p = Pads[pad];
  memset(p.buttons, 0, sizeof(p.buttons));
  memset(p.axes, 0, sizeof(p.axes));
  p.spare = 0;
}

void Pad_ClearPressed(SPad* pad) {
  for (SPadButton& b : pad->buttons) b.pressed = 0;
}

// The edge is found by comparing down with the held flag of the previous call, so this must run
// once per frame for each button. Three frames down give framesHeld 1, 2, 3 and framesSincePress
// 0, 1, 2. The pressed flag is only set here; releasing the button does not clear it.
void Pad_UpdateButton(SPadButton* b, bool down) {
  b->framesSincePress += 1;
  if (!b->held && down) {
    b->pressed = 1;
    b->framesSincePress = 0;
  }
  b->held = down ? 1 : 0;
  if (b->held) {
    b->framesReleased = 0;
    b->framesHeld += 1;
  } else {
    b->framesHeld = 0;
    b->framesReleased += 1;
  }
}

// A dead zone of 32 either side of the centre gives 0, and the rest is stretched to the full
// -127..127. With 0, 255 and 128, raw 64 gives -32 * 127 / 96 = -42 and raw 200 gives 40 * 127 /
// 95 = 53. The minimum and maximum must lie more than 32 from the centre, or a divisor reaches
// zero or changes sign.
int Pad_MapAxis(int raw, int minimum, int maximum, int centre) {
  if (raw < minimum) return -127;
  if (raw > maximum) return 127;
  if (raw < centre - 32) return (raw - centre + 32) * 127 / (centre - minimum - 32);
  if (raw > centre + 32) return (raw - centre - 32) * 127 / (maximum - centre - 32);
  return 0;
}

void Pad_Update() {
  // A timer set to 3 stops its motor on the third update. A timer of 0 is not counted, so it never
  // triggers a stop here.
  for (int p = 0; p < NUMPADS; p++)
    for (int m = 0; m < 2; m++)
      if (Pads[p].motorTimers[m] != 0 && --Pads[p].motorTimers[m] == 0) Pad_StopMotor(p, m);

  Pad_PollDevices();

  // PadStatus stays zero on PC, so both motors of both pads are stopped at every update, whatever
  // their timers hold.
  for (int p = 0; p < NUMPADS; p++)
    if (PadStatus[p] != 0x41 && PadStatus[p] != 0x73) {
      Pad_StopMotor(p, 0);
      Pad_StopMotor(p, 1);
    }

  uint32_t word = PcInput_ReadPad();
  for (int p = 0; p < NUMPADS; p++) {
    SPad& pad = Pads[p];
    pad.kind = PcInput_PadKind[p];
    if (pad.kind == 0x73 || pad.kind == 0x53) {
      // Analog bytes of the receive buffer: second stick x, y, then first stick x, y.
      const uint8_t* raw = PadReceive[p] + 4;
      pad.axes[PAD_AXIS_LEFT_V] = (int8_t)Pad_MapAxis(raw[3], kCalMin, kCalMax, kCalCentre);
      pad.axes[PAD_AXIS_LEFT_H] = (int8_t)Pad_MapAxis(raw[2], kCalMin, kCalMax, kCalCentre);
      pad.axes[PAD_AXIS_RIGHT_V] = (int8_t)Pad_MapAxis(raw[1], kCalMin, kCalMax, kCalCentre);
      pad.axes[PAD_AXIS_RIGHT_H] = (int8_t)Pad_MapAxis(raw[0], kCalMin, kCalMax, kCalCentre);
    } else {
      memset(pad.axes, 0, sizeof(pad.axes));
    }

    uint16_t w = (uint16_t)(p == 0 ? word : word >> 16);
    int h = pad.axes[PAD_AXIS_LEFT_H], v = pad.axes[PAD_AXIS_LEFT_V];
    SPadButton* b = pad.buttons;
    Pad_UpdateButton(&b[PAD_TRIANGLE], w & PADBIT_TRIANGLE);
    Pad_UpdateButton(&b[PAD_SQUARE], w & PADBIT_SQUARE);
    Pad_UpdateButton(&b[PAD_CIRCLE], w & PADBIT_CIRCLE);
    Pad_UpdateButton(&b[PAD_CROSS], w & PADBIT_CROSS);
    Pad_UpdateButton(&b[PAD_L1], w & PADBIT_L1);
    Pad_UpdateButton(&b[PAD_L2], w & PADBIT_L2);
    Pad_UpdateButton(&b[PAD_R1], w & PADBIT_R1);
    Pad_UpdateButton(&b[PAD_R2], w & PADBIT_R2);
    // The stick doubles as the direction buttons. Both sources go through one call, so moving from
    // one to the other without a gap is a single long hold and not a second press.
    Pad_UpdateButton(&b[PAD_LEFT], (w & PADBIT_LEFT) || h < -kStickThreshold);
    Pad_UpdateButton(&b[PAD_RIGHT], (w & PADBIT_RIGHT) || h > kStickThreshold);
    Pad_UpdateButton(&b[PAD_UP], (w & PADBIT_UP) || v < -kStickThreshold);
    Pad_UpdateButton(&b[PAD_DOWN], (w & PADBIT_DOWN) || v > kStickThreshold);
    Pad_UpdateButton(&b[PAD_L3], w & PADBIT_L3);
    Pad_UpdateButton(&b[PAD_R3], w & PADBIT_R3);
    Pad_UpdateButton(&b[PAD_START], w & PADBIT_START);
    Pad_UpdateButton(&b[PAD_SELECT], w & PADBIT_SELECT);
  }
}

namespace {
const int kShoulders[4] = {PAD_L1, PAD_L2, PAD_R1, PAD_R2};

// Swaps whole records, counters included, so a second call undoes the first. The analog axes keep
// their signs.
void SwapLeftRight(SPad& pad) {
  if (GMirrorMode) std::swap(pad.buttons[PAD_LEFT], pad.buttons[PAD_RIGHT]);
}
}  // namespace

// The slots point into the same array that is being written, so all four records are copied out
// first. If the L1 slot points at R1 and the R1 slot at L1, copying directly would overwrite one
// of them before it was read.
void Pad_MapButtons() {
  for (SPad& pad : Pads) {
    SPadButton physical[4];
    for (int i = 0; i < 4; i++) physical[i] = *pad.shoulderSlots[i];
    for (int i = 0; i < 4; i++) pad.buttons[kShoulders[i]] = physical[i];
    SwapLeftRight(pad);
  }
}

// Reverses Pad_MapButtons by writing each logical record back through its slot. This restores
// everything only if the four slots name four different shoulder records and neither they nor
// GMirrorMode changed since the mapping.
void Pad_UnmapButtons() {
  for (SPad& pad : Pads) {
    SPadButton logical[4];
    for (int i = 0; i < 4; i++) logical[i] = pad.buttons[kShoulders[i]];
    for (int i = 0; i < 4; i++) *pad.shoulderSlots[i] = logical[i];
    SwapLeftRight(pad);
  }
}

void Pad_StopMotor(int pad, int motor) {
  QASSERT(pad < NUMPADS, "Bad index");
  QASSERT(motor < 2, "Bad motor");
  // A bad pad or motor number is reported and nothing is written.
  if (pad < 0 || pad >= NUMPADS || motor < 0 || motor >= 2) return;
  Pads[pad].motorPower[motor] = 0;
  Pads[pad].motorTimers[motor] = 0;
}

void Pad_SetMotor(int pad, int frames, int motor, int power) {
  QASSERT(pad < NUMPADS, "Bad index");
  QASSERT(motor < 2, "Bad motor");
  if (pad < 0 || pad >= NUMPADS || motor < 0 || motor >= 2) return;
  if (GAutoTest) return;
  if (GGameType == 7) pad = 0;  // HORSE: one pad for both players
  int port = PortOf(pad);
  int state = PsxLib_PadGetState(port);
  if (state == 0) return;
  SPad& p = Pads[pad];
  // State 1 forgets the earlier actuator setup, so the table is handed over again on each call
  // until state 2, or state 6 with a successful alignment, marks it ready. Power and time are
  // stored below even while it is not ready.
  if (state == 1) p.actuatorsReady = 0;
  if (!p.actuatorsReady) {
    PsxLib_PadSetActuators(port, ActuatorAlign[pad], 2);
    if (state == 2 || (state == 6 && PsxLib_PadAlignActuators(port, ActuatorAlign[pad]) != 0))
      p.actuatorsReady = 1;
  }
  p.motorPower[motor] = (uint8_t)power;
  p.motorTimers[motor] = (int16_t)frames;
}

void Pad_SetAnalogMode() {
  PsxLib_PadSetMode(0, 1, 3);
  PsxLib_PadSetMode(16, 1, 3);
}

// Cross, Start, L3 and R3 are not in the list, so pressing only those returns 0. The answer stays
// 1 until the pressed flags are cleared.
int Pad_AnyPressed() {
  static const int kButtons[] = {PAD_TRIANGLE, PAD_SQUARE, PAD_CIRCLE, PAD_L1, PAD_L2, PAD_R1,
                                 PAD_R2, PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN, PAD_SELECT};
  for (const SPad& pad : Pads)
    for (int b : kButtons)
      if (pad.buttons[b].pressed) return 1;
  return 0;
}
