// The HUD's drawing: for each skater its panel into its viewport (score and special meter,
// timer, switch and air icons, combo value, trick text, level texts, letters), the replay
// prompts, the balance meter and the debug overlay.
#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/sfx.h"
#include "core/views.h"
#include "frontend/front.h"
#include "frontend/horsescreens.h"
#include "frontend/loadgame.h"
#include "frontend/leveltable.h"
#include "frontend/menu.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "modes/panel.h"
#include "modes/tag.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/ordertable.h"
#include "render/rect.h"
#include "skater/ruvak.h"
#include "skater/video.h"

// Services of other modules the HUD draws or reports through; the weak versions stand in
// until those modules provide them.
void Tag_Update();
void TrickTips_Draw();
__attribute__((weak)) void TrickTips_Draw() {}
// Null means that the level brings no such picture; DrawScore then leaves it out.
__attribute__((weak)) CBmpImage* ScorePanelImage = nullptr;
__attribute__((weak)) CBmpImage* SpecialBarImage = nullptr;

// Panel_Init creates these four sprites and Panel_Uninit deletes them. They are null in between,
// which is how Panel_Init knows to create them.
CBmpImage* PanelSwitchSprite;
CBmpImage* PanelStanceSprite;
CBmpImage* PanelStanceSwitchSprite;
CBmpImage* PanelAirSprite;
CFont PanelTrickFont;
namespace {
// At exit the shared copy lets go of glyphs that belong to the loaded font (made after the
// copy, so destroyed before it).
struct STrickFontRelease {
  ~STrickFontRelease() { Menu_ReleaseFontCopy(&PanelTrickFont); }
} TrickFontRelease;
}  // namespace
int PanelDebugInfoOn;
// Set by Panel_Init: a level's HUD that was never set up has nothing to free.
int PanelInitialised;

