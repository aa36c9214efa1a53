/*
 * Runs the front end as a loop of passes: each pass handles a pending soft reset, calls the
 * current screen through ShellScreenTable and turns its result into the next ShellScreen. Screens
 * and shell talk through globals such as ShellLevel, ShellGameType and ShellMultiplayer, which
 * choices fill in step by step until PLAY_GAME reads them. Launching a level destroys the package
 * manager and spooler, plays, then rebuilds them with the buffers, texture database and music.
 * FrontEnd2_StartUp must come before the first pass, and for a replay the skaters are swapped in
 * before the level and out after the rebuild.
 */
#include "frontend/shell.h"

#include "frontend/equipselect.h"

#include "parkeditor/triggen.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/endscreen.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/misc.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/util.h"
#include "createskater/custominfo.h"
#include "createskater/texturedb.h"
#include "frontend/controlmenu.h"
#include "frontend/credits.h"
#include "frontend/front.h"
#include "frontend/mouse.h"
#include "frontend/vidmenu.h"
#include "modes/career.h"
#include "modes/tag.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "skater/replay.h"
#include "skater/video.h"

int ShellScreen;
int ShellGameType;
int ShellLevel;
int ShellMultiplayer;
// Cleared just before the editor runs and read straight after it: set means the park is to be
// played. It stays set during that play, so RunPlayGame returns to the editor instead of reading
// StartScreen.
uint8_t EditorTestPlay;
uint8_t ShellQuitRequested;
uint8_t SoftResetFlag;
// Tick at which the start and select chord was first seen; 0 means no chord is being timed.
int SoftResetStartTick;
// A negative voice means no music is playing. The volume is the present level and the target is
// where FrontEnd2_UpdateMusic moves it, so setting the target to 0 fades the loop out and then
// stops it.
int ShellMusicVoice = -1, ShellMusicVolume, ShellMusicTarget;
int& GShellMusicVoice = ShellMusicVoice;
int ShellEditorMode;
int CreEditAppearanceFlag;
// 0 means no credits were asked for. Credits_Run receives this value less one, so 1 becomes 0 and
// 2 becomes 1.
int ShellCreditsKind;
uint8_t OptionsWantControls, OptionsWantVideo;
// The players' own skaters, put aside while a demo plays with the recorded ones.
int ShellSavedSkater[2];
int ShellReselectSkater;
// Also defined by the two-player game select.
int ActivePlayer;
// The two -1 entries match no skater number from zero up, so the first FrontEnd2_RestoreEquipment
// takes its changed-skater branch and fills the rest.
int8_t EquipMemory[6] = {-1, -1, 0, 0, 0, 0};
const void* pGapTable;
CTextureSetDatabase* GTextureSetDatabase;
// A reference, not a copy: writing either name changes the same flag.
uint8_t& GDemoMode = GAttractMode;
char ShellDemoFile[16] = "DemoA.rec";

