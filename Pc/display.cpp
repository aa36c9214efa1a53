#include "Pc/display.h"

// Stand-in until the display device lands: nothing is drawn.
void WINMAIN_InitDirectDraw(HWND) {}
void WINMAIN_InitDirect3D(int) {}
