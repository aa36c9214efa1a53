// Music: the track logic over a table of 4 groups of 8 streamed tracks. Each track request
// goes to the music layer of the movie module, which streams one music file on a thread of
// its own.
#pragma once
#include <cstdint>

#include "Pc/movie.h"

constexpr int REDBOOK_GROUPS = 4;
constexpr int REDBOOK_CHANNELS = 8;
constexpr int REDBOOK_TRACKS = REDBOOK_GROUPS * REDBOOK_CHANNELS;
constexpr int REDBOOK_FIRST_SONG = 16;

// A place in the music.
struct SSongPosition {
  int32_t group;
  int32_t channel;
  int32_t sector;
};

// Track lengths in console sectors, -1 for no track; index = group x 8 + channel.
extern const int32_t RedbookTrackLengths[REDBOOK_TRACKS];
extern const int32_t RedbookGroupStarts[REDBOOK_GROUPS];

extern int GMusicLevel;       // music volume 0..255
extern int GRedbookFade;      // fade level, 255 = none
extern int RedbookFading;
extern int RedbookPaused;
extern int RedbookGroup, RedbookChannel;
extern int RedbookSector, RedbookEndSector;
extern int RedbookStartCountdown;  // frames
extern int RedbookRetry, RedbookStarting, RedbookPlaying, RedbookAtEnd;  // the console path's flags
extern int RedbookStreaming;       // console streaming available: never on this machine
extern uint32_t RedbookRandom[3];  // the song generator
extern SSongPosition RedbookSavedPosition;

void Redbook_Init();
void Redbook_StartMusic();
int Redbook_PlayTrack(int group, int channel);
void Redbook_Stop();
void Redbook_NextSong();
void Redbook_Pause(int on);
void Redbook_Update();
void Redbook_FadeOut();
void Redbook_ApplyVolume();
void Redbook_GetPosition(SSongPosition* position);
void Redbook_SetPosition(const SSongPosition* position);
bool Redbook_IsLevelTrack();
// The song generator's next value below n.
int Redbook_Random(int n);

// Services of other subsystems. Until the module that owns one is linked, a weak default in
// core/music.cpp stands in for it.
extern int GInOptionsScreen;  // set while the options screen runs