namespace {

constexpr int kGameCareer = 1;
constexpr int kGamePractice = 2;
constexpr int kGameSingle = 3;
constexpr int kGameHorse = 7;
constexpr int kGameContest = 10;
constexpr int kMusicFull = 0x4000;
// Volume change per update. A full fade takes 121 updates: 120 steps of 136 reach 16320, and the
// last is cut short at 16384.
constexpr int kMusicStep = 136;
constexpr int kSoftResetTicks = 220;
constexpr int kMenuBuffers = 40000;
constexpr int kEditorBuffers = 101000;

// Indexed by EShellScreen, so the order must follow the enum exactly, as must ShellScreenTable.
const char* const ScreenNames[SHELL_SCREEN_COUNT] = {
    "MAIN_MENU",       "SKATER_SELECT",  "LEVEL_SELECT",         "EQUIPMENT_SELECT",
    "CREATA_SKATA",    "LEVEL_EDITOR",   "PLAY_GAME",            "CONTEST_NUMPLAYER_MENU",
    "CONTEST_DIFFICULTY_MENU", "MULTI_SELECT", "CAREER_SELECT",  "CREATE_SELECT",
    "CREATA_SKATA_APEARENCE", "CREATA_SKATA_EQUIP", "CREATA_SKATA_SAVE", "STATS_EDITOR",
    "TRICK_SELECT",    "OPTIONS",        "CREDITS_SCREEN",       "MULTI_HANDICAP",
    "VIDEO_MENU",      "NETWORK_MENU",   "NETWORK_MENU2",        "CONTROLLER_MENU",
};

// Types not listed here, such as kGameHorse, count as two-player games.
bool OnePlayerGame(int type) {
  return type == kGameCareer || type == kGamePractice || type == kGameSingle || type == kGameContest;
}

bool NetShell() { return ShellMultiplayer && NETGAME_IsNetMode(); }

void NewTextureDatabase() {
  delete GTextureSetDatabase;
  GTextureSetDatabase = new CTextureSetDatabase();
}

// The pointer is set to null so that EnsureTextureDatabase can tell that a new database is needed.
void DeleteTextureDatabase() {
  delete GTextureSetDatabase;
  GTextureSetDatabase = nullptr;
}

void EnsureTextureDatabase() {
  if (!GTextureSetDatabase) GTextureSetDatabase = new CTextureSetDatabase();
}

// The old voice stopped and the loop started again, fading in to full volume.
void RestartMusic() {
  // ShellMusicVolume is left alone, so the new loop starts at whatever level the last fade had
  // reached. A caller that wants a fade from silence sets it to 0 first, as BuildFrontEnd does.
  ShellMusicTarget = kMusicFull;
  if (ShellMusicVoice >= 0) SFX_Stop(ShellMusicVoice);
  ShellMusicVoice = -1;
  FrontEnd2_StartMusic();
}

// A package loaded around one screen run.
template <typename Fn>
void WithPackage(const char* name, Fn run) {
  // With no package manager the screen still runs, just without its package.
  if (pPREManager) pPREManager->Load(name, 0);
  run();
  if (pPREManager) pPREManager->Unload(name);
}

void FlashIn() {
  Db_BeginFrame();
  Util_StartScreenFlash(236, 1);
}

// This is a view onto the start of the first replay buffer, so a swap through it changes the
// loaded replay itself.
SVideoHeader* LoadedReplayHeader() { return reinterpret_cast<SVideoHeader*>(ReplayBuffers[0]); }

// The custom record of a recorded player is exchanged with the copy in the replay header.
void SwapCustomInfo(int player, int skater) {
  // Built-in skaters and numbers out of range have no custom record and are left alone. Because
  // the records are exchanged and not copied, a second call with the same player and skater puts
  // both back.
  if (skater < 0 || skater >= GSkaterProfileCount || !(GSkaterProfiles[skater].flags & SKATER_CUSTOM)) return;
  const int index = Get_Custom_Index(skater);
  if (index < 0 || index >= CUSTOM_SLOTS) return;
  SVideoHeader* header = LoadedReplayHeader();
  SCustomInfo* stored = player == 0 ? &header->custom0 : &header->custom1;
  Mem_Swap(&GCustomInfo[index], stored, sizeof(SCustomInfo));
  if (GCustomInfo[index].used > 1) QASSERT(0, "Corrupt custom skater info");
}

bool ReplayCountOk(int count) {
  if (count == 1 || count == 2) return true;
  Log_Printf("Illegal NumSkaters (%d)in replay", count);
  QASSERT(0, "Illegal NumSkaters in replay");
  return false;
}

// Each screen of the shell: runs it and sets ShellScreen to the next.
bool RunMainMenu();
void RunSkaterSelect();
void RunLevelSelect();
void RunPlayGame();
void RunLevelEditor();
void RunOptions();
void RunCredits();

// False when the player quit: the closing screen has been shown.
bool RunMainMenu() {
  Clear_Loaded_Skaters();
  // A menu that writes no code, or one not listed below, leaves ShellScreen at MAIN_MENU and the
  // next pass shows the menu again.
  int code = -1;
  ShellScreenTable[MAIN_MENU](&code);
  switch (code) {
    case MAINMENU_QUIT:
      Log_Printf("\t\tMenuMenu quitting...\r\n");
      PcSys_RunDemoEndScreen();
      Mouse_FreeCursors();
      return false;
    case MAINMENU_PRACTICE:
      ShellGameType = kGamePractice;
      ShellMultiplayer = 0;
      ShellScreen = SKATER_SELECT;
      break;
    case MAINMENU_CAREER:
      ShellGameType = kGameCareer;
      ShellMultiplayer = 0;
      ShellScreen = CAREER_SELECT;
      break;
    case MAINMENU_PARK_EDITOR:
      ShellMultiplayer = 0;
      ShellScreen = LEVEL_EDITOR;
      break;
    case MAINMENU_CREATE:
      ShellScreen = CREATE_SELECT;
      break;
    case MAINMENU_LEVEL_SELECT:
      ShellScreen = LEVEL_SELECT;
      break;
    case MAINMENU_NETWORK:
      ShellMultiplayer = 1;
      ShellScreen = NETWORK_MENU;
      break;
    case MAINMENU_SINGLE:
      ShellGameType = kGameSingle;
      ShellMultiplayer = 0;
      ShellScreen = SKATER_SELECT;
      break;
    case MAINMENU_EQUIPMENT:
      ShellScreen = EQUIPMENT_SELECT;
      break;
    case MAINMENU_DEMO:
      Log_Printf("Loading demo...\n");
      if (!Card_LoadReplayFromCD(ShellDemoFile)) break;  // nothing to play: stay
      ShellMultiplayer = GVideoRestart.numSkaters == 2;
      // Both slots are saved, even for a one-player demo, because RunPlayGame restores both. Each
      // slot must be read before Set_Selected_Skater replaces its skater.
      for (int slot = 0; slot < 2; slot++) {
        ShellSavedSkater[slot] = GSkaterManager.GetSkater(slot);
        Set_Selected_Skater(GVideoRestart.skater[slot], slot);
      }
      ShellLevel = GVideoRestart.level;
      ShellGameType = GVideoRestart.gameType;
      GDemoMode = 1;
      // A replay cannot run on a generated park: FrontEnd2_Launch asserts if this is still set.
      CustomParkLevel = 0;
      ShellScreen = PLAY_GAME;
      break;
    case MAINMENU_OPTIONS:
      ShellScreen = OPTIONS;
      break;
    default:
      break;
  }
  return true;
}

void RunSkaterSelect() {
  FlashIn();
  // The usual next screen is set before the run because the screen may write ShellScreen itself.
  // The EQUIPMENT_SELECT test below depends on this, and setting the default afterwards would lose
  // that choice.
  ShellScreen = LEVEL_SELECT;
  int result = -1;
  ShellScreenTable[SKATER_SELECT](&result);
  if (!GTextureSetDatabase) {
    QASSERT(0, "This database should not have been deleted");
    EnsureTextureDatabase();
  }
  // Back goes to the screen that led here: career select or the main menu for one player, one of
  // the two network menus for multiplayer.
  if (result == -1) {
    if (!ShellMultiplayer)
      ShellScreen = ShellGameType == kGameCareer ? CAREER_SELECT : MAIN_MENU;
    else
      ShellScreen = NETGAME_IsNetMode() ? NETWORK_MENU2 : NETWORK_MENU;
  } else if (NetShell() && ShellScreen != EQUIPMENT_SELECT) {
    ShellScreen = PLAY_GAME;
  }
  // The skater may have changed, so the decks in GCareer are brought into line with the current
  // choice.
  FrontEnd2_RestoreEquipment();
}

void RunLevelSelect() {
  int result = -1;
  WithPackage("levelsel.pre", [&] { ShellScreenTable[LEVEL_SELECT](&result); });
  if (result == -1) {
    // The network menu is the way back just for a two-player game type in network play. Game type
    // 7 there goes to NETWORK_MENU, while career goes to SKATER_SELECT.
    ShellScreen = !OnePlayerGame(ShellGameType) && NetShell() ? NETWORK_MENU : SKATER_SELECT;
    return;
  }
  ShellLevel = result;
  // Level 1 is the generated park, the same number RunLevelEditor uses for a test play.
  CustomParkLevel = result == 1;
  if (InCompetition()) ResetContestIfCompetition();
  ShellScreen = NetShell() ? NETWORK_MENU2 : PLAY_GAME;
}

void RunPlayGame() {
  // FrontEnd2_Launch creates a new database when it rebuilds the front end, so none is needed
  // until then.
  DeleteTextureDatabase();
  ShellMusicTarget = 0;
  // Cleared so that an old request cannot steer the shell: if the level sets nothing, the default
  // case leads to the main menu.
  StartScreen = 0;
  // GLevel takes the level as chosen, before NETGAME_GetLevel may give ShellLevel another value.
  // The launch entry passes on the second one.
  GLevel = ShellLevel;
  ShellLevel = NETGAME_GetLevel(ShellLevel);
  Mouse_FreeCursors();
  int played = 0;
  ShellScreenTable[PLAY_GAME](&played);
  // The demo played with the recorded skaters, so the players' own are selected again before the
  // flag is dropped.
  if (GDemoMode) {
    for (int slot = 0; slot < 2; slot++) Set_Selected_Skater(ShellSavedSkater[slot], slot);
    GDemoMode = 0;
  }
  Misc_ClearVideoRestart();
  if (EditorTestPlay) {
    ShellScreen = LEVEL_EDITOR;
  } else {
    Log_Printf("StartScreen = %d\n", StartScreen);
    switch (StartScreen) {
      case 1:
        ShellScreen = LEVEL_SELECT;
        break;
      case 2:
        ShellScreen = SKATER_SELECT;
        ShellReselectSkater = 1;
        break;
      case 6:
        ShellScreen = PLAY_GAME;
        break;
      default:
        ShellScreen = MAIN_MENU;
        break;
    }
  }
  // Network play overrides every choice above, including the return to the editor.
  if (NetShell()) ShellScreen = NETWORK_MENU2;
}

void RunLevelEditor() {
  DeleteTextureDatabase();
  ShellMusicTarget = 0;
  // The editor works with larger buffers than the menus. The old ones are freed before each new
  // set is made, here and again after the editor closes.
  Db_FreeBuffers();
  Db_Init(kEditorBuffers, 1, 0);
  FlashIn();
  if (!ParkMapState) QASSERT(0, "map must be in memory here");
  if (ParkIsEmpty) EditorGlobal_SetParkName("unsaved park", 0);
  // The key preset and video mode set here are changed to the menus' values as soon as the editor
  // returns; keep the two pairs together.
  PcInput_SetKeyPreset(2);
  WINMAIN_SetVideoMode(1);
  // Cleared here so that a set flag after the run can only come from this editing session.
  EditorTestPlay = 0;
  int edited = 0;
  ShellScreenTable[LEVEL_EDITOR](&edited);
  PcInput_SetKeyPreset(1);
  WINMAIN_SetVideoMode(2);
  Db_FreeBuffers();
  Db_Init(kMenuBuffers, 1, 1);
  NewTextureDatabase();
  RestartMusic();
  if (EditorTestPlay) {
    CustomParkLevel = 1;
    ShellLevel = 1;
    // A test play in multiplayer uses a two-player type, otherwise one-player practice.
    ShellGameType = ShellMultiplayer ? kGameHorse : kGamePractice;
    ShellScreen = PLAY_GAME;
  } else {
    CustomParkLevel = 0;
    ShellScreen = MAIN_MENU;
  }
}

void RunOptions() {
  FlashIn();
  // Zeroed before the run, so a nonzero value afterwards means this visit asked for the credits.
  ShellCreditsKind = 0;
  int result = -1;
  ShellScreenTable[OPTIONS](&result);
  // Each request is cleared as it is taken, otherwise the next visit to the options would jump
  // there again. If both are set, the controls go first and the video request stays set.
  if (OptionsWantControls) {
    OptionsWantControls = 0;
    ShellScreen = CONTROLLER_MENU;
  } else if (OptionsWantVideo) {
    OptionsWantVideo = 0;
    ShellScreen = VIDEO_MENU;
  } else {
    ShellScreen = MAIN_MENU;
  }
  // The order of these tests is their rank: an active replay overrides the submenus, and the
  // credits override both.
  if (Front_ReplayActive()) ShellScreen = PLAY_GAME;
  if (ShellCreditsKind != 0) ShellScreen = CREDITS_SCREEN;
}

void RunCredits() {
  if (ShellCreditsKind - 1 == 1) ShellMusicTarget = 0;  // the credits play music of their own
  int result = 0;
  ShellScreenTable[CREDITS_SCREEN](&result);
  RestartMusic();
  ShellScreen = OPTIONS;
}

// The package manager, spooler, sound bank, buffers, database and music of the front end.
void BuildFrontEnd(int buffers) {
  PRE_CreateManager();
  Spooler_Create();
  SFX_OpenBank("shell.vab");
  Db_Init(buffers, 1, 1);
  NewTextureDatabase();
  // Silence first, so that RestartMusic fades the loop in from nothing.
  ShellMusicVolume = 0;
  RestartMusic();
}

}  // namespace

