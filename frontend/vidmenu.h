// The video settings: seven values kept under VIDEO/SETTINGS of the options file, the list of
// offered screen resolutions, and the video options screen that edits them.
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "render/font.h"

class D3DSprite;

enum EVideoSetting {
  VIDEO_RENDERING_DRIVER = 0,  // 0 Direct3D, 1 software
  VIDEO_SCREEN_RESOLUTION,     // index into GVideoModeList
  VIDEO_GAMMA,                 // -15..15; gamma = value x 0.1 + 2
  VIDEO_TEXTURE_RESOLUTION,    // 0 high (replacement textures on), 1 normal
  VIDEO_PLAYER_TEXTURES,
  VIDEO_DYNAMIC_LIGHTING,
  VIDEO_TRANSLUCENT_POLYGONS,
  VIDEO_SETTING_COUNT
};

extern int GVideoSettings[VIDEO_SETTING_COUNT];
// Up to five resolution texts ("1024x768"...), then null.
extern const char* GVideoModeList[6];
// The display gamma the settings ask for (1.5 until they are applied).
extern float VideoGamma;

void VIDMENU_LoadSettings();
void VIDMENU_SaveSettings();
void VIDMENU_BuildModeList();
void VIDMENU_ApplyGamma();

// Row texts of the screen: the label (shown as written) and its choices, ended by null (row 1
// takes GVideoModeList, row 2 shows its value).
struct SVideoSetting {
  const char* label;
  const char* const* choices;
};
extern const SVideoSetting GVideoSettingRows[VIDEO_SETTING_COUNT];

// The shell entry of the video screen: 1 accept (saved and the renderer rebuilt), -1 back (the
// file's values read again).
int VIDMENU_Run();
// Called with the result when the screen's input ends it.
void VIDMENU_ScreenHook(int result);


class CVideoMenu : public CSettingsScreen {
 public:
  CVideoMenu();
  ~CVideoMenu() override;
  // Left and right on the highlighted row step its value; then the window's update.
  int Update() override;
  // The menu with its input, the window, then the background.
  void Draw(int x, int y) override;

  // Pad 1: cross or start accepts, triangle goes back; answers whether the result was set.
  bool HandleInput() override;
  void ScreenHook(int result) override { VIDMENU_ScreenHook(result); }
  // Rebuilds the resolution list for the renderer chosen and the rows that depend on it.
  void RefreshModes();
  // Steps (step != 0) or sets (value != 0xffff) a row, clamps it to its range and shows it.
  void SetValue(int row, int step, int value);
  int ChoiceCount(int row) const;

  CScreenHelper helper;
  CButtonPrompt* prompts[3] = {};
  CColumnItem* items[VIDEO_SETTING_COUNT] = {};
};
