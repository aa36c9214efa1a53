/*
 * Takes the game from start-up through the title screen to the front end, and runs a level from
 * loading to teardown. LaunchGame loads a level and calls RunLevel, again after an in-place
 * restart; RunLevel sets the level up, then repeats input, update, draw and frame end while
 * GLevelState is 0. Code anywhere in a frame ends the level by writing another value there, and
 * LaunchGame reads that value to choose between restarting and leaving. GameOver does not stop the
 * loop itself: it sets GState to 1, and UpdateIdleAnims then counts down to the end-of-level
 * screen. UpdateFrameTiming turns measured ticks into the time factors and the game clock, and the
 * GameRun functions can replace real time with fixed steps and limit the length of a loop.
 */
#include "core/gamemain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/crowd.h"
#include "core/fileio.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/misc.h"
#include "core/reloc.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/texnode.h"
#include "core/music.h"
#include "core/pad.h"
#include "core/util.h"
#include "core/views.h"
#include "createskater/create.h"
#include "frontend/front.h"
#include "frontend/gamefmv.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/shell.h"
#include "modes/card.h"
#include "modes/career.h"
#include "modes/panel.h"
#include "modes/tag.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "objects/campt.h"
#include "objects/gameobject.h"
#include "objects/super.h"
#include "objects/shatter.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/psxlib.h"
#include "Pc/texture.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "platform/win32/window.h"
#include "platform/winmm/timer.h"
#include "render/dbuffer.h"
#include "render/fade.h"
#include "render/font.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "render/m3d.h"
#include "render/rect.h"
#include "skater/rail.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"
#include "skater/video.h"

int GLevel;
int GGameType;
int GNumPlayers = 1;
int GLevelState;
CRuvak* GSkaters[2];
int GState;
// Set to 80 by GameOver and lowered by UpdateIdleAnims, one per frame, in frames where the skaters
// stand.
int EndRunCountdown;
int EndRunCameraTurn;
// While nonzero, ReadInput wipes the matching pad after the buttons are mapped, so later code in
// the frame sees no input from it.
int BlockPad1;
int BlockPad2;
int QueuedMovie;
int ResumeMovieFrontMode = 48;
// Bit mask of goals already done: 1, 2 and 4 stand for career goal types 6, 1 and 3. Outside
// career mode it is 7, or comes from a replay header.
uint8_t GLevelGoalsDone;
uint32_t GLevelWords[2];
int GLevelFrameCount;

int GFrameTimeFactor = 256;
int GFrameTimeFactorSq = 256;
int GFrameTicksScaled;
// Whole part of ClockAccumulator / 256. It moves by 2 in a frame whose time factor is 256 and
// stands still while the game is paused.
int GGameClock;

namespace {

// Frame timing: game ticks of the last three frames, the last game tick seen, and the scaled
// clock's accumulator in 1/256 ticks.
int TickHistory[3] = {2, 2, 2};
// The slot of TickHistory that the next unpaused frame overwrites, 0 to 2.
int TickHistoryIndex;
int LastGameTick;
int ClockAccumulator;

// The name of the next attract-mode demo; its fifth character runs A to J.
char DemoName[] = "DemoA.rec";

// Whole-program runs.
int FrameLimit;
// Fixed ticks per frame on the fake clock; 0 leaves the loops on real time.
int FrameTicks;
int LoopFrames;

constexpr int kGameTypeHorse = 7;
constexpr int kGameTypeContest = 10;

// On the ground counts as standing unless a manual is in progress; the stopped state counts
// regardless of it.
bool Stands(const CRuvak* s) {
  return (s->mPhysicsState == PHYS_GROUND && !s->mManual) || s->mPhysicsState == PHYS_STOPPED;
}

// Empty slots are passed over, so one skater is enough, and with no skaters the answer is true.
bool EverySkaterStands() {
  for (CRuvak* s : GSkaters)
    if (s && !Stands(s)) return false;
  return true;
}

// Wipes a pad but carries the held state of one button across the wipe; that button's other fields
// are cleared with the rest.
void ClearPadKeeping(int pad, int button) {
  uint8_t held = Pads[pad].buttons[button].held;
  Pad_ClearPad(pad);
  Pads[pad].buttons[button].held = held;
}

// HORSE and contest use a single view even when GNumPlayers is 2, so the player count alone does
// not tell how the screen is divided.
bool OneView() {
  return GNumPlayers == 1 || GGameType == kGameTypeHorse || GGameType == kGameTypeContest;
}

bool LevelHasMovieScreen() {
  return GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS && GLevelTable[GLevel].levelMovie != 0;
}

}  // namespace

void EntryHook() {}
void FrameShownHook() {}

// GameRun_Init comes first so that the frame limit and the fixed step already apply to the title
// screen's loop. Control stays in FrontEnd2_Run until the front end returns.
int GameMain() {
  GameRun_Init();
  Reloc_InitHook();
  Career_DefaultOptions();
  Init_AtStart();
  Init_HardReset();
  Db_Init(0, 0, 1);
  Mem_InitHook();
  EntryHook();
  ShowTitleScreen();
  FrontEnd2_Run();
  QASSERT(0, "Compiled as Demodisk");
  return 0;
}

