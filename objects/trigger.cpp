/*
 * Takes a level's trigger file from raw image to running game state. An image is accepted only
 * when ParseNode can walk each node inside the file; later queries parse a node afresh and turn
 * the offsets into pointers into that image. Trig_ParseNodes then builds objects, lights and
 * trigger entries, and pulses, signals and fired triggers act on them by node number. Entries,
 * restart names and command lists point into the image, so they are usable only while it is
 * loaded. A restart first needs a node chosen through Trig_SetRestartPoint, then
 * Trig_ExecuteRestart.
 */
#include "objects/trigger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/util.h"
#include "core/vector.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "objects/baddy.h"
#include "objects/campt.h"
#include "objects/car.h"
#include "objects/envitems.h"
#include "objects/gameobject.h"
#include "objects/platform.h"
#include "objects/powerup.h"
#include "objects/trigcmd.h"
#include "parkeditor/editorglobal.h"
#include "render/services.h"
#include "skater/physics.h"
#include "skater/rail.h"
#include "skater/ruvak.h"
#include "skater/tricks.h"

uint8_t* pTrigFile;
uint32_t TrigFileSize;
// Lies inside the image just after the header. Entry n is the offset of node n from the start of
// the file, so it is freed with pTrigFile, not by itself.
const uint32_t* pNodeTable;
int NumNodes;
char TrigFileName[32];

// Every entry sits on two chains at once: this one, which owns it, and one bucket of
// TrigEntryHash. Freeing goes through this chain alone.
STrigEntry* pTrigEntries;
STrigEntry* TrigEntryHash[TRIG_HASH_SIZE];
int32_t TrigEntryBytes;

// 0xFFFF means that no restart is chosen; Trig_ExecuteRestart refuses to run in that state.
int GRestartNode = 0xFFFF;
// These and the two menu lists below hold pointers to names inside the image, not copies.
const char* GRestartPoints[TRIG_MAX_RESTARTS];
int GNumRestartPoints;
const char* GCheatRestarts[TRIG_MAX_MENU_RESTARTS];
int GNumCheatRestarts;
const char* GHorseRestarts[TRIG_MAX_MENU_RESTARTS];
int GNumHorseRestarts;

int32_t GWaterLevel[2] = {0x7FFFFFFF, 0x7FFFFFFF};
int TrigParseCount;
// Item triggers carry no command list in the file, so their entries all share this one: opcode 3
// and the end word. Unlike a command point's list it does not lie in the loaded image.
const uint16_t TrigSendPulseList[2] = {3, 0xFFFF};

