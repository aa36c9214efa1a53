// The custom skater's shell screens on the headless display: the front end's fonts and
// pictures in the pack with a texture-set file, a memory card in the scratch folder, and
// frames run the way the screen loop runs them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Pc/options.h"
#include "Pc/pack.h"
#include "Pc/psxcard.h"
#include "core/pad.h"
#include "frontend/shell.h"
#include "modes/card.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "render/dbuffer.h"
#include "tests/frontend/frontfixture.h"
#include "tools/cretexwriter.h"

namespace qvcreate {

class CreateScreenTest : public qvfront::FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    const auto font = qvfront::MenuFontFile();
    const auto picture = qvfront::Picture(8, 8);
    std::vector<qvtest::PackFile> files = {
        {"data/", "MAINF.FNT", font},          {"data/", "Q9FONT1.FNT", font},
        {"data/", "Q9FONT2.FNT", font},        {"data/", "Q9BGD4.BMP", qvfront::Picture(64, 64)},
        {"data/", "cretex.bin", qvcretex::Write(qvcretex::Sample())}};
    for (const char* name : {"q9arrow1.bmp", "q9arrow2.bmp", "KzoselectB.bmp", "KzoAccept.bmp", "KzoBack.bmp",
                             "Pad4Key.bmp", "Pad6Key.bmp"})
      files.push_back({"data/", name, picture});
    // The fixture's own pack replaces the front end's.
    if (PKR_LoadedPath()[0]) PKR_UnloadPack(PKR_LoadedPath());
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    for (const char* f : {"mainf.fnt", "q9font1.fnt", "q9font2.fnt"}) ASSERT_NE(FontTools_Load(f), nullptr);
    std::filesystem::create_directory(dir.file("prog"));
    snprintf(ProgramFolder, sizeof(ProgramFolder), "%s", dir.file("prog").c_str());
    PsxCard_Init(1);
    MMU_CareerFileKnown = 0;
    Career_Reset();
  }
  void TearDown() override {
    if (MMU_IngameScreen) MMU_FreeIngameScreen(2);
    Front_ClearSoftReset();
    ProgramFolder[0] = 0;
    Db_FreeBuffers();
    FrontTest::TearDown();
  }
  // A career saved on the card as "CAREER A"; the career block is left as it was.
  void SaveCareerOnCard(const SCareer& career) {
    std::vector<uint8_t> padded(MMU_CAREER_BUFFER, 0);
    memcpy(padded.data(), &career, sizeof(career));
    CMemCard card;
    int32_t busy = 1;
    for (int frame = 0; frame < 3 && busy; frame++) card.PollStatus(&busy);
    ASSERT_EQ(card.Scan(0), 0);
    card.AddSaveBuffer(padded.data(), MMU_CAREER_BUFFER);
    ASSERT_TRUE(card.Save("CAREER A", card.GetFileCount(), SAVE_CAREER));
    MMU_CareerFileKnown = 0;
  }
  // Frames of the card screen with a button pressed on each until the test holds (at most 100).
  template <typename Screen, typename Done>
  bool PressUntil(Screen* screen, int button, Done done) {
    for (int frame = 0; frame < 100; frame++) {
      if (done()) return true;
      if (button >= 0) Press(0, button);
      Frame(screen);
    }
    return done();
  }
  // One frame as the loop runs it: the input, then (while it stays) the update and the draw.
  template <typename Screen>
  static int Frame(Screen* screen) {
    const int r = screen->HandleInput();
    if (r != 0) return r;
    screen->Update();
    screen->Draw(0, 0);
    return 0;
  }
};

}  // namespace qvcreate
