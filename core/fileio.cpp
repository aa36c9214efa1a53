/*
 * Loads whole files into memory, from the package when it holds the name and otherwise through the
 * host file calls. The order is FileIO_Init once, then FileIO_Open, FileIO_Load and FileIO_Sync
 * for each file; FileIO_OpenLoad runs the last three and allocates the block. The open file lives
 * in shared variables, so only one can be in progress at a time. FileIOLoadState is nonzero while
 * a host read is pending, and FileIO_Continue takes it back to 0.
 */
#include "core/fileio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/package.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"

#if __has_include("core/pad.h")
#include "core/pad.h"
#define FILEIO_HAVE_PADS 1
#endif

int FileIOLoadState;

// Services of neighbouring modules. Until their own modules are in the build these stand in
// for them; a module's own definition takes precedence.
__attribute__((weak)) int SpoolerBusy;
__attribute__((weak)) void LoadScreen_Update() {}
__attribute__((weak)) void Gamefmv_StopMovie() {}

namespace {

const char kNameTemplate[] = "data\\????????.???";

char gPrefix[16];
char gSubDir[FILEIO_MAX_SUBDIR + 1];
char gPath[FILEIO_MAX_PATH + 1];
int16_t gHandle = -1;
int32_t gSize;
const char* gLastName = "";
char gLastNameBuf[64];
int32_t gBytesRead;
void* gDestination;
int gFileOpen;
// Stays set after a package load has copied its data, so that FileIO_Continue and FileIO_Sync know
// there is no host read to finish.
bool gPackageHit;
void* gPackageData;
int32_t gPackageSize;
void* gTransferBlock;
int gReadChunk = 4;
// Failed reads in a row; a read that succeeds sets it back to 0.
int gReadFailures;

// Holding this button turns on the log lines that name each file and its size.
bool Player1HoldsL2() {
#ifdef FILEIO_HAVE_PADS
  return Pads[0].buttons[PAD_L2].held != 0;
#else
  return false;
#endif
}

void StepPads() {
#ifdef FILEIO_HAVE_PADS
  Pad_Update();
#endif
}

// prefix + sub-folder + name into out (FILEIO_MAX_PATH + 1 bytes); false when too long.
bool BuildPath(char* out, const char* name) {
  // The lengths are checked before anything is copied, so a failure leaves out untouched. The c +
  // 1 below brings the terminator along.
  const size_t a = strlen(gPrefix), b = strlen(gSubDir), c = strlen(name);
  if (a + b + c > FILEIO_MAX_PATH) return false;
  memcpy(out, gPrefix, a);
  memcpy(out + a, gSubDir, b);
  memcpy(out + a + b, name, c + 1);
  return true;
}

}  // namespace

void FileIO_FatalMissing(const char* name) {
  Log_Printf("FileIO: cannot load %s, the file is missing or unreadable; the game stops\r\n",
             name ? name : "(null)");
  // Ends the process at once, without static destructors or exit handlers, so callers need no path
  // for a return.
  std::_Exit(EXIT_FAILURE);
}

void FileIO_Init() {
  // Only the part before the first question mark is kept, which makes the prefix "data\".
  const char* q = strchr(kNameTemplate, '?');
  size_t len = static_cast<size_t>(q - kNameTemplate);
  memcpy(gPrefix, kNameTemplate, len);
  gPrefix[len] = 0;
  gSubDir[0] = 0;
  FileIOLoadState = 0;
  gFileOpen = 0;
  gPackageHit = false;
  gHandle = -1;
  QASSERT(strlen(gPrefix) + 11 < 50, "Too many characters in file name");
  QASSERT(PCinit() == 0, "PCinit error");
  gReadChunk = 4;
}

void FileIO_AllocBuffer() {
  // The transfer size is 0 units of 2,048 bytes: the block is the allocator's minimum.
  if (!gTransferBlock) gTransferBlock = Mem_Alloc(0, 0, 1, nullptr);
}

void FileIO_FreeBuffer() {
  // Clearing the pointer afterwards lets the next FileIO_Open allocate the block again.
  if (gTransferBlock) Mem_Free(gTransferBlock);
  gTransferBlock = nullptr;
}

