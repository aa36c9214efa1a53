// The custom skater save screen: when the player leaves the custom skater screens, it offers
// to save the career (which holds the four custom skaters) to the memory card, or to quit
// without saving after a warning. Also what the custom skater's shell screens share: their
// shell entries, their look (background, cursors, item properties, button prompts) and their
// run around the frame loop.
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "render/font.h"

class CButtonPrompt;
class CDialogBox;
class D3DSprite;


// ---- What the custom skater's shell screens share ----

// Clears both pads' presses.
void CreateScreen_ClearPads();
// A loaded font copied into a screen's own font, grey and centred, at the given scale; the
// copy keeps the defaults when the font is not loaded.
void CreateScreen_CopyFont(CFont& font, const char* file, int scale);
// Item properties in "mainf.fnt": grey 128 at scale 3072.
void CreateScreen_SetUpProperties(CMenuProperties* properties);
// A copy of the properties with another highlighted colour.
CMenuProperties* CreateScreen_CopyProperties(const CMenuProperties* from, int red, int green, int blue);
// The left ("q9arrow2.bmp") or right ("q9arrow1.bmp") menu cursor; null when its picture is
// missing.
CBmpImage* CreateScreen_LoadCursor(int right);
// A button prompt at y 220 that slides in from below the screen, made a child of the window;
// null (and a log line) when its picture is missing.
CButtonPrompt* CreateScreen_AddPrompt(CScreenWindow* window, const char* picture, const char* text, CFont* font,
                                      int x);
// Deletes what the screens' look holds: the children (which use the screen's fonts), the
// background ("No background" when it is missing) and the two cursors.
void CreateScreen_FreeLook(CScreenWindow* window, D3DSprite*& background, CBmpImage** cursors);
// The background behind everything ("No background" when it is missing).
void CreateScreen_DrawBackground(D3DSprite* background);
// The run of a screen: the background colour set to 0, the four fonts loaded, the screen
// made, both pads' presses cleared, the shell's frame loop with the input; with flash, a
// screen that was not left with back begins one more frame and starts a screen flash. Then
// the colour is restored, the screen deleted and the fonts unloaded. -1 for back, else 0.
int CreateScreen_Run(CScreenWindow* (*make)(), ScreenInputFn input, bool flash);
// The same for a screen class whose HandleInput is the loop's input.
template <typename Screen>
int CreateScreen_RunScreen(bool flash) {
  return CreateScreen_Run([]() -> CScreenWindow* { return new Screen(); },
                          [](CScreenWindow* s, void*) { return static_cast<Screen*>(s)->HandleInput(); }, flash);
}
// Stores a run's answer where the shell wants it.
void CreateScreen_StoreResult(int answer, int* result);

// ---- The save screen ----

enum { CRESAVE_MENU = 0, CRESAVE_CONFIRM = 1, CRESAVE_CARD = 2 };
enum { CRESAVE_ITEM_SAVE = 0, CRESAVE_ITEM_QUIT = 255 };

class CCreateSaveScreen : public CScreenWindow {
 public:
  CCreateSaveScreen();
  // Frees a card screen that is still open (nothing is saved then).
  ~CCreateSaveScreen() override;
  // The window's children.
  int Update() override;
  void Draw(int x, int y) override;
  // 0 stay, 1 leave, 2 back.
  int HandleInput();

  int32_t state = CRESAVE_MENU;
  D3DSprite* background = nullptr;
  CFont fonts[2];  // "q9font1.fnt", "q9font2.fnt"
  CMenu* menu = nullptr;
  CMenuProperties* properties = nullptr;
  CMenuProperties* highlighted = nullptr;
  CBmpImage* cursors[2] = {};
  CMenuItem* items[2] = {};
  CTextElement* warnings[2] = {};  // children
  CDialogBox* dialog = nullptr;
  CButtonPrompt* prompts[3] = {};  // select, accept, back; children
};

// 0 when the career was saved or quitting was confirmed (or on a soft reset), -1 for back.
int Cresave_RunScreen();
void Cresave_Run(int unused, int* result);
void Cresave_InitShellEntry(SShellScreenEntry* entry);
