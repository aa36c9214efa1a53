/*
 * Wraps DirectInput for a game window. An SDXInput is created first, then an enumeration copies
 * the devices it finds into the slots of Devices, where the joystick class looks for its device;
 * keyboard and mouse use the system GUIDs and need no enumeration. Each device class is created
 * from the SDXInput, whose Window sets its cooperative level, and its Update then refreshes public
 * fields for the caller to read. An effect is described by one of the Setup methods and afterwards
 * built on a created joystick. Failures go through ReportError and come back as false.
 */
#include "Pc/dxinput.h"

#include <cstdio>
#include <cstring>

namespace {
// Reports a failed call as "Line <line>: <method> <result name>" and gives the verdict.
bool Checked(HRESULT hr, const char* method, int line) {
  // FAILED is true for negative codes only, so success codes with a meaning pass as success, such
  // as the S_FALSE that Acquire gives for a device already acquired. The Update methods that
  // acquire on each call rely on this.
  if (FAILED(hr)) {
    SDXInput::ReportError(method, hr, line);
    return false;
  }
  return true;
}
}  // namespace

// ---- SDXInput ----

SDXInput::SDXInput()
    : pInput(nullptr), Instance(nullptr), Window(nullptr), LastDevice(-1), JoystickFound(0),
      FFJoystickFound(0) {
  memset(Devices, 0, sizeof(Devices));
}

SDXInput::~SDXInput() {
  if (pInput) {
    pInput->Release();
    pInput = nullptr;
  }
}

// Window is kept because each device class hands it to SetCooperativeLevel in its own Create. A
// failure leaves pInput null, which the enumerations and the devices report as
// DIERR_NOTINITIALIZED.
bool SDXInput::Create(HINSTANCE instance, HWND window) {
  Instance = instance;
  Window = window;
  HRESULT hr = DirectInputCreateA(instance, DIRECTINPUT_VERSION, &pInput, nullptr);
  if (FAILED(hr)) {
    pInput = nullptr;
    ReportError("SDXInput::Create", hr, 107);
    return false;
  }
  return true;
}

// The found flag is set before the room check, so a joystick that no longer fits still counts as
// found. LastDevice indexes the last filled slot: at 14 the next device goes to slot 15, and at 15
// the array of 16 is full and the enumeration stops. No enumeration sets LastDevice back to -1, so
// a second one appends to the first and the same device can take two slots.
BOOL SDXInput::Fill(LPCDIDEVICEINSTANCEA instance, uint8_t* found) {
  if (instance && (instance->dwDevType & 0xF) == DIDEVTYPE_JOYSTICK) *found = 1;
  if (LastDevice >= 15 || !instance) return DIENUM_STOP;
  LastDevice++;
  Devices[LastDevice] = *instance;
  return DIENUM_CONTINUE;
}

// DirectInput calls a plain function, so the object travels through ref, which Enumerate fills
// with its SDXInput.
BOOL CALLBACK SDXInput::FillSlot(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
  SDXInput* self = static_cast<SDXInput*>(ref);
  return self->Fill(instance, &self->JoystickFound);
}

BOOL CALLBACK SDXInput::FillSlotFF(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
  SDXInput* self = static_cast<SDXInput*>(ref);
  return self->Fill(instance, &self->FFJoystickFound);
}

namespace {
// The callbacks run before EnumDevices returns, so the slots are filled by the time the caller has
// the answer. True means the enumeration ran, not that a device turned up; LastDevice and the
// found flags tell that.
bool Enumerate(SDXInput* in, DWORD type, LPDIENUMDEVICESCALLBACKA cb, DWORD flags,
               const char* method, int line) {
  HRESULT hr = in->pInput ? in->pInput->EnumDevices(type, cb, in, flags) : DIERR_NOTINITIALIZED;
  return Checked(hr, method, line);
}
}  // namespace

bool SDXInput::EnumAttachedJoysticks() {
  return Enumerate(this, DIDEVTYPE_JOYSTICK, FillSlot, DIEDFL_ATTACHEDONLY,
                   "SDXInput::EnumAttachedJoysticks", 139);
}

