/*
 * Translates between three numberings of park pieces: base ids, which are column 0 of PieceMap,
 * model ids in the current theme's column, and the save codes that PieceSaveCodes indexes. Lookups
 * that start from a model id go through FindPieceRow to a row, then read that row's flags or its
 * base id, and the base id is the key into the save codes and the pool links. The theme columns
 * are chosen by GenerateThemeNumber, which SetPieceTheme stores while it also remaps the floor,
 * start, gap and pit ids and each set's last used piece. Model ids therefore belong to the theme
 * they were obtained under, while base ids and save codes stay valid across a theme change.
 */
#include "parkeditor/pieces.h"

#include "Pc/log.h"
#include "parkeditor/editorglobal.h"

// In the shipped data the four theme columns of a row are equal.
const SPieceMapRow PieceMap[PIECE_MAP_ROWS + 1] = {
    {{98, 98, 98, 98}, "EdIc1_00.bmp", "under construction", 0x00},
    {{121, 121, 121, 121}, "EdIc1_14.bmp", "pillar", 0x01},
    {{43, 43, 43, 43}, "EdIc1_14.bmp", "beat up car", 0x11},
    {{21, 21, 21, 21}, "EdIc1_10.bmp", "crate", 0x01},
    {{23, 23, 23, 23}, "EdIc1_10.bmp", "trashcan", 0x01},
    {{42, 42, 42, 42}, "EdIc1_14.bmp", "table", 0x11},
    {{36, 36, 36, 36}, "EdIc1_14.bmp", "sawhorse", 0x11},
    {{117, 117, 117, 117}, "EdIc1_00.bmp", "Player 1 start point", 0x21},
    {{118, 118, 118, 118}, "EdIc1_00.bmp", "Player 2 start point", 0x21},
    {{119, 119, 119, 119}, "EdIc1_00.bmp", "Horse start point", 0x21},
    {{143, 143, 143, 143}, "EdIc1_00.bmp", "Gap placement piece", 0x21},
    {{72, 72, 72, 72}, "EdIc1_15.bmp", "low quad", 0x10},
    {{71, 71, 71, 71}, "EdIc1_15.bmp", "low double", 0x10},
    {{34, 34, 34, 34}, "EdIc1_15.bmp", "low single", 0x10},
    {{73, 73, 73, 73}, "EdIc1_15.bmp", "medium quad", 0x10},
    {{74, 74, 74, 74}, "EdIc1_15.bmp", "medium double", 0x10},
    {{75, 75, 75, 75}, "EdIc1_15.bmp", "medium single", 0x10},
    {{76, 76, 76, 76}, "EdIc1_15.bmp", "high quad", 0x10},
    {{77, 77, 77, 77}, "EdIc1_15.bmp", "high double", 0x10},
    {{78, 78, 78, 78}, "EdIc1_15.bmp", "high single", 0x10},
    {{5, 5, 5, 5}, "EdIc1_19.bmp", "low quad", 0x04},
    {{2, 2, 2, 2}, "EdIc1_00.bmp", "low single", 0x04},
    {{17, 17, 17, 17}, "EdIc1_02.bmp", "low corner", 0x00},
    {{18, 18, 18, 18}, "EdIc1_04.bmp", "low outside corner", 0x04},
    {{155, 155, 155, 155}, "EdIc1_19.bmp", "low single low side rail", 0x04},
    {{153, 153, 153, 153}, "EdIc1_19.bmp", "low single high side rail", 0x04},
    {{149, 149, 149, 149}, "EdIc1_19.bmp", "low single low rail", 0x04},
    {{151, 151, 151, 151}, "EdIc1_19.bmp", "low single high rail", 0x04},
    {{4, 4, 4, 4}, "EdIc1_18.bmp", "high quad", 0x04},
    {{1, 1, 1, 1}, "EdIc1_01.bmp", "high single", 0x04},
    {{0, 0, 0, 0}, "EdIc1_03.bmp", "high corner", 0x04},
    {{3, 3, 3, 3}, "EdIc1_05.bmp", "high outside corner", 0x00},
    {{100, 100, 100, 100}, "EdIc1_20.bmp", "low to high", 0x04},
    {{6, 6, 6, 6}, "EdIc1_24.bmp", "high to low", 0x04},
    {{7, 7, 7, 7}, "EdIc1_21.bmp", "low spine", 0x04},
    {{8, 8, 8, 8}, "EdIc1_22.bmp", "low hump", 0x04},
    {{107, 107, 107, 107}, "EdIc1_19.bmp", "low quad", 0x04},
    {{104, 104, 104, 104}, "EdIc1_00.bmp", "low single", 0x04},
    {{110, 110, 110, 110}, "EdIc1_02.bmp", "low corner", 0x04},
    {{111, 111, 111, 111}, "EdIc1_04.bmp", "low outside corner", 0x00},
    {{156, 156, 156, 156}, "EdIc1_19.bmp", "low single low side rail", 0x04},
    {{154, 154, 154, 154}, "EdIc1_19.bmp", "low single high side rail", 0x04},
    {{150, 150, 150, 150}, "EdIc1_19.bmp", "low single low rail", 0x04},
    {{152, 152, 152, 152}, "EdIc1_19.bmp", "low single high rail", 0x04},
    {{106, 106, 106, 106}, "EdIc1_18.bmp", "high quad", 0x04},
    {{103, 103, 103, 103}, "EdIc1_01.bmp", "high single", 0x04},
    {{102, 102, 102, 102}, "EdIc1_03.bmp", "high corner", 0x04},
    {{105, 105, 105, 105}, "EdIc1_05.bmp", "high outside corner", 0x00},
    {{113, 113, 113, 113}, "EdIc1_20.bmp", "low to high", 0x04},
    {{108, 108, 108, 108}, "EdIc1_24.bmp", "high to low", 0x04},
    {{109, 109, 109, 109}, "EdIc1_21.bmp", "low spine", 0x04},
    {{101, 101, 101, 101}, "EdIc1_22.bmp", "low hump", 0x04},
    {{26, 26, 26, 26}, "EdIc1_34.bmp", "low quad", 0x41},
    {{44, 44, 44, 44}, "EdIc1_34.bmp", "low single", 0x41},
    {{41, 41, 41, 41}, "EdIc1_34.bmp", "low angle", 0x41},
    {{28, 28, 28, 28}, "EdIc1_34.bmp", "low corner", 0x41},
    {{49, 49, 49, 49}, "EdIc1_34.bmp", "low junction", 0x41},
    {{135, 135, 135, 135}, "EdIc1_34.bmp", "low double slope", 0x41},
    {{136, 136, 136, 136}, "EdIc1_34.bmp", "high double slope", 0x41},
    {{137, 137, 137, 137}, "EdIc1_34.bmp", "low single slope", 0x41},
    {{134, 134, 134, 134}, "EdIc1_34.bmp", "high single slope", 0x41},
    {{61, 61, 61, 61}, "EdIc1_34.bmp", "high quad", 0x41},
    {{64, 64, 64, 64}, "EdIc1_34.bmp", "high single", 0x41},
    {{63, 63, 63, 63}, "EdIc1_34.bmp", "high angle", 0x41},
    {{62, 62, 62, 62}, "EdIc1_34.bmp", "high corner", 0x41},
    {{60, 60, 60, 60}, "EdIc1_34.bmp", "high junction", 0x41},
    {{139, 139, 139, 139}, "EdIc1_34.bmp", "low double slope", 0x41},
    {{140, 140, 140, 140}, "EdIc1_34.bmp", "high double slope", 0x41},
    {{141, 141, 141, 141}, "EdIc1_34.bmp", "low single slope", 0x41},
    {{138, 138, 138, 138}, "EdIc1_34.bmp", "high single slope", 0x41},
    {{45, 45, 45, 45}, "EdIc1_34.bmp", "low quad", 0x40},
    {{46, 46, 46, 46}, "EdIc1_34.bmp", "low single", 0x40},
    {{79, 79, 79, 79}, "EdIc1_34.bmp", "low angle", 0x40},
    {{81, 81, 81, 81}, "EdIc1_34.bmp", "low corner", 0x40},
    {{65, 65, 65, 65}, "EdIc1_34.bmp", "high quad", 0x40},
    {{66, 66, 66, 66}, "EdIc1_34.bmp", "high single", 0x40},
    {{80, 80, 80, 80}, "EdIc1_34.bmp", "high angle", 0x40},
    {{82, 82, 82, 82}, "EdIc1_34.bmp", "high corner", 0x40},
    {{30, 30, 30, 30}, "EdIc1_32.bmp", "low double", 0x40},
    {{29, 29, 29, 29}, "EdIc1_32.bmp", "low single", 0x40},
    {{31, 31, 31, 31}, "EdIc1_32.bmp", "medium double", 0x40},
    {{32, 32, 32, 32}, "EdIc1_32.bmp", "medium single", 0x40},
    {{16, 16, 16, 16}, "EdIc1_32.bmp", "low single", 0x04},
    {{56, 56, 56, 56}, "EdIc1_34.bmp", "low single low rail", 0x04},
    {{67, 67, 67, 67}, "EdIc1_34.bmp", "low single high rail", 0x04},
    {{12, 12, 12, 12}, "EdIc1_28.bmp", "low single corner", 0x00},
    {{9, 9, 9, 9}, "EdIc1_25.bmp", "low double", 0x04},
    {{58, 58, 58, 58}, "EdIc1_34.bmp", "low double low rail", 0x04},
    {{69, 69, 69, 69}, "EdIc1_34.bmp", "low double high rail", 0x04},
    {{14, 14, 14, 14}, "EdIc1_30.bmp", "low double corner", 0x00},
    {{11, 11, 11, 11}, "EdIc1_27.bmp", "high single", 0x04},
    {{57, 57, 57, 57}, "EdIc1_34.bmp", "high single low rail", 0x04},
    {{68, 68, 68, 68}, "EdIc1_34.bmp", "high single high rail", 0x04},
    {{13, 13, 13, 13}, "EdIc1_29.bmp", "high single corner", 0x00},
    {{10, 10, 10, 10}, "EdIc1_26.bmp", "high double", 0x04},
    {{59, 59, 59, 59}, "EdIc1_34.bmp", "high double low rail", 0x04},
    {{70, 70, 70, 70}, "EdIc1_34.bmp", "high double high rail", 0x04},
    {{15, 15, 15, 15}, "EdIc1_31.bmp", "high double corner", 0x00},
    {{51, 51, 51, 51}, "EdIc1_15.bmp", "Double set", 0x04},
    {{52, 52, 52, 52}, "EdIc1_15.bmp", "double set low rail", 0x04},
    {{86, 86, 86, 86}, "EdIc1_15.bmp", "double set high rail", 0x04},
    {{53, 53, 53, 53}, "EdIc1_15.bmp", "double set corner", 0x00},
    {{55, 55, 55, 55}, "EdIc1_15.bmp", "double set inside corner", 0x00},
    {{47, 47, 47, 47}, "EdIc1_15.bmp", "quad set", 0x04},
    {{48, 48, 48, 48}, "EdIc1_15.bmp", "quad set low rail", 0x04},
    {{85, 85, 85, 85}, "EdIc1_15.bmp", "quad set high rail", 0x04},
    {{50, 50, 50, 50}, "EdIc1_15.bmp", "quad set corner", 0x00},
    {{54, 54, 54, 54}, "EdIc1_15.bmp", "quad set inside corner", 0x00},
    {{83, 83, 83, 83}, "EdIc1_16.bmp", "bowl", 0x0B},
    {{99, 99, 99, 99}, "EdIc1_16.bmp", "pool", 0x8B},
    {{120, 120, 120, 120}, "EdIc1_16.bmp", "clover pool", 0x8B},
    {{89, 89, 89, 89}, "EdIc1_16.bmp", "side", 0x0A},
    {{91, 91, 91, 91}, "EdIc1_16.bmp", "corner", 0x0A},
    {{92, 92, 92, 92}, "EdIc1_16.bmp", "outside corner", 0x0A},
    {{90, 90, 90, 90}, "EdIc1_16.bmp", "floor", 0x0A},
    {{84, 84, 84, 84}, "EdIc1_16.bmp", "pungee pit", 0x0A},
    {{24, 24, 24, 24}, "EdIc1_16.bmp", "small", 0x05},
    {{20, 20, 20, 20}, "EdIc1_09.bmp", "large", 0x05},
    {{25, 25, 25, 25}, "EdIc1_17.bmp", "octagonal", 0x01},
    {{114, 114, 114, 114}, "EdIc1_17.bmp", "long oct", 0x01},
    {{115, 115, 115, 115}, "EdIc1_17.bmp", "pyramid", 0x01},
    {{116, 116, 116, 116}, "EdIc1_17.bmp", "med pyramid", 0x01},
    {{27, 27, 27, 27}, "EdIc1_33.bmp", "spine box", 0x05},
    {{144, 144, 144, 144}, "EdIc1_33.bmp", "Wall box", 0x04},
    {{157, 157, 157, 157}, "EdIc1_06.bmp", "Taxi", 0x01},
    {{33, 33, 33, 33}, "EdIc1_11.bmp", "Pyramid hip", 0x05},
    {{22, 22, 22, 22}, "EdIc1_11.bmp", "small kicker", 0x04},
    {{19, 19, 19, 19}, "EdIc1_07.bmp", "large kicker", 0x04},
    {{87, 87, 87, 87}, "EdIc1_23.bmp", "park bench", 0x40},
    {{88, 88, 88, 88}, "EdIc1_23.bmp", "angle park bench", 0x41},
    {{94, 94, 94, 94}, "EdIc1_23.bmp", "bench", 0x40},
    {{96, 96, 96, 96}, "EdIc1_23.bmp", "angle bench", 0x41},
    {{93, 93, 93, 93}, "EdIc1_23.bmp", "lunch table", 0x40},
    {{95, 95, 95, 95}, "EdIc1_23.bmp", "angle lunch table", 0x41},
    {{97, 97, 97, 97}, "EdIc1_23.bmp", "slope lunch table", 0x40},
    {{122, 122, 122, 122}, "EdIc1_15.bmp", "tiny sign 1", 0x41},
    {{123, 123, 123, 123}, "EdIc1_15.bmp", "tiny sign 2", 0x41},
    {{124, 124, 124, 124}, "EdIc1_15.bmp", "tiny sign 3", 0x41},
    {{127, 127, 127, 127}, "EdIc1_15.bmp", "small sign 1", 0x41},
    {{125, 125, 125, 125}, "EdIc1_15.bmp", "small sign 2", 0x41},
    {{126, 126, 126, 126}, "EdIc1_15.bmp", "small sign 3", 0x41},
    {{130, 130, 130, 130}, "EdIc1_15.bmp", "med sign 1", 0x40},
    {{128, 128, 128, 128}, "EdIc1_15.bmp", "med sign 2", 0x40},
    {{129, 129, 129, 129}, "EdIc1_15.bmp", "med sign 3", 0x40},
    {{131, 131, 131, 131}, "EdIc1_15.bmp", "large sign 1", 0x40},
    {{132, 132, 132, 132}, "EdIc1_15.bmp", "large sign 2", 0x40},
    {{133, 133, 133, 133}, "EdIc1_15.bmp", "large sign 3", 0x40},
    {{40, 40, 40, 40}, "EdIc1_14.bmp", "Ostrawind", 0x0B},
    {{37, 37, 37, 37}, "EdIc1_14.bmp", "rough", 0x0B},
    {{39, 39, 39, 39}, "EdIc1_14.bmp", "plate", 0x0B},
    {{38, 38, 38, 38}, "EdIc1_14.bmp", "wood", 0x0B},
    {{145, 145, 145, 145}, "EdIc1_14.bmp", "Planter", 0x01},
    {{146, 146, 146, 146}, "EdIc1_14.bmp", "Small planter", 0x01},
    {{147, 147, 147, 147}, "EdIc1_14.bmp", "Tree", 0x01},
    {{148, 148, 148, 148}, "EdIc1_23.bmp", "low rollin", 0x04},
    {{112, 112, 112, 112}, "EdIc1_23.bmp", "low rollin wood", 0x04},
    {{142, 142, 142, 142}, "EdIc1_10.bmp", "Wall piece", 0x00},
    {{35, 35, 35, 35}, "EdIc1_23.bmp", "Pillar", 0x01},
    {{PIECE_TABLE_END, PIECE_TABLE_END, PIECE_TABLE_END, PIECE_TABLE_END}, "", "", 0},
};

