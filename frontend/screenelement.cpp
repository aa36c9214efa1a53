/*
 * Moves, hit-tests and draws the tree of elements that makes up a front-end screen, and runs the
 * frame loops around it. A window passes its drawn position down, so a child's coordinates are
 * relative to its parent. Mouse clicks become injected pad bits, which lets screens read only the
 * pads. Each loop begins a frame, reads the pads, takes input, updates, draws and ends the frame,
 * and a frame in which the screen leaves is begun but not shown. The settings screens add a shared
 * look and a loop that waits for the screen's own done flag.
 */
#include "frontend/screenelement.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/pcinput.h"
#include "Pc/psxlib.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "frontend/mouse.h"
#include "frontend/shell.h"
#include "objects/item.h"
#include "objects/super.h"
#include "render/dbuffer.h"
#include "render/font.h"
#include "render/image.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "frontend/menu.h"
#include "render/fontslots.h"
#include "render/m3d.h"
#include "render/ordertable.h"
#include "render/palette.h"

#define QV_DEFAULT __attribute__((weak))

// The frame step averaged over three frames belongs to the level's frame timing; this default
// serves the front end until that module is linked.
QV_DEFAULT int GFrameScale = 256;

// ---- CScreenElement ----

CScreenElement::CScreenElement(int tx, int ty, int startX, int startY) {
  targetX = tx;
  targetY = ty;
  // Each axis is tested separately, so an element can slide in along x alone by passing -1 for
  // startY.
  currentX = startX == -1 ? tx : startX;
  currentY = startY == -1 ? ty : startY;
}

namespace {
// One step of the glide toward the target: a quarter of the way (rounded toward minus
// infinity), half of it for 2 or 3, and the last unit at once.
int32_t GlideStep(int32_t current, int32_t target) {
  const int32_t d = target - current;
  if (d >= -1 && d <= 1) return target;
  // From 0 to 20 the positions are 5, 8, 11, 13, then one unit a frame up to 20. At 17 the
  // distance 3 >> 2 is 0, so without the fallback the element would stick there. Negative
  // distances never give 0.
  int32_t step = d >> 2;
  if (step == 0) step = d >> 1;
  return current + step;
}
}  // namespace

int CScreenElement::Update() {
  // Tested before the delay, so an element still waiting can be clicked. The test sees the
  // position before this frame's step.
  MouseHit();
  if (delay > 0) {
    delay--;
    return 0;
  }
  currentX = GlideStep(currentX, targetX);
  currentY = GlideStep(currentY, targetY);
  arrived = currentX == targetX && currentY == targetY;
  return 0;
}

bool CScreenElement::HitRect(int x, int y, int width, int height) {
  if (!Mouse_InRect(x, y, width, height)) return false;
  if (MouseClicked && mouseMask != 0) PcInput_InjectPadBits(static_cast<uint16_t>(mouseMask));
  return true;
}

bool CScreenElement::MouseHit() {
  const int width = GetWidth();
  if (width < 1) return false;
  const int height = GetHeight();
  // GetHeight is not virtual, so this call gets the base's -1 and the height is 12 whatever the
  // derived class declares. Elements that need another height override MouseHit.
  return HitRect(currentX, currentY, width, height < 0 ? 12 : height);
}

// ---- CScreenWindow ----

CScreenWindow::~CScreenWindow() { DeleteChildren(); }

void CScreenWindow::DeleteChildren() {
  for (CScreenElement*& child : children) {
    delete child;
    // Nulling the slots lets a screen call this early and the destructor call it again without
    // deleting anything twice.
    child = nullptr;
  }
  childCount = 0;
}

void CScreenWindow::AddElement(CScreenElement* element) {
  QASSERT(element != nullptr, "No screen element to add");
  if (!element) return;
  // Filling the first gap keeps the children packed from slot 0, which Update and Draw rely on
  // when they stop at childCount.
  for (CScreenElement*& slot : children) {
    if (!slot) {
      slot = element;
      childCount++;
      return;
    }
  }
  QASSERT(0, "Too many screen elements in list!");
}

