// One reviewed picture of the bit renderer at 320 x 240: sprites of a soft dot (upright,
// rotated, mirrored, additive), a ribbon chain along a curve, spark tiles and pixels, and blood
// lines, drawn from the view table by the primitive renderer and compared with
// tests/golden/bit_scene.bmp within a small tolerance. QV_UPDATE_GOLDEN=1 writes the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/gte.h"
#include "Pc/texture.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "objects/bit.h"
#include "objects/blood.h"
#include "objects/camera.h"
#include "objects/item.h"
#include "objects/spark.h"
#include "objects/spritebit.h"
#include "platform/ddraw/d3d.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/palette.h"
#include "tests/support/device.h"
#include "tests/support/golden.h"
#include "tests/support/psxsupport.h"
#include "tools/psxwriter.h"

namespace {

// Renders a fixed scene of bits through the real drawing path and compares the saved back buffer
// with a stored picture. DotFile builds the one texture in memory, SetUp opens the device and
// points the global camera, viewport, view table and primitive area at known values, and the test
// then fills the scene. Bit_DrawAll turns the bits into records in the view table, and
// D3dpoly_DrawOTag draws that table. The texture must be loaded before the sprites name "dot", and
// the bits must exist before Bit_DrawAll.
constexpr int W = 320, H = 240, TABLE = 4096;

CVector V(int x, int y, int z) { return CVector{x << 12, y << 12, z << 12}; }

// Each value keeps only its low byte, so negative offsets are stored in two's complement: (-16,
// -16, 32, 32) packs to 0x2020F0F0. The height is made unsigned because shifting a large one by 24
// would reach the sign bit.
int32_t FrameWord(int x, int y, int w, int h) {
  return static_cast<int32_t>((x & 0xFF) | (y & 0xFF) << 8 | (w & 0xFF) << 16 | static_cast<uint32_t>(h & 0xFF) << 24);
}

// A 32 x 32 soft dot on a 256-colour grey ramp (entry 0 is the clear colour).
psxw::File DotFile() {
  psxw::File f;
  std::vector<uint16_t> ramp(256);
  for (int i = 0; i < 256; i++) {
    // Eight bits drop to five and fill all three channels alike: entry 255 gives 31 and the word
    // 0xFFFF.
    const uint16_t g = static_cast<uint16_t>(i >> 3);
    ramp[i] = static_cast<uint16_t>(0x8000 | g << 10 | g << 5 | g);
  }
  // Replaces the 0x8000 the loop stored, so that pixels outside the dot stay clear.
  ramp[0] = 0;
  f.palettes256 = {psxw::Palette{0x91, ramp}};
  psxw::TextureRecord t{0, 256, 0x91, 0, 32, 32, {}};
  t.pixels.resize(32 * 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      // The centre lies between pixels at 15.5. Pixel (15, 15) gets 254, (0, 15) still gets 15,
      // and the corners, at a distance of about 1.37, get 0.
      const double d = std::sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5)) / 16.0;
      t.pixels[y * 32 + x] = static_cast<uint8_t>(d >= 1.0 ? 0 : 255 * (1.0 - d * d));
    }
  f.textures = {0x700};
  f.records = {t};
  f.chunks = {psxw::SequenceChunk({{"dot", {{FrameWord(-16, -16, 32, 32), 0}}}})};
  return f;
}

class BitGolden : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  SOTEntry* table = nullptr;
  SViewport viewport{};
  SDoubleBuffer saved{};
  SDoubleBuffer* savedPointer = nullptr;
  CItem* skater = nullptr;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(W, H));
    qvtest::AllowAnyTextureSize();
    UseReplacementTextures = 0;
    Pal_Init(256, 80);
    pSpoolTextureTable = &SpoolDefaultTextureTable;
    Spool_Reset();
    D3dpoly_Init();
    Gamma = 1.0f;
    D3dpoly_BuildGammaTables();
    table = static_cast<SOTEntry*>(Mem_Alloc(TABLE * sizeof(SOTEntry), 1, 1, nullptr));
    D3dpoly_ClearOTagR(table, TABLE);
    pNextPrim = static_cast<uint8_t*>(Mem_Alloc(1 << 16, 1, 1, nullptr));
    // The end mark lies one largest record before the real end of the block, so a record begun at
    // the mark still fits.
    GPolyBufferEnd = pNextPrim + (1 << 16) - PRIM_MAX_RECORD_SIZE;
    savedPointer = pDoubleBuffer;
    // Copied before the fields below are overwritten; TearDown writes it back.
    saved = DoubleBuffers[0];
    pDoubleBuffer = &DoubleBuffers[0];
    pDoubleBuffer->OT = nullptr;
    pDoubleBuffer->CurrentViewOT = table;
    GCurrentCameraIndex = 0;
    SViewCamera& cam = GViewCameras[0];
    memset(&cam, 0, sizeof cam);
    for (int i = 0; i < 3; i++) cam.scaledViewRotation[i][i] = 4096;
    // Projection 160 and centre (160, 120) are repeated in the Gte globals below and must agree
    // with them. At z = 640 four units make one pixel, so x = -200 lands at 160 - 50 = 110.
    viewport = SViewport{320, 240, 0, 0, 16, 8000, 4096, 160, 160, 120};
    pCurrentViewport = &viewport;
    GteProjection = 160;
    GteScreenOffset[0] = 160;
    GteScreenOffset[1] = 120;
    GFrameTimeFactor = 256;
    // A fixed seed keeps random choices the same from run to run, which a picture comparison
    // depends on.
    Util_SeedRandom(UTIL_LEVEL_SEED);
  }
  void TearDown() override {
    // The bits go first, as the blood drops were made with the skater. The skater is still null if
    // the test stopped early, and deleting null does nothing.
    Bit_CleanupLevel();
    delete skater;
    pCurrentViewport = nullptr;
    DoubleBuffers[0] = saved;
    pDoubleBuffer = savedPointer;
    pNextPrim = GPolyBufferEnd = nullptr;
    Spool_ClearAllRegions();
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
};

