/*
 * Builds a database of tricks from the loaded tricks.bin image and turns a skater's choices into
 * the table used for a player slot. The constructor walks the all-tricks list and reads names,
 * costs and categories from the scripts. Career progress stores a trick as its index in the
 * database and a key combination as its row number, so changing the order of either changes what
 * stored choices mean. SetDefaultTricks and SetDefaultKeys fill that progress from a skater's key
 * table; BuildPlayerTable reads it back, or a loaded custom skater's copy, and writes the entries
 * in a fixed order.
 */
#include "skater/trickdb.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/spool.h"
#include "modes/career.h"
#include "skater/skatermanager.h"
#include "skater/trickfile.h"
#include "skater/trickscript.h"

// --- career services the defaults are written through (the career module replaces these) ---

QV_WEAK bool Career_BuyTrick(SCharacterProgress* progress, int trick, int32_t cost) {
  // The conditions are tested again after the assertions, so a bad argument is turned away even
  // when an assertion lets execution go on.
  QASSERT(progress, "No character progress");
  QASSERT(trick >= 0 && trick <= 255, "Bad trick index");
  if (!progress || trick < 0 || trick > 255) return false;
  if (progress->moneyToSpend < cost) return false;
  progress->moneyToSpend -= cost;
  // One bit per trick, 32 to a word: trick 37 is bit 5 of word 1.
  progress->tricksOwned[trick >> 5] |= 1u << (trick & 31);
  return true;
}
QV_WEAK void Career_SetTrickSlot(SCharacterProgress* progress, int slot, int trick) {
  QASSERT(slot >= 0 && slot < CAREER_TRICK_SLOTS, "Assignable trick out of range");
  QASSERT(trick >= 0 && trick <= 255, "Bad trick index");
  if (!progress || slot < 0 || slot >= CAREER_TRICK_SLOTS || trick < 0 || trick > 255) return;
  progress->trickSlots[slot] = static_cast<uint8_t>(trick);
}
// Binds a trick to a special key row, or frees that row when trick is TRICKDB_EMPTY. Freeing a row
// that nothing uses still returns true; false means no progress record, or no free slot for the
// trick.
QV_WEAK bool Career_AssignSpecialTrick(SCharacterProgress* progress, int keySlot, int trick) {
  if (!progress) return false;
  if (trick == TRICKDB_EMPTY) {
    for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++) {
      if (progress->specialKeys[i] == keySlot) {
        progress->specialTricks[i] = TRICKDB_EMPTY;
        progress->specialKeys[i] = TRICKDB_EMPTY;
        break;
      }
    }
    return true;
  }
  // The key's old binding goes first, so a key row never ends up with two tricks, and rebinding a
  // key works even when the slots were full.
  for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++) {
    if (progress->specialKeys[i] == keySlot) {
      progress->specialTricks[i] = TRICKDB_EMPTY;
      progress->specialKeys[i] = TRICKDB_EMPTY;
    }
  }
  // An empty trick marks a free slot, whatever its key byte holds. The lowest free slot is taken,
  // so a rebound key may move to another slot.
  for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++) {
    if (progress->specialTricks[i] == TRICKDB_EMPTY) {
      progress->specialTricks[i] = static_cast<uint8_t>(trick);
      progress->specialKeys[i] = static_cast<uint8_t>(keySlot);
      return true;
    }
  }
  return false;
}

