/*
 * Keeps one menu and one text-entry control working on the same record, in two states. While
 * browsing, Update applies left and right to the highlighted row and HandleInput reacts to cross
 * and triangle. While entering text, Update leaves the menu alone and HandleInput feeds the name
 * control until it reports 1 or 2. Draw reads the record back, so columns and icons follow what
 * the other two wrote. Draw finds some rows by their position in mItems, so the order in which
 * BuildMenu lists them matters there.
 */
#include "createskater/personalwindow.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "createskater/custominfo.h"
#include "render/image.h"
#include "render/rect.h"

namespace {

constexpr int kValueX = 160;
constexpr int kIconX = 202;
constexpr int kStyleIconY = 87;
constexpr int kStanceIconY = 111;
constexpr int kTitleX = 256;
constexpr int kTitleY = 60;
constexpr int kMinimumAge = 5;
constexpr int kMaximumAge = 55;
constexpr int kMinimumWeight = 70;
constexpr int kMaximumWeight = 145;

const char* const IconFiles[PERSONAL_ICONS] = {"q9icon4.bmp", "q9icon3.bmp", "q9icon7.bmp", "q9icon5.bmp",
                                                "q9icon6.bmp"};

// A record text of at most 15 characters, terminated.
void RecordText(char* out, const char* text) {
  // Out needs room for 16 bytes: 15 characters and the terminator. A longer text is cut, not
  // refused.
  const size_t n = strnlen(text, 15);
  memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

CPersonalWindow::CPersonalWindow(int x, int y) : CScreenWindow(x, y) {
  // Each of the three fonts has its own mLoadedFonts entry, which the destructor hands back
  // together with the same file name.
  Create_CopyScreenFont(&mFont, "q9font1.fnt", &mLoadedFonts[0]);
  mFont.SetRGB(128, 128, 128);
  Create_LoadArrows(&mLeftArrow, &mRightArrow);
  for (int i = 0; i < PERSONAL_ICONS; i++) {
    // Icons 0 to 2 share the style row and icons 3 and 4 the stance row. Draw relies on this split
    // when it picks icon "style" and icon "3 + stance".
    mIcons[i] = new CSpriteElement(IconFiles[i], kIconX, i < 3 ? kStyleIconY : kStanceIconY, -1, -1, 0, 0);
    AddElement(mIcons[i]);
  }
  mNameControl = new CNameControl(&mFont, 15, 256, 80, 256, 240 / 2 + 30, 1, 1, 1);
  BuildMenu();
  char name[16];
  RecordText(name, Info().name);
  mNameControl->SetName(name);
  mNameControl->SetTitle("Enter your name:", kTitleX, kTitleY);
}

CPersonalWindow::~CPersonalWindow() {
  // The menu goes before the arrows because the age and weight items were given the arrow
  // pointers. The icons are not deleted here since they are children of the window.
  Create_DeleteMenu(mMenu, mItems, PERSONAL_ITEMS, mItemProperties, mValueProperties);
  delete mNameControl;
  delete mLeftArrow;
  delete mRightArrow;
  Menu_ReleaseFontCopy(&mFont);
  Create_UnloadScreenFont("q9font1.fnt", mLoadedFonts[0]);
  Create_UnloadScreenFont("q9menu1.fnt", mLoadedFonts[1]);
  Create_UnloadScreenFont("q9skata2.fnt", mLoadedFonts[2]);
}

// Looks the slot up on each call instead of keeping a reference, so the window follows a change of
// the current slot.
SCustomInfo& CPersonalWindow::Info() { return GCustomInfo[Create_CurrentCustomSlot()]; }

void CPersonalWindow::BuildMenu() {
  mItemProperties = Create_MenuProperties("q9menu1.fnt", &mLoadedFonts[1]);
  mValueProperties = Create_MenuProperties("q9skata2.fnt", &mLoadedFonts[2]);
  SCustomInfo& info = Info();
  int age = info.age;
  // Clamps only the item's starting value. The record receives it with the next Update that is not
  // hidden: a stored 0 becomes 5.
  if (age < kMinimumAge) age = kMinimumAge;
  if (age > kMaximumAge) age = kMaximumAge;
  char continueText[MENU_TEXT_LENGTH];
  Create_ContinueText(continueText, sizeof(continueText));
  auto blank = [this]() {
    auto* item = new CTextItem(PERSONAL_BLANK, "", mItemProperties);
    item->selectable = 0;
    return item;
  };
  mAgeItem = new CValueItem(PERSONAL_AGE, "Age", age, kMinimumAge, kMaximumAge, kValueX, mItemProperties,
                            mValueProperties, mLeftArrow, mRightArrow);
  // Positions and ids differ from the first blank on: stance has id 4 but index 5, and weight has
  // id 5 but index 7. Draw fills the columns of indexes 0, 1 and 7, so moving a row here means
  // changing it there too.
  CMenuItem* items[PERSONAL_ITEMS] = {
      new CColumnItem(PERSONAL_NAME, "Name", mItemProperties, 2, nullptr, nullptr),
      new CColumnItem(PERSONAL_HOMETOWN, "Hometown", mItemProperties, 2, nullptr, nullptr),
      mAgeItem,
      new CTextItem(PERSONAL_STYLE, "Style", mItemProperties),
      blank(),
      new CTextItem(PERSONAL_STANCE, "Stance", mItemProperties),
      blank(),
      new CColumnItem(PERSONAL_WEIGHT, "Weight", mItemProperties, 2, mLeftArrow, mRightArrow),
      new CTextItem(PERSONAL_CONTINUE, continueText, mItemProperties),
  };
  mMenu = Create_BuildMenu(items, mItems, PERSONAL_ITEMS);
}

void CPersonalWindow::HighlightFirst() {
  if (mMenu) mMenu->HighlightFirst();
}

// Loads the control with a copy of the record's text. The record itself stays as it is until
// HandleInput sees result 1, which is what lets result 2 drop the entry.
void CPersonalWindow::StartEntry(const char* text, const char* title) {
  char name[16];
  RecordText(name, text);
  mNameControl->SetName(name);
  mNameControl->SetTitle(title, kTitleX, kTitleY);
  mState = 1;
}

int CPersonalWindow::HandleInput() {
  SCustomInfo& info = Info();
  if (mState == 1) {
    const int result = mNameControl->HandleInput(Menu_GetDirection(0));
    if (result == 1) {
      // The highlighted row still tells which field is being edited, because Update returns before
      // it moves the menu while text is entered.
      const int id = mMenu->GetHighlightedId();
      if (id == PERSONAL_NAME)
        RecordText(info.name, mNameControl->GetName());
      else if (id == PERSONAL_HOMETOWN)
        RecordText(info.hometown, mNameControl->GetName());
      else
        QASSERT(0, "No valid entry");
    }
    if (result == 1 || result == 2) mState = 0;
    // Returns 0 even when the entry has just ended, so finishing a name does not also count as
    // Continue or back.
    return 0;
  }
  QASSERT(mState == 0, "Unrecognized state");
  if (mState != 0) return 0;
  if (Create_TakePress(0, PAD_CROSS)) {
    SFX_Play(145, 8192, 0);
    switch (mMenu->GetHighlightedId()) {
      case PERSONAL_CONTINUE: return 1;
      case PERSONAL_NAME: StartEntry(info.name, "Enter your name:"); break;
      case PERSONAL_HOMETOWN: StartEntry(info.hometown, "Enter your hometown:"); break;
      // Cross on the age, style, stance or weight row has nothing to open, so it moves the
      // highlight down instead.
      default: mMenu->HandleInput(MENU_DOWN); break;
    }
  }
  if (Create_TakePress(0, PAD_TRIANGLE)) {
    SFX_Play(147, 8192, 0);
    return 2;
  }
  return 0;
}

int CPersonalWindow::Update() {
  if (hidden) return 0;
  SCustomInfo& info = Info();
  // Copied before the state test, so the record has the item's age during text entry as well.
  info.age = static_cast<int8_t>(mAgeItem->GetValue());
  if (mState == 1) return 0;
  SPad& pad = Pads[0];
  // These presses are only looked at, not taken, so they are still there for the menu call below.
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) SFX_Play(144, 8192, 0);
  int d = 0;
  int pressedButton = -1;
  // Left is tried first, so when both are pressed the step is -1 and the right press is not taken.
  if (Create_TakePress(0, PAD_LEFT)) {
    d = -1;
    pressedButton = PAD_LEFT;
  } else if (Create_TakePress(0, PAD_RIGHT)) {
    d = 1;
    pressedButton = PAD_RIGHT;
  }
  if (d) SFX_Play(144, 8192, 0);
  // The press was taken above. On the age row it is put back, because there the step is made by
  // the item through the menu call below and not by this switch.
  switch (mMenu->GetHighlightedId()) {
    case PERSONAL_AGE:
      // The number item steps its own value.
      if (d)
        pad.buttons[pressedButton].pressed = 1;
      else
        mAgeItem->RepeatAdjust();
      break;
    // The added 3 is needed because % keeps the sign: from 0 to the left, -1 % 3 is -1, plus 3 is
    // 2, so style 0 wraps to 2. Stance works the same way with 2.
    case PERSONAL_STYLE: info.style = static_cast<int8_t>(((info.style + d) % 3 + 3) % 3); break;
    case PERSONAL_STANCE: info.stance = static_cast<int8_t>(((info.stance + d) % 2 + 2) % 2); break;
    case PERSONAL_WEIGHT: {
      // The stored number is not in pounds; Draw converts it. The clamp also runs when d is 0, so
      // merely highlighting the row pulls an outside value into 70..145.
      int weight = info.weight + 5 * d;
      if (weight < kMinimumWeight) weight = kMinimumWeight;
      if (weight > kMaximumWeight) weight = kMaximumWeight;
      info.weight = static_cast<uint8_t>(weight);
      break;
    }
    default: break;
  }
  mMenu->HandleInput(Menu_GetDirection(0));
  mMenu->UpdateItems();
  // Read a second time because the menu call may have stepped the item, so the record has this
  // frame's age and not the last one's.
  info.age = static_cast<int8_t>(mAgeItem->GetValue());
  return CScreenWindow::Update();
}

void CPersonalWindow::Draw(int x, int y) {
  if (hidden) return;
  // Text entry replaces the whole window: neither the menu nor the base class, with its icons, is
  // drawn.
  if (mState == 1) {
    mNameControl->Draw();
    return;
  }
  SCustomInfo& info = Info();
  char text[MENU_TEXT_LENGTH];
  RecordText(text, info.name);
  mItems[0]->SetColumn(text, 1, kValueX, mValueProperties);
  RecordText(text, info.hometown);
  mItems[1]->SetColumn(text, 1, kValueX, mValueProperties);
  // All icons are hidden first, then at most one per row is shown. A value outside its range
  // leaves its row without an icon.
  for (CSpriteElement* icon : mIcons) icon->hidden = 1;
  QASSERT(info.style >= 0 && info.style <= 2, "Bad style");
  if (info.style >= 0 && info.style <= 2) mIcons[info.style]->hidden = 0;
  QASSERT(info.stance >= 0 && info.stance <= 1, "Bad stance");
  if (info.stance >= 0 && info.stance <= 1) mIcons[3 + info.stance]->hidden = 0;
  // The shown weight grows with the square of the stored one, in integers: 70 gives 4900 * 180 /
  // 10000 = 88 and 145 gives 378. Multiplying before dividing keeps the precision.
  snprintf(text, sizeof(text), "%d %s", info.weight * info.weight * 180 / 10000, "lbs");
  mItems[7]->SetColumn(text, 1, kValueX, mValueProperties);
  // Draws a line under each row but Style and Stance. Those are followed by a blank row, which
  // gets the line instead, so the pair looks like one taller row.
  for (CMenuItem* item : mItems)
    if (item->id != PERSONAL_STYLE && item->id != PERSONAL_STANCE)
      Gfx_AddFlatRect(item->x, item->y + item->height + 2, 224, 1, 64, 64, 128);
  const int highlighted = mMenu->GetHighlightedId();
  // The arrows blink: they show for remainders 31 to 59, which is 29 of every 60 vblanks.
  if (GameVblanks % 60 > 30 && (highlighted == PERSONAL_STYLE || highlighted == PERSONAL_STANCE)) {
    const int arrowY = y + (highlighted == PERSONAL_STYLE ? 100 : 128);
    // The right arrow is placed by the width of the icon shown. A bad style or stance falls back
    // to the first icon of its row, which keeps the index in range.
    CSpriteElement* icon = mIcons[highlighted == PERSONAL_STYLE ? (info.style >= 0 && info.style <= 2 ? info.style : 0)
                                                                : (info.stance == 1 ? 4 : 3)];
    const int width = icon->GetWidth() > 0 ? icon->GetWidth() : 0;
    mLeftArrow->Draw(x + kIconX - 4, arrowY, 0);
    mRightArrow->Draw(x + kIconX + width + 4, arrowY, 0);
  }
  mMenu->Draw();
  CScreenWindow::Draw(x, y);
}
