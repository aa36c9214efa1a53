/*
 * Tests the input script that QUARVEL_INPUT names, from its text to the state a game reads. One
 * test plays a script through a keyboard and a joystick; each keyboard state read moves the script
 * on by one frame, so the number and order of reads decide what is seen. The other hands broken
 * scripts to TestInput_LoadScript and checks its result and the message on stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dinput/dinput.h"
#include "platform/dinput/testinput.h"
#include "tests/support/testsupport.h"

namespace {

HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t{1}); }

// A template because the keyboard and the joystick arrive as different interface types. A failed
// ASSERT leaves only this helper, not the calling test.
template <typename Device>
void Prepare(Device* dev, LPCDIDATAFORMAT format) {
  ASSERT_EQ(dev->SetDataFormat(format), DI_OK);
  ASSERT_EQ(dev->SetCooperativeLevel(FakeWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(dev->Acquire(), DI_OK);
}

BOOL CALLBACK First(LPCDIDEVICEINSTANCEA inst, LPVOID ref) {
  *static_cast<GUID*>(ref) = inst->guidInstance;
  return DIENUM_STOP;
}

}  // namespace

TEST(DInputScript, EachKeyboardReadStepsOneFrame) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("input.txt"),
                    "# a press of space over two frames, then a joystick\n"
                    "1 key 57 down\n"
                    "3 key 57 up   # released\n"
                    "\n"
                    "3 key 200 down\n"
                    "4 joy attach 2 8 1\n"
                    "5 joy axis 0 0 -32768\n"
                    "5 joy button 0 3 1\n"
                    "5 joy hat 0 0 2\n");
  setenv("QUARVEL_INPUT", dir.file("input.txt").c_str(), 1);
  IDirectInputA* di = nullptr;
  ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
  IDirectInputDeviceA* kb = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
  Prepare(kb, &c_dfDIKeyboard);
  BYTE keys[256];
  // The index is the number of the read, from 0. Space goes down at frame 1 and up at frame 3, so
  // reads 1 and 2 give 0x80.
  const int space[] = {0, 0x80, 0x80, 0, 0};
  const int up[] = {0, 0, 0, 0x80, 0x80};
  for (int frame = 0; frame < 5; frame++) {
    ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[57], space[frame]) << frame;
    EXPECT_EQ(keys[200], up[frame]) << frame;
  }
  GUID joyGuid{};
  // The fifth read was frame 4, which attached the joystick, so it can be listed from here on.
  ASSERT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, First, &joyGuid, DIEDFL_ATTACHEDONLY), DI_OK);
  IDirectInputDeviceA* first = nullptr;
  ASSERT_EQ(di->CreateDevice(joyGuid, &first, nullptr), DI_OK);
  void* two = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDirectInputDevice2A, &two), DI_OK);
  first->Release();
  auto* joy = static_cast<IDirectInputDevice2A*>(static_cast<IDirectInputDevice7A*>(two));
  Prepare(joy, &c_dfDIJoystick);
  ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);  // frame 5
  ASSERT_EQ(joy->Poll(), DI_OK);
  DIJOYSTATE s;
  ASSERT_EQ(joy->GetDeviceState(sizeof(s), &s), DI_OK);
  EXPECT_EQ(s.lX, 0);  // the default range 0..65535
  EXPECT_EQ(s.rgbButtons[3], 0x80);
  // Hat directions are hundredths of a degree clockwise from up, so 9000 is right.
  EXPECT_EQ(s.rgdwPOV[0], 9000u);
  joy->Release();
  kb->Release();
  di->Release();
}

TEST(DInputScript, BadScriptsAreRefusedWhole) {
  qvtest::ScratchDir dir;
  const char* bad[] = {
      "0 key 57 sideways\n", "0 key 256 down\n",       "0 key 57 down extra\n",
      "x key 57 down\n",     "-1 key 57 down\n",       "0 joy attach 9 1 1\n",
      "0 joy axis 0 0 40000\n", "0 joy button 0 32 1\n", "0 joy spin 0 0 0\n",
      "2 key 57 down\n1 key 57 up\n", "0 focus away\n",  "0 mouse 1 2\n",
  };
  std::vector<std::string> texts(std::begin(bad), std::end(bad));
  texts.push_back(std::string(300, '1') + " key 57 down\n");  // longer than a line may be
  for (const std::string& text : texts) {
    qvtest::WriteFile(dir.file("bad.txt"), text);
    // The capture must be taken back on each pass, since gtest allows one stderr capture at a
    // time.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TestInput_LoadScript(dir.file("bad.txt").c_str())) << text;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad.txt line"), std::string::npos) << text;
  }
  qvtest::WriteFile(dir.file("good.txt"), "0 focus lost\n0 focus gained\n7 joy attach 0 0 0\n");
  EXPECT_TRUE(TestInput_LoadScript(dir.file("good.txt").c_str()));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(TestInput_LoadScript(dir.file("missing.txt").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
}
