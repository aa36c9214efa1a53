// A fresh pool, empty bit lists and a view for the bit checks: a camera at the origin looking
// along +z, a 320 x 240 viewport (projection 160, centre 160, 120, near 16, far 8000), a view
// table in the current display buffer and a primitive area.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/gte.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/texnode.h"
#include "core/util.h"
#include "objects/bit.h"
#include "objects/bitrender.h"
#include "objects/camera.h"
#include "objects/spritebit.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

namespace bittest {

// A frame entry's offsets word: x and y offsets, width and height in texels.
inline int32_t FrameWord(int x, int y, int w, int h) {
  return static_cast<int32_t>((x & 0xFF) | (y & 0xFF) << 8 | (w & 0xFF) << 16 | static_cast<uint32_t>(h & 0xFF) << 24);
}

// Whole units to 12 fraction bits.
inline CVector V(int x, int y, int z) { return CVector{x << 12, y << 12, z << 12}; }

class BitTest : public qvtest::SpoolTest {
 protected:
  static constexpr int TABLE = 4096;
  static constexpr int AREA = 1 << 16;
  SViewport viewport{};
  SOTEntry* table = nullptr;
  SOTEntry* mainTable = nullptr;
  uint8_t* area = nullptr;
  SDoubleBuffer savedBuffer{};
  SDoubleBuffer* savedPointer = nullptr;

  void SetUp() override {
    qvtest::SpoolTest::SetUp();
    Bit_InitSystem();
    GFrameTimeFactor = 256;
    Util_SeedRandom(UTIL_LEVEL_SEED);
    table = static_cast<SOTEntry*>(Mem_Alloc(TABLE * sizeof(SOTEntry), 1, 1, nullptr));
    mainTable = static_cast<SOTEntry*>(Mem_Alloc(TABLE * sizeof(SOTEntry), 1, 1, nullptr));
    memset(table, 0, TABLE * sizeof(SOTEntry));
    memset(mainTable, 0, TABLE * sizeof(SOTEntry));
    area = static_cast<uint8_t*>(Mem_Alloc(AREA, 1, 1, nullptr));
    ResetArea();
    savedPointer = pDoubleBuffer;
    savedBuffer = DoubleBuffers[0];
    pDoubleBuffer = &DoubleBuffers[0];
    pDoubleBuffer->OT = mainTable;
    pDoubleBuffer->CurrentViewOT = table;
    GCurrentCameraIndex = 0;
    SViewCamera& cam = GViewCameras[0];
    memset(&cam, 0, sizeof cam);
    for (int i = 0; i < 3; i++) {
      cam.orientation.m[i][i] = 4096;
      cam.viewRotation[i][i] = 4096;
      cam.scaledViewRotation[i][i] = 4096;
    }
    viewport = SViewport{320, 240, 0, 0, 16, 8000, 4096, 160, 160, 120};
    pCurrentViewport = &viewport;
    GteProjection = 160;
    GteScreenOffset[0] = 160;
    GteScreenOffset[1] = 120;
  }
  void TearDown() override {
    Bit_CleanupLevel();
    pCurrentViewport = nullptr;
    DoubleBuffers[0] = savedBuffer;
    pDoubleBuffer = savedPointer;
    pNextPrim = GPolyBufferEnd = nullptr;
    qvtest::SpoolTest::TearDown();
  }

  void ResetArea(int size = AREA) {
    pNextPrim = area;
    GPolyBufferEnd = area + size - PRIM_MAX_RECORD_SIZE;
  }

  // The records linked at one entry of a table, in walk order (drawing order).
  static std::vector<SPrimHeader*> At(SOTEntry* t, int entry) {
    std::vector<SPrimHeader*> out;
    for (SPrimHeader* h = t[entry].link.get(); h; h = h->next.get()) out.push_back(h);
    return out;
  }
  // Every record of the view table with its entry, nearest entry last.
  std::vector<std::pair<int, SPrimHeader*>> All() {
    std::vector<std::pair<int, SPrimHeader*>> out;
    for (int e = 0; e < TABLE; e++)
      for (SPrimHeader* h : At(table, e)) out.push_back({e, h});
    return out;
  }
  // Loads a sprite file: one 64 x 64 texture (checksum 0x500) per frame entry, so that every
  // frame has its own texture record; then the level's sequences are looked up again.
  void LoadSequences(const std::vector<std::pair<std::string, std::vector<int32_t>>>& sequences) {
    psxw::File f;
    f.palettes256 = {psxw::Palette{0x91, std::vector<uint16_t>(256, 0x7FFF)}};
    std::vector<psxw::Sequence> out;
    int32_t index = 0;
    for (const auto& [name, frames] : sequences) {
      psxw::Sequence seq{name, {}};
      for (int32_t word : frames) {
        f.textures.push_back(0x500 + static_cast<uint32_t>(index));
        f.records.push_back(psxw::TextureRecord{0, 256, 0x91, index, 64, 64, {}});
        seq.frames.push_back({word, index});
        index++;
      }
      out.push_back(seq);
    }
    f.chunks = {psxw::SequenceChunk(out)};
    int row = qvtest::LoadPsxIntoRegion(psxw::Build(f), "sprites");
    ASSERT_GE(row, 0) << Log();
    Bit_InitSystem();
  }
  // The texture of the nth frame loaded.
  static STextureNode* FrameTexture(int n) { return Spool_FindTexture(0x500 + static_cast<uint32_t>(n)); }

  int32_t Used() const { return static_cast<int32_t>(pNextPrim - area); }

  static std::vector<CBit*> Members(CBit* head) {
    std::vector<CBit*> v;
    for (CBit* b = head; b; b = b->mNext) v.push_back(b);
    return v;
  }
};

}  // namespace bittest
