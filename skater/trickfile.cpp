/*
 * Brings the trick image into memory, refuses it when its tables don't fit, and aims six table
 * pointers into the block. Lookups then go in two steps, reading a table word and resolving it as
 * an offset, with bounds checked on the way. The second half keeps a list of animation ids, filled
 * by walking the players' trick tables and the scripts they point to. Pointers into the image die
 * with UnloadTricks, so AddTrickAnimsForPlayers gathers its ids between loading and unloading.
 */
#include "skater/trickfile.h"

#include <algorithm>
#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "render/services.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"
#include "skater/trickscript.h"

uint8_t* GTricks;
int32_t GTricksSize;
uint8_t* GTricksKeys;
uint8_t* GGrindTricks;
uint8_t* GBailTricks;
uint8_t* GPlayer1Tricks;
uint8_t* GPlayer2Tricks;
uint8_t* GAllTricks;

// The cast keeps the sign: bytes FF 7F give 32767, 00 80 give -32768. Reading byte by byte matters
// because a script operand can start at an odd address.
int16_t Tricks_ReadWord(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

void Tricks_WriteWord(uint8_t* p, int16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

// Compares the length with the bytes that remain instead of adding it to the pointer, so a large
// length can't overflow. The address just past the end passes with length 0 and fails with length
// 1.
bool Tricks_Contains(const void* p, int32_t length) {
  if (!GTricks || !p || length < 0) return false;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  if (b < GTricks || b > GTricks + GTricksSize) return false;
  return length <= (GTricks + GTricksSize) - b;
}

uint8_t* Tricks_At(int32_t offset) {
  if (!GTricks || offset < 0 || offset >= GTricksSize) return nullptr;
  return GTricks + offset;
}

int16_t Tricks_TableWord(const uint8_t* table, int index) {
  if (index < 0) return 0;
  const uint8_t* p = table + 2 * static_cast<int64_t>(index);
  if (!Tricks_Contains(table, 0) || !Tricks_Contains(p, 2)) return 0;
  return Tricks_ReadWord(p);
}

const uint8_t* Tricks_GrindScript(int n) {
  QASSERT(n >= 0 && n < TRICKS_GRIND_TRICKS, "Invalid grind Trick %d\n", n);
  if (n < 0 || n >= TRICKS_GRIND_TRICKS || !GTricks) return nullptr;
  return Tricks_At(Tricks_TableWord(GGrindTricks, n));
}

// Only the end of the image limits kind here, since the bail table carries no length of its own.
const uint8_t* Tricks_BailScript(int kind) {
  if (kind < 0 || !GTricks) return nullptr;
  const uint8_t* p = GBailTricks + 2 * static_cast<int64_t>(kind);
  if (!Tricks_Contains(p, 2)) {
    Log_Printf("No bail script for bail kind %d in tricks.bin\n", kind);
    return nullptr;
  }
  return Tricks_At(Tricks_ReadWord(p));
}

uint8_t* Tricks_KeyTable(int row) {
  if (row < 0 || row >= TRICKS_KEY_ROWS || !GTricks) return nullptr;
  return Tricks_At(Tricks_TableWord(GTricksKeys, row));
}

const char* Tricks_CheckImage(const uint8_t* image, int32_t size) {
  if (!image || size < 2 * TRICKS_HEADER_WORDS) return "shorter than its header";
  if (size > TRICKS_MAX_SIZE) return "larger than 32768 bytes";
  // The words each table must hold: the key rows, the grind numbers, a first bail word, the
  // room the two rebuilt player tables are written into, and the end word of the list.
  static const int32_t kWords[TRICKS_HEADER_WORDS] = {TRICKS_KEY_ROWS, TRICKS_GRIND_TRICKS, 1,
                                                      TRICKS_PLAYER_TABLE_WORDS, TRICKS_PLAYER_TABLE_WORDS, 1};
  // Each offset is tested together with the smallest size of its table: a player table of 512
  // words at offset 1000 needs the file to reach byte 2024. Script offsets stored inside the
  // tables are not tested here but by Tricks_At when they are used.
  for (int i = 0; i < TRICKS_HEADER_WORDS; i++) {
    const int32_t offset = Tricks_ReadWord(image + 2 * i);
    if (offset < 0 || offset + 2 * kWords[i] > size) return "a table lies outside the file";
  }
  return nullptr;
}

// The check runs before any global is set, so a refused image leaves the current one in place. On
// refusal the block still belongs to the caller, and LoadTricks frees it.
int Tricks_Install(uint8_t* image, int32_t size) {
  if (const char* why = Tricks_CheckImage(image, size)) {
    Log_Printf("tricks.bin refused: %s (%d bytes)\n", why, size);
    return 0;
  }
  GTricks = image;
  GTricksSize = size;
  // Must keep the order of the header words and of kWords in the check, or a table would be tested
  // against the size of another.
  uint8_t** tables[TRICKS_HEADER_WORDS] = {&GTricksKeys,    &GGrindTricks,   &GBailTricks,
                                           &GPlayer1Tricks, &GPlayer2Tricks, &GAllTricks};
  for (int i = 0; i < TRICKS_HEADER_WORDS; i++) *tables[i] = image + Tricks_ReadWord(image + 2 * i);
  return 1;
}

int LoadTricks() {
  if (GTricks) return 0;
  Log_Printf("Loading GTricks\n");
  const int32_t size = FileIO_Open("tricks.bin");
  if (size < 0) {
    Log_Printf("tricks.bin could not be opened: no tricks\n");
    return 0;
  }
  if (size > TRICKS_MAX_SIZE) {
    Log_Printf("tricks.bin refused: larger than 32768 bytes (%d bytes)\n", static_cast<int>(size));
    return 0;
  }
  // At least the header's size, so a short file is read whole and then refused.
  const int32_t room = std::max<int32_t>(size, 2 * TRICKS_HEADER_WORDS);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(room, 1, 1, nullptr));
  memset(image, 0, static_cast<size_t>(room));
  if (size > 0) {
    FileIO_Load(image);
    FileIO_Sync();
  }
  // Passes the file's own size, not the padded one: an 8-byte file sits in a zeroed 12-byte block
  // and is still refused, because 8 is below 12.
  if (!Tricks_Install(image, size)) {
    Mem_Free(image);
    return 0;
  }
  return 1;
}

// Clears GTricks, which the lookups test first. Apart from GAllTricks the table pointers keep
// their old addresses, so test GTricks before using them.
void UnloadTricks() {
  if (!GTricks) return;
  Log_Printf("UnLoading GTricks\n");
  Mem_Free(GTricks);
  GTricks = nullptr;
  GTricksSize = 0;
  GAllTricks = nullptr;
}

// --- the extra animations ---

// The built-in run, its terminator, then the added run (empty until a reset or an add).
int16_t GExtraAnims[EXTRA_ANIMS_WORDS] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  175, 14,  16,  17,  25,
    26,  27,  35,  36,  37,  38,  39,  40,  41,  42,  44,  46,  47,  49,  54,  55,  56,  57,
    58,  65,  66,  67,  68,  69,  70,  71,  72,  93,  94,  95,  99,  100, 101, 102, 103, 104,
    128, 129, 132, 133, 130, 131, 138, 137, 69,  145, 162, 163, 203, 204, 206, 207, 216, -1, -1};
