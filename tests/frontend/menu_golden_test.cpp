// A drawn menu compared with the reviewed picture: a title, three items (one that cannot be
// chosen), the cursors beside the highlighted one and the backdrop beneath them.
#include <gtest/gtest.h>

#include <string>

#include "Pc/d3dfunc.h"
#include "Pc/colourtab.h"
#include "Pc/d3dpoly.h"
#include "frontend/menu.h"
#include "tests/frontend/frontfixture.h"
#include "tests/support/golden.h"

namespace {

class MenuGolden : public qvfront::FrontTest {
 protected:
  int DisplayWidth() const override { return 256; }
  int DisplayHeight() const override { return 120; }
};

}  // namespace

TEST_F(MenuGolden, APlainMenuMatchesTheReviewedPicture) {
  CMenuProperties props;
  props.CopyFont(font);
  // Images live in the pool: the quads they draw point back at their texture nodes.
  auto* left = new CBmpImage("arrow.bmp", 1, 0, 0);
  auto* right = new CBmpImage("arrow.bmp", 1, 0, 0);
  CTitleItem title(-1, "MENU", &props, 1);
  CTextItem start(1, "START", &props);
  CTextItem options(2, "OPTIONS", &props);
  options.selectable = 0;
  CTextItem quit(3, "QUIT", &props);
  CMenu menu(0, 0, 512, 240, 1, 1, 6, 0);
  menu.backdrop = 1;
  menu.SetCursors(left, right, 8);
  menu.AddItem(&title);
  menu.AddItem(&start);
  menu.AddItem(&options);
  menu.AddItem(&quit);
  menu.HighlightFirst();
  menu.Layout();
  menu.HandleInput(MENU_DOWN);  // past the item that cannot be chosen
  ASSERT_EQ(menu.GetHighlightedId(), 3);
  D3dpoly_Init();
  Gamma = 1.0f;
  D3dpoly_BuildGammaTables();
  BackgroundColour = 0x102030;
  Db_ApplyBackgroundColour();
  Db_BeginFrame();
  menu.Draw();
  Db_EndFrame();
  std::string shot = dir.path() + "\\menu.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pPrimarySurface, 256, 120);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/menu_plain.bmp";
  if (qvtest::UpdateGolden(golden, dir.file("menu.bmp"))) GTEST_SKIP() << "wrote " << golden;
  qvtest::ExpectNearGolden(golden, dir.file("menu.bmp"), 256, 120);
  delete left;
  delete right;
}
