// What the skater physics shares with the rest of the game.
#pragma once

class CGameObject;

// The skater whose collision queries are running, null outside them.
extern CGameObject* GCollisionSkater;