namespace {

constexpr int kGameTypeHorse = 7;


// Built byte by byte, so it gives the little-endian value at odd addresses and on any processor.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t Read32(const uint8_t* p) {
  // The bytes are widened to unsigned first, because shifting a set top bit into a signed int
  // would not be well defined.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Where the parts of one node record lie (offsets from the start of the file; 0 for a part the
// type does not have). Filled by ParseNode, which checks every part against the file's size.
struct SNodeParts {
  // Read as a signed 16-bit word, so a type above 0x7FFF comes out negative.
  int type = 0;
  // Points at the count word, with the node numbers after it. Offset 0 can stand for "no such
  // part" because the header lies there and no node may start inside it.
  uint32_t links = 0;
  uint32_t flags = 0;        // object flag bytes
  uint8_t flagMask = 0;      // which of the flag values 1, 2, 4 the bytes hold
  uint32_t record = 0;       // object record, power-up data, light data (after the pad)
  // Three int32 in whole units; ReadPositionAt turns them into fixed point.
  uint32_t position = 0;
  uint32_t angles = 0;
  uint32_t name = 0;
  uint32_t commands = 0;
  uint32_t checksum = 0;
  uint32_t end = 0;          // just past the last part the loader knows
};

// Parses node n of an image of the given size. On a fault fills why and gives false.
bool ParseNode(const uint8_t* file, uint32_t size, const uint32_t* table, int count, int n,
               SNodeParts* out, const char** why) {
  // Copied out with memcpy because the offset is checked before anything is read through it. It
  // must be even, lie past the header and leave two bytes for the type word; the last test
  // subtracts only after offset <= size is known, so it cannot wrap.
  uint32_t offset;
  memcpy(&offset, &table[n], 4);
  if ((offset & 1) != 0 || offset < sizeof(STrigHeader) || offset > size || size - offset < 2) {
    *why = "its offset lies outside the file";
    return false;
  }
  *out = SNodeParts{};
  out->type = static_cast<int16_t>(Read16(file + offset));
  // Kept in 64 bits so that adding a length from the file cannot wrap round and pass the size
  // check.
  uint64_t pos = offset + 2;
  auto need = [&](uint64_t n) { return pos + n <= size; };
  auto pad = [&] { pos = (pos + 3) & ~uint64_t{3}; };
  // Checks the count word, then the whole list, then each link against the node count. Code that
  // follows links later relies on this and does not test them again for being in range. A count of
  // 0 is valid and takes two bytes.
  auto links = [&]() -> bool {
    if (!need(2)) return false;
    const uint16_t c = Read16(file + pos);
    if (!need(2 + 2 * uint64_t{c})) return false;
    for (uint32_t i = 0; i < c; i++) {
      if (Read16(file + pos + 2 + 2 * i) >= count) {
        *why = "a link names a node that does not exist";
        return false;
      }
    }
    out->links = static_cast<uint32_t>(pos);
    pos += 2 + 2 * uint64_t{c};
    return true;
  };
  // Leaves pos at the start of the list, so for nodes with commands the end offset is not past the
  // commands. The list is always the last part parsed.
  auto commandList = [&]() -> bool {
    out->commands = static_cast<uint32_t>(pos);
    if (!Trig_CheckCommandList(file, file + pos, file + size)) {
      *why = "its command list runs past the end of the file";
      return false;
    }
    return true;
  };
  *why = "it runs past the end of the file";
  // The reason set above is the general one; a case that simply returns false reports it, while
  // the link, name and command checks replace it with a narrower one. Each case checks a part
  // before storing its offset and stepping over it.
  switch (out->type) {
    case TRIG_OBJECT:
    case TRIG_SEEDABLE_OBJECT: {
      // Two words: the object kind, which Trig_CreateObject reads at node offset + 2, and one that
      // is passed over.
      if (!need(4)) return false;
      pos += 4;
      if (!links()) return false;
      out->flags = static_cast<uint32_t>(pos);
      // The flag list ends at 0xFF and may hold other values, which are passed over. For example
      // the bytes 1, 4, 0xFF give a flagMask of 5, and a list of 0xFF alone gives 0.
      for (;;) {
        if (!need(1)) return false;
        const uint8_t b = file[pos++];
        if (b == 0xFF) break;
        if (b == 1 || b == 2 || b == 4) out->flagMask |= b;
      }
      pad();
      // Twelve bytes of position and three 16-bit angles. The record handed to the object
      // constructors starts at the position, so both offsets are the same.
      if (!need(18)) return false;
      out->record = out->position = static_cast<uint32_t>(pos);
      out->angles = static_cast<uint32_t>(pos + 12);
      pos += 18;
      break;
    }
    case TRIG_ITEM_TRIGGER:
    case TRIG_ITEM_TRIGGER_B:
    case TRIG_TRICKOB:
    case TRIG_GOALOB:
      if (!links()) return false;
      pad();
      if (!need(4)) return false;
      out->checksum = static_cast<uint32_t>(pos);
      pos += 4;
      break;
    case TRIG_COMMAND_POINT:
      if (!links()) return false;
      pad();
      if (!need(4)) return false;
      out->checksum = static_cast<uint32_t>(pos);
      pos += 4;
      if (!commandList()) return false;
      break;
    case TRIG_AUTOEXEC:
    case TRIG_AUTOEXEC_2P:
      if (!commandList()) return false;
      break;
    case TRIG_POWERUP:
      // The kind word stands before the links here, unlike in the other node types, so it has to
      // be taken first.
      if (!need(2)) return false;
      out->record = static_cast<uint32_t>(pos);
      pos += 2;
      if (!links()) return false;
      pad();
      // The position, then three words read by other methods: at +12 whether to create at level
      // start (1), at +14 the drop word and at +16 the life.
      if (!need(18)) return false;
      out->position = static_cast<uint32_t>(pos);
      pos += 18;
      break;
    case TRIG_RESTART: {
      if (!links()) return false;
      pad();
      if (!need(18)) return false;
      out->position = static_cast<uint32_t>(pos);
      out->angles = static_cast<uint32_t>(pos + 12);
      pos += 18;
      out->name = static_cast<uint32_t>(pos);
      // The search is limited to the bytes left in the file, so later code may treat the name as
      // an ordinary C string.
      const void* nul = memchr(file + pos, 0, size - pos);
      if (!nul) {
        *why = "its name is not ended inside the file";
        return false;
      }
      // Steps past the NUL and then up to an even offset, where the command words begin. A name
      // "ack" at 42 has its NUL at 45, so pos becomes 46 and stays there; a name one letter longer
      // would move it from 47 to 48.
      pos = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - file) + 1;
      pos = (pos + 1) & ~uint64_t{1};
      if (!commandList()) return false;
      break;
    }
    case TRIG_LINKED_POINT:
    case TRIG_LINKED_POINT_B:
    case TRIG_RAILPOINT:
    case TRIG_RAILDEF:
      if (!links()) return false;
      pad();
      if (!need(12)) return false;
      out->position = static_cast<uint32_t>(pos);
      pos += 12;
      break;
    case TRIG_CAMERA_POINT:
      // The position, then the camera point's kind and preset words.
      if (!links()) return false;
      pad();
      if (!need(16)) return false;
      out->position = static_cast<uint32_t>(pos);
      pos += 16;
      break;
    case TRIG_SCRIPTPOINT:
      if (!links()) return false;
      pad();
      if (!need(18)) return false;
      out->position = static_cast<uint32_t>(pos);
      pos += 18;
      break;
    case TRIG_LIGHT:
    case TRIG_LIGHT_ON_PULSE:
      // Position, four u16 and six 16-bit colour slots.
      pad();
      // Twelve bytes of position, eight of words and twelve of colour slots.
      if (!need(32)) return false;
      out->position = static_cast<uint32_t>(pos);
      out->record = static_cast<uint32_t>(pos + 12);
      pos += 32;
      break;
    default:
      break;  // the terminator and types nothing reads beyond the type word
  }
  out->end = static_cast<uint32_t>(pos);
  return true;
}

// The parts of a node of the loaded file; false (nothing reported) for a node out of range.
bool Parts(int node, SNodeParts* out) {
  if (!pTrigFile || node < 0 || node >= NumNodes) return false;
  const char* why;
  return ParseNode(pTrigFile, TrigFileSize, pNodeTable, NumNodes, node, out, &why);
}

// An offset of 0 becomes null, so callers can hand on a missing part without testing it first.
const uint16_t* Words(uint32_t offset) {
  return offset ? reinterpret_cast<const uint16_t*>(pTrigFile + offset) : nullptr;
}

