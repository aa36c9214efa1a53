/*
 * Gives the player count a weak default of one player.
 */
#include "render/services.h"

#include "Pc/d3dpoly.h"
#include "Pc/d3dpolydevice.h"

#define QV_DEFAULT __attribute__((weak))

QV_DEFAULT int GNumPlayers = 1;