// The first field is a base id and stays fixed; the last is a model id that SetPieceTheme
// rewrites, which is why this table is not const. The sets stand in the same order as their first
// pieces in PieceMap: Starts begins at row 7, Gap at row 10, Risers at row 11. Rows 0 to 6, the
// under construction piece and the six floor tiles, come before the first set.
SPieceSet PieceSets[PIECE_SET_COUNT + 1] = {
    {117, "Starts", 117},          {143, "Gap", 143},
    {72, "Risers", 72},            {5, "Quarter pipes", 5},
    {107, "Quarter pipes 2", 107}, {26, "Rails", 26},
    {45, "Offset Rails", 45},      {30, "Low Walls", 30},
    {16, "Slopes", 16},            {51, "Stairs", 51},
    {83, "Pools", 83},             {24, "Funboxes", 24},
    {22, "Kickers", 22},           {87, "Benches", 87},
    {122, "Signs", 122},           {40, "Floor", 40},
    {145, "Foliage", 145},         {148, "Misc", 148},
    {PIECE_TABLE_END, "", 0},
};

// The position in this list is the save code, so inserting or removing an entry would change the
// meaning of every code after it. The floor tile ids 21, 23, 36, 42, 43 and 121 do not appear, so
// they have no code. Base id 19 appears at codes 4 and 149: both load as the same piece, but
// saving it again gives 4, the first match.
const uint8_t PieceSaveCodes[PIECE_SAVE_CODES + 1] = {
    255, 255,   0,   3,  19, 255,  20, 255,  22, 255, 255, 255,  24,  25,  26,   4,   5,
      6,   7,   8, 255, 100,   9,  10,  11,  13,  15,  16,  27,  28,  29,  30,  31,  32,
    142, 255,  33, 255, 157, 148, 255,  17,  18,  34,  41,   2,   1,  37,  40,  39, 255,
     38, 104, 255, 107, 110, 111, 108, 103, 255, 106, 102, 105, 113, 109, 101, 255, 112,
    255, 255,  44, 255,  46, 255,  45,  51, 255,  47,  52, 255,  48,  49,  53, 255,  50,
     55, 255,  54,  83,  56,  58,  57,  59,  64, 255,  61,  62,  63,  60,  66, 255,  65,
     67,  69,  68,  70, 255, 255,  79,  80,  81,  82,  84,  89,  91,  92,  90,  85, 255,
     86,  93,  87,  94,  88,  96,  95,  97,  71,  72,  75,  74,  73,  78,  77,  76,  98,
     99, 255, 255, 115, 116, 114, 255, 255, 117, 118, 119, 120, 255,  19, 122, 123, 124,
    127, 125, 126, 130, 128, 129, 131, 132, 133, 135, 137, 134, 136, 139, 141, 138, 140,
     35,  12,  14, 143, 144, 145, 255, 146, 255, 147, 149, 255, 255, 151, 255, 255, 153,
    255, 255, 155, 255, 255, 255, 255, 150, 152, 255, 255, 154, 255, 255, 156, 255, 255,
    0xFE,
};

