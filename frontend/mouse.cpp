#include "frontend/mouse.h"

#include "Pc/display.h"

int32_t MouseX, MouseY;
uint8_t MouseButton;
uint8_t MouseClicked;
uint8_t MouseExitRequest;
uint8_t MouseMoved;
uint8_t MouseHover;
int32_t MouseColumn;
int32_t LastEntryKey;

void Mouse_SetPosition(int x, int y, int button) {
  const int w = ScreenWidth > 0 ? ScreenWidth : 512;
  const int h = ScreenHeight > 0 ? ScreenHeight : 240;
  const int32_t mx = static_cast<int32_t>(int64_t{x} * 512 / w);
  const int32_t my = static_cast<int32_t>(int64_t{y} * 240 / h);
  MouseMoved = mx != MouseX || my != MouseY || (button ? 1 : 0) != MouseButton;
  MouseX = mx;
  MouseY = my;
  MouseClicked = button && !MouseButton;
  MouseButton = button ? 1 : 0;
}

bool Mouse_InRect(int x, int y, int width, int height) {
  return MouseX >= x && MouseX < x + width && MouseY >= y && MouseY < y + height;
}
