#include "Pc/hostfile.h"

// Stand-in until the host-file layer lands: no folders, no pack.
int PCinit() { return 0; }
void PCunloadPack() {}