namespace {

// Button codes of the tables.
enum : int8_t { U = 1, D = 2, L = 3, R = 4, UL = 5, UR = 6, DL = 7, DR = 8, G = 9, K = 10, GR = 12 };

// A key combination. Only the first count buttons are meaningful, and a count of 0 ends a list.
// BuildPlayerTable writes a row in the pass whose mask shares a bit with the row's mask, lower
// groups first.
struct SComboRow {
  int8_t count;
  int8_t buttons[3];
  uint16_t mask;  // the categories of trick that may sit there
  int8_t group;   // orders the player table
};

// The configurable key combinations, one per trick slot, ended by a row of count 0.
const SComboRow kCombos[TRICKDB_COMBOS + 1] = {
    {2, {U, GR}, 0x4000, 0},     {2, {R, GR}, 0x4000, 0},     {2, {D, GR}, 0x4000, 0},
    {2, {L, GR}, 0x4000, 0},     {3, {U, U, GR}, 0x800, 0},   {3, {D, D, GR}, 0x800, 0},
    {2, {U, K}, 0x600, 3},       {2, {UR, K}, 0x600, 2},      {2, {R, K}, 0x600, 3},
    {2, {DR, K}, 0x600, 2},      {2, {D, K}, 0x600, 3},       {2, {DL, K}, 0x600, 2},
    {2, {L, K}, 0x600, 3},       {2, {UL, K}, 0x600, 2},      {2, {U, G}, 0x600, 3},
    {2, {UR, G}, 0x600, 2},      {2, {R, G}, 0x600, 3},       {2, {DR, G}, 0x600, 2},
    {2, {D, G}, 0x600, 3},       {2, {DL, G}, 0x600, 2},      {2, {L, G}, 0x600, 3},
    {2, {UL, G}, 0x600, 2},      {3, {U, U, K}, 0x600, 1},    {3, {R, R, K}, 0x600, 1},
    {3, {D, D, K}, 0x600, 1},    {3, {L, L, K}, 0x600, 1},    {3, {U, U, G}, 0x600, 1},
    {3, {R, R, G}, 0x600, 1},    {3, {D, D, G}, 0x600, 1},    {3, {L, L, G}, 0x600, 1},
    {0, {0, 0, 0}, 0, 0},
};

// The special combinations: two different directions, then a button.
struct SSpecialRows {
  SComboRow rows[TRICKDB_SPECIAL_COMBOS];
  constexpr SSpecialRows() : rows() {
    const int8_t pairs[12][2] = {{U, R}, {U, D}, {U, L}, {R, U}, {R, D}, {R, L},
                                 {D, U}, {D, R}, {D, L}, {L, U}, {L, R}, {L, D}};
    const int8_t button[3] = {GR, K, G};
    const uint16_t mask[3] = {0x800, 0x400, 0x200};
    // The row number is 12 times the button's index plus the pair's index: right, down, K is
    // button 1 and pair 4, so row 16. Career progress keeps this number as the special key, so
    // neither list may be reordered.
    for (int b = 0; b < 3; b++)
      for (int p = 0; p < 12; p++)
        rows[12 * b + p] = SComboRow{3, {pairs[p][0], pairs[p][1], button[b]}, mask[b], 0};
  }
};
constexpr SSpecialRows kSpecials;

// Order counts: up, right, G and right, up, G are different combinations.
bool SameButtons(const SComboRow& row, int count, const int* buttons) {
  if (row.count != count) return false;
  for (int j = 0; j < count; j++)
    if (row.buttons[j] != buttons[j]) return false;
  return true;
}

// A text command's text: its length inside the image, -1 when it runs off the image.
int TextLength(const uint8_t* text) {
  // The bound is checked before each byte is read, so a text with no terminator stops at the end
  // of the image.
  for (int n = 0; Tricks_Contains(text + n, 1); n++)
    if (text[n] == 0) return n;
  return -1;
}

// Lowers a script's text in place and copies it (truncated to the record's room).
void TakeName(uint8_t* text, char* out, size_t room) {
  const int n = TextLength(text);
  // The output is left untouched here, so the caller's default name stands.
  if (n < 0) {
    Log_Printf("Trick name runs off tricks.bin\n");
    return;
  }
  // This changes the script inside the image, so later readers of the text see lower case too.
  // CleanTrickName depends on it, as it looks only for small letters.
  for (int i = 0; i < n; i++)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<uint8_t>(text[i] - 'A' + 'a');
  const size_t copy = std::min(static_cast<size_t>(n), room - 1);
  memcpy(out, text, copy);
  out[copy] = 0;
}

// The key tables' slot i, checked against the two player tables (which are rebuilt in place).
uint8_t* KeyTable(int skater) {
  if (!GTricks) return nullptr;
  // The player tables are overwritten by BuildPlayerTable while key tables serve as its source. A
  // key table slot that pointed at one of them would be destroyed by its own rebuild.
  for (int i = 0; i < TRICKS_KEY_ROWS; i++) {
    const uint8_t* slot = GTricks + Tricks_TableWord(GTricksKeys, i);
    QASSERT(slot != GPlayer1Tricks && slot != GPlayer2Tricks, "GTricksKeys no longer points to original trick data");
  }
  return Tricks_KeyTable(skater);
}

// One entry of a trick table, read with its bounds checked; false at the end of the table or
// when an entry runs off the image.
struct SEntry {
  int count;
  int buttons[TRICKS_MAX_BUTTONS];
  uint16_t key;
  uint16_t flags;
};
// An entry is a count word, that many button words, a key and a flags word, so count + 3 words:
// two buttons take 10 bytes. The pointer moves on only when the whole entry was read. The message
// must hold one %d for the count.
bool NextEntry(const uint8_t*& p, SEntry* e, const char* countMessage) {
  if (!Tricks_Contains(p, 2)) return false;
  e->count = Tricks_ReadWord(p);
  if (e->count == 0) return false;
  QASSERT(e->count >= 1 && e->count <= TRICKS_MAX_BUTTONS, countMessage, e->count);
  // A count no table holds leaves the rest of the table unreadable.
  if (e->count < 1 || e->count > TRICKS_MAX_BUTTONS || !Tricks_Contains(p, 2 * (e->count + 3))) return false;
  for (int j = 0; j < e->count; j++) e->buttons[j] = Tricks_ReadWord(p + 2 * (j + 1));
  e->key = static_cast<uint16_t>(Tricks_ReadWord(p + 2 * (e->count + 1)));
  e->flags = static_cast<uint16_t>(Tricks_ReadWord(p + 2 * (e->count + 2)));
  p += 2 * (e->count + 3);
  return true;
}

// Writes player table entries, never past the room of the table and its end word.
struct STableWriter {
  // Where the table starts; words counts the 16-bit words written so far, and full records that
  // the overflow was already reported.
  uint8_t* out;
  int words = 0;
  bool full = false;
  void Entry(int count, const int* buttons, uint16_t key, uint16_t flags) {
    // Needs room for count + 3 words and one spare for the end word. With the 512 words of the
    // message, a two-button entry still fits at word 506 but not at 507. An entry is written whole
    // or not at all, and a shorter one may still fit after a refusal.
    if (words + count + 3 + 1 > TRICKS_PLAYER_TABLE_WORDS) {
      if (!full) QASSERT(0, "Trick table is too big (must be 512 shorts or less)");
      full = true;
      return;
    }
    Put(count);
    for (int j = 0; j < count; j++) Put(buttons[j]);
    Put(static_cast<int16_t>(key));
    Put(static_cast<int16_t>(flags));
  }
  // Does no bounds check of its own: Entry checks the room beforehand, and the closing zero uses
  // the word Entry keeps free.
  void Put(int v) { Tricks_WriteWord(out + 2 * words++, static_cast<int16_t>(v)); }
};

// The trick choices of a player slot and the skater they belong to.
int Choices(int slot, uint8_t choices[TRICKDB_CHOICE_BYTES]) {
  // A loaded skater's tricks come from its save copy, while its key table is the one of the first
  // custom row.
  if (GSkaterManager.IsLoadedSkater(slot)) {
    memcpy(choices, GSkaterManager.GetLoadedTricks(slot), TRICKDB_CHOICE_BYTES);
    return Get_Custom_Skater(0);
  }
  const int skater = Get_Selected_Skater(slot);
  const SCharacterProgress* progress = Career_GetProgress(skater);
  // The copy below takes the trick slots, special tricks and special keys as one block. The
  // assertion stops the build if the fields are moved or resized so that the block no longer has
  // the expected length.
  static_assert(offsetof(SCharacterProgress, specialKeys) + CAREER_SPECIAL_SLOTS -
                    offsetof(SCharacterProgress, trickSlots) == TRICKDB_CHOICE_BYTES);
  memcpy(choices, reinterpret_cast<const uint8_t*>(progress) + offsetof(SCharacterProgress, trickSlots),
         TRICKDB_CHOICE_BYTES);
  return skater;
}

}  // namespace

