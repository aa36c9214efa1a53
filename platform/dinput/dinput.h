// DirectInput 7: the input object, keyboard, mouse and joystick devices and force-feedback
// effects, as the PC input layer uses them. Backed by SDL2 in dinput.cpp; nothing here
// exposes SDL.
#pragma once
#include "platform/win32/win32.h"

// Interface version number as a hex word, 0x0700 for version 7. DirectInputCreateA takes a version
// argument of this kind.
#define DIRECTINPUT_VERSION 0x0700

// Result codes (documented values).
#define DI_OK S_OK
// Four names share S_FALSE, so the value alone does not say which is meant: it has to be read by
// the call that returned it. SUCCEEDED() is true for it, so a caller that cares must compare
// explicitly.
#define DI_NOTATTACHED S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DI_NOEFFECT S_FALSE
#define DI_POLLEDDEVICE ((HRESULT)0x00000002)
#define DI_DOWNLOADSKIPPED ((HRESULT)0x00000003)
#define DI_EFFECTRESTARTED ((HRESULT)0x00000004)
#define DI_TRUNCATED ((HRESULT)0x00000008)
// The bits of DI_TRUNCATED and DI_EFFECTRESTARTED together: 0x08 | 0x04 = 0x0C.
#define DI_TRUNCATEDANDRESTARTED ((HRESULT)0x0000000C)

#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047E)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481)
#define DIERR_BADDRIVERVER ((HRESULT)0x80070077)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154)
#define DIERR_NOTFOUND ((HRESULT)0x80070002)
// Same value as DIERR_NOTFOUND, so a switch cannot have a case for both.
#define DIERR_OBJECTNOTFOUND ((HRESULT)0x80070002)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015)
#define DIERR_ALREADYINITIALIZED ((HRESULT)0x800704DF)
#define DIERR_NOAGGREGATION CLASS_E_NOAGGREGATION
// DIERR_READONLY and DIERR_HANDLEEXISTS below carry this same value. Tell them apart by the call
// that failed, and use one case for the three in a switch.
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005)
#define DIERR_INPUTLOST ((HRESULT)0x8007001E)
#define DIERR_ACQUIRED ((HRESULT)0x800700AA)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000C)
#define DIERR_READONLY ((HRESULT)0x80070005)
#define DIERR_HANDLEEXISTS ((HRESULT)0x80070005)
#define DIERR_INSUFFICIENTPRIVS ((HRESULT)0x80040200)
#define DIERR_DEVICEFULL ((HRESULT)0x80040201)
#define DIERR_MOREDATA ((HRESULT)0x80040202)
#define DIERR_NOTDOWNLOADED ((HRESULT)0x80040203)
#define DIERR_HASEFFECTS ((HRESULT)0x80040204)
#define DIERR_NOTEXCLUSIVEACQUIRED ((HRESULT)0x80040205)
#define DIERR_INCOMPLETEEFFECT ((HRESULT)0x80040206)
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207)
#define DIERR_EFFECTPLAYING ((HRESULT)0x80040208)

// Device types (low byte of dwDevType) and joystick subtypes (second byte).
#define DIDEVTYPE_DEVICE 1
#define DIDEVTYPE_MOUSE 2
#define DIDEVTYPE_KEYBOARD 3
#define DIDEVTYPE_JOYSTICK 4
// Lies above the type and subtype bytes, so it can be combined with them and both macros below
// drop it.
#define DIDEVTYPE_HID 0x00010000
#define DIDEVTYPEJOYSTICK_UNKNOWN 1
#define DIDEVTYPEJOYSTICK_TRADITIONAL 2
#define DIDEVTYPEJOYSTICK_GAMEPAD 4
// The BYTE cast does the masking. For 0x00010204 this gives 4 (joystick), and the subtype macro
// shifts first and gives 2 (traditional).
#define GET_DIDEVICE_TYPE(dwDevType) ((BYTE)(dwDevType))
#define GET_DIDEVICE_SUBTYPE(dwDevType) ((BYTE)((dwDevType) >> 8))

