#include "Pc/hostfile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/pack.h"
#include "platform/win32/files.h"

char PackPath[256];

namespace {

enum EHandleKind : uint8_t { HANDLE_FREE = 0, HANDLE_PACK = 1, HANDLE_DISK = 2 };

// The last transfer on a disk stream: C streams need a seek between reading and writing.
enum ELastOp : uint8_t { OP_NONE, OP_READ, OP_WRITE };

struct SHostFile {
  uint8_t kind;
  FILE* stream;
  uint8_t* data;
  int position;
  int size;
  uint8_t lastOp;
};

SHostFile HostFiles[PC_MAX_HANDLES];

SHostFile* OpenEntry(int handle) {
  if (handle < 0 || handle >= PC_MAX_HANDLES) return nullptr;
  if (HostFiles[handle].kind == HANDLE_FREE) return nullptr;
  return &HostFiles[handle];
}

// Replacement bitmaps and textures, and the layer's own bitmaps, are looked for and are
// often absent: their misses are not logged.
bool QuietMiss(const char* name) {
  return strstr(name, "NEWBMP") || strstr(name, "NEWTEX") || strstr(name, "kzo");
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits a path at its separators, dropping empty components.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// The entry of folder whose name equals component without regard to case; the exact
// name first, then the first of the others in byte order so the choice is stable.
bool MatchComponent(const std::string& folder, const std::string& component, std::string& out) {
  std::string exact = folder + "/" + component;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) {
    out = component;
    return true;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (struct dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, component.c_str()) != 0) continue;
    if (!found || strcmp(e->d_name, out.c_str()) < 0) out = e->d_name;
    found = true;
  }
  closedir(dir);
  return found;
}

bool IsDeviceName(const std::string& component) {
  // The base name before the first '.' (devices answer to any extension), blanks ignored.
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  for (const char* d : kDevices)
    if (strcasecmp(base.c_str(), d) == 0) return true;
  if (base.size() == 4 && (strncasecmp(base.c_str(), "COM", 3) == 0 ||
                           strncasecmp(base.c_str(), "LPT", 3) == 0))
    return base[3] >= '0' && base[3] <= '9';
  return false;
}

// Opens a program-folder file with the stdio mode; logs a refused name.
FILE* OpenInProgramFolder(const char* name, const char* mode) {
  std::string path;
  if (!PC_HostPathIn(ProgramFolder, name, false, path)) return nullptr;
  return fopen(path.c_str(), mode);
}

// Before a transfer in the other direction than the last one, a seek that does not move.
void PrepareTransfer(SHostFile& f, uint8_t op) {
  if (f.lastOp != OP_NONE && f.lastOp != op) fseek(f.stream, 0, SEEK_CUR);
  f.lastOp = op;
}

}  // namespace

std::string PC_HostPath(const char* path) {
  if (!path) return std::string();
  bool absolute = IsSeparator(path[0]);
  // folder: where the next component is looked for; out: the path handed back.
  std::string folder = absolute ? "" : ".";
  std::string out;
  bool matching = true;
  for (const std::string& part : Components(path)) {
    std::string name = part;
    if (matching && part != "." && part != "..") {
      std::string found;
      if (MatchComponent(folder.empty() ? "/" : folder, part, found))
        name = found;
      else
        matching = false;  // nothing exists below a missing folder
    }
    folder += "/" + name;
    if (absolute || !out.empty()) out += "/";
    out += name;
  }
  if (out.empty()) out = absolute ? "/" : ".";
  return out;
}

bool PC_IsSafeName(const char* name, bool bareName) {
  const char* why = nullptr;
  if (!name || !name[0]) {
    why = "empty name";
  } else if (IsSeparator(name[0])) {
    why = "absolute path";
  } else if (strchr(name, ':')) {
    why = "drive or stream name";
  } else if (bareName && (strchr(name, '\\') || strchr(name, '/'))) {
    why = "folder in a file name";
  } else if (IsSeparator(name[strlen(name) - 1])) {
    why = "no file name";
  } else {
    for (const char* c = name; *c; c++)
      if ((unsigned char)*c < 0x20 || *c == 0x7F) why = "control character";
    if (!why)
      for (const std::string& part : Components(name)) {
        if (part == "..")
          why = "parent folder";
        else if (IsDeviceName(part))
          why = "device name";
        if (why) break;
      }
  }
  if (!why) return true;
  Log_Printf("\t\tRefused file name \"%s\": %s\r\n", name ? name : "(null)", why);
  return false;
}

bool PC_HostPathIn(const char* folder, const char* name, bool bareName, std::string& out) {
  if (!PC_IsSafeName(name, bareName)) return false;
  std::string joined = std::string(folder ? folder : "") + "\\" + name;
  out = PC_HostPath(joined.c_str());
  return true;
}

int PCinit() {
  for (SHostFile& f : HostFiles) f = SHostFile{};
  DWORD len = GetCurrentDirectoryA(sizeof(ProgramFolder), ProgramFolder);
  if (len == 0 || len >= sizeof(ProgramFolder)) {
    // The current folder is too long for the folder text: name it relatively.
    Log_Printf("Program folder path too long (%u characters), using \".\"\r\n", (unsigned)len);
    strcpy(ProgramFolder, ".");
  }
  Log_Printf("EXE RAN FROM: %s\r\n", ProgramFolder);
  // The options file is named as soon as the program folder is known, so that the first
  // search already sees the INSTALL folders it names.
  if (!OptionsFilePath[0]) PcSys_BuildOptionsFilePath();
  PcSys_FindCdDrive();
  PcSys_ResolveInstallPaths();
  std::string pack = std::string(DataPath) + "\\" + "demo.pkr";
  std::string host = PC_HostPath(pack.c_str());
  if (host.size() >= sizeof(PackPath)) {
    Log_Printf("Pack path too long: %s\r\n", host.c_str());
    PackPath[0] = 0;
  } else {
    memcpy(PackPath, host.c_str(), host.size() + 1);
  }
  PKR_LoadPack(PackPath);
  return 0;
}

