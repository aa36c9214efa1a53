#include "Pc/winmain.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
