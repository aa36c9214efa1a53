// The multimedia command-string interface. This machine has no MCI device of any kind, in
// particular no CD audio device: every command is parsed and then answered as such a machine
// answers it, with the documented MCIERR_ code, and no completion notice is ever posted.
#pragma once
#include <string>
#include <vector>

#include "platform/win32/win32.h"

typedef DWORD MCIERROR;

// The completion notice sent to a notify window, and its wParam codes.
#define MM_MCINOTIFY 0x03B9
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 36)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)

// Sends a command string ("verb device [arguments]"). The answer on this machine:
// an empty or missing command MCIERR_MISSING_COMMAND_STRING; an unknown verb
// MCIERR_UNRECOGNIZED_COMMAND; a verb without a device MCIERR_MISSING_DEVICE_NAME; "close"
// of a device, which is never open here, MCIERR_INVALID_DEVICE_NAME; "open" and every other
// command (which would open the device first) MCIERR_DEVICE_NOT_INSTALLED. The return text,
// when given, is emptied.
MCIERROR mciSendStringA(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);

// The text of an MCI error code, cut to fit length bytes with its NUL. FALSE (and an empty
// text) for a code that is not known.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length);

// Checks only: one command as it was sent, with its notify window.
struct MciSentCommand {
  std::string command;
  HWND callback;
};
// The commands sent since the last call (oldest first, the latest 256 at most); the record
// is then emptied.
std::vector<MciSentCommand> Mci_TakeSentCommands();
