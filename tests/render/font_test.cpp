/*
 * Checks two text printers against fonts and sprite frames built in memory. The first loads .FNT
 * files from a pack through FontTools into the global FontSlots, and CFont then measures text and
 * prints it as textured quads. The second queues short strings with the Font_Print calls, and
 * Font_Display turns the queue into quads using the frames SmallFont points at. Screen text lands
 * in entry 0 of the double buffer's table, where the tests read it back, while world text goes
 * into the view table by depth. The fixture must open the device, set up palettes and begin a
 * frame before anything is loaded or printed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/d3dfunc.h"
#include "Pc/display.h"
#include "Pc/texture.h"
#include "Pc/winmain.h"
#include "core/fileio.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/texnode.h"
#include "Pc/gte.h"
#include "objects/camera.h"
#include "render/dbuffer.h"
#include "render/m3d.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/ordertable.h"
#include "render/palette.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/device.h"
#include "tools/fntwriter.h"

namespace {

std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

// A font of count glyphs: glyph 0 is 10 wide, glyph 1 ('B') 12, glyph 3 ('D') 7, others 8;
// heights 10 with 8 rows above the baseline, except glyph 2 ('C'): 14 high, 12 above.
std::vector<qvfnt::Glyph> Glyphs(int count) {
  std::vector<qvfnt::Glyph> glyphs;
  for (int i = 0; i < count; i++) {
    int width = i == 0 ? 10 : i == 1 ? 12 : i == 3 ? 7 : 8;
    glyphs.push_back(i == 2 ? qvfnt::Solid(width, 14, 12, 1) : qvfnt::Solid(width, 10, 8, 1));
  }
  // Glyph 5 is written without a check, so count must be at least 6; the smallest font built here
  // has 11 glyphs.
  glyphs[5].width = 5;  // an odd block: 2 words x 10 rows stays even, 2 x 11 pads
  glyphs[5].height = 11;
  glyphs[5].pixels.assign(55, 2);
  return glyphs;
}

std::vector<uint8_t> FontFile(int count) {
  return qvfnt::Write(Glyphs(count), {qvfnt::kMagenta, 0x7FFF, 0x001F});
}

// Quads linked at entry 0, in drawing order (the walk takes the last linked first, so the
// order of the Draw calls is the reverse).
std::vector<SPrimTexQuad*> FrontInCallOrder() {
  std::vector<SPrimTexQuad*> out;
  // Every primitive in the entry is cast to a textured quad, so this may only be used while
  // nothing of another kind is linked at entry 0.
  for (SPrimHeader* h = pDoubleBuffer->OT[0].link.get(); h; h = h->next.get())
    out.insert(out.begin(), reinterpret_cast<SPrimTexQuad*>(h));
  return out;
}

class FontTest : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;

  void SetUp() override {
    ASSERT_TRUE(qvtest::OpenTestDevice(512, 240, 320, 240));
    qvtest::AllowAnyTextureSize();
    PendingImageTexture = nullptr;
    Pal_Init(256, 80);
    FontTools_ClearSlots();
    // Names live in a table of their own and stay behind when a font is unloaded, so they are
    // wiped apart from the slots.
    memset(FontSlotNames, 0, sizeof(FontSlotNames));
    Db_Init(0, 0, 1);
    // Printing links quads into the current table, so a frame has to be open before a test prints.
    // Tests that print a second batch begin another frame to start from an empty entry 0.
    Db_BeginFrame();
    Files({{"data/", "MAINF.FNT", FontFile(49)},
           {"data/", "SMALL.FNT", FontFile(40)},
           {"data/", "DIGITS.FNT", FontFile(11)},
           {"data/", "LOWER.FNT", FontFile(75)}});
  }
  void TearDown() override {
    // Fonts are deleted first, while the textures and the memory pool are still there. A test may
    // therefore leave any number of slots filled.
    for (CFont*& font : FontSlots) {
      delete font;
      font = nullptr;
    }
    D3dfunc_ReleaseAll(1);
    Mem_DestroyPool();
  }
  void Files(const std::vector<qvtest::PackFile>& files) {
    // The same Demo.pkr is written over and opened anew, so a second call replaces the fonts from
    // SetUp instead of adding to them.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    FileIO_Init();
  }
  // A font with no shadow, so every glyph is one quad.
  CFont* Plain(const char* name) {
    CFont* font = FontTools_Load(name);
    // A failed load is recorded here but does not end the test, since the helper returns a value;
    // callers still have to assert that the pointer is not null.
    EXPECT_NE(font, nullptr);
    if (font) font->dropShadow = false;
    return font;
  }
};

}  // namespace

TEST_F(FontTest, LoadBuildsGlyphImagesAndTheMissingGlyph) {
  const int before = TextureTableCount;
  CFont* font = FontTools_Load("mainf.fnt");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->glyphCount, 49);
  // 49 glyphs plus the missing glyph make 50 textures. The extra one sits at index glyphCount,
  // here glyphs[49], and has the measures of glyph 0: 10 wide, 10 high, 8 above the baseline.
  EXPECT_EQ(TextureTableCount, before + 50);
  EXPECT_EQ(font->paletteId, 1 << 6);  // the first 16-colour row
  EXPECT_FALSE(Pal16Free[1]);
  EXPECT_EQ(font->glyphs[1].width, 12);
  EXPECT_EQ(font->glyphs[2].yOffset, 12);
  EXPECT_EQ(font->glyphs[5].height, 11);
  EXPECT_EQ(font->glyphs[48].width, 8);  // read past the padded odd block
  const SFontGlyph& missing = font->glyphs[49];
  EXPECT_EQ(missing.width, 10);
  EXPECT_EQ(missing.height, 10);
  EXPECT_EQ(missing.yOffset, 8);
  ASSERT_NE(missing.image, nullptr);
  EXPECT_NE(missing.image->Texture(), nullptr);
  CSlicedImage* g1 = font->glyphs[1].image;
  EXPECT_TRUE(g1->tinted);
  EXPECT_EQ(g1->depthMode, 2);
  EXPECT_EQ(g1->paletteId, font->paletteId);
  ASSERT_NE(g1->Texture(), nullptr);
  EXPECT_EQ(g1->Texture()->width, 12);
  // Defaults of a file font.
  EXPECT_EQ(font->spacing, 4);
  EXPECT_TRUE(font->dropShadow);
  EXPECT_EQ(font->red, 128);

  EXPECT_TRUE(FontTools_IsLoaded("mainf.fnt"));
  EXPECT_EQ(FontTools_Find("mainf.fnt"), font);
  FontTools_Unload("mainf.fnt");
  // Unloading must give back all 50 textures and the palette row, otherwise repeated loads would
  // use up both tables.
  EXPECT_EQ(TextureTableCount, before);
  EXPECT_TRUE(Pal16Free[1]);
  EXPECT_FALSE(FontTools_IsLoaded("mainf.fnt"));
  EXPECT_EQ(FontTools_Find("mainf.fnt"), nullptr);  // the name stays, the font is gone
  EXPECT_EQ(Log().find("is not loaded"), std::string::npos);
  FontTools_Unload("other.fnt");
  EXPECT_NE(Log().find("Font other.fnt is not loaded"), std::string::npos);
}

TEST_F(FontTest, SlotsAreSharedByNameAndReusedFirstFree) {
  CFont* a = FontTools_Load("mainf.fnt");
  CFont* b = FontTools_Load("small.fnt");
  CFont* again = FontTools_Load("mainf.fnt");
  ASSERT_TRUE(a && b && again);
  // A second load of a name does not hand back the loaded font: it takes a slot of its own, here
  // the third, while a search by name still finds the first.
  EXPECT_EQ(FontSlots[2], again);
  EXPECT_EQ(FontTools_Find("mainf.fnt"), a);  // the first slot of that name
  FontTools_Unload("small.fnt");
  CFont* c = FontTools_Load("digits.fnt");
  EXPECT_EQ(FontSlots[1], c);
  EXPECT_STREQ(FontSlotNames[1], "digits.fnt");
  // Slots 0 to 2 are taken by now, so this fills the rest up to FONT_SLOTS and the next load has
  // to fail.
  for (int i = 3; i < FONT_SLOTS; i++) EXPECT_NE(FontTools_Load("small.fnt"), nullptr);
  EXPECT_EQ(FontTools_Load("small.fnt"), nullptr);
  EXPECT_NE(Log().find("out of font slots"), std::string::npos);
}

TEST_F(FontTest, CharacterMappingByModeAndGlyphCount) {
  CFont* full = FontTools_Load("mainf.fnt");    // 49
  CFont* small = FontTools_Load("small.fnt");   // 40
  CFont* digits = FontTools_Load("digits.fnt"); // 11
  CFont* lower = FontTools_Load("lower.fnt");   // 75
  ASSERT_TRUE(full && small && digits && lower);
  digits->mapping = 1;
  lower->mapping = 2;
  // A result of -1 means nothing is drawn, as for a space or an escape character. A result equal
  // to the glyph count selects the missing glyph: the 40-glyph font ends with '.' at 39, so ','
  // gives 40. Mapping 2 adds lower case from 49 on, which puts 'z' at 49 + 25 = 74.
  struct Case {
    CFont* font;
    unsigned char c;
    int glyph;
  } cases[] = {
      {full, 'A', 0},   {full, 'z', 25},  {full, '0', 26},  {full, '9', 35},   {full, '?', 36},
      {full, '_', 48},  {full, '/', 46},  {full, ' ', -1},  {full, '{', -1},   {full, '^', -1},
      {full, '@', 49},  {full, 200, 49},  {small, '.', 39}, {small, ',', 40},  {small, '-', 40},
      {digits, '7', 7}, {digits, ':', 10}, {digits, 'A', 11}, {digits, ' ', -1}, {lower, 'a', 49},
      {lower, 'z', 74}, {lower, 'A', 0},  {lower, '$', 47},
  };
  for (const Case& k : cases) EXPECT_EQ(Font_GlyphIndex(k.font, k.c), k.glyph) << k.c;
  full->mapping = 7;
  // An unknown mapping falls back to the missing glyph, so the text stays visible as placeholders,
  // and the log names the problem.
  EXPECT_EQ(Font_GlyphIndex(full, 'A'), 49);
  EXPECT_NE(Log().find("Unrecognized char mapping"), std::string::npos);
  // Escape codes.
  const char escapes[] = "~|^<{[>]}";
  // The three closing characters share code 254, so any of them ends a coloured stretch whichever
  // character opened it. Zero means an ordinary character.
  const int codes[] = {248, 249, 250, 251, 252, 253, 254, 254, 254};
  for (int i = 0; i < 9; i++) EXPECT_EQ(Font_EscapeCode(static_cast<unsigned char>(escapes[i])), codes[i]);
  EXPECT_EQ(Font_EscapeCode('a'), 0);
}

TEST_F(FontTest, MeasuringWidthsAscentAndDescent) {
  CFont* font = Plain("mainf.fnt");
  ASSERT_NE(font, nullptr);
  // B (12) + 4, a space as wide as glyph 0 (10), D (7) + 4; escapes count nothing.
  EXPECT_EQ(font->GetTextWidth("B D"), 12 + 4 + 10 + 7 + 4);
  EXPECT_EQ(font->GetTextWidth("{B D}"), 37);
  EXPECT_EQ(font->GetTextWidth("@"), 10 + 4);  // the missing glyph
  font->scale = 2048;
  // Scale is fixed point with 4096 as 1.0. Half scale gives 37 * 2048 >> 12 = 18, the fraction
  // being dropped from the whole sum.
  EXPECT_EQ(font->GetTextWidth("B D"), 37 * 2048 >> 12);
  font->scale = 4096;
  // Ascent and descent are each the largest over the text: B has 8 rows above and 2 below, C has
  // 12 and 2, so the height is 12 + 2 = 14. Spaces add width but no height.
  EXPECT_EQ(font->GetAscent("BC"), 12);
  EXPECT_EQ(font->GetDescent("BC"), 2);
  EXPECT_EQ(font->GetTextHeight("BC"), 14);
  EXPECT_EQ(font->GetTextHeight("  "), 0);
  font->monospace = 1;
  // A monospace cell is 14 here, matching glyph 0's 10 plus the spacing of 4, even though B itself
  // is 12 wide. The brace gets no cell.
  EXPECT_EQ(Font_MonospaceWidth(font, "B{D"), 2 * 14);
}

TEST_F(FontTest, PrintPlacesGlyphsOnTheBaselineWithAlignment) {
  CFont* font = Plain("mainf.fnt");
  ASSERT_NE(font, nullptr);
  font->Print(100, 50, "BC", 0);
  std::vector<SPrimTexQuad*> quads = FrontInCallOrder();
  ASSERT_EQ(quads.size(), 2u);
  // Top alignment: baseline = y + ascent (12); B's top is 8 above it, C's 12.
  EXPECT_EQ(quads[0]->xy0.x, 100);
  EXPECT_EQ(quads[0]->xy0.y, 50 + 12 - 8);
  EXPECT_EQ(quads[1]->xy0.x, 100 + 12 + 4);
  EXPECT_EQ(quads[1]->xy0.y, 50);
  EXPECT_EQ(quads[0]->hdr.code, PRIM_TEX_QUAD);  // tinted, opaque
  EXPECT_EQ(quads[0]->tpage, 0x20);              // 4-bit, mode 1
  EXPECT_EQ(quads[0]->node.get(), &font->glyphs[1].image->node);

  // Centred: a text 101 wide starts 50 left of x; right: w left of x; baseline alignment.
  Db_BeginFrame();
  // With no spacing the text is exactly as wide as its glyph, so the 101 below can be used
  // directly. Half of it rounds down to 50, giving 200 - 50 = 150 when centred and 200 - 101 = 99
  // when right-aligned.
  font->spacing = 0;
  font->glyphs[1].width = 101;  // widths are read from the glyph table
  font->hAlign = 1;
  font->vAlign = 3;
  font->Print(200, 100, "B", 0);
  font->hAlign = 2;
  font->vAlign = 1;
  font->Print(200, 100, "B", 0);
  quads = FrontInCallOrder();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0]->xy0.x, 150);
  EXPECT_EQ(quads[0]->xy0.y, 100 - 8);
  EXPECT_EQ(quads[1]->xy0.x, 99);
  // Vertical centring puts the baseline at y + ascent - height / 2 = 100 + 8 - 5 = 103, and the
  // glyph's top is 8 above that, at 95.
  EXPECT_EQ(quads[1]->xy0.y, 100 + 8 - 5 - 8);

  // Scale 0 without monospace draws nothing.
  Db_BeginFrame();
  font->scale = 0;
  font->Print(0, 0, "BBB", 0);
  EXPECT_TRUE(FrontInCallOrder().empty());
}

TEST_F(FontTest, EscapesColourTheTextAndShadowsAreWhiteAndSubtractive) {
  CFont* font = Plain("mainf.fnt");
  ASSERT_NE(font, nullptr);
  font->SetRGB(10, 20, 30);
  font->Print(0, 0, "A{100}B^", 0);
  std::vector<SPrimTexQuad*> quads = FrontInCallOrder();
  // Five quads are A, three digits and B. The braces and the trailing '^' are consumed as escapes,
  // and the closing brace brings back the font's own colour for B.
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads[0]->hdr.r, 10);
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(quads[i]->hdr.r, 255);
    EXPECT_EQ(quads[i]->hdr.g, 128);
    EXPECT_EQ(quads[i]->hdr.b, 0);
  }
  EXPECT_EQ(quads[4]->hdr.r, 10);
  EXPECT_EQ(quads[4]->hdr.b, 30);
  // The braces took no room: the digits follow A directly.
  EXPECT_EQ(quads[1]->xy0.x, 10 + 4);

  Db_BeginFrame();
  font->dropShadow = true;
  font->scale = 8192;
  font->Print(20, 20, "B", 0);
  quads = FrontInCallOrder();
  // The shadow is linked after its glyph, and the table walk takes the last linked first, so it is
  // drawn earlier and ends up behind the glyph.
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[1]->hdr.code, PRIM_TEX_QUAD | PRIM_FLAG_SEMITRANS);
  EXPECT_EQ(quads[1]->hdr.r, 255);
  EXPECT_EQ(quads[1]->tpage & 0x60, 0x40);  // subtract
  EXPECT_EQ(quads[1]->xy0.x, quads[0]->xy0.x + 8);
  EXPECT_EQ(quads[1]->xy0.y, quads[0]->xy0.y + 8);
  EXPECT_EQ(quads[0]->xy3.x - quads[0]->xy0.x, 24);  // 12 wide at double scale
}

TEST_F(FontTest, FitTextShortensWithDots) {
  CFont* font = Plain("mainf.fnt");
  ASSERT_NE(font, nullptr);
  char exact[32] = "BBBBBB";
  const int width = font->GetTextWidth(exact);
  char wider[32] = "BBBBBB";
  font->FitText(wider, width + 1);
  EXPECT_STREQ(wider, "BBBBBB");  // strictly narrower: untouched
  font->FitText(exact, width);
  // B takes 16 and each dot 12, so "B..." is 52 wide and measures 88 with three more dots, which
  // is below 96. "BB..." would measure 68 + 36 = 104 and is still too wide.
  EXPECT_STREQ(exact, "B...");  // exactly as wide: shortened (each pass measures three more dots)
  char text[64] = "BBBBBBBBBB";
  const int max = 100;
  font->FitText(text, max);
  const size_t n = strlen(text);
  ASSERT_GE(n, 3u);
  EXPECT_STREQ(text + n - 3, "...");
  // The same test with three dots to spare leaves "B..." here too: 52 is within 100 - 36 = 64.
  EXPECT_LE(font->GetTextWidth(text), max - font->GetTextWidth("..."));
  char tiny[16] = "BBBB";
  font->FitText(tiny, 1);  // cannot fit: stops instead of looping
  EXPECT_NE(Log().find("is max width really small?"), std::string::npos);
}

TEST_F(FontTest, DamagedFontFilesAreRefused) {
  const std::vector<uint8_t> good = FontFile(49);
  ASSERT_TRUE(CFont::CheckImage(good.data(), static_cast<int32_t>(good.size()), "good"));
  // Takes the file by value, so each damaged copy starts from the untouched good one. The glyph
  // count is at offset 0 and 16-byte glyph records start at 4, holding row length, height, pixel
  // offset and width at 0, 4, 8 and 12.
  auto put = [](std::vector<uint8_t> bytes, size_t at, int32_t v) {
    memcpy(bytes.data() + at, &v, 4);
    return bytes;
  };
  struct Bad {
    std::vector<uint8_t> bytes;
    const char* why;
  } bad[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + 20), "too short for its header"},
      {put(good, 0, 0), "an unusable glyph count"},
      {put(good, 0, -3), "an unusable glyph count"},
      {put(good, 0, 1000), "glyph records past its end"},
      {put(good, 4 + 16 + 12, 0), "a glyph of an unusable size"},       // glyph 1 width
      {put(good, 4 + 16 + 4, 100000), "a glyph of an unusable size"},  // glyph 1 height
      {put(good, 4 + 16, 1), "a glyph row length that does not fit its width"},
      {put(good, 4 + 8, 1 << 30), "a glyph offset out of range"},
      {std::vector<uint8_t>(good.begin(), good.end() - 2), "glyph pixels past its end"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(CFont::CheckImage(b.bytes.data(), static_cast<int32_t>(b.bytes.size()), "bad")) << b.why;
    // The reason doubles as the text looked for in the log, so the strings in the table must match
    // the wording CheckImage writes.
    EXPECT_NE(Log().find(b.why), std::string::npos) << b.why;
  }
  const int textures = TextureTableCount;
  // Index 6 is the file with the wrong row length, so inserting a case above it in the table
  // changes which damage is loaded. The four-byte file is there for the file size message.
  Files({{"data/", "BAD.FNT", bad[6].bytes}, {"data/", "TINY.FNT", {1, 0, 0, 0}}});
  EXPECT_EQ(FontTools_Load("bad.fnt"), nullptr);
  EXPECT_EQ(FontTools_Load("tiny.fnt"), nullptr);
  EXPECT_EQ(FontTools_Load("nothere.fnt"), nullptr);
  EXPECT_EQ(TextureTableCount, textures);
  EXPECT_TRUE(Pal16Free[1]);  // no palette row kept by a refused font
  for (CFont* f : FontSlots) EXPECT_EQ(f, nullptr);
  EXPECT_NE(Log().find("unlikely font file size"), std::string::npos);
}

// ---- The small-font printer ----

TEST_F(FontTest, SmallFontQueueTakesNumbersAndRefusesTheHundredthString) {
  Font_ResetQueue();
  Font_PrintNumber(1, 2, -305, 1, 2, 3, 0);
  Font_PrintNumber(1, 2, 0, 1, 2, 3, 0);
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int. It
  // has no positive counterpart, so turning it into digits needs care with the sign.
  Font_PrintNumber(1, 2, -2147483647 - 1, 1, 2, 3, 0);
  ASSERT_EQ(FontQueueCount, 3);
  EXPECT_STREQ(FontQueue[0].text, "-305");
  EXPECT_STREQ(FontQueue[1].text, "0");
  EXPECT_STREQ(FontQueue[2].text, "-2147483648");
  // Red is the lowest byte, then green and blue, with the primitive code 0x2C on top: 1, 2, 3
  // become 0x2C030201.
  EXPECT_EQ(FontQueue[0].colour, static_cast<int32_t>(0x2C030201));
  // The entry after the last string carries the end mark, so it has to move along with every
  // string added.
  EXPECT_EQ(FontQueue[3].end, 1);
  for (int i = 3; i < 99; i++) Font_Print(0, 0, "X", 0, 0, 0, 0);
  EXPECT_EQ(Log().find("Run out of string buffers"), std::string::npos);
  Font_Print(0, 0, "one too many", 0, 0, 0, 0);
  EXPECT_EQ(FontQueueCount, 99);
  EXPECT_NE(Log().find("Run out of string buffers"), std::string::npos);
  // The number buffer overflows cleanly.
  Font_ResetQueue();
  // The reset empties the number buffer as well as the queue: the three numbers above took 5 + 2 +
  // 12 = 19 bytes, and with those still held 46 more would not fit. A number that finds no room is
  // not queued.
  for (int i = 0; i < 60; i++) Font_PrintNumber(0, 0, 1000000000, 0, 0, 0, 0);
  EXPECT_NE(Log().find("Number string buffer overflow"), std::string::npos);
  EXPECT_EQ(FontQueueCount, 46);  // 46 x 11 bytes fit in 512
  EXPECT_EQ(Font_SmallFrame('a'), Font_SmallFrame('A'));
  EXPECT_EQ(Font_SmallFrame('0'), 31);
  EXPECT_EQ(Font_SmallFrame('@'), -1);
}

TEST_F(FontTest, SmallFontDisplayDrawsScreenStringsAtTheFront) {
  // A sprite sequence of 41 frames, each bound to a texture node of a 6 x 7 cell.
  auto* block = static_cast<uint8_t*>(Mem_Alloc(4 + 41 * 8, 0, 1, nullptr));
  int32_t frames = 41;
  // The block starts with the frame count, followed by 8-byte records whose second word refers to
  // a texture node. SmallFont points past the count, at the first record.
  memcpy(block, &frames, 4);
  std::vector<STextureNode*> nodes;
  for (int f = 0; f < 41; f++) {
    auto* raw = static_cast<uint8_t*>(Mem_Alloc(sizeof(STextureNode) + 8, 0, 1, nullptr));
    // The address is rounded up to a multiple of 8, and the 8 extra bytes allocated leave room for
    // that shift.
    auto* node = reinterpret_cast<STextureNode*>((reinterpret_cast<uintptr_t>(raw) + 7) & ~uintptr_t{7});
    memset(node, 0, sizeof(*node));
    node->u0 = static_cast<uint8_t>(f);
    node->u1 = static_cast<uint8_t>(f + (f == 8 ? 2 : 6));  // 'I' is narrow
    node->v0 = 10;
    node->v2 = 17;
    node->texturePage = 0x20;
    PoolOffset<STextureNode> link;
    link.set(node);
    memset(block + 4 + 8 * f, 0, 4);
    // A record holds a 4-byte pool offset and not a pointer, which is why the nodes are allocated
    // from the memory pool.
    memcpy(block + 4 + 8 * f + 4, &link, 4);
    nodes.push_back(node);
  }
  SmallFont = block + 4;
  Font_ResetQueue();
  Font_Print(10, 20, "Ab I-", 255, 0, 0, 0);
  Font_Print(0, 100, "A", 0, 255, 0, 1);
  Font_Display();
  std::vector<SPrimTexQuad*> quads = FrontInCallOrder();
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_EQ(quads[0]->xy0.x, 10);
  EXPECT_EQ(quads[0]->xy3.x, 16);
  EXPECT_EQ(quads[0]->xy3.y, 27);
  EXPECT_EQ(quads[0]->node.get(), nodes[0]);
  EXPECT_EQ(quads[1]->node.get(), nodes[1]);  // b uses B's frame
  EXPECT_EQ(quads[1]->xy0.x, 10 + 6 + 3);
  EXPECT_EQ(quads[2]->xy0.x, 19 + 9 + 5 + 1);  // space 5, then 1 before a narrow glyph
  EXPECT_EQ(quads[3]->xy0.x, 34 + 2 + 3 + 1);
  EXPECT_EQ(quads[3]->xy0.y, 22);               // '-' 2 lower
  EXPECT_EQ(Prim_CommandWord(quads[0]), 0x2C0000FFu);
  EXPECT_EQ(quads[0]->depth, PRIM_DEPTH_NONE);
  // Large: the far texture coordinates pulled in by 1, the size scaled by 220/128.
  EXPECT_EQ(quads[4]->uv3.u, 5);
  // The division is whole-numbered: 6 * 220 / 128 gives 10 and 7 * 220 / 128 gives 12, so the
  // corner is at 10, 112.
  EXPECT_EQ(quads[4]->xy3.x, 6 * 220 / 128);
  EXPECT_EQ(quads[4]->xy3.y, 100 + 7 * 220 / 128);
  // The frames lie in the pool that TearDown destroys, so the global must not keep pointing at
  // them.
  SmallFont = nullptr;
}

namespace {

// A text effect that records what the font hands it and moves and recolours every glyph.
class Recorder : public CFontTransform {
 public:
  // Positions come in fixed point with 4096 to the pixel, so this moves a glyph 3 right and 1 up.
  void MoveGlyph(int32_t* x, int32_t* y) override {
    *x += 3 * 4096;
    *y -= 4096;
  }
  void GetRGB(int32_t* r, int32_t* g, int32_t* b) override {
    *r = 1;
    *g = 2;
    *b = 3;
  }
  // Keeps the position before the move and then the one after it, so a test can tell the font's
  // own advance from the effect's shift.
  void Draw(int32_t xb, int32_t yb, int32_t xa, int32_t ya) override { calls.push_back({xb, yb, xa, ya}); }
  std::vector<std::vector<int32_t>> calls;
};

}  // namespace

TEST_F(FontTest, BoundTransformMovesAndRecoloursEachGlyph) {
  CFont* font = Plain("mainf.fnt");
  ASSERT_NE(font, nullptr);
  Recorder effect;
  font->SetTransform(&effect);
  EXPECT_EQ(font->GetTransform(), &effect);
  font->Print(10, 0, "B D", 0);
  std::vector<SPrimTexQuad*> quads = FrontInCallOrder();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0]->xy0.x, 13);
  EXPECT_EQ(quads[0]->xy0.y, -1);  // baseline 8 (the ascent of B and D), glyph top 8 above, moved up 1
  EXPECT_EQ(quads[0]->hdr.r, 1);
  EXPECT_EQ(quads[1]->hdr.b, 3);
  ASSERT_EQ(effect.calls.size(), 2u);
  EXPECT_EQ(effect.calls[0], (std::vector<int32_t>{10 * 4096, 0, 13 * 4096, -4096}));
  // The advance is not moved by the effect: D follows B and the space.
  EXPECT_EQ(effect.calls[1][0], (10 + 16 + 10) * 4096);
  EXPECT_EQ(font->red, 128);  // the font's own colour is unchanged
  // The effect is a local and dies with this test body, while the font lives on until TearDown, so
  // it is unbound first.
  font->SetTransform(nullptr);
}

TEST_F(FontTest, MonospaceCellsPlaceEveryGlyphAtTheRightOfItsCell) {
  CFont* font = Plain("digits.fnt");
  ASSERT_NE(font, nullptr);
  font->mapping = 1;
  font->monospace = 1;
  font->glyphs[10].width = 2;  // ':' narrow, with a cell of its own
  EXPECT_EQ(Font_MonospaceCell(font, '1'), 14);
  EXPECT_EQ(Font_MonospaceCell(font, ':'), 6);
  EXPECT_EQ(Font_MonospaceCell(font, '}'), 0);
  // Two cells of 14 and the colon's own 2 + 4 = 6 make 34. An escape such as '}' has no cell.
  EXPECT_EQ(Font_MonospaceWidth(font, "1:3"), 34);
  font->Print(0, 0, "3:1", 0);  // glyph 3 is 7 wide, glyph 1 12
  std::vector<SPrimTexQuad*> quads = FrontInCallOrder();
  ASSERT_EQ(quads.size(), 3u);
  // Each glyph ends flush with the right edge of its cell. The edges are at 14, 20 and 34, so
  // widths 7, 2 and 12 start at 7, 18 and 22.
  EXPECT_EQ(quads[0]->xy0.x, 14 - 7);
  EXPECT_EQ(quads[1]->xy0.x, 14 + 6 - 2);
  EXPECT_EQ(quads[2]->xy0.x, 20 + 14 - 12);
  font->mapping = 5;
  EXPECT_EQ(Font_MonospaceCell(font, '1'), 0);
  EXPECT_NE(Log().find("Unrecognized char mapping"), std::string::npos);
}

TEST_F(FontTest, SmallFontWorldStringsGoIntoTheViewTableByDepth) {
  auto* block = static_cast<uint8_t*>(Mem_Alloc(4 + 41 * 8 + 8, 0, 1, nullptr));
  int32_t frames = 41;
  memcpy(block, &frames, 4);
  auto* raw = static_cast<uint8_t*>(Mem_Alloc(sizeof(STextureNode) + 8, 0, 1, nullptr));
  auto* node = reinterpret_cast<STextureNode*>((reinterpret_cast<uintptr_t>(raw) + 7) & ~uintptr_t{7});
  memset(node, 0, sizeof(*node));
  node->u1 = 6;
  node->v2 = 7;
  PoolOffset<STextureNode> link;
  link.set(node);
  // All 41 frames share one node, as this test is about where a string goes and not about which
  // glyph it shows.
  for (int f = 0; f < 41; f++) memcpy(block + 4 + 8 * f + 4, &link, 4);
  SmallFont = block + 4;
  SViewCamera& camera = GViewCameras[0];
  camera = {};
  // 4096 on the diagonal is an unrotated view, so with the eye at z = -100 a string's distance is
  // simply its z plus 100.
  for (int i = 0; i < 3; i++) camera.viewRotation[i][i] = 4096;
  camera.position[2] = -100;
  GCurrentCameraIndex = 0;
  GteProjection = 256;
  GteScreenOffset[0] = GteScreenOffset[1] = 0;
  SViewport viewport = {};
  viewport.near = 50;
  viewport.far = 5000;
  pCurrentViewport = &viewport;
  Font_ResetQueue();
  const int32_t near[3] = {0, 0, 900 << 12};    // 1000 in front of the eye
  const int32_t far[3] = {0, 0, 9000 << 12};    // past the far distance
  // The three strings lie at distances 1000, 9100 and -10. The viewport accepts 50 to 5000, so
  // only the first may be drawn.
  const int32_t behind[3] = {0, 0, -110 << 12}; // nearer than near
  Font_PrintAt(near, "A", 10, 20, 30, 0);
  Font_PrintNumberAt(far, 7, 10, 20, 30, 0);
  Font_PrintAt(behind, "A", 10, 20, 30, 0);
  Font_Display();
  EXPECT_TRUE(pDoubleBuffer->OT[0].link.null());
  // The entry is the distance divided by 4, here 250, and the quad's depth is near over distance,
  // 50 / 1000 = 0.05.
  SOTEntry* entry = &pDoubleBuffer->CurrentViewOT[1000 >> 2];
  SPrimHeader* h = entry->link.get();
  ASSERT_NE(h, nullptr);
  // An empty entry links to the one below it, so a link to anything else shows that a quad was
  // added.
  ASSERT_NE(h, reinterpret_cast<SPrimHeader*>(entry - 1));
  auto* quad = reinterpret_cast<SPrimTexQuad*>(h);
  EXPECT_FLOAT_EQ(quad->depth, 50.0f / 1000.0f);
  EXPECT_EQ(quad->node.get(), node);
  EXPECT_EQ(quad->hdr.r, 10);
  EXPECT_EQ(quad->hdr.next.get(), reinterpret_cast<SPrimHeader*>(entry - 1));  // only that one
  // The viewport is a local variable, so the global pointer to it is cleared before the test
  // returns.
  pCurrentViewport = nullptr;
  SmallFont = nullptr;
}
