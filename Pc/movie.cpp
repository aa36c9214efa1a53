// Movies and the music layer over the video library. The handle and the movie surface are
// shared between the main thread and the music thread, so every step, close, volume and
// pause holds one lock; the music thread is only ever stopped by asking it and waiting.
#include "Pc/movie.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/options.h"
#include "Pc/soundlib.h"
#include "Pc/winmain.h"
#include "platform/ddraw/ddraw.h"
#include "platform/win32/window.h"

// Plays one video-library file at a time, a movie with its picture or music without one, through
// one handle and one frame step. StartBinkMovie stops a running music thread, closes the old file
// and opens the new one; CreateBinkSurface gives a movie its surface; PCMOVIE_StepFrame then
// decodes until it returns 0. The caller's thread steps movies, and a thread started by
// PCMOVIE_OpenMusic steps music. MusicPlaying must be set before a music file is opened, because
// it turns the picture off and keeps the surface from being made.
HBINK BinkHandle = nullptr;
IDirectDrawSurface7* pBinkSurface = nullptr;
BINKSUMMARY BinkSummary;
RECT BinkDestRect;
uint8_t BinkSmallMovie = 0;
S32 BinkSurfaceType = 0;
std::atomic<uint8_t> BinkInDecode{0};
std::atomic<uint8_t> MusicPlaying{0};
std::atomic<uint8_t> MusicStopRequest{0};

namespace {

std::recursive_mutex PlayerLock;
// Each thread has its own copy. The music thread sets its copy, so that PCMOVIE_CloseMovie can run
// there without the thread trying to join itself.
thread_local bool OnMusicThread = false;
bool SoundSystemSet = false;

// The music thread; joined before another starts and when the program ends.
struct MusicThreadHolder {
  std::thread thread;
  // Destroying a joinable std::thread ends the program abnormally, hence the join. Music is
  // declared after PlayerLock and so is destroyed before it: the thread can still take the lock
  // while it winds down.
  ~MusicThreadHolder() {
    if (thread.joinable()) {
      MusicStopRequest = 1;
      thread.join();
    }
  }
} Music;

#define DD_CHECK(call)                                                    \
  do {                                                                    \
    HRESULT check_ = (call);                                              \
    if (FAILED(check_)) WINMAIN_DirectXFatal(check_, __FILE__, __LINE__); \
  } while (0)

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Closes the file and the surface; the music state is the caller's.
void CloseHandle() {
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  if (BinkHandle) {
    BinkClose(BinkHandle);
    BinkHandle = nullptr;
  }
  if (pBinkSurface) {
    pBinkSurface->Release();
    pBinkSurface = nullptr;
  }
}

// From the main thread: a running music thread is stopped before its file is touched.
void StopMusicThread() {
  if (OnMusicThread) return;
  // The joinable test matters while PCMOVIE_OpenMusic is opening a file: MusicPlaying is already 1
  // but no thread exists, and PCMOVIE_StopMusic would reset the flag to 0.
  if (MusicPlaying && Music.thread.joinable()) PCMOVIE_StopMusic();
  if (Music.thread.joinable()) Music.thread.join();
}

const SGameFmv* CurrentRow() {
  // GameFmvIndex is unsigned, so the upper bound is the one to test.
  if (GameFmvIndex >= GameFmvCount) {
    Log_Printf("No movie %d\n", GameFmvIndex);
    return nullptr;
  }
  return &GameFmvTable[GameFmvIndex];
}

}  // namespace

void PCMOVIE_SetSoundSystem() {
  // Without a sound device nothing is marked as done, so the next open tries again.
  if (SoundSystemSet || !SoundlibDevice) return;
  BinkSetSoundSystem(BinkOpenDirectSound, SoundlibDevice);
  SoundSystemSet = true;
}

