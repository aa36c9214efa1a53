// DirectInput 7 over SDL2. The keyboard state is built from SDL key events (one table from
// scancodes to DirectInput codes), the mouse from motion, wheel and button events, joysticks
// from SDL's joystick API, and force feedback from SDL_Haptic where a joystick has it.
#include "platform/dinput/dinput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <vector>

#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinputff.h"
#include "platform/dinput/testinput.h"
#include "platform/win32/sdlevents.h"

namespace {

// Only Data1 varies, so two results are equal exactly when their ids are. Being constexpr, it
// gives the constants below their values before any constructor of a static object runs. The
// values are this layer's own and match only identifiers taken from here.
constexpr GUID MakeGuid(uint32_t id) {
  return GUID{id, 0x5156, 0x4449, {0x80, 0x51, 0x56, 0x44, 0x49, 0x00, 0x00, 0x07}};
}

// The instance identity of an SDL joystick: the common form with the instance id in Data1.
constexpr uint16_t kJoystickTag = 0x4A53;
// The tag in Data2 keeps joysticks apart from the fixed identifiers: the stick with instance id 1
// would otherwise have the same GUID as GUID_SysKeyboard, which is MakeGuid(1).
GUID JoystickInstanceGuid(SDL_JoystickID id) {
  GUID g = MakeGuid((uint32_t)id);
  g.Data2 = kJoystickTag;
  return g;
}
// Rebuilds the GUID that the id in Data1 would have and compares all of it, so a GUID of another
// form is refused. The id is written only on success, and nothing is said about whether the stick
// is still plugged in.
bool IsJoystickInstanceGuid(const GUID& g, SDL_JoystickID* id) {
  GUID probe = JoystickInstanceGuid((SDL_JoystickID)g.Data1);
  if (!(probe == g)) return false;
  *id = (SDL_JoystickID)g.Data1;
  return true;
}

}  // namespace

const GUID GUID_SysKeyboard = MakeGuid(0x0001);
const GUID GUID_SysMouse = MakeGuid(0x0002);
const GUID GUID_Joystick = MakeGuid(0x0003);
const GUID IID_IDirectInputA = MakeGuid(0x0101);
const GUID IID_IDirectInput2A = MakeGuid(0x0102);
const GUID IID_IDirectInput7A = MakeGuid(0x0107);
const GUID IID_IDirectInputDeviceA = MakeGuid(0x0201);
const GUID IID_IDirectInputDevice2A = MakeGuid(0x0202);
const GUID IID_IDirectInputDevice7A = MakeGuid(0x0207);
const GUID IID_IDirectInputEffect = MakeGuid(0x0301);
const GUID GUID_ConstantForce = MakeGuid(0x0401);
const GUID GUID_RampForce = MakeGuid(0x0402);
const GUID GUID_Square = MakeGuid(0x0403);
const GUID GUID_Sine = MakeGuid(0x0404);
const GUID GUID_Triangle = MakeGuid(0x0405);
const GUID GUID_CustomForce = MakeGuid(0x0406);
const GUID DIPROP_BUFFERSIZE = MakeGuid(0x0501);
const GUID DIPROP_AXISMODE = MakeGuid(0x0502);
const GUID DIPROP_RANGE = MakeGuid(0x0504);
const GUID DIPROP_DEADZONE = MakeGuid(0x0505);
const GUID DIPROP_SATURATION = MakeGuid(0x0506);
const GUID DIPROP_AUTOCENTER = MakeGuid(0x0509);

// The standard formats are identified by address; their size is the size of the state.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 2, 256, 0,
                                     nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 2,
                                  sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 1,
                                     sizeof(DIJOYSTATE), 0, nullptr};

// ---- Win32 events ----

namespace {
// A bare flag behind the Win32 handle, which is simply the address of this object. No thread waits
// on it; manualReset matters when TestInput_TakeEvent reads the flag.
struct Win32Event {
  bool manualReset;
  bool signalled;
};
// Never destroyed: devices owned by static objects may go after it at exit.
std::set<Win32Event*>& Events() {
  static auto* events = new std::set<Win32Event*>;
  return *events;
}
// Looks the address up in the set without following it, so a null handle or one that was not made
// by CreateEventA gives nullptr.
Win32Event* FindEvent(HANDLE h) {
  auto it = Events().find(static_cast<Win32Event*>(h));
  return it == Events().end() ? nullptr : *it;
}
}  // namespace

// The security attributes and the name are ignored: two calls with the same name give two separate
// events.
HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR) {
  Win32Event* e = new Win32Event{manualReset != 0, initialState != 0};
  Events().insert(e);
  return e;
}

// The flag does not count: setting an event twice before it is taken is the same as setting it
// once.
BOOL SetEvent(HANDLE event) {
  Win32Event* e = FindEvent(event);
  if (!e) return FALSE;
  e->signalled = true;
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  Win32Event* e = FindEvent(event);
  if (!e) return FALSE;
  e->signalled = false;
  return TRUE;
}

// Test access: whether an event is set (an auto-reset event is cleared by the query, as a
// wait would clear it).
bool TestInput_TakeEvent(HANDLE event) {
  Win32Event* e = FindEvent(event);
  if (!e || !e->signalled) return false;
  if (!e->manualReset) e->signalled = false;
  return true;
}

// ---- The layer's shared state ----

namespace {

class Device;

// State that belongs to the input hardware and not to one Device. Keys and buttons are tracked
// here even while no device is acquired, so a device acquired with a key already down reports it
// as held. Mouse travel, in contrast, is summed in each Device.
struct Layer {
  // Indexed by DirectInput key code; 0x80 while the key is held, otherwise 0, which is the form
  // GetDeviceState copies out.
  uint8_t keys[256] = {};
  int mouseButtons = 0;  // bit n: DirectInput mouse button n held
  // Starts true so that a foreground device can be acquired before any focus event has arrived.
  bool foreground = true;
  bool listening = false;
  // One counter for the whole layer, so entries from different devices can be put in order of
  // arrival.
  DWORD sequence = 0;
  // Not owned: the Device constructor adds itself and the destructor takes itself out again.
  std::vector<Device*> devices;
};
// Never destroyed: devices owned by static objects may be released after it at exit.
Layer& L() {
  static Layer* layer = new Layer;
  return *layer;
}

void OnSDLEvent(const SDL_Event& event, void*);

enum class Kind { Keyboard, Mouse, Joystick };

constexpr int kNumAxes = 8;  // X, Y, Z, Rx, Ry, Rz and two sliders
constexpr DWORD kPovCentred = 0xFFFFFFFF;

// Hundredths of a degree clockwise from up, so right-down at 135 degrees is 13500. A centred hat,
// or a combination not listed, gives kPovCentred.
DWORD HatToPov(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
  }
}

