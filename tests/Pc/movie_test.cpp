// Movies on the display: console names opened as the files they stand for, frames decoded
// into the movie surface and shown in the back buffer by the size rules, keys ending a movie,
// and files that cannot be played.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Pc/display.h"
#include "Pc/movie.h"
#include "Pc/options.h"
#include "Pc/winmain.h"
#include "platform/bink/binkwrite.h"
#include "platform/ddraw/ddtest.h"
#include "platform/dinput/testinput.h"
#include "tests/support/device.h"
#include "tests/support/testsupport.h"
#include "tests/support/testwindow.h"

namespace {

// The name is relative, so the log is read from the current folder.
std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

// Colours are 0xRRGGBB. The argument is ignored, so every frame of a clip looks the same and a
// test need not know which one it sees.
uint32_t Red(int) { return 0xFF0000; }
uint32_t Blue(int) { return 0x0000FF; }

// Points both media folders at the scratch folder and starts DirectDraw on a 640 by 480 window, so
// a test only has to write its clip and open it.
struct MovieTest : testing::Test {
  qvtest::ScratchDir dir;
  void SetUp() override {
    snprintf(MoviePath, sizeof(MoviePath), "%s", dir.path().c_str());
    snprintf(MusicPath, sizeof(MusicPath), "%s", dir.path().c_str());
    HWND window = qvtest::MakeTestWindow(640, 480);
    WINMAIN_InitDirectDraw(window);
  }
  // Runs even when an ASSERT has ended the test early, so a movie left open is still closed. It
  // must also cope with one already closed.
  void TearDown() override { PCMOVIE_CloseMovie(); }
  void Clip(const char* name, int w, int h, int frames, int rate, uint32_t (*colour)(int) = Red) {
    SBinkClip c;
    c.width = w;
    c.height = h;
    c.frames = frames;
    c.frameRate = rate;
    c.colour = colour;
    std::string error;
    // A failed ASSERT leaves only this helper; the test itself carries on and then fails when it
    // opens the clip.
    ASSERT_TRUE(BinkWriteClip(dir.file(name).c_str(), c, &error)) << error;
  }
};

using qvtest::PixelOf;

// Pixels are 16-bit 5-6-5: red in the top five bits, green in the middle six, blue in the low
// five. The bounds leave room for small colour errors, so red passes from 27 of 31.
bool IsRed(uint16_t p) { return (p >> 11) >= 27 && ((p >> 5) & 63) <= 6 && (p & 31) <= 4; }
bool IsBlack(uint16_t p) { return (p >> 11) <= 2 && ((p >> 5) & 63) <= 4 && (p & 31) <= 2; }

TEST_F(MovieTest, ConsoleNameOpensTheDatFileUpperCased) {
  // The file is lower case on disk while the opened name is upper-cased, so \INTRO.STR;1 becomes
  // INTRO.DAT and still has to find intro.dat.
  Clip("intro.dat", 64, 32, 2, 30);
  GameFmvIndex = 2;  // the table's row "\INTRO.STR;1"
  EXPECT_STREQ(PCMOVIE_GetFMVName(2), "\\INTRO.STR;1");
  PCMOVIE_StartFMV();
  ASSERT_NE(BinkHandle, nullptr);
  std::string log = Log();
  EXPECT_NE(log.find("PCMOVIE_StartFMV: 2  \\INTRO.STR;1  Intro\n"), std::string::npos) << log;
  EXPECT_NE(log.find("StartBinkMovie(\\INTRO.STR;1)  64x32  2 frames\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CreateBinkSurface() \n"), std::string::npos);
  PCMOVIE_CloseFMV();
  EXPECT_EQ(BinkHandle, nullptr);
  EXPECT_EQ(pBinkSurface, nullptr);

  // A ".dat" name keeps its extension; only the part after the last backslash counts.
  EXPECT_FALSE(StartBinkMovie("\\MOVIES\\other.dat", 0));
  EXPECT_NE(Log().find("\nBink Error "), std::string::npos);
  // The MOVIES folder is dropped and the rest upper-cased, so the file is looked for directly in
  // the movie folder.
  EXPECT_NE(Log().find("  File: " + dir.path() + "\\OTHER.DAT\n"), std::string::npos) << Log();
  // A name that would leave the movie folder is refused.
  EXPECT_FALSE(StartBinkMovie("..", 0));
}

struct RectCase {
  int w, h;
  RECT dest;
  bool small;
};

TEST_F(MovieTest, DestinationBySize) {
  const RectCase cases[] = {{640, 480, {0, 0, 640, 480}, false},
                            {320, 480, {0, 40, 640, 440}, false},
                            {320, 400, {0, 40, 640, 440}, false},
                            {320, 240, {0, 0, 640, 480}, false},
                            {176, 96, {232, 192, 408, 288}, true}};
  // The full-size clip fills the screen, and 320x240 is doubled to fill it. The 480- and 400-line
  // clips of half width go into a band of 400 lines from 40 to 440. The small one is centred at
  // its own size: (640 - 176) / 2 = 232 and (480 - 96) / 2 = 192.
  for (const RectCase& c : cases) {
    std::string name = "M" + std::to_string(c.w) + "X" + std::to_string(c.h) + ".DAT";
    Clip(name.c_str(), c.w, c.h, 1, 30);
    ASSERT_TRUE(StartBinkMovie(name.c_str(), 0)) << name;
    EXPECT_EQ(BinkDestRect.left, c.dest.left) << name;
    EXPECT_EQ(BinkDestRect.top, c.dest.top) << name;
    EXPECT_EQ(BinkDestRect.right, c.dest.right) << name;
    EXPECT_EQ(BinkDestRect.bottom, c.dest.bottom) << name;
    EXPECT_EQ(BinkSmallMovie, c.small ? 1 : 0) << name;
    PCMOVIE_CloseMovie();
  }
}

TEST_F(MovieTest, FramesGoThroughTheSurfaceIntoTheBand) {
  Clip("TALL.DAT", 320, 480, 3, 100);
  ASSERT_TRUE(StartBinkMovie("TALL.DAT", 0));
  ASSERT_EQ(CreateBinkSurface(), 1);
  ASSERT_NE(pBinkSurface, nullptr);
  EXPECT_NE(BinkSurfaceType, -1);
  // The counter is a running total, so tests compare it with its value from before playback.
  int presents = DDraw_PresentCount();
  int steps = 0, result = 1;
  // A step returns non-zero while the movie goes on, including when no new frame is due: at 100
  // frames a second one comes every 10 ms, but steps are about 2 ms apart. The limit stops a movie
  // that never ends from hanging the test.
  while (result && steps < 1000) {
    result = PCMOVIE_StepFrame();
    steps++;
    if (result) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DDraw_PresentCount() - presents, 3) << "one flip a frame";
  EXPECT_TRUE(IsRed(PixelOf(pBinkSurface, 160, 240)));
  EXPECT_TRUE(IsRed(PixelOf(pPrimarySurface, 320, 240)));
  // Row 41 lies just inside the band, which starts at 40, so this catches a picture placed too
  // low.
  EXPECT_TRUE(IsRed(PixelOf(pPrimarySurface, 10, 41)));
  EXPECT_TRUE(IsBlack(PixelOf(pPrimarySurface, 320, 20))) << "above the band";
  EXPECT_TRUE(IsBlack(PixelOf(pPrimarySurface, 320, 460))) << "below the band";
  EXPECT_EQ(PCMOVIE_StepFrame(), 0) << "the last frame stays the last";
}

TEST_F(MovieTest, SmallMovieIsDecodedButNotShown) {
  Clip("SMALL.DAT", 176, 96, 2, 100, Blue);
  ASSERT_TRUE(StartBinkMovie("SMALL.DAT", 0));
  ASSERT_EQ(CreateBinkSurface(), 1);
  int presents = DDraw_PresentCount();
  for (int i = 0; i < 500 && PCMOVIE_StepFrame(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // No flip may happen for a small movie, yet the blue pixel below shows that its frames were
  // still decoded into the movie surface.
  EXPECT_EQ(DDraw_PresentCount(), presents);
  uint16_t p = PixelOf(pBinkSurface, 88, 48);
  EXPECT_GE(p & 31, 27) << std::hex << p;
  EXPECT_LE(p >> 11, 4) << std::hex << p;
}

TEST_F(MovieTest, PlayFileRunsToTheEndThroughMouseClicks) {
  // Six frames at 60 a second last about 100 ms, so the click at 20 ms falls during playback.
  Clip("SHORT.DAT", 64, 480, 6, 60);
  int presents = DDraw_PresentCount();
  std::thread clicker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TestInput_MouseButton(0, true);
    TestInput_MouseButton(0, false);
  });
  EXPECT_EQ(PCMOVIE_PlayFile("SHORT.DAT"), 1);
  clicker.join();
  // All six frames were shown, so the click neither ended the movie nor cost a frame.
  EXPECT_EQ(DDraw_PresentCount() - presents, 6);
  EXPECT_EQ(BinkHandle, nullptr);
}

TEST_F(MovieTest, AKeyEndsPlayFile) {
  Clip("LONG.DAT", 64, 480, 40, 10);  // four seconds
  int presents = DDraw_PresentCount();
  std::thread presser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TestInput_Key("Space", true);
  });
  auto start = std::chrono::steady_clock::now();
  // A movie cut short by a key still returns 1; 0 is the answer for a file that could not be
  // played.
  EXPECT_EQ(PCMOVIE_PlayFile("LONG.DAT"), 1);
  presser.join();
  // The key comes at 150 ms and the clip lasts four seconds, so two seconds leaves slack for a
  // slow machine and still rules out a full run.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_LT(DDraw_PresentCount() - presents, 40);
  EXPECT_EQ(BinkHandle, nullptr);
}

