/*
 * Animates small composite elements for front-end screens: cash counters, a medal panel, key
 * prompts and sliding text. Update moves values and positions and Draw shows them, so both are
 * meant to run every frame. The panel hands the current skater's progress to its two counters and
 * then updates them as children, while its medal pictures stay outside the child list. A prompt
 * swaps its console picture and text for PC ones and turns mouse clicks into pad bits.
 */
#include "frontend/playerui.h"

#include <cstdio>

#include "Pc/log.h"
#include "core/pad.h"
#include "frontend/leveltable.h"
#include "frontend/mouse.h"
#include "Pc/pcinput.h"
#include "modes/career.h"
#include "render/font.h"
#include "render/image.h"
#include "skater/skatermanager.h"

namespace {

constexpr int MONEY_MAX = 999999;

// One step toward the target: within a unit it lands; otherwise d >> shift, or d >> 1 when that
// gives 0.
int32_t SlideStep(int32_t current, int32_t target, int shift) {
  // The shift rounds toward minus infinity, so only a positive d can give 0. With shift 2, d = 3
  // gives 0 and the fallback moves 1; without it the text would stop 3 units short.
  const int32_t d = target - current;
  if (d >= -1 && d <= 1) return target;
  int32_t step = d >> shift;
  if (step == 0) step = d >> 1;
  return current + step;
}

}  // namespace

// ---- CMoneyElement ----

CMoneyElement::CMoneyElement(int amount, CFont* f, int x, int y) : CScreenWindow(x, y, -1, -1), font(f) {
  SetAmount(amount);
  char text[16];
  snprintf(text, sizeof(text), "$%6d", 0);
  textElement = new CTextElement(text, font, 0, 0);
  AddElement(textElement);
}

// There is no lower bound: a negative amount passes through and makes Update show dashes. The cap
// keeps the number within the format's six digits.
void CMoneyElement::SetAmount(int amount) { target = amount > MONEY_MAX ? MONEY_MAX : amount; }

int CMoneyElement::Update() {
  // d is taken before the move. From 0 to 100 the display shows 50, 75, 87, 93, 96, 98, 99, 100;
  // the landing test is needed because 1 >> 1 is 0.
  const int32_t d = target - shown;
  shown += d >> 1;
  if (d >= -1 && d <= 1) shown = target;
  QASSERT(textElement != nullptr, "No score element");
  if (textElement) {
    char text[16];
    if (target < 0)
      snprintf(text, sizeof(text), "$   ---");
    else
      snprintf(text, sizeof(text), "$%6d", shown);
    textElement->SetText(text);
  }
  // Goes past CScreenWindow::Update, so the text child is not updated; it is created at its target
  // and has no glide to run.
  return CScreenElement::Update();
}

void CMoneyElement::Draw(int x, int y) {
  if (!font) {
    CScreenWindow::Draw(x, y);
    return;
  }
  const int32_t saved = font->monospace;
  font->monospace = 1;
  CScreenWindow::Draw(x, y);
  font->monospace = saved;
}

// ---- CMedalElement ----

CMedalElement::CMedalElement(CFont* font, int x, int y, int startX, int startY)
    : CScreenWindow(x, y, startX, startY) {
  QASSERT(font != nullptr, "No font");
  earned = new CMoneyElement(0, font, 166, 14);
  toSpend = new CMoneyElement(0, font, 166, 26);
  AddElement(earned);
  AddElement(toSpend);
  AddElement(new CSpriteElement("q9win4.bmp", 0, 0, -1, -1, 0, 0));
  const char* const files[3] = {"q9medal1.bmp", "q9medal2.bmp", "q9medal3.bmp"};
  // Kept out of the children because the window would draw all three, while Draw picks at most
  // one. The destructor must therefore delete them.
  for (int i = 0; i < 3; i++) medals[i] = new CSpriteElement(files[i], 58, 33, -1, -1, 0, 0);
}

CMedalElement::~CMedalElement() {
  for (CSpriteElement*& medal : medals) {
    QASSERT(medal != nullptr, "No medal icon to delete");
    delete medal;
    medal = nullptr;
  }
}

int CMedalElement::Update() {
  const SCharacterProgress* progress = Career_GetProgress(GSkaterManager.GetCurrentSkater());
  if (progress) {
    // Set before the window's update, so the counters move toward the new amounts in the same
    // frame.
    earned->SetAmount(progress->moneyEarned);
    toSpend->SetAmount(progress->moneyToSpend);
  }
  return CScreenWindow::Update();
}

void CMedalElement::Draw(int x, int y) {
  if (hidden) return;
  if (GLevelTable[0].competition) {
    const SCharacterProgress* progress = Career_GetProgress(GSkaterManager.GetCurrentSkater());
    const uint32_t word = progress ? progress->goals[0] : 0;
    CSpriteElement* medal = nullptr;
    if (word & 0x0400)
      medal = medals[0];
    else if (word & 0x0800)
      medal = medals[1];
    else if (word & 0x1000)
      medal = medals[2];
    if (medal) medal->Draw(x + currentX, y + currentY);
  }
  CScreenWindow::Draw(x, y);
}

