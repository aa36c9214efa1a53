// Screen elements: the glide and its delay, the window's slots, update order and snapping,
// text and sprite drawing, lines, and the frame loop's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pc/timer.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "core/spool.h"
#include "objects/item.h"
#include "objects/super.h"
#include "render/m3d.h"
#include "tests/frontend/frontfixture.h"

namespace {

using qvfront::FrontTest;

// Exercises screen elements alone, inside windows and under the frame loop, with small subclasses
// that record what is called on them. Calls is the shared record: the noting classes append to it
// in the order they run, so comparing the whole list checks order as well as content. SetUp
// empties it along with the deletion count and the soft reset flag. Drawing is checked through
// FrontCount, which adds up what has been linked for display, so a draw that shows nothing leaves
// the number as it was.
std::vector<std::string> Calls;

// An element that notes its updates and draws.
class CNoted : public CScreenElement {
 public:
  CNoted(const char* name, int x, int y) : CScreenElement(x, y), name(name) {}
  int Update() override {
    Calls.push_back(std::string("update ") + name);
    return CScreenElement::Update();
  }
  // Notes the final position, the offset passed in plus the element's own, and links nothing for
  // display.
  void Draw(int x, int y) override {
    Calls.push_back(std::string("draw ") + name + " " + std::to_string(x + currentX) + "," +
                    std::to_string(y + currentY));
  }
  // Only the pointer is kept, so the name must outlive the element; the tests pass string
  // literals.
  const char* name;
};

class CNotedWindow : public CScreenWindow {
 public:
  using CScreenWindow::CScreenWindow;
  // Runs the base update first, so the children's notes come before the window's. It returns the
  // scripted answer in place of the base result, which lets a test decide what the frame loop is
  // told.
  int Update() override {
    CScreenWindow::Update();
    Calls.push_back("update window");
    return answer;
  }
  // Zero keeps the frame loop running.
  int answer = 0;
};

// Counts the deletions of its kind.
int Deleted;
class CCounted : public CScreenElement {
 public:
  CCounted() : CScreenElement(0, 0) {}
  ~CCounted() override { Deleted++; }
};

class ScreenElementTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    Calls.clear();
    Deleted = 0;
    SoftResetFlag = 0;
  }
};

// Returns every position on the way, the start included. The constructor takes the target first
// and the start second. The limit of 40 updates ends the loop for an element that never arrives,
// so the comparison fails instead of the test hanging.
std::vector<int> Glide(int from, int to) {
  CScreenElement e(to, 0, from, 0);
  std::vector<int> path{e.GetX()};
  for (int i = 0; i < 40 && !e.arrived; i++) {
    e.Update();
    path.push_back(e.GetX());
  }
  return path;
}

}  // namespace

TEST_F(ScreenElementTest, GlidesTakeAQuarterOfTheWayAndFinishOneUnitAtATime) {
  // The step is a quarter of the distance rounded towards minus infinity, and at least one unit.
  // From 25 that is 75 / 4 = 18, giving 43. Going down from 75 it is 19, giving 56, so the way
  // down takes 14 updates and the way up 17.
  EXPECT_EQ(Glide(0, 100), (std::vector<int>{0, 25, 43, 57, 67, 75, 81, 85, 88, 91, 93, 94, 95, 96, 97, 98,
                                               99, 100}));
  EXPECT_EQ(Glide(100, 0), (std::vector<int>{100, 75, 56, 42, 31, 23, 17, 12, 9, 6, 4, 3, 2, 1, 0}));
  EXPECT_EQ(Glide(0, 3), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Glide(0, -3), (std::vector<int>{0, -1, -2, -3}));
  EXPECT_EQ(Glide(0, 2), (std::vector<int>{0, 1, 2}));
  // Both axes glide; arrived waits for both.
  CScreenElement e(10, 200, 10, 0);
  e.Update();
  EXPECT_EQ(e.GetX(), 10);
  EXPECT_EQ(e.GetY(), 50);
  EXPECT_FALSE(e.arrived);
}

TEST_F(ScreenElementTest, AnElementBuiltInPlaceArrivesAtItsFirstUpdate) {
  CScreenElement e(30, 40);
  EXPECT_EQ(e.GetX(), 30);
  EXPECT_EQ(e.GetY(), 40);
  // Being in place is not enough: the flag is set by an update, so code waiting for it needs at
  // least one.
  EXPECT_FALSE(e.arrived);
  e.Update();
  EXPECT_TRUE(e.arrived);
  // A plain element has no size of its own and answers -1.
  EXPECT_EQ(e.GetWidth(), -1);
  EXPECT_EQ(e.GetHeight(), -1);
}

