// The video settings and the video options screen: defaults, the renderer's resolution lists,
// clamping, and accept and back through the screen's own loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Pc/colourtab.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/options.h"
#include "Pc/pcinput.h"
#include "core/pad.h"
#include "frontend/vidmenu.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Checks the video settings from the options file through the menu's clamped rows to the resulting
// Gamma. The values live in the global GVideoSettings, which SetUp fills with defaults after
// pointing the options file into the fixture's own directory. Most tests work on a CVideoMenu
// directly through SetValue or Update. The last one runs the blocking VIDMENU_Run and supplies its
// press from a frame hook.
class VidMenuTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    D3dpoly_Init();  // the screen's loop draws its frames
    strcpy(ProgramFolder, dir.path().c_str());
    PcSys_BuildOptionsFilePath();
    savedMemory = VideoMemory;
    const int defaults[VIDEO_SETTING_COUNT] = {0, 2, -5, 0, 0, 0, 0};
    memcpy(GVideoSettings, defaults, sizeof(defaults));
  }
  void TearDown() override {
    VideoMemory = savedMemory;
    FrontTest::TearDown();
  }
  static std::string Shown(CVideoMenu& m, int row) { return m.items[row]->columns[1].text; }
  // A comma follows every value, the last included, so expected texts end in one.
  static std::string Settings() {
    std::string s;
    for (int v : GVideoSettings) s += std::to_string(v) + ",";
    return s;
  }
  uint32_t savedMemory = 0;
};

TEST_F(VidMenuTest, MissingKeyGivesTheDefaultsAndGammaFollows) {
  VIDMENU_LoadSettings();
  EXPECT_EQ(Settings(), "0,2,-5,0,0,0,0,");
  // Gamma is 2 plus a tenth of the setting: -5 gives 1.5 and 15 gives 3.5.
  EXPECT_FLOAT_EQ(Gamma, 1.5f);
  GVideoSettings[VIDEO_GAMMA] = 15;
  VIDMENU_SaveSettings();
  EXPECT_FLOAT_EQ(Gamma, 3.5f);
  // Changed in memory only, so getting 15 back shows that the load took it from the file.
  GVideoSettings[VIDEO_GAMMA] = 0;
  VIDMENU_LoadSettings();
  EXPECT_EQ(GVideoSettings[VIDEO_GAMMA], 15);
}

TEST_F(VidMenuTest, StoredSoftwareRendererShowsAsHardwareWithTheFirstMode) {
  // Far more than the largest mode needs, so the resolution list is not shortened by memory.
  VideoMemory = 64u << 20;
  GVideoSettings[VIDEO_RENDERING_DRIVER] = 1;
  GVideoSettings[VIDEO_SCREEN_RESOLUTION] = 4;
  CVideoMenu menu;
  EXPECT_EQ(Shown(menu, 0), "Hardware");
  // Building the menu corrects the settings themselves and not just the text shown: the driver
  // goes from 1 to 0 and the resolution from 4 to 0.
  EXPECT_EQ(GVideoSettings[VIDEO_RENDERING_DRIVER], 0);
  EXPECT_EQ(GVideoSettings[VIDEO_SCREEN_RESOLUTION], 0);
  EXPECT_EQ(Shown(menu, 1), "1024x768");
  EXPECT_EQ(Shown(menu, 2), "-5");
  EXPECT_EQ(Shown(menu, 3), "HIGH");
  for (int row = 4; row <= 6; row++) EXPECT_EQ(menu.items[row]->selectable, 0) << row;
  EXPECT_STREQ(menu.items[1]->columns[0].text, "SCREEN RESOLUTION ");
  EXPECT_EQ(menu.items[1]->columns[1].x, 260);
}

TEST_F(VidMenuTest, SmallVideoMemoryOffersFewerModes) {
  struct {
    // A mode needs width * height * 6 bytes. For 1024x768 that is 4718592, so one byte less makes
    // 800x600 the first entry, and one byte below 2880000 leaves 640x480 first.
    uint32_t memory;
    int index;
    const char* shown;
  } cases[] = {{1024 * 768 * 6 - 1, 0, "800x600"}, {800 * 600 * 6 - 1, 0, "640x480"},
               {800 * 600 * 6 - 1, 3, "320x240"},  // exactly n entries: the last
               {800 * 600 * 6 - 1, 4, "320x240"}};  // shown clamped before the list is checked
  for (auto& c : cases) {
    VideoMemory = c.memory;
    GVideoSettings[VIDEO_SCREEN_RESOLUTION] = c.index;
    CVideoMenu menu;
    EXPECT_EQ(Shown(menu, 1), c.shown) << c.memory << " " << c.index;
  }
}

