// The skater editor's windows on the headless display: the front-end fixture with the editor's
// fonts and pictures in the pack, and custom slot 2 as the current one.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/hostfile.h"
#include "core/pad.h"
#include "createskater/custominfo.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

namespace qvtest {

class EditorWindowTest : public qvfront::FrontTest {
 protected:
  static constexpr int kSlot = 2;

  void SetUp() override {
    qvfront::FrontTest::SetUp();
    std::vector<PackFile> files = EditorFiles();
    files.push_back({"data/", "INGAME1.FNT", qvfront::MenuFontFile()});
    WriteBytes("Demo.pkr", BuildPackImage(files));
    PCunloadPack();
    FileIO_Init();
    GSkaterManager.mCurrent = 0;
    GSkaterManager.SetCustom(0, kSlot);
    SCustomInfo& info = GCustomInfo[kSlot];
    info = SCustomInfo{};
    snprintf(info.name, sizeof(info.name), "ROB");
    snprintf(info.hometown, sizeof(info.hometown), "ANYTOWN");
    info.age = 20;
    info.weight = 100;
  }
  virtual std::vector<PackFile> EditorFiles() {
    std::vector<PackFile> files;
    for (const char* font : {"Q9FONT1.FNT", "Q9MENU1.FNT", "Q9SKATA2.FNT"})
      files.push_back({"data/", font, qvfront::MenuFontFile()});
    for (const char* picture : {"Q9ARROW6.BMP", "Q9ARROW7.BMP", "Q9ICON3.BMP", "Q9ICON4.BMP", "Q9ICON5.BMP",
                                "Q9ICON6.BMP", "Q9ICON7.BMP"})
      files.push_back({"data/", picture, qvfront::Picture(16, 16)});
    return files;
  }
  static SCustomInfo& Info() { return GCustomInfo[kSlot]; }
  // A press on pad 1 for the next update or input test.
  static void Tap(int button) { Pads[0].buttons[button].pressed = 1; }
};

}  // namespace qvtest
