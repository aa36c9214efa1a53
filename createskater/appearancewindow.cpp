/*
 * Runs the skater editor's look page, a menu whose left and right presses step texture sets and
 * colours and put them on the preview skater at once. Update turns a press into a new id in mIds,
 * applies that set, then has RefreshColors decide which items can be chosen and push the colours.
 * Draw turns the ids into text, and GetPreviewCamera frames the highlighted item. Sets are looked
 * up in GBuildTexSetDb, which must be set while the window is in use. The destructor writes the
 * ids back to the slot's record, but colour indexes reach the skater only through
 * StoreColorIndexes.
 */
#include "createskater/appearancewindow.h"

#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "createskater/create.h"
#include "createskater/custommodel.h"
#include "createskater/texturedb.h"
#include "render/image.h"
#include "render/m3d.h"

namespace {

constexpr int kValueX = 160;
// The id slots of the record's texture-set ids.
enum { ID_HEAD = 0, ID_TORSO = 1, ID_LOGO = 2, ID_LEGS = 4, ID_SHINS = 5, ID_SHOES = 6 };

CTextureSetDatabase* Db() {
  QASSERT(GBuildTexSetDb, "No texture set database");
  return GBuildTexSetDb;
}

STextureSet* Set(int32_t id) { return Db() ? Db()->FindSet(id) : nullptr; }

// A filter of -1 steps through the main sets, as for torsos; a set id steps through the variants
// under that set, as for the logos of a torso. Without a database the id stays as it is.
int32_t StepSet(int32_t filter, int32_t current, int d) { return Db() ? Db()->Step(filter, current, d) : current; }

}  // namespace

CAppearanceWindow::CAppearanceWindow(CCustomSkater* skater, int x, int y) : CScreenWindow(x, y) {
  mSkater = skater;
  // Kept for the destructor, so the ids return to the record they came from even if the current
  // slot has changed by then.
  mSlot = Create_CurrentCustomSlot();
  memcpy(mIds, GCustomInfo[mSlot].textureSetIds, sizeof(mIds));
  mSkinTone = Create_HeadSkinTone(Db(), mIds[ID_HEAD]);
  mComplexionRoot = Db() ? Db()->FirstOfKind(TEXSET_HEAD) : -1;
  // Walks from the first head root to the one for the current tone: tone 2 takes two steps. This
  // relies on the roots standing in tone order.
  for (int i = 0; i < mSkinTone; i++) mComplexionRoot = StepSet(-1, mComplexionRoot, 1);
  QASSERT(skater, "No skater");
  Create_LoadArrows(&mLeftArrow, &mRightArrow);
  BuildMenu();
  // The colour items exist only after BuildMenu, so the skater's stored indexes are restored last.
  for (int i = 0; i < 4; i++)
    if (mColourItems[i] && skater) mColourItems[i]->SetIndex(skater->mColourIndexes[i]);
}

CAppearanceWindow::~CAppearanceWindow() {
  Create_DeleteMenu(mMenu, mItems, APPEAR_ITEMS, mItemProperties, mValueProperties);
  delete mLeftArrow;
  delete mRightArrow;
  // Each flag tells whether this window loaded the font itself; a font that was already loaded
  // stays for its other users.
  Create_UnloadScreenFont("q9menu1.fnt", mLoadedFonts[0]);
  Create_UnloadScreenFont("q9skata2.fnt", mLoadedFonts[1]);
  // This runs however the window is left, so going back keeps the changed ids as well.
  memcpy(GCustomInfo[mSlot].textureSetIds, mIds, sizeof(mIds));
}

