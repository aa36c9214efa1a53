// The pack editor and the command-line pack tool "respack": builds and changes PKR2 packs
// (sorted, aligned, compressed), unpacks them into folders and lists them. The game never
// runs any of it.
#pragma once
#include <cstdint>

#include "Pc/pack.h"

// Opens an edit of the pack at path (created empty when missing). An alignment above 0
// replaces the pack's. Returns 1 when the edit is open.
int PKR_BeginEdit(const char* path, int alignment);
// Adds (or replaces) the disk file at filePath as folder + its file name, under the scheme.
int PKR_AddResource(const char* filePath, const char* folder, int32_t scheme);
int PKR_RemoveResource(const char* name, const char* folder);
// Writes the edited pack to a new file and renames it into place; the old pack stays whole
// until then. Returns 1 when the pack was written.
int PKR_EndEdit();
// Drops an open edit without writing anything.
void PKR_AbandonEdit();
int PKR_IsEditing();

// The edit's settings: the replace-all answer, the recompress flag and the default scheme.
void PKR_SetReplaceAll(int on);
void PKR_SetRecompress(int on);
void PKR_SetDefaultScheme(int32_t scheme);
int32_t PKR_GetDefaultScheme();

void PKR_UnpackPKRFile(const char* packPath, const char* destination);
// A pack read that takes the tables from the file itself rather than the loaded ones.
uint8_t* PKR_ReadResourceFromFile(const char* packPath, const char* folder, const char* name,
                                  SPkrFileEntry* entry, int decompress);
void PKR_ListPack(const char* packPath, const char* textPath);
void PKR_ListPackAsHeader(const char* packPath, const char* headerPath);

int32_t Respack_ParseCompression(const char* text);
int Respack_Main(int argc, char** argv);

// Reads one key press from the console (no echo, no Enter), -1 at the end of the input.
// Tests replace the source.
extern int (*Respack_ReadKey)();
