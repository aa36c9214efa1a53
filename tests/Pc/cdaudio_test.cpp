/*
 * Runs the CD music player against an MCI layer that answers like a machine with no CD drive: the
 * commands are recorded with their callback window and fail with an error code. Each player test
 * makes a call, takes the recorded commands through Sent and compares their text and order, then
 * reads the log for the errors that were reported. No command can succeed here, so tests of the
 * later steps write the player's globals by hand, such as a last result of 0 or a stored position.
 * Two plain MCI tests first pin down the answers and error texts the player tests rely on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/cdaudio.h"
#include "platform/winmm/mci.h"
#include "tests/support/testsupport.h"

namespace {

// Any non-null value serves, because the tests only compare the handle with the one recorded
// beside a command.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
const char kNotInstalled[] = "The device is not installed on this machine.";

std::string LogText() { return qvtest::ReadFile("QVPCERR.LOG"); }

// Taking the commands also empties the record, so each call returns just what was sent since the
// one before. The windows are appended in the same order as the commands.
std::vector<std::string> Sent(std::vector<HWND>* windows = nullptr) {
  std::vector<std::string> out;
  for (const MciSentCommand& c : Mci_TakeSentCommands()) {
    out.push_back(c.command);
    if (windows) windows->push_back(c.callback);
  }
  return out;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class CDPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    CDPlayer_SetWindow(kWindow);
    // Drops whatever was recorded up to here, so that a test's first list holds its own commands
    // only.
    Sent();
  }
  qvtest::ScratchDir dir;
};

}  // namespace

// The cases show that letter case and extra blanks do not matter, and that a missing command, a
// missing device and an unknown verb each get their own code. Closing differs from the other
// verbs: with nothing open, the name itself is invalid.
TEST(Mci, AnswersAsAMachineWithoutAnyCDAudioDevice) {
  struct Case {
    const char* command;
    MCIERROR want;
  } cases[] = {
      {"open cdaudio", MCIERR_DEVICE_NOT_INSTALLED},
      {"OPEN CDAudio shareable", MCIERR_DEVICE_NOT_INSTALLED},
      {"set cdaudio time format tmsf", MCIERR_DEVICE_NOT_INSTALLED},
      {"play cdaudio from 5 to 6 notify", MCIERR_DEVICE_NOT_INSTALLED},
      {"status cdaudio position", MCIERR_DEVICE_NOT_INSTALLED},
      {"  pause   cdaudio", MCIERR_DEVICE_NOT_INSTALLED},
      {"stop cdaudio", MCIERR_DEVICE_NOT_INSTALLED},
      {"close cdaudio", MCIERR_INVALID_DEVICE_NAME},
      {"play", MCIERR_MISSING_DEVICE_NAME},
      {"eject cdaudio", MCIERR_UNRECOGNIZED_COMMAND},
      {"", MCIERR_MISSING_COMMAND_STRING},
      {" \t ", MCIERR_MISSING_COMMAND_STRING},
      {nullptr, MCIERR_MISSING_COMMAND_STRING},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that the empty string below proves that a failing call clears the
    // answer.
    char answer[16] = "stale";
    EXPECT_EQ(mciSendStringA(c.command, answer, sizeof(answer), nullptr), c.want)
        << (c.command ? c.command : "(null)");
    EXPECT_STREQ(answer, "") << (c.command ? c.command : "(null)");
  }
  // The log checks further down spell these codes out as 306 and 263.
  EXPECT_EQ(MCIERR_DEVICE_NOT_INSTALLED, 306u);
  EXPECT_EQ(MCIERR_INVALID_DEVICE_NAME, 263u);
}

TEST(Mci, ErrorTextsFitTheirBufferAndUnknownCodesHaveNone) {
  char text[129];
  ASSERT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_INSTALLED, text, 128));
  EXPECT_STREQ(text, kNotInstalled);
  char small[8];
  memset(small, 'x', sizeof(small));
  // The size includes the terminator: 5 leaves room for four characters and the zero at index 4,
  // so index 5 must keep its 'x'.
  ASSERT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_INSTALLED, small, 5));
  EXPECT_STREQ(small, "The ");
  EXPECT_EQ(small[5], 'x');
  strcpy(text, "stale");
  EXPECT_FALSE(mciGetErrorStringA(12345, text, 128));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(mciGetErrorStringA(MCIERR_DEVICE_NOT_INSTALLED, nullptr, 10));
}

TEST_F(CDPlayerTest, PlayingATrackAsksForExactlyThatTrackAndReportsEachFailure) {
  // A failed step does not stop the sequence: all five commands go out and the result of the play
  // is returned. In the tmsf format, from 5 to 6 ends where track 6 begins.
  EXPECT_EQ(CDPlayer_PlayTrack(5, true), MCIERR_DEVICE_NOT_INSTALLED);
  std::vector<HWND> windows;
  const std::vector<std::string> want = {"stop cdaudio", "close cdaudio", "open cdaudio",
                                         "set cdaudio time format tmsf",
                                         "play cdaudio from 5 to 6 notify"};
  EXPECT_EQ(Sent(&windows), want);
  // Only the play command names the window for its completion notice.
  EXPECT_EQ(windows, (std::vector<HWND>{nullptr, nullptr, nullptr, nullptr, kWindow}));
  // The track, the repeat flag and the last result are kept because the completion notice decides
  // from them what to do next.
  EXPECT_EQ(CDPlayerTrack, 5);
  EXPECT_TRUE(CDPlayerRepeat);
  EXPECT_EQ(CDPlayerLastResult, MCIERR_DEVICE_NOT_INSTALLED);
  // The open, the time format and the play fail; the stop and close before them are not
  // reported.
  const std::string log = LogText();
  EXPECT_EQ(Count(log, std::string("CD Player Error! 306  ") + kNotInstalled + "  line "), 3u) << log;
  EXPECT_EQ(Count(log, " in Pc\\CDPlayer\n"), 3u) << log;
}

TEST_F(CDPlayerTest, ACompletionNoticeRepeatsOnlyAfterSuccessAndNeverWhilePaused) {
  CDPlayer_PlayTrack(3, true);
  Sent();
  // The failed play makes the notice close the device instead of repeating.
  CDPlayer_OnNotify();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"stop cdaudio", "close cdaudio"}));

  // Had the play succeeded, the notice would play the same track again.
  CDPlayerLastResult = 0;
  // The replay runs the full five-command sequence, and its play fails like the first one, so the
  // result has to be zeroed again before the next step.
  CDPlayer_OnNotify();
  std::vector<std::string> again = Sent();
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(again[4], "play cdaudio from 3 to 4 notify");

  // Without repeat: close.
  CDPlayerLastResult = 0;
  // With the result at 0, the close that follows can only come from the missing repeat.
  CDPlayerRepeat = false;
  CDPlayer_OnNotify();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"stop cdaudio", "close cdaudio"}));

  // While paused: nothing at all.
  CDPlayerPaused = true;
  // Repeat on and a result of 0 would replay the track, so an empty list shows that the pause
  // comes first.
  CDPlayerRepeat = true;
  CDPlayerLastResult = 0;
  CDPlayer_OnNotify();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(CDPlayerTest, PauseKeepsThePositionAndResumePlaysToTheEndOfTheSameTrack) {
  CDPlayer_PlayTrack(5, false);
  Sent();
  // The play above has already logged its errors; counting from this length on leaves them out.
  const size_t logStart = LogText().size();
  strcpy(CDPlayerPosition, "stale");
  CDPlayer_Pause(true);
  EXPECT_TRUE(CDPlayerPaused);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"status cdaudio position", "pause cdaudio"}));
  // No device, no position: the text is empty and is logged as such.
  EXPECT_STREQ(CDPlayerPosition, "");
  std::string log = LogText().substr(logStart);
  EXPECT_NE(log.find("Pause: \n"), std::string::npos) << log;
  // One error for the status query and one for the pause.
  EXPECT_EQ(Count(log, "CD Player Error! 306  "), 2u) << log;

  // Resuming from a position (as a drive would have reported it).
  strcpy(CDPlayerPosition, "05:01:22:10");
  std::vector<HWND> windows;
  CDPlayer_Pause(false);
  EXPECT_FALSE(CDPlayerPaused);
  // The start is the stored text as it stands, and the end is the remembered track plus one, 5 + 1
  // = 6.
  EXPECT_EQ(Sent(&windows), (std::vector<std::string>{"play cdaudio from 05:01:22:10 to 6 notify"}));
  EXPECT_EQ(windows, (std::vector<HWND>{kWindow}));
  // The failed resume adds the third error to the two from pausing.
  EXPECT_EQ(Count(LogText().substr(logStart), "CD Player Error! 306  "), 3u);
  EXPECT_EQ(CDPlayerLastResult, MCIERR_DEVICE_NOT_INSTALLED);
}

TEST_F(CDPlayerTest, StopCloseWindowAndErrorReports) {
  CDPlayer_Stop();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"stop cdaudio"}));
  CDPlayer_Close();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"stop cdaudio", "close cdaudio"}));
  // All three commands above failed, yet stopping and closing leave no error in the log.
  EXPECT_TRUE(LogText().find("CD Player Error!") == std::string::npos);

  // Switched on first so that the check below sees the null window switch it off.
  CDPlayerRepeat = true;
  CDPlayer_SetWindow(nullptr);
  EXPECT_FALSE(CDPlayerRepeat);
  EXPECT_EQ(CDPlayerWindow, nullptr);

  CDPlayer_ReportError(MCIERR_INVALID_DEVICE_NAME, "here", 12);
  CDPlayer_ReportError(7, "there", 34);  // a code without a text
  const std::string log = LogText();
  EXPECT_NE(log.find("CD Player Error! 263  The device is not open or its name is not recognized.  line 12 in here\n"),
            std::string::npos) << log;
  // With no text, the two spaces before it and the two after it meet, which gives four between the
  // code and "line".
  EXPECT_NE(log.find("CD Player Error! 7    line 34 in there\n"), std::string::npos) << log;
}
