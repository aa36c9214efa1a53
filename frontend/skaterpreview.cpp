/*
 * Shows one skater as an animated model inside a menu screen and runs the frame loop around such a
 * screen. PreviewScreen_Visit loads the fonts, has the screen built, then takes input, updates and
 * draws each frame until the visit ends, and undoes the set-up in an order that frees users before
 * what they use. The preview works with two regions, one for animations and one for the model, and
 * -1 marks one that was not obtained; without a model region nothing is drawn. A created skater
 * also occupies the global GPlayerCustomSkaters[0], which the constructor fills and the destructor
 * empties.
 */
#include "frontend/skaterpreview.h"

#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "createskater/create.h"
#include "frontend/loadgame.h"
#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "frontend/shell.h"
#include "objects/super.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/model.h"
#include "skater/skatermanager.h"

namespace {

constexpr int kMaxPartNames = 32;

bool ValidRegion(int region) { return region >= 0 && region < MAXPSXS; }

bool PartsFileExists(const char* base) {
  char file[40];
  snprintf(file, sizeof file, "%s.psh", base);
  return FileIO_Exists(file);
}

}  // namespace

// ---- Fonts of a visit ----

CFont* CScreenFonts::Use(const char* name) {
  if (!name) return nullptr;
  if (FontTools_IsLoaded(name)) return FontTools_Find(name);
  CFont* font = FontTools_Load(name);
  // Only the pointer is kept, so the name must outlive the set; string literals do.
  if (font && count < SCREEN_FONTS) names[count++] = name;
  return font;
}

// Goes backwards through the loads and leaves count at 0, so the destructor's call after an
// explicit one does nothing. A font that something else has unloaded meanwhile is passed over.
void CScreenFonts::UnloadAll() {
  while (count > 0) {
    const char* name = names[--count];
    if (FontTools_IsLoaded(name)) FontTools_Unload(name);
    names[count] = nullptr;
  }
}

void ScreenFonts_Copy(CScreenFonts& set, CFont& to, const char* name, int hAlign, int vAlign, int scale) {
  // When the font cannot be loaded, the copy keeps its old contents but still gets the alignment,
  // colour and scale below.
  if (CFont* loaded = set.Use(name)) Menu_CopyFont(&to, loaded);
  to.hAlign = hAlign;
  to.vAlign = vAlign;
  to.SetRGB(128, 128, 128);
  to.scale = scale;
}

// ---- The preview ----

CSkaterPreview::CSkaterPreview(int skaterRow) {
  row = skaterRow >= 0 && skaterRow < GSkaterProfileCount ? skaterRow : 0;
  created = (GSkaterProfiles[row].flags & SKATER_CUSTOM) != 0;

  // A data set without the front end's animations shows the skater standing.
  if (FileIO_Exists("anims_fe.psx"))
    animRegion = Spool_LoadAnims("anims_fe", 0);
  else
    Log_Printf("No anims_fe.psx: the preview stands still\n");
  GFrameScale = 256;
  memset(&camera, 0, sizeof camera);
  for (int i = 0; i < 3; i++) {
    // The memset left zeros off the diagonal, so equal diagonal values give three matrices without
    // rotation. All three have to describe the same view.
    camera.orientation.m[i][i] = 4096;
    camera.viewRotation[i][i] = 4096;
    camera.scaledViewRotation[i][i] = 4096;
  }
  camera.orientation.t[1] = camera.position[1] = -65;
  camera.orientation.t[2] = camera.position[2] = -288;
  M3dInit_SetFog(10, 6000, 2048);
  M3dInit_Init();

  viewport.near = 10;
  viewport.far = 30000;
  viewport.fovTan = 1706;

  FrontEnd2_SetupLight(&light);
  object = new CSuper();
  object->mPos[0] = object->mPos[1] = object->mPos[2] = 0;
  object->mLighting = &light;
  // 0xFF stands for no model. Drawable refuses the object while it still holds this, which is the
  // case after a failed load.
  object->mRegion = 0xFF;

  if (created)
    LoadCreated();
  else
    LoadRoster();

  // Has to follow the load above, which sets modelRegion, and needs both regions: without
  // animations or without a model it is left out.
  if (ValidRegion(modelRegion) && ValidRegion(animRegion)) Front_CopyModelRegion(modelRegion, animRegion, created);
  object->mSpeed = 0x10000;
  object->CycleAnim(0, 1);
  // Bit 1 draws the model mirrored: roster skaters of the regular stance (0).
  if (!created && GSkaterProfiles[row].stance == 0)
    object->mDrawMode |= 0x2;
  else
    object->mDrawMode &= static_cast<uint8_t>(~0x2);
}

// Each early return leaves modelRegion at -1, so a missing file or a failed build gives an empty
// preview instead of an error.
void CSkaterPreview::LoadCreated() {
  const int index = Get_Custom_Index(row);
  if (index < 0 || index >= CUSTOM_SLOTS) return;
  if (!FileIO_Exists("jl7def.psx")) {
    Log_Printf("jl7def.psx not found: the created skater is not shown\n");
    return;
  }
  {
    // The inner block ends the manager's life before the skater is built.
    CCustomManager manager;
    manager.LoadBaseModel(index, 0);
  }
  QASSERT(GPlayerCustomSkaters[0] == nullptr, "Possible mem leak");
  // The slot is overwritten next, so a skater still in it is freed here or its pointer would be
  // lost.
  if (GPlayerCustomSkaters[0]) Create_FreeSkater(GPlayerCustomSkaters[0]);
  GPlayerCustomSkaters[0] = Create_BuildSkater(index, 1, nullptr, GTextureSetDatabase, 0);
  if (!GPlayerCustomSkaters[0]) return;
  modelRegion = GPlayerCustomSkaters[0]->GetRegion();
  Create_AttachSkater(GPlayerCustomSkaters[0], object);
}

