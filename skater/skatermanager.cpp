/*
 * Keeps the skater roster as a table indexed by skater id, and the state of what each player slot
 * has picked. A pick goes from Set_Selected_Skater through the manager to Assign, which stores the
 * id, the custom index and the costume last worn by that skater; the model, deck, name and face
 * lookups then go back to the roster row by id. A slot can also hold a loaded copy of a custom
 * skater, and while its flag is set the slot's name and face follow that copy. Methods without a
 * slot argument work on the current slot, so SetCurrentSlot has to come first.
 */
#include "skater/skatermanager.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "modes/career.h"

// --- the roster ---

namespace {

// Every professional deck set rates its decks the same way: the better decks come later.
#define QV_DECK(brand, n, w, s, d) {"q9d" brand #n ".bmp", brand " deck " #n, 0, w, s, d, {0, 0}}
// The brand has to be a string literal, because the file and deck names are joined from adjacent
// literals: "ra" with deck 0 gives "q9dra0.bmp" and "ra deck 0". The order matters, since
// Skater_GetDeck uses the deck number as the index.
#define QV_DECKSET(brand)                                                                   \
  {QV_DECK(brand, 0, 1, 1, 1), QV_DECK(brand, 1, 2, 1, 1), QV_DECK(brand, 2, 2, 2, 1),       \
   QV_DECK(brand, 3, 2, 2, 2), QV_DECK(brand, 4, 3, 2, 2), QV_DECK(brand, 5, 3, 3, 2),       \
   QV_DECK(brand, 6, 3, 3, 3), QV_DECK(brand, 7, 4, 4, 4)}

// Each biography is a list of text lines closed by a null pointer, so its length is not stored
// anywhere; a new list needs the null too.
const char* const BioRider[] = {"Rides anything with a curve.", "Learned on a parking-lot ramp.", nullptr};
const char* const BioStreet[] = {"Lives for ledges and stairs.", nullptr};
const char* const BioVert[] = {"Happiest high above the coping.", nullptr};
const char* const BioHidden[] = {"Nobody knows where this one came from.", nullptr};
const char* const BioCustom[] = {"A skater of your own making.", nullptr};

// A costume of model base name m: the low-detail model adds an "l".
#define QV_COSTUME(m) {m, m "l"}
// A null model name marks an unused costume place, which Get_Num_Costumes does not count. Unused
// places belong at the end of a row, because the count is also the limit for valid costume
// indexes.
#define QV_NO_COSTUME {nullptr, nullptr}

}  // namespace