void ShowTitleScreen() {
  Front_ShowBitmap("q9bgd0.bmp");
  GameRun_NewLoop();
  int32_t start = TotalVblanks;
  // Elapsed ticks are compared, so the wait ends at the first count above 100, or earlier when the
  // frame limit is reached.
  while (TotalVblanks - start <= 100) {
    GameRun_FrameStep();
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    if (GameRun_FrameLimitReached()) break;
  }
  auto clearFour = [] {
    for (SPad& pad : Pads) {
      pad.buttons[PAD_START].pressed = 0;
      pad.buttons[PAD_CROSS].pressed = 0;
    }
  };
  Pad_Update();
  clearFour();
  // Polls at most twice more and stops at the first START or CROSS press. The presses are cleared
  // afterwards in either case, so one made over the title does not reach the front end.
  for (int i = 0; i < 2; i++) {
    Pad_Update();
    bool any = false;
    for (SPad& pad : Pads) any = any || pad.buttons[PAD_START].pressed || pad.buttons[PAD_CROSS].pressed;
    if (any) break;
  }
  clearFour();
}

// Loads a level, runs it until it ends with something other than a restart, then puts the heaps,
// file buffer, player count and video mode back for the front end. An aborted load skips the run
// but still passes through the same teardown.
void LaunchGame(int level) {
  GLevel = level;
  Init_HardReset();
  pCurrentViewport = &Viewports[0];
  Front_InitMenus();
  Video_AllocStreams();
  Campt_Reset();

  WINMAIN_SetVideoMode(1);

  int width = 0, height = 0;
  // The size is read after the mode switch, because the viewport has to cover the new screen and
  // not the front end's.
  PcSys_GetScreenSize(&width, &height);
  Viewports[0].right = static_cast<uint16_t>(width);
  Viewports[0].bottom = static_cast<uint16_t>(height);
  Viewports[0].left = 0;
  Viewports[0].top = 0;

  front_loadgame();

  if (GLoadAborted) {
    GLoadAborted = 0;
    GFrontNextState = GAttractMode ? 4 : 1;
  } else {
    if (GGameType == kGameTypeHorse) Front_Reset();
    // Cleared once per launch, outside the restart loop, so a restart in place does not open the
    // time selection again.
    GTimeSelectFlag = 0;
    GLevelState = 7;
    for (;;) {
      for (SPad& pad : Pads) {
        pad.buttons[PAD_CROSS].held = 1;
        pad.buttons[PAD_CROSS].pressed = 0;
      }
      GCameraToggle = 0;
      // Layout 1 is used under the same condition that makes CreateSkaters build two skaters; keep
      // the two tests in step.
      GLayout = (GNumPlayers == 2 && GGameType != kGameTypeHorse && GGameType != kGameTypeContest) ? 1 : 0;

      RunLevel();

      BlockPad1 = 0;
      BlockPad2 = 0;
      GHorseEnd = 0;
      // RunLevel returns with the value that ended its frame loop. A 7 rebuilds skaters, triggers
      // and rails here without loading the level again; other values leave.
      if (GLevelState != 7) break;
      Log_Printf("ENDCODE_TWEAKJUMP\n");
      Init_Cleanup(CustomParkLevel ? 2 : 1);
      // RunLevel freed the file buffer before its first frame, so it is allocated again before the
      // skaters' models are read.
      FileIO_AllocBuffer();
      CreateSkaters();
      Trig_ParseNodes();
      Rail_SetupRails();
      Trig_ExecuteRestart();
      // A state changed during the rebuild has to be seen here: the next RunLevel goes through
      // StartLevel, which sets it to 0 and would lose it.
      if (GLevelState != 7) break;
    }
    Log_Printf("not .... ENDCODE_TWEAKJUMP, exiting LaunchGame\n");
  }

  if (CustomParkLevel) QV_SERVICE(Spool_ForgetParkColourTable);

  Panel_Uninit();
  Init_HardReset();
  FileIO_AllocBuffer();
  GNumPlayers = 1;
  WINMAIN_SetVideoMode(2);
}