int GExtraAnimsAdded;
// Where the next added id goes.
static int gExtraCursor = EXTRA_ANIMS_BUILTIN + 1;

// Finds the terminator of the built-in run at index 71 and puts the second one at 72. Older added
// ids may remain behind it, but ExtraAnims_Contains stops there.
void ExtraAnims_Reset() {
  int i = 0;
  while (i < EXTRA_ANIMS_WORDS && GExtraAnims[i] != -1) i++;
  gExtraCursor = i + 1;
  if (gExtraCursor < EXTRA_ANIMS_WORDS) GExtraAnims[gExtraCursor] = -1;
  GExtraAnimsAdded = 0;
}

void ExtraAnims_Add(int id) {
  QASSERT(id >= 0 && id <= EXTRA_ANIMS_MAX_ID, "Invalid anim (%d)", id);
  QASSERT(GExtraAnimsAdded + 1 < 300, "over 300 extra anims");
  // The added run and its terminator must stay inside the array.
  if (gExtraCursor + 1 >= EXTRA_ANIMS_WORDS) {
    Log_Printf("Extra animation list full: anim %d not added\n", id);
    return;
  }
  // Overwrites the old terminator and writes a new one behind it. Ids fill indices 72 to 362,
  // which makes 291, and the last terminator lands on 363. A repeated id takes another slot.
  GExtraAnims[gExtraCursor++] = static_cast<int16_t>(id);
  GExtraAnims[gExtraCursor] = -1;
  GExtraAnimsAdded++;
}

