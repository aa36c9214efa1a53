/*
 * Shows what the player sees while a level loads and holds the game until start is pressed.
 * LoadScreen_Show picks a picture and text from the game mode, draws them and starts the bar;
 * LoadScreen_Update then repaints the bar from elapsed ticks, and LoadScreen_WaitForStart redraws
 * the same picture until start or back. The picture, button and text live in globals from the
 * first step to the last, so they must not be released in between. The fonts do not: each of the
 * two drawing steps opens and closes its own.
 */
#include "frontend/loadscreen.h"

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/util.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "frontend/loadgame.h"
#include "frontend/menu.h"
#include "frontend/mouse.h"
#include "frontend/shell.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "skater/video.h"

SLoadBar GLoadBar;
D3DSprite* LoadScreenPicture;
CBmpImage* LoadScreenButton;
const char* const* LoadScreenLines;
const char* LoadScreenPictureName = "";

// The park editor sets it for a test play; until the editor is linked no test play runs.
__attribute__((weak)) uint8_t TestPlayFromEditor;

const char* const LoadTextTestPlay[] = {"- Test Play -",
                                        " ",
                                        "Layout Tips:",
                                        "- Use risers to raise the floor, then",
                                        "  place other pieces on top of them.",
                                        "- Link two objects with the gap tool",
                                        "  to add a gap bonus to your level.",
                                        ""};
const char* const LoadTextFreeSkate[] = {"- Free Skate -",
                                         " ",
                                         "Rules:",
                                         "- No time limit.",
                                         "- Practice your tricks and lines.",
                                         "- Look for gaps and secret areas.",
                                         ""};
const char* const LoadTextSingle[] = {"- Single Session -",
                                      " ",
                                      "Rules:",
                                      "- Skate your best 2 minute run.",
                                      "- Mix up your tricks for higher scores.",
                                      "- Skate switch for additional points.",
                                      ""};
const char* const LoadTextTrickAttack[] = {"- Trick Attack -",
                                           " ",
                                           "Rules:",
                                           "- A head to head battle for high score.",
                                           "- Use manuals for big combos.",
                                           "- Run into your opponent to knock",
                                           "  him to the ground.",
                                           ""};
const char* const LoadTextHorse[] = {"- HORSE -",
                                     " ",
                                     "Rules:",
                                     "- You have 10 seconds to make a trick.",
                                     "- Opponent must match or beat the trick.",
                                     "- Score lower or bail and get a letter.",
                                     "- Get all letters first and you lose!",
                                     ""};
const char* const LoadTextGraffiti[] = {"- Graffiti -",
                                        " ",
                                        "Rules:",
                                        "- Player 1 is blue, Player 2 is red.",
                                        "- Bust a big trick to tag an obstacle.",
                                        "- Steal objects back with a better trick.",
                                        "- Whoever tags the most objects, wins!",
                                        ""};
const char* const LoadTextTag[] = {"- Tag -",
                                   "Rules:",
                                   "- One player's 'it', the other runs away.",
                                   "- When 'it', your timer counts down.",
                                   "- Bust big tricks to slow your opponent.",
                                   "- A pre-battle decides who's 'it' first.",
                                   "- If you're 'it' and your time runs out,",
                                   "  you lose!",
                                   ""};
const char* const LoadTextContest[] = {"Contest", ""};
const char* const LoadTextNone[] = {""};

namespace {

// Values of GGameType. The order matters, as anything above kSingle is logged as multiplayer, and
// loadgame.cpp repeats 7 and 10 as kGameHorse and kGameContest, so the numbers have to change
// together.
enum {
  kCareer = 1,
  kPractice = 2,
  kSingle = 3,
  kSkate = 4,
  kTrickAttack = 5,
  kHoops = 6,
  kHorse = 7,
  kGraffiti = 8,
  kTag = 9,
  kContest = 10,
};

constexpr int kBarWidth = 210, kBarY = 200, kBarHeight = 3;
// Lines of a picture's text are bounded so that a list without its empty end cannot run on.
constexpr int kMaxLines = 32;

// The title and body fonts: local copies of loaded fonts, each loaded here when it was not.
struct SLoadFonts {
  // Being copies, these can be given their own alignment, colour and scale without changing the
  // loaded fonts that other screens may be using.
  CFont title, body;
  bool titleLoadedHere = false, bodyLoadedHere = false;
  bool titleOk = false, bodyOk = false;

