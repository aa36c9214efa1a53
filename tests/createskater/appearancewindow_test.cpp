// The appearance window over a dressed preview skater: complexion and head steps, torso and
// logo, the colour items and what enables them, the legs' effect on shins and shoes, and the
// preview framing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "core/pad.h"
#include "createskater/appearancewindow.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/fontslots.h"
#include "render/m3d.h"
#include "skater/skatermanager.h"
#include "tests/createskater/custom_fixture.h"
#include "tests/frontend/frontfixture.h"

namespace {

using namespace qvtest;

// Heads 0 (light), 1 (light with a cap), 2 (medium), 3 (dark), 4 (dark with a cap); torsos
// 5 (tee), 6 (its logo), 7 (long sleeves), 8 (bare); legs 9; shins 10; shoes 11.
qvcretex::File EditorLooks(uint8_t legsFlag) {
  // The legs flag goes straight to Looks: the fixture parses one file with 1, whose legs leave the
  // shins showing, and one with 0, whose legs hide them. Heads are replaced and the bare torso is
  // added last, which gives the numbering above.
  qvcretex::File f = Looks(legsFlag);
  f.heads = {{"a", "headskn1.bmp", "", "Light"},
             {"b", "headskb1.bmp", "capblue0.bmp", "Light Cap"},
             {"a", "headskn2.bmp", "", "Medium"},
             {"a", "headskn3.bmp", "", "Dark"},
             {"b", "headskb3.bmp", "capblue0.bmp", "Dark Cap"}};
  f.torsos.push_back({"noshirt", 0, "chestsk1.bmp", "uarmtee0.bmp", "", "", "Bare"});
  return f;
}

// Fixture that puts a real window over a real skater. Open builds both, Step plays one button
// press through a whole frame, and Shown and Item read the menu back. The window works on the
// skater and on record 1 of GCustomInfo, so a test can check the same choice in the window's ids,
// in the skater's texture names and in the record.
class AppearanceWindow : public CustomSkaterTest {
 protected:
  void SetUp() override {
    CustomSkaterTest::SetUp();
    // Font slots, their names and the pads are globals that outlive a test, so they are emptied
    // here; a press left over from an earlier test would otherwise act in this one's first frame.
    FontTools_ClearSlots();
    memset(FontSlotNames, 0, sizeof(FontSlotNames));
    memset(Pads, 0, sizeof(Pads));
  }
  // The window goes first because its destructor still writes its ids into the record and it was
  // built on the skater. The databases go after the skater that was dressed from them. Pointers
  // never filled are null, which delete accepts.
  void TearDown() override {
    delete window;
    delete skater;
    delete shortLegs;
    delete longLegs;
    // The loop variable is a reference to the slot itself, so the null is stored in FontSlots and
    // no deleted font stays reachable there.
    for (CFont*& f : FontSlots) {
      delete f;
      f = nullptr;
    }
    CustomSkaterTest::TearDown();
  }
  static CTextureSetDatabase* Parse(uint8_t legsFlag) {
    auto* db = new CTextureSetDatabase(0);
    const std::vector<uint8_t> image = qvcretex::Write(EditorLooks(legsFlag));
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void and
    // this one returns the database.
    EXPECT_TRUE(db->Parse(image.data(), int32_t(image.size()), "cretex.bin"));
    return db;
  }
  // The slot-1 skater dressed with the record's looks, and the window over it.
  void Open(int head, int torso, int logo) {
    std::vector<PackFile> files;
    for (const char* font : {"Q9MENU1.FNT", "Q9SKATA2.FNT"}) files.push_back({"data/", font, qvfront::MenuFontFile()});
    for (const char* picture : {"Q9ARROW6.BMP", "Q9ARROW7.BMP"}) files.push_back({"data/", picture, qvfront::Picture(8, 8)});
    Start(1, files);
    Db_Init(0, 0, 1);
    Db_BeginFrame();
    shortLegs = Parse(1);
    longLegs = Parse(0);
    // Five heads, four torsos and one each of legs, shins and shoes make 12; the ids used below
    // depend on this numbering.
    ASSERT_EQ(shortLegs->mCount, 12);
    GSkaterManager.mCurrent = 0;
    GSkaterManager.SetCustom(0, 1);
    // Slot order is head, torso, logo, an unused 0 here, legs, shins, shoes. A logo id equal to
    // the torso id means no logo, so Open(0, 5, 5) is a plain tee and Open(0, 5, 6) the tee with
    // its logo.
    const int32_t ids[CUSTOM_TEXSET_SLOTS] = {head, torso, logo, 0, 9, 10, 11};
    memcpy(GCustomInfo[1].textureSetIds, ids, sizeof(ids));
    // A start index other than 0 shows that the window reads the record: the shirt item opens on
    // 3, and one step right makes it 4.
    GCustomInfo[1].shirtColour = 3;
    skater = Make();
    // ApplyTextureSet and ApplyBodySets take no database argument, so this global has to be set
    // before the skater is dressed. A test can swap it later to change what the same ids mean.
    GBuildTexSetDb = shortLegs;
    // Heads 0 and 1 are tone 0, head 2 is tone 1, heads 3 and 4 are tone 2. The tone must agree
    // with the head, since the body textures are picked by it.
    const int tone = head >= 3 ? 2 : head == 2 ? 1 : 0;
    skater->ApplyTextureSet(TEXSET_HEAD, head, tone);
    skater->ApplyBodySets(logo, 9, 10, tone);
    skater->ApplyTextureSet(TEXSET_SHOES, 11, tone);
    window = new CAppearanceWindow(skater, 0, 0);
  }
  // One frame of the editor: input, update, drawing.
  int Frame() {
    // Input comes first so that the update and drawing already show its effect. They also run when
    // the result is not 0, which is harmless here as the window is still alive.
    const int result = window->HandleInput();
    window->Update();
    window->Draw(0, 0);
    return result;
  }
  // Highlights the item, presses one button on pad 0 and runs a frame. The window clears the press
  // it uses, so every further step has to set it again.
  void Step(int id, int button) {
    window->mMenu->Highlight(id);
    Pads[0].buttons[button].pressed = 1;
    Frame();
  }
  // Column 0 holds an item's label and column 1 its value. The tests draw the window before
  // calling this, after changing ids by hand as well as after a step.
  std::string Shown(int id) {
    for (CMenuItem* item : window->mItems)
      if (item->id == id) return static_cast<CColumnItem*>(item)->columns[1].text;
    return "?";
  }
  CMenuItem* Item(int id) {
    for (CMenuItem* item : window->mItems)
      if (item->id == id) return item;
    return nullptr;
  }
  CTextureSetDatabase* shortLegs = nullptr;
  CTextureSetDatabase* longLegs = nullptr;
  CCustomSkater* skater = nullptr;
  CAppearanceWindow* window = nullptr;
};

TEST_F(AppearanceWindow, OpensOnTheRecordsLooksAndWritesTheIdsBack) {
  // Head 4 is the second dark head, so the window has to work back to tone 2 and to head 3, the
  // first of that complexion, while keeping 4 as the chosen head.
  Open(4, 5, 6);
  EXPECT_EQ(window->mSkinTone, 2);
  EXPECT_EQ(window->mComplexionRoot, 3);
  EXPECT_EQ(window->mIds[0], 4);
  EXPECT_EQ(window->mColourItems[1]->GetIndex(), 3);
  const int ids[APPEAR_ITEMS] = {11, 8, 4, 9, 1, 5, 6, 10, 7, 2, 3, -1};
  for (int i = 0; i < APPEAR_ITEMS; i++) EXPECT_EQ(window->mItems[i]->id, ids[i]) << i;
  EXPECT_EQ(window->mMenu->separator, 1);
  Frame();
  EXPECT_EQ(Shown(APPEAR_COMPLEXION), "Type 3");
  EXPECT_EQ(Shown(APPEAR_HEAD), "Dark Cap");
  EXPECT_EQ(Shown(APPEAR_TORSO), "Tee");
  EXPECT_EQ(Shown(APPEAR_LOGO), "Logo");
  EXPECT_EQ(Shown(APPEAR_LEGS), "Shorts");
  EXPECT_EQ(Shown(APPEAR_SHOES), "Skate");
  EXPECT_STREQ(static_cast<CColumnItem*>(Item(APPEAR_LOGO))->columns[0].text, "Logo");
  // A bare torso calls its logos tattoos.
  window->mIds[1] = window->mIds[2] = 8;
  window->Draw(0, 0);
  EXPECT_STREQ(static_cast<CColumnItem*>(Item(APPEAR_LOGO))->columns[0].text, "Tattoo");
  EXPECT_EQ(Shown(APPEAR_LOGO), "None");

  // Cross walks down the menu, Continue goes on, triangle goes back.
  window->mMenu->Highlight(APPEAR_SHOES);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  // 0 keeps the editor open, 1 means go on and 2 means go back. Cross gives 1 only when Continue
  // is already highlighted; on the shoes it just moves the highlight there.
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(window->mMenu->GetHighlightedId(), APPEAR_CONTINUE);
  Pads[0].buttons[PAD_CROSS].pressed = 1;
  EXPECT_EQ(Frame(), 1);
  Pads[0].buttons[PAD_TRIANGLE].pressed = 1;
  EXPECT_EQ(Frame(), 2);

  window->mIds[6] = 7;
  // The ids reach the record when the window is destroyed, so it is deleted inside the test. The
  // pointer is then nulled to keep TearDown from deleting it a second time. Torso 8 was set
  // further up.
  delete window;
  window = nullptr;
  EXPECT_EQ(GCustomInfo[1].textureSetIds[6], 7);
  EXPECT_EQ(GCustomInfo[1].textureSetIds[1], 8);
}

TEST_F(AppearanceWindow, ComplexionPastTheLastToneWrapsToTheFirstHeadRoot) {
  Open(3, 5, 5);
  // The digit in a skin texture's name is the tone plus one: tone 2 wears handopn3.bmp, and after
  // the wrap to tone 0 it is handopn1.bmp.
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HAND], "handopn3.bmp");
  Step(APPEAR_COMPLEXION, PAD_RIGHT);
  EXPECT_EQ(window->mSkinTone, 0);
  EXPECT_EQ(window->mIds[0], 0);
  EXPECT_EQ(window->mComplexionRoot, 0);
  EXPECT_FALSE(Pads[0].buttons[PAD_RIGHT].pressed);
  EXPECT_EQ(Pixel(T_HEAD), Index("headskn1.bmp"));
  // The body follows the new tone.
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_HAND], "handopn1.bmp");
  EXPECT_EQ(Pixel(T_HAND), Index("handopn1.bmp"));
  EXPECT_EQ(Shown(APPEAR_COMPLEXION), "Type 1");
  // Heads step within the complexion: the capped head, then back to the root.
  Step(APPEAR_HEAD, PAD_RIGHT);
  EXPECT_EQ(window->mIds[0], 1);
  Step(APPEAR_HEAD, PAD_RIGHT);
  // Head 2 comes next in the file but belongs to the medium complexion, so stepping past head 1
  // returns to 0 and leaves the tone alone.
  EXPECT_EQ(window->mIds[0], 0);
  // Left from the first tone wraps to the last.
  Step(APPEAR_COMPLEXION, PAD_LEFT);
  EXPECT_EQ(window->mSkinTone, 2);
  EXPECT_EQ(window->mIds[0], 3);
}