// Sets the level up, runs its frames until GLevelState leaves 0, and releases what the run used.
// The ending value is left in GLevelState for LaunchGame.
void RunLevel() {
  StartLevel();
  // Animation 94, once and whole, for each skater whose animations are loaded.
  for (CRuvak* s : GSkaters)
    if (s && s->AnimCount() > 94) s->RunAnim(94, 0, -1, 0);

  // The file buffer is needed for set-up but not kept during the run; PlayQueuedFMV and LaunchGame
  // allocate it again when they load.
  FileIO_FreeBuffer();
  GLastFrameTick = TotalVblanks;
  for (CRuvak* s : GSkaters)
    if (s) s->mRunStart = GGameClock + 1;

  D3dfunc_ClearBuffers();
  PcInput_SetKeyPreset(0);
  Mouse_LoadCursors();
  ShowCursor(FALSE);
  QV_SERVICE(NETGAME_ReadyToPlay);
  if (GGameType != kGameTypeHorse) Redbook_StartMusic();

  GameRun_NewLoop();
  while (GLevelState == 0) {
    GameRun_FrameStep();
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    ReadInput();
    UpdateFrame();
    QV_SERVICE(NETGAME_Poll);
    // An update that ends the level skips drawing, so no frame is built from a state that is
    // already over.
    if (GLevelState != 0) break;
    Db_BeginGameFrame();
    DrawFrame();
    FrameEnd();
    PlayQueuedFMV();
    // The limit test stands first so that the frame is counted whatever the state is. An ending
    // chosen during the frame is kept, and 8 is set only if the level is still running.
    if (GameRun_FrameLimitReached() && GLevelState == 0) GLevelState = 8;
  }

  PCMOVIE_StopMusic();
  Mouse_FreeCursors();
  QV_SERVICE(NETGAME_EndLevel);
  PcInput_SetKeyPreset(1);
  FogScale = FOG_SCALE_DEFAULT;
  // Allocated by StartLevelObjects on each start, so it must go before a restart makes a new one.
  // The pointer is cleared because it is global and outlives the level.
  delete pItemsObject;
  pItemsObject = nullptr;
  // Pairs with LoadTricks in StartLevelObjects; a restart in place loads the tricks afresh.
  UnloadTricks();
  SpoolSync();
  M3dDepthBiasDefaults[0] = 1;
  Db_BeginGameFrame();
  Db_Init(0, 0, 1);
  Crowd_Stop();
}

void StartLevel() {
  StartLevelObjects();
  ResetFrameTiming();
  Crowd_Start();
  // Must come before Video_Startup, so that a failure state set while a replay is started is not
  // overwritten and ends the frame loop at once.
  GLevelState = 0;
  Video_Startup();
  // Lets the camera settle before the first frame: the skater gets a velocity along its forward
  // direction, the cameras are updated ten times, and the velocity is put back to zero. The skater
  // itself is not updated in between.
  if (CRuvak* s = GSkaters[0]) {
    s->mVelocity = CVector{s->mForward.x * 20, s->mForward.y * 20, s->mForward.z * 20};
    for (int i = 0; i < 10; i++) UpdateObjectList(&CameraList);
    s->mVelocity = CVector{0, 0, 0};
  }
  if (Career_IsCheatOn(CHEAT_DISCO)) TrickOb_TagAll();
}

void StartLevelObjects() {
  pItemsObject = new CItemsObject(0, 0);
  QASSERT(GNumPlayers == 1 || GNumPlayers == 2, "Wrong number of players");
  Tag_Init();
  BlockPad1 = 0;
  BlockPad2 = 0;
  GState = 0;
  GInGameMenuFlag = 0;
  Viewports[0].fovTan = 3413;
  GGameClock = 0;
  ClockAccumulator = 0;
  D3DTIMER_ResetCounters();
  LastGameTick = 0;
  GLevelFrameCount = 0;
  Pad_ClearAll();
  GLevelState = 0;
  // The same seed at each start makes the random sequence begin alike, which a recorded run relies
  // on to play back the same way.
  Util_SeedRandom(UTIL_LEVEL_SEED);
  M3dColij_ResetCaches();
  LoadTricks();
  TrickDb_SetupPlayerTricks();
}

void CreateSkaters() {
  TrickTips_Reset();
  GSkaters[0] = GSkaters[1] = nullptr;
  // Two skaters exist only in split-screen games. HORSE and contest have one skater object at a
  // time, whoever's turn it is.
  int count = (GNumPlayers == 2 && GGameType != kGameTypeHorse && GGameType != kGameTypeContest) ? 2 : 1;
  bool horseSecond = GGameType == kGameTypeHorse && GHorsePlayer == 1;
  for (int i = 0; i < count; i++) {
    CRuvak* skater = new CRuvak;
    GSkaters[i] = skater;
    skater->mPlayer = i;
    skater->mPad = &Pads[i];
    // In HORSE the lone skater is player 0 with pad 0 even on the second player's turn; only its
    // identity and costume come from slot 1. ReadInput swaps the buttons to match.
    int slot = (i == 1 || horseSecond) ? 1 : 0;
    skater->mSkaterId = GSkaterManager.GetSkater(slot);
    QV_SERVICE(NETGAME_SetupPlayer, skater);
    CCamera* camera = new CCamera(skater, static_cast<int16_t>(i));
    skater->mCamera = camera;
    int costume = GSkaterManager.GetCostume(GGameType == kGameTypeHorse ? GHorsePlayer : i);
    // With two skaters on screen the low model is taken for both.
    const char* model = count == 2 ? Get_Skater_LowModel(skater->mSkaterId, costume)
                                   : Get_Skater_Model(skater->mSkaterId, costume);
    SetupSkaterModel(i, skater, model);
    // An id outside the profile table falls back to row 0, so the table is not read out of bounds.
    int row = skater->mSkaterId >= 0 && skater->mSkaterId < GSkaterProfileCount ? skater->mSkaterId : 0;
    if (GSkaterProfiles[row].stance == 0) skater->mDrawMode |= 2;
    skater->SetupBoardStats();
  }
  // Linked after the loop, since the first skater is set up before the second exists.
  if (count == 2) {
    GSkaters[0]->mOtherSkater = GSkaters[1];
    GSkaters[1]->mOtherSkater = GSkaters[0];
  }
  if (InCompetition() && !GVideoLoaded && GSkaters[0]->mCamera) GSkaters[0]->mCamera->StartHeatIntro();
}

