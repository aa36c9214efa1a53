// Model-file fixtures: a fresh pool and region table, and files put straight into a region.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"
#include "tools/psxwriter.h"

namespace qvtest {

// Puts a file image into a new region named name and sets it up; gives the row.
int LoadPsxIntoRegion(const std::vector<uint8_t>& bytes, const char* name);
// The same without set-up (state 0, image loaded).
int PlacePsxInRegion(const std::vector<uint8_t>& bytes, const char* name);

class SpoolTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Log() { return ReadFile(dir.file("QVPCERR.LOG")); }
  ScratchDir dir;
};

}  // namespace qvtest
