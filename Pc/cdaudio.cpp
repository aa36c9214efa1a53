/*
 * Plays one CD track at a time by sending text commands to the Windows cdaudio device, with the
 * player's state kept in globals. A play request closes the device, opens it afresh and starts the
 * track with the notify flag. The completion notice then leads to CDPlayer_OnNotify, which starts
 * the track again or closes the device. A resume continues from the position text that the
 * preceding pause stored.
 */
#include "Pc/cdaudio.h"

#include <cstdio>

#include "Pc/log.h"

int CDPlayerTrack;
bool CDPlayerRepeat;
bool CDPlayerPaused;
MCIERROR CDPlayerLastResult;
char CDPlayerPosition[CDPLAYER_POSITION_SIZE + 1];
HWND CDPlayerWindow;

namespace {

// The module's name in its error reports.
const char kModule[] = "Pc\\CDPlayer";

// Sends a command whose failure is reported and kept as the last result.
MCIERROR Checked(const char* command, char* answer, UINT answerLength, HWND callback, int line) {
  MCIERROR result = mciSendStringA(command, answer, answerLength, callback);
  // A success leaves CDPlayerLastResult alone, so after several commands it holds the latest
  // failure; CDPlayer_PlayTrack zeroes it first for that reason.
  if (result != 0) {
    CDPlayer_ReportError(result, kModule, line);
    CDPlayerLastResult = result;
  }
  return result;
}

}  // namespace

void CDPlayer_SetWindow(HWND window) {
  CDPlayerRepeat = false;
  CDPlayerWindow = window;
}

MCIERROR CDPlayer_PlayTrack(int track, bool repeat) {
  CDPlayerLastResult = 0;
  CDPlayer_Close();
  CDPlayerTrack = track;
  CDPlayerRepeat = repeat;
  Checked("open cdaudio", nullptr, 0, nullptr, __LINE__);
  Checked("set cdaudio time format tmsf", nullptr, 0, nullptr, __LINE__);
  char command[96];
  // In tmsf format a bare number is a track, so track 3 gives "from 3 to 4" and playing ends where
  // track 4 begins.
  snprintf(command, sizeof(command), "play cdaudio from %i to %i notify", track, track + 1);
  Checked(command, nullptr, 0, CDPlayerWindow, __LINE__);
  return CDPlayerLastResult;
}

void CDPlayer_Pause(bool on) {
  CDPlayerPaused = on;
  if (on) {
    Checked("status cdaudio position", CDPlayerPosition, sizeof(CDPlayerPosition), nullptr, __LINE__);
    Log_Printf("Pause: %s\n", CDPlayerPosition);
    Checked("pause cdaudio", nullptr, 0, nullptr, __LINE__);
  } else {
    char command[CDPLAYER_POSITION_SIZE + 48];
    snprintf(command, sizeof(command), "play cdaudio from %s to %i notify", CDPlayerPosition,
             CDPlayerTrack + 1);
    Checked(command, nullptr, 0, CDPlayerWindow, __LINE__);
  }
}

void CDPlayer_OnNotify() {
  // A notice during a pause is ignored, which keeps the device open for the resume.
  if (CDPlayerPaused) return;
  // A failed start ends the repeat instead of retrying it on each notice.
  if (CDPlayerRepeat && CDPlayerLastResult == 0) {
    CDPlayer_PlayTrack(CDPlayerTrack, CDPlayerRepeat);
  } else {
    CDPlayer_Close();
  }
}

void CDPlayer_Stop() { mciSendStringA("stop cdaudio", nullptr, 0, nullptr); }

void CDPlayer_Close() {
  mciSendStringA("stop cdaudio", nullptr, 0, nullptr);
  mciSendStringA("close cdaudio", nullptr, 0, nullptr);
}

void CDPlayer_ReportError(MCIERROR result, const char* file, int line) {
  char text[129] = "";
  mciGetErrorStringA(result, text, 128);
  Log_Printf("CD Player Error! %d  %s  line %d in %s\n", static_cast<int>(result), text, line, file);
}
