// The per-frame drawing of the views: the viewports and the split-screen layout.
#pragma once
#include <cstdint>

#include "render/m3d.h"

// The viewports; pCurrentViewport points at the one being drawn.
extern SViewport Viewports[2];
extern int GLayout;                  // split-screen layout; every frame is drawn as layout 0
extern int GCameraToggle;

// The frame's drawing: the cameras move, then the views, the HUD and the in-game front end.
void RenderFrame();
// Bytes of the current buffer's primitive area the last frame used.
extern int32_t PrimBytesUsed;