// Returns the size of the file, which the caller needs to provide a large enough destination for
// FileIO_Load.
int32_t FileIO_Open(const char* name) {
  gBytesRead = 0;
  FileIO_AllocBuffer();
  QASSERT(!SpoolerBusy, "Can't call FileIO_Open for %s, spooler is using it (for %s?]", name,
          gLastName);
  // The name is copied because messages use it later, when the caller's string may be gone. Names
  // over 63 characters are cut in the copy only.
  snprintf(gLastNameBuf, sizeof(gLastNameBuf), "%s", name);
  gLastName = gLastNameBuf;
  gPackageHit = false;

  // The package is asked for the bare name, without prefix or sub-folder. Names of 16 characters
  // or more, and those containing .bmp or .fnt in lower case, go straight to the host.
  if (pPREManager && strlen(name) < 16 && !strstr(name, ".bmp") && !strstr(name, ".fnt")) {
    int32_t size = 0;
    if (void* data = pPREManager->FindFile(name, &size)) {
      gPackageHit = true;
      gPackageData = data;
      gPackageSize = size;
      gFileOpen = 1;
      gSize = size;
      if (Player1HoldsL2()) {
        Log_Printf("\n - %s", name);
        Log_Printf("(%d) ", size);
      }
      return size;
    }
  }

  const size_t prefixLen = strlen(gPrefix), subLen = strlen(gSubDir);
  QASSERT(prefixLen + subLen + 11 < 50, "Too many characters when using subdirectory");
  gHandle = -1;
  if (BuildPath(gPath, name)) {
    gHandle = static_cast<int16_t>(PCopen(gPath, 0, 0));
  } else {
    Log_Printf("FileIO: path too long for %s\r\n", name);
  }
  // Seeking to the end yields the size. The seek after it must return to the start, or the read
  // would begin at the end of the file.
  gSize = PClseek(gHandle, 0, 2);
  int result = PClseek(gHandle, 0, 0);
  QASSERT(result == 0, "PClseek failed for %s, size %d, error %d", name, gSize, result);
  gFileOpen = 1;
  return gSize;
}

// The destination must be aligned to 4 bytes and hold the size that FileIO_Open returned.
void FileIO_Load(void* destination) {
  QASSERT(gFileOpen, "FileIO_Load called without a file open");
  QASSERT((reinterpret_cast<uintptr_t>(destination) & 3) == 0,
          "Destination pointer not lword aligned: %08X",
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(destination)));
  // Package data is already in memory, so the load is finished by this copy and no pending state
  // is set.
  if (gPackageHit) {
    Mem_Copy(destination, gPackageData, gPackageSize);
    gFileOpen = 0;
    return;
  }
  if (Player1HoldsL2()) {
    Log_Printf("\n%s", gLastName);
    Log_Printf("(%d) ", gSize);
  }
  QASSERT(!SpoolerBusy, "Can't call FileIO_Load, spooler is using it");
  Gamefmv_StopMovie();
  QASSERT(FileIOLoadState == 0, "Tried to start a new load before the last had finished");
  gDestination = destination;
  FileIOLoadState = 4;
  gBytesRead = 0;
  gReadFailures = 0;
  // This first step already attempts the read; a later FileIO_Continue or FileIO_Sync closes the
  // file.
  FileIO_Continue();
}

void FileIO_Continue() {
  if (gPackageHit) {
    FileIOLoadState = 0;
    return;
  }
  QASSERT(!SpoolerBusy, "Can't call FileIO_Continue, spooler is using it");
  if (FileIOLoadState != 0) {
    // Completion is tested on entry, so reading and closing take separate calls. For a 5000-byte
    // file the first call reads and the second finds 5000 equal to the size and closes.
    if (gBytesRead == gSize) {
      QASSERT(PCclose(gHandle) >= 0, "PCclose failed");
      gHandle = -1;
      FileIOLoadState = 0;
      gFileOpen = 0;
      LoadScreen_Update();
      return;
    }
    StepPads();
    // The whole file is asked for in one call, so this step blocks until the host has answered.
    int got = PCread(gHandle, gDestination, gSize);
    if (got >= 0) {
      gBytesRead += gSize;
      gReadFailures = 0;
    } else if (++gReadFailures >= FILEIO_MAX_READ_RETRIES) {
      // The console retried a failing disc read for ever (showing its disc-error marks,
      // which show nothing here); a read that keeps failing is given up instead.
      FileIO_FatalMissing(gLastName);
    }
  }
  LoadScreen_Update();
}

