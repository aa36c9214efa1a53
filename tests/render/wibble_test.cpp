#include <gtest/gtest.h>

#include <cstring>

#include "core/spool.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/model.h"
#include "render/wibble.h"
#include "tests/support/psxsupport.h"
#include "tests/support/wibblewriter.h"

using qvwibble::PulseKey;
using qvwibble::PulseRecord;
using qvwibble::WibbleGroup;
using qvwibble::WibbleVertex;

namespace {

SModelFace* FaceAt(SModel* m, int index) {
  auto* p = reinterpret_cast<uint8_t*>(m->FirstFace());
  for (int i = 0; i < index; i++) p += reinterpret_cast<SModelFace*>(p)->Length();
  return reinterpret_cast<SModelFace*>(p);
}

std::vector<int> Us(SModelFace* f) { return {f->uv[0], f->uv[2], f->uv[4], f->uv[6]}; }
std::vector<int> Vs(SModelFace* f) { return {f->uv[1], f->uv[3], f->uv[5], f->uv[7]}; }

psxw::Face Face(uint16_t flags) {
  psxw::Face f;
  f.flags = flags;
  return f;
}

class Wibble : public qvtest::SpoolTest {
 protected:
  void SetUp() override {
    SpoolTest::SetUp();
    M3dInit_Init();
    M3dTick = M3dPreviousTick = 0;
  }

  // One model of four faces (tiled with a 64 x 32 window, tiled without a window, plain
  // textured, untextured) under two items, with the packets given.
  int Load(const std::vector<psxw::Chunk>& chunks, const char* name = "wib") {
    psxw::File f;
    psxw::Model m;
    m.vertices = {{0, 0, 0, 0}, {64, 0, 0, 0}, {0, 0, 64, 0}, {64, 0, 64, 0}};
    m.faces = {Face(0x23), Face(0x21), Face(0x01), Face(0x00)};
    f.models = {m};
    f.items = {psxw::Item{}, psxw::Item{}};
    f.chunks = chunks;
    f.textures = {0xABCD};
    f.palettes256 = {psxw::Palette{9, std::vector<uint16_t>(256, 0x1234)}};
    f.records = {psxw::TextureRecord{1, 256, 9, 0, 64, 32, {}}};
    int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), name);
    EXPECT_EQ(Regions[row].state, REGION_USABLE) << Log();
    return row;
  }
  SModel* Model(int row) { return Spool_Model(row, 0); }
    // What the viewport start does with the game tick.
  void Tick(int32_t t) {
    M3dPreviousTick = M3dTick;
    M3dTick = t;
  }
};

std::vector<WibbleVertex> Quad(int u0, int u1, int v0, int v1) {
  return {{uint8_t(u0), uint8_t(v0)}, {uint8_t(u1), uint8_t(v0)}, {uint8_t(u0), uint8_t(v1)}, {uint8_t(u1), uint8_t(v1)}};
}

}  // namespace

TEST_F(Wibble, ScrollingStepsWithTheGameTickBothWays) {
  WibbleGroup g;
  g.item = 1;
  g.uSpeed = 256;   // one texel per 16 ticks
  g.vSpeed = -512;  // two texels back per 16 ticks
  g.faces = {Quad(10, 20, 20, 30)};
  int row = Load({qvwibble::WibbleChunk({g})});
  SModelFace* f = FaceAt(Model(row), 0);
  Tick(0);
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(Us(f), (std::vector<int>{10, 20, 10, 20}));
  EXPECT_EQ(Vs(f), (std::vector<int>{20, 20, 30, 30}));
  Tick(16);
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(Us(f), (std::vector<int>{11, 21, 11, 21}));
  EXPECT_EQ(Vs(f), (std::vector<int>{18, 18, 28, 28}));
  Tick(24);  // half texels: 1.5 and -3
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(Us(f), (std::vector<int>{11, 21, 11, 21}));
  EXPECT_EQ(Vs(f), (std::vector<int>{17, 17, 27, 27}));
  // Region -1 and a region without a packet are left alone.
  M3d_UpdateTextureWibble(-1);
  M3d_UpdateTextureWibble(MAXPSXS);
  EXPECT_EQ(Log().find("Texture wibble"), std::string::npos) << Log();
}

