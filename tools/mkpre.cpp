// mkpre: writes a resource package (".pre") from files. Each file is stored under its file
// name lower-cased, as the game looks names up.
//   mkpre package.pre file...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/package.h"

// Reads each named file whole into memory, builds the package image in one call and writes it to
// disk. The first unreadable file or overlong name ends the run before any output is opened.
int main(int argc, char** argv) {
  if (argc < 2) {
    printf("Usage: mkpre package.pre file...\n");
    return 1;
  }
  std::vector<PreFile> files;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      printf("mkpre: cannot read %s\n", argv[i]);
      return 1;
    }
    std::string path = argv[i];
    // Accepts both kinds of slash, so only the part after the last one is stored and folders are
    // dropped.
    size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (name.size() >= PRE_NAME_SIZE) {
      printf("mkpre: name %s is longer than %d characters\n", name.c_str(), PRE_NAME_SIZE - 1);
      return 1;
    }
    files.push_back({name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  std::vector<uint8_t> image = PRE_BuildImage(files);
  // The image goes to a temporary name first and is renamed only after a complete write and close,
  // so a failed write does not leave a partial package under the final name.
  std::string temp = std::string(argv[1]) + ".new";
  FILE* out = fopen(temp.c_str(), "wb");
  bool ok = out && fwrite(image.data(), 1, image.size(), out) == image.size();
  if (out && fclose(out) != 0) ok = false;
  if (!ok || rename(temp.c_str(), argv[1]) != 0) {
    remove(temp.c_str());
    printf("mkpre: cannot write %s\n", argv[1]);
    return 1;
  }
  printf("mkpre: %s, %zu files\n", argv[1], files.size());
  return 0;
}
