// The video library on clips written at test time: opening, the summary, pictures converted
// into 16- and 32-bit memory, frame pacing, sound reaching the output, volume, pause, and
// files it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bink/bink.h"
#include "platform/bink/binkwrite.h"
#include "platform/dsound/dsdevice.h"
#include "platform/dsound/dsound.h"
#include "tests/support/testsupport.h"

namespace {

// Mix rate of the loopback output, which turns the frame counts given to Rms into time: 4410
// frames are 0.1 s and 1024 are about 23 ms.
const int kRate = 44100;

// Frames count from 0 here but from 1 in FrameNum, so red covers FrameNum 1 and 2 and blue starts
// at 3.
uint32_t RedThenBlue(int frame) { return frame < 2 ? 0xFF0000 : 0x0000FF; }
int32_t GreenBelow(int) { return 0x00FF00; }

std::string WriteClip(const qvtest::ScratchDir& dir, const char* name, SBinkClip clip) {
  std::string path = dir.file(name);
  std::string error;
  EXPECT_TRUE(BinkWriteClip(path.c_str(), clip, &error)) << error;
  return path;
}

// Sets no sound fields, so a caller that wants a tone fills them in afterwards, as the volume test
// does.
SBinkClip Pictures(int w, int h, int frames, int rate = 30) {
  SBinkClip c;
  c.width = w;
  c.height = h;
  c.frames = frames;
  c.frameRate = rate;
  c.colour = RedThenBlue;
  c.lowerColour = GreenBelow;
  return c;
}

// The tolerance is on the 0 to 255 scale. With 24, a 5-bit channel may be two steps short of full
// (29 widens to 238, 17 away) but not three (28 widens to 230, 25 away).
void Near(int expected, int actual, int tolerance, const char* what) {
  EXPECT_LE(std::abs(expected - actual), tolerance) << what << " expected " << expected << " got " << actual;
}

// RGB of a 565 pixel, widened to 8 bits.
void Rgb565(uint16_t p, int* r, int* g, int* b) {
  *r = (p >> 11) * 255 / 31;
  *g = ((p >> 5) & 63) * 255 / 63;
  *b = (p & 31) * 255 / 31;
}

// Make it before opening a clip, so that the clip finds the sound system, and close the clip
// before it goes out of scope. The loopback output is chosen before the DirectSound object is
// created.
struct Sound {
  LPDIRECTSOUND ds = nullptr;
  Sound() {
    DSound_UseLoopbackOutput(kRate);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), DSSCL_EXCLUSIVE), DS_OK);
    BinkSetSoundSystem(BinkOpenDirectSound, ds);
  }
  ~Sound() {
    // Detached first, so the video library is not left with a pointer to a released object.
    BinkSetSoundSystem(BinkOpenDirectSound, nullptr);
    if (ds) ds->Release();
  }
  // Root mean square of the left channel over the next frames of the mix.
  static double Rms(int frames) {
    std::vector<float> mix(frames * 2);
    DSound_RenderLoopback(mix.data(), frames);
    double sum = 0;
    for (int i = 0; i < frames; i++) sum += mix[2 * i] * mix[2 * i];
    return std::sqrt(sum / frames);
  }
};

TEST(Bink, OpensAndSummarisesAClip) {
  qvtest::ScratchDir dir;
  std::string path = WriteClip(dir, "INTRO.DAT", Pictures(64, 32, 5, 25));
  HBINK bink = BinkOpen(path.c_str(), BINKIOSIZE);
  ASSERT_NE(bink, nullptr) << BinkGetError();
  EXPECT_EQ(bink->Width, 64u);
  EXPECT_EQ(bink->Height, 32u);
  EXPECT_EQ(bink->Frames, 5u);
  EXPECT_EQ(bink->FrameNum, 1u);
  BINKSUMMARY s;
  BinkGetSummary(bink, &s);
  EXPECT_EQ(s.Width, 64u);
  EXPECT_EQ(s.Height, 32u);
  EXPECT_EQ(s.TotalFrames, 5u);
  EXPECT_EQ(s.FrameRate / s.FrameRateDiv, 25u);
  EXPECT_EQ(bink->SoundTracks, 0);
  BinkClose(bink);
}

