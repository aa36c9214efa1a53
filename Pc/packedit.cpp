/*
 * Edits a resource pack in memory and rebuilds it on disk, and runs the command line that drives
 * this. PKR_BeginEdit loads the tables into the one shared edit state, adding and removing change
 * just those lists, and PKR_EndEdit sorts them, copies or compresses the data into a new file and
 * renames it over the pack. Bytes are fetched during that save, so the old pack stays open and
 * added disk files must still exist then. Extracting, listing and single reads bypass the edit
 * lists and take the tables straight from the pack on disk.
 */
#include "Pc/packedit.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Pc/hostfile.h"

namespace {

// Marks a record whose bytes are those of the pack being edited.
const char kOldPack[] = "OLDPKR.TMP";

// A folder record as it will be written. Its count is kept current by adding and removing, while
// first is stale until PKR_EndEdit works it out again.
struct SPkrEditFolder {
  SPkrDirEntry dir;
};

// One file of the pack being built. The source decides where WriteRecordData gets the bytes:
// kOldPack means the range described by old, anything else is a disk path opened at save time. The
// entry describes the new pack, so its offset and stored size are settled only while saving.
struct SPkrEditEntry {
  SPkrFileEntry entry;
  std::string folder;
  std::string source;  // kOldPack, or the path of a disk file
  // Kept apart from entry because saving overwrites the offset, and with recompression the scheme
  // and stored size, while the bytes still have to be found at their old place.
  SPkrFileEntry old;   // where the bytes lie in the old pack (source kOldPack)
};

// The state of the single edit that can be open at a time. The last three fields are settings
// rather than edit data, and ResetEdit carries them over from one edit to the next.
struct Edit {
  bool editing = false;
  std::string path;
  SPkrHeader header{};
  std::vector<SPkrEditFolder> folders;
  std::vector<SPkrEditEntry> files;
  FILE* old = nullptr;  // the pack being edited, open for reading
  bool replaceAll = false;
  bool recompress = false;
  int32_t defaultScheme = RESCOMP_NONE;
};
Edit gEdit;

// Returns one key without waiting for Enter and without echo, by switching the terminal out of
// line mode for a single read and then back. When stdin is not a terminal it reads plain
// characters, so piped input works and its end arrives as EOF, which the callers must handle.
int ConsoleKey() {
  if (!isatty(STDIN_FILENO)) return getchar();
  termios saved, raw;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return getchar();
  raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  // One byte is enough to end the read and there is no timeout, so the call blocks until a key
  // comes.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  int c = getchar();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return c;
}

std::string HostPath(const std::string& p) { return PC_HostPath(p.c_str()); }

// Splits a path into its directory part (with its separator, as typed) and its file part.
void SplitPath(const std::string& path, std::string* dir, std::string* file) {
  // Both separators count, so "art\tiles/a.bmp" splits into "art\tiles/" and "a.bmp". Without a
  // separator the directory part is empty, and an empty folder is then what gets looked up or
  // stored in the pack.
  size_t cut = path.find_last_of("/\\");
  *dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  *file = cut == std::string::npos ? path : path.substr(cut + 1);
}

// The extension as the pack orders names: the text after the last "." (with the dot for the
// skip test), or a single blank for a name without one.
const char* SortExtension(const char* name) {
  const char* dot = strrchr(name, '.');
  // "A.TXT" gives "TXT" and "README" gives a blank. The blank sorts below letters and digits, so
  // names without an extension come ahead of those in their folder.
  return dot ? dot + 1 : " ";
}

bool SameName(const std::string& a, const std::string& b) {
  return PKR_CompareNoCase(a.c_str(), b.c_str()) == 0;
}

// Clears the whole field first and copies at most 31 bytes, so the last byte stays NUL and no
// leftover memory reaches the pack.
void CopyName(char (&field)[PKR_NAME_SIZE], const std::string& text) {
  memset(field, 0, PKR_NAME_SIZE);
  memcpy(field, text.data(), std::min(text.size(), static_cast<size_t>(PKR_NAME_SIZE - 1)));
}

// Measures by seeking to the end and puts the position back, so callers can use it in the middle
// of reading. A negative result means the size could not be found.
int64_t StreamSize(FILE* f) {
  long at = ftell(f);
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  long size = ftell(f);
  fseek(f, at, SEEK_SET);
  return size;
}

// Reads the stored bytes of a checked entry (decompressed when asked) from an open pack.
uint8_t* ReadEntryBytes(FILE* f, SPkrFileEntry* e, int decompress) {
  // A non-null result is the reason for refusal. The test has to come before the allocation and
  // the read, since both trust storedSize and offset.
  if (PKR_CheckEntry(*e, StreamSize(f))) return nullptr;
  // An empty resource still gets a one-byte buffer, so that null can mean failure alone.
  uint8_t* stored = static_cast<uint8_t*>(malloc(e->storedSize ? e->storedSize : 1));
  if (!stored) return nullptr;
  if (fseek(f, e->offset, SEEK_SET) != 0 ||
      fread(stored, 1, e->storedSize, f) != static_cast<size_t>(e->storedSize)) {
    free(stored);
    return nullptr;
  }
  return decompress ? RESCOMP_DecompressResource(e, stored, 1) : stored;
}

// Reads the header and folder table of an open pack, checked against its size.
bool ReadDirectory(FILE* f, SPkrHeader* header, std::vector<SPkrDirEntry>* folders) {
  // Leaves the stream just behind the folder table, which is where the file table starts.
  // ReadOldPack reads on from there without a seek, so keep this the last read.
  const int64_t size = StreamSize(f);
  if (fseek(f, 0, SEEK_SET) != 0 || fread(header, sizeof(*header), 1, f) != 1) return false;
  if (memcmp(header->magic, "PKR2", 4) != 0) return false;
  if (header->folderCount < 0 || header->fileCount < 0) return false;
  // Bounds both counts by the real file size before anything is allocated from them. The sum is
  // 64-bit because a large count times 40 or 48 overflows 32 bits. For example, 2 folders and 3
  // files need 16 + 80 + 144 = 240 bytes.
  if (PKR_HEADER_SIZE + 40 * static_cast<int64_t>(header->folderCount) +
          48 * static_cast<int64_t>(header->fileCount) > size)
    return false;
  folders->resize(static_cast<size_t>(header->folderCount));
  if (!folders->empty() && fread(folders->data(), 40, folders->size(), f) != folders->size())
    return false;
  for (const SPkrDirEntry& d : *folders)
    if (!PKR_NameTerminated(d.name)) return false;
  return true;
}

// Reads the file entries of one folder, from its first entry's offset in the file.
bool ReadFolderFiles(FILE* f, const SPkrHeader& header, const SPkrDirEntry& dir,
                     std::vector<SPkrFileEntry>* files) {
  // The folder's run must lie wholly inside the file table. With 2 folders and 3 files the table
  // spans 96 to 240, so a folder with first 144 and count 2 ends exactly at 240 and passes, while
  // count 3 is refused.
  const int64_t tablesStart = PKR_HEADER_SIZE + 40 * static_cast<int64_t>(header.folderCount);
  const int64_t tablesEnd = tablesStart + 48 * static_cast<int64_t>(header.fileCount);
  if (dir.count < 0 || dir.first < tablesStart ||
      dir.first + 48 * static_cast<int64_t>(dir.count) > tablesEnd)
    return false;
  files->resize(static_cast<size_t>(dir.count));
  if (fseek(f, dir.first, SEEK_SET) != 0) return false;
  if (!files->empty() && fread(files->data(), 48, files->size(), f) != files->size()) return false;
  for (const SPkrFileEntry& e : *files)
    if (!PKR_NameTerminated(e.name)) return false;
  return true;
}

// Closes the old pack and drops the lists but keeps the three settings. PKR_BeginEdit calls this
// too, so without the carry-over a recompress flag set just before opening the pack would be lost.
void ResetEdit() {
  if (gEdit.old) fclose(gEdit.old);
  const bool replaceAll = gEdit.replaceAll, recompress = gEdit.recompress;
  const int32_t scheme = gEdit.defaultScheme;
  gEdit = Edit{};
  gEdit.replaceAll = replaceAll;
  gEdit.recompress = recompress;
  gEdit.defaultScheme = scheme;
}

// Loads the old pack's tables into the edit lists; false for a pack that is not whole.
bool ReadOldPack() {
  FILE* f = gEdit.old;
  const int64_t size = StreamSize(f);
  std::vector<SPkrDirEntry> folders;
  SPkrHeader header;
  if (!ReadDirectory(f, &header, &folders)) return false;
  gEdit.header = header;
  std::vector<SPkrFileEntry> files(static_cast<size_t>(header.fileCount));
  // Continues from the position ReadDirectory left. The table is taken as one block and dealt out
  // to the folders by their counts, not by their first offsets.
  if (!files.empty() && fread(files.data(), 48, files.size(), f) != files.size()) return false;
  int64_t total = 0;
  for (const SPkrDirEntry& d : folders) {
    if (d.count < 0) return false;
    total += d.count;
  }
  // The counts must add up to the file count exactly. This keeps the running index below inside
  // the table and leaves no entry without a folder.
  if (total != header.fileCount) return false;
  size_t next = 0;
  for (const SPkrDirEntry& d : folders) {
    gEdit.folders.push_back(SPkrEditFolder{d});
    for (int32_t k = 0; k < d.count; ++k, ++next) {
      const SPkrFileEntry& e = files[next];
      if (PKR_CheckEntry(e, size)) return false;
      // The entry goes in twice: one copy to be rewritten for the new pack, one to remember where
      // the bytes lie now. A failure part way leaves half-filled lists, which the caller clears
      // with ResetEdit.
      gEdit.files.push_back(SPkrEditEntry{e, d.name, kOldPack, e});
    }
  }
  return true;
}

// The pointer goes into the folder vector, so it is good only until a folder is added or erased.
SPkrEditFolder* FindFolder(const std::string& folder) {
  for (SPkrEditFolder& f : gEdit.folders)
    if (SameName(f.dir.name, folder)) return &f;
  return nullptr;
}

// Finds the record by folder and name without regard to case, or returns the end of the list. The
// iterator is lost as soon as a record is added or erased.
std::vector<SPkrEditEntry>::iterator FindRecord(const std::string& folder, const std::string& name) {
  return std::find_if(gEdit.files.begin(), gEdit.files.end(), [&](const SPkrEditEntry& r) {
    return !r.source.empty() && SameName(r.folder, folder) && SameName(r.entry.name, name);
  });
}

bool AskReplace(const std::string& name) {
  printf("\n%s already exists in this PKR file:\n", name.c_str());
  printf("  (R)eplace, Replace (A)ll, (S)kip");
  fflush(stdout);
  for (;;) {
    int key = Respack_ReadKey();
    if (key == EOF || key == 'S' || key == 's') {  // no console left: skip, never loop
      printf("\nSkipping this resource.\n");
      return false;
    }
    if (key == 'R' || key == 'r') break;
    if (key == 'A' || key == 'a') {
      // Lasts beyond this file: later clashes are replaced without a question, since
      // PKR_AddResource tests the flag before asking.
      gEdit.replaceAll = true;
      break;
    }
  }
  printf("\n");
  return true;
}

// Reads a whole disk file into a new buffer; false with a message when it cannot.
bool LoadDiskFile(const std::string& path, int32_t size, uint8_t** out) {
  FILE* f = fopen(HostPath(path).c_str(), "rb");
  if (!f) {
    printf("\tUnable to open resource file %s\n", path.c_str());
    return false;
  }
  uint8_t* data = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (!data) {
    printf("\tOut of memory loading resource %s\n", path.c_str());
    fclose(f);
    return false;
  }
  // The size was measured when the file was added. If the file has shrunk since then, the short
  // read fails here and with it the whole save.
  bool ok = fread(data, 1, size, f) == static_cast<size_t>(size);
  fclose(f);
  if (!ok) {
    printf("\tUnable to read resource file %s\n", path.c_str());
    free(data);
    return false;
  }
  *out = data;
  return true;
}

// Chooses the scheme for data of entry.size bytes and makes its stored bytes.
uint8_t* ChooseAndCompress(SPkrFileEntry* e, uint8_t* data) {
  // Nothing to compress, so the entry is marked plain and the caller's own buffer comes back.
  // WriteRecordData then writes no bytes and just frees it.
  if (e->size == 0) {
    e->compression = RESCOMP_NONE;
    e->storedSize = 0;
    return data;
  }
  // OPT is a request, not a storage format, so it is replaced by a real scheme before the entry is
  // written. A named scheme is dropped when it would make the data larger: 100 bytes that would
  // take 130 are stored plain, while a result of exactly 100 keeps the scheme.
  if (e->compression == RESCOMP_OPT) {
    e->compression = RESCOMP_ChooseBestScheme(data, e->size, nullptr);
  } else if (RESCOMP_CompressionSize(data, e->size, e->compression) > e->size) {
    e->compression = RESCOMP_NONE;
  }
  return RESCOMP_CompressResource(e, data, 1);
}

// Writes one record's stored bytes at the current position; false when its data could not be
// had (the pack is then not written).
bool WriteRecordData(FILE* out, SPkrEditEntry& r) {
  uint8_t* stored = nullptr;
  if (r.source == kOldPack) {
    SPkrFileEntry old = r.old;
    // Stored bytes are copied unchanged unless recompression is on and the scheme differs. In the
    // copy case the entry keeps its scheme and stored size from the old table, which still
    // describe these bytes.
    if (!gEdit.recompress || r.entry.compression == gEdit.defaultScheme) {
      stored = ReadEntryBytes(gEdit.old, &old, 0);
      if (!stored) {
        printf("\tUnable to read resource %s%s from the old pack\n", r.folder.c_str(), r.entry.name);
        return false;
      }
    } else {
      uint8_t* data = ReadEntryBytes(gEdit.old, &old, 1);
      if (!data) {
        printf("\tUnable to read resource %s%s from the old pack\n", r.folder.c_str(), r.entry.name);
        return false;
      }
      r.entry.compression = gEdit.defaultScheme;
      stored = ChooseAndCompress(&r.entry, data);
    }
  } else {
    // Added and replaced files both come this way, since PKR_AddResource sets source to the disk
    // path. The scheme is the one given when the file was added, not the current default.
    uint8_t* data = nullptr;
    if (!LoadDiskFile(r.source, r.entry.size, &data)) return false;
    stored = ChooseAndCompress(&r.entry, data);
  }
  bool ok = r.entry.storedSize == 0 ||
            fwrite(stored, 1, r.entry.storedSize, out) == static_cast<size_t>(r.entry.storedSize);
  free(stored);
  return ok;
}

// Writes in blocks of up to 4096 bytes, so 10000 goes out as 4096, 4096 and 1808. A count of zero
// writes nothing and succeeds.
bool WriteZeros(FILE* out, int64_t count) {
  static const char zeros[4096] = {};
  while (count > 0) {
    size_t n = static_cast<size_t>(std::min<int64_t>(count, sizeof(zeros)));
    if (fwrite(zeros, 1, n, out) != n) return false;
    count -= n;
  }
  return true;
}

bool SafeComponent(const std::string& c) { return !c.empty() && c != "." && c != ".."; }

// A folder name from a pack as a relative host path (no "..", not absolute, not empty).
bool SafeFolder(const char* name, std::string* out) {
  std::string folder = name;
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder.empty() || folder.back() != '/') return false;
  folder.pop_back();
  if (folder.empty() || folder[0] == '/') return false;
  size_t start = 0;
  // The test includes the end position so that an empty last part is also seen. "art\tiles\"
  // becomes "art/tiles" and passes, while "art//" loses one slash, leaves an empty part after the
  // other and is refused, as is "../art/".
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (!SafeComponent(folder.substr(start, end - start))) return false;
    start = end + 1;
  }
  *out = folder;
  return true;
}