class DirectInput;

// A keyboard, mouse or joystick behind one interface. OnSDLEvent pushes input in through Queue and
// AddMouseMotion; the program takes it out through GetDeviceState and GetDeviceData. A device is
// unacquired, acquired, or acquired but lost; in the last state it takes no more input, and the
// next read or Poll reports the loss and leaves it unacquired.
class Device final : public IDirectInputDevice7A {
 public:
  Device(DirectInput* owner, Kind kind);

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override {
    if (!object) return DIERR_INVALIDPARAM;
    *object = nullptr;
    if (riid == IID_IDirectInputDeviceA || riid == IID_IDirectInputDevice2A ||
        riid == IID_IDirectInputDevice7A) {
      AddRef();
      *object = static_cast<IDirectInputDevice7A*>(this);
      return DI_OK;
    }
    return DIERR_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override;

  HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override;
  HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override {
    // A success code, so callers may unacquire without knowing the state. Queued data is left
    // where it is; it cannot be read while unacquired, and the next Acquire clears it.
    if (!mAcquired) return DI_NOEFFECT;
    mAcquired = false;
    mLost = false;
    if (mHaptic) SDL_HapticStopAll(mHaptic);
    return DI_OK;
  }
  HRESULT GetDeviceState(DWORD size, LPVOID data) override;
  HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                        DWORD flags) override;
  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
  HRESULT SetEventNotification(HANDLE event) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) override;
  HRESULT CreateEffect(REFGUID type, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT* out,
                       LPUNKNOWN outer) override;
  HRESULT Poll() override;

  // Opens the SDL joystick (and its haptic device) with this instance id.
  HRESULT OpenJoystick(SDL_JoystickID id);

  // Called by the event listener.
  void OnFocusLost() {
    // Only marks the loss; the program learns of it from its next read. Devices set to background
    // access keep going.
    if (mAcquired && (mCoop & DISCL_FOREGROUND)) mLost = true;
  }
  void OnRemoved(SDL_JoystickID id) {
    if (mKind == Kind::Joystick && mJoystickId == id) {
      // Stays set for the life of the object, so Acquire keeps failing. SDL gives a stick that is
      // plugged in again a new instance id, and that needs a new Device. Removal counts as a loss
      // in background mode too.
      mRemoved = true;
      if (mAcquired) mLost = true;
    }
  }
  void Queue(DWORD offset, DWORD data, DWORD time);
  bool Reads() const { return mAcquired && !mLost; }
  Kind kind() const { return mKind; }
  SDL_JoystickID joystickId() const { return mJoystickId; }
  // Sums the travel until GetDeviceState takes it. This is separate from the buffered events, so
  // reading one does not use up the other.
  void AddMouseMotion(LONG dx, LONG dy, LONG dz) {
    mMouseDX += dx;
    mMouseDY += dy;
    mMouseDZ += dz;
  }
  // Both the condition for downloading force-feedback effects and the test by which Acquire turns
  // a second exclusive user away. A lost device no longer counts.
  bool ExclusivelyAcquired() const { return Reads() && (mCoop & DISCL_EXCLUSIVE); }
  SDL_Haptic* haptic() const { return mHaptic; }
  // Maps SDL's -32768..32767 linearly onto the range set for the axis, rounding to the nearest
  // step. With -1000..1000, raw 0 gives (32768 * 2000 + 32767) / 65535 = 1000, hence the value 0;
  // the two raw extremes land on -1000 and 1000. The product needs 64 bits, since a wide range
  // would overflow 32.
  LONG MapAxis(int axis, Sint16 raw) const {
    int64_t span = (int64_t)mRangeMax[axis] - mRangeMin[axis];
    return (LONG)(mRangeMin[axis] + ((int64_t)(raw + 32768) * span + 32767) / 65535);
  }

 private:
  ~Device() override;
  // Handles waiting events first, so a focus loss or removal that has just happened is noticed in
  // this call. The loss is reported once as DIERR_INPUTLOST; after that the answer is
  // DIERR_NOTACQUIRED until Acquire succeeds.
  HRESULT CheckReadable() {
    Win32_PumpSDLEvents();
    if (mLost) {
      mLost = false;
      mAcquired = false;
      return DIERR_INPUTLOST;
    }
    if (!mAcquired) return DIERR_NOTACQUIRED;
    return DI_OK;
  }
  void FillJoystickState(DIJOYSTATE* s) const;
  // Inverse of the axis * 4 used when events are queued: offset 12 is axis 3, and 24 and 28 are
  // the two sliders. Offsets from 32 on are hats and buttons. The answer is -1 for those, for an
  // offset inside a value and for an axis the stick does not have.
  int AxisOfOffset(DWORD offset) const {
    if (offset % 4 != 0 || offset >= 32) return -1;
    int axis = (int)(offset / 4);
    return axis < std::min(kNumAxes, mNumAxes) ? axis : -1;
  }

  // The creator's reference; CreateDevice hands it on to the program.
  ULONG mRefs = 1;
  DirectInput* mOwner;
  Kind mKind;
  LPCDIDATAFORMAT mFormat = nullptr;
  // What holds when the program does not call SetCooperativeLevel: shared access that survives a
  // loss of focus.
  DWORD mCoop = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool mAcquired = false;
  bool mLost = false;
  bool mRemoved = false;
  // Capacity in events, not bytes. At 0 the device is unbuffered: GetDeviceData refuses, while
  // GetDeviceState works as usual.
  DWORD mBufferSize = 0;
  std::deque<DIDEVICEOBJECTDATA> mBuffer;
  bool mOverflow = false;
  HANDLE mEvent = nullptr;
  LONG mMouseDX = 0, mMouseDY = 0, mMouseDZ = 0;
  SDL_Joystick* mJoystick = nullptr;
  // Stays -1 for keyboards and mice, so two devices of such a kind compare as the same hardware in
  // Acquire.
  SDL_JoystickID mJoystickId = -1;
  SDL_Haptic* mHaptic = nullptr;
  int mNumAxes = 0;
  LONG mRangeMin[kNumAxes];
  LONG mRangeMax[kNumAxes];
  DWORD mAutoCenter = DIPROPAUTOCENTER_ON;
  DIDEVICEINSTANCEA mInstance{};
};

