/*
 * Autotest_Update drives unattended play: on each call it copies the current level and skaters
 * into the shell's variables, asks the shell to play, and then steps its own counters. The step
 * therefore takes effect on the next call, and the AutoTest globals carry the run from one game to
 * the next. When a mode has run through its range it resets the counters and names its successor,
 * so the run goes round without end. CLightWindow is separate: it loads a lighting record into
 * LightTweakValues, lets the second pad change them and writes them back on each Draw.
 */
#include "frontend/autotest.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "modes/career.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/image.h"
#include "render/m3d.h"
#include "skater/skatermanager.h"

// Zero at start-up, which is AUTOTEST_TEXTURES, so a run left at its defaults begins with the
// texture checks.
int32_t AutoTestMode;
int32_t AutoTestBoards;
int32_t AutoTestSkater[2];
int32_t AutoTestPark;
int32_t LightTweakValues[LIGHT_TWEAK_ITEMS];

// The shell's state; until the shell is linked these stand in.
__attribute__((weak)) int ShellScreen;
__attribute__((weak)) int ShellLevel;
__attribute__((weak)) int ShellGameType = 1;
__attribute__((weak)) int ShellMultiplayer;
__attribute__((weak)) int AutoTestLevel;

namespace {

constexpr int SHELL_PLAY_GAME = 6;
constexpr int GAME_CAREER = 1;
constexpr int GAME_TAG = 9;
constexpr int ROSTER_ROWS = 17;
constexpr int LAST_SKATER = 16;
constexpr int PARK_FILES = 10;

// Copies a park file over the start of the map's cell block through a temporary buffer. A missing
// or empty file, or a map without rows, leaves the block as it was; a file shorter than the block
// replaces only its front part.
void ReadParkFile(int park) {
  char name[32];
  snprintf(name, sizeof(name), "park%d.prk", park);
  const int32_t size = FileIO_Open(name);
  if (size <= 0 || !pParkMapRows || !pParkMapRows[0]) return;
  // The cell block takes at most its own size.
  auto* buffer = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  if (!buffer) return;
  FileIO_Load(buffer);
  // Keep the sync between the load and the copy, because the buffer is read and then freed
  // straight after it.
  FileIO_Sync();
  memcpy(pParkMapRows[0], buffer, static_cast<size_t>(size < PARK_CELL_BLOCK_SIZE ? size : PARK_CELL_BLOCK_SIZE));
  Mem_Free(buffer);
}

// The texture checks of one roster row.
void CheckRow(int row) {
  const SSkaterProfile& p = GSkaterProfiles[row];
  Log_Printf("\n\n%s\n------------------\n", p.name);
  for (const SSkaterDeck& deck : p.decks) {
    if (!deck.picture) continue;
    Log_Printf("%s\n", deck.picture);
    Autotest_CheckTexture(deck.picture, 8, 64, 256);
    char grip[64];
    snprintf(grip, sizeof(grip), "%s", deck.picture);
    // The grip picture's name is the deck's with its third character replaced by 'g', so "abcd"
    // becomes "abgd". Names of one or two characters have no such place and stay unchanged.
    if (strlen(grip) > 2) grip[2] = 'g';
    Autotest_CheckTexture(grip, 8, 64, 64);
  }
  if (p.face) Autotest_CheckTexture(p.face, 8, 64, 47);
  for (const char* const* logo = p.logos; logo && *logo; logo++) {
    char file[64];
    snprintf(file, sizeof(file), "logos\\%s", *logo);
    const size_t length = strlen(*logo);
    // The eighth character of a logo name is its size digit, 1 to 4, and the height is half the
    // width: '3' expects 96 by 48. A shorter name yields 0, which fails the range test below and
    // is logged instead of indexing the table.
    const char size = length > 7 ? (*logo)[7] : 0;
    const int widths[4] = {32, 64, 96, 128};
    if (size < '1' || size > '4') {
      Log_Printf("Bad filename %s for logo texture?\n", *logo);
      continue;
    }
    Autotest_CheckTexture(file, 4, widths[size - '1'], widths[size - '1'] / 2);
  }
}

}  // namespace

void Autotest_CheckTexture(const char* file, int bits, int width, int height) {
  auto* image = new CBmpImage(file, 1, 0, 0);
  image->hAlign = 1;
  image->vAlign = 1;
  for (int frame = 0; frame < 2; frame++) {
    Db_BeginFrame();
    image->Draw(256, 120, 0);
    Db_EndFrame();
  }
  // The three tests are independent, so one picture can log up to three lines. They read the image
  // and so must come before the delete.
  const int actualBits = image->GetBitsPerPixel();
  if (actualBits != bits) Log_Printf(" Bitdepth (%d) is not %d for %s (see below)\n", actualBits, bits, file);
  if (image->width != width) Log_Printf(" width (%d) is not %d for %s (see below)\n", image->width, width, file);
  if (image->height != height) Log_Printf(" height (%d) is not %d for %s (see below)\n", image->height, height, file);
  delete image;
}

