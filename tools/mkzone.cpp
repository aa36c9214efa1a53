// Zone chunks (tag 10 of an environment model file) for the fuzz seeds.
#include "tools/psxwriter.h"
// Writes the zone-chunk seeds of the zone fuzz target into a folder: usage mkzone <folder>.
int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mkzone <folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  auto save = [&](const char* name, const psxw::ZoneGrid& g) {
    psxw::WriteBytes(dir + "/" + name, psxw::ZoneChunk(g).data);
  };
  psxw::ZoneGrid g;
  g.maxX = g.maxZ = 2048 << 12;
  g.cellsX = g.cellsZ = 4;
  g.cells.assign(4, std::vector<std::vector<int32_t>>(4));
  for (int z = 0; z < 4; z++)
    for (int x = 0; x < 4; x++) g.cells[z][x] = {z * 4 + x};
  save("grid4x4", g);
  g.cells[1][2] = {0, 5, 6, 15};
  save("shared", g);
  psxw::ZoneGrid one;
  one.minX = one.minZ = -(1000 << 12);
  one.maxX = one.maxZ = 3000 << 12;
  one.cellsX = one.cellsZ = 1;
  one.cells = {{{0, 1, 2, 3}}};
  save("onecell", one);
  psxw::ZoneGrid wide;
  wide.maxX = 2048 << 12;
  wide.maxZ = 512 << 12;
  wide.cellsX = 20;
  wide.cellsZ = 2;
  save("wide", wide);
  return 0;
}
