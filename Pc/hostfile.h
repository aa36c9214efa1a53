// Host files, the program folder and the resource pack directory.
#pragma once

int PCinit();
void PCunloadPack();
