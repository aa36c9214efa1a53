// The video settings: seven values kept under VIDEO/SETTINGS of the options file, and
// the list of offered screen resolutions. The video options screen builds on these.
#pragma once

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
