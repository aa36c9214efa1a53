// The closing screen: its mouse areas and hover bars in the screen space, the buttons and keys
// that leave it, the web areas that end the program, and a reviewed picture of a hover bar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/endscreen.h"
#include "Pc/hostfile.h"
#include "Pc/pack.h"
#include "Pc/pcinput.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/pad.h"
#include "frontend/mouse.h"
#include "platform/dinput/testinput.h"
#include "render/dbuffer.h"
#include "render/ordertable.h"
#include "render/palette.h"
#include "tests/support/device.h"
#include "tests/support/golden.h"
#include "tests/support/packwriter.h"
#include "tests/support/program.h"
#include "tests/support/testsupport.h"
#include "tools/bmpwriter.h"

namespace {

std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

// The test picture: a dark background, a grey panel on every web area and an orange quit
// button, laid out in the 512 x 240 screen like the real one.
std::vector<uint8_t> Picture() {
  std::vector<qvbmp::Rgb> palette(256, {0, 0, 0});
  palette[1] = {20, 20, 60};
  palette[2] = {90, 90, 110};
  palette[3] = {240, 160, 30};
  std::vector<uint8_t> pixels(512 * 240, 1);
  auto box = [&](const SDemoEndRect& r, uint8_t index) {
    for (int y = r.y; y < r.y + r.h && y < 240; y++)
      for (int x = r.x; x < r.x + r.w && x < 512; x++) pixels[y * 512 + x] = index;
  };
  for (int i = 0; i < DEMOEND_AREAS; i++) box(PcSys_DemoEndToScreen(DemoEndAreas[i]), i == 0 ? 3 : 2);
  return qvbmp::WriteIndexed(512, 240, 8, palette, pixels);
}

void WritePack() {
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "DEMOBGD1.BMP", Picture()}}));
}

// What the test does in a frame of the screen: the mouse (512 x 240 units) and its button, and
// the exit request.
struct Step {
  int frame;
  int x, y, button;
  bool exitRequest = false;
};
std::vector<Step> Script;
int LastFrame = -1;
// The white flat rectangles drawn at the front of each finished frame (512 x 240 units).
std::vector<std::vector<SDemoEndRect>> Bars;

std::vector<SDemoEndRect> WhiteRects(SDoubleBuffer* buffer) {
  std::vector<SDemoEndRect> out;
  const uint8_t* end = reinterpret_cast<uint8_t*>(buffer->OT + Db_GetOTLength());
  for (SPrimHeader* h = buffer->OT[0].link.get(); h && out.size() < 20; h = h->next.get()) {
    const uint8_t* p = reinterpret_cast<uint8_t*>(h);
    if (p >= reinterpret_cast<uint8_t*>(buffer->OT) && p < end) break;
    if (h->code != PRIM_FLAT_QUAD) continue;
    auto* q = reinterpret_cast<SPrimFlatQuad*>(h);
    EXPECT_EQ(h->r, 255);
    EXPECT_EQ(h->g, 255);
    EXPECT_EQ(h->b, 255);
    EXPECT_EQ(q->depth, PRIM_DEPTH_NONE);
    out.push_back({q->xy0.x * 512 / ScreenWidth, q->xy0.y * 240 / ScreenHeight, (q->xy3.x - q->xy0.x) * 512 / ScreenWidth,
                   (q->xy3.y - q->xy0.y) * 240 / ScreenHeight});
  }
  return out;
}

void Hook(int frame) {
  // The buffer of the frame before is untouched until the next frame begins.
  if (frame > 0) Bars.push_back(WhiteRects(pOtherDoubleBuffer));
  LastFrame = frame;
  for (const Step& s : Script)
    if (s.frame == frame) {
      // A click is the button's release: a step with the button pressed presses and releases.
      Mouse_SetPosition(s.x * ScreenWidth / 512, s.y * ScreenHeight / 240, s.button);
      if (s.button) Mouse_SetPosition(s.x * ScreenWidth / 512, s.y * ScreenHeight / 240, 0);
      if (s.exitRequest) MouseExitRequest = 1;
    }
}

