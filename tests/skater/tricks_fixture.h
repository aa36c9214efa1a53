// Trick files for the trick checks: built with the trick file writer, installed from memory or
// loaded through the file layer from a pack in the scratch folder, and a skater to run their
// scripts on.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Pc/pack.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "skater/trickfile.h"
#include "skater/trickscript.h"
#include "tests/skater/skater_fixture.h"
#include "tests/support/packwriter.h"
#include "tools/trickwriter.h"

namespace trickstest {

// A file whose tables all lead to one script.
inline trickw::File OneScript(const std::string& name, const trickw::Script& s) {
  trickw::File f;
  f.scripts.push_back({name, s});
  f.defaultScript = name;
  f.tables["t"] = {trickw::Entry{{1, 9}, name, 20}};
  for (std::string& r : f.keyRows) r = "t";
  f.bail = {name};
  f.all = f.tables["t"];
  return f;
}

// The sample data set's trick file.
inline trickw::File SampleFile() {
  trickw::File f;
  std::string error;
  const std::string text = qvtest::ReadFile(QV_SOURCE_DIR "/data/tricks/tricks.txt");
  EXPECT_TRUE(trickw::Parse(text, &f, &error)) << error;
  return f;
}

class TricksTest : public skatertest::SkaterTest {
 protected:
  void TearDown() override {
    UnloadTricks();
    SkaterTest::TearDown();
  }
  // Installs the bytes as the loaded file (in a pool block, as the loader does); false when
  // refused.
  bool InstallBytes(const std::vector<uint8_t>& bytes) {
    UnloadTricks();
    const int32_t size = static_cast<int32_t>(bytes.size());
    uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(std::max<int32_t>(size, 12), 1, 1, nullptr));
    memcpy(image, bytes.data(), bytes.size());
    if (Tricks_Install(image, size)) return true;
    Mem_Free(image);
    return false;
  }
  // Builds and installs a file; its label offsets go to labels.
  bool Install(const trickw::File& f) {
    std::string error;
    std::vector<uint8_t> bytes = trickw::Build(f, &error, &labels);
    EXPECT_FALSE(bytes.empty()) << error;
    return !bytes.empty() && InstallBytes(bytes);
  }
  // A pack holding the file; the tables of a pack loaded before are dropped first.
  void WritePack(const std::vector<uint8_t>& bytes) {
    if (PKR_LoadedPath()[0]) PKR_UnloadPack(PKR_LoadedPath());
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "tricks.bin", bytes, RESCOMP_NONE}}));
    FileIO_Init();
  }
  const uint8_t* At(const std::string& label) { return GTricks + labels.at(label); }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  size_t Count(const std::string& text) {
    const std::string log = Log();
    size_t n = 0;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) n++;
    return n;
  }
  std::map<std::string, size_t> labels;
};

}  // namespace trickstest
