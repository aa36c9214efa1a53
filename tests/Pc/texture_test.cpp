/*
 * Checks how textures are made, converted, replaced, split and released, by reading finished
 * surfaces back texel by texel. Most tests build a picture or a region record in memory, hand it
 * to a loader, then compare the record's fields, its texels and the text of the log. The fixture
 * opens a device and relaxes the size limits before the test body runs, and releases the device
 * before the memory pool. Settings, size limits, the chosen format and the texture table are
 * globals, so a test sets what it depends on before it loads. Region textures find their palette
 * by key, so CreateD3DPalette comes before AddSpoolTexture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/d3dpolydevice.h"
#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/options.h"
#include "Pc/texture.h"
#include "Pc/winmain.h"
#include "core/init.h"
#include "core/memory.h"
#include "platform/win32/beep.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"
#include "tools/bmpwriter.h"

namespace {

using qvbmp::Rgb;

// As a picture's palette entry this becomes texel 0, the transparent value; in a 24-bit
// replacement black plays that part instead.
constexpr Rgb kMagenta = {255, 0, 255};

// Reads the whole log afresh on each call, so text from earlier steps of the same test is still in
// it. Tests that repeat a step compare counts or look for a line that names the case.
std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

// The search resumes one character after each match, not after its end, so overlapping matches
// would count too.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// 1-5-5-5 of 8-bit channels, opaque.
uint16_t Opaque(int r, int g, int b) { return static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3); }

// A region texture record with its pixel rows, as a loaded model file holds it.
struct Record {
  // The record lives inside this buffer, so a pointer from get() holds only while the vector is
  // neither resized nor destroyed.
  std::vector<uint8_t> bytes;
  STextureRecord* get() { return reinterpret_cast<STextureRecord*>(bytes.data()); }
};

// Fills in just the colour count and the size; the other header fields stay zero, because the
// tests pass the palette key to AddSpoolTexture themselves. The pixels must already be packed at
// the source row stride: 13 texels take 8 bytes at 16 colours and 14 bytes at 256.
Record MakeRecord(int width, int height, int colours, const std::vector<uint8_t>& pixels) {
  Record r;
  // The 64 extra zero bytes keep a read slightly past the last row inside the buffer.
  r.bytes.resize(sizeof(STextureRecord) + pixels.size() + 64, 0);
  STextureRecord h = {};
  h.colourCount = colours;
  h.width = static_cast<uint16_t>(width);
  h.height = static_cast<uint16_t>(height);
  memcpy(r.bytes.data(), &h, sizeof(h));
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes. The zero-width record takes this path.
  if (!pixels.empty()) memcpy(r.bytes.data() + sizeof(h), pixels.data(), pixels.size());
  return r;
}

// Gives each test a device, generous size limits and a scratch folder, together with helpers that
// look at a surface directly instead of drawing it.
class TextureTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(320, 240));
    // Chosen device limits: any size up to 2048, unless a test says otherwise.
    qvtest::AllowAnyTextureSize();
    // Some tests set this to 1 and leave it so, hence the reset before each test.
    UseReplacementTextures = 0;
  }
  // Device objects and textures go first, while the pool still exists; the reverse order would
  // release records after their memory was gone.
  void TearDown() override {
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }

  // Takes surface coordinates, not texture coordinates: a stretched or replaced texture has a
  // surface larger than its width and height fields say. Assumes 16-bit texels and does not check
  // the range of x and y.
  static uint16_t Texel(const D3DTexture* t, int x, int y) {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(t->surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    // The pitch is in bytes and may exceed the width times two, so the row is found on a byte
    // pointer before the cast to 16-bit texels.
    uint16_t v = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x];
    t->surface->Unlock(nullptr);
    return v;
  }

  // Writes a raw value past the palette and the converter. A later upload of the same texture
  // would overwrite it, which lets a test tell whether one took place.
  static void PokeTexel(const D3DTexture* t, int x, int y, uint16_t v) {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(t->surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x] = v;
    t->surface->Unlock(nullptr);
  }

  // The last argument sets the colour count in the header; a test passes 2, for instance, to have
  // pixels that refer to entries the file does not define.
  static std::vector<uint8_t> Bmp(int w, int h, int bits, const std::vector<Rgb>& palette,
                                  const std::vector<uint8_t>& pixels, int used = -1) {
    return qvbmp::WriteIndexed(w, h, bits, palette, pixels, used);
  }

  // A pack "Demo.pkr" in the scratch folder, loaded as the game's data pack.
  static void UsePack(const std::vector<qvtest::PackFile>& files) {
    // The pack has to be on disk before PCinit, which is what loads it.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    PCinit();
  }
};

// The null third argument asks for a new record; passing an existing texture reloads into it. The
// 0 after it matters in software mode, where 1 keeps the surface beside the copied pixels.
D3DTexture* Add8(const std::vector<uint8_t>& bmp, const char* name = "pic.bmp") {
  return AddToTextureTable3(bmp.data(), static_cast<int32_t>(bmp.size()), nullptr, 0, name);
}
D3DTexture* Add4(const std::vector<uint8_t>& bmp, const char* name = "pic.bmp") {
  return AddToTextureTable4(bmp.data(), static_cast<int32_t>(bmp.size()), nullptr, 0, name);
}

}  // namespace

// ---- format choice and colour conversion ----

TEST_F(TextureTest, TheLayersFormatsAreLoggedAndOneFiveFiveFiveIsChosen) {
  // No chooser is called here: opening the device in SetUp has already made the choice. Each shift
  // is the position of the mask's lowest bit, so 0x7C00 gives 10 and 0x03E0 gives 5.
  EXPECT_EQ(TextureFormat.format.dwRGBAlphaBitMask, 0x8000u);
  EXPECT_EQ(TextureFormat.format.dwRBitMask, 0x7C00u);
  EXPECT_EQ(TextureFormat.alphaBits, 1);
  EXPECT_EQ(TextureFormat.redShift, 10);
  EXPECT_EQ(TextureFormat.greenShift, 5);
  EXPECT_EQ(TextureFormat.blueShift, 0);
  std::string log = Log();
  // The second line of each entry lists the shifts of alpha, red, green and blue. Formats that are
  // not 16-bit are still logged, but marked as not used.
  EXPECT_NE(log.find("D3DTEX: got  RGB 16 -   5,6,5 - \r\n 0,11, 5, 0\r\n"), std::string::npos);
  EXPECT_NE(log.find("D3DTEX: got ARGB 16 - 1,5,5,5 - \r\n15,10, 5, 0\r\n"), std::string::npos);
  EXPECT_NE(log.find("D3DTEX: got ARGB 16 - 4,4,4,4 - \r\n12, 8, 4, 0\r\n"), std::string::npos);
  EXPECT_NE(log.find("D3DTEX: got ARGB 32 - 8,8,8,8 - \r\n24,16, 8, 0 - NOT USED\r\n"), std::string::npos);
  EXPECT_EQ(Count(log, "Did not find acceptable"), 0);
}

TEST(TextureFormatChoice, NoUsableFormatBeepsAndSaysSo) {
  qvtest::ScratchDir dir;
  // Before any choice the layout is 1-5-5-5 already.
  EXPECT_EQ(TextureFormat.format.dwRGBBitCount, 16u);
  // Console colours hold red in the low five bits and blue in bits 10 to 14. Green sits in the
  // middle in both layouts, so pure green passes through unchanged.
  EXPECT_EQ(ConvertConsoleColour(0x83E0), 0x83E0);
  ChooseTextureFormat();  // no device at all
  EXPECT_EQ(Win32_BeepCount(), 1);
  EXPECT_NE(Log().find("D3DTEX: Did not find acceptable 16-bit Alpha format\r\n"), std::string::npos);
  // Conversions still work in the 1-5-5-5 layout.
  EXPECT_EQ(ConvertConsoleColour(0x801F), 0xFC00);
}

// A 1-5-5-5 format wins over 4-4-4-4 wherever it stands in the list, and with neither on offer the
// first entry is taken with a beep. The red masks of the six formats all differ, so that one mask
// identifies the choice.
TEST(TextureFormatChoice, FallBacksInTheirOrderAndTheLastOfEachKind) {
  qvtest::ScratchDir dir;
  const auto format = TexturePixelFormat;
  const DDPIXELFORMAT rgb565 = format(16, 0, 0xF800, 0x07E0, 0x001F);
  const DDPIXELFORMAT argb1555 = format(16, 0x8000, 0x7C00, 0x03E0, 0x001F);
  const DDPIXELFORMAT abgr1555 = format(16, 0x8000, 0x001F, 0x03E0, 0x7C00);
  const DDPIXELFORMAT argb4444 = format(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
  const DDPIXELFORMAT abgr4444 = format(16, 0xF000, 0x000F, 0x00F0, 0x0F00);
  const DDPIXELFORMAT argb8888 = format(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF);
  struct Case {
    std::vector<DDPIXELFORMAT> offered;
    uint32_t red;  // red mask of the choice
    int beeps;
  } cases[] = {
      {{rgb565, abgr1555, argb4444, argb1555, argb8888}, 0x7C00, 0},
      {{rgb565, argb4444, abgr1555}, 0x001F, 0},
      {{argb4444, rgb565, abgr4444}, 0x000F, 0},  // the last 4-4-4-4
      {{rgb565, argb8888}, 0xF800, 1},            // none: the first
  };
  // The beep counter runs on from case to case, so the expected value is a running total and not
  // the count of one case.
  int beeps = 0;
  for (const Case& c : cases) {
    ChooseTextureFormatFrom(c.offered.data(), static_cast<int>(c.offered.size()));
    beeps += c.beeps;
    EXPECT_EQ(TextureFormat.format.dwRBitMask, c.red);
    EXPECT_EQ(Win32_BeepCount(), beeps);
  }
  // Only the first 16 formats are looked at.
  std::vector<DDPIXELFORMAT> many(16, rgb565);
  // This is the seventeenth entry. It would win if it were examined, so getting the first entry's
  // red mask 0xF800 proves that the search stopped before it.
  many.push_back(argb1555);
  ChooseTextureFormatFrom(many.data(), static_cast<int>(many.size()));
  EXPECT_EQ(TextureFormat.format.dwRBitMask, 0xF800u);
  // One line comes from the last case of the table and one from the list of seventeen.
  EXPECT_EQ(Count(Log(), "D3DTEX: Did not find acceptable 16-bit Alpha format\r\n"), 2);
}

TEST(TextureFormatChoice, ConvertsIntoTheChosenChannels) {
  SetTextureFormat(TexturePixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F));
  // Red 31 widens to 248 and its top four bits give 15, so the texel is 0x8000 + 0x0F00.
  EXPECT_EQ(ConvertConsoleColour(0x801F), 0x8F00);  // alpha 0x80 keeps its top bit
  // Bit 15 is clear, so alpha is 0; the blue field, 31, becomes 15 in the lowest channel.
  EXPECT_EQ(ConvertConsoleColour(0x7C00), 0x000F);
}

// The two conversions treat bit 15 differently. The in-place one makes any non-zero colour opaque,
// so 0x001F becomes 0xFC00, while a palette keeps the bit as given and turns the same colour into
// 0x7C00.
TEST_F(TextureTest, ConsoleColoursThroughBothConversions) {
  uint16_t colours[3] = {0x001F, 0x0000, 0x7FFF};
  ConvertColoursToTextureFormat(colours, 3);
  EXPECT_EQ(colours[0], 0xFC00);  // opaque pure red
  EXPECT_EQ(colours[1], 0x0000);  // 0 stays transparent
  EXPECT_EQ(colours[2], 0xFFFF);
  uint16_t source[16] = {0x001F, 0x801F, 0x03E0};
  SD3DPalette* p = CreateD3DPalette(0x1234, source, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->converted[0], 0x7C00);  // bit 15 clear: transparent
  EXPECT_EQ(p->converted[1], 0xFC00);
  EXPECT_EQ(p->converted[2], 0x03E0);
  // The palette keeps the caller's pointer, so the array has to outlive it.
  EXPECT_EQ(p->source, source);  // borrowed
  EXPECT_EQ(PaletteListCount, 1);
  // Accepted palettes in these tests have 16 or 256 entries; another count such as 17 yields null.
  EXPECT_EQ(CreateD3DPalette(1, source, 17), nullptr);
}

// ---- picture palettes and transparency ----

TEST_F(TextureTest, PicturePaletteEntriesAndMagenta) {
  // Magenta is judged on the 8-bit channels: 255,1,255 shrinks to the same five-bit values as true
  // magenta and yet stays opaque. Red 247 is also just outside. The source column is in console
  // order, red lowest, and near black is stored as 0x8000 because a plain 0 would mean
  // transparent.
  struct Case {
    Rgb colour;
    uint16_t converted, source;
  } cases[] = {
      {{255, 0, 255}, 0x0000, 0x0000},  // magenta: transparent
      {{250, 0, 250}, 0x0000, 0x0000},  // near magenta too
      {{247, 0, 255}, Opaque(247, 0, 255), (0 << 5) | (247 >> 3) | (31 << 10)},
      {{255, 1, 255}, Opaque(255, 1, 255), (0 << 5) | 31 | (31 << 10)},
      {{7, 7, 7}, 0x8000, 0x8000},  // near black: opaque black
      {{8, 0, 0}, Opaque(8, 0, 0), 1},
      {{0, 255, 0}, Opaque(0, 255, 0), 31 << 5},
  };
  std::vector<Rgb> palette;
  for (const Case& c : cases) palette.push_back(c.colour);
  // Column i shows palette entry i, so one row checks every case; the eighth texel just repeats
  // entry 6.
  std::vector<uint8_t> pixels = {0, 1, 2, 3, 4, 5, 6, 6};
  D3DTexture* t = Add8(Bmp(8, 1, 8, palette, pixels));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->palette, nullptr);
  // The palette has the full size for the bit depth, although the picture defines only seven
  // colours.
  EXPECT_EQ(t->palette->count, 256);
  // A picture's palette has no lookup key and carries -1; a region palette carries the key it was
  // created with.
  EXPECT_EQ(t->palette->ownerKey, -1);
  EXPECT_TRUE(t->flags & D3DTEX_OWNS_PALETTE);
  EXPECT_TRUE(t->flags & D3DTEX_OWNS_PIXELS);
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(t->palette->converted[i], cases[i].converted) << i;
    EXPECT_EQ(t->palette->source[i], cases[i].source) << i;
    EXPECT_EQ(Texel(t, static_cast<int>(i), 0), cases[i].converted) << i;
  }
  EXPECT_FALSE(t->flags & D3DTEX_OPAQUE);  // transparent texels drawn
}

// The flag follows the texels actually drawn, not the palette: an unused magenta entry leaves it
// set, and a single texel that uses one clears it.
TEST_F(TextureTest, OpaqueFlagKeptUntilOneTransparentTexel) {
  std::vector<Rgb> palette = {{10, 20, 30}, {200, 100, 50}, kMagenta};
  // The palette holds magenta, but no texel uses it.
  D3DTexture* opaque = Add8(Bmp(4, 4, 8, palette, std::vector<uint8_t>(16, 1)));
  EXPECT_TRUE(opaque->flags & D3DTEX_OPAQUE);
  std::vector<uint8_t> one(16, 0);
  // Index 13 in a picture 4 wide is row 3, column 1, which is the texel read back below.
  one[13] = 2;
  D3DTexture* holed = Add8(Bmp(4, 4, 8, palette, one));
  EXPECT_FALSE(holed->flags & D3DTEX_OPAQUE);
  EXPECT_EQ(Texel(holed, 1, 3), 0);
  EXPECT_EQ(Texel(holed, 0, 3), Opaque(10, 20, 30));
  // Entries past the header's colour count are transparent.
  D3DTexture* few = Add8(Bmp(4, 1, 8, palette, {0, 1, 5, 0}, 2));
  EXPECT_EQ(few->palette->converted[2], 0);
  EXPECT_FALSE(few->flags & D3DTEX_OPAQUE);
  EXPECT_EQ(TextureTableCount, 3);
}

// Picture rows hold the left texel of each pair in the high nibble, the opposite of region
// textures, so a swapped order would show up here as exchanged neighbours.
TEST_F(TextureTest, FourBitPicturesKeepTexelOrderAndMagenta) {
  std::vector<Rgb> palette(16, Rgb{0, 0, 0});
  for (int i = 0; i < 16; i++) palette[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), 40};
  palette[9] = kMagenta;
  // 13 wide (odd, so the last texel shares its byte with nothing) and 3 high.
  const int w = 13, h = 3;
  std::vector<uint8_t> pixels(w * h);
  // 7 and 16 share no factor, so the 39 texels use all sixteen entries. The magenta entry 9 first
  // appears at i = 15 (105 mod 16 = 9), which is column 2 of row 1.
  for (int i = 0; i < w * h; i++) pixels[i] = static_cast<uint8_t>((i * 7) % 16);
  D3DTexture* t = Add4(Bmp(w, h, 4, palette, pixels));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->palette->count, 16);
  EXPECT_EQ(t->pixelColours, 16);
  EXPECT_EQ(t->width, 13);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int index = pixels[y * w + x];
      uint16_t want = index == 9 ? 0 : Opaque(palette[index].r, palette[index].g, palette[index].b);
      EXPECT_EQ(Texel(t, x, y), want) << x << "," << y;
    }
  EXPECT_FALSE(t->flags & D3DTEX_OPAQUE);
}

TEST_F(TextureTest, PictureRowsOfEveryWidthLineUp) {
  // Widths whose BMP rows, copy rows and fill rows differ in padding.
  for (int bits : {4, 8}) {
    for (int w : {1, 2, 3, 5, 6, 10, 13, 14}) {
      std::vector<Rgb> palette(1 << bits);
      // Blue stays between 185 and 200, so no entry counts as magenta or near black and each texel
      // must equal its plain conversion.
      for (int i = 0; i < (1 << bits); i++)
        palette[i] = {static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(200 - i % 16)};
      const int h = 4;
      std::vector<uint8_t> pixels(w * h);
      // The indices repeat after 16 texels at 4 bits and after 8 at 8 bits. None of the widths is
      // a multiple of 8, so neighbouring rows always differ and a row read at the wrong stride is
      // noticed.
      for (int i = 0; i < w * h; i++) pixels[i] = static_cast<uint8_t>((i * 5 + 1) % (bits == 4 ? 16 : 40));
      auto bmp = Bmp(w, h, bits, palette, pixels);
      D3DTexture* t = bits == 4 ? Add4(bmp) : Add8(bmp);
      ASSERT_NE(t, nullptr);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          const Rgb& c = palette[pixels[y * w + x]];
          ASSERT_EQ(Texel(t, x, y), Opaque(c.r, c.g, c.b)) << bits << "-bit, width " << w << " at " << x << "," << y;
        }
      FreeD3DTexture(t);
    }
  }
}

// ---- region textures ----

TEST_F(TextureTest, RegionTexturesReadTheirRowStrides) {
  uint16_t colours16[16], colours256[256];
  // Blue rises while red falls, so all sixteen entries differ and a texel identifies its index.
  for (int i = 0; i < 16; i++) colours16[i] = static_cast<uint16_t>(0x8000 | i << 10 | (15 - i));
  for (int i = 0; i < 256; i++) colours256[i] = static_cast<uint16_t>(0x8000 | (i & 31) << 5 | (i >> 3));
  CreateD3DPalette(16, colours16, 16);
  CreateD3DPalette(256, colours256, 256);
  // Rows are rounded up to an even number of bytes: 13 nibbles need 7 bytes and take 8, and 13
  // bytes take 14.
  EXPECT_EQ(TextureSourceRowBytes(13, 16), 8);
  EXPECT_EQ(TextureSourceRowBytes(13, 256), 14);
  // 4-bit, 13 wide: 8 bytes a row, low nibble first.
  const int w = 13, h = 3;
  std::vector<uint8_t> p4(8 * h, 0);
  // Even columns go into the low nibble and odd ones into the high. For x = 3, y = 1 the value 4
  // is shifted to 0x40 and lands in byte 1 * 8 + 1 = 9.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p4[y * 8 + x / 2] |= static_cast<uint8_t>(((x + y) % 16) << ((x & 1) * 4));
  Record r4 = MakeRecord(w, h, 16, p4);
  STextureNode n4 = {};
  n4.checksum = 0x4444;
  D3DTexture* t4 = AddSpoolTexture(r4.get(), 16, &n4);
  ASSERT_NE(t4, nullptr);
  // Node and texture point at each other, and the texture copies the node's checksum, so the
  // node's checksum must be set before the call.
  EXPECT_EQ(n4.d3dTexture, t4);
  EXPECT_EQ(t4->owner, &n4);
  EXPECT_EQ(t4->checksum, 0x4444u);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) EXPECT_EQ(Texel(t4, x, y), ConvertConsoleColour(colours16[(x + y) % 16])) << x << "," << y;
  // 8-bit, 13 wide: 14 bytes a row.
  std::vector<uint8_t> p8(14 * h, 0);
  // The largest index is 12 * 10 + 2 = 122, well inside the 256 colours.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p8[y * 14 + x] = static_cast<uint8_t>(x * 10 + y);
  Record r8 = MakeRecord(w, h, 256, p8);
  STextureNode n8 = {};
  D3DTexture* t8 = AddSpoolTexture(r8.get(), 256, &n8);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) EXPECT_EQ(Texel(t8, x, y), ConvertConsoleColour(colours256[x * 10 + y])) << x << "," << y;
  EXPECT_EQ(t4->palette->ownerKey, 16);
  EXPECT_EQ(t8->palette->ownerKey, 256);
}

TEST_F(TextureTest, UnknownPaletteChecksumTakesTheFirstPalette) {
  uint16_t colours[16] = {0x801F};
  SD3DPalette* first = CreateD3DPalette(7, colours, 16);
  Record r = MakeRecord(4, 1, 16, {0, 0});
  STextureNode n = {};
  D3DTexture* t = AddSpoolTexture(r.get(), 0x99, &n);
  EXPECT_EQ(t->palette, first);
  // The key is logged in hexadecimal, so 0x99 appears as 99.
  EXPECT_NE(Log().find("Palette Checksum not found 99\n"), std::string::npos);
}

TEST_F(TextureTest, DamagedRecordsAreRefused) {
  uint16_t colours[256] = {};
  // A matching palette exists, so the refusals below can come only from the records: one has no
  // width, the other a colour count of 64.
  CreateD3DPalette(1, colours, 256);
  STextureNode n = {};
  Record zero = MakeRecord(0, 4, 256, {});
  EXPECT_EQ(AddSpoolTexture(zero.get(), 1, &n), nullptr);
  Record depth = MakeRecord(4, 4, 64, std::vector<uint8_t>(16));
  EXPECT_EQ(AddSpoolTexture(depth.get(), 1, &n), nullptr);
  EXPECT_EQ(TextureTableCount, 0);
  EXPECT_EQ(Count(Log(), " refused: size "), 2);
}

// ---- surface sizes ----

TEST_F(TextureTest, SurfaceSizesUnderTheDeviceLimits) {
  // The power-of-two rule rounds each side up, 100 to 128 and 60 to 64; the square rule gives both
  // sides the larger one. A picture over the maximum still gets a surface at its own size, with a
  // log line.
  struct Case {
    int pow2, square, maxW, maxH, minW, minH;
    int w, h;
    int sw, sh;
    bool tooBig;
  } cases[] = {
      {1, 0, 256, 256, 1, 1, 100, 60, 128, 64, false},
      {1, 1, 256, 256, 1, 1, 100, 60, 128, 128, false},
      {0, 1, 256, 256, 1, 1, 100, 60, 100, 100, false},
      {0, 0, 256, 256, 1, 1, 100, 60, 100, 60, false},
      {1, 0, 256, 256, 1, 1, 300, 60, 300, 60, true},  // too big: left as it is
      {1, 0, 256, 256, 8, 8, 2, 3, 8, 8, false},      // raised to the minimum
      {1, 0, 256, 256, 1, 1, 64, 64, 64, 64, false},
  };
  uint16_t colours[256];
  for (int i = 0; i < 256; i++) colours[i] = static_cast<uint16_t>(0x8000 | i);
  CreateD3DPalette(1, colours, 256);
  for (const Case& c : cases) {
    TexturePow2Only = c.pow2;
    TextureSquareOnly = c.square;
    MaxTextureWidth = c.maxW;
    MaxTextureHeight = c.maxH;
    MinTextureWidth = c.minW;
    MinTextureHeight = c.minH;
    const int rowBytes = TextureSourceRowBytes(c.w, 256);
    std::vector<uint8_t> pixels(rowBytes * c.h);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) pixels[y * rowBytes + x] = static_cast<uint8_t>((x + 3 * y) & 255);
    Record r = MakeRecord(c.w, c.h, 256, pixels);
    STextureNode n = {};
    // The log keeps the lines of earlier cases, so only the increase belongs to this one.
    size_t before = Count(Log(), "\tTEX too big. Better be used by D3DSprite...\n");
    D3DTexture* t = AddSpoolTexture(r.get(), 1, &n);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->surfaceWidth, c.sw) << c.w << "x" << c.h;
    EXPECT_EQ(t->surfaceHeight, c.sh) << c.w << "x" << c.h;
    EXPECT_EQ(t->width, c.w);  // texture coordinates keep the console size
    EXPECT_EQ(t->height, c.h);
    EXPECT_EQ(Count(Log(), "\tTEX too big. Better be used by D3DSprite...\n") - before, c.tooBig ? 1u : 0u);
    // The picture is stretched over the whole surface: its corners land in the corners.
    EXPECT_EQ(Texel(t, 0, 0), ConvertConsoleColour(colours[0]));
    // The last source texel is expected here. For 100 x 60 its index is (99 + 3 * 59) & 255 = 276
    // & 255 = 20.
    EXPECT_EQ(Texel(t, c.sw - 1, c.sh - 1), ConvertConsoleColour(colours[(c.w - 1 + 3 * (c.h - 1)) & 255]));
    FreeD3DTexture(t);
    // Freeing the texture also clears the pointer in its node, so the node is left without a
    // dangling address.
    EXPECT_EQ(n.d3dTexture, nullptr);
  }
}

// ---- replacement pictures ----

TEST_F(TextureTest, NewTexReplacementFromThePack) {
  // Red holds the column and green the row, so a picture that came out flipped, mirrored or
  // transposed would fail the texel checks below.
  std::vector<Rgb> big(256 * 256);
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) big[y * 256 + x] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 99};
  big[0] = {0, 0, 0};               // black: transparent
  big[1] = {0, 0, 8};               // not black: opaque
  big[255 * 256 + 255] = {0, 0, 0};
  // The file name is the node's checksum as eight hexadecimal digits. The second entry is 8-bit on
  // purpose, to provoke the format error.
  UsePack({{"NEWTEX/", "00C0FFEE.BMP", qvbmp::Write24(256, 256, big)},
           {"NEWTEX/", "0000BAD0.BMP", Bmp(2, 2, 8, {{1, 2, 3}}, {0, 0, 0, 0})}});
  UseReplacementTextures = 1;
  uint16_t colours[256] = {};
  CreateD3DPalette(5, colours, 256);
  Record r = MakeRecord(64, 64, 256, std::vector<uint8_t>(64 * 64, 1));
  STextureNode n = {};
  n.checksum = 0x00C0FFEE;
  D3DTexture* t = AddSpoolTexture(r.get(), 5, &n);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->surface, nullptr);
  EXPECT_TRUE(t->flags & D3DTEX_REPLACED_24);
  EXPECT_EQ(t->surfaceWidth, 256);
  EXPECT_EQ(t->surfaceHeight, 256);
  // The width and height remain those of the console texture, so texture coordinates need no
  // change; the size of the replacement goes into otherWidth and otherHeight.
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->height, 64);
  EXPECT_EQ(t->otherWidth, 256);
  EXPECT_EQ(t->otherHeight, 256);
  EXPECT_EQ(Texel(t, 0, 0), 0);
  // Only exact black is transparent in a 24-bit replacement. Blue 8 becomes 1 in five bits, and
  // with the opaque bit the texel is 0x8001.
  EXPECT_EQ(Texel(t, 1, 0), 0x8001);
  EXPECT_EQ(Texel(t, 255, 255), 0);
  EXPECT_EQ(Texel(t, 200, 10), Opaque(200, 10, 99));
  EXPECT_EQ(Texel(t, 3, 250), Opaque(3, 250, 99));

  // A replacement that is not 24-bit leaves the texture without a surface.
  STextureNode bad = {};
  bad.checksum = 0xBAD0;
  D3DTexture* b = AddSpoolTexture(r.get(), 5, &bad);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->surface, nullptr);
  EXPECT_EQ(bad.d3dTexture, b);
  EXPECT_NE(Log().find("ERROR!: NEWTEX\\0000BAD0.BMP is not in correct 24-bit BMP format\r\n"), std::string::npos);
  SD3dpolyTexture resolved;
  // A texture without a surface stays bound to its node but cannot be resolved, so callers have to
  // check the result.
  EXPECT_FALSE(D3dpoly_ResolveTexture(&bad, &resolved));
  EXPECT_TRUE(D3dpoly_ResolveTexture(&n, &resolved));
  EXPECT_EQ(resolved.width, 64);

  // A change of the region palette it holds keeps the replacement whole.
  uint16_t fresh[256] = {};
  SetD3DPaletteColours(t->palette, fresh);
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->otherWidth, 256);
  EXPECT_EQ(Texel(t, 200, 10), Opaque(200, 10, 99));
  EXPECT_EQ(Texel(t, 255, 255), 0);

  // Without the setting the console texture is used.
  UseReplacementTextures = 0;
  STextureNode plain = {};
  plain.checksum = 0x00C0FFEE;
  D3DTexture* p = AddSpoolTexture(r.get(), 5, &plain);
  EXPECT_FALSE(p->flags & D3DTEX_REPLACED_24);
  EXPECT_EQ(p->surfaceWidth, 64);
}

TEST_F(TextureTest, NewBmpReplacementsByName) {
  std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}};
  std::vector<Rgb> rgb(8 * 4, Rgb{0, 200, 0});
  UsePack({{"NEWBMP/", "LOGO.BMP", Bmp(16, 8, 8, palette, std::vector<uint8_t>(16 * 8, 1))},
           {"NEWBMP/", "SKY.BMP", qvbmp::Write24(8, 4, rgb)},
           {"NEWBMP/", "ICON.BMP", Bmp(8, 8, 4, palette, std::vector<uint8_t>(64, 1))}});
  // 8-bit pictures are always looked up; the name loses its folders.
  auto given = Bmp(4, 2, 8, palette, std::vector<uint8_t>(8, 0));
  // The folders are stripped and case is ignored, so this name finds LOGO.BMP in the pack.
  D3DTexture* logo = AddToTextureTable3(given.data(), static_cast<int32_t>(given.size()), nullptr, 0, "gfx\\menu\\logo.bmp");
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->flags & D3DTEX_NEWBMP_INDEXED);
  EXPECT_EQ(logo->width, 4);  // the console size for texture coordinates
  EXPECT_EQ(logo->height, 2);
  EXPECT_EQ(logo->surfaceWidth, 16);
  EXPECT_EQ(logo->surfaceHeight, 8);
  EXPECT_EQ(Texel(logo, 15, 7), Opaque(0, 0, 255));
  // Its palette changed: converted again at the replacement's size.
  uint16_t colours[256] = {0x001F, 0x03E0};
  SetD3DPaletteColours(logo->palette, colours);
  EXPECT_EQ(logo->width, 4);
  EXPECT_EQ(logo->otherWidth, 16);
  // Texels use index 1, now console green 0x03E0. Setting palette colours adds the opaque bit,
  // which is absent from the value passed in.
  EXPECT_EQ(Texel(logo, 15, 7), 0x8000 | 31 << 5);

  D3DTexture* sky = AddToTextureTable3(given.data(), static_cast<int32_t>(given.size()), nullptr, 0, "sky.bmp");
  // A 24-bit file may replace an 8-bit picture; the record then keeps the name it was found under,
  // spelled as the caller gave it.
  EXPECT_EQ(sky->flags & (D3DTEX_REPLACED_24 | D3DTEX_BY_NAME), D3DTEX_REPLACED_24 | D3DTEX_BY_NAME);
  ASSERT_NE(sky->replacementName, nullptr);
  EXPECT_STREQ(sky->replacementName, "NEWBMP\\sky.bmp");
  EXPECT_EQ(sky->surfaceWidth, 8);
  EXPECT_EQ(sky->width, 4);
  EXPECT_EQ(Texel(sky, 7, 3), Opaque(0, 200, 0));

  // 4-bit pictures only with the setting.
  auto small = Bmp(4, 4, 4, palette, std::vector<uint8_t>(16, 0));
  D3DTexture* icon = AddToTextureTable4(small.data(), static_cast<int32_t>(small.size()), nullptr, 0, "icon.bmp");
  EXPECT_FALSE(icon->flags & D3DTEX_NEWBMP_INDEXED);
  EXPECT_EQ(icon->surfaceWidth, 4);
  UseReplacementTextures = 1;
  D3DTexture* icon2 = AddToTextureTable4(small.data(), static_cast<int32_t>(small.size()), nullptr, 0, "icon.bmp");
  EXPECT_TRUE(icon2->flags & D3DTEX_NEWBMP_INDEXED);
  EXPECT_EQ(icon2->surfaceWidth, 8);
  EXPECT_EQ(icon2->width, 4);

  // A name that would leave the folder is not looked up.
  D3DTexture* odd = AddToTextureTable3(given.data(), static_cast<int32_t>(given.size()), nullptr, 0, "../LOGO.BMP");
  EXPECT_FALSE(odd->flags & D3DTEX_NEWBMP_INDEXED);
}

// ---- outside input ----

TEST_F(TextureTest, DamagedPicturesAreRefusedWithALogLine) {
  // Each case spoils one property of a good picture and expects null, no table entry and a log
  // line giving the name and the reason.
  std::vector<Rgb> palette = {{1, 2, 3}};
  const auto good = Bmp(4, 4, 8, palette, std::vector<uint8_t>(16, 0));
  // Returns a changed copy with a little-endian value written at the given offset. In a BMP header
  // 10 is the data offset, 14 the information header's size, 18 and 22 width and height, 30 the
  // compression and 46 the number of colours.
  auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // The magic case writes the bytes 43 4D where "BM" (42 4D) belongs. The data offset is chosen so
  // that adding the 16 bytes of rows gives 0x80000000, past the largest signed 32-bit value, so a
  // check that adds carelessly would let it through.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 40), "too short for its headers"},
      {"magic", put32(good, 0, 0x11114D43), "not a BMP file"},
      {"negative height", put32(good, 22, static_cast<uint32_t>(-4)), "an unusable size"},
      {"huge width", put32(good, 18, 100000), "an unusable size"},
      {"compressed", put32(good, 30, 1), "compressed"},
      {"colours", put32(good, 46, 300), "more palette colours than its depth allows"},
      {"data offset", put32(good, 10, 0x7FFFFFF0), "pixel rows past its end"},
      {"truncated rows", std::vector<uint8_t>(good.begin(), good.end() - 3), "pixel rows past its end"},
      {"info size", put32(good, 14, 0x10000000), "an unknown information header"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddToTextureTable3(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), nullptr, 0, c.what), nullptr)
        << c.what;
    EXPECT_NE(Log().find(std::string("BMP ") + c.what + " refused: " + c.why + "\r\n"), std::string::npos) << c.what;
  }
  EXPECT_EQ(TextureTableCount, 0);
  // A wrong depth raises the assertion.
  auto four = Bmp(4, 4, 4, palette, std::vector<uint8_t>(16, 0));
  AddToTextureTable3(four.data(), static_cast<int32_t>(four.size()), nullptr, 0, "four");
  EXPECT_NE(Log().find("NON 8-bit, 4-bit texture in AddToTextureTable3\r\n"), std::string::npos);
}

// ---- palettes ----

TEST_F(TextureTest, APaletteChangeReconvertsOnlyTheTexturesThatUseIt) {
  // Two textures share one record's pixels but use different palettes, so changing one palette
  // must leave the other texture as it was.
  uint16_t a[16], b[16];
  for (int i = 0; i < 16; i++) {
    a[i] = static_cast<uint16_t>(0x8000 | i);
    b[i] = static_cast<uint16_t>(0x8000 | i << 5);
  }
  SD3DPalette* pa = CreateD3DPalette(0xA, a, 16);
  CreateD3DPalette(0xB, b, 16);
  // Each byte 0x21 holds index 1 in its low nibble and index 2 in its high one, so the columns
  // alternate between entries 1 and 2.
  Record r = MakeRecord(4, 4, 16, std::vector<uint8_t>(8, 0x21));
  STextureNode na = {}, nb = {};
  D3DTexture* ta = AddSpoolTexture(r.get(), 0xA, &na);
  D3DTexture* tb = AddSpoolTexture(r.get(), 0xB, &nb);
  PokeTexel(tb, 3, 3, 0x1234);  // a re-upload of b would overwrite this
  uint16_t fresh[16];
  for (int i = 0; i < 16; i++) fresh[i] = static_cast<uint16_t>(i << 10);
  fresh[2] = 0;
  SetD3DPaletteColours(pa, fresh);
  EXPECT_EQ(fresh[1], 1 << 10);  // the caller's colours are left as they were
  // fresh[1] is 0x0400, blue 1 in console order; it moves to the lowest channel and gains the
  // opaque bit.
  EXPECT_EQ(pa->converted[1], 0x8001);  // console blue is the texture's lowest channel
  EXPECT_EQ(Texel(ta, 0, 0), 0x8001);   // low nibble first: index 1
  EXPECT_EQ(Texel(ta, 1, 0), 0);                 // index 2 is now transparent
  EXPECT_FALSE(ta->flags & D3DTEX_OPAQUE);
  EXPECT_EQ(Texel(tb, 3, 3), 0x1234);
  EXPECT_TRUE(tb->flags & D3DTEX_OPAQUE);
}

TEST_F(TextureTest, ReloadingAPictureIntoATextureWithAPalette) {
  std::vector<Rgb> first = {{255, 0, 0}, {0, 255, 0}};
  std::vector<Rgb> second = {{0, 0, 255}, {255, 255, 255}};
  auto one = Bmp(4, 4, 8, first, std::vector<uint8_t>(16, 1));
  D3DTexture* t = Add8(one);
  SD3DPalette* kept = t->palette;
  auto two = Bmp(4, 4, 8, second, std::vector<uint8_t>(16, 0));
  // With a texture passed in, the loader refills that record and returns the same pointer. The
  // palette has 256 entries both times, so it is refilled as well and not replaced.
  EXPECT_EQ(AddToTextureTable3(two.data(), static_cast<int32_t>(two.size()), t, 0, "two"), t);
  EXPECT_EQ(t->palette, kept);  // same record, new colours
  EXPECT_EQ(kept->converted[0], Opaque(0, 0, 255));
  EXPECT_EQ(Texel(t, 2, 2), Opaque(0, 0, 255));
  // A 4-bit picture into it: sizes differ, the old palette stays as it was.
  auto four = Bmp(4, 4, 4, first, std::vector<uint8_t>(16, 0));
  AddToTextureTable4(four.data(), static_cast<int32_t>(four.size()), t, 0, "four");
  EXPECT_NE(Log().find("\t\tACK! Palette sizes do not match four - 256 != 16"), std::string::npos);
  EXPECT_EQ(t->palette, kept);
  EXPECT_EQ(kept->converted[0], Opaque(0, 0, 255));
  // None of the reloads added a record.
  EXPECT_EQ(TextureTableCount, 1);
}

TEST_F(TextureTest, CountUsedColoursAndGreyscale) {
  uint16_t colours[16];
  for (int i = 0; i < 16; i++) colours[i] = static_cast<uint16_t>(0x8000 | (i * 2 + 1));
  colours[3] = 0xFFFF;
  CreateD3DPalette(3, colours, 16);
  // Low nibble first: 0x30 gives entries 0 and 3, and 0x03 gives entry 3. Three nibbles need two
  // bytes.
  Record r = MakeRecord(3, 1, 16, {0x30, 0x03});  // entries 0, 3 and 3
  STextureNode n = {};
  D3DTexture* t = AddSpoolTexture(r.get(), 3, &n);
  EXPECT_EQ(CountUsedColours(t), 2);
  MakeTextureGreyscale(t);
  // The channels are summed and scaled with integer division: (31 + 31 + 31) * 550 / 3000 = 51150
  // / 3000 = 17.
  EXPECT_EQ(Texel(t, 1, 0), 0x8000 | 17 << 10 | 17 << 5 | 17);  // white becomes 17
  EXPECT_EQ(Texel(t, 0, 0), 0x8000);  // (0 + 0 + 1) x 550 / 3000 = 0
}

// ---- software mode, tiles, release ----

TEST_F(TextureTest, SoftwareModeCopiesThePixelsAndDropsTheSurface) {
  SoftwareRenderer = 1;
  std::vector<Rgb> palette = {{255, 255, 255}, kMagenta};
  auto bmp = Bmp(4, 2, 8, palette, {0, 1, 0, 0, 0, 0, 0, 1});
  D3DTexture* t = Add8(bmp);
  EXPECT_EQ(t->surface, nullptr);
  ASSERT_NE(t->softPixels, nullptr);
  EXPECT_EQ(t->softPixels[0], 0xFFFF);
  EXPECT_EQ(t->softPixels[1], 0);
  EXPECT_EQ(t->softPixels[7], 0);
  // The count works from the copied pixels when there is no surface, and the transparent value
  // counts as a colour.
  EXPECT_EQ(CountUsedColours(t), 2);
  // The fourth argument is 1 here, so the surface survives next to the software copy.
  D3DTexture* kept = AddToTextureTable3(bmp.data(), static_cast<int32_t>(bmp.size()), nullptr, 1, "kept");
  EXPECT_NE(kept->surface, nullptr);
  EXPECT_NE(kept->softPixels, nullptr);
  STextureNode n = {};
  BindTextureNode(&n, t);
  SD3dpolyTexture resolved;
  // In software mode a texture resolves without a surface, through its record.
  ASSERT_TRUE(D3dpoly_ResolveTexture(&n, &resolved));
  EXPECT_EQ(resolved.record, t);
}

TEST_F(TextureTest, OversizedSurfacesSplitIntoTiles) {
  std::vector<Rgb> palette(256);
  // Red gives the palette index and blue its complement, so a colour tells which x + y it came
  // from; the largest is 99 + 59 = 158.
  for (int i = 0; i < 256; i++) palette[i] = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)};
  std::vector<uint8_t> pixels(100 * 60);
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 100; x++) pixels[y * 100 + x] = static_cast<uint8_t>(x + y);
  auto bmp = Bmp(100, 60, 8, palette, pixels);
  MaxTextureWidth = MaxTextureHeight = 64;
  D3DTexture* t = AddToTextureTable3(bmp.data(), static_cast<int32_t>(bmp.size()), nullptr, 1, "wide");
  EXPECT_NE(Log().find("\tTEX too big. Better be used by D3DSprite...\n"), std::string::npos);
  D3DTexture* tiles[8] = {};
  RECT rects[8] = {};
  // Two across, one down.
  ASSERT_EQ(SplitTextureIntoTiles(t, tiles, rects, 8), 2);
  EXPECT_EQ(TextureTableCount, 0);  // the record went; tiles are not in the table
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].right, 64);
  EXPECT_EQ(rects[0].bottom, 60);
  EXPECT_EQ(rects[1].left, 64);
  EXPECT_EQ(rects[1].right, 100);
  EXPECT_EQ(tiles[1]->surfaceWidth, 36);
  EXPECT_EQ(tiles[1]->surfaceHeight, 60);
  // A tile keeps the width of the whole picture, while its surface has only the tile's own size.
  EXPECT_EQ(tiles[1]->width, 100);
  // Column 0 of the second tile is column 64 of the picture, and column 35 is its last, 99.
  EXPECT_EQ(Texel(tiles[1], 0, 0), Opaque(64, 0, 255 - 64));
  EXPECT_EQ(Texel(tiles[1], 35, 59), Opaque(99 + 59, 0, 255 - 99 - 59));
  EXPECT_EQ(Texel(tiles[0], 63, 1), Opaque(64, 0, 255 - 64));
  // Tiles are outside the texture table, so whoever splits a texture has to free each one.
  for (int i = 0; i < 2; i++) FreeTextureTile(tiles[i]);
  // One that fits is one tile: the record itself under a new address.
  MaxTextureWidth = MaxTextureHeight = 2048;
  D3DTexture* small = AddToTextureTable3(bmp.data(), static_cast<int32_t>(bmp.size()), nullptr, 1, "fits");
  STextureNode n = {};
  BindTextureNode(&n, small);
  ASSERT_EQ(SplitTextureIntoTiles(small, tiles, rects, 8), 1);
  EXPECT_EQ(rects[0].right, 100);
  EXPECT_EQ(rects[0].bottom, 60);
  // The node follows the record to its new address; the old pointer is no longer valid.
  EXPECT_EQ(n.d3dTexture, tiles[0]);
  EXPECT_EQ(Texel(tiles[0], 99, 59), Opaque(158, 0, 97));
  EXPECT_EQ(TextureTableCount, 0);
  FreeTextureTile(tiles[0]);
}

TEST_F(TextureTest, ReleaseUnbindsNodesExceptWhenShuttingDown) {
  std::vector<Rgb> palette = {{1, 2, 3}};
  auto bmp = Bmp(2, 2, 8, palette, {0, 0, 0, 0});
  STextureNode a = {}, b = {};
  D3DTexture* ta = Add8(bmp);
  D3DTexture* tb = Add8(bmp);
  BindTextureNode(&a, ta);
  BindTextureNode(&b, tb);
  ASSERT_EQ(pD3DDevice->SetTexture(0, ta->surface), D3D_OK);
  FreeD3DTexture(ta);
  EXPECT_EQ(a.d3dTexture, nullptr);
  // Starts as a non-null dummy, so a null afterwards proves that GetTexture wrote it.
  LPDIRECTDRAWSURFACE7 bound = reinterpret_cast<LPDIRECTDRAWSURFACE7>(1);
  pD3DDevice->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);  // let go of by the device first
  ShuttingDown = 1;
  FreeAllTexturesAndPalettes();
  // Only the address is compared: the texture is already freed, so the pointer must not be
  // followed.
  EXPECT_EQ(b.d3dTexture, tb);  // left alone at shutdown
  EXPECT_EQ(TextureTableHead, nullptr);
  EXPECT_EQ(TextureTableCount, 0);
  FreeD3DTexture(nullptr);
  EXPECT_NE(Log().find("Attempt to free NULL D3DTexture"), std::string::npos);
}

TEST_F(TextureTest, DumpsWriteTextureAndPaletteFiles) {
  strcpy(ProgramFolder, dir.path().c_str());
  // The dump folders are made beforehand; the end of this test shows that a missing one leads to a
  // logged error.
  ASSERT_EQ(system(("mkdir -p '" + dir.file("TEX") + "' '" + dir.file("PAL") + "'").c_str()), 0);
  TextureDumpEnabled = 1;
  uint16_t colours[16] = {0x801F, 0x83E0};
  SD3DPalette* p = CreateD3DPalette(0x51, colours, 16);
  Record r = MakeRecord(2, 1, 16, {0x10});
  STextureNode n = {};
  n.checksum = 0xABCDEF01;
  AddSpoolTexture(r.get(), 0x51, &n);
  std::vector<unsigned char> dump = qvtest::ReadBytes(dir.file("TEX/O-ABCDEF01.BMP"));
  // 54 bytes of headers, then one row of two 3-byte texels padded from 6 to 8. Byte 28 of the
  // header is the bit depth.
  ASSERT_EQ(dump.size(), 54u + 8u);
  EXPECT_EQ(dump[28], 24);
  EXPECT_EQ(dump[54 + 2], 0xF8);  // first texel red (blue, green, red order)
  // The second texel starts at byte 3 of the row, so its green is byte 4. Five-bit 31 is written
  // as 0xF8.
  EXPECT_EQ(dump[54 + 4], 0xF8);  // second texel green
  SaveD3DPaletteAsBMP(p);
  std::vector<unsigned char> pal = qvtest::ReadBytes(dir.file("PAL/P00000051.BMP"));
  // Sixteen colours at three bytes each make 48, which needs no padding. The file is named after
  // the palette's key in hexadecimal.
  ASSERT_EQ(pal.size(), 54u + 48u);
  EXPECT_EQ(pal[22], 1);  // one pixel high
  EXPECT_EQ(pal[54 + 2], 0xF8);
  // A new key gives a new file name, and with the folder gone the file cannot be created, so the
  // failure must show up in the log.
  p->ownerKey = 0x52;
  ASSERT_EQ(system(("rm -rf '" + dir.file("PAL") + "'").c_str()), 0);
  SaveD3DPaletteAsBMP(p);
  EXPECT_NE(Log().find("SaveSurfaceAsBMP(): Problems creating: "), std::string::npos);
}
