// The CD player: audio tracks of the CD in the drive through MCI command strings, with pause,
// resume and a repeat on the completion notice. Nothing in the game plays CD audio (its music
// is streamed), and this machine has no CD audio device, so every command fails and is
// reported in the log.
#pragma once
#include "platform/win32/win32.h"
#include "platform/winmm/mci.h"

constexpr int CDPLAYER_POSITION_SIZE = 64;

// The player's state.
extern int CDPlayerTrack;
extern bool CDPlayerRepeat;
extern bool CDPlayerPaused;
// The MCI result of the last command that counts (0 = success).
extern MCIERROR CDPlayerLastResult;
// The position reported when pausing.
extern char CDPlayerPosition[CDPLAYER_POSITION_SIZE + 1];
// The window that receives the completion notices.
extern HWND CDPlayerWindow;

void CDPlayer_SetWindow(HWND window);
// Plays exactly one track (from track to track + 1 in tracks-minutes-seconds-frames),
// repeating it on each completion notice when repeat is set. Returns 0 or the failing result.
MCIERROR CDPlayer_PlayTrack(int track, bool repeat);
void CDPlayer_Pause(bool on);
// A completion notice of the play command.
void CDPlayer_OnNotify();
void CDPlayer_Stop();
void CDPlayer_Close();
void CDPlayer_ReportError(MCIERROR result, const char* file, int line);
