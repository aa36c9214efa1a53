// The game's movies: the movie table with its titles and unlock kinds, the movie chosen last,
// and a preloader of front-end packages.
#pragma once
#include <cstdint>

#include "Pc/movie.h"

// Unlock kinds of a movie row.
enum EFmvKind : int16_t {
  FMV_ALWAYS = 0,   // always available
  FMV_SKATER = 1,   // a skater's movie
  FMV_LEVEL = 2,    // a level's movie
  FMV_UNLISTED = 3, // rows without a title
  FMV_SECRET = 4,   // never listed
};

constexpr int GAMEFMV_ROWS = 35;
// The table's rows 0-34 and the end row (null path); GameFmvCount is GAMEFMV_ROWS.
extern SGameFmv GameFmvTable[GAMEFMV_ROWS + 1];
// The row chosen last; the movie layer reads it when it plays or starts the movie.
extern uint8_t& GameFmvCurrent;

void Gamefmv_Init();
// Makes row ~selector the current movie.
void Gamefmv_SelectMovie(int selector);
// Plays row ~selector (-1 is row 0) and returns when the movie has ended.
void Gamefmv_PlayMovie(int selector);
// Steps the playing movie one frame.
void Gamefmv_UpdateMovie(int value);
void Gamefmv_StopMovie();
// Whether the movie list offers a row: it has a title and is not a secret movie.
bool Gamefmv_IsListed(int row);

// The front-end package table: rows of key and package file name, ended by a null name.
struct SFrontPre {
  int32_t key;
  const char* name;
};
extern const SFrontPre FrontPreTable[];

// The preloader: starts the load of the package of a key (true when it runs or already ran),
// and steps it once a frame (true when the package is in the package manager, or when the
// countdown ran out while idle).
bool FrontPre_Start(int key);
bool FrontPre_Update();

struct SFrontPreloader {
  char name[32];
  int request;
  int countdown;
  int fade;  // 0-255
  uint8_t loading;
};
extern SFrontPreloader FrontPreloader;
