// The per-frame drawing of the views: the viewports and the split-screen layout, the frame's
// drawing (cameras, the view of the world, the overlays), one view's drawing, the pause
// darkening and the mirror pass of the "Level flip" cheat.
#pragma once
#include <cstdint>

#include "render/m3d.h"

constexpr int VIEWPORT_COUNT = 9;
// The viewports, each starting with near 10, far 30000 and field-of-view tangent 0. Only
// viewport 0 is drawn; LaunchGame gives it the whole window before each game.
extern SViewport Viewports[VIEWPORT_COUNT];
// The split-screen layout; every frame is drawn as layout 0 (RenderFrame sets it first).
extern int GLayout;
// Which set of camera view settings is used (0 or 1), and the latch that makes one toggle
// per press of select (1 = armed).
extern int GCameraToggle;
extern int GCameraToggleLatch;
// The grey level (0 to 40) of the pause darkening.
extern int DarkenShade;
// Bytes of the current buffer's primitive area the last frame used.
extern int32_t PrimBytesUsed;
// Set while the "Level flip" cheat is on: the views are drawn mirrored left to right.
extern int GMirrorMode;

// The frame's drawing, called by DrawFrame once per frame: the cameras move, then the view of
// the local player, the HUD, the in-game front end, the messages, the balance meters, the pause
// darkening and the screen fade.
void RenderFrame();
// Draws the view of player p's camera into the viewport.
void RenderViewport(SViewport* viewport, int player);
// Adds one step of the darkening overlay (the park editor uses it as well, and sets the shade
// back to 0 when its overlay closes).
void DrawScreenDarken();
// Mirrors the console-kind primitives of the current buffer's ordering table about x = 256.
void Level_FlipPrimitives();
