// The options file reader and writer on arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Pc/options.h"
#include "frontend/vidmenu.h"
#include "platform/win32/profile.h"

// Each input replaces the options file on disk, is read through both the option and the profile
// calls, and is then edited in place; the version written must read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool named = false;
  if (!named) {
    strcpy(ProgramFolder, ".");
    PcSys_BuildOptionsFilePath();
    named = true;
  }
  const char* file = "./QV2_OPT.CFG";
  // Mode "wb" truncates, so no lines from the previous input or its edits remain.
  if (FILE* f = fopen(file, "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  char out[PC_OPTION_SIZE];
  PcSys_ReadOption("VERSION", "VERSION", "0.0", out);
  PcSys_ReadOption("INSTALL", "DATAPATH", ".", out);
  VIDMENU_LoadSettings();
  char list[512];
  // A null section asks for the section names, and a null key for one section's key names.
  GetPrivateProfileStringA(nullptr, nullptr, nullptr, list, sizeof(list), file);
  GetPrivateProfileStringA("CONTROLS", nullptr, nullptr, list, sizeof(list), file);
  // Room for 8 characters with the terminator: "1,2,3,4,5" has to be cut to "1,2,3,4".
  GetPrivateProfileStringA("CONTROLS", "JOYPAD", "", list, 8, file);
  // The writer must keep every other line of whatever it finds.
  PcSys_WriteOption("VERSION", "VERSION", "3.2");
  PcSys_WriteOption("CONTROLS", "JOYPAD", "1,2,3,4,5,6,7,8,9,10\n");
  PcSys_WriteOption("CONTROLS", "JUMP", nullptr);
  PcSys_ReadOption("VERSION", "VERSION", "0.0", out);
  if (strcmp(out, "3.2") != 0) __builtin_trap();
  return 0;
}
