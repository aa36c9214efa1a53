// On-screen messages: the two programs step by step, stacking, deletion, blinking and holding,
// and the message font's setters.
#include <gtest/gtest.h>

#include <vector>

#include "Pc/timer.h"
#include "modes/message.h"
#include "tests/modes/hud_fixture.h"

namespace {

// Steps the message queue frame by frame on the headless display and checks the quads it emits,
// the state it leaves in the message font, and the links of the list. Draw starts a fresh table,
// draws the queue and reads the quads back through Front; Mess_UpdateMessages then moves the
// programs on, so one round of both makes a frame. The queue, its count and the font are globals,
// which the base fixture empties and unloads after a test.
class MessageTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The base set-up has to run first, since it writes the pack and starts the file layer that
    // the font is loaded from.
    Mess_LoadFont("ingame1.fnt", 2, 2);
    // Without the shadow a letter gives one quad, so tests can count letters: "HELD" draws 4.
    Mess_GetFont()->dropShadow = false;
  }
  // Quads linked at the front entry, in drawing order.
  static std::vector<SPrimTexQuad*> Front() {
    std::vector<SPrimTexQuad*> out;
    // The chain starts at the primitive added last, so inserting at the front of the vector turns
    // it round. The cast holds only while nothing but textured quads is linked at entry 0.
    for (SPrimHeader* h = pDoubleBuffer->OT[0].link.get(); h; h = h->next.get())
      out.insert(out.begin(), reinterpret_cast<SPrimTexQuad*>(h));
    return out;
  }
  // Draws the queue into a fresh table; gives the drawn quads.
  static std::vector<SPrimTexQuad*> Draw() {
    Db_BeginFrame();
    Mess_DrawMessages();
    return Front();
  }
  // A one-step program.
  static SMessProgram Step(uint16_t duration, int8_t next, uint8_t blink = 0) {
    // The paired start and end values are equal, so scale, colour and place stay the same
    // whichever frame of the step is drawn.
    return SMessProgram{duration, 1, 0, 256, 256, {200, 100, 50}, {200, 100, 50}, 0, 0, 100, 50, 100, 50,
                        blink, 0, 0, next, 0};
  }
};

}  // namespace

TEST_F(MessageTest, ThePlainMessageGrowsSettlesHoldsAndShrinksOverFortyFrames) {
  static const char text[] = "GOAL";
  Mess_AddMessage(text, GMessProgramPlain, 0, 0, 0);
  std::vector<int> scales;
  int frames = 0;
  // The limit of 100 stops a message that never ends from hanging the test; the count of 40 below
  // then fails instead.
  while (GMessageList && frames < 100) {
    Draw();
    // Read between drawing and updating, because drawing is what sets the font up for the
    // message's current frame.
    scales.push_back(Mess_GetScale());
    EXPECT_EQ(Mess_GetFont()->red, 255);
    EXPECT_EQ(Mess_GetFont()->hAlign, 1);  // centred
    Mess_UpdateMessages();
    frames++;
  }
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(MessCount, 0);
  // Growth is 384 * n / 5 with the fraction cut: 76.8 gives 76, 153.6 gives 153. Frames 5 to 8
  // stay at 384, then the scale falls by 32 a frame to 256.
  const std::vector<int> start = {0, 76, 153, 230, 307, 384, 384, 384, 384, 352, 320, 288, 256};
  EXPECT_EQ(std::vector<int>(scales.begin(), scales.begin() + 13), start);
  EXPECT_EQ(scales[23], 256);  // the last held frame
  EXPECT_EQ(scales[24], 256);  // the shrink starts from normal size
  EXPECT_EQ(scales[39], 0);
}

