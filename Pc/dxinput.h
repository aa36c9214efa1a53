// The DirectInput device classes: the input object with its enumerated devices, the keyboard,
// the mouse, the joystick (plain or force-feedback) and one force-feedback effect. Every
// operation answers true or false and prints each DirectInput failure as
// "Line %d: %s %s\n" (line, method, result name) to standard output.
#pragma once
#include <cstdint>

#include "platform/dinput/dinput.h"

class SDXInput {
 public:
  SDXInput();
  virtual ~SDXInput();
  SDXInput(const SDXInput&) = delete;
  SDXInput& operator=(const SDXInput&) = delete;

  bool Create(HINSTANCE instance, HWND window);
  bool EnumAttachedJoysticks();
  bool EnumAttachedFFJoysticks();
  bool EnumAttachedDevices();
  bool EnumDevices();
  static void ReportError(const char* method, HRESULT result, int line);
  static const char* ResultName(HRESULT result);

  IDirectInputA* pInput;
  HINSTANCE Instance;
  HWND Window;
  DIDEVICEINSTANCEA Devices[16];
  int32_t LastDevice;  // last filled slot, -1 for none
  uint8_t JoystickFound;
  uint8_t FFJoystickFound;

 private:
  static BOOL CALLBACK FillSlot(LPCDIDEVICEINSTANCEA instance, LPVOID ref);
  static BOOL CALLBACK FillSlotFF(LPCDIDEVICEINSTANCEA instance, LPVOID ref);
  BOOL Fill(LPCDIDEVICEINSTANCEA instance, uint8_t* found);
};

class SDXKeyboard {
 public:
  SDXKeyboard();
  virtual ~SDXKeyboard();
  SDXKeyboard(const SDXKeyboard&) = delete;
  SDXKeyboard& operator=(const SDXKeyboard&) = delete;

  bool Create(SDXInput* input);
  bool Update();
  bool Acquire();
  bool Unacquire();
  // True when any key of a binding is held: its codes in order up to the first 0, at most four.
  bool AnyDown(const uint8_t* codes) const;
  void Release();

  uint8_t KeyState[256];
  SDXInput* pInput;
  IDirectInputDeviceA* pDevice;
  uint8_t Acquired;
};

class SDXMouse {
 public:
  SDXMouse();
  virtual ~SDXMouse();
  SDXMouse(const SDXMouse&) = delete;
  SDXMouse& operator=(const SDXMouse&) = delete;

  void Reset();
  void SetRange(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
  bool Create(SDXInput* input);
  bool SetEventNotification();
  bool SetBufferedInput();
  bool Update();
  bool Acquire();
  bool Unacquire();
  void Release();

  int32_t X, Y;
  int32_t Sensitivity;  // 256 = 1:1
  int32_t Clicked;      // 0 none, 1..3 the button whose click completed in the last update
  int32_t MinX, MinY, MaxX, MaxY;
  SDXInput* pInput;
  IDirectInputDeviceA* pDevice;
  HANDLE Event;
  int32_t LastDX, LastDY;
  int32_t ButtonState[3];
  int32_t ButtonDown[3];
  uint8_t Acquired;
};

class SDXJoystick {
 public:
  SDXJoystick();
  virtual ~SDXJoystick();
  SDXJoystick(const SDXJoystick&) = delete;
  SDXJoystick& operator=(const SDXJoystick&) = delete;

  bool Create(SDXInput* input);
  bool Create(SDXInput* input, DWORD typeBits);
  bool CreateForceFeedback(SDXInput* input);
  bool SetProperties();
  bool SetFFProperties();
  bool SetAutoCenter(bool on);
  bool Update();
  bool Acquire();
  bool Unacquire();
  void Release();

  DIJOYSTATE State;
  SDXInput* pInput;
  IDirectInputDevice2A* pDevice;
  uint8_t ForceFeedback;
  int32_t X, Y;
  int32_t Buttons[32];
  uint8_t Acquired;
  int32_t ForceMagnitude;
  int32_t ForceDirection;

 private:
  bool CreateFromSlot(SDXInput* input, int slot, const char* method, int createLine,
                      int interfaceLine);
  bool SetRange(DWORD offset, const char* method, int line);
};

class SDXEffect {
 public:
  SDXEffect();
  virtual ~SDXEffect();
  SDXEffect(const SDXEffect&) = delete;
  SDXEffect& operator=(const SDXEffect&) = delete;

  void SetupConstantForce();
  void SetupPeriodic();
  void SetupTimedPush();
  bool CreateEffect(SDXJoystick* joystick);
  bool SetParameters(DWORD flags);

  SDXJoystick* pJoystick;
  IDirectInputEffect* pEffect;
  DIPERIODIC Periodic;
  DIENVELOPE Envelope;
  DIEFFECT Effect;
  GUID Type;
  DICONSTANTFORCE ConstantForce;
  DWORD Axes[2];
  LONG Directions[2];

 private:
  void SetupCommon();
};