bool ExtraAnims_Contains(int id) {
  QASSERT(id >= 0 && id <= EXTRA_ANIMS_MAX_ID, "Invalid anim (%d)", id);
  int runs = 0;
  for (int i = 0; i < EXTRA_ANIMS_WORDS && runs < 2; i++) {
    if (GExtraAnims[i] == -1)
      runs++;
    else if (GExtraAnims[i] == id)
      return true;
  }
  return false;
}

// Command byte 1 is followed by a 16-bit animation id. A null script adds nothing, as
// Tricks_Contains rejects it, so callers can pass a Tricks_At result unchecked.
void ExtraAnims_AddFromScript(const uint8_t* script) {
  // The walk stops at the end command or at the end of the image.
  for (const uint8_t* p = script; Tricks_Contains(p, 1) && *p != 7; p = TrickScript_SkipCommand(p)) {
    if (*p == 1 && Tricks_Contains(p, 3)) ExtraAnims_Add(Tricks_ReadWord(p + 1));
  }
}

// An entry is a count n, n button words, the script offset and one more word, n + 3 words in all.
// With n = 2 the offset sits at byte 6 and the next entry starts at byte 10. A count of 0 ends the
// table.
void ExtraAnims_AddFromTrickTable(const uint8_t* table) {
  for (const uint8_t* p = table; Tricks_Contains(p, 2);) {
    const int n = Tricks_ReadWord(p);
    if (n == 0) break;
    QASSERT(n >= 1 && n <= TRICKS_MAX_BUTTONS, "Unlikely NumButtons (%d) in trick table\n", n);
    // A count no table can hold would step off the entries: the walk ends there.
    if (n < 1 || n > TRICKS_MAX_BUTTONS || !Tricks_Contains(p, 2 * (n + 3))) break;
    ExtraAnims_AddFromScript(Tricks_At(Tricks_ReadWord(p + 2 * (n + 1))));
    p += 2 * (n + 3);
  }
}

void AddTrickAnimsForPlayers() {
  const int loaded = LoadTricks();
  const int skater = Get_Selected_Skater(0);
  QASSERT(skater >= 0 && skater <= 20, "Get_Selected_Skater() (%d) is invalid", skater);
  // The reset must precede the gathering, and the player tables must be rebuilt before they are
  // walked, or ids of earlier trick choices would be collected.
  ExtraAnims_Reset();
  TrickDb_SetupPlayerTricks();
  if (GTricks) {
    ExtraAnims_AddFromTrickTable(GPlayer1Tricks);
    if (GNumPlayers == 2) ExtraAnims_AddFromTrickTable(GPlayer2Tricks);
  }
  // Unloads only what this call loaded, so an image that was already in use stays.
  if (loaded) UnloadTricks();
}
