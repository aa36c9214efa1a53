// Trick objects (claims, steals, linked nodes, goal objects, tinting, the disco cheat) and the
// career's trick tips (the welcome tip, the event tips, the gap between tips, second showings).
#include <cstring>
#include <string>

#include "Pc/timer.h"
#include "core/memory.h"
#include "modes/message.h"
#include "objects/item.h"
#include "skater/combo.h"
#include "skater/physics.h"
#include "skater/trickob.h"
#include "tests/skater/skater_fixture.h"
#include "tools/trigwriter.h"

namespace {

using skatertest::SkaterTest;

constexpr int kRegion = 7;
// Level items by model: two graffiti items (the first linked to the second), a goal object
// and an item without a trick object.
constexpr uint32_t kChecksums[4] = {0xA1, 0xA2, 0xB1, 0xC1};

class TrickObTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    trigw::File f;
    f.nodes.push_back(trigw::Point(3, {0, 0, 0}));
    trigw::Node a;
    a.type = TRIG_TRICKOB;
    a.checksum = static_cast<int32_t>(kChecksums[0]);
    a.links = {2};
    f.nodes.push_back(a);
    trigw::Node b;
    b.type = TRIG_TRICKOB;
    b.checksum = static_cast<int32_t>(kChecksums[1]);
    f.nodes.push_back(b);
    trigw::Node g;
    g.type = TRIG_GOALOB;
    g.checksum = static_cast<int32_t>(kChecksums[2]);
    f.nodes.push_back(g);
    const std::vector<uint8_t> bytes = trigw::Build(f);
    uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
    memcpy(image, bytes.data(), bytes.size());
    ASSERT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "test"));
    for (int n = 1; n <= 3; n++) new CTrickOb(n, 0);

    SRegion& r = Regions[kRegion];
    r.modelChecksums = checksums;
    r.modelCount = 4;
    CItem* last = nullptr;
    for (int i = 0; i < 4; i++) {
      items[i] = new CItem;
      items[i]->mRegion = kRegion;
      items[i]->mModel = static_cast<uint16_t>(i);
      items[i]->mTint = 0x55000000u | 0x808080u;
      if (last) last->mNext = items[i];
      else EnviroItemChain = items[i];
      last = items[i];
    }
    MakePair();
    GTrickObLastOwner = GTrickObLastScore = GTrickObLinkPulse = 0;
  }
  void TearDown() override {
    TrickOb_Cleanup();
    Mess_DeleteAllMessages();
    EnviroItemChain = nullptr;
    for (CItem* i : items) delete i;
    memset(&Regions[kRegion], 0, sizeof(SRegion));
    Trig_UnloadFile();
    SkaterTest::TearDown();
  }
  CTrickOb* Ob(int node) {
    for (CTrickOb* t = GTrickObList; t; t = t->mNext)
      if (t->mNode == node) return t;
    return nullptr;
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  bool Lit(int i) const { return (items[i]->mRenderFlags & ITEM_TINT) && items[i]->mTint == 0x55202020u; }
  uint32_t checksums[4] = {kChecksums[0], kChecksums[1], kChecksums[2], kChecksums[3]};
  CItem* items[4] = {};
};

TEST_F(TrickObTest, ObjectsReadTheirChecksumAndKeepANewestFirstList) {
  ASSERT_NE(GTrickObList, nullptr);
  EXPECT_EQ(GTrickObList->mNode, 3);
  EXPECT_EQ(GTrickObList->mNext->mNode, 2);
  EXPECT_EQ(Ob(1)->mChecksum, 0xA1u);
  EXPECT_EQ(Ob(3)->mChecksum, 0xB1u);
  EXPECT_EQ(Ob(1)->mItem, nullptr);
  EXPECT_EQ(Ob(1)->mTagged, 0);
  EXPECT_TRUE(TrickOb_IsGoalNode(3));
  EXPECT_FALSE(TrickOb_IsGoalNode(1));
  delete Ob(2);
  EXPECT_EQ(Ob(2), nullptr);
  EXPECT_EQ(GTrickObList->mNext->mNode, 1);
}

TEST_F(TrickObTest, BadNodesAreReportedAndKeptHarmless) {
  new CTrickOb(99, 0);
  EXPECT_TRUE(Logged("Bad node sent to CTrickOb"));
  new CTrickOb(0, 3);
  EXPECT_TRUE(Logged("Bad delay level in CTrickOb"));
  EXPECT_TRUE(Logged("Node not TRICKOB or GOALOB"));
  EXPECT_TRUE(Logged("Checksum is 0, huh?"));
  TrickOb_TrickedOnItem(items[3], a, 500);  // an item without an object
  EXPECT_EQ(a->mGraffitiCount, 0);
}

