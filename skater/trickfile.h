// The trick file "tricks.bin": every key combination, grind and bail table, the two player
// trick tables rebuilt at run time, the list of all tricks and the trick scripts, loaded whole
// into one block. Every reference inside the file is a signed 16-bit little-endian byte offset
// from its first byte, so the image works wherever it is loaded (and stays below 32768 bytes).
//
// Also the list of extra animations that the skater model must carry because trick scripts
// play them.
#pragma once
#include <cstdint>

// Header: six 16-bit offsets, one per table.
constexpr int TRICKS_HEADER_WORDS = 6;
constexpr int TRICKS_KEY_ROWS = 17;           // one default key table per roster row
constexpr int TRICKS_GRIND_TRICKS = 208;      // grind trick numbers 0-207
constexpr int TRICKS_PLAYER_TABLE_WORDS = 512;
constexpr int32_t TRICKS_MAX_SIZE = 32768;
constexpr int TRICKS_MAX_BUTTONS = 4;

// The loaded image, null while unloaded, and its size in bytes (the block the file was loaded
// into, so a whole number of words).
extern uint8_t* GTricks;
extern int32_t GTricksSize;
// The six tables; only meaningful while GTricks is set.
extern uint8_t* GTricksKeys;
extern uint8_t* GGrindTricks;
extern uint8_t* GBailTricks;
extern uint8_t* GPlayer1Tricks;
extern uint8_t* GPlayer2Tricks;
extern uint8_t* GAllTricks;

// Little-endian 16-bit words at any byte position.
int16_t Tricks_ReadWord(const uint8_t* p);
void Tricks_WriteWord(uint8_t* p, int16_t value);
// Whether [p, p + length) lies inside the loaded image.
bool Tricks_Contains(const void* p, int32_t length);
// The image at a byte offset, null when the offset is outside it (or nothing is loaded).
uint8_t* Tricks_At(int32_t offset);
// Word index of a table, 0 when the word lies outside the image.
int16_t Tricks_TableWord(const uint8_t* table, int index);
// The script of grind trick n (asserts "Invalid grind Trick %d\n" outside 0-207), of a bail
// kind, null when the table or the offset lies outside the image.
const uint8_t* Tricks_GrindScript(int n);
const uint8_t* Tricks_BailScript(int kind);
// A roster row's default key table, null outside the image.
uint8_t* Tricks_KeyTable(int row);

// Checks a trick file image: header inside the file, the fixed-size tables inside it. Gives
// null when good, else the reason.
const char* Tricks_CheckImage(const uint8_t* image, int32_t size);
// Sets GTricks and the six tables to an image already in memory (which must stay alive);
// refuses a damaged one with a log line (0). The loader's second half, also used by checks.
int Tricks_Install(uint8_t* image, int32_t size);

// 1 when this call loaded "tricks.bin", 0 when it was loaded already (or was refused).
int LoadTricks();
void UnloadTricks();

// --- the extra animations ---
constexpr int EXTRA_ANIMS_BUILTIN = 71;
constexpr int EXTRA_ANIMS_WORDS = 364;
constexpr int EXTRA_ANIMS_MAX_ADDED = EXTRA_ANIMS_WORDS - EXTRA_ANIMS_BUILTIN - 2;  // 291
constexpr int EXTRA_ANIMS_MAX_ID = 500;
// Two runs, each ended by -1: the ids every skater model carries, then the added ids.
extern int16_t GExtraAnims[EXTRA_ANIMS_WORDS];
extern int GExtraAnimsAdded;

void ExtraAnims_Reset();
void ExtraAnims_Add(int id);
bool ExtraAnims_Contains(int id);
// Adds the animation of every set-animation command of a script, up to its end command.
void ExtraAnims_AddFromScript(const uint8_t* script);
// The same for the script of every entry of a trick table.
void ExtraAnims_AddFromTrickTable(const uint8_t* table);
// Rebuilds the player trick tables and gathers the animations they need.
void AddTrickAnimsForPlayers();
