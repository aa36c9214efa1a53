// The credits: the file's tags and line rules, heights, scrolling speeds, music cues and the
// end of the screen.
#include <gtest/gtest.h>

#include <string>

#include "Pc/d3dpoly.h"
#include "Pc/hostfile.h"
#include "core/fileio.h"
#include "core/music.h"
#include "core/pad.h"
#include "frontend/credits.h"
#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Feeds short credits texts through a pack file and checks the list of lines CCredits builds from
// them, then the scrolling, the music cue and the whole screen. Files must be called before a
// CCredits is made, as it supplies both the text and the fonts. Lines are stacked by their
// heights, and scroll runs from -256 until it passes the total.
class CreditsTest : public FrontTest {
 protected:
  void Files(const std::string& credits) {
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/", "INGAME1.FNT", qvfront::MenuFontFile()},
                                                           {"data/", "CREDITS.FNT", qvfront::MenuFontFile()},
                                                           {"data/", "PIC.BMP", qvfront::Picture(30, 20)},
                                                           {"data/", "credits.txt", qvtest::Bytes(credits)}}));
    // A pack that is already loaded is dropped first, so that FileIO_Init takes up the one just
    // written.
    PCunloadPack();
    FileIO_Init();
  }
  void TearDown() override {
    ScreenTools_FrameHook = nullptr;
    Menu_ReleaseFontCopy(&GCreditsFont);
    Menu_ReleaseFontCopy(&GCreditsAltFont);
    FontTools_Unload("credits.fnt");
    FontTools_Unload("ingame1.fnt");
    FrontTest::TearDown();
  }
  // Gives null when line i is a picture or a music cue, so the index has to be that of a text
  // line.
  const CCreditTextLine* Text(CCredits& c, int i) { return dynamic_cast<const CCreditTextLine*>(c.lines[i]); }
};

TEST_F(CreditsTest, LinesTagsAndHeights) {
  const std::string fifty(50, 'x');
  Files("THE TEAM\r\n\r\n@F00alt font\r\n@B0PIC.BMP\r\n@M1,2\r\n" + std::string(49, 'y') + "\r\n" + fifty +
        "\r\n@Qodd\r\nlast hidden\r\n#");
  CCredits credits("credits.txt");
  // Nine: the title, the empty line, the alt font line, the picture, the cue, the 49 letters, the
  // 50 cut into 49 + 1, and the unknown tag. The line before the '#' is left out.
  ASSERT_EQ(credits.lineCount, 9);
  const int w = GCreditsFont.GetTextHeight("W") + 2;
  EXPECT_STREQ(Text(credits, 0)->text, "THE TEAM");
  EXPECT_EQ(credits.lines[1]->height, w);  // an empty line: the height of "W" plus 2
  EXPECT_EQ(credits.lines[1]->y, credits.lines[0]->height);
  EXPECT_EQ(Text(credits, 2)->font, &GCreditsAltFont);
  EXPECT_STREQ(Text(credits, 2)->text, "alt font");
  auto* picture = dynamic_cast<CCreditPictureLine*>(credits.lines[3]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->height, 22);
  auto* music = dynamic_cast<CCreditMusicLine*>(credits.lines[4]);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->height, 0);
  EXPECT_EQ(music->group, 1);
  EXPECT_EQ(music->channel, 2);
  EXPECT_EQ(strlen(Text(credits, 5)->text), 49u);  // 49 characters and CR LF: one line
  EXPECT_EQ(strlen(Text(credits, 6)->text), 49u);  // 50: two lines
  EXPECT_STREQ(Text(credits, 7)->text, "x");
  EXPECT_STREQ(Text(credits, 8)->text, "@Qodd");  // an unknown tag leaves the rest as text
  EXPECT_TRUE(Logged("unknown credits tag Q"));
  int total = 0;
  for (int i = 0; i < credits.lineCount; i++) total += credits.lines[i]->height;
  EXPECT_EQ(credits.totalHeight, total);
  EXPECT_EQ(credits.scroll, -256);
}

TEST_F(CreditsTest, AHashEndsTheFileAndAMissingEndStopsAtTheFileEnd) {
  Files("one\r\ntwo#three\r\nfour\r\n#");
  CCredits credits("credits.txt");
  EXPECT_EQ(credits.lineCount, 1);  // "two" is the hidden line before the '#'
  CCredits missing("nothing.txt");
  EXPECT_EQ(missing.lineCount, 0);
  EXPECT_TRUE(Logged("file doesn't exist"));
}

TEST_F(CreditsTest, ScrollSpeedAndTheEnd) {
  Files("a\r\n\r\n#");
  CCredits credits("credits.txt");
  const int total = credits.totalHeight;
  // Eight frames at half a unit each make 4; with down held the next eight make 16, two units
  // each.
  for (int i = 0; i < 8; i++) credits.Advance();
  EXPECT_EQ(credits.scroll, -256 + 4);  // one unit every second frame
  Pads[0].buttons[PAD_DOWN].held = 1;
  for (int i = 0; i < 8; i++) credits.Advance();
  EXPECT_EQ(credits.scroll, -256 + 4 + 16);  // four times as fast
  // Down is still held, so scroll moves in steps of 2 and stops at the first value past total. The
  // limit of 1000 keeps a roll that does not end from hanging the test.
  int frames = 0;
  while (credits.Advance() && frames < 1000) frames++;
  EXPECT_EQ(credits.scroll, total + 2);  // past the last line
  Pads[0].buttons[PAD_DOWN].held = 0;
}

TEST_F(CreditsTest, MusicCueWaitsForTheFade) {
  CCreditMusicLine cue(3, 4);
  // At scroll 0 the cue lies 300 units down, out of view; at 100 it is 200 down and the fade
  // begins. The track waits until GRedbookFade, set by hand here, is 0.
  cue.y = 300;
  GRedbookFade = 255;
  cue.Draw(0);  // not yet in view
  EXPECT_EQ(cue.state, 0);
  cue.Draw(100);
  EXPECT_EQ(cue.state, 1);  // fading
  GRedbookFade = 10;
  cue.Draw(100);
  EXPECT_EQ(cue.state, 1);
  GRedbookFade = 0;
  cue.Draw(100);
  EXPECT_EQ(cue.state, 2);
  EXPECT_TRUE(Logged("playing music track 3,4\n"));
}

TEST_F(CreditsTest, TheScreenLeavesOnCross) {
  D3dpoly_Init();
  Files("a\r\nb\r\n\r\n#");
  static int frames;
  // Cross is sent in frame 3, so the screen ends with frames at 3 + 1 = 4.
  ScreenTools_FrameHook = [](int frame) {
    frames = frame + 1;
    if (frame == 3) PcInput_InjectPadBits(PADBIT_CROSS);
  };
  Credits_Run(0);
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(Logged("Boom boom! Boom boom!\n"));
  Credits_Run(5);
  EXPECT_TRUE(Logged("invalid parameter to credits"));
}

}  // namespace