bool StartBinkMovie(const char* name, int music) {
  Log_Printf("StartBinkMovie(%s) ", name);
  BinkSmallMovie = 0;
  // Only one file is open: a running music thread stops before its handle is replaced.
  StopMusicThread();
  CloseHandle();

  // "\INTRO.STR;1" loses its folder, is put in upper case so that ".str" matches too, and is cut
  // at the first dot to give "INTRO.DAT".
  const char* slash = strrchr(name, '\\');
  std::string file = slash ? slash + 1 : name;
  for (char& c : file) c = (char)toupper((unsigned char)c);
  // A console movie name: "INTRO.STR;1" is the file "INTRO.DAT".
  if (file.find(".STR") != std::string::npos) file = file.substr(0, file.find('.')) + ".DAT";
  const char* folder = music ? MusicPath : MoviePath;
  std::string path = std::string(folder) + "\\" + file;
  std::string host;
  if (!PC_HostPathIn(folder, file.c_str(), true, host)) {
    Log_Printf("\nBink Error %s  File: %s\n", "Bad file name", path.c_str());
    return false;
  }

  PCMOVIE_SetSoundSystem();
  HBINK bink = BinkOpen(host.c_str(), BINKIOSIZE);
  if (!bink) {
    Log_Printf("\nBink Error %s  File: %s\n", BinkGetError(), path.c_str());
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  BinkHandle = bink;
  // MusicPlaying decides this, not the music argument, which just selects the folder.
  BinkSetVideoOnOff(bink, MusicPlaying ? 0 : 1);
  BinkGetSummary(bink, &BinkSummary);
  Log_Printf(" %dx%d  %d frames\n", (int)BinkSummary.Width, (int)BinkSummary.Height, (int)BinkSummary.TotalFrames);
  LONG w = (LONG)BinkSummary.Width, h = (LONG)BinkSummary.Height;
  // A 320 x 160 movie is centred at {160, 160, 480, 320}. A 320-wide movie of 400 lines or more is
  // stretched to 640 x 400, leaving 40 lines free above and below; other sizes fill the screen.
  if (h < 200) {
    BinkDestRect = {320 - w / 2, 240 - h / 2, 320 - w / 2 + w, 240 - h / 2 + h};
    BinkSmallMovie = 1;
  } else if (w == 320 && h >= 400) {
    BinkDestRect = {0, 40, 640, 440};
  } else {
    BinkDestRect = {0, 0, 640, 480};
  }
  return true;
}

int CreateBinkSurface() {
  Log_Printf("CreateBinkSurface() \n");
  if (MusicPlaying) return 1;
  PCMOVIE_SetSoundSystem();
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  if (!pDirectDraw || !BinkHandle) return 0;
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = BinkSummary.Width;
  desc.dwHeight = BinkSummary.Height;
  // StartBinkMovie has already released the previous surface, so no live pointer is overwritten
  // here.
  DD_CHECK(pDirectDraw->CreateSurface(&desc, &pBinkSurface, nullptr));
  BinkSurfaceType = BinkDDSurfaceType(pBinkSurface);
  if (BinkSurfaceType == -1 || BinkSurfaceType == 0) {
    Log_Printf("Bink: Unsupported primary surface format %d.", (int)BinkSurfaceType);
    pBinkSurface->Release();
    pBinkSurface = nullptr;
    return 0;
  }
  return 1;
}

int PCMOVIE_StepFrame() {
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  if (!BinkHandle) return 0;
  // The next frame is not due yet; 1 means that the file goes on, not that a frame was decoded.
  if (BinkWait(BinkHandle)) return 1;
  BinkInDecode = 1;
  BinkDoFrame(BinkHandle);
  BinkInDecode = 0;
  if (!MusicPlaying && pBinkSurface) {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    HRESULT result = pBinkSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    // Restore brings back the surface's memory but not its picture, which is no loss since a whole
    // frame is copied in next.
    if (result == DDERR_SURFACELOST) {
      DD_CHECK(pBinkSurface->Restore());
      result = pBinkSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    }
    DD_CHECK(result);
    BinkCopyToBuffer(BinkHandle, desc.lpSurface, desc.lPitch, BinkSummary.Height, 0, 0, (U32)BinkSurfaceType);
    DD_CHECK(pBinkSurface->Unlock(nullptr));
    if (!BinkSmallMovie && pBackBuffer && pPrimarySurface) {
      DD_CHECK(pBackBuffer->Blt(&BinkDestRect, pBinkSurface, nullptr, DDBLT_ASYNC | DDBLT_WAIT, nullptr));
      DD_CHECK(pPrimarySurface->Flip(nullptr, DDFLIP_WAIT));
    }
  }
  // Tested before BinkNextFrame, so the file ends after its last frame instead of moving on.
  if (BinkHandle->FrameNum >= BinkHandle->Frames) return 0;
  BinkNextFrame(BinkHandle);
  return 1;
}

// The handle is closed before MusicPlaying drops to 0, so a thread waiting on that flag in
// PCMOVIE_StopMusic goes on with the file already closed.
void PCMOVIE_CloseMovie() {
  StopMusicThread();
  CloseHandle();
  MusicPlaying = 0;
}

// Blocks until the movie ends or is skipped; both return 1, and 0 means that it could not be
// started.
int PCMOVIE_PlayFile(const char* name) {
  if (!StartBinkMovie(name, 0)) return 0;
  if (!CreateBinkSurface()) {
    PCMOVIE_CloseMovie();
    return 0;
  }
  WINMAIN_PumpMessages();
  for (;;) {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      // Any key skips the movie; mouse buttons and system keys do not.
      if (message.message == WM_QUIT || message.message == WM_KEYDOWN) break;
      // Empties the message queue before another frame is stepped.
      continue;
    }
    bool wait;
    {
      // The wait is tested here as well because PCMOVIE_StepFrame returns 1 for a frame not yet
      // due, which would spin. The lock is released before the sleep.
      std::lock_guard<std::recursive_mutex> lock(PlayerLock);
      wait = BinkHandle && BinkWait(BinkHandle);
    }
    if (wait) {
      Sleep(1);
    } else if (!PCMOVIE_StepFrame()) {
      break;
    }
  }
  PCMOVIE_CloseMovie();
  return 1;
}

const char* PCMOVIE_GetFMVName(int index) {
  if (index < 0 || index >= GameFmvCount) return "";
  return GameFmvTable[index].fileName;
}

