#include "Pc/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "frontend/vidmenu.h"
#include "platform/win32/files.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/profile.h"

char ProgramFolder[PC_PATH_SIZE];
char CdPath[PC_PATH_SIZE];
char DataPath[PC_PATH_SIZE];
char MusicPath[PC_PATH_SIZE];
char MoviePath[PC_PATH_SIZE];
char OptionsFilePath[PC_PATH_SIZE];

// The control settings, the renderer choice and the replacement-texture switch belong to
// the input layer, the display device and the texture table. Until those modules are
// linked in, their part of loading and saving is skipped.
void PcInput_LoadControls() __attribute__((weak));
void PcInput_SaveControls() __attribute__((weak));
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
  if (PcInput_LoadControls) PcInput_LoadControls();
  VIDMENU_BuildModeList();
  if (&SoftwareRenderer) SoftwareRenderer = GVideoSettings[VIDEO_RENDERING_DRIVER] != 0 ? 1 : 0;
  if (&UseReplacementTextures)
    UseReplacementTextures = GVideoSettings[VIDEO_TEXTURE_RESOLUTION] == 0 ? 1 : 0;
}

void PcSys_SaveOptions() {
  PcSys_WriteOption("VERSION", "VERSION", kVersion);
  VIDMENU_SaveSettings();
  if (PcInput_SaveControls) PcInput_SaveControls();
}