int CScreenWindow::Update() {
  // The children's answers are dropped; a screen that must react to a child has to look at it
  // itself. Hidden windows still update.
  for (int i = 0; i < childCount && i < SCREEN_WINDOW_SLOTS; i++)
    if (children[i]) children[i]->Update();
  return CScreenElement::Update();
}

void CScreenWindow::Draw(int x, int y) {
  if (hidden) return;
  for (int i = 0; i < childCount && i < SCREEN_WINDOW_SLOTS; i++)
    if (children[i]) children[i]->Draw(x + currentX, y + currentY);
}

void CScreenWindow::SnapX() {
  CScreenElement::SnapX();
  for (CScreenElement* child : children)
    if (child) child->SnapX();
}

void CScreenWindow::SnapY() {
  CScreenElement::SnapY();
  for (CScreenElement* child : children)
    if (child) child->SnapY();
}

// ---- CTextElement ----

bool CTextElement::CheckText(const char* t) {
  QASSERT(t != nullptr, "No string pointer");
  if (!t) return false;
  // Only a null text is refused; an empty one trips the check but is still stored.
  QASSERT(t[0] != 0, "No string");
  return true;
}

CTextElement::CTextElement(const char* t, CFont* f, int x, int y, int startX, int startY)
    : CScreenElement(x, y, startX, startY) {
  QASSERT(f != nullptr, "No font");
  font = f;
  if (CheckText(t)) SetText(t);
}

CTextElement::~CTextElement() {
  QASSERT(text != nullptr, "No string");
  if (text) Mem_Free(text);
  text = nullptr;
}

void CTextElement::SetText(const char* t) {
  if (!CheckText(t)) return;
  const size_t length = strlen(t);
  // The copy is made before the old text is freed, so t may point into this element's own text. A
  // null t leaves the old text in place.
  char* copy = static_cast<char*>(Mem_Alloc(static_cast<int32_t>(length + 1), 0, 1, nullptr));
  memcpy(copy, t, length + 1);
  if (text) Mem_Free(text);
  text = copy;
}

void CTextElement::Draw(int x, int y) {
  if (delay > 0 || hidden || !font || !text) return;
  font->Print(x + currentX, y + currentY, text, back);
}

int CTextElement::GetWidth() { return font && text ? font->GetTextWidth(text) : -1; }

bool CTextElement::MouseHit() {
  const int width = GetWidth();
  if (width < 1 || !font) return false;
  const int height = 14;
  int x = currentX;
  int y = currentY;
  // Undoes the font's alignment to find the top left corner: a centred text 60 wide at x 256 is
  // tested from 226. Vertical alignments from 2 up put the rectangle above y.
  if (font->hAlign == 1) x -= width / 2;
  if (font->hAlign == 2) x -= width;
  if (font->vAlign == 1) y -= height / 2;
  if (font->vAlign >= 2) y -= height;
  return HitRect(x, y, width, height);
}

// ---- CSpriteElement ----

CSpriteElement::CSpriteElement(const char* fileName, int x, int y, int startX, int startY, int hAnchor,
                               int vAnchor)
    : CScreenElement(x, y, startX, startY) {
  QASSERT(fileName != nullptr, "No filename pointer");
  if (!fileName) return;
  QASSERT(fileName[0] != 0, "No filename");
  if (!fileName[0]) return;
  image = new CBmpImage(fileName, 1, 64, 64);
  QASSERT(image->width > 0, "Sprite creation failed");
  image->Commit();
  image->hAlign = static_cast<uint8_t>(hAnchor);
  image->vAlign = static_cast<uint8_t>(vAnchor);
}

CSpriteElement::~CSpriteElement() {
  QASSERT(image != nullptr, "No sprite");
  delete image;
  image = nullptr;
}

void CSpriteElement::Draw(int x, int y) {
  if (delay > 0 || hidden || !image) return;
  image->Draw(x + currentX, y + currentY, back);
}

int CSpriteElement::GetWidth() {
  QASSERT(image != nullptr, "No sprite");
  return image ? image->GetWidth() : -1;
}

