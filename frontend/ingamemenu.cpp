/*
 * Implements the text menus shown inside a level and builds the shared set of them.
 * Front_InitMenus creates the menus and Front_DeleteMenus frees them; between the two, a screen
 * calls Update once a frame and then Draw. Update takes mouse and pad input, moves the selection
 * and eases each entry towards its target scale, which Draw uses for size and sorting. Entries are
 * mostly addressed by their text, so the texts used by callers have to match those given here.
 */
#include "frontend/ingamemenu.h"

#include <cstdio>

#include "core/gamemain.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/front.h"
#include "frontend/loadscreen.h"
#include "frontend/mouse.h"
#include "modes/career.h"
#include "modes/message.h"
#include "modes/netgame.h"
#include "modes/tag.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"

// Frames for which up or down has been held. All menus share it, and it returns to 0 when both are
// released.
int InGameMenuRepeat;

CInGameMenu* YesNoMenu;
CInGameMenu* EndMenu;
CInGameMenu* ReplayMenu;
CInGameMenu* LoadedReplayMenu;
CInGameMenu* CompReplayMenu;
CInGameMenu* HeatMenu;
CInGameMenu* CompetitorMenu;
CInGameMenu* TimeMenu;
CInGameMenu* SoundMenu;
char SoundMenuSfxLine[32];
char SoundMenuMusicLine[32];
int SoundScreenSfx;
int SoundScreenMusic;

namespace {

constexpr int kScaleStep = 40;
constexpr int kMenuSound = 6;

// A null text matches nothing, not even another null.
bool Same(const char* a, const char* b) { return a && b && Util_StrEqualNoCase(a, b, 0); }

bool Held(int button) { return Pads[0].buttons[button].held || Pads[1].buttons[button].held; }

}  // namespace

CInGameMenu::CInGameMenu(int x, int y, int justify, int highlightScale, int normalScale, int spacing)
    : justify(static_cast<uint8_t>(justify)), selected(0), count(0), x(x), y(y), spacing(spacing) {
  // Every slot gets its scales and colours, used or not, so AddEntry only has to fill in the text
  // and flags.
  for (SInGameMenuEntry& e : entries) {
    e = {};
    e.highlightScale = static_cast<int16_t>(highlightScale);
    e.normalScale = static_cast<int16_t>(normalScale);
    e.highlightRGB[0] = 182;
    e.highlightRGB[1] = 132;
    e.highlightRGB[2] = 36;
    e.normalRGB[0] = e.normalRGB[1] = e.normalRGB[2] = 122;
    e.brightness = 128;
  }
  Select(0);
}

void CInGameMenu::AddEntry(const char* text) {
  QASSERT(count < INGAME_MENU_ENTRIES, "Too many entries added to menu");
  if (count >= INGAME_MENU_ENTRIES) return;
  SInGameMenuEntry& e = entries[count++];
  // Only the pointer is kept, so the text must outlive the menu. The lines of the sound menu are
  // global buffers for this reason.
  e.text = text;
  e.gap = 0;
  e.shown = 1;
  e.enabled = 1;
}

int CInGameMenu::FindEntry(const char* text) {
  for (int i = 0; i < count; i++)
    if (Same(entries[i].text, text)) return i;
  // An unknown text asserts and then stands for entry 0, so Show, Hide and the others below would
  // act on the first entry.
  QASSERT(0, "Entry not found");
  return 0;
}

void CInGameMenu::Show(const char* text) { entries[FindEntry(text)].shown = 1; }
void CInGameMenu::Hide(const char* text) { entries[FindEntry(text)].shown = 0; }
void CInGameMenu::Enable(const char* text) { entries[FindEntry(text)].enabled = 1; }
void CInGameMenu::Disable(const char* text) { entries[FindEntry(text)].enabled = 0; }
bool CInGameMenu::IsShown(const char* text) { return entries[FindEntry(text)].shown != 0; }
void CInGameMenu::SetGap(const char* text, int pixels) { entries[FindEntry(text)].gap = static_cast<uint8_t>(pixels); }
bool CInGameMenu::IsSelected(const char* text) { return Same(entries[selected].text, text); }

// Puts all scales at their final values at once, without the easing that Move starts. It does not
// check whether the entry is shown or enabled.
void CInGameMenu::Select(int index) {
  if (index < 0 || index >= INGAME_MENU_ENTRIES) index = 0;
  selected = static_cast<uint8_t>(index);
  for (int i = 0; i < INGAME_MENU_ENTRIES; i++) {
    SInGameMenuEntry& e = entries[i];
    e.currentScale = e.targetScale = i == index ? e.highlightScale : e.normalScale;
  }
}

