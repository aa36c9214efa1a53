// Folders and the options file "QV2_OPT.CFG": the program, data, music and movie folders
// and their search, the VERSION rule and the INSTALL section.
#pragma once
#include <cstdint>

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

// Park files: the park editor's 8,192-byte park block stored as <name>.PRK in the program
// folder; a leading "!" marks a hidden park. Nothing in the program calls these yet.
constexpr int PC_PARK_FILE_SIZE = 8192;
constexpr int PC_PARK_NAME_SIZE = 65;  // 64 characters and the NUL
constexpr int PC_LIST_NAME_SIZE = 260;

// Cuts name at its first '.' and appends extension, in place (name holds size bytes);
// false, with name unchanged, when the result would not fit.
bool PcSys_ReplaceExtension(char* name, const char* extension, int size);
// Gives name the extension ".PRK" (in place) and tells whether that file opens.
bool PcSys_ParkFileExists(char* name, int size);
// From disk: reads the park file of name (hidden: "!" + name) into the park map's cell
// block and makes it the current park; 1 when loaded. Otherwise the park file chooser
// loads name into data.
int PcSys_LoadParkFile(const char* name, int fromDisk, int hidden, uint8_t* data);
// Writes size bytes of data as the park file; the result of the close, or -1.
int PcSys_SaveParkFile(const char* name, int hidden, const uint8_t* data, int size);
// Lists the program-folder files matching pattern ('*' and '?', case aside) into slots of
// PC_LIST_NAME_SIZE characters of names, with a pointer to each in pointers, up to
// maximum; hidden ones only when asked. Returns the number listed plus one.
int PcSys_ListParkFiles(const char* pattern, char** pointers, int maximum, char* names,
                        int includeHidden);