TEST_F(Wibble, WobbleBytesAddTheSineTableAtTheGroupsPhase) {
  WibbleGroup g;
  g.item = 0;
  g.rate = 1024;  // phase = tick
  auto face = Quad(100, 110, 40, 50);
  face[0].uWobble = 0x35;  // row 3, 20 columns on
  face[1].uWobble = 0x0F;  // below 16: none
  face[2].vWobble = 0xF0;  // row 15
  g.faces = {face};
  int row = Load({qvwibble::WibbleChunk({g})});
  SModelFace* f = FaceAt(Model(row), 0);
  // Tick 0: the wobble at phase 0.
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(M3dWobblePhase, 0);
  EXPECT_EQ(f->uv[0], ((100 * 256 + M3dSinTable[3][20]) >> 8) & 255);
  EXPECT_EQ(f->uv[2], 110);
  EXPECT_EQ(f->uv[5], ((50 * 256 + M3dSinTable[15][0]) >> 8) & 255);
  Tick(50);
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(M3dWobblePhase, 50);
  EXPECT_EQ(f->uv[0], ((100 * 256 + M3dSinTable[3][(50 + 20) & 63]) >> 8) & 255);
  EXPECT_EQ(f->uv[5], ((50 * 256 + M3dSinTable[15][50]) >> 8) & 255);
  uint8_t bytes[4] = {0, 0, 0x12, 0x0A};
  EXPECT_EQ(M3d_WobbleU(bytes), M3dSinTable[1][(50 + 8) & 63]);
  EXPECT_EQ(M3d_WobbleV(bytes), 0);
}

TEST_F(Wibble, AFaceIsKeptWithinOneTexturePage) {
  WibbleGroup g;
  g.item = 0;
  g.uSpeed = -256;
  g.faces = {Quad(0, 63, 0, 31), Quad(255, 0, 0, 0)};
  int row = Load({qvwibble::WibbleChunk({g})});
  Tick(16);
  M3d_UpdateTextureWibble(row);
  // -1 and 62 texels straddle a page: one 64-texel period moves them to 63 and 126.
  EXPECT_EQ(Us(FaceAt(Model(row), 0)), (std::vector<int>{63, 126, 63, 126}));
  // Without a window word the period is a whole page: nothing can move the face, and the
  // adding stops (254 and -1 would straddle for good).
  EXPECT_EQ(Us(FaceAt(Model(row), 1)), (std::vector<int>{254, 255, 254, 255}));
  EXPECT_NE(Log().find("Texture wibble of wib: a face cannot be kept within one texture page"), std::string::npos);
}

TEST_F(Wibble, CulledItemsKeepTheirLastCoordinatesAndOddFacesAreReported) {
  WibbleGroup g;
  g.item = 1;
  g.uSpeed = 256;
  g.faces = {Quad(10, 20, 0, 0), Quad(1, 2, 3, 4), Quad(5, 6, 7, 8), Quad(9, 9, 9, 9)};
  int row = Load({qvwibble::WibbleChunk({g})});
  SModel* m = Model(row);
  Tick(16);
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(Us(FaceAt(m, 0)), (std::vector<int>{11, 21, 11, 21}));
  std::string log = Log();
  EXPECT_NE(log.find("Scrolling a non-tiled texture"), std::string::npos);  // face 2
  EXPECT_NE(log.find("Wibbling a non-textured face"), std::string::npos);  // face 3
  // The untextured record has no coordinates: the face after the model is untouched.
  EXPECT_EQ(FaceAt(m, 3)->Length(), 16u);

  Regions[row].items[1].mRenderFlags |= ITEM_CULLED;
  Tick(160);
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(Us(FaceAt(m, 0)), (std::vector<int>{11, 21, 11, 21}));
  Regions[row].items[1].mRenderFlags &= ~ITEM_CULLED;
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(Us(FaceAt(m, 0)), (std::vector<int>{20, 30, 20, 30}));
}

