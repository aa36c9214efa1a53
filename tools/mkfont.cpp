// mkfont: writes a font file (".fnt") of blocky glyphs for the sample data set and the fuzz
// seeds: mkfont <out.fnt> [glyph count] [glyph width] [glyph height].
#include <cstdio>
#include <cstdlib>

#include "tools/fntwriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mkfont <out.fnt> [glyphs] [width] [height]\n");
    return 2;
  }
  const int count = argc > 2 ? atoi(argv[2]) : 49;
  const int width = argc > 3 ? atoi(argv[3]) : 10;
  const int height = argc > 4 ? atoi(argv[4]) : 12;
  if (count < 1 || count > 1024 || width < 1 || width > 639 || height < 1 || height > 479) {
    fprintf(stderr, "mkfont: glyph count 1..1024, width 1..639, height 1..479\n");
    return 2;
  }
  std::vector<qvfnt::Glyph> glyphs;
  for (int i = 0; i < count; i++) {
    // Each glyph a frame with a pattern of its index inside, so glyphs differ.
    qvfnt::Glyph g;
    g.width = width - (i % 3);
    if (g.width < 1) g.width = 1;
    g.height = height;
    g.yOffset = height - 2;
    g.pixels.resize(static_cast<size_t>(g.width) * height, 0);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < g.width; x++) {
        bool edge = x == 0 || y == 0 || x == g.width - 1 || y == height - 1;
        bool mark = ((x + y + i) % 4) == 0;
        g.pixels[static_cast<size_t>(y) * g.width + x] = edge ? 1 : mark ? 2 : 0;
      }
    glyphs.push_back(g);
  }
  std::vector<uint8_t> bytes = qvfnt::Write(glyphs, {qvfnt::kMagenta, 0x7FFF, 0x03E0});
  FILE* out = fopen(argv[1], "wb");
  if (!out) {
    fprintf(stderr, "mkfont: cannot write %s\n", argv[1]);
    return 1;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