// Keeps its own copy of the parameters, which SetParameters may fill piece by piece; Download
// turns them into an SDL effect, and Start plays it. The SDL effect can be dropped and made again
// from the copy.
class Effect final : public IDirectInputEffect {
 public:
  Effect(Device* device, const GUID& type) : mDevice(device), mType(type) {
    // Holds the device, and with it the haptic handle, for as long as the effect exists.
    mDevice->AddRef();
    mDesc.dwSize = DIEFFECT_SIZE_DX7;
    mDesc.dwTriggerButton = DIEB_NOTRIGGER;
    mDesc.dwGain = DI_FFNOMINALMAX;
  }

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override {
    if (!object) return DIERR_INVALIDPARAM;
    *object = nullptr;
    if (riid == IID_IDirectInputEffect) {
      AddRef();
      *object = static_cast<IDirectInputEffect*>(this);
      return DI_OK;
    }
    return DIERR_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    ULONG refs = --mRefs;
    if (refs == 0) delete this;
    return refs;
  }
  HRESULT GetEffectGuid(LPGUID guid) override {
    if (!guid) return DIERR_INVALIDPARAM;
    *guid = mType;
    return DI_OK;
  }
  HRESULT GetParameters(LPDIEFFECT effect, DWORD flags) override;
  HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) override;
  HRESULT Start(DWORD iterations, DWORD flags) override {
    // Downloads on each start, so the latest parameters are the ones played, and starting fails
    // unless the device is exclusively acquired.
    HRESULT hr = Download();
    if (FAILED(hr)) return hr;
    // Comes after the download, so a Start that fails there leaves the other effects playing.
    if (flags & DIES_SOLO) SDL_HapticStopAll(mDevice->haptic());
    Uint32 n = iterations == INFINITE ? SDL_HAPTIC_INFINITY : iterations;
    return SDL_HapticRunEffect(mDevice->haptic(), mSdlId, n) == 0 ? DI_OK : DIERR_GENERIC;
  }
  HRESULT Stop() override {
    if (mSdlId < 0) return DIERR_NOTDOWNLOADED;
    return SDL_HapticStopEffect(mDevice->haptic(), mSdlId) == 0 ? DI_OK : DIERR_GENERIC;
  }
  HRESULT GetEffectStatus(LPDWORD flags) override {
    if (!flags) return DIERR_INVALIDPARAM;
    *flags = 0;
    // Not every haptic device can report its status; for one that cannot, the flags stay 0 even
    // while the effect plays.
    if (mSdlId >= 0 && (SDL_HapticQuery(mDevice->haptic()) & SDL_HAPTIC_STATUS) &&
        SDL_HapticGetEffectStatus(mDevice->haptic(), mSdlId) == 1)
      *flags = DIEGES_PLAYING;
    return DI_OK;
  }
  HRESULT Download() override;
  HRESULT Unload() override {
    // Frees the slot on the device but keeps the parameters. Resetting the id afterwards makes a
    // second Unload do nothing and lets Download create the effect anew.
    if (mSdlId >= 0) SDL_HapticDestroyEffect(mDevice->haptic(), mSdlId);
    mSdlId = -1;
    return DI_OK;
  }

 private:
  ~Effect() override {
    // Has to come before the device is released: Unload uses its haptic handle, and the Release
    // may delete the device.
    Unload();
    mDevice->Release();
  }

  ULONG mRefs = 1;
  Device* mDevice;
  GUID mType;
  DIEFFECT mDesc{};
  DWORD mSet = 0;  // which parameters have been given (DIEP_ flags)
  DWORD mAxes[2] = {};
  LONG mDirections[2] = {};
  DIENVELOPE mEnvelope{};
  bool mHasEnvelope = false;
  std::vector<uint8_t> mTypeParams;
  int mSdlId = -1;
};

class DirectInput final : public IDirectInput7A {
 public:
  // The mask names only the subsystems that were really started, because the destructor shuts down
  // exactly these.
  explicit DirectInput(Uint32 subsystems) : mSubsystems(subsystems) {}

  HRESULT QueryInterface(REFIID riid, LPVOID* object) override {
    if (!object) return DIERR_INVALIDPARAM;
    *object = nullptr;
    if (riid == IID_IDirectInputA || riid == IID_IDirectInput2A || riid == IID_IDirectInput7A) {
      AddRef();
      *object = static_cast<IDirectInput7A*>(this);
      return DI_OK;
    }
    return DIERR_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    ULONG refs = --mRefs;
    if (refs == 0) delete this;
    return refs;
  }
  HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICEA* out, LPUNKNOWN outer) override;
  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                      DWORD flags) override;
  HRESULT GetDeviceStatus(REFGUID instance) override {
    if (instance == GUID_SysKeyboard || instance == GUID_SysMouse) return DI_OK;
    SDL_JoystickID id;
    // A GUID that does not have the joystick form is an error. One that has it but belongs to no
    // connected stick gives DI_NOTATTACHED, which is a success code, so testing with FAILED does
    // not reveal an absent stick.
    if (!IsJoystickInstanceGuid(instance, &id)) return DIERR_DEVICENOTREG;
    for (int i = 0; i < SDL_NumJoysticks(); i++)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return DI_OK;
    return DI_NOTATTACHED;
  }

 private:
  // SDL counts the starts of each subsystem, so this undoes one start and leaves other users of
  // the subsystem running.
  ~DirectInput() override { SDL_QuitSubSystem(mSubsystems); }
  ULONG mRefs = 1;
  Uint32 mSubsystems;
};

// ---- Device ----

Device::Device(DirectInput* owner, Kind kind) : mOwner(owner), mKind(kind) {
  // Keeps the DirectInput object, and so the SDL subsystems it started, alive until the last
  // device is gone, even when the program releases DirectInput first.
  mOwner->AddRef();
  for (int i = 0; i < kNumAxes; i++) {
    // With the default range of 0 to 65535 MapAxis only shifts the raw value: a centred axis, raw
    // 0, reads 32768.
    mRangeMin[i] = 0;
    mRangeMax[i] = 65535;
  }
  mInstance.dwSize = sizeof(DIDEVICEINSTANCEA);
  if (kind == Kind::Keyboard) {
    mInstance.guidInstance = mInstance.guidProduct = GUID_SysKeyboard;
    mInstance.dwDevType = DIDEVTYPE_KEYBOARD | (4 << 8);
    strcpy(mInstance.tszInstanceName, "Keyboard");
    strcpy(mInstance.tszProductName, "Keyboard");
  } else if (kind == Kind::Mouse) {
    mInstance.guidInstance = mInstance.guidProduct = GUID_SysMouse;
    mInstance.dwDevType = DIDEVTYPE_MOUSE | (1 << 8);
    strcpy(mInstance.tszInstanceName, "Mouse");
    strcpy(mInstance.tszProductName, "Mouse");
  }
  L().devices.push_back(this);
}

