/*
 * Drives the DirectInput wrapper classes against a simulated input back end: a test injects keys,
 * motion, buttons, focus changes or unplugging through the TestInput calls, then checks the fields
 * a device holds after its Update. The order matters: SDXInput is created first, joysticks are
 * attached and enumerated before one is created from a filled slot, and a device is acquired
 * before it is read. Failures are checked through the text that ReportError prints to standard
 * output, line number included, so those expectations depend on the exact number passed with the
 * report.
 */
#include <gtest/gtest.h>

#include <string>

#include "Pc/dxinput.h"
#include "platform/dinput/testinput.h"

namespace {

// No window is created. The handle is just the value 1, enough to be non-null.
HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t{1}); }

// The fixed method name and number give every result the same prefix, so only the result name
// varies between cases.
std::string Report(HRESULT hr) {
  testing::internal::CaptureStdout();
  SDXInput::ReportError("SDXTest::Method", hr, 42);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

// Several DirectInput names share one value, and this pins which is printed: 0x80070005 is also
// E_ACCESSDENIED but must read DIERR_HANDLEEXISTS. An unlisted code gets the fallback text, even
// 0x80040209, one above a known code.
TEST(DXInputReport, PrintsLineMethodAndResultName) {
  struct Case {
    HRESULT code;
    const char* name;
  } cases[] = {
      {DI_OK, "DI_OK"},
      {1, "S_FALSE"},
      {DI_POLLEDDEVICE, "DI_POLLEDDEVICE"},
      {DI_TRUNCATEDANDRESTARTED, "DI_TRUNCATEDANDRESTARTED"},
      {(HRESULT)0x8000000A, "E_PENDING"},
      {(HRESULT)0x80004001, "DIERR_UNSUPPORTED"},
      {(HRESULT)0x80004005, "DIERR_GENERIC"},
      {(HRESULT)0x80040154, "DIERR_DEVICENOTREG"},
      {(HRESULT)0x80040208, "DIERR_EFFECTPLAYING"},
      {(HRESULT)0x80070002, "DIERR_NOTFOUND"},
      {(HRESULT)0x80070005, "DIERR_HANDLEEXISTS"},
      {(HRESULT)0x8007000C, "DIERR_NOTACQUIRED"},
      {(HRESULT)0x8007001E, "DIERR_INPUTLOST"},
      {(HRESULT)0x80070057, "DIERR_INVALIDPARAM"},
      {(HRESULT)0x800700AA, "DIERR_ACQUIRED"},
      {(HRESULT)0x8007047E, "DIERR_OLDDIRECTINPUTVERSION"},
      {(HRESULT)0x800704DF, "DIERR_ALREADYINITIALIZED"},
      {(HRESULT)0x80040209, "Undefine Error"},
      {(HRESULT)0x12345678, "Undefine Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.code), std::string("Line 42: SDXTest::Method ") + c.name + "\n");
}

TEST(DXInputEnum, SlotsFillToSixteenAndKeepTheJoystickFlag) {
  SDXInput input;
  EXPECT_EQ(input.LastDevice, -1);
  SDXJoystick none;
  EXPECT_FALSE(none.Create(&input));  // no slot filled: false at once
  ASSERT_TRUE(input.Create(nullptr, FakeWindow()));
  ASSERT_TRUE(input.EnumAttachedJoysticks());
  // Enumerating with nothing attached still succeeds. LastDevice is the index of the last filled
  // slot, so -1 means none.
  EXPECT_EQ(input.LastDevice, -1);
  EXPECT_EQ(input.JoystickFound, 0);
  for (int i = 0; i < 10; i++) ASSERT_GE(TestInput_AttachJoystick(2, 4, 0), 0);
  ASSERT_TRUE(input.EnumAttachedJoysticks());
  EXPECT_EQ(input.LastDevice, 9);
  // A flag, not a count: it stays 1 with ten joysticks found.
  EXPECT_EQ(input.JoystickFound, 1);
  // A second enumeration appends, up to the sixteenth slot.
  ASSERT_TRUE(input.EnumAttachedJoysticks());
  // Ten more after index 9 would end at 19, but filling stops at index 15.
  EXPECT_EQ(input.LastDevice, 15);
  for (int i = 0; i <= 15; i++) EXPECT_EQ(input.Devices[i].dwDevType & 0xF, 4u) << i;
  // The second pass starts at slot 10 and does not drop duplicates, so slots 0 and 10 name the
  // same device.
  EXPECT_TRUE(input.Devices[0].guidInstance == input.Devices[10].guidInstance);
  // None of them has force feedback.
  ASSERT_TRUE(input.EnumAttachedFFJoysticks());
  EXPECT_EQ(input.FFJoystickFound, 0);
  EXPECT_EQ(input.LastDevice, 15);
}

TEST(DXInputKeyboard, UpdateReadsKeysAndReportsLostFocus) {
  SDXInput input;
  ASSERT_TRUE(input.Create(nullptr, FakeWindow()));
  SDXKeyboard kb;
  ASSERT_TRUE(kb.Create(&input));
  ASSERT_TRUE(kb.Acquire());
  TestInput_Key("Z", true);
  TestInput_Key("Right", true);
  ASSERT_TRUE(kb.Update());
  // KeyState is indexed by DirectInput key code, 44 for Z and 205 for Right, and a held key has
  // the high bit set.
  EXPECT_EQ(kb.KeyState[44], 0x80);
  EXPECT_EQ(kb.KeyState[205], 0x80);
  EXPECT_EQ(kb.KeyState[45], 0);

  // A binding's codes count up to the first 0, at most four.
  const uint8_t first[4] = {45, 44, 0, 0};
  // Z (44) is held, but the 0 before it ends the list, so it is not looked at.
  const uint8_t stopped[4] = {45, 0, 44, 0};
  // With no 0 at all, the fourth code must still be tested and the scan must stop there.
  const uint8_t four[4] = {16, 17, 18, 205};
  const uint8_t empty[4] = {0, 205, 205, 205};
  EXPECT_TRUE(kb.AnyDown(first));
  EXPECT_FALSE(kb.AnyDown(stopped));
  EXPECT_TRUE(kb.AnyDown(four));
  EXPECT_FALSE(kb.AnyDown(empty));

  // In the background the keyboard cannot be acquired; the state keeps its last contents.
  TestInput_Focus(false);
  testing::internal::CaptureStdout();
  // The report names Acquire because Update tries to get the lost keyboard back. That is also why
  // the Update after focus returns succeeds without an Acquire here.
  EXPECT_FALSE(kb.Update());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Line 488: SDXKeyboard::Acquire DIERR_HANDLEEXISTS\n");
  EXPECT_EQ(kb.KeyState[44], 0x80);
  TestInput_Focus(true);
  EXPECT_TRUE(kb.Update());
  EXPECT_EQ(kb.KeyState[44], 0);  // released while away
}

TEST(DXInputMouse, BufferedMotionSensitivityRangeAndClicks) {
  SDXInput input;
  ASSERT_TRUE(input.Create(nullptr, FakeWindow()));
  SDXMouse mouse;
  EXPECT_EQ(mouse.MaxX, 640);
  EXPECT_EQ(mouse.Sensitivity, 256);
  ASSERT_TRUE(mouse.Create(&input));
  EXPECT_NE(mouse.Event, nullptr);
  mouse.SetRange(0, 0, 608, 448);
  // 256 moves one unit per count, since motion is multiplied by Sensitivity and shifted right by
  // 8; 128 halves it.
  mouse.Sensitivity = 128;
  ASSERT_TRUE(mouse.Acquire());
  TestInput_MouseMotion(100, 7);
  TestInput_MouseMotion(-3, 0);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.X, 48);  // 50, then (-3 * 128) >> 8 = -2
  // (7 * 128) >> 8 = 3.
  EXPECT_EQ(mouse.Y, 3);
  // The raw motion of the last event, neither scaled by Sensitivity nor summed with the 100 before
  // it.
  EXPECT_EQ(mouse.LastDX, -3);
  EXPECT_TRUE(TestInput_TakeEvent(mouse.Event));
  TestInput_MouseMotion(5000, -5000);
  ASSERT_TRUE(mouse.Update());
  // 48 + 2500 is held to the right edge, and 3 - 2500 to the top edge.
  EXPECT_EQ(mouse.X, 608);
  EXPECT_EQ(mouse.Y, 0);
  mouse.SetRange(0, 0, 320, 240);
  // SetRange pulls the position into the new range at once, with no Update between.
  EXPECT_EQ(mouse.X, 320);

  // A click completes over the updates after the release.
  TestInput_MouseButton(0, true);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.ButtonState[0], 1);
  EXPECT_EQ(mouse.ButtonDown[0], 1);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.ButtonState[0], 2);
  TestInput_MouseButton(0, false);
  ASSERT_TRUE(mouse.Update());
  // ButtonDown drops in the update that reads the release, while ButtonState follows one update
  // later. The whole run is 1, 2, 2, 3, 0, and Clicked is 1 only in the update that returns to 0.
  EXPECT_EQ(mouse.ButtonState[0], 2);
  EXPECT_EQ(mouse.ButtonDown[0], 0);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.ButtonState[0], 3);
  EXPECT_EQ(mouse.Clicked, 0);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.ButtonState[0], 0);
  EXPECT_EQ(mouse.Clicked, 1);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.Clicked, 0);

  ASSERT_TRUE(mouse.Unacquire());
  testing::internal::CaptureStdout();
  // Unlike the keyboard, the mouse does not acquire itself again here; Update fails and reports
  // it.
  EXPECT_FALSE(mouse.Update());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Line 777: SDXMouse::Update DIERR_NOTACQUIRED\n");
  mouse.Release();
  EXPECT_EQ(mouse.pDevice, nullptr);
}

