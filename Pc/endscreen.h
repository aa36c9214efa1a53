// The closing screen: when the player quits from the main menu, a full-screen picture with
// five mouse areas is shown before the program ends. The first area (or the Q key) leaves the
// screen; each of the other four opens a company's web page in the system's browser and ends
// the program at once. While the mouse is over one of those four, a white bar is drawn under it.
#pragma once
#include <cstdint>

struct SDemoEndRect {
  int32_t x, y, w, h;
};

constexpr int DEMOEND_AREAS = 5;
constexpr int DEMOEND_WEB_ADDRESS_SIZE = 32;  // at most 31 characters and the end
// The picture, and the key that leaves the screen (DirectInput scan code of Q).
constexpr const char* DEMOEND_PICTURE = "demobgd1.bmp";
constexpr int DEMOEND_QUIT_KEY = 16;

// The mouse areas (0 leaves, 1 to 4 web pages) and the hover bars of areas 1 to 4, in a
// 640 x 480 space.
extern const SDemoEndRect DemoEndAreas[DEMOEND_AREAS];
extern const SDemoEndRect DemoEndBars[DEMOEND_AREAS - 1];
// The web addresses of areas 1 to 4 (settings of the program).
extern char DemoEndWebAddresses[DEMOEND_AREAS - 1][DEMOEND_WEB_ADDRESS_SIZE];

// A 640 x 480 rectangle in the 512 x 240 screen space: x and width x 0.8, y and height x 0.5,
// each truncated.
SDemoEndRect PcSys_DemoEndToScreen(const SDemoEndRect& r);

// Runs the screen; returns when area 0 is clicked, the Q key is pressed or the mouse
// support's exit request is set; does not return when a web area is clicked.
void PcSys_RunDemoEndScreen();
// Closes the window (which shuts everything down and frees the pool), asks the shell to open
// the address and ends the process with 0.
[[noreturn]] void PcSys_OpenWebPageAndExit(const char* address);

// Test seam (unset in the program): called in every frame of the screen with the frame's
// number (from 0), after the pads were read and before the mouse is looked at.
extern void (*PcSys_DemoEndFrameHook)(int frame);
