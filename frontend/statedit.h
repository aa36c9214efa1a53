// The stat editor: the stat window over a turning preview of the current skater, for any
// skater, created or from the roster. Square and circle held turn the preview.
#pragma once
#include "frontend/skaterpreview.h"
#include "render/font.h"

class CStatWindow;
struct SShellScreenEntry;

class CStatEditScreen : public CPreviewScreen {
 public:
  CStatEditScreen();
  ~CStatEditScreen() override;
  // The stat window's answer: 0 stay, 1 go on, 2 go back.
  int HandleInput() override;
  int Update() override;

  CFont fonts[2];                     // q9font1 (the name), q9font2 (the prompts)
  CStatWindow* statWindow = nullptr;  // a child
  CTextElement* name = nullptr;       // a child
};

// 0 when the player went on (or on a soft reset), -1 when backing out.
int Statedit_RunScreen();
// The shell's entry: stores Statedit_RunScreen's result.
void Statedit_Run(int unused, int* result);
// Fills the shell's entry of this screen: no set-up, and Statedit_Run.
void Statedit_InitShellEntry(SShellScreenEntry* entry);
