/*
 * Answers multimedia command strings for a machine without devices. mciSendStringA records each
 * command in gSent, empties the return text and lets Answer choose the error code from the first
 * two words alone. mciGetErrorStringA turns a code into text from a fixed table and shares no
 * state with the rest. Mci_TakeSentCommands hands the record to checks, under the same lock as the
 * sender.
 */
#include "platform/winmm/mci.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace {

std::mutex gSentLock;
// Touch this only with gSentLock held. New commands go to the back, so the front is the oldest and
// the first to be dropped.
std::vector<MciSentCommand> gSent;
constexpr size_t kMaxSent = 256;

struct ErrorText {
  MCIERROR code;
  const char* text;
};

const ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The device identifier is not valid."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "A keyword of the command is not recognized."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The command is not recognized."},
    {MCIERR_HARDWARE, "The device reported a hardware fault."},
    {MCIERR_INVALID_DEVICE_NAME, "The device is not open or its name is not recognized."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory for the command."},
    {MCIERR_DEVICE_OPEN, "The device name is already in use."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The device driver could not be loaded."},
    {MCIERR_MISSING_COMMAND_STRING, "No command was given."},
    {MCIERR_PARAM_OVERFLOW, "The answer does not fit the return text."},
    {MCIERR_MISSING_STRING_ARGUMENT, "A text argument is missing from the command."},
    {MCIERR_BAD_INTEGER, "A number in the command is not valid."},
    {MCIERR_MISSING_PARAMETER, "A parameter is missing from the command."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The device does not support the command."},
    {MCIERR_FILE_NOT_FOUND, "The file was not found."},
    {MCIERR_DEVICE_NOT_READY, "The device is not ready."},
    {MCIERR_INTERNAL, "An internal error occurred."},
    {MCIERR_OUTOFRANGE, "A value in the command is out of range."},
    {MCIERR_MISSING_DEVICE_NAME, "The command names no device."},
    {MCIERR_BAD_TIME_FORMAT, "The time format is not valid."},
    {MCIERR_NULL_PARAMETER_BLOCK, "A required parameter block is missing."},
    {MCIERR_DEVICE_NOT_INSTALLED, "The device is not installed on this machine."},
};

// Keep these in lower case: Answer compares them with a word that NextWord has lowered.
const char* const kVerbs[] = {
    "break",   "capability", "close", "copy",  "cue",      "cut",     "delete", "freeze",
    "info",    "load",       "open",  "paste", "pause",    "play",    "put",    "realize",
    "record",  "resume",     "save",  "seek",  "set",      "setaudio", "spin",  "status",
    "step",    "stop",       "sysinfo", "unfreeze", "update", "where", "window",
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next blank-separated word of the command, lower-cased, and where it ends.
const char* NextWord(const char* p, std::string& word) {
  // If only blanks remain, word stays empty, which Answer takes as a missing word. For "  Play CD"
  // the word is "play" and the returned pointer stands at the blank before CD.
  word.clear();
  while (*p && IsSpace(*p)) ++p;
  while (*p && !IsSpace(*p)) word += static_cast<char>(tolower(static_cast<unsigned char>(*p++)));
  return p;
}

// The order of the checks decides the code: "jump" alone is an unknown command, "play" alone lacks
// a device, and "open x" gives 256 + 50 = 306. Words after the device are not looked at.
MCIERROR Answer(const char* command) {
  if (!command) return MCIERR_MISSING_COMMAND_STRING;
  std::string verb, device;
  const char* rest = NextWord(command, verb);
  if (verb.empty()) return MCIERR_MISSING_COMMAND_STRING;
  bool known = false;
  for (const char* v : kVerbs) known = known || verb == v;
  if (!known) return MCIERR_UNRECOGNIZED_COMMAND;
  NextWord(rest, device);
  if (device.empty()) return MCIERR_MISSING_DEVICE_NAME;
  // No device is ever open, so closing one names nothing; anything else needs the device
  // opened, which fails for want of it.
  if (verb == "close") return MCIERR_INVALID_DEVICE_NAME;
  return MCIERR_DEVICE_NOT_INSTALLED;
}

}  // namespace

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback) {
  {
    std::lock_guard<std::mutex> lock(gSentLock);
    // The record is for checks; it keeps only the latest commands.
    if (gSent.size() >= kMaxSent) gSent.erase(gSent.begin());
    gSent.push_back({command ? command : "", callback});
  }
  if (returnString && returnLength > 0) returnString[0] = 0;
  return Answer(command);
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length) {
  const char* found = nullptr;
  for (const ErrorText& e : kErrorTexts)
    if (e.code == error) found = e.text;
  if (!text || length == 0) return FALSE;
  if (!found) {
    text[0] = 0;
    return FALSE;
  }
  size_t n = strlen(found);
  // A zero length was refused above, so length - 1 cannot wrap. With length 8, "No command was
  // given." is cut to "No comm" plus the NUL, and the result is still TRUE.
  if (n > length - 1) n = length - 1;
  memcpy(text, found, n);
  text[n] = 0;
  return TRUE;
}

std::vector<MciSentCommand> Mci_TakeSentCommands() {
  std::lock_guard<std::mutex> lock(gSentLock);
  std::vector<MciSentCommand> out;
  // The swap empties gSent without copying strings while the lock is held.
  out.swap(gSent);
  return out;
}