// Enumeration.
#define DIEDFL_ALLDEVICES 0x00000000
#define DIEDFL_ATTACHEDONLY 0x00000001
#define DIEDFL_FORCEFEEDBACK 0x00000100
// What an enumeration callback returns to end the enumeration or go on to the next device.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001
// The exclusive/nonexclusive pair and the foreground/background pair are separate bits, so a level
// combines one of each: nonexclusive and foreground is 0x2 | 0x4 = 0x6.
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008

// Property headers.
#define DIPH_DEVICE 0
// dwHow says how dwObj is to be read. With this value dwObj is a data offset, such as DIJOFS_Y, in
// place of an object id.
#define DIPH_BYOFFSET 1
#define DIPH_BYID 2
#define DIPROPAUTOCENTER_OFF 0
#define DIPROPAUTOCENTER_ON 1

// Buffered reads.
#define DIGDD_PEEK 0x00000001

// Data offsets of the standard formats.
#define DIMOFS_X 0
// The mouse offsets are the byte positions of the fields in DIMOUSESTATE: three 4-byte axes, then
// one byte for each button from 12 on. The two must change together.
#define DIMOFS_Y 4
#define DIMOFS_Z 8
#define DIMOFS_BUTTON0 12
#define DIMOFS_BUTTON1 13
#define DIMOFS_BUTTON2 14
#define DIMOFS_BUTTON3 15
// The joystick offsets are the byte positions in DIJOYSTATE. They also name a control in buffered
// records and as an effect's trigger button.
#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20
// Two sliders of 4 bytes follow the six axes, so n is 0 or 1: slider 1 is at 24 + 4 = 28, and n =
// 2 would already be the first hat.
#define DIJOFS_SLIDER(n) (24 + (n) * 4)
// Four hats, n from 0 to 3: hat 1 is at 32 + 4 = 36.
#define DIJOFS_POV(n) (32 + (n) * 4)
// One byte a button, n from 0 to 31: button 5 is at 53, and 48 + 32 = 80 is the end of the state.
#define DIJOFS_BUTTON(n) (48 + (n))
#define DIJOFS_BUTTON0 DIJOFS_BUTTON(0)

// Force feedback.
#define INFINITE 0xFFFFFFFF
// Full scale of gains, magnitudes and envelope levels; 5000 is half strength.
#define DI_FFNOMINALMAX 10000
// Effect times are in microseconds, so this is one second.
#define DI_SECONDS 1000000
// Angles are in hundredths of a degree, so a full circle is 360 * 100 = 36000.
#define DI_DEGREES 100
// All bits set, which no button offset can equal, so offset 0 stays distinct from having no
// trigger.
#define DIEB_NOTRIGGER 0xFFFFFFFF
#define DIEFF_OBJECTIDS 0x00000001
#define DIEFF_OBJECTOFFSETS 0x00000002
// The coordinate system of rglDirection. The haptic builder tests polar first, then Cartesian,
// then spherical, and refuses a description with none of them.
#define DIEFF_CARTESIAN 0x00000010
#define DIEFF_POLAR 0x00000020
#define DIEFF_SPHERICAL 0x00000040
#define DIEP_DURATION 0x00000001
#define DIEP_SAMPLEPERIOD 0x00000002
#define DIEP_GAIN 0x00000004
#define DIEP_TRIGGERBUTTON 0x00000008
#define DIEP_TRIGGERREPEATINTERVAL 0x00000010
#define DIEP_AXES 0x00000020
#define DIEP_DIRECTION 0x00000040
#define DIEP_ENVELOPE 0x00000080
#define DIEP_TYPESPECIFICPARAMS 0x00000100
#define DIEP_STARTDELAY 0x00000200
// The ten parameter bits above joined: 0x001 to 0x200 add up to 0x3FF. A new parameter bit has to
// be added here too.
#define DIEP_ALLPARAMS 0x000003FF
// This and the next two are actions and not parameters, so they sit in the top bits, clear of
// DIEP_ALLPARAMS.
#define DIEP_START 0x20000000
#define DIEP_NORESTART 0x40000000
#define DIEP_NODOWNLOAD 0x80000000
#define DIES_SOLO 0x00000001
#define DIEGES_PLAYING 0x00000001
// Size tags of the two forms of the effect description: with and without the start delay.
#define DIEFFECT_SIZE_DX7 56
// Four bytes less than the DX7 form, which is the DWORD dwStartDelay at the end.
#define DIEFFECT_SIZE_DX5 52