// The two hex digits of a link byte describe the edge as a pair, and a facing edge must carry the
// same pair swapped, so 0x12 fits 0x21 but not another 0x12. Bytes with equal digits fit
// themselves: 0x33 joins floor to floor, and 0x44 lets the pit meet another pit. A zero side fits
// anything. The keys are base ids, so one table serves all themes.
const SPoolLink PoolLinks[] = {
    {89, {0x21, 0x00, 0x12, 0x33}},  // side
    {91, {0x00, 0x00, 0x12, 0x21}},  // corner
    {92, {0x33, 0x21, 0x12, 0x33}},  // outside corner
    {90, {0x33, 0x33, 0x33, 0x33}},  // floor
    {84, {0x44, 0x44, 0x44, 0x44}},  // pungee pit
    {PIECE_TABLE_END, {0, 0, 0, 0}},
};

// Until a theme is set the special ids are those of theme 0, whose ids are the base ids.
int PieceFloor1x1[PARK_LEVELS] = {BASE_FLOOR_1X1, BASE_FLOOR_1X1_UPPER, BASE_FLOOR_1X1_UPPER,
                                  BASE_FLOOR_1X1_UPPER, BASE_FLOOR_1X1_UPPER};
// Entry 0 is the ground level tile; levels 1 to 4 share one upper tile, here and in the other two
// floor arrays.
int PieceFloor1x2[PARK_LEVELS] = {BASE_FLOOR_1X2, BASE_FLOOR_1X2_UPPER, BASE_FLOOR_1X2_UPPER,
                                  BASE_FLOOR_1X2_UPPER, BASE_FLOOR_1X2_UPPER};
