// The memory-card screen that every save and load of a career, replay or park goes through:
// it scans the card, lists its save files, asks the yes/no questions, takes a name, runs the
// card operation and reports the outcome. Its owners drive it through the MMU_ calls: one of
// the six creating calls, then update and draw once a frame until its result is set, then the
// free call, which applies a loaded career or replay.
#pragma once
#include <cstdint>

#include "frontend/screenelement.h"
#include "modes/savefile.h"
#include "render/font.h"

class CButtonPrompt;
class CDialogBox;
class CMenuItem;
class CMenuProperties;
class CNameControl;
class CScrollMenu;
class CTextBox;

// Prompt bits.
enum { MMU_PROMPT_SELECT = 1, MMU_PROMPT_DELETE = 2, MMU_PROMPT_ACCEPT = 4, MMU_PROMPT_BACK = 8 };

// Screen states.
enum {
  MCS_BROWSE = 0,
  MCS_NO_ROOM = 1,
  MCS_UNFORMATTED = 2,
  MCS_OVERWRITE = 3,
  MCS_DELETE = 4,
  MCS_NAME = 5,
  MCS_FORMATTING = 6,
  MCS_DELETING = 7,
  MCS_SAVING = 8,
  MCS_LOADING = 9,
  MCS_NO_FILES = 10,
  MCS_SAVED = 11,
  MCS_FORMATTED = 12,
  MCS_FAILED = 13,
  MCS_DELETED = 14,
  MCS_NAME_TAKEN = 15,
};

constexpr int MMU_LIST_ITEMS = 16;

// The four button prompts along the bottom of the card screen.
class CMemCardPrompt : public CScreenWindow {
 public:
  CMemCardPrompt();
  ~CMemCardPrompt() override;
  // show 0 hides them all; otherwise those whose bit is set come up to y 220.
  void SetPrompts(int show, int bits);

  CFont font;
  bool fontLoaded = false;
  CButtonPrompt* prompts[4] = {};
};

class CMemCardScreen : public CScreenWindow {
 public:
  CMemCardScreen(int type, int action, int withPrompts);
  ~CMemCardScreen() override;
  int Update() override;
  // PrepareDraw, then the window with its list, questions and texts.
  void Draw(int x, int y) override;
  void PrepareDraw();
  int GetResult();
  void HandleBrowse();
  void BuildFileMenu();

  CFont font;
  bool fontLoaded = false;
  CMemCard card;
  CTextElement* banner = nullptr;
  CTextElement* neededText = nullptr;
  CTextElement* freeText = nullptr;
  CMemCardPrompt* promptWindow = nullptr;
  CTextElement* squareText = nullptr;
  CScrollMenu* list = nullptr;
  CMenuProperties* normal = nullptr;
  CMenuProperties* dimmed = nullptr;
  CMenuItem* items[MMU_LIST_ITEMS] = {};
  int32_t itemCount = 0;
  CDialogBox* dialog = nullptr;
  CTextBox* textBox = nullptr;
  CNameControl* nameControl = nullptr;
  int32_t busy = 1;
  int32_t state = MCS_BROWSE;
  int32_t type;
  int32_t action;
  int32_t delayFrames = 0;
  int32_t countdown = 0;
  int32_t result = 0;
  int32_t promptBits = 0;
  // What is drawn this frame (set by PrepareDraw).
  bool showList = false, showDialog = false, showText = false, showName = false;

 private:
  // The highlighted row of the list, -1 when none.
  int Highlighted();
  void Ask(const char* question);
  void Say(const char* text);
  // Cross pressed on either pad (cleared when taken).
  bool TakeCross();
  void ScanForSave();
  void RunOperation();
};

extern CMemCardScreen* MMU_IngameScreen;

void MMU_InitSaveCareerScreen(int backCode, int doneCode, int withPrompts);
void MMU_InitSaveReplayScreen(int backCode, int doneCode, int players, int withPrompts);
void MMU_InitSaveParkScreen(void* data, int size, int withPrompts, int quickSave);
void MMU_InitLoadCareerScreen(int withPrompts, int restoreSelections);
void MMU_InitLoadReplayScreen(int withPrompts);
void MMU_InitLoadParkScreen(void* buffer, int size);
// The screen's result before this frame's update: 0 running, 1 done, 2 back.
int MMU_UpdateIngameScreen();
void MMU_DrawIngameScreen();
bool MMU_IngameScreenShowsBack();
bool MMU_IngameScreenShowsAccept();
// Deletes the screen, applies a loaded career or replay; the done code for result 1, else the
// back code.
int MMU_FreeIngameScreen(int result);
// Called after a career load (nothing to do on this machine).
void MMU_AfterCareerLoad(void* career);
