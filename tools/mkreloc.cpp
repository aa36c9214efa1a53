// mkreloc: writes a relocatable module from a listing.
//   mkreloc listing name        writes name.bin and name.rel
//   mkreloc -fuzz listing file  writes the single-file form of the fuzz target
// Listing lines (numbers in C notation, '#' starts a comment):
//   word <value>                     appends a word to the code image
//   reloc <type> <offset> [<value>]  adds a relocation (the value for type 1)
//   raw <value>                      adds a raw word to the relocation list
//   noend                            leaves the end marker off the list
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/relocimage.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* out = fopen(path.c_str(), "wb");
  bool ok = out && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out && fclose(out) != 0) ok = false;
  if (!ok) printf("mkreloc: cannot write %s\n", path.c_str());
  return ok;
}

bool Number(std::istringstream& in, uint32_t& v) {
  std::string text;
  if (!(in >> text)) return false;
  char* end = nullptr;
  unsigned long long n = strtoull(text.c_str(), &end, 0);
  if (*end || n > 0xFFFFFFFFull) return false;
  v = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fuzz = argc == 4 && std::string(argv[1]) == "-fuzz";
  if (argc != 3 && !fuzz) {
    printf("Usage: mkreloc listing name | mkreloc -fuzz listing file\n");
    return 1;
  }
  const char* listingPath = argv[fuzz ? 2 : 1];
  std::ifstream listing(listingPath);
  if (!listing) {
    printf("mkreloc: cannot read %s\n", listingPath);
    return 1;
  }
  std::vector<uint32_t> words, entries;
  bool end = true;
  std::string line;
  for (int number = 1; std::getline(listing, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::string what;
    if (!(in >> what)) continue;
    uint32_t a = 0, b = 0, c = 0;
    bool ok = true;
    if (what == "word") {
      ok = Number(in, a);
      words.push_back(a);
    } else if (what == "raw") {
      ok = Number(in, a);
      entries.push_back(a);
    } else if (what == "reloc") {
      ok = Number(in, a) && Number(in, b) && a <= 3 && (b & 3) == 0;
      if (ok && a == 1) ok = Number(in, c);
      std::vector<uint32_t> more = relocimage::Entries({{a, b, c}});
      entries.insert(entries.end(), more.begin(), more.end());
    } else if (what == "noend") {
      end = false;
    } else {
      ok = false;
    }
    if (!ok) {
      printf("mkreloc: %s line %d is not understood\n", listingPath, number);
      return 1;
    }
  }
  std::vector<uint8_t> code = relocimage::CodeImage(words);
  std::vector<uint8_t> list = relocimage::RawList(entries, end);
  if (fuzz) return Save(argv[3], relocimage::FuzzInput(code, list)) ? 0 : 1;
  std::string name = argv[2];
  if (!Save(name + ".bin", code) || !Save(name + ".rel", list)) return 1;
  printf("mkreloc: %s, %zu code words, %zu list words\n", name.c_str(), words.size(), entries.size());
  return 0;
}
