/*
 * Keeps the memory card as ordinary host files, one per card file, with no index of its own: the
 * directory, the free space and the block numbers are worked out from a fresh scan of the folder
 * whenever they are needed. Each call that takes a name puts it through CheckName before using it.
 * A finished read or write leaves its code in LastOperation, as the start calls do, and
 * PsxCard_Sync answers from there; a refused one leaves the earlier code standing. Create and
 * write both end in ReplaceFile, which swaps in a complete image.
 */
#include "Pc/psxcard.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/options.h"

namespace {

// One record serves all channels, because the channel argument is ignored by every call here.
int32_t LastOperation = PSXCARD_OP_NONE;
uint8_t LastResult = 0;
// Handle given by PCopen, -1 while no card file is held open.
int32_t OpenCardFile = -1;

// The card folder's host path (made when missing).
std::string CardFolder() {
  // Backslashes are used only up to PC_HostPath; callers join names to the returned host path with
  // '/'.
  std::string folder = ProgramFolder[0] ? std::string(ProgramFolder) + "\\CARD" : "CARD";
  std::string host = PC_HostPath(folder.c_str());
  // The result is ignored because the folder normally exists already, which mkdir reports as an
  // error.
  mkdir(host.c_str(), 0777);
  return host;
}

bool CheckName(const char* name, const char* what) {
  if (PsxCard_IsCardName(name)) return true;
  Log_Printf("CARD: %s refused: \"%s\" is not a card file name\n", what, name ? name : "(none)");
  return false;
}

// Size in bytes of a card file, or -1 when there is none.
long FileSize(const std::string& path) {
  struct stat st;
  // A folder that happens to bear a card file name counts as no file.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long>(st.st_size);
}

int BlocksOf(long size) {
  // Rounds up to whole blocks: 8193 bytes give 16384 / 8192 = 2 blocks, and an empty file takes
  // none.
  return static_cast<int>((size + PSXCARD_BLOCK_SIZE - 1) / PSXCARD_BLOCK_SIZE);
}

struct SCardFile {
  std::string name;
  long size;
};

// The card files of the folder, in name order. Temporary files and anything that is not a
// card file name are not card files.
std::vector<SCardFile> CardFiles(const std::string& folder) {
  std::vector<SCardFile> files;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened reads as an empty card.
  if (!dir) return files;
  while (dirent* e = readdir(dir)) {
    if (!PsxCard_IsCardName(e->d_name)) continue;
    long size = FileSize(folder + "/" + e->d_name);
    if (size >= 0) files.push_back({e->d_name, size});
  }
  closedir(dir);
  // readdir promises no order, and PsxCard_GetDirectory derives block numbers from this one, so
  // sorting keeps them stable between calls.
  std::sort(files.begin(), files.end(),
            [](const SCardFile& a, const SCardFile& b) { return a.name < b.name; });
  return files;
}

int UsedBlocks(const std::string& folder) {
  int used = 0;
  for (const SCardFile& f : CardFiles(folder)) used += BlocksOf(f.size);
  return used;
}

// Writes the whole file image to a temporary file beside it, then renames it into place.
bool ReplaceFile(const std::string& folder, const std::string& name,
                 const std::vector<uint8_t>& image) {
  std::string path = folder + "/" + name;
  // '~' is not a card name character, so a temporary file left behind is neither listed nor
  // counted. Staying in the same folder keeps the rename within one file system.
  std::string temp = folder + "/~" + name + ".tmp";
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) {
    Log_Printf("CARD: cannot write %s: %s\n", temp.c_str(), strerror(errno));
    return false;
  }
  bool ok = fwrite(image.data(), 1, image.size(), f) == image.size();
  // The call stands before "&& ok" here and in the next two lines so that it runs even after an
  // earlier failure; otherwise the file could stay open.
  ok = fflush(f) == 0 && ok;
  // The data must reach the disk before the rename gives it the card file's name.
  ok = fsync(fileno(f)) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    Log_Printf("CARD: writing %s failed: %s\n", name.c_str(), strerror(errno));
    remove(temp.c_str());
  }
  return ok;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& image) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  image.clear();
  uint8_t buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) image.insert(image.end(), buf, buf + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// '*' matches any run of characters, '?' any one.
bool Matches(const char* pattern, const char* name) {
  if (!*pattern) return !*name;
  if (*pattern == '*') {
    // Tries every tail of the name, the empty one included. For "A*1" against "AB1" the star is
    // tried at "B1", which fails, then at "1", which matches.
    for (const char* n = name;; n++) {
      if (Matches(pattern + 1, n)) return true;
      if (!*n) return false;
    }
  }
  if (!*name) return false;
  if (*pattern != '?' && *pattern != *name) return false;
  return Matches(pattern + 1, name + 1);
}

// The range [offset, offset + bytes) of a file of this size, or false.
bool RangeInside(int offset, int bytes, long size) {
  // The sum is formed as a long so that, where long is wider than int, a large offset plus a large
  // count cannot wrap. Zero bytes at the very end are inside.
  return offset >= 0 && bytes >= 0 && static_cast<long>(offset) + bytes <= size;
}

}  // namespace

