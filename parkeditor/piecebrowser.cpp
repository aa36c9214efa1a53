/*
 * Runs the park editor's piece picker: the top band with set and piece names, the button prompts,
 * the usage meter and the sliding message. A selection is a row of PieceMap; SelectSet finds the
 * run of rows that makes up a set, and stepping moves within that run. Each choice is noted in the
 * shared PieceSets table, so returning to a set brings back its last piece. Layout changes mostly
 * set target positions; Update moves the parts towards them a step per call, and Draw shows them
 * wherever they are.
 */
#include "parkeditor/piecebrowser.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "core/fileio.h"
#include "frontend/menu.h"
#include "frontend/mouse.h"
#include "frontend/playerui.h"
#include "parkeditor/leveleditor.h"
#include "parkeditor/levelgen.h"
#include "parkeditor/parkmap.h"
#include "parkeditor/pieces.h"
#include "render/dbuffer.h"
#include "render/fade.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/ordertable.h"
#include "render/rect.h"

// Indexed by message number, so the order must agree with the BROWSER_MSG values.
const char* const BrowserMessageTexts[BROWSER_MESSAGES] = {
    "select first piece to start gap from", "select second piece to end gap on", "piece already part of another gap",
    "press x to edit gap", "park is full",
};

namespace {

constexpr const char* kFontFile = "q9park1.fnt";
// Bottom prompts wait at 260 and rise to 221; the edge prompts wait at -20 and drop to 30.
constexpr int kPromptY = 221;
constexpr int kPromptBelow = 260;
constexpr int kEdgeY = 30;
constexpr int kEdgeAbove = -20;

struct SPromptDef {
  const char* picture;
  const char* text;
  int x, y, startY;
  int16_t mouseMask;
};
// The position in this table is the prompt's index everywhere else, including the columns of
// kLayouts, so the orders must be changed together.
const SPromptDef kPrompts[BROWSER_PROMPTS] = {
    {"q9EDsqua.bmp", "view ", 60, kPromptY, kPromptBelow, 128},
    {"q9EDcirc.bmp", "piece ", 144, kPromptY, kPromptBelow, 32},
    {"q9EDcros.bmp", "place ", 264, kPromptY, kPromptBelow, 64},
    {"q9EDtria.bmp", "erase ", 358, kPromptY, kPromptBelow, 16},
    {"q9prmpt4.bmp", "adjust left edge ", 44, kEdgeY, kEdgeAbove, 0},
    {"q9prmpt5.bmp", "adjust right edge ", 262, kEdgeY, kEdgeAbove, 0},
    {"q9prmpt5.bmp", "select ", 60, kPromptY, kPromptBelow, 0},
};

// SetThemeAndSize stores a theme unchecked, so each read of a PieceMap column goes through here
// and falls back to column 0.
int ThemeColumn(int theme) { return theme >= 0 && theme < PARK_THEMES ? theme : 0; }

// Pictures and fonts of the band are optional: a missing one is left out.
CBmpImage* LoadPicture(const char* name) {
  if (!FileIO_Exists(name)) {
    Log_Printf("Editor picture %s is missing\n", name);
    return nullptr;
  }
  auto* image = new CBmpImage(name, 1, 0, 0);
  image->Commit();
  return image;
}

// Covers half the remaining way per call and snaps when one unit is left, because 1 >> 1 is 0 and
// would stall. From 0 to 10 the steps are 5, 7, 8, 9, 10.
int Glide(int current, int target) {
  const int d = target - current;
  if (d >= -1 && d <= 1) return target;
  return current + (d >> 1);
}

}  // namespace

// The meter shows whichever of memory, faces and polygons is used up furthest. With a budget of
// 1000 and 250 left, memory counts for three quarters of the full height.
int PieceBrowser_MeterLevel(int memoryBudget, int memoryLeft, int facesLeft, int polygonsLeft) {
  int64_t level = 0;
  // Widened to 64 bits before multiplying, as a budget times the meter height could overflow an
  // int. Without a budget memory counts as unused, which also avoids dividing by zero.
  if (memoryBudget > 0) level = (int64_t(memoryBudget) - memoryLeft) * BROWSER_METER_FULL / memoryBudget;
  const int64_t faces = (int64_t(METER_FACE_FIGURE) - facesLeft) * BROWSER_METER_FULL / METER_FACE_FIGURE;
  const int64_t polygons = (int64_t(METER_POLYGON_FIGURE) - polygonsLeft) * BROWSER_METER_FULL / METER_POLYGON_FIGURE;
  if (faces > level) level = faces;
  if (polygons > level) level = polygons;
  // A budget overdrawn (memory left below zero) still fills the meter only to the top.
  if (level < 0) level = 0;
  if (level > BROWSER_METER_FULL) level = BROWSER_METER_FULL;
  // These two levels are shown as 156, so the result is never 157 or 158.
  if (level == 157 || level == 158) level = 156;
  return static_cast<int>(level);
}