void FileIO_Sync() {
  if (gPackageHit) {
    FileIOLoadState = 0;
    gPackageHit = false;
    return;
  }
  QASSERT(!SpoolerBusy, "Can't call FileIO_Sync, spooler is using it");
  // The loop ends even if the reads keep failing, because FileIO_Continue stops the program at the
  // retry limit.
  while (FileIOLoadState != 0) {
    FileIO_Continue();
    LoadScreen_Update();
  }
  // With the state at 0 this only refreshes the loading screen once more.
  FileIO_Continue();
}

// Gives back a block from Mem_Alloc that the caller then owns. The direction, 0 or 1, chooses the
// heap end passed to the allocator.
void* FileIO_OpenLoad(const char* name, int direction) {
  QASSERT(name != nullptr, "NULL Name passed to FileIO_OpenLoad");
  if (!name) FileIO_FatalMissing(name);
  int32_t size = FileIO_Open(name);
  QASSERT(size >= 1 && size <= FILEIO_MAX_FILE_SIZE, "Bad Size returned from FileIO_Open");
  // A file that did not open cannot be loaded: stop with its name rather than pend for ever.
  if (size < 0) FileIO_FatalMissing(name);
  QASSERT(direction == 0 || direction == 1, "Unknown heap type");
  void* block = Mem_Alloc(size, direction, 1, nullptr);
  QASSERT(block != nullptr, "Unable to allocate memory in FileIO_OpenLoad");
  if (!block) FileIO_FatalMissing(name);
  FileIO_Load(block);
  FileIO_Sync();
  // The block is trimmed to the size rounded up to a multiple of 4: 10 bytes keep 12.
  Mem_ShrinkAlloc(block, (size + 3) & ~3);
  return block;
}

// Looks only for a host file, so a name held just in the package gives false. It uses its own path
// and handle and leaves an open file undisturbed.
bool FileIO_Exists(const char* name) {
  char path[FILEIO_MAX_PATH + 1];
  if (!BuildPath(path, name)) return false;
  int handle = PCopen(path, 0, 0);
  if (handle < 0) return false;
  PCclose(handle);
  return true;
}

// BuildPath adds no separator, hence the required trailing backslash. An empty string selects the
// prefix folder itself.
void FileIO_SetSubDir(const char* text) {
  const size_t len = strlen(text);
  QASSERT(len < 16, "Too many characters in sub directory name");
  QASSERT(len == 0 || text[len - 1] == '\\', "Last character in subdir name needs to be a backslash");
  snprintf(gSubDir, sizeof(gSubDir), "%s", text);
}

// Points at the live buffer, so a caller that wants to restore the folder later must copy the text
// before setting another.
const char* FileIO_GetSubDir() { return gSubDir; }

void FileIO_SetReadChunk(int amount) { gReadChunk = amount; }
int FileIO_GetReadChunk() { return gReadChunk; }

void FileIO_Close() {
  QASSERT(PCclose(gHandle) >= 0, "PCclose failed");
  gHandle = -1;
  FileIOLoadState = 0;
  gFileOpen = 0;
  gPackageHit = false;
}

uint32_t FileIO_HashName(const char* name) {
  uint32_t hash = 0xFFFFFFFFu;
  for (const char* p = name; *p; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    // Folding to lower case first makes names that differ only in ASCII case hash alike.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    uint8_t b = c ^ static_cast<uint8_t>(hash);
    for (int i = 0; i < 8; ++i) {
      // The bits rotate rather than shift out, and nothing is inverted at the end, so an empty
      // name gives 0xFFFFFFFF. An ordinary CRC routine would give other values.
      hash = (hash << 1) | (hash >> 31);
      if (b & 1) hash ^= 0xEDB88320u;
      b >>= 1;
    }
  }
  return hash;
}

// The result points into text. An empty pattern gives null, where strstr would return the text
// itself.
char* Str_FindNoCase(const char* text, const char* pattern) {
  if (!pattern[0]) return nullptr;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
  for (const char* t = text; *t; ++t) {
    size_t i = 0;
    while (pattern[i] && t[i] && lower(t[i]) == lower(pattern[i])) ++i;
    if (!pattern[i]) return const_cast<char*>(t);
  }
  return nullptr;
}

// Changes the string in place, and only the letters A to Z.
void Str_ToLower(char* text) {
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text += 'a' - 'A';
}

// Looks at the first character only, so an empty string gives false and " abc" gives true.
bool Str_IsBlank(const char* text) { return text[0] == ' ' || text[0] == '\t'; }
