// The game's movies by index.
#pragma once

void Gamefmv_Init();
void Gamefmv_PlayMovie(int movie);
// Steps the level's movie one frame (drawn: whether the movie screen was drawn).
void Gamefmv_UpdateMovie(int drawn);
void Gamefmv_StopMovie();
