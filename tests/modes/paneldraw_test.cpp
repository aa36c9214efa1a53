// The HUD's drawing: its set-up and tear-down, the combo value, timer, letters, trick-text
// effects, the balance meter and rectangles, and one drawn HUD against its reviewed picture.
#include <gtest/gtest.h>

#include <string>

#include "Pc/colourtab.h"
#include "Pc/d3dfunc.h"
#include "Pc/d3dpoly.h"
#include "Pc/timer.h"
#include "core/views.h"
#include "modes/tag.h"
#include "tests/modes/hud_fixture.h"
#include "tests/support/golden.h"

namespace {

class PanelDrawTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    GLayout = 0;
    GameVblanks = 0;
    GPanelDisplayOn = 1;
    Career_BackupOptions();
    Panel_Init();
    ScorePanelImage = new CBmpImage("scorep.bmp", 1, 64, 64);
    SpecialBarImage = new CBmpImage("spec_bar.bmp", 1, 64, 64);
    for (CBmpImage* i : {ScorePanelImage, SpecialBarImage}) i->tinted = true;
  }
  void TearDown() override {
    delete ScorePanelImage;
    delete SpecialBarImage;
    ScorePanelImage = SpecialBarImage = nullptr;
    while (MechList) delete MechList;
    if (PanelInitialised) Panel_Uninit();
    GPanelDisplayOn = 1;
    GameVblanks = 0;
    HudTest::TearDown();
  }
  // Records linked at the front entry.
  // Records of a kind (whatever their raw and semi-transparent flags) at the front entry.
  static int FrontCount(uint8_t code) {
    int n = 0;
    for (SPrimHeader* h = pDoubleBuffer->OT[0].link.get(); h; h = h->next.get())
      if ((h->code & ~(PRIM_FLAG_SEMITRANS | PRIM_FLAG_RAW)) == code) n++;
    return n;
  }
  static void Frame() {
    Db_BeginFrame();
    Panel_DrawAll();
  }
  // A one-player skater in its natural stance with the HUD's fonts.
  CRuvak* Skater() {
    CRuvak* s = Make(0);
    if (s->RidesSwitch()) s->mDrawMode ^= SKATER_FLAG_STANCE;
    s->mPanel.mBeepMark = 600;
    return s;
  }
};

}  // namespace

TEST_F(PanelDrawTest, InitLoadsTheFontsAndSpritesAndUninitFreesThem) {
  for (const char* f : {"time.fnt", "score.fnt", "q9tricks.fnt"}) EXPECT_TRUE(FontTools_IsLoaded(f)) << f;
  EXPECT_TRUE(Mess_FontLoaded());
  EXPECT_TRUE(PanelTrickFont.Valid());
  for (CBmpImage* sprite : {PanelSwitchSprite, PanelStanceSprite, PanelStanceSwitchSprite, PanelAirSprite})
    ASSERT_NE(sprite, nullptr);
  EXPECT_NE(CBloodTextEffect::Sprite, nullptr);
  Panel_Uninit();
  EXPECT_TRUE(Logged("Panel_Uninit()\n"));
  EXPECT_FALSE(FontTools_IsLoaded("score.fnt"));
  EXPECT_FALSE(Mess_FontLoaded());
  EXPECT_EQ(PanelSwitchSprite, nullptr);
  EXPECT_EQ(CBloodTextEffect::Sprite, nullptr);
  EXPECT_FALSE(PanelTrickFont.Valid());
  // A HUD that was never set up has nothing to free.
  Panel_Uninit();
  EXPECT_FALSE(Logged("Sprite does not exist"));
  // Setting up twice is reported.
  Panel_Init();
  Panel_Init();
  EXPECT_TRUE(Logged("Sprite should be empty"));
}

TEST_F(PanelDrawTest, TheShownMultiplierDiffersFromTheLandedOneFromEightTricks) {
  CRuvak* s = Skater();
  static const char* const names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (const char* n : names) s->mPanel.AddTrick(n, 100, 1, 1, -1);
  Frame();
  // Shown: 800 x 7.5; landed: 800 x 8.
  EXPECT_EQ(s->mPanel.mShownCombo, 6000);
  EXPECT_EQ(s->mPanel.GetComboScore(), 6400);
  // Seven tricks show and land the same.
  s->mPanel.mTrickCount = 7;
  Frame();
  EXPECT_EQ(s->mPanel.mShownCombo, 700 * 7);
  EXPECT_EQ(s->mPanel.GetComboScore(), 700 * 7);
}

TEST_F(PanelDrawTest, ALandingFlashesTheComboThenTheTotalDrains) {
  CRuvak* s = Skater();
  s->mPanel.AddTrick("KICKFLIP", 100, 0, 1, -1);
  s->mPanel.AddTrick("HEELFLIP", 100, 0, 1, -1);
  Frame();
  EXPECT_EQ(s->mPanel.mShownCombo, 400);
  s->mPanel.Land();
  EXPECT_EQ(s->mPanel.mLandedTotal, 400);
  for (int i = 0; i < 39; i++) Frame();
  EXPECT_EQ(s->mPanel.mFlash, 1);
  EXPECT_EQ(s->mPanel.mScore, 0u);  // nothing counted while the landing flashes
  for (int i = 0; i < 20; i++) Frame();
  EXPECT_EQ(s->mPanel.mScore, 400u);
  EXPECT_EQ(s->mPanel.mLandedTotal, 0);
}