TEST(DXInputJoystick, UpdateCopiesAxesAndButtons) {
  int j = TestInput_AttachJoystick(2, 12, 1);
  ASSERT_GE(j, 0);
  SDXInput input;
  ASSERT_TRUE(input.Create(nullptr, FakeWindow()));
  ASSERT_TRUE(input.EnumAttachedJoysticks());
  SDXJoystick joy;
  ASSERT_TRUE(joy.Create(&input));
  // The failed call must leave the first device in place, since the Acquire and Update below still
  // use it.
  EXPECT_FALSE(joy.Create(&input, 0x10));  // no joystick with those type bits
  ASSERT_TRUE(joy.Acquire());
  TestInput_SetAxis(j, 0, -32768);
  TestInput_SetAxis(j, 1, 32767);
  TestInput_SetButton(j, 2, true);
  TestInput_SetButton(j, 11, true);
  ASSERT_TRUE(joy.Update());
  // The full 16-bit axis range arrives scaled to -1000 to 1000.
  EXPECT_EQ(joy.X, -1000);
  EXPECT_EQ(joy.Y, 1000);
  for (int b = 0; b < 32; b++) EXPECT_EQ(joy.Buttons[b], (b == 2 || b == 11) ? 1 : 0) << b;
  // A plain joystick has no auto-centring to switch.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(joy.SetAutoCenter(false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Line 1243: SDXJoystick::SetAutoCenter DIERR_UNSUPPORTED\n");
  // Unplugged: the poll fails and is reported.
  TestInput_DetachJoystick(j);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(joy.Update());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Line 1317: SDXJoystick::Acquire DIERR_INPUTLOST\n");
  joy.Release();
  EXPECT_EQ(joy.pDevice, nullptr);
}