TEST_F(ScreenElementTest, ADelayHoldsTheElementAndItsDrawing) {
  CTextElement* text = new CTextElement("HELLO", font, 100, 50, 0, 50);
  text->delay = 10;
  for (int i = 0; i < 10; i++) {
    // Drawing comes before the update, so the tenth draw still happens under the delay and must
    // show nothing.
    text->Draw(0, 0);
    text->Update();
    EXPECT_EQ(text->GetX(), 0) << i;
  }
  EXPECT_EQ(FrontCount(), 0);
  EXPECT_EQ(text->delay, 0);
  text->Update();
  EXPECT_EQ(text->GetX(), 25);
  text->Draw(0, 0);
  EXPECT_EQ(FrontCount(), 5);  // one quad a letter
  delete text;
}

TEST_F(ScreenElementTest, WindowsUpdateChildrenInSlotOrderThenThemselvesAndDrawAtTheirOffset) {
  auto* w = new CNotedWindow(100, 20, 0, 20);
  w->AddElement(new CNoted("a", 5, 6));
  w->AddElement(new CNoted("b", 7, 8));
  EXPECT_EQ(w->childCount, 2);
  w->Update();
  w->Draw(1, 2);
  // With the window at x 25 after its first step, "a" lands on 1 + 25 + 5 = 31 and 2 + 20 + 6 =
  // 28.
  EXPECT_EQ(Calls, (std::vector<std::string>{"update a", "update b", "update window", "draw a 31,28",
                                             "draw b 33,30"}));
  EXPECT_EQ(w->GetX(), 25);  // the window glides after its children
  Calls.clear();
  // Hiding the window hides its children too, as none of them is asked to draw.
  w->hidden = 1;
  w->Draw(0, 0);
  EXPECT_TRUE(Calls.empty());
  delete w;
}

TEST_F(ScreenElementTest, AWindowHoldsThirtyTwoChildrenAndDeletesThem) {
  auto* w = new CScreenWindow(0, 0);
  // An accepted element belongs to the window, which deletes it in its destructor.
  for (int i = 0; i < 32; i++) w->AddElement(new CCounted());
  auto* extra = new CCounted();
  w->AddElement(extra);
  EXPECT_TRUE(Logged("Too many screen elements in list!"));
  EXPECT_EQ(w->childCount, 32);
  // The list is already full here, and the null pointer still gets its own message.
  w->AddElement(nullptr);
  EXPECT_TRUE(Logged("No screen element to add"));
  EXPECT_EQ(w->childCount, 32);
  delete w;
  EXPECT_EQ(Deleted, 32);
  delete extra;  // refused: still the caller's
  EXPECT_EQ(Deleted, 33);
}

TEST_F(ScreenElementTest, SnappingAWindowPutsTheWholeScreenInPlace) {
  auto* w = new CScreenWindow(0, 0, 600, -300);
  auto* inner = new CScreenWindow(10, 10, 400, 400);
  auto* leaf = new CScreenElement(3, 4, 500, 500);
  // The elements are nested two deep and each starts away from its target, so a snap that stopped
  // at the first level would leave the leaf behind. Targets are relative to the parent, which is
  // why the leaf ends at 3 and 4.
  inner->AddElement(leaf);
  w->AddElement(inner);
  w->SnapX();
  w->SnapY();
  EXPECT_EQ(w->GetX(), 0);
  EXPECT_EQ(w->GetY(), 0);
  EXPECT_EQ(inner->GetX(), 10);
  EXPECT_EQ(leaf->GetX(), 3);
  EXPECT_EQ(leaf->GetY(), 4);
  delete w;
}

TEST_F(ScreenElementTest, TextElementsKeepTheirOwnCopyAndPrintWithTheFont) {
  char source[] = "AB";
  auto* t = new CTextElement(source, font, 10, 20);
  // Changing the caller's buffer must not show in the element.
  source[0] = 'X';
  EXPECT_STREQ(t->Text(), "AB");
  EXPECT_EQ(t->GetWidth(), font->GetTextWidth("AB"));
  t->SetText("ABCD");
  EXPECT_STREQ(t->Text(), "ABCD");
  t->Draw(0, 0);
  EXPECT_EQ(FrontCount(), 4);
  t->hidden = 1;
  t->Draw(0, 0);
  EXPECT_EQ(FrontCount(), 4);
  t->SetText("");  // reported, and nothing to print
  EXPECT_TRUE(Logged("No string"));
  // Shown again first, so the unchanged count comes from the empty text and not from hiding.
  t->hidden = 0;
  t->Draw(0, 0);
  EXPECT_EQ(FrontCount(), 4);
  delete t;
  auto* bad = new CTextElement(nullptr, nullptr, 0, 0);
  EXPECT_TRUE(Logged("No string pointer"));
  EXPECT_TRUE(Logged("No font"));
  // An element without text or font can still be drawn; it has only been reported.
  bad->Draw(0, 0);
  delete bad;
}