void CSkaterPreview::LoadRoster() {
  const char* name = Get_Skater_Model(row, GSkaterManager.GetCurrentCostume());
  char file[40];
  snprintf(file, sizeof file, "%s.psx", name ? name : "");
  if (!name || !FileIO_Exists(file)) {
    Log_Printf("No model %s: the skater is not shown\n", file);
    return;
  }
  modelRegion = Spool_LoadSkaterModel(name);
  if (!ValidRegion(modelRegion)) return;
  object->SetPSX(name);
  // The model's parts take the render order of the animation's parts of the same name.
  if (!PartsFileExists("jl7anim") || !PartsFileExists(name)) return;
  char* animNames[kMaxPartNames] = {};
  char* modelNames[kMaxPartNames] = {};
  int animCount = 0, modelCount = 0;
  char* animText = Spool_LoadPartsFile("jl7anim", animNames, nullptr, &animCount, kMaxPartNames);
  char* modelText = Spool_LoadPartsFile(name, modelNames, nullptr, &modelCount, kMaxPartNames);
  if (animText && modelText && animCount > 0 && modelCount > 0)
    object->MatchParts(animNames, animCount, modelNames, modelCount);
  // Both texts stay allocated until MatchParts has run. Each is tested on its own, since one may
  // load while the other fails.
  if (animText) Mem_Free(animText);
  if (modelText) Mem_Free(modelText);
}

CSkaterPreview::~CSkaterPreview() {
  // Without the animation file there was never a region to free.
  QASSERT(ValidRegion(animRegion) || !FileIO_Exists("anims_fe.psx"), "No anim region");
  if (ValidRegion(animRegion)) {
    ClearRegion(animRegion, 1);
    Regions[animRegion].name[0] = 0;
  }
  delete object;
  object = nullptr;
  if (created) {
    QASSERT(GPlayerCustomSkaters[0] != nullptr || !FileIO_Exists("jl7def.psx"), "No custom skater\n");
    // The object it was attached to is already deleted. For a created skater modelRegion is not
    // cleared here, only the skater is freed.
    if (GPlayerCustomSkaters[0]) Create_FreeSkater(GPlayerCustomSkaters[0]);
    GPlayerCustomSkaters[0] = nullptr;
  } else if (ValidRegion(modelRegion)) {
    ClearRegion(modelRegion, 1);
    Regions[modelRegion].name[0] = 0;
  }
  animRegion = modelRegion = -1;
}

bool CSkaterPreview::Drawable() const { return object && object->mRegion != 0xFF && ValidRegion(modelRegion); }

void CSkaterPreview::Update() {
  if (Drawable()) object->Process();
  // Tests the slot and not Drawable, so texture loads go on even while the model cannot be drawn.
  if (GPlayerCustomSkaters[0]) Create_FinishSkaters(1, GPlayerCustomSkaters);
}

void CSkaterPreview::Turn(int amount) {
  // The cast wraps at 16 bits, which does no harm to the heading: 32760 + 30 becomes -32746, a
  // jump of 65536, or exactly 16 turns of 4096.
  if (object) object->mAngles[1] = static_cast<int16_t>(object->mAngles[1] + amount);
}

void CSkaterPreview::Draw() {
  if (!Drawable() || !pDoubleBuffer) return;
  M3d_BeginViewport(&camera, &viewport, pDoubleBuffer->ViewOT);
  M3d_CalcObjectMatrix(object);
  M3d_RenderObjectList(object);
  M3d_EndViewport();
}

// ---- The screens around it ----

CPreviewScreen::CPreviewScreen() : CScreenWindow(0, 0) {
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  preview = new CSkaterPreview(GSkaterManager.GetCurrentSkater());
}

CPreviewScreen::~CPreviewScreen() {
  delete preview;
  preview = nullptr;
  delete background;
  background = nullptr;
  // The children use fonts of this screen: they go first.
  DeleteChildren();
  ownFonts.UnloadAll();
}

void CPreviewScreen::Draw(int x, int y) {
  if (preview) {
    // Set anew each frame, so a change of previewLeft shows in the next drawing.
    SViewport& v = preview->viewport;
    v.left = static_cast<uint16_t>(previewLeft);
    v.top = 0;
    v.right = static_cast<uint16_t>(ScreenWidth);
    v.bottom = static_cast<uint16_t>(ScreenHeight);
    v.fovTan = 1706;
    preview->Draw();
  }
  CScreenWindow::Draw(x, y);
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}

int PreviewScreen_Visit(CPreviewScreen* (*build)(), const char* const* fonts, int fontCount) {
  const int32_t savedColour = BackgroundColour;
  BackgroundColour = 0;
  Db_ApplyBackgroundColour();
  CScreenFonts loaded;
  // Loaded before build, so a screen that asks its own set for one of these finds it loaded and
  // does not take over its unloading.
  for (int i = 0; i < fontCount; i++) loaded.Use(fonts[i]);
  CPreviewScreen* screen = build();
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  int r = 0;
  ScreenTools_RunFrames([&] {
    r = screen->HandleInput();
    // The closing frame is neither updated nor drawn. On a soft reset r may still be 0, so callers
    // can get an answer that is neither accept nor back.
    if (r == SCREEN_ACCEPT || r == SCREEN_BACK || Front_CheckSoftReset()) return false;
    screen->Update();
    screen->Draw(0, 0);
    return true;
  });
  BackgroundColour = savedColour;
  delete screen;
  loaded.UnloadAll();
  return r;
}