TEST_F(TrickObTest, GraffitiClaimsStealsAndLinkedItems) {
  GGameType = 8;
  TrickOb_TrickedOnItem(items[0], a, 500);
  CTrickOb* t = Ob(1);
  EXPECT_EQ(t->mTagged, 1);
  EXPECT_EQ(t->mOwner, 1);
  EXPECT_EQ(t->mBestScore, 500);
  EXPECT_EQ(t->mItem, items[0]);
  EXPECT_TRUE(Lit(0));
  EXPECT_EQ(a->mGraffitiCount, 1);
  // The linked item goes to the same claim.
  EXPECT_EQ(Ob(2)->mTagged, 1);
  EXPECT_EQ(Ob(2)->mOwner, 1);
  EXPECT_EQ(Ob(2)->mBestScore, 500);
  EXPECT_TRUE(Lit(1));

  // Player 1 again: its own item, nothing changes. Player 2 lower: nothing. Player 2 higher:
  // a steal.
  TrickOb_TrickedOnItem(items[0], a, 900);
  EXPECT_EQ(t->mBestScore, 500);
  TrickOb_TrickedOnItem(items[0], b, 400);
  EXPECT_EQ(t->mOwner, 1);
  EXPECT_EQ(b->mStealCount, 0);
  TrickOb_TrickedOnItem(items[0], b, 600);
  EXPECT_EQ(t->mOwner, 2);
  EXPECT_EQ(t->mBestScore, 600);
  EXPECT_EQ(a->mGraffitiCount, 0);
  EXPECT_EQ(b->mGraffitiCount, 1);
  EXPECT_EQ(b->mStealCount, 1);
  ASSERT_NE(GMessageList, nullptr);
  EXPECT_STREQ(GMessageList->text, "red steals!");
  EXPECT_EQ(GTrickObLastOwner, 2);
  EXPECT_EQ(GTrickObLastScore, 600);
}

TEST_F(TrickObTest, ABigComboKeepsItsItemAgainstSmallOnes) {
  GGameType = 8;
  TrickOb_TrickedOnItem(items[0], a, 40000);
  TrickOb_TrickedOnItem(items[0], b, 100);
  EXPECT_EQ(Ob(1)->mOwner, 1);
  EXPECT_EQ(Ob(1)->mBestScore, 40000);
}

TEST_F(TrickObTest, CareerGoalObjectsAreTickedOffByRailsAndCombos) {
  GGameType = 1;
  Ob(3)->mBestScore = 5000;
  TrickOb_TrickedOnItem(items[2], a, -1);
  EXPECT_EQ(Ob(3)->mTagged, 1);
  EXPECT_TRUE(Lit(2));
  // Once ticked off it stays.
  items[2]->mTint = 0;
  TrickOb_TrickedOnItem(items[2], a, -1);
  EXPECT_EQ(items[2]->mTint, 0u);
  // A plain trick object ignores -1 and, outside GRAFFITI, any combo.
  TrickOb_TrickedOnItem(items[0], a, -1);
  TrickOb_TrickedOnItem(items[0], a, 800);
  EXPECT_EQ(Ob(1)->mTagged, 0);
  EXPECT_FALSE(Lit(0));
}

TEST_F(TrickObTest, ALandedComboCreditsTheItemsRidden) {
  GGameType = 8;
  StartCombo(b);
  AwardTrick(b, "KICKFLIP", 300, 0, -1);
  b->mTrickAwarded = 1;
  b->AddTrickItem(items[0]);
  LandCombo(b);
  EXPECT_EQ(Ob(1)->mOwner, 2);
  EXPECT_EQ(Ob(1)->mBestScore, b->mPanel.mLastComboScore);
  EXPECT_EQ(b->mTrickItemCount, 0);
  // A bail forgets them.
  StartCombo(a);
  a->AddTrickItem(items[0]);
  BailCombo(a);
  EXPECT_EQ(a->mTrickItemCount, 0);
  EXPECT_EQ(Ob(1)->mOwner, 2);
}