TEST_F(Wibble, DamagedPacketsAreRefused) {
  WibbleGroup g;
  g.item = 1;
  g.uSpeed = 256;
  g.faces = {Quad(10, 20, 0, 0)};
  PulseRecord p;
  p.keys = {{1, 2, 3, 4}};
  int row = Load({qvwibble::WibbleChunk({g}), qvwibble::PulseChunk({p}), psxw::ColourChunk({0})});
  SRegion& r = Regions[row];
  SModelFace* f = FaceAt(Model(row), 0);
  M3d_UpdateTextureWibble(row);
  ASSERT_EQ(f->uv[0], 10);
  Tick(16);
  uint8_t* group = r.texWibble;
  struct Case {
    size_t at;
    int32_t value;
    int width;
    const char* message;
  } cases[] = {
      {12, 60000, 2, "face records outside their chunk"},
      {12, 5, 2, "face records outside their chunk"},
      {0, 12 + 36 * 2, 4, "item offset 84 out of range"},
      {0, 13, 4, "item offset 13 out of range"},
      {0, -24, 4, "item offset -24 out of range"},
  };
  for (const Case& c : cases) {
    uint8_t saved[4];
    memcpy(saved, group + c.at, 4);
    memcpy(group + c.at, &c.value, c.width);
    M3d_UpdateTextureWibble(row);
    EXPECT_NE(Log().find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(f->uv[0], 10) << c.message;
    memcpy(group + c.at, saved, 4);
  }
  // The end marker overwritten: the walk stops at the chunk's end.
  int32_t end = 12 + 36;
  memcpy(group + 16 + 16, &end, 4);
  M3d_UpdateTextureWibble(row);
  EXPECT_NE(Log().find("a group lies outside its chunk"), std::string::npos) << Log();
  end = 0;
  memcpy(group + 16 + 16, &end, 4);
  // A packet pointer at another chunk.
  r.texWibble = r.colourPulse;
  M3d_UpdateTextureWibble(row);
  EXPECT_NE(Log().find("Pointer doesn't point to a texture-wibble packet"), std::string::npos);
  r.texWibble = group;
  M3d_UpdateTextureWibble(row);
  EXPECT_EQ(f->uv[0], 11);
}

// ---- colour pulse ----

TEST_F(Wibble, PulseRecordsStepThroughTheirKeysByTheTicksBetweenViewports) {
  PulseRecord a;
  a.index = 1;
  a.keys = {{0, 0, 0, 4}, {255, 128, 64, 4}};
  PulseRecord one;  // one key: holds its colour
  one.index = 2;
  one.keys = {{9, 8, 7, 10}};
  int row = Load({psxw::ColourChunk({0x11, 0x22, 0x33}), qvwibble::PulseChunk({a, one})});
  SRegion& r = Regions[row];
  uint8_t* rec = r.colourPulse;
  ASSERT_NE(r.colourTable, nullptr);
  Tick(2);  // delta 2: halfway to key 1
  M3d_UpdateColourPulse(row);
  EXPECT_EQ(r.colourTable[1], 127u | 64u << 8 | 32u << 16);
  EXPECT_EQ(r.colourTable[0], 0x11u);
  EXPECT_EQ(r.colourTable[2], 9u | 8u << 8 | 7u << 16);
  EXPECT_EQ(rec[2], 0);
  EXPECT_EQ(rec[3], 2);
  Tick(7);  // delta 5: time 7 is key 1 at 3 of 4, back toward key 0
  M3d_UpdateColourPulse(row);
  EXPECT_EQ(rec[2], 1);
  EXPECT_EQ(rec[3], 3);
  EXPECT_EQ(r.colourTable[1], ((4080 - 3060) >> 4) | ((2048 - 1536) >> 4) << 8 | ((1024 - 768) >> 4) << 16);
  // A second viewport in the same frame sees no time pass.
  Tick(7);
  M3d_UpdateColourPulse(row);
  EXPECT_EQ(rec[2], 1);
  EXPECT_EQ(rec[3], 3);
  // A tick that went back counts as one.
  Tick(3);
  M3d_UpdateColourPulse(row);
  EXPECT_EQ(rec[2], 0);
  EXPECT_EQ(rec[3], 0);
  EXPECT_EQ(r.colourTable[1], 0u);
  // Many cycles at once end where the stepping would.
  Tick(3 + 8 * 1000 + 5);
  M3d_UpdateColourPulse(row);
  EXPECT_EQ(rec[2], 1);
  EXPECT_EQ(rec[3], 1);
  EXPECT_EQ(r.colourTable[2], 9u | 8u << 8 | 7u << 16);
}

TEST_F(Wibble, PulseRecordsThatCouldNeverStepAreSkipped) {
  PulseRecord empty;  // no keys
  empty.index = 0;
  PulseRecord stuck;  // every interval 0
  stuck.index = 1;
  stuck.keys = {{1, 1, 1, 0}, {2, 2, 2, 0}};
  PulseRecord last;  // after them, still stepped
  last.index = 2;
  last.keys = {{50, 60, 70, 3}, {0, 0, 0, 0}};
  int row = Load({psxw::ColourChunk({5, 6, 7}), qvwibble::PulseChunk({empty, stuck, last})});
  SRegion& r = Regions[row];
  Tick(1);
  M3d_UpdateColourPulse(row);
  EXPECT_NE(Log().find("Zero list length"), std::string::npos);
  EXPECT_NE(Log().find("Zero interval"), std::string::npos);
  EXPECT_EQ(r.colourTable[0], 5u);
  EXPECT_EQ(r.colourTable[1], 6u);
  // 1 of 3 from (50, 60, 70) toward black.
  EXPECT_EQ(r.colourTable[2], 33u | 40u << 8 | 46u << 16);
}

TEST_F(Wibble, DamagedPulsePacketsAreRefused) {
  PulseRecord a;
  a.index = 0;
  a.keys = {{10, 10, 10, 4}};
  int row = Load({psxw::ColourChunk({5}), qvwibble::PulseChunk({a})});
  SRegion& r = Regions[row];
  uint8_t* rec = r.colourPulse;
  Tick(1);
  rec[1] = 200;  // keys past the chunk
  M3d_UpdateColourPulse(row);
  EXPECT_NE(Log().find("Colour pulse of wib: keys outside their chunk"), std::string::npos);
  EXPECT_EQ(r.colourTable[0], 5u);
  rec[1] = 1;
  rec[0] = 3;  // no such colour
  M3d_UpdateColourPulse(row);
  EXPECT_NE(Log().find("colour index 3 out of range"), std::string::npos);
  EXPECT_EQ(r.colourTable[0], 5u);
  rec[0] = 0;
  rec[2] = 7;  // a current key past the list starts over
  M3d_UpdateColourPulse(row);
  EXPECT_EQ(r.colourTable[0], 10u | 10u << 8 | 10u << 16);
  EXPECT_EQ(rec[2], 0);
  uint32_t* table = r.colourTable;
  r.colourTable = nullptr;
  M3d_UpdateColourPulse(row);
  EXPECT_NE(Log().find("Pulsing a non-existent colour table"), std::string::npos);
  r.colourTable = table;
  r.colourPulse = r.texWibble ? r.texWibble : reinterpret_cast<uint8_t*>(table);
  M3d_UpdateColourPulse(row);
  EXPECT_NE(Log().find("Pointer doesn't point to a colour pulsing packet"), std::string::npos);
}