// ---- The screen table ----

namespace {
// These small adapters give screens with different parameters and return styles the one signature
// the table needs.
void RunMainMenuScreen(int* r) { MainMenu_Run(0, r); }
// The skater and level choice need their models and pictures; a data set without them (the
// sample set has neither) keeps the current skater and the first level, so play goes on.
void RunPlaysel(int* r) {
  // The presence of this file stands for the whole set of skater select data. The result 0 counts
  // as a choice, where -1 would send the player back and block the way to a level.
  if (!FileIO_Exists("anims_fe.psx")) {
    Log_Printf("No skater select data: the current skater plays\n");
    *r = 0;
    return;
  }
  Playsel_Run(ShellGameType, r);
}
void RunLevelSel(int* r) {
  if (!FileIO_Exists("globe.psx")) {
    // RunLevelSelect takes the 0 as level 0, which also turns CustomParkLevel off.
    Log_Printf("No level select data: the first level is played\n");
    *r = 0;
    return;
  }
  LevelSel_Run(r);
}
void RunEquipSel(int* r) { *r = EquipSel_Run(ShellGameType, ActivePlayer); }
void RunCreEdit(int* r) { CreEdit_Run(ShellEditorMode, r); }
void RunCreEditAppearance(int* r) { CreEdit_Run(1, r); }
void RunEditor(int* r) {
  // The editor module is loaded just for this call and unloaded again once the editor returns.
  EditorGlobal_LoadEditorModule();
  EditorGlobal_CallEditor(0, nullptr);
  EditorGlobal_UnloadEditorModule();
  *r = 0;
}
void RunLaunch(int* r) {
  FrontEnd2_Launch(ShellLevel, ShellGameType);
  *r = 0;
}
void RunCresel(int* r) { Cresel_Run(0, r); }
void RunCresave(int* r) { Cresave_Run(0, r); }
void RunStatedit(int* r) { Statedit_Run(0, r); }
void RunTricksel(int* r) { Tricksel_Run(0, r); }
void RunMultisel(int* r) { Multisel_Run(0, r); }
void RunCarsel(int* r) { Carsel_Run(0, r); }
void RunHandicap(int* r) { Handicap_Run(0, r); }
void RunOptionsScreen(int* r) { Options_Run(0, r); }
void RunCreditsScreen(int* r) {
  Credits_Run(ShellCreditsKind - 1);
  *r = 0;
}
void RunVideo(int* r) { *r = VIDMENU_Run(); }
void RunControls(int* r) { *r = ControlMenu_Run(); }
void RunNetwork(int* r) { *r = NETMENU_Run(0); }
void RunNetwork2(int* r) { *r = NETMENU_Run(1); }
// Fills the slots of the two contest menus, so the table has no null entry.
void RunNothing(int* r) { *r = -1; }
}  // namespace