Device::~Device() {
  auto& d = L().devices;
  // Leaves the list first, since the event listener would otherwise call into a deleted device.
  // The owner is released at the very end because that may shut down the SDL subsystems still
  // needed to close the stick.
  d.erase(std::remove(d.begin(), d.end(), this), d.end());
  // After SDL has shut down, its joysticks are gone already.
  if (mHaptic && SDL_WasInit(SDL_INIT_HAPTIC)) SDL_HapticClose(mHaptic);
  if (mJoystick && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickClose(mJoystick);
  mOwner->Release();
}

ULONG Device::Release() {
  ULONG refs = --mRefs;
  if (refs == 0) delete this;
  return refs;
}

void FillInstance(int index, DIDEVICEINSTANCEA* inst, bool* ff) {
  memset(inst, 0, sizeof(*inst));
  inst->dwSize = sizeof(DIDEVICEINSTANCEA);
  inst->guidInstance = JoystickInstanceGuid(SDL_JoystickGetDeviceInstanceID(index));
  SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(index);
  // The 16 bytes of SDL's GUID are copied unchanged, so the product GUID is shared by sticks of
  // the same model, while the instance GUID tells two of them apart.
  static_assert(sizeof(product.data) == sizeof(GUID));
  memcpy(&inst->guidProduct, product.data, sizeof(GUID));
  int subtype = SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_GAMECONTROLLER
                    ? DIDEVTYPEJOYSTICK_GAMEPAD
                    : DIDEVTYPEJOYSTICK_TRADITIONAL;
  inst->dwDevType = DIDEVTYPE_JOYSTICK | (subtype << 8) | DIDEVTYPE_HID;
  const char* name = SDL_JoystickNameForIndex(index);
  if (!name) name = "Joystick";
  snprintf(inst->tszInstanceName, sizeof(inst->tszInstanceName), "%s", name);
  snprintf(inst->tszProductName, sizeof(inst->tszProductName), "%s", name);
  *ff = false;
  if (SDL_WasInit(SDL_INIT_HAPTIC)) {
    // SDL can answer the haptic question only for an open joystick. Opens are counted, so the
    // close below does not disturb a Device that has the same stick open.
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (j) {
      *ff = SDL_JoystickIsHaptic(j) == 1;
      SDL_JoystickClose(j);
    }
  }
  if (*ff) inst->guidFFDriver = MakeGuid(0x0600);
  inst->wUsagePage = 1;
  inst->wUsage = subtype == DIDEVTYPEJOYSTICK_GAMEPAD ? 5 : 4;
}

HRESULT Device::OpenJoystick(SDL_JoystickID id) {
  // SDL opens joysticks by index, and indices shift as sticks come and go, so the index is looked
  // up afresh from the lasting instance id. If the haptic part cannot be opened, the stick still
  // works and mHaptic stays null.
  for (int i = 0; i < SDL_NumJoysticks(); i++) {
    if (SDL_JoystickGetDeviceInstanceID(i) != id) continue;
    bool ff;
    FillInstance(i, &mInstance, &ff);
    mJoystick = SDL_JoystickOpen(i);
    if (!mJoystick) return DIERR_DEVICENOTREG;
    mJoystickId = id;
    mNumAxes = SDL_JoystickNumAxes(mJoystick);
    if (ff) mHaptic = SDL_HapticOpenFromJoystick(mJoystick);
    return DI_OK;
  }
  return DIERR_DEVICENOTREG;
}

HRESULT Device::SetDataFormat(LPCDIDATAFORMAT format) {
  if (!format) return DIERR_INVALIDPARAM;
  if (mAcquired) return DIERR_ACQUIRED;
  // Each kind accepts just its own standard format, compared by address; a copy with equal
  // contents is refused. GetDeviceState relies on this when it fills a fixed structure.
  LPCDIDATAFORMAT expected = mKind == Kind::Keyboard ? &c_dfDIKeyboard
                             : mKind == Kind::Mouse  ? &c_dfDIMouse
                                                     : &c_dfDIJoystick;
  if (format != expected) return DIERR_INVALIDPARAM;
  mFormat = format;
  return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags) {
  bool exclusive = flags & DISCL_EXCLUSIVE, nonexclusive = flags & DISCL_NONEXCLUSIVE;
  bool fg = flags & DISCL_FOREGROUND, bg = flags & DISCL_BACKGROUND;
  // Exactly one flag of each pair is required: the comparison catches both given as well as
  // neither given.
  if (exclusive == nonexclusive || fg == bg || (flags & ~0xFu)) return DIERR_INVALIDPARAM;
  if (fg && !window) return DIERR_INVALIDPARAM;
  if (mKind == Kind::Keyboard && exclusive && bg) return DIERR_UNSUPPORTED;
  // Access cannot change while acquired, so the checks that Acquire made stay true until the
  // device is let go.
  if (mAcquired) return DIERR_ACQUIRED;
  mCoop = flags;
  return DI_OK;
}

HRESULT Device::SetProperty(REFGUID property, LPCDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (header->dwHow == DIPH_DEVICE && header->dwObj != 0) return DIERR_INVALIDPARAM;
  if (header->dwHow > DIPH_BYID) return DIERR_INVALIDPARAM;
  if (property == DIPROP_BUFFERSIZE) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
      return DIERR_INVALIDPARAM;
    if (mAcquired) return DIERR_ACQUIRED;
    mBufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    // Setting the size, even to the same value, throws away what was queued.
    mBuffer.clear();
    return DI_OK;
  }
  if (property == DIPROP_RANGE) {
    if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
    if (mKind != Kind::Joystick) return DIERR_UNSUPPORTED;
    auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
    // Rules out an empty or reversed range, so the span in MapAxis is always positive.
    if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
    if (header->dwHow == DIPH_DEVICE) {
      // Sets the range of axes the stick lacks too, which does no more than store it. A new range
      // affects later readings; events already queued keep the values they were mapped to.
      for (int i = 0; i < kNumAxes; i++) {
        mRangeMin[i] = r->lMin;
        mRangeMax[i] = r->lMax;
      }
      return DI_OK;
    }
    if (header->dwHow != DIPH_BYOFFSET) return DIERR_UNSUPPORTED;
    int axis = AxisOfOffset(header->dwObj);
    if (axis < 0) return DIERR_NOTFOUND;
    mRangeMin[axis] = r->lMin;
    mRangeMax[axis] = r->lMax;
    return DI_OK;
  }
  if (property == DIPROP_AUTOCENTER) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
      return DIERR_INVALIDPARAM;
    if (!mHaptic) return DIERR_UNSUPPORTED;
    DWORD on = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (on > 1) return DIERR_INVALIDPARAM;
    // Remembered before the hardware is asked, so GetProperty returns the requested setting even
    // when the device cannot switch its centring and the answer is DI_PROPNOEFFECT.
    mAutoCenter = on;
    if (SDL_HapticQuery(mHaptic) & SDL_HAPTIC_AUTOCENTER) {
      SDL_HapticSetAutocenter(mHaptic, on ? 100 : 0);
      return DI_OK;
    }
    return DI_PROPNOEFFECT;
  }
  return DIERR_UNSUPPORTED;
}