TEST_F(AppearanceWindow, ANewTorsoStyleResetsTheLogo) {
  Open(0, 5, 6);
  window->RefreshColors();
  EXPECT_EQ(Item(APPEAR_LOGO)->selectable, 1);
  Step(APPEAR_TORSO, PAD_RIGHT);
  // The step goes from 5 to 7 because set 6 is the tee's logo and not a torso style. The logo id
  // follows to 7, which reads as no logo.
  EXPECT_EQ(window->mIds[1], 7);
  EXPECT_EQ(window->mIds[2], 7);
  EXPECT_EQ(Shown(APPEAR_LOGO), "None");
  EXPECT_EQ(Shown(APPEAR_TORSO), "Long");
  // Long sleeves have no logo to step to.
  EXPECT_EQ(Item(APPEAR_LOGO)->selectable, 0);
  Step(APPEAR_TORSO, PAD_LEFT);
  // Going back to the tee gives logo id 5, not the 6 it was opened with: the earlier logo is not
  // remembered.
  EXPECT_EQ(window->mIds[2], 5);
  EXPECT_EQ(Item(APPEAR_LOGO)->selectable, 1);
  Step(APPEAR_LOGO, PAD_RIGHT);
  EXPECT_EQ(window->mIds[2], 6);
  EXPECT_EQ(Shown(APPEAR_LOGO), "Logo");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_CHEST], "chestlg0.bmp");
}

