/*
 * Checks the pad layer by feeding key events into the test input and reading the button records
 * after each update. The tests cover the per-button frame counters, axis scaling, reassigned
 * shoulder buttons, mirrored left and right, and motor handling. Remapping moves whole records, so
 * a frame has to unmap, update and map again in that order for the counters to follow the right
 * key. The pads and the mirror mode are globals shared by the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "Pc/pcinput.h"
#include "core/pad.h"
#include "platform/dinput/testinput.h"
#include "tests/support/testsupport.h"

namespace {

HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t{1}); }

// ASSERT_TRUE returns from this helper only, so after a refused key the calling test is marked
// failed but keeps running.
void Key(int dik, bool down) {
  ASSERT_TRUE(TestInput_KeyScancode(TestInput_ScancodeOfDIK(dik), down)) << dik;
}

// The game map's keys.
constexpr int kSpace = 57;     // cross
constexpr int kSquareKey = 46;  // C: square
constexpr int kLeft = 203, kRight = 205;
constexpr int kR1Key = 73;  // keypad 9
constexpr int kL1Key = 71;  // keypad 7

// The level loop's input step.
void LevelFrame() {
  // The update must write to the physical records. If the last frame's mapping were still in
  // place, the counters would advance on the wrong buttons.
  Pad_UnmapButtons();
  Pad_Update();
  Pad_MapButtons();
}

class PadTest : public testing::Test {
 protected:
  void SetUp() override {
    InitDirectInput(FakeWindow(), nullptr);
    PcInput_SetKeyPreset(0);
    Pad_Init();
  }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
  qvtest::ScratchDir dir;
};

// The order matters, since the tests fill this by position: {1, 1, 3, 0, 2} is held, pressed,
// three frames down, none released, two since the press.
struct Counters {
  int held, pressed, framesHeld, framesReleased, framesSincePress;
};
void ExpectButton(const SPadButton& b, Counters c, int frame) {
  EXPECT_EQ(b.held, c.held) << "frame " << frame;
  EXPECT_EQ(b.pressed, c.pressed) << "frame " << frame;
  EXPECT_EQ(b.framesHeld, c.framesHeld) << "frame " << frame;
  EXPECT_EQ(b.framesReleased, c.framesReleased) << "frame " << frame;
  EXPECT_EQ(b.framesSincePress, c.framesSincePress) << "frame " << frame;
}

}  // namespace

static_assert(sizeof(SPadButton) == 16);

TEST_F(PadTest, HeldPressedAndCountersOverFrames) {
  // A reference to the live record, so each update shows through it without fetching it again.
  const SPadButton& cross = Pads[0].buttons[PAD_CROSS];
  Pad_Update();
  ExpectButton(cross, {0, 0, 0, 1, 1}, 0);
  Key(kSpace, true);
  const Counters held[] = {{1, 1, 1, 0, 0}, {1, 1, 2, 0, 1}, {1, 1, 3, 0, 2}};
  for (int f = 0; f < 3; f++) {
    Pad_Update();
    ExpectButton(cross, held[f], f + 1);
  }
  Key(kSpace, false);
  Pad_Update();
  // Release clears held and framesHeld, but pressed stays set until Pad_ClearPressed. The press
  // was in frame 1, so frame 4 is 3 frames since it.
  ExpectButton(cross, {0, 1, 0, 1, 3}, 4);
  Pad_Update();
  ExpectButton(cross, {0, 1, 0, 2, 4}, 5);
  Pad_ClearPressed(&Pads[0]);
  EXPECT_EQ(cross.pressed, 0);
  // A new press starts the count since the press again.
  Key(kSpace, true);
  Pad_Update();
  ExpectButton(cross, {1, 1, 1, 0, 0}, 6);
  EXPECT_EQ(Pads[0].kind, 0x41);
  for (int a = 0; a < 4; a++) EXPECT_EQ(Pads[0].axes[a], 0);
  EXPECT_EQ(Pads[1].buttons[PAD_CROSS].held, 0);  // the keyboard drives the local pad only

  // Cross alone is not "any pressed"; square is.
  Pad_ClearAll();
  // Space was never released, so this update finds cross held again after the clear.
  Pad_Update();
  EXPECT_EQ(Pad_AnyPressed(), 0);
  EXPECT_EQ(Pads[0].buttons[PAD_CROSS].held, 1);
  Pad_ClearPressed(&Pads[0]);
  Key(kSquareKey, true);
  Pad_Update();
  EXPECT_EQ(Pad_AnyPressed(), 1);
  // C is still down, so the zeros below come from the clear and not from a release.
  Pad_ClearPad(0);
  EXPECT_EQ(Pads[0].buttons[PAD_SQUARE].held, 0);
  EXPECT_EQ(Pads[0].buttons[PAD_SQUARE].framesHeld, 0);
}

// The expected values fit a dead zone of 32 either side of the centre, with the distance beyond it
// scaled to 127. For 200 that is 40 past 160, out of 95 up to 255: 40 * 127 / 95 = 53 after
// truncation. Raw values outside 0 to 255 are clamped.
TEST(PadAxis, MapAxisWithTheDeadZone) {
  struct Case {
    int raw, mapped;
  } cases[] = {{128, 0},   {96, 0},   {160, 0},  {95, -1},  {0, -127}, {255, 127},
               {200, 53},  {161, 1},  {-5, -127}, {300, 127}, {64, -42}};
  for (const Case& c : cases) EXPECT_EQ(Pad_MapAxis(c.raw, 0, 255, 128), c.mapped) << c.raw;
}

TEST_F(PadTest, ReassignedShoulderSlotActsAsTheLogicalButton) {
  // L1's slot points at the R1 record and R1's at the L1 record.
  Pads[0].shoulderSlots[0] = &Pads[0].buttons[PAD_R1];
  Pads[0].shoulderSlots[2] = &Pads[0].buttons[PAD_L1];
  Key(kR1Key, true);
  for (int f = 1; f <= 3; f++) {
    LevelFrame();
    const SPadButton& l1 = Pads[0].buttons[PAD_L1];
    EXPECT_EQ(l1.held, 1) << f;
    EXPECT_EQ(l1.pressed, 1) << f;
    EXPECT_EQ(l1.framesHeld, f);
    EXPECT_EQ(l1.framesSincePress, f - 1);
    EXPECT_EQ(Pads[0].buttons[PAD_R1].held, 0) << f;
    // The physical L1 key is untouched, so its record, now seen as R1, keeps counting released
    // frames.
    EXPECT_EQ(Pads[0].buttons[PAD_R1].framesReleased, f);
  }
  // The menus see the physical buttons between unmap and map.
  Pad_UnmapButtons();
  EXPECT_EQ(Pads[0].buttons[PAD_R1].held, 1);
  EXPECT_EQ(Pads[0].buttons[PAD_R1].framesHeld, 3);
  EXPECT_EQ(Pads[0].buttons[PAD_L1].held, 0);
  // Puts the mapping back, because LevelFrame begins by undoing it.
  Pad_MapButtons();
  Key(kR1Key, false);
  Key(kL1Key, true);
  LevelFrame();
  EXPECT_EQ(Pads[0].buttons[PAD_L1].held, 0);
  // Both keys change in one frame: the released keypad 9 shows as L1 and the new press of keypad 7
  // as R1, each counting from 1.
  EXPECT_EQ(Pads[0].buttons[PAD_L1].framesReleased, 1);
  EXPECT_EQ(Pads[0].buttons[PAD_R1].held, 1);
  EXPECT_EQ(Pads[0].buttons[PAD_R1].framesHeld, 1);
}

TEST_F(PadTest, MirrorModeSwapsLeftAndRight) {
  GMirrorMode = 1;
  Key(kLeft, true);
  for (int f = 1; f <= 2; f++) {
    LevelFrame();
    EXPECT_EQ(Pads[0].buttons[PAD_RIGHT].held, 1) << f;
    EXPECT_EQ(Pads[0].buttons[PAD_RIGHT].framesHeld, f);
    EXPECT_EQ(Pads[0].buttons[PAD_LEFT].held, 0) << f;
  }
  Key(kLeft, false);
  Key(kRight, true);
  LevelFrame();
  EXPECT_EQ(Pads[0].buttons[PAD_LEFT].held, 1);
  EXPECT_EQ(Pads[0].buttons[PAD_LEFT].pressed, 1);
  EXPECT_EQ(Pads[0].buttons[PAD_RIGHT].held, 0);
  EXPECT_EQ(Pads[0].buttons[PAD_RIGHT].framesReleased, 1);
  // The records are still swapped from the last LevelFrame. With the mode off the unmap leaves
  // them so, and the right key keeps showing as left. The reset also keeps the mode from leaking
  // into later tests.
  GMirrorMode = 0;
  Pad_UnmapButtons();  // swaps back only while the mode is set
  EXPECT_EQ(Pads[0].buttons[PAD_LEFT].held, 1);
}

TEST_F(PadTest, MotorsNeverStartOnPcAndBadNumbersAreRefused) {
  Pad_SetMotor(0, 30, 1, 200);
  EXPECT_EQ(Pads[0].motorPower[1], 0);
  EXPECT_EQ(Pads[0].motorTimers[1], 0);
  // Pad 2 and, in the next call, motor 2 are out of range, and each has its own message.
  Pad_SetMotor(2, 30, 0, 200);
  Pad_StopMotor(0, 2);
  std::string log = Log();
  EXPECT_NE(log.find("Bad index"), std::string::npos);
  EXPECT_NE(log.find("Bad motor"), std::string::npos);
  // Written directly, since Pad_SetMotor leaves these at zero and the stop would otherwise have
  // nothing to show.
  Pads[1].motorPower[0] = 9;
  Pads[1].motorTimers[0] = 3;
  Pad_Update();  // every motor is stopped each frame on PC
  EXPECT_EQ(Pads[1].motorPower[0], 0);
  EXPECT_EQ(Pads[1].motorTimers[0], 0);
  Pad_SetAnalogMode();

  // SetUp has already initialised the pads, so this second call must be logged.
  Pad_Init();
  EXPECT_NE(Log().find("Control system already initialised"), std::string::npos);
  EXPECT_EQ(Log().find("NUMPADS defined as 0"), std::string::npos);
}