HRESULT Device::GetProperty(REFGUID property, LPDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  if (property == DIPROP_BUFFERSIZE || property == DIPROP_AUTOCENTER) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
      return DIERR_INVALIDPARAM;
    if (property == DIPROP_AUTOCENTER && !mHaptic) return DIERR_UNSUPPORTED;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData =
        property == DIPROP_BUFFERSIZE ? mBufferSize : mAutoCenter;
    return DI_OK;
  }
  if (property == DIPROP_RANGE) {
    // The axes may have different ranges, so the range is read for one axis at a time; asking for
    // the whole device is refused.
    if (header->dwSize != sizeof(DIPROPRANGE) || header->dwHow != DIPH_BYOFFSET)
      return DIERR_INVALIDPARAM;
    int axis = mKind == Kind::Joystick ? AxisOfOffset(header->dwObj) : -1;
    if (axis < 0) return DIERR_NOTFOUND;
    auto* r = reinterpret_cast<DIPROPRANGE*>(header);
    r->lMin = mRangeMin[axis];
    r->lMax = mRangeMax[axis];
    return DI_OK;
  }
  return DIERR_UNSUPPORTED;
}

HRESULT Device::Acquire() {
  // A format is a precondition of acquiring, which is why the reading methods can use mFormat
  // without a test once CheckReadable has passed.
  if (!mFormat) return DIERR_INVALIDPARAM;
  Win32_PumpSDLEvents();  // focus and unplugging are current
  // A device that is lost but has not reported it yet passes this line and is acquired again, so
  // the program need not read first to clear the loss.
  if (mAcquired && !mLost) return DI_NOEFFECT;
  if (mRemoved) return DIERR_INPUTLOST;
  if ((mCoop & DISCL_FOREGROUND) && !L().foreground) return DIERR_OTHERAPPHASPRIO;
  if (mCoop & DISCL_EXCLUSIVE) {
    // Only an exclusive request is tested against others, and only against devices of the same
    // kind and the same stick that hold exclusive access now. A shared device may be acquired
    // beside an exclusive one.
    for (Device* d : L().devices)
      if (d != this && d->mKind == mKind && d->joystickId() == mJoystickId &&
          d->ExclusivelyAcquired())
        return DIERR_OTHERAPPHASPRIO;
  }
  mAcquired = true;
  mLost = false;
  // Reading starts from this moment: events and mouse travel left over from an earlier acquisition
  // are dropped.
  mBuffer.clear();
  mOverflow = false;
  mMouseDX = mMouseDY = mMouseDZ = 0;
  return DI_OK;
}

void Device::FillJoystickState(DIJOYSTATE* s) const {
  memset(s, 0, sizeof(*s));
  for (int axis = 0; axis < std::min(kNumAxes, mNumAxes); axis++) {
    LONG v = MapAxis(axis, SDL_JoystickGetAxis(mJoystick, axis));
    // Axes 0 to 5 fill the six values from lX on, and axes 6 and 7 the sliders, the same order
    // that AxisOfOffset uses.
    if (axis < 6)
      (&s->lX)[axis] = v;
    else
      s->rglSlider[axis - 6] = v;
  }
  int hats = SDL_JoystickNumHats(mJoystick);
  // A hat the stick does not have reads as centred; leaving the 0 from the memset would mean that
  // it is pushed up.
  for (int i = 0; i < 4; i++) s->rgdwPOV[i] = i < hats ? HatToPov(SDL_JoystickGetHat(mJoystick, i)) : kPovCentred;
  // The state has room for 32 buttons; further ones are left out, as they are in the event path.
  int buttons = std::min(32, SDL_JoystickNumButtons(mJoystick));
  for (int i = 0; i < buttons; i++) s->rgbButtons[i] = SDL_JoystickGetButton(mJoystick, i) ? 0x80 : 0;
}

HRESULT Device::GetDeviceState(DWORD size, LPVOID data) {
  if (!data) return DIERR_INVALIDPARAM;
  // The system keyboard is read once a frame: the scripted input source steps with it.
  if (mKind == Kind::Keyboard) TestInput_ScriptFrame();
  HRESULT hr = CheckReadable();
  if (FAILED(hr)) return hr;
  // Tested after the acquisition check, so mFormat is known to be set. It also guarantees that the
  // buffer has the size that the copies below write.
  if (size != mFormat->dwDataSize) return DIERR_INVALIDPARAM;
  switch (mKind) {
    case Kind::Keyboard:
      memcpy(data, L().keys, 256);
      break;
    case Kind::Mouse: {
      DIMOUSESTATE s{};
      s.lX = mMouseDX;
      s.lY = mMouseDY;
      s.lZ = mMouseDZ;
      // Mouse axes are relative, so reading uses them up: moves of 3 and 4 give 7 on the first
      // read and 0 on the next one.
      mMouseDX = mMouseDY = mMouseDZ = 0;
      // Buttons come from the shared state and are not used up by reading.
      for (int i = 0; i < 4; i++) s.rgbButtons[i] = (L().mouseButtons >> i) & 1 ? 0x80 : 0;
      memcpy(data, &s, sizeof(s));
      break;
    }
    case Kind::Joystick:
      FillJoystickState(static_cast<DIJOYSTATE*>(data));
      break;
  }
  return DI_OK;
}

HRESULT Device::GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                              DWORD flags) {
  if (objectSize != sizeof(DIDEVICEOBJECTDATA) || !inOut || (flags & ~DIGDD_PEEK))
    return DIERR_INVALIDPARAM;
  HRESULT hr = CheckReadable();
  if (FAILED(hr)) return hr;
  if (mBufferSize == 0) return DIERR_NOTBUFFERED;
  // The count goes in as room and comes out as events delivered. With 5 waiting and room for 3,
  // three are copied and removed, *inOut becomes 3 and two remain for the next call.
  DWORD n = std::min<DWORD>(*inOut, (DWORD)mBuffer.size());
  if (data)
    for (DWORD i = 0; i < n; i++) data[i] = mBuffer[i];
  // Runs for a null data pointer too, so such a call without DIGDD_PEEK discards events and tells
  // how many. Peeking leaves the queue untouched.
  if (!(flags & DIGDD_PEEK)) mBuffer.erase(mBuffer.begin(), mBuffer.begin() + n);
  *inOut = n;
  // DI_BUFFEROVERFLOW is a success code: the events were delivered, but later ones had been
  // dropped. It is reported until a call without DIGDD_PEEK has seen it.
  if (mOverflow) {
    if (!(flags & DIGDD_PEEK)) mOverflow = false;
    return DI_BUFFEROVERFLOW;
  }
  return DI_OK;
}

