// The primitive renderer: ordering tables drawn through Direct3D.
#pragma once

void D3dpoly_Init();
