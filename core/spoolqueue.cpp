/*
 * Brings model files into the rows of Regions through a ring of requests. Spool_PSX reserves a row
 * and queues the file; Spool_Update takes the entry at the head one step further per call, and
 * SpoolSync repeats it until nothing is waiting. Environment files also occupy one of two slots,
 * and their items are joined into one chain that has to be cut again when a region goes. The
 * remaining functions clear regions, pack the images of skater models and animation files into
 * less space, split part files into names and values, and collect the textures of a model.
 */
#include "core/spoolqueue.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/spool.h"
#include "core/spoolservices.h"
#include "objects/item.h"
#include "render/model.h"

SSpoolEntry SpoolQueue[SPOOL_QUEUE_SIZE];
int SpoolQueueHead;
int SpoolQueueTail;
// Step of the head entry: 0 opens the file and starts the read, 1 waits for it, 2 sets the region
// up. One variable is enough because no entry behind the head is worked on.
int SpoolStepState;
SEnviroSlot EnviroSlots[2] = {{-1, nullptr}, {-1, nullptr}};
// The slot that gives way when an environment file is opened while both are taken.
int EnviroRecycleIndex;

namespace {

constexpr int SPOOL_NAME_MAX = 8;

// The outside-play animation lists: 0, 1, 2, then no extras.
const int16_t kFixedAnimList[] = {0, 1, 2, -1, -1};

// Drops the pointers without freeing what they point to. The empty name is what makes the row
// free.
void ClearRow(SRegion& r) {
  r.animTable = r.colourPulse = r.texWibble = nullptr;
  r.hookTable = nullptr;
  r.models = nullptr;
  r.image = nullptr;
  r.imageSize = 0;
  r.state = REGION_LOADING;
  r.name[0] = 0;
  r.texturesInRAM = 0;
  r.keepTexturesInRAM = 0;
  r.heap = 1;
}

int FirstFreeRow() {
  for (int i = 0; i < MAXPSXS; i++)
    if (Regions[i].name[0] == 0) return i;
  return -1;
}

// Copies at most 8 characters of name into a row name.
void SetRowName(SRegion& r, const char* name, size_t length) {
  if (length > SPOOL_NAME_MAX) length = SPOOL_NAME_MAX;
  memcpy(r.name, name, length);
  r.name[length] = 0;
}

// Copying the bytes allows a read at any address, aligned or not.
int32_t Rd32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
void Wr32(uint8_t* p, int32_t v) { memcpy(p, &v, 4); }

}  // namespace

bool Spool_HeadIsEnviro() {
  const SSpoolEntry& e = SpoolQueue[SpoolQueueHead];
  return e.pending && e.type == SPOOL_ENVIRO;
}

void Spool_Reset() {
  for (SRegion& r : Regions) {
    // The item arrays are deleted before the row is overwritten, which drops the row's pointer to
    // them.
    delete[] r.items;
    r = SRegion{};
    r.heap = 1;
  }
  for (SSpoolEntry& e : SpoolQueue) e = SSpoolEntry{};
  SpoolQueueHead = SpoolQueueTail = 0;
  SpoolStepState = 0;
  Spool_ResetTables();
  EnviroSlots[0] = EnviroSlots[1] = SEnviroSlot{-1, nullptr};
  EnviroRecycleIndex = 0;
}

// The row counts as free until it gets a name, so the caller must name it before another row is
// asked for.
int Spool_NewRegion() {
  int row = FirstFreeRow();
  if (row < 0) {
    QASSERT(0, "Too many PSX files loaded, increase MAXPSXS in spool.h");
    return -1;
  }
  ClearRow(Regions[row]);
  return row;
}