int LinkCountAt(const uint16_t* links) { return links ? Read16(reinterpret_cast<const uint8_t*>(links)) : 0; }
// Does not check i; callers stay below LinkCountAt. For the words 2, 5, 9 the count is 2 and
// LinkAt(links, 1) reads byte offset 4, giving 9.
int LinkAt(const uint16_t* links, int i) {
  return Read16(reinterpret_cast<const uint8_t*>(links) + 2 + 2 * i);
}

// Whole units become fixed point with 12 fraction bits: -2000 is stored as -8192000. The offset
// must come from a parsed node, as nothing is checked here.
void ReadPositionAt(uint32_t offset, CVector* out) {
  out->x = Read32(pTrigFile + offset) << 12;
  out->y = Read32(pTrigFile + offset + 4) << 12;
  out->z = Read32(pTrigFile + offset + 8) << 12;
}

// Accepts "Ho_" and "HO_" at the start of a name; the H must be a capital. The tests stop at the
// first mismatch, so a shorter name is not read past its NUL.
bool IsHorseName(const char* name) {
  return name[0] == 'H' && (name[1] == 'o' || name[1] == 'O') && name[2] == '_';
}

// The restart menus: every restart node's name (at most 19) and the HORSE points.
void BuildRestartMenus() {
  GNumCheatRestarts = 0;
  for (int n = 0; n < NumNodes && GNumCheatRestarts < TRIG_MAX_MENU_RESTARTS - 1; n++) {
    if (const char* name = Trig_GetRestartName(n)) GCheatRestarts[GNumCheatRestarts++] = name;
  }
  QASSERT(GNumCheatRestarts < TRIG_MAX_MENU_RESTARTS, "Error in setting up default restart menu");
  GNumHorseRestarts = 0;
  for (int n = 0; n < NumNodes; n++) {
    const char* name = Trig_GetRestartName(n);
    if (!name || !IsHorseName(name)) continue;
    if (GNumHorseRestarts >= TRIG_MAX_MENU_RESTARTS) {
      QASSERT(0, "Too many Horse points for restarts menu");
      continue;
    }
    GHorseRestarts[GNumHorseRestarts++] = name;
  }
  // A custom park may have no HORSE points at all; its first restart point then stands in, so the
  // list is empty only if the park has no restart.
  if (GNumHorseRestarts == 0 && CustomParkLevel) {
    for (int n = 0; n < NumNodes; n++) {
      if (const char* name = Trig_GetRestartName(n)) {
        GHorseRestarts[GNumHorseRestarts++] = name;
        break;
      }
    }
  }
}

// Entries hold pointers, so they sit on an 8-byte boundary inside their pool block (which is
// only 4-aligned); the word before the entry says how far it was moved.
STrigEntry* NewEntry() {
  uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(sizeof(STrigEntry) + 8, 0, 1, nullptr));
  // With a 4-aligned block the shift is 4 or 8, never 0: an address ending in 0 moves by 8, one
  // ending in 4 moves by 4. That leaves room for the word before the entry and stays within the 8
  // extra bytes.
  const uint32_t shift = 8 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block) & 7);
  uint8_t* entry = block + shift;
  memcpy(entry - 4, &shift, 4);
  memset(entry, 0, sizeof(STrigEntry));
  return reinterpret_cast<STrigEntry*>(entry);
}

// Reads back the shift that NewEntry stored and frees the block's real start. Only entries made by
// NewEntry may be passed.
void FreeEntry(STrigEntry* e) {
  uint32_t shift;
  memcpy(&shift, reinterpret_cast<uint8_t*>(e) - 4, 4);
  Mem_Free(reinterpret_cast<uint8_t*>(e) - shift);
}

void AddEntry(int32_t checksum, int node, const uint16_t* commands) {
  STrigEntry* e = NewEntry();
  e->commands = commands;
  e->checksum = checksum;
  e->node = static_cast<uint16_t>(node);
  e->pulsesLeft = 0xFFFF;  // unlimited until SetInitialPulses says otherwise
  // The low byte of the checksum picks the bucket; a negative checksum works too, -1 giving 255.
  // New entries go to the front of both chains, so among equal checksums the node parsed last is
  // found first.
  STrigEntry*& bucket = TrigEntryHash[checksum & 0xFF];
  e->nextInBucket = bucket;
  bucket = e;
  e->next = pTrigEntries;
  pTrigEntries = e;
  TrigEntryBytes += TRIG_ENTRY_BYTES;
}

// Pulses run recursively along the links; a cycle of links (or a wide fan of them) would run
// for ever. Every entry into the graph walk is counted: the outermost one resets the budget,
// nested pulses are cut at a fixed depth and the whole walk at a fixed number of pulses.
int gWalkDepth;
int gPulseDepth;
// Pulses in the whole walk, not lowered when a pulse returns; gPulseDepth is the one that goes up
// and down.
int gPulseCount;
bool gPulseCutReported;

// Holds a walk open for a scope, so that every way out, early returns included, is matched by
// Trig_EndWalk. A missed end would leave the depth above 0 and the pulse budget would never be
// reset.
class CWalk {
 public:
  CWalk() { Trig_BeginWalk(); }
  ~CWalk() { Trig_EndWalk(); }
};

// The light of a light node, from its record.
void CreateLight(int node) {
  SNodeParts p;
  if (!Parts(node, &p) || (p.type != TRIG_LIGHT && p.type != TRIG_LIGHT_ON_PULSE)) return;
  CVector position;
  ReadPositionAt(p.position, &position);
  const uint8_t* r = pTrigFile + p.record;
  // The first four values are whole words at bytes 0 to 7; of the six 16-bit colour slots after
  // them only the low byte is used, hence the steps of two.
  new CLevelLight(position, node, Read16(r), Read16(r + 2), Read16(r + 4), Read16(r + 6), r[8], r[10],
                  r[12], r[14], r[16], r[18]);
}

}  // namespace