// Returns null for a code outside 1 to 12; DumpPlayerTable then prints the number instead.
const char* TrickDb_ButtonName(int code) {
  static const char* const kNames[13] = {nullptr, "U", "D", "L", "R", "UL", "UR", "DL", "DR", "G", "K", "J", "Gr"};
  return code >= 1 && code <= 12 ? kNames[code] : nullptr;
}

// Edits the name in place. For a grind it drops one "fs " or "bs " at position 0 or 1, the latter
// allowing for an opening brace: "{fs 50-50}" becomes "{50-50}" and, once the braces go, "50-50".
// The name must already be in lower case.
void CleanTrickName(char* name, bool grind) {
  if (grind) {
    for (int at = 0; at < 2 && name[at]; at++) {
      if ((name[at] == 'f' || name[at] == 'b') && name[at + 1] == 's' && name[at + 2] == ' ') {
        // The ranges overlap, hence memmove; the added 1 carries the terminator along.
        memmove(name + at, name + at + 3, strlen(name + at + 3) + 1);
        break;
      }
    }
  }
  // The write position never passes the read position, so no second buffer is needed.
  char* w = name;
  for (const char* r = name; *r; r++)
    if (*r != '{' && *r != '}') *w++ = *r;
  *w = 0;
}

CTrickDb::CTrickDb() {
  mCount = 0;
  // Without a trick file the database stays empty (the career keeps no default tricks).
  if (!GTricks && !FileIO_Exists("tricks.bin")) {
    Log_Printf("No tricks.bin: the trick database is empty\n");
    return;
  }
  // The result is kept because the destructor calls UnloadTricks only when this call returned
  // true.
  mOwnsFile = LoadTricks();
  // Called for its check of the key table slots; the returned table is not needed here.
  if (GTricks) KeyTable(0);
  QASSERT(GAllTricks, "GAllTricks doesn't exist");
  if (!GTricks || !GAllTricks) return;
  const uint8_t* p = GAllTricks;
  SEntry e;
  while (NextEntry(p, &e, "Unlikely NumButtons (%d) in All Tricks\n")) {
    uint16_t category = 0;
    // The last button decides the category: up, up, GR is a grind, and a combination ending in up
    // or down is a manual. An unknown button leaves the category 0, but the trick is still added.
    switch (e.buttons[e.count - 1]) {
      case U:
      case D: category = TRICKDB_MANUAL; break;
      case G: category = TRICKDB_FLIP; break;
      case K: category = TRICKDB_GRAB; break;
      case GR: category = TRICKDB_GRIND; break;
      default: QASSERT(0, "Unrecognized trick type"); break;
    }
    AddFromScript(Tricks_At(e.key), e.key, category, e.flags);
  }
}

