/*
 * Chooses which music track plays and at what volume, and passes each request to the movie
 * module's music layer. Tracks are numbered group x 8 + channel: those below 16 belong to levels
 * and play when the music volume is 0, and those from 16 on are songs. Redbook_Update is the
 * regular driver and asks for another track once the music layer is idle. The group, channel and
 * sector variables are shared by the functions here, and the sector arithmetic runs only while
 * RedbookStreaming is set.
 */
#include "core/music.h"

#include <algorithm>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/crowd.h"
#include "core/sfx.h"
#include "frontend/front.h"

#define QV_DEFAULT __attribute__((weak))

QV_DEFAULT int GInOptionsScreen = 0;

const int32_t RedbookTrackLengths[REDBOOK_TRACKS] = {
    2245, 2112, 1800, 2245, 2055, 2245, 2482, 1802,  //
    2245, 2533, -1,   -1,   -1,   -1,   -1,   -1,    //
    3862, 4072, 4402, 4340, 4301, 4301, 3938, 3914,  //
    3748, 3337, 3088, 3052, 2877, 2765, 2166, -1};
// Each start is the previous one plus the longest track of the previous group: 2482, then 2482 +
// 2533 = 5015, then 5015 + 4402 = 9417.
const int32_t RedbookGroupStarts[REDBOOK_GROUPS] = {0, 2482, 5015, 9417};

int GMusicLevel = 126;
int GRedbookFade = 255;
int RedbookFading = 0;
int RedbookPaused = 0;
int RedbookGroup = 0, RedbookChannel = 0;
int RedbookSector = 0, RedbookEndSector = 0;
int RedbookStartCountdown = 30;
int RedbookRetry = 0, RedbookStarting = 0, RedbookPlaying = 0, RedbookAtEnd = 0;
int RedbookStreaming = 0;
uint32_t RedbookRandom[3];
SSongPosition RedbookSavedPosition;

namespace {

// The range test comes first, so the table is not read outside its bounds.
bool Exists(int index) { return index >= 0 && index < REDBOOK_TRACKS && RedbookTrackLengths[index] != -1; }

void ClearConsoleFlags() { RedbookRetry = RedbookStarting = RedbookPlaying = RedbookAtEnd = 0; }

void PlayLevelTrack() {
  QASSERT(Exists(GLevel), "Bad XA length");
  if (!Exists(GLevel)) return;  // no track to stream for this level
  // Level 9, for example, is group 1, channel 1.
  Redbook_PlayTrack(GLevel / 8, GLevel % 8);
}

}  // namespace

int Redbook_Random(int n) {
  uint32_t d = RedbookRandom[0] * RedbookRandom[1] + RedbookRandom[2];
  RedbookRandom[1] = d;
  RedbookRandom[0] = (RedbookRandom[0] ^ d) + (uint32_t)((int32_t)d >> 4);
  RedbookRandom[2] = RedbookRandom[2] + (uint32_t)((int32_t)d >> 3) - 269488144u;
  // The low 16 bits are scaled to 0..n-1: with n = 32, a value of 32768 gives 16. n must be
  // positive and at most 32768, or the product overflows an int.
  return (int)(((int32_t)(d & 0xFFFF) * n) >> 16);
}

void Redbook_Init() {
  int songs = 0;
  for (int i = REDBOOK_FIRST_SONG; i < REDBOOK_TRACKS; i++)
    if (Exists(i)) songs++;
  QASSERT(songs > 0, "No XA tracks to play");
  Log_Printf("There are %d songs\n", songs);
  // Fixed seeds make the generator produce the same sequence after each initialisation.
  RedbookRandom[0] = 314159265;
  RedbookRandom[1] = 482791;
  RedbookRandom[2] = 178453311;
  GRedbookFade = 255;
  RedbookFading = 0;
  RedbookPaused = 0;
  RedbookGroup = RedbookChannel = 0;
  RedbookSector = RedbookEndSector = 0;
  RedbookStartCountdown = 30;
  ClearConsoleFlags();
  RedbookStreaming = 0;
}

void Redbook_StartMusic() {
  if (GMusicLevel != 0) {
    int r;
    // Numbers are drawn again until one names an existing song. The loop would not end if the
    // table held no song from index 16 on.
    do {
      r = Redbook_Random(REDBOOK_TRACKS);
    } while (r < REDBOOK_FIRST_SONG || !Exists(r));
    Redbook_PlayTrack(r / 8, r % 8);
  } else {
    PlayLevelTrack();
  }
}

