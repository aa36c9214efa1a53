// Rails of a generated park: each theme piece carries rail strings read from the theme's
// trigger file; placing the park copies them, turned and moved like the pieces, and combines
// the strings of neighbouring pieces so that an edge running over several pieces is one rail.
#pragma once
#include <cstdint>

class CLevelGen;

// One point of a rail string (whole units; relative to the piece's item in a theme string,
// world coordinates in a placed one).
struct SRailPoint {
  int16_t x, y, z;
  SRailPoint* next;
  int32_t model;  // index of the placed model it came from, -1 in a theme string
  int32_t kind;   // the rail node's flags word
};

// A chain of points; a loop's last point leads back to its first. Sets are singly linked.
struct SRailString {
  SRailPoint* PointList;
  SRailString* next;
  int loop;
  int count;
  int16_t min[3];
  int16_t max[3];
};

// Points within this many units on each axis are the same point.
constexpr int RAIL_POINT_SLACK = 6;

SRailPoint* RailPoint_New(int x, int y, int z, int kind, int model);
SRailString* RailString_New();
// Frees a string and its points; a set, string by string.
void RailString_Free(SRailString* string);
void RailSet_Free(SRailString* set);
// Number of strings in a set.
int RailSet_Count(const SRailString* set);

void RailString_AddPoint(SRailString* string, SRailPoint* point, int closeLoop);
void RailString_Reverse(SRailString* string);
// Turns a loop so that it runs anticlockwise seen from above (positive cross products).
void RailString_OrientLoop(SRailString* string);
// Recounts the points and the bounding box; gives the count.
int Countpoints(SRailString* string);
bool RailString_PointsEqual(const SRailPoint* a, const SRailPoint* b);
// A copy turned by rotation quarter turns and moved by (x, y, z), its points marked as coming
// from the placed model of that index.
SRailString* RailString_Place(const SRailString* string, int x, int y, int z, int rotation, int model);

// The ways two strings combine; each leaves t empty when it succeeds (t's points go to s).
bool RailString_Join(SRailString* s, SRailString* t);
bool RailString_MergeLoops(SRailString* s, SRailString* t);
// A loop that passes one point twice: the part between gives a new loop (returned).
SRailString* RailString_SplitSelfLoop(SRailString* s);
// s (open) takes a straight run of t that continues one of its ends; a part cut off t goes to
// fragment. False when no run fits.
bool RailString_TakeSharedRun(SRailString* s, SRailString* t, SRailString** fragment);

// Combines the in set into the out set: mode 0 merges loops, mode 1 joins open strings.
void LevelGen_MergeRailSet(SRailString** out, SRailString** in, int mode);

// Reads a theme's rail strings ("<theme>_T.trg") into the generator's source pieces.
void LevelGen_LoadThemeRails(CLevelGen* generator, const char* trigName);
// The same from the trigger file already loaded (named in log lines), which stays loaded.
void LevelGen_ReadThemeRails(CLevelGen* generator, const char* trigName);
// Frees the rail strings of every source piece.
void LevelGen_FreeThemeRails(CLevelGen* generator);