// Must be paired with Trig_EndWalk. A nested call leaves the budget alone, so all pulses set off
// by one outer event share it.
void Trig_BeginWalk() {
  if (gWalkDepth++ == 0) {
    gPulseCount = 0;
    gPulseCutReported = false;
  }
}

void Trig_EndWalk() { gWalkDepth--; }

// ---- Loading ----

bool Trig_InstallImage(uint8_t* image, int32_t size, const char* baseName) {
  if (pTrigFile) Trig_UnloadFile();
  snprintf(TrigFileName, sizeof TrigFileName, "%s", baseName ? baseName : "");
  auto refuse = [&](const char* why) {
    Log_Printf("Trig file %s.trg refused: %s\n", TrigFileName, why);
    Mem_Free(image);
    return false;
  };
  if (!image) return false;
  if (size < static_cast<int32_t>(sizeof(STrigHeader))) return refuse("shorter than its header");
  STrigHeader h;
  memcpy(&h, image, sizeof h);
  if (memcmp(h.magic, "_TRG", 4) != 0) QASSERT(0, " %s.trg Not a _TRG file", TrigFileName);
  if (h.version != TRIG_VERSION) QASSERT(0, "Wrong trigger file version. %s.trg", TrigFileName);
  if (h.zero != 0) QASSERT(0, "Not a Skate trigger file, %s.trg", TrigFileName);
  const int count = h.numNodes;
  uint32_t usable = static_cast<uint32_t>(size);
  // The product is taken in 64 bits, so a huge or negative count cannot wrap to a small table size
  // and is refused.
  if (sizeof(STrigHeader) + 4 * uint64_t{static_cast<uint32_t>(count)} > usable)
    return refuse("its node table runs past the end of the file");
  const uint32_t* table = reinterpret_cast<const uint32_t*>(image + sizeof(STrigHeader));

  // The last node must be the terminator; the image then ends just after its type word, but
  // only when every node lies before that end (otherwise the file is kept whole).
  bool terminated = false;
  if (count > 0) {
    uint32_t last;
    memcpy(&last, &table[count - 1], 4);
    if ((last & 1) == 0 && last >= sizeof(STrigHeader) && last <= usable && usable - last >= 2 &&
        static_cast<int16_t>(Read16(image + last)) == TRIG_TERMINATOR) {
      terminated = true;
      // The end is just past the type word, rounded up to 4. For a terminator at 48 that is (48 +
      // 2 + 3) & ~3 = 52. Rounding can pass the real end of the file, hence the test against
      // usable.
      const uint32_t shrunk = (last + 2 + 3) & ~3u;
      bool fits = shrunk <= usable;
      // A trial run at the shorter size. A failure here only keeps the file whole; the loop
      // further down, at the size finally chosen, is the one that refuses it.
      for (int n = 0; n < count && fits; n++) {
        SNodeParts p;
        const char* why;
        if (!ParseNode(image, std::min(shrunk, usable), table, count, n, &p, &why)) fits = false;
      }
      if (fits) usable = std::min(shrunk, usable);
      else Log_Printf("Trig file %s.trg has node data after its terminator node\n", TrigFileName);
    }
  }
  if (!terminated) QASSERT(0, "Trig file %s.trg is missing a terminator node", TrigFileName);

  for (int n = 0; n < count; n++) {
    SNodeParts p;
    const char* why;
    if (!ParseNode(image, usable, table, count, n, &p, &why)) {
      char text[96];
      snprintf(text, sizeof text, "node %d: %s", n, why);
      return refuse(text);
    }
  }
  // Gives back the tail only after every node has been checked against the shorter size.
  if (usable < static_cast<uint32_t>(size)) Mem_ShrinkAlloc(image, static_cast<int32_t>(usable));
  pTrigFile = image;
  TrigFileSize = usable;
  pNodeTable = table;
  NumNodes = count;
  return true;
}

// On any failure no trigger file is loaded, and the reason goes to the log. The previous level's
// file should already be unloaded; if not, it is released here.
void Trig_LoadFile(const char* baseName) {
  if (pTrigFile) {
    QASSERT(0, "Old Trig file not deleted?");
    Trig_FreeTriggers();
    Trig_UnloadFile();
  }
  char name[48];
  snprintf(name, sizeof name, "%s.trg", baseName);
  snprintf(TrigFileName, sizeof TrigFileName, "%s", baseName);
  const int32_t size = FileIO_Open(name);
  if (size < 0) {
    Log_Printf("Trig file %s could not be opened\n", name);
    return;
  }
  if (size > FILEIO_MAX_FILE_SIZE) {
    Log_Printf("Trig file %s refused: %d bytes is too large\n", name, static_cast<int>(size));
    return;
  }
  // At least the header's size, so a short file is read whole and then refused.
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(std::max<int32_t>(size, 16), 0, 1, nullptr));
  memset(image, 0, static_cast<size_t>(std::max<int32_t>(size, 16)));
  // An empty file has nothing to load and goes on as a zeroed block with size 0, which
  // Trig_InstallImage refuses as shorter than its header.
  if (size > 0) {
    FileIO_Load(image);
    // The header is read straight afterwards, so the load has to be finished by then.
    FileIO_Sync();
  }
  Trig_InstallImage(image, size, baseName);
}

