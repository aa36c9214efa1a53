/*
 * Takes a level from the loading screen to the start of play and holds the mode word, HORSE values
 * and HUD pictures the level uses. front_loadgame drives the steps, and they hand their results on
 * through globals: the model regions filled early are joined with the animation file later, and
 * GLoadAborted keeps a back press until the next load clears it. A generated park is built before
 * the animation file is read, whereas a level with a trigger file is parsed after it. A missing
 * model or picture leaves -1, 0xFF or null in its global instead of stopping the load.
 */
#include "frontend/loadgame.h"

#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/memory.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "createskater/create.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "frontend/loadscreen.h"
#include "frontend/shell.h"
#include "modes/contest.h"
#include "modes/panel.h"
#include "objects/bit.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "Pc/log.h"
#include "render/dbuffer.h"
#include "render/dynamiclogo.h"
#include "render/font.h"
#include "render/image.h"
#include "skater/rail.h"
#include "skater/skatermanager.h"
#include "skater/video.h"

int GLoadAborted;
int LoadGameCount;
int GFrontMode;
int GFrontModeJustSet;
int StartScreen;
int& GFrontNextState = StartScreen;
int PlayerModelRegion[2] = {-1, -1};
uint8_t ItemsRegion, BitsRegion, MedalsRegion;
const char* TriggerFileName;
CBmpImage* ScorePanelImage;
CBmpImage* SpecialBarImage;
CBmpImage* PausedImage;
int LoadingTime, ProcessingTime;
int GHorseRestart;
int GHorseSetState;
int GHorseScoreToMatch;
int GHorseLetters[2];
int GHorseWordEntered;
int GHorseTurnShown;
int GHorseLetterSound;
int HorsePad2Blocked;

namespace {

constexpr int kGameHorse = 7;
constexpr int kGameContest = 10;
constexpr uint32_t kRosterVariantBank = 1;  // the skater uses the variant sound bank
constexpr uint32_t kRosterCustom = 2;       // a created skater's row

// A player with no skater chosen (negative id) or an id past the roster falls back to row 0, so
// the result can index GSkaterProfiles without a further check.
int RosterRow(int player) {
  int id = GSkaterManager.GetSkater(player);
  return id >= 0 && id < GSkaterProfileCount ? id : 0;
}

bool IsCustomRow(int player) { return (GSkaterProfiles[RosterRow(player)].flags & kRosterCustom) != 0; }

// The sample data set does not hold every file a full level uses: a missing model file or
// package is logged and left out, so that the level still loads from what there is.
bool Present(const char* file) {
  if (FileIO_Exists(file)) return true;
  Log_Printf("\t%s not found, not loaded\r\n", file);
  return false;
}

// Answers the region row narrowed to a byte; 0xFF stands for both a missing file and a failed
// spool, because -1 does not fit the unsigned region globals.
uint8_t SpoolPlain(const char* name) {
  char file[32];
  snprintf(file, sizeof file, "%s.psx", name);
  if (!Present(file)) return 0xFF;
  int row = Spool_PSX(name, SPOOL_PLAIN, 0, 1);
  return static_cast<uint8_t>(row < 0 ? 0xFF : row);
}

CBmpImage* HudImage(const char* file, bool tinted, bool centred) {
  if (!Present(file)) return nullptr;
  auto* image = new CBmpImage(file, 1, 64, 64);
  image->tinted = tinted;
  if (centred) image->hAlign = 1;
  return image;
}

// The package stays loaded while the pictures are made and Panel_Init runs, and is unloaded only
// if it was found. The manager exists just for this function, so anything that needs the package
// has to come before the unload.
void LoadHud() {
  PRE_CreateManager();
  const bool package = Present("panel.pre");
  if (package) pPREManager->Load("panel.pre", 1);
  ScorePanelImage = HudImage("scorep.bmp", true, false);
  SpecialBarImage = HudImage("spec_bar.bmp", true, false);
  PausedImage = HudImage("paused.bmp", false, true);
  Panel_Init();
  if (package) pPREManager->Unload("panel.pre");
  PRE_DeleteManager();
  Font_Init();
  Bit_InitSystem();
}

}  // namespace

void Front_SetMode(int, int mode) {
  GFrontMode = mode;
  GFrontModeJustSet = 1;
}

void Front_RequestSoftReset() { SoftResetFlag = 1; }