int PieceFloor2x2[PARK_LEVELS] = {BASE_FLOOR_2X2, BASE_FLOOR_2X2_UPPER, BASE_FLOOR_2X2_UPPER,
                                  BASE_FLOOR_2X2_UPPER, BASE_FLOOR_2X2_UPPER};
int PiecePlayer1Start = BASE_PLAYER1_START;
int PiecePlayer2Start = BASE_PLAYER2_START;
int PieceHorseStart = BASE_HORSE_START;
int PieceGapPlacement = BASE_GAP_PLACEMENT;
// The pit also has its own row in PoolLinks, where it is found by base id and not through this
// variable.
int PiecePit = BASE_PIT;

namespace {

// The column of a theme; a theme outside 0..3 (the generator's "reload" value -1 among them)
// reads theme 0's column rather than a byte beyond the row.
int Column(int theme) { return theme >= 0 && theme < PARK_THEMES ? theme : 0; }

// Reads the global on each call, so a change of theme affects the very next lookup.
int CurrentColumn() { return Column(GenerateThemeNumber); }

}  // namespace

// A linear scan in which the first match wins. The column is clamped here as well, so callers may
// pass a raw theme number.
int FindPieceRow(int model, int column) {
  column = Column(column);
  // The end of the table is recognised by column 0 whatever column is searched, so the end row's
  // 0xFF is never returned as a match for id 255.
  for (int row = 0; PieceMap[row].model[0] != PIECE_TABLE_END; row++)
    if (PieceMap[row].model[column] == model) return row;
  return -1;
}