TEST_F(MessageTest, ThePulsingMessageLastsSixtyFramesInAClimbingRed) {
  static const char text[] = "blue steals!";
  SMessage* m = Mess_AddMessage(text, GMessProgramPulse, 0, 0, 0);
  // Red follows the global blank counter and not the message's age, so the test fixes the counter
  // before drawing and puts it back to 0 at the end.
  GameVblanks = 47;
  Draw();
  EXPECT_EQ(Mess_GetFont()->red, 7 * 12);
  EXPECT_EQ(Mess_GetFont()->green, 100);
  int frames = 1;
  Mess_UpdateMessages();
  while (GMessageList && frames < 100) {
    // Reading m is valid here because it is the sole message, and the loop condition has just
    // shown that it is still queued.
    EXPECT_EQ(m->age, frames);
    Mess_UpdateMessages();
    frames++;
  }
  EXPECT_EQ(frames, 60);
  GameVblanks = 0;
}

TEST_F(MessageTest, StackedMessagesSpreadAroundTheProgramsLineNewestLowest) {
  // The same letter in all four gives quads of equal size, so differences in y come from the
  // placement alone.
  static const char a[] = "A", b[] = "A", c[] = "A", d[] = "A";
  // Held at normal size: step 3 of the plain program.
  Mess_AddMessage(a, GMessProgramPlain + 3, 1, 0, 0);
  Mess_AddMessage(b, GMessProgramPlain + 3, 0, 40, 7);
  Mess_AddMessage(c, GMessProgramPlain + 3, 1, 0, 0);
  Mess_AddMessage(d, GMessProgramPlain + 3, 1, 0, 0);
  std::vector<SPrimTexQuad*> q = Draw();
  ASSERT_EQ(q.size(), 4u);
  // Drawn newest first: d, c, b, a.
  const int base = q[2]->xy0.y - 7;  // the one not stacked: the program's line plus its offset
  // Three stacked messages lie 32 apart around the line: d at +32, c at 0, a at -32. The unstacked
  // b takes no place in that spread.
  EXPECT_EQ(q[0]->xy0.y, base + 32);
  EXPECT_EQ(q[1]->xy0.y, base);
  EXPECT_EQ(q[3]->xy0.y, base - 32);
  EXPECT_EQ(q[2]->xy0.x, q[0]->xy0.x + 40);
}

TEST_F(MessageTest, DeletingByTextComparesThePointer) {
  // Two named arrays have two addresses even when their characters match, which lets the test tell
  // a pointer match from a text match.
  static const char first[] = "1 OF 3 TAPES", same[] = "1 OF 3 TAPES";
  SMessage* older = Mess_AddMessage(first, GMessProgramPlain, 1, 0, 0);
  Mess_AddMessage(same, GMessProgramPlain, 1, 0, 0);
  SMessage* newer = Mess_AddMessage(first, GMessProgramPlain, 1, 0, 0);
  ASSERT_EQ(MessCount, 3);
  Mess_DeleteMessageByText(first);  // the newest with that pointer
  ASSERT_EQ(MessCount, 2);
  EXPECT_EQ(GMessageList->text, same);
  EXPECT_EQ(GMessageList->next, older);
  EXPECT_EQ(older->prev, GMessageList);
  (void)newer;
  Mess_DeleteMessageByText("not queued");
  EXPECT_EQ(MessCount, 2);
  Mess_DeleteMessage(nullptr);
  EXPECT_TRUE(Logged("Tried to delete a NULL pMessage"));
  Mess_DeleteAllMessages();
  EXPECT_EQ(GMessageList, nullptr);
  EXPECT_EQ(MessCount, 0);
}