  // Whether the font is loaded has to be asked before FontTools_Load, which would make the answer
  // yes every time. Close relies on that flag to unload only what was loaded here.
  static bool Copy(CFont* to, const char* name, bool* loadedHere) {
    if (!FontTools_IsLoaded(name)) *loadedHere = true;
    const CFont* loaded = FontTools_Load(name);
    if (!loaded) return false;
    Menu_CopyFont(to, loaded);
    return true;
  }
  void Open() {
    titleOk = Copy(&title, "q9font1.fnt", &titleLoadedHere);
    title.hAlign = 1;
    title.vAlign = 0;
    title.SetRGB(128, 128, 150);
    title.scale = 4096;
    bodyOk = Copy(&body, "q9skata1.fnt", &bodyLoadedHere);
    body.hAlign = 0;
    body.vAlign = 0;
    body.SetRGB(175, 175, 175);
    body.scale = 4352;
  }
  // The copies are released before the fonts they were made from are unloaded. Clearing the flags
  // makes a second Close do nothing.
  void Close() {
    if (titleOk) Menu_ReleaseFontCopy(&title);
    if (bodyOk) Menu_ReleaseFontCopy(&body);
    titleOk = bodyOk = false;
    if (titleLoadedHere) FontTools_Unload("q9font1.fnt");
    if (bodyLoadedHere) FontTools_Unload("q9skata1.fnt");
    titleLoadedHere = bodyLoadedHere = false;
  }
};

// The first line is the title, centred on x 256; the others go below it, 15 lines apart. The
// longest list, LoadTextTag, ends at index 7, which lands at 90 + 15 * 6 = 180, above the bar at
// 200. An empty string ends the list, so a blank row has to be written as a single space. A font
// that failed to load just leaves its lines out.
void DrawLines(SLoadFonts& fonts, const char* const* lines) {
  if (!lines) return;
  for (int i = 0; i < kMaxLines && lines[i] && lines[i][0]; i++) {
    if (i == 0) {
      if (fonts.titleOk) fonts.title.Print(256, 60, lines[0], 0);
    } else if (fonts.bodyOk) {
      fonts.body.Print(26, 90 + 15 * (i - 1), lines[i], 0);
    }
  }
}

void DrawPicture() {
  if (LoadScreenPicture) LoadScreenPicture->Draw(pDoubleBuffer->ViewOT, 0, 0);
}

// The ticks are brought up to date from the clock before TotalVblanks is copied, so that
// GLastFrameTick holds the time of this frame.
void BeginFrame() {
  WINMAIN_PumpMessages();
  PcSys_UpdateTicksFromClock();
  D3DTIMER_UpdateFrameRate();
  GLastFrameTick = TotalVblanks;
  Db_BeginFrame();
  SetPolyBufferEnd();
}

void EndFrame() {
  PsxLib_WaitDrawDone(0);
  Util_WaitVBlank(1);
  Db_EndFrame();
}

// Can be called with nothing loaded. The text lines are only forgotten, not freed, because they
// point at constant tables. LoadScreenPictureName is left alone, so callers that show no new
// picture reset it themselves.
void ReleasePictures() {
  delete LoadScreenButton;
  LoadScreenButton = nullptr;
  delete LoadScreenPicture;
  LoadScreenPicture = nullptr;
  LoadScreenLines = nullptr;
}

void ClearCross() {
  Pads[0].buttons[PAD_CROSS].pressed = 0;
  Pads[1].buttons[PAD_CROSS].pressed = 0;
}

bool CrossHeld() { return Pads[0].buttons[PAD_CROSS].held || Pads[1].buttons[PAD_CROSS].held; }

// yOffset moves the rectangle down from the bar's own place: with the bar at y 200, an offset of
// 256 gives y 456. The width is passed in because the filled part is narrower than the whole bar.
SRect16 BarRect(int yOffset, int width) {
  return SRect16{static_cast<int16_t>(GLoadBar.x), static_cast<int16_t>(GLoadBar.y + yOffset),
                 static_cast<int16_t>(width), static_cast<int16_t>(GLoadBar.height)};
}

}  // namespace

// ---- Pictures ----

void LoadScreen_ShowPicture(const char* bitmap, const char* const* lines) {
  // A picture of an earlier load that was never waited on goes first.
  ReleasePictures();
  // Only the pointer is kept, so the name must outlive the call; LoadScreen_Show passes string
  // literals.
  LoadScreenPictureName = bitmap ? bitmap : "";
  LoadScreenLines = lines;
  SLoadFonts fonts;
  fonts.Open();
  // A null name or a file that cannot be opened gives no picture, but the text and the start
  // button are still set up.
  const int32_t size = bitmap ? FileIO_Open(bitmap) : 0;
  if (size > 0) {
    auto* data = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
    if (data) {
      FileIO_Load(data);
      FileIO_Sync();
      // The sprite is made only after FileIO_Sync, when the data has been read. It is given the
      // block, which is not freed here.
      LoadScreenPicture = new D3DSprite(data, size, bitmap, 0);
    }
  } else {
    Log_Printf("\nFile %s not found", bitmap ? bitmap : "");
  }
  LoadScreenButton = new CBmpImage("kzoPlay.bmp", 1, 0, 0);
  // Two frames, so that the picture reaches both display buffers and stays on screen while the
  // level loads and no frames are drawn.
  for (int frame = 0; frame < 2; frame++) {
    BeginFrame();
    DrawLines(fonts, LoadScreenLines);
    DrawPicture();
    EndFrame();
  }
  fonts.Close();
}

