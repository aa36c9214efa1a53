// mkbmp: makes a Windows BMP picture from a PPM picture (P3 or P6, 8-bit channels).
//   mkbmp -24 in.ppm out.bmp   24-bit
//   mkbmp -8 in.ppm out.bmp    8-bit, palette of the picture's colours (at most 256)
//   mkbmp -4 in.ppm out.bmp    4-bit, palette of the picture's colours (at most 16)
// Magenta (255, 0, 255) is the transparent colour of 4- and 8-bit pictures; black is that of
// 24-bit replacement textures.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/bmpwriter.h"

namespace {

// Turns a PPM picture into BMP bytes: the header and P3 samples are read as text tokens and P6
// samples as raw bytes. The pixels then go straight to the 24-bit writer, or through a palette
// built in order of first appearance. ReadToken also consumes the one whitespace character that
// ends a token, so after the maximum value the next byte is the first P6 sample. The output is
// written only once the whole picture has been read and converted.
bool ReadToken(FILE* f, std::string& out) {
  out.clear();
  int c = fgetc(f);
  for (;;) {
    while (c != EOF && isspace(c)) c = fgetc(f);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = fgetc(f);
  }
  while (c != EOF && !isspace(c)) {
    out.push_back(static_cast<char>(c));
    c = fgetc(f);
  }
  return !out.empty();
}

// The whole token must be a number from 0 to 65535, so "12x" fails because *end is not the
// terminator. Callers narrow the range further.
bool ReadNumber(FILE* f, int& out) {
  std::string t;
  if (!ReadToken(f, t)) return false;
  char* end = nullptr;
  long v = strtol(t.c_str(), &end, 10);
  if (*end || v < 0 || v > 65535) return false;
  out = static_cast<int>(v);
  return true;
}

// Width, height and pixels may be partly filled when this returns false, so use them only after
// true.
bool ReadPpm(const char* path, int& width, int& height, std::vector<qvbmp::Rgb>& pixels) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::string magic;
  int maxValue = 0;
  bool ok = ReadToken(f, magic) && (magic == "P3" || magic == "P6") && ReadNumber(f, width) &&
            ReadNumber(f, height) && ReadNumber(f, maxValue) && maxValue == 255 && width > 0 &&
            height > 0 && width <= 4096 && height <= 4096;
  if (ok) {
    pixels.resize(static_cast<size_t>(width) * height);
    for (auto& p : pixels) {
      int c[3];
      for (int& v : c) {
        if (magic == "P6") {
          v = fgetc(f);
          // A P6 file that ends early fails here, before the EOF value could be narrowed to a
          // byte.
          if (v == EOF) ok = false;
        } else if (!ReadNumber(f, v) || v > 255) {
          ok = false;
        }
      }
      if (!ok) break;
      p = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])};
    }
  }
  fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "-4") && strcmp(argv[1], "-8") && strcmp(argv[1], "-24"))) {
    fprintf(stderr, "usage: mkbmp -4|-8|-24 in.ppm out.bmp\n");
    return 2;
  }
  const int bits = atoi(argv[1] + 1);
  int width = 0, height = 0;
  std::vector<qvbmp::Rgb> pixels;
  if (!ReadPpm(argv[2], width, height, pixels)) {
    fprintf(stderr, "mkbmp: %s is not a PPM picture with 8-bit channels\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (bits == 24) {
    bytes = qvbmp::Write24(width, height, pixels);
  } else {
    std::map<uint32_t, uint8_t> indexOf;
    std::vector<qvbmp::Rgb> palette;
    std::vector<uint8_t> indices;
    indices.reserve(pixels.size());
    for (const auto& p : pixels) {
      uint32_t key = p.r << 16 | p.g << 8 | p.b;
      auto it = indexOf.find(key);
      if (it == indexOf.end()) {
        // Tested before a new colour is added: with -4 the 17th distinct colour fails, and with -8
        // the highest index is 255, which still fits the byte.
        if (static_cast<int>(palette.size()) == (1 << bits)) {
          fprintf(stderr, "mkbmp: %s has more than %d colours\n", argv[2], 1 << bits);
          return 1;
        }
        it = indexOf.emplace(key, static_cast<uint8_t>(palette.size())).first;
        palette.push_back(p);
      }
      indices.push_back(it->second);
    }
    bytes = qvbmp::WriteIndexed(width, height, bits, palette, indices);
  }
  if (!qvbmp::SaveFile(argv[3], bytes)) {
    fprintf(stderr, "mkbmp: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
