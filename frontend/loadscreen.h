// The loading screen: while a level loads, a picture for the game mode with its rules (or the
// career goal checklist) and a red bar that fills in a fixed time; once loaded, the same
// picture with a start button until the player presses cross or clicks the start strip.
// Triangle backs out of the level. The bar is painted straight into the frame buffer while
// the file layer reads, so that it moves although no frame is being drawn.
#pragma once
#include <cstdint>

class D3DSprite;
class CBmpImage;

// The loading bar.
struct SLoadBar {
  int32_t on;
  int32_t start;     // TotalVblanks when it started
  int32_t duration;  // ticks to fill
  int32_t elapsed;   // ticks filled so far
  int32_t x, y, width, height;
};
extern SLoadBar GLoadBar;

// The loading picture and the start button, made by LoadScreen_ShowPicture or by the career
// goal checklist, released at the end of LoadScreen_WaitForStart (null while there are none).
extern D3DSprite* LoadScreenPicture;
extern CBmpImage* LoadScreenButton;
// The picture's text lines: the title first, ended by an empty string; null for none.
extern const char* const* LoadScreenLines;
// The picture file shown last ("" when none).
extern const char* LoadScreenPictureName;

// The rule texts of the pictures (title first, ended by an empty string).
extern const char* const LoadTextTestPlay[];
extern const char* const LoadTextFreeSkate[];
extern const char* const LoadTextSingle[];
extern const char* const LoadTextTrickAttack[];
extern const char* const LoadTextHorse[];
extern const char* const LoadTextGraffiti[];
extern const char* const LoadTextTag[];
extern const char* const LoadTextContest[];
extern const char* const LoadTextNone[];

// Picks and shows the picture of the game about to load and starts the bar.
void LoadScreen_Show(int checklistChoice);
// Loads the picture and the start button and draws the picture with its text for two frames.
void LoadScreen_ShowPicture(const char* bitmap, const char* const* lines);
void LoadScreen_StartBar(int seconds, int width, int y, int height);
void LoadScreen_StopBar();
// One step of the bar; the file layer calls it while it reads.
void LoadScreen_Update();
// Makes the bar visible in both display buffers.
void LoadScreen_CopyBar();
// The wait for the start button; leaves GLoadAborted set when the player backed out.
void LoadScreen_WaitForStart();

// Services of neighbouring modules the loading screen calls; until a module is linked its
// address is null and the call is skipped.
// The career goal checklist page; it leaves its picture and prompt in LoadScreenPicture and
// LoadScreenButton.
__attribute__((weak)) void Career_ShowGoalChecklist(int promptChoice);
// The network versus screen shown while waiting for the start (nothing outside a network game).
void NETMENU_InitSummary();
void NETMENU_UpdateSummary();
void NETMENU_FreeSummary();
// A back press or a soft reset while loading: sets GLoadAborted and answers 1; else GLoadAborted.
int Front_PollLoadAbort();
// Set while the park editor's test play runs.
extern uint8_t TestPlayFromEditor;
