// The menus' mouse support, as far as the screens below the front end use it: the cursor
// position in the 512 x 240 screen space, the click of the current frame and the exit request.
#pragma once
#include <cstdint>

// The cursor in 512 x 240 units, and the left button as last seen.
extern int32_t MouseX, MouseY;
extern uint8_t MouseButton;
// Set for the one frame in which the left button went down.
extern uint8_t MouseClicked;
// Set in a frame in which the cursor or the button changed.
extern uint8_t MouseMoved;
// Non-zero: a moving cursor highlights menu items without the button held.
extern uint8_t MouseHover;
// The column of a column item under the cursor.
extern int32_t MouseColumn;
// The key a text entry item acted on last.
extern int32_t LastEntryKey;
// Set when the player asked the menus to be left.
extern uint8_t MouseExitRequest;

// Takes the system cursor position (screen coordinates: the window sits at the screen's top
// left and has the display's size) and the left button (0 or 1); once a frame, from the input
// layer while the cursor is shown.
void Mouse_SetPosition(int x, int y, int button);
// Whether the cursor lies in the rectangle (512 x 240 units; the right and bottom edges are
// outside).
bool Mouse_InRect(int x, int y, int width, int height);