// Gives the skater its body from one of three sources: a custom skater loaded into the player's
// slot, a profile flagged as custom, or a ready-made model whose parts are matched to the
// animation's part list. The board picture is then replaced in all three cases.
void SetupSkaterModel(int player, CRuvak* skater, const char* modelName) {
  QASSERT(skater, "No ruvak");
  QASSERT(modelName, "No filename");
  if (!skater || !modelName) return;
  int row = skater->mSkaterId >= 0 && skater->mSkaterId < GSkaterProfileCount ? skater->mSkaterId : 0;
  int slot = player == 1 ? 1 : 0;
  bool swapped = false;
  if (GSkaterManager.IsLoadedSkater(player)) {
    // The slot's custom appearance is swapped in for the set-up and made the selected skater.
    swapped = true;
    GSkaterManager.SetCurrentSlot(player);
    QASSERT(GPlayerCustomSkaters[slot], "No custom skater");
    if (GPlayerCustomSkaters[slot]) Create_AttachSkater(GPlayerCustomSkaters[slot], skater);
  } else if (GSkaterProfiles[row].flags & 2) {
    QASSERT(GPlayerCustomSkaters[slot], "No custom skater");
    if (GPlayerCustomSkaters[slot]) Create_AttachSkater(GPlayerCustomSkaters[slot], skater);
  } else {
    skater->SetModel(modelName);
    // Room for more than the 19 parts of a skater, so a full list is not taken for an overlong one.
    constexpr int kMaxParts = 32;
    char* animNames[kMaxParts];
    char* ownNames[kMaxParts];
    char* animValues[kMaxParts];
    char* ownValues[kMaxParts];
    int animCount = 0, ownCount = 0;
    char* anim = Spool_LoadPartsFile("jl7anim", animNames, animValues, &animCount, kMaxParts);
    char* own = Spool_LoadPartsFile(modelName, ownNames, ownValues, &ownCount, kMaxParts);
    // Matching uses the names read from both files, so it has to finish before the files are
    // freed.
    skater->MatchParts(animNames, animCount, ownNames, ownCount);
    if (anim) Mem_Free(anim);
    if (own) Mem_Free(own);
  }
  // Parts 16, 17 and 18 are looked up once here and their indices kept on the skater.
  for (int k = 0; k < 3; k++) skater->mPartIndex[k] = GetPartIndex(skater, 16 + k);
  if (Spool_FindBoardTexture) {
    if (uint32_t checksum = Spool_FindBoardTexture(skater)) {
      if (const SDeck* deck = FrontEnd2_GetDeck(0, 0)) {
        // The deck's picture name is copied because its third character is changed to 'g':
        // "abc.bmp" becomes "abg.bmp". Names of two characters or fewer stay as they are.
        char name[32];
        snprintf(name, sizeof(name), "%s", deck->picture);
        if (strlen(name) > 2) name[2] = 'g';
        ReplaceTextureWithBMP(checksum, name);
      }
    }
  }
  // The selection was moved for the set-up only, so slot 0 is made current again.
  if (swapped) GSkaterManager.SetCurrentSlot(0);
}

const char* LoadDemo_NextName() { return DemoName; }

// Prepares a saved replay or the next attract-mode demo. Returns 0 on success or when there is
// nothing to load; a demo that fails returns -1 and sets GLevelState to 9, which ends the level
// loop.
int LoadDemo() {
  if (GReplayActive) {
    Video_LoadReplay();
    return 0;
  }
  if (!GAttractMode) return 0;
  char name[sizeof(DemoName)];
  memcpy(name, DemoName, sizeof(name));
  int error = Card_LoadReplayBuffersFromCD(ReplayBuffers[0], ReplayBuffers[1], name);
  // The name moves on before the result is checked, so a demo that cannot be loaded is not tried
  // again next time. After DemoJ comes DemoA; the local copy keeps the name just used for the
  // message.
  DemoName[4] = DemoName[4] >= 'J' ? 'A' : static_cast<char>(DemoName[4] + 1);
  if (error) {
    QASSERT(0, "Could not load demo %s", name);
    GLevelState = 9;
    return -1;
  }
  SVideoHeader header;
  memcpy(&header, ReplayBuffers[0], sizeof(header));
  Video_RestartFromHeader(header);
  if (header.numSkaters != 1 && header.numSkaters != 2) {
    // The count comes from the file and picks the players' streams: any other count is
    // refused as a failed load.
    QASSERT(0, "Bad numskateres in replay %d", header.numSkaters);
    Misc_ClearVideoRestart();
    GLevelState = 9;
    return -1;
  }
  for (int i = 0; i < header.numSkaters; i++) {
    // Each stream is checked against its buffer before it is played.
    if (!Video_AttachLoadedBlock(i, ReplayBuffers[i], REPLAY_BUFFER_SIZE)) {
      // Both pointers are cleared, since the first stream may already be attached when the second
      // is refused.
      GVInfo[0].pBlockStart = GVInfo[1].pBlockStart = nullptr;
      Misc_ClearVideoRestart();
      GLevelState = 9;
      return -1;
    }
  }
  GVideoLoaded = 1;
  // Stored negated, so a demo with two skaters leaves -2 here.
  GVideoRestart.numSkaters = static_cast<int16_t>(-header.numSkaters);
  return 0;
}

