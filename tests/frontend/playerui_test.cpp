// The cash display, the button prompts and the sliding texts.
#include <gtest/gtest.h>

#include <string>

#include "Pc/hostfile.h"
#include "core/fileio.h"
#include "core/pad.h"
#include "frontend/mouse.h"
#include "frontend/playerui.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Checks three small display elements by stepping them and reading their values and text, and by
// turning mouse positions into pad presses. SetUp builds a pack with the menu font and three
// prompt pictures, since the prompts load theirs by file name. For a prompt, the path runs from
// the mouse globals through MouseHit to injected pad bits, which Injected then collects with a pad
// update.
class PlayerUiTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    std::vector<qvtest::PackFile> files = {{"data/", "INGAME1.FNT", qvfront::MenuFontFile()}};
    for (const char* name : {"KZOACCEPT.BMP", "KZOSELECTA.BMP", "KZOROTATE.BMP"})
      files.push_back({"data/", name, qvfront::Picture(20, 16)});
    // The new pack must be on disk before the file layer is started again, or the prompts would
    // not find their pictures.
    qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage(files));
    PCunloadPack();
    FileIO_Init();
  }
  // Clears the pads first, so only presses made by this update are reported. Just the five buttons
  // tested here are turned back into bits; any other press would go unnoticed.
  static uint16_t Injected() {
    memset(Pads, 0, sizeof(Pads));
    Pad_Update();
    uint16_t bits = 0;
    if (Pads[0].buttons[PAD_CROSS].pressed) bits |= PADBIT_CROSS;
    if (Pads[0].buttons[PAD_LEFT].pressed) bits |= PADBIT_LEFT;
    if (Pads[0].buttons[PAD_RIGHT].pressed) bits |= PADBIT_RIGHT;
    if (Pads[0].buttons[PAD_SQUARE].pressed) bits |= PADBIT_SQUARE;
    if (Pads[0].buttons[PAD_CIRCLE].pressed) bits |= PADBIT_CIRCLE;
    return bits;
  }
};

TEST_F(PlayerUiTest, MoneyCountsUpByHalvesAndLands) {
  CMoneyElement money(1000, font, 10, 20);
  EXPECT_STREQ(money.textElement->Text(), "$     0");
  std::vector<int> seen;
  for (int i = 0; i < 12; i++) {
    money.Update();
    seen.push_back(money.shown);
  }
  // Each update adds half of what is left, rounded down: 500, 250, 125, then 62 of the remaining
  // 125. Halving alone would stick at 999, where half of 1 is 0, so the last unit needs its own
  // step.
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{500, 750, 875, 937}));
  EXPECT_EQ(money.shown, 1000);
  EXPECT_STREQ(money.textElement->Text(), "$  1000");
  money.SetAmount(2000000);
  // Amounts are capped at 999999, the largest that fits the six places after the dollar sign.
  EXPECT_EQ(money.target, 999999);
  money.SetAmount(-5);
  money.Update();
  EXPECT_STREQ(money.textElement->Text(), "$   ---");
  // The digits are drawn fixed-pitch and the font is left as it was.
  font->monospace = 0;
  money.Draw(0, 0);
  EXPECT_EQ(font->monospace, 0);
}