// A row's position is its skater id: 0-10 are the regular skaters, 11 and 12 the hidden ones,
// 13-16 the custom ones. The range checks below use 16 as the last id, and slots store these ids,
// so inserting or moving a row changes what a stored id refers to.
SSkaterProfile GSkaterProfiles[NUM_SKATERS] = {
    {{QV_COSTUME("sk1"), QV_COSTUME("sk1b"), QV_COSTUME("sk1c"), QV_COSTUME("sk1d")}, "Skater", "Skater",
     QV_DECKSET("ra"), {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0, 1, "q9face00.bmp", BioRider, "SKT", 0, 1, 0, 0, 1, nullptr},
    {{QV_COSTUME("sk2"), QV_COSTUME("sk2b"), QV_COSTUME("sk2c"), QV_COSTUME("sk2d")}, "Mara Velloso", "Mara",
     QV_DECKSET("mv"), {6, 4, 5, 5, 6, 4, 5, 5, 5, 5}, 1, 0, "q9face01.bmp", BioStreet, "MAR", SKATER_SECOND_VOICE,
     1, 0, 0, 2, nullptr},
    {{QV_COSTUME("sk3"), QV_COSTUME("sk3b"), QV_COSTUME("sk3c"), QV_COSTUME("sk3d")}, "Tobin Ashgrove", "Tobin",
     QV_DECKSET("ta"), {7, 5, 4, 6, 5, 4, 5, 4, 5, 5}, 2, 1, "q9face02.bmp", BioVert, "TOB", 0, 0, 0, 0, 3, nullptr},
    {{QV_COSTUME("sk4"), QV_COSTUME("sk4b"), QV_COSTUME("sk4c"), QV_COSTUME("sk4d")}, "Idris Kellaway", "Idris",
     QV_DECKSET("ik"), {4, 6, 6, 4, 5, 6, 5, 5, 4, 5}, 0, 0, "q9face03.bmp", BioStreet, "IDR", 0, 0, 0, 0, 4, nullptr},
    {{QV_COSTUME("sk5"), QV_COSTUME("sk5b"), QV_COSTUME("sk5c"), QV_COSTUME("sk5d")}, "Wren Castellan", "Wren",
     QV_DECKSET("wc"), {5, 5, 6, 5, 4, 5, 6, 5, 4, 5}, 1, 1, "q9face04.bmp", BioRider, "WRN", SKATER_SECOND_VOICE,
     0, 0, 0, 5, nullptr},
    {{QV_COSTUME("sk6"), QV_COSTUME("sk6b"), QV_COSTUME("sk6c"), QV_COSTUME("sk6d")}, "Dario Quint", "Dario",
     QV_DECKSET("dq"), {6, 6, 4, 5, 5, 5, 4, 5, 5, 5}, 2, 0, "q9face05.bmp", BioVert, "DAR", 0, 0, 0, 0, 6, nullptr},
    {{QV_COSTUME("sk7"), QV_COSTUME("sk7b"), QV_COSTUME("sk7c"), QV_COSTUME("sk7d")}, "Priya Halloran", "Priya",
     QV_DECKSET("ph"), {5, 4, 6, 6, 5, 5, 5, 4, 5, 5}, 0, 1, "q9face06.bmp", BioStreet, "PRI", SKATER_SECOND_VOICE,
     0, 0, 0, 7, nullptr},
    {{QV_COSTUME("sk8"), QV_COSTUME("sk8b"), QV_COSTUME("sk8c"), QV_COSTUME("sk8d")}, "Otto Brennick", "Otto",
     QV_DECKSET("ob"), {4, 5, 5, 5, 6, 5, 5, 6, 4, 5}, 1, 0, "q9face07.bmp", BioRider, "OTT", 0, 0, 0, 0, 8, nullptr},
    {{QV_COSTUME("sk9"), QV_COSTUME("sk9b"), QV_COSTUME("sk9c"), QV_COSTUME("sk9d")}, "Lena Sorvik", "Lena",
     QV_DECKSET("ls"), {5, 6, 5, 4, 5, 6, 4, 5, 5, 5}, 2, 1, "q9face08.bmp", BioVert, "LEN", SKATER_SECOND_VOICE,
     0, 0, 0, 9, nullptr},
    {{QV_COSTUME("sk10"), QV_COSTUME("sk10b"), QV_COSTUME("sk10c"), QV_COSTUME("sk10d")}, "Caleb Ormond", "Caleb",
     QV_DECKSET("co"), {6, 5, 5, 5, 4, 4, 6, 5, 5, 5}, 0, 0, "q9face09.bmp", BioStreet, "CAL", 0, 0, 0, 0, 10, nullptr},
    {{QV_COSTUME("sk11"), QV_COSTUME("sk11b"), QV_COSTUME("sk11c"), QV_COSTUME("sk11d")}, "Yuki Tamsin", "Yuki",
     QV_DECKSET("yt"), {5, 5, 4, 6, 6, 5, 5, 5, 4, 5}, 1, 1, "q9face10.bmp", BioRider, "YUK", SKATER_SECOND_VOICE,
     0, 0, 0, 11, nullptr},
    // Hidden characters: two costumes each, never in the default high scores.
    {{QV_COSTUME("hid1"), QV_COSTUME("hid1b"), QV_NO_COSTUME, QV_NO_COSTUME}, "The Night Courier", "Courier",
     QV_DECKSET("nc"), {8, 8, 7, 7, 8, 7, 7, 8, 7, 8}, 2, 0, "q9face11.bmp", BioHidden, "NCR",
     SKATER_TWO_COSTUMES | SKATER_NO_HIGHSCORE | 0x40, 0, 0, 0, 12, nullptr},
    {{QV_COSTUME("hid2"), QV_COSTUME("hid2b"), QV_COSTUME("hid2c"), QV_NO_COSTUME}, "Copper Jack", "Jack",
     QV_DECKSET("cj"), {7, 7, 8, 8, 7, 8, 8, 7, 7, 8}, 0, 1, "q9face12.bmp", BioHidden, "CPJ",
     SKATER_THREE_COSTUMES | SKATER_NO_HIGHSCORE | 0x80, 0, 0, 0, 13, nullptr},
    // The four custom-skater rows: their looks come from the career's custom records, their
    // availability from those records' used flags.
    {{QV_COSTUME("jl7def"), QV_NO_COSTUME, QV_NO_COSTUME, QV_NO_COSTUME}, "Custom A", "Custom", QV_DECKSET("cs"),
     {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 2, 0, "q9face13.bmp", BioCustom, "CUS", SKATER_CUSTOM | SKATER_NO_HIGHSCORE, 1, 0,
     0, 0, nullptr},
    {{QV_COSTUME("jl7def"), QV_NO_COSTUME, QV_NO_COSTUME, QV_NO_COSTUME}, "Custom B", "Custom", QV_DECKSET("cs"),
     {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 2, 0, "q9face13.bmp", BioCustom, "CUS", SKATER_CUSTOM | SKATER_NO_HIGHSCORE, 1, 0,
     0, 0, nullptr},
    {{QV_COSTUME("jl7def"), QV_NO_COSTUME, QV_NO_COSTUME, QV_NO_COSTUME}, "Custom C", "Custom", QV_DECKSET("cs"),
     {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 2, 0, "q9face13.bmp", BioCustom, "CUS", SKATER_CUSTOM | SKATER_NO_HIGHSCORE, 1, 0,
     0, 0, nullptr},
    {{QV_COSTUME("jl7def"), QV_NO_COSTUME, QV_NO_COSTUME, QV_NO_COSTUME}, "Custom D", "Custom", QV_DECKSET("cs"),
     {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 2, 0, "q9face13.bmp", BioCustom, "CUS", SKATER_CUSTOM | SKATER_NO_HIGHSCORE, 1, 0,
     0, 0, nullptr},
};
const int GSkaterProfileCount = NUM_SKATERS;
// Nonzero makes Get_Skater_Model hand out the low-detail names instead of the full ones.
int32_t GLowDetailModels;

namespace {

// Decks 8-19 of a custom row, shared by every custom skater.
const SSkaterDeck CustomDecks[NUM_CUSTOM_DECKS] = {
    QV_DECK("cu", 8, 1, 1, 1),  QV_DECK("cu", 9, 2, 2, 2),  QV_DECK("cu", 10, 3, 3, 3), QV_DECK("cu", 11, 4, 4, 4),
    QV_DECK("cu", 12, 5, 5, 5), QV_DECK("cu", 13, 1, 1, 1), QV_DECK("cu", 14, 2, 2, 2), QV_DECK("cu", 15, 3, 3, 3),
    QV_DECK("cu", 16, 4, 4, 4), QV_DECK("cu", 17, 5, 5, 5), QV_DECK("cu", 18, 1, 1, 1), QV_DECK("cu", 19, 2, 2, 2),
};

// Indexes the roster without a range check, so the id must already be known to be valid.
bool IsCustomRow(int id) { return (GSkaterProfiles[id].flags & SKATER_CUSTOM) != 0; }

}  // namespace

// Decks 0-7 come from the skater's own row. Custom skaters may go on to 19, and those higher
// numbers come from the shared table: deck 10 is its entry 2. A bad skater or deck number gives
// null, which the caller has to expect.
const SSkaterDeck* Skater_GetDeck(int skater, int deck) {
  if (skater < 0 || skater > 16) {
    QASSERT(0, "illegal set number");
    return nullptr;
  }
  // Looked up only after the skater's range check, since IsCustomRow reads the roster directly.
  const bool custom = IsCustomRow(skater);
  if (deck < 0 || deck > (custom ? 19 : 7)) {
    QASSERT(0, "illegal deck number");
    return nullptr;
  }
  return deck < NUM_ROSTER_DECKS ? &GSkaterProfiles[skater].decks[deck] : &CustomDecks[deck - NUM_ROSTER_DECKS];
}

// Counts the named costumes, stopping early where a flag limits the row: id 11 stops before index
// 2 and gives 2, id 12 stops before index 3 and gives 3, and a custom row has one named costume
// and gives 1.
int Get_Num_Costumes(int id) {
  // An id from a replay or a save may be anything: a row that does not exist has no costume.
  if (id < 0 || id >= NUM_SKATERS) return 0;
  const SSkaterProfile& row = GSkaterProfiles[id];
  int count = 0;
  for (int c = 0; c < NUM_COSTUMES; c++) {
    if (c == 2 && (row.flags & SKATER_TWO_COSTUMES)) break;
    if (c == 3 && (row.flags & SKATER_THREE_COSTUMES)) break;
    if (row.costumes[c].model) count++;
  }
  return count;
}

// Failure gives an empty string rather than null, also when the row has no low-detail name. An
// invalid skater id ends here too, because its costume count is 0 and no index is below that.
const char* Get_Skater_LowModel(int skater, int costume) {
  const int count = Get_Num_Costumes(skater);
  if (costume < 0 || costume >= count) {
    QASSERT(0, "Bad costume index");
    return "";
  }
  const char* name = GSkaterProfiles[skater].costumes[costume].lowModel;
  return name ? name : "";
}

// The index is checked against the costume count before the roster is read, which also covers a
// bad skater id.
const char* Get_Skater_Model(int skater, int costume) {
  const int count = Get_Num_Costumes(skater);
  if (costume < 0 || costume >= count) {
    QASSERT(0, "Bad costume index %d %d %d", costume, count, skater);
    return "";
  }
  if (GLowDetailModels) return Get_Skater_LowModel(skater, costume);
  return GSkaterProfiles[skater].costumes[costume].model;
}

// The index is the number of custom rows before this one, so id 13 gives 0 and id 15 gives 2. It
// selects the matching record in the career's custom skaters.
int Get_Custom_Index(int id) {
  QASSERT(IsCustomRow(id), "Not a custom skater %d", id);
  int n = 0;
  for (int row = 0; row < id; row++)
    if (IsCustomRow(row)) n++;
  return n;
}

// The inverse of Get_Custom_Index: 0 gives id 13 and 2 gives id 15. An index with no matching row
// falls back to id 0, which is not a custom row.
int Get_Custom_Skater(int n) {
  for (int row = 0, k = 0; row < NUM_SKATERS; row++)
    if (IsCustomRow(row)) {
      if (k == n) return row;
      k++;
    }
  QASSERT(0, "Out of range custom skater index");
  return 0;
}

// --- the skater manager ---

CSkaterManager GSkaterManager;

// The common guard of the slot methods: it reports a bad slot and also returns false, so the
// caller can leave before touching the arrays.
bool CSkaterManager::SlotOk(int slot) {
  const bool ok = slot >= 0 && slot < NUM_SKATER_SLOTS;
  QASSERT(ok, "Out of range slot");
  return ok;
}

// A bad slot leaves the previous current slot in place.
void CSkaterManager::SetCurrentSlot(int slot) {
  if (SlotOk(slot)) mCurrent = slot;
}

int CSkaterManager::GetCurrentSkater() { return GetSkater(mCurrent); }
int CSkaterManager::GetCurrentCostume() { return GetCostume(mCurrent); }
int CSkaterManager::GetCurrentCustom() { return SlotOk(mCurrent) ? mSlots[mCurrent].custom : 0; }

int CSkaterManager::GetSkater(int slot) { return SlotOk(slot) ? mSlots[slot].skater : 0; }
int CSkaterManager::GetCostume(int slot) { return SlotOk(slot) ? mSlots[slot].costume : 0; }

void CSkaterManager::SetCustom(int slot, int n) {
  if (!SlotOk(slot)) return;
  QASSERT(n >= 0 && n <= 3, "Out of range custom skater");
  mSlots[slot].custom = n;
}

// Costumes are remembered by skater and not by slot, so two slots share the memory for the same
// skater.
int CSkaterManager::GetRememberedCostume(int skater) {
  return skater >= 0 && skater < NUM_SKATERS ? mRememberedCostumes[skater] : 0;
}

bool CSkaterManager::IsLoadedSkater(int slot) { return SlotOk(slot) && mLoaded[slot].loaded != 0; }

// Only the flag is dropped; the copied tricks and info stay in the slot until the next load
// overwrites them.
void CSkaterManager::ClearLoadedSkater() {
  if (SlotOk(mCurrent)) mLoaded[mCurrent].loaded = 0;
}

// The pointer leads into the slot's own record, so a later SetLoadedSkater on that slot changes
// the bytes behind it.
const uint8_t* CSkaterManager::GetLoadedTricks(int slot) {
  if (!SlotOk(slot)) return nullptr;
  QASSERT(mLoaded[slot].loaded, "Unused loaded skater!");
  return mLoaded[slot].tricks;
}

// The slot is not checked here; SelectSkater and SetSkater do that before calling. A bad id leaves
// the slot unchanged.
void CSkaterManager::Assign(int slot, int id) {
  if (id < 0 || id >= NUM_SKATERS) return;
  SSkaterSlot& s = mSlots[slot];
  // Done before the test for an unchanged id, so picking the same custom row again still restores
  // its index after SetCustom has changed it.
  if (IsCustomRow(id)) s.custom = Get_Custom_Index(id);
  // Picking the same skater again keeps the costume the slot is wearing.
  if (id == s.skater) return;
  s.skater = id;
  s.costume = mRememberedCostumes[id];
  QASSERT(s.costume < Get_Num_Costumes(id), "Bad costume index %d %d %d", s.costume, Get_Num_Costumes(id), id);
}

void CSkaterManager::SelectSkater(int id) {
  QASSERT(id >= 0 && id <= 16, "Out of range skater");
  if (SlotOk(mCurrent)) Assign(mCurrent, id);
}

void CSkaterManager::SetSkater(int slot, int id) {
  if (SlotOk(slot)) Assign(slot, id);
}

// With wrap set, stepping past the last costume returns to the first: id 11 has two, so costume 2
// becomes 0. The choice is also remembered for the skater, and Assign brings it back when that
// skater is picked again.
void CSkaterManager::SetCostume(int slot, int costume, int wrap) {
  if (!SlotOk(slot)) return;
  const int skater = mSlots[slot].skater;
  if (wrap && costume >= Get_Num_Costumes(skater)) costume = 0;
  mSlots[slot].costume = costume;
  if (skater >= 0 && skater < NUM_SKATERS) mRememberedCostumes[skater] = costume;
}

// Copies custom skater n into the current slot: the tricks from the career progress of its roster
// row, the info from the custom record. For n = 1 these are row 14 and record 1. Being copies,
// they do not follow later changes in the career.
void CSkaterManager::SetLoadedSkater(int n) {
  if (!SlotOk(mCurrent)) return;
  QASSERT(n >= 0 && n <= 3, "Out of range custom skater");
  // The check has to come before the copy, since n indexes the career's custom records.
  if (n < 0 || n >= CUSTOM_SLOTS) return;
  SLoadedSkater& l = mLoaded[mCurrent];
  l.loaded = 1;
  memcpy(l.tricks, Career_GetProgress(Get_Custom_Skater(n))->trickSlots, LOADED_TRICK_BYTES);
  memcpy(&l.info, &GCareer.customSkaters[n], sizeof(SCustomInfo));
}

// Exchanges the slot's loaded info with the career record of the same number, so slot 1 trades
// with record 1. A second call puts both back. The tricks are not exchanged.
void CSkaterManager::SwapLoadedSkater(int slot) {
  if (!SlotOk(slot)) return;
  QASSERT(mLoaded[slot].loaded, "Unused loaded skater!");
  if (!mLoaded[slot].loaded || slot >= CUSTOM_SLOTS) return;
  uint8_t* a = reinterpret_cast<uint8_t*>(&mLoaded[slot].info);
  uint8_t* b = reinterpret_cast<uint8_t*>(&GCareer.customSkaters[slot]);
  // Swapping byte by byte needs no temporary copy of the whole record.
  for (size_t i = 0; i < sizeof(SCustomInfo); i++) {
    const uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// A loaded copy takes precedence, then the career record of a custom row, then the roster name,
// with row 0 standing in for a bad id. The caller's buffer must have room for as many bytes as the
// local name buffer, because the final print is given no size.
void CSkaterManager::GetSkaterName(int slot, char* out) {
  QASSERT(out, "No pointer to return buffer");
  if (!out || !SlotOk(slot)) return;
  const int id = mSlots[slot].skater;
  // Names are printed through a bounded copy: a record from a save need not hold a terminator.
  char name[sizeof(GSkaterProfiles[0].name)];
  // The precision stops the read at the end of the name field, and the size argument stops the
  // write at the end of the local buffer.
  if (mLoaded[slot].loaded)
    snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(mLoaded[slot].info.name)), mLoaded[slot].info.name);
  else if (id >= 0 && id < NUM_SKATERS && IsCustomRow(id)) {
    const SCustomInfo& info = GCareer.customSkaters[Get_Custom_Index(id) & 3];
    snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(info.name)), info.name);
  } else
    snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(name) - 1),
             GSkaterProfiles[id >= 0 && id < NUM_SKATERS ? id : 0].name);
  sprintf(out, "%s", name);
}

// Loaded and custom skaters show the face of the first custom row; the four custom rows name the
// same bitmap. A bad slot or id falls back to the face of row 0.
const char* CSkaterManager::GetFaceBitmap(int slot) {
  if (!SlotOk(slot)) return GSkaterProfiles[0].face;
  const int id = mSlots[slot].skater;
  if (mLoaded[slot].loaded || (id >= 0 && id < NUM_SKATERS && IsCustomRow(id)))
    return GSkaterProfiles[Get_Custom_Skater(0)].face;
  return GSkaterProfiles[id >= 0 && id < NUM_SKATERS ? id : 0].face;
}

// The selection is reset only if a loaded slot is found; otherwise the current picks stay as they
// are.
void CSkaterManager::ClearLoadedFlags() {
  for (int slot = 0; slot < NUM_SKATER_SLOTS; slot++) {
    if (!mLoaded[slot].loaded) continue;
    mLoaded[slot].loaded = 0;
    Set_Selected_Skater(0, 0);
  }
}

// --- the player slots ---

__attribute__((weak)) int32_t GPlayselLoadedChoice[2];

// A negative slot means slot 0. One past the end is caught by the manager and reads as skater 0.
int Get_Selected_Skater(int slot) { return GSkaterManager.GetSkater(slot < 0 ? 0 : slot); }

void Set_Selected_Skater(int id, int slot) {
  if (id < 0 || id > 16) {
    QASSERT(0, "Bad skater Id %d", id);
    return;
  }
  GSkaterManager.SetSkater(slot < 0 ? 0 : slot, id);
}

// Steps the pick of slot 0 round the roster: 16 plus 1 goes to 0, and 0 minus 1 goes to 16. Larger
// steps land on the end rather than carrying over, so 15 plus 5 also gives 0.
int Cycle_Selected_Skater(int delta) {
  int id = Get_Selected_Skater(0) + delta;
  if (id < 0) id = 16;
  if (id > 16) id = 0;
  Set_Selected_Skater(id, 0);
  return id;
}

// Resets both players' loaded choices together with the manager's flags, so neither still points
// to a loaded skater after the other is cleared.
void Clear_Loaded_Skaters() {
  GPlayselLoadedChoice[0] = GPlayselLoadedChoice[1] = 0;
  GSkaterManager.ClearLoadedFlags();
}

