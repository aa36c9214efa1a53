#include <gtest/gtest.h>

#include <string>

#include "Pc/colourtab.h"
#include "frontend/vidmenu.h"
#include "tests/support/testsupport.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

uint32_t Part(uint32_t word, int shift) { return (word >> shift) & 255; }

}  // namespace

TEST(ColourTables, GammaTablesAtTheirEnds) {
  EXPECT_FLOAT_EQ(Gamma, 1.5f);
  D3dpoly_BuildGammaTables();
  EXPECT_EQ(D3dpolyGammaG[255], 255u << 8);
  EXPECT_EQ(D3dpolyGammaB[0], 0u);
  EXPECT_EQ(D3dpolyGammaR[255], 255u << 16);
  EXPECT_EQ(D3dpolyGammaB[128], 161u);
  EXPECT_EQ(D3dpolyGammaR[128], 161u << 16);
  // Each table holds its channel only, and rises with its index.
  for (int i = 1; i < 256; i++) {
    EXPECT_EQ(D3dpolyGammaR[i] & ~0xFF0000u, 0u);
    EXPECT_EQ(D3dpolyGammaG[i] & ~0xFF00u, 0u);
    EXPECT_GE(D3dpolyGammaB[i], D3dpolyGammaB[i - 1]);
  }
}

TEST(ColourTables, GammaOfOneIsTheIdentity) {
  Gamma = 1.0f;
  D3dpoly_BuildGammaTables();
  for (uint32_t i = 0; i < 256; i++) {
    ASSERT_EQ(D3dpolyGammaR[i], i << 16) << i;
    ASSERT_EQ(D3dpolyGammaG[i], i << 8) << i;
    ASSERT_EQ(D3dpolyGammaB[i], i) << i;
  }
}

TEST(ColourTables, VideoSettingsSetTheGammaAndRebuild) {
  qvtest::ScratchDir dir;
  GVideoSettings[VIDEO_GAMMA] = -10;  // 1.0
  VIDMENU_ApplyGamma();
  EXPECT_FLOAT_EQ(Gamma, 1.0f);
  EXPECT_EQ(D3dpolyGammaB[77], 77u);
  GVideoSettings[VIDEO_GAMMA] = 5;  // 2.5: brighter middle tones
  VIDMENU_ApplyGamma();
  EXPECT_FLOAT_EQ(Gamma, 2.5f);
  EXPECT_GT(D3dpolyGammaB[77], 77u);
  EXPECT_EQ(D3dpolyGammaB[255], 255u);
}

TEST(ColourTables, FogTablesAtTheirEndsForRed) {
  qvtest::ScratchDir dir;
  D3dpoly_SetFogColour(0xFF0000);
  EXPECT_EQ(FogTableR[200][127], 255);
  EXPECT_EQ(FogTableG[200][127], 0);
  EXPECT_EQ(FogTableB[200][127], 0);
  EXPECT_EQ(FogTableA[200][127], 0);
  // Up to column 101 every table gives back its row.
  for (int j : {0, 50, 101}) {
    for (int i : {0, 1, 128, 200, 255}) {
      EXPECT_EQ(FogTableA[i][j], i);
      EXPECT_EQ(FogTableR[i][j], i);
      EXPECT_EQ(FogTableG[i][j], i);
      EXPECT_EQ(FogTableB[i][j], i);
    }
  }
  // Past it the colour moves towards red: R rises, G falls, and R never passes 255.
  EXPECT_LT(FogTableG[200][115], 200);
  EXPECT_GT(FogTableR[100][115], 100);
  for (int j = 102; j < 128; j++) EXPECT_LE(FogTableG[255][j], FogTableG[255][j - 1]);
}

TEST(ColourTables, SameFogColourTwiceLogsOnceAndWhiteFirstBuildsNothing) {
  qvtest::ScratchDir dir;
  D3dpoly_SetFogColour(-1);  // white, the colour it starts with
  D3dpoly_SetFogColour(0xFFFFFF);
  D3dpoly_SetFogColour(0x102030);
  D3dpoly_SetFogColour(0x102030);
  std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_EQ(Count(log, "NEW FOG COLOR"), 1);
  EXPECT_EQ(Count(log, "\t\tNEW FOG COLOR: 16 32 48\r\n"), 1);
  EXPECT_EQ(FogColourR, 0x10);
  EXPECT_EQ(FogColourB, 0x30);
  D3dpoly_SetFogColour(-1);
  EXPECT_EQ(FogColourG, 255);
  log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  EXPECT_EQ(Count(log, "\t\tNEW FOG COLOR: 255 255 255\r\n"), 1);
}

TEST(ColourTables, FoggingAVertexByDepth) {
  qvtest::ScratchDir dir;
  D3dpoly_SetFogColour(0x000000);
  EXPECT_EQ(FogScale, 140u);
  const uint32_t colour = 0x80C06020;
  // Near: f is limited to 1, column 0, nothing changes.
  uint32_t c = colour;
  PcModel_FogColour(&c, 0.01f);
  EXPECT_EQ(c, colour);
  // At depth 0: full fog towards black, alpha gone.
  c = colour;
  PcModel_FogColour(&c, 0.0f);
  EXPECT_EQ(c, 0u);
  // Half way into the fog band, every part lies between the colour and the fog colour.
  c = colour;
  PcModel_FogColour(&c, 0.05f / 140.0f);
  EXPECT_LT(Part(c, 24), 0x80u);
  EXPECT_GT(Part(c, 24), 0u);
  EXPECT_LT(Part(c, 16), 0xC0u);
  EXPECT_GT(Part(c, 16), 0u);
  // A depth that is not a number counts as the far end.
  c = colour;
  PcModel_FogColour(&c, -1.0f);
  EXPECT_EQ(c, 0u);
}