TEST_F(TrickObTest, PulsesAddTheItemToTheSkatersListInGraffiti) {
  pCurrentSkater = b;
  TrickOb_PulseNode(1);
  EXPECT_EQ(b->mTrickItemCount, 0);  // not GRAFFITI
  GGameType = 8;
  TrickOb_PulseNode(0);
  EXPECT_EQ(b->mTrickItemCount, 0);
  TrickOb_PulseNode(1);
  ASSERT_EQ(b->mTrickItemCount, 1);
  EXPECT_EQ(b->mTrickItems[0], items[0]);
  // During a claim's link pulse the node is tagged instead.
  GTrickObLastOwner = 2;
  GTrickObLastScore = 77;
  GTrickObLinkPulse = 1;
  TrickOb_PulseNode(2);
  GTrickObLinkPulse = 0;
  EXPECT_EQ(Ob(2)->mOwner, 2);
  EXPECT_EQ(Ob(2)->mBestScore, 77);
  EXPECT_EQ(b->mTrickItemCount, 1);
  pCurrentSkater = nullptr;
}

TEST_F(TrickObTest, ClaimedItemsAreTintedByGameType) {
  GGameType = 8;
  TrickOb_TrickedOnItem(items[0], a, 500);  // owner 1; item 1 follows the link
  TrickOb_TrickedOnItem(items[1], b, 2500);  // stolen by player 2
  GameVblanks = 3;
  TrickOb_UpdateColours();
  // 500: d = 16, a = 12 mod 34 + 64 into blue; 2500: d = 64, a = 12 + 64 into red.
  EXPECT_EQ(items[0]->mTint, 0x554C2020u);
  EXPECT_EQ(items[1]->mTint, 0x5520204Cu);
  GameVblanks = 20;  // 80 mod 34 = 12, under 18: kept; 80 mod 130 = 80 folds to 50
  TrickOb_UpdateColours();
  EXPECT_EQ((items[0]->mTint >> 16) & 0xFF, 76u);
  EXPECT_EQ(items[1]->mTint & 0xFF, 114u);

  // Other games pulse the red byte: s = 5, a = 37; s = 40, a = 24 + 32.
  GGameType = 1;
  GameVblanks = 10;
  TrickOb_UpdateColours();
  EXPECT_EQ(items[0]->mTint & 0xFF, 37u);
  GameVblanks = 80;
  TrickOb_UpdateColours();
  EXPECT_EQ(items[0]->mTint & 0xFF, 56u);
  // Untagged items are left alone.
  EXPECT_EQ(items[2]->mTint, 0x55808080u);
  GameVblanks = 0;
}

TEST_F(TrickObTest, TheDiscoCheatClaimsAndCyclesEveryItem) {
  TrickOb_TagAll();
  EXPECT_EQ(Ob(1)->mTagged, 0);  // cheat off
  Career_SetCheat(CHEAT_DISCO, 1, 0);
  TrickOb_TagAll();
  for (int n = 1; n <= 3; n++) {
    EXPECT_EQ(Ob(n)->mTagged, 1) << n;
    EXPECT_GE(Ob(n)->mBestScore, 1000);
    EXPECT_LT(Ob(n)->mBestScore, 2000);
  }
  EXPECT_EQ(a->mGraffitiCount, 0);  // no claims counted under the cheat
  items[0]->mPos[0] = 7 * 4096;
  GameVblanks = 10;
  TrickOb_UpdateColours();
  const uint32_t level = (7 + 10) * 4 % 200;  // 68
  const uint32_t w = items[0]->mTint;
  EXPECT_EQ(w >> 24, 0x55u);
  for (int c = 0; c < 3; c++) {
    const uint32_t v = (w >> (8 * c)) & 0xFF;
    EXPECT_TRUE(v == level || v == 0x20) << c;
  }
  GameVblanks = 0;
  Career_SetCheat(CHEAT_DISCO, 0, 0);
}

// --- trick tips ---

class TrickTipsTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GGameType = 1;
    s = Make(0);
    GCareer.trickTipsOn = 1;
    GCareer.trickTipsShown[0] = GCareer.trickTipsShown[1] = 0;
    GCareer.trickTipsMask[0] = GCareer.trickTipsMask[1] = 0;
    TrickTips_Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) TrickTips_Update();
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  // Marks every general tip as shown once, so that no welcome tip comes.
  void AllGeneralShown() {
    for (int n = 0; n < TRICK_TIPS; n++)
      if (TrickTipTable[n].kind == 0) GCareer.trickTipsShown[0] |= 1u << n;
  }
  std::string Title() const { return GTrickTips.mText[0] ? GTrickTips.mText[0] : ""; }
  void Clear() {
    for (const char*& t : GTrickTips.mText) t = nullptr;
  }
  CRuvak* s = nullptr;
};

