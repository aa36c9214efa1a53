// Camera points and the replay camera.
#pragma once

// Forgets the replay camera's state of every skater.
void Campt_Reset();
// Forgets the level's camera points.
void Campt_ResetForLevel();