int Redbook_PlayTrack(int group, int channel) {
  // The music layer gets the request before the range checks below, which guard just the table
  // reads.
  PCMOVIE_PlayMusicTrack(group, channel);
  if (!RedbookStreaming) return 0;
  // The console path.
  RedbookPaused = 0;
  RedbookFading = 0;
  GRedbookFade = 255;
  QASSERT(group >= 0 && group < REDBOOK_GROUPS, "Invalid group number");
  if (group < 0 || group >= REDBOOK_GROUPS) return 0;
  int index = group * 8 + channel;
  QASSERT(channel >= 0 && channel < REDBOOK_CHANNELS && Exists(index), "Invalid sector length");
  if (channel < 0 || channel >= REDBOOK_CHANNELS || !Exists(index)) return 0;
  RedbookGroup = group;
  RedbookChannel = channel;
  RedbookSector = RedbookGroupStarts[group] * 8;
  // Group 2, channel 0 starts at 5015 * 8 = 40120 and ends at 40120 + 3862 * 8 - 131 = 70885.
  RedbookEndSector = RedbookSector + RedbookTrackLengths[index] * 8 - 131;
  RedbookRetry = 1;  // no console stream here: retried on the next update
  return 0;
}

void Redbook_Stop() {
  PCMOVIE_StopMusic();
  // The group and channel are kept, and Redbook_NextSong searches on from them.
  RedbookStartCountdown = 30;
  ClearConsoleFlags();
}

void Redbook_NextSong() {
  Redbook_Stop();
  if (GMusicLevel != 0) {
    int group = RedbookGroup, channel = RedbookChannel;
    // The limit of one full round ends the search even if there is no song. From group 3, channel
    // 6 it passes the empty last entry and the level tracks and lands on group 2, channel 0.
    for (int tries = 0; tries < REDBOOK_TRACKS; tries++) {
      if (++channel >= REDBOOK_CHANNELS) {
        channel = 0;
        if (++group >= REDBOOK_GROUPS) group = 0;
      }
      int index = group * 8 + channel;
      if (index >= REDBOOK_FIRST_SONG && Exists(index)) {
        Redbook_PlayTrack(group, channel);
        break;
      }
    }
  } else {
    PlayLevelTrack();
  }
  Redbook_GetPosition(&RedbookSavedPosition);
}

void Redbook_Pause(int on) {
  PCMOVIE_PauseMusic(on);
  RedbookPaused = on;
}

void Redbook_Update() {
  if (PCMOVIE_IsMusicIdle()) Redbook_NextSong();
  if (!RedbookStreaming || RedbookPaused) return;
  // The console path, which this machine never takes.
  if (RedbookFading) Redbook_ApplyVolume();
  if (RedbookStartCountdown > 0) RedbookStartCountdown--;
  bool level = Redbook_IsLevelTrack();
  // The current track is of the wrong kind for the volume setting, so a new choice is made: a song
  // when music is on, the level's track when it is off.
  if ((level && GMusicLevel != 0) || (!level && GMusicLevel == 0)) {
    Redbook_StartMusic();
  } else if (RedbookRetry) {
    Redbook_PlayTrack(RedbookGroup, RedbookChannel);
  } else {
    RedbookSector += 16;
    if (RedbookSector >= RedbookEndSector) Redbook_NextSong();
  }
}

void Redbook_FadeOut() {
  GRedbookFade = 255;
  // This just arms the fade. Each Redbook_ApplyVolume call then takes off 3, so silence comes
  // after 85 calls.
  RedbookFading = 1;
}

void Redbook_ApplyVolume() {
  QASSERT(GMusicLevel < 256, "Bad XA vol");
  if (RedbookFading) GRedbookFade = std::max(GRedbookFade - 3, 0);
  // Multiplying before dividing keeps the precision. With no fade and a music level of 126 this
  // gives 126, and the 60 percent scaling below makes it 75.
  int level = GRedbookFade * GMusicLevel / 255;
  if (GMusicLevel == 0 && GameFrozen == 0 && GamePaused == 0 && GInOptionsScreen == 0) {
    // The level's ambient track plays at the effects volume.
    level = GRedbookFade * (SFXMasterVolume * 255 / 16383) / 255;
  }
  int d = std::min(level, 255) * 60 / 100;
  PCMOVIE_SetMusicVolume(d, d);
}

void Redbook_GetPosition(SSongPosition* position) {
  QASSERT(position != nullptr, "No song position");
  if (!position) return;
  position->group = RedbookGroup;
  position->channel = RedbookChannel;
  position->sector = RedbookSector;
}

void Redbook_SetPosition(const SSongPosition* position) {
  QASSERT(position != nullptr, "No song position");
  if (!position) return;
  // Only the variables move; playback starts with a later play request.
  RedbookGroup = position->group;
  RedbookChannel = position->channel;
  RedbookSector = position->sector;
}

bool Redbook_IsLevelTrack() { return RedbookGroup * 8 + RedbookChannel < REDBOOK_FIRST_SONG; }
