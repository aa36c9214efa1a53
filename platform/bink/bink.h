// The video library: opens a movie or music file, decodes it frame by frame into memory the
// caller hands over (a locked DirectDraw surface), and plays its sound on the DirectSound
// device through a queued stream. Backed by the platform's media decoders: it opens any file
// they can probe.
#pragma once
#include <cstdint>

#include "platform/win32/win32.h"

struct IDirectDrawSurface7;
struct BinkPlayer;

typedef uint32_t U32;
typedef int32_t S32;

// One open file. The caller reads the fields; the library writes them.
struct BINK {
  U32 Width;         // picture size in pixels
  U32 Height;
  U32 Frames;        // frames in the file
  U32 FrameNum;      // the current frame, 1 to Frames
  U32 LastFrameNum;  // the frame decoded last, 0 before the first
  U32 FrameRate;     // frames per second = FrameRate / FrameRateDiv
  U32 FrameRateDiv;
  U32 Paused;        // 1 while paused
  U32 Playing;       // 1 while the file has frames to go
  S32 SoundTracks;   // 1 when the file has sound
  S32 Volume;        // as BinkSetVolume set it (32768 at open)
  S32 Pan;           // as BinkSetPan set it (32768 at open)
  BinkPlayer* player;  // inside of the library
};
typedef BINK* HBINK;

// What BinkGetSummary fills.
struct BINKSUMMARY {
  U32 Width;
  U32 Height;
  U32 TotalTime;         // milliseconds
  U32 FileFrameRate;
  U32 FileFrameRateDiv;
  U32 FrameRate;
  U32 FrameRateDiv;
  U32 TotalOpenTime;     // milliseconds spent opening
  U32 TotalFrames;
  U32 TotalPlayedFrames;
  U32 SkippedBlits;
  U32 SoundSkips;
  U32 TotalIOMemory;
  U32 TotalAudioDecompTime;
  U32 TotalVideoDecompTime;
  U32 HighestMemAmount;
  U32 Highest1SecRate;
  U32 Highest1SecFrame;
  U32 SlowestFrameTime;
  U32 SlowestFrameNum;
};

// Open flags; any combination is accepted.
#define BINKNOSKIP 0x00080000
#define BINKPRELOADALL 0x00002000
#define BINKIOSIZE 0x01000000

// Pixel types of BinkCopyToBuffer (low bits of its flags).
#define BINKSURFACE24 1
#define BINKSURFACE32 3
#define BINKSURFACE555 9
#define BINKSURFACE565 10
#define BINKSURFACEMASK 15

// A sound system: called with the caller's parameter by BinkSetSoundSystem.
typedef void* (*BINKSNDSYSOPEN)(void* param);
// The DirectSound sound system: the parameter is the LPDIRECTSOUND the sound plays on.
void* BinkOpenDirectSound(void* directSound);
// Chooses the sound system for files opened from now on; 1 when it took it.
S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, void* param);

// Opens a file (a host path); null on failure, with BinkGetError telling why.
HBINK BinkOpen(const char* path, U32 flags);
const char* BinkGetError();
void BinkClose(HBINK bink);
// 1: pictures are decoded (the default); 0: only the sound is.
void BinkSetVideoOnOff(HBINK bink, S32 on);
void BinkGetSummary(HBINK bink, BINKSUMMARY* summary);
// The pixel type for a surface of this format, or -1 for one the library cannot draw into.
S32 BinkDDSurfaceType(IDirectDrawSurface7* surface);
// Non-zero while it is too early for the current frame.
S32 BinkWait(HBINK bink);
// Decodes the current frame (and the sound up to it). 0 when done.
S32 BinkDoFrame(HBINK bink);
// Converts the decoded picture into memory: pitch bytes a line, at most height lines, drawn at
// x, y, in the pixel type of flags. 0 when done.
S32 BinkCopyToBuffer(HBINK bink, void* dest, S32 pitch, U32 height, U32 x, U32 y, U32 flags);
// Moves on to the next frame.
void BinkNextFrame(HBINK bink);
// 1 pauses the picture clock and the sound, 0 resumes; answers the new state.
S32 BinkPause(HBINK bink, S32 on);
// 32768 plays the sound as it is; 0 is silent.
void BinkSetVolume(HBINK bink, S32 volume);
// 0 full left, 32768 centre, 65536 full right.
void BinkSetPan(HBINK bink, S32 pan);
// The read size for files opened from now on.
void BinkSetIOSize(U32 size);