TEST_F(MessageTest, AHeldStepStaysUntilDeletedAndBlinkingSkipsFrames) {
  static const SMessProgram held[] = {Step(3, MESS_NEXT_HOLD)};
  static const char text[] = "HELD";
  SMessage* m = Mess_AddMessage(text, held, 0, 0, 0);
  // Far more updates than the duration of 3, to show that stepFrame and the age stop there and do
  // not run on.
  for (int i = 0; i < 200; i++) Mess_UpdateMessages();
  ASSERT_EQ(GMessageList, m);
  EXPECT_EQ(m->stepFrame, 3);
  EXPECT_EQ(m->age, 3);  // the age stops with the message
  EXPECT_EQ(Draw().size(), 4u);
  EXPECT_EQ(Mess_GetFont()->red, 200);
  EXPECT_EQ(Mess_GetFont()->blue, 50);
  Mess_DeleteMessage(m);

  // A blink of 2 shows two frames and hides two. stepFrame runs from 0 to 7, so the eighth update
  // ends the message.
  static const SMessProgram blinking[] = {Step(7, MESS_NEXT_END, 2)};
  Mess_AddMessage("B", blinking, 0, 0, 0);
  std::vector<size_t> drawn;
  for (int i = 0; i < 8; i++) {
    drawn.push_back(Draw().size());
    Mess_UpdateMessages();
  }
  EXPECT_EQ(drawn, (std::vector<size_t>{1, 1, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(MessCount, 0);  // a step of 7 shows for 8 frames

  // A jump moves on to the step it names; a step without a duration is reported.
  static const SMessProgram jumping[] = {Step(1, 2), Step(1, MESS_NEXT_END), Step(0, MESS_NEXT_HOLD)};
  // A duration of 1 lasts two frames, so two updates finish step 0, and its next value of 2 skips
  // step 1.
  SMessage* j = Mess_AddMessage("J", jumping, 0, 0, 0);
  Mess_UpdateMessages();
  Mess_UpdateMessages();
  EXPECT_EQ(j->step, jumping + 2);
  Draw();
  EXPECT_TRUE(Logged("Zero duration in message program"));
}

TEST_F(MessageTest, TheMessageFontIsLoadedOnceAndItsSettersChangeItsState) {
  CFont* f = Mess_GetFont();
  EXPECT_TRUE(Mess_FontLoaded());
  EXPECT_TRUE(f->Valid());
  EXPECT_EQ(f->spacing, 2);
  EXPECT_EQ(f->spare, 2);
  EXPECT_EQ(f->shadowX, 2);
  EXPECT_EQ(f->shadowY, 2);
  EXPECT_EQ(f->vAlign, 1);
  Mess_LoadFont("ingame1.fnt", 3, 3);
  EXPECT_TRUE(Logged("Only 1 mess font is allowed.  Use the new fonttools code."));
  EXPECT_EQ(f->spacing, 2);

  // The justify numbers are not the font's own alignment numbers: 0 and 1 change places, 2 stays
  // 2.
  const int justify[][2] = {{0, 1}, {1, 0}, {2, 2}};
  for (auto [j, align] : justify) {
    Mess_SetJustify(j);
    EXPECT_EQ(f->hAlign, align);
  }
  Mess_SetScale(188);
  // The font keeps the scale times 16 (188 becomes 3008), while Mess_GetScale gives back the plain
  // 188.
  EXPECT_EQ(f->scale, 188 * 16);
  EXPECT_EQ(Mess_GetScale(), 188);
  Mess_SetColour(1, 2, 3);
  EXPECT_EQ(f->blue, 3);
  Mess_SetSort(1);
  EXPECT_FALSE(Logged("Illegal sort value"));
  Mess_SetSort(2);
  EXPECT_TRUE(Logged("Illegal sort value"));
  Mess_SetCurrentFont();
  EXPECT_TRUE(Logged("Mess_SetCurrentFont is no longer used.\n"));

  Mess_UnloadFont();
  EXPECT_FALSE(Mess_FontLoaded());
  // The font object outlives its unloading: f can still be asked, and reports that it is no longer
  // valid.
  EXPECT_FALSE(f->Valid());
  EXPECT_FALSE(FontTools_IsLoaded("ingame1.fnt"));
  Mess_UnloadFont();
  EXPECT_TRUE(Logged("No mess font exists"));
  // Printing without a font draws nothing.
  Mess_AddMessage("X", GMessProgramPlain + 3, 0, 0, 0);
  EXPECT_EQ(Draw().size(), 0u);
}