namespace {

constexpr int H = 240;
using namespace panelgame;

// Panel_Init loads these and Panel_Uninit unloads them. The CPanel constructor looks fonts up by
// the same names, so a change here must be made there too.
const char* const kHudFonts[3] = {"time.fnt", "score.fnt", "q9tricks.fnt"};

struct SPos {
  int x, y;
};
// Element positions by viewport layout.
struct SLayout {
  // Combo value, trick text and score are drawn with fonts, so their positions are text origins;
  // combo and trick text are printed with hAlign 1.
  SPos switchIcon, airIcon, combo, trickText, score, timer;
};
// The row is CPanel::Layout(): even rows belong to panel number 0, odd rows to number 1, and each
// pair shares one split-screen layout. In rows 2 and 3 the combo sits at x 384 and 128, the
// middles of the two halves of a 512-wide screen.
const SLayout kLayouts[8] = {
    {{430, 5}, {200, 80}, {256, 224}, {256, 205}, {25, 45}, {256, 48}},
    {{430, 5}, {200, 80}, {256, 224}, {256, 205}, {25, 45}, {256, 48}},
    {{443, H - 30}, {336, 80}, {384, 224}, {384, 205}, {358, 45}, {306, 48}},
    {{25, H - 30}, {80, 80}, {128, 224}, {128, 205}, {25, 45}, {256, 48}},
    {{443, H - 30}, {200, H / 2 + 40}, {256, 224}, {256, 205}, {25, H / 2 + 25}, {452, H / 2 + 25}},
    {{443, 215 - H / 2}, {200, 40}, {256, 224 - H / 2}, {256, 205 - H / 2}, {25, 35}, {452, 35}},
    {{55, H / 2 + 30}, {336, H / 2 + 40}, {128, 234}, {128, 215}, {112, H / 2 + 30}, {55, H / 2 + 25}},
    {{457, 35}, {80, 40}, {384, 239 - H / 2}, {384, 218 - H / 2}, {276, 35}, {457, 30}},
};

bool Playback() { return Video_IsPlayback(); }
// The combo value and trick text follow the career block's copy of the panel display option.
bool PanelShown() { return GCareer.panelDisplayOn != 0; }
// Rises from 0 to 228 in steps of 12 over 20 vertical blanks, then drops back to 0.
int PulseRed() { return (GameVblanks % 20) * 12; }

// The GRAFFITI side colour of a panel: blue for player 1, red for player 2.
void SideColour(const CPanel& p, int* r, int* g, int* b) {
  if (!p.mOwner || p.mOwner->mPlayer == 0) {
    *r = 80, *g = 80, *b = 128;
  } else {
    *r = 128, *g = 80, *b = 80;
  }
}

void DrawSprite(CBmpImage* sprite, int x, int y) {
  QASSERT(sprite != nullptr, "No sprite");
  if (sprite) sprite->Draw(x, y, 0);
}

// Takes the pointer by reference so that the global is null afterwards and a later Panel_Init
// creates the sprite again. Deleting null does nothing.
void FreeSprite(CBmpImage*& sprite) {
  QASSERT(sprite != nullptr, "Sprite does not exist");
  delete sprite;
  sprite = nullptr;
}

// Besides drawing, this moves landed points into the score and triggers the career's score goals,
// so both depend on it running each frame, during playback too.
void DrawScore(CRuvak* s, int x, int y) {
  CPanel& p = s->mPanel;
  if (GCheatAlwaysSpecial) s->mSpecial = s->mSpecialFill = SPECIAL_MAX;
  if (GGameType == kGameHorse) {
    // HORSE has no special meter: -1 in mSpecialFill hides the bar, unless the cheat has just
    // filled it.
    if (!GCheatAlwaysSpecial) {
      s->mSpecial = 0;
      s->mSpecialFill = -1;
    }
    Front_PrintPlayerLetters(GHorseLetters);
    return;
  }
  if (!Playback()) {
    if (s->mSpecialFill != -1) {
      // Both values carry 12 fraction bits, so 4095 or less is under one whole unit and draws
      // nothing. A running special takes precedence over the fill: 100 units of it give 100 * 4 /
      // 25 = 16 pixels in pulsing yellow, while 500 units of fill give 500 / 25 = 20 pixels in
      // green.
      if (s->mSpecial > 4095) {
        const int t = (GameVblanks % 40) * 6;
        Gfx_AddFlatRect(x - 1, y + 10, (s->mSpecial / 4096) * 4 / 25, 3, t, t, 50);
      } else if (s->mSpecialFill > 4095) {
        Gfx_AddFlatRect(x - 1, y + 10, (s->mSpecialFill / 4096) / 25, 3, 0, 255, 0);
      }
    }
    int r = 128, g = 128, b = 128;
    if (GGameType == kGameGraffiti) SideColour(p, &r, &g, &b);
    // Both panels draw the same two images, so the tint must be set again for each; otherwise one
    // player's side colour would carry over to the other.
    for (CBmpImage* image : {ScorePanelImage, SpecialBarImage}) {
      if (!image) continue;
      image->red = static_cast<uint8_t>(r);
      image->green = static_cast<uint8_t>(g);
      image->blue = static_cast<uint8_t>(b);
      image->tinted = true;
    }
    if (ScorePanelImage) ScorePanelImage->Draw(x, y - 20, 0);
    if (SpecialBarImage) SpecialBarImage->Draw(x - 4, y, 0);
  }
  // The step is added before the goals are checked and the number is printed, so both come after
  // this frame's change.
  p.CountLandedTotal();
  // Competition levels skip the score goals. A level number outside the table counts as no
  // competition.
  if (GGameType == kGameCareer && !(GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS && GLevelTable[GLevel].competition))
    Career_CheckScoreGoals();
  char text[32];
  const uint32_t shown = GGameType == kGameGraffiti ? static_cast<uint32_t>(s->mGraffitiCount) : p.mScore;
  if (GGameType == kGameGraffiti) {
    int r, g, b;
    SideColour(p, &r, &g, &b);
    p.mScoreStyle.SetRGB(r, g, b);
  } else {
    p.mScoreStyle.SetRGB(128, 128, 128);
  }
  // The number is printed up to 9999999. The limit also keeps the conversion to int within range.
  if (shown < 10000000u) {
    snprintf(text, sizeof text, "%d", static_cast<int>(shown));
  } else {
    snprintf(text, sizeof text, "Yowza!");
    p.mScoreStyle.SetRGB(PulseRed(), 100, 100);
  }
  p.mScoreStyle.Print(x + 125, y - 4, text, 0);
}

void DrawTimer(CRuvak* s, int x, int y) {
  CPanel& p = s->mPanel;
  if (GGameType == kGamePractice || GGameType == kGameSkate || Playback()) return;
  if (GGameType == kGameHorse && !s->mHorseRunTimer) return;
  // Time is in ticks, 60 to the second: 4530 left is 1 minute and 930 ticks, printed as 1:15. Past
  // the end of the run it stays at 0:00.
  int32_t remaining = s->mEndOfRunTime - GGameClock;
  if (remaining < 0) remaining = 0;
  const long minutes = remaining / 3600, seconds = (remaining % 3600) / 60;
  char text[24];
  snprintf(text, sizeof text, "%ld:%02ld", minutes, seconds);
  // In a running TAG round the player who is not It gets a smaller grey timer.
  const bool runner = GGameType == kGameTag && TagState == 2 && !s->mIt;
  p.mTimerStyle.SetRGB(runner ? 64 : 128, runner ? 64 : 48, runner ? 64 : 48);
  p.mTimerStyle.scale = runner ? 3072 : 4096;
  bool shown = true;
  // The timer blinks near the end: in HORSE from 3 seconds, hidden for half of every 30 vertical
  // blanks; elsewhere from 10 seconds, hidden for half of every 60.
  if (minutes == 0) {
    if (GGameType == kGameHorse) {
      if (seconds <= 3 && GameVblanks % 30 < 15) shown = false;
    } else if (seconds <= 10 && GameVblanks % 60 <= 29) {
      shown = false;
    }
  }
  if (shown) p.mTimerStyle.Print(x, y, text, 0);
  // Countdown beeps for player 1 (in TAG for the player who is It).
  const bool beeps = GGameType == kGameTag ? s->mIt != 0 : s->mPlayer == 0;
  if (!beeps) return;
  // In the last ten seconds each beep moves the mark down by a tenth, but at least 10 ticks, so
  // the beeps speed up. The first sounds at 599 and sets the mark to 540, the next just below that
  // sets it to 486. Outside this range the mark returns to 600, ready for the next run.
  if (remaining >= 1 && remaining <= 599) {
    if (remaining < p.mBeepMark) {
      SFX_Play(22, 8192, 0);
      const int drop = p.mBeepMark / 10 > 10 ? p.mBeepMark / 10 : 10;
      p.mBeepMark -= drop;
    }
  } else {
    p.mBeepMark = 600;
  }
}

void DrawSwitchIcon(CRuvak* s, int x, int y) {
  CPanel& p = s->mPanel;
  // This is where mRidingSwitch is refreshed, and AddTrick takes its switch bonus and history key
  // from it, so the call matters even when no icon shows. The flag is held in the air and for 16
  // ticks after a landing, which keeps the stance from before the jump for tricks made meanwhile.
  if (s->mPhysicsState != PHYS_AIR && s->mPhysicsState != PHYS_VERT && GGameClock - s->mLandTime >= 16)
    p.mRidingSwitch = s->RidesSwitch() ? 1 : 0;
  if (p.mRidingSwitch) DrawSprite(PanelSwitchSprite, x, y);
}

// The air icon warns that the fall so far is more than a landing takes.
void DrawAirIcon(CRuvak* s, int x, int y) {
  if (s->mPhysicsState == PHYS_AIR && !s->mVert && !Career_IsCheatOn(CHEAT_MOON) &&
      s->mFallDistance / 4096 > s->mLandingSlack)
    DrawSprite(PanelAirSprite, x, y);
}

void DrawCombo(CRuvak* s, int x, int y) {
  CPanel& p = s->mPanel;
  if (!PanelShown()) return;
  int e = 0;
  int32_t base = 0;
  if (p.mTrickCount > 0) {
    QASSERT(p.mFlash == 0, "Flashing whilst something on stack");
    // The multiplier is held in halves, so that e / 2 is the whole part and an odd e adds the .5.
    e = GCheatKidMode ? 0 : Panel_ComboMultiplier(2 * p.mTrickCount) / 2;
    base = p.TotalTrickStore();
  }
  int32_t shown = base;
  if (p.mLandedTotal != 0) {
    QASSERT(base == 0, "Points on stack, and in mLandedTotal");
    shown = p.mLandedTotal;
  }
  // The stack is already empty during the landing flash and the bail effect, so the value kept
  // from the last frame with tricks is shown.
  if (p.mFlash > 0 || (p.mCurrentEffect == &p.mBailEffect && p.mBailEffect.IsEnabled())) shown = p.mShownCombo;
  if (shown != 0) {
    if (!Playback()) {
      char text[48];
      // An e of 6 prints x3 and 15 prints x7.5; 2 or less prints the value alone.
      if (e > 2 && (e & 1))
        snprintf(text, sizeof text, "%d x%d.5", shown, e / 2);
      else if (e > 2)
        snprintf(text, sizeof text, "%d x%d", shown, e / 2);
      else
        snprintf(text, sizeof text, "%d", shown);
      int r = 128, g = 128, b = 128;
      if (GGameType == kGameGraffiti) SideColour(p, &r, &g, &b);
      int32_t br = r, bg = g, bb = b;
      // While the bail effect runs, it supplies the colour in place of the default or side colour.
      if (p.mBailEffect.IsEnabled()) p.mBailEffect.GetRGB(&br, &bg, &bb);
      p.mTrickStyle.SetRGB(br, bg, bb);
      const int32_t scale = p.mTrickStyle.scale;
      p.mTrickStyle.hAlign = 1;
      p.mTrickStyle.Print(x, y, text, 0);
      p.mTrickStyle.scale = scale;
    }
    // This stands outside the playback test, so the flash runs down during a replay as well and
    // the landed points can then be counted.
    if (p.mFlash > 0) p.mFlash--;
  }
  // Refreshed while tricks are stacked, because after a landing or bail there is nothing left to
  // compute it from.
  if (p.mTrickCount > 0) p.mShownCombo = e * base / 2;
  // A new half turn refreshes the text and restarts its effect. In the vert state the first half
  // turn alone does not count; the text waits for the second.
  if (p.mTrickCount > 0 && s->mOllieCount > p.mShownSpins && !(s->mPhysicsState == PHYS_VERT && s->mOllieCount < 2)) {
    p.ShowTrickText();
    p.mShownSpins = s->mOllieCount;
  }
}

void DrawTrickText(CRuvak* s, int x, int y) {
  CPanel& p = s->mPanel;
  if (!PanelShown() || Playback() || !p.mCurrentEffect) return;
  CFont& style = p.mTrickStyle;
  int r = 128, g = 128, b = 128;
  if (GGameType == kGameGraffiti) SideColour(p, &r, &g, &b);
  style.SetRGB(r, g, b);
  style.hAlign = 1;
  CTextEffect* effect = p.mCurrentEffect;
  // Compared by address, since the steps below treat the two effects differently.
  if (effect != &p.mTrickEffect && effect != &p.mBailEffect) {
    QASSERT(0, "Unrecognized text effect");
    return;
  }
  // The effect works on the panel's shared trick style, which the combo value and level text use
  // too, so it is unbound and the scale restored after printing.
  const int32_t scale = style.scale;
  effect->BindFont(&style);
  // The lines go upward from y: the last line lowest.
  for (int i = PANEL_TEXT_LINES - 1; i >= 0; i--) {
    const char* line = p.mTrickText[i];
    if (!line[0]) continue;
    style.Print(x, y, line, 0);
    y -= style.GetTextHeight(line) + 5;
  }
  effect->UnbindFont(&style);
  style.scale = scale;
  // The bail effect is stepped with the level text's for every panel.
  if (effect == &p.mTrickEffect) effect->Update();
  // The trick effect is expected to finish only after Bail has set the flag. The bail effect then
  // takes over the same text, and once that finishes too, nothing is drawn until ShowTrickText
  // starts again.
  if (effect == &p.mTrickEffect && p.mTrickEffect.IsFinished()) {
    QASSERT(p.mBailFlag, "Bail flag was not set");
    if (p.mBailFlag) {
      p.mBailFlag = 0;
      p.mBailEffect.Start();
      if (GNumPlayers == 2) p.mBailEffect.SetMode(0);
      p.mBailEffect.SetFontScale(style.scale);
      p.mCurrentEffect = &p.mBailEffect;
    } else {
      p.mCurrentEffect = nullptr;
    }
  } else if (effect == &p.mBailEffect && p.mBailEffect.IsFinished()) {
    p.mCurrentEffect = nullptr;
  }
}

void DrawLevelText(CRuvak* s) {
  CPanel& p = s->mPanel;
  if (Playback() || GamePaused || !p.mLevelText) return;
  const SLevelInfo* level = GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? &GLevelTable[GLevel] : nullptr;
  int count = 0;
  if (level && level->resetTexts)
    while (level->resetTexts[count]) count++;
  // Also covers a missing level or list, where count is 0, so the list can be read below without
  // another test.
  if (p.mLevelText > count) {
    p.mLevelText = 0;
    return;
  }
  int ox = 0, oy = 0;
  Panel_GetViewportOffset(p.Layout(), &ox, &oy);
  CFont& style = p.mTrickStyle;
  // Borrows the trick text's style, so scale and alignment are put back afterwards.
  const int32_t scale = style.scale, align = style.hAlign;
  p.mLevelTextEffect.SetFontScale(4096);
  p.mLevelTextEffect.BindFont(&style);
  style.hAlign = 1;
  style.SetRGB(128, 128, 128);
  style.Print(256 + ox, 90 + oy, level->resetTexts[p.mLevelText - 1], 0);
  p.mLevelTextEffect.UnbindFont(&style);
  style.scale = scale;
  style.hAlign = align;
  if (p.mLevelTextEffect.IsFinished()) p.mLevelText = 0;
}

void DrawLetters(CRuvak* s) {
  // Letters are kept on the first skater, and the shared counter must drop once per frame, so the
  // other panel does nothing here.
  if (s->mPanel.mPlayerNum != 0 || PanelLetterFlash <= 0) return;
  const int counter = PanelLetterFlash--;
  int x;
  // The letters slide in from x 532 by 4 a frame and rest at 482. For the last 10 frames they
  // slide back out, from 522 - 4 * 10 = 482 to 518, so the two formulas meet without a jump.
  if (counter > 10) {
    x = 532 - 4 * (40 - counter);
    if (x < 482) x = 482;
  } else {
    x = 522 - 4 * counter;
  }
  static const char* const kLetters[5] = {"S", "K", "A", "T", "E"};
  Mess_SetJustify(1);
  Mess_SetScale(255);
  Mess_SetColour(PulseRed(), 100, 100);
  for (int i = 0; i < 5; i++)
    if (s->mPanel.mLetters[i]) Mess_Print(x, 80 + 25 * i, kLetters[i]);
}

void DrawReplayPrompts() {
  if (!Playback() || GAttractMode || (GFrontMode >= 20 && GFrontMode <= 22)) return;
  // The prompts show for the first 90 ticks, and again whenever the replay is paused.
  if (GGameClock >= 90 && !GamePaused) return;
  Mess_SetJustify(0);
  Mess_SetScale(188);
  Mess_SetColour(128, 128, 128);
  Mess_Print(256, H - 20, "{Circle to frame advance}");
  Mess_Print(256, H - 30, "{X to exit   Square to pause}");
}

void DrawPanel(CRuvak* s) {
  CPanel& p = s->mPanel;
  const int layout = p.Layout();
  if (layout == 8 || layout == 9) {
    QASSERT(0, "Obsolete viewport mode");
    return;
  }
  if (layout < 0 || layout > 9) {
    QASSERT(0, "Invalid viewport");
    return;
  }
  const SLayout& at = kLayouts[layout];
  const bool tagRun = GGameType == kGameTag && TagState == 2;
  // On a full screen, a remote player's skater gets just a timer and a score, placed on the right
  // so that they do not cover the local panel.
  if (layout <= 1 && NETGAME_IsRemoteSkater(s)) {
    DrawTimer(s, GGameType == kGameTag ? 290 : at.timer.x, at.timer.y);
    DrawScore(s, 358, 45);
    return;
  }
  if (layout == 6) Panel_AddRect(256, 0, 256, H / 2, 30, 30, 30, 0);
  if (layout == 7) {
    Panel_AddRect(0, H / 2, 257, 2, 30, 30, 30, 0);
    Panel_AddRect(0, H / 2, 257, H / 2, 20, 20, 20, 0);
    Panel_AddRect(256, H / 2 - 1, 512, 2, 30, 30, 30, 0);
  }
  // The order matters. DrawCombo may refresh the trick text that DrawTrickText prints next, and it
  // runs the flash down before DrawScore tests whether landed points may be counted.
  DrawSwitchIcon(s, at.switchIcon.x, at.switchIcon.y);
  DrawAirIcon(s, at.airIcon.x, at.airIcon.y);
  DrawCombo(s, at.combo.x, at.combo.y);
  DrawTrickText(s, at.trickText.x, at.trickText.y);
  if (layout <= 1) TrickTips_Draw();
  DrawScore(s, at.score.x, at.score.y);
  SPos timer = at.timer;
  if (layout <= 1 && GGameType == kGameTag) timer = {220, 48};
  // Side by side, layout 3 draws one timer in the middle of the screen for both players. During a
  // TAG round each has its own, at x 306 and 201.
  if (layout == 2 && !tagRun) return;
  if (layout == 3 && tagRun) timer = {201, 48};
  DrawTimer(s, timer.x, timer.y);
}

}  // namespace

