// Mouse support for the menus: clicks on release, the rectangle and circle tests, the cursor
// pictures, the prompt table, the start bar and the park editor's areas and drag.
#include <gtest/gtest.h>

#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/pcinput.h"
#include "core/pad.h"
#include "frontend/mouse.h"
#include "render/rect.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

class MouseTest : public FrontTest {
 protected:
  void TearDown() override {
    Mouse_FreeCursors();
    MouseSteering = 0;
    MouseOverButton = 0;
    FrontTest::TearDown();
  }
  // Menu units to window pixels, then one report.
  static void At(int x, int y, int button) {
    Mouse_SetPosition(x * ScreenWidth / 512, y * ScreenHeight / 240, button);
  }
  // The pad buttons the injected bits press at the next pad update.
  static uint16_t Injected() {
    memset(Pads, 0, sizeof(Pads));
    Pad_Update();
    uint16_t bits = 0;
    const struct {
      int button;
      uint16_t bit;
    } map[] = {{PAD_CROSS, PADBIT_CROSS}, {PAD_TRIANGLE, PADBIT_TRIANGLE}, {PAD_LEFT, PADBIT_LEFT},
               {PAD_RIGHT, PADBIT_RIGHT}, {PAD_UP, PADBIT_UP},             {PAD_DOWN, PADBIT_DOWN},
               {PAD_L1, PADBIT_L1},       {PAD_L2, PADBIT_L2},             {PAD_R1, PADBIT_R1},
               {PAD_R2, PADBIT_R2}};
    for (auto& m : map)
      if (Pads[0].buttons[m.button].pressed) bits |= m.bit;
    return bits;
  }
};

TEST_F(MouseTest, AClickIsTheReleaseAndMovesAreSeenOnce) {
  At(100, 50, 0);
  EXPECT_EQ(MouseX, 100);
  EXPECT_EQ(MouseY, 50);
  EXPECT_TRUE(MouseMoved);
  At(100, 50, 0);
  EXPECT_FALSE(MouseMoved);  // nothing changed
  MouseOverButton = 1;
  At(100, 50, 1);  // pressed: a move, no click
  EXPECT_TRUE(MouseMoved);
  EXPECT_FALSE(MouseClicked);
  EXPECT_EQ(MouseOverButton, 0);
  At(100, 50, 1);  // held
  EXPECT_FALSE(MouseClicked);
  At(101, 50, 0);  // released: the click, logged at the stored position
  EXPECT_TRUE(MouseClicked);
  EXPECT_TRUE(Logged("Mouse Pos: 100,50\n"));
  At(101, 50, 0);
  EXPECT_FALSE(MouseClicked);  // only in the frame of the release
}

TEST_F(MouseTest, RectanglesIncludeTheirEdgesAndCirclesDoNot) {
  struct {
    int x, y;
    bool rect, circle;
  } cases[] = {{10, 20, true, false}, {30, 40, true, false}, {31, 40, false, false},
               {20, 30, true, true},  {20, 39, true, true},  {20, 40, true, false}};
  for (auto& c : cases) {
    MouseX = c.x;
    MouseY = c.y;
    EXPECT_EQ(Mouse_InRect(10, 20, 20, 20), c.rect) << c.x << "," << c.y;
    EXPECT_EQ(Mouse_InCircle(20, 30, 10), c.circle) << c.x << "," << c.y;
  }
}

TEST_F(MouseTest, PromptPicturesAndMasks) {
  EXPECT_STREQ(Mouse_MapPromptBitmap("q9prmpt1.bmp"), "KzoAccept.bmp");
  EXPECT_STREQ(Mouse_MapPromptBitmap("Q9PRMPT2.BMP"), "KzoBack.bmp");
  EXPECT_STREQ(Mouse_MapPromptBitmap("other.bmp"), "other.bmp");
  EXPECT_EQ(Mouse_PromptPadMask("KzoAccept.bmp"), PADBIT_CROSS);
  // The right-arrow picture's PC picture is also the left-and-right row's, which comes last.
  EXPECT_EQ(Mouse_PromptPadMask(Mouse_MapPromptBitmap("q9prmpt4.bmp")), PADBIT_LEFT | PADBIT_RIGHT);
  EXPECT_EQ(Mouse_PromptPadMask("kzoselectb.bmp"), PADBIT_UP | PADBIT_DOWN);
  EXPECT_EQ(Mouse_PromptPadMask("nothing.bmp"), 0);
  EXPECT_STREQ(Mouse_MapPromptText("accept"), " ");
}