// An abort is sticky: once GLoadAborted is set, every later call answers 1 until LoadScreen_Show
// zeroes it. The press and the soft reset are used up here, so the screen that follows does not
// act on them again.
int Front_PollLoadAbort() {
  Pad_Update();
  if (Pads[0].buttons[PAD_TRIANGLE].pressed || Front_CheckSoftReset()) {
    Front_ClearSoftReset();
    Pads[0].buttons[PAD_TRIANGLE].pressed = 0;
    GLoadAborted = 1;
    return 1;
  }
  return GLoadAborted;
}

// GHorseRestart goes back to 0, the value front_loadgame asserts before it picks the first HORSE
// restart point.
void Front_Reset() {
  GHorsePlayer = 0;
  GHorseSetState = 0;
  GHorseScoreToMatch = 0;
  GHorseLetters[0] = GHorseLetters[1] = 0;
  GHorseRestart = 0;
  GHorseWordEntered = 0;
  GHorseTurnShown = 0;
  GHorseLetterSound = 0;
  HorsePad2Blocked = 1;
  // The contest's wish to leave is spent once the level is left or restarted.
  GFrontLeaveContest = 0;
}

bool Front_ReplayActive() { return GVideoRestart.numSkaters > 0 && !GAttractMode; }

// Walks the addresses of the globals so that each one is nulled after its delete; a second call
// then does nothing. LoadHud overwrites these pointers without deleting, so this has to run
// between two loads.
void Front_FreeHudImages() {
  for (CBmpImage** image : {&ScorePanelImage, &SpecialBarImage, &PausedImage}) {
    delete *image;
    *image = nullptr;
  }
}

// Any player number other than 1 is treated as 0. A created skater is built in memory and a roster
// skater is spooled from a file, but both end as a region number in PlayerModelRegion, or -1.
void Front_LoadPlayerModel(int player, int lowDetail) {
  player = player == 1 ? 1 : 0;
  const int row = RosterRow(player);
  if (GSkaterProfiles[row].flags & kRosterCustom) {
    const int index = Get_Custom_Index(row);
    // A temporary manager loads the base model; a data set without it builds no skater.
    const char* base = lowDetail ? "jl7def_L.psx" : "jl7def.psx";
    CCustomSkater* custom = nullptr;
    if (FileIO_Exists(base)) {
      {
        CCustomManager manager;
        manager.LoadBaseModel(index, lowDetail);
      }
      // The inner block has ended by now, so the temporary manager is already destroyed when the
      // skater is built.
      custom = Create_BuildSkater(index, 0, nullptr, nullptr, lowDetail);
    } else {
      Log_Printf("\t%s not found, not loaded\n", base);
    }
    GPlayerCustomSkaters[player] = custom;
    PlayerModelRegion[player] = custom ? custom->GetRegion() : -1;
    return;
  }
  const int costume = GSkaterManager.GetCostume(player);
  const char* name = lowDetail ? Get_Skater_LowModel(row, costume) : Get_Skater_Model(row, costume);
  char file[32];
  snprintf(file, sizeof file, "%s.psx", name ? name : "");
  PlayerModelRegion[player] = name && Present(file) ? Spool_LoadSkaterModel(name) : -1;
}

// The exchange goes both ways: the skater's region takes the palette and hierarchy of the
// animation file, and the animation region takes the skater's models. After several calls the
// animation region holds the models of the last skater copied.
void Front_CopyModelRegion(int skaterRegion, int animRegion, int copyImage) {
  QASSERT(skaterRegion != -1, "Model region should not be -1");
  if (skaterRegion < 0 || skaterRegion >= MAXPSXS || animRegion < 0 || animRegion >= MAXPSXS) return;
  SRegion& skater = Regions[skaterRegion];
  SRegion& anim = Regions[animRegion];
  skater.colourTable = anim.colourTable;
  skater.hierarchy = anim.hierarchy;
  anim.models = skater.models;
  // A custom skater's model is built in memory: it would take the animation file's image as
  // well, but two regions owning one block would free it twice at clean-up, so its own stays.
  (void)copyImage;
}