TEST_F(AppearanceWindow, AHeadWithoutACapDisablesTheCapColour) {
  Open(0, 5, 5);
  // Hue 33 and saturation 99 are marker values. The cap item is set to colour 5, so if a refresh
  // applied a disabled item, the markers would be overwritten.
  skater->mColours[TEXPART_CAP] = SCustomColour{33, 99, 77, 0};
  window->mColourItems[0]->SetIndex(5);
  window->RefreshColors();
  EXPECT_EQ(window->mColourItems[0]->selectable, 0);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].hue, 33);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].saturation, 99);
  // With the capped head the item's colour goes to the cap.
  Step(APPEAR_HEAD, PAD_RIGHT);
  ASSERT_EQ(window->mIds[0], 1);
  EXPECT_EQ(window->mColourItems[0]->selectable, 1);
  EXPECT_EQ(skater->mColours[TEXPART_CAP].saturation, CustomColorTable[5][1]);
  EXPECT_TRUE(window->HasOption(1));
  EXPECT_TRUE(window->HasOption(3));
}

TEST_F(AppearanceWindow, TheSleevesFollowTheShirtUntilChangedAlone) {
  Open(0, 5, 5);
  Step(APPEAR_SHIRT_COLOUR, PAD_RIGHT);
  // Index 1 is the shirt, 2 the sleeves and 3 the pants. The shirt goes from 3 to 4 and takes the
  // sleeves along; the sleeves then go to 5 alone and the shirt stays on 4.
  EXPECT_EQ(window->mColourItems[1]->GetIndex(), 4);
  EXPECT_EQ(window->mColourItems[2]->GetIndex(), 4);
  Step(APPEAR_SLEEVE_COLOUR, PAD_RIGHT);
  EXPECT_EQ(window->mColourItems[2]->GetIndex(), 5);
  EXPECT_EQ(window->mColourItems[1]->GetIndex(), 4);
  EXPECT_EQ(skater->mColours[TEXPART_UPPER_ARM].saturation, CustomColorTable[5][1]);
  Step(APPEAR_PANTS_COLOUR, PAD_LEFT);
  EXPECT_EQ(window->mColourItems[3]->GetIndex(), CUSTOM_COLOURS - 1);
  window->StoreColorIndexes();
  EXPECT_EQ(skater->mColourIndexes[1], 4);
  EXPECT_EQ(skater->mColourIndexes[2], 5);
  EXPECT_EQ(skater->mColourIndexes[3], CUSTOM_COLOURS - 1);
  // Only the chest and upper arm can be asked about.
  EXPECT_FALSE(window->IsSkinToned(TEXPART_CHEST));
  EXPECT_FALSE(window->IsSkinToned(TEXPART_SHOE));
  EXPECT_NE(Log().find("You weren't supposed to call this function with this texpart"), std::string::npos);
}