// Gives the row of the file, or -1 when the request is refused. A name already in the table gives
// its row at once and queues nothing, even if that file is still loading.
int Spool_PSX(const char* name, int type, int keepTextures, int heap) {
  if (!name) return -1;
  for (int i = 0; i < MAXPSXS; i++)
    if (Regions[i].name[0] && Util_StrEqualNoCase(Regions[i].name, name, 0)) return i;
  size_t length = strlen(name);
  // The test for the dot makes the whole name count: "ab" matches "ab.psx" but not "abc.psx".
  for (const SSpoolEntry& e : SpoolQueue)
    if (e.pending && strncmp(e.fileName, name, length) == 0 && e.fileName[length] == '.') return e.region;

  int row = FirstFreeRow();
  if (row < 0) {
    // A full table: reported, nothing is queued.
    QASSERT(0, "Too many PSX files loaded, increase MAXPSXS in spool.h");
    return -1;
  }
  // The tail meets a pending entry only when it has gone round the whole ring.
  if (SpoolQueue[SpoolQueueTail].pending) {
    // A full queue: the waiting entry is kept and this request refused.
    QASSERT(0, "Spool queue overflow");
    return -1;
  }
  SRegion& r = Regions[row];
  QASSERT(length <= SPOOL_NAME_MAX, "File name too long in Spool_PSX");
  // Every type reserves its row now, so that a second request cannot be given it too; an
  // environment file's row may still change when its file is opened.
  SetRowName(r, name, length);
  r.heap = static_cast<uint8_t>(heap);

  SSpoolEntry& e = SpoolQueue[SpoolQueueTail];
  snprintf(e.fileName, sizeof e.fileName, "%s.psx", r.name);
  // Any type other than 0 and SPOOL_LOADONLY is treated as an environment file.
  e.type = type == SPOOL_LOADONLY ? SPOOL_LOADONLY : (type != 0 ? SPOOL_ENVIRO : SPOOL_PLAIN);
  e.region = static_cast<uint8_t>(row);
  e.pending = 1;
  e.keepTextures = static_cast<uint8_t>(keepTextures);
  SpoolQueueTail = (SpoolQueueTail + 1) % SPOOL_QUEUE_SIZE;
  return row;
}

// Makes one step and returns, so a file needs at least three calls. The read itself moves on in
// FileIO_Continue, which the caller must run as well.
void Spool_Update() {
  SSpoolEntry& e = SpoolQueue[SpoolQueueHead];
  if (!e.pending) return;
  switch (SpoolStepState) {
    case 0: {
      int32_t size = FileIO_Open(e.fileName);
      if (e.type == SPOOL_ENVIRO) {
        int row = e.region;
        if (EnviroSlots[0].region == -1) {
          EnviroSlots[0].region = row;
        } else if (EnviroSlots[1].region == -1) {
          EnviroSlots[1].region = row;
        } else {
          // Both taken: the slot named by the recycle index is replaced; the row reserved
          // at queue time goes back.
          int recycled = EnviroSlots[EnviroRecycleIndex].region;
          // The requested heap was stored in the reserved row, so it is carried over, and set
          // after the clearing so that the clearing cannot undo it.
          uint8_t heap = Regions[row].heap;
          Regions[row].name[0] = 0;
          ClearRegion(recycled, 0);
          Regions[recycled].heap = heap;
          row = recycled;
          EnviroSlots[EnviroRecycleIndex].region = row;
          e.region = static_cast<uint8_t>(row);
        }
        const char* dot = strchr(e.fileName, '.');
        size_t length = dot ? static_cast<size_t>(dot - e.fileName) : strlen(e.fileName);
        QASSERT(length <= SPOOL_NAME_MAX, "Env PSX file name too long");
        // A recycled row still needs the new file's name; a row reserved at queue time gets the
        // same name again.
        SetRowName(Regions[row], e.fileName, length);
      } else if (e.type != SPOOL_PLAIN && e.type != SPOOL_LOADONLY) {
        QASSERT(0, "Unknown file type in spool queue");
        // Goes on without a read, so that step 2 can still take the entry out of the queue.
        SpoolStepState = 1;
        return;
      }
      SRegion& r = Regions[e.region];
      QASSERT(r.heap == 0 || r.heap == 1, "Uninitialized heap type");
      // A file that did not open cannot be read: stop naming it, as every data file does.
      if (size < 0) FileIO_FatalMissing(e.fileName);
      r.image = static_cast<uint8_t*>(Mem_Alloc(size, r.heap == 0 ? 0 : 1, 1, nullptr));
      r.imageSize = static_cast<uint32_t>(size);
      FileIO_Load(r.image);
      r.keepTexturesInRAM = e.keepTextures;
      SpoolStepState = 1;
      break;
    }
    case 1:
      if (FileIOLoadState == 0) SpoolStepState = 2;
      break;
    case 2: {
      // A load-only file gets no set-up here: its region stays in REGION_LOADING with the image in
      // place until its user calls Spool_SetupRegion.
      int row = e.region;
      if (e.type == SPOOL_PLAIN) {
        Spool_SetupRegion(row);
      } else if (e.type == SPOOL_ENVIRO) {
        Spool_SetupRegion(row);
        int slot = Spool_GetEnviroSlot(row);
        // Comes after the set-up, since the attaching relies on the region's items and their
        // count.
        if (Regions[row].state == REGION_USABLE) AttachNewEnviro(row);
        if (slot >= 0) EnviroSlots[slot].modelChecksums = Regions[row].modelChecksums;
      } else if (e.type != SPOOL_LOADONLY) {
        QASSERT(0, "Unknown file type for pre-processing");
      }
      e.pending = 0;
      SpoolStepState = 0;
      SpoolQueueHead = (SpoolQueueHead + 1) % SPOOL_QUEUE_SIZE;
      break;
    }
    default:
      QASSERT(0, "Bad spooling mode");
      break;
  }
}