// Finds the row by its theme 0 id, then reads the wanted theme's column of that row. The argument
// must be a base id: a model id from another theme would be looked up in the wrong column. It uses
// the theme passed in and not GenerateThemeNumber.
int MapBasePieceToTheme(int base, int theme) {
  int row = FindPieceRow(base, 0);
  QASSERT(row >= 0, "couldn't map piece %d in MapBasePieceToTheme", base);
  // An id without a row comes back unchanged, so the caller still receives a number and not -1.
  if (row < 0) return base;
  return PieceMap[row].model[Column(theme)];
}

// Works in two steps: the model id gives a row in the current theme's column, and that row's base
// id is then searched for in PieceSaveCodes. The start point 117, for example, is found at code
// 144.
int TranslatePieceOut(int model) {
  int row = FindPieceRow(model, CurrentColumn());
  QASSERT(row >= 0, "couldn't map piece %d in TranslatePieceOut", model);
  if (row >= 0) {
    // Saving goes by the base id, which makes the code independent of the theme that was active.
    uint8_t base = PieceMap[row].model[0];
    // The lowest matching code wins, which settles the case of base id 19, listed twice.
    for (int code = 0; code < PIECE_SAVE_CODES; code++)
      if (PieceSaveCodes[code] == base) return code;
  }
  // Reached both by an id with no row, after the assert above, and by a piece whose base id has no
  // code, such as a floor tile.
  QASSERT(0, "could not translate piece");
  // Code 0 is an unused entry, so TranslatePieceIn reads this fallback back as an empty level.
  return 0;
}

