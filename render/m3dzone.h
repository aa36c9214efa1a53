// The zone grid of the level and the line queries that run through it.
#pragma once

struct SCollisionLine;

// Runs a prepared line through the zone grid (and the moving objects when objectTesting is
// set); the answer lands in the line.
void M3dZone_QueryLine(SCollisionLine* line, int objectTesting);
