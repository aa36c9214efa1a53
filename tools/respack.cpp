// respack: builds, lists and unpacks resource packs.
#include "Pc/packedit.h"

int main(int argc, char** argv) { return Respack_Main(argc, argv); }
