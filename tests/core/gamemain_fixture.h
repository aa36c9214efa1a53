// A game set up as GameMain sets it up, on a window of its own and the sample data set's pack in
// a scratch folder, with the fake clock stepped two ticks a frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "Pc/d3dfunc.h"
#include "Pc/display.h"
#include "Pc/pcinput.h"
#include "render/dbuffer.h"
#include "tests/support/testsupport.h"
#include "tests/support/testwindow.h"

namespace qvtest {

class GameFixture : public ::testing::Test {
 protected:
  // Input script lines after the joystick that keeps the input layer content.
  virtual std::string Script() { return ""; }

  void SetUp() override {
    // The sample data set's pack: the level load reads the skater's part lists from it.
    WriteFile(dir.file("Demo.pkr"), ReadFile(QV_BINARY_DIR "/play/data/Demo.pkr"));
    WriteFile(dir.file("input.txt"), "0 joy attach 2 10 1\n" + Script());
    setenv("QUARVEL_INPUT", dir.file("input.txt").c_str(), 1);
    HWND window = MakeTestWindow(640, 480);
    InitDirectInput(window, nullptr);
    WINMAIN_InitDirectDraw(window);
    WINMAIN_InitDirect3D(1);
    GameRun_SetFrameTicks(2);
    Init_AtStart();
    Init_HardReset();
    Db_Init(0, 0, 1);
  }

  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    PcInput_Release();
    Mem_DestroyPool();
  }

  std::string Log() { return ReadFile(dir.file("QVPCERR.LOG")); }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }

  ScratchDir dir;
};

}  // namespace qvtest