TEST(Bink, DecodesEveryFrameInto565And32BitMemory) {
  qvtest::ScratchDir dir;
  std::string path = WriteClip(dir, "clip.dat", Pictures(32, 16, 4, 100));
  HBINK bink = BinkOpen(path.c_str(), 0);
  ASSERT_NE(bink, nullptr) << BinkGetError();
  const int pitch = 40 * 2;  // wider than the picture, drawn at x 4, y 2
  // 40 by 20 pixels of a marker value. The 32 by 16 picture covers columns 4 to 35 and rows 2 to
  // 17, and the margin round it shows stray writes.
  std::vector<uint16_t> memory(40 * 20, 0x1234);
  std::vector<uint32_t> wide(32 * 16);
  for (U32 frame = 1; frame <= bink->Frames; frame++) {
    EXPECT_EQ(bink->FrameNum, frame);
    EXPECT_EQ(BinkDoFrame(bink), 0);
    EXPECT_EQ(BinkCopyToBuffer(bink, memory.data(), pitch, 20, 4, 2, BINKSURFACE565), 0);
    int r, g, b;
    Rgb565(memory[(2 + 2) * 40 + 4 + 10], &r, &g, &b);  // upper half
    int wantR = frame <= 2 ? 255 : 0, wantB = frame <= 2 ? 0 : 255;
    Near(wantR, r, 24, "upper red");
    Near(0, g, 24, "upper green");
    Near(wantB, b, 24, "upper blue");
    Rgb565(memory[(2 + 13) * 40 + 4 + 10], &r, &g, &b);  // lower half: green
    Near(0, r, 24, "lower red");
    Near(255, g, 24, "lower green");
    EXPECT_EQ(memory[0], 0x1234) << "outside the picture is untouched";
    // The pixel just left of the picture's row 5, which a copy starting one column early would
    // overwrite.
    EXPECT_EQ(memory[(2 + 5) * 40 + 3], 0x1234);
    EXPECT_EQ(BinkCopyToBuffer(bink, wide.data(), 32 * 4, 16, 0, 0, BINKSURFACE32), 0);
    Near(wantR, (wide[3 * 32 + 5] >> 16) & 0xFF, 12, "32-bit red");
    Near(wantB, wide[3 * 32 + 5] & 0xFF, 12, "32-bit blue");
    // Not stepped on the last frame, so that the step past the end can be tried on its own below.
    if (frame < bink->Frames) BinkNextFrame(bink);
  }
  EXPECT_EQ(bink->FrameNum, bink->Frames);
  BinkNextFrame(bink);
  EXPECT_EQ(bink->FrameNum, bink->Frames) << "never past the last frame";
  // A buffer too narrow for the picture is refused, not overrun.
  EXPECT_NE(BinkCopyToBuffer(bink, memory.data(), 20, 20, 0, 0, BINKSURFACE565), 0);
  // Pitch and height are large enough here, which leaves the surface type 7 as the reason to
  // refuse.
  EXPECT_NE(BinkCopyToBuffer(bink, memory.data(), pitch, 20, 0, 0, 7), 0);
  BinkClose(bink);
}

TEST(Bink, WaitsForEachFrameByTheFrameRate) {
  qvtest::ScratchDir dir;
  std::string path = WriteClip(dir, "slow.dat", Pictures(16, 16, 3, 5));  // 200 ms a frame
  HBINK bink = BinkOpen(path.c_str(), 0);
  ASSERT_NE(bink, nullptr);
  EXPECT_EQ(BinkWait(bink), 0) << "the first frame is due at once";
  BinkDoFrame(bink);
  BinkNextFrame(bink);
  // Nonzero means not yet. The check has to run within 200 ms of the first frame, so keep slow
  // work out from between them.
  EXPECT_NE(BinkWait(bink), 0) << "the second is 200 ms later";
  BinkPause(bink, 1);
  EXPECT_EQ(bink->Paused, 1u);
  EXPECT_NE(BinkWait(bink), 0);
  BinkPause(bink, 0);
  BinkClose(bink);
}