void CAppearanceWindow::BuildMenu() {
  mItemProperties = Create_MenuProperties("q9menu1.fnt", &mLoadedFonts[0]);
  mValueProperties = Create_MenuProperties("q9skata2.fnt", &mLoadedFonts[1]);
  auto column = [this](int id, const char* text) {
    return new CColumnItem(id, text, mItemProperties, 2, mLeftArrow, mRightArrow);
  };
  auto colour = [this](int id, const char* text) {
    return new CColorItem(id, text, mItemProperties, CustomColorTable, CUSTOM_COLOURS, mLeftArrow, mRightArrow);
  };
  // The array order must match mColourIndexes in the skater, and RefreshColors also picks the
  // items by these positions.
  mColourItems[0] = colour(APPEAR_CAP_COLOUR, "Cap color");
  mColourItems[1] = colour(APPEAR_SHIRT_COLOUR, "Shirt color");
  mColourItems[2] = colour(APPEAR_SLEEVE_COLOUR, "Sleeve color");
  mColourItems[3] = colour(APPEAR_PANTS_COLOUR, "Pants color");
  char continueText[MENU_TEXT_LENGTH];
  Create_ContinueText(continueText, sizeof(continueText));
  CMenuItem* items[APPEAR_ITEMS] = {
      column(APPEAR_COMPLEXION, "Complexion"),
      column(APPEAR_HEAD, "Head"),
      mColourItems[0],
      column(APPEAR_TORSO, "Torso"),
      column(APPEAR_LOGO, "Logo"),
      mColourItems[1],
      mColourItems[2],
      column(APPEAR_LEGS, "Legs"),
      mColourItems[3],
      column(APPEAR_SHINS, "Shins"),
      column(APPEAR_SHOES, "Shoes"),
      new CTextItem(APPEAR_CONTINUE, continueText, mItemProperties),
  };
  mMenu = Create_BuildMenu(items, mItems, APPEAR_ITEMS);
  mMenu->separator = 1;
}

CMenuItem* CAppearanceWindow::Item(int id) {
  for (CMenuItem* item : mItems)
    if (item && item->id == id) return item;
  return nullptr;
}

void CAppearanceWindow::HighlightFirst() {
  if (mMenu) mMenu->HighlightFirst();
}

// Handles only cross and triangle; left, right and menu movement belong to Update. Player 2's pad
// is read only when ActivePlayer is 1.
int CAppearanceWindow::HandleInput() {
  const int pad = ActivePlayer == 1 ? 1 : 0;
  if (Pads[pad].buttons[PAD_UP].pressed || Pads[pad].buttons[PAD_DOWN].pressed) SFX_Play(144, 8192, 0);
  if (Create_TakePress(pad, PAD_CROSS)) {
    SFX_Play(145, 8192, 0);
    if (mMenu->GetHighlightedId() == APPEAR_CONTINUE) return 1;
    // On any item but Continue, cross acts as a step down the menu.
    mMenu->HandleInput(MENU_DOWN);
  }
  if (Create_TakePress(pad, PAD_TRIANGLE)) {
    SFX_Play(147, 8192, 0);
    return 2;
  }
  return 0;
}

void CAppearanceWindow::Apply(int kind, int32_t setId) {
  if (mSkater) mSkater->ApplyTextureSet(kind, setId, mSkinTone);
}

