#include "modes/savefile.h"

char MMU_LastFileOpen[32];
char MMU_LastParkName[64];
char MMU_LastCareerFile[32];
char MMU_LastParkFile[32];
uint8_t MMU_CareerSavedThisLevel;
uint8_t MMU_CareerFileKnown;
uint8_t MMU_ParkFileKnown;
int32_t MMU_ParkQuickSave;

void MMU_ForgetCareerFile() { MMU_CareerFileKnown = 0; }