CTrickDb::~CTrickDb() {
  if (mOwnsFile) UnloadTricks();
}

// Gathers a trick's name, cost and categories by walking its script up to TOP_END, then hands them
// to AddTrick. A script without a name or cost command keeps "Unknown trick" and 123.
void CTrickDb::AddFromScript(uint8_t* script, uint16_t key, uint16_t flags, uint16_t tableFlags) {
  QASSERT(script, "No trick data");
  if (!script) return;
  char name[256] = "Unknown trick";
  int32_t cost = 123;
  int costs = 0;
  bool named = false, menuNamed = false;
  // Every command is at least a byte, so the walk ends within the image.
  for (uint8_t* p = script; p && Tricks_Contains(p, 1) && *p != TOP_END;
       p = const_cast<uint8_t*>(TrickScript_SkipCommand(p))) {
    switch (*p) {
      case TOP_NAME:
        if (!named) {
          TakeName(p + 1, name, sizeof name);
          CleanTrickName(name, (flags & TRICKDB_GRIND) != 0);
          named = true;
        }
        break;
      // The first menu name beats a plain name wherever the two stand: it overwrites an earlier
      // one, and setting named makes the walk ignore a later one.
      case TOP_MENU_NAME:
        if (!menuNamed) {
          TakeName(p + 1, name, sizeof name);
          CleanTrickName(name, (flags & TRICKDB_GRIND) != 0);
          named = menuNamed = true;
        }
        break;
      case TOP_COST:
        // The last cost in the script wins; the count serves only the warning.
        if (Tricks_Contains(p, 3)) cost = Tricks_ReadWord(p + 1);
        if (++costs > 1) Log_Printf("Warning:  Cost listed %d times for %s\n", costs, name);
        break;
      case TOP_CATEGORY:
        // Categories add up with the one taken from the button. A grind category counts for name
        // cleaning only when it comes before the name command.
        if (Tricks_Contains(p, 3)) flags = static_cast<uint16_t>(flags | Tricks_ReadWord(p + 1));
        break;
      default: break;
    }
  }
  AddTrick(name, flags, cost, key, tableFlags);
}