void Autotest_Update() {
  if (!GAutoTest) return;
  if (AutoTestBoards) {
    // A reference, so stepping it changes the career's own board choice. It wraps to 0 after 7,
    // and only then does the selected skater move on. This run returns early and never touches the
    // mode counters below.
    int8_t& deck = GCareer.deck[0];
    Log_Printf("****Autotesting skater %d board %d****\n", Get_Selected_Skater(0), deck);
    ShellScreen = SHELL_PLAY_GAME;
    if (++deck > 7) {
      deck = 0;
      Cycle_Selected_Skater(1);
    }
    ShellGameType = GAME_CAREER;
    return;
  }
  // Taken before the switch steps AutoTestLevel, so a run that starts at 0 plays level 0 first and
  // CAREER_LEVELS - 1 last.
  ShellLevel = AutoTestLevel;
  Set_Selected_Skater(AutoTestSkater[0], 0);
  Set_Selected_Skater(AutoTestSkater[1], 1);
  Log_Printf("MODE = %d,  Level = %d,  Skater1 = %d, Skater 2 = %d\n", AutoTestMode, AutoTestLevel, AutoTestSkater[0],
             AutoTestSkater[1]);
  // Cleared on each pass so that only the park mode, which sets it again below, plays a custom
  // park.
  CustomParkLevel = 0;
  ShellScreen = SHELL_PLAY_GAME;
  static bool parkStarted = false;
  switch (AutoTestMode) {
    case AUTOTEST_TEXTURES:
      for (int row = 0; row < ROSTER_ROWS && row < GSkaterProfileCount; row++) CheckRow(row);
      // The checks run once: the mode moves on before the fall-through, and this same pass also
      // starts the first one-player level.
      AutoTestMode = ALL_1P_LEVELS;
      [[fallthrough]];
    case ALL_1P_LEVELS:
      ShellMultiplayer = 0;
      ShellGameType = GAME_CAREER;
      if (++AutoTestLevel >= CAREER_LEVELS) {
        Log_Printf("End of ALL_1P_LEVELS\n");
        AutoTestLevel = 0;
        AutoTestSkater[0] = AutoTestSkater[1] = 0;
        AutoTestMode = ALL_2P_LEVELS;
      }
      break;
    case AUTOTEST_PARKS:
      // The static flag makes the first park pass reset the counters. It is cleared after the last
      // park, so a later entry into this mode starts again from park 0.
      if (!parkStarted) {
        parkStarted = true;
        AutoTestLevel = 1;
        AutoTestPark = 0;
      }
      ReadParkFile(AutoTestPark);
      CustomParkLevel = 1;
      ParkMapState = PARK_MAP_LOADED;
      EditorGlobal_SetParkName("blah blah", 1);
      // Replaces the level copied from AutoTestLevel above, which on the first park pass still
      // held the value from before the reset.
      ShellLevel = GLevel = 1;
      if (++AutoTestPark >= PARK_FILES) {
        AutoTestMode = ALL_2P_LEVELS;
        AutoTestLevel = 0;
        parkStarted = false;
      }
      break;
    case ALL_2P_LEVELS:
      ShellMultiplayer = 1;
      ShellGameType = GAME_TAG;
      if (++AutoTestLevel >= CAREER_LEVELS) {
        Log_Printf("End of ALL_2P_LEVELS\n");
        AutoTestLevel = 0;
        AutoTestSkater[0] = AutoTestSkater[1] = 0;
        AutoTestMode = ALL_1P_SKATERS_ALL_1P_LEVELS;
      }
      break;
    case ALL_1P_SKATERS_ALL_1P_LEVELS:
    case ALL_2P_SKATERS_ALL_2P_LEVELS: {
      // Both run one-player career games, as the mode-4 set-up does.
      ShellMultiplayer = 0;
      ShellGameType = GAME_CAREER;
      const bool two = AutoTestMode == ALL_2P_SKATERS_ALL_2P_LEVELS;
      // The counters turn like an odometer. With one skater, a wrap from 16 to 0 steps the level
      // at once, giving 17 passes a level. With two, the wrap steps the second skater first, and
      // the level moves only when that one wraps too, after 17 * 17 = 289 passes.
      if (++AutoTestSkater[0] > LAST_SKATER) {
        AutoTestSkater[0] = 0;
        if (!two || ++AutoTestSkater[1] > LAST_SKATER) {
          AutoTestSkater[1] = 0;
          AutoTestLevel++;
        }
      }
      if (AutoTestLevel >= CAREER_LEVELS) {
        Log_Printf(two ? "End of ALL_2P_SKATERS_ALL_2P_LEVELS\n" : "End of ALL_1P_SKATERS_ALL_1P_LEVELS\n");
        AutoTestLevel = 0;
        AutoTestSkater[0] = AutoTestSkater[1] = 0;
        AutoTestMode = two ? ALL_1P_LEVELS : ALL_2P_SKATERS_ALL_2P_LEVELS;
      }
      break;
    }
    default:
      QASSERT(0, "Bad AutoTestMode, or missing break");
      break;
  }
}

