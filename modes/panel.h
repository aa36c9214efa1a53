// The HUD panel of each skater: the trick stack where awarded tricks become score, the combo
// value with its spin, repeat and trick-count multipliers, landing and bailing, the best combo
// and the counters of the run, the trick text shown under the score, the letters and goal
// objects, and the HUD's drawing.
#pragma once
#include <cstdint>

#include "modes/message.h"
#include "render/font.h"
#include "render/texteffect.h"

class CRuvak;

// The game types the panel tells apart.
namespace panelgame {
constexpr int kGameCareer = 1;
constexpr int kGamePractice = 2;
constexpr int kGameSkate = 4;
constexpr int kGameHorse = 7;
constexpr int kGameGraffiti = 8;
constexpr int kGameTag = 9;
}  // namespace panelgame

constexpr int PANEL_TRICKS = 50;
constexpr int PANEL_TEXT_LINES = 5;
constexpr int PANEL_TEXT_LENGTH = 100;

// Kinds of a trick on the stack.
enum ETrickKind : int32_t {
  TRICK_KIND_AIR = 0,
  TRICK_KIND_CONTACT = 1,  // rails, lips, manuals, wall rides: closes a spin group
  TRICK_KIND_GAP = 2,
};

struct STrickEntry {
  const char* name;
  int32_t points;
  int32_t spins;    // half turns credited to this entry
  int32_t kind;     // ETrickKind
  int32_t counted;  // takes part in repeat reduction
  int32_t repeats;  // uses of this trick in the run, this one included
  int32_t isSwitch;
  int32_t extra;    // -1, or the gap number
};

// A player's HUD panel, embedded in the skater; its first member points back to the skater.
class CPanel {
 public:
  explicit CPanel(CRuvak* owner);
  ~CPanel();
  CPanel(const CPanel&) = delete;
  CPanel& operator=(const CPanel&) = delete;

  // Pushes a trick (points above 0) on the stack; gives the points stored.
  int AddTrick(const char* name, int points, int kind, int counted, int extra);
  // The stack's value before the trick-count multiplier.
  int32_t TotalTrickStore();
  int GetTrickSpins(int i);
  int GetShownSpins(int i);
  // The stack's value with the trick-count multiplier.
  int32_t GetComboScore();
  void Land();
  void Bail();
  void ShowTrickText();
  void RefreshTrickText();
  void ShowSteal();
  // Starts the panel's level text (a random reset text of the current level).
  void StartLevelText();
  // The panel's viewport layout: player number + 2 x the split-screen layout.
  int Layout() const;
  // Adds the landed total into the score a step at a time (the HUD, each frame).
  void CountLandedTotal();

  CRuvak* mOwner;
  uint32_t mScore;
  int32_t mPlayerNum;
  uint16_t mTricksLanded;
  uint16_t mBails;
  uint16_t mBestComboTricks;
  uint32_t mBestComboScore;
  char mBestComboText[PANEL_TEXT_LINES][PANEL_TEXT_LENGTH];
  int32_t mLandedTotal;
  int32_t mLastComboScore;
  int32_t mTrickTextShown;
  int32_t mBailFlag;  // the bail effect follows when the trick effect ends
  int32_t mLevelText;  // 1-based index into the level's reset texts, 0 none
  CFont mTimerStyle;
  CFont mTrickStyle;
  CFont mScoreStyle;
  CBloodTextEffect mBailEffect;
  CTrickTextEffect mTrickEffect;
  CBloodTextEffect mLevelTextEffect;
  CTextEffect* mCurrentEffect;  // null, the trick effect or the bail effect
  STrickEntry mTricks[PANEL_TRICKS];
  int32_t mTrickCount;  // 0 to 49
  char mTrickText[PANEL_TEXT_LINES][PANEL_TEXT_LENGTH];
  int32_t mFlash;  // 40 after a landing, counted down by the HUD

  // The skater's HUD state read and kept by the panel.
  int32_t mRidingSwitch;    // recomputed by the switch indicator while on the ground
  int32_t mShownSpins;      // spins the trick text was last refreshed for
  int32_t mTrickGap;        // gap record of a remembered trick gap, -1 none (set by the career)
  int32_t mShownCombo;      // the combo value last shown, kept while the landing flashes
  int32_t mBeepMark;        // the next countdown beep, in ticks left
  uint8_t mLetters[5];      // S, K, A, T, E collected (the first skater's)
  int32_t mGoalObjects;     // goal objects collected (the first skater's); 99 once the goal is got
};

// Sets the current skater's panel player number (0 the first skater of MechList, 1 otherwise).
void Panel_SetPlayerNum(int player);
extern int PanelPlayerNum;

// Shared counters of the HUD: the letter and tape flashes.
extern int PanelLetterFlash;
extern int PanelTapeFlash;
// Shared text of the goal-object counter message.
extern char PanelGoalText[64];

// The spin factor S for n half turns (the trick is multiplied by (S + 2) / 2).
int Panel_SpinFactor(int halfTurns);
// Repeat percentage of a trick by its repeat index 0..4.
extern const int32_t PanelRepeatPercent[5];
// The combo multiplier m (the combo is multiplied by m / 2) for a trick count.
int Panel_ComboMultiplier(int count);

void Panel_StartCombo(CRuvak* skater);
void Panel_TweakTrick(CRuvak* skater, int points);
void Panel_LandCombo(CRuvak* skater);
void Panel_Bail(CRuvak* skater);
// A letter of SKATE (0-4) collected; 1 once all five are.
int Panel_CollectLetter(int n);
// One goal object collected (the script's operand word is not used).
void Panel_CollectGoalObject(int word = 0);
// The offset of messages and level texts in a viewport layout.
void Panel_GetViewportOffset(int layout, int* x, int* y);

// HUD drawing. Sprites and the shared copy of the trick font made by Panel_Init; the score
// backdrop and special meter frame come with the level's panel package.
class CBmpImage;
extern CBmpImage* PanelSwitchSprite;
extern CBmpImage* PanelStanceSprite;
extern CBmpImage* PanelStanceSwitchSprite;
extern CBmpImage* PanelAirSprite;
extern CBmpImage* ScorePanelImage;
extern CBmpImage* SpecialBarImage;
extern CFont PanelTrickFont;
extern int PanelInitialised;
// Shows the debug overlay.
extern int PanelDebugInfoOn;
void Panel_Init();
void Panel_Uninit();
void Panel_DrawAll();
void Panel_DrawDebugInfo();
// The balance meter: a vertical line of half-height h about centre y at x with three ticks,
// the needle at centre y + value x h / range, and a darker copy one pixel over.
void Panel_DrawVerticalMeter(int value, int range, int halfHeight, int x, int centreY,
                             uint32_t frameColour, uint32_t needleColour);
// A flat rectangle in the current ordering table.
void Panel_AddRect(int x, int y, int w, int h, int r, int g, int b, int otIndex);
