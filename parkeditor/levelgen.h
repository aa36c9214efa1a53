// The park generator: turns the park map into a level. For now it takes a park's theme and
// size and prepares the map; the theme models, the level build and the trigger file are not
// made yet.
#pragma once
#include <cstddef>
#include <cstdint>

// The row of the spool regions that holds the generated park, -1 until the first build.
extern int ParkRegion;

class CLevelGen {
 public:
  explicit CLevelGen(int playMode);
  ~CLevelGen();
  // Zero-filled, from the top of the main heap.
  static void* operator new(size_t size);
  static void operator delete(void* pointer);

  // Theme and grid size (-1 keeps the current one); with clear set the map is emptied.
  void SetThemeAndSize(int theme, int sizeIndex, int clear);
  // Builds the park into a region row, reported through region; gives the model image.
  void* Generate(int* region, int rebuild);
  // Play mode: the park's trigger file.
  void BuildTriggerFile();

  int mPlayMode;
};

// Releases the park region's contents (with or without its colour table).
void LevelGen_ReleaseRegion(int freeColourTable);