// The reverse of TranslatePieceOut: code 144 gives base id 117, whose row then gives the model id
// for the current theme. The range is checked before the list is indexed, so the closing 0xFE is
// never taken for a piece.
int TranslatePieceIn(int code) {
  // Codes beyond the list name no piece and read as empty levels.
  if (code < 0 || code >= PIECE_SAVE_CODES || PieceSaveCodes[code] == PIECE_CODE_UNUSED) return -1;
  int base = PieceSaveCodes[code];
  // The list holds base ids, so the search uses column 0; only the final read uses the current
  // theme.
  int row = FindPieceRow(base, 0);
  QASSERT(row >= 0, "couldn't map piece %d in TranslatePieceIn", base);
  if (row < 0) return -1;
  return PieceMap[row].model[CurrentColumn()];
}

// Expects a model id of the current theme, not a base id or a save code.
int GetPieceFlags(int model) {
  int row = FindPieceRow(model, CurrentColumn());
  if (row < 0) {
    Log_Printf("couldn't find piece %d in EditorPieces.cpp\n", model);
    // The value 3 is PIECE_KEEP_FACES together with PIECE_COVERS_FLOOR, so an unknown id is
    // treated as a piece that stays out of hidden-face removal and displaces the floor tile at its
    // level. Callers get a usable mask and cannot tell this case from a real row.
    return 3;
  }
  return PieceMap[row].flags;
}

