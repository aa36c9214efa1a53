#include "Pc/pack.h"

// Stand-in until the pack reader lands: no pack loads and no resource is found.
int PKR_LoadPack(const char*) { return 0; }
uint8_t* PKR_ReadResource(const char*, const char*, const char*, SPkrFileEntry*, int) {
  return nullptr;
}
void PKR_UnloadPack(const char*) {}