int CSpriteElement::GetHeight() {
  QASSERT(image != nullptr, "No sprite");
  return image ? image->GetHeight() : -1;
}

bool CSpriteElement::MouseHit() {
  if (!image) return false;
  // Uses the place where the picture was last drawn, which already includes the parent's offset.
  // In the loops here Update comes before Draw, so that is the previous frame's place.
  const bool hit = Mouse_InRect(image->lastX, image->lastY, image->GetWidth(), image->GetHeight());
  if (hit && MouseClicked && mouseMask != 0) PcInput_InjectPadBits(static_cast<uint16_t>(mouseMask));
  return hit;
}

// ---- CModelElement ----

CModelElement::CModelElement(const char* modelFile, SViewport* vp, SViewCamera* cam, void* lighting, int x, int y,
                             int z)
    : CScreenElement(0, 0, -1, -1) {
  viewport = vp;
  camera = cam;
  region = Spool_PSX(modelFile, 0, 0, 0);
  SpoolSync();
  CItem* object;
  // The range test also catches a failed load, which then takes the plain item path. Exactly one
  // of super and item is set from here on.
  if (region >= 0 && region < MAXPSXS && Regions[region].hasAnims) {
    super = new CSuper();
    super->mLighting = lighting;
    super->SetPSX(modelFile);
    // This is a global, so making an animated model resets the frame step for everything that
    // reads it.
    GFrameScale = 256;
    super->mSpeed = 0x10000;
    super->CycleAnim(0, 1);
    object = super;
  } else {
    item = new CItem();
    item->mLighting = lighting;
    item->SetPSX(modelFile);
    object = item;
  }
  // Positions carry 12 fraction bits: 100 whole units become 409600.
  object->mPos[0] = (x & 0xFFFFFF) << 12;
  object->mPos[1] = (y & 0xFFFFFF) << 12;
  object->mPos[2] = z << 12;
}

CModelElement::~CModelElement() {
  if (region >= 0 && region < MAXPSXS) {
    ClearRegion(region, 1);
    Regions[region].name[0] = 0;
  }
  delete super;
  super = nullptr;
  delete item;
  item = nullptr;
}

int CModelElement::Update() {
  // The animated object's angle is an int16 that wraps at 65536, a whole number of turns.
  if (super) {
    super->mAngles[1] = static_cast<int16_t>(super->mAngles[1] + 30);
  } else if (item) {
    // The mask keeps the angle within one turn of 4096: at the default speed 4050 becomes 4110,
    // then 14. turnSpeed has no effect on the animated object, which steps by a fixed 30.
    item->mAngles[1] = static_cast<int16_t>((item->mAngles[1] + turnSpeed) & 4095);
  }
  return 0;
}

void CModelElement::Draw(int, int) {
  if (delay > 0 || hidden || !pDoubleBuffer) return;
  // The parent's position is ignored, because the model is placed by its own mPos as seen through
  // the camera. The early return above must stay ahead of this call so that begin and end remain
  // paired.
  M3d_BeginViewport(camera, viewport, pDoubleBuffer->ViewOT);
  if (super) {
    M3d_CalcObjectMatrix(super);
    M3d_RenderObjectList(super);
  } else if (item) {
    M3d_RenderObjectList(item);
  }
  M3d_EndViewport();
}

// ---- Lines ----

void ScreenTools_AddLine(int x0, int y0, int x1, int y1, uint32_t colour) {
  if (!pDoubleBuffer || !pDoubleBuffer->OT) return;
  auto* line = Prim_Alloc<SPrimLine>();
  if (!line) return;
  line->hdr.r = static_cast<uint8_t>(colour >> 16);
  line->hdr.g = static_cast<uint8_t>(colour >> 8);
  line->hdr.b = static_cast<uint8_t>(colour);
  line->hdr.code = PRIM_LINE;
  // Scales menu units to the real screen: at 640 x 480 the point (256, 120) becomes (320, 240).
  line->xy0 = {static_cast<int16_t>(x0 * ScreenWidth / 512), static_cast<int16_t>(y0 * ScreenHeight / 240)};
  line->xy1 = {static_cast<int16_t>(x1 * ScreenWidth / 512), static_cast<int16_t>(y1 * ScreenHeight / 240)};
  line->depth = -1.0f;
  Prim_Link(&pDoubleBuffer->OT[0], line);
}

