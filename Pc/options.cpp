#include "Pc/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "frontend/vidmenu.h"
#include "parkeditor/editorglobal.h"
#include "parkeditor/parkfilemenu.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/profile.h"

char ProgramFolder[PC_PATH_SIZE];
char CdPath[PC_PATH_SIZE];
char DataPath[PC_PATH_SIZE];
char MusicPath[PC_PATH_SIZE];
char MoviePath[PC_PATH_SIZE];
char OptionsFilePath[PC_PATH_SIZE];

// The renderer choice and the replacement-texture switch belong to the display device and
// the texture table; until those modules define them, they are not set here.
extern uint8_t SoftwareRenderer __attribute__((weak));
extern uint8_t UseReplacementTextures __attribute__((weak));

namespace {

const char kVersion[] = "3.2";

// Copies text into a path buffer; refuses (with a log line) text that does not fit.
bool SetPath(char* path, const std::string& text, const char* what) {
  if (text.size() >= PC_PATH_SIZE) {
    Log_Printf("%s too long (%u characters), refused\r\n", what, (unsigned)text.size());
    return false;
  }
  memcpy(path, text.c_str(), text.size() + 1);
  return true;
}

// Reads an INSTALL folder; a value too long for the folder text keeps the default.
void ReadFolder(const char* key, const char* defaultValue, char* out) {
  char buf[1024];
  if (OptionsFilePath[0]) {
    GetPrivateProfileStringA("INSTALL", key, defaultValue, buf, sizeof(buf),
                             PC_HostPath(OptionsFilePath).c_str());
  } else {
    snprintf(buf, sizeof(buf), "%s", defaultValue);
  }
  if (!SetPath(out, buf, key)) SetPath(out, defaultValue, key);
}

// Settles one INSTALL folder: the option, then the program folder, then the CD root.
// A missing option means the folder settled before (the program folder at first), so an
// emptied options file does not lose a folder found through it. Returns false when none
// holds the probe file; folder is then the program folder.
bool ResolveFolder(const char* key, const char* probe, char* folder) {
  char settled[PC_PATH_SIZE];
  strcpy(settled, folder[0] ? folder : ProgramFolder);
  ReadFolder(key, settled, folder);
  bool found = true;
  if (!PcSys_FileExistsIn(folder, probe)) {
    if (PcSys_FileExistsIn(ProgramFolder, probe))
      strcpy(folder, ProgramFolder);
    else if (PcSys_FileExistsIn(CdPath, probe))
      strcpy(folder, CdPath);
    else {
      strcpy(folder, ProgramFolder);
      found = false;
    }
  }
  return found;
}

// A park's file name: "!" + name for a hidden park (unless it has it), with ".PRK".
bool ParkFileName(const char* name, int hidden, char* out) {
  if (!name || !PC_IsSafeName(name, true)) return false;
  snprintf(out, PC_PARK_NAME_SIZE, "%s%s", hidden && name[0] != '!' ? "!" : "", name);
  return PcSys_ReplaceExtension(out, ".PRK", PC_PARK_NAME_SIZE) && PC_IsSafeName(out, true);
}

// Windows wildcards, case aside: '*' any run, '?' any one character.
bool WildMatch(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || tolower((unsigned char)*pattern) == tolower((unsigned char)*name)) {
      pattern++;
      name++;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}

}  // namespace

void PcSys_BuildOptionsFilePath() {
  std::string path = std::string(ProgramFolder) + "\\" + "QV2_OPT.CFG";
  if (!SetPath(OptionsFilePath, path, "Options file path")) OptionsFilePath[0] = 0;
}

void PcSys_ReadOption(const char* section, const char* key, const char* defaultValue, char* out) {
  if (!OptionsFilePath[0]) {
    snprintf(out, PC_OPTION_SIZE, "%s", defaultValue ? defaultValue : "");
    return;
  }
  GetPrivateProfileStringA(section, key, defaultValue, out, PC_OPTION_SIZE,
                           PC_HostPath(OptionsFilePath).c_str());
}

