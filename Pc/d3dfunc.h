// Direct3D frame services: clear, scene, flip, restore and release.
#pragma once

void D3dfunc_ReleaseAll(int releaseSound);
void D3dfunc_ClearBuffers();
void D3dfunc_RestoreSurfaces();