HRESULT Device::SetEventNotification(HANDLE event) {
  if (mAcquired) return DIERR_ACQUIRED;
  if (event && !FindEvent(event)) return DIERR_INVALIDPARAM;
  // One event handle cannot be swapped directly for another: pass null first. Giving the same
  // handle again is accepted.
  if (event && mEvent && event != mEvent) return DIERR_HANDLEEXISTS;
  mEvent = event;
  return DI_OK;
}

HRESULT Device::GetDeviceInfo(LPDIDEVICEINSTANCEA instance) {
  if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
  *instance = mInstance;
  return DI_OK;
}

HRESULT Device::Poll() {
  HRESULT hr = CheckReadable();
  if (FAILED(hr)) return hr;
  if (mKind != Kind::Joystick) return DI_NOEFFECT;
  // The update makes SDL read the stick and place the changes in its event queue; the pump after
  // it delivers them to the listener, so buffered data is current on return.
  SDL_JoystickUpdate();
  Win32_PumpSDLEvents();
  return DI_OK;
}

void Device::Queue(DWORD offset, DWORD data, DWORD time) {
  if (!Reads()) return;
  // Signals before the buffer is looked at, so an unbuffered device notifies the program too, as
  // does one whose buffer is full.
  if (mEvent) SetEvent(mEvent);
  if (mBufferSize == 0) return;
  if (mBuffer.size() >= mBufferSize) {
    mOverflow = true;  // the newest data is lost
    return;
  }
  // Only stored events take a sequence number, so a dropped one leaves no gap; the overflow flag
  // is the sign of the loss.
  mBuffer.push_back(DIDEVICEOBJECTDATA{offset, data, time, ++L().sequence});
}

HRESULT Device::CreateEffect(REFGUID type, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT* out,
                             LPUNKNOWN outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  if (!mHaptic) return DIERR_UNSUPPORTED;
  unsigned supported = SDL_HapticQuery(mHaptic);
  // Types outside these three give 0 and are refused as not registered, the same answer as for a
  // type the hardware lacks.
  unsigned needed = type == GUID_ConstantForce ? SDL_HAPTIC_CONSTANT
                    : type == GUID_Sine        ? SDL_HAPTIC_SINE
                    : type == GUID_Triangle    ? SDL_HAPTIC_TRIANGLE
                                               : 0;
  if (!needed || !(supported & needed)) return DIERR_DEVICENOTREG;
  Effect* e = new Effect(this, type);
  if (effect) {
    // Without exclusive access this returns DI_DOWNLOADSKIPPED, a success, so effects can be
    // created before the device is acquired. With a null effect the parameters are left for a
    // later SetParameters.
    HRESULT hr = e->SetParameters(effect, DIEP_ALLPARAMS);
    if (FAILED(hr)) {
      e->Release();
      return hr;
    }
  }
  *out = e;
  return DI_OK;
}

// ---- Effect ----

HRESULT Effect::SetParameters(LPCDIEFFECT d, DWORD flags) {
  // The tests all come before the first store, so a refused call leaves the effect as it was.
  if (!d || (d->dwSize != DIEFFECT_SIZE_DX7 && d->dwSize != DIEFFECT_SIZE_DX5))
    return DIERR_INVALIDPARAM;
  // The DirectX 5 record ends before dwStartDelay, so that field must not be read from it.
  if (d->dwSize == DIEFFECT_SIZE_DX5) flags &= ~DIEP_STARTDELAY;
  DWORD params = flags & DIEP_ALLPARAMS;
  if (params & (DIEP_AXES | DIEP_DIRECTION)) {
    // Two is the size of mAxes and mDirections, which the copy loops below fill.
    if (d->cAxes == 0 || d->cAxes > 2) return DIERR_INVALIDPARAM;
    if ((params & DIEP_AXES) && !d->rgdwAxes) return DIERR_INVALIDPARAM;
    if ((params & DIEP_DIRECTION) && !d->rglDirection) return DIERR_INVALIDPARAM;
    if ((params & DIEP_DIRECTION) && !(d->dwFlags & (DIEFF_CARTESIAN | DIEFF_POLAR | DIEFF_SPHERICAL)))
      return DIERR_INVALIDPARAM;
  }
  if ((params & DIEP_TYPESPECIFICPARAMS) &&
      (!d->lpvTypeSpecificParams || d->cbTypeSpecificParams == 0 || d->cbTypeSpecificParams > 64))
    return DIERR_INVALIDPARAM;
  if ((params & DIEP_ENVELOPE) && d->lpEnvelope && d->lpEnvelope->dwSize != sizeof(DIENVELOPE))
    return DIERR_INVALIDPARAM;

  if (params & DIEP_DURATION) mDesc.dwDuration = d->dwDuration;
  if (params & DIEP_SAMPLEPERIOD) mDesc.dwSamplePeriod = d->dwSamplePeriod;
  if (params & DIEP_GAIN) mDesc.dwGain = d->dwGain;
  if (params & DIEP_TRIGGERBUTTON) mDesc.dwTriggerButton = d->dwTriggerButton;
  if (params & DIEP_TRIGGERREPEATINTERVAL) mDesc.dwTriggerRepeatInterval = d->dwTriggerRepeatInterval;
  if (params & DIEP_STARTDELAY) mDesc.dwStartDelay = d->dwStartDelay;
  if (params & (DIEP_AXES | DIEP_DIRECTION)) {
    mDesc.cAxes = d->cAxes;
    // The upper four bits hold the coordinate system and change only along with axes or direction;
    // the lower four are taken from each call. Stored 0x12 and given 0x21 become 0x21 when a
    // direction is set, but 0x11 when, say, only the gain is.
    mDesc.dwFlags = (mDesc.dwFlags & ~0xF0u) | (d->dwFlags & 0xF0u);
  }
  mDesc.dwFlags = (mDesc.dwFlags & ~0x0Fu) | (d->dwFlags & 0x0Fu);
  if (params & DIEP_AXES)
    for (DWORD i = 0; i < d->cAxes; i++) mAxes[i] = d->rgdwAxes[i];
  if (params & DIEP_DIRECTION)
    for (DWORD i = 0; i < d->cAxes; i++) mDirections[i] = d->rglDirection[i];
  if (params & DIEP_ENVELOPE) {
    // A null envelope together with DIEP_ENVELOPE removes the one stored earlier.
    mHasEnvelope = d->lpEnvelope != nullptr;
    if (mHasEnvelope) mEnvelope = *d->lpEnvelope;
  }
  if (params & DIEP_TYPESPECIFICPARAMS) {
    auto* p = static_cast<const uint8_t*>(d->lpvTypeSpecificParams);
    mTypeParams.assign(p, p + d->cbTypeSpecificParams);
  }
  // Adds up over calls, so the parameters may be given in several steps; Download checks this set
  // for completeness.
  mSet |= params;

  // The parameters are kept although nothing reached the hardware, and the result is a success
  // code. DIEP_START has no effect on this path; a later Start does the download.
  if ((flags & DIEP_NODOWNLOAD) || !mDevice->ExclusivelyAcquired()) return DI_DOWNLOADSKIPPED;
  HRESULT hr = Download();
  if (FAILED(hr)) return hr;
  if (flags & DIEP_START) return Start(1, 0);
  return DI_OK;
}