// Blocks until the whole queue is done, not just one file. Both conditions are needed: a read may
// belong to no queue entry, and an entry whose read has ended still waits for its set-up.
void SpoolSync() {
  while (FileIOLoadState != 0 || SpoolQueue[SpoolQueueHead].pending) {
    Spool_Update();
    FileIO_Continue();
  }
}

int Spool_IsBusy() { return FileIOLoadState != 0 || SpoolQueue[SpoolQueueHead].pending ? 1 : 0; }

int Spool_GetEnviroSlot(int region) {
  if (region < 0) return -1;
  if (EnviroSlots[0].region == region) return 0;
  if (EnviroSlots[1].region == region) return 1;
  return -1;
}

// Puts the region's items in front of the chain. Only the last item's link is written, so the
// items of the region must already be linked in array order.
void AttachNewEnviro(int region) {
  QASSERT(Spool_GetEnviroSlot(region) >= 0, "Bad region sent to AttachNewEnviro");
  SRegion& r = Regions[region];
  if (!r.items) return;
  if (!EnviroItemChain) {
    EnviroItemChain = r.items;
    return;
  }
  r.items[r.itemCount - 1].mNext = EnviroItemChain;
  EnviroItemChain = r.items;
}

// Takes a region's items out of the chain, leaving the slot as it is. Must run while the items of
// both regions still exist.
void Spool_UnlinkEnviro(int slot) {
  if (slot != 0 && slot != 1) {
    QASSERT(0, "Bad index");
    return;
  }
  int region = EnviroSlots[slot].region;
  if (region < 0) {
    QASSERT(0, "Trying to detach void enviro");
    return;
  }
  int other = EnviroSlots[1 - slot].region;
  CItem* mine = Regions[region].items;
  CItem* theirs = other >= 0 ? Regions[other].items : nullptr;
  if (!theirs) {
    // The other slot has no items, so nothing remains in the chain.
    EnviroItemChain = nullptr;
  } else if (mine && EnviroItemChain == mine) {
    EnviroItemChain = theirs;
    // The other region's own items end the chain now.
    Regions[other].items[Regions[other].itemCount - 1].mNext = nullptr;
  } else {
    QASSERT(EnviroItemChain == theirs, "Confused enviro lists");
    QASSERT(0, "Pathicng Enviro list, when there should never be 2 enviros");
    // Here the other region leads the chain, which is cut at the link to this region's first item.
    for (CItem* item = EnviroItemChain; item; item = item->mNext)
      if (item->mNext == mine) {
        item->mNext = nullptr;
        break;
      }
  }
}

// The regions are cleared without the free flag, and unused textures are then freed once for both.
void Spool_ClearEnviros() {
  for (int s = 0; s < 2; s++)
    if (EnviroSlots[s].region >= 0) ClearRegion(EnviroSlots[s].region, 0);
  EnviroSlots[0] = EnviroSlots[1] = SEnviroSlot{-1, nullptr};
  Spool_FreeUnusedTextures();
  EnviroRecycleIndex = 0;
}