bool SafeFileName(const char* name) {
  std::string n(name);
  return SafeComponent(n) && n.find_first_of("/\\") == std::string::npos;
}

std::string CurrentFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof(cwd)) ? std::string(cwd) : std::string(".");
}

// Folds the text alone, so the prefix must be given in lower case. A text shorter than the prefix
// stops at its NUL, which matches no prefix character.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
    if (a != b) return false;
  }
  return true;
}

bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

void PrintUsage() {
  printf("Usage:   respack /u pkrfile destdir\n");
  printf("         respack pkrfile [/a file(s)] [/ac:COMP file(s)] [/ar file(s)]\n");
  printf("                         [/r filename] [/align:#] [/c:COMP] [/recomp]\n");
  printf("                         [/l filename] [/h filename] [/nosum]\n");
  printf("\n");
  printf("Options: /u       = Unpack pkrfile into directory destdir(expands paths)\n");
  printf("         /a       = Add file(s) to pkrfile (creates prkfile if necessary)\n");
  printf("         /ac      = Add file(s) to pkrfile overriding default compression\n");
  printf("         /ar      = Add file(s) to pkrfile replacing files with same path+name\n");
  printf("         /r       = Remove filename from pkrfile(must use path if any)\n");
  printf("         /align:# = Set resource alignment for the PKR file\n");
  printf("         /c       = Set compression scheme. This only affects new files\n");
  printf("         /recomp  = Compress all resources using the new compression scheme.\n");
  printf("                    This Includes files already in the PKR.\n");
  printf("         /l       = List pkrfile contents to text file(\"pkrfile.txt\" default)\n");
  printf("         /h       = List pkrfile contents as literals in .H file. Contents\n");
  printf("                    as filenames in pkrnames.c file. *STUBBED*\n");
  printf("         /nosum   = Suppresses printing of the summary at the end of the run\n");
  printf("\n");
  printf("All arguments other than /u and /align may be repeated.\n");
  printf("/a argument allows wildcard characters, /r doesn't.\n");
  printf("\n");
  printf("Press [SPACEBAR] for more, [ESC] to quit\n");
  fflush(stdout);
  for (;;) {
    int key = Respack_ReadKey();
    // EOF has to end the loop as ESC does, or a run with exhausted input would spin here. Other
    // keys are ignored, and the space bar shows the list again each time.
    if (key == EOF || key == 27) return;
    if (key == ' ') {
      printf("\n");
      printf("Supported Compression Types (values for COMP field in /c or /ac):\n");
      printf("    NONE    = No Compression\n");
      printf("    OPT     = Chooses optimal compression scheme for each resource\n");
      printf("    BIBD    = Byte-Integer-Byte-Data RLE Compression\n");
      printf("    WIBD    = Word-Integer-Byte-Data RLE Compression\n");
      printf("    ZLIB    = ZLIB Compression\n");
      fflush(stdout);
    }
  }
}