// Chooses the goal mask and the two pickup words for the level: from the replay header if a video
// is loaded, from the career otherwise. A game started from a replay that is no longer loaded
// keeps its earlier values.
int SetupLevelMM() {
  if (GVideoLoaded) {
    GLevelGoalsDone = GVideoRestart.goalsDone;
    GLevelWords[0] = GVideoRestart.levelWords[0];
    GLevelWords[1] = GVideoRestart.levelWords[1];
    Log_Printf("Getting video MM from video header %lx,%lx\n", (unsigned long)GLevelWords[0],
               (unsigned long)GLevelWords[1]);
  } else if (!GStartedFromReplay) {
    if (GGameType == 1) {
      // With goal types 6 and 3 done but not 1, the mask is 1 | 4 = 5.
      GLevelGoalsDone = static_cast<uint8_t>((Career_GotGoalOfType(6) ? 1 : 0) | (Career_GotGoalOfType(1) ? 2 : 0) |
                                             (Career_GotGoalOfType(3) ? 4 : 0));
    } else {
      GLevelGoalsDone = 7;
    }
    int level = GLevel >= 0 && GLevel < CAREER_LEVELS ? GLevel : 0;
    SCharacterProgress* progress = Career_GetProgress(GSkaterManager.GetCurrentSkater());
    GLevelWords[0] = progress->moneyPickups[level][0];
    GLevelWords[1] = progress->moneyPickups[level][1];
    Log_Printf("Getting video MM from career %lx,%lx\n", (unsigned long)GLevelWords[0],
               (unsigned long)GLevelWords[1]);
  } else {
    Log_Printf("Leaving MM as it was for the start of the game, as not loaded replay%lx,%lx\n",
               (unsigned long)GLevelWords[0], (unsigned long)GLevelWords[1]);
  }
  return 0;
}

// On the second player's HORSE turn the buttons stay swapped between frames, so that pad 1 drives
// the lone skater on pad 0. They are swapped back around the update, so each physical pad is
// updated over its own earlier state, and then swapped again.
void ReadInput() {
  bool swap = GGameType == kGameTypeHorse && GHorsePlayer == 1;
  if (swap) std::swap(Pads[0].buttons, Pads[1].buttons);
  Pad_UnmapButtons();
  Pad_Update();
  Pad_MapButtons();
  if (swap) std::swap(Pads[0].buttons, Pads[1].buttons);
  // Blocking comes last, after the swap, so it acts on the pads as the game sees them and not as
  // they are plugged in.
  if (BlockPad1) Pad_ClearPad(0);
  if (BlockPad2) Pad_ClearPad(1);
  if (HorsePad2Blocked && GGameType == kGameTypeHorse) Pad_ClearPad(1);
}

// Advances the game by one frame. Idle animations, the end-of-run countdown, messages, spooling
// and file loading go on while the game is paused or frozen; the object lists and effects do not.
void UpdateFrame() {
  UpdateIdleAnims();
  Crowd_Update();
  SetPolyBufferEnd();
  Video_UpdatePlayback();
  BlockInputAfterRun();

  // With one player, or HORSE on a shared pad, the second pad is silenced except for the held
  // state of SELECT.
  if (GNumPlayers == 1 || (GGameType == kGameTypeHorse && GHorseSinglePad)) ClearPadKeeping(1, PAD_SELECT);

  GLevelFrameCount += 1;
  Font_ResetQueue();

  if (!GamePaused && !GameFrozen) {
    Fade_Update();
    Util_ClearEventTable();
    ResetObjectListFlags(&BaddyList);
    ResetObjectListFlags(&EnvironmentalObjectList);
    UpdateObjectList(&MechList);
    // Tested again because updating the skaters can pause the game; the remaining lists are then
    // left for a later frame.
    if (!GamePaused) {
      Bit_UpdateAll();
      UpdateObjectList(&PowerUpList);
      TrickOb_UpdateColours();
      DisplayObjectList(&EnvironmentalObjectList);
      DisplayObjectList(&BackgroundList);
      WakeSuspended();
      UpdateObjectList(&BaddyList);
      Bit_DeleteDead();
      // Turns the camera in the last part of the countdown. From 39 down to 1, with the skaters
      // standing throughout, that is 39 steps of 64, or 2496 in total.
      if (GState == 1 && GGameType != kGameTypeHorse && EndRunCountdown < 40 && EverySkaterStands())
        for (CRuvak* s : GSkaters)
          if (s && s->mCamera) s->mCamera->mYawOffset += EndRunCameraTurn;
    }
  } else {
    // While paused or frozen, cameras move only after the run has ended, and power-ups merely play
    // out animations that have not finished.
    if (GState == 1) UpdateObjectList(&CameraList);
    for (CGameObject* o = PowerUpList; o; o = Obj_Next(o))
      if ((o->mRenderFlags & 0x0002) && !static_cast<CSuper*>(o)->AnimFinished()) static_cast<CSuper*>(o)->UpdateAnim();
  }

  Shatter_PlayPendingSound();
  Panel_DrawDebugInfo();
  TrickTips_Update();
  Mess_UpdateMessages();
  Spool_Update();
  FileIO_Continue();

  if (GGameType == kGameTypeHorse) {
    if (!GHorseLettersShown) {
      Front_PrintHorseLetters();
      GHorseEnd = 1;
    } else if (!GHorseEnd) {
      GHorseEnd = 1;
      Front_SwitchOnEndLevelMenu();
    }
  } else if ((GGameType == 5 || GGameType == 8 || GGameType == 9) && !GTimeSelectFlag && GFrontMode == 0 &&
             !Video_IsPlayback()) {
    // Set before the menu opens, so the selection is offered once per launch.
    GTimeSelectFlag = 1;
    Front_SwitchOnTimeSelect();
  }

  if (MechList && MechList->IsDead()) GLevelState = 2;
}