// Indexed by screen id. The two create-a-skater entries differ in mode: one passes
// ShellEditorMode, the appearance one a fixed 1.
ShellRunFn ShellScreenTable[SHELL_SCREEN_COUNT] = {
    RunMainMenuScreen, RunPlaysel,  RunLevelSel,      RunEquipSel,       RunCreEdit,  RunEditor,
    RunLaunch,         RunNothing,  RunNothing,       RunMultisel,       RunCarsel,   RunCresel,
    RunCreEditAppearance, RunEquipSel, RunCresave,    RunStatedit,       RunTricksel, RunOptionsScreen,
    RunCreditsScreen,  RunHandicap, RunVideo,         RunNetwork,        RunNetwork2, RunControls,
};

const char* FrontEnd2_ScreenName(int screen) {
  return screen >= 0 && screen < SHELL_SCREEN_COUNT ? ScreenNames[screen] : "?";
}

void FrontEnd2_StartUp() {
  // AutoTestLevel counts from 1 and ShellLevel from 0, so the default of 1 gives level 0.
  ShellLevel = AutoTestLevel - 1;
  ShellScreen = MAIN_MENU;
  ShellGameType = kGamePractice;
  ShellMultiplayer = 0;
  EditorTestPlay = 0;
  CustomParkLevel = 0;
  Db_FreeBuffers();
  // 0 marks that no park map is held; the map is then allocated and given its default name.
  ParkMapState = 0;
  EditorGlobal_AllocMap();
  snprintf(ParkName, sizeof(ParkName), "%s", "empty park");
  SFX_OpenBank("shell.vab");
  Db_AllocBuffers(kMenuBuffers, 1);
  NewTextureDatabase();
  ShellMusicVolume = 0;
  ShellMusicTarget = kMusicFull;
  FrontEnd2_StartMusic();
  PRE_CreateManager();
  Spooler_Create();
  Create_InitCustomSkaters();
  FrontEnd2_RestoreEquipment();
  Mouse_LoadCursors();
}