void Panel_Init() {
  // The fonts come first, because the shared trick font below is copied from a loaded one.
  for (const char* name : kHudFonts) FontTools_Load(name);
  Mess_LoadFont("ingame1.fnt", 2, 2);
  if (FontTools_IsLoaded("q9tricks.fnt")) Menu_CopyFont(&PanelTrickFont, FontTools_Find("q9tricks.fnt"));
  QASSERT(PanelSwitchSprite == nullptr, "Sprite should be empty");
  if (!PanelSwitchSprite) PanelSwitchSprite = new CBmpImage("q9switch.bmp", 1, 64, 64);
  if (!PanelStanceSprite) PanelStanceSprite = new CBmpImage("q9icon8.bmp", 1, 64, 64);
  if (!PanelStanceSwitchSprite) PanelStanceSwitchSprite = new CBmpImage("q9icon9.bmp", 1, 64, 64);
  if (!PanelAirSprite) PanelAirSprite = new CBmpImage("q9icon10.bmp", 1, 64, 64);
  CBloodTextEffect::LoadSprite();
  PanelInitialised = 1;
}

void Panel_Uninit() {
  Log_Printf("Panel_Uninit()\n");
  if (!PanelInitialised) return;
  PanelInitialised = 0;
  // The copy must let go of its glyphs before the font that owns them is unloaded.
  Menu_ReleaseFontCopy(&PanelTrickFont);
  for (const char* name : kHudFonts)
    if (FontTools_IsLoaded(name)) FontTools_Unload(name);
  if (Mess_FontLoaded()) Mess_UnloadFont();
  FreeSprite(PanelSwitchSprite);
  FreeSprite(PanelStanceSprite);
  FreeSprite(PanelStanceSwitchSprite);
  FreeSprite(PanelAirSprite);
  CBloodTextEffect::FreeSprite();
}

