/*
 * Keeps the seven video values in one global array, moves them to and from the options file as
 * comma-separated text, and runs the screen that edits them. The screen works directly on that
 * array, so an edit takes hold in memory at once; accepting writes the array out, and backing out
 * reads the stored text over it again. Row limits come from null-ended choice lists, and the
 * resolution list is rebuilt when the driver row is stepped. The list therefore has to be filled
 * before a resolution value is clamped or shown.
 */
#include "frontend/vidmenu.h"

#include <cstdio>

#include "Pc/colourtab.h"
#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"

// The gamma entry of -5 works out to -5 x 0.1 + 2 = 1.5, the value VideoGamma starts with.
int GVideoSettings[VIDEO_SETTING_COUNT] = {0, 2, -5, 0, 0, 0, 0};
const char* GVideoModeList[6];
float VideoGamma = 1.5f;

// The current values are written out as the default text for the read. Nothing is range-checked
// here; the screen clamps each value when it builds its rows.
void VIDMENU_LoadSettings() {
  char def[PC_OPTION_SIZE];
  char text[PC_OPTION_SIZE];
  int* v = GVideoSettings;
  snprintf(def, sizeof(def), "%d,%d,%d,%d,%d,%d,%d", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  PcSys_ReadOption("VIDEO", "SETTINGS", def, text);
  // Values missing from the text keep their current value.
  sscanf(text, "%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
  VIDMENU_ApplyGamma();
}

void VIDMENU_SaveSettings() {
  char text[PC_OPTION_SIZE];
  int* v = GVideoSettings;
  snprintf(text, sizeof(text), "%d,%d,%d,%d,%d,%d,%d\n", v[0], v[1], v[2], v[3], v[4], v[5],
           v[6]);
  PcSys_WriteOption("VIDEO", "SETTINGS", text);
  VIDMENU_ApplyGamma();
}

// Fills the list from fixed names without asking the display, unlike CVideoMenu::RefreshModes.
// Unused entries become null because ChoiceCount stops at the first null.
void VIDMENU_BuildModeList() {
  int n = 0;
  if (GVideoSettings[VIDEO_RENDERING_DRIVER] == 1) {
    GVideoModeList[n++] = "640x480";
    GVideoModeList[n++] = "512x384";
    GVideoModeList[n++] = "320x240";
  } else {
    GVideoModeList[n++] = "1024x768";
    GVideoModeList[n++] = "800x600";
    GVideoModeList[n++] = "640x480";
    GVideoModeList[n++] = "512x384";
    GVideoModeList[n++] = "320x240";
  }
  while (n < 6) GVideoModeList[n++] = nullptr;
}

void VIDMENU_ApplyGamma() {
  VideoGamma = (float)(GVideoSettings[VIDEO_GAMMA] * 0.1 + 2);
  Gamma = VideoGamma;
  D3dpoly_BuildGammaTables();
}

// ---- The video options screen ----

namespace {

const char* const DriverChoices[] = {"Hardware", nullptr};
const char* const TextureChoices[] = {"HIGH", "NORMAL", nullptr};
const char* const PlayerTextureChoices[] = {"HIGH", "MED", "LOW", nullptr};
const char* const OnOffChoices[] = {"ON", "OFF", nullptr};

// Lies outside the range of each row, so it can stand for "no new value": SetValue then only
// clamps and shows what is stored.
constexpr int VALUE_KEEP = 0xffff;
constexpr int VALUE_COLUMN_X = 260;

}  // namespace

const SVideoSetting GVideoSettingRows[VIDEO_SETTING_COUNT] = {
    {"RENDERING DRIVER ", DriverChoices},
    {"SCREEN RESOLUTION ", GVideoModeList},
    {"GAMMA", nullptr},
    {"TEXTURE RESOLUTION ", TextureChoices},
    {"PLAYER TEXTURES ", PlayerTextureChoices},
    {"DYNAMIC LIGHTING ", OnOffChoices},
    {"TRANSLUCENT POLYGONS ", OnOffChoices},
};

void VIDMENU_ScreenHook(int) {}

CVideoMenu::CVideoMenu() {
  SetUpLook("kzo\\vidbk.bmp", 2200, 2048);
  struct {
    const char* file;
    int x, y, startX;
  } windows[] = {{"kzo\\vidwin1a.bmp", 75, 50, -500},
                 {"kzo\\vidwin1b.bmp", 330, 50, -245},
                 {"kzo\\vidwin2a.bmp", 75, 120, -500},
                 {"kzo\\vidwin2b.bmp", 330, 120, -245}};
  for (auto& w : windows) AddElement(new CSpriteElement(w.file, w.x, w.y, w.startX, w.y, 0, 0));
  struct {
    const char* picture;
    const char* text;
    int x;
    int16_t mask;
  } prompt[] = {{"q9prmpt4.bmp", "select", 159, 0}, {"q9prmpt1.bmp", "accept", 272, 64}, {"q9prmpt2.bmp", "back", 382, 16}};
  for (int i = 0; i < 3; i++) {
    prompts[i] = new CButtonPrompt(prompt[i].picture, prompt[i].text, &fonts[1], prompt[i].x, 220, prompt[i].x, 260);
    if (prompt[i].mask) prompts[i]->mouseMask = prompt[i].mask;
    AddElement(prompts[i]);
  }
  menu = new CMenu(89, 66, 500, 240, 0, 0, 3, 0);

  // Needed before the loop: with an empty list, SetValue would clamp a stored resolution to 0.
  RefreshModes();  // the list only: no items yet
  for (int row = 0; row < VIDEO_SETTING_COUNT; row++) {
    items[row] = new CColumnItem(row, GVideoSettingRows[row].label, properties, 2, leftArrow, rightArrow);
    items[row]->mouseMask = 8192;  // a click acts as the right button
    items[row]->selectable = 1;
    menu->AddItem(items[row]);
    // The item must already be in items[row], since SetValue writes the value column through it.
    SetValue(row, 0, VALUE_KEEP);
  }
  menu->Layout();
  // Rows 0 and 1 stay where Layout put them; rows 2 to 6 move down to y 136, 148 and so on to 184.
  for (int row = 2; row < VIDEO_SETTING_COUNT; row++) items[row]->SetPosition(89, 136 + (row - 2) * 12);
  // Now that the rows exist, this call also refreshes the resolution text and sets whether rows 4
  // to 6 can be selected.
  RefreshModes();
}

CVideoMenu::~CVideoMenu() {
  for (CColumnItem*& item : items) {
    QASSERT(item != nullptr, "no item to delete");
    delete item;
    item = nullptr;
  }
}

int CVideoMenu::ChoiceCount(int row) const {
  const char* const* choices = GVideoSettingRows[row].choices;
  int n = 0;
  while (choices && choices[n]) n++;
  return n;
}

// A non-zero step wins over value. Values stop at the ends and do not wrap: gamma 15 stepped by 1
// becomes 16 and is cut back to 15.
void CVideoMenu::SetValue(int row, int step, int value) {
  if (row < 0 || row >= VIDEO_SETTING_COUNT) return;
  const int low = row == VIDEO_GAMMA ? -15 : 0;
  const int high = row == VIDEO_GAMMA ? 15 : ChoiceCount(row) - 1;
  int v = GVideoSettings[row];
  if (step != 0)
    v += step;
  else if (value != VALUE_KEEP)
    v = value;
  if (v > high) v = high;
  // The lower limit is applied last, so a row without choices (high is -1) ends at 0 and shows an
  // empty text.
  if (v < low) v = low;
  GVideoSettings[row] = v;
  char text[16];
  const char* shown;
  if (row == VIDEO_GAMMA) {
    snprintf(text, sizeof(text), "%d", v);
    shown = text;
  } else {
    shown = high >= 0 ? GVideoSettingRows[row].choices[v] : "";
  }
  if (items[row]) items[row]->SetColumn(shown, 1, VALUE_COLUMN_X, properties);
}

void CVideoMenu::RefreshModes() {
  int n = 0;
  int& resolution = GVideoSettings[VIDEO_SCREEN_RESOLUTION];
  if (GVideoSettings[VIDEO_RENDERING_DRIVER] == 1) {
    GVideoModeList[n++] = "512x384";
    GVideoModeList[n++] = "320x240";
    while (n < 6) GVideoModeList[n++] = nullptr;
    if (resolution > 1) resolution = 0;
    // Testing the first item is enough, as the constructor calls this either before it makes a row
    // or after it has made them all.
    if (!items[0]) return;
    SetValue(VIDEO_SCREEN_RESOLUTION, 0, VALUE_KEEP);
    for (int row = 4; row <= 6; row++) items[row]->selectable = 1;
    return;
  }
  if (PcSys_CanUseVideoMode(1024, 768)) GVideoModeList[n++] = "1024x768";
  if (PcSys_CanUseVideoMode(800, 600)) GVideoModeList[n++] = "800x600";
  GVideoModeList[n++] = "640x480";
  GVideoModeList[n++] = "512x384";
  GVideoModeList[n++] = "320x240";
  const int count = n;
  while (n < 6) GVideoModeList[n++] = nullptr;
  if (!items[0]) return;
  if (resolution > count) resolution = 0;
  // The same index may name another mode in the rebuilt list, so the text is set again even if the
  // number is unchanged.
  SetValue(VIDEO_SCREEN_RESOLUTION, 0, VALUE_KEEP);
  for (int row = 4; row <= 6; row++) {
    SetValue(row, 0, VALUE_KEEP);
    items[row]->selectable = 0;
  }
}

bool CVideoMenu::HandleInput() {
  SPad& pad = Pads[0];
  // Triangle takes priority: pressed together with cross or start, it goes back.
  const bool back = pad.buttons[PAD_TRIANGLE].pressed != 0;
  if ((pad.buttons[PAD_CROSS].pressed || pad.buttons[PAD_START].pressed) && !back) {
    ScreenTools_TakePress(0, PAD_CROSS);
    ScreenTools_TakePress(0, PAD_START);
    result = 1;
    done = 1;
    SFX_Play(145, 8192, 0);
    return true;
  }
  if (back) {
    ScreenTools_TakePress(0, PAD_TRIANGLE);
    result = -1;
    done = 1;
    SFX_Play(146, 8192, 0);
    return true;
  }
  return false;
}

int CVideoMenu::Update() {
  const int row = menu ? menu->GetHighlightedId() : -1;
  if (row >= 0 && row < VIDEO_SETTING_COUNT) {
    int step = 0;
    if (ScreenTools_TakePress(0, PAD_LEFT))
      step = -1;
    else if (ScreenTools_TakePress(0, PAD_RIGHT))
      step = 1;
    if (step) {
      SetValue(row, step, VALUE_KEEP);
      if (row == VIDEO_RENDERING_DRIVER) RefreshModes();
      // Gamma is applied on each step, so its effect does not wait for the accept.
      if (row == VIDEO_GAMMA) VIDMENU_ApplyGamma();
    }
  }
  return CScreenWindow::Update();
}

// The highlight moves here, not in Update, which reads it to decide which row left and right
// change.
void CVideoMenu::Draw(int x, int y) {
  if (menu) {
    menu->Draw();
    menu->HandleInput(Menu_GetDirection(0));
    menu->UpdateItems();
  }
  CScreenWindow::Draw(x, y);
  DrawBackground();
}

int VIDMENU_Run() {
  const int32_t savedColour = ScreenTools_EnterSettings();
  VIDMENU_LoadSettings();

  auto* screen = new CVideoMenu();
  const int result = ScreenTools_RunSettingsLoop(screen);
  BackgroundColour = savedColour;
  delete screen;
  // Only -1 discards the edits. Reading the settings again also reapplies the stored gamma,
  // undoing what was tried on the screen.
  if (result == -1) {
    Log_Printf("VIDMENU: Restore Old Configuration\n");
    VIDMENU_LoadSettings();
  } else {
    Log_Printf("VIDMENU: Save Configuration\n");
    VIDMENU_SaveSettings();
    WINMAIN_SwitchRenderer(GVideoSettings[VIDEO_RENDERING_DRIVER] ? 8 : 4);
  }
  return result;
}