void PCunloadPack() { PKR_UnloadPack(PackPath); }

void PCinitHook() {}

int PCfindFreeHandle() {
  for (int i = 0; i < PC_MAX_HANDLES; i++)
    if (HostFiles[i].kind == HANDLE_FREE) return i;
  return -1;
}

int PCopen(const char* name, int mode, int) {
  int handle = PCfindFreeHandle();
  if (handle < 0 || !name) return -1;
  SHostFile& f = HostFiles[handle];
  if (mode == 0) {
    // Folder, base name and extension as a Windows path splits them: the folder is
    // everything up to the last separator (after any drive), with '/' separators.
    const char* start = name;
    if (isalpha((unsigned char)name[0]) && name[1] == ':') start += 2;
    const char* last = nullptr;
    for (const char* c = start; *c; c++)
      if (IsSeparator(*c)) last = c;
    std::string folder = last ? std::string(start, (size_t)(last - start + 1)) : std::string();
    std::string file = last ? std::string(last + 1) : std::string(start);
    for (char& c : folder)
      if (c == '\\') c = '/';
    SPkrFileEntry entry{};
    uint8_t* data = nullptr;
    if (folder.size() <= 31 && file.size() <= 31 && !file.empty())
      data = PKR_ReadResource(PackPath, folder.c_str(), file.c_str(), &entry, 1);
    if (!data) {
      if (!QuietMiss(name)) Log_Printf("PCopen of %s failed\r\n", name);
      return -1;
    }
    f.kind = HANDLE_PACK;
    f.data = data;
    f.position = 0;
    f.size = entry.size;
    return handle;
  }
  FILE* stream = nullptr;
  if (mode == 1)
    stream = OpenInProgramFolder(name, "a+b");
  else if (mode == 2)
    stream = OpenInProgramFolder(name, "r+b");
  if (!stream) {
    if (!QuietMiss(name)) Log_Printf("\t\tPCopen of %s failed\r\n", name);
    return -1;
  }
  f.kind = HANDLE_DISK;
  f.stream = stream;
  f.lastOp = OP_NONE;
  return handle;
}

int PCcreate(const char* name) {
  int handle = PCfindFreeHandle();
  if (handle < 0 || !name) return -1;
  std::string path;
  FILE* stream = nullptr;
  if (PC_HostPathIn(ProgramFolder, name, false, path)) stream = fopen(path.c_str(), "w+b");
  if (!stream) {
    Log_Printf("PCcreate of %s failed\r\n", path.empty() ? name : path.c_str());
    return -1;
  }
  SHostFile& f = HostFiles[handle];
  f.kind = HANDLE_DISK;
  f.stream = stream;
  f.lastOp = OP_NONE;
  return handle;
}

int PClseek(int handle, int offset, int origin) {
  SHostFile* f = OpenEntry(handle);
  if (!f) {
    Log_Printf("\t\tPClseek with fd = -1\r\n");
    return -1;
  }
  if (f->kind == HANDLE_DISK) {
    if (origin >= 0 && origin <= 2) {
      static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
      fseek(f->stream, offset, kWhence[origin]);
      f->lastOp = OP_NONE;
    }
    return (int)ftell(f->stream);
  }
  if (origin == 0)
    f->position = offset;
  else if (origin == 1)
    f->position += offset;
  else if (origin == 2)
    f->position = f->size;
  return f->position;
}

int PCread(int handle, void* buffer, int length) {
  SHostFile* f = OpenEntry(handle);
  if (!f) {
    Log_Printf("\t\tPCread with fd = -1\r\n");
    return -1;
  }
  if (length <= 0 || !buffer) return 0;
  if (f->kind == HANDLE_DISK) {
    PrepareTransfer(*f, OP_READ);
    return (int)fread(buffer, 1, (size_t)length, f->stream);
  }
  // A position moved outside the resource by a seek reads nothing.
  if (f->position < 0 || f->position >= f->size) return 0;
  int n = f->size - f->position;
  if (n > length) n = length;
  memcpy(buffer, f->data + f->position, (size_t)n);
  f->position += n;
  return n;
}

int PCwrite(int handle, const void* data, int length) {
  SHostFile* f = OpenEntry(handle);
  if (!f) {
    Log_Printf("\t\tPCwrite with fd = -1\r\n");
    return -1;
  }
  if (f->kind == HANDLE_PACK) {
    Log_Printf("\t\tThis should never happen...PKRFILES are read only\r\n");
    return length;
  }
  if (length <= 0 || !data) return 0;
  PrepareTransfer(*f, OP_WRITE);
  return (int)fwrite(data, 1, (size_t)length, f->stream);
}

int PCclose(int handle) {
  SHostFile* f = OpenEntry(handle);
  if (!f) {
    Log_Printf("\t\tPCclose with fd = -1\r\n");
    return -1;
  }
  if (f->kind == HANDLE_PACK) {
    free(f->data);
    *f = SHostFile{};
    return 0;
  }
  FILE* stream = f->stream;
  *f = SHostFile{};
  if (!stream) return -1;
  return fclose(stream) == 0 ? 0 : -1;
}

int PCdelete(const char* name) {
  std::string path;
  if (!PC_HostPathIn(ProgramFolder, name, false, path)) return -1;
  return remove(path.c_str()) == 0 ? 0 : -1;
}