// ---- CButtonPrompt ----

CButtonPrompt::CButtonPrompt(const char* consolePicture, const char* text, CFont* font, int x, int y, int startX,
                             int startY)
    : CScreenWindow(x, y, startX, startY) {
  QASSERT(consolePicture != nullptr, "No filename pointer");
  // Each early return leaves sprite and textElement null, which the other methods allow for.
  if (!consolePicture) return;
  QASSERT(consolePicture[0] != 0, "No filename");
  if (!consolePicture[0]) return;
  QASSERT(text != nullptr, "No string pointer");
  if (!text) return;
  QASSERT(text[0] != 0, "No string");
  QASSERT(font != nullptr, "No font");
  if (!font) return;
  const char* pcPicture = Mouse_MapPromptBitmap(consolePicture);
  sprite = new CSpriteElement(pcPicture, 0, 0, -1, -1, 0, 1);
  AddElement(sprite);
  const char* pcText = Mouse_MapPromptText(text);
  // The text starts 4 units after the picture: a picture 16 wide puts it at 20. GetWidth adds the
  // same 4, so change both together.
  const int textX = sprite->GetWidth() + sprite->targetX + 4;
  textElement = new CTextElement(pcText, font, textX, font->GetAscent(pcText) / 2);
  textElement->SnapX();
  AddElement(textElement);
  // A virtual call in a constructor stays in this class, so a subclass's override does not run
  // here.
  SetPadMask(pcPicture);
}

void CButtonPrompt::SetPadMask(const char* pcPicture) { mouseMask = static_cast<int16_t>(Mouse_PromptPadMask(pcPicture)); }

void CButtonPrompt::SetText(const char* text) {
  if (textElement) textElement->SetText(text);
}

int CButtonPrompt::GetWidth() {
  QASSERT(sprite != nullptr, "No sprite element");
  QASSERT(textElement != nullptr, "No text element");
  if (!sprite || !textElement) return -1;
  return sprite->GetWidth() + textElement->GetWidth() + 4;
}

// Reached through the base Update each frame. The picture and text children keep a mouseMask of 0,
// so their own tests inject nothing and a click is not counted twice.
bool CButtonPrompt::MouseHit() {
  // The prompt's own rectangle, then its picture where it was drawn, then its text.
  const int width = GetWidth();
  bool hit = width >= 1 && Mouse_InRect(currentX, currentY, width, 12);
  if (sprite && sprite->image) {
    const CBmpImage* image = sprite->image;
    hit = hit || Mouse_InRect(image->lastX, image->lastY, image->GetWidth(), image->GetHeight());
  }
  if (textElement && textElement->font && textElement->GetWidth() >= 1) {
    const int tx = currentX + textElement->currentX;
    const int ty = currentY + textElement->currentY - 14;
    hit = hit || Mouse_InRect(tx, ty, textElement->GetWidth(), 14);
  }
  if (!hit) return false;
  MouseOverButton = 1;
  const uint16_t mask = static_cast<uint16_t>(mouseMask);
  // Used by two-key prompts only: at x 200 the first key takes the 50 units from 200 and the
  // second the 50 from 250. A hit farther right returns true but injects nothing.
  const bool leftArea = Mouse_InRect(currentX, currentY - 20, 50, 40);
  const bool rightArea = Mouse_InRect(currentX + 50, currentY - 20, 50, 40);
  if (mask == (PADBIT_CIRCLE | PADBIT_SQUARE)) {
    if (MouseButton) {
      if (leftArea)
        PcInput_InjectPadBits(PADBIT_SQUARE);
      else if (rightArea)
        PcInput_InjectPadBits(PADBIT_CIRCLE);
    }
  } else if (mask == (PADBIT_UP | PADBIT_DOWN)) {
    // Nothing more: the prompt only shows the keys.
  } else if (mask == (PADBIT_LEFT | PADBIT_RIGHT)) {
    if (MouseClicked) {
      if (leftArea)
        PcInput_InjectPadBits(PADBIT_LEFT);
      else if (rightArea)
        PcInput_InjectPadBits(PADBIT_RIGHT);
    }
  } else if (MouseClicked && mask != 0) {
    PcInput_InjectPadBits(mask);
  }
  return true;
}

// ---- CSlidingText ----

CSlidingText::CSlidingText(const char* text, CFont* font, int fast, int x, int y, int startX, int startY)
    : CTextElement(text, font, x, y, startX, startY), glideShift(fast ? 1 : 2) {}

int CSlidingText::Update() {
  if (delay > 0) {
    delay--;
    return 0;
  }
  // From 0 to 10 the fast shift of 1 takes 5 frames (5, 7, 8, 9, 10); the slow shift of 2 takes 8.
  currentX = SlideStep(currentX, targetX, glideShift);
  currentY = SlideStep(currentY, targetY, glideShift);
  arrived = currentX == targetX && currentY == targetY;
  return 0;
}