bool FrontEnd2_Pass() {
  // A second active player is expected just in the three screens where one player at a time makes
  // a choice. The pass goes on after the report.
  if (ActivePlayer != 0 && ShellScreen != SKATER_SELECT && ShellScreen != EQUIPMENT_SELECT &&
      ShellScreen != CREATA_SKATA_APEARENCE) {
    Log_Printf("Bad active player %d\n", ActivePlayer);
    QASSERT(0, "Bad active player");
  }
  // The flag must be cleared here, or the next screen loop that polls it would leave at once.
  if (Front_CheckSoftReset()) {
    Front_ClearSoftReset();
    ShellScreen = MAIN_MENU;
  }
  Autotest_Update();
  Log_Printf("\t\tShell Screen: %d - %s\n", ShellScreen, FrontEnd2_ScreenName(ShellScreen));
  // Starting at -1 makes a screen that writes no result count as back.
  int result = -1;
  switch (ShellScreen) {
    case MAIN_MENU:
      if (!RunMainMenu()) return false;
      break;
    case SKATER_SELECT:
      RunSkaterSelect();
      break;
    case LEVEL_SELECT:
      RunLevelSelect();
      break;
    case EQUIPMENT_SELECT:
    case CREATA_SKATA_EQUIP: {
      // Kept before the run, so the routing below follows the screen that was run even if
      // ShellScreen changes meanwhile.
      const int from = ShellScreen;
      if (pPREManager) {
        pPREManager->Load("equipsel.pre", 0);
        pPREManager->Load("eqlogos.pre", 0);
      }
      ShellScreenTable[from](&result);
      if (pPREManager) {
        pPREManager->Unload("eqlogos.pre");
        pPREManager->Unload("equipsel.pre");
      }
      if (from == EQUIPMENT_SELECT) {
        ShellScreen = SKATER_SELECT;
      } else if (result == -1) {
        // Returning from equipment reopens the skater editor in mode 3, while coming from
        // CREATE_SELECT starts it in mode 0.
        ShellEditorMode = 3;
        ShellScreen = CREATA_SKATA;
      } else {
        ShellScreen = CREATA_SKATA_SAVE;
      }
      break;
    }
    case CREATA_SKATA:
      CreEditAppearanceFlag = 0;
      ShellScreenTable[CREATA_SKATA](&result);
      // The database is made again if the editor left none, since the skater select asserts when
      // it is missing.
      EnsureTextureDatabase();
      ShellScreen = result == -1 ? CREATE_SELECT : CREATA_SKATA_EQUIP;
      break;
    case CREATE_SELECT:
      WithPackage("cresel.pre", [&] { ShellScreenTable[CREATE_SELECT](&result); });
      if (result == -1) {
        ShellScreen = MAIN_MENU;
      } else {
        ShellEditorMode = 0;
        ShellScreen = CREATA_SKATA;
      }
      break;
    case CREATA_SKATA_APEARENCE:
      CreEditAppearanceFlag = 1;
      ShellScreenTable[CREATA_SKATA_APEARENCE](&result);
      EnsureTextureDatabase();
      ShellScreen = SKATER_SELECT;
      break;
    case CREATA_SKATA_SAVE:
      ShellScreenTable[CREATA_SKATA_SAVE](&result);
      ShellScreen = result == -1 ? CREATA_SKATA_EQUIP : MAIN_MENU;
      break;
    case STATS_EDITOR:
      WithPackage("statedit.pre", [&] { ShellScreenTable[STATS_EDITOR](&result); });
      ShellScreen = SKATER_SELECT;
      break;
    case TRICK_SELECT:
      WithPackage("tricksel.pre", [&] { ShellScreenTable[TRICK_SELECT](&result); });
      ShellScreen = SKATER_SELECT;
      break;
    case MULTI_SELECT:
      // The screen works on MultiselGameType, so the game type is handed over before the run and
      // taken back after it.
      MultiselGameType = ShellGameType;
      ShellScreenTable[MULTI_SELECT](&result);
      ShellGameType = MultiselGameType;
      ShellScreen = result == -1 ? MAIN_MENU : SKATER_SELECT;
      break;
    case CAREER_SELECT:
      ShellScreenTable[CAREER_SELECT](&result);
      ShellScreen = result == -1 ? MAIN_MENU : SKATER_SELECT;
      break;
    case MULTI_HANDICAP:
      ShellScreenTable[MULTI_HANDICAP](&result);
      ShellScreen = result == -1 ? SKATER_SELECT : LEVEL_SELECT;
      break;
    case OPTIONS:
      RunOptions();
      break;
    case CREDITS_SCREEN:
      RunCredits();
      break;
    case VIDEO_MENU:
      ShellScreenTable[VIDEO_MENU](&result);
      ShellScreen = OPTIONS;
      break;
    case CONTROLLER_MENU:
      ShellScreenTable[CONTROLLER_MENU](&result);
      ShellScreen = OPTIONS;
      break;
    case NETWORK_MENU:
    case NETWORK_MENU2: {
      const bool second = ShellScreen == NETWORK_MENU2;
      ShellScreenTable[ShellScreen](&result);
      const int next = result;
      // Other results are screen ids themselves: 6 goes straight to PLAY_GAME. A number outside
      // the table, such as 24, leaves ShellScreen alone and the same menu runs again.
      if (next == -1)
        ShellScreen = second ? SKATER_SELECT : MAIN_MENU;
      else if (next >= 0 && next < SHELL_SCREEN_COUNT)
        ShellScreen = next;
      break;
    }
    case LEVEL_EDITOR:
      RunLevelEditor();
      break;
    case PLAY_GAME:
      RunPlayGame();
      break;
    default:
      // The contest menus (and any id out of range) have no screen: the shell only loops.
      break;
  }
  return true;
}