// An empty default that a normal definition of the same function replaces at link time.
// Spool_ClearAllRegions calls it last, when the regions are already cleared.
__attribute__((weak)) void Spool_RegionsClearedHook() {}

void Spool_ClearAllRegions() {
  // Outstanding reads finish first; otherwise a read could go on writing into the image of a
  // cleared region.
  SpoolSync();
  Spool_ClearEnviros();
  for (int i = 0; i < MAXPSXS; i++) ClearRegion(i, 1);
  Spool_FreeUnusedTextures();
  Spool_RegionsClearedHook();
}

// Leaves a region in REGION_LOADING alone, as its image may still be being read. That includes a
// load-only region that has not been set up.
void Spool_ClearRegionByName(const char* name) {
  int row = Spool_FindRegion(name);
  if (row >= 0 && Regions[row].state != REGION_LOADING) ClearRegion(row, 1);
}

void Spool_ClearNonEnviroRegions() {
  for (int i = 0; i < MAXPSXS; i++)
    if (Regions[i].image && Spool_GetEnviroSlot(i) < 0) ClearRegion(i, 0);
  Spool_FreeUnusedTextures();
}

// Loads the model and waits for it, which completes everything else in the queue too. A region
// already in the table is returned as it is, so it is not packed a second time.
int Spool_LoadSkaterModel(const char* name) {
  QASSERT(name != nullptr, "No model file pointer");
  if (!name) return -1;
  QASSERT(name[0] != 0, "No model file");
  if (!name[0]) return -1;
  for (int i = 0; i < MAXPSXS; i++)
    if (Regions[i].name[0] && Util_StrEqualNoCase(Regions[i].name, name, 0)) return i;
  int row = Spool_PSX(name, 0, 0, 1);
  if (row < 0) return row;
  SpoolSync();
  if (Regions[row].state != REGION_USABLE) return row;
  Spool_CompactSkaterModel(row);
  // The packing may have overwritten the data behind these two pointers. They are cleared only now
  // because Spool_CompactSkaterModel still checks the hierarchy.
  Regions[row].animTable = nullptr;
  Regions[row].hierarchy = nullptr;
  return row;
}

// Keeps only the colour table, the end marker, the model checksums and the texture list, packed
// from the start of the chunk list. The parts are moved in file order towards the start, so a
// write does not reach a part that has yet to move. With 64 bytes of colours and 5 checksums, the
// marker lands at 72, the checksums at 76, the texture count at 96 and the list at 100, counted
// from the chunk list. The memory block keeps its size.
void Spool_CompactSkaterModel(int region) {
  SRegion& r = Regions[region];
  if (r.state != REGION_USABLE) return;
  uint8_t* chunkList = r.image + Rd32(r.image + 4);
  QASSERT(r.hierarchy && chunkList < r.hierarchy, "Anim %lx after Hierachy %lx in skater model",
          static_cast<unsigned long>(chunkList - r.image),
          static_cast<unsigned long>(r.hierarchy ? r.hierarchy - r.image : 0));
  QASSERT(Rd32(reinterpret_cast<uint8_t*>(r.modelChecksums) - 4) == CHUNK_END, "Can't find Packet terminator");
  QASSERT(Spool_SkipChunkList(r.image) == r.modelChecksums, "Model Checksums not after packets");

  uint8_t* write = chunkList;
  if (r.colourTable) {
    // A chunk is a tag, a length in bytes and the data, so the length lies 4 bytes before the
    // table.
    int32_t length = Rd32(reinterpret_cast<uint8_t*>(r.colourTable) - 4);
    int32_t colours = length / 4;
    QASSERT(colours >= 1 && colours <= 256, "Bad Numcolors %d", colours);
    // The chunk moves towards the start; the areas may overlap.
    memmove(write + 8, r.colourTable, static_cast<size_t>(length));
    Wr32(write, CHUNK_RGBS);
    Wr32(write + 4, length);
    r.colourTable = reinterpret_cast<uint32_t*>(write + 8);
    write += 8 + length;
  }
  Wr32(write, CHUNK_END);
  write += 4;
  // The smaller of the two counts is kept: chainEndModels 5 with 12 models moves 5 checksums.
  int32_t checksums = r.chainEndModels < r.modelCount ? r.chainEndModels : r.modelCount;
  if (checksums < 0) checksums = 0;
  uint8_t* textureCount = reinterpret_cast<uint8_t*>(r.textures) - 4;
  memmove(write, r.modelChecksums, 4 * static_cast<size_t>(checksums));
  r.modelChecksums = reinterpret_cast<uint32_t*>(write);
  write += 4 * checksums;
  // The count moves together with the list, because it must stay in the int32 just before the
  // first entry.
  memmove(write, textureCount, 4 + 4 * static_cast<size_t>(r.textureCount));
  r.textures = reinterpret_cast<PoolOffset<STextureNode>*>(write + 4);
  QASSERT(!r.keepTexturesInRAM, "Trying to shrink textures that are supposed to be kept in RAM");
}