void CInGameMenu::Centre() {
  int shown = 0, gaps = 0;
  for (int i = 0; i < count; i++) {
    if (!entries[i].shown) continue;
    shown++;
    gaps += entries[i].gap;
  }
  // Three shown entries with spacing 22 and no gaps start at (240 - 44) / 2 = 98. Hiding an entry
  // later does not move the menu; it has to be centred again.
  y = (240 - (shown - 1) * spacing - gaps) / 2;
}

// Must add up gaps and spacing just as Draw does, or the mouse would hit a different line from the
// one printed.
int CInGameMenu::EntryY(int index) const {
  int at = y;
  for (int i = 0; i < count; i++) {
    at += entries[i].gap;
    if (i == index) return at;
    if (entries[i].shown) at += spacing;
  }
  return at;
}

bool CInGameMenu::MouseHit() {
  bool hit = false;
  for (int i = 0; i < count; i++) {
    if (!entries[i].shown || !Mouse_InRect(200, EntryY(i), 200, spacing)) continue;
    hit = true;
    // A resting pointer does not select, so it can't pull the selection back while the pad is
    // moving it.
    if (MouseMoved || MouseClicked || MouseButton) {
      if (selected != i) Select(i);
      // A click is passed on as pad input, so the screens need no mouse handling of their own for
      // it.
      if (MouseClicked) PcInput_InjectPadBits(0x0040);
    }
    break;
  }
  return hit;
}

void CInGameMenu::Move(int direction) {
  if (count == 0) return;
  int at = selected;
  for (int tries = 0; tries < count; tries++) {
    // Adding count keeps the index from going negative: from entry 0 of 3, up gives (0 - 1 + 3) %
    // 3 = 2.
    at = (at + direction + count) % count;
    if (entries[at].shown && entries[at].enabled) break;
  }
  if (!entries[at].shown || !entries[at].enabled) return;
  // The old entry is lowered before the new one is raised. If the search came back to the same
  // entry, this order leaves it highlighted.
  entries[selected].targetScale = entries[selected].normalScale;
  selected = static_cast<uint8_t>(at);
  entries[at].targetScale = entries[at].highlightScale;
  SFX_Play(kMenuSound, 8192, 0);
}

void CInGameMenu::Update() {
  MouseHit();
  // The selected entry may have been hidden since the last update. The next shown one takes over,
  // starting at normal scale so that it grows into its highlight.
  if (count > 0 && !entries[selected].shown) {
    int at = selected;
    for (int tries = 0; tries < count && !entries[at].shown; tries++) at = (at + 1) % count;
    SInGameMenuEntry& old = entries[selected];
    old.currentScale = old.targetScale = old.normalScale;
    selected = static_cast<uint8_t>(at);
    entries[at].currentScale = entries[at].normalScale;
    entries[at].targetScale = entries[at].highlightScale;
  }
  const bool up = Held(PAD_UP), down = Held(PAD_DOWN);
  if (!up && !down) {
    InGameMenuRepeat = 0;
  } else {
    // Moves on the first frame of a press, then on frame counts 16, 20, 24 and so on while the
    // button is held.
    if (InGameMenuRepeat == 0 || (InGameMenuRepeat > 15 && InGameMenuRepeat % 4 == 0)) {
      if (up) Move(-1);
      if (down) Move(1);
    }
    InGameMenuRepeat++;
  }
  // Scales change by 40 an update and stop exactly at the target: 256 goes to 296 and then to 335.
  for (SInGameMenuEntry& e : entries) {
    if (e.currentScale < e.targetScale)
      e.currentScale = static_cast<int16_t>(e.currentScale + kScaleStep > e.targetScale ? e.targetScale : e.currentScale + kScaleStep);
    else if (e.currentScale > e.targetScale)
      e.currentScale = static_cast<int16_t>(e.currentScale - kScaleStep < e.targetScale ? e.targetScale : e.currentScale - kScaleStep);
  }
}

void CInGameMenu::EntryColour(int index, uint8_t rgb[3]) const {
  const SInGameMenuEntry& e = entries[index];
  if (index == selected) {
    // The pulse rises from 0 to 30 and falls again over 30 vblanks, taking the default red from
    // 182 to 212 and green from 132 to 102. The remainder takes the sign of the count, hence the
    // correction below.
    int phase = (2 * TotalVblanks) % 60;
    if (phase < 0) phase += 60;
    int pulse = phase <= 30 ? phase : 60 - phase;
    rgb[0] = static_cast<uint8_t>(e.highlightRGB[0] + pulse);
    rgb[1] = static_cast<uint8_t>(e.highlightRGB[1] - pulse);
    rgb[2] = e.highlightRGB[2];
    return;
  }
  // A disabled entry is drawn at half brightness: 122 * 64 >> 7 is 61.
  int brightness = e.enabled ? 128 : 64;
  for (int c = 0; c < 3; c++) rgb[c] = static_cast<uint8_t>(e.normalRGB[c] * brightness >> 7);
}