// ---- The light-tweak window ----

namespace {
const char* const LightItemNames[LIGHT_TWEAK_ITEMS] = {"amb r", "amb g", "amb b", "top r", "top g",
                                                        "top b", "mid r", "mid g", "mid b", "bot r",
                                                        "bot g", "bot b", "angle", "angle2"};
// The light whose colour column each group of three items edits: top the second, mid the third,
// bot the first.
constexpr int kTopLight = 1, kMidLight = 2, kBotLight = 0;
}  // namespace

CLightWindow::CLightWindow(SLightingRecord* record, CFont* font, int x, int y) : CScreenWindow(x, y), light(record) {
  menu = new CScrollMenu(39, 140, 256, 50, 1, 3, 2, 1);
  properties = new CMenuProperties();
  if (font) properties->CopyFont(font);
  properties->font.SetRGB(128, 128, 128);
  properties->font.scale = 4096;
  properties->highlightedScale = 5120;
  properties->normalScale = 4096;
  for (int i = 0; i < LIGHT_TWEAK_ITEMS; i++) {
    items[i] = new CColumnItem(i, LightItemNames[i], properties, 2, nullptr, nullptr);
    items[i]->selectable = 1;
    menu->AddItem(items[i]);
  }
  menu->Layout();
  // Values 0-2 are the ambient colour, 3-5 top, 6-8 mid, 9-11 bottom and 12-13 the angles; Draw
  // relies on the same layout. Without a record the first twelve keep what they held.
  int32_t* v = LightTweakValues;
  if (light) {
    for (int c = 0; c < 3; c++) {
      v[c] = light->ambient[c];
      v[3 + c] = light->colour[c][kTopLight];
      v[6 + c] = light->colour[c][kMidLight];
      v[9 + c] = light->colour[c][kBotLight];
    }
  }
  // The angles are not worked out from the record, so the first Draw with a record turns the mid
  // light to angle 0.
  v[12] = v[13] = 0;
}

CLightWindow::~CLightWindow() {
  // The menu goes before the items it lists, and the properties last because the items were built
  // with them. The lighting record is not owned and stays.
  delete menu;
  for (CColumnItem*& item : items) {
    delete item;
    item = nullptr;
  }
  delete properties;
}

void CLightWindow::Draw(int x, int y) {
  SPad& pad = Pads[1];
  const int row = menu->GetHighlightedId();
  if (row >= 0 && row < LIGHT_TWEAK_ITEMS) {
    // This tests held, not pressed, so a value moves by 64 on each Draw for as long as the button
    // is down.
    if (pad.buttons[PAD_LEFT].held) LightTweakValues[row] -= 64;
    if (pad.buttons[PAD_RIGHT].held) LightTweakValues[row] += 64;
  }
  if (pad.buttons[PAD_SELECT].pressed) {
    for (int a : {12, 13})
      Log_Printf("%d %d %d\n", Qvstub_FixedSin(LightTweakValues[a]), 0, Qvstub_FixedCos(LightTweakValues[a]));
  }
  menu->Draw();
  menu->HandleInput(Menu_GetDirection(1));
  menu->UpdateItems();
  // Clears the sideways presses once the menu has had its input, so code that runs later does not
  // act on them too. The held state stays and keeps the values moving.
  pad.buttons[PAD_LEFT].pressed = pad.buttons[PAD_RIGHT].pressed = 0;
  char text[16];
  for (int i = 0; i < LIGHT_TWEAK_ITEMS; i++) {
    snprintf(text, sizeof(text), "%d", LightTweakValues[i]);
    items[i]->SetColumn(text, 1, 100, properties);
  }
  if (light) {
    const int32_t* v = LightTweakValues;
    for (int c = 0; c < 3; c++) {
      light->ambient[c] = v[c];
      light->colour[c][kTopLight] = static_cast<int16_t>(v[3 + c]);
      light->colour[c][kMidLight] = static_cast<int16_t>(v[6 + c]);
      light->colour[c][kBotLight] = static_cast<int16_t>(v[9 + c]);
    }
    // The angle turns the mid light in the horizontal plane: x is the sine, z the cosine and y
    // stays 0. At angle 0 the whole direction lies along z.
    light->direction[kMidLight][0] = static_cast<int16_t>(Qvstub_FixedSin(v[12]));
    light->direction[kMidLight][1] = 0;
    light->direction[kMidLight][2] = static_cast<int16_t>(Qvstub_FixedCos(v[12]));
  }
  menu->Draw();
  CScreenWindow::Draw(x, y);
}
