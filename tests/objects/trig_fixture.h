// Trigger files for the trigger checks: built with the trigger file writer, installed from
// memory or loaded through the file layer from a pack in the scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/memory.h"
#include "objects/trigcmd.h"
#include "objects/trigger.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/packwriter.h"
#include "tools/trigwriter.h"

namespace trigtest {

class TrigTest : public objtest::ObjectsTest {
 protected:
  void TearDown() override {
    Trig_UnloadFile();
    ObjectsTest::TearDown();
  }
  // Installs the bytes as the loaded file; false when refused.
  bool InstallBytes(const std::vector<uint8_t>& bytes, const char* name = "test") {
    uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(std::max<size_t>(bytes.size(), 8)), 0, 1, nullptr));
    memcpy(image, bytes.data(), bytes.size());
    return Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), name);
  }
  bool Install(const trigw::File& f) { return InstallBytes(trigw::Build(f)); }
  // Puts the bytes in the pack as data\<name>.trg and loads them with Trig_LoadFile.
  void LoadThroughPack(const std::vector<uint8_t>& bytes, const std::string& name) {
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", name + ".trg", bytes, RESCOMP_NONE}}));
    FileIO_Init();
    Trig_LoadFile(name.c_str());
  }
  // Log lines from the first call on.
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  size_t Count(const std::string& text) {
    const std::string log = Log();
    size_t n = 0;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) n++;
    return n;
  }
};

}  // namespace trigtest