TEST_F(TrickTipsTest, TheWelcomeTipIsTheFirstGeneralTipNotShownYet) {
  Frames(1);
  EXPECT_EQ(Title(), "TIP: ");
  EXPECT_STREQ(GTrickTips.mText[1], "HOLD X TO");
  EXPECT_EQ(GTrickTips.mTimeLeft, 200);
  EXPECT_EQ(GCareer.trickTipsShown[0], 1u);

  Clear();
  TrickTips_Reset();
  Frames(1);
  EXPECT_STREQ(GTrickTips.mText[1], "PRESS X AT");  // tip 7: rows 1-6 are event tips

  // Every general tip shown: nothing at run start.
  Clear();
  AllGeneralShown();
  TrickTips_Reset();
  Frames(1);
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
}

TEST_F(TrickTipsTest, ATipIsShownTwiceAtMost) {
  TrickTips_ShowTip(4);  // the first frame after a reset has no gap rule
  EXPECT_EQ(Title(), "TIP: ");
  Clear();
  TrickTips_ShowTip(4);
  EXPECT_EQ(Title(), "REMEMBER: ");
  EXPECT_EQ(GCareer.trickTipsMask[0], 1u << 4);
  Clear();
  TrickTips_ShowTip(4);
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  // Bad numbers.
  TrickTips_ShowTip(-1);
  TrickTips_ShowTip(22);
  EXPECT_TRUE(Logged("bad trick tip number"));
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
}

TEST_F(TrickTipsTest, TipsComeAtLeast600FramesApart) {
  GCareer.trickTipsShown[0] = ~0u;  // no welcome tip, and every tip a second showing
  Frames(100);
  TrickTips_ShowTip(2);  // none in the first 600 frames of a run but the welcome tip
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  Frames(600);
  TrickTips_ShowTip(2);
  EXPECT_EQ(Title(), "REMEMBER: ");
  Clear();
  Frames(100);
  TrickTips_ShowTip(3);
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  Frames(600);
  TrickTips_ShowTip(3);
  EXPECT_STREQ(GTrickTips.mText[1], "RELEASE JUMP AT");
}

TEST_F(TrickTipsTest, RunCountersTriggerTheirTips) {
  AllGeneralShown();
  Frames(601);
  Clear();
  // Forward held for more than 150 frames.
  Pads[0].buttons[PAD_UP].held = 1;
  Frames(150);
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  Frames(1);
  EXPECT_STREQ(GTrickTips.mText[1], "DONT HOLD FORWARD");
  Pads[0].buttons[PAD_UP].held = 0;
  Clear();

  Frames(600);
  for (int i = 0; i < 4; i++) {
    s->mPartialJumps++;
    Frames(1);
  }
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  s->mPartialJumps++;
  Frames(1);
  EXPECT_STREQ(GTrickTips.mText[1], "HOLD JUMP LONGER");
  Clear();

  Frames(600);
  for (int i = 0; i < 3; i++) {
    s->mRailBails++;
    Frames(1);
  }
  EXPECT_STREQ(GTrickTips.mText[1], "USE LEFT AND");
}

TEST_F(TrickTipsTest, TipsStayOffOutsideTheCareerOrWhenSwitchedOff) {
  GGameType = 2;
  Frames(1);
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  GGameType = 1;
  GCareer.trickTipsOn = 0;
  Frames(1);
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  EXPECT_EQ(GCareer.trickTipsShown[0], 0u);
}

TEST_F(TrickTipsTest, DrawingCountsTheTipDownAndClearsIt) {
  Frames(1);
  ASSERT_NE(GTrickTips.mText[0], nullptr);
  for (int i = 0; i < 199; i++) TrickTips_Draw();
  EXPECT_EQ(GTrickTips.mTimeLeft, 1);
  EXPECT_NE(GTrickTips.mText[0], nullptr);
  TrickTips_Draw();
  EXPECT_EQ(GTrickTips.mText[0], nullptr);
  EXPECT_EQ(GTrickTips.mText[3], nullptr);
  TrickTips_Draw();  // nothing on screen: nothing changes
  EXPECT_EQ(GTrickTips.mTimeLeft, 0);
}

}  // namespace