void FrontEnd2_Run() {
  FrontEnd2_StartUp();
  if (ShellQuitRequested) return;
  // A quit request is seen between passes; a false return means the main menu has already shown
  // the closing screen.
  while (!ShellQuitRequested)
    if (!FrontEnd2_Pass()) return;
}

int FrontEnd2_NumPlayers(int gameType) { return OnePlayerGame(gameType) ? 1 : 2; }

void FrontEnd2_Launch(int level, int gameType) {
  Log_Printf("\t\tLaunch The Game Level: %d, Mode: %d\r\n", level, gameType);
  // Remembered before the level runs, because the same answer must decide the swap back at the
  // end.
  const bool replay = Front_ReplayActive();
  if (replay) {
    if (CustomParkLevel) QASSERT(0, "Can't do replay on generated level");
    // Must come before the level loads, so that it starts with the recorded skaters and their
    // custom records.
    FrontEnd2_SwapInReplaySkaters();
    level = GVideoRestart.level;
    gameType = GVideoRestart.gameType;
  }
  PRE_DeleteManager();
  Spooler_Destroy();
  // A Triangle press made in the menus is wiped from all pads so that it does not carry over into
  // the level.
  for (SPad& pad : Pads) {
    pad.buttons[PAD_TRIANGLE].held = 0;
    pad.buttons[PAD_TRIANGLE].pressed = 0;
  }
  GGameType = gameType;
  GNumPlayers = FrontEnd2_NumPlayers(gameType);
  if (CustomParkLevel) {
    // The career rules read the generated park's own gaps.
    pGapTable = CustomParkGaps;
    GGapTable = CustomParkGaps;
  } else {
    pGapTable = GGapTable;  // the levels' own table
    EditorGlobal_ReleaseMap();
  }
  // Copied now because the level may change CustomParkLevel before the region is cleared.
  const bool park = CustomParkLevel != 0;
  LaunchGame(level);
  if (park) ClearRegion(CustomParkRegion, 0);
  Init_HardReset();
  Db_FreeBuffers();
  // The map may have been released before the launch. The shell needs one in memory, as
  // RunLevelEditor asserts.
  if (ParkMapState == 0) {
    EditorGlobal_AllocMap();
    snprintf(ParkName, sizeof(ParkName), "%s", "empty park");
  }
  // After a test play the shell returns to the editor, so the buffers get the editor's size.
  BuildFrontEnd(EditorTestPlay ? kEditorBuffers : kMenuBuffers);
  if (replay) FrontEnd2_SwapOutReplaySkaters();
}