void CInGameMenu::Draw() {
  Mess_SetJustify(justify);
  int at = y;
  for (int i = 0; i < count; i++) {
    const SInGameMenuEntry& e = entries[i];
    at += e.gap;
    if (!e.shown) continue;
    if (e.currentScale > 0) {
      Mess_SetScale(e.currentScale);
      uint8_t rgb[3];
      EntryColour(i, rgb);
      Mess_SetColour(rgb[0], rgb[1], rgb[2]);
      // An entry enlarged beyond its normal scale gets a different sort value from the rest.
      Mess_SetSort(e.currentScale <= e.normalScale ? 1 : 0);
      if (e.text) Mess_Print(x, at, e.text);
    }
    at += spacing;
  }
}

int SoundLevel_Shown(int value, int top) {
  if (top <= 0) return 0;
  if (value <= 0) return 0;
  if (value >= top) return 10;
  // Half of top is added to round to the nearest step: 7 of 12 gives (70 + 6) / 12 = 6.
  return (value * 10 + top / 2) / top;
}

int SoundLevel_Stored(int shown, int top) {
  if (shown <= 0) return 0;
  if (shown >= 10) return top;
  // Rounds the same way back: 6 shown with a top of 12 gives (72 + 5) / 10 = 7.
  return (shown * top + 5) / 10;
}

namespace {

// The caller owns the menu. Without centring its y stays 0.
CInGameMenu* Build(std::initializer_list<const char*> texts, int highlight = 335, bool centre = true) {
  auto* menu = new CInGameMenu(256, 0, 0, highlight, 256, 22);
  for (const char* t : texts) menu->AddEntry(t);
  if (centre) menu->Centre();
  return menu;
}

}  // namespace

void Front_InitMenus() {
  // Frees the previous set first, so building the menus again does not leak them.
  Front_DeleteMenus();
  YesNoMenu = Build({"yes", "no"}, 400, false);
  EndMenu = Build({InCompetition() ? "Restart Competition" : "Retry", "Watch replay",
                   TestPlayFromEditor ? "Main Menu" : "Quit"});
  EndMenu->Hide("Watch replay");
  // The first entry is reached by index because its text depends on the kind of game. Select(0)
  // may then land on a hidden entry, which the next Update corrects.
  if (NetGameActive) EndMenu->entries[0].shown = 0;
  EndMenu->Select(0);
  ReplayMenu = Build({"Play Replay", "Save Replay", "Exit"});
  LoadedReplayMenu = Build({"Play Replay", "Exit"});
  CompReplayMenu = Build({"Play Replay", "Save Replay", "Return to competition"});
  HeatMenu = Build({"Next Heat", "Watch replay", "End Competition", "Quit"});
  CompetitorMenu = Build({"Next Player", "Watch replay", "End Competition", "Quit"});
  TimeMenu = Build({"One Minute", "Two Minutes", "Five Minutes", "Ten Minutes"});
  TimeMenu->Select(TimeMenu->FindEntry("Two Minutes"));
  SoundScreenSfx = SoundLevel_Shown(GSoundVolume, 12);
  SoundScreenMusic = SoundLevel_Shown(GMusicVolume, 6);
  snprintf(SoundMenuSfxLine, sizeof SoundMenuSfxLine, "%s: %d", "SFX level", SoundScreenSfx);
  snprintf(SoundMenuMusicLine, sizeof SoundMenuMusicLine, "%s: %d", "Music level", SoundScreenMusic);
  SoundMenu = Build({SoundMenuSfxLine, SoundMenuMusicLine, "Skip track", "Back"});
  if (GGameType == 7) {
    // The text of this entry contains the music level, so it is addressed by its index.
    SoundMenu->entries[1].enabled = 0;
    SoundMenu->Disable("Skip track");
  }
  GInGameMenusBuilt = 1;
}

void Front_DeleteMenus() {
  for (CInGameMenu** menu : {&YesNoMenu, &EndMenu, &ReplayMenu, &LoadedReplayMenu, &CompReplayMenu, &HeatMenu,
                             &CompetitorMenu, &TimeMenu, &SoundMenu}) {
    // Deleting a null pointer does nothing, so this also works before the first build. The
    // pointers are cleared because screens test them before use.
    delete *menu;
    *menu = nullptr;
  }
  GInGameMenusBuilt = 0;
}
