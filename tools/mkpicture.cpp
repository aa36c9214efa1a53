// mkpicture: makes an 8-bit Windows BMP picture from a small text description.
//
//   mkpicture <source> <out.bmp>
//
// Source lines ("#" starts a comment); coordinates are pixels from the top left:
//   size <width> <height>                       (first; the picture starts as colour 0)
//   colour <index> <r> <g> <b>
//   ramp <first> <last> <r0> <g0> <b0> <r1> <g1> <b1>   colours blended from first to last
//   fill <index>
//   rect <x> <y> <w> <h> <index>
//   vgradient <x> <y> <w> <h> <first> <last>    colour rows from first (top) to last (bottom)
//   text <x> <y> <scale> <index> <TEXT...>      5 by 7 capitals, digits and a few signs
//
// The file: a 14-byte file header, a 40-byte information header (bottom-up rows, no
// compression, 256 colours), the palette as blue, green, red, 0, then the rows padded to 4.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Interprets a line-based drawing script into a picture of palette indices and writes that as an
// 8-bit BMP. Build runs the commands in order on one Picture, so later shapes cover earlier ones,
// and it stops at the first bad line. Pixels hold indices rather than colours, so a palette
// command also recolours what is already drawn. Shapes and text reach the pixels through Set,
// which drops points outside the picture, while WriteBmp needs the size and pixels that a
// successful Build leaves.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t palette[256][3] = {};
  // Clipping here lets rectangles, gradients and text hang over any edge or start at negative
  // coordinates. The index is narrowed to a byte, so callers check that it is 0 to 255 first.
  void Set(int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = uint8_t(index);
  }
};