// Loads at once, past the queue, and gives the region or -1. Animations are picked on the first
// call only: the region is then REGION_PLAIN, and DefaultAnimations returns early for it whatever
// inPlay says.
int Spool_LoadAnims(const char* name, int inPlay) {
  if (!name || !name[0]) return -1;
  int row = -1;
  for (int i = 0; i < MAXPSXS; i++)
    if (Regions[i].name[0] && Util_StrEqualNoCase(Regions[i].name, name, 0)) row = row < 0 ? i : row;
  if (row < 0) {
    row = Spool_NewRegion();
    if (row < 0) return -1;
    SRegion& r = Regions[row];
    SetRowName(r, name, strlen(name));
    QASSERT(r.image == nullptr, "Possible memory leak");
    char file[SPOOL_NAME_MAX + 5];
    snprintf(file, sizeof file, "%s.psx", r.name);
    r.image = static_cast<uint8_t*>(FileIO_OpenLoad(file, 1));
    r.imageSize = static_cast<uint32_t>(Mem_GetAllocSize(r.image));
    Spool_SetupRegion(row);
  }
  const int16_t* lists = kFixedAnimList;
  if (inPlay) {
    if (GReplaySkaterCount == 0) AddTrickAnimsForPlayers();
    lists = GExtraAnims;
  }
  DefaultAnimations(row, lists);
  Regions[row].state = REGION_PLAIN;
  return row;
}

