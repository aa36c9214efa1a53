#include "Pc/texture.h"

// Stand-in until the texture table lands.
void ChooseTextureFormat() {}