// Can be called with nothing loaded. The node count and menu counts go to 0, so loops over nodes
// or menu names find nothing.
void Trig_UnloadFile() {
  // The trigger entries point into the image: they go with it.
  Trig_FreeTriggers();
  if (pTrigFile) Mem_Free(pTrigFile);
  pTrigFile = nullptr;
  TrigFileSize = 0;
  pNodeTable = nullptr;
  NumNodes = 0;
  GNumCheatRestarts = 0;
  GNumHorseRestarts = 0;
}

// Builds a two-node file in memory and puts it through the same checks as a real one. The restart
// at 20 has its type at 20, link count at 22, position at 24, angles at 36, name at 42 and end
// word at 46; the terminator is at 48, so the 64 bytes are trimmed to 52.
void Trig_BuildTestFile() {
  // Header, one offset per node, the restart point, the terminator.
  uint8_t bytes[64] = {};
  memcpy(bytes, "_TRG", 4);
  bytes[4] = 2;
  bytes[8] = 2;
  const uint32_t restart = 20, terminator = 48;
  memcpy(bytes + 12, &restart, 4);
  memcpy(bytes + 16, &terminator, 4);
  uint8_t* r = bytes + restart;
  r[0] = TRIG_RESTART;  // type; an empty link list follows
  const int32_t position[3] = {0, -2000, 0};
  const int16_t angles[3] = {11, 22, 33};
  memcpy(r + 4, position, 12);
  memcpy(r + 16, angles, 6);
  memcpy(r + 22, "ack", 4);
  r[26] = 0xFF;  // the empty command list
  r[27] = 0xFF;
  bytes[terminator] = TRIG_TERMINATOR;
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(sizeof bytes, 0, 1, nullptr));
  memcpy(image, bytes, sizeof bytes);
  // Node 0 is the restart point, so a restart can be executed without choosing one by name.
  if (Trig_InstallImage(image, sizeof bytes, "test")) GRestartNode = 0;
  GNumCheatRestarts = 0;
  GNumHorseRestarts = 0;
}

// ---- Node queries ----

STrigNode* Trig_GetNode(int node) {
  if (!pTrigFile || node < 0 || node >= NumNodes) return nullptr;
  uint32_t offset;
  memcpy(&offset, &pNodeTable[node], 4);
  return reinterpret_cast<STrigNode*>(pTrigFile + offset);
}

// Reads only the type word, which makes it much cheaper than Parts for loops over all nodes. Out
// of range, or with no file loaded, it gives -1.
int Trig_NodeType(int node) {
  if (!pTrigFile || node < 0 || node >= NumNodes) return -1;
  uint32_t offset;
  memcpy(&offset, &pNodeTable[node], 4);
  return static_cast<int16_t>(Read16(pTrigFile + offset));
}

// Returns the address just past the position, where the node's next data starts: the angles of a
// restart or an object, for instance. On failure it gives null and leaves out untouched.
const void* Trig_GetPosition(CVector* out, int node) {
  SNodeParts p;
  if (!Parts(node, &p)) {
    QASSERT(0, "Bad node sent to Trig_GetPosition");
    return nullptr;
  }
  switch (p.type) {
    case TRIG_OBJECT: case TRIG_SEEDABLE_OBJECT: case TRIG_POWERUP: case TRIG_LINKED_POINT:
    case TRIG_RESTART: case TRIG_RAILPOINT: case TRIG_RAILDEF: case TRIG_CAMERA_POINT:
    case TRIG_SCRIPTPOINT: case TRIG_LINKED_POINT_B: case TRIG_LIGHT: case TRIG_LIGHT_ON_PULSE:
      ReadPositionAt(p.position, out);
      return pTrigFile + p.position + 12;
    default:
      QASSERT(0, "Unrecognized node type in\n Trig_GetPosition");
      return nullptr;
  }
}

const uint16_t* Trig_GetLinksPointer(int node) {
  SNodeParts p;
  if (!Parts(node, &p)) {
    QASSERT(0, "Bad node sent to Trig_GetLinksPointer");
    return nullptr;
  }
  if (!p.links) {
    QASSERT(0, "Unrecognized node type in\n Trig_GetLinksPointer");
    return nullptr;
  }
  return Words(p.links);
}

// The quiet counterpart of Trig_GetLinksPointer: a bad node or a type without links gives 0
// instead of an assertion.
int Trig_LinkCount(int node) {
  SNodeParts p;
  return Parts(node, &p) && p.links ? Read16(pTrigFile + p.links) : 0;
}

const uint16_t* Trig_GetCommandList(int node) {
  SNodeParts p;
  return Parts(node, &p) ? Words(p.commands) : nullptr;
}

bool Trig_GetChecksum(int node, int32_t* out) {
  SNodeParts p;
  if (!Parts(node, &p) || !p.checksum) return false;
  *out = Read32(pTrigFile + p.checksum);
  return true;
}

const char* Trig_GetRestartName(int node) {
  SNodeParts p;
  if (!Parts(node, &p) || p.type != TRIG_RESTART) return nullptr;
  return reinterpret_cast<const char*>(pTrigFile + p.name);
}

bool Trig_InFile(const void* p, size_t n) {
  if (!pTrigFile) return false;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  // The range tests come first, so the subtraction cannot go negative. A pointer to the very end
  // is accepted only for n = 0.
  return b >= pTrigFile && b <= pTrigFile + TrigFileSize && n <= static_cast<size_t>(pTrigFile + TrigFileSize - b);
}

// ---- Level start ----