// The key identifies a trick. A new key appends an entry; a known one keeps its name, cost and
// index and only gains flags, so a trick listed under several combinations has one entry.
void CTrickDb::AddTrick(const char* name, uint16_t flags, int32_t cost, uint16_t key, uint16_t tableFlags) {
  STrick* t = GetTrickByKey(key);
  if (!t) {
    QASSERT(mCount < TRICKDB_MAX_TRICKS, "Too many tricks in database");
    if (mCount >= TRICKDB_MAX_TRICKS) return;
    QASSERT(strlen(name) < TRICKDB_NAME_SIZE, "Name too long");
    t = &mTricks[mCount++];
    snprintf(t->name, sizeof t->name, "%s", name);
    t->key = key;
    t->cost = cost;
    t->flags = flags;
    t->tableFlags = tableFlags;
  } else if ((tableFlags & TRICKDB_SPECIAL) && !(t->flags & TRICKDB_SPECIAL)) {
    QASSERT(0, "Trick has been listed twice as both normal AND special");
    t->flags |= TRICKDB_SPECIAL;
    t->tableFlags |= TRICKDB_SPECIAL;
  }
  if (tableFlags & TRICKDB_GRIND) t->flags |= TRICKDB_GRIND;
  // Must come after the grind line. A trick ending in GR arrives as a grind, and the lip flag of
  // the table turns it into a lip trick, even when the table sets both flags.
  if (tableFlags & TRICKDB_LIP) t->flags = static_cast<uint16_t>((t->flags | TRICKDB_LIP) & ~TRICKDB_GRIND);
  if (tableFlags & TRICKDB_SPECIAL) t->flags |= TRICKDB_SPECIAL;
  if (tableFlags & TRICKDB_MANUAL) t->flags |= TRICKDB_MANUAL;
  if (tableFlags & 0x1000) t->flags |= 0x1000;
  // Compares only as many characters as an entry can store, so a name that was cut short still
  // matches its full form.
  QASSERT(strncmp(t->name, name, sizeof t->name - 1) == 0, "Bad name %s %s in duplicate trick", t->name, name);
}

// Returns a pointer into mTricks, or null. SetDefaultKeys subtracts mTricks from it to get the
// index it stores.
STrick* CTrickDb::GetTrickByKey(uint16_t key) {
  for (int i = 0; i < mCount; i++)
    if (mTricks[i].key == key) return &mTricks[i];
  return nullptr;
}

// A missing key raises an assertion and gives -1, so a caller that is unsure asks GetTrickByKey
// first, as SetDefaultTricks does.
int CTrickDb::GetTrickIndex(uint16_t key) {
  for (int i = 0; i < mCount; i++)
    if (mTricks[i].key == key) return i;
  QASSERT(0, "Trick not found\n");
  return -1;
}

STrick* CTrickDb::GetTrick(int i) {
  QASSERT(i >= 0 && i < mCount, "Out of range index %d", i);
  return i >= 0 && i < mCount ? &mTricks[i] : nullptr;
}

// Counts up to the row of count 0, which gives 30.
int CTrickDb::GetNumCombos() {
  int n = 0;
  while (kCombos[n].count != 0) n++;
  return n;
}

int CTrickDb::GetComboButtonCount(int i) {
  QASSERT(i >= 0 && i < TRICKDB_COMBOS, "Out of range button index");
  return i >= 0 && i < TRICKDB_COMBOS ? kCombos[i].count : 0;
}

int CTrickDb::GetComboButton(int i, int j) {
  QASSERT(i >= 0 && i < TRICKDB_COMBOS, "Out of range button index");
  if (i < 0 || i >= TRICKDB_COMBOS) return 0;
  QASSERT(j >= 0 && j < kCombos[i].count, "Out of range press index");
  return j >= 0 && j < kCombos[i].count ? kCombos[i].buttons[j] : 0;
}

namespace {
int FindRow(const SComboRow* rows, int n, int count, const int* buttons) {
  QASSERT(count >= 1 && count <= 4, "Unlikely NumButtons (%d) in trick table for skater %d\n", count, 0);
  QASSERT(buttons, "No pointer to buttons list");
  // A row holds three buttons, so a count of 4 passes the assertion but can match nothing. Leaving
  // here also keeps SameButtons inside the row's array.
  if (count < 1 || count > 3 || !buttons) return -1;
  for (int i = 0; i < n; i++)
    if (SameButtons(rows[i], count, buttons)) return i;
  return -1;
}
}  // namespace

int CTrickDb::FindCombo(int count, const int* buttons) {
  return FindRow(kCombos, TRICKDB_COMBOS, count, buttons);
}

int CTrickDb::FindSpecialCombo(int count, const int* buttons) {
  return FindRow(kSpecials.rows, TRICKDB_SPECIAL_COMBOS, count, buttons);
}

// Marks the tricks of the skater's key table as owned, at cost 0 so no money is spent. Tricks
// already owned stay owned.
void CTrickDb::SetDefaultTricks(int skater) {
  if (skater < 0 || skater >= TRICKS_KEY_ROWS) {
    Log_Printf("No default tricks for skater %d\n", skater);
    return;
  }
  SCharacterProgress* progress = Career_GetProgress(skater);
  const uint8_t* p = KeyTable(skater);
  SEntry e;
  while (p && NextEntry(p, &e, "Unlikely NumButtons (%d) in trick table\n")) {
    if (GetTrickByKey(e.key)) Career_BuyTrick(progress, GetTrickIndex(e.key), 0);
  }
}