// Both tables are counted up to their end marker. The fonts come before the prompts, which are
// given the address of mSetFont.
CPieceBrowser::CPieceBrowser() {
  while (mRowCount < PIECE_MAP_ROWS + 1 && PieceMap[mRowCount].model[0] != PIECE_TABLE_END) mRowCount++;
  while (mSetCount < PIECE_SET_COUNT + 1 && PieceSets[mSetCount].firstModel != PIECE_TABLE_END) mSetCount++;
  if (FileIO_Exists(kFontFile)) {
    if (const CFont* loaded = FontTools_Load(kFontFile)) {
      // Two copies of one font, because the set text on the left and the piece text on the right
      // need different alignment at the same time.
      Menu_CopyFont(&mSetFont, loaded);
      Menu_CopyFont(&mPieceFont, loaded);
      mFontLoaded = true;
    }
  } else {
    Log_Printf("Editor font %s is missing\n", kFontFile);
  }
  mSetFont.hAlign = 0;
  mSetFont.vAlign = 3;
  mPieceFont.hAlign = 2;
  mPieceFont.vAlign = 3;
  mShoulderL = LoadPicture("q9l1l2.bmp");
  mShoulderR = LoadPicture("q9r1r2.bmp");
  if (mShoulderL) {
    mShoulderL->vAlign = 1;
    mSetTextX = mShoulderL->GetWidth() + 12;
  } else {
    mSetTextX = 12;
  }
  if (mShoulderR) {
    mShoulderR->vAlign = 1;
    // The text is anchored 6 units left of the picture: a picture 40 wide puts it at 452. Without
    // a picture the same sum gives 492.
    mPieceTextX = 498 - mShoulderR->GetWidth() - 6;
  } else {
    mPieceTextX = 492;
  }
  // Two lines in the band: the header and the name, a line of the font apart.
  const int line = mFontLoaded ? mSetFont.GetTextHeight("Ag") : 12;
  mHeaderY = BROWSER_PICTURE_Y - 2;
  mNameY = mHeaderY + (line > 0 ? line : 12);
  if (mHeaderY - line < 2) mHeaderY = line + 2;
  for (int i = 0; i < BROWSER_PROMPTS; i++) {
    const SPromptDef& d = kPrompts[i];
    // Kept even when the picture is missing and the slot in mPrompts stays null, which is why each
    // use of a prompt tests for null.
    mPromptTexts[i] = d.text;
    if (!FileIO_Exists(Mouse_MapPromptBitmap(d.picture))) {
      Log_Printf("Editor prompt picture %s is missing\n", d.picture);
      continue;
    }
    mPrompts[i] = new CButtonPrompt(d.picture, d.text, &mSetFont, d.x, d.y, d.x, d.startY);
    // The target is the waiting position, so a prompt stays out of view until SetPrompt sends it
    // to its shown one.
    mPrompts[i]->targetY = d.startY;
    if (d.mouseMask) mPrompts[i]->mouseMask = d.mouseMask;
  }
  // Must follow the loop above, since SetPrompt can only give a target to a prompt that exists.
  SetPromptLayout(PROMPTS_EDIT);
  mMeterX = BROWSER_METER_HIDDEN;
  mMessageX = mMessageTarget = BROWSER_MESSAGE_OFF;
  mMessage = 0;
  mShowMessage = 0;
  mMessageState = 2;
}

// The prompts go first because they were built with a pointer to mSetFont; the font copies are
// released before the font they came from is unloaded.
CPieceBrowser::~CPieceBrowser() {
  for (CButtonPrompt*& prompt : mPrompts) {
    delete prompt;
    prompt = nullptr;
  }
  delete mShoulderL;
  delete mShoulderR;
  Menu_ReleaseFontCopy(&mSetFont);
  Menu_ReleaseFontCopy(&mPieceFont);
  if (mFontLoaded) FontTools_Unload(kFontFile);
}

// Sets are identified by the model in column 0 whatever the current theme, so the rows of a set
// are the same for all themes.
int CPieceBrowser::SetFirstRow(int set) {
  if (set < 0 || set >= PIECE_SET_COUNT) return -1;
  for (int row = 0; row < PIECE_MAP_ROWS; row++)
    if (PieceMap[row].model[0] == PieceSets[set].firstModel) return row;
  return -1;
}

