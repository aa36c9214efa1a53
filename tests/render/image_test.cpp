/*
 * Drives bitmap images from picture bytes to the primitives they draw, without comparing any
 * pixels. Pictures are built in memory and handed over directly or through a small pack file. The
 * checks then read the texture bookkeeping, the quads linked into the ordering tables and the text
 * of the log. Every test here runs on a fixture that opens a device and starts a frame first,
 * because drawing links its records into the current double buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/display.h"
#include "Pc/qvstub.h"
#include "Pc/texture.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "frontend/shell.h"
#include "render/dbuffer.h"
#include "render/image.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"
#include "tools/bmpwriter.h"

namespace {

using qvbmp::Rgb;

// Reads the whole log on each call, so a search also matches messages from earlier steps of the
// same test.
std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

// Pixel values count up and wrap at 16 or 256, so both depths use their full index range. Only
// three colours are supplied, and entry 1 is white, which the palette check relies on.
std::vector<uint8_t> Picture(int w, int h, int bits) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i % (bits == 4 ? 16 : 256));
  return qvbmp::WriteIndexed(w, h, bits, {{0, 0, 0}, {255, 255, 255}, {10, 200, 30}}, pixels);
}

// Records linked at one ordering-table entry, in link order (the last linked first).
std::vector<SPrimTexQuad*> Quads(SOTEntry* entry, SOTEntry* stop) {
  std::vector<SPrimTexQuad*> out;
  // An entry without records links straight to the next entry of the table, so the walk has to end
  // at stop as well as at null. The cast does not check the record's code: use this only where
  // textured quads alone are linked.
  for (SPrimHeader* h = entry->link.get(); h && h != reinterpret_cast<SPrimHeader*>(stop);
       h = h->next.get())
    out.push_back(reinterpret_cast<SPrimTexQuad*>(h));
  return out;
}

class ImageTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  // The two globals are reset because they outlive a test, and a texture left pending by one would
  // show up in the next.
  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(512, 240, 320, 240));
    qvtest::AllowAnyTextureSize();
    UseReplacementTextures = 0;
    PendingImageTexture = nullptr;
    Db_Init(0, 0, 1);
    Db_BeginFrame();
  }
  // Tests delete their images in their own bodies, so the destructors run while the device and the
  // pool still exist.
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
  // The pack has to be on disk before FileIO_Init runs, or the later loads by name would not find
  // its files.
  void Files(const std::vector<qvtest::PackFile>& files) {
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
  }
  // Holds what Draw links when its third argument is 0. No entry follows OT[0], hence the null
  // stop.
  std::vector<SPrimTexQuad*> Front() { return Quads(&pDoubleBuffer->OT[0], nullptr); }
};

}  // namespace

TEST_F(ImageTest, BmpFilesOfBothDepthsBecomeImagesWithTheirTexture) {
  Files({{"data/", "Q9BGD0.BMP", Picture(101, 60, 8)}, {"data/", "SMALL.BMP", Picture(7, 5, 4)}});
  // The pack stores the name in upper case and under a directory; the lookup needs neither to
  // match.
  auto* title = new CBmpImage("q9bgd0.bmp", 0, 0, 0);
  ASSERT_NE(title->Texture(), nullptr);
  EXPECT_EQ(title->Texture()->owner, &title->node);
  EXPECT_EQ(title->width, 101);
  EXPECT_EQ(title->height, 60);
  EXPECT_EQ(title->depthMode, 1);
  EXPECT_EQ(title->GetBitsPerPixel(), 8);
  EXPECT_EQ(title->sliceWidth, 255);
  // Loading parks the new texture in this global, and the image takes it over and clears it.
  EXPECT_EQ(PendingImageTexture, nullptr);

  auto* small = new CRotatableImage("small.bmp", 1, 0, 0);
  ASSERT_NE(small->Texture(), nullptr);
  // Starts at a value the call should not return, so an unwritten result cannot pass as mode 0.
  int mode = -1;
  EXPECT_EQ(small->GetBitsPerPixel(&mode), 4);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(small->aspectMode, 1);
  uint16_t colours[16] = {};
  small->GetPaletteColours(colours);
  EXPECT_EQ(colours[1], 0x7FFF);  // white as a 15-bit source colour

  const int before = TextureTableCount;
  delete title;
  delete small;
  EXPECT_EQ(TextureTableCount, before - 2);
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}

TEST_F(ImageTest, DrawBuildsOneTexturedQuadWithTheAttributes) {
  std::vector<uint8_t> bmp = Picture(101, 50, 8);
  auto* image = new CBmpImage(bmp.data(), static_cast<int32_t>(bmp.size()), 0, 0, 0);
  ASSERT_NE(image->Texture(), nullptr);
  image->hAlign = 1;  // 101 / 2 = 50
  image->vAlign = 2;
  // Horizontal alignment 1 centres the picture, 200 - 50 = 150, and vertical alignment 2 puts its
  // bottom edge on y, 100 - 50 = 50.
  image->Draw(200, 100, 0);
  image->tinted = true;
  image->semiTransparent = true;
  image->semiTransMode = 1;
  image->red = 64;
  // 4096 is scale one, so 8192 doubles 101 x 50 to 202 x 100.
  image->scale = 8192;
  image->hAlign = 0;
  image->vAlign = 0;
  image->Draw(10, 20, 0);
  std::vector<SPrimTexQuad*> quads = Front();
  ASSERT_EQ(quads.size(), 2u);
  // The later draw is linked in front, so the first one is at index 1.
  const SPrimTexQuad& plain = *quads[1];
  EXPECT_EQ(plain.hdr.code, PRIM_TEX_QUAD | PRIM_FLAG_RAW);
  EXPECT_EQ(plain.xy0.x, 150);
  EXPECT_EQ(plain.xy0.y, 50);
  EXPECT_EQ(plain.xy3.x, 251);
  EXPECT_EQ(plain.xy3.y, 100);
  EXPECT_EQ(plain.xy1.x, 251);
  EXPECT_EQ(plain.xy1.y, 50);
  EXPECT_EQ(plain.xy2.x, 150);
  EXPECT_EQ(plain.xy2.y, 100);
  // Texture coordinates name the last texel, 101 - 1 and 50 - 1, while the screen corners lie one
  // past the last pixel: 150 + 101 = 251.
  EXPECT_EQ(plain.uv3.u, 100);
  EXPECT_EQ(plain.uv3.v, 49);
  EXPECT_EQ(plain.uv0.u, 0);
  EXPECT_EQ(plain.hdr.r, 128);
  EXPECT_EQ(plain.tpage, 0x80);  // 8-bit pixels, mode 0
  EXPECT_EQ(plain.depth, PRIM_DEPTH_NONE);
  EXPECT_EQ(plain.node.get(), &image->node);

  const SPrimTexQuad& tinted = *quads[0];
  // Tinting drops the raw flag so that the colour takes effect. Only red was changed; green keeps
  // its default of 128.
  EXPECT_EQ(tinted.hdr.code, PRIM_TEX_QUAD | PRIM_FLAG_SEMITRANS);
  EXPECT_EQ(tinted.hdr.r, 64);
  EXPECT_EQ(tinted.hdr.g, 128);
  EXPECT_EQ(tinted.tpage, 0x80 | 0x20);
  EXPECT_EQ(tinted.xy0.x, 10);
  EXPECT_EQ(tinted.xy3.x, 10 + 202);
  EXPECT_EQ(tinted.xy3.y, 20 + 100);
  EXPECT_EQ(image->lastX, 10);
  delete image;
}

TEST_F(ImageTest, ScreenScalingBackTableAndFullPrimitiveArea) {
  std::vector<uint8_t> bmp = Picture(16, 8, 4);
  auto* image = new CBmpImage(bmp.data(), static_cast<int32_t>(bmp.size()), 0, 0, 0);
  // Draw positions are in a 512 x 240 space, so this screen size doubles both axes: (256, 120)
  // lands on (512, 240).
  ScreenWidth = 1024;
  ScreenHeight = 480;
  image->Draw(256, 120, 0);
  std::vector<SPrimTexQuad*> quads = Front();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0]->xy0.x, 512);
  EXPECT_EQ(quads[0]->xy0.y, 240);
  EXPECT_EQ(quads[0]->xy3.x, (256 + 16) * 2);
  EXPECT_EQ(quads[0]->tpage, 0);  // 4-bit pixels

  // Behind the current view: its last entry, depth near / 16380.
  SViewport viewport = {};
  viewport.near = 32760;
  pCurrentViewport = &viewport;
  image->Draw(0, 0, 1);
  SOTEntry* back = &pDoubleBuffer->CurrentViewOT[DB_VIEW_TABLE_LENGTH - 1];
  // The table is chained from high index to low, so the entry after the last one is back - 1.
  std::vector<SPrimTexQuad*> behind = Quads(back, back - 1);
  ASSERT_EQ(behind.size(), 1u);
  EXPECT_FLOAT_EQ(behind[0]->depth, 2.0f);
  // The viewport is a local of this test, so the global must not keep pointing at it.
  pCurrentViewport = nullptr;

  // A used-up primitive area draws nothing but still records the corner.
  uint8_t* saved = pNextPrim;
  // One past the end of the buffer, so no further record fits.
  pNextPrim = GPolyBufferEnd + 1;
  image->Draw(40, 30, 0);
  EXPECT_EQ(image->lastX, 40);
  EXPECT_EQ(image->lastY, 30);
  EXPECT_EQ(Front().size(), 1u);
  pNextPrim = saved;
  delete image;
}

TEST_F(ImageTest, RotatedDrawWithTheAspectFactor) {
  std::vector<uint8_t> bmp = Picture(100, 50, 8);
  auto* image = new CRotatableImage(bmp.data(), static_cast<int32_t>(bmp.size()), 0, 0, 0);
  // A quarter turn: 100 x 50 covers 50 x 62 units (the vertical extent scaled by 2560/4096).
  image->Draw(200, 100, 1024);
  // Angle 0 with aspect mode 0: the plain rectangle.
  image->aspectMode = 0;
  // Without the aspect factor the height stays 50, so the bottom edge is 10 + 50 = 60.
  image->Draw(10, 10, 0);
  std::vector<SPrimTexQuad*> quads = Front();
  ASSERT_EQ(quads.size(), 2u);
  const SPrimTexQuad& turned = *quads[1];
  // The first corner stays at the given point: the picture turns about that corner, not its
  // centre.
  EXPECT_EQ(turned.xy0.x, 200);
  EXPECT_EQ(turned.xy0.y, 100);
  EXPECT_EQ(turned.xy1.x, 200);           // along the width: straight up
  EXPECT_EQ(turned.xy1.y, 100 - 63);      // -62.5 rounds down
  // Along the height: right, by the table's sine of a quarter turn.
  EXPECT_EQ(turned.xy2.x, (200 * 4096 + 50 * Qvstub_FixedSin(1024)) >> 12);
  // The expectation above uses the same sine table, so this bound checks the table's value too. It
  // leaves room for one unit lost in the shift.
  EXPECT_GE(turned.xy2.x, 249);
  EXPECT_EQ(turned.xy2.y, 100);
  EXPECT_EQ(turned.hdr.code, PRIM_TEX_QUAD | PRIM_FLAG_RAW);
  EXPECT_EQ(turned.depth, PRIM_DEPTH_NONE);
  const SPrimTexQuad& flat = *quads[0];
  EXPECT_EQ(flat.xy0.x, 10);
  EXPECT_EQ(flat.xy3.x, 110);
  EXPECT_EQ(flat.xy3.y, 60);
  // Angles run 4096 to a turn, and a full turn is refused rather than wrapped to 0.
  image->Draw(0, 0, 4096);
  EXPECT_NE(Log().find("illegal rotation value"), std::string::npos);
  delete image;
}

TEST_F(ImageTest, DamagedAndUnsupportedPicturesAreRefused) {
  std::vector<uint8_t> good = Picture(8, 8, 8);
  // The header still promises eight rows of eight bytes, but the last two and a half are gone.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 20);
  std::vector<uint8_t> wide = good;
  // Bytes 18 and 19 are the low half of the BMP width, little-endian, which makes it 32767.
  wide[18] = 0xFF, wide[19] = 0x7F;  // far past the data
  std::vector<uint8_t> notBmp = good;
  notBmp[0] = 'X';
  std::vector<uint8_t> deep = qvbmp::Write24(4, 4, std::vector<Rgb>(16, Rgb{1, 2, 3}));
  // Shorter than the 14-byte BMP file header, so not even the header can be read whole.
  std::vector<uint8_t> tiny(12, 'B');
  const int before = TextureTableCount;
  for (const std::vector<uint8_t>* bad : {&truncated, &wide, &notBmp, &deep, &tiny}) {
    auto* image = new CBmpImage(bad->data(), static_cast<int32_t>(bad->size()), 0, 0, 0);
    EXPECT_EQ(image->Texture(), nullptr);
    image->Draw(0, 0, 0);  // drawing goes on without a texture
    delete image;
  }
  EXPECT_EQ(TextureTableCount, before);
  EXPECT_EQ(PendingImageTexture, nullptr);
  std::string log = Log();
  EXPECT_NE(log.find("Unrecognized color depth 24"), std::string::npos);
  EXPECT_NE(log.find("pixel rows past its end"), std::string::npos);
  EXPECT_NE(log.find("No D3D Texture Loaded!!!"), std::string::npos);

  Files({{"data/", "OTHER.BMP", good}});
  // The palette starts at 5 so that the 0 expected later shows it was written.
  int16_t w = 0, h = 0, palette = 5;
  int depth = 0;
  EXPECT_EQ(ReadBMPFile("missing.bmp", &w, &h, &palette, &depth), 0);
  EXPECT_NE(Log().find("File missing.bmp not found"), std::string::npos);
  EXPECT_EQ(ReadBMPFile("other.bmp", &w, &h, &palette, &depth), 1);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(palette, 0);
  EXPECT_EQ(depth, 8);
  // No image adopts the texture when ReadBMPFile is called directly, so the caller has to free it
  // and clear the pointer.
  ASSERT_NE(PendingImageTexture, nullptr);
  FreeD3DTexture(PendingImageTexture);
  PendingImageTexture = nullptr;
}

TEST_F(ImageTest, ReloadPixelsReplacesTheTextureOfTheSameSize) {
  std::vector<uint8_t> first = Picture(10, 6, 8);
  auto* image = new CBmpImage(first.data(), static_cast<int32_t>(first.size()), 0, 0, 0);
  D3DTexture* old = image->Texture();
  ASSERT_NE(old, nullptr);
  const int before = TextureTableCount;
  std::vector<uint8_t> second = qvbmp::WriteIndexed(10, 6, 8, {{255, 0, 0}, {0, 0, 255}}, {});
  image->ReloadPixels(second.data(), static_cast<int32_t>(second.size()));
  ASSERT_NE(image->Texture(), nullptr);
  EXPECT_EQ(TextureTableCount, before);  // the old one was freed
  uint16_t colours[256] = {};
  image->GetPaletteColours(colours);
  // The last colour component fills the top five bits of the 15-bit value: 31 << 10 is 0x7C00.
  EXPECT_EQ(colours[1], 0x7C00);
  std::vector<uint8_t> other = Picture(12, 6, 8);
  image->ReloadPixels(other.data(), static_cast<int32_t>(other.size()));
  EXPECT_NE(Log().find("data width 12 does not match image width 10"), std::string::npos);
  std::vector<uint8_t> wrongDepth = Picture(10, 6, 4);
  // Taken after the width mismatch, whose outcome is checked only through the log.
  D3DTexture* kept = image->Texture();
  // Depth 4 is fine for a new image but refused here, where the image holds 8-bit pixels.
  image->ReloadPixels(wrongDepth.data(), static_cast<int32_t>(wrongDepth.size()));
  EXPECT_EQ(image->Texture(), kept);  // no new texture: the old one stays
  EXPECT_NE(Log().find("Unrecognized color depth 4"), std::string::npos);
  delete image;
  // The count in before included this image's own texture, so deleting it leaves one fewer.
  EXPECT_EQ(TextureTableCount, before - 1);
}

TEST_F(ImageTest, TitlePictureIsShownAsAFullScreenSpriteForTwoFrames) {
  Files({{"data/", "Q9BGD0.BMP", Picture(512, 240, 8)}});
  D3dpoly_Init();  // the frame ends draw the tables
  const int before = TextureTableCount;
  // Picked before the call, which moves pDoubleBuffer; the loop then reads this buffer and the one
  // current afterwards.
  SDoubleBuffer* first = pDoubleBuffer == &DoubleBuffers[0] ? &DoubleBuffers[1] : &DoubleBuffers[0];
  Front_ShowBitmap("q9bgd0.bmp");
  // Both buffers were filled once, each with the picture's tiles behind everything.
  for (SDoubleBuffer* buffer : {first, pDoubleBuffer}) {
    SOTEntry* back = &buffer->ViewOT[DB_VIEW_TABLE_LENGTH - 1];
    SPrimHeader* h = back->link.get();
    ASSERT_NE(h, nullptr);
    // A link straight to the next entry would mean that nothing was drawn here.
    ASSERT_NE(h, reinterpret_cast<SPrimHeader*>(back - 1));
    EXPECT_EQ(h->code, PRIM_PC_POLY);
  }
  EXPECT_EQ(TextureTableCount, before);  // released after the two frames
  Front_ShowBitmap("missing.bmp");
  EXPECT_NE(Log().find("File missing.bmp not found"), std::string::npos);
  EXPECT_EQ(Log().find("q9bgd0"), std::string::npos);
}
