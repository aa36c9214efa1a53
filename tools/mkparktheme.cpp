// mkparktheme: writes the park themes' model files into a folder: for each theme 1..4
// "SkEd<n>.psx" (the pieces), "SkEd<n>_L.psx", its rails "SkEd<n>_T.trg" and the walls of each grid size "SkEd<n>_W<s>.psx".
//   mkparktheme <folder>
#include <cstdio>
#include <string>

#include "tools/parkthemewriter.h"

namespace {

// Width and depth of the five grid sizes, in cells.
const int kGrids[5][2] = {{16, 16}, {24, 24}, {30, 30}, {30, 18}, {60, 6}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mkparktheme <folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  for (int theme = 0; theme < 4; theme++) {
    std::string base = folder + "/SkEd" + std::to_string(theme + 1);
    if (!psxw::WriteBytes(base + ".psx", psxw::Build(parktheme::ThemeFile(theme))) ||
        !psxw::WriteBytes(base + "_L.psx", psxw::Build(parktheme::LightsFile(theme))) ||
        !psxw::WriteBytes(base + "_T.trg", trigw::Build(parktheme::RailFile(theme))))
      return 1;
    for (int size = 0; size < 5; size++)
      if (!psxw::WriteBytes(base + "_W" + std::to_string(size + 1) + ".psx",
                            psxw::Build(parktheme::WallsFile(theme, kGrids[size][0], kGrids[size][1]))))
        return 1;
  }
  return 0;
}