// Handles the wait after a run: stopped skaters play animation 93 once and then repeat 95, while
// the countdown runs to the end-of-level screen. A frame in which a skater is not standing leaves
// both untouched.
void UpdateIdleAnims() {
  if (!EverySkaterStands()) return;
  if (GState == 1) {
    for (CRuvak* s : GSkaters) {
      if (!s || s->mPhysicsState != PHYS_STOPPED) continue;
      if (s->mAnim != 0 && s->mAnim != 93 && s->mAnim != 95) {
        Log_Printf("Running ANIM_STEPOFFBOARD\n");
        s->RunAnim(93, 0, -1, 0);
      } else if ((s->mAnim == 93 || s->mAnim == 95) && s->AnimFinished()) {
        Log_Printf("Running ANIM_BORED\n");
        s->RunAnim(95, 0, -1, 0);
      }
    }
  }
  if (GState != 1) return;
  if (--EndRunCountdown > 0) return;
  bool pending = false;
  if (GGameType != kGameTypeHorse)
    for (CRuvak* s : GSkaters)
      if (s && s->mPanel.mLandedTotal) pending = true;
  // A landed total not yet added to the score holds the end screen back. The owner adds it by
  // holding a face button; meanwhile the camera stops turning.
  if (pending) {
    EndRunCameraTurn = 0;
    // At 1, the next frame's decrement gives 0 and leads here again, so the check repeats each
    // frame until the totals are gone.
    EndRunCountdown = 1;
    for (CRuvak* s : GSkaters) {
      if (!s || !s->mPanel.mLandedTotal || !s->mPad) continue;
      const SPadButton* b = s->mPad->buttons;
      if (b[PAD_TRIANGLE].held || b[PAD_SQUARE].held || b[PAD_CIRCLE].held || b[PAD_CROSS].held) {
        s->mPanel.mScore += static_cast<uint32_t>(s->mPanel.mLandedTotal);
        s->mPanel.mLandedTotal = 0;
      }
    }
    return;
  }
  for (CRuvak* s : GSkaters)
    if (s) StopLoopingSounds(s);
  GState = 0;
  Front_EndLevel();
}

// Once a run is over, a standing skater's pad is wiped apart from CIRCLE, and DOWN is forced to
// held. A skater still moving or in the air keeps its controls until it stands.
void BlockInputAfterRun() {
  if (GState != 1 || GamePaused) return;
  for (int i = 0; i < 2; i++) {
    if (i == 1 && GNumPlayers != 2) break;
    CRuvak* s = GSkaters[i];
    if (!s || !Stands(s)) continue;
    ClearPadKeeping(i, PAD_CIRCLE);
    Pads[i].buttons[PAD_DOWN].held = 1;
  }
}

// Ends the run: updates the two-player record for graffiti and tag, then starts the countdown that
// UpdateIdleAnims finishes.
void GameOver() {
  QV_SERVICE(NETGAME_GameOver);
  Redbook_FadeOut();
  if ((GGameType == 8 || GGameType == 9) && GSkaters[0] && GSkaters[1]) {
    int winner = -1;
    if (GGameType == 8) {
      if (GSkaters[0]->mGraffitiCount != GSkaters[1]->mGraffitiCount)
        winner = GSkaters[0]->mGraffitiCount > GSkaters[1]->mGraffitiCount ? 0 : 1;
    } else {
      // Equal tag values give the win to player 0, while equal graffiti counts leave the winner at
      // -1 and the wins untouched.
      winner = GSkaters[1]->mTagValue > GSkaters[0]->mTagValue ? 1 : 0;
    }
    if (winner >= 0) {
      int loser = 1 - winner;
      GTwoPlayerRecord.wins[winner]++;
      GTwoPlayerRecord.losses[loser]++;
      // Positive streaks count wins, negative ones losses. A winner at -3 goes to 1 and the loser
      // gets -1; a winner at 2 goes to 3 and the loser gets -3.
      int& streak = GTwoPlayerRecord.streak[winner];
      streak = streak < 0 ? 1 : streak + 1;
      GTwoPlayerRecord.streak[loser] = -streak;
    }
    if (GGameType == 8)
      for (int p = 0; p < 2; p++)
        if (GSkaters[p]->mGraffitiCount > GTwoPlayerRecord.bestGraffiti[p])
          GTwoPlayerRecord.bestGraffiti[p] = GSkaters[p]->mGraffitiCount;
  }
  // A call during the countdown does not start it over.
  if (GState == 0) {
    GState = 1;
    EndRunCountdown = 80;
    EndRunCameraTurn = 64;
    if (GSkaters[1]) GSkaters[1]->mPendingFlag = 0;
  }
}

