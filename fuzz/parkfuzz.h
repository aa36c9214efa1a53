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
#include "fuzz/fuzzsupport.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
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

// The files of a theme ("SkEd<n>", its lights and the walls of every size); a non-empty
// themeFile takes the place of the pieces' file.
inline void PlaceParkTheme(int theme, const std::vector<uint8_t>& themeFile = {}) {
  static std::vector<std::vector<uint8_t>> files[PARK_THEMES];
  std::vector<std::vector<uint8_t>>& f = files[theme];
  if (f.empty()) {
    f.push_back(psxw::Build(parktheme::ThemeFile(theme)));
    f.push_back(psxw::Build(parktheme::LightsFile(theme)));
    for (int size = 0; size < PARK_GRID_SIZES; size++)
      f.push_back(psxw::Build(parktheme::WallsFile(theme, ParkGridSizes[size].width, ParkGridSizes[size].depth)));
  }
  std::string base = "SkEd" + std::to_string(theme + 1);
  PlaceModelFile(themeFile.empty() ? f[0] : themeFile, base);
  PlaceModelFile(f[1], base + "_L");
  for (int size = 0; size < PARK_GRID_SIZES; size++) PlaceModelFile(f[2 + size], base + "_W" + std::to_string(size + 1));
}

// A fresh pool with theme 0 (its pieces' file replaced by themeFile when given) and a play
// generator on an empty 16 x 16 park.
inline CLevelGen* MakePlayGenerator(const std::vector<uint8_t>& themeFile = {}) {
  LevelGen_ForgetMemory();
  SetUpHeadlessSpool();
  PlaceParkTheme(0, themeFile);
  GridSizeIndex = 0;
  ParkWidth = ParkDepth = 16;
  SetPieceTheme(0);
  EditorGlobal_AllocMap();
  LevelGen_PrepareMap(1);
  ParkMapState = PARK_MAP_IN_USE;
  auto* gen = new CLevelGen(1);
  GenerateThemeNumber = -1;
  GridSizeIndex = -1;
  gen->SetThemeAndSize(0, 0, 1);
  return gen;
}

// Deletes the generator and everything the input left behind.
inline void FreePlayGenerator(CLevelGen* gen) {
  delete gen;
  LevelGen_ReleaseRegion(1);
  EditorGlobal_ReleaseMap();
  Spool_Reset();
  Mem_DestroyPool();
}

}  // namespace qvfuzz
