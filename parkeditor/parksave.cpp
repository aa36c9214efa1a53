/*
 * Packs the current park map into one block of bytes and unpacks such a block again. Encoding
 * moves a single output pointer over cells, gaps and high scores, so the order of its loops is the
 * layout, and decoding finds the same sections by offset. Decoding first checks the header, the
 * length, each cell's level count and each gap, and only then writes to the shared map, gap table
 * and scores. Numbers wider than a byte pass through helpers that fix the low byte first, whatever
 * the machine's own order.
 */
#include "parkeditor/parksave.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/memory.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/pieces.h"

namespace {

// Stands for a level without a piece, which is -1 in memory. No piece may have 255 as its save
// code, since it would be read back as empty.
constexpr uint8_t EMPTY_CODE = 255;
// Name fields of a gap record: offset and bytes up to the record's end.
constexpr int NAME_OFFSET = 11;
// The older record packs directions and kind into one byte instead of two, which moves the point
// value to byte 9 and the name to byte 10.
constexpr int NAME_OFFSET_OLD = 10;

// Keeps the low 16 bits and drops the rest, which Put32 relies on for its lower half. 20005
// (0x4E25) is stored as 25 4E.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

// The rows lie in one contiguous block, so the first row's pointer reaches each cell by a flat
// index. Callers must have checked pParkMapRows first.
SParkCell* CellBlock() { return pParkMapRows[0]; }

// The word at byte 6 holds the level count in bits 0 to 2 and then two bits of rotation per level.
// A count of 2 with rotations 1 and 3 gives 1 + 12 = 13, and 13 * 8 + 2 = 106.
void EncodeCell(uint8_t* out, const SParkCell& cell) {
  uint32_t rotations = 0;
  for (int k = 0; k < PARK_LEVELS; k++) {
    out[k] = cell.piece[k] == -1 ? EMPTY_CODE : static_cast<uint8_t>(TranslatePieceOut(cell.piece[k]));
    rotations |= static_cast<uint32_t>(cell.rotation[k] & 3) << (2 * k);
  }
  // Byte 5 is reserved and left as it is.
  Put16(out + 6, rotations << 3 | (cell.levelCount & 7));
}

void EncodeGap(uint8_t* out, const SParkGap& gap) {
  out[0] = gap.x[0];
  out[1] = gap.x[1];
  out[2] = gap.level[0];
  out[3] = gap.level[1];
  out[4] = gap.z[0];
  out[5] = gap.z[1];
  // One nibble each for left and right of side 0, then of side 1: left 1, right 2, left 3, right 0
  // gives 0x0321.
  Put16(out + 6, (gap.leftAdjust[0] & 0xF) | (gap.rightAdjust[0] & 0xF) << 4 | (gap.leftAdjust[1] & 0xF) << 8 |
                     (gap.rightAdjust[1] & 0xF) << 12);
  // Directions 1 and 2 with kind 3 give 1 + 8 + 48 = 57.
  Put16(out + 8, (gap.direction[0] & 3) | (gap.direction[1] & 3) << 2 | gap.kind << 4);
  out[10] = static_cast<uint8_t>(gap.pointValue);
  // The field holds 24 characters and the NUL; a longer name is cut rather than run into the
  // next record.
  size_t length = strnlen(gap.name, PARK_SAVE_GAP - NAME_OFFSET - 1);
  memcpy(out + NAME_OFFSET, gap.name, length);
  out[NAME_OFFSET + length] = 0;
}

// Gives the caller the settings already in force, so that applying the pair after a refused block
// changes nothing.
void Refused(int sizeAndTheme[2]) {
  sizeAndTheme[0] = GridSizeIndex;
  sizeAndTheme[1] = GenerateThemeNumber;
}

// The sides of a gap that name map cells: none for a free slot, the first while it is being
// built, both otherwise. The rule is the same for both versions, so that a block taken once is
// taken again after it is saved.
int SidesInUse(int kind) {
  // A kind that is neither of the two named ones counts as two sides, so its cells are checked in
  // full.
  if (kind == GAP_FREE) return 0;
  return kind == GAP_FIRST_SIDE ? 1 : 2;
}

SParkGap DecodeGap(const uint8_t* in, int32_t version) {
  SParkGap gap{};
  memcpy(gap.x, in, 2);
  memcpy(gap.level, in + 2, 2);
  memcpy(gap.z, in + 4, 2);
  uint32_t adjust = Get16(in + 6);
  // The old byte leaves only four bits for the kind, so it reaches 15 at most.
  uint32_t field = version == PARK_SAVE_VERSION ? Get16(in + 8) : in[8];
  for (int j = 0; j < 2; j++) {
    gap.leftAdjust[j] = static_cast<uint8_t>((adjust >> (8 * j)) & 0xF);
    gap.rightAdjust[j] = static_cast<uint8_t>((adjust >> (8 * j + 4)) & 0xF);
    gap.direction[j] = static_cast<uint8_t>((field >> (2 * j)) & 3);
  }
  gap.kind = static_cast<uint8_t>(version == PARK_SAVE_VERSION ? (field >> 4) & 0xFF : (field >> 4) & 0xF);
  gap.pointValue = version == PARK_SAVE_VERSION ? in[10] : in[9];
  int nameOffset = version == PARK_SAVE_VERSION ? NAME_OFFSET : NAME_OFFSET_OLD;
  // The name ends at its NUL or at the end of the record.
  snprintf(gap.name, sizeof(gap.name), "%.*s", PARK_SAVE_GAP - nameOffset,
           reinterpret_cast<const char*>(in + nameOffset));
  return gap;
}

// Whether a gap's sides in use lie on the saved grid and its fields within their ranges.
bool GapSound(const SParkGap& gap, int width, int depth, int index) {
  int sides = SidesInUse(gap.kind);
  // A free slot may hold any leftover values, as none of its sides is in use.
  if (sides && gap.pointValue >= GAP_POINT_VALUES) {
    Log_Printf("Park save block: gap %d has point value %d\n", index + 1, gap.pointValue);
    return false;
  }
  for (int j = 0; j < sides; j++) {
    if (gap.x[j] >= width || gap.z[j] >= depth || gap.level[j] >= PARK_LEVELS || gap.leftAdjust[j] > 3 ||
        gap.rightAdjust[j] > 3) {
      Log_Printf("Park save block: gap %d side %d lies outside the park\n", index + 1, j);
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t LevelGen_EncodePark(SParkSaveBuffer* record) {
  // Cleared before the checks, so a failed call leaves no stale pointer for the caller to free.
  if (record) {
    record->block = nullptr;
    record->size = 0;
  }
  int width = ParkWidth;
  int depth = ParkDepth;
  if (!record || !pParkMapRows || !pParkMapRows[0] || !pParkGapTable) {
    QASSERT(0, "level map memory has not been allocated");
    return 0;
  }
  if (width <= 0 || depth <= 0 || width * depth > PARK_MAX_CELLS) {
    QASSERT(0, "park of %d by %d cells does not fit the map", width, depth);
    return 0;
  }
  // Rounded to a multiple of 128: 30 x 30 cells hold 7636 bytes of data in a block of 7680.
  int32_t size = ParkSave_BlockSize(width, depth);
  auto* block = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  record->block = block;
  record->size = size;

  Put32(block, PARK_SAVE_VERSION);
  Put32(block + 4, static_cast<uint32_t>(GridSizeIndex));
  Put32(block + 8, static_cast<uint32_t>(GenerateThemeNumber));
  uint8_t* out = block + PARK_SAVE_HEADER;
  const SParkCell* cells = CellBlock();
  for (int i = 0; i < width * depth; i++, out += PARK_SAVE_CELL) EncodeCell(out, cells[i]);
  const auto* gaps = reinterpret_cast<const SParkGap*>(pParkGapTable);
  for (int g = 0; g < PARK_GAPS; g++, out += PARK_SAVE_GAP) EncodeGap(out, gaps[g]);
  const SParkScore* scores = EditorGlobal_ParkHighScores();
  for (int i = 0; i < PARK_SCORES; i++, out += PARK_SAVE_SCORE) {
    // The three initials have no terminator, as the fourth byte belongs to the skater.
    memcpy(out, scores[i].initials, 3);
    out[3] = static_cast<uint8_t>(scores[i].skater);
    Put32(out + 4, static_cast<uint32_t>(scores[i].score));
  }
  return size;
}

int LevelGen_DecodePark(const uint8_t* block, int32_t size, int sizeAndTheme[2]) {
  int fallback[2];
  if (!sizeAndTheme) sizeAndTheme = fallback;
  // Filled in up front so that each early return below already leaves the current settings in
  // place.
  Refused(sizeAndTheme);
  if (!block || size < PARK_SAVE_HEADER) {
    Log_Printf("Park save block too short (%d bytes)\n", block ? size : 0);
    return 0;
  }
  int32_t version = static_cast<int32_t>(Get32(block));
  // An old block is only reported here and then decoded like a current one; DecodeGap handles the
  // one section that differs.
  if (version == PARK_SAVE_VERSION_OLD) {
    Log_Printf("\nOUTDATED SKATE PARK SAVE FILE VERSION!!!\n");
    Log_Printf("You must save the file to update it to the current version\n");
    Log_Printf("Current version is: %d\n", PARK_SAVE_VERSION);
    Log_Printf("Version in file is: %d\n\n", version);
  } else if (version != PARK_SAVE_VERSION) {
    Log_Printf("\nINCORRECT SKATE PARK SAVE FILE VERSION!!!\n");
    Log_Printf("Current version is: %d\n", PARK_SAVE_VERSION);
    Log_Printf("Version in file is: %d\n\n", version);
    QASSERT(0, "incorrect skate park version %d", version);
    return 0;
  }
  int32_t sizeIndex = static_cast<int32_t>(Get32(block + 4));
  int32_t theme = static_cast<int32_t>(Get32(block + 8));
  if (sizeIndex < 0 || sizeIndex >= PARK_GRID_SIZES || theme < 0 || theme >= PARK_THEMES) {
    Log_Printf("Park save block has grid size %d and theme %d: refused\n", sizeIndex, theme);
    return 0;
  }
  int width = ParkGridSizes[sizeIndex].width;
  int depth = ParkGridSizes[sizeIndex].depth;
  int cellCount = width * depth;
  int32_t length = ParkSave_DataLength(width, depth);
  // Compared with the data length and not the rounded block size, so a block without its padding
  // is still accepted.
  if (size < length) {
    Log_Printf("Park save block is cut short: %d of %d bytes\n", size, length);
    return 0;
  }
  if (!pParkMapRows || !pParkMapRows[0] || !pParkGapTable) {
    Log_Printf("No park map in memory to decode a park into\n");
    return 0;
  }

  // Everything is checked before the map is touched.
  const uint8_t* cellData = block + PARK_SAVE_HEADER;
  for (int i = 0; i < cellCount; i++) {
    int levels = Get16(cellData + i * PARK_SAVE_CELL + 6) & 7;
    if (levels < 1 || levels > PARK_LEVELS) {
      Log_Printf("Park save block: cell %d has a level count of %d\n", i, levels);
      return 0;
    }
  }
  const uint8_t* gapData = cellData + cellCount * PARK_SAVE_CELL;
  // Decoded into a local table, so a bad gap late in the list leaves the live one untouched.
  SParkGap gaps[PARK_GAPS];
  for (int g = 0; g < PARK_GAPS; g++) {
    gaps[g] = DecodeGap(gapData + g * PARK_SAVE_GAP, version);
    if (!GapSound(gaps[g], width, depth, g)) return 0;
  }

  SParkCell* cells = CellBlock();
  for (int i = 0; i < cellCount; i++) {
    const uint8_t* in = cellData + i * PARK_SAVE_CELL;
    uint32_t word = Get16(in + 6);
    SParkCell& cell = cells[i];
    cell.levelCount = static_cast<uint8_t>(word & 7);
    for (int k = 0; k < PARK_LEVELS; k++) {
      cell.piece[k] = static_cast<int16_t>(in[k] == EMPTY_CODE ? -1 : TranslatePieceIn(in[k]));
      // The reverse of EncodeCell: for level 1 the shift is 5, and 106 >> 5 gives rotation 3.
      cell.rotation[k] = static_cast<uint8_t>((word >> (3 + 2 * k)) & 3);
    }
  }
  memcpy(pParkGapTable, gaps, sizeof(gaps));
  const uint8_t* scoreData = gapData + PARK_GAPS * PARK_SAVE_GAP;
  SParkScore* scores = EditorGlobal_ParkHighScores();
  for (int i = 0; i < PARK_SCORES; i++, scoreData += PARK_SAVE_SCORE) {
    memcpy(scores[i].initials, scoreData, 3);
    // The signed cast brings a negative skater back: a stored 255 becomes -1.
    scores[i].skater = static_cast<int8_t>(scoreData[3]);
    scores[i].score = static_cast<int32_t>(Get32(scoreData + 4));
  }
  sizeAndTheme[0] = sizeIndex;
  sizeAndTheme[1] = theme;
  return 1;
}