TEST(Bink, RefusesMissingAndCorruptFiles) {
  qvtest::ScratchDir dir;
  EXPECT_EQ(BinkOpen(dir.file("NONE.DAT").c_str(), 0), nullptr);
  EXPECT_NE(std::string(BinkGetError()), "");
  qvtest::WriteFile(dir.file("BAD.DAT"), std::string(3000, '\x5A'));
  EXPECT_EQ(BinkOpen(dir.file("BAD.DAT").c_str(), 0), nullptr);
  EXPECT_NE(std::string(BinkGetError()), "");
  // A clip cut short opens or is refused, and never decodes past what it holds.
  std::string good = WriteClip(dir, "good.dat", Pictures(32, 16, 6, 100));
  std::vector<unsigned char> bytes = qvtest::ReadBytes(good);
  qvtest::WriteFile(dir.file("CUT.DAT"), std::string(bytes.begin(), bytes.begin() + bytes.size() / 2));
  HBINK cut = BinkOpen(dir.file("CUT.DAT").c_str(), 0);
  if (cut) {
    std::vector<uint16_t> memory(32 * 16);
    // Six frames need five steps at most; the bound of 20 ends the loop if FrameNum stops moving,
    // and the check after it then fails. Results are ignored because frames from the lost half may
    // not decode.
    for (int i = 0; i < 20 && cut->FrameNum < cut->Frames; i++) {
      BinkDoFrame(cut);
      BinkCopyToBuffer(cut, memory.data(), 64, 16, 0, 0, BINKSURFACE565);
      BinkNextFrame(cut);
    }
    EXPECT_EQ(cut->FrameNum, cut->Frames);
    BinkClose(cut);
  }
}

class BinkSound : public testing::TestWithParam<int> {};

TEST_P(BinkSound, ReachesTheOutputAtTheVolumeAsked) {
  Sound sound;
  qvtest::ScratchDir dir;
  SBinkClip c = Pictures(16, 16, 30, 30);
  c.sampleRate = 22050;
  c.toneHz = 441;
  c.toneLevel = 0.5;
  c.channels = GetParam();  // mono plays at full level on both sides
  std::string path = WriteClip(dir, "tone.dat", c);
  HBINK bink = BinkOpen(path.c_str(), 0);
  ASSERT_NE(bink, nullptr) << BinkGetError();
  EXPECT_EQ(bink->SoundTracks, 1);
  BinkDoFrame(bink);  // decodes the sound ahead of the pictures
  double full = Sound::Rms(4410);
  // A sine of amplitude 0.5 has an RMS of 0.5 / 1.414, about 0.354. The 0.1 s window holds 44.1
  // periods of 441 Hz, so the odd part of a period hardly moves it.
  EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.08);
  BinkSetVolume(bink, 16384);
  Sound::Rms(1024);  // the change fades in
  double half = Sound::Rms(4410);
  EXPECT_NEAR(half, full / 2, 0.05);
  BinkSetVolume(bink, 0);
  Sound::Rms(1024);
  EXPECT_LT(Sound::Rms(2205), 0.01);
  BinkClose(bink);
}

INSTANTIATE_TEST_SUITE_P(Channels, BinkSound, testing::Values(1, 2));

TEST(Bink, MusicWithoutPicturesEndsWithItsSound) {
  Sound sound;
  qvtest::ScratchDir dir;
  SBinkClip c;
  c.sampleRate = 22050;
  c.soundSeconds = 0.2;
  c.frameRate = 30;
  std::string path = WriteClip(dir, "KZOX30.dat", c);
  HBINK bink = BinkOpen(path.c_str(), BINKIOSIZE);
  ASSERT_NE(bink, nullptr) << BinkGetError();
  BinkSetVideoOnOff(bink, 0);
  EXPECT_EQ(bink->Width, 0u);
  int steps = 0;
  while (steps < 100) {
    BinkDoFrame(bink);
    steps++;
    // Tested before stepping, so a clip of 6 frames leaves steps at 6. The limit of 100 stops one
    // that does not reach its end.
    if (bink->FrameNum == bink->Frames) break;
    BinkNextFrame(bink);
  }
  EXPECT_GE(steps, 5);
  EXPECT_LE(steps, 8);  // 0.2 s at 30 frames a second
  // No mix was rendered during the loop, so this measures the first 50 ms of the 0.2 s sound.
  EXPECT_GT(Sound::Rms(2205), 0.1);
  BinkClose(bink);
}

}  // namespace