// ---- Replay skaters ----

void FrontEnd2_SwapInReplaySkaters() {
  // GVideoRestart serves as the store for the players' own choice. With own skater 3 and recorded
  // skater 7, slot i ends up playing 7 while GVideoRestart.skater[i] holds 3 for the swap back.
  const int count = GVideoRestart.numSkaters;
  if (!ReplayCountOk(count)) return;
  for (int i = 0; i < count; i++) {
    GSkaterManager.SetCurrentSlot(i);
    // The own skater and costume must be read before the next calls overwrite them.
    const int ownSkater = GSkaterManager.GetSkater(i);
    const int ownCostume = GSkaterManager.GetCostume(i);
    const int skater = GVideoRestart.skater[i];
    Set_Selected_Skater(skater, i);
    GSkaterManager.SetCostume(i, GVideoRestart.costume[i], 0);
    SwapCustomInfo(i, skater);
    GVideoRestart.skater[i] = static_cast<uint8_t>(ownSkater);
    GVideoRestart.costume[i] = static_cast<uint8_t>(ownCostume);
  }
  GSkaterManager.SetCurrentSlot(0);
}

void FrontEnd2_SwapOutReplaySkaters() {
  // By now the replay loader has made the count negative.
  const int count = -GVideoRestart.numSkaters;
  if (!ReplayCountOk(count)) return;
  for (int i = 0; i < count; i++) {
    GSkaterManager.SetCurrentSlot(i);
    // At this point the slot still holds the recorded skater, which SwapCustomInfo needs to find
    // the same record. Selecting the own skater first would exchange the wrong one.
    const int recorded = GSkaterManager.GetSkater(i);
    SwapCustomInfo(i, recorded);
    Set_Selected_Skater(GVideoRestart.skater[i], i);
    GSkaterManager.SetCostume(i, GVideoRestart.costume[i], 0);
  }
  GSkaterManager.SetCurrentSlot(0);
}

// ---- Equipment, decks and light ----

void FrontEnd2_RestoreEquipment() {
  // A changed skater gets the deck set of its own number and deck 0; an unchanged one gets back
  // its remembered set and deck. If slot 1 goes from skater 2 to 5, entries 1 and 5 become 5 and
  // entry 3 becomes 0.
  for (int slot = 0; slot < 2; slot++) {
    const int skater = GSkaterManager.GetSkater(slot);
    if (skater != EquipMemory[slot]) {
      EquipMemory[slot] = static_cast<int8_t>(skater);
      EquipMemory[4 + slot] = static_cast<int8_t>(skater);
      GCareer.deckSet[slot] = static_cast<int8_t>(skater);
      EquipMemory[2 + slot] = 0;
      GCareer.deck[slot] = 0;
    } else {
      GCareer.deckSet[slot] = EquipMemory[4 + slot];
      GCareer.deck[slot] = EquipMemory[2 + slot];
    }
  }
}

