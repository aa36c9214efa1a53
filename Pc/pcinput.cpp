#include "Pc/pcinput.h"

// Stand-in until PC input lands: no devices.
void InitDirectInput(HWND, HINSTANCE) {}
void PcInput_Release() {}
void PcInput_SetKeyPreset(int) {}
void PcInput_OnKeyDown(int) {}
void PcInput_OnMouseButton(UINT) {}