void Trig_RunAutoexec() {
  BuildRestartMenus();
  // Cleared before the lists run, so a restart chosen for an earlier level does not carry over.
  GRestartNode = 0xFFFF;
  CWalk walk;
  if (GNumPlayers == 2) {
    bool ran = false;
    for (int n = 0; n < NumNodes; n++) {
      if (Trig_NodeType(n) != TRIG_AUTOEXEC_2P) continue;
      Trig_RunCommandList(Trig_GetCommandList(n), n, 1);
      ran = true;
    }
    if (ran) return;
  }
  bool ran = false;
  for (int n = 0; n < NumNodes; n++) {
    if (Trig_NodeType(n) != TRIG_AUTOEXEC) continue;
    Trig_RunCommandList(Trig_GetCommandList(n), n, 1);
    ran = true;
  }
  if (!ran) QASSERT(0, "Did not find AUTOEXEC in trig file");
}

// Adds to the trigger chains without emptying them, so Trig_FreeTriggers has to come before a
// second parse or every entry would exist twice. Nodes are handled in file order.
void Trig_ParseNodes() {
  TrigParseCount++;
  if (!pTrigFile) QASSERT(0, "No trigger file to parse");
  SetupLevelMM();
  if (!pTrigFile) return;
  BuildRestartMenus();
  Career_StartLevel();
  CWalk walk;
  for (int n = 0; n < NumNodes; n++) {
    SNodeParts p;
    if (!Parts(n, &p)) continue;
    switch (p.type) {
      case TRIG_OBJECT:
        if (p.flagMask & TRIGOBJ_CREATE_AT_START) Trig_CreateObject(n);
        break;
      case TRIG_ITEM_TRIGGER:
      case TRIG_ITEM_TRIGGER_B:
        // The entry is what Trig_FireTrigger finds by checksum; the item itself has no commands of
        // its own and uses the shared list.
        AddEntry(Read32(pTrigFile + p.checksum), n, TrigSendPulseList);
        break;
      case TRIG_POWERUP:
        if (static_cast<int16_t>(Read16(pTrigFile + p.position + 12)) == 1) Trig_CreateObject(n);
        break;
      case TRIG_COMMAND_POINT:
        // Makes the command point known both to Trig_FireTrigger, by checksum, and to
        // Trig_SendPulseToNode, by node. A pulse that arrives before this entry exists is only
        // reported.
        AddEntry(Read32(pTrigFile + p.checksum), n, Words(p.commands));
        break;
      case TRIG_SEEDABLE_OBJECT:
        if (p.flagMask & TRIGOBJ_CREATE_AT_START) QASSERT(0, "TRYING TO SEED?");
        break;
      case TRIG_TRICKOB:
      case TRIG_GOALOB:
        new CTrickOb(n, 0);
        break;
      case TRIG_CAMERA_POINT:
        Campt_AddPoint(n);
        break;
      case TRIG_LIGHT:
        CreateLight(n);
        break;
      default:
        break;
    }
  }
  Trig_ClearRestartPoints();
  for (int n = 0; n < NumNodes; n++) {
    const char* name = Trig_GetRestartName(n);
    if (!name) continue;
    if (GNumRestartPoints >= TRIG_MAX_RESTARTS) {
      QASSERT(0, "Too many restart points");
      continue;
    }
    GRestartPoints[GNumRestartPoints++] = name;
  }
}

void Trig_FreeTriggers() {
  // The buckets point at the same entries as the main chain, so they are just cleared; freeing
  // through both would free each entry twice.
  for (STrigEntry*& bucket : TrigEntryHash) bucket = nullptr;
  for (STrigEntry* e = pTrigEntries; e;) {
    STrigEntry* next = e->next;
    FreeEntry(e);
    TrigEntryBytes -= TRIG_ENTRY_BYTES;
    e = next;
  }
  pTrigEntries = nullptr;
}

void Trig_ClearRestartPoints() {
  for (const char*& name : GRestartPoints) name = nullptr;
  GNumRestartPoints = 0;
}

// ---- Objects ----

CGameObject* Trig_CreateObject(int node) {
  SNodeParts p;
  if (!Parts(node, &p)) {
    QASSERT(0, "Bad node sent to Trig_CreateObject");
    return nullptr;
  }
  CGameObject* object = nullptr;
  uint8_t flags = 0;
  if (p.type == TRIG_POWERUP) {
    CVector position;
    ReadPositionAt(p.position, &position);
    const int kind = pTrigFile[p.record];
    const int16_t drop = static_cast<int16_t>(Read16(pTrigFile + p.position + 14));
    const uint16_t life = Read16(pTrigFile + p.position + 16);
    CPowerUp* pickUp = PowerUp_Create(kind, position, drop == 0 ? 4 : 0, life, node);
    // The pick-up is told its node only if there is something to pulse, that is, at least one
    // link.
    if (LinkCountAt(Words(p.links)) > 0) pickUp->SetLinkNode(node);
    pickUp->mNode = static_cast<int16_t>(node);
    return pickUp;
  }
  if (p.type != TRIG_OBJECT && p.type != TRIG_SEEDABLE_OBJECT) {
    QASSERT(0, "Bad node type sent to Trig_CreateObject");
    return nullptr;
  }
  flags = p.flagMask;
  const int kind = static_cast<int16_t>(Read16(pTrigFile + pNodeTable[node] + 2));
  const void* record = pTrigFile + p.record;
  if (kind == 203) object = new CLevelBaddy(record, node);
  else if (kind >= 213 && kind <= 220) object = new CCar(record, node, kind);
  else if (kind == 402) object = new CPlatform(record, node);
  else {
    QASSERT(0, "Bad object type in Trig_CreateObject");
    return nullptr;
  }
  object->mNode = static_cast<int16_t>(node);
  // TRIGOBJ_NEVER_SUSPEND takes away the suspendable bit; without that flag the bit stays as the
  // constructor left it.
  if (flags & TRIGOBJ_NEVER_SUSPEND) object->mStateFlags &= ~OBJ_SUSPENDABLE;
  if (p.type == TRIG_SEEDABLE_OBJECT) object->mStateFlags |= OBJ_SEEDABLE;
  // An object not marked active is fully built and then suspended at once, to be woken later by
  // Trig_SendActivateOrSuspend with kind 4. Suspend needs the list the object is on, found here by
  // comparing list heads, which relies on the constructor having put the new object first.
  if (!(flags & TRIGOBJ_ACTIVE)) {
    CGameObject** list = nullptr;
    if (BaddyList == object) list = &BaddyList;
    if (EnvironmentalObjectList == object) list = &EnvironmentalObjectList;
    if (PowerUpList == object) list = &PowerUpList;
    if (!list) QASSERT(0, "NewObject not in baddy,env obj or powerup list");
    else object->Suspend(list);
  }
  return object;
}

