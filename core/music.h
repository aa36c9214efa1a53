// Streamed music.
#pragma once

void PCMOVIE_StopMusic();
