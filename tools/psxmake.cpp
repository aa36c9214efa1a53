// psxmake: writes model files and part lists for the sample data set and the checks.
//   psxmake sample <file.psx>             a small model file with items, textures and palettes
//   psxmake env <file.psx> <faces>         an environment of textured quads
//   psxmake parts <file.psh> <base> <piece> <value> [<piece> <value> ...]
//   psxmake anims <file.psx>              an animation file (animations and a hierarchy)
//   psxmake sprites <file.psx>            a sprite-sequence file
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/psxwriter.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: psxmake sample <file.psx>\n"
          "       psxmake env <file.psx> <faces>\n"
          "       psxmake parts <file.psh> <base> <piece> <value> [...]\n"
          "       psxmake anims <file.psx>\n"
          "       psxmake sprites <file.psx>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "sample") {
    return psxw::WriteBytes(argv[2], psxw::Build(psxw::SampleFile())) ? 0 : 1;
  }
  if (command == "anims") {
    psxw::File f;
    f.chunks = {psxw::AnimChunk({{1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}, {13, 14, 15, 16}}),
                psxw::HierChunk({0, 0, 0, 0, 1, 0, 0, 0})};
    return psxw::WriteBytes(argv[2], psxw::Build(f)) ? 0 : 1;
  }
  if (command == "sprites") {
    psxw::File f;
    f.textures = {0x7000A000u, 0x7000A001u};
    f.palettes16 = {psxw::Palette{0x7000B000u, std::vector<uint16_t>(16, 0x7C1F)}};
    f.records = {psxw::TextureRecord{0, 16, 0x7000B000u, 0, 16, 16, {}},
                 psxw::TextureRecord{0, 16, 0x7000B000u, 1, 8, 8, {}}};
    f.chunks = {psxw::SequenceChunk({{"spark", {{0, 0}, {0, 1}}}, {"smoke", {{0, 1}}}})};
    return psxw::WriteBytes(argv[2], psxw::Build(f)) ? 0 : 1;
  }
  if (command == "env" && argc == 4) {
    int faces = atoi(argv[3]);
    if (faces < 1) return Usage();
    return psxw::WriteBytes(argv[2], psxw::Build(psxw::EnvironmentFile(faces))) ? 0 : 1;
  }
  if (command == "parts" && argc >= 6 && (argc - 4) % 2 == 0) {
    std::vector<std::pair<std::string, std::string>> parts;
    for (int i = 4; i + 1 < argc; i += 2) parts.emplace_back(argv[i], argv[i + 1]);
    std::string text = psxw::PartsFile(argv[3], parts);
    return psxw::WriteBytes(argv[2], std::vector<uint8_t>(text.begin(), text.end())) ? 0 : 1;
  }
  return Usage();
}