// ---- The screen loop ----

int32_t ScreenTools_Enter(int32_t colour) {
  const int32_t saved = BackgroundColour;
  BackgroundColour = colour;
  Db_ApplyBackgroundColour();
  // Keeps the press that opened this screen from also acting inside it.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  return saved;
}

void ScreenTools_Leave(int32_t savedColour) {
  BackgroundColour = savedColour;
  Mem_ScreenExitHook();
}

namespace {
// The start of every front-end frame: messages, ticks, frame rate, music, the buffer.
void BeginScreenFrame() {
  WINMAIN_PumpMessages();
  PcSys_UpdateTicksFromClock();
  D3DTIMER_UpdateFrameRate();
  FrontEnd2_UpdateMusic();
  GLastFrameTick = TotalVblanks;
  Db_BeginFrame();
}
}  // namespace

int ScreenTools_RunLoop(CScreenWindow* screen, ScreenInputFn input, void* context) {
  int updateAnswer = SCREEN_STAY;
  for (;;) {
    BeginScreenFrame();
    Pad_Update();
    // Without an input function the answer is the one Update gave last frame, so that frame is
    // still drawn and shown before the loop ends. With one, Update's answer is ignored.
    const int answer = input ? input(screen, context) : updateAnswer;
    if (answer == SCREEN_ACCEPT || answer == SCREEN_BACK) return answer;
    if (Front_CheckSoftReset()) return SCREEN_STAY;
    updateAnswer = screen ? screen->Update() : SCREEN_STAY;
    if (screen) screen->Draw(0, 0);
    PsxLib_WaitDrawDone(0);
    Util_WaitVBlank(1);
    D3DTIMER_WaitForFrameEnd();
    Db_EndFrame();
    FrameShownHook();
  }
}

void (*ScreenTools_FrameHook)(int frame) = nullptr;

void ScreenTools_BeginFrame(int frame) {
  // Runs ahead of the pad read, so input that a script injects here can count in the same frame.
  if (ScreenTools_FrameHook) ScreenTools_FrameHook(frame);
  BeginScreenFrame();
  SetPolyBufferEnd();
  Pad_Update();
}

// The caller must also run the music update, which BeginScreenFrame does but this does not.
void ScreenTools_BeginFrameAfterMessages(int frame) {
  if (ScreenTools_FrameHook) ScreenTools_FrameHook(frame);
  GLastFrameTick = TotalVblanks;
  Db_BeginFrame();
  SetPolyBufferEnd();
  Pad_Update();
}

void ScreenTools_EndFrame() {
  PsxLib_WaitDrawDone(0);
  Util_WaitVBlank(1);
  D3DTIMER_WaitForFrameEnd();
  Db_EndFrame();
  FrameShownHook();
}

// Unlike ScreenTools_Enter this leaves the pads alone; ScreenTools_RunSettingsLoop clears them.
int32_t ScreenTools_EnterSettings() {
  const int32_t saved = BackgroundColour;
  BackgroundColour = 0;
  Db_ApplyBackgroundColour();
  Spool_FreeUnusedTextures();
  Pal_FreeUnused();
  PsxStub_Sync();
  return saved;
}

int ScreenTools_RunSettingsLoop(CSettingsScreen* screen) {
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  // Input alone does not end the loop. The screen goes on updating and drawing until it sets done,
  // so it can take several frames to close, and clearing the presses keeps new ones from changing
  // the result meanwhile.
  bool leaving = false;
  for (int frame = 0;; frame++) {
    ScreenTools_BeginFrame(frame);
    if (leaving) {
      Pad_ClearPressed(&Pads[0]);
      Pad_ClearPressed(&Pads[1]);
    }
    if (screen->HandleInput()) {
      // HandleInput still runs while leaving, so the hook runs again for each frame in which it
      // answers true.
      screen->ScreenHook(screen->result);
      leaving = true;
    }
    screen->Update();
    if (screen->done) break;  // the frame begun last is not shown
    screen->Draw(0, 0);
    ScreenTools_EndFrame();
  }
  return screen->result;
}

