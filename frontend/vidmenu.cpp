#include "frontend/vidmenu.h"

#include <cstdio>

#include "Pc/colourtab.h"
#include "Pc/options.h"

int GVideoSettings[VIDEO_SETTING_COUNT] = {0, 2, -5, 0, 0, 0, 0};
const char* GVideoModeList[6];
float VideoGamma = 1.5f;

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