TEST_F(PanelDrawTest, WithThePanelDisplayOffNoComboIsShownButTheScoreStillGrows) {
  CRuvak* s = Skater();
  GPanelDisplayOn = 0;
  Career_BackupOptions();
  s->mPanel.AddTrick("KICKFLIP", 100, 0, 1, -1);
  Frame();
  EXPECT_EQ(s->mPanel.mShownCombo, 0);
  s->mPanel.Land();
  EXPECT_EQ(s->mPanel.mFlash, 0);
  for (int i = 0; i < 10; i++) Frame();
  EXPECT_EQ(s->mPanel.mScore, 100u);
}

TEST_F(PanelDrawTest, AScoreOfTenMillionShowsYowza) {
  CRuvak* s = Skater();
  GameVblanks = 5;
  s->mPanel.mScore = 9999999;
  Frame();
  EXPECT_EQ(s->mPanel.mScoreStyle.red, 128);
  s->mPanel.mScore = 10000000;
  Frame();
  EXPECT_EQ(s->mPanel.mScoreStyle.red, 60);
  EXPECT_EQ(s->mPanel.mScoreStyle.green, 100);
}

TEST_F(PanelDrawTest, TheTimerBeepsFasterInTheLastTenSeconds) {
  CRuvak* s = Skater();
  int beeps = 0, last = 600;
  for (int left = 620; left > 0; left--) {
    s->mEndOfRunTime = GGameClock + left;
    Frame();
    if (s->mPanel.mBeepMark != last) {
      beeps++;
      EXPECT_LT(left, last);
      last = s->mPanel.mBeepMark;
    }
  }
  // 600, 540, 486, ... the mark drops by a tenth, at least 10, each beep.
  EXPECT_GT(beeps, 20);
  EXPECT_LT(beeps, 80);
  s->mEndOfRunTime = GGameClock + 2000;
  Frame();
  EXPECT_EQ(s->mPanel.mBeepMark, 600);
}

TEST_F(PanelDrawTest, ABailedComboFlashesRedThenDripsAway) {
  CRuvak* s = Skater();
  CPanel& p = s->mPanel;
  p.AddTrick("KICKFLIP", 100, 0, 1, -1);
  Frame();
  p.Bail();
  int frames = 0;
  while (p.mCurrentEffect == &p.mTrickEffect && frames < 50) {
    Frame();
    frames++;
  }
  EXPECT_EQ(p.mCurrentEffect, &p.mBailEffect);
  EXPECT_LE(frames, 13);
  EXPECT_EQ(p.mBailFlag, 0);
  while (p.mCurrentEffect && frames < 1000) {
    Frame();
    frames++;
  }
  EXPECT_EQ(p.mCurrentEffect, nullptr);
  EXPECT_FALSE(Logged("Bail flag was not set"));
}

TEST_F(PanelDrawTest, LettersSlideInWhileTheirFlashRuns) {
  CRuvak* s = Skater();
  Panel_CollectLetter(0);
  Panel_CollectLetter(2);
  Frame();
  EXPECT_EQ(PanelLetterFlash, 39);
  for (int i = 0; i < 50; i++) Frame();
  EXPECT_EQ(PanelLetterFlash, 0);
  (void)s;
  // A pause holds the flash at 30.
  Panel_CollectLetter(1);
  GamePaused = 1;
  Frame();
  EXPECT_EQ(PanelLetterFlash, 30);
  GamePaused = 0;
}

TEST_F(PanelDrawTest, TheBalanceMeterAndRectangles) {
  Db_BeginFrame();
  Panel_DrawVerticalMeter(2000, 4000, 30, 200, 120, 255, 0xFF00);
  EXPECT_EQ(FrontCount(PRIM_LINE), 9);
  SPrimHeader* first = pDoubleBuffer->OT[0].link.get();
  // Linked last is drawn first: the needle went in first, so it is at the end of the chain.
  SPrimHeader* h = first;
  while (h->next.get() && h->next.get()->code == PRIM_LINE) h = h->next.get();
  auto* needle = reinterpret_cast<SPrimLine*>(h);
  EXPECT_EQ(needle->hdr.g, 255);
  EXPECT_EQ(needle->xy0.y, 135);  // 120 + 2000 x 30 / 4000
  auto* shadow = reinterpret_cast<SPrimLine*>(first);
  EXPECT_EQ(shadow->hdr.r, 255 / 8);

  Db_BeginFrame();
  Panel_AddRect(256, 0, 256, 120, 30, 30, 30, 3);
  auto* q = reinterpret_cast<SPrimFlatQuad*>(pDoubleBuffer->OT[3].link.get());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->hdr.code, PRIM_FLAT_QUAD);
  EXPECT_EQ(q->xy0.x, 256);
  EXPECT_EQ(q->xy3.y, 120);
}