// Clears the abort flag for the new load, then takes the first case that fits: replay or attract
// demo, career goals, test play, career contest, and last the other game modes. Every path starts
// the bar, with a time chosen for that kind of load.
void LoadScreen_Show(int checklistChoice) {
  GLoadAborted = 0;
  if (GGameType == kCareer) Log_Printf("\tLoading Game: Career Mode\r\n");
  else if (GGameType == kPractice) Log_Printf("\tLoading Game: Free Mode\r\n");
  else if (GGameType == kSingle) Log_Printf("\tLoading Game: Single Session Mode\r\n");
  else if (GGameType > kSingle) Log_Printf("\tLoading Game: Multiplayer Mode\r\n");

  if (GAttractMode || GVideoRestart.numSkaters != 0) {
    LoadScreen_ShowPicture("loadingt.bmp", nullptr);
    // A replay with one skater gets 12 seconds; one with two, or an attract demo with no replay
    // skaters, gets 17.
    LoadScreen_StartBar(GVideoRestart.numSkaters == 1 ? 12 : 17, kBarWidth, kBarY, kBarHeight);
    return;
  }
  const SLevelInfo* row = LevelTable_Row(GLevel);
  // A level outside the table counts as no contest, so in career mode it goes to the goal
  // checklist.
  const bool competition = row && row->competition;
  if (GGameType == kCareer && !competition) {
    // The checklist brings its own picture and button.
    ReleasePictures();
    LoadScreenPictureName = "";
    QV_SERVICE(Career_ShowGoalChecklist, checklistChoice);
    LoadScreen_StartBar(CustomParkLevel ? 17 : 13, kBarWidth, kBarY, kBarHeight);
    return;
  }
  const char* picture = nullptr;
  const char* const* lines = nullptr;
  if (TestPlayFromEditor) {
    picture = "load_fre.bmp";
    lines = LoadTextTestPlay;
  } else if (GGameType == kCareer) {
    // Career mode gets this far only for a contest level. A contest on another level number leaves
    // the picture null and shows none.
    if (GLevel == 2) picture = "q9bgd7.bmp";
    else if (GLevel == 5) picture = "q9bgd8.bmp";
    else if (GLevel == 7) picture = "q9bgd9.bmp";
  } else {
    switch (GGameType) {
      case kPractice:
      case kSkate: picture = "load_fre.bmp", lines = LoadTextFreeSkate; break;
      case kSingle: picture = "load_sin.bmp", lines = LoadTextSingle; break;
      case kTrickAttack: picture = "load_trk.bmp", lines = LoadTextTrickAttack; break;
      case kHorse: picture = "load_hor.bmp", lines = LoadTextHorse; break;
      case kGraffiti: picture = "loadingg.bmp", lines = LoadTextGraffiti; break;
      case kTag: picture = "load_tag.bmp", lines = LoadTextTag; break;
      case kContest: picture = "load_con.bmp", lines = LoadTextContest; break;
      default: break;  // HOOPS and the rest: no picture
    }
  }
  // Both branches drop what an earlier load left behind; LoadScreen_ShowPicture does it on its
  // own.
  if (picture) {
    LoadScreen_ShowPicture(picture, lines);
  } else {
    // No picture for this game: nothing of an earlier load may be drawn.
    ReleasePictures();
    LoadScreenPictureName = "";
  }
  LoadScreen_StartBar(13, kBarWidth, kBarY, kBarHeight);
}

// ---- The bar ----

void LoadScreen_StartBar(int seconds, int width, int y, int height) {
  // Counted at 60 ticks a second, so 13 seconds become 780 ticks.
  GLoadBar.duration = 60 * seconds;
  // Centres the bar on x 256: a width of 210 starts at 151.
  GLoadBar.x = 256 - width / 2;
  GLoadBar.y = y;
  GLoadBar.width = width;
  GLoadBar.height = height;
  GLoadBar.elapsed = 0;
  GLoadBar.start = TotalVblanks;
  // Paints the full width black first, so that the red part grows over an empty bar.
  const SRect16 rect = BarRect(0, width);
  PsxLib_ClearImage(&rect, 0, 0, 0);
  // Set last, when the position, size and start tick are all in place for LoadScreen_Update.
  GLoadBar.on = 1;
}

