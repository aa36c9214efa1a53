#include "parkeditor/levelgen.h"

#include <cstring>

#include "core/memory.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"

int ParkRegion = -1;

CLevelGen::CLevelGen(int playMode) : mPlayMode(playMode) { ParkRegion = -1; }

CLevelGen::~CLevelGen() {}

void* CLevelGen::operator new(size_t size) {
  void* data = Mem_Alloc(static_cast<int32_t>(size), 0, 1, nullptr);
  memset(data, 0, size);
  return data;
}

void CLevelGen::operator delete(void* pointer) { Mem_Free(pointer); }

void CLevelGen::SetThemeAndSize(int theme, int sizeIndex, int clear) {
  LevelGen_ReleaseRegion(1);
  if (sizeIndex >= 0 && sizeIndex < PARK_GRID_SIZES) {
    GridSizeIndex = sizeIndex;
    ParkWidth = ParkGridSizes[sizeIndex].width;
    ParkDepth = ParkGridSizes[sizeIndex].depth;
  }
  if (theme >= 0 && theme < PARK_THEMES) SetPieceTheme(theme);
  LevelGen_PrepareMap(clear);
}

// No level is built from the map yet: there is no region to report.
void* CLevelGen::Generate(int* region, int rebuild) {
  if (region) *region = ParkRegion;
  return nullptr;
}

void CLevelGen::BuildTriggerFile() {}

void LevelGen_ReleaseRegion(int freeColourTable) { ParkRegion = -1; }
