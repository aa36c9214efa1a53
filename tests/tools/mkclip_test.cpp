// The sample music and intro movie open in the video library with the shape the game expects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/bink/bink.h"
#include "tests/support/testsupport.h"

// Runs the built mkclip into a scratch folder, then opens both results through the video library.
TEST(Mkclip, MakesTheMusicFileAndTheIntroMovie) {
  qvtest::ScratchDir dir;
  ASSERT_EQ(system((std::string(QV_BINARY_DIR "/mkclip ") + dir.path()).c_str()), 0);
  HBINK music = BinkOpen(dir.file("KZOX30.dat").c_str(), BINKIOSIZE);
  // Stops here on a failed open, since the lines below read through the pointer.
  ASSERT_NE(music, nullptr) << BinkGetError();
  // The music file has no picture, only a sound track.
  EXPECT_EQ(music->Width, 0u);
  EXPECT_EQ(music->SoundTracks, 1);
  // 16 * 30 is 480, so a count from 464 to 496 passes.
  EXPECT_NEAR((double)music->Frames, 16 * 30, 16) << "sixteen seconds in frames of 1/30 s, as the file tells";
  BinkClose(music);
  HBINK intro = BinkOpen(dir.file("Intro.dat").c_str(), BINKIOSIZE);
  ASSERT_NE(intro, nullptr) << BinkGetError();
  EXPECT_EQ(intro->Width, 320u);
  EXPECT_EQ(intro->Height, 240u);
  EXPECT_EQ(intro->Frames, 45u);
  EXPECT_EQ(intro->SoundTracks, 1);
  BinkClose(intro);
  EXPECT_NE(system((std::string(QV_BINARY_DIR "/mkclip")).c_str()), 0) << "no folder: usage";
}