// A whole picture file as a full-screen sprite (which takes the buffer over); null when missing.
D3DSprite* ScreenTools_LoadSprite(const char* fileName) {
  const int32_t size = FileIO_Open(fileName);
  if (size <= 0) {
    Log_Printf("\nFile %s not found", fileName);
    return nullptr;
  }
  auto* data = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  if (!data) return nullptr;
  FileIO_Load(data);
  FileIO_Sync();
  return new D3DSprite(data, size, fileName, 0);
}

// A screen font: loaded into its slot and copied, with the screen's own look.
void ScreenTools_SetUpFont(CFont& font, const char* file, int hAlign, int vAlign, int r, int g, int b, int scale) {
  CFont* loaded = FontTools_Load(file);
  // The look is set after the copy, which would otherwise overwrite it. If the load fails, the
  // font still gets the look but no new glyphs.
  if (loaded) Menu_CopyFont(&font, loaded);
  font.hAlign = hAlign;
  font.vAlign = vAlign;
  font.SetRGB(r, g, b);
  font.scale = scale;
}

bool ScreenTools_TakePress(int pad, int button) {
  SPadButton& b = Pads[pad].buttons[button];
  if (!b.pressed) return false;
  // Clearing the flag makes one press act once, even when several tests in a frame ask for it.
  b.pressed = 0;
  return true;
}


CSettingsScreen::~CSettingsScreen() {
  // The children are still alive here: ~CScreenWindow deletes them after this body, when the fonts
  // are gone. A child whose destructor needs a font must go through DeleteChildren first.
  delete background;
  FontTools_Unload("mainf.fnt");
  FontTools_Unload("q9font2.fnt");
  delete menu;
  delete properties;
  delete leftArrow;
  delete rightArrow;
  if (fonts) {
    // The copies share the loaded fonts' glyphs, which the unloads above freed.
    Menu_ReleaseFontCopy(&fonts[0]);
    Menu_ReleaseFontCopy(&fonts[1]);
  }
  delete[] fonts;
}

void CSettingsScreen::SetUpLook(const char* backgroundFile, int highlightedScale, int normalScale) {
  // Meant to run once per screen, since a second call would replace the owned pointers without
  // freeing them.
  background = ScreenTools_LoadSprite(backgroundFile);
  fonts = new CFont[2];
  ScreenTools_SetUpFont(fonts[0], "mainf.fnt", 1, 1, 64, 64, 255, 2048);
  ScreenTools_SetUpFont(fonts[1], "q9font2.fnt", 0, 3, 128, 128, 128, 4096);
  leftArrow = new CBmpImage("q9arrow6.bmp", 1, 0, 0);
  // The left arrow is anchored by its right edge and the right arrow by its left edge, so both
  // grow away from whatever stands between them.
  leftArrow->hAlign = 2;
  leftArrow->vAlign = 1;
  rightArrow = new CBmpImage("q9arrow7.bmp", 1, 0, 0);
  rightArrow->hAlign = 0;
  rightArrow->vAlign = 1;
  properties = new CMenuProperties();
  // Needs fonts[0] to be set up already. The changes below touch only the properties' own copy, so
  // F1 stays centred.
  properties->CopyFont(&fonts[0]);
  properties->font.hAlign = 0;
  properties->font.vAlign = 3;
  properties->font.SetRGB(255, 96, 32);
  properties->highlightedColour[0] = 255;
  properties->highlightedColour[1] = 96;
  properties->highlightedColour[2] = 32;
  properties->highlightedScale = highlightedScale;
  properties->normalScale = normalScale;
}

void CSettingsScreen::DrawBackground() {
  // With no background picture loaded the screen is drawn without one.
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}