TEST_F(PlayerUiTest, PromptsTakeThePcPictureAndItsMask) {
  CButtonPrompt accept("q9prmpt1.bmp", "accept", font, 100, 200, -1, -1);
  ASSERT_NE(accept.sprite, nullptr);
  ASSERT_NE(accept.sprite->image, nullptr);
  EXPECT_EQ(accept.sprite->image->width, 20);  // KzoAccept.bmp
  EXPECT_EQ(accept.mouseMask, PADBIT_CROSS);
  EXPECT_STREQ(accept.textElement->Text(), " ");
  // The text starts after the 20 wide picture and a gap of 4, and the same gap is part of the
  // prompt's width.
  EXPECT_EQ(accept.textElement->targetX, 24);
  EXPECT_EQ(accept.GetWidth(), 20 + font->GetTextWidth(" ") + 4);
  accept.SetText("go");
  EXPECT_STREQ(accept.textElement->Text(), "go");

  // A click on the prompt gives its mask; hovering marks the cursor as over a button.
  MouseX = 105;
  MouseY = 205;
  MouseClicked = 1;
  EXPECT_TRUE(accept.MouseHit());
  EXPECT_EQ(MouseOverButton, 1);
  EXPECT_EQ(Injected(), PADBIT_CROSS);

  // The right-arrow prompt is a left-and-right prompt: each half steps its way.
  CButtonPrompt select("q9prmpt4.bmp", "select", font, 200, 100, -1, -1);
  EXPECT_EQ(static_cast<uint16_t>(select.mouseMask), PADBIT_LEFT | PADBIT_RIGHT);
  // The longer text widens the prompt; the picture alone ends at x 220, and the click at 260 has
  // to land inside the right half.
  select.textElement->SetText("select both ways");
  MouseY = 105;
  struct {
    int x;
    uint16_t bits;
  } halves[] = {{210, PADBIT_LEFT}, {260, PADBIT_RIGHT}};
  for (auto& h : halves) {
    MouseX = h.x;
    EXPECT_TRUE(select.MouseHit());
    EXPECT_EQ(Injected(), h.bits) << h.x;
  }

  // The rotate prompt does nothing on a click until the button is held.
  CButtonPrompt rotate("q9prmpt0.bmp", "rotate", font, 300, 100, -1, -1);
  rotate.SetPadMask("KzoRotate.bmp");
  rotate.textElement->SetText("rotate the piece");
  MouseX = 310;
  MouseButton = 0;
  MouseClicked = 1;
  EXPECT_TRUE(rotate.MouseHit());
  // The click counts as a hit but injects nothing. Zero also shows that the bits from the last
  // prompt were used up by the call before.
  EXPECT_EQ(Injected(), 0);
  MouseClicked = 0;
  MouseButton = 1;
  rotate.MouseHit();
  EXPECT_EQ(Injected(), PADBIT_SQUARE);
  MouseX = 360;
  rotate.MouseHit();
  EXPECT_EQ(Injected(), PADBIT_CIRCLE);
  MouseButton = 0;
}

TEST_F(PlayerUiTest, SlidingTextsHalveOrQuarterTheDistance) {
  struct {
    int fast, start, target;
    // Steps round towards minus infinity, so the two directions differ: from 75 half of 25 adds 12
    // and gives 87, but from -75 it takes 13 and gives -88. In the 99 to 100 case a quarter of 1
    // is 0, so the text moves one unit instead.
    std::vector<int> steps;
  } cases[] = {{1, 0, 100, {50, 75, 87, 93}}, {0, 0, 100, {25, 43, 57, 67}}, {0, 99, 100, {100}}, {1, 0, -100, {-50, -75, -88, -94}}};
  for (auto& c : cases) {
    CSlidingText text("hi", font, c.fast, c.target, 50, c.start, 50);
    for (int expect : c.steps) {
      text.Update();
      EXPECT_EQ(text.currentX, expect) << c.fast << " " << c.start << " " << c.target;
    }
  }
  CSlidingText late("hi", font, 1, 10, 10, 0, 10);
  late.delay = 1;
  late.Update();
  EXPECT_EQ(late.currentX, 0);  // the delay frame
  std::vector<int> xs;
  for (int i = 0; i < 5; i++) {
    late.Update();
    xs.push_back(late.currentX);
  }
  // Halves of 10, 5, 3 and 2 give steps of 5, 2, 1 and 1, and the last unit is closed with a step
  // of one.
  EXPECT_EQ(xs, (std::vector<int>{5, 7, 8, 9, 10}));
  EXPECT_TRUE(late.arrived);
}

}  // namespace
