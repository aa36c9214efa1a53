// psxmake: writes model files and part lists for the sample data set and the checks.
//   psxmake sample <file.psx>             a small model file with items, textures and palettes
//   psxmake env <file.psx> <faces>         an environment of textured quads
//   psxmake parts <file.psh> <base> <piece> <value> [<piece> <value> ...]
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
          "       psxmake parts <file.psh> <base> <piece> <value> [...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "sample") {
    return psxw::WriteBytes(argv[2], psxw::Build(psxw::SampleFile())) ? 0 : 1;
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
