// mkcretex: writes the sample "cretex.bin" (the texture sets of create-a-skater):
// mkcretex <out.bin>.
#include <cstdio>

#include "tools/cretexwriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mkcretex <out.bin>\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = qvcretex::Write(qvcretex::Sample());
  FILE* out = fopen(argv[1], "wb");
  if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0) {
    fprintf(stderr, "mkcretex: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