// Replaces the skater's key choices with those of its key table. The table is read twice, for
// ordinary tricks and then for specials, because the two use different row lists and different
// career fields.
void CTrickDb::SetDefaultKeys(int skater) {
  if (skater < 0 || skater >= TRICKS_KEY_ROWS) {
    Log_Printf("No default keys for skater %d\n", skater);
    return;
  }
  SCharacterProgress* progress = Career_GetProgress(skater);
  memset(progress->trickSlots, TRICKDB_EMPTY, sizeof progress->trickSlots);
  const uint8_t* table = KeyTable(skater);
  SEntry e;
  for (const uint8_t* p = table; p && NextEntry(p, &e, "Unlikely NumButtons (%d) in trick table\n");) {
    if (e.flags & TRICKDB_SPECIAL) continue;
    const STrick* t = GetTrickByKey(e.key);
    QASSERT(t, "Trick exists in skater %d's tricks, but not in alltricks", skater);
    if (!t) continue;
    // A combination outside the configurable rows is passed over, since BuildPlayerTable adds such
    // fixed tricks itself. If two entries share a combination, the later one stays.
    const int r = FindCombo(e.count, e.buttons);
    if (r >= 0) Career_SetTrickSlot(progress, r, static_cast<int>(t - mTricks));
  }
  // Emptying the tricks is enough to free the slots. Assignment looks for an empty trick, and
  // BuildPlayerTable skips such a slot before it reads the key.
  memset(progress->specialTricks, TRICKDB_EMPTY, sizeof progress->specialTricks);
  for (const uint8_t* p = table; p && NextEntry(p, &e, "Unlikely NumButtons (%d) in trick table\n");) {
    if (!(e.flags & TRICKDB_SPECIAL)) continue;
    const STrick* t = GetTrickByKey(e.key);
    QASSERT(t, "Trick exists in skater %d's tricks, but not in alltricks", skater);
    if (!t) continue;
    const int r = FindSpecialCombo(e.count, e.buttons);
    if (r < 0) {
      QASSERT(0, "Unrecognized special key combo for skater %d %s", skater, t->name);
      continue;
    }
    const bool ok = Career_AssignSpecialTrick(progress, r, static_cast<int>(t - mTricks));
    QASSERT(ok, "%s has too many special tricks (limit of %d)", GSkaterProfiles[skater].name, CAREER_SPECIAL_SLOTS);
  }
}

// Copies a skater's key table into combos and returns the number of entries. The flags come from
// the database and not from the table, so they include the categories found in the script.
int CTrickDb::ReadKeyTable(int skater, STrickCombo* combos, int max) {
  QASSERT(combos, "No pointer to return combo list");
  if (!combos) return 0;
  const uint8_t* p = KeyTable(skater);
  int n = 0;
  while (p && Tricks_Contains(p, 2)) {
    const int at = static_cast<int>(p - GTricks);
    const int count = Tricks_ReadWord(p);
    if (count == 0) break;
    QASSERT(count >= 1 && count <= TRICKS_MAX_BUTTONS, "Unlikely NumButtons (%d) in trick table @ %d\n", count, at);
    if (count < 1 || count > TRICKS_MAX_BUTTONS || !Tricks_Contains(p, 2 * (count + 3))) break;
    const uint8_t* entry = p;
    // Moves on before the button count is judged, so that skipping an entry below still leads to
    // the next one.
    p += 2 * (count + 3);
    // The player tables hold three buttons at most.
    QASSERT(count < 4, "Too many buttons");
    if (count >= 4) continue;
    QASSERT(n < TRICKDB_MAX_TRICKS && n < max, "Too many player tricks");
    if (n >= TRICKDB_MAX_TRICKS || n >= max) break;
    STrickCombo& c = combos[n++];
    c.count = count;
    for (int j = 0; j < 3; j++) c.buttons[j] = j < count ? Tricks_ReadWord(entry + 2 * (j + 1)) : 0;
    c.key = static_cast<uint16_t>(Tricks_ReadWord(entry + 2 * (count + 1)));
    const STrick* t = GetTrickByKey(c.key);
    // A key the database does not know gets no flags, so it matches no pass of BuildPlayerTable
    // and is left out.
    c.flags = t ? t->flags : 0;
  }
  return n;
}