TEST_F(MouseTest, MissingCursorPicturesLeaveNoCursor) {
  Mouse_LoadCursors();
  EXPECT_TRUE(Logged("Error: kzo\\mcursor.bmp not found\n"));
  EXPECT_TRUE(Logged("Error: kzo\\mcursor2.bmp not found\n"));
  EXPECT_EQ(MouseCursorOn, 0);
  EXPECT_EQ(MouseHover, 1);
  const int before = FrontCount();
  Mouse_DrawCursor();
  EXPECT_EQ(FrontCount(), before);
  Mouse_SetPauseCursor(1);
  EXPECT_TRUE(Logged("------PAUSE-------\n"));
  EXPECT_EQ(MouseCursorOn, 1);
  Mouse_DrawCursor();  // still no picture to draw
  EXPECT_EQ(FrontCount(), before);
  Mouse_SetPauseCursor(0);
  EXPECT_EQ(MouseCursorOn, 0);
}

TEST_F(MouseTest, CursorPicturesAreDrawnAtTheMouse) {
  qvtest::WriteBytes("Demo.pkr", qvtest::BuildPackImage({{"data/kzo/", "mcursor.bmp", qvfront::Picture(8, 8)},
                                                         {"data/kzo/", "mcursor2.bmp", qvfront::Picture(16, 16)}}));
  PCunloadPack();
  FileIO_Init();
  Mouse_LoadCursors();
  ASSERT_EQ(MouseCursorOn, 1);
  ASSERT_NE(MouseCursors[1], nullptr);
  MouseX = 30;
  MouseY = 40;
  const int before = FrontCount();
  Mouse_DrawCursor();
  EXPECT_EQ(FrontCount(), before + 1);
  EXPECT_EQ(MouseCursors[0]->lastX, Gfx_ScaleX(30));
  MouseOverButton = 1;
  Mouse_DrawCursor();
  EXPECT_EQ(FrontCount(), before + 2);
  EXPECT_EQ(MouseCursors[1]->lastX, Gfx_ScaleX(30));
  MouseSteering = 1;  // the park editor's drag hides it
  Mouse_DrawCursor();
  EXPECT_EQ(FrontCount(), before + 2);
}

TEST_F(MouseTest, StartBarPressesCrossWhileHeld) {
  MouseX = 100;
  MouseY = 230;
  MouseButton = 0;
  EXPECT_TRUE(Mouse_TestStartBar());
  EXPECT_EQ(MouseOverButton, 1);
  EXPECT_EQ(LoadStartClicked, 0);
  MouseButton = 1;
  EXPECT_TRUE(Mouse_TestStartBar());
  EXPECT_EQ(LoadStartClicked, 1);
  EXPECT_EQ(Injected(), PADBIT_CROSS);
  MouseY = 219;
  EXPECT_FALSE(Mouse_TestStartBar());
}

TEST_F(MouseTest, ParkEditorShoulderAreasAndDrag) {
  struct {
    int x, y;
    uint16_t bits;
  } clicks[] = {{20, 20, PADBIT_L1}, {20, 40, PADBIT_L2}, {300, 15, PADBIT_R1}, {300, 44, PADBIT_R2}, {250, 30, 0}};
  for (auto& c : clicks) {
    MouseX = c.x;
    MouseY = c.y;
    MouseButton = 0;
    MouseClicked = 1;
    EXPECT_FALSE(ParkEditor_MouseHit());
    EXPECT_EQ(Injected(), c.bits) << c.x << "," << c.y;
  }
  // Holding the button over the map starts the drag; the system cursor's offset from the
  // reference then gives directions.
  MouseClicked = 0;
  MouseButton = 1;
  MouseX = 200;
  MouseY = 100;
  LastCursor = {320, 240};
  ParkEditor_MouseHit();
  EXPECT_EQ(MouseSteering, 1);
  LastCursor = {300, 250};
  ParkEditor_MouseHit();
  EXPECT_EQ(Injected(), PADBIT_LEFT | PADBIT_DOWN);
  LastCursor = {320, 241};  // within a unit: nothing
  ParkEditor_MouseHit();
  EXPECT_EQ(Injected(), 0);
  MouseButton = 0;  // let go: the drag ends
  ParkEditor_MouseHit();
  EXPECT_EQ(MouseSteering, 0);
}

}  // namespace
