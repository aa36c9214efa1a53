// Text windows: line counts, scrolling in from either end, colours, and where the lines and the
// title are printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/font.h"
#include "render/m3d.h"
#include "render/textwindow.h"
#include "tests/render/screen_prims.h"

namespace {

using qvscreen::Chain;

// Fixture and tests that build text windows and read the results back from the window, the font
// queue, the log and the primitive chains. New windows go to the head of the global TextWindows
// list, and deleting one unlinks it, so teardown can empty the list by deleting its head until
// none is left. Setup resets the font queue, so the strings a test reads back are those it printed
// itself. Queue and Lines turn both sources into string vectors that can be compared whole.
class TextWindow : public qvscreen::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Font_ResetQueue();
  }
  void TearDown() override {
    while (TextWindows) delete TextWindows;
    FrameTest::TearDown();
  }
  // The queued strings, as printed.
  static std::vector<std::string> Queue() {
    std::vector<std::string> out;
    // The queue ends at the first entry with its end flag set, or at FONT_QUEUE_LENGTH when it is
    // full.
    for (int i = 0; i < FONT_QUEUE_LENGTH && !FontQueue[i].end; i++) out.push_back(FontQueue[i].text);
    return out;
  }
  static std::vector<std::string> Lines(const CTextWindow& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.LineCount(); i++) {
      // The number bit decides which accessor holds the line's value. The "#" keeps a number line
      // distinct from a text line with the same digits, and a null text reads as an empty string.
      if (w.LineFlags(i) & TEXTWINDOW_NUMBER_BIT)
        out.push_back("#" + std::to_string(w.LineNumber(i)));
      else
        out.push_back(w.LineText(i) ? w.LineText(i) : "");
    }
    return out;
  }
};

}  // namespace

TEST_F(TextWindow, LineCountFollowsTheHeight) {
  // Height and expected lines: 8 units are taken off, the rest is divided by 8 and rounded down,
  // and the result never drops below 0. So 72 gives 8, 15 gives 0 and 240 gives 29.
  const int rows[][2] = {{72, 8}, {16, 1}, {15, 0}, {8, 0}, {3, 0}, {-20, 0}, {240, 29}};
  for (const auto& r : rows) {
    auto* w = new CTextWindow("T", 0, 0, 100, r[0]);
    EXPECT_EQ(w->LineCount(), r[1]) << r[0];
    w->AddAtBottom("x");  // harmless on a window without lines
    delete w;
  }
  EXPECT_EQ(TextWindows, nullptr);
}

TEST_F(TextWindow, AddingScrollsAndDropsTheLineThatFallsOut) {
  CTextWindow* w = new CTextWindow("Log", 10, 20, 120, 40);  // 4 lines
  ASSERT_EQ(w->LineCount(), 4);
  w->AddAtBottom("a");
  w->AddAtBottom("b");
  w->AddNumberAtBottom(-12);
  w->AddAtBottom("c");
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"a", "b", "#-12", "c"}));
  w->SetLineColour(0, 2);
  w->AddAtBottom("d");  // full: "a" drops, its colour goes with it
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"b", "#-12", "c", "d"}));
  EXPECT_EQ(w->LineFlags(0), 0);
  w->SetLineColour(1, 3);
  // Adding at the top pushes lines out at the bottom: "d" goes here and "c" with the next call.
  w->AddAtTop("top");
  w->AddNumberAtTop(7);
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"#7", "top", "b", "#-12"}));
  // Colour and number bit travel with the line: -12 was coloured at index 1 and two insertions
  // moved it to index 3.
  EXPECT_EQ(w->LineFlags(3), TEXTWINDOW_NUMBER_BIT | 3);
  w->SetLine(3, "s");  // the number bit goes, the colour stays
  EXPECT_EQ(w->LineFlags(3), 3);
  w->SetLineNumber(1, 99);
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"#7", "#99", "b", "s"}));
  w->Clear();
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(w->LineFlags(3), 0);
}