TEST_F(ScreenElementTest, SpriteElementsLoadTheirPictureAndAnchorIt) {
  auto* s = new CSpriteElement("logo.bmp", 100, 50, -1, -1, 1, 2);
  ASSERT_NE(s->image, nullptr);
  EXPECT_EQ(s->GetWidth(), 40);
  EXPECT_EQ(s->GetHeight(), 20);
  EXPECT_EQ(s->image->hAlign, 1);
  EXPECT_EQ(s->image->vAlign, 2);
  s->Draw(10, 0);
  EXPECT_EQ(FrontCount(), 1);
  // The x is 100 + 10 = 110 less half the width of 40, and the y is 50 less the full height of 20.
  EXPECT_EQ(s->image->lastX, 90);  // centred on x 110
  EXPECT_EQ(s->image->lastY, 30);  // bottom at y 50
  s->delay = 1;
  s->Draw(0, 0);
  EXPECT_EQ(FrontCount(), 1);
  delete s;
  auto* none = new CSpriteElement("", 0, 0, -1, -1, 0, 0);
  EXPECT_TRUE(Logged("No filename"));
  EXPECT_EQ(none->GetWidth(), -1);
  EXPECT_TRUE(Logged("No sprite"));
  delete none;
  auto* missing = new CSpriteElement("nothere.bmp", 0, 0, -1, -1, 0, 0);
  EXPECT_TRUE(Logged("Sprite creation failed"));
  delete missing;
}

TEST_F(ScreenElementTest, LinesAreScaledToTheDisplayAndLinkedAtTheFront) {
  // At twice 512 by 240 every coordinate doubles, so 10, 20 becomes 20, 40 and 256, 120 becomes
  // 512, 240.
  ScreenWidth = 1024;
  ScreenHeight = 480;
  ScreenTools_AddLine(10, 20, 256, 120, 0x102030);
  ASSERT_EQ(FrontCount(), 1);
  auto* line = reinterpret_cast<SPrimLine*>(pDoubleBuffer->OT[0].link.get());
  EXPECT_EQ(line->hdr.code, PRIM_LINE);
  EXPECT_EQ(line->hdr.r, 0x10);
  EXPECT_EQ(line->hdr.g, 0x20);
  EXPECT_EQ(line->hdr.b, 0x30);
  EXPECT_EQ(line->xy0.x, 20);
  EXPECT_EQ(line->xy0.y, 40);
  EXPECT_EQ(line->xy1.x, 512);
  EXPECT_EQ(line->xy1.y, 240);
  EXPECT_EQ(line->depth, -1.0f);
  // Later drawing reads these globals, so the usual size is put back.
  ScreenWidth = 512;
  ScreenHeight = 240;
}

namespace {
// Tells ScriptedInput on which call to accept or to ask for a reset. Calls count from 0, so -1
// means never.
struct SLoopScript {
  int frames = 0;
  int acceptAt = -1;
  int resetAt = -1;
  std::vector<int> crossSeen;
};
int ScriptedInput(CScreenWindow*, void* context) {
  auto* s = static_cast<SLoopScript*>(context);
  s->crossSeen.push_back(Pads[0].buttons[PAD_CROSS].pressed);
  // This test comes first and returns before the call is counted. The press is consumed so that it
  // cannot end the next loop as well.
  if (Pads[0].buttons[PAD_TRIANGLE].pressed) {
    Pads[0].buttons[PAD_TRIANGLE].pressed = 0;
    return SCREEN_BACK;
  }
  // Only the flag is raised and the answer is still to stay, so it is the loop that has to notice
  // the reset.
  if (s->frames == s->resetAt) SoftResetFlag = 1;
  if (s->frames++ == s->acceptAt) return SCREEN_ACCEPT;
  return SCREEN_STAY;
}
}  // namespace