bool operator==(const SDemoEndRect& a, const SDemoEndRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

class EndScreen : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override { Open(512, 240, 512, 240); }
  void Open(int sw, int sh, int ww, int wh) {
    ASSERT_TRUE(qvtest::OpenTestDevice(sw, sh, ww, wh));
    qvtest::AllowAnyTextureSize();
    D3dpoly_Init();
    Pal_Init(256, 80);
    WritePack();
    FileIO_Init();
    InitDirectInput(reinterpret_cast<HWND>(uintptr_t{1}), nullptr);
    Db_Init(0, 0, 1);
    GCursorShown = 0;  // the mouse comes from the script
    MouseExitRequest = 0;
    Script.clear();
    Bars.clear();
    LastFrame = -1;
    PcSys_DemoEndFrameHook = Hook;
  }
  void TearDown() override {
    PcSys_DemoEndFrameHook = nullptr;
    GameRun_SetFrameLimit(0);
    Db_FreeBuffers();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
};

}  // namespace

TEST(EndScreenLayout, AreasAndBarsInTheScreenSpace) {
  const SDemoEndRect areas[] = {{451, 212, 75, 16}, {12, 59, 124, 30}, {11, 97, 128, 40}, {18, 144, 114, 46}, {12, 203, 127, 22}};
  const SDemoEndRect bars[] = {{12, 92, 124, 1}, {11, 140, 128, 1}, {18, 193, 114, 1}, {12, 228, 127, 1}};
  for (int i = 0; i < DEMOEND_AREAS; i++) EXPECT_TRUE(PcSys_DemoEndToScreen(DemoEndAreas[i]) == areas[i]) << i;
  for (int i = 0; i < DEMOEND_AREAS - 1; i++) EXPECT_TRUE(PcSys_DemoEndToScreen(DemoEndBars[i]) == bars[i]) << i;
  for (const auto& address : DemoEndWebAddresses) {
    EXPECT_GT(strlen(address), 0u);
    EXPECT_LT(strlen(address), size_t(DEMOEND_WEB_ADDRESS_SIZE));
  }
}

// Hovering draws the bar of the area under the mouse only; area 0 and the space outside draw
// none; a click outside does nothing; a click on area 0 leaves after that frame.
TEST_F(EndScreen, HoverBarsAndTheQuitButton) {
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  Pads[1].buttons[PAD_START].pressed = 1;
  Script = {
      {0, 50, 110, 0},   // area 2
      {1, 480, 220, 0},  // area 0
      {2, 300, 10, 0},   // nothing
      {3, 20, 60, 0},    // area 1's top left corner
      {4, 136, 88, 0},   // area 1's right edge, which counts as inside
      {5, 137, 88, 0},   // just right of it
      {6, 300, 10, 1},   // a click outside
      {7, 300, 10, 0},
      {8, 20, 150, 0},   // area 3
      {9, 480, 220, 1},  // the quit button
      {10, 480, 220, 0},
  };
  const size_t logBefore = Log().size();
  PcSys_RunDemoEndScreen();
  EXPECT_EQ(LastFrame, 9);
  EXPECT_EQ(Pads[0].buttons[PAD_CROSS].pressed, 0);
  EXPECT_EQ(Pads[1].buttons[PAD_START].pressed, 0);
  ASSERT_EQ(Bars.size(), 9u);
  const std::vector<std::vector<SDemoEndRect>> expected = {
      {{11, 140, 128, 1}}, {}, {}, {{12, 92, 124, 1}}, {{12, 92, 124, 1}}, {}, {}, {}, {{18, 193, 114, 1}},
  };
  for (size_t f = 0; f < expected.size(); f++) {
    ASSERT_EQ(Bars[f].size(), expected[f].size()) << "frame " << f;
    for (size_t i = 0; i < expected[f].size(); i++) EXPECT_TRUE(Bars[f][i] == expected[f][i]) << "frame " << f;
  }
  // The picture was drawn behind everything at the main table's back entry, every frame.
  SPrimHeader* back = pDoubleBuffer->OT[DB_VIEW_TABLE_LENGTH - 1].link.get();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->code, PRIM_PC_POLY);
  EXPECT_EQ(Log().find("ASSERT!", logBefore), std::string::npos) << Log();
}