// Cuts the region down to the wanted animations and the hierarchy, packed at the front of the
// image. The argument holds two lists in a row, each ended by -1: 0, 1, 2, -1, -1 wants three
// animations and no extras. Whatever else lay in the image can be overwritten, so the region is of
// no use as a model afterwards.
void DefaultAnimations(int region, const int16_t* lists) {
  QASSERT(lists != nullptr, "No list of default animations");
  if (!lists || region < 0 || region >= MAXPSXS) return;
  SRegion& r = Regions[region];
  if (r.state == REGION_PLAIN) return;
  // Texture uses are given back before the packing below can overwrite the region's texture list.
  DecrementTextureUsage(region);
  Spool_FreeUnusedTextures();
  pSpoolTextureTable->freeUnusedPalettes();

  bool marked[512] = {};
  const int16_t* p = lists;
  // Bounds the walk through a list that has no -1.
  constexpr int kMaxList = 4096;
  for (int n = 0; n < kMaxList && *p != -1; n++, p++) {
    if (*p < 0 || *p >= 512) QASSERT(0, "Bad Anim number in DefaultAnimations");
    else marked[*p] = true;
  }
  p++;
  for (int n = 0; n < kMaxList && *p != -1; n++, p++) {
    if (*p < 0 || *p >= 512)
      QASSERT(0, "Bad Anim number %d in Extra Animations (Pointer is %lx)", *p, static_cast<unsigned long>(n));
    else marked[*p] = true;
  }
  if (!r.animTable) return;

  uint8_t* image = r.image;
  uint8_t* oldData = r.animTable;
  int32_t chunkLength = Rd32(oldData - 4);
  int32_t count = Rd32(oldData);
  uint8_t* hierarchy = r.hierarchy;
  // Read before anything moves, since the packing can overwrite the word in front of the
  // hierarchy.
  int32_t hierLength = hierarchy ? Rd32(hierarchy - 4) : 0;
  // Where the last animation ends: the hierarchy data that follows the chunk, else the chunk's end.
  int64_t lastEnd = chunkLength;
  if (hierarchy && hierarchy > oldData && hierarchy - oldData <= static_cast<int64_t>(chunkLength) + 8)
    lastEnd = hierarchy - oldData;

  uint8_t* newChunk = image + 12;
  // Moves tag, length, count and the 8-byte pairs, 36 bytes for three animations. The first 12
  // bytes of the image stay as they are.
  memmove(newChunk, oldData - 8, 12 + 8 * static_cast<size_t>(count));
  uint8_t* newData = newChunk + 8;
  r.animTable = newData;
  uint8_t* write = newData + 4 + 8 * count;
  int64_t source = 4 + 8ll * count;
  // A pair starts with the offset of its data from the table. With two animations at 20 and 120
  // and only the second wanted, the first pair becomes 0, 0 and the second animation moves to 20.
  // The numbering of the animations does not change.
  for (int32_t a = 0; a < count; a++) {
    uint8_t* pair = newData + 4 + 8 * a;
    int32_t start = Rd32(pair);
    // The next pair still holds its old offset here, as pairs are rewritten in rising order.
    int64_t end = a + 1 < count ? Rd32(pair + 8) : lastEnd;
    if (end < start) end = start;
    // The data must lie back to back, each animation starting where the one before it ended.
    QASSERT(source == start, "pSourceBytes %lx not matching %lx calculated ", static_cast<unsigned long>(source),
            static_cast<unsigned long>(start));
    size_t bytes = static_cast<size_t>(end - start);
    if (a < 512 && marked[a]) {
      memmove(write, oldData + start, bytes);
      Wr32(pair, static_cast<int32_t>(write - newData));
      write += bytes;
    } else {
      Wr32(pair, 0);
      Wr32(pair + 4, 0);
    }
    source = end;
  }
  if (hierarchy) {
    // Rounds up to a multiple of 4: offset 61 becomes 64, and 64 stays.
    uint8_t* aligned = image + ((write - image + 3) & ~3);
    memmove(aligned, hierarchy, 4 * static_cast<size_t>(hierLength / 4));
    r.hierarchy = aligned;
  }
}

// The names and values point into the returned text, so the caller must keep that block as long as
// it uses them. The values list may be null.
char* Spool_LoadPartsFile(const char* name, char** names, char** values, int* count, int maximum) {
  QASSERT(name != nullptr, "No filename pointer");
  if (!name) return nullptr;
  QASSERT(name[0] != 0, "No filename");
  QASSERT(strlen(name) <= SPOOL_NAME_MAX, "Filename is too long");
  QASSERT(names != nullptr, "No space for names");
  QASSERT(count != nullptr, "No space for part count");
  if (!name[0] || strlen(name) > SPOOL_NAME_MAX || !names || !count) return nullptr;
  char file[SPOOL_NAME_MAX + 5];
  snprintf(file, sizeof file, "%s.psh", name);
  char* text = static_cast<char*>(FileIO_OpenLoad(file, 1));
  // The parser takes values before names, the reverse of this function's own order.
  return Spool_ParsePartsFile(text, name, values, names, count, maximum);
}

