// The custom skater editor: a wizard of four windows (personal details, appearance, stats and
// tricks) shown one at a time over a turning preview of the current custom slot's skater. The
// shell runs it as the whole wizard or as the appearance window alone.
#pragma once
#include <cstdint>

#include "createskater/appearancewindow.h"
#include "frontend/screenelement.h"
#include "objects/camera.h"
#include "render/font.h"
#include "render/m3d.h"

class CPersonalWindow;
class CStatWindow;
class CTrickWindow;
class CCustomSkater;
class CSuper;
class CButtonPrompt;
class D3DSprite;
struct SShellScreenEntry;

// The editor's windows, in wizard order.
enum : int {
  CREEDIT_PERSONAL = 0,
  CREEDIT_APPEARANCE = 1,
  CREEDIT_STATS = 2,
  CREEDIT_TRICKS = 3,
  CREEDIT_WINDOWS = 4,
};

constexpr int CREEDIT_PROMPTS = 6;
// The preview's turn per frame while square or circle is held (4096 to a full turn).
constexpr int CREEDIT_TURN = 60;

// One step of the wizard after the current window answered r (0 stay, 1 go on, 2 back): the
// window to show next goes into *window; the answer is 1 when the wizard is finished (going on
// from the tricks), 2 when it was left (going back from the personal details), else 0. With the
// single-window flag r is the answer as it is and the window stays.
int CreEdit_Step(int* window, int r, int singleWindow);

class CCustomSkaterEditor : public CScreenWindow {
 public:
  CCustomSkaterEditor(int startWindow, int singleWindow);
  // Stores the preview's body groups and colours into the slot's record and frees the preview.
  ~CCustomSkaterEditor() override;
  int Update() override;
  // The preview in its own viewport, the windows, then the background behind everything.
  void Draw(int x, int y) override;

  // 0 go on, 1 finished, 2 backed out.
  int HandleInput();
  void SwitchWindow(int window);
  void ShowPrompts(int flag);

  CFont mFonts[2];  // "q9font1.fnt" and "q9font2.fnt" in mid grey
  D3DSprite* mBackground = nullptr;
  CButtonPrompt* mPrompts[CREEDIT_PROMPTS] = {};
  CCustomSkater* mSkater = nullptr;
  CSuper* mPreview = nullptr;
  int32_t mAnimRegion = -1;
  int32_t mTurn = CREEDIT_TURN;
  SViewport mViewport{};
  SViewCamera mCamera{};
  SPreviewCamera mPreviewCamera{};
  CPersonalWindow* mPersonal = nullptr;
  CAppearanceWindow* mAppearance = nullptr;
  CStatWindow* mStats = nullptr;
  CTrickWindow* mTricks = nullptr;
  CTextElement* mName = nullptr;
  CSpriteElement* mSprite = nullptr;
  int32_t mWindow = CREEDIT_PERSONAL;
  int32_t mSingleWindow = 0;
  int32_t mWeight = 0;
  int32_t mStyle = 0;
  int32_t mSpooling = 0;
  int32_t mWasSpooling = 0;
  int32_t mSlot = 0;

 private:
  void SetUpPreview();
  bool mLoadedFonts[2] = {};
};

// Runs the editor from the start window; 0 when the player finished (or a soft reset came),
// -1 when the player backed out.
int CreEdit_RunScreen(int startWindow, int singleWindow);
// The shell's entry: the start window is the shell's parameter, the single-window flag the
// shell's CreEditAppearanceFlag; the result is written out.
void CreEdit_Run(int startWindow, int* result);
// Fills the shell's entry for this screen.
void CreEdit_InitShellEntry(SShellScreenEntry* entry);