HRESULT Effect::GetParameters(LPDIEFFECT d, DWORD flags) {
  if (!d || (d->dwSize != DIEFFECT_SIZE_DX7 && d->dwSize != DIEFFECT_SIZE_DX5))
    return DIERR_INVALIDPARAM;
  if (flags & DIEP_DURATION) d->dwDuration = mDesc.dwDuration;
  if (flags & DIEP_SAMPLEPERIOD) d->dwSamplePeriod = mDesc.dwSamplePeriod;
  if (flags & DIEP_GAIN) d->dwGain = mDesc.dwGain;
  if (flags & DIEP_TRIGGERBUTTON) d->dwTriggerButton = mDesc.dwTriggerButton;
  if (flags & DIEP_TRIGGERREPEATINTERVAL) d->dwTriggerRepeatInterval = mDesc.dwTriggerRepeatInterval;
  if ((flags & DIEP_STARTDELAY) && d->dwSize == DIEFFECT_SIZE_DX7) d->dwStartDelay = mDesc.dwStartDelay;
  if (flags & (DIEP_AXES | DIEP_DIRECTION)) {
    // Too little room: the needed count is put in the record, so the caller can enlarge the arrays
    // and ask again. Simple fields requested in the same call have been written by then.
    if (d->cAxes < mDesc.cAxes) {
      d->cAxes = mDesc.cAxes;
      return DIERR_MOREDATA;
    }
    d->cAxes = mDesc.cAxes;
    for (DWORD i = 0; i < mDesc.cAxes; i++) {
      if ((flags & DIEP_AXES) && d->rgdwAxes) d->rgdwAxes[i] = mAxes[i];
      if ((flags & DIEP_DIRECTION) && d->rglDirection) d->rglDirection[i] = mDirections[i];
    }
    d->dwFlags = mDesc.dwFlags;
  }
  if ((flags & DIEP_ENVELOPE) && d->lpEnvelope) {
    if (mHasEnvelope)
      *d->lpEnvelope = mEnvelope;
    else
      d->lpEnvelope = nullptr;
  }
  if (flags & DIEP_TYPESPECIFICPARAMS) {
    // Allows the usual two calls: one with size 0 returns DIERR_MOREDATA and the size needed, the
    // second one fetches the bytes.
    if (d->cbTypeSpecificParams < mTypeParams.size() || !d->lpvTypeSpecificParams) {
      d->cbTypeSpecificParams = (DWORD)mTypeParams.size();
      return DIERR_MOREDATA;
    }
    d->cbTypeSpecificParams = (DWORD)mTypeParams.size();
    if (!mTypeParams.empty()) memcpy(d->lpvTypeSpecificParams, mTypeParams.data(), mTypeParams.size());
  }
  return DI_OK;
}

HRESULT Effect::Download() {
  if (!mDevice->ExclusivelyAcquired()) return DIERR_NOTEXCLUSIVEACQUIRED;
  const DWORD needed = DIEP_DURATION | DIEP_AXES | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS;
  // These four have no usable default and must have been set; the gain and the trigger button got
  // theirs in the constructor.
  if ((mSet & needed) != needed) return DIERR_INCOMPLETEEFFECT;
  DIEFFECT d = mDesc;
  // The pointers go into a local copy and refer to this object's own arrays, so mDesc does not
  // keep pointers to memory of the caller.
  d.rgdwAxes = mAxes;
  d.rglDirection = mDirections;
  d.lpEnvelope = mHasEnvelope ? &mEnvelope : nullptr;
  d.cbTypeSpecificParams = (DWORD)mTypeParams.size();
  d.lpvTypeSpecificParams = mTypeParams.data();
  SDL_HapticEffect e;
  HRESULT hr = DInput_BuildHapticEffect(mType, d, &e);
  if (FAILED(hr)) return hr;
  // An effect already on the device is updated in place and keeps its id. A failed creation leaves
  // the id negative, so the next Download tries to create it again.
  if (mSdlId >= 0) return SDL_HapticUpdateEffect(mDevice->haptic(), mSdlId, &e) == 0 ? DI_OK : DIERR_GENERIC;
  mSdlId = SDL_HapticNewEffect(mDevice->haptic(), &e);
  return mSdlId >= 0 ? DI_OK : DIERR_DEVICEFULL;
}

// ---- DirectInput ----

HRESULT DirectInput::CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICEA* out, LPUNKNOWN outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  if (instance == GUID_SysKeyboard) {
    *out = new Device(this, Kind::Keyboard);
    return DI_OK;
  }
  if (instance == GUID_SysMouse) {
    *out = new Device(this, Kind::Mouse);
    return DI_OK;
  }
  SDL_JoystickID id;
  if (!IsJoystickInstanceGuid(instance, &id)) return DIERR_DEVICENOTREG;
  Device* d = new Device(this, Kind::Joystick);
  HRESULT hr = d->OpenJoystick(id);
  if (FAILED(hr)) {
    // Deletes the half-made device, which also takes it off the device list and returns its
    // reference on this object.
    d->Release();
    return hr;
  }
  *out = d;
  return DI_OK;
}