TEST_F(MovieTest, MissingOrCorruptFilesAreRefusedWithALogLine) {
  EXPECT_EQ(PCMOVIE_PlayFile("\\NOPE.STR;1"), 0);
  std::string log = Log();
  EXPECT_NE(log.find("StartBinkMovie(\\NOPE.STR;1) \nBink Error "), std::string::npos) << log;
  EXPECT_NE(log.find("  File: " + dir.path() + "\\NOPE.DAT\n"), std::string::npos) << log;
  // This file exists but is not a clip, so the refusal must come from reading its contents, not
  // from a failed search.
  qvtest::WriteFile(dir.file("JUNK.DAT"), std::string(4096, '\x11'));
  EXPECT_EQ(PCMOVIE_PlayFile("JUNK.DAT"), 0);
  EXPECT_NE(Log().find("File: " + dir.path() + "\\JUNK.DAT\n"), std::string::npos);
  EXPECT_EQ(BinkHandle, nullptr);
  // Nothing open: stepping, updating and drawing do nothing.
  EXPECT_EQ(PCMOVIE_StepFrame(), 0);
  PCMOVIE_UpdateFMV();
  uint8_t prim[40] = {};
  PCMOVIE_DrawToRect(prim);
}

TEST_F(MovieTest, UpdateStepsTheMovieAndClosesItAtTheEnd) {
  Clip("intro.dat", 640, 480, 2, 100);
  GameFmvIndex = 2;  // the intro
  PCMOVIE_StartFMV();
  ASSERT_NE(BinkHandle, nullptr);
  // PCMOVIE_UpdateFMV closes the movie itself after the last frame, which clears BinkHandle and
  // ends the loop; 500 rounds is the limit if it does not.
  for (int i = 0; i < 500 && BinkHandle; i++) {
    PCMOVIE_UpdateFMV();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(BinkHandle, nullptr);
  // Closing the movie must not wipe the screen: the last frame is still in the buffer once the
  // handle is gone.
  EXPECT_TRUE(IsRed(PixelOf(pPrimarySurface, 600, 400)));
}

}  // namespace