// The matches of a pattern with wildcards in its file part, in name order: regular files only.
std::vector<std::string> MatchPattern(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  // The directory part is taken literally and relative to the current folder; wildcards work in
  // the file part alone. A directory that cannot be opened gives an empty list, so nothing is
  // added.
  std::string host = HostPath(CurrentFolder() + "/" + dir) + "/";
  DIR* d = opendir(host.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    struct stat st;
    if (stat((host + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
  }
  closedir(d);
  // The order from readdir is unspecified; sorting makes the prompts and messages come in the same
  // order on each run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Key input goes through this pointer, so another source can be put in place of the console. It
// must return EOF when it has no more keys.
int (*Respack_ReadKey)() = ConsoleKey;

int PKR_IsEditing() { return gEdit.editing; }
void PKR_SetReplaceAll(int on) { gEdit.replaceAll = on != 0; }
void PKR_SetRecompress(int on) { gEdit.recompress = on != 0; }
void PKR_SetDefaultScheme(int32_t scheme) { gEdit.defaultScheme = scheme; }
int32_t PKR_GetDefaultScheme() { return gEdit.defaultScheme; }

// Opens the pack for editing, or creates an empty one when it cannot be opened. An alignment of
// zero or less keeps the pack's own. Returns 0 when an edit is already open or the pack cannot be
// used; in the second case the state has been reset.
int PKR_BeginEdit(const char* path, int alignment) {
  if (gEdit.editing) return 0;
  ResetEdit();
  gEdit.path = path;
  const std::string host = HostPath(path);
  FILE* f = fopen(host.c_str(), "rb");
  if (!f) {
    FILE* created = fopen(host.c_str(), "wb");
    // The new pack is just a 16-byte header with alignment 1 and no entries. It is then reopened
    // and loaded like an existing one, so it stays on disk even if the edit is abandoned.
    SPkrHeader empty{{'P', 'K', 'R', '2'}, 1, 0, 0};
    bool ok = created && fwrite(&empty, sizeof(empty), 1, created) == 1;
    if (created && fclose(created) != 0) ok = false;
    if (!ok) {
      printf("PKR_BeginEdit(): Unable to create file %s!\n", path);
      ResetEdit();
      return 0;
    }
    f = fopen(host.c_str(), "rb");
    if (!f) {
      printf("\nPKR_BeginEdit(): Error opening \"%s\" file!\n", path);
      ResetEdit();
      return 0;
    }
  }
  // Set before the load because ReadOldPack reads from this handle, and so that ResetEdit closes
  // it when the pack is refused.
  gEdit.old = f;
  if (!ReadOldPack()) {
    printf("\nPKR_BeginEdit(): File \"%s\" is not a valid PKR file!\n", path);
    ResetEdit();
    return 0;
  }
  if (alignment > 0) gEdit.header.alignment = alignment;
  // Readers ignore the alignment; a writer needs a usable one.
  if (gEdit.header.alignment < 1 || gEdit.header.alignment > PKR_MAX_ALIGNMENT)
    gEdit.header.alignment = 1;
  gEdit.editing = true;
  return 1;
}

// Records a disk file for the next save and returns 1, or 0 when it was not taken. Only the length
// is read now. All the checks come before the first change to the lists, so a refusal leaves them
// as they were.
int PKR_AddResource(const char* filePath, const char* folder, int32_t scheme) {
  if (!gEdit.editing) {
    printf("PKR_AddResource(): Called when not editing a PKR file!\n");
    return 0;
  }
  std::string dir, name;
  SplitPath(filePath, &dir, &name);
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  // Names without an extension, or ending in a bare dot, are passed over without a message.
  if (ext.empty() || ext == ".") return 0;
  if (name.size() >= PKR_NAME_SIZE || strlen(folder) >= PKR_NAME_SIZE) {
    printf("Name too long for a PKR entry: %s%s\n", folder, name.c_str());
    return 0;
  }
  auto existing = FindRecord(folder, name);
  const bool replacing = existing != gEdit.files.end();
  if (replacing && !gEdit.replaceAll && !AskReplace(name)) return 0;
  FILE* f = fopen(HostPath(filePath).c_str(), "rb");
  if (!f) {
    printf("Error opening resource file: %s\n", filePath);
    return 0;
  }
  const int64_t length = StreamSize(f);
  fclose(f);
  // The size field is a signed 32-bit number, so longer files cannot be described.
  if (length < 0 || length > INT32_MAX) {
    printf("Error opening resource file: %s\n", filePath);
    return 0;
  }
  SPkrEditEntry* record;
  if (replacing) {
    printf("Replaced resource %s [%li]\n", name.c_str(), static_cast<long>(length));
    // The record keeps its stored name and folder spelling, and the counts do not change; only the
    // data source and the fields below are replaced.
    record = &*existing;
  } else {
    SPkrEditEntry fresh{};
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    CopyName(fresh.entry.name, upper);
    fresh.folder = folder;
    gEdit.files.push_back(fresh);
    record = &gEdit.files.back();
    gEdit.header.fileCount++;
    printf("Added resource %s%s [%li]\n", folder, record->entry.name, static_cast<long>(length));
    // The folder is matched without case, so a file added under "Art\" is counted in an existing
    // "ART\". Folder counts and records must stay in step, because the save derives table offsets
    // from the counts.
    if (SPkrEditFolder* ef = FindFolder(folder)) {
      ef->dir.count++;
    } else {
      SPkrEditFolder nf{};
      CopyName(nf.dir.name, folder);
      nf.dir.count = 1;
      gEdit.folders.push_back(nf);
      gEdit.header.folderCount++;
    }
  }
  record->entry.compression = scheme;
  record->entry.size = static_cast<int32_t>(length);
  record->entry.offset = 0;
  record->entry.storedSize = 0;
  record->source = filePath;
  return 1;
}

// Takes the name first and the folder second, the reverse of FindRecord. Returns 1 when a record
// was removed and 0 when there was no match or no edit is open.
int PKR_RemoveResource(const char* name, const char* folder) {
  if (!gEdit.editing) return 0;
  auto it = FindRecord(folder, name);
  if (it == gEdit.files.end()) return 0;
  // Copied because the iterator dies with the erase.
  const std::string recordFolder = it->folder;
  gEdit.files.erase(it);
  gEdit.header.fileCount--;
  for (size_t i = 0; i < gEdit.folders.size(); ++i) {
    if (!SameName(gEdit.folders[i].dir.name, recordFolder)) continue;
    // A folder that loses its last file goes too, so the folder table lists no folder emptied
    // here.
    if (--gEdit.folders[i].dir.count <= 0) {
      gEdit.folders.erase(gEdit.folders.begin() + i);
      gEdit.header.folderCount--;
    }
    break;
  }
  return 1;
}

// Drops the pending changes and closes the old pack without writing. The settings stay.
void PKR_AbandonEdit() {
  ResetEdit();
}

// Writes the new pack and puts it in place of the old one. When creating or writing fails it
// returns 0 with the edit still open, so the caller must abandon it, as Respack_Main does; after a
// failed rename the edit is already closed.
int PKR_EndEdit() {
  if (!gEdit.editing) return 0;
  // The new pack goes to a file of its own beside the old one and is renamed into place when
  // whole, so the old pack survives any failure or interruption.
  const std::string target = HostPath(gEdit.path);
  const std::string temp = target + ".new";
  FILE* out = fopen(temp.c_str(), "wb+");
  if (!out) {
    printf("\nPKR_EndEdit(): Error creating file %s!\n", gEdit.path.c_str());
    return 0;
  }
  SPkrHeader header = gEdit.header;
  memcpy(header.magic, "PKR2", 4);
  header.folderCount = static_cast<int32_t>(gEdit.folders.size());
  header.fileCount = static_cast<int32_t>(gEdit.files.size());
  const int64_t align = header.alignment;

  std::stable_sort(gEdit.folders.begin(), gEdit.folders.end(),
                   [](const SPkrEditFolder& a, const SPkrEditFolder& b) {
                     return PKR_CompareNoCase(a.dir.name, b.dir.name) < 0;
                   });
  // Each folder's entries follow those of the folder before it. With folders of 2 and 1 files the
  // entries start at 16 + 80 = 96, the second folder at 96 + 96 = 192, and the data can begin at
  // 240.
  int64_t first = PKR_HEADER_SIZE + 40 * static_cast<int64_t>(header.folderCount);
  for (SPkrEditFolder& f : gEdit.folders) {
    f.dir.first = static_cast<int32_t>(first);
    first += 48 * static_cast<int64_t>(f.dir.count);
  }
  // Folder is the first key and uses the same comparison as the folder sort, so each folder's
  // files form one run in the order the offsets above assume. ReadOldPack depends on that order as
  // well. Within a folder, files go by extension and then by name.
  std::stable_sort(gEdit.files.begin(), gEdit.files.end(),
                   [](const SPkrEditEntry& a, const SPkrEditEntry& b) {
                     int c = PKR_CompareNoCase(a.folder.c_str(), b.folder.c_str());
                     if (c) return c < 0;
                     c = PKR_CompareNoCase(SortExtension(a.entry.name), SortExtension(b.entry.name));
                     if (c) return c < 0;
                     return PKR_CompareNoCase(a.entry.name, b.entry.name) < 0;
                   });

  bool ok = fwrite(&header, sizeof(header), 1, out) == 1;
  for (const SPkrEditFolder& f : gEdit.folders) ok = ok && fwrite(&f.dir, 40, 1, out) == 1;
  // Reserves the file table. Offsets, schemes and stored sizes are known only once the data has
  // been written, so the real entries are filled in afterwards.
  ok = ok && WriteZeros(out, 48 * static_cast<int64_t>(gEdit.files.size()));
  int64_t p = first;
  for (SPkrEditEntry& r : gEdit.files) {
    if (!ok) break;
    if (r.source.empty()) continue;
    // Rounds up to the next multiple of the alignment and leaves an exact multiple alone. With
    // alignment 2048, 240 becomes 2048; if 100 bytes are stored there, p is 2148 and the next
    // resource starts at 4096.
    const int64_t offset = (p + align - 1) / align * align;
    ok = WriteZeros(out, offset - p);
    // Offsets are 32-bit in the file. The unpacked size is used because the stored size is not
    // settled yet; a too large offset also ends up here, before any data is written.
    if (offset + r.entry.size > INT32_MAX) ok = false;
    r.entry.offset = static_cast<int32_t>(offset);
    ok = ok && WriteRecordData(out, r);
    p = offset + r.entry.storedSize;
  }
  if (ok && p > INT32_MAX) ok = false;
  ok = ok && fseek(out, PKR_HEADER_SIZE + 40 * static_cast<long>(header.folderCount), SEEK_SET) == 0;
  for (const SPkrEditEntry& r : gEdit.files) ok = ok && fwrite(&r.entry, 48, 1, out) == 1;
  ok = ok && fseek(out, 0, SEEK_END) == 0;
  // Buffered bytes may fail to reach the disk only at the close, so its result counts before the
  // old pack is replaced.
  if (fclose(out) != 0) ok = false;
  if (!ok) {
    printf("\nPKR_EndEdit(): Error writing file %s, the pack is left as it was!\n",
           gEdit.path.c_str());
    remove(temp.c_str());
    return 0;
  }
  // The old pack had to stay open until now, since unchanged resources are copied from it.
  if (gEdit.old) {
    fclose(gEdit.old);
    gEdit.old = nullptr;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    printf("\nError renaming file \"%s\" to \"%s\"\n", temp.c_str(), target.c_str());
    remove(temp.c_str());
    ResetEdit();
    return 0;
  }
  ResetEdit();
  return 1;
}

// Reads one resource without touching the edit state or its lists. It stops at the first folder
// and first file that match without case. The caller releases the buffer with free().
uint8_t* PKR_ReadResourceFromFile(const char* packPath, const char* folder, const char* name,
                                  SPkrFileEntry* entry, int decompress) {
  FILE* f = PKR_OpenHostFile(packPath, "rb");
  if (!f) {
    printf("\t\tPKR was not opened, %s\r\n", packPath);
    return nullptr;
  }
  SPkrHeader header;
  std::vector<SPkrDirEntry> folders;
  uint8_t* data = nullptr;
  if (ReadDirectory(f, &header, &folders)) {
    for (const SPkrDirEntry& d : folders) {
      if (PKR_CompareNoCase(d.name, folder) != 0) continue;
      std::vector<SPkrFileEntry> files;
      if (ReadFolderFiles(f, header, d, &files)) {
        for (const SPkrFileEntry& e : files) {
          if (PKR_CompareNoCase(e.name, name) != 0) continue;
          SPkrFileEntry local = e;
          // Filled before the data is read, so the entry can be set even when the result is null.
          // A null result alone tells of failure.
          if (entry) *entry = e;
          data = ReadEntryBytes(f, entry ? entry : &local, decompress);
          break;
        }
      }
      break;
    }
  }
  fclose(f);
  return data;
}

// Writes the files out under the destination, decompressed. A bad folder, name or resource is
// reported and skipped, and the rest still goes on.
void PKR_UnpackPKRFile(const char* packPath, const char* destination) {
  FILE* f = PKR_OpenHostFile(packPath, "rb");
  if (!f) {
    printf("\nPKR_UnpackPKRFile(): Error opening file %s\n", packPath);
    return;
  }
  SPkrHeader header;
  std::vector<SPkrDirEntry> folders;
  if (!ReadDirectory(f, &header, &folders)) {
    printf("\nPKR_UnpackPKRFile(): File %s is not a valid PKR file!\n", packPath);
    fclose(f);
    return;
  }
  const std::string dest = HostPath(destination);
  // The result is ignored because the directory may exist already; if it is really missing,
  // creating the files in it fails and is reported.
  mkdir(dest.c_str(), 0777);
  for (const SPkrDirEntry& d : folders) {
    std::string folder;
    if (!SafeFolder(d.name, &folder)) {
      printf("\tRefusing folder name: %s\n", d.name);
      continue;
    }
    const std::string dirPath = dest + "/" + folder;
    mkdir(dirPath.c_str(), 0777);
    std::vector<SPkrFileEntry> files;
    if (!ReadFolderFiles(f, header, d, &files)) {
      printf("\tFolder %s lists files outside the file table\n", d.name);
      continue;
    }
    for (SPkrFileEntry& e : files) {
      const std::string path = dirPath + "/" + e.name;
      // Tested before the file is created, so a name holding a separator cannot lead outside its
      // folder.
      if (!SafeFileName(e.name)) {
        printf("\tRefusing file name: %s%s\n", d.name, e.name);
        continue;
      }
      FILE* out = fopen(path.c_str(), "wb");
      if (!out) {
        printf("\tError creating resource file: %s\n", path.c_str());
        continue;
      }
      uint8_t* data = ReadEntryBytes(f, &e, 1);
      bool ok = data && (e.size == 0 || fwrite(data, 1, e.size, out) == static_cast<size_t>(e.size));
      free(data);
      if (fclose(out) != 0) ok = false;
      if (!ok) {
        printf("\tError reading resource: %s%s\n", d.name, e.name);
        // Removes the partial or empty file, so that what remains was written in full.
        remove(path.c_str());
      }
    }
  }
  fclose(f);
}

void PKR_ListPack(const char* packPath, const char* textPath) {
  // The list comes from the pack on disk, where pending changes would not show. On the command
  // line, /l therefore has to come before the first option that opens an edit.
  if (gEdit.editing) {
    printf("Cannot list while editing\r\n");
    return;
  }
  FILE* out = fopen(HostPath(textPath).c_str(), "wb");
  if (!out) {
    printf("Error creating text file: %s\n", textPath);
    return;
  }
  fprintf(out, "Dump of file: %s\r\n\r\n", packPath);
  FILE* f = PKR_OpenHostFile(packPath, "rb");
  if (!f) {
    printf("Error opening PKR File: %s\n", packPath);
  } else {
    fprintf(out, "Resource Name                   \t    Offset\t      Size\tCompressed Size\r\n");
    fprintf(out, "%s\r\n", std::string(80, '-').c_str());
    SPkrHeader header;
    std::vector<SPkrDirEntry> folders;
    if (ReadDirectory(f, &header, &folders)) {
      for (const SPkrDirEntry& d : folders) {
        fprintf(out, "%-32.32s %10i Files\r\n", d.name, d.count);
        std::vector<SPkrFileEntry> files;
        if (!ReadFolderFiles(f, header, d, &files)) continue;
        for (const SPkrFileEntry& e : files) {
          std::string joined = std::string(d.name) + e.name;
          // The column is both padded and cut to 32 characters, while folder and name together can
          // reach 62, so long names lose their end here.
          fprintf(out, "%-32.32s\t%10i\t%10i\t%10i\r\n", joined.c_str(), e.offset, e.size,
                  e.storedSize);
        }
      }
    }
    fclose(f);
  }
  fprintf(out, "\r\n");
  fclose(out);
}

void PKR_ListPackAsHeader(const char*, const char*) {}

int32_t Respack_ParseCompression(const char* text) {
  static const struct {
    const char* name;
    const char* shown;
    int32_t scheme;
  } kSchemes[] = {{"NONE", "NONE", RESCOMP_NONE},
                  {"OPT", "OPTIMAL", RESCOMP_OPT},
                  {"BIBD", "BIBD", RESCOMP_BIBD},
                  {"WIBD", "WIBD", RESCOMP_WIBD},
                  {"ZLIB", "ZLIB", RESCOMP_ZLIB}};
  for (const auto& s : kSchemes) {
    if (EqualsNoCase(text, s.name)) {
      printf("Setting compression = %s\n", s.shown);
      return s.scheme;
    }
  }
  printf("Invalid compression type: %s\n", text);
  // Marks an unknown name. Both callers compare with this value and keep the default scheme
  // instead.
  return -3;
}

// Handles the arguments from left to right, so an option acts on what follows it. The first option
// that needs the edit opens it, and one save at the end covers all the changes.
int Respack_Main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage();
    return 0;
  }
  auto isOption = [](const char* a) { return a[0] == '/' || a[0] == '-'; };
  if (isOption(argv[1])) {
    if (EqualsNoCase(argv[1] + 1, "u") && argc == 4) {
      PKR_UnpackPKRFile(argv[2], (CurrentFolder() + "/" + argv[3]).c_str());
      return 0;
    }
    PrintUsage();
    return 0;
  }
  const char* pack = argv[1];
  gEdit.replaceAll = false;
  gEdit.recompress = false;
  gEdit.defaultScheme = RESCOMP_NONE;
  int alignment = 0;
  bool summary = true;
  int added = 0, removed = 0;
  // Alignment is passed only when the edit opens, so an /align after the first add, remove or
  // /recomp has no effect.
  auto openEdit = [&]() {
    return gEdit.editing || PKR_BeginEdit(pack, alignment);
  };
  // The base name of the pack, for the default list files.
  std::string packDir, packFile;
  SplitPath(pack, &packDir, &packFile);
  // "DATA.PKR" gives "DATA"; without a dot the whole name is kept.
  const std::string base = packFile.substr(0, packFile.rfind('.'));
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (!isOption(arg)) continue;
    const char* opt = arg + 1;
    const bool hasNext = i + 1 < argc;
    // Has to be tested before the add branch, which takes any option starting with "a". In the
    // same way "recomp" comes before the remove branch.
    if (StartsWithNoCase(opt, "align:")) {
      char* end = nullptr;
      long value = strtol(opt + 6, &end, 10);
      // Refuses a missing number, trailing characters as in "16x", and values out of range. Zero
      // then tells PKR_BeginEdit to keep the pack's alignment.
      if (end == opt + 6 || *end || value < 1 || value > PKR_MAX_ALIGNMENT) {
        printf("Alignment out of range [1..2048], using default alignment!\n");
        alignment = 0;
      } else {
        alignment = static_cast<int>(value);
      }
    } else if (EqualsNoCase(opt, "nosum")) {
      summary = false;
    } else if (EqualsNoCase(opt, "l") || EqualsNoCase(opt, "h")) {
      const bool header = EqualsNoCase(opt, "h");
      std::string target;
      if (hasNext && !isOption(argv[i + 1])) {
        target = argv[++i];
      } else {
        target = CurrentFolder() + "/" + base + (header ? ".h" : ".txt");
      }
      if (header)
        PKR_ListPackAsHeader(pack, target.c_str());
      else
        PKR_ListPack(pack, target.c_str());
    } else if (StartsWithNoCase(opt, "c:")) {
      int32_t scheme = Respack_ParseCompression(opt + 2);
      if (scheme != -3) gEdit.defaultScheme = scheme;
    } else if (EqualsNoCase(opt, "recomp")) {
      // Only a flag until the save, which reads the default scheme at that time, so a /c: given
      // after /recomp still counts.
      gEdit.recompress = true;
      openEdit();
    } else if (opt[0] == 'a' || opt[0] == 'A') {
      const char* p = opt + 1;
      // The letters can be combined: "/arc:ZLIB" turns on replacing and then picks ZLIB for this
      // one option. Replacing stays on for the later adds of the run.
      while (*p == 'r' || *p == 'R') {
        gEdit.replaceAll = true;
        ++p;
      }
      int32_t scheme = gEdit.defaultScheme;
      if (StartsWithNoCase(p, "c:")) {
        scheme = Respack_ParseCompression(p + 2);
        if (scheme == -3) scheme = gEdit.defaultScheme;
      }
      if (!hasNext) continue;
      const std::string pattern = argv[++i];
      if (!openEdit()) continue;
      std::string dir, filePattern;
      SplitPath(pattern, &dir, &filePattern);
      for (const std::string& match : MatchPattern(dir, filePattern)) {
        // The directory as typed becomes the folder name in the pack, while the source path is
        // made from the current folder.
        std::string source = CurrentFolder() + "/" + dir + match;
        added += PKR_AddResource(source.c_str(), dir.c_str(), scheme);
      }
    } else if (opt[0] == 'r' || opt[0] == 'R') {
      if (!hasNext) continue;
      const std::string path = argv[++i];
      if (!openEdit()) continue;
      std::string dir, name;
      SplitPath(path, &dir, &name);
      removed += PKR_RemoveResource(name.c_str(), dir.c_str());
    } else {
      printf("\tUnknown option: %s\n", arg);
    }
  }
  // A failed save can leave the edit open, and abandoning it closes the old pack. After a failed
  // rename this second reset does no harm.
  if (gEdit.editing && !PKR_EndEdit()) PKR_AbandonEdit();
  if (summary) {
    if (added) printf("\nAdded %i files to %s\n", added, pack);
    if (removed) printf("\nRemoved %i files from %s\n", removed, pack);
  }
  fflush(stdout);
  return 0;
}