bool SDXInput::EnumAttachedFFJoysticks() {
  return Enumerate(this, DIDEVTYPE_JOYSTICK, FillSlotFF, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK,
                   "SDXInput::EnumAttachedFFJoysticks", 158);
}

// Device type 0 asks for every type, so keyboards and mice take slots here too and JoystickFound
// is set only if a joystick is among them.
bool SDXInput::EnumAttachedDevices() {
  return Enumerate(this, 0, FillSlot, DIEDFL_ATTACHEDONLY, "SDXInput::EnumAttachedDevices", 179);
}

// Unlike the attached-only searches, this also lists devices that are installed but not plugged
// in, so a filled slot does not mean the device can be opened.
bool SDXInput::EnumDevices() {
  return Enumerate(this, 0, FillSlot, DIEDFL_ALLDEVICES, "SDXInput::EnumDevices", 199);
}

// The first entry with the code wins, and DirectInput gives several names to one value. Access
// denied, for example, prints as DIERR_HANDLEEXISTS even when Acquire returned it as
// DIERR_OTHERAPPHASPRIO, and a buffer overflow would print as S_FALSE. The string is a constant
// the caller must not free.
const char* SDXInput::ResultName(HRESULT result) {
  struct Name {
    HRESULT code;
    const char* name;
  };
  static const Name kNames[] = {
      {DI_OK, "DI_OK"},
      {S_FALSE, "S_FALSE"},
      {DI_POLLEDDEVICE, "DI_POLLEDDEVICE"},
      {DI_DOWNLOADSKIPPED, "DI_DOWNLOADSKIPPED"},
      {DI_EFFECTRESTARTED, "DI_EFFECTRESTARTED"},
      {DI_TRUNCATED, "DI_TRUNCATED"},
      {DI_TRUNCATEDANDRESTARTED, "DI_TRUNCATEDANDRESTARTED"},
      {E_PENDING, "E_PENDING"},
      {DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED"},
      {DIERR_NOINTERFACE, "DIERR_NOINTERFACE"},
      {DIERR_GENERIC, "DIERR_GENERIC"},
      {DIERR_NOAGGREGATION, "DIERR_NOAGGREGATION"},
      {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
      {DIERR_DEVICEFULL, "DIERR_DEVICEFULL"},
      {DIERR_MOREDATA, "DIERR_MOREDATA"},
      {DIERR_NOTDOWNLOADED, "DIERR_NOTDOWNLOADED"},
      {DIERR_HASEFFECTS, "DIERR_HASEFFECTS"},
      {DIERR_NOTEXCLUSIVEACQUIRED, "DIERR_NOTEXCLUSIVEACQUIRED"},
      {DIERR_INCOMPLETEEFFECT, "DIERR_INCOMPLETEEFFECT"},
      {DIERR_NOTBUFFERED, "DIERR_NOTBUFFERED"},
      {DIERR_EFFECTPLAYING, "DIERR_EFFECTPLAYING"},
      {DIERR_NOTFOUND, "DIERR_NOTFOUND"},
      {DIERR_HANDLEEXISTS, "DIERR_HANDLEEXISTS"},
      {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
      {DIERR_OUTOFMEMORY, "DIERR_OUTOFMEMORY"},
      {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED"},
      {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
      {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM"},
      {DIERR_BADDRIVERVER, "DIERR_BADDRIVERVER"},
      {DIERR_ACQUIRED, "DIERR_ACQUIRED"},
      {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION"},
      {DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION"},
      {DIERR_ALREADYINITIALIZED, "DIERR_ALREADYINITIALIZED"},
  };
  for (const Name& n : kNames)
    if (n.code == result) return n.name;
  return "Undefine Error";
}

void SDXInput::ReportError(const char* method, HRESULT result, int line) {
  printf("Line %d: %s %s\n", line, method, ResultName(result));
  // Flushed at once so that the message is not lost in the buffer if the process ends abnormally.
  fflush(stdout);
}

// ---- SDXKeyboard ----

SDXKeyboard::SDXKeyboard() : pInput(nullptr), pDevice(nullptr), Acquired(0) {
  memset(KeyState, 0, sizeof(KeyState));
}

SDXKeyboard::~SDXKeyboard() { Release(); }

// The device is left unacquired; Update acquires it. If a step after CreateDevice fails, pDevice
// stays set and is freed by Release or the destructor.
bool SDXKeyboard::Create(SDXInput* input) {
  pInput = input;
  HRESULT hr = input && input->pInput
                   ? input->pInput->CreateDevice(GUID_SysKeyboard, &pDevice, nullptr)
                   : DIERR_NOTINITIALIZED;
  if (FAILED(hr)) {
    pDevice = nullptr;
    SDXInput::ReportError("SDXKeyboard::Create", hr, 410);
    return false;
  }
  // This format fills one byte per key, indexed by DIK code, which is why KeyState has 256
  // entries. It must be set before the device can be acquired.
  hr = pDevice->SetDataFormat(&c_dfDIKeyboard);
  if (!Checked(hr, "SDXKeyboard::Create", 420)) return false;
  // Foreground access means the device is lost whenever the window goes to the background;
  // non-exclusive leaves the keyboard usable by others.
  hr = pDevice->SetCooperativeLevel(input->Window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  return Checked(hr, "SDXKeyboard::Create", 429);
}

// Acquiring on every call costs little when the device is already held and wins it back after the
// window returns to the foreground. If Acquire fails, KeyState still holds the previous read, so
// keys held then still look held; check the result before using it.
bool SDXKeyboard::Update() {
  if (!Acquire()) return false;
  HRESULT hr = pDevice->GetDeviceState(sizeof(KeyState), KeyState);
  if (SUCCEEDED(hr)) return true;
  if (hr == DIERR_INPUTLOST) {
    // The state is read again on the next update.
    if (Acquire()) return true;
    SDXInput::ReportError("SDXKeyboard::Update", DIERR_INPUTLOST, 467);
    return false;
  }
  SDXInput::ReportError("SDXKeyboard::Update", hr, 473);
  return false;
}

// Acquired records the last successful call here or in Unacquire. Losing the device to another
// window does not clear it.
bool SDXKeyboard::Acquire() {
  HRESULT hr = pDevice ? pDevice->Acquire() : DIERR_NOTINITIALIZED;
  if (!Checked(hr, "SDXKeyboard::Acquire", 488)) return false;
  Acquired = 1;
  return true;
}

bool SDXKeyboard::Unacquire() {
  HRESULT hr = pDevice ? pDevice->Unacquire() : DIERR_NOTINITIALIZED;
  if (!Checked(hr, "SDXKeyboard::Unacquire", 506)) return false;
  Acquired = 0;
  return true;
}

// Bit 0x80 of a key's byte is set while the key is down. With codes {0x1E, 0, 0x39, 0} only 0x1E
// is tested, since the 0 ends the list; without a 0 the array must hold four codes.
bool SDXKeyboard::AnyDown(const uint8_t* codes) const {
  for (int i = 0; i < 4 && codes[i] != 0; i++)
    if (KeyState[codes[i]] & 0x80) return true;
  return false;
}

// Clearing pDevice makes a second call harmless, so the destructor can follow an explicit Release.
void SDXKeyboard::Release() {
  if (!pDevice) return;
  Unacquire();
  pDevice->Release();
  pDevice = nullptr;
}

// ---- SDXMouse ----

SDXMouse::SDXMouse() : pInput(nullptr), pDevice(nullptr), Event(nullptr), Acquired(0) {
  // Must come before SetRange, which compares X and Y with the limits and would otherwise read
  // uninitialised values.
  Reset();
  SetRange(0, 0, 640, 480);
  Sensitivity = 256;
}

SDXMouse::~SDXMouse() {
  if (pDevice) Release();
}

// X and Y go to 0 whatever the range is; the next SetRange or movement on that axis brings them
// back within it.
void SDXMouse::Reset() {
  X = Y = 0;
  Clicked = 0;
  LastDX = LastDY = 0;
  for (int i = 0; i < 3; i++) ButtonState[i] = ButtonDown[i] = 0;
}

// Both limits are inclusive: with 0 to 640, X can reach 640. The position is clamped at once, not
// at the next movement.
void SDXMouse::SetRange(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  MinX = minX;
  MinY = minY;
  MaxX = maxX;
  MaxY = maxY;
  if (X < MinX) X = MinX;
  if (X > MaxX) X = MaxX;
  if (Y < MinY) Y = MinY;
  if (Y > MaxY) Y = MaxY;
}

// The event and the buffer size are set here, before the first Acquire, because DirectInput
// refuses both on an acquired device.
bool SDXMouse::Create(SDXInput* input) {
  pInput = input;
  HRESULT hr = input && input->pInput ? input->pInput->CreateDevice(GUID_SysMouse, &pDevice, nullptr)
                                      : DIERR_NOTINITIALIZED;
  if (FAILED(hr)) {
    pDevice = nullptr;
    SDXInput::ReportError("SDXMouse::Create", hr, 594);
    return false;
  }
  hr = pDevice->SetDataFormat(&c_dfDIMouse);
  if (!Checked(hr, "SDXMouse::Create", 604)) return false;
  hr = pDevice->SetCooperativeLevel(input->Window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (!Checked(hr, "SDXMouse::Create", 613)) return false;
  return SetEventNotification() && SetBufferedInput();
}

// An auto-reset event, initially unsignalled, which DirectInput signals when the mouse state
// changes. CreateEventA gives no HRESULT, so its failure is reported with 0 and prints as DI_OK.
bool SDXMouse::SetEventNotification() {
  Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!Event) {
    SDXInput::ReportError("SDXMouse::SetEventNotification", 0, 651);
    return false;
  }
  HRESULT hr = pDevice->SetEventNotification(Event);
  return Checked(hr, "SDXMouse::SetEventNotification", 658);
}

// Update reads through GetDeviceData, which needs a buffer, and the default size is 0. With 32
// items, more events than that between two updates overflow it and some are lost; the read still
// counts as a success.
bool SDXMouse::SetBufferedInput() {
  DIPROPDWORD prop;
  prop.diph.dwSize = sizeof(DIPROPDWORD);
  prop.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  prop.diph.dwObj = 0;
  prop.diph.dwHow = DIPH_DEVICE;
  prop.dwData = 32;
  HRESULT hr = pDevice->SetProperty(DIPROP_BUFFERSIZE, &prop.diph);
  return Checked(hr, "SDXMouse::SetBufferedInput", 688);
}

// Button states are 0 idle, 1 just pressed, 2 held and 3 released. They advance one step per call,
// before new events are read. A press and release both read in update 1 give state 1, then 2 in
// update 2, 3 in update 3, and 0 with Clicked set in update 4. Unlike the keyboard, the mouse is
// acquired here only after DIERR_INPUTLOST, so the caller must call Acquire first.
bool SDXMouse::Update() {
  Clicked = 0;
  LastDX = LastDY = 0;
  for (int b = 0; b < 3; b++) {
    switch (ButtonState[b]) {
      case 1:
        ButtonState[b] = 2;
        break;
      case 2:
        if (!ButtonDown[b]) ButtonState[b] = 3;
        break;
      case 3:
        if (!ButtonDown[b]) {
          ButtonState[b] = 0;
          // Clicked counts from 1, so button 0 gives 1. If two buttons complete in the same
          // update, the higher one overwrites the other.
          Clicked = b + 1;
        }
        break;
      default:
        break;
    }
  }
  // Checked after the state step, so the buttons move on even without a device.
  if (!pDevice) return false;
  // Takes one event per pass until count comes back 0, which means the buffer is empty. Flags of 0
  // remove the item from the buffer, so the loop moves forward.
  for (;;) {
    DIDEVICEOBJECTDATA item;
    DWORD count = 1;
    HRESULT hr = pDevice->GetDeviceData(sizeof(item), &item, &count, 0);
    if (hr == DIERR_INPUTLOST) {
      // Acquire also calls Reset, so after a loss the position restarts at 0,0 and a click in
      // progress is dropped. The read is tried once more only.
      Acquire();
      count = 1;
      hr = pDevice->GetDeviceData(sizeof(item), &item, &count, 0);
      if (hr == DIERR_INPUTLOST) {
        SDXInput::ReportError("SDXMouse::Update", hr, 770);
        return false;
      }
    }
    if (!Checked(hr, "SDXMouse::Update", 777)) return false;
    if (count == 0) return true;
    // Movement is relative and signed but arrives in an unsigned field; the cast turns 0xFFFFFFFB
    // back into -5.
    int32_t delta = (int32_t)item.dwData;
    switch (item.dwOfs) {
      case DIMOFS_X:
        // Holds the raw, unscaled step of the latest X event, not the sum of the update.
        LastDX = delta;
        // Sensitivity has 8 fractional bits. At 128 a step of 5 gives 640 >> 8 = 2, while -5 gives
        // -640 >> 8 = -3, as the shift rounds down.
        X += (delta * Sensitivity) >> 8;
        if (X < MinX) X = MinX;
        if (X > MaxX) X = MaxX;
        break;
      case DIMOFS_Y:
        LastDY = delta;
        Y += (delta * Sensitivity) >> 8;
        if (Y < MinY) Y = MinY;
        if (Y > MaxY) Y = MaxY;
        break;
      case DIMOFS_BUTTON0:
      case DIMOFS_BUTTON1:
      case DIMOFS_BUTTON2: {
        // The button offsets are consecutive bytes, so the difference is an index from 0 to 2.
        int b = (int)item.dwOfs - DIMOFS_BUTTON0;
        if (item.dwData & 0x80) {
          ButtonDown[b] = 1;
          // A press in state 3 restarts the cycle before Clicked was set, so two quick presses can
          // count as one click. In states 1 and 2 only ButtonDown changes.
          if (ButtonState[b] == 0 || ButtonState[b] == 3) ButtonState[b] = 1;
        } else {
          ButtonDown[b] = 0;
        }
        break;
      }
      default:
        break;
    }
  }
}

// Reset runs even if acquiring fails, so no position or half-finished click carries over from
// before the call.
bool SDXMouse::Acquire() {
  HRESULT hr = pDevice ? pDevice->Acquire() : DIERR_NOTINITIALIZED;
  Reset();
  if (!Checked(hr, "SDXMouse::Acquire", 869)) return false;
  Acquired = 1;
  return true;
}

bool SDXMouse::Unacquire() {
  HRESULT hr = pDevice ? pDevice->Unacquire() : DIERR_NOTINITIALIZED;
  Reset();
  if (!Checked(hr, "SDXMouse::Unacquire", 887)) return false;
  Acquired = 0;
  return true;
}

void SDXMouse::Release() {
  if (pDevice) {
    Unacquire();
    pDevice->Release();
  }
  pDevice = nullptr;
}

// ---- SDXJoystick ----

SDXJoystick::SDXJoystick()
    : pInput(nullptr), pDevice(nullptr), ForceFeedback(0), X(0), Y(0), Acquired(0),
      ForceMagnitude(0), ForceDirection(0) {
  memset(&State, 0, sizeof(State));
  memset(Buttons, 0, sizeof(Buttons));
}

SDXJoystick::~SDXJoystick() {
  if (pDevice) Release();
}

// The caller must have checked that input is not null and that slot is filled. CreateDevice yields
// the basic interface; Poll and CreateEffect need the IDirectInputDevice2A one, so that is queried
// from it. pDevice is set only when both steps succeed.
bool SDXJoystick::CreateFromSlot(SDXInput* input, int slot, const char* method, int createLine,
                                 int interfaceLine) {
  IDirectInputDeviceA* first = nullptr;
  HRESULT hr = input->pInput ? input->pInput->CreateDevice(input->Devices[slot].guidInstance, &first, nullptr)
                             : DIERR_NOTINITIALIZED;
  if (!Checked(hr, method, createLine)) return false;
  void* second = nullptr;
  hr = first->QueryInterface(IID_IDirectInputDevice2A, &second);
  // The queried interface holds its own reference, so the first can go before the result is
  // checked, and neither path leaks it.
  first->Release();
  if (!Checked(hr, method, interfaceLine)) return false;
  pDevice = static_cast<IDirectInputDevice2A*>(static_cast<IDirectInputDevice7A*>(second));
  return true;
}

// Needs an earlier enumeration. The first joystick slot decides: if it cannot be opened or set up,
// the answer is false and later slots are not tried.
bool SDXJoystick::Create(SDXInput* input) {
  pInput = input;
  if (!input || input->LastDevice < 0) return false;
  for (int i = 0; i <= input->LastDevice; i++) {
    if ((input->Devices[i].dwDevType & 0xF) != DIDEVTYPE_JOYSTICK) continue;
    if (!CreateFromSlot(input, i, "SDXJoystick::Create", 955, 969)) return false;
    return SetProperties();
  }
  return false;
}

bool SDXJoystick::Create(SDXInput* input, DWORD typeBits) {
  pInput = input;
  if (!input || input->LastDevice < 0) return false;
  for (int i = 0; i <= input->LastDevice; i++) {
    DWORD type = input->Devices[i].dwDevType;
    if ((type & 0xF) != DIDEVTYPE_JOYSTICK || (type & 0xF0) != typeBits) continue;
    if (!CreateFromSlot(input, i, "SDXJoystick::Create", 1009, 1017)) return false;
    return SetProperties();
  }
  return false;
}

// Slots do not record force-feedback ability, so this takes the first joystick slot. Fill the
// slots with EnumAttachedFFJoysticks alone to be sure it is a force-feedback device. ForceFeedback
// is set before the properties, so it stays 1 even if those fail.
bool SDXJoystick::CreateForceFeedback(SDXInput* input) {
  pInput = input;
  if (!input || input->LastDevice < 0) return false;
  for (int i = 0; i <= input->LastDevice; i++) {
    if ((input->Devices[i].dwDevType & 0xF) != DIDEVTYPE_JOYSTICK) continue;
    if (!CreateFromSlot(input, i, "SDXJoystick::CreateForceFeedback", 1056, 1070)) return false;
    ForceFeedback = 1;
    return SetFFProperties();
  }
  return false;
}

// The axis is named by its byte offset in the data format, so SetDataFormat must come first.
// Afterwards the axis reads from -1000 to 1000, whatever the hardware's own range.
bool SDXJoystick::SetRange(DWORD offset, const char* method, int line) {
  DIPROPRANGE range;
  range.diph.dwSize = sizeof(DIPROPRANGE);
  range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  range.diph.dwObj = offset;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.lMin = -1000;
  range.lMax = 1000;
  HRESULT hr = pDevice->SetProperty(DIPROP_RANGE, &range.diph);
  return Checked(hr, method, line);
}

bool SDXJoystick::SetProperties() {
  HRESULT hr = pDevice->SetDataFormat(&c_dfDIJoystick);
  if (!Checked(hr, "SDXJoystick::SetProperties", 1111)) return false;
  hr = pDevice->SetCooperativeLevel(pInput->Window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  if (!Checked(hr, "SDXJoystick::SetProperties", 1121)) return false;
  return SetRange(DIJOFS_X, "SDXJoystick::SetProperties", 1136) &&
         SetRange(DIJOFS_Y, "SDXJoystick::SetProperties", 1151);
}

bool SDXJoystick::SetFFProperties() {
  // DirectInput plays force-feedback effects only on a device held exclusively, hence the
  // difference from SetProperties.
  HRESULT hr = pDevice->SetCooperativeLevel(pInput->Window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (!Checked(hr, "SDXJoystick::SetFFProperties", 1173)) return false;
  hr = pDevice->SetDataFormat(&c_dfDIJoystick);
  if (!Checked(hr, "SDXJoystick::SetFFProperties", 1182)) return false;
  return SetRange(DIJOFS_X, "SDXJoystick::SetFFProperties", 1198) &&
         SetRange(DIJOFS_Y, "SDXJoystick::SetFFProperties", 1213);
}

// The centring spring is usually switched off before playing effects, as it pulls against them.
bool SDXJoystick::SetAutoCenter(bool on) {
  DIPROPDWORD prop;
  prop.diph.dwSize = sizeof(DIPROPDWORD);
  prop.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  prop.diph.dwObj = 0;
  prop.diph.dwHow = DIPH_DEVICE;
  prop.dwData = on ? DIPROPAUTOCENTER_ON : DIPROPAUTOCENTER_OFF;
  HRESULT hr = pDevice ? pDevice->SetProperty(DIPROP_AUTOCENTER, &prop.diph) : DIERR_NOTINITIALIZED;
  return Checked(hr, "SDXJoystick::SetAutoCenter", 1243);
}

bool SDXJoystick::Update() {
  if (!Acquire()) return false;
  // Some joysticks refresh their data only when polled, so this precedes the read; on others Poll
  // has no effect and still succeeds.
  HRESULT hr = pDevice->Poll();
  if (!Checked(hr, "SDXJoystick::Update", 1265)) return false;
  hr = pDevice->GetDeviceState(sizeof(State), &State);
  // The device was lost between Acquire and the read. It is acquired and read once more, without a
  // second Poll.
  if (hr == DIERR_INPUTLOST) {
    hr = pDevice->Acquire();
    if (FAILED(hr)) {
      SDXInput::ReportError("SDXJoystick::Update", DIERR_INPUTLOST, 1287);
      return false;
    }
    hr = pDevice->GetDeviceState(sizeof(State), &State);
    if (!Checked(hr, "SDXJoystick::Update", 1281)) return false;
  }
  // Any other failed read goes on with the state as it was.
  for (int i = 0; i < 32; i++) Buttons[i] = (State.rgbButtons[i] & 0x80) ? 1 : 0;
  X = State.lX;
  Y = State.lY;
  return true;
}

bool SDXJoystick::Acquire() {
  HRESULT hr = pDevice ? pDevice->Acquire() : DIERR_NOTINITIALIZED;
  if (!Checked(hr, "SDXJoystick::Acquire", 1317)) return false;
  Acquired = 1;
  return true;
}

bool SDXJoystick::Unacquire() {
  HRESULT hr = pDevice ? pDevice->Unacquire() : DIERR_NOTINITIALIZED;
  if (!Checked(hr, "SDXJoystick::Unacquire", 1334)) return false;
  Acquired = 0;
  return true;
}

void SDXJoystick::Release() {
  if (pDevice) {
    Unacquire();
    pDevice->Release();
  }
  pDevice = nullptr;
}

// ---- SDXEffect ----

SDXEffect::SDXEffect() : pJoystick(nullptr), pEffect(nullptr), Type(GUID_CustomForce) {
  // Everything starts at zero, even the dwSize of Effect, so a Setup method must run before
  // CreateEffect.
  memset(&Periodic, 0, sizeof(Periodic));
  memset(&Envelope, 0, sizeof(Envelope));
  memset(&Effect, 0, sizeof(Effect));
  ConstantForce.lMagnitude = 0;
  Axes[0] = Axes[1] = 0;
  Directions[0] = Directions[1] = 0;
}

// The effect interface stays with the device; it goes when the device goes.
SDXEffect::~SDXEffect() {}

// Effect points into this object's own Axes and Directions, so the object must stay in place while
// Effect is in use; that is also why it cannot be copied. Axes are given as offsets, matching the
// joystick's data format. With polar coordinates Directions[0] is the angle in hundredths of a
// degree and Directions[1] stays 0.
void SDXEffect::SetupCommon() {
  Effect.dwSize = DIEFFECT_SIZE_DX7;
  Effect.dwFlags = DIEFF_OBJECTOFFSETS | DIEFF_POLAR;
  Effect.dwSamplePeriod = 0;
  Effect.dwGain = DI_FFNOMINALMAX;
  Effect.dwTriggerRepeatInterval = 0;
  Effect.cAxes = 2;
  Axes[0] = DIJOFS_X;
  Axes[1] = DIJOFS_Y;
  Effect.rgdwAxes = Axes;
  Effect.rglDirection = Directions;
}

// A full-strength force with no end and no trigger button, so it plays only when started
// explicitly.
void SDXEffect::SetupConstantForce() {
  Type = GUID_ConstantForce;
  SetupCommon();
  Effect.dwDuration = INFINITE;
  Effect.dwTriggerButton = DIEB_NOTRIGGER;
  Effect.lpEnvelope = nullptr;
  ConstantForce.lMagnitude = DI_FFNOMINALMAX;
  Effect.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  Effect.lpvTypeSpecificParams = &ConstantForce;
  Directions[0] = 0;
  Directions[1] = 0;
}

// A sine wave tied to the first joystick button. Over its 2 seconds it rises for 0.5, holds full
// strength for 0.5 and fades for 1. The period of 1/20 second gives 40 cycles.
void SDXEffect::SetupPeriodic() {
  Type = GUID_Sine;
  SetupCommon();
  Effect.dwDuration = 2 * DI_SECONDS;
  Effect.dwTriggerButton = DIJOFS_BUTTON0;
  Envelope.dwSize = sizeof(DIENVELOPE);
  Envelope.dwAttackLevel = 0;
  Envelope.dwAttackTime = DI_SECONDS / 2;
  Envelope.dwFadeLevel = 0;
  Envelope.dwFadeTime = DI_SECONDS;
  Effect.lpEnvelope = &Envelope;
  Periodic.dwMagnitude = DI_FFNOMINALMAX;
  Periodic.lOffset = 0;
  Periodic.dwPhase = 0;
  Periodic.dwPeriod = DI_SECONDS / 20;
  Effect.cbTypeSpecificParams = sizeof(DIPERIODIC);
  Effect.lpvTypeSpecificParams = &Periodic;
  Directions[0] = 0;
  Directions[1] = 0;
}

// Leaves ConstantForce.lMagnitude alone: it is 0 after construction, or full if SetupConstantForce
// ran earlier. The caller must set the strength wanted before CreateEffect.
void SDXEffect::SetupTimedPush() {
  Type = GUID_ConstantForce;
  SetupCommon();
  Effect.dwDuration = DI_SECONDS / 2;
  Effect.dwTriggerButton = DIEB_NOTRIGGER;
  Envelope.dwSize = sizeof(DIENVELOPE);
  Envelope.dwAttackLevel = 0;
  Envelope.dwAttackTime = DI_SECONDS / 2;
  Envelope.dwFadeLevel = 0;
  Envelope.dwFadeTime = DI_SECONDS;
  Effect.lpEnvelope = &Envelope;
  Effect.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  Effect.lpvTypeSpecificParams = &ConstantForce;
  // 18000 in DirectInput's units, the opposite direction to the 0 used by the other two effects.
  Directions[0] = 180 * DI_DEGREES;
  Directions[1] = 0;
}

// Needs a created joystick and a Setup call beforehand. The effect is built but not started.
bool SDXEffect::CreateEffect(SDXJoystick* joystick) {
  pJoystick = joystick;
  HRESULT hr = joystick && joystick->pDevice
                   ? joystick->pDevice->CreateEffect(Type, &Effect, &pEffect, nullptr)
                   : DIERR_NOTINITIALIZED;
  if (FAILED(hr)) {
    pEffect = nullptr;
    SDXInput::ReportError("SDXEffect::CreateEffect", hr, 1493);
    return false;
  }
  return true;
}

// Edits to Effect or the structures it points to reach the device only through this call. The
// flags name the parts to send, for example DIEP_TYPESPECIFICPARAMS after changing
// ConstantForce.lMagnitude.
bool SDXEffect::SetParameters(DWORD flags) {
  HRESULT hr = pEffect ? pEffect->SetParameters(&Effect, flags) : DIERR_NOTINITIALIZED;
  return Checked(hr, "SDXEffect::SetParameters", 1508);
}
