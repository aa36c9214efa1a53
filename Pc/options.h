// Folders and the options file "QV2_OPT.CFG": the program, data, music and movie folders
// and their search, the VERSION rule and the INSTALL section.
#pragma once

constexpr int PC_PATH_SIZE = 256;
constexpr int PC_OPTION_SIZE = 256;

extern char ProgramFolder[PC_PATH_SIZE];
extern char CdPath[PC_PATH_SIZE];
extern char DataPath[PC_PATH_SIZE];
extern char MusicPath[PC_PATH_SIZE];
extern char MoviePath[PC_PATH_SIZE];
extern char OptionsFilePath[PC_PATH_SIZE];

// OptionsFilePath = ProgramFolder + "\\" + "QV2_OPT.CFG" (left empty, with a log line,
// when it would not fit).
void PcSys_BuildOptionsFilePath();

// One value of the options file into out (PC_OPTION_SIZE characters); the default when
// the entry, the file or its name is missing.
void PcSys_ReadOption(const char* section, const char* key, const char* defaultValue, char* out);
// Writes one value and flushes the system's INI cache; nothing while the file has no name.
void PcSys_WriteOption(const char* section, const char* key, const char* value);

void PcSys_LoadOptions();
void PcSys_SaveOptions();

void PcSys_FindCdDrive();
bool PcSys_FileExistsIn(const char* folder, const char* name);
void PcSys_ResolveInstallPaths();
