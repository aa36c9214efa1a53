// Folders and the options file "QV2_OPT.CFG".
#pragma once

extern char OptionsFilePath[];
extern char ProgramFolder[];

void PcSys_LoadOptions();
void PcSys_SaveOptions();