void front_loadgame() {
  LoadGameCount++;
  LoadingTime = ProcessingTime = 0;
  // A triangle press left over from the menus must not count as backing out of this load.
  Pads[0].buttons[PAD_TRIANGLE].pressed = 0;
  Db_Init(0, 0, 1);
  LoadScreen_Show(0);
  QV_SERVICE(NETGAME_SyncOptions);
  if (LoadDemo() != 0) {
    QASSERT(0, "Unhandled Load_Error when loading video");
    return;
  }
  if (GAutoTest) PrintGameInfo();
  // A custom park loads without display buffers; they are made again by the second Db_Init near
  // the end, before the wait for start draws its frames.
  if (CustomParkLevel) Db_FreeBuffers();

  SLevelInfo* level = LevelTable_Row(GLevel);
  // A level outside the table gets this zeroed row: no contest, no level sound bank, and an empty
  // trigger name, which skips the trigger file below.
  static SLevelInfo none{};
  if (!level) level = &none;
  const char* modelFile = level->modelFile ? level->modelFile : "";
  Log_Printf("\tLoading Level: %s\r\n", modelFile);
  TriggerFileName = modelFile;
  // The fixed seed makes the random sequence start from the same point in each load.
  Util_SeedRandom(UTIL_LEVEL_SEED);

  // The main sound bank, then the level's own.
  if (GNumPlayers == 2) {
    Log_Printf("2P SFX\n");
    SFX_OpenBank("glyde7p.vab");
  } else if (GSkaterProfiles[RosterRow(0)].flags & kRosterVariantBank) {
    Log_Printf("Variant SFX\n");
    SFX_OpenBank("glyde7g.vab");
  } else {
    Log_Printf("Normal SFX\n");
    SFX_OpenBank("glyde7.vab");
  }
  if (level->shortName) SFX_OpenLevelBank(level->shortName);
  SFX_SetReverb(0);

  // Custom skaters are built before any roster model is spooled.
  const int players = GNumPlayers == 2 && GGameType != kGameContest ? 2 : 1;
  // Low detail is for two skaters in play together: a two-player HORSE game keeps the full models,
  // and a contest loads one skater only.
  const int lowDetail = players == 2 && GGameType != kGameHorse ? 1 : 0;
  PlayerModelRegion[0] = PlayerModelRegion[1] = -1;
  for (int pass = 0; pass < 2; pass++) {
    for (int p = 0; p < players; p++) {
      // Pass 0 takes created skaters and pass 1 the rest. With player 0 on a roster row and player
      // 1 on a created one, player 1 is loaded first.
      if (IsCustomRow(p) != (pass == 0)) continue;
      Front_LoadPlayerModel(p, lowDetail);
      Log_Printf("\tLoading Player: %s\r\n", GSkaterProfiles[RosterRow(p)].name);
    }
  }

  ItemsRegion = SpoolPlain("items");
  BitsRegion = SpoolPlain("bits");
  SpoolSync();
  if (level->competition) {
    Log_Printf("loading Skmedals from front_loadgame\n");
    MedalsRegion = SpoolPlain("SkMedals");
    SpoolSync();
  }

  if (CustomParkLevel) {
    EditorGlobal_LoadEditorModule();
    EditorGlobal_CallEditor(1, nullptr);
    EditorGlobal_UnloadEditorModule();
    Trig_ParseNodes();
    Rail_SetupRails();
    if (GGameType == kGameHorse) {
      QASSERT(GHorseRestart == 0, "GHorseRestart != 0");
      QASSERT(GNumHorseRestarts != 0, "NO Horse restart points found");
      // The range test repeats the assertions' conditions, so with no HORSE restart points the
      // array is not indexed.
      if (GHorseRestart >= 0 && GHorseRestart < GNumHorseRestarts) Trig_SetRestartPoint(GHorseRestarts[GHorseRestart]);
    } else {
      Trig_SetRestartPoint("HO_1P");
    }
  }

  if (GVideoRestart.numSkaters != 0) QV_SERVICE(Video_ScanAnims);

  // Comes after the player models because the copy below needs both regions; without the file the
  // models keep their own palette and hierarchy.
  const int animRegion = Present("jl7anim.psx") ? Spool_LoadAnims("jl7anim", 1) : -1;
  if (animRegion >= 0)
    for (int p = 0; p < players; p++)
      if (PlayerModelRegion[p] >= 0) Front_CopyModelRegion(PlayerModelRegion[p], animRegion, IsCustomRow(p));

  if (!CustomParkLevel) {
    if (TriggerFileName[0]) {
      Trig_LoadFile(TriggerFileName);
      Trig_RunAutoexec();
    }
    Trig_ParseNodes();
    Rail_SetupRails();
  }

  LoadHud();

  CreateSkaters();
  // The level's textures are in place: the sponsor boards take the skaters' logos.
  DynamicLogo_ReplaceLogos();
  // Runs once the skaters exist, since it puts them on the restart point chosen earlier.
  Trig_ExecuteRestart();
  Log_Printf("Loading Time = %d,  Processing Time = %d\n", LoadingTime, ProcessingTime);
  Pad_ClearAll();
  if (CustomParkLevel) Db_Init(0, 0, 1);
  LoadScreen_WaitForStart();
  if (CustomParkLevel) Db_ApplyBackgroundColour();
  // The answer is dropped because the result stays in GLoadAborted.
  Front_PollLoadAbort();
}
