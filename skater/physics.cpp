#include "skater/physics.h"

CGameObject* GCollisionSkater;
