// Developer tools that ride along with the front end: the automatic test driver, which plays
// every level with every skater in turn and checks the skaters' texture sizes while its switch
// is set, and the light-tweak window that edits a lighting record from the second pad.
#pragma once
#include <cstdint>

#include "frontend/menu.h"
#include "frontend/screenelement.h"

struct SLightingRecord;
class CFont;

enum EAutoTestMode {
  AUTOTEST_TEXTURES = 0,
  ALL_1P_LEVELS = 1,
  AUTOTEST_PARKS = 2,
  ALL_2P_LEVELS = 3,
  ALL_1P_SKATERS_ALL_1P_LEVELS = 4,
  ALL_2P_SKATERS_ALL_2P_LEVELS = 5,
};

extern int32_t AutoTestMode;
extern int32_t AutoTestBoards;
extern int32_t AutoTestSkater[2];
extern int32_t AutoTestPark;

// Once per shell pass; acts only while GAutoTest is set.
void Autotest_Update();
// Loads a picture, shows it for two frames and reports a depth, width or height other than
// the expected.
void Autotest_CheckTexture(const char* file, int bits, int width, int height);

constexpr int LIGHT_TWEAK_ITEMS = 14;
extern int32_t LightTweakValues[LIGHT_TWEAK_ITEMS];

class CLightWindow : public CScreenWindow {
 public:
  CLightWindow(SLightingRecord* light, CFont* font, int x, int y);
  ~CLightWindow() override;
  // Pad 2 edits the highlighted value; the record follows at once.
  void Draw(int x, int y) override;

  CScrollMenu* menu = nullptr;
  CColumnItem* items[LIGHT_TWEAK_ITEMS] = {};
  CMenuProperties* properties = nullptr;
  SLightingRecord* light;
};
