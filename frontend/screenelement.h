// Screen elements: everything a front-end screen shows. An element has a target position on the
// 512 x 240 menu screen that its drawn position glides toward, a delay before it moves, a hidden
// flag, a flag that sends its primitives to the back of the ordering table and the pad bits a
// mouse click on it injects. A screen window owns up to 32 children and updates and draws them
// at its own offset; every screen is a window. Also the text, sprite and turning-model
// elements, the line primitive of the equipment arrows and the frame loop every screen runs.
#pragma once
#include <cstdint>

#include "core/base.h"

class CFont;
class CMenu;
class CMenuProperties;
class D3DSprite;
class CBmpImage;
class CItem;
class CSuper;
struct SViewport;
struct SViewCamera;

// The frame step averaged over the last three frames, 256 at 30 frames a second.
extern int GFrameScale;

class CScreenElement : public CBase {
 public:
  // A start coordinate of -1 means the target's.
  CScreenElement(int targetX, int targetY, int startX = -1, int startY = -1);
  ~CScreenElement() override = default;

  // Once a frame: the mouse test, then the delay count-down or one step of the glide.
  // Screens override it and answer 0 stay, 1 accept, 2 back.
  virtual int Update();
  // x, y is the parent's drawn position.
  virtual void Draw(int x, int y) {}
  virtual int GetWidth() { return -1; }
  // Elements that show game data re-read it here.
  virtual void Refresh() {}
  virtual void SnapX() { currentX = targetX; }
  virtual void SnapY() { currentY = targetY; }
  // Whether the mouse is over the element; a click injects its pad mask.
  virtual bool MouseHit();

  int GetX() const { return currentX; }
  int GetY() const { return currentY; }
  int GetHeight() const { return -1; }

  int16_t mouseMask = 0;  // EPadBit bits a click injects; 0 none
  int32_t targetX, targetY;
  int32_t back = 0;    // non-zero: primitives go to the back entry (4095)
  int32_t hidden = 0;  // non-zero: not drawn
  int32_t delay = 0;   // frames to wait before gliding
  uint8_t arrived = 0;
  int32_t currentX, currentY;

 protected:
  // The rectangle test shared by the elements: hit when the mouse is in it; a click then
  // injects the mask.
  bool HitRect(int x, int y, int width, int height);
};

constexpr int SCREEN_WINDOW_SLOTS = 32;

class CScreenWindow : public CScreenElement {
 public:
  CScreenWindow(int targetX, int targetY, int startX = -1, int startY = -1)
      : CScreenElement(targetX, targetY, startX, startY) {}
  // Deletes every child still in its slots.
  ~CScreenWindow() override;
  // Children in slot order, then the window's own glide; answers what the glide answers.
  int Update() override;
  // Unless hidden, every child at this window's drawn position.
  void Draw(int x, int y) override;
  void SnapX() override;
  void SnapY() override;

  // Stores the element in the first empty slot; the window then owns it. A null element or a
  // 33rd one is refused (the caller keeps a refused element).
  void AddElement(CScreenElement* element);
  // Deletes every child and empties the slots (screens whose children use their fonts call it
  // before releasing them).
  void DeleteChildren();

  CScreenElement* children[SCREEN_WINDOW_SLOTS] = {};
  int32_t childCount = 0;
};

class CTextElement : public CScreenElement {
 public:
  // The font is shared, not owned; the text is copied.
  CTextElement(const char* text, CFont* font, int x, int y, int startX = -1, int startY = -1);
  ~CTextElement() override;
  void Draw(int x, int y) override;
  int GetWidth() override;
  bool MouseHit() override;
  // Frees the old copy and keeps a copy of the new text.
  void SetText(const char* text);
  const char* Text() const { return text; }

  char* text = nullptr;
  CFont* font = nullptr;

 private:
  // Whether a text may be stored; logs why not.
  static bool CheckText(const char* text);
};

class CSpriteElement : public CScreenElement {
 public:
  // Loads the bitmap in 64 x 64 tiles; anchors 0 edge, 1 centre, 2 far edge.
  CSpriteElement(const char* fileName, int x, int y, int startX, int startY, int hAnchor, int vAnchor);
  ~CSpriteElement() override;
  void Draw(int x, int y) override;
  int GetWidth() override;
  bool MouseHit() override;
  int GetHeight();

  CBmpImage* image = nullptr;
};

class CModelElement : public CScreenElement {
 public:
  // Spools the model file at once; an animated object when its region says so, else a plain
  // item; placed at (x, y, z) whole units. Viewport and camera stay the caller's.
  CModelElement(const char* modelFile, SViewport* viewport, SViewCamera* camera, void* lighting, int x, int y,
                int z);
  // Frees the region with its textures and forgets its name, then the objects.
  ~CModelElement() override;
  // Turns the model about its vertical axis; no glide, no mouse test.
  int Update() override;
  void Draw(int x, int y) override;