TEST_F(TextWindow, BadLinesAndColoursAreReportedAndChangeNothing) {
  CTextWindow* w = new CTextWindow("T", 0, 0, 100, 24);  // 2 lines
  // With 2 lines the valid indices are 0 and 1, so these calls miss on either side.
  w->SetLine(2, "x");
  w->SetLineNumber(-1, 5);
  EXPECT_NE(Log().find("Bad line number"), std::string::npos);
  // Colour 3 is accepted in the test above; 4 is the first value refused.
  w->SetLineColour(1, 4);
  EXPECT_NE(Log().find("Bad colour number"), std::string::npos);
  EXPECT_EQ(w->LineFlags(1), 0);
  EXPECT_EQ(Lines(*w), (std::vector<std::string>{"", ""}));
}

TEST_F(TextWindow, PrintingPlacesLinesUnderTheTitleInTheirColours) {
  CTextWindow* older = new CTextWindow("First", 100, 50, 80, 32);  // 3 lines
  older->SetLine(0, "one");
  older->SetLineNumber(2, 305);
  older->SetLineColour(2, 2);
  CTextWindow* newer = new CTextWindow(nullptr, 300, 10, 80, 16);  // no title
  newer->SetLine(0, "n");
  newer->SetLineColour(0, 1);
  EXPECT_EQ(TextWindows, newer);
  TextWindow_PrintAll();
  EXPECT_EQ(Queue(), (std::vector<std::string>{"n", "one", "305", "First"}));
  struct Want {
    int x, y;
    uint32_t colour;
  } want[] = {
      {307, 14, 0x2CFFFFFFu},                          // colour 1 white
      {107, 54, 0x2C004646u},                          // colour 0 (70, 70, 0)
      {107, 70, 0x2C00FF00u},                          // colour 2 green, line 2
      {107, 43, 0x2C006400u},                          // the title, (0, 100, 0), 7 above
  };
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(FontQueue[i].x, want[i].x) << i;
    EXPECT_EQ(FontQueue[i].y, want[i].y) << i;
    EXPECT_EQ(uint32_t(FontQueue[i].colour), want[i].colour) << i;
    EXPECT_EQ(FontQueue[i].large, 0);
  }
  // Unlinking keeps the list whole.
  delete older;
  EXPECT_EQ(TextWindows, newer);
  EXPECT_EQ(newer->next, nullptr);
}

TEST_F(TextWindow, BoxesGoIntoEntryOneOfTheViewTable) {
  CTextWindow* w = new CTextWindow("T", 256, 120, 128, 60);
  EXPECT_EQ(w->box.hdr.code, PRIM_FLAT_QUAD);
  EXPECT_EQ(w->box.hdr.r, 50);
  // Box corners are scaled by 2 across and 3.2 down: 256 becomes 512, 120 becomes 384, and the far
  // corner (384, 180) becomes (768, 576).
  EXPECT_EQ(w->box.xy0.x, 512);
  EXPECT_EQ(w->box.xy0.y, 384);
  EXPECT_EQ(w->box.xy3.x, 768);
  EXPECT_EQ(w->box.xy3.y, 576);
  SViewport viewport = {};
  viewport.near = 200;
  // Put back at the end, because the replacement is a local that dies with this test.
  SViewport* saved = pCurrentViewport;
  pCurrentViewport = &viewport;
  pDoubleBuffer->CurrentViewOT = pDoubleBuffer->ViewOT;
  TextWindow_LinkAll();
  std::vector<SPrimHeader*> chain = Chain(&pDoubleBuffer->ViewOT[1]);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0], &w->box.hdr);
  EXPECT_FLOAT_EQ(w->box.depth, 50.0f);
  Db_BeginFrame();
  // With the main table current, the box goes into its entry 1 instead and carries no depth.
  pDoubleBuffer->CurrentViewOT = pDoubleBuffer->OT;
  TextWindow_LinkAll();
  EXPECT_EQ(w->box.depth, PRIM_DEPTH_NONE);
  EXPECT_EQ(Chain(&pDoubleBuffer->OT[1]).size(), 1u);
  pCurrentViewport = saved;
}
