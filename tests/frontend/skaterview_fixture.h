// Shared by the skater view and skater select checks: skater model files, their part lists
// and the pictures of the two screens in the pack, and the spool manager.
#pragma once
#include <string>
#include <vector>

#include "Pc/pack.h"
#include "core/fileio.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "createskater/custominfo.h"
#include "skater/skatermanager.h"
#include "tests/frontend/frontfixture.h"

namespace qvskater {

// The sample model with a chunk ahead of its colour chunk, so that the colour chunk must move.
inline psxw::File SkaterFile() {
  psxw::File f = psxw::SampleFile();
  f.chunks.insert(f.chunks.begin(), psxw::AnimChunk({{1, 2, 3, 4, 5, 6, 7, 8}}));
  return f;
}

inline std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class SkaterScreenTest : public qvfront::FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    for (SCustomInfo& c : GCustomInfo) c.used = 0;
    std::vector<qvtest::PackFile> files = {
        {"data/", "sk1.psx", psxw::Build(SkaterFile())},
        {"data/", "sk1.psh", Text(psxw::PartsFile("SK1", {{"pelvis", "0"}, {"torso", "1"}}))},
        {"data/", "anims_fe.psx", psxw::Build(qvfront::AnimatedFile())},
        {"data/", "anims_fe.psh", Text(psxw::PartsFile("ANIMS_FE", {{"torso", "0"}, {"pelvis", "0"}}))},
        {"data/", "jl7def.psx", psxw::Build(psxw::SampleFile())},
    };
    for (const char* fnt : {"q9font1.fnt", "q9font2.fnt", "q9font3.fnt", "q9bio.fnt", "q9tricks.fnt"})
      files.push_back({"data/", fnt, qvfront::MenuFontFile()});
    for (const char* bmp : {"q9icon1.bmp", "q9icon2.bmp", "q9icon3.bmp", "q9icon4.bmp", "q9icon5.bmp", "q9icon6.bmp",
                            "q9icon7.bmp", "q9win1.bmp", "q9face0.bmp", "q9face00.bmp", "q9face01.bmp",
                            "q9bgd1.bmp", "q9dots.bmp", "q9scroll.bmp", "q9win3.bmp", "q9arrow8.bmp", "q9arrow9.bmp"})
      files.push_back({"data/", bmp, qvfront::Picture(16, 16)});
    for (const auto& [name, data] : extra) files.push_back({"data/", name, data});
    if (PKR_LoadedPath()) PKR_UnloadPack(PKR_LoadedPath());
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
    Spooler_Create();
    GSkaterManager.SetCurrentSlot(0);
    GSkaterManager.SetSkater(0, 0);
    GSkaterManager.SetCostume(0, 0, 0);
  }
  void TearDown() override {
    Spooler_Destroy();
    Spool_ClearAllRegions();
    FrontTest::TearDown();
  }
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;
};

}  // namespace qvskater