void DrawFrame() {
  UpdateFrameTiming();
  RenderFrame();
  if (GAttractMode) Front_DrawDemoMode();
  if (LevelHasMovieScreen() && OneView())
    Gamefmv_UpdateMovie(M3dMovieScreenDrawn);
  else
    Gamefmv_UpdateMovie(0);
  Redbook_Update();
  // Cleared after the movie update has read it, so the next frame's rendering has to mark the
  // screen as drawn again.
  M3dMovieScreenDrawn = 0;
}

// Derives the frame's time factor from the ticks of the last three frames, which smooths out a
// single slow one. Three frames of 2 ticks sum to 6, giving 6 * 256 / 6 = 256, and the clock moves
// on by 512 / 256 = 2.
void UpdateFrameTiming() {
  int d = GameVblanks - LastGameTick;
  if (!GamePaused) {
    TickHistory[TickHistoryIndex] = d;
    TickHistoryIndex = (TickHistoryIndex + 1) % 3;
  }
  GFrameTicksScaled = d * 2048;
  LastGameTick = GameVblanks;
  int s = TickHistory[0] + TickHistory[1] + TickHistory[2];
  // The sum is held between 1 and 15, so the factor runs from 42 to 640: time does not stop on a
  // zero reading, and a long stall does not become one huge step.
  if (s == 0) s = 1;
  if (s > 15) s = 15;
  // The last tick has already been stored, so time spent paused is not counted in the first frame
  // afterwards.
  if (GamePaused) return;
  GFrameTimeFactor = s * 256 / 6;
  // With this cheat, time runs at a quarter while the first skater is off the ground: a factor of
  // 256 becomes 64 and its scaled square 64 * 64 / 256 = 16.
  if (GSkaters[0] && GSkaters[0]->mPhysicsState != PHYS_GROUND && Career_IsCheatOn(CHEAT_MATRIX)) {
    GFrameTimeFactor /= 4;
    GFrameTicksScaled /= 4;
  }
  GFrameTimeFactorSq = GFrameTimeFactor * GFrameTimeFactor / 256;
  // The accumulator keeps the fraction that the clock drops. At a factor of 64 it gains 128 per
  // frame, so the clock still moves one tick every second frame.
  ClockAccumulator += 2 * GFrameTimeFactor;
  int clock = ClockAccumulator / 256;
  if (GGameType == 9 && TagIt) TagIt->mTagTimer += clock - GGameClock;
  // Only It's clock runs down: the runner's end of run moves on with the clock.
  if (GGameType == 9 && GTagRunner) GTagRunner->mEndOfRunTime += clock - GGameClock;
  GGameClock = clock;
}

void ResetFrameTiming() {
  TickHistory[0] = TickHistory[1] = TickHistory[2] = 2;
  TickHistoryIndex = 0;
  // Two ticks back, so the first measured frame looks like a normal one instead of spanning the
  // loading time.
  LastGameTick = GameVblanks - 2;
}

void FrameTiming_Get(int history[3], int* lastGameTick, int* accumulator) {
  for (int i = 0; i < 3; i++) history[i] = TickHistory[i];
  *lastGameTick = LastGameTick;
  *accumulator = ClockAccumulator;
}

void FrameEnd() {
  QASSERT(!(reinterpret_cast<uintptr_t>(pNextPrim) > reinterpret_cast<uintptr_t>(GPolyBufferEnd) + 192),
          "Undetected Poly Buffer Overflow");
  Db_EndGameFrame();
  GLastFrameTick = TotalVblanks;
  FrameShownHook();
}