int CAppearanceWindow::Update() {
  if (hidden) return 0;
  const int pad = ActivePlayer == 1 ? 1 : 0;
  SPadButton* buttons = Pads[pad].buttons;
  const int highlighted = mMenu->GetHighlightedId();
  // This range test needs the four colour ids to stay consecutive, 4 to 7.
  const bool colourItem = highlighted >= APPEAR_CAP_COLOUR && highlighted <= APPEAR_PANTS_COLOUR;
  int d = 0;
  if (buttons[PAD_LEFT].pressed)
    d = -1;
  else if (buttons[PAD_RIGHT].pressed)
    d = 1;
  if (d && !colourItem) {
    // The press is this window's; a colour item steps its own index.
    SFX_Play(144, 8192, 0);
    buttons[d < 0 ? PAD_LEFT : PAD_RIGHT].pressed = 0;
  }
  // The menu reads the pad after the press was cleared above, so it does not act on a left or
  // right already used here. By the time the switch below runs, a colour item has its new index,
  // which the shirt case copies.
  mMenu->HandleInput(Menu_GetDirection(pad));
  mMenu->UpdateItems();
  if (d) {
    CTextureSetDatabase* db = Db();
    switch (mMenu->GetHighlightedId()) {
      case APPEAR_COMPLEXION: {
        // Adding 3 before the second remainder keeps the tone in 0 to 2, since C++ gives a
        // negative remainder for a negative number: from tone 0, a left press gives -1, then 2.
        mSkinTone = ((mSkinTone + d) % 3 + 3) % 3;
        // Goes from the current head back to its root and steps to the neighbouring root, so
        // changing the complexion also drops the chosen head variant. Tone and root have to move
        // together, because the head item steps within mComplexionRoot.
        const int32_t root = db ? db->FindPrevInFamily(-1, mIds[ID_HEAD]) : mIds[ID_HEAD];
        mIds[ID_HEAD] = StepSet(-1, root, d);
        mComplexionRoot = mIds[ID_HEAD];
        Apply(TEXSET_HEAD, mIds[ID_HEAD]);
        break;
      }
      case APPEAR_HEAD:
        mIds[ID_HEAD] = StepSet(mComplexionRoot, mIds[ID_HEAD], d);
        Apply(TEXSET_HEAD, mIds[ID_HEAD]);
        break;
      case APPEAR_TORSO:
        mIds[ID_TORSO] = StepSet(-1, mIds[ID_TORSO], d);
        // A new torso starts without a logo. Equal torso and logo ids mean "None", and the logo id
        // is the one applied to the body, so it must never be left pointing into the previous
        // torso's family.
        mIds[ID_LOGO] = mIds[ID_TORSO];
        Apply(TEXSET_TORSO, mIds[ID_LOGO]);
        break;
      case APPEAR_LOGO:
        mIds[ID_LOGO] = StepSet(mIds[ID_TORSO], mIds[ID_LOGO], d);
        Apply(TEXSET_TORSO, mIds[ID_LOGO]);
        break;
      case APPEAR_SHIRT_COLOUR:
        // The sleeves follow the shirt.
        mColourItems[2]->SetIndex(mColourItems[1]->GetIndex());
        break;
      case APPEAR_LEGS:
        mIds[ID_LEGS] = StepSet(-1, mIds[ID_LEGS], d);
        Apply(TEXSET_LEGS, mIds[ID_LEGS]);
        // The shoes' long or short form follows the legs.
        Apply(TEXSET_SHOES, mIds[ID_SHOES]);
        break;
      case APPEAR_SHINS:
        mIds[ID_SHINS] = StepSet(-1, mIds[ID_SHINS], d);
        Apply(TEXSET_SHINS, mIds[ID_SHINS]);
        break;
      case APPEAR_SHOES:
        mIds[ID_SHOES] = StepSet(-1, mIds[ID_SHOES], d);
        Apply(TEXSET_SHOES, mIds[ID_SHOES]);
        break;
      default:
        break;
    }
    // Every body texture follows the skin tone.
    if (mSkater) mSkater->ApplyBodySets(mIds[ID_LOGO], mIds[ID_LEGS], mIds[ID_SHINS], mSkinTone);
    RefreshColors();
  }
  return CScreenWindow::Update();
}

// The codes are not menu item ids: 4 asks about the logo set here, while item 4 is the cap colour.
// Other codes give true, and a set that can't be found gives false.
bool CAppearanceWindow::HasOption(int which) {
  const int slot = which == 1 ? ID_HEAD : which == 4 ? ID_LOGO : which == 7 ? ID_LEGS : -1;
  if (slot < 0) return true;
  const STextureSet* set = Set(mIds[slot]);
  return set && set->flag != 0;
}

// The chest is texture 0 of the logo set and the upper arm texture 1. The eighth character of the
// texture's name decides: '0' means plain cloth that can be recoloured, another character means
// skin. A missing texture or a shorter name counts as not skin-toned.
bool CAppearanceWindow::IsSkinToned(int texPart) {
  if (texPart != TEXPART_CHEST && texPart != TEXPART_UPPER_ARM) {
    QASSERT(0, "You weren't supposed to call this function with this texpart");
    return false;
  }
  const STextureSet* logo = Set(mIds[ID_LOGO]);
  const int index = texPart - TEXPART_CHEST;
  if (!logo || index >= logo->textureCount || !logo->textures[index]) return false;
  const char* name = logo->textures[index]->name;
  return strlen(name) > 7 && name[7] != '0';
}