// Writes a slot's complete trick table to out, which must lie inside the tricks.bin image with
// room for a full table. The skater's key table supplies the fixed tricks, the stored choices
// supply the rest.
void CTrickDb::BuildPlayerTable(int slot, uint8_t* out) {
  QASSERT(out, "No tricks table buffer");
  if (!out || !GTricks || !Tricks_Contains(out, 2 * TRICKS_PLAYER_TABLE_WORDS)) {
    Log_Printf("No trick table for player %d: tricks.bin is not loaded\n", slot);
    return;
  }
  uint8_t choices[TRICKDB_CHOICE_BYTES];
  const int skater = Choices(slot, choices);
  // Static, so calls share one buffer; it is refilled by the line below before use.
  static STrickCombo combos[TRICKDB_MAX_TRICKS];
  const int n = ReadKeyTable(skater, combos, TRICKDB_MAX_TRICKS);

  STableWriter w{out};
  // The order of the masks is the order of the entries in the table. It puts up, up, GR (0x800)
  // ahead of up, GR (0x4000), and the flips and grabs last.
  static const uint16_t kMasks[5] = {0x1000, 0x800, 0x2000, 0x4000, 0x600};
  for (uint16_t mask : kMasks) {
    if (mask == 0x2000) {
      for (int i = 0; i < CAREER_SPECIAL_SLOTS; i++) {
        // The choices hold the trick slots first, then the special tricks, then their keys in the
        // same order, so a special and its key lie CAREER_SPECIAL_SLOTS bytes apart.
        const int id = choices[TRICKDB_CHOICE_SLOTS + i];
        if (id == TRICKDB_EMPTY) continue;
        const int k = choices[TRICKDB_CHOICE_SLOTS + CAREER_SPECIAL_SLOTS + i];
        QASSERT(k < 50, "Unlikely key combo index");
        const STrick* t = GetTrick(id);
        // Only the 36 special rows exist.
        if (k >= TRICKDB_SPECIAL_COMBOS || !t) continue;
        const SComboRow& row = kSpecials.rows[k];
        const int buttons[3] = {row.buttons[0], row.buttons[1], row.buttons[2]};
        w.Entry(row.count, buttons, t->key, t->tableFlags);
      }
    }
    // The fixed tricks: combinations the player cannot reassign.
    for (int i = 0; i < n; i++) {
      const STrickCombo& c = combos[i];
      // Specials were written from the choices above. A configurable combination is skipped
      // because the player's choice for that row replaces the skater's default.
      if ((c.flags & TRICKDB_SPECIAL) || !(c.flags & mask) || FindCombo(c.count, c.buttons) >= 0) continue;
      const STrick* t = GetTrickByKey(c.key);
      QASSERT(t, "Generic trick not found");
      if (t) w.Entry(c.count, c.buttons, c.key, t->tableFlags);
    }
    // The slot tricks, by row group.
    for (int g = 0; g < 4; g++) {
      for (int r = 0; r < TRICKDB_COMBOS; r++) {
        const SComboRow& row = kCombos[r];
        if (!(row.mask & mask) || row.group != g || choices[r] == TRICKDB_EMPTY) continue;
        // A choice is an index into mTricks, so it means the same trick only while tricks.bin
        // lists its tricks in the same order.
        const STrick* t = choices[r] < mCount ? &mTricks[choices[r]] : nullptr;
        QASSERT(t, "Trick not found\n");
        if (!t) continue;
        const int buttons[3] = {row.buttons[0], row.buttons[1], row.buttons[2]};
        w.Entry(row.count, buttons, t->key, t->tableFlags);
      }
    }
  }
  w.Put(0);
}

// Rebuilds the player tables from the current choices, with a database that lives only for this
// call. The second table is touched only with exactly two players, so otherwise it keeps its old
// contents.
void TrickDb_SetupPlayerTricks() {
  CTrickDb* db = new CTrickDb;
  db->BuildPlayerTable(0, GPlayer1Tricks);
  if (GNumPlayers == 2) db->BuildPlayerTable(1, GPlayer2Tricks);
  delete db;
}

// --- diagnostics ---

void CTrickDb::Dump() {
  for (int i = 0; i < mCount; i++) {
    const STrick& t = mTricks[i];
    Log_Printf("%sTRICK #%3d: %s %04x %04x %04x $%d\n", (t.flags & TRICKDB_SPECIAL) ? "SPECIAL " : "", i, t.name, t.key,
               t.flags, t.tableFlags, t.cost);
  }
  // Names read from scripts are put in lower case, so the capital U shows that the default name
  // was never replaced.
  for (int i = 0; i < mCount; i++)
    if (strcmp(mTricks[i].name, "Unknown trick") == 0)
      Log_Printf("WARNING:  Unspecified name for trick %s\n", mTricks[i].name);
}