TEST_F(BitGolden, SceneMatchesTheReviewedPicture) {
  int row = qvtest::LoadPsxIntoRegion(psxw::Build(DotFile()), "dots");
  ASSERT_GE(row, 0);
  // Comes after the load so that the "dot" sequence is there to be looked up.
  Bit_InitSystem();

  // Sprites: plain, tinted and additive, rotated and stretched, large and mirrored.
  auto flat = [](CVector at, int size) {
    CFlatBit* b = new CFlatBit;
    b->SetAnimByName("dot");
    b->mPos = at;
    b->SetSize(size);
    return b;
  };
  flat(V(-200, -120, 640), 200);
  CFlatBit* tinted = flat(V(-120, -120, 640), 300);
  tinted->SetColour(255, 120, 40);
  tinted->SetSemiTrans();
  CFlatBit* turned = flat(V(0, -130, 640), 260);
  turned->mRotation = 512;
  turned->mXScale = 8192;
  turned->SetColour(60, 200, 255);
  CFlatBit* big = flat(V(180, -100, 400), 260);
  big->SetFlag(SPRITE_MIRROR);
  big->SetColour(200, 255, 120);

  // A ribbon chain on a wave across the middle.
  CRibbonChain* chain = new CRibbonChain(V(-260, 40, 640), 8, 2, "dot", "dot", 120, 1);
  chain->SetColour(255, 60, 160);
  // Adds eight points from x = -200 to 220 in steps of 60, which is 15 pixels on screen.
  for (int i = 1; i <= 8; i++)
    chain->AddPoint(V(-260 + 60 * i, 40 + static_cast<int>(40 * std::sin(i * 0.9)), 640));

  // Sparks: square tiles in a row and single pixels.
  Bit_SetSparkStartRGB(255, 220, 80);
  Bit_SetSparkSize(4);
  SparkSemiTrans = 0;
  for (int i = 0; i < 8; i++) new CSpark(V(-140 + 40 * i, 160, 640), 0, 0, 5);
  // Size and colour are global settings, so they are changed between the two loops, not per spark.
  Bit_SetSparkSize(1);
  Bit_SetSparkStartRGB(255, 255, 255);
  for (int i = 0; i < 16; i++) new CSpark(V(-150 + 20 * i, 200, 640), 0, 0, 5);

  // Blood lines fanning out from a point below the centre.
  skater = new CItem;
  skater->mPos[2] = 640 << 12;
  Bit_SetEmitDirection(CShortVector{0, 0, 0});
  Bit_SetEmitSpread(CShortVector{0, 0, 0});
  for (int i = 0; i < 9; i++) {
    CBloodDrop* d = new CBloodDrop(skater, V(0, 100, 0), -40, 4096, 5);
    // Both ends are overwritten, so the fan has fixed places: all lines share (160, 145) on screen
    // and spread to x = 120 to 200 at y = 135.
    d->mEndB = V(0, 100, 640);
    d->mEndA = V(-160 + 40 * i, 60, 640);
  }

  Bit_DrawAll();

  D3dfunc_BeginScene();
  D3dfunc_ClearViewport(255, 16, 24, 40);
  // Drawing starts at the last entry, the far end of a table that was cleared in reverse order.
  D3dpoly_DrawOTag(&table[TABLE - 1]);
  D3dpoly_EndFrame();
  pD3DDevice->EndScene();
  std::string shot = dir.path() + "\\bits.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pBackBuffer, W, H);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/bit_scene.bmp";
  // In update mode the test is skipped, not passed, because the new picture would only be compared
  // with itself.
  if (qvtest::UpdateGolden(golden, dir.file("bits.bmp"))) GTEST_SKIP() << "wrote " << golden;
  qvtest::ExpectNearGolden(golden, dir.file("bits.bmp"), W, H);
}

}  // namespace