// Sends the item's colour to the skater, then reads back the average of the recoloured part, so
// the swatch shows what the texture really looks like. The caller must have checked mSkater.
void CAppearanceWindow::PushColour(CColorItem* item, int texPart, int partial) {
  int h = 0, s = 0, v = 0;
  item->GetHsv(&h, &s, &v);
  mSkater->SetColor(texPart, h, s, v, partial);
  int32_t ah = 0, as = 0, av = 0;
  mSkater->GetAverageHsv(texPart, partial, &ah, &as, &av);
  item->SetHsv(ah, as, av);
}

// Must run after the ids and the body sets have changed, since it judges each item by the sets now
// in mIds. Skin-toned parts get no colour pushed, as that would tint the skin, but ApplyColor
// still runs for them.
void CAppearanceWindow::RefreshColors() {
  if (!mSkater) return;
  CMenuItem* logoItem = Item(APPEAR_LOGO);
  // If stepping inside the torso's family comes back to the same id, there is no other logo to
  // choose and the item is disabled.
  if (logoItem) logoItem->selectable = StepSet(mIds[ID_TORSO], mIds[ID_LOGO], 1) != mIds[ID_LOGO];
  CMenuItem* shinsItem = Item(APPEAR_SHINS);
  if (shinsItem) shinsItem->selectable = HasOption(7);

  CColorItem* cap = mColourItems[0];
  cap->selectable = HasOption(1);
  if (cap->selectable) PushColour(cap, TEXPART_CAP, 0);
  mSkater->ApplyColor(TEXPART_CAP, 0);

  const STextureSet* logo = Set(mIds[ID_LOGO]);
  QASSERT(logo, "No texture set found");
  // The chest texture says whether only part of its palette takes the colour; without one the flag
  // is 0.
  const int partial = logo && logo->textureCount > 0 && logo->textures[0] ? logo->textures[0]->partialRecolour : 0;
  CColorItem* shirt = mColourItems[1];
  shirt->selectable = !IsSkinToned(TEXPART_CHEST);
  if (shirt->selectable) PushColour(shirt, TEXPART_CHEST, partial);
  mSkater->ApplyColor(TEXPART_CHEST, partial);
  mSkater->ApplyColor(TEXPART_UPPER_ARM, 0);

  CColorItem* sleeve = mColourItems[2];
  sleeve->selectable = !IsSkinToned(TEXPART_UPPER_ARM);
  if (sleeve->selectable) PushColour(sleeve, TEXPART_UPPER_ARM, 0);
  mSkater->ApplyColor(TEXPART_UPPER_ARM, 0);

  PushColour(mColourItems[3], TEXPART_THIGH, 0);
  mSkater->ApplyColor(TEXPART_THIGH, 0);
}

void CAppearanceWindow::StoreColorIndexes() {
  if (!mSkater) return;
  // The constructor reads these bytes back, so the colour choices survive closing and reopening
  // the window on the same skater.
  for (int i = 0; i < 4; i++) mSkater->mColourIndexes[i] = static_cast<uint8_t>(mColourItems[i]->GetIndex());
}