void CTrickDb::DumpPlayerTable(const uint8_t* table) {
  const uint8_t* p = table;
  SEntry e;
  for (int i = 0; p && NextEntry(p, &e, "Unlikely NumButtons (%d) in trick table\n"); i++) {
    const STrick* t = GetTrickByKey(e.key);
    Log_Printf("PLAYER TRICK #%3d: %s %04x {", i, t ? t->name : "????", e.key);
    for (int j = 0; j < e.count; j++) {
      if (const char* name = TrickDb_ButtonName(e.buttons[j]))
        Log_Printf(" %s", name);
      else
        Log_Printf(" Unrecognized pad %d", e.buttons[j]);
    }
    Log_Printf(" } %04x\n", e.flags);
  }
}

namespace {
// Reads a little-endian value byte by byte, so the address needs no alignment: 10 02 00 00 in hex
// gives 528. The top byte is widened as unsigned to keep the shift out of the sign bit.
int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
}  // namespace

// Logs the animation bytes used by the built-in set and by each trick, largest first within a
// group. Sizes come from the animation table, which has a count followed by 8-byte entries that
// begin with an offset.
void CTrickDb::ReportAnimSizes() {
  const int region = Spool_FindRegion("jl7anim");
  QASSERT(region >= 0 && Regions[region].animTable, "Bad region");
  if (region < 0 || !Regions[region].animTable) return;
  const SRegion& r = Regions[region];
  const uint8_t* table = r.animTable;
  const int32_t count = Read32(table);
  const uint8_t* end = r.image + r.imageSize;
  auto size = [&](int anim) -> int32_t {
    QASSERT(anim >= 0 && anim + 1 < count, "Bad anim index\n");
    // A size is the next entry's offset minus this one's, so both entries must lie in the image:
    // animation 3 reads at bytes 28 and 36 and needs the table up to byte 44. The last animation
    // has no successor and counts as 0.
    if (anim < 0 || anim + 1 >= count || table + 4 + 8 * (anim + 2) > end) return 0;
    return Read32(table + 4 + 8 * (anim + 1)) - Read32(table + 4 + 8 * anim);
  };
  ExtraAnims_Reset();
  int32_t defaults = 0;
  for (int i = 0; i < EXTRA_ANIMS_BUILTIN; i++) defaults += size(GExtraAnims[i]);
  Log_Printf("DEFAULT ANIMS = %d bytes\n", defaults);
  int32_t total = defaults;
  struct SSized {
    int trick;
    int32_t size;
  };
  static SSized sized[TRICKDB_MAX_TRICKS];
  const struct {
    const char* title;
    uint16_t mask;
    bool special;
  } kGroups[3] = {{"LIP TRICKS\n", 0x4000, false},
                  {"FLIP/GRAB/MISCELLANEOUS TRICKS\n", 0x600, false},
                  {"SPECIAL TRICKS\n", 0x8000, true}};
  for (const auto& group : kGroups) {
    Log_Printf("%s", group.title);
    int n = 0;
    for (int i = 0; i < mCount; i++) {
      const STrick& t = mTricks[i];
      const bool special = (t.flags & TRICKDB_SPECIAL) != 0;
      // Specials are kept out of the first two groups, so that they are listed under their own
      // title only.
      if (!(t.flags & group.mask) || (!group.special && special)) continue;
      int32_t bytes = 0;
      const uint8_t* script = Tricks_At(t.key);
      for (const uint8_t* p = script; p && Tricks_Contains(p, 1) && *p != TOP_END; p = TrickScript_SkipCommand(p)) {
        if (*p != TOP_ANIM || !Tricks_Contains(p, 3)) continue;
        const int anim = Tricks_ReadWord(p + 1);
        bool builtin = false;
        // Built-in animations are already in the default total, so a trick is not charged for
        // them.
        for (int k = 0; k < EXTRA_ANIMS_BUILTIN; k++) builtin = builtin || GExtraAnims[k] == anim;
        if (!builtin) bytes += size(anim);
      }
      sized[n++] = {i, bytes};
    }
    // The stable sort leaves tricks of equal size in database order.
    std::stable_sort(sized, sized + n, [](const SSized& a, const SSized& b) { return a.size > b.size; });
    for (int k = 0; k < n; k++) {
      Log_Printf("%d: name = %s size = %d\n", k, mTricks[sized[k].trick].name, sized[k].size);
      total += sized[k].size;
    }
  }
  // Only a rough figure: an animation used by several tricks is added once for each of them.
  Log_Printf("TOTAL JL7ANIM SIZE = (roughly) %d bytes\n", total);
}