void PcSys_WriteOption(const char* section, const char* key, const char* value) {
  if (!OptionsFilePath[0]) return;
  std::string path = PC_HostPath(OptionsFilePath);
  if (!WritePrivateProfileStringA(section, key, value, path.c_str()))
    Log_Printf("Could not write %s/%s to %s\r\n", section, key, path.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

bool PcSys_FileExistsIn(const char* folder, const char* name) {
  // An empty folder (no CD drive) holds nothing.
  if (!folder || !folder[0]) return false;
  std::string path = PC_HostPath((std::string(folder) + "\\" + name).c_str());
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

void PcSys_FindCdDrive() {
  for (char letter = 'C'; letter <= 'Y'; letter++) {
    char drive[3] = {letter, ':', 0};
    if (GetDriveTypeA(drive) == DRIVE_CDROM && PcSys_FileExistsIn(drive, "Quarv2.exe")) {
      strcpy(CdPath, drive);
      return;
    }
  }
  CdPath[0] = 0;
  Log_Printf("CDPATH: %s\r\n", CdPath);
}

void PcSys_ResolveInstallPaths() {
  if (!ResolveFolder("DATAPATH", "Demo.pkr", DataPath)) {
    MessageBoxA(nullptr, "Cannot locate data files. You must reinstall QRVL2", "QRVL2 PC Error",
                MB_ICONWARNING);
    exit(1);
  }
  PcSys_WriteOption("INSTALL", "DATAPATH", DataPath);
  ResolveFolder("MUSPATH", "KZOX30.dat", MusicPath);
  PcSys_WriteOption("INSTALL", "MUSPATH", MusicPath);
  ResolveFolder("MOVPATH", "Intro.dat", MoviePath);
  PcSys_WriteOption("INSTALL", "MOVPATH", MoviePath);
  Log_Printf("PKRPATH: %s\r\n", DataPath);
  Log_Printf("MUSPATH: %s\r\n", MusicPath);
  Log_Printf("MOVPATH: %s\r\n", MoviePath);
}

void PcSys_LoadOptions() {
  char version[PC_OPTION_SIZE];
  PcSys_ReadOption("VERSION", "VERSION", "0.0", version);
  if (strcmp(version, kVersion) != 0 && OptionsFilePath[0]) {
    // Settings of another version are dropped as a whole.
    if (FILE* f = fopen(PC_HostPath(OptionsFilePath).c_str(), "wb"))
      fclose(f);
    else
      Log_Printf("Could not empty %s\r\n", OptionsFilePath);
  }
  PcSys_WriteOption("VERSION", "VERSION", kVersion);
  PcSys_ResolveInstallPaths();
  VIDMENU_LoadSettings();
  PcInput_LoadControls();
  VIDMENU_BuildModeList();
  if (&SoftwareRenderer) SoftwareRenderer = GVideoSettings[VIDEO_RENDERING_DRIVER] != 0 ? 1 : 0;
  if (&UseReplacementTextures)
    UseReplacementTextures = GVideoSettings[VIDEO_TEXTURE_RESOLUTION] == 0 ? 1 : 0;
}

void PcSys_SaveOptions() {
  PcSys_WriteOption("VERSION", "VERSION", kVersion);
  VIDMENU_SaveSettings();
  PcInput_SaveControls();
}

bool PcSys_ReplaceExtension(char* name, const char* extension, int size) {
  size_t base = strcspn(name, ".");
  if (base + strlen(extension) + 1 > (size_t)size) {
    Log_Printf("Name too long for its extension: %s\r\n", name);
    return false;
  }
  strcpy(name + base, extension);
  return true;
}

bool PcSys_ParkFileExists(char* name, int size) {
  if (!PcSys_ReplaceExtension(name, ".PRK", size)) return false;
  std::string path;
  if (!PC_HostPathIn(ProgramFolder, name, true, path)) return false;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

int PcSys_LoadParkFile(const char* name, int fromDisk, int hidden, uint8_t* data) {
  if (!fromDisk) {
    return ParkFile_Load(name, data, PC_PARK_FILE_SIZE);
  }
  char file[PC_PARK_NAME_SIZE];
  if (!ParkFileName(name, hidden, file)) return 0;
  int handle = PCopen(file, 2, 0);
  if (handle < 0) return 0;
  if (!pParkMapRows || !pParkMapRows[0]) {
    Log_Printf("No park map in memory to load %s into\r\n", file);
    PCclose(handle);
    return 0;
  }
  // Read whole or not at all, so a short file does not leave half a park behind.
  std::vector<uint8_t> block(PC_PARK_FILE_SIZE);
  int got = PCread(handle, block.data(), PC_PARK_FILE_SIZE);
  PCclose(handle);
  if (got != PC_PARK_FILE_SIZE) {
    Log_Printf("Park file %s is too short (%d bytes)\r\n", file, got);
    return 0;
  }
  memcpy(pParkMapRows[0], block.data(), PC_PARK_FILE_SIZE);
  EditorGlobal_SetParkName(name, 1);
  return 1;
}

int PcSys_SaveParkFile(const char* name, int hidden, const uint8_t* data, int size) {
  char file[PC_PARK_NAME_SIZE];
  if (!ParkFileName(name, hidden, file)) return -1;
  int handle = PCcreate(file);
  if (handle < 0) return -1;
  PCwrite(handle, data, size);
  return PCclose(handle);
}

int PcSys_ListParkFiles(const char* pattern, char** pointers, int maximum, char* names,
                        int includeHidden) {
  // The folder part of the pattern is the program's own; the rest is matched.
  std::string pat = pattern ? pattern : "*";
  size_t cut = pat.find_last_of("\\/");
  std::string folder = std::string(ProgramFolder) + (cut == std::string::npos ? "" : "\\" + pat.substr(0, cut));
  std::string mask = cut == std::string::npos ? pat : pat.substr(cut + 1);
  if (mask == "*.*") mask = "*";
  std::string host = PC_HostPath(folder.c_str());
  std::vector<std::string> found;
  int error = 3;  // the path was not found
  if (DIR* dir = opendir(host.c_str())) {
    error = 2;  // no file was found
    while (struct dirent* e = readdir(dir)) {
      std::string full = host + "/" + e->d_name;
      struct stat st;
      if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (WildMatch(mask.c_str(), e->d_name)) found.push_back(e->d_name);
    }
    closedir(dir);
  }
  if (found.empty()) {
    Log_Printf("Invalid File Handle. Get Last Error reports %d\n", error);
    return 1;
  }
  std::sort(found.begin(), found.end());
  int count = 0;
  for (const std::string& n : found) {
    if (count >= maximum) break;
    if (!includeHidden && n[0] == '!') continue;
    if (n.size() >= (size_t)PC_LIST_NAME_SIZE) continue;
    char* slot = names + (size_t)count * PC_LIST_NAME_SIZE;
    memcpy(slot, n.c_str(), n.size() + 1);
    pointers[count++] = slot;
  }
  return count + 1;
}