// ---- Pulses and signals ----

void Trig_SendPulseToNode(int node) {
  if (node < 0 || node >= NumNodes || !pTrigFile) {
    QASSERT(0, "Bad node sent to Trig_SendPulseToNode");
    return;
  }
  CWalk walk;
  // The cut comes before either counter is raised, so the early return leaves the depth balanced.
  // Only the first cut of a walk is logged; a cycle would otherwise fill the log.
  if (gPulseDepth >= TRIG_MAX_PULSE_DEPTH || gPulseCount >= TRIG_MAX_PULSES) {
    if (!gPulseCutReported)
      Log_Printf("Pulse to node %d cut: the links of %s.trg run in a cycle or too wide\n", node,
                 TrigFileName);
    gPulseCutReported = true;
    return;
  }
  gPulseCount++;
  gPulseDepth++;
  switch (Trig_NodeType(node)) {
    case TRIG_OBJECT:
    case TRIG_POWERUP:
    case TRIG_SEEDABLE_OBJECT:
      // Each pulse creates another object; nothing here looks for one already made from this node.
      Trig_CreateObject(node);
      break;
    case TRIG_COMMAND_POINT: {
      STrigEntry* e = Trig_FindEntry(node);
      if (!e) {
        QASSERT(0, "Sent pulse to command point node before command point was created");
        break;
      }
      e->pulseCount++;
      Trig_RunCommandList(e->commands, node, 0);
      break;
    }
    case TRIG_RAILPOINT:
    case TRIG_RAILDEF:
      Rail_EnableRail(node);
      break;
    case TRIG_TRICKOB:
    case TRIG_GOALOB:
      TrickOb_PulseNode(node);
      break;
    case TRIG_LIGHT_ON_PULSE:
      CreateLight(node);
      break;
    default:
      break;
  }
  gPulseDepth--;
}

// A null list does nothing, so nodes without links can be passed directly.
void Trig_SendPulseToLinks(const uint16_t* links) {
  if (!links) return;
  CWalk walk;
  const int count = LinkCountAt(links);
  for (int i = 0; i < count; i++) Trig_SendPulseToNode(LinkAt(links, i));
}

// Marks live objects only: it sets bit 0 of mFrameFlags on every object made from a linked node,
// in the baddy and environment lists. Links to other node types are passed over.
void Trig_SendSignal(const uint16_t* links) {
  const int count = LinkCountAt(links);
  if (count == 0) {
    QASSERT(0, "Node sending a signal is not linked\n to anything");
    return;
  }
  for (int i = 0; i < count; i++) {
    const int node = LinkAt(links, i);
    const int type = Trig_NodeType(node);
    if (type != TRIG_OBJECT && type != TRIG_SEEDABLE_OBJECT) continue;
    for (CGameObject* list : {BaddyList, EnvironmentalObjectList})
      for (CGameObject* o = list; o; o = Obj_Next(o))
        if (o->mNode == node) o->mFrameFlags |= 1;
  }
}

// Kind 4 wakes suspended objects of the linked nodes, kind 5 suspends running ones; any other kind
// is reported and ignored.
void Trig_SendActivateOrSuspend(const uint16_t* links, int kind) {
  if (kind != 4 && kind != 5) {
    QASSERT(0, "Bad signaltype");
    return;
  }
  const int count = LinkCountAt(links);
  if (count == 0) {
    QASSERT(0, "Node sending an activate or\n suspen is not linked\n to anything");
    return;
  }
  for (int i = 0; i < count; i++) {
    const int node = LinkAt(links, i);
    const int type = Trig_NodeType(node);
    if (type != TRIG_OBJECT && type != TRIG_SEEDABLE_OBJECT) continue;
    if (kind == 4) {
      for (CGameObject* o = SuspendedList; o;) {
        // Taken before the call, because waking or suspending an object moves it to another list
        // and its link would then lead elsewhere.
        CGameObject* next = Obj_Next(o);
        if (o->mNode == node) o->Unsuspend();
        o = next;
      }
    } else {
      // The addresses of the list heads are used, since Suspend has to be told which list the
      // object leaves.
      for (CGameObject** list : {&BaddyList, &EnvironmentalObjectList}) {
        for (CGameObject* o = *list; o;) {
          CGameObject* next = Obj_Next(o);
          if (o->mNode == node) o->Suspend(list);
          o = next;
        }
      }
    }
  }
}

// ---- Trigger entries ----

STrigEntry* Trig_FindEntry(int node) {
  if (Trig_NodeType(node) != TRIG_COMMAND_POINT) return nullptr;
  for (STrigEntry* e = pTrigEntries; e; e = e->next)
    if (e->node == node) return e;
  return nullptr;
}

