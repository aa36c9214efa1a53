/*
 * Checks the PsxLib routines that build two kinds of drawing record and the many entry points that
 * only answer a fixed value or hand back their argument. Memory is filled with a known pattern
 * before a call, so the tests can tell bytes that were written from bytes that were left alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Pc/psxlib.h"

namespace {

// Only a side of 0 is raised to 1, each side on its own: {-5, 7, 0, 3} gives width 1 and keeps
// height 3. The position passes through unchanged, negative values included.
TEST(PsxLib, DrawAreaRecordTakesTheRectangleWithEmptySidesMadeOne) {
  struct Case {
    SRect16 rect;
    int16_t w, h;
  } cases[] = {
      {{0, 0, 0, 0}, 1, 1},
      {{10, 256, 512, 240}, 512, 240},
      {{-5, 7, 0, 3}, 1, 3},
      {{1, 2, 4, 0}, 4, 1},
  };
  for (const Case& c : cases) {
    // A raw byte buffer lets the test look at the bytes around the fields; the alignment is needed
    // because it is accessed as a record with 32-bit words.
    alignas(4) uint8_t bytes[sizeof(SPrimDrawArea)];
    memset(bytes, 0xAB, sizeof(bytes));
    auto* record = reinterpret_cast<SPrimDrawArea*>(bytes);
    PsxLib_MakeDrawAreaPrim(record, &c.rect);
    EXPECT_EQ(Prim_CommandWord(record), 0xE3000000u);
    EXPECT_EQ(record->x, c.rect.x);
    EXPECT_EQ(record->y, c.rect.y);
    EXPECT_EQ(record->w, c.w);
    EXPECT_EQ(record->h, c.h);
    // The link word and the depth are left alone.
    for (int i : {0, 1, 2, 3, 16, 17, 18, 19}) EXPECT_EQ(bytes[i], 0xAB) << i;
  }
}

TEST(PsxLib, DrawModeRecordIsZeroButItsCodeByte) {
  alignas(4) uint8_t bytes[20];
  memset(bytes, 0x5C, sizeof(bytes));
  auto* record = reinterpret_cast<SPrimDrawMode*>(bytes);
  SRect16 window = {1, 2, 3, 4};
  EXPECT_EQ(PsxLib_MakeDrawModePrim(record, 1, 1, 320, &window), record);
  // The mode arguments and the window are all nonzero, yet none of them leaves a trace in the
  // 16-byte record.
  for (int i = 0; i < 16; i++) EXPECT_EQ(bytes[i], i == 7 ? 0xE0 : 0) << i;
  EXPECT_EQ(bytes[16], 0x5C);  // nothing past the record
}

void Callback() {}

TEST(PsxLib, EntryPointsAnswerTheirConstants) {
  SRect16 rect = {0, 0, 1024, 512};
  uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SOTEntry table[4];
  SDispEnv disp;
  SDrawEnv draw;
  // The calls run in order while this table is being initialised, before the loop compares
  // anything, so the buffer check further down covers all of those that were given the buffer.
  struct Case {
    const char* what;
    // For the two palette loaders the wanted value is computed from the position: 784 >> 4 = 49
    // fills the low six bits and 3 << 6 = 192 lies above them, giving 241.
    long got, want;
  } cases[] = {
      {"ResetGraphics", PsxLib_ResetGraphics(3), 0},
      {"SetGraphicsOption", PsxLib_SetGraphicsOption(0), 0},
      {"BeginDisplaySetup", PsxLib_BeginDisplaySetup(), 0},
      {"WaitDrawDone", PsxLib_WaitDrawDone(0), 0},
      {"SetDrawDoneCallback", PsxLib_SetDrawDoneCallback(Callback), 0},
      {"SetVBlankCallback", PsxLib_SetVBlankCallback(Callback), 0},
      {"ClearImage", PsxLib_ClearImage(&rect, 128, 0, 0), 0},
      {"ClearImageAlt", PsxLib_ClearImageAlt(&rect, 0, 0, 0), 0},
      {"UploadImage", PsxLib_UploadImage(&rect, buffer), 0},
      {"DownloadImage", PsxLib_DownloadImage(&rect, buffer), 0},
      {"UploadPalette", PsxLib_UploadPalette(buffer, 0, 480), 0},
      {"AllocVram", PsxStub_AllocVram(0, 176, 48, nullptr, nullptr, 16, 0, nullptr), 0},
      {"OpenDebugText", PsxLib_OpenDebugText(16, 120, 80, 64, 1, 1024), 0},
      {"PrintDebugText", PsxLib_PrintDebugText("%d", 5), 0},
      {"FlushDebugText", PsxLib_FlushDebugText(0), 0},
      {"ResetSystem", PsxLib_ResetSystem(), 0},
      {"CdSync", PsxLib_CdSync(0, -1), 0},
      {"SetLevelMode", PsxLib_SetLevelMode(1), 0},
      {"PadSetMode", PsxLib_PadSetMode(16, 1, 3), 0},
      {"PadGetState", PsxLib_PadGetState(0), 0},
      {"PadAlignActuators", PsxLib_PadAlignActuators(0, buffer), 0},
      {"CdSectorToPosition", PsxLib_CdSectorToPosition(150, buffer), 0},
      {"CdCommand", PsxLib_CdCommand(0x16, buffer), 0},
      {"SoundReverbAttributes", PsxLib_SoundReverbAttributes(buffer), 0},
      {"SoundReverbSwitch", PsxLib_SoundReverbSwitch(1), 0},
      {"SoundReverbVoices", PsxLib_SoundReverbVoices(1, 0xFFFFFF), 0},
      {"LoadPalette256", PsxLib_LoadPalette256(buffer, 0, 480), (0 >> 4 & 0x3F) | 480 << 6},
      {"LoadPalette16", PsxLib_LoadPalette16(buffer, 784, 3), (784 >> 4 & 0x3F) | 3 << 6},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Arguments handed back, buffers and positions untouched.
  EXPECT_EQ(PsxLib_InitDisplayEnv(&disp, 0, 0, 512, 240), &disp);
  EXPECT_EQ(PsxLib_InitDrawEnv(&draw, 0, 0, 512, 240), &draw);
  EXPECT_EQ(PsxLib_ApplyDisplayEnv(&disp), &disp);
  EXPECT_EQ(PsxLib_ApplyDrawEnv(&draw), &draw);
  // The fill must survive the call: the stub returns the table without linking its entries.
  memset(table, 0x77, sizeof(table));
  EXPECT_EQ(PsxLib_ClearOrderTableStub(table, 4), table);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(table)[31], 0x77);
  for (int i = 0; i < 8; i++) EXPECT_EQ(buffer[i], i + 1);
  // The table above passed null for both position pointers; with real ones the answer is still 0
  // and nothing is stored through them.
  int16_t x = 12, y = 34;
  EXPECT_EQ(PsxStub_AllocVram(0, 176, 48, &x, &y, 16, 0, nullptr), 0);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
}

TEST(PsxLib, VblankCountNeverGrows) {
  // The count stays 0 for each argument however often it is asked, so a loop waiting for it to
  // rise would not end.
  for (int i = 0; i < 1000; i++) {
    ASSERT_EQ(PsxLib_GetVblankCount(0), 0);
    ASSERT_EQ(PsxLib_GetVblankCount(1), 0);
    ASSERT_EQ(PsxLib_GetVblankCount(-1), 0);
  }
}

}  // namespace
