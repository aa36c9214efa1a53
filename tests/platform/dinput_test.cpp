/*
 * Checks the DirectInput layer by pushing made-up events through the TestInput calls and reading
 * them back as a game would, by state or by buffer. The helpers build a device in the order it
 * needs: data format, cooperative level, then properties, and last Acquire in the test itself,
 * because formats and properties are refused while a device is acquired. Joysticks are found by
 * enumeration after a virtual one is attached. Two tests need no device: one checks the scancode
 * table in both directions, the other turns effect descriptions into SDL haptic effects.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinputff.h"
#include "platform/dinput/testinput.h"

namespace {

HWND FakeWindow() { return reinterpret_cast<HWND>(uintptr_t{1}); }

// The caller owns the returned reference. EXPECT is used instead of ASSERT because a gtest ASSERT
// returns without a value, which a function with a result cannot do.
IDirectInputA* MakeInput() {
  IDirectInputA* di = nullptr;
  EXPECT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
  return di;
}

// Returns the device not yet acquired, so that the caller can still set a buffer or a range. The
// caller releases it; null comes back if it could not be created.
IDirectInputDeviceA* MakeDevice(IDirectInputA* di, const GUID& guid, LPCDIDATAFORMAT format,
                                DWORD coop = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
  IDirectInputDeviceA* dev = nullptr;
  EXPECT_EQ(di->CreateDevice(guid, &dev, nullptr), DI_OK);
  if (!dev) return nullptr;
  EXPECT_EQ(dev->SetDataFormat(format), DI_OK);
  EXPECT_EQ(dev->SetCooperativeLevel(FakeWindow(), coop), DI_OK);
  return dev;
}

// Must run before Acquire. The header names the whole device, so its object field stays 0, and
// items counts buffered changes, not bytes.
void SetBuffer(IDirectInputDeviceA* dev, DWORD items) {
  DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, items};
  ASSERT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
}

// Sets the range of one axis, picked by its offset in the data format, so the format must be set
// first.
void SetRange(IDirectInputDeviceA* dev, DWORD offset, LONG lo, LONG hi) {
  DIPROPRANGE r{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, lo, hi};
  ASSERT_EQ(dev->SetProperty(DIPROP_RANGE, &r.diph), DI_OK);
}

// Takes up to 64 buffered items out of the device; n goes in as the room and comes back as the
// number read. DI_BUFFEROVERFLOW is a success code, so an overflow still returns its items, and
// only a caller that passes result can tell it from a plain DI_OK.
std::vector<DIDEVICEOBJECTDATA> ReadAll(IDirectInputDeviceA* dev, HRESULT* result = nullptr) {
  DIDEVICEOBJECTDATA items[64];
  DWORD n = 64;
  HRESULT hr = dev->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items, &n, 0);
  if (result) *result = hr;
  EXPECT_TRUE(SUCCEEDED(hr));
  return std::vector<DIDEVICEOBJECTDATA>(items, items + (SUCCEEDED(hr) ? n : 0));
}

}  // namespace

TEST(DInputKeys, ScancodeTableGivesDirectInputCodes) {
  struct Case {
    SDL_Scancode sdl;
    uint8_t dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_A, 0x1E},
      {SDL_SCANCODE_V, 0x2F},      {SDL_SCANCODE_SPACE, 0x39},  {SDL_SCANCODE_F10, 0x44},
      {SDL_SCANCODE_KP_8, 0x48},   {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
      {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_DOWN, 0xD0},   {SDL_SCANCODE_DELETE, 0xD3},
      {SDL_SCANCODE_LGUI, 0xDB},   {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_F24, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DInput_ScancodeToDIK(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
    // Code 0 means that the key has no DirectInput code, so there is no way back to check.
    if (c.dik) {
      EXPECT_EQ(DInput_DIKToScancode(c.dik), c.sdl);
    }
  }
  // One value below and one just past the end of the scancode range: both must give 0 and not
  // index outside the table.
  EXPECT_EQ(DInput_ScancodeToDIK(-1), 0);
  EXPECT_EQ(DInput_ScancodeToDIK(SDL_NUM_SCANCODES), 0);
  // Every code the table can give goes back to a scancode that gives it.
  for (int dik = 1; dik < 256; dik++) {
    int sc = DInput_DIKToScancode((uint8_t)dik);
    if (sc) {
      EXPECT_EQ(DInput_ScancodeToDIK(sc), dik) << dik;
    }
  }
}

TEST(DInputCreate, RefusesNewerVersionsAndAggregation) {
  IDirectInputA* di = nullptr;
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0800, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(di, nullptr);
  // Any non-null outer pointer will do here; the address of di only stands in for one.
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, &di, reinterpret_cast<LPUNKNOWN>(&di)),
            DIERR_NOAGGREGATION);
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, nullptr, nullptr), DIERR_INVALIDPARAM);
  ASSERT_EQ(DirectInputCreateA(nullptr, 0x0700, &di, nullptr), DI_OK);
  void* seven = nullptr;
  EXPECT_EQ(di->QueryInterface(IID_IDirectInput7A, &seven), DI_OK);
  // QueryInterface added a reference to the same object, so releasing the version 7 interface
  // leaves 1 and the last Release gives 0.
  EXPECT_EQ(static_cast<IDirectInput7A*>(seven)->Release(), 1u);
  EXPECT_EQ(di->Release(), 0u);
}

TEST(DInputKeyboard, KeyStateFollowsPushedEventsThroughTheTable) {
  IDirectInputA* di = MakeInput();
  IDirectInputDeviceA* kb = MakeDevice(di, GUID_SysKeyboard, &c_dfDIKeyboard);
  BYTE keys[256];
  EXPECT_EQ(kb->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
  ASSERT_EQ(kb->Acquire(), DI_OK);
  EXPECT_EQ(kb->Acquire(), DI_NOEFFECT);
  // The size must match the keyboard format exactly; one byte short is refused.
  EXPECT_EQ(kb->GetDeviceState(255, keys), DIERR_INVALIDPARAM);

  // These calls only queue events. The next GetDeviceState takes them in and turns key names into
  // codes: 0x39 for Space, 0xC8 for Up and 0x9C for Keypad Enter.
  ASSERT_TRUE(TestInput_Key("Space", true));
  ASSERT_TRUE(TestInput_Key("Up", true));
  ASSERT_TRUE(TestInput_Key("Keypad Enter", true));
  ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
  for (int dik = 0; dik < 256; dik++) {
    bool held = dik == 0x39 || dik == 0xC8 || dik == 0x9C;
    EXPECT_EQ(keys[dik], held ? 0x80 : 0) << dik;
  }
  ASSERT_TRUE(TestInput_Key("Up", false));
  ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
  EXPECT_EQ(keys[0xC8], 0);
  EXPECT_EQ(keys[0x39], 0x80);

  // Leaving the foreground loses the device and releases every key.
  ASSERT_TRUE(TestInput_Focus(false));
  // The loss is reported once. The first read gives DIERR_INPUTLOST and leaves the device
  // unacquired, so the second gives DIERR_NOTACQUIRED.
  EXPECT_EQ(kb->GetDeviceState(256, keys), DIERR_INPUTLOST);
  EXPECT_EQ(kb->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
  // A foreground device cannot be acquired again until the focus is back.
  EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
  ASSERT_TRUE(TestInput_Focus(true));
  // The result is ignored, since the device is still not acquired. Without this call Acquire would
  // not yet know of the regained focus.
  kb->GetDeviceState(256, keys);  // pumps the focus event
  ASSERT_EQ(kb->Acquire(), DI_OK);
  ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
  // Space was never let go by the test, so a 0 here shows that the focus loss cleared it.
  EXPECT_EQ(keys[0x39], 0);
  kb->Release();
  di->Release();
}

TEST(DInputKeyboard, BufferedReadsKeepOrderAndReportOverflow) {
  IDirectInputA* di = MakeInput();
  IDirectInputDeviceA* kb = MakeDevice(di, GUID_SysKeyboard, &c_dfDIKeyboard);
  DIDEVICEOBJECTDATA item;
  DWORD n = 1;
  ASSERT_EQ(kb->Acquire(), DI_OK);
  EXPECT_EQ(kb->GetDeviceData(sizeof(item), &item, &n, 0), DIERR_NOTBUFFERED);
  // The buffer size can change only while the device is not acquired.
  EXPECT_EQ(kb->Unacquire(), DI_OK);
  SetBuffer(kb, 4);
  ASSERT_EQ(kb->Acquire(), DI_OK);

  TestInput_Key("A", true);
  TestInput_Key("A", false);
  TestInput_Key("Escape", true);
  auto items = ReadAll(kb);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].dwOfs, 0x1Eu);
  EXPECT_EQ(items[0].dwData, 0x80u);
  EXPECT_EQ(items[1].dwOfs, 0x1Eu);
  EXPECT_EQ(items[1].dwData, 0u);
  EXPECT_EQ(items[2].dwOfs, 0x01u);
  // Sequence numbers must rise even between changes of the same key, as they give the order of
  // events.
  EXPECT_LT(items[0].dwSequence, items[1].dwSequence);
  EXPECT_LT(items[1].dwSequence, items[2].dwSequence);
  EXPECT_TRUE(ReadAll(kb).empty());

  // Six changes into four places: the first four are kept.
  for (const char* key : {"Q", "W", "E"}) {
    TestInput_Key(key, true);
    TestInput_Key(key, false);
  }
  HRESULT hr;
  items = ReadAll(kb, &hr);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3].dwOfs, 0x11u);
  EXPECT_EQ(items[3].dwData, 0u);

  // Peeking leaves the item in place.
  TestInput_Key("Q", true);
  n = 1;
  ASSERT_EQ(kb->GetDeviceData(sizeof(item), &item, &n, DIGDD_PEEK), DI_OK);
  EXPECT_EQ(n, 1u);
  // The peeked press is still there to be read, and just once.
  EXPECT_EQ(ReadAll(kb).size(), 1u);
  kb->Release();
  di->Release();
}

TEST(DInputDevice, RefusesBadFormatsLevelsAndProperties) {
  IDirectInputA* di = MakeInput();
  IDirectInputDeviceA* kb = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
  EXPECT_EQ(kb->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  EXPECT_EQ(kb->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  // Exclusive and non-exclusive contradict each other, so the pair is refused.
  EXPECT_EQ(kb->SetCooperativeLevel(FakeWindow(), DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            DIERR_INVALIDPARAM);
  EXPECT_EQ(kb->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
  // Each flag is valid, but exclusive use in the background is not offered, hence
  // DIERR_UNSUPPORTED and not DIERR_INVALIDPARAM.
  EXPECT_EQ(kb->SetCooperativeLevel(FakeWindow(), DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_UNSUPPORTED);
  DIPROPRANGE r{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET}, -1000, 1000};
  EXPECT_EQ(kb->SetProperty(DIPROP_RANGE, &r.diph), DIERR_UNSUPPORTED);
  // The header size is given as 8, while DIPROPHEADER has four 4-byte fields and takes 16.
  DIPROPDWORD bad{{sizeof(DIPROPDWORD), 8, 0, DIPH_DEVICE}, 4};
  EXPECT_EQ(kb->SetProperty(DIPROP_BUFFERSIZE, &bad.diph), DIERR_INVALIDPARAM);
  ASSERT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(kb->Acquire(), DI_OK);
  EXPECT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  // With the header size put right, being acquired is the only reason left to refuse the property.
  bad.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  EXPECT_EQ(kb->SetProperty(DIPROP_BUFFERSIZE, &bad.diph), DIERR_ACQUIRED);
  EXPECT_EQ(kb->Unacquire(), DI_OK);
  EXPECT_EQ(kb->Unacquire(), DI_NOEFFECT);
  IDirectInputDeviceA* none = nullptr;
  // GUID_Sine names an effect, not a device, so no device is found and the output stays null.
  EXPECT_EQ(di->CreateDevice(GUID_Sine, &none, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(none, nullptr);
  kb->Release();
  di->Release();
}

TEST(DInputMouse, MotionButtonsBufferAndNotification) {
  IDirectInputA* di = MakeInput();
  IDirectInputDeviceA* mouse = MakeDevice(di, GUID_SysMouse, &c_dfDIMouse,
                                          DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  // Auto-reset and not signalled at first: taking the event clears it again.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(mouse->SetEventNotification(reinterpret_cast<HANDLE>(uintptr_t{8})), DIERR_INVALIDPARAM);
  ASSERT_EQ(mouse->SetEventNotification(event), DI_OK);
  HANDLE other = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(mouse->SetEventNotification(other), DIERR_HANDLEEXISTS);
  SetBuffer(mouse, 32);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  // A second exclusive mouse cannot have it at the same time.
  IDirectInputDeviceA* second = MakeDevice(di, GUID_SysMouse, &c_dfDIMouse,
                                           DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  // The first mouse holds exclusive access, so the second may be set up but not acquired.
  EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
  second->Release();

  // Five items are due: the first motion changes both axes and gives two, the second has no
  // vertical part and gives one, and each button gives one.
  TestInput_MouseMotion(5, -3);
  TestInput_MouseMotion(2, 0);
  TestInput_MouseButton(0, true);
  TestInput_MouseButton(1, true);
  auto items = ReadAll(mouse);
  EXPECT_TRUE(TestInput_TakeEvent(event));
  // One successful take uses up the signal, however many items arrived.
  EXPECT_FALSE(TestInput_TakeEvent(event));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].dwOfs, (DWORD)DIMOFS_X);
  EXPECT_EQ((LONG)items[0].dwData, 5);
  EXPECT_EQ(items[1].dwOfs, (DWORD)DIMOFS_Y);
  EXPECT_EQ((LONG)items[1].dwData, -3);
  EXPECT_EQ(items[2].dwOfs, (DWORD)DIMOFS_X);
  EXPECT_EQ(items[3].dwOfs, (DWORD)DIMOFS_BUTTON0);
  EXPECT_EQ(items[3].dwData, 0x80u);
  EXPECT_EQ(items[4].dwOfs, (DWORD)DIMOFS_BUTTON1);

  DIMOUSESTATE s;
  ASSERT_EQ(mouse->GetDeviceState(sizeof(s), &s), DI_OK);
  // Reading the buffer did not use up the movement kept for the state: 5 + 2 gives 7 on the
  // horizontal axis.
  EXPECT_EQ(s.lX, 7);
  EXPECT_EQ(s.lY, -3);
  EXPECT_EQ(s.rgbButtons[0], 0x80);
  EXPECT_EQ(s.rgbButtons[1], 0x80);
  EXPECT_EQ(s.rgbButtons[2], 0);
  ASSERT_EQ(mouse->GetDeviceState(sizeof(s), &s), DI_OK);
  EXPECT_EQ(s.lX, 0);  // movement since the last read
  mouse->Release();
  di->Release();
}

namespace {
struct Found {
  std::vector<DIDEVICEINSTANCEA> devices;
};
// Stores a copy of each record and asks for the next, so the list can be used after the
// enumeration has ended.
BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA inst, LPVOID ref) {
  static_cast<Found*>(ref)->devices.push_back(*inst);
  return DIENUM_CONTINUE;
}
// Stores one device and then stops, which shows that the return value of a callback is obeyed.
BOOL CALLBACK StopAtFirst(LPCDIDEVICEINSTANCEA inst, LPVOID ref) {
  static_cast<Found*>(ref)->devices.push_back(*inst);
  return DIENUM_STOP;
}
}  // namespace

TEST(DInputEnum, ListsSystemDevicesAndAttachedJoysticks) {
  IDirectInputA* di = MakeInput();
  Found all, joys, ff, first;
  // Expects that no joystick is present yet; one left attached by another test would fail here.
  ASSERT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, Collect, &joys, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_TRUE(joys.devices.empty());

  int j = TestInput_AttachJoystick(2, 4, 0);
  ASSERT_GE(j, 0);
  ASSERT_EQ(di->EnumDevices(0, Collect, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  // The checks below rely on the order keyboard, mouse, joystick.
  ASSERT_EQ(all.devices.size(), 3u);
  EXPECT_EQ(GET_DIDEVICE_TYPE(all.devices[0].dwDevType), DIDEVTYPE_KEYBOARD);
  EXPECT_TRUE(all.devices[0].guidInstance == GUID_SysKeyboard);
  EXPECT_EQ(GET_DIDEVICE_TYPE(all.devices[1].dwDevType), DIDEVTYPE_MOUSE);
  EXPECT_EQ(all.devices[2].dwDevType & 0xF, (DWORD)DIDEVTYPE_JOYSTICK);
  EXPECT_EQ(all.devices[2].dwSize, sizeof(DIDEVICEINSTANCEA));
  EXPECT_EQ(di->GetDeviceStatus(all.devices[2].guidInstance), DI_OK);

  ASSERT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, Collect, &joys, DIEDFL_ATTACHEDONLY), DI_OK);
  // The list is reused, but the earlier call added nothing to it, so the one entry comes from this
  // call.
  EXPECT_EQ(joys.devices.size(), 1u);
  // A virtual joystick has no force feedback.
  ASSERT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, Collect, &ff,
                            DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK), DI_OK);
  EXPECT_TRUE(ff.devices.empty());
  ASSERT_EQ(di->EnumDevices(0, StopAtFirst, &first, 0), DI_OK);
  EXPECT_EQ(first.devices.size(), 1u);
  EXPECT_EQ(di->EnumDevices(0, nullptr, nullptr, 0), DIERR_INVALIDPARAM);

  // The identifier is kept past the unplugging: the status call still knows it as a device that is
  // not attached, while creating a device from it fails.
  GUID gone = joys.devices[0].guidInstance;
  ASSERT_TRUE(TestInput_DetachJoystick(j));
  EXPECT_EQ(di->GetDeviceStatus(gone), DI_NOTATTACHED);
  IDirectInputDeviceA* dev = nullptr;
  EXPECT_EQ(di->CreateDevice(gone, &dev, nullptr), DIERR_DEVICENOTREG);
  di->Release();
}

namespace {
// Opens the first attached joystick, so a test must attach one beforehand; without one the result
// is null. The device is returned unacquired and belongs to the caller.
IDirectInputDevice2A* MakeJoystick(IDirectInputA* di, DWORD coop = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
  Found joys;
  EXPECT_EQ(di->EnumDevices(DIDEVTYPE_JOYSTICK, Collect, &joys, DIEDFL_ATTACHEDONLY), DI_OK);
  if (joys.devices.empty()) return nullptr;
  IDirectInputDeviceA* first = nullptr;
  EXPECT_EQ(di->CreateDevice(joys.devices[0].guidInstance, &first, nullptr), DI_OK);
  void* two = nullptr;
  EXPECT_EQ(first->QueryInterface(IID_IDirectInputDevice2A, &two), DI_OK);
  // The count of 1 is the reference that QueryInterface added; it keeps the device alive after the
  // first pointer is given up.
  EXPECT_EQ(first->Release(), 1u);
  // A void pointer carries no type, so it is first taken as the version 7 interface and then
  // converted to version 2.
  auto* dev = static_cast<IDirectInputDevice2A*>(static_cast<IDirectInputDevice7A*>(two));
  EXPECT_EQ(dev->SetDataFormat(&c_dfDIJoystick), DI_OK);
  EXPECT_EQ(dev->SetCooperativeLevel(FakeWindow(), coop), DI_OK);
  return dev;
}
}  // namespace

TEST(DInputJoystick, AxesButtonsAndHatInTheJoystickState) {
  int j = TestInput_AttachJoystick(6, 32, 2);
  ASSERT_GE(j, 0);
  IDirectInputA* di = MakeInput();
  IDirectInputDevice2A* joy = MakeJoystick(di);
  ASSERT_NE(joy, nullptr);
  SetRange(joy, DIJOFS_X, -1000, 1000);
  SetRange(joy, DIJOFS_Y, -1000, 1000);
  DIPROPRANGE r{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIJOFS_SLIDER(0), DIPH_BYOFFSET}, -1, 1};
  // The sliders come after the first six axes, so with six axes the slider offset matches nothing
  // on this device.
  EXPECT_EQ(joy->SetProperty(DIPROP_RANGE, &r.diph), DIERR_NOTFOUND);  // six axes only
  r.diph.dwObj = DIJOFS_Y;
  ASSERT_EQ(joy->GetProperty(DIPROP_RANGE, &r.diph), DI_OK);
  EXPECT_EQ(r.lMin, -1000);
  EXPECT_EQ(r.lMax, 1000);
  ASSERT_EQ(joy->Acquire(), DI_OK);

  struct Case {
    int raw;
    LONG mapped;
  } cases[] = {{-32768, -1000}, {32767, 1000}, {0, 0}, {16383, 500}, {-16384, -500}};
  // Raw values from -32768 to 32767 are spread over the set range. For 16383 that is 49151 of
  // 65535 steps, and 49151 / 65535 * 2000 - 1000 is about 499.99, so the expected 500 needs
  // rounding and not cutting off.
  for (const Case& c : cases) {
    TestInput_SetAxis(j, 0, c.raw);
    // Mirrors the value within 16 bits: -32768 becomes 32767, where a plain minus would give
    // 32768, which does not fit. The vertical axis must then read as the exact negative of the
    // horizontal one.
    TestInput_SetAxis(j, 1, -c.raw - 1);
    ASSERT_EQ(joy->Poll(), DI_OK);
    DIJOYSTATE s;
    ASSERT_EQ(joy->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(s.lX, c.mapped) << c.raw;
    EXPECT_EQ(s.lY, -c.mapped) << c.raw;
    EXPECT_EQ(s.lZ, 32768);  // the untouched default range 0..65535
  }

  TestInput_SetButton(j, 0, true);
  TestInput_SetButton(j, 31, true);
  TestInput_SetHat(j, 0, TESTINPUT_HAT_UP | TESTINPUT_HAT_RIGHT);
  ASSERT_EQ(joy->Poll(), DI_OK);
  DIJOYSTATE s;
  ASSERT_EQ(joy->GetDeviceState(sizeof(s), &s), DI_OK);
  for (int b = 0; b < 32; b++) EXPECT_EQ(s.rgbButtons[b], (b == 0 || b == 31) ? 0x80 : 0) << b;
  // Up and right together lie halfway between 0 and 9000. Hat 1 exists but is centred and hat 2
  // does not exist; both read as 0xFFFFFFFF.
  EXPECT_EQ(s.rgdwPOV[0], 4500u);
  EXPECT_EQ(s.rgdwPOV[1], 0xFFFFFFFFu);
  EXPECT_EQ(s.rgdwPOV[2], 0xFFFFFFFFu);
  TestInput_SetHat(j, 0, TESTINPUT_HAT_LEFT);
  joy->Poll();
  joy->GetDeviceState(sizeof(s), &s);
  EXPECT_EQ(s.rgdwPOV[0], 27000u);

  // Unplugging loses the device.
  TestInput_DetachJoystick(j);
  EXPECT_EQ(joy->Poll(), DIERR_INPUTLOST);
  // Acquire keeps failing as well, since the joystick behind the device is gone.
  EXPECT_EQ(joy->Acquire(), DIERR_INPUTLOST);
  joy->Release();
  di->Release();
}

TEST(DInputJoystick, BufferedButtonsAndNoForceFeedback) {
  int j = TestInput_AttachJoystick(2, 8, 1);
  ASSERT_GE(j, 0);
  IDirectInputA* di = MakeInput();
  IDirectInputDevice2A* joy = MakeJoystick(di, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  ASSERT_NE(joy, nullptr);
  SetBuffer(joy, 16);
  SetRange(joy, DIJOFS_X, -1000, 1000);
  ASSERT_EQ(joy->Acquire(), DI_OK);
  joy->Poll();
  // Empties the buffer of anything the first poll reported, so that the items below come from the
  // two changes that follow.
  ReadAll(joy);
  TestInput_SetButton(j, 3, true);
  TestInput_SetAxis(j, 0, 32767);
  joy->Poll();
  auto items = ReadAll(joy);
  bool sawButton = false, sawAxis = false;
  // Items are found by offset because the test does not fix whether the axis or the button is
  // reported first.
  for (auto& it : items) {
    if (it.dwOfs == (DWORD)DIJOFS_BUTTON(3)) sawButton = it.dwData == 0x80;
    if (it.dwOfs == (DWORD)DIJOFS_X) sawAxis = (LONG)it.dwData == 1000;
  }
  EXPECT_TRUE(sawButton);
  EXPECT_TRUE(sawAxis);

  DIPROPDWORD centre{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  EXPECT_EQ(joy->SetProperty(DIPROP_AUTOCENTER, &centre.diph), DIERR_UNSUPPORTED);
  DICONSTANTFORCE force{10000};
  DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
  LONG dirs[2] = {0, 0};
  DIEFFECT d{DIEFFECT_SIZE_DX7, DIEFF_OBJECTOFFSETS | DIEFF_POLAR, INFINITE, 0, 10000,
             DIEB_NOTRIGGER, 0, 2, axes, dirs, nullptr, sizeof(force), &force, 0};
  // Starts as a non-null value, so the null below proves that a refused call clears the output.
  IDirectInputEffect* effect = reinterpret_cast<IDirectInputEffect*>(uintptr_t{1});
  EXPECT_EQ(joy->CreateEffect(GUID_ConstantForce, &d, &effect, nullptr), DIERR_UNSUPPORTED);
  EXPECT_EQ(effect, nullptr);
  joy->Release();
  di->Release();
}

TEST(DInputForceFeedback, EffectDescriptionsBecomeHapticEffects) {
  DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
  LONG dirs[2] = {9000, 0};
  DICONSTANTFORCE force{10000};
  // DirectInput counts time in microseconds and force and gain up to 10000, SDL in milliseconds
  // and up to 32767. So the delay of 250000 becomes 250, and full force at full gain becomes
  // 32767.
  DIEFFECT d{DIEFFECT_SIZE_DX7, DIEFF_OBJECTOFFSETS | DIEFF_POLAR, INFINITE, 0, 10000,
             DIEB_NOTRIGGER, 0, 2, axes, dirs, nullptr, sizeof(force), &force, 250000};
  SDL_HapticEffect e;
  ASSERT_EQ(DInput_BuildHapticEffect(GUID_ConstantForce, d, &e), DI_OK);
  EXPECT_EQ(e.type, SDL_HAPTIC_CONSTANT);
  EXPECT_EQ(e.constant.direction.type, SDL_HAPTIC_POLAR);
  EXPECT_EQ(e.constant.direction.dir[0], 9000);
  EXPECT_EQ(e.constant.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(e.constant.level, 32767);
  EXPECT_EQ(e.constant.button, 0);
  EXPECT_EQ(e.constant.delay, 250);
  // The description points at force, so changing it here changes the next effect too. Half force
  // at half gain is a quarter: -2500 * 32767 / 10000 is -8191.75, cut toward zero to -8191.
  force.lMagnitude = -5000;
  d.dwGain = 5000;
  ASSERT_EQ(DInput_BuildHapticEffect(GUID_ConstantForce, d, &e), DI_OK);
  EXPECT_EQ(e.constant.level, -8191);

  DIENVELOPE env{sizeof(DIENVELOPE), 0, 500000, 0, 1000000};
  DIPERIODIC wave{10000, 0, 0, 50000};
  // A sine of two seconds with a period of 50 ms. The envelope rises from level 0 over 500 ms and
  // fades over 1000 ms.
  DIEFFECT s{DIEFFECT_SIZE_DX7, DIEFF_OBJECTOFFSETS | DIEFF_POLAR, 2000000, 0, 10000,
             (DWORD)DIJOFS_BUTTON0, 0, 2, axes, dirs, &env, sizeof(wave), &wave, 0};
  ASSERT_EQ(DInput_BuildHapticEffect(GUID_Sine, s, &e), DI_OK);
  EXPECT_EQ(e.type, SDL_HAPTIC_SINE);
  EXPECT_EQ(e.periodic.length, 2000u);
  EXPECT_EQ(e.periodic.period, 50);
  EXPECT_EQ(e.periodic.magnitude, 32767);
  // SDL uses 0 for no trigger button, so the first joystick button becomes 1.
  EXPECT_EQ(e.periodic.button, 1);
  EXPECT_EQ(e.periodic.attack_length, 500);
  EXPECT_EQ(e.periodic.fade_length, 1000);
  EXPECT_EQ(e.periodic.attack_level, 0);

  // Wrong parameter sizes and unknown types are refused.
  s.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  EXPECT_EQ(DInput_BuildHapticEffect(GUID_Sine, s, &e), DIERR_INCOMPLETEEFFECT);
  EXPECT_EQ(DInput_BuildHapticEffect(GUID_CustomForce, d, &e), DIERR_DEVICENOTREG);
  d.dwTriggerButton = 12;  // not a button offset
  EXPECT_EQ(DInput_BuildHapticEffect(GUID_ConstantForce, d, &e), DIERR_INVALIDPARAM);
}