// Interface and object identities.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_Joystick;
extern const GUID IID_IDirectInputA;
extern const GUID IID_IDirectInput2A;
extern const GUID IID_IDirectInput7A;
extern const GUID IID_IDirectInputDeviceA;
extern const GUID IID_IDirectInputDevice2A;
extern const GUID IID_IDirectInputDevice7A;
extern const GUID IID_IDirectInputEffect;
extern const GUID GUID_ConstantForce;
extern const GUID GUID_RampForce;
extern const GUID GUID_Square;
extern const GUID GUID_Sine;
extern const GUID GUID_Triangle;
extern const GUID GUID_CustomForce;
// Property identities.
extern const GUID DIPROP_BUFFERSIZE;
extern const GUID DIPROP_AXISMODE;
extern const GUID DIPROP_RANGE;
extern const GUID DIPROP_DEADZONE;
extern const GUID DIPROP_SATURATION;
extern const GUID DIPROP_AUTOCENTER;

// One device as enumeration and GetDeviceInfo describe it. guidInstance is what CreateDevice and
// GetDeviceStatus take to name a device.
struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[MAX_PATH];
  CHAR tszProductName[MAX_PATH];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
// 4 + 16 + 16 + 4 + 260 + 260 + 16 + 2 + 2 = 580, so a padding byte or a wider character type
// stops the build.
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "device instance record");
typedef DIDEVICEINSTANCEA* LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;
// Called with one device record and the ref pointer given to EnumDevices. The return value is
// DIENUM_CONTINUE or DIENUM_STOP.
typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA, LPVOID);

// Places one control of a device in the state block: dwOfs is the byte offset its value is stored
// at.
struct DIOBJECTDATAFORMAT {
  const GUID* pguid;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
};

// Layout of a whole state block. dwSize and dwObjSize are the sizes of this record and of one
// object entry, while dwDataSize is the size of the block that GetDeviceState fills.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
  // Points to an array of dwNumObjs entries; the format holds just the pointer, so the array must
  // outlive it.
  const DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIMOUSESTATE {
  LONG lX, lY, lZ;
  BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16, "mouse state");

// Six axes (24 bytes), two sliders (8), four hats (16) and 32 button bytes make 80.
struct DIJOYSTATE {
  LONG lX, lY, lZ;
  LONG lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80, "joystick state");
// Ties the structure to DIJOFS_POV and DIJOFS_BUTTON: moving a field without the macros would make
// offsets name the wrong control.
static_assert(offsetof(DIJOYSTATE, rgdwPOV) == 32 && offsetof(DIJOYSTATE, rgbButtons) == 48,
              "joystick state offsets");

// One change in a buffered read. dwOfs names the control by its offset in the data format, and
// dwData is its new value.
struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 16, "object-data record");
typedef DIDEVICEOBJECTDATA* LPDIDEVICEOBJECTDATA;

// Leads each property record. The property calls take a pointer to this header alone, so dwSize
// (the whole record) tells what follows: 20 bytes for DIPROPDWORD and 24 for DIPROPRANGE, with 16
// in dwHeaderSize for both.
struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
typedef const DIPROPHEADER* LPCDIPROPHEADER;
typedef DIPROPHEADER* LPDIPROPHEADER;
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};

// Fade-in and fade-out of an effect. Levels run from 0 to DI_FFNOMINALMAX and times are in
// microseconds.
struct DIENVELOPE {
  DWORD dwSize;
  DWORD dwAttackLevel;
  DWORD dwAttackTime;
  DWORD dwFadeLevel;
  DWORD dwFadeTime;
};
typedef DIENVELOPE* LPDIENVELOPE;

// Passed through lpvTypeSpecificParams with cbTypeSpecificParams = 4. The sign of the magnitude
// reverses the force.
struct DICONSTANTFORCE {
  LONG lMagnitude;
};
// Passed the same way with a size of 16, for the wave effects. dwPhase is in hundredths of a
// degree and dwPeriod in microseconds.
struct DIPERIODIC {
  DWORD dwMagnitude;
  LONG lOffset;
  DWORD dwPhase;
  DWORD dwPeriod;
};

