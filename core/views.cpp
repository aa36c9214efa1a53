#include "core/views.h"

#include "core/pad.h"
#include "frontend/front.h"
#include "modes/panel.h"
#include "objects/gameobject.h"
#include "Pc/timer.h"
#include "render/dbuffer.h"

// Right, bottom, left, top, near, far, field-of-view tangent, projection, centre.
SViewport Viewports[2] = {{640, 480, 0, 0, 16, 32000, 3413, 256, 320, 240},
                          {640, 480, 0, 0, 16, 32000, 3413, 256, 320, 240}};
int GLayout;
int GCameraToggle;
int32_t PrimBytesUsed;

// No view of the world is drawn yet (no models, no renderer of them): the frame moves the
// cameras, runs the HUD and the in-game front end, and measures the primitive bytes.
void RenderFrame() {
  if (!GameFrozen) UpdateObjectList(&CameraList);
  GLayout = 0;
  Panel_DrawAll();
  Pad_UnmapButtons();
  Front_Update();
  Pad_MapButtons();
  Front_Draw();
  Mess_DrawMessages();
  if (pDoubleBuffer && pDoubleBuffer->PrimArea)
    PrimBytesUsed = static_cast<int32_t>((reinterpret_cast<uintptr_t>(pNextPrim) & 0x7FFFFFFF) -
                                         (reinterpret_cast<uintptr_t>(pDoubleBuffer->PrimArea) & 0x7FFFFFFF));
}