TEST_F(AppearanceWindow, LegsWithoutShinsHideThemAndLengthenTheShoes) {
  Open(0, 5, 5);
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_SHOE], "shoeskt0.bmp");
  window->RefreshColors();
  EXPECT_EQ(Item(APPEAR_SHINS)->selectable, 1);
  window->Draw(0, 0);
  EXPECT_EQ(Shown(APPEAR_SHINS), "Socks");
  GBuildTexSetDb = longLegs;  // the same legs, now without shins
  // There is a single legs set, so the step comes round to id 9 again. It is still applied anew,
  // now from the other database, and the shoes change from shoeskt0 to shoelkt0 with it.
  Step(APPEAR_LEGS, PAD_RIGHT);
  EXPECT_EQ(Item(APPEAR_SHINS)->selectable, 0);
  EXPECT_EQ(Shown(APPEAR_SHINS), "");
  EXPECT_STREQ(skater->mTexPartNames[TEXPART_SHOE], "shoelkt0.bmp");
  EXPECT_EQ(Pixel(T_SHOE), Index("shoelkt0.bmp"));
  EXPECT_FALSE(window->HasOption(7));
}

TEST_F(AppearanceWindow, ThePreviewIsFramedForTheHighlightedItem) {
  Open(0, 5, 5);
  struct {
    int id, y, z, top;
  } cases[] = {{APPEAR_COMPLEXION, -65, -288, 0}, {APPEAR_CONTINUE, -65, -288, 0}, {APPEAR_SHINS, -15, -192, 40},
               {APPEAR_SHOES, -15, -192, 40},     {APPEAR_CAP_COLOUR, -120, -168, 40}, {APPEAR_HEAD, -120, -168, 40},
               {APPEAR_PANTS_COLOUR, -30, -192, 40}, {APPEAR_LEGS, -30, -192, 40}, {APPEAR_LOGO, -115, -168, 40},
               {APPEAR_SHIRT_COLOUR, -115, -168, 40}, {APPEAR_SLEEVE_COLOUR, -115, -168, 40},
               {APPEAR_TORSO, -115, -168, 40}};
  // Head 0 has no cap, so its colour item would be disabled; both items are enabled by hand to let
  // the loop highlight them.
  window->mColourItems[0]->selectable = 1;
  Item(APPEAR_LOGO)->selectable = 1;
  for (const auto& c : cases) {
    window->mMenu->Highlight(c.id);
    // The camera starts with nonzero numbers so that the zeros expected below must have been
    // written by the call.
    SPreviewCamera camera = {{1, 2, 3}, {9, 9, 9}};
    SViewport viewport = {};
    window->GetPreviewCamera(&camera, &viewport);
    EXPECT_EQ(camera.angles[1], 0) << c.id;
    EXPECT_EQ(camera.position[0], 0) << c.id;
    EXPECT_EQ(camera.position[1], c.y) << c.id;
    EXPECT_EQ(camera.position[2], c.z) << c.id;
    // Top and height are in units of a 240-line screen. With a ScreenHeight of 480, a top of 40
    // becomes 80 and the bottom, 40 + 202, becomes 484, slightly below the screen edge.
    const int height = c.top ? 202 : 240;
    EXPECT_EQ(viewport.left, 0) << c.id;
    EXPECT_EQ(viewport.right, ScreenWidth) << c.id;
    EXPECT_EQ(viewport.top, c.top * ScreenHeight / 240) << c.id;
    EXPECT_EQ(viewport.bottom, (c.top + height) * ScreenHeight / 240) << c.id;
    EXPECT_EQ(viewport.centreX, ScreenWidth / 2) << c.id;
  }
  // While hidden, the window gives the full-figure view at -288, even with the head highlighted,
  // which otherwise brings the camera to -168.
  window->hidden = 1;
  window->mMenu->Highlight(APPEAR_HEAD);
  SPreviewCamera camera = {};
  SViewport viewport = {};
  window->GetPreviewCamera(&camera, &viewport);
  EXPECT_EQ(camera.position[2], -288);
  window->GetPreviewCamera(nullptr, &viewport);
  EXPECT_NE(Log().find("No camera"), std::string::npos);
}

}  // namespace
