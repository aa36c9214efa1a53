// The appearance window of the skater editor: complexion, head, cap colour, torso, logo, shirt
// and sleeve colours, legs, pants colour, shins and shoes, each change shown at once on the
// editor's preview skater. It works on a copy of the slot's texture-set ids and writes them
// back when it goes.
#pragma once
#include <cstdint>

#include "createskater/createmenu.h"
#include "createskater/custominfo.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/screenelement.h"

class CCustomSkater;
struct SViewport;

// Menu item ids of the appearance window.
enum : int {
  APPEAR_CONTINUE = -1,
  APPEAR_LOGO = 1,
  APPEAR_SHINS = 2,
  APPEAR_SHOES = 3,
  APPEAR_CAP_COLOUR = 4,
  APPEAR_SHIRT_COLOUR = 5,
  APPEAR_SLEEVE_COLOUR = 6,
  APPEAR_PANTS_COLOUR = 7,
  APPEAR_HEAD = 8,
  APPEAR_TORSO = 9,
  APPEAR_LEGS = 10,
  APPEAR_COMPLEXION = 11,
};

// Where the editor's preview camera sits: its angles (4096 a full turn) and its translation.
struct SPreviewCamera {
  int16_t angles[3];
  int32_t position[3];
};

constexpr int APPEAR_ITEMS = 12;

class CAppearanceWindow : public CScreenWindow {
 public:
  CAppearanceWindow(CCustomSkater* skater, int x, int y);
  ~CAppearanceWindow() override;
  int Update() override;
  void Draw(int x, int y) override;

  // 0 stay, 1 go on, 2 back.
  int HandleInput();
  void HighlightFirst();
  // Enables or disables items and pushes the colour items' colours into the skater.
  void RefreshColors();
  // The four colour items' indexes into the skater (cap, shirt, sleeve, pants).
  void StoreColorIndexes();
  // Frames the preview for the highlighted item.
  void GetPreviewCamera(SPreviewCamera* camera, SViewport* viewport);
  // Head (1): has a cap; logo (4): the torso's flag; legs (7): shins visible; else true.
  bool HasOption(int which);
  // Whether the logo set's chest (2) or upper-arm (3) texture is skin-toned.
  bool IsSkinToned(int texPart);
  void BuildMenu();

  int32_t mComplexionRoot = -1;
  int32_t mSkinTone = 0;
  int32_t mIds[CUSTOM_TEXSET_SLOTS] = {};
  CScrollMenu* mMenu = nullptr;
  CMenuProperties* mItemProperties = nullptr;
  CMenuProperties* mValueProperties = nullptr;
  CMenuItem* mItems[APPEAR_ITEMS] = {};
  // Cap, shirt, sleeve and pants.
  CColorItem* mColourItems[4] = {};
  CBmpImage* mLeftArrow = nullptr;
  CBmpImage* mRightArrow = nullptr;
  CCustomSkater* mSkater = nullptr;

 private:
  CMenuItem* Item(int id);
  // One colour item's colour into a texture part of the skater, and the part's average back.
  void PushColour(CColorItem* item, int texPart, int partial);
  void Apply(int kind, int32_t setId);
  int mSlot = 0;
  bool mLoadedFonts[2] = {};
};