// Q held while entering does not leave the screen (the key that quit the menu is let go
// first); pressing it again does, in the frame after the press is read.
TEST_F(EndScreen, QHeldOnEntryWaitsForItsReleaseThenQLeaves) {
  ASSERT_TRUE(TestInput_KeyScancode(TestInput_ScancodeOfDIK(DEMOEND_QUIT_KEY), true));
  PcInput_Poll();
  ASSERT_TRUE(PcInput_IsKeyDown(DEMOEND_QUIT_KEY));
  // Keyboard reads 0 to 2 wait with Q held; the frames of the screen begin with read 3.
  const char script[] = "2 key 16 up\n7 key 16 down\n";
  ASSERT_TRUE(TestInput_ParseScript(script, sizeof(script) - 1, "endscreen"));
  PcSys_RunDemoEndScreen();
  EXPECT_EQ(LastFrame, 4);
}

TEST_F(EndScreen, ExitRequestAndFrameLimitLeaveTheScreen) {
  Script = {{2, 0, 0, 0, true}};
  PcSys_RunDemoEndScreen();
  EXPECT_EQ(LastFrame, 2);  // seen at the top of frame 3
  MouseExitRequest = 0;
  // A whole-program run with a frame limit and no input leaves after the limit.
  Script.clear();
  GameRun_SetFrameLimit(4);
  PcSys_RunDemoEndScreen();
  EXPECT_EQ(LastFrame, 3);
}

// A click on area 3 closes the window (everything shuts down), asks the shell to open the third
// address and ends the program with 0. The run is a child process started through WinMain.
TEST(EndScreenWeb, ClickOnAWebAreaOpensItsPageAndEndsTheProgram) {
  for (bool openerThere : {true, false}) {
    SCOPED_TRACE(openerThere);
    qvtest::ScratchDir dir;
    WritePack();
    const std::string opener = dir.file("opener.sh");
    qvtest::WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.txt\"\n");
    chmod(opener.c_str(), 0755);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("QUARVEL_OPENER", openerThere ? opener.c_str() : dir.file("missing").c_str(), 1);
      WinMain_GameEntry = [] {
        Init_AtStart();
        Db_Init(0, 0, 1);
        GCursorShown = 0;
        PcSys_DemoEndFrameHook = [](int frame) {
          if (frame == 1) {
            Mouse_SetPosition(60 * ScreenWidth / 512, 160 * ScreenHeight / 240, 1);
            Mouse_SetPosition(60 * ScreenWidth / 512, 160 * ScreenHeight / 240, 0);
          }
          if (frame > 5) _exit(3);  // the click did not end the program
        };
        PcSys_RunDemoEndScreen();
        _exit(4);  // returned
        return 0;
      };
      char commandLine[] = "";
      WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
      _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
    const std::string last = openerThere ? "SHELL EXECUTE OUT: 42\r\n" : "SHELL EXECUTE OUT: 2\r\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
    // Before it, the shutdown of the close.
    size_t shutdown = log.rfind("WINMAIN_ShutDown \n");
    ASSERT_NE(shutdown, std::string::npos);
    EXPECT_EQ(log.find("WINMAIN_ShutDown \n", shutdown + 1), std::string::npos);
    EXPECT_EQ(log.find("ASSERT!", log.find("DirectX and Direct3D Are Up")), std::string::npos) << log;
    if (openerThere) {
      // The opener runs on by itself after the program ended.
      std::string opened;
      for (int i = 0; i < 500 && opened.empty(); i++) {
        opened = qvtest::ReadFile(dir.file("opened.txt"));
        if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(opened, DemoEndWebAddresses[2]);
    }
  }
}

// One frame with the mouse over area 3, at a quarter of the layout's size: the bar lies just
// under the area's panel, the picture fills the display.
TEST_F(EndScreen, HoverBarPictureMatchesTheReviewedOne) {
  TearDown();
  Open(256, 120, 256, 120);
  Script = {{0, 40, 150, 0}};
  GameRun_SetFrameLimit(1);
  PcSys_RunDemoEndScreen();
  EXPECT_EQ(LastFrame, 0);
  std::string shot = dir.path() + "\\endscreen.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pPrimarySurface, 256, 120);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/endscreen_hover.bmp";
  if (qvtest::UpdateGolden(golden, dir.file("endscreen.bmp"))) GTEST_SKIP() << "wrote " << golden;
  qvtest::ExpectNearGolden(golden, dir.file("endscreen.bmp"), 256, 120);
}