void Panel_DrawAll() {
  DrawReplayPrompts();
  Tag_Update();
  for (CGameObject* o = MechList; o; o = Obj_Next(o)) {
    auto* s = dynamic_cast<CRuvak*>(o);
    if (!s) continue;
    CPanel& p = s->mPanel;
    // These two effects advance here for each skater reached, even one whose panel is then
    // skipped.
    p.mBailEffect.Update();
    p.mLevelTextEffect.Update();
    DrawLevelText(s);
    DrawLetters(s);
    // While paused no panel is drawn, so timers, flashes and landed points stand still. The loop
    // ends at the first skater, and both flashes are held at 30 so that they run on after the
    // pause.
    if (GamePaused) {
      PanelLetterFlash = PanelTapeFlash = 30;
      break;
    }
    QASSERT(p.mPlayerNum >= 0 && p.mPlayerNum < 2, "bad mPlayerNum");
    if (p.mPlayerNum < 0 || p.mPlayerNum >= 2) continue;
    DrawPanel(s);
  }
}

void Panel_DrawVerticalMeter(int value, int range, int halfHeight, int x, int centreY, uint32_t frameColour,
                             uint32_t needleColour) {
  // The needle position divides by the range, so an empty range draws nothing.
  if (range == 0) return;
  auto line = [](int x0, int y0, int x1, int y1, uint32_t colour) {
    // Without an ordering table or room for another primitive, the line is dropped.
    if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
    auto* l = Prim_Alloc<SPrimLine>();
    if (!l) return;
    // 24-bit colour words hold red in the low byte.
    l->hdr.r = static_cast<uint8_t>(colour);
    l->hdr.g = static_cast<uint8_t>(colour >> 8);
    l->hdr.b = static_cast<uint8_t>(colour >> 16);
    l->hdr.code = PRIM_LINE;
    l->xy0 = {static_cast<int16_t>(Gfx_ScaleX(x0)), static_cast<int16_t>(Gfx_ScaleY(y0))};
    l->xy1 = {static_cast<int16_t>(Gfx_ScaleX(x1)), static_cast<int16_t>(Gfx_ScaleY(y1))};
    l->depth = PRIM_DEPTH_NONE;
    Prim_Link(&pDoubleBuffer->OT[0], l);
  };
  // A value of -50 in a range of 100 with half-height 20 puts the needle 10 above the centre.
  // Values beyond the range are not clamped and leave the frame.
  const int needle = centreY + value * halfHeight / range;
  line(x - 3, needle, x + 3, needle, needleColour);
  auto frame = [&](int dx, int dy, uint32_t colour) {
    line(x + dx, centreY - halfHeight + dy, x + dx, centreY + halfHeight + dy, colour);
    for (int tick : {centreY - halfHeight, centreY, centreY + halfHeight})
      line(x - 3 + dx, tick + dy, x + 4 + dx, tick + dy, colour);
  };
  frame(0, 0, frameColour);
  // Each colour channel is divided by 8 on its own, so no bits spill into its neighbour: 0x80
  // becomes 0x10.
  const uint32_t shadow = ((frameColour & 0xFF) / 8) | (((frameColour >> 8) & 0xFF) / 8) << 8 |
                          (((frameColour >> 16) & 0xFF) / 8) << 16;
  frame(1, 1, shadow);
}

