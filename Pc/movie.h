// Full-motion movies and the music layer: one video-library file open at a time, either a
// movie decoded into an off-screen surface and shown in the back buffer, or a music file
// streamed with its picture off by a thread of its own.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/bink/bink.h"
#include "platform/win32/win32.h"

struct IDirectDrawSurface7;

// The one open file (movie or music), null when none. The music thread steps it while the
// main thread goes on; every use holds the player's lock.
extern HBINK BinkHandle;
extern IDirectDrawSurface7* pBinkSurface;  // the movie surface, null when none
extern BINKSUMMARY BinkSummary;
extern RECT BinkDestRect;          // where a frame goes in a 640 x 480 back buffer
extern uint8_t BinkSmallMovie;     // set for a movie under 200 lines high: decoded, not shown
extern S32 BinkSurfaceType;        // pixel type of the movie surface
extern std::atomic<uint8_t> BinkInDecode;  // set around the decoding of a frame

// 1 from PCMOVIE_OpenMusic until the music thread ends (or the player is closed).
extern std::atomic<uint8_t> MusicPlaying;
// Set to ask the music thread to stop.
extern std::atomic<uint8_t> MusicStopRequest;

// Opens name (a console movie name or a music file name) from the movie or music folder.
bool StartBinkMovie(const char* name, int music);
// 1 when the movie surface exists (or music plays), 0 when its format is unsupported.
int CreateBinkSurface();
// 1 while the file goes on, 0 after its last frame or when nothing is open.
int PCMOVIE_StepFrame();
void PCMOVIE_CloseMovie();
int PCMOVIE_PlayFile(const char* name);
void PCMOVIE_PlayGameFMV();
void PCMOVIE_StartFMV();
void PCMOVIE_UpdateFMV();
void PCMOVIE_CloseFMV();
const char* PCMOVIE_GetFMVName(int index);
void PCMOVIE_SetSoundSystem();
// Blits the movie surface onto the primary surface into the rectangle from the primitive's
// first vertex (x, y at bytes 8 and 10) to its fourth (bytes 32 and 34).
void PCMOVIE_DrawToRect(const void* primitive);

// The music layer.
void PCMOVIE_PlayMusicTrack(int group, int channel);
int PCMOVIE_OpenMusic(const char* file);
void PCMOVIE_MusicThread();
void PCMOVIE_StopMusic();
bool PCMOVIE_IsMusicIdle();
void PCMOVIE_SetMusicVolume(int left, int right);
void PCMOVIE_PauseMusic(int on);

// The front end's movie table (frontend/gamefmv.cpp): a console file name ("\INTRO.STR;1"),
// a title (null: not listed) and an unlock kind per row, and the current movie.
struct SGameFmv {
  const char* fileName;
  const char* title;
  int16_t kind;
};
extern SGameFmv GameFmvTable[];
extern int GameFmvCount;
extern uint8_t GameFmvIndex;
