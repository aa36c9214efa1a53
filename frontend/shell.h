// The front-end shell: a state machine over the front end's screens. Each pass runs one screen,
// looks at its result and picks the next; choosing to play tears the front end down, runs the
// level and builds the front end up again. Also the front-end music loop, the soft reset every
// screen loop polls, the swap of a replay's custom skaters, and the deck and light helpers of
// the select screens.
#pragma once
#include <cstdint>

#include "skater/skatermanager.h"

class CTextureSetDatabase;
struct SLightingRecord;

enum EShellScreen {
  MAIN_MENU = 0,
  SKATER_SELECT = 1,
  LEVEL_SELECT = 2,
  EQUIPMENT_SELECT = 3,
  CREATA_SKATA = 4,
  LEVEL_EDITOR = 5,
  PLAY_GAME = 6,
  CONTEST_NUMPLAYER_MENU = 7,
  CONTEST_DIFFICULTY_MENU = 8,
  MULTI_SELECT = 9,
  CAREER_SELECT = 10,
  CREATE_SELECT = 11,
  CREATA_SKATA_APEARENCE = 12,
  CREATA_SKATA_EQUIP = 13,
  CREATA_SKATA_SAVE = 14,
  STATS_EDITOR = 15,
  TRICK_SELECT = 16,
  OPTIONS = 17,
  CREDITS_SCREEN = 18,
  MULTI_HANDICAP = 19,
  VIDEO_MENU = 20,
  NETWORK_MENU = 21,
  NETWORK_MENU2 = 22,
  CONTROLLER_MENU = 23,
  SHELL_SCREEN_COUNT = 24,
};

// The screen's own name, as logged ("?" for an id out of range).
const char* FrontEnd2_ScreenName(int screen);

// Main menu codes the shell acts on.
enum {
  MAINMENU_PRACTICE = 32,
  MAINMENU_CAREER = 33,
  MAINMENU_PARK_EDITOR = 34,
  MAINMENU_CREATE = 35,
  MAINMENU_LEVEL_SELECT = 38,
  MAINMENU_NETWORK = 39,
  MAINMENU_SINGLE = 40,
  MAINMENU_EQUIPMENT = 41,
  MAINMENU_DEMO = 42,
  MAINMENU_OPTIONS = 43,
  MAINMENU_QUIT = 255,
};

extern int ShellScreen;
extern int ShellGameType;
extern int ShellLevel;
extern int ShellMultiplayer;
extern uint8_t EditorTestPlay;
extern uint8_t ShellQuitRequested;
extern uint8_t SoftResetFlag;
extern int SoftResetStartTick;
extern int ShellMusicVoice, ShellMusicVolume, ShellMusicTarget;
// The older name of the music voice.
extern int& GShellMusicVoice;
extern int ShellEditorMode;
extern int CreEditAppearanceFlag;
extern int ShellCreditsKind;
extern uint8_t OptionsWantControls, OptionsWantVideo;
extern int ShellSavedSkater[2];
extern int ShellReselectSkater;
extern int MultiselGameType;
extern int ActivePlayer;
// The remembered skater of players 1 and 2, their remembered decks, their remembered deck sets.
extern int8_t EquipMemory[6];
// The gap table of the level about to be played; set at launch.
extern const void* pGapTable;
// Kept alive between screens; deleted before the park editor and a level.
extern CTextureSetDatabase* GTextureSetDatabase;
// Where the shell goes after a level (set by the in-game front end): 1 level select, 2 skater
// select, 6 the level again, else the main menu.
extern int StartScreen;
// The attract demo runs.
extern uint8_t& GDemoMode;
// The demo file the demo code loads; its fifth character is advanced by the level loop.
extern char ShellDemoFile[16];

// The shell's screen table: the run of each screen by id, writing the screen's result (-1 back).
// The entries run the screens' own functions with the arguments the shell keeps (game type,
// active player, editor mode...); PLAY_GAME's plays the level and LEVEL_EDITOR's the editor. An
// entry may be replaced (scripted runs).
using ShellRunFn = void (*)(int* result);
extern ShellRunFn ShellScreenTable[SHELL_SCREEN_COUNT];

// Runs the shell until the player quits.
void FrontEnd2_Run();
// One pass of the shell: runs the current screen and picks the next. False once the player
// quit (the closing screen has been shown then).
bool FrontEnd2_Pass();
// The start-up of the shell before its first pass.
void FrontEnd2_StartUp();
// The players of a game type: one for career, practice, single play and contests, else two.
int FrontEnd2_NumPlayers(int gameType);
// Plays one level and rebuilds the front end.
void FrontEnd2_Launch(int level, int gameType);

void FrontEnd2_StartMusic();
// The music fade, once a frame in every screen loop.
void FrontEnd2_UpdateMusic();

// Whether a screen loop is to leave for the shell's main menu: the flag, start and select held
// on either pad for more than 220 ticks, or a quit request.
bool Front_CheckSoftReset();
void Front_ClearSoftReset();

void FrontEnd2_SwapInReplaySkaters();
void FrontEnd2_SwapOutReplaySkaters();
void FrontEnd2_RestoreEquipment();

using SDeck = SSkaterDeck;
// The deck record of a deck set ("illegal set number", "illegal deck number").
const SDeck* FrontEnd2_GetDeck(int set, int deck);
// Fills a 52-byte lighting record with the front-end light ("No light" for none).
void FrontEnd2_SetupLight(SLightingRecord* light);

// Shows a bitmap file as a full-screen picture for two frames.
void Front_ShowBitmap(const char* fileName);

// Embedded by the controller, video and network screens: a record nothing reads.
class CScreenHelper {
 public:
  virtual ~CScreenHelper() = default;
  int32_t a = 3, b = 0, c = 0;
};

// A screen's entry as a screen module fills it: a set-up callback and the run.
struct SShellEntry {
  void (*setUp)(int parameter);
  void (*run)(int parameter, int* result);
};

// ---- The screens the shell runs (each writes -1 for back, else its choice) ----
void MainMenu_Run(int unused, int* result);
void Playsel_Run(int gameType, int* result);
void LevelSel_Run(int* result);
void CreEdit_Run(int mode, int* result);
void Cresel_Run(int unused, int* result);
void Cresave_Run(int unused, int* result);
void Statedit_Run(int unused, int* result);
void Tricksel_Run(int unused, int* result);
void Multisel_Run(int unused, int* result);
void Carsel_Run(int unused, int* result);
void Handicap_Run(int unused, int* result);
void Options_Run(int unused, int* result);
// The lobby: the next shell screen, or -1.
int NETMENU_Run(int returning);
// Services the shell asks of its neighbours.
void Autotest_Update();
bool NETGAME_IsNetMode();
int NETGAME_GetLevel(int level);
bool Front_ReplayActive();
int Card_LoadReplayFromCD(const char* fileName);
void ResetContestIfCompetition();
extern int AutoTestLevel;
