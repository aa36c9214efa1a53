#include "Pc/options.h"

#include <cstdio>
#include <unistd.h>

char OptionsFilePath[512];
char ProgramFolder[512];

// Stand-in until the options layer lands: the program folder is the working folder and
// no options are read or written.
void PcSys_LoadOptions() {}
void PcSys_SaveOptions() {}