TEST(DXInputEffect, SetupsFillTheDescriptions) {
  SDXEffect e;
  EXPECT_TRUE(e.Type == GUID_CustomForce);
  e.SetupConstantForce();
  EXPECT_TRUE(e.Type == GUID_ConstantForce);
  EXPECT_EQ(e.Effect.dwSize, 56u);
  // DIEFF_POLAR (0x20) with DIEFF_OBJECTOFFSETS (0x02), so the axes are given as offsets into the
  // joystick data; 4 is the Y axis.
  EXPECT_EQ(e.Effect.dwFlags, 0x22u);
  EXPECT_EQ(e.Effect.dwDuration, 0xFFFFFFFFu);
  EXPECT_EQ(e.Effect.dwGain, 10000u);
  EXPECT_EQ(e.Effect.dwTriggerButton, 0xFFFFFFFFu);
  EXPECT_EQ(e.Effect.cAxes, 2u);
  // The description points at arrays and structures inside the same SDXEffect, so it is valid only
  // while that object stays in place.
  EXPECT_EQ(e.Effect.rgdwAxes, e.Axes);
  EXPECT_EQ(e.Axes[1], 4u);
  EXPECT_EQ(e.Effect.rglDirection, e.Directions);
  EXPECT_EQ(e.Effect.lpEnvelope, nullptr);
  EXPECT_EQ(e.Effect.lpvTypeSpecificParams, &e.ConstantForce);
  EXPECT_EQ(e.ConstantForce.lMagnitude, 10000);

  e.SetupPeriodic();
  EXPECT_TRUE(e.Type == GUID_Sine);
  // Times are in microseconds: 2 seconds in all, with a half-second attack, a one-second fade and
  // a period of 50 ms.
  EXPECT_EQ(e.Effect.dwDuration, 2000000u);
  // 48 is the offset of button 0 in the joystick data, not a button number.
  EXPECT_EQ(e.Effect.dwTriggerButton, 48u);
  EXPECT_EQ(e.Effect.lpEnvelope, &e.Envelope);
  EXPECT_EQ(e.Envelope.dwAttackTime, 500000u);
  EXPECT_EQ(e.Envelope.dwFadeTime, 1000000u);
  EXPECT_EQ(e.Periodic.dwPeriod, 50000u);
  EXPECT_EQ(e.Effect.cbTypeSpecificParams, sizeof(DIPERIODIC));

  // A marker value: SetupTimedPush must keep the magnitude, where SetupConstantForce sets 10000.
  e.ConstantForce.lMagnitude = 1234;
  e.SetupTimedPush();
  EXPECT_TRUE(e.Type == GUID_ConstantForce);
  EXPECT_EQ(e.Effect.dwDuration, 500000u);
  EXPECT_EQ(e.ConstantForce.lMagnitude, 1234);
  // Hundredths of a degree, so 180 degrees.
  EXPECT_EQ(e.Directions[0], 18000);
  EXPECT_EQ(e.Effect.lpEnvelope, &e.Envelope);

  // Without a force-feedback device the effect cannot be made.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(e.CreateEffect(nullptr));
  EXPECT_FALSE(e.SetParameters(DIEP_DIRECTION));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Line 1493: SDXEffect::CreateEffect DIERR_NOTINITIALIZED\n"
            "Line 1508: SDXEffect::SetParameters DIERR_NOTINITIALIZED\n");
}

TEST(DXInputEffect, PlainJoystickAsForceFeedbackGivesFalse) {
  ASSERT_GE(TestInput_AttachJoystick(2, 4, 0), 0);
  SDXInput input;
  ASSERT_TRUE(input.Create(nullptr, FakeWindow()));
  ASSERT_TRUE(input.EnumAttachedJoysticks());
  SDXJoystick joy;
  // Succeeds and sets ForceFeedback even for a plain joystick; the lack of support shows only when
  // an effect is created.
  ASSERT_TRUE(joy.CreateForceFeedback(&input));
  EXPECT_EQ(joy.ForceFeedback, 1);
  ASSERT_TRUE(joy.Acquire());
  SDXEffect e;
  e.SetupConstantForce();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(e.CreateEffect(&joy));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Line 1493: SDXEffect::CreateEffect DIERR_UNSUPPORTED\n");
  // The joystick is remembered although creation failed, so a set pJoystick does not prove that an
  // effect exists.
  EXPECT_EQ(e.pJoystick, &joy);
}
