/*
 * Checks how the ordering-table walk turns primitive records into render state, without opening a
 * display device. The fixture carves a small table and its records out of a fresh memory pool; the
 * tests link records, draw, and compare D3dpolyCache, D3dpolyAlpha or the records themselves with
 * what is expected. The walk runs from the highest entry down to entry 0, and a record linked
 * later at an entry is walked earlier. Two tests put their own handler into D3dpolyHandlers to see
 * each record as it is drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/colourtab.h"
#include "Pc/d3dpoly.h"
#include "core/init.h"
#include "core/memory.h"
#include "render/ordertable.h"
#include "Pc/display.h"
#include "render/services.h"
#include "tests/support/testsupport.h"

namespace {

// A table of a few entries and records carved from a fresh pool.
class D3dpolyWalk : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;  // the working folder, so the log lands here

  void SetUp() override {
    Mem_CreatePool();
    D3dpoly_Init();
    table = reinterpret_cast<SOTEntry*>(MemoryPool + 1024);
    D3dpoly_ClearOTagR(table, 8);
    pNextPrim = MemoryPool + 64 * 1024;
    GPolyBufferEnd = pNextPrim + 32 * 1024;
    // Set by hand, since the fixture opens no display that would give a size.
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  void TearDown() override { Mem_DestroyPool(); }

  // The table has 8 entries, so the walk must start at index 7; a lower start would skip the back
  // entries.
  void Draw() { D3dpoly_DrawOTag(&table[7]); }

  SPrimFlatQuad* Quad(uint8_t code, float depth, int entry) {
    SPrimFlatQuad* p = Prim_Alloc<SPrimFlatQuad>();
    *p = {};
    p->hdr.code = code;
    p->hdr.r = 10;
    // xy0 stays (0,0) from the clearing above, which makes a 10 by 10 square.
    p->xy1 = {10, 0};
    p->xy2 = {0, 10};
    p->xy3 = {10, 10};
    p->depth = depth;
    Prim_Link(&table[entry], p);
    return p;
  }

  SPrimDrawMode* Mode(int mode, int entry) {
    SPrimDrawMode* p = Prim_Alloc<SPrimDrawMode>();
    *p = {};
    // The mode sits from bit 5 up: mode 3 gives 0xE1000060.
    p->command = 0xE1000000u | static_cast<uint32_t>(mode << 5);
    Prim_Link(&table[entry], p);
    return p;
  }

  SOTEntry* table;
};

TEST_F(D3dpolyWalk, SemiTransparencyModesChooseBlendPairAndAlpha) {
  // Modes 1 and 3 share blend 2 and differ only in alpha, 0xFF against 0x40, so both values must
  // be checked.
  struct Case {
    int mode;
    int blend;
    uint32_t alpha;
  } cases[] = {{0, 1, 0x80000000u}, {1, 2, 0xFF000000u}, {2, 4, 0u}, {3, 2, 0x40000000u}};
  for (const Case& c : cases) {
    // Unlinks the records of the case before; their memory stays used until the pool goes.
    D3dpoly_ClearOTagR(table, 8);
    D3dpoly_BeginFrame();
    // The mode record is linked after the quad at the same entry, so it is walked first.
    Quad(PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS, 0.5f, 3);
    Mode(c.mode, 3);
    Draw();
    EXPECT_EQ(D3dpolySemiTransMode, c.mode);
    EXPECT_EQ(D3dpolyCache.blendType, c.blend) << c.mode;
    EXPECT_EQ(D3dpolyAlpha, c.alpha) << c.mode;
    EXPECT_EQ(D3dpolyCache.depthState, D3DPOLY_DEPTH_TEST) << c.mode;
    EXPECT_EQ(D3dpolyCache.alphaOp, D3DPOLY_OP_SELECTARG2);
    EXPECT_EQ(D3dpolyCache.drawMode, D3DPOLY_UNTEXTURED);
  }
  // Opaque records: alpha 0xFF, blend 1, test and write; the mode stays for later frames.
  D3dpoly_ClearOTagR(table, 8);
  D3dpoly_BeginFrame();
  Quad(PRIM_FLAT_QUAD, 0.5f, 3);
  Draw();
  EXPECT_EQ(D3dpolyCache.blendType, 1);
  EXPECT_EQ(D3dpolyAlpha, 0xFF000000u);
  EXPECT_EQ(D3dpolyCache.depthState, D3DPOLY_DEPTH_TEST_WRITE);
  EXPECT_EQ(D3dpolySemiTransMode, 3);
}

TEST_F(D3dpolyWalk, FrameStartResetsTheCache) {
  // Drawing a quad first moves the cache off its start values, so the second BeginFrame has
  // something to reset.
  Quad(PRIM_FLAT_QUAD, 0.5f, 3);
  D3dpoly_BeginFrame();
  Draw();
  D3dpoly_BeginFrame();
  EXPECT_EQ(D3dpolyCache.blendType, 0);
  EXPECT_EQ(D3dpolyCache.colourKey, 0);
  EXPECT_EQ(D3dpolyCache.shadeMode, D3DPOLY_SHADE_FLAT);
  EXPECT_EQ(D3dpolyCache.colourOp, D3DPOLY_OP_SELECTARG2);
  EXPECT_EQ(D3dpolyCache.alphaOp, D3DPOLY_OP_SELECTARG2);
  EXPECT_EQ(D3dpolyCache.addressMode, D3DPOLY_WRAP);
  EXPECT_EQ(D3dpolyCache.depthState, D3DPOLY_UNSET);
  EXPECT_EQ(D3dpolyCache.drawMode, D3DPOLY_UNSET);
  EXPECT_EQ(D3dpolyCache.lastTexture, nullptr);
}

TEST_F(D3dpolyWalk, NegativeDepthSwitchesTheTestOffForThatRecordOnly) {
  std::vector<int> states;
  static std::vector<int>* seen;
  seen = &states;
  // The replacement lambda captures nothing, so it reaches the real handler and the vector through
  // statics. The real handler runs first, so the state noted is the one that record was drawn
  // with.
  D3dpolyHandler flatQuad = D3dpolyHandlers[PRIM_FLAT_QUAD];
  static D3dpolyHandler real;
  real = flatQuad;
  D3dpolyHandlers[PRIM_FLAT_QUAD] = [](SPrimHeader* h) {
    real(h);
    seen->push_back(D3dpolyCache.depthState);
  };
  D3dpoly_BeginFrame();
  // The walk meets entries 6, 5 and 2 in turn: test and write, off, then test and write again.
  Quad(PRIM_FLAT_QUAD, 0.25f, 2);
  Quad(PRIM_FLAT_QUAD, PRIM_DEPTH_NONE, 5);
  Quad(PRIM_FLAT_QUAD, 0.75f, 6);
  Draw();
  EXPECT_EQ(states, (std::vector<int>{D3DPOLY_DEPTH_TEST_WRITE, D3DPOLY_DEPTH_OFF, D3DPOLY_DEPTH_TEST_WRITE}));
}

TEST_F(D3dpolyWalk, TexturedSemiTransparentRecordSetsTheModeFromItsPage) {
  SPrimGouraudTexTri* tex = Prim_Alloc<SPrimGouraudTexTri>();
  *tex = {};
  tex->hdr.code = PRIM_GOURAUD_TEX_TRI | PRIM_FLAG_SEMITRANS;
  // Page mode 2. Entry 4 is walked before entry 3, so the untextured quad inherits it and ends
  // with blend 4 and alpha 0.
  tex->tpage = 2 << 5;
  Prim_Link(&table[4], tex);
  Quad(PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS, 0.5f, 3);  // untextured: uses the current mode
  D3dpoly_BeginFrame();
  Draw();
  EXPECT_EQ(D3dpolySemiTransMode, 2);
  EXPECT_EQ(D3dpolyCache.blendType, 4);
  EXPECT_EQ(D3dpolyAlpha, 0u);
}

TEST_F(D3dpolyWalk, DrawAreaFoldsItsYIntoTheFirstBuffer) {
  SPrimDrawArea* area = Prim_Alloc<SPrimDrawArea>();
  *area = {};
  area->command = 0xE3000000u;
  area->y = 256;
  area->w = 512;
  area->h = 240;
  Prim_Link(&table[1], area);
  SPrimDrawArea* negative = Prim_Alloc<SPrimDrawArea>();
  *negative = {};
  negative->command = 0xE3000000u;
  negative->y = -257;
  negative->w = 512;
  negative->h = 240;
  Prim_Link(&table[1], negative);
  Draw();
  // The walk writes the folded y back into the record. -257 gives -1, as a remainder by 256 does;
  // a mask with 255 would give 255.
  EXPECT_EQ(area->y, 0);
  EXPECT_EQ(negative->y, -1);
}

TEST_F(D3dpolyWalk, PcPolygonCarriesTheModeInItsAlphaAndPassesColoursThroughGamma) {
  SPrimPcPoly* poly = Prim_Alloc<SPrimPcPoly>();
  *poly = {};
  poly->hdr.code = PRIM_PC_POLY;
  // 0x180 is mode 3 in bits 7 and 8, which gives blend 2 and alpha 0x40.
  poly->flags = PCPOLY_SEMITRANS | 0x180 | PCPOLY_NO_FOG;
  poly->count = 3;
  SPcPolyFlatVertex* v = poly->Flat();
  for (int i = 0; i < 3; i++) v[i] = {float(i), 0, 0.5f, 1, 0xFF123456u};
  Prim_Link(&table[2], poly);
  Gamma = 1.0f;  // identity tables, then a gamma that moves green only
  D3dpoly_BuildGammaTables();
  // Must follow the table build, which would overwrite it. Entries are already shifted to green's
  // place, so 0xFF123456 becomes 0x40129956: new alpha, 0x34 to 0x99, red and blue kept.
  D3dpolyGammaG[0x34] = 0x9900;
  D3dpoly_BeginFrame();
  Draw();
  EXPECT_EQ(D3dpolyCache.blendType, 2);
  EXPECT_EQ(D3dpolyCache.depthState, D3DPOLY_DEPTH_TEST);
  for (int i = 0; i < 3; i++) EXPECT_EQ(v[i].colour, 0x40129956u) << i;
}

std::vector<int> Drawn;
// Puts together the id that the tile lambda splits over red and green, since one byte can't hold
// ids up to 1099.
void RecordTile(SPrimHeader* h) { Drawn.push_back(h->r | (h->g << 8)); }

TEST_F(D3dpolyWalk, SoftwareModeDrawsFrontToBackAndDropsTheFrontPastItsHeap) {
  SoftwareRenderer = 1;
  D3dpolyHandlers[PRIM_TILE] = RecordTile;
  auto tile = [&](int id, int entry) {
    SPrimTile* p = Prim_Alloc<SPrimTile>();
    *p = {};
    p->hdr.code = PRIM_TILE;
    p->hdr.r = id & 255;
    p->hdr.g = (id >> 8) & 255;
    Prim_Link(&table[entry], p);
  };
  tile(1, 6);
  tile(2, 2);
  tile(3, 0);
  Draw();
  EXPECT_EQ(Drawn, (std::vector<int>{3, 2, 1}));

  // A walk longer than the heap: the records past it (the front-most) are left out.
  Drawn.clear();
  D3dpoly_ClearOTagR(table, 8);
  // Gives the record area nearly the rest of the pool, because the 32 KB of the fixture are too
  // few for this many tiles.
  GPolyBufferEnd = MemoryPool + MEM_POOL_SIZE - 4096;
  const int many = D3DPOLY_REVERSED_NODES;
  for (int i = 0; i < many; i++) tile(100 + i % 1000, 6);
  tile(7, 0);
  Draw();
  // Entries 7 and 6 take two nodes; the last two tiles of entry 6 and everything after them
  // are not drawn.
  ASSERT_EQ(Drawn.size(), static_cast<size_t>(many - 2));
  // Entry 6 is walked from the last tile linked down to i = 2, where the nodes run out. Drawing
  // reverses that, so id 102 comes first.
  EXPECT_EQ(Drawn.front(), 100 + (2 % 1000));
  EXPECT_EQ(Drawn.back(), 100 + ((many - 1) % 1000));
  EXPECT_NE(qvtest::ReadFile(dir.file("QVPCERR.LOG")).find("Reversed OT heap overrun\n"), std::string::npos);
  // This global outlives the fixture, so it is put back for tests that expect the hardware path.
  SoftwareRenderer = 0;
}

}  // namespace
