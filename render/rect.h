// The simplest drawing calls of the menus, the HUD and the loading screens: opaque and
// semi-transparent filled rectangles and clip rectangles (draw areas), laid out in the
// 512 x 240 screen space and linked at the front of the current frame's tables; the level's
// "items" model object; and console-era frame routines that nothing calls here.
#pragma once
#include <cstdint>

#include "objects/item.h"

// Mode value of the draw-mode record that follows a semi-transparent rectangle.
constexpr int GFX_TRANS_RECT_MODE = 320;
// Depth of a record at view index 4095 of a view table: near x this.
constexpr float GFX_BACK_DEPTH_SCALE = 0.000061050065f;

// Screen-space corners to window pixels.
int Gfx_ScaleX(int x);
int Gfx_ScaleY(int y);

void Gfx_AddFlatRect(int x, int y, int w, int h, int red, int green, int blue);
// The same linked at an entry of the current table (the front entry for one out of range).
void Gfx_AddFlatRectAt(int x, int y, int w, int h, int red, int green, int blue, int otIndex);
void Gfx_AddTransRect(int x, int y, int w, int h, int red, int green, int blue);
void Gfx_AddDrawArea(int x, int y, int w, int h, int toViewTable);

// Called by the bitmap image constructors; does nothing.
void Gfx_ImageHook(int a, int b, int c);
// Not called by the game: the main table handed to the console ordering-table clear; the
// console-style buffer swap; an empty routine.
void Gfx_ClearMainTable();
void Gfx_SwapBuffers();
void Gfx_Nothing();

// Checksum of the items model in the loaded model file "items".
constexpr uint32_t ITEMS_MODEL_CHECKSUM = 0x4605A8D0u;

// A small model shown on screen with a camera of its own; one per level run.
class CItemsObject : public CItem {
 public:
  CItemsObject(int x, int y);
  ~CItemsObject() override;
  // Draws the object alone into the current viewport, seen from a camera of its own.
  void DrawOnScreen();
};
extern CItemsObject* pItemsObject;