// Rebuilds the value column on each call, so changes made by Update need no separate text refresh.
// The lookups go by mIds, not by what the skater currently wears.
void CAppearanceWindow::Draw(int x, int y) {
  if (hidden) return;
  for (CMenuItem* item : mItems) {
    if (!item) continue;
    char text[MENU_TEXT_LENGTH] = {};
    auto name = [&](int slot) {
      const STextureSet* set = Set(mIds[slot]);
      snprintf(text, sizeof(text), "%s", set ? set->displayName : "No texture set");
    };
    switch (item->id) {
      case APPEAR_CONTINUE:
      case APPEAR_CAP_COLOUR:
      case APPEAR_SHIRT_COLOUR:
      case APPEAR_SLEEVE_COLOUR:
      case APPEAR_PANTS_COLOUR: continue;  // the swatch or nothing
      case APPEAR_COMPLEXION: snprintf(text, sizeof(text), "%s %d", "Type", mSkinTone + 1); break;
      case APPEAR_HEAD: name(ID_HEAD); break;
      case APPEAR_TORSO: {
        name(ID_TORSO);
        const STextureSet* torso = Set(mIds[ID_TORSO]);
        const bool bare =
            torso && (strcmp(torso->groupName, "noshirt") == 0 || strcmp(torso->groupName, "skinelbw") == 0);
        // The logo item's label depends on the torso, since a bare chest carries tattoos. It is
        // set before the menu is drawn below, so it changes in the same frame.
        if (CMenuItem* logo = Item(APPEAR_LOGO)) logo->SetColumn(bare ? "Tattoo" : "Logo", 0, 0, mItemProperties);
        break;
      }
      case APPEAR_LOGO:
        if (mIds[ID_LOGO] == mIds[ID_TORSO])
          snprintf(text, sizeof(text), "None");
        else
          name(ID_LOGO);
        break;
      case APPEAR_LEGS: name(ID_LEGS); break;
      case APPEAR_SHINS:
        // When the shins are hidden the text stays empty, which clears the name shown earlier.
        if (item->selectable) name(ID_SHINS);
        break;
      case APPEAR_SHOES: name(ID_SHOES); break;
      default: snprintf(text, sizeof(text), "Unavailable"); break;
    }
    item->SetColumn(text, 1, kValueX, mValueProperties);
  }
  mMenu->Draw();
  CScreenWindow::Draw(x, y);
}

void CAppearanceWindow::GetPreviewCamera(SPreviewCamera* camera, SViewport* viewport) {
  QASSERT(camera, "No camera");
  QASSERT(viewport, "No viewport");
  if (!camera || !viewport) return;
  // A hidden window uses the framing of Continue, the whole figure.
  const int id = hidden ? APPEAR_CONTINUE : mMenu->GetHighlightedId();
  int cameraY = -65, cameraZ = -288, top = 0, height = 240;
  switch (id) {
    case APPEAR_SHINS:
    case APPEAR_SHOES: cameraY = -15; cameraZ = -192; break;
    case APPEAR_CAP_COLOUR:
    case APPEAR_HEAD: cameraY = -120; cameraZ = -168; break;
    case APPEAR_PANTS_COLOUR:
    case APPEAR_LEGS: cameraY = -30; cameraZ = -192; break;
    case APPEAR_LOGO:
    case APPEAR_SHIRT_COLOUR:
    case APPEAR_SLEEVE_COLOUR:
    case APPEAR_TORSO: cameraY = -115; cameraZ = -168; break;
    default: break;
  }
  if (id >= 1 && id <= 10) {
    top = 40;
    height = 240 - 38;
  }
  for (int16_t& a : camera->angles) a = 0;
  camera->position[0] = 0;
  camera->position[1] = cameraY;
  camera->position[2] = cameraZ;
  // Scales from a 512 by 240 layout to the real screen, in 64 bits so the product can't overflow.
  // With a 640 by 480 screen the centre at 256 becomes 320, and the lowered view's centre line, 40
  // + 101 = 141, becomes 282.
  auto sx = [](int v) { return static_cast<int64_t>(v) * ScreenWidth / 512; };
  auto sy = [](int v) { return static_cast<int64_t>(v) * ScreenHeight / 240; };
  viewport->left = static_cast<uint16_t>(sx(256 - 256));
  viewport->right = static_cast<uint16_t>(sx(256 + 256));
  viewport->centreX = static_cast<int16_t>(sx(256));
  viewport->top = static_cast<uint16_t>(sy(top));
  viewport->bottom = static_cast<uint16_t>(sy(top + height));
  viewport->centreY = static_cast<int16_t>(sy(top + height / 2));
}