// Plays the queued movie between two frames. The drawing buffers are released for it and set up
// again afterwards.
void PlayQueuedFMV() {
  if (QueuedMovie == 0) return;
  Db_BeginGameFrame();
  Db_FreeBuffers();
  Front_BlankScreen();
  // For career level 7 the tricks and the environment are unloaded as well, then loaded again
  // after the movie, before the next frame needs them.
  bool bigLevel = GGameType == 1 && GLevel == 7;
  if (bigLevel) {
    UnloadTricks();
    int region = EnviroSlots[0].region;
    if (region >= 0) {
      Spool_UnlinkEnviro(0);
      ClearRegion(region, 1);
    }
  }
  Gamefmv_PlayMovie(QueuedMovie);
  if (bigLevel) {
    Db_Init(0, 0, 1);
    // The run goes on without a file buffer, so one is allocated just for this reload and freed
    // again below.
    FileIO_AllocBuffer();
    Spool_PSX("SKBul", SPOOL_ENVIRO, 0, 0);
    SpoolSync();
    LoadTricks();
    Db_FreeBuffers();
    FileIO_FreeBuffer();
  }
  Fade_Reset();
  Db_Init(0, 0, 1);
  QueuedMovie = 0;
  // 48 means there is no menu to return to; another value is restored once and then reset.
  if (ResumeMovieFrontMode != 48) {
    GFrontMode = ResumeMovieFrontMode;
    ResumeMovieFrontMode = 48;
  }
}

void ReplaceTextureWithBMP(uint32_t checksum, const char* fileName) {
  STextureNode* node = Spool_FindTexture(checksum);
  if (!node) return;
  int32_t size = FileIO_Open(fileName);
  // Covers a file that could not be opened (-1) and one too short to hold the bit depth read at
  // offsets 28 and 29.
  if (size < 30) return;
  uint8_t* bmp = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  FileIO_Load(bmp);
  // The load runs in steps, so it must be complete before the header is looked at.
  FileIO_Sync();
  // The depth is stored low byte first: bytes 8 and 0 give 8. It has to agree with the texture's
  // own format, or the texture is left as it was.
  int bits = bmp[28] | bmp[29] << 8;
  if (node->texturePage & 0x80) {  // a 256-colour texture
    if (bits != 8)
      Log_Printf("  %s not eight bits!\n", fileName);
    else
      AddToTextureTable(node->d3dTexture, bmp, size, node, fileName, 1);
  } else {
    if (bits != 4)
      Log_Printf("  %s not four bits!\n", fileName);
    else
      AddToTextureTable(node->d3dTexture, bmp, size, node, fileName, 2);
  }
  Mem_Free(bmp);
}

void PrintGameInfo() {
  static const char* const kTypeNames[] = {"NONE",  "CAREER", "PRACTICE", "SINGLE",   "SKATE",  "TRICK Attack",
                                           "HOOPS", "HORSE",  "GRAFFITI", "TAG",      "CONTEST"};
  const char* type = GGameType >= 0 && GGameType <= 10 ? kTypeNames[GGameType] : "";
  // An id outside the profile table yields an empty name, as out-of-range game types and levels do
  // above and below.
  auto skaterName = [](int slot) {
    int id = GSkaterManager.GetSkater(slot);
    return id >= 0 && id < GSkaterProfileCount ? GSkaterProfiles[id].name : "";
  };
  const char* level = GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? GLevelTable[GLevel].name : "";
  if (GNumPlayers == 2)
    PsxLib_PrintDebugText("%s\n%s\n%s\n%s", type, level, skaterName(0), skaterName(1));
  else
    PsxLib_PrintDebugText("%s\n%s\n%s\n", type, level, skaterName(0));
}

// Whole-program runs.

void GameRun_Init() {
  if (const char* frames = getenv("QUARVEL_FRAMES")) GameRun_SetFrameLimit(atoi(frames));
  if (const char* ticks = getenv("QUARVEL_FRAMETICKS")) GameRun_SetFrameTicks(atoi(ticks));
}

void GameRun_SetFrameLimit(int frames) { FrameLimit = frames > 0 ? frames : 0; }

// Sets the fixed step; zero or less stores 0. The first positive value also switches to the fake
// clock, and a later 0 does not switch back.
void GameRun_SetFrameTicks(int ticks) {
  ticks = ticks > 0 ? ticks : 0;
  if (ticks && !FrameTicks) {
    // The fake clock only moves when told to, so every frame takes the same time.
    bool running = D3DTIMER_IsRunning();
    // A running timer is stopped before the clock is swapped and started again after, so it does
    // not run across two different clocks.
    if (running) D3DTIMER_Shutdown();
    Winmm_UseFakeClock(true);
    if (running) D3DTIMER_Init();
  }
  FrameTicks = ticks;
}

// Moves the fake clock until TotalVblanks has risen by FrameTicks; on real time it does nothing.
// The step count is bounded, so a counter that fails to move cannot hang the loop.
void GameRun_FrameStep() {
  if (!FrameTicks) return;
  int32_t target = TotalVblanks + FrameTicks;
  // Steps shorter than a tick, so the counters land exactly on the target.
  for (int step = 0; step < 1000 && TotalVblanks < target; step++) {
    Winmm_AdvanceFakeClock(16);
    PcSys_UpdateTicksFromClock();
  }
}

void GameRun_NewLoop() { LoopFrames = 0; }

// Counts on each call, so call it once per frame and GameRun_NewLoop before the loop. With a limit
// of 3 the third call returns true; with a limit of 0 the result is false.
bool GameRun_FrameLimitReached() {
  LoopFrames++;
  return FrameLimit && LoopFrames >= FrameLimit;
}
