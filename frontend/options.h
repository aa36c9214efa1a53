// The options screen: the main options menu with the two game toggles, the movies and memory
// card menus, and the sub-windows it opens in their place (cheats, gaps, high scores, movies,
// sound levels, the file windows, player controls), chosen by a small state machine. The
// controller and video screens and the credits are asked of the shell through request flags.
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/optionwindows.h"
#include "frontend/screenelement.h"
#include "objects/camera.h"
#include "render/m3d.h"

class CButtonPrompt;
class D3DSprite;

enum EOptionsState {
  OPTIONS_MAIN = 19,
  OPTIONS_CHEATS = 20,
  OPTIONS_MOVIES = 21,
  OPTIONS_GAPS = 22,
  OPTIONS_HIGH_SCORES = 23,
  OPTIONS_MOVIE_LIST = 24,
  OPTIONS_SOUND = 25,
  OPTIONS_MEMORY_CARD = 26,
  OPTIONS_CAREER_FILE = 27,
  OPTIONS_REPLAY_FILE = 28,
  OPTIONS_PLAYER_CONTROLS = 29,
};

// Requests to the shell, written when the screen is left: the controller screen, the video
// screen, the credits (0 none, 1 game credits, 2 music credits).
extern uint8_t OptionsWantControls, OptionsWantVideo;
extern int ShellCreditsKind;

// Prompt mask bits.
enum { OPTPROMPT_BLANK = 1, OPTPROMPT_SELECTA = 2, OPTPROMPT_ACCEPT = 4, OPTPROMPT_BACK = 8 };

class COptionsScreen : public CScreenWindow {
 public:
  COptionsScreen();
  ~COptionsScreen() override;
  int Update() override;
  void Draw(int x, int y) override;
  int HandleInput();
  void ShowPrompts(int show, int mask);
  void LoadOptions();
  void StoreOptions();
  CMenuItem* FindMainItem(int id);

  int32_t state = OPTIONS_MAIN;
  int32_t requested = OPTIONS_MAIN;
  D3DSprite* background = nullptr;
  CBmpImage* video = nullptr;
  CFont optionsFont, promptFont;
  CMenuProperties properties;
  CMenu* mainMenu = nullptr;
  CMenu* moviesMenu = nullptr;
  CMenu* cardMenu = nullptr;
  CMenuItem* mainItems[MENU_SLOTS] = {};
  CMenuItem* movieItems[MENU_SLOTS] = {};
  CMenuItem* cardItems[MENU_SLOTS] = {};
  int32_t mainCount = 0, movieCount = 0, cardCount = 0;
  CBmpImage* leftCursor = nullptr;   // "q9arrow9.bmp"
  CBmpImage* rightCursor = nullptr;  // "q9arrow8.bmp"
  CGapChecklist* gaps = nullptr;
  CHighScoreWindow* highScores = nullptr;
  CMovieMenu* movies = nullptr;
  CSoundLevels* sound = nullptr;
  CCareerFileWindow* careerFile = nullptr;
  CReplayFileWindow* replayFile = nullptr;
  CPlayerControls* playerControls = nullptr;
  CCheatMenu* cheats = nullptr;  // a child
  CButtonPrompt* prompts[4] = {};  // back, blank, selecta, accept; children
  SViewport viewport = {};
  SLightingRecord light = {};
  CModelElement* models[3] = {};  // "mem_card", "boombox", "control"; children

 private:
  void RunMenuOf(CMenu* menu);
  // The open sub-window of the current state, if it has one.
  CScreenWindow* StateWindow();
  template <typename T>
  void DeleteWindow(T*& window);
  // The window's input; on done or back it is deleted and the next state requested.
  template <typename T>
  int RunWindowInput(T*& window, int next);
};

// The shell's entry: runs the loop and stores its result.
void Options_Run(int unused, int* result);
// -1 when the screen was left with back, else 0.
int Options_Loop();
// The light of the front-end models.
void FrontEnd2_SetupLight(SLightingRecord* light);
