// Mouse support for the menus: the cursor position in the 512 x 240 menu space, moves and
// clicks (a click is the release of the left button), the two cursor pictures, the table of
// button prompts and the mouse tests that turn clicks into pad presses for the next frame.
#pragma once
#include <cstdint>

class CBmpImage;

// The cursor in 512 x 240 units (x 0..511, y 0..239), and the left button as last reported.
extern int32_t MouseX, MouseY;
extern int32_t MouseButton;
// Set in a frame in which the position or the button changed.
extern uint8_t MouseMoved;
// Set for the one frame in which the button was released.
extern uint8_t MouseClicked;
// Non-zero: a moving cursor highlights menu items without the button held.
extern uint8_t MouseHover;
// The cursor is over a button prompt or the loading screen's start bar: the second cursor
// picture is drawn. Cleared whenever the mouse moves.
extern uint8_t MouseOverButton;
// A cursor picture is loaded and the cursor is drawn (the input layer then passes the system
// cursor to Mouse_SetPosition each frame).
extern uint8_t& MouseCursorOn;
// The park editor's drag mode: the cursor is hidden and mouse motion becomes direction presses.
extern uint8_t MouseSteering;
// The normal cursor and the over-a-button cursor.
extern CBmpImage* MouseCursors[2];
// The column of a column item under the cursor.
extern int32_t MouseColumn;
// The main menu's quit picture was clicked.
extern uint8_t MainMenuQuitClicked;
// The loading screen's start bar was pressed.
extern uint8_t LoadStartClicked;
// The main menu wheel's pending steps and the frames since its last step.
extern int32_t MouseWheelSteps, MouseWheelTimer;
// The key a text entry item acted on last.
extern int32_t LastEntryKey;
// Set when the player asked the menus to be left (read by the closing screen).
extern uint8_t MouseExitRequest;

// Takes the system cursor position (window pixels) and the left button (non-zero while held);
// once a frame, from the input layer before the pads are built.
void Mouse_SetPosition(int x, int y, int button);
// Whether the cursor lies in the rectangle, edges included.
bool Mouse_InRect(int x, int y, int width, int height);
// Whether the cursor lies closer than radius to (x, y).
bool Mouse_InCircle(int x, int y, int radius);

void Mouse_LoadCursors();
void Mouse_FreeCursors();
void Mouse_DrawCursor();
void Mouse_SetPauseCursor(int paused);

// The PC picture of a console prompt picture (the name itself when no row has it), the PC
// text of a prompt (a blank: the pictures carry the meaning) and the pad mask of a PC picture.
const char* Mouse_MapPromptBitmap(const char* consolePicture);
const char* Mouse_MapPromptText(const char* text);
uint16_t Mouse_PromptPadMask(const char* pcPicture);

// "Press ENTER to continue" at the bottom of the screen through the message layer.
void Mouse_PrintPressEnter();

// The loading screen's start bar along the bottom of the screen.
bool Mouse_TestStartBar();
// The park editor's mouse: the four shoulder areas and the drag mode over the map.
bool ParkEditor_MouseHit();