// The effect description. dwSize tags the form (DIEFFECT_SIZE_DX7 ends with the start
// delay); the pointers are host pointers, so the record is wider than the tag on a 64-bit host.
struct DIEFFECT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDuration;
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  // Number of entries in both rgdwAxes and rglDirection.
  DWORD cAxes;
  LPDWORD rgdwAxes;
  LPLONG rglDirection;
  LPDIENVELOPE lpEnvelope;
  DWORD cbTypeSpecificParams;
  LPVOID lpvTypeSpecificParams;
  // To be read only when dwSize is DIEFFECT_SIZE_DX7; a caller using the shorter form may not have
  // set it.
  DWORD dwStartDelay;
};
typedef DIEFFECT* LPDIEFFECT;
typedef const DIEFFECT* LPCDIEFFECT;

// The COM base is only named here (an outer object for aggregation, always refused); each
// interface root declares the reference-counting calls itself, so this header and the other
// DirectX headers can be included together.
struct IUnknown;
typedef IUnknown* LPUNKNOWN;

// The three calls come first in each root interface, so they take the first virtual slots in COM's
// order. A method declared before the macro would shift them.
#define QV_DINPUT_UNKNOWN_METHODS                                   \
  virtual HRESULT QueryInterface(REFIID riid, LPVOID* object) = 0; \
  virtual ULONG AddRef() = 0;                                       \
  virtual ULONG Release() = 0;

class IDirectInputEffect {
 public:
  QV_DINPUT_UNKNOWN_METHODS
  virtual HRESULT GetEffectGuid(LPGUID guid) = 0;
  virtual HRESULT GetParameters(LPDIEFFECT effect, DWORD flags) = 0;
  virtual HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) = 0;
  virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetEffectStatus(LPDWORD flags) = 0;
  virtual HRESULT Download() = 0;
  virtual HRESULT Unload() = 0;

 protected:
  // Protected, so callers cannot delete through the interface and have to let go with Release. The
  // other interfaces do the same.
  virtual ~IDirectInputEffect() = default;
};
typedef IDirectInputEffect* LPDIRECTINPUTEFFECT;

class IDirectInputDeviceA {
 public:
  QV_DINPUT_UNKNOWN_METHODS
  virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
  virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // size is that of the caller's block, such as 80 for a DIJOYSTATE, and belongs with the format
  // given to SetDataFormat.
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  // inOut carries the room in records on the way in and the number of records on the way out.
  virtual HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                                DWORD flags) = 0;
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT SetEventNotification(HANDLE event) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) = 0;

 protected:
  virtual ~IDirectInputDeviceA() = default;
};
typedef IDirectInputDeviceA* LPDIRECTINPUTDEVICEA;

class IDirectInputDevice2A : public IDirectInputDeviceA {
 public:
  virtual HRESULT CreateEffect(REFGUID type, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT* out,
                               LPUNKNOWN outer) = 0;
  virtual HRESULT Poll() = 0;
};
typedef IDirectInputDevice2A* LPDIRECTINPUTDEVICE2A;

// Adds no calls of its own: it exists so that code can name the version 7 type.
class IDirectInputDevice7A : public IDirectInputDevice2A {};
typedef IDirectInputDevice7A* LPDIRECTINPUTDEVICE7A;

class IDirectInputA {
 public:
  QV_DINPUT_UNKNOWN_METHODS
  virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICEA* out, LPUNKNOWN outer) = 0;
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                              DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(REFGUID instance) = 0;

 protected:
  virtual ~IDirectInputA() = default;
};
typedef IDirectInputA* LPDIRECTINPUTA;

// This and the next class add nothing to the base. They give the later interface versions distinct
// types.
class IDirectInput2A : public IDirectInputA {};
class IDirectInput7A : public IDirectInput2A {};
typedef IDirectInput7A* LPDIRECTINPUT7A;

HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* out,
                                  LPUNKNOWN outer);

// Win32 events, as far as device notification needs them: an event is set when a device it
// was handed to receives new data.
HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
