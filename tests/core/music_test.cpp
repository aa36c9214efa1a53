// Music: the track logic's choices and volumes, and the music layer's thread streaming the one
// music file, ending at its end or on a stop request, restarted by the next update.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Pc/movie.h"
#include "Pc/options.h"
#include "Pc/soundlib.h"
#include "Pc/timer.h"
#include "core/crowd.h"
#include "core/music.h"
#include "core/sfx.h"
#include "frontend/front.h"
#include "platform/bink/binkwrite.h"
#include "platform/dsound/dsdevice.h"
#include "tests/support/testsupport.h"

namespace {

// Reads by relative name, so the working directory must be the one the log is written to.
std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Polls every 5 ms until the condition holds or about ms milliseconds have passed, then checks
// once more. It takes a plain function pointer, so the lambdas passed in cannot capture anything.
bool WaitFor(bool (*done)(), int ms) {
  for (int i = 0; i < ms / 5; i++) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Points both media paths at the scratch directory and starts from a nonzero music level, since
// level 0 selects the ambient track instead of a song. TearDown stops the music while the
// directory still exists, because members are destroyed only after it.
struct MusicTest : testing::Test {
  qvtest::ScratchDir dir;
  void SetUp() override {
    snprintf(MusicPath, sizeof(MusicPath), "%s", dir.path().c_str());
    snprintf(MoviePath, sizeof(MoviePath), "%s", dir.path().c_str());
    Redbook_Init();
    GMusicLevel = 126;
    GLevel = 0;
  }
  void TearDown() override { PCMOVIE_StopMusic(); }
  // The music file: a tone of the given length, with no picture.
  void MusicFile(double seconds, const char* name = "KZOX30.dat") {
    SBinkClip c;
    c.sampleRate = 22050;
    c.soundSeconds = seconds;
    c.toneLevel = 0.5;
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test runs on, already marked as failed.
    ASSERT_TRUE(BinkWriteClip(dir.file(name).c_str(), c, &error)) << error;
  }
  void Sound() {
    DSound_UseLoopbackOutput(44100);
    Soundlib_Init(reinterpret_cast<HWND>(0x1234));
  }
  // Renders the given number of frames and returns the level of the left channel, the even entries
  // of the interleaved stereo mix. At 44100 Hz, 4410 frames are a tenth of a second.
  static double Rms(int frames) {
    std::vector<float> mix(frames * 2);
    DSound_RenderLoopback(mix.data(), frames);
    double sum = 0;
    for (int i = 0; i < frames; i++) sum += mix[2 * i] * mix[2 * i];
    return std::sqrt(sum / frames);
  }
};

TEST_F(MusicTest, InitCountsTheSongs) {
  EXPECT_NE(Log().find("There are 15 songs\n"), std::string::npos);
  EXPECT_EQ(RedbookStartCountdown, 30);
  EXPECT_EQ(RedbookRandom[1], 482791u);
  EXPECT_TRUE(Redbook_IsLevelTrack());
}

TEST_F(MusicTest, StartPicksASongAndAlwaysStreamsTheOneFile) {
  MusicFile(2.0);
  Redbook_StartMusic();
  EXPECT_EQ(MusicPlaying, 1);
  std::string log = Log();
  size_t at = log.find("Play XA ");
  ASSERT_NE(at, std::string::npos);
  int group = -1, channel = -1, index = -1, track = -99;
  char name[32] = {};
  ASSERT_EQ(sscanf(log.c_str() + at, "Play XA %d,%d %d  Track: %d  %31s", &group, &channel, &index, &track, name), 5);
  EXPECT_GE(index, 16);
  EXPECT_NE(RedbookTrackLengths[index], -1);
  // The log names a song by group and channel, eight channels to a group: 2,0 is entry 16, track 0
  // and KZOX16.DAT. That name is only logged; the file opened is KZOX30.dat.
  EXPECT_EQ(index, group * 8 + channel);
  EXPECT_EQ(track, index - 16);
  char want[16];
  snprintf(want, sizeof(want), "KZOX%02d.DAT", index);
  EXPECT_STREQ(name, want);
  EXPECT_NE(log.find("StartBinkMovie(KZOX30.dat) "), std::string::npos);
  EXPECT_NE(BinkHandle, nullptr);
}

TEST_F(MusicTest, VolumeZeroAsksForTheLevelsAmbientTrack) {
  MusicFile(2.0);
  GMusicLevel = 0;
  GLevel = 9;
  Redbook_StartMusic();
  // Level 9 maps to entry 9, which is group 1, channel 1. Entries below 16 are not songs, so the
  // track number is negative: 9 - 16 = -7.
  EXPECT_NE(Log().find("Play XA 1,1 9  Track: -7  KZOX09.DAT\n"), std::string::npos) << Log();
  EXPECT_EQ(MusicPlaying, 1);
}

TEST_F(MusicTest, ThreadEndsAtTheEndOfTheFileAndTheNextUpdateRestartsIt) {
  MusicFile(0.15);
  ASSERT_EQ(PCMOVIE_OpenMusic("KZOX30.dat"), 1);
  EXPECT_FALSE(PCMOVIE_IsMusicIdle());
  ASSERT_TRUE(WaitFor([] { return PCMOVIE_IsMusicIdle(); }, 5000));
  EXPECT_NE(Log().find("\t\tMusic finished...\r\n"), std::string::npos);
  EXPECT_EQ(BinkHandle, nullptr) << "the thread closes the file";
  // The thread has ended by itself, so this update finds the music idle and opens the file again.
  Redbook_Update();
  EXPECT_EQ(MusicPlaying, 1);
  // The track logic never moves on the PC: the next song is always entry 16.
  EXPECT_NE(Log().find("Play XA 2,0 16  Track: 0  KZOX16.DAT\n"), std::string::npos) << Log();
  EXPECT_EQ(RedbookSavedPosition.group, 0);
}

TEST_F(MusicTest, StopRequestEndsTheThread) {
  MusicFile(5.0);
  ASSERT_EQ(PCMOVIE_OpenMusic("KZOX30.dat"), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto start = std::chrono::steady_clock::now();
  Redbook_Stop();
  // The file lasts 5 seconds, so returning within one second shows that the request ended the
  // thread and not the end of the sound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(BinkHandle, nullptr);
  std::string log = Log();
  EXPECT_NE(log.find("\t\tMusic stopped...\r\n\t\tStopping Music...\r\n"), std::string::npos) << log;
  EXPECT_EQ(RedbookStartCountdown, 30);
  // Nothing plays: a stop returns at once and logs nothing.
  PCMOVIE_StopMusic();
  EXPECT_EQ(Count(Log(), "Stopping Music"), 1);
}

TEST_F(MusicTest, MissingMusicFileIsRefused) {
  EXPECT_EQ(PCMOVIE_OpenMusic("KZOX30.dat"), 0);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_NE(Log().find("\nBink Error "), std::string::npos);
  EXPECT_NE(Log().find("File: " + dir.path() + "\\KZOX30.DAT\n"), std::string::npos) << Log();
  // The next update tries again, and still nothing plays.
  Redbook_Update();
  EXPECT_EQ(MusicPlaying, 0);
}

// One mix of settings and the resulting volume. The expected values equal three fifths of the
// level, cut to a whole number: 126 gives 75.6, so 75, and the handle is set to 75 x 128 = 9600.
// The three silent rows use music level 0, so they cover the ambient track.
struct VolumeCase {
  int music, fade, effects, frozen, paused, options;
  int want;  // d; the handle's volume is 128 d
};

TEST_F(MusicTest, AppliedVolume) {
  MusicFile(3.0);
  ASSERT_EQ(PCMOVIE_OpenMusic("KZOX30.dat"), 1);
  const VolumeCase cases[] = {
      {255, 255, 16384, 0, 0, 0, 153},
      {126, 255, 16384, 0, 0, 0, 75},
      {126, 100, 16384, 0, 0, 0, 29},  // 100 x 126 / 255 = 49
      {0, 255, 16383, 0, 0, 0, 153},   // the ambient track at the effects volume
      {0, 255, 8192, 0, 0, 0, 76},
      {0, 255, 16384, 1, 0, 0, 0},     // frozen
      {0, 255, 16384, 0, 1, 0, 0},     // the pause menu
      {0, 255, 16384, 0, 0, 1, 0},     // the options screen
  };
  for (const VolumeCase& c : cases) {
    GMusicLevel = c.music;
    GRedbookFade = c.fade;
    // With no fade running, applying the volume uses the fade value from the table without
    // lowering it first.
    RedbookFading = 0;
    SFXMasterVolume = c.effects;
    GameFrozen = c.frozen;
    GamePaused = c.paused;
    GInOptionsScreen = c.options;
    Redbook_ApplyVolume();
    EXPECT_EQ(BinkHandle->Volume, c.want * 128) << c.music << " " << c.fade << " " << c.effects;
    EXPECT_EQ(BinkHandle->Pan, 0x8000);
  }
  // These are globals that outlive the test, so they are cleared for the tests that follow.
  GameFrozen = 0;
  GamePaused = 0;
  GInOptionsScreen = 0;
}

TEST_F(MusicTest, FadeDropsByThreeUntilZero) {
  GMusicLevel = 255;
  Redbook_FadeOut();
  EXPECT_EQ(GRedbookFade, 255);
  Redbook_ApplyVolume();
  EXPECT_EQ(GRedbookFade, 252);
  // From 252 it takes 84 more calls to reach 0; the remaining 16 show that the value does not go
  // below it.
  for (int i = 0; i < 100; i++) Redbook_ApplyVolume();
  EXPECT_EQ(GRedbookFade, 0);
}

TEST_F(MusicTest, SoundReachesTheDeviceAndPausesWithTheGame) {
  Sound();
  MusicFile(3.0);
  ASSERT_EQ(PCMOVIE_OpenMusic("KZOX30.dat"), 1);
  // Waits until the thread has played a frame. A null handle also ends the wait, so the condition
  // never reads through it.
  ASSERT_TRUE(WaitFor([] { return BinkHandle == nullptr || BinkHandle->LastFrameNum > 0; }, 2000));
  EXPECT_GT(Rms(4410), 0.2);
  GMusicLevel = 0;
  GameFrozen = 1;
  Redbook_ApplyVolume();
  // Renders and discards some frames, so that sound mixed before the volume change does not count
  // in the next measurement.
  Rms(2048);
  EXPECT_LT(Rms(2205), 0.01);
  GameFrozen = 0;
  // Pausing the effects must pause the music as well, both in the track logic's flag and on the
  // open handle.
  SFX_PauseAll();
  EXPECT_EQ(RedbookPaused, 1);
  EXPECT_EQ(BinkHandle->Paused, 1u);
  SFX_ResumeAll();
  EXPECT_EQ(BinkHandle->Paused, 0u);
}

TEST_F(MusicTest, AMovieTakesTheHandleFromTheMusic) {
  MusicFile(5.0);
  SBinkClip c;
  c.width = 32;
  c.height = 32;
  c.frames = 2;
  ASSERT_TRUE(BinkWriteClip(dir.file("INTRO.DAT").c_str(), c));
  ASSERT_EQ(PCMOVIE_OpenMusic("KZOX30.dat"), 1);
  // Music and movies share BinkHandle, so opening the movie has to end the music thread first. The
  // requested name \INTRO.STR;1 leads to the INTRO.DAT written above, and the width of 32 shows
  // that the handle is now the movie's.
  ASSERT_TRUE(StartBinkMovie("\\INTRO.STR;1", 0));
  EXPECT_EQ(MusicPlaying, 0) << "the music thread was stopped first";
  EXPECT_EQ(BinkHandle->Width, 32u);
  PCMOVIE_CloseFMV();
}

}  // namespace