TEST_F(VidMenuTest, ValuesStopAtTheirEnds) {
  CVideoMenu menu;
  // The range from -15 to 15 is 30 steps, so 40 reach the end from any start and push against it.
  for (int i = 0; i < 40; i++) menu.SetValue(VIDEO_GAMMA, 1, 0xffff);
  EXPECT_EQ(GVideoSettings[VIDEO_GAMMA], 15);
  for (int i = 0; i < 40; i++) menu.SetValue(VIDEO_GAMMA, -1, 0xffff);
  EXPECT_EQ(GVideoSettings[VIDEO_GAMMA], -15);
  EXPECT_EQ(Shown(menu, VIDEO_GAMMA), "-15");
  menu.SetValue(VIDEO_PLAYER_TEXTURES, 1, 0xffff);
  menu.SetValue(VIDEO_PLAYER_TEXTURES, 1, 0xffff);
  menu.SetValue(VIDEO_PLAYER_TEXTURES, 1, 0xffff);
  EXPECT_EQ(GVideoSettings[VIDEO_PLAYER_TEXTURES], 2);
  EXPECT_EQ(Shown(menu, VIDEO_PLAYER_TEXTURES), "LOW");
  menu.SetValue(VIDEO_TEXTURE_RESOLUTION, -1, 0xffff);
  EXPECT_EQ(GVideoSettings[VIDEO_TEXTURE_RESOLUTION], 0);
  // The step is 0 here and the last argument carries the new value, which this row shows as "OFF".
  // The calls with 0xffff step from the current value instead.
  menu.SetValue(VIDEO_DYNAMIC_LIGHTING, 0, 1);
  EXPECT_EQ(Shown(menu, VIDEO_DYNAMIC_LIGHTING), "OFF");
  menu.SetValue(VIDEO_RENDERING_DRIVER, 1, 0xffff);  // only hardware is offered
  EXPECT_EQ(GVideoSettings[VIDEO_RENDERING_DRIVER], 0);
}

TEST_F(VidMenuTest, BackRestoresTheFileAndAcceptSavesIt) {
  GVideoSettings[VIDEO_GAMMA] = 3;
  VIDMENU_SaveSettings();
  {
    // Right on the gamma row changes the value and the gamma at once.
    CVideoMenu menu;
    menu.menu->Highlight(VIDEO_GAMMA);
    Pads[0].buttons[PAD_RIGHT].pressed = 1;
    menu.Update();
    // Update uses up the press, so one press moves the value by one step.
    EXPECT_EQ(Pads[0].buttons[PAD_RIGHT].pressed, 0);
    EXPECT_EQ(GVideoSettings[VIDEO_GAMMA], 4);
    EXPECT_FLOAT_EQ(Gamma, 2.4f);
  }
  // Back through the screen's loop reads the file again.
  static uint16_t press;
  // Static because the hook is a lambda without captures and can't reach ordinary locals.
  static int frames;
  ScreenTools_FrameHook = [](int frame) {
    frames = frame + 1;
    if (frame == 2) PcInput_InjectPadBits(press);
  };
  press = PADBIT_TRIANGLE;
  EXPECT_EQ(VIDMENU_Run(), -1);
  // Frames count from 0, so leaving during frame 2 gives 3.
  EXPECT_EQ(frames, 3);  // left in the frame the press was read
  EXPECT_TRUE(Logged("VIDMENU: Restore Old Configuration\n"));
  // The 4 set through the menu was never saved, so the file's 3 comes back, and Gamma with it.
  EXPECT_EQ(GVideoSettings[VIDEO_GAMMA], 3);
  EXPECT_FLOAT_EQ(Gamma, 2.3f);

  GVideoSettings[VIDEO_TEXTURE_RESOLUTION] = 1;
  VIDMENU_SaveSettings();
  press = PADBIT_CROSS;
  EXPECT_EQ(VIDMENU_Run(), 1);
  ScreenTools_FrameHook = nullptr;
  EXPECT_TRUE(Logged("VIDMENU: Save Configuration\n"));
  char text[PC_OPTION_SIZE];
  PcSys_ReadOption("VIDEO", "SETTINGS", "none", text);
  // Position 0 means that the stored text begins with these values; what follows them is not
  // checked.
  EXPECT_EQ(std::string(text).find("0,2,3,1,0,0,0"), 0u) << text;
}

}  // namespace