  int32_t turnSpeed = 60;
  CItem* item = nullptr;
  CSuper* super = nullptr;
  int32_t region = -1;
  SViewport* viewport = nullptr;
  SViewCamera* camera = nullptr;
};

// One flat line in 512 x 240 units at the head of the front entry of the current table.
void ScreenTools_AddLine(int x0, int y0, int x1, int y1, uint32_t colour);

// ---- The screen loop ----

// What a screen's input test answers: stay, accept or back.
enum { SCREEN_STAY = 0, SCREEN_ACCEPT = 1, SCREEN_BACK = 2 };

// The entry of every screen: keeps BackgroundColour, sets and applies the screen's own and
// clears both pads' presses. Gives the colour to put back.
int32_t ScreenTools_Enter(int32_t colour);
// The leaving of every screen: the colour goes back and the screen hook runs.
void ScreenTools_Leave(int32_t savedColour);

// Reads a screen's input once a frame, after the pads; answers SCREEN_ACCEPT or SCREEN_BACK to
// end the loop.
using ScreenInputFn = int (*)(CScreenWindow* screen, void* context);

// Runs the screen's frame loop, paced at two ticks a frame, until the input ends it
// (its answer is returned) or a soft reset is asked for (SCREEN_STAY). Without an input test
// the screen's own update answer ends it.
int ScreenTools_RunLoop(CScreenWindow* screen, ScreenInputFn input, void* context);

// A settings screen (video, controllers): its input sets the result and the done flag.
class CSettingsScreen : public CScreenWindow {
 public:
  CSettingsScreen() : CScreenWindow(0, 0) {}
  // Deletes the look: background, the two fonts' slots, the menu, its properties, the arrows.
  ~CSettingsScreen() override;
  // Pad 1's accept and back; answers whether the result was set.
  virtual bool HandleInput() = 0;
  // Called with the result when the input ends the screen.
  virtual void ScreenHook(int result) {}

  uint8_t done = 0;
  int32_t result = -1;

 protected:
  // The look the settings screens share: the background picture, F1 ("mainf.fnt", centred)
  // and F2 ("q9font2.fnt", left, baseline), the two arrows, and menu properties copied from F1
  // (left, baseline, 255/96/32) at the given scales.
  void SetUpLook(const char* backgroundFile, int highlightedScale, int normalScale);
  // The background after everything else (it sits at the back entry).
  void DrawBackground();

 public:
  D3DSprite* background = nullptr;
  CFont* fonts = nullptr;  // F1, F2
  CBmpImage* leftArrow = nullptr;
  CBmpImage* rightArrow = nullptr;
  CMenuProperties* properties = nullptr;
  CMenu* menu = nullptr;
};

// The frame loop of the settings screens, without a soft-reset test: the input (its answer
// calls the screen hook and the pads are cleared from then on), the update, leaving on the
// done flag, the draw, two ticks a frame. Gives the result.
int ScreenTools_RunSettingsLoop(CSettingsScreen* screen);
// The entry of a settings screen: a black background and the unused textures and palettes
// freed. Gives the colour to put back.
int32_t ScreenTools_EnterSettings();
// Called at the top of each frame of that loop and of ScreenTools_RunFrames when set
// (scripted runs).
extern void (*ScreenTools_FrameHook)(int frame);
// A plain screen loop: each frame begins, the pads are read and the body runs (false leaves
// before the frame is shown); then the frame is shown, two ticks a frame.
template <typename Body>
void ScreenTools_RunFrames(Body body);
void ScreenTools_BeginFrame(int frame);
// The same for a loop that has pumped the messages and read the clocks itself.
void ScreenTools_BeginFrameAfterMessages(int frame);
void ScreenTools_EndFrame();
template <typename Body>
void ScreenTools_RunFrames(Body body) {
  for (int frame = 0;; frame++) {
    ScreenTools_BeginFrame(frame);
    if (!body()) return;
    ScreenTools_EndFrame();
  }
}

// A whole picture file as a full-screen sprite; null (and a log line) when it is missing.
D3DSprite* ScreenTools_LoadSprite(const char* fileName);
// A screen's own font: loaded into its slot and copied, then given the screen's look.
void ScreenTools_SetUpFont(CFont& font, const char* file, int hAlign, int vAlign, int red, int green, int blue,
                           int scale);
// Clears a press of a pad button; answers whether it was pressed.
bool ScreenTools_TakePress(int pad, int button);