void Panel_AddRect(int x, int y, int w, int h, int r, int g, int b, int otIndex) {
  Gfx_AddFlatRectAt(x, y, w, h, r, g, b, otIndex);
}

void Panel_DrawDebugInfo() {
  if (!PanelDebugInfoOn) return;
  // There is room for exactly the six lines written below; another line needs a larger array.
  static char lines[6][96];
  int n = 0;
  // A restart without a name takes no line, and the rest move up.
  if (const char* name = Trig_GetRestartName(GRestartNode)) snprintf(lines[n++], sizeof lines[0], "%s", name);
  if (CRuvak* s = GSkaters[0])
    snprintf(lines[n++], sizeof lines[0], "%d %d %d", s->mPos[0] >> 12, s->mPos[1] >> 12, s->mPos[2] >> 12);
  const int32_t area = Db_GetPrimAreaSize();
  // The product is formed in 64 bits because the byte count times 100 could overflow 32. An area
  // of 0 prints 0 percent.
  snprintf(lines[n++], sizeof lines[0], "PRIM %d%%", area > 0 ? static_cast<int>(int64_t{PrimBytesUsed} * 100 / area) : 0);
  snprintf(lines[n++], sizeof lines[0], "MEM %dK", Mem_GetFreeBytes(1) / 1024);
  // The file name is cut at 80 characters so that the line number still fits into the 96 bytes.
  snprintf(lines[n++], sizeof lines[0], "%.80s %d", AssertFile, AssertLine);
  snprintf(lines[n++], sizeof lines[0], "%s %s", __DATE__, __TIME__);
  for (int i = 0; i < n; i++) Font_Print(10, 20 + 10 * i, lines[i], 128, 128, 128, 0);
}
