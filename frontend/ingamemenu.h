// The in-game menu widget: a vertical list of up to 15 text entries printed through the message
// layer, centred on the 240-line screen, with a pulsing highlight and entries that grow when
// selected; and the menus every level builds when it starts.
#pragma once
#include <cstdint>

#include "core/base.h"

constexpr int INGAME_MENU_ENTRIES = 15;

struct SInGameMenuEntry {
  const char* text;  // not copied: the owner keeps it alive (some are rewritten every frame)
  int16_t currentScale;
  int16_t targetScale;
  int16_t highlightScale;
  int16_t normalScale;
  uint8_t gap;  // extra pixels above the entry
  uint8_t shown;
  uint8_t enabled;
  uint8_t highlightRGB[3];
  uint8_t normalRGB[3];
  uint8_t brightness;
};

class CInGameMenu : public CBase {
 public:
  CInGameMenu(int x, int y, int justify, int highlightScale, int normalScale, int spacing);
  ~CInGameMenu() override = default;

  void AddEntry(const char* text);
  // Index of the first entry whose text matches ignoring case; "Entry not found" and 0 else.
  int FindEntry(const char* text);
  void Show(const char* text);
  void Hide(const char* text);
  void Enable(const char* text);
  void Disable(const char* text);
  bool IsShown(const char* text);
  void SetGap(const char* text, int pixels);
  bool IsSelected(const char* text);
  // Selects the entry and snaps every entry to its resting scale.
  void Select(int index);
  void Centre();
  // Mouse, wrap past a hidden selection, up/down with repeat, scale animation.
  void Update();
  void Draw();
  // The mouse over the shown entries' rows: a moving, held or clicking mouse selects the entry,
  // a click presses cross. Whether any row was hit.
  bool MouseHit();
  // The y of each entry as drawn (a hidden entry: where it would be).
  int EntryY(int index) const;
  // The colour an entry is printed in this frame.
  void EntryColour(int index, uint8_t rgb[3]) const;

  uint8_t justify;
  uint8_t selected;
  uint8_t count;
  int32_t x;
  int32_t y;
  int32_t spacing;
  SInGameMenuEntry entries[INGAME_MENU_ENTRIES];

 private:
  void Move(int direction);
};

// The up/down repeat counter shared by all in-game menus.
extern int InGameMenuRepeat;

// The menus built when a level starts (null outside a level).
extern CInGameMenu* YesNoMenu;
extern CInGameMenu* EndMenu;
extern CInGameMenu* ReplayMenu;
extern CInGameMenu* LoadedReplayMenu;
extern CInGameMenu* CompReplayMenu;
extern CInGameMenu* HeatMenu;
extern CInGameMenu* CompetitorMenu;
extern CInGameMenu* TimeMenu;
extern CInGameMenu* SoundMenu;
// The sound menu's two lines, rewritten by the sound screen every frame.
extern char SoundMenuSfxLine[32];
extern char SoundMenuMusicLine[32];
// The levels (0 to 10) the sound screen shows.
extern int SoundScreenSfx;
extern int SoundScreenMusic;

// Shown level (0..10) of a stored option value running 0..top, and back; 0 and the top map to
// each other, so a screen opened and closed without a change keeps the value.
int SoundLevel_Shown(int value, int top);
int SoundLevel_Stored(int shown, int top);

void Front_InitMenus();
void Front_DeleteMenus();