// A set reaches up to the row where the next set starts, or to the end marker for the last one:
// first rows 10 and 17 make 7 pieces. This needs the sets to follow each other in PieceMap in the
// order of PieceSets.
int CPieceBrowser::SetPieceCount(int set) {
  const int first = SetFirstRow(set);
  if (first < 0) return 0;
  const uint8_t next = set + 1 < PIECE_SET_COUNT ? PieceSets[set + 1].firstModel : PIECE_TABLE_END;
  int row = first;
  while (row < PIECE_MAP_ROWS && PieceMap[row].model[0] != next) row++;
  return row - first;
}

void CPieceBrowser::SelectSet(int set) {
  if (set < 0 || set >= mSetCount) set = 0;
  mSet = set;
  mFirstRow = SetFirstRow(set);
  mPiecesInSet = SetPieceCount(set);
  if (mFirstRow < 0 || mPiecesInSet <= 0) {
    QASSERT(0, "piece set %d has no pieces", set);
    // A one-row range keeps the search and the wrapping in StepPiece working on valid rows.
    mFirstRow = 0;
    mPiecesInSet = 1;
  }
  const int column = ThemeColumn(mTheme);
  int last = -1;
  // The last choice was stored as a model of the theme then in use. If the current column does not
  // hold that model within the set, the first row is taken.
  for (int row = mFirstRow; row < mFirstRow + mPiecesInSet && last < 0; row++)
    if (PieceMap[row].model[column] == PieceSets[set].lastUsed) last = row;
  if (last < 0) {
    QASSERT(0, "last used piece %d not in PieceMap array", PieceSets[set].lastUsed);
    last = mFirstRow;
  }
  SelectPiece(last);
  snprintf(mSetHeader, sizeof(mSetHeader), "Set %d of %d:", mSet + 1, mSetCount);
  snprintf(mSetName, sizeof(mSetName), "%s", PieceSets[set].name);
}

// Going past either end lands on the opposite end, however large the step: with 5 sets, -1 from
// set 0 gives set 4.
void CPieceBrowser::StepSet(int step) {
  int set = mSet + step;
  if (set < 0) set = mSetCount - 1;
  if (set >= mSetCount) set = 0;
  SelectSet(set);
}

// Only the sign of step counts. Zero keeps the current piece if the park size allows it and
// otherwise walks backwards to one that is allowed.
void CPieceBrowser::StepPiece(int step) {
  if (mPiecesInSet <= 0) return;
  auto wrap = [&](int row) {
    if (row < mFirstRow) return mFirstRow + mPiecesInSet - 1;
    if (row >= mFirstRow + mPiecesInSet) return mFirstRow;
    return row;
  };
  int row = mRow;
  if (step == 0) {
    for (int i = 0; i < mPiecesInSet && !IsUsable(row); i++) row = wrap(row - 1);
  } else {
    const int dir = step > 0 ? 1 : -1;
    // At most one full round, so a set without a usable piece cannot loop forever; SelectPiece
    // then settles the row.
    for (int i = 0; i < mPiecesInSet; i++) {
      row = wrap(row + dir);
      if (IsUsable(row)) break;
    }
  }
  SelectPiece(row);
}

// A row outside the set or barred by the park size is replaced by the set's first row, which
// therefore has to be usable in each park size.
void CPieceBrowser::SelectPiece(int row) {
  if (row < mFirstRow || row >= mFirstRow + mPiecesInSet) row = mFirstRow;
  if (!IsUsable(row)) {
    QASSERT(IsUsable(mFirstRow), "first piece in category not usable");
    row = mFirstRow;
  }
  mRow = row;
  PieceSets[mSet].lastUsed = PieceMap[row].model[ThemeColumn(mTheme)];
  snprintf(mPieceHeader, sizeof(mPieceHeader), "Piece %d of %d:", row - mFirstRow + 1, mPiecesInSet);
  snprintf(mPieceName, sizeof(mPieceName), "%s", PieceMap[row].description);
}

bool CPieceBrowser::IsUsable(int row) const {
  if (row < 0 || row >= PIECE_MAP_ROWS) return false;
  return !(mSizeIndex == PARK_LONG_GRID && (PieceMap[row].flags & PIECE_NOT_LONG_PARK));
}

// The row is turned into a model at the time of the call, so the same choice gives the new theme's
// model after a theme change.
int CPieceBrowser::CurrentPiece() const { return PieceMap[mRow].model[ThemeColumn(mTheme)]; }