HRESULT DirectInput::EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                                 DWORD flags) {
  if (!callback || devType > DIDEVTYPE_JOYSTICK ||
      (flags & ~(DWORD)(DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK)))
    return DIERR_INVALIDPARAM;
  bool wantFF = flags & DIEDFL_FORCEFEEDBACK;
  // The system keyboard and mouse come first; neither has force feedback.
  if (!wantFF) {
    for (Kind k : {Kind::Keyboard, Kind::Mouse}) {
      DWORD type = k == Kind::Keyboard ? DIDEVTYPE_KEYBOARD : DIDEVTYPE_MOUSE;
      // Type 0 asks for devices of any kind.
      if (devType != 0 && devType != type) continue;
      DIDEVICEINSTANCEA inst{};
      inst.dwSize = sizeof(inst);
      inst.guidInstance = inst.guidProduct = k == Kind::Keyboard ? GUID_SysKeyboard : GUID_SysMouse;
      inst.dwDevType = k == Kind::Keyboard ? (DIDEVTYPE_KEYBOARD | (4 << 8)) : (DIDEVTYPE_MOUSE | (1 << 8));
      strcpy(inst.tszInstanceName, k == Kind::Keyboard ? "Keyboard" : "Mouse");
      strcpy(inst.tszProductName, inst.tszInstanceName);
      if (callback(&inst, ref) == DIENUM_STOP) return DI_OK;
    }
  }
  if (devType != 0 && devType != DIDEVTYPE_JOYSTICK) return DI_OK;
  // The joystick subsystem may have failed to start; the enumeration then simply ends after the
  // keyboard and mouse.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return DI_OK;
  for (int i = 0; i < SDL_NumJoysticks(); i++) {
    DIDEVICEINSTANCEA inst;
    bool ff;
    FillInstance(i, &inst, &ff);
    if (wantFF && !ff) continue;
    if (callback(&inst, ref) == DIENUM_STOP) break;
  }
  return DI_OK;
}

// ---- Events ----

void OnSDLEvent(const SDL_Event& event, void*) {
  // The one entry for input: it brings the shared state up to date and passes the event to the
  // devices it concerns. Keys and buttons are recorded whoever listens; Queue drops the event for
  // a device that is not reading.
  Layer& l = L();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL repeats a held key, while DirectInput data has just the press and the release.
      if (event.key.repeat) return;
      uint8_t dik = DInput_ScancodeToDIK(event.key.keysym.scancode);
      if (!dik) return;
      BYTE value = event.type == SDL_KEYDOWN ? 0x80 : 0;
      // Skips events that change nothing, such as the release of a key that the focus loss has
      // already cleared, so no release without a press is queued.
      if (l.keys[dik] == value) return;
      l.keys[dik] = value;
      for (Device* d : l.devices)
        if (d->kind() == Kind::Keyboard) d->Queue(dik, value, event.key.timestamp);
      return;
    }
    case SDL_MOUSEMOTION:
      for (Device* d : l.devices)
        if (d->kind() == Kind::Mouse && d->Reads()) {
          d->AddMouseMotion(event.motion.xrel, event.motion.yrel, 0);
          // A component of 0 is not queued: a move of (5, 0) gives one entry, for X. Negative
          // travel is stored as its two's complement, -3 as 0xFFFFFFFD, and is read back as a
          // signed value.
          if (event.motion.xrel) d->Queue(DIMOFS_X, (DWORD)event.motion.xrel, event.motion.timestamp);
          if (event.motion.yrel) d->Queue(DIMOFS_Y, (DWORD)event.motion.yrel, event.motion.timestamp);
        }
      return;
    case SDL_MOUSEWHEEL:
      for (Device* d : l.devices)
        if (d->kind() == Kind::Mouse && d->Reads()) {
          // One wheel notch is 120 units in Windows terms, so two notches up give 240.
          LONG dz = event.wheel.y * 120;
          d->AddMouseMotion(0, 0, dz);
          d->Queue(DIMOFS_Z, (DWORD)dz, event.wheel.timestamp);
        }
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: button = 0; break;
        case SDL_BUTTON_RIGHT: button = 1; break;
        case SDL_BUTTON_MIDDLE: button = 2; break;
        // The mouse state has four buttons, so this is the last one; others are ignored.
        case SDL_BUTTON_X1: button = 3; break;
        default: return;
      }
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (down)
        l.mouseButtons |= 1 << button;
      else
        l.mouseButtons &= ~(1 << button);
      for (Device* d : l.devices)
        if (d->kind() == Kind::Mouse)
          d->Queue(DIMOFS_BUTTON0 + button, down ? 0x80 : 0, event.button.timestamp);
      return;
    }
    case SDL_JOYAXISMOTION:
      // SDL names the stick by instance id here, the same id that OpenJoystick stored. The offset
      // is four bytes per axis, and the value is mapped with the range in force now.
      for (Device* d : l.devices)
        if (d->kind() == Kind::Joystick && d->joystickId() == event.jaxis.which &&
            event.jaxis.axis < kNumAxes)
          d->Queue(event.jaxis.axis * 4, (DWORD)d->MapAxis(event.jaxis.axis, event.jaxis.value),
                   event.jaxis.timestamp);
      return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      for (Device* d : l.devices)
        if (d->kind() == Kind::Joystick && d->joystickId() == event.jbutton.which &&
            event.jbutton.button < 32)
          d->Queue(DIJOFS_BUTTON(event.jbutton.button), event.jbutton.state ? 0x80 : 0,
                   event.jbutton.timestamp);
      return;
    case SDL_JOYHATMOTION:
      for (Device* d : l.devices)
        if (d->kind() == Kind::Joystick && d->joystickId() == event.jhat.which && event.jhat.hat < 4)
          d->Queue(DIJOFS_POV(event.jhat.hat), HatToPov(event.jhat.value), event.jhat.timestamp);
      return;
    case SDL_JOYDEVICEREMOVED:
      for (Device* d : l.devices) d->OnRemoved(event.jdevice.which);
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        l.foreground = false;
        // Keys and buttons held when the focus goes will not be seen released.
        memset(l.keys, 0, sizeof(l.keys));
        l.mouseButtons = 0;
        for (Device* d : l.devices) d->OnFocusLost();
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // Regaining the focus does not bring lost devices back; the program has to call Acquire
        // again, which now passes the foreground test.
        l.foreground = true;
      }
      return;
    default:
      return;
  }
}

}  // namespace

HRESULT WINAPI DirectInputCreateA(HINSTANCE, DWORD version, LPDIRECTINPUTA* out, LPUNKNOWN outer) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  // Accepts versions from 0x0300 up to the one this layer is written for; a newer request and an
  // older one get different errors.
  if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version < 0x0300) return DIERR_BETADIRECTINPUTVERSION;
  Uint32 subsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return DIERR_GENERIC;
  // Sticks are optional: when this fails, its bit is taken out of the mask so that it is not shut
  // down later, and keyboard and mouse still work.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) subsystems &= ~SDL_INIT_JOYSTICK;
  // Force feedback is optional: without a haptic subsystem no joystick reports it.
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) subsystems |= SDL_INIT_HAPTIC;
  // The listener serves the whole process and is added once; a second registration would queue
  // each event twice. The input script is likewise loaded only for the first DirectInput object.
  if (!L().listening) {
    Win32_AddEventListener(OnSDLEvent, nullptr);
    L().listening = true;
    if (const char* script = getenv("QUARVEL_INPUT")) TestInput_LoadScript(script);
  }
  *out = new DirectInput(subsystems);
  return DI_OK;
}