// Rows of 5 bits, top row first, for the characters in kGlyphChars.
const char kGlyphChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!:/";
const uint8_t kGlyphs[][7] = {
    {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
    {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
    {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
    {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
    {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
    {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
    {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
    {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
    {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},     {14, 17, 19, 21, 25, 17, 14},
    {4, 12, 4, 4, 4, 4, 14},      {14, 17, 1, 2, 4, 8, 31},     {31, 2, 4, 2, 1, 17, 14},
    {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},   {6, 8, 16, 30, 17, 17, 14},
    {31, 1, 2, 4, 8, 8, 8},       {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12},
    {0, 0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 12, 12},      {0, 0, 0, 31, 0, 0, 0},
    {4, 4, 4, 4, 4, 0, 4},        {0, 12, 12, 0, 12, 12, 0},    {1, 2, 2, 4, 8, 8, 16},
};
// The subtracted 1 is the string's terminator. Characters and glyphs are matched by position, so a
// character added to one list needs its glyph at the same place in the other.
static_assert(sizeof(kGlyphs) / sizeof(kGlyphs[0]) == sizeof(kGlyphChars) - 1);

// Lower-case letters are drawn as capitals. A character without a glyph draws nothing but still
// advances, leaving a gap. Each character takes 6 * scale pixels: five columns and one of spacing,
// so at scale 2 the next starts 12 pixels on.
void DrawText(Picture& p, int x, int y, int scale, int index, const std::string& text) {
  for (char c : text) {
    const char* at = strchr(kGlyphChars, c >= 'a' && c <= 'z' ? c - 32 : c);
    // strchr also finds the terminator when asked for a zero character; *at rejects that match,
    // which would index past the last glyph.
    if (at && *at) {
      const uint8_t* glyph = kGlyphs[at - kGlyphChars];
      // The mask 16 >> col goes from the leftmost column (16) to the rightmost (1), and each set
      // bit becomes a square of scale by scale pixels.
      for (int row = 0; row < 7; row++)
        for (int col = 0; col < 5; col++)
          if (glyph[row] & (16 >> col))
            for (int dy = 0; dy < scale; dy++)
              for (int dx = 0; dx < scale; dx++) p.Set(x + col * scale + dx, y + row * scale + dy, index);
    }
    x += 6 * scale;
  }
}

// Low byte first, as BMP fields require; Put32 builds on this by writing the low half first.
void Put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<uint8_t> WriteBmp(const Picture& p) {
  // Rounds the width up to a multiple of 4: a width of 5 gives 8 bytes, so three zero bytes follow
  // each row.
  const uint32_t rowBytes = (uint32_t(p.width) + 3) & ~3u;
  // The pixels start after both headers and the full palette: 14 + 40 + 1024 = 1078. All 256
  // palette entries are written, used or not, which keeps this constant.
  const uint32_t pixelOffset = 14 + 40 + 256 * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, pixelOffset + rowBytes * p.height);
  Put32(out, 0);
  Put32(out, pixelOffset);
  Put32(out, 40);
  Put32(out, uint32_t(p.width));
  Put32(out, uint32_t(p.height));
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);                       // no compression
  Put32(out, rowBytes * p.height);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 256);
  Put32(out, 256);
  for (const auto& c : p.palette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  for (int y = p.height - 1; y >= 0; y--) {
    const uint8_t* row = &p.pixels[size_t(y) * p.width];
    out.insert(out.end(), row, row + p.width);
    for (uint32_t i = uint32_t(p.width); i < rowBytes; i++) out.push_back(0);
  }
  return out;
}

// Returns false so that a caller can report and record the failure in one expression.
bool Fail(const char* source, int line, const char* why) {
  fprintf(stderr, "%s:%d: %s\n", source, line, why);
  return false;
}

bool Build(const char* source, Picture& p) {
  FILE* f = fopen(source, "rb");
  if (!f) return Fail(source, 0, "cannot open");
  char buffer[1024];
  int line = 0;
  bool ok = true;
  while (ok && fgets(buffer, sizeof(buffer), f)) {
    line++;
    std::string text(buffer);
    // The comment is cut before parsing, so a text command cannot draw a "#" or anything after it.
    if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) continue;
    auto index = [](int v) { return v >= 0 && v < 256; };
    if (word == "size") {
      int w, h;
      if (!(in >> w >> h) || w < 1 || h < 1 || w > 2048 || h > 2048) ok = Fail(source, line, "bad size");
      else {
        p.width = w;
        p.height = h;
        // A later size line starts again with a blank picture of the new size but keeps the
        // palette set so far.
        p.pixels.assign(size_t(w) * h, 0);
      }
      continue;
    }
    // A width of 0 means no size line has been accepted yet, since accepted widths are at least 1.
    if (!p.width) {
      ok = Fail(source, line, "size must come first");
      continue;
    }
    if (word == "colour") {
      int i, r, g, b;
      if (!(in >> i >> r >> g >> b) || !index(i)) ok = Fail(source, line, "bad colour");
      else {
        p.palette[i][0] = uint8_t(r);
        p.palette[i][1] = uint8_t(g);
        p.palette[i][2] = uint8_t(b);
      }
    } else if (word == "ramp") {
      // Both ends are included and each channel is blended separately in whole numbers. For "ramp
      // 10 14" with red going from 0 to 100, entry 12 gets 0 + 100 * 2 / 4 = 50. A ramp of a
      // single entry takes the first colour, with the divisor forced to 1 to avoid dividing by
      // zero.
      int a, z, c0[3], c1[3];
      if (!(in >> a >> z >> c0[0] >> c0[1] >> c0[2] >> c1[0] >> c1[1] >> c1[2]) || !index(a) || !index(z) || z < a)
        ok = Fail(source, line, "bad ramp");
      else
        for (int i = a; i <= z; i++)
          for (int k = 0; k < 3; k++)
            p.palette[i][k] = uint8_t(c0[k] + (c1[k] - c0[k]) * (z == a ? 0 : i - a) / (z == a ? 1 : z - a));
    } else if (word == "fill") {
      int i;
      if (!(in >> i) || !index(i)) ok = Fail(source, line, "bad fill");
      else std::fill(p.pixels.begin(), p.pixels.end(), uint8_t(i));
    } else if (word == "rect") {
      // A width or height of zero or less draws nothing and is not an error.
      int x, y, w, h, i;
      if (!(in >> x >> y >> w >> h >> i) || !index(i)) ok = Fail(source, line, "bad rect");
      else
        for (int yy = y; yy < y + h; yy++)
          for (int xx = x; xx < x + w; xx++) p.Set(xx, yy, i);
    } else if (word == "vgradient") {
      // The indices are interpolated, not the colours, so the palette between first and last
      // should hold a ramp. With h = 5, first 16 and last 20, row 2 gets 16 + 4 * 2 / 4 = 18. Last
      // may be below first, and a height of 1 uses only the first index.
      int x, y, w, h, a, z;
      if (!(in >> x >> y >> w >> h >> a >> z) || !index(a) || !index(z) || h < 1) ok = Fail(source, line, "bad vgradient");
      else
        for (int yy = 0; yy < h; yy++)
          for (int xx = x; xx < x + w; xx++) p.Set(xx, y + yy, a + (z - a) * yy / (h > 1 ? h - 1 : 1));
    } else if (word == "text") {
      int x, y, scale, i;
      if (!(in >> x >> y >> scale >> i) || !index(i) || scale < 1 || scale > 32) ok = Fail(source, line, "bad text");
      else {
        std::string rest;
        // Takes the rest of the line, so the text may contain spaces; only those around it are
        // trimmed.
        std::getline(in, rest);
        size_t first = rest.find_first_not_of(" \t");
        size_t last = rest.find_last_not_of(" \t\r\n");
        DrawText(p, x, y, scale, i, first == std::string::npos ? "" : rest.substr(first, last - first + 1));
      }
    } else {
      ok = Fail(source, line, "unknown command");
    }
  }
  fclose(f);
  // Catches a source with nothing but blank lines and comments, which no command check would
  // notice.
  if (ok && !p.width) ok = Fail(source, line, "no size given");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: mkpicture <source> <out.bmp>\n");
    return 2;
  }
  Picture picture;
  // Build has already printed the reason. The output is opened only after it succeeds, so a bad
  // source leaves an existing picture untouched.
  if (!Build(argv[1], picture)) return 1;
  std::vector<uint8_t> bmp = WriteBmp(picture);
  FILE* f = fopen(argv[2], "wb");
  if (!f || fwrite(bmp.data(), 1, bmp.size(), f) != bmp.size()) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    if (f) fclose(f);
    return 1;
  }
  fclose(f);
  return 0;
}