// Answers for any level at once: an upper tile counts as floor even if it is asked about at level
// 0. The arrays hold current theme ids, so the result depends on SetPieceTheme having run for the
// theme the id came from.
bool IsFloorPiece(int model) {
  for (int level = 0; level < PARK_LEVELS; level++)
    if (model == PieceFloor1x1[level] || model == PieceFloor1x2[level] || model == PieceFloor2x2[level])
      return true;
  return false;
}

// The side is counted on the placed piece, so the rotation is taken off to reach the side of the
// unrotated piece that now faces that way.
int GetPoolLink(int model, int side, int rotation) {
  int row = FindPieceRow(model, CurrentColumn());
  QASSERT(row >= 0, "couldn't map piece %d in GetPoolLink", model);
  if (row < 0) return 0;
  uint8_t base = PieceMap[row].model[0];
  // The mask wraps negative differences: side 0 of a piece turned once gives (0 - 1) & 3 = 3, so
  // the side piece 89 answers with 0x33, its unrotated side 3.
  for (const SPoolLink* link = PoolLinks; link->model != PIECE_TABLE_END; link++)
    if (link->model == base) return link->side[(side - rotation) & 3];
  // Pieces without a row in PoolLinks, among them the bowl and both pools, impose no constraint,
  // because PoolLinksMatch accepts 0 against anything.
  return 0;
}

// The test is symmetric, so the order of the two edges does not matter. Both bytes should come
// from GetPoolLink for the sides that touch, each with its own piece's rotation.
bool PoolLinksMatch(int a, int b) {
  if (a == 0 || b == 0) return true;
  // Each high digit must equal the other byte's low digit. For 0x12 and 0x21 that is 1 with 1 and
  // 2 with 2, a fit; for 0x12 and 0x33 it is 1 with 3, which fails.
  return ((a >> 4) & 0xF) == (b & 0xF) && ((b >> 4) & 0xF) == (a & 0xF);
}

// Model ids held from before this call may not be found in the new theme's column. To carry pieces
// across, turn them into save codes with TranslatePieceOut first and back with TranslatePieceIn
// afterwards.
void SetPieceTheme(int theme) {
  // Stored as given, even when it is outside 0..3; the lookups clamp it through Column, so -1
  // selects theme 0's ids while the global itself still reads -1.
  GenerateThemeNumber = theme;
  for (int level = 0; level < PARK_LEVELS; level++) {
    // Level 0 takes the ground tile and every higher level the upper one, always mapped from the
    // base constants and not from the array's old contents, so repeated theme changes do not build
    // on each other.
    PieceFloor1x1[level] = MapBasePieceToTheme(level ? BASE_FLOOR_1X1_UPPER : BASE_FLOOR_1X1, theme);
    PieceFloor1x2[level] = MapBasePieceToTheme(level ? BASE_FLOOR_1X2_UPPER : BASE_FLOOR_1X2, theme);
    PieceFloor2x2[level] = MapBasePieceToTheme(level ? BASE_FLOOR_2X2_UPPER : BASE_FLOOR_2X2, theme);
  }
  PiecePlayer1Start = MapBasePieceToTheme(BASE_PLAYER1_START, theme);
  PiecePlayer2Start = MapBasePieceToTheme(BASE_PLAYER2_START, theme);
  PieceHorseStart = MapBasePieceToTheme(BASE_HORSE_START, theme);
  PieceGapPlacement = MapBasePieceToTheme(BASE_GAP_PLACEMENT, theme);
  PiecePit = MapBasePieceToTheme(BASE_PIT, theme);
  // This discards the piece last used in each set. The mapping starts from firstModel, which
  // remains a base id, and the cast loses nothing because the result is either a byte from
  // PieceMap or firstModel itself. The end row is left untouched.
  for (SPieceSet* set = PieceSets; set->firstModel != PIECE_TABLE_END; set++) set->lastUsed = static_cast<uint8_t>(MapBasePieceToTheme(set->firstModel, theme));
}