void LoadScreen_StopBar() { GLoadBar.on = 0; }

// The fill follows time and not the amount loaded: a slow load leaves the bar full and waiting, a
// quick one ends before it is full. After an abort the bar stands still.
void LoadScreen_Update() {
  if (!GLoadBar.on || GLoadAborted) return;
  int32_t elapsed = TotalVblanks - GLoadBar.start;
  // Limits the time at both ends, so the red part is never wider than the bar or of negative
  // width.
  if (elapsed > GLoadBar.duration) elapsed = GLoadBar.duration;
  if (elapsed < 0) elapsed = 0;
  GLoadBar.elapsed = elapsed;
  // Halfway through a 13-second bar, 210 * 390 / 780 gives 105 pixels. The product is taken in 64
  // bits so that it cannot overflow, and a duration of zero or less shows a full bar instead of
  // dividing by it.
  const int32_t filled =
      GLoadBar.duration > 0 ? static_cast<int32_t>(int64_t{GLoadBar.width} * elapsed / GLoadBar.duration) : GLoadBar.width;
  const SRect16 rect = BarRect(0, filled);
  PsxLib_ClearImage(&rect, 150, 0, 0);
}

void LoadScreen_CopyBar() {
  // Two bytes per pixel: the usual 210 by 3 bar needs 1260 bytes. A bar that was never started has
  // size 0 and is skipped, and so is the copy when no memory is left.
  const int32_t bytes = GLoadBar.width * GLoadBar.height * 2;
  if (bytes <= 0) return;
  void* block = Mem_Alloc(bytes, 0, 0, nullptr);
  if (!block) return;
  const SRect16 from = BarRect(256, GLoadBar.width);
  const SRect16 to = BarRect(0, GLoadBar.width);
  PsxLib_DownloadImage(&from, block);
  PsxLib_UploadImage(&to, block);
  Mem_Free(block);
}

// ---- The wait for start ----

void LoadScreen_WaitForStart() {
  // Leaves in one of two ways. Start falls through to the clean-up at the end and the screen
  // flash; backing out does its own clean-up and returns with GLoadAborted set, without the flash.
  // Anything newly opened here has to be released on both paths.
  SLoadFonts fonts;
  fonts.Open();
  // From here on LoadScreen_Update does nothing, so file reads during the wait do not paint over
  // the picture.
  LoadScreen_StopBar();
  // A replay being played back and the automatic test driver start at once.
  if (GVideoRestart.numSkaters == 0 && !GAutoTest) {
    NETMENU_InitSummary();
    Mouse_LoadCursors();
    // A click left from an earlier screen must not start the level.
    LoadStartClicked = 0;
    GameRun_NewLoop();
    for (;;) {
      GameRun_FrameStep();
      WINMAIN_PumpMessages();
      BeginFrame();
      NETMENU_UpdateSummary();
      if (LoadScreenButton) LoadScreenButton->Draw(256 - LoadScreenButton->width / 2, 213, 0);
      DrawLines(fonts, LoadScreenLines);
      DrawPicture();
      PsxLib_WaitDrawDone(0);
      Util_WaitVBlank(1);
      Db_EndFrame();
      Mouse_TestStartBar();
      LoadScreen_CopyBar();
      Db_SwapAndShow();
      // Drops presses made before this point; starting is decided below by the held state, not by
      // the press.
      ClearCross();
      if (Front_PollLoadAbort()) {
        ReleasePictures();
        fonts.Close();
        NETMENU_FreeSummary();
        Mouse_FreeCursors();
        return;
      }
      Util_WaitVBlank(1);
      // Reads the pads again after the extra tick, so the test below sees the newest state.
      Pad_Update();
      if (CrossHeld()) {
        // Play starts once cross is let go on both pads.
        while (CrossHeld()) {
          WINMAIN_PumpMessages();
          Util_WaitVBlank(1);
          // Without this the held flags would not change and the loop would not end.
          Pad_Update();
          Mouse_TestStartBar();
          QV_SERVICE(NETGAME_Poll);
        }
        break;
      }
      if (LoadStartClicked) break;
      // A whole-program run with a frame limit starts the level as if start were pressed.
      if (GameRun_FrameLimitReached()) break;
      QV_SERVICE(NETGAME_Poll);
      Pads[0].buttons[PAD_CROSS].pressed = 0;
    }
  }
  // The press that started the level must not reach the game as the skater's first input.
  ClearCross();
  fonts.Close();
  NETMENU_FreeSummary();
  Mouse_FreeCursors();
  ReleasePictures();
  Util_StartScreenFlash(52, 2);
}
