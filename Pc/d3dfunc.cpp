#include "Pc/d3dfunc.h"

// Stand-in until the frame services land: there is nothing to release or restore.
void D3dfunc_ReleaseAll(int) {}
void D3dfunc_ClearBuffers() {}
void D3dfunc_RestoreSurfaces() {}
