// The park editor's band of controls: the current piece set and piece across the top (with the
// shoulder-button pictures that change them), the button prompts of the editing mode along the
// bottom, one message line in the lower middle and the memory meter on the right, which fills
// as the park uses up its memory, face or polygon budget. It also owns the choice of piece: the
// set, the piece within it, and the pieces that the 60 by 6 park does not allow.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "render/font.h"

class CBmpImage;
class CButtonPrompt;

// The message lines, by index.
enum EBrowserMessage {
  BROWSER_MSG_FIRST_GAP_SIDE = 0,
  BROWSER_MSG_SECOND_GAP_SIDE = 1,
  BROWSER_MSG_PIECE_IN_GAP = 2,
  BROWSER_MSG_EDIT_GAP = 3,
  BROWSER_MSG_PARK_FULL = 4,
  BROWSER_MESSAGES = 5,
};
extern const char* const BrowserMessageTexts[BROWSER_MESSAGES];

// Prompt layouts: menus, placing, gap adjust, and the card, file and missing-controller screens.
enum EPromptLayout { PROMPTS_MENU = 0, PROMPTS_EDIT = 1, PROMPTS_ADJUST = 2, PROMPTS_NONE = 3 };

// The prompts, in the order they are kept.
enum EBrowserPrompt {
  PROMPT_SQUARE = 0,
  PROMPT_CIRCLE = 1,
  PROMPT_CROSS = 2,
  PROMPT_TRIANGLE = 3,
  PROMPT_LEFT_EDGE = 4,
  PROMPT_RIGHT_EDGE = 5,
  PROMPT_SELECT = 6,
  BROWSER_PROMPTS = 7,
};

constexpr int BROWSER_BAND_HEIGHT = 43;
constexpr int BROWSER_PICTURE_Y = 28;
constexpr int BROWSER_METER_SHOWN = 485;
constexpr int BROWSER_METER_HIDDEN = 545;
constexpr int BROWSER_MESSAGE_OFF = 520;
constexpr int BROWSER_METER_FULL = 159;
// The park's memory budget in bytes, and the face and polygon figures the meter reads against.
constexpr int PARK_MEMORY_BUDGET = 513216;
constexpr int METER_FACE_FIGURE = 2540;
constexpr int METER_POLYGON_FIGURE = 4000;

// The meter's fill level 0..159 for the budgets left: the fullest of the three, where a level of
// 157 or 158 reads 156 so that only a budget used up exactly reads full.
int PieceBrowser_MeterLevel(int memoryBudget, int memoryLeft, int facesLeft, int polygonsLeft);

class CPieceBrowser : public CBase {
 public:
  CPieceBrowser();
  ~CPieceBrowser() override;

  void SelectSet(int set);
  void StepSet(int step);
  void StepPiece(int step);
  void SelectPiece(int row);
  bool IsUsable(int row) const;
  // The current piece's model id in the current theme.
  int CurrentPiece() const;
  // A theme of -1 keeps the current one.
  void SetThemeAndSize(int theme, int sizeIndex);
  void SetMaxAvailableMemory();
  void SetPromptLayout(int layout);
  void Update();
  void Draw();

  // The row of the piece table that a set starts at, and its number of pieces.
  static int SetFirstRow(int set);
  static int SetPieceCount(int set);

  int mBandOffset = -BROWSER_BAND_HEIGHT;
  int mBandTarget = -BROWSER_BAND_HEIGHT;
  int mBandHeight = BROWSER_BAND_HEIGHT;
  int mPictureY = BROWSER_PICTURE_Y;
  int mPromptLayout = -1;
  char mSetHeader[32] = {};
  char mSetName[40] = {};
  char mPieceHeader[32] = {};
  char mPieceName[40] = {};
  int mSetTextX = 0, mPieceTextX = 0;
  int mHeaderY = 0, mNameY = 0;
  CFont mSetFont;    // left aligned
  CFont mPieceFont;  // right aligned
  bool mFontLoaded = false;
  CBmpImage* mShoulderL = nullptr;  // L1 / L2
  CBmpImage* mShoulderR = nullptr;  // R1 / R2
  CButtonPrompt* mPrompts[BROWSER_PROMPTS] = {};
  const char* mPromptTexts[BROWSER_PROMPTS] = {};
  int mTheme = 0;
  int mSizeIndex = 0;
  int mRowCount = 0;
  int mSetCount = 0;
  int mSet = 0;
  int mRow = 0;
  int mFirstRow = 0;
  int mPiecesInSet = 0;
  int mMeterX = BROWSER_METER_HIDDEN;
  int mMeterTarget = BROWSER_METER_HIDDEN;
  int mMeterBlink = 0;
  int mMemoryBudget = PARK_MEMORY_BUDGET;
  int mMessage = 0;
  int mRequestedMessage = 0;
  int mShowMessage = 0;
  int mMessageState = 2;  // 0 shown, 1 sliding out, 2 waiting
  int mMessageX = BROWSER_MESSAGE_OFF;
  int mMessageTarget = BROWSER_MESSAGE_OFF;
  int mMessageWidth = 0, mMessageHeight = 0;

 private:
  void SetPrompt(int prompt, const char* text, int shown);
  void SetPromptText(int prompt, const char* text);
};
