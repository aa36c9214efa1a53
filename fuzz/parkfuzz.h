// Park theme files for the park fuzz targets: the sample theme's files are put straight into
// region rows (as if spooled), so that a generator finds them without a resource pack.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "parkeditor/parkmap.h"
#include "tools/parkthemewriter.h"

namespace qvfuzz {

// Puts a model file image into a new row of that name and sets it up.
inline void PlaceModelFile(const std::vector<uint8_t>& bytes, const std::string& name) {
  int row = Spool_NewRegion();
  if (row < 0 || bytes.empty()) return;
  SRegion& r = Regions[row];
  snprintf(r.name, sizeof r.name, "%s", name.c_str());
  r.image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 1, 1, nullptr));
  memcpy(r.image, bytes.data(), bytes.size());
  r.imageSize = static_cast<uint32_t>(bytes.size());
  Spool_SetupRegion(row);
}

// The files of theme 1 ("SkEd1", its lights and the walls of every size); a non-empty
// themeFile takes the place of the pieces' file.
inline void PlaceParkTheme(const std::vector<uint8_t>& themeFile = {}) {
  static const std::vector<uint8_t> pieces = psxw::Build(parktheme::ThemeFile(0));
  static const std::vector<uint8_t> lights = psxw::Build(parktheme::LightsFile(0));
  static std::vector<std::vector<uint8_t>> walls;
  if (walls.empty())
    for (int size = 0; size < PARK_GRID_SIZES; size++)
      walls.push_back(psxw::Build(parktheme::WallsFile(0, ParkGridSizes[size].width, ParkGridSizes[size].depth)));
  PlaceModelFile(themeFile.empty() ? pieces : themeFile, "SkEd1");
  PlaceModelFile(lights, "SkEd1_L");
  for (int size = 0; size < PARK_GRID_SIZES; size++) PlaceModelFile(walls[size], "SkEd1_W" + std::to_string(size + 1));
}

}  // namespace qvfuzz