const SDeck* FrontEnd2_GetDeck(int set, int deck) { return Skater_GetDeck(set, deck); }

void FrontEnd2_SetupLight(SLightingRecord* light) {
  if (!light) {
    QASSERT(0, "No light");
    return;
  }
  *light = M3dDefaultLighting;
  // The default light is copied first, and the changes from here on touch just this copy: the
  // third direction is replaced, the second colour column halved and the third doubled.
  light->direction[2][0] = -4017;
  light->direction[2][1] = 0;
  light->direction[2][2] = -799;
  for (int c = 0; c < 3; c++) {
    light->colour[c][1] = static_cast<int16_t>(light->colour[c][1] / 2);
    light->colour[c][2] = static_cast<int16_t>(light->colour[c][2] * 2);
  }
  // Multiplying first keeps the fraction: 101 becomes 303 / 2 = 151, whereas 3 / 2 worked out
  // first would be 1 and change nothing.
  for (int32_t& a : light->ambient) a = a * 3 / 2;
}

// ---- Pictures, music and the soft reset ----

void Front_ShowBitmap(const char* fileName) {
  // The file whole, as a full-screen sprite (which takes the buffer over), drawn for two
  // frames behind everything else and released.
  int32_t size = FileIO_Open(fileName);
  if (size <= 0) {
    Log_Printf("\nFile %s not found", fileName);
    return;
  }
  auto* data = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  if (!data) return;
  FileIO_Load(data);
  // Waits for the load to finish, since the sprite reads the buffer next.
  FileIO_Sync();
  auto* sprite = new D3DSprite(data, size, fileName, 0);
  for (int frame = 0; frame < 2; frame++) {
    Db_BeginFrame();
    sprite->Draw(pDoubleBuffer->ViewOT, 0, 0);
    Db_EndFrame();
  }
  delete sprite;
}

void FrontEnd2_StartMusic() {
  // The master volume is raised just for the start of the loop and put back at once, so the
  // player's setting for other sounds is kept.
  const int master = SFXMasterVolume;
  SFXMasterVolume = 16383;
  ShellMusicVoice = SFX_Play(157, ShellMusicVolume, 0);
  SFXMasterVolume = master;
}

// Moves the volume one step towards the target without passing it: 16320 + 136 would be 16456, so
// it stops at 16384. When fading out, the voice is not stopped on the update that reaches 0 but on
// the following one.
void FrontEnd2_UpdateMusic() {
  if (ShellMusicVoice < 0) return;
  if (ShellMusicVolume == ShellMusicTarget) {
    if (ShellMusicTarget == 0) {
      SFX_Stop(ShellMusicVoice);
      ShellMusicVoice = -1;
    }
    return;
  }
  if (ShellMusicVolume < ShellMusicTarget)
    ShellMusicVolume = ShellMusicVolume + kMusicStep > ShellMusicTarget ? ShellMusicTarget : ShellMusicVolume + kMusicStep;
  else
    ShellMusicVolume = ShellMusicVolume - kMusicStep < ShellMusicTarget ? ShellMusicTarget : ShellMusicVolume - kMusicStep;
  SFX_SetVolume(ShellMusicVoice, ShellMusicVolume, ShellMusicVolume);
}

bool Front_CheckSoftReset() {
  // Once set, the flag keeps answering true until Front_ClearSoftReset, so nested screen loops can
  // all leave one after another.
  if (SoftResetFlag) return true;
  auto chord = [](const SPad& pad) { return pad.buttons[PAD_START].held && pad.buttons[PAD_SELECT].held; };
  if (chord(Pads[0]) || chord(Pads[1])) {
    // The start tick is noted once per hold, and either pad keeps it running. A chord first seen
    // at tick 1000 triggers at 1221, since a difference of exactly 220 is not enough.
    if (SoftResetStartTick == 0) SoftResetStartTick = TotalVblanks;
    if (TotalVblanks - SoftResetStartTick > kSoftResetTicks) {
      Front_BlankScreen();
      SoftResetFlag = 1;
      return true;
    }
  } else {
    SoftResetStartTick = 0;
  }
  // A quit request also makes the screens leave, but without setting the flag.
  return ShellQuitRequested != 0;
}

void Front_ClearSoftReset() { SoftResetFlag = 0; }

namespace {
void NoScreenSetUp() {}
}  // namespace

void Shell_FillScreenEntry(SShellScreenEntry* entry, void (*run)(int, int*)) {
  if (!entry) return;
  // An empty callback is stored instead of null, so the entry's setup can be called without a
  // test.
  entry->setup = NoScreenSetUp;
  entry->run = run;
}

// The automatic test driver's level, counted from 1: the shell starts on the first row.
int AutoTestLevel = 1;