void PCMOVIE_PlayGameFMV() {
  const SGameFmv* row = CurrentRow();
  if (!row) return;
  Log_Printf("PCMOVIE_PlayGameFMV: %d  %s  %s\n", GameFmvIndex, row->fileName, row->title);
  PCMOVIE_PlayFile(row->fileName);
}

// Unlike PCMOVIE_PlayGameFMV this returns at once; PCMOVIE_UpdateFMV must then be called
// repeatedly to step the movie, and closes it at the end.
void PCMOVIE_StartFMV() {
  const SGameFmv* row = CurrentRow();
  if (!row) return;
  Log_Printf("PCMOVIE_StartFMV: %d  %s  %s\n", GameFmvIndex, row->fileName, row->title);
  if (StartBinkMovie(row->fileName, 0) && !CreateBinkSurface()) PCMOVIE_CloseMovie();
  WINMAIN_PumpMessages();
}

void PCMOVIE_UpdateFMV() {
  // The music thread steps the file itself; going on here could close the music.
  if (MusicPlaying) return;
  if (!PCMOVIE_StepFrame()) PCMOVIE_CloseMovie();
}

void PCMOVIE_CloseFMV() { PCMOVIE_CloseMovie(); }

void PCMOVIE_DrawToRect(const void* primitive) {
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  if (!BinkHandle || MusicPlaying || !pBinkSurface || !pPrimarySurface || !primitive) return;
  const auto* bytes = static_cast<const uint8_t*>(primitive);
  int16_t x0, y0, x3, y3;
  // The corners are signed 16-bit values, copied out bytewise so that primitive needs no
  // alignment.
  memcpy(&x0, bytes + 8, 2);
  memcpy(&y0, bytes + 10, 2);
  memcpy(&x3, bytes + 32, 2);
  memcpy(&y3, bytes + 34, 2);
  RECT rect = {x0, y0, x3, y3};
  DD_CHECK(pPrimarySurface->Blt(&rect, pBinkSurface, nullptr, DDBLT_WAIT, nullptr));
}

// ---------------------------------------------------------------------------------------------
// The music layer.

void PCMOVIE_PlayMusicTrack(int group, int channel) {
  // Group 3, channel 6 gives index 30, logged as track 14 and "KZOX30.DAT". The computed name goes
  // to the log alone.
  int index = group * 8 + channel;
  char name[32];
  snprintf(name, sizeof(name), "KZOX%02d.DAT", index);
  Log_Printf("Play XA %d,%d %d  Track: %d  %s\n", group, channel, index, index - 16, name);
  // One music file serves every track.
  PCMOVIE_OpenMusic("KZOX30.dat");
}

int PCMOVIE_OpenMusic(const char* file) {
  PCMOVIE_CloseMovie();
  MusicPlaying = 1;
  WINMAIN_PumpMessages();
  if (!StartBinkMovie(file, 1)) {
    MusicPlaying = 0;
    return 0;
  }
  CreateBinkSurface();
  BinkSetIOSize(1000000);
  // A previous stop leaves the request at 1, which would end the new thread after its first step.
  MusicStopRequest = 0;
  if (Music.thread.joinable()) Music.thread.join();
  Music.thread = std::thread(PCMOVIE_MusicThread);
  WINMAIN_PumpMessages();
  // Can already be 0 if the thread has finished by now.
  return MusicPlaying;
}

void PCMOVIE_MusicThread() {
  OnMusicThread = true;
  int going = PCMOVIE_StepFrame();
  while (going) {
    if (MusicStopRequest) break;
    // Sleeps without the lock, leaving the main thread room to change volume or pause.
    Sleep(6);
    going = PCMOVIE_StepFrame();
  }
  Log_Printf(MusicStopRequest ? "\t\tMusic stopped...\r\n" : "\t\tMusic finished...\r\n");
  PCMOVIE_CloseMovie();
  MusicPlaying = 0;
}

// Must not be called with PlayerLock held: the music thread needs it to finish its step and close
// the file, and this wait would never end.
void PCMOVIE_StopMusic() {
  if (!MusicPlaying) {
    if (!OnMusicThread && Music.thread.joinable()) Music.thread.join();  // it ended by itself
    return;
  }
  if (OnMusicThread || !Music.thread.joinable()) {
    MusicPlaying = 0;  // no thread to ask
    return;
  }
  MusicStopRequest = 1;
  while (MusicPlaying) Sleep(10);
  Log_Printf("\t\tStopping Music...\r\n");
  Music.thread.join();
}

bool PCMOVIE_IsMusicIdle() { return MusicPlaying == 0; }

void PCMOVIE_SetMusicVolume(int left, int right) {
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  if (!BinkHandle) return;
  // Both sides are summed into one volume and the pan stays fixed, so 100 and 50 give 9600
  // whichever side is louder. An open movie is affected too.
  BinkSetVolume(BinkHandle, (left + right) * 64);
  BinkSetPan(BinkHandle, 0x8000);
}

void PCMOVIE_PauseMusic(int on) {
  std::lock_guard<std::recursive_mutex> lock(PlayerLock);
  // The music thread keeps looping during a pause, so it still answers a stop request.
  if (BinkHandle) BinkPause(BinkHandle, on);
}
