// The stat editor: the stat window over a turning preview of the current skater, for any
// skater, created or from the roster. Square and circle held turn the preview.
#pragma once
#include "frontend/screenelement.h"
#include "frontend/skaterpreview.h"
#include "render/font.h"

class CStatWindow;
class D3DSprite;
struct SShellEntry;

class CStatEditScreen : public CScreenWindow {
 public:
  CStatEditScreen();
  ~CStatEditScreen() override;
  // The stat window's answer: 0 stay, 1 go on, 2 go back.
  int HandleInput();
  int Update() override;
  void Draw(int x, int y) override;

  CScreenFonts ownFonts;  // a font the screen's run had not loaded
  CFont fonts[2];         // q9font1 (the name), q9font2 (the prompts)
  D3DSprite* background = nullptr;
  CSkaterPreview* preview = nullptr;
  CStatWindow* statWindow = nullptr;  // a child
  CTextElement* name = nullptr;       // a child
};

// 0 when the player went on (or on a soft reset), -1 when backing out.
int Statedit_RunScreen();
// The shell's entry: stores Statedit_RunScreen's result.
void Statedit_Run(int unused, int* result);
// Fills the shell's entry of this screen: no set-up, and Statedit_Run.
void Statedit_InitShellEntry(SShellEntry* entry);
