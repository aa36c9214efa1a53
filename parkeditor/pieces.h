// The park editor's piece tables: every placeable model with its icon, description and flags,
// the piece sets of the browser, the theme-independent save codes, the pool edge profiles and
// the model ids with fixed roles (floor tiles, start points, the gap piece, the pit).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PARK_THEMES = 4;
constexpr int PARK_LEVELS = 5;

// One row of the piece table: the model id in each theme's model file, the icon bitmap, the
// description shown by the browser and the flags.
struct SPieceMapRow {
  uint8_t model[PARK_THEMES];
  char icon[13];
  char description[32];
  uint8_t flags;  // EPieceFlag
};
static_assert(sizeof(SPieceMapRow) == 50);
static_assert(offsetof(SPieceMapRow, icon) == 4);
static_assert(offsetof(SPieceMapRow, description) == 17);
static_assert(offsetof(SPieceMapRow, flags) == 49);

enum EPieceFlag : uint8_t {
  PIECE_KEEP_FACES = 0x01,    // takes no part in hidden-face removal
  PIECE_COVERS_FLOOR = 0x02,  // the floor tile at its level goes under its footprint
  PIECE_COVERS_UPPER = 0x04,  // in play, above level 0, the floor tile at its level goes
  PIECE_POOL = 0x08,          // level 0 only, even cells, edges checked with the pool links
  PIECE_RISER = 0x10,         // its height raises the cells' level count
  PIECE_MARKER = 0x20,        // start points and the gap piece: no gap side on it
  PIECE_BASE_GRID = 0x40,     // the cursor shows base-indicator tiles under it
  PIECE_NOT_LONG_PARK = 0x80, // not allowed in the 60 by 6 park
};

constexpr int PIECE_MAP_ROWS = 158;
constexpr uint8_t PIECE_TABLE_END = 0xFF;
// The piece table and its end row (first byte 0xFF).
extern const SPieceMapRow PieceMap[PIECE_MAP_ROWS + 1];

// One piece set of the browser: the base model id of its first piece, its name and, while the
// editor runs, the model id of its last used piece in the current theme.
struct SPieceSet {
  uint8_t firstModel;
  char name[32];
  uint8_t lastUsed;
};
static_assert(sizeof(SPieceSet) == 34);

constexpr int PIECE_SET_COUNT = 18;
// The sets and their end row (first byte 0xFF).
extern SPieceSet PieceSets[PIECE_SET_COUNT + 1];

// The save codes: the entry at each code is the base model id stored under it, 255 unused;
// the list ends with 0xFE.
constexpr int PIECE_SAVE_CODES = 204;
constexpr uint8_t PIECE_CODE_UNUSED = 255;
extern const uint8_t PieceSaveCodes[PIECE_SAVE_CODES + 1];

// Pool edge profiles: a base model id and one link byte per side 0..3 of the unrotated piece.
struct SPoolLink {
  uint8_t model;
  uint8_t side[4];
};
static_assert(sizeof(SPoolLink) == 5);
extern const SPoolLink PoolLinks[];

// Base model ids with fixed roles.
constexpr int BASE_FLOOR_1X1 = 21;
constexpr int BASE_FLOOR_1X1_UPPER = 36;
constexpr int BASE_FLOOR_1X2 = 23;
constexpr int BASE_FLOOR_1X2_UPPER = 43;
constexpr int BASE_FLOOR_2X2 = 121;
constexpr int BASE_FLOOR_2X2_UPPER = 42;
constexpr int BASE_PLAYER1_START = 117;
constexpr int BASE_PLAYER2_START = 118;
constexpr int BASE_HORSE_START = 119;
constexpr int BASE_GAP_PLACEMENT = 143;
constexpr int BASE_PIT = 84;

// The same roles as model ids of the current theme (set by SetPieceTheme); the floor tiles per
// level 0..4. The 1 x 1 tile of level 0 is also the cursor's base-indicator tile.
extern int PieceFloor1x1[PARK_LEVELS];
extern int PieceFloor1x2[PARK_LEVELS];
extern int PieceFloor2x2[PARK_LEVELS];
extern int PiecePlayer1Start;
extern int PiecePlayer2Start;
extern int PieceHorseStart;
extern int PieceGapPlacement;
extern int PiecePit;

// The first row whose byte in that column (0..3) is the id; -1 when there is none.
int FindPieceRow(int model, int column);
// The model id of a base id in a theme.
int MapBasePieceToTheme(int base, int theme);
// The save code of a model id of the current theme (0 when it has none).
int TranslatePieceOut(int model);
// The model id of the current theme stored under a save code; -1 for an empty level.
int TranslatePieceIn(int code);
// The flags of a model id of the current theme (3 when it has no row).
int GetPieceFlags(int model);
// Whether the id is one of the current theme's fifteen floor tiles.
bool IsFloorPiece(int model);
// The link byte of a side of a piece turned by rotation quarter turns (0: no constraint).
int GetPoolLink(int model, int side, int rotation);
// Whether two facing pool edges fit.
bool PoolLinksMatch(int a, int b);
// Takes a theme: the special ids are mapped to it and every set starts at its first piece.
void SetPieceTheme(int theme);