bool PsxCard_IsCardName(const char* name) {
  if (!name) return false;
  size_t n = strlen(name);
  // At most 19 characters, which leaves room for the closing zero in a directory row's name.
  if (n == 0 || n >= PSXCARD_NAME_SIZE) return false;
  if (strstr(name, "..") || strcmp(name, ".") == 0) return false;
  for (size_t i = 0; i < n; i++) {
    char c = name[i];
    // Path separators and drive colons fail here, so a name cannot point into another folder.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

void PsxCard_Init(int) {}
void PsxCard_Stop() {}

int PsxCard_StartCheck(int) {
  LastOperation = PSXCARD_OP_CHECK;
  LastResult = 0;
  return 1;
}

int PsxCard_StartAccept(int) {
  LastOperation = PSXCARD_OP_ACCEPT;
  LastResult = 0;
  return 0;
}

int PsxCard_Sync(int, int32_t* operation, int32_t* result) {
  // Either pointer may be null. The record is not cleared, so asking again gives the same answer.
  if (operation) *operation = LastOperation;
  if (result) *result = LastResult;
  return 1;
}

int PsxCard_GetDirectory(int, const char* pattern, SPsxCardRow* rows, int32_t* count, int first,
                         int last) {
  if (!rows || first < 0 || last < first) return 0;
  // The clearing also supplies the closing zero of each name, since only the characters themselves
  // are copied in below.
  memset(rows + first, 0, sizeof(SPsxCardRow) * static_cast<size_t>(last - first));
  int listed = 0;
  int block = 0;
  for (const SCardFile& f : CardFiles(CardFolder())) {
    int blocks = BlocksOf(f.size);
    if (!pattern || Matches(pattern, f.name.c_str())) {
      // When the range is full the scan ends, and the count holds just the rows filled.
      if (first + listed >= last) break;
      SPsxCardRow& row = rows[first + listed++];
      memcpy(row.name, f.name.c_str(), f.name.size());
      row.attributes = 0x51;  // in use, first block of the file
      row.size = blocks * PSXCARD_BLOCK_SIZE;
      row.firstBlock = block + 1;
    }
    // Files that do not match still advance the block number. With a 2-block file skipped first,
    // the next file's firstBlock is 3.
    block += blocks;
  }
  if (count) *count = listed;
  return 0;
}

int PsxCard_CreateFile(int, const char* name, int blocks) {
  if (!CheckName(name, "create")) return PSXCARD_REFUSED;
  if (blocks < 1 || blocks > PSXCARD_BLOCKS) {
    Log_Printf("CARD: create of %s refused: %d blocks\n", name, blocks);
    return PSXCARD_REFUSED;
  }
  std::string folder = CardFolder();
  if (FileSize(folder + "/" + name) >= 0) {
    Log_Printf("CARD: create of %s refused: the file exists\n", name);
    return PSXCARD_REFUSED;
  }
  // Goes negative when the folder holds more than 15 blocks of files; the test below then refuses
  // any size.
  int freeBlocks = PSXCARD_BLOCKS - UsedBlocks(folder);
  if (blocks > freeBlocks) {
    Log_Printf("CARD: create of %s refused: %d blocks needed, %d free\n", name, blocks,
               freeBlocks);
    return PSXCARD_REFUSED;
  }
  // This length is what later range checks measure against, since a write cannot make the file
  // longer.
  std::vector<uint8_t> image(static_cast<size_t>(blocks) * PSXCARD_BLOCK_SIZE, 0);
  return ReplaceFile(folder, name, image) ? 0 : PSXCARD_REFUSED;
}

int PsxCard_DeleteFile(int, const char* name) {
  if (!CheckName(name, "delete")) return PSXCARD_REFUSED;
  std::string path = CardFolder() + "/" + name;
  return remove(path.c_str()) == 0 ? 0 : PSXCARD_REFUSED;
}

int PsxCard_ReadFile(int, const char* name, void* buffer, int offset, int bytes) {
  if (!CheckName(name, "read")) return 0;
  std::string path = CardFolder() + "/" + name;
  long size = FileSize(path);
  if (size < 0) {
    Log_Printf("CARD: read of %s refused: no such file\n", name);
    return 0;
  }
  if (!buffer || !RangeInside(offset, bytes, size)) {
    Log_Printf("CARD: read of %s refused: %d bytes at %d outside its %ld\n", name, bytes, offset,
               size);
    return 0;
  }
  FILE* f = fopen(path.c_str(), "rb");
  // A short read counts as failure, although the buffer may by then be partly filled.
  bool ok = f && fseek(f, offset, SEEK_SET) == 0 &&
            fread(buffer, 1, static_cast<size_t>(bytes), f) == static_cast<size_t>(bytes);
  if (f) fclose(f);
  if (!ok) {
    Log_Printf("CARD: read of %s failed\n", name);
    return 0;
  }
  LastOperation = PSXCARD_OP_READ;
  LastResult = 0;
  return 1;
}

int PsxCard_WriteFile(int, const char* name, const void* buffer, int offset, int bytes) {
  if (!CheckName(name, "write")) return 0;
  std::string folder = CardFolder();
  std::string path = folder + "/" + name;
  long size = FileSize(path);
  if (size < 0) {
    Log_Printf("CARD: write of %s refused: no such file\n", name);
    return 0;
  }
  if (!buffer || !RangeInside(offset, bytes, size)) {
    Log_Printf("CARD: write of %s refused: %d bytes at %d outside its %ld\n", name, bytes, offset,
               size);
    return 0;
  }
  std::vector<uint8_t> image;
  // The range was checked against the size from stat, so the image must have exactly that length
  // or the copy below could run past its end.
  if (!ReadWhole(path, image) || static_cast<long>(image.size()) != size) {
    Log_Printf("CARD: write of %s failed: the file cannot be read\n", name);
    return 0;
  }
  memcpy(image.data() + offset, buffer, static_cast<size_t>(bytes));
  if (!ReplaceFile(folder, name, image)) return 0;
  LastOperation = PSXCARD_OP_WRITE;
  LastResult = 0;
  return 1;
}

// Answers 0 and leaves the card's files as they are.
int PsxCard_Format(int) { return 0; }

int PsxCard_Open(int, const char* name, int mode) {
  if (!CheckName(name, "open")) return PSXCARD_REFUSED;
  OpenCardFile = PCopen(name, mode, 0);
  return OpenCardFile < 0 ? PSXCARD_REFUSED : 0;
}

int PsxCard_Close() {
  int result = PCclose(OpenCardFile);
  OpenCardFile = -1;
  return result;
}