TEST_F(PanelDrawTest, SplitLayoutsDrawTheirDividersAndObsoleteOnesNothing) {
  MakePair();
  GLayout = 3;
  Frame();
  EXPECT_GE(FrontCount(PRIM_FLAT_QUAD), 4);  // the dividers of layouts 6 and 7
  GLayout = 4;
  Frame();
  EXPECT_TRUE(Logged("Obsolete viewport mode"));
  GLayout = 0;
}

TEST_F(PanelDrawTest, TheSwitchIconFollowsTheStanceOnTheGround) {
  CRuvak* s = Skater();
  s->mDrawMode ^= SKATER_FLAG_STANCE;  // against its natural stance
  ASSERT_TRUE(s->RidesSwitch());
  GGameClock = 100;
  s->mLandTime = 95;
  Frame();
  EXPECT_EQ(s->mPanel.mRidingSwitch, 0);  // too soon after landing
  s->mLandTime = 50;
  Frame();
  EXPECT_EQ(s->mPanel.mRidingSwitch, 1);
  s->mPhysicsState = PHYS_AIR;
  s->mDrawMode ^= SKATER_FLAG_STANCE;
  Frame();
  EXPECT_EQ(s->mPanel.mRidingSwitch, 1);  // kept in the air
  GGameClock = 0;
}

TEST_F(PanelDrawTest, TheAirIconWarnsOfAFallTooFarToLand) {
  CRuvak* s = Skater();
  s->mPhysicsState = PHYS_AIR;
  s->mLandingSlack = 300;
  s->mFallDistance = 200 << 12;
  auto quads = [] { return FrontCount(PRIM_TEX_QUAD); };
  Frame();
  const int low = quads();
  s->mFallDistance = 400 << 12;
  Frame();
  EXPECT_EQ(quads(), low + 1);
  Career_SetCheat(CHEAT_MOON, 1, 0);
  Frame();
  EXPECT_EQ(quads(), low);
  Career_SetCheat(CHEAT_MOON, 0, 0);
}

TEST_F(PanelDrawTest, APlayedBackReplayShowsItsPromptsInPlaceOfTheCombo) {
  CRuvak* s = Skater();
  s->mPanel.AddTrick("KICKFLIP", 100, 0, 1, -1);
  GGameType = 2;  // no timer
  Frame();
  const int live = FrontCount(PRIM_TEX_QUAD);
  GVInfo[0].VMode = 2;
  Frame();
  const int played = FrontCount(PRIM_TEX_QUAD);
  // The prompts' letters replace the combo, the trick text and the score's sprites.
  EXPECT_NE(played, live);
  GGameClock = 200;  // past the first 90 ticks: the prompts go
  Frame();
  EXPECT_LT(FrontCount(PRIM_TEX_QUAD), played);
  GAttractMode = 1;  // nor in the attract-mode demo
  GGameClock = 0;
  Frame();
  EXPECT_LT(FrontCount(PRIM_TEX_QUAD), played);
  GAttractMode = 0;
  GVInfo[0].VMode = 0;
}

// The reviewed picture: player 1's HUD with a score, the special meter filling, the timer, the
// switch icon and a three-trick combo held on screen.
class PanelGolden : public PanelDrawTest {};

TEST_F(PanelGolden, AOnePlayerHudMatchesTheReviewedPicture) {
  CRuvak* s = Skater();
  s->mDrawMode ^= SKATER_FLAG_STANCE;
  s->mLandTime = -100;
  CPanel& p = s->mPanel;
  p.mScore = 12345;
  s->mSpecialFill = 1500 * 4096;
  s->mEndOfRunTime = GGameClock + 83 * 60 + 30;
  s->mOllieCount = 1;
  p.AddTrick("KICKFLIP", 100, 0, 1, -1);
  p.AddTrick("GRIND", 150, 1, 1, -1);
  p.AddTrick("HEEL", 100, 0, 1, -1);
  // Hold the trick text at its held size.
  p.mTrickEffect.state = TRICKTEXT_HOLD;
  p.mTrickEffect.counter = 10;
  D3dpoly_Init();
  Gamma = 1.0f;
  D3dpoly_BuildGammaTables();
  BackgroundColour = 0x203040;
  Db_ApplyBackgroundColour();
  Db_BeginFrame();
  Panel_DrawAll();
  Db_EndFrame();
  std::string shot = dir.path() + "\\hud.bmp";
  SaveSurfaceAsBMP(shot.c_str(), pPrimarySurface, 512, 240);
  std::string golden = std::string(QV_SOURCE_DIR) + "/tests/golden/hud_oneplayer.bmp";
  if (qvtest::UpdateGolden(golden, dir.file("hud.bmp"))) GTEST_SKIP() << "wrote " << golden;
  qvtest::ExpectNearGolden(golden, dir.file("hud.bmp"), 512, 240);
}