TEST_F(ScreenElementTest, TheLoopRunsInputBeforeUpdateAndEndsOnAcceptBackOrReset) {
  auto* screen = new CNotedWindow(0, 0);
  SLoopScript script;
  // The third call accepts, as calls 0 and 1 stay and are each followed by an update.
  script.acceptAt = 2;
  const int32_t start = TotalVblanks;
  EXPECT_EQ(ScreenTools_RunLoop(screen, ScriptedInput, &script), SCREEN_ACCEPT);
  EXPECT_EQ(Calls.size(), 2u);  // two updates before the accepting frame's input
  EXPECT_GE(TotalVblanks - start, 4);  // paced at two ticks a frame
  // A click's injected bits arrive as a press at the next pad update.
  PcInput_InjectPadBits(PADBIT_TRIANGLE);
  SLoopScript back;
  EXPECT_EQ(ScreenTools_RunLoop(screen, ScriptedInput, &back), SCREEN_BACK);
  SLoopScript reset;
  reset.resetAt = 1;
  EXPECT_EQ(ScreenTools_RunLoop(screen, ScriptedInput, &reset), SCREEN_STAY);
  EXPECT_EQ(reset.frames, 2);
  // Left set, the flag would end the next loop before the screen's own answer could.
  SoftResetFlag = 0;
  // Without an input test the screen's own answer ends the loop on the next frame.
  Calls.clear();
  screen->answer = SCREEN_BACK;
  EXPECT_EQ(ScreenTools_RunLoop(screen, nullptr, nullptr), SCREEN_BACK);
  // The answer given by the first update is acted on before a second update runs.
  EXPECT_EQ(Calls.size(), 1u);
  delete screen;
}

TEST_F(ScreenElementTest, EnteringAndLeavingAScreenKeepsTheBackgroundAndClearsPresses) {
  BackgroundColour = 0x123456;
  Press(0, PAD_CROSS);
  Press(1, PAD_START);
  // The old colour is handed to the caller, who must give it back on leaving. Presses on both pads
  // are dropped, so the button that opened a screen does not also act inside it.
  const int32_t saved = ScreenTools_Enter(0);
  EXPECT_EQ(saved, 0x123456);
  EXPECT_EQ(BackgroundColour, 0);
  EXPECT_FALSE(Pressed(0, PAD_CROSS));
  EXPECT_FALSE(Pressed(1, PAD_START));
  ScreenTools_Leave(saved);
  EXPECT_EQ(BackgroundColour, 0x123456);
}

TEST_F(ScreenElementTest, APlainModelTurnsWithinOneTurn) {
  SViewport viewport{};
  auto* m = new CModelElement("model", &viewport, nullptr, nullptr, 5, 6, 7);
  ASSERT_NE(m->item, nullptr);
  EXPECT_EQ(m->super, nullptr);
  // Positions carry 12 fraction bits, so 5 is stored as 20480.
  EXPECT_EQ(m->item->mPos[0], 5 << 12);
  EXPECT_EQ(m->item->mPos[2], 7 << 12);
  for (int i = 0; i < 100; i++) {
    m->Update();
    EXPECT_GE(m->item->mAngles[1], 0);
    EXPECT_LT(m->item->mAngles[1], 4096);
  }
  // Each update turns the model by 60 units and a full turn is 4096, so 100 updates make 6000,
  // which wraps to 1904.
  EXPECT_EQ(m->item->mAngles[1], 6000 % 4096);
  EXPECT_EQ(m->GetX(), 0);
  // Copied out because the region is checked after the model is gone.
  const int region = m->region;
  ASSERT_GE(region, 0);
  EXPECT_STREQ(Regions[region].name, "model");
  delete m;
  EXPECT_EQ(Regions[region].name[0], 0);  // no longer found as loaded
}

TEST_F(ScreenElementTest, AnAnimatedModelTurnsThirtyUnitsAFrameWithoutWrap) {
  SViewport viewport{};
  auto* m = new CModelElement("animmod", &viewport, nullptr, nullptr, 0, 0, 0);
  // The model's data decides which kind of object is made: exactly one of the two pointers is set,
  // here the animated one.
  ASSERT_NE(m->super, nullptr);
  EXPECT_EQ(m->item, nullptr);
  EXPECT_EQ(m->super->mSpeed, 0x10000);
  EXPECT_EQ(GFrameScale, 256);
  for (int i = 0; i < 200; i++) m->Update();
  EXPECT_EQ(m->super->mAngles[1], 6000);  // past one turn, not wrapped
  delete m;
}