// A theme of -1 keeps the present one. The selection is not checked again here; StepPiece(0) moves
// it off a row that the new size rules out.
void CPieceBrowser::SetThemeAndSize(int theme, int sizeIndex) {
  if (theme != -1) mTheme = theme;
  mSizeIndex = sizeIndex;
}

void CPieceBrowser::SetMaxAvailableMemory() {
  Log_Printf("In SetMaxAvailableMemory()\n\n");
  mMemoryBudget = PARK_MEMORY_BUDGET;
}

void CPieceBrowser::SetPromptText(int prompt, const char* text) {
  mPromptTexts[prompt] = text;
  if (mPrompts[prompt]) mPrompts[prompt]->SetText(Mouse_MapPromptText(text));
}

// A null text keeps the wording. Only the target changes, and Update carries the prompt there.
void CPieceBrowser::SetPrompt(int prompt, const char* text, int shown) {
  if (text) SetPromptText(prompt, text);
  if (mPrompts[prompt]) mPrompts[prompt]->targetY = shown ? kPrompts[prompt].y : kPrompts[prompt].startY;
}

void CPieceBrowser::SetPromptLayout(int layout) {
  // Asking for the current layout again does nothing, so a text that Update gave the cross prompt,
  // such as "edit ", survives repeated calls.
  if (layout == mPromptLayout) return;
  if (layout < PROMPTS_MENU || layout > PROMPTS_NONE) layout = PROMPTS_NONE;
  mPromptLayout = layout;
  // Per layout: the band shown, the meter shown, and each prompt's text (null keeps it) and
  // whether it is shown.
  struct SPromptState {
    const char* text;
    int shown;
  };
  struct SLayout {
    int band, meter;
    SPromptState prompts[BROWSER_PROMPTS];
  };
  // Indexed directly by layout number, from PROMPTS_MENU at 0 to PROMPTS_NONE at 3.
  static const SLayout kLayouts[4] = {
      {0, 0, {{nullptr, 0}, {nullptr, 0}, {"accept", 1}, {"Back", 1}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
      {1, 1, {{"view ", 1}, {"piece ", 1}, {"place ", 1}, {"erase ", 1}, {nullptr, 0}, {nullptr, 0}, {nullptr, 1}}},
      {0, 0, {{nullptr, 0}, {"gap ", 1}, {"okay ", 1}, {"Back", 1}, {nullptr, 1}, {nullptr, 1}, {nullptr, 0}}},
      {0, 0, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
  };
  const SLayout& l = kLayouts[layout];
  mBandTarget = l.band ? 0 : -BROWSER_BAND_HEIGHT;
  mMeterTarget = l.meter ? BROWSER_METER_SHOWN : BROWSER_METER_HIDDEN;
  for (int i = 0; i < BROWSER_PROMPTS; i++) SetPrompt(i, l.prompts[i].text, l.prompts[i].shown);
}

void CPieceBrowser::Update() {
  // The band covers a quarter of the distance, slower than Glide: from -40 towards 0 it goes to
  // -30, then -23. At 2 or 3 units it halves instead, since 2 >> 2 and 3 >> 2 are 0 and would stop
  // it short.
  const int d = mBandTarget - mBandOffset;
  if (d >= -1 && d <= 1) mBandOffset = mBandTarget;
  else if (d > 3 || d < -3) mBandOffset += d >> 2;
  else mBandOffset += d >> 1;
  mMeterX = Glide(mMeterX, mMeterTarget);
  for (CButtonPrompt* prompt : mPrompts)
    if (prompt) prompt->Update();
  mMessageX = Glide(mMessageX, mMessageTarget);
  // State 0 shows a message, 1 slides it out and 2 is idle. A different request does not replace
  // the text at once: the old message leaves first, and state 2 then takes up whatever is
  // requested by that time.
  switch (mMessageState) {
    case 0:
      if (mShowMessage && mRequestedMessage == mMessage) break;
      mMessageState = 1;
      mMessageTarget = BROWSER_MESSAGE_OFF;
      break;
    case 1:
      if (mMessageX == mMessageTarget) mMessageState = 2;
      break;
    default:
      if (!mShowMessage) break;
      mMessage = mRequestedMessage >= 0 && mRequestedMessage < BROWSER_MESSAGES ? mRequestedMessage : 0;
      mMessageWidth = mSetFont.GetTextWidth(BrowserMessageTexts[mMessage]);
      mMessageHeight = mSetFont.GetTextHeight(BrowserMessageTexts[mMessage]);
      // Centres the text on the 512-unit width: a text 100 wide starts at 206. It has to be
      // measured first.
      mMessageTarget = 256 - mMessageWidth / 2;
      mMessageState = 0;
      // The cross button's wording follows the message, so it says "edit " only while the edit-gap
      // message is the current one.
      SetPromptText(PROMPT_CROSS, mMessage == BROWSER_MSG_EDIT_GAP ? "edit " : "place ");
      break;
  }
}

void CPieceBrowser::Draw() {
  const int y = mBandOffset;
  if (mShoulderL) mShoulderL->Draw(0, y + mPictureY, 0);
  if (mShoulderR) mShoulderR->Draw(498 - mShoulderR->GetWidth(), y + mPictureY, 0);
  mSetFont.Print(mSetTextX, y + mHeaderY, mSetHeader, 0);
  mSetFont.Print(mSetTextX, y + mNameY, mSetName, 0);
  mPieceFont.Print(mPieceTextX, y + mHeaderY, mPieceHeader, 0);
  mPieceFont.Print(mPieceTextX, y + mNameY, mPieceName, 0);

  // The dark band behind the top line, darkened by subtraction.
  if (pDoubleBuffer && pDoubleBuffer->OT && y > -BROWSER_BAND_HEIGHT) {
    SOTEntry* entry = &pDoubleBuffer->OT[0];
    if (auto* quad = Prim_Alloc<SPrimFlatQuad>()) {
      memset(quad, 0, sizeof(*quad));
      // Subtracting 60 takes a channel of 100 down to 40, and anything below 60 ends at black.
      quad->hdr.r = quad->hdr.g = quad->hdr.b = 60;
      quad->hdr.code = PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS;
      const int16_t left = static_cast<int16_t>(Gfx_ScaleX(0)), right = static_cast<int16_t>(Gfx_ScaleX(512));
      const int16_t top = static_cast<int16_t>(Gfx_ScaleY(y));
      const int16_t bottom = static_cast<int16_t>(Gfx_ScaleY(y + BROWSER_BAND_HEIGHT));
      // The corners run left to right along the top and again along the bottom, not round the
      // outline.
      quad->xy0 = {left, top};
      quad->xy1 = {right, top};
      quad->xy2 = {left, bottom};
      quad->xy3 = {right, bottom};
      quad->depth = PRIM_DEPTH_NONE;
      Prim_Link(entry, quad);
    }
    if (auto* mode = Prim_Alloc<SPrimDrawMode>()) {
      memset(mode, 0, sizeof(*mode));
      mode->command = FADE_MODE_SUBTRACT;
      mode->depth = PRIM_DEPTH_NONE;
      Prim_Link(entry, mode);
    }
  }

  for (CButtonPrompt* prompt : mPrompts)
    if (prompt) prompt->Draw(0, 0);

  const int x = mMeterX;
  // At 512 or beyond the meter is past the right edge, so its level is not worked out either.
  if (x < 512) {
    mSetFont.Print(x + 6, 54, "100%", 0);
    mSetFont.Print(x + 6, 215, "0%", 0);
    const int level = PieceBrowser_MeterLevel(mMemoryBudget, LevelGen_MemoryLeft(), LevelGen_FacesLeft(),
                                              LevelGen_PolygonsLeft());
    // Green up to 118, a dull yellow from 119 to 142, red from 143.
    int r = 0, g = 255, b = 0;
    if (level >= 143) {
      r = 255;
      g = 0;
    } else if (level >= 119) {
      r = g = 192;
    }
    mMeterBlink = (mMeterBlink + 1) % 12;
    // The counter runs from 0 to 11 and the bar is black for 9, 10 and 11, a quarter of the calls,
    // while a red meter is over budget.
    if (level >= 143 && ParkOverBudget && mMeterBlink >= 9) r = g = b = 0;
    Gfx_AddFlatRect(x, 55, 6, BROWSER_METER_FULL - level, 0, 0, 0);
    // The bar grows upwards from a fixed foot at 214: level 100 covers 114 to 214, and the black
    // part above shrinks by the same amount.
    Gfx_AddFlatRect(x, 214 - level, 6, level, r, g, b);
  }

  if (mMessageState != 2 && mMessageX < 512) {
    // The set lines and the prompts share this font, so its alignment is changed only for this one
    // text and then put back.
    const int32_t align = mSetFont.vAlign;
    mSetFont.vAlign = 0;
    mSetFont.Print(mMessageX, 194, BrowserMessageTexts[mMessage], 0);
    mSetFont.vAlign = align;
    // The box starts 2 units before the text and is 6 larger, which leaves 4 units on the right
    // and below.
    Gfx_AddTransRect(mMessageX - 2, 192, mMessageWidth + 6, mMessageHeight + 6, 80, 80, 80);
  }
}
