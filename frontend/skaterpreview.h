// What the trick select and the stat editor share: the current skater shown as an animated
// model in a viewport of its own (a created skater is built for player 1's slot and freed
// again; a roster skater's model file is loaded for the visit), and the set of fonts a screen
// loads for its stay.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "frontend/screenelement.h"
#include "objects/camera.h"
#include "render/m3d.h"

class CFont;
class CSuper;

constexpr int SCREEN_FONTS = 8;

// Fonts loaded for one screen visit. A font already loaded by someone else is used as it is
// and left loaded; only the fonts this set loaded are unloaded again.
class CScreenFonts {
 public:
  CScreenFonts() = default;
  ~CScreenFonts() { UnloadAll(); }
  // The loaded font of that name, loading it when needed (null when the file is missing).
  CFont* Use(const char* name);
  void UnloadAll();

  const char* names[SCREEN_FONTS] = {};
  int32_t count = 0;
};

// Copies a font for a screen's own use (from the set, loading it there when needed) and gives
// it the alignment, colour and scale; the copy is released with Menu_ReleaseFontCopy.
void ScreenFonts_Copy(CScreenFonts& set, CFont& to, const char* name, int hAlign, int vAlign, int scale);

class CSkaterPreview : public CBase {
 public:
  // The front-end animations "anims_fe", the camera, fog and renderer set-up, and the model of
  // roster row `row` on an animated object. Files the data set lacks are skipped (logged).
  explicit CSkaterPreview(int row);
  // The regions, the object and a created skater go.
  ~CSkaterPreview() override;
  // Runs the object and advances a created skater's texture loads.
  void Update();
  // Draws the object in the viewport as the screen has set it.
  void Draw();
  // Turns the object about its vertical axis (4096 to a full turn).
  void Turn(int amount);

  int32_t row = 0;
  uint8_t created = 0;
  int32_t animRegion = -1;
  int32_t modelRegion = -1;
  CSuper* object = nullptr;
  SViewport viewport{};
  SViewCamera camera{};
  SLightingRecord light{};

 private:
  void LoadCreated();
  void LoadRoster();
  bool Drawable() const;
};

class D3DSprite;

// A screen framed around the preview: the background picture "q9bgd4.bmp", the preview of the
// current skater and the fonts the screen had to load itself. Its input ends the visit.
class CPreviewScreen : public CScreenWindow {
 public:
  CPreviewScreen();
  // The preview and the background, then the children, then the fonts loaded here.
  ~CPreviewScreen() override;
  // 1 go on, 2 back, else 0.
  virtual int HandleInput() = 0;
  // The preview in the viewport from previewLeft (pixels) to the right edge, the children,
  // and the background behind everything.
  void Draw(int x, int y) override;

  CScreenFonts ownFonts;
  D3DSprite* background = nullptr;
  CSkaterPreview* preview = nullptr;
  int32_t previewLeft = 0;
};

// One visit of a preview screen: a black background, the fonts loaded, the screen built and
// both pads' presses cleared, then a frame loop that leaves when the input answers 1 or 2 or
// on a soft reset; the colour goes back, the screen and the fonts go. Gives the last answer.
int PreviewScreen_Visit(CPreviewScreen* (*build)(), const char* const* fonts, int fontCount);