// Finds entries of the form name, "part_", piece, "_", value. For the name "ab", the line
// "abpart_head_12" gives the piece "head" and the value "12". The strings are ended inside the
// text itself, so it is changed and cannot be parsed again.
char* Spool_ParsePartsFile(char* text, const char* name, char** values, char** names, int* count,
                           int maximum) {
  if (!text || !name || !count) return text;
  char key[SPOOL_NAME_MAX + 8];
  snprintf(key, sizeof key, "%.8spart_", name);
  Str_ToLower(key);
  int32_t bytes = Mem_GetAllocSize(text);
  // The last byte of the block is given up for the terminator that the string functions need.
  text[bytes - 1] = 0;
  // Names and values come out in lower case as a result.
  Str_ToLower(text);
  size_t keyLength = strlen(key);
  *count = 0;
  char* p = text;
  for (;;) {
    if (*count >= maximum) {
      // Full: reported, and nothing more is written.
      QASSERT(0, "Too many pieces in %s.psh", name);
      break;
    }
    char* found = Str_FindNoCase(p, key);
    if (!found) break;
    char* piece = found + keyLength;
    char* underscore = strchr(piece, '_');
    if (!underscore) break;
    *underscore = 0;
    if (names) names[*count] = piece;
    char* value = underscore + 1;
    char* valueEnd = value + strcspn(value, " \t\n");
    // What ended the value is noted first, because the terminator is then written over it.
    bool atEnd = *valueEnd == 0;
    bool atNewline = *valueEnd == '\n';
    *valueEnd = 0;
    if (values) values[*count] = value;
    (*count)++;
    if (atEnd) break;
    if (atNewline) {
      p = valueEnd + 1;
      continue;
    }
    // One entry is taken per line; the rest of the line is skipped.
    char* newline = strchr(valueEnd + 1, '\n');
    if (!newline) break;
    p = newline + 1;
  }
  QASSERT(*count != 0, "No %s parts found in %s.PSH file!", key, name);
  return text;
}

// Adds the checksums of the model's textures to the list, without duplicates. The caller sets
// count beforehand, to 0 for an empty list, and provides room for 32 entries.
void Spool_CollectModelTextures(int region, int model, uint32_t* checksums, int* count) {
  QASSERT(region >= 0 && region < MAXPSXS, "No region.");
  QASSERT(count != nullptr, "Need checksum count.");
  QASSERT(checksums != nullptr, "Need checksum list.");
  if (region < 0 || region >= MAXPSXS || !count || !checksums) return;
  SRegion& r = Regions[region];
  QASSERT(r.image != nullptr, "No region?");
  SModel* m = Spool_Model(region, model);
  QASSERT(m != nullptr, "No model to search.");
  if (!m || !r.image || !r.textures) return;
  uint8_t* facePos = reinterpret_cast<uint8_t*>(m->FirstFace());
  for (int f = 0; f < m->faceCount; f++) {
    SModelFace* face = reinterpret_cast<SModelFace*>(facePos);
    // Faces differ in length, so the step to the next one is made before any of the skips below.
    facePos += face->Length();
    if (!(face->Flags() & MFF_TEXTURED)) continue;
    const STextureNode* faceNode = face->texture.get();
    // A windowed face must also match the texture window, since a checksum alone can fit several
    // nodes.
    bool windowed = (face->Flags() & MFF_WINDOWED) == MFF_WINDOWED;
    const STextureNode* found = nullptr;
    for (int32_t t = 0; t < r.textureCount && faceNode && !found; t++) {
      const STextureNode* node = r.textures[t].get();
      if (node && node->checksum == faceNode->checksum &&
          (!windowed || node->textureWindow == face->textureWindow))
        found = node;
    }
    if (!found) {
      Log_Printf("Couldn't reverse-engineer texture checksum!\n");
      continue;
    }
    bool known = false;
    for (int i = 0; i < *count; i++) known |= checksums[i] == found->checksum;
    if (known) continue;
    if (*count >= 32) {
      QASSERT(0, "Too many checksums!");
      continue;
    }
    checksums[(*count)++] = found->checksum;
  }
}

// Gives the checksum of the model's texture with the most colours, or 0 for a bad index or a model
// without textures. On a tie the first stays: 12, 40 and 40 colours pick the second texture.
uint32_t Spool_FindModelBoardTexture(int region, int model) {
  QASSERT(model >= 0 && model < Spool_ModelCount(region), "model index out of range");
  if (model < 0 || model >= Spool_ModelCount(region)) return 0;
  uint32_t checksums[32];
  int count = 0;
  Spool_CollectModelTextures(region, model, checksums, &count);
  uint32_t best = 0;
  // Starting at -1 lets a texture with a count of 0 be chosen too.
  int bestColours = -1;
  for (int i = 0; i < count; i++) {
    int colours = Spool_CountTextureColours(checksums[i]);
    if (colours > bestColours) {
      bestColours = colours;
      best = checksums[i];
    }
  }
  return best;
}