// Runs at most one list per call. If nodes 4 and 9 share a checksum, 9 is first in the bucket: the
// first call fires 9, and a second call by the same player finds 9 already fired and goes on to 4.
void Trig_FireTrigger(int32_t checksum) {
  NETGAME_QueueTrigger(checksum);
  // Player 1 uses bit 2 and everyone else, or no current skater, bit 1, so each player fires a
  // trigger independently of the other.
  const int bit = pCurrentSkater && pCurrentSkater->mPlayer == 1 ? 2 : 1;
  for (STrigEntry* e = TrigEntryHash[checksum & 0xFF]; e; e = e->nextInBucket) {
    if (e->checksum != checksum) continue;
    // Set even when the trigger has already fired, so that continued contact keeps
    // Trig_RearmTriggers from re-arming it.
    e->touched |= bit;
    if (e->fired & bit) continue;
    e->fired |= bit;
    Trig_RunCommandList(e->commands, e->node, 0);
    break;
  }
}

// Starts a new round of contact for the given player bits; contact after this sets them again. It
// has to come before that contact, and Trig_RearmTriggers after it.
void Trig_ClearTouchBits(int bit) {
  for (STrigEntry* e = pTrigEntries; e; e = e->next) e->touched &= ~bit;
}

// Lets a trigger fire again once the player has left it. With bit 2, fired 3 and touched 1, the
// entry goes to fired 1: the second player may fire it again, the first player's state is kept.
void Trig_RearmTriggers(int bit) {
  for (STrigEntry* e = pTrigEntries; e; e = e->next)
    if ((e->fired & bit) && !(e->touched & bit)) e->fired &= ~bit;
}

// ---- Restarts ----

void Trig_SetRestartPoint(const char* name) {
  // Cleared first, so an unknown name leaves no restart chosen instead of the previous one. Case
  // does not matter, and the first node with the name wins.
  GRestartNode = 0xFFFF;
  for (int n = 0; n < NumNodes; n++) {
    const char* restart = Trig_GetRestartName(n);
    if (restart && strcasecmp(restart, name) == 0) {
      GRestartNode = n;
      return;
    }
  }
  QASSERT(0, "Restart point %s not found in %s", name, TrigFileName);
}

void Trig_OrientSkater(CRuvak* skater) {
  // A turn is 4096 steps and the mask keeps the result in 0 to 4095. The half turn taken off makes
  // up for the negated base vectors below: angle 0 gives 2048, angle 3072 gives 1024.
  const int32_t yaw = (skater->mAngles[1] - 2048) & 0xFFF;
  Util_RotateY(&skater->mSide, CVector{-4096, 0, 0}, yaw);
  Util_RotateY(&skater->mForward, CVector{0, 0, -4096}, yaw);
  // Up is negative y, with 4096 as length 1. Only the yaw angle is used, so the skater always
  // starts upright.
  skater->mUp = CVector{0, -4096, 0};
}

void Trig_PlaceSkater(CRuvak* skater, int node) {
  SNodeParts p;
  if (!Parts(node, &p) || p.type != TRIG_RESTART) return;
  CVector position;
  ReadPositionAt(p.position, &position);
  skater->mPos[0] = position.x;
  skater->mPos[1] = position.y;
  skater->mPos[2] = position.z;
  // The earlier positions are set to the new one too, so the jump to the restart does not look
  // like movement.
  skater->mPreviousPosition = position;
  skater->mOldPos = position;
  for (int i = 0; i < 3; i++) skater->mAngles[i] = static_cast<int16_t>(Read16(pTrigFile + p.angles + 2 * i));
  // Must follow the angles, as the side and forward vectors are worked out from mAngles[1].
  Trig_OrientSkater(skater);
}

void Trig_ExecuteRestart() {
  if (GRestartNode == 0xFFFF) {
    QASSERT(0, "Tried to execute a restart with no restart node set");
    return;
  }
  if (Trig_NodeType(GRestartNode) != TRIG_RESTART) {
    QASSERT(0, "Eh? Restart node isn't a restart node!");
    return;
  }
  if (!MechList) {
    QASSERT(0, "Tried to execute a restart with a NULL MechList");
    return;
  }
  // Kept in a local, so the placing and the command list use the same node even if GRestartNode
  // changes on the way.
  const int node = GRestartNode;
  for (CGameObject* o = MechList; o; o = Obj_Next(o)) Trig_PlaceSkater(static_cast<CRuvak*>(o), node);
  {
    CWalk walk;
    Trig_RunCommandList(Trig_GetCommandList(node), node, 1);
  }
  // All skaters were just put on the same spot. In a two-player game other than type 7 the first
  // in the list is moved aside; MechList is tested again because the command list has run since.
  if (GNumPlayers == 2 && GGameType != kGameTypeHorse && MechList) {
    CRuvak* first = static_cast<CRuvak*>(MechList);
    CVector side = first->mSide;
    // The side vector has length 4096, which is one whole unit of position, so this moves the
    // skater 100 units.
    side *= 100;
    first->mPos[0] += side.x;
    first->mPos[1] += side.y;
    first->mPos[2] += side.z;
    for (int n = 0; n < NumNodes; n++) {
      const char* name = Trig_GetRestartName(n);
      // A restart named RE_2P overrides the sideways step and sets angles as well. Only its place
      // is used; its command list is not run. With several of that name the last one counts.
      if (name && strcasecmp(name, "RE_2P") == 0) Trig_PlaceSkater(first, n);
    }
  }
}