// The whole program on the sample data set with no frame limit: Return on the main menu picks
// single play, the pause menu's "End Run" and the end screens leave the level, Q on the main
// menu quits, the shell shows the closing screen on the way out, and only Q, pressed again later
// in the input script, lets the program end.
TEST(EndScreenWholeProgram, QuittingShowsTheClosingScreenUntilQ) {
  namespace fs = std::filesystem;
  const fs::path play = fs::path(QV_BINARY_DIR) / "play";
  ASSERT_TRUE(fs::exists(play / "data" / "Demo.pkr")) << "the sample data set is built with the program";
  qvtest::ScratchDir dir;
  for (const char* folder : {"data", "music", "movies"})
    fs::copy(play / folder, fs::path(dir.path()) / folder, fs::copy_options::recursive);
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "data" / "QV2_OPT.CFG", fs::path(dir.path()) / "QV2_OPT.CFG");
  // Keyboard reads count frames: the level reads once a frame, and so does the closing screen.
  // Return picks single play and starts the level from the loading screen; Esc pauses, up
  // picks "End Run" and Return ends the run; Return leaves the results, down picks "Quit" on
  // the end menu and Return takes it, up picks "yes" and Return leaves the level; Q quits the
  // main menu and then the closing screen.
  std::string script = "5 key 28 down\n6 key 28 up\n";
  for (int frame = 15; frame <= 75; frame += 10)
    script += std::to_string(frame) + " key 28 down\n" + std::to_string(frame + 2) + " key 28 up\n";
  script += "150 key 1 down\n151 key 1 up\n160 key 200 down\n161 key 200 up\n170 key 28 down\n171 key 28 up\n"
            "190 key 28 down\n191 key 28 up\n200 key 208 down\n201 key 208 up\n210 key 28 down\n211 key 28 up\n"
            "220 key 200 down\n221 key 200 up\n230 key 28 down\n231 key 28 up\n"
            "300 key 16 down\n301 key 16 up\n350 key 16 down\n351 key 16 up\n";
  qvtest::WriteFile(dir.file("input.txt"), script);
  pid_t child =
      qvtest::StartProgram(QV_BINARY_DIR "/quarvel", {{"QUARVEL_FRAMETICKS", "2"}, {"QUARVEL_INPUT", "input.txt"}});
  ASSERT_GE(child, 0);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 3000 && done == 0; i++) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program did not end\n" << qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  size_t left = log.find("not .... ENDCODE_TWEAKJUMP, exiting LaunchGame");
  ASSERT_NE(left, std::string::npos) << log;
  size_t quit = log.find("\t\tMenuMenu quitting...", left);
  ASSERT_NE(quit, std::string::npos) << log;
  EXPECT_NE(log.find("Compiled as Demodisk", quit), std::string::npos);
  EXPECT_EQ(log.find("demobgd1.bmp"), std::string::npos) << log;  // the picture was found
}

// A damaged picture is refused by the texture table: the screen shows no picture but its areas
// and keys still work.
TEST_F(EndScreen, ADamagedPictureLeavesTheScreenWorking) {
  PKR_UnloadPack(PackPath);
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "DEMOBGD1.BMP", qvtest::Bytes("BM and nothing more")}}));
  FileIO_Init();
  Script = {{0, 50, 110, 0}, {1, 480, 220, 1}};
  PcSys_RunDemoEndScreen();
  EXPECT_EQ(LastFrame, 1);
  ASSERT_EQ(Bars.size(), 1u);
  ASSERT_EQ(Bars[0].size(), 1u);
  EXPECT_TRUE(Bars[0][0] == (SDemoEndRect{11, 140, 128, 1}));
  EXPECT_NE(Log().find("BMP demobgd1.bmp refused"), std::string::npos);
}
