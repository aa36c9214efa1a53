#include "render/m3d.h"

SViewport* pCurrentViewport;
SViewPlane M3dViewPlanes[6];
SViewPlane M3dWorldPlanes[6];
