#include "Pc/pack.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/hostfile.h"
#include "Pc/log.h"

namespace {

// The one loaded pack: its path (kept after a failed load), whether its tables loaded, the
// header and both tables, all on the process heap.
char gPath[256];
bool gLoaded;
SPkrHeader gHeader;
std::vector<SPkrDirEntry> gFolders;
std::vector<SPkrFileEntry> gFiles;
// Per folder, the index of its first file entry (checked at load to lie in the file table).
std::vector<int32_t> gFolderStart;

// Hash index over the tables, built at load. Each slot points at the first entry of its name
// (in table order), so a hit is what the linear search would find. Names are folded A to Z.
struct Slot {
  uint32_t hash;
  int32_t folder;  // folder index (folder slots and file slots)
  int32_t file;    // file index (file slots only)
};
std::vector<Slot> gFolderSlots;
std::vector<Slot> gFileSlots;
bool gFilesIndexed;

inline uint8_t Fold(uint8_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// FNV-1a of the folded name; false when the name is too long to be stored in a pack.
inline bool HashName(const char* name, uint32_t seed, uint32_t* out) {
  uint32_t h = 2166136261u ^ seed;
  size_t i = 0;
  for (; name[i]; ++i) {
    if (i >= PKR_NAME_SIZE - 1) return false;
    h = (h ^ Fold(static_cast<uint8_t>(name[i]))) * 16777619u;
  }
  *out = h ? h : 1;  // 0 marks an empty slot
  return true;
}

inline uint32_t FolderSeed(int32_t folder) { return static_cast<uint32_t>(folder) * 0x9E3779B1u; }

size_t TableSize(size_t entries) {
  size_t n = 16;
  while (n < entries * 2) n <<= 1;
  return n;
}

void ClearTables() {
  gHeader = SPkrHeader{};
  gFolders.clear();
  gFolders.shrink_to_fit();
  gFiles.clear();
  gFiles.shrink_to_fit();
  gFolderStart.clear();
  gFolderSlots.clear();
  gFileSlots.clear();
  gFilesIndexed = false;
}

// The first file index of a folder as the pack computes it: the 16 header bytes vanish in the
// integer division.
inline int64_t FirstIndex(int32_t first, int32_t folderCount) {
  return (static_cast<int64_t>(first) - 40 * static_cast<int64_t>(folderCount)) / 48;
}

void BuildIndex() {
  gFolderSlots.assign(TableSize(gFolders.size()), Slot{});
  const size_t fmask = gFolderSlots.size() - 1;
  for (int32_t i = 0; i < static_cast<int32_t>(gFolders.size()); ++i) {
    uint32_t h;
    if (!HashName(gFolders[i].name, 0, &h)) continue;
    for (size_t s = h & fmask;; s = (s + 1) & fmask) {
      Slot& slot = gFolderSlots[s];
      if (!slot.hash) {
        slot = Slot{h, i, -1};
        break;
      }
      if (slot.hash == h && PKR_CompareNoCase(gFolders[slot.folder].name, gFolders[i].name) == 0)
        break;  // an earlier folder of this name wins
    }
  }
  // Folder ranges may overlap in a pack the editor did not write; the file index is only
  // built when it stays as small as the file table, otherwise files are searched linearly.
  int64_t total = 0;
  for (const SPkrDirEntry& d : gFolders) total += d.count;
  gFilesIndexed = total <= static_cast<int64_t>(gFiles.size());
  if (!gFilesIndexed) return;
  gFileSlots.assign(TableSize(static_cast<size_t>(total)), Slot{});
  const size_t mask = gFileSlots.size() - 1;
  for (int32_t f = 0; f < static_cast<int32_t>(gFolders.size()); ++f) {
    for (int32_t k = 0; k < gFolders[f].count; ++k) {
      const int32_t j = gFolderStart[f] + k;
      uint32_t h;
      if (!HashName(gFiles[j].name, FolderSeed(f), &h)) continue;
      for (size_t s = h & mask;; s = (s + 1) & mask) {
        Slot& slot = gFileSlots[s];
        if (!slot.hash) {
          slot = Slot{h, f, j};
          break;
        }
        if (slot.hash == h && slot.folder == f &&
            PKR_CompareNoCase(gFiles[slot.file].name, gFiles[j].name) == 0)
          break;
      }
    }
  }
}

int32_t FindFolderIndexed(const char* folder) {
  uint32_t h;
  if (gFolderSlots.empty() || !HashName(folder, 0, &h)) return -1;
  const size_t mask = gFolderSlots.size() - 1;
  for (size_t s = h & mask; gFolderSlots[s].hash; s = (s + 1) & mask) {
    const Slot& slot = gFolderSlots[s];
    if (slot.hash == h && PKR_CompareNoCase(gFolders[slot.folder].name, folder) == 0)
      return slot.folder;
  }
  return -1;
}

const SPkrFileEntry* FindFileInFolder(int32_t f, const char* name) {
  if (gFilesIndexed) {
    uint32_t h;
    if (gFileSlots.empty() || !HashName(name, FolderSeed(f), &h)) return nullptr;
    const size_t mask = gFileSlots.size() - 1;
    for (size_t s = h & mask; gFileSlots[s].hash; s = (s + 1) & mask) {
      const Slot& slot = gFileSlots[s];
      if (slot.hash == h && slot.folder == f && PKR_CompareNoCase(gFiles[slot.file].name, name) == 0)
        return &gFiles[slot.file];
    }
    return nullptr;
  }
  for (int32_t k = 0; k < gFolders[f].count; ++k) {
    const SPkrFileEntry& e = gFiles[gFolderStart[f] + k];
    if (PKR_CompareNoCase(e.name, name) == 0) return &e;
  }
  return nullptr;
}

// The search of the loaded tables as a pack read makes it, with the folder count of the header
// just read. The index serves when that count is the loaded one (the usual case).
const SPkrFileEntry* FindInLoaded(int32_t headerFolders, const char* folder, const char* name) {
  const int32_t loaded = static_cast<int32_t>(gFolders.size());
  if (headerFolders == gHeader.folderCount) {
    int32_t f = FindFolderIndexed(folder);
    return f < 0 ? nullptr : FindFileInFolder(f, name);
  }
  const int32_t n = headerFolders < loaded ? (headerFolders < 0 ? 0 : headerFolders) : loaded;
  for (int32_t f = 0; f < n; ++f) {
    if (PKR_CompareNoCase(gFolders[f].name, folder) != 0) continue;
    const int64_t first = FirstIndex(gFolders[f].first, headerFolders);
    for (int64_t j = first; j < first + gFolders[f].count; ++j) {
      if (j < 0 || j >= static_cast<int64_t>(gFiles.size())) return nullptr;
      if (PKR_CompareNoCase(gFiles[j].name, name) == 0) return &gFiles[j];
    }
    return nullptr;
  }
  return nullptr;
}

int64_t FileSize(FILE* f) {
  long at = ftell(f);
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  long size = ftell(f);
  fseek(f, at, SEEK_SET);
  return size;
}

// Checks the tables just read against the file: both counts, every folder's range of file
// entries and every name's terminator. Returns the reason for refusing, or null.
const char* CheckTables(int64_t fileSize) {
  if (gHeader.folderCount < 0 || gHeader.fileCount < 0) return "negative folder or file count";
  const int64_t tablesEnd = PKR_HEADER_SIZE + 40 * static_cast<int64_t>(gHeader.folderCount) +
                            48 * static_cast<int64_t>(gHeader.fileCount);
  if (tablesEnd > fileSize) return "tables pass the end of the file";
  return nullptr;
}

const char* CheckEntries() {
  gFolderStart.resize(gFolders.size());
  for (size_t i = 0; i < gFolders.size(); ++i) {
    const SPkrDirEntry& d = gFolders[i];
    if (!PKR_NameTerminated(d.name)) return "folder name without its terminator";
    const int64_t first = FirstIndex(d.first, gHeader.folderCount);
    if (d.count < 0 || first < 0 || first + d.count > gHeader.fileCount)
      return "folder's files lie outside the file table";
    gFolderStart[i] = static_cast<int32_t>(first);
  }
  for (const SPkrFileEntry& e : gFiles)
    if (!PKR_NameTerminated(e.name)) return "file name without its terminator";
  return nullptr;
}

}  // namespace

int PKR_CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    uint8_t ca = Fold(static_cast<uint8_t>(*a)), cb = Fold(static_cast<uint8_t>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

bool PKR_NameTerminated(const char (&name)[PKR_NAME_SIZE]) {
  return memchr(name, 0, PKR_NAME_SIZE) != nullptr;
}

const char* PKR_CheckEntry(const SPkrFileEntry& e, int64_t fileSize) {
  if (!PKR_NameTerminated(e.name)) return "name without its terminator";
  if (!RESCOMP_IsStoredScheme(e.compression)) return "unknown compression scheme";
  if (e.offset < 0 || e.size < 0 || e.storedSize < 0) return "negative offset or size";
  if (static_cast<int64_t>(e.offset) + e.storedSize > fileSize)
    return "stored bytes pass the end of the file";
  const int64_t stored = e.storedSize;
  switch (e.compression) {
    case RESCOMP_NONE:
      if (e.size != e.storedSize) return "plain resource whose sizes differ";
      break;
    case RESCOMP_BIBD:
      if (e.size > stored / 2 * 255) return "size beyond what its runs can make";
      break;
    case RESCOMP_WIBD:
      if (e.size > stored / 3 * 65535) return "size beyond what its runs can make";
      break;
    case RESCOMP_ZLIB:
      // A deflate stream expands by at most 1032 to 1.
      if (e.size > stored * 1032) return "size beyond what its stream can make";
      break;
  }
  return nullptr;
}

FILE* PKR_OpenHostFile(const char* path, const char* mode) {
  return fopen(PC_HostPath(path).c_str(), mode);
}

int PKR_LoadPack(const char* path) {
  if (gLoaded && strcmp(gPath, path) == 0) return 1;
  if (gLoaded) PKR_UnloadPack(gPath);
  ClearTables();
  gLoaded = false;
  snprintf(gPath, sizeof(gPath), "%s", path);
  FILE* f = PKR_OpenHostFile(path, "rb");
  if (!f) {
    Log_Printf("\t\tPKR will not load, %s\r\n", path);
    return 0;
  }
  const int64_t fileSize = FileSize(f);
  const char* problem = nullptr;
  if (fread(&gHeader, sizeof(gHeader), 1, f) != 1 || memcmp(gHeader.magic, "PKR2", 4) != 0) {
    Log_Printf("\t\tPKR will not load, %s\r\n", path);
    ClearTables();
    fclose(f);
    return 0;
  }
  problem = CheckTables(fileSize);
  if (!problem) {
    gFolders.resize(static_cast<size_t>(gHeader.folderCount));
    gFiles.resize(static_cast<size_t>(gHeader.fileCount));
    if ((!gFolders.empty() && fread(gFolders.data(), 40, gFolders.size(), f) != gFolders.size()) ||
        (!gFiles.empty() && fread(gFiles.data(), 48, gFiles.size(), f) != gFiles.size()))
      problem = "tables cut short";
  }
  if (!problem) problem = CheckEntries();
  fclose(f);
  if (problem) {
    Log_Printf("\t\tPKR is damaged (%s), %s\r\n", problem, path);
    Log_Printf("\t\tPKR will not load, %s\r\n", path);
    ClearTables();
    return 0;
  }
  BuildIndex();
  gLoaded = true;
  return 1;
}

void PKR_UnloadPack(const char* path) {
  if (strcmp(path, gPath) != 0)
    Log_Printf("\t\tUnloading PKR does not match loaded PKR, %s != %s\r\n", gPath, path);
  gPath[0] = 0;
  gLoaded = false;
  ClearTables();
}

const SPkrFileEntry* PKR_FindResource(const char* folder, const char* name) {
  return FindInLoaded(gHeader.folderCount, folder, name);
}

uint8_t* PKR_ReadResource(const char* packPath, const char* folder, const char* name,
                          SPkrFileEntry* entry, int decompress) {
  if (strcmp(packPath, gPath) != 0) {
    if (gPath[0]) PKR_UnloadPack(gPath);
    PKR_LoadPack(packPath);
  }
  FILE* f = PKR_OpenHostFile(packPath, "rb");
  if (!f) {
    Log_Printf("\t\tPKR was not loaded, %s\r\n", packPath);
    return nullptr;
  }
  SPkrHeader header;
  const SPkrFileEntry* found = nullptr;
  if (fread(&header, sizeof(header), 1, f) == 1 && memcmp(header.magic, "PKR2", 4) == 0)
    found = FindInLoaded(header.folderCount, folder, name);
  if (!found) {
    fclose(f);
    return nullptr;
  }
  SPkrFileEntry local;
  if (!entry) entry = &local;
  *entry = *found;
  if (const char* problem = PKR_CheckEntry(*entry, FileSize(f))) {
    Log_Printf("\t\tPKR: refused %s%s (%s), %s\r\n", folder, name, problem, packPath);
    fclose(f);
    return nullptr;
  }
  uint8_t* stored = static_cast<uint8_t*>(malloc(entry->storedSize ? entry->storedSize : 1));
  if (!stored) {
    Log_Printf("\t\tPKR: Cannot allocate %i for loading of %s\r\n", entry->storedSize, entry->name);
    fclose(f);
    return nullptr;
  }
  const bool ok = fseek(f, entry->offset, SEEK_SET) == 0 &&
                  fread(stored, 1, entry->storedSize, f) == static_cast<size_t>(entry->storedSize);
  fclose(f);
  if (!ok) {
    Log_Printf("\t\tPKR: refused %s%s (read cut short), %s\r\n", folder, name, packPath);
    free(stored);
    return nullptr;
  }
  if (!decompress) return stored;
  return RESCOMP_DecompressResource(entry, stored, 1);
}

const char* PKR_LoadedPath() { return gPath; }

const SPkrDirEntry* PKR_LoadedFolders(int32_t* count) {
  if (count) *count = static_cast<int32_t>(gFolders.size());
  return gFolders.data();
}

const SPkrFileEntry* PKR_LoadedFiles(int32_t* count) {
  if (count) *count = static_cast<int32_t>(gFiles.size());
  return gFiles.data();
}
