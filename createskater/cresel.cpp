/*
 * Runs the four-slot roster and the borrowing of one skater out of another saved career.
 * HandleInput reads the pad and drives the card screen, while Update moves and draws the menus and
 * takes dialog answers; both ask for a change through requested, which the next Update turns into
 * state. Loading overwrites the career block, so the constructor keeps a copy in savedCareer,
 * ImportSkater puts the chosen record into that copy, and RestoreCareer writes the copy back.
 * cardOpen and holdsLoadedCareer tell the destructor what is left to undo when the screen is left
 * halfway.
 */
#include "createskater/cresel.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "createskater/texturedb.h"
#include "frontend/controls.h"
#include "frontend/playerui.h"
#include "modes/cardscreens.h"
#include "modes/career.h"
#include "render/image.h"
#include "skater/skatermanager.h"
#include "skater/trickdb.h"

// The saved copy is the career block byte for byte; the custom records sit 2,752 bytes in.
static_assert(sizeof(SCareer) == 3688);
// The four records fill bytes 2752 to 3679 (4 * 232 = 928), with 8 bytes of the block after them.
// A change of layout stops the build here.
static_assert(offsetof(SCareer, customSkaters) == 2752);
static_assert(sizeof(SCustomInfo) == 232);

namespace {

constexpr int kVolume = 8192;
constexpr int kScreenHeight = 240;
// Outside 0 to 3, so RosterSlot answers -1 for it, and different from CRESEL_BACK_ID, which
// HandleInput tests for.
constexpr int kHeadingId = -1;
const char* const kEmpty = "--EMPTY--";

// A slot of -1 fails the range check before the array is read, so RosterSlot's answer can be
// passed straight in.
bool UsedSlot(const SCustomInfo* records, int slot) {
  return slot >= 0 && slot < CUSTOM_SLOTS && records[slot].used != 0;
}

// The record's name; a name read from a file need not end inside its field.
int NameLength(const SCustomInfo& info) { return static_cast<int>(strnlen(info.name, sizeof(info.name))); }

}  // namespace

CCreateSelectScreen::CCreateSelectScreen() : CScreenWindow(0, 0) {
  // Taken before a card screen can run, while the career block still holds the player's own data.
  savedCareer = static_cast<SCareer*>(Mem_Alloc(sizeof(SCareer), 0, 1, nullptr));
  if (savedCareer) memcpy(savedCareer, &GCareer, sizeof(SCareer));
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  CreateScreen_CopyFont(fonts[0], "mainf.fnt", 3072);
  CreateScreen_CopyFont(fonts[1], "q9font2.fnt", 4096);
  CreateScreen_CopyFont(fonts[2], "q9font1.fnt", 4096);
  properties = new CMenuProperties();
  CreateScreen_SetUpProperties(properties);
  headingProperties = CreateScreen_CopyProperties(properties, 145, 18, 15);
  dimProperties = CreateScreen_CopyProperties(properties, 96, 64, 16);
  for (int32_t& c : dimProperties->normalColour) c = 64;
  cursors[0] = CreateScreen_LoadCursor(0);
  cursors[1] = CreateScreen_LoadCursor(1);

  BuildMenu(rosterMenu, rosterItems, "Custom Skater Roster");
  BuildMenu(loadMenu, loadItems, "Choose a skater to load");
  FillTexts(1);
  FillTexts(0);
  rosterMenu->Layout();
  loadMenu->Layout();

  static const int warningY[4] = {80, 95, 110, 125};
  static const char* const warningText[4] = {"Warning: loading a", "character into this", "space will overwrite",
                                             "[]."};
  for (int i = 0; i < 4; i++) {
    warnings[i] = new CTextElement(warningText[i], &fonts[1], 256, warningY[i]);
    warnings[i]->hidden = 1;
    AddElement(warnings[i]);
  }

  prompts[0] = CreateScreen_AddPrompt(this, "q9prmpt5.bmp", "Select", &fonts[1], 46);
  prompts[1] = CreateScreen_AddPrompt(this, "q9prmpt3.bmp", "Delete", &fonts[1], 131);
  prompts[2] = CreateScreen_AddPrompt(this, "q9prmpt0.bmp", "Load", &fonts[1], 225);
  prompts[3] = CreateScreen_AddPrompt(this, "q9prmpt1.bmp", "Accept", &fonts[1], 304);
  prompts[4] = CreateScreen_AddPrompt(this, "q9prmpt2.bmp", "Back", &fonts[1], 400);
  if (prompts[3]) prompts[3]->mouseMask = PADBIT_CROSS;
  if (prompts[4]) prompts[4]->mouseMask = PADBIT_TRIANGLE;
}

// Each slot item's id is its slot number, so GetHighlightedId gives an index into the records. The
// heading takes items[0], so slot 2 is items[3] with id 2.
void CCreateSelectScreen::BuildMenu(CMenu*& menu, CMenuItem** items, const char* heading) {
  menu = new CMenu(0, 0, 512, kScreenHeight, 1, 1, 3, 0);
  menu->SetCursors(cursors[0], cursors[1], 5);
  items[0] = new CTitleItem(kHeadingId, heading, headingProperties, 1);
  for (int slot = 0; slot < CUSTOM_SLOTS; slot++) items[slot + 1] = new CTextItem(slot, " ", properties);
  items[5] = new CTextItem(CRESEL_BACK_ID, "Back", properties);
  for (int i = 0; i < 6; i++) menu->AddItem(items[i]);
}

CCreateSelectScreen::~CCreateSelectScreen() {
  // A soft reset can leave while the card screen runs or the loaded career is up: the card
  // screen goes without applying anything and the player's own career comes back.
  if (cardOpen && MMU_IngameScreen) MMU_FreeIngameScreen(2);
  cardOpen = 0;
  if (holdsLoadedCareer) RestoreCareer();
  if (savedCareer) Mem_Free(savedCareer);
  savedCareer = nullptr;
  // The warnings and prompts are children and go with this call, so nothing below deletes them;
  // the fonts they draw with are released last.
  CreateScreen_FreeLook(this, background, cursors);
  delete dialog;
  delete rosterMenu;
  delete loadMenu;
  for (CMenuItem* item : rosterItems) delete item;
  for (CMenuItem* item : loadItems) delete item;
  delete properties;
  delete headingProperties;
  delete dimProperties;
  for (CFont& font : fonts) Menu_ReleaseFontCopy(&font);
}

int CCreateSelectScreen::RosterSlot() {
  const int id = rosterMenu->GetHighlightedId();
  return id >= 0 && id < CUSTOM_SLOTS ? id : -1;
}

// The text is cut at the highlighted scale, so it is the highlighted size that has to fit, and the
// text need not change when the cursor reaches it.
void CCreateSelectScreen::SetSlotText(CMenuItem* item, const char* text) {
  char fitted[128];
  snprintf(fitted, sizeof(fitted), "%s", text);
  properties->font.scale = properties->highlightedScale;
  properties->font.FitText(fitted, 480);
  item->SetText(fitted);
}

// GCustomInfo is a reference to GCareer.customSkaters, so both choices lead to the same records;
// whose skaters appear depends on which career is in the block at the time. For slot 2 named
// Skater C the roster shows "Skater 3: Skater C" and the load menu just "Skater C". Only the
// roster texts are shortened to fit.
void CCreateSelectScreen::FillTexts(int roster) {
  const SCustomInfo* records = roster ? GCustomInfo : GCareer.customSkaters;
  CMenuItem** items = roster ? rosterItems : loadItems;
  for (int slot = 0; slot < CUSTOM_SLOTS; slot++) {
    char text[128];
    const SCustomInfo& info = records[slot];
    if (!roster) {
      if (info.used)
        snprintf(text, sizeof(text), "%.*s", NameLength(info), info.name);
      else
        snprintf(text, sizeof(text), "<%s>", kEmpty);
      items[slot + 1]->SetText(text);
      continue;
    }
    if (info.used)
      snprintf(text, sizeof(text), "%s %d: %.*s", "Skater", slot + 1, NameLength(info), info.name);
    else
      snprintf(text, sizeof(text), "%s %d: <%s>", "Skater", slot + 1, kEmpty);
    SetSlotText(items[slot + 1], text);
  }
}

void CCreateSelectScreen::AskDialog(const char* text, int y) {
  QASSERT(dialog == nullptr, "No dialog box");
  if (dialog) return;
  dialog = new CDialogBox(&fonts[2], text, 256, y);
}

void CCreateSelectScreen::DeleteDialog() {
  delete dialog;
  // Null lets AskDialog open the next dialog and keeps Draw from using the deleted one.
  dialog = nullptr;
}

// Every caller also requests CRESEL_CARD, the state in which HandleInput runs the card screen.
// cardOpen stays set until RunLoadScreen sees that screen end.
void CCreateSelectScreen::StartLoad() {
  loadResult = 0;
  // The loaded career only lends a skater: its selections and options are not applied.
  MMU_InitLoadCareerScreen(1, 0);
  cardOpen = 1;
}

void CCreateSelectScreen::RestoreCareer() {
  if (savedCareer) memcpy(&GCareer, savedCareer, sizeof(SCareer));
  holdsLoadedCareer = 0;
}

// Must run while the loaded career is still in the career block. With source 2 and target 0,
// loaded record 2 is copied over record 0 of savedCareer, and RestoreCareer then replaces the
// whole block. In the other order the source record would be gone before it was copied.
void CCreateSelectScreen::ImportSkater(int source, int target) {
  const bool ok = source >= 0 && source < CUSTOM_SLOTS && target >= 0 && target < CUSTOM_SLOTS;
  QASSERT(ok, "Bad copy index");
  if (ok && savedCareer) {
    SCustomInfo& to = savedCareer->customSkaters[target];
    memcpy(&to, &GCareer.customSkaters[source], sizeof(SCustomInfo));
    // The texts came from a file: they end inside their fields from now on.
    to.name[sizeof(to.name) - 1] = 0;
    to.hometown[sizeof(to.hometown) - 1] = 0;
  }
  // Even without a copy the player's own career comes back.
  RestoreCareer();
}

void CCreateSelectScreen::RunLoadScreen() {
  QASSERT(state == CRESEL_CARD, "Not in load mode");
  if (state != CRESEL_CARD) return;
  if (!MMU_IngameScreen) {
    cardOpen = 0;
    requested = CRESEL_ROSTER;
    return;
  }
  loadResult = MMU_UpdateIngameScreen();
  // Any other result means the card screen is still running. On 1 the career block holds the
  // loaded career, and holdsLoadedCareer stays set until RestoreCareer; on 2 the roster returns
  // with nothing to put back.
  if (loadResult != 1 && loadResult != 2) return;
  MMU_FreeIngameScreen(loadResult);
  cardOpen = 0;
  if (loadResult == 1) {
    holdsLoadedCareer = 1;
    requested = CRESEL_CHOOSE;
  } else {
    requested = CRESEL_ROSTER;
  }
}

int CCreateSelectScreen::HandleInput() {
  if (Pads[0].buttons[PAD_UP].pressed || Pads[0].buttons[PAD_DOWN].pressed) SFX_Play(144, kVolume, 0);
  switch (state) {
    case CRESEL_ROSTER: {
      const int slot = RosterSlot();
      if (ScreenTools_TakePress(0, PAD_CROSS)) {
        SFX_Play(145, kVolume, 0);
        if (slot >= 0) {
          // The screen's answer only says that a slot was chosen, so the slot number itself is
          // passed on here.
          GSkaterManager.SetCustom(0, slot);
          return SCREEN_ACCEPT;
        }
        if (rosterMenu->GetHighlightedId() == CRESEL_BACK_ID) return SCREEN_BACK;
      } else if (ScreenTools_TakePress(0, PAD_SQUARE)) {
        if (UsedSlot(GCustomInfo, slot)) {
          SFX_Play(145, kVolume, 0);
          requested = CRESEL_DELETE;
          char text[64];
          snprintf(text, sizeof(text), "Do you want to delete&[%.*s]?", NameLength(GCustomInfo[slot]),
                   GCustomInfo[slot].name);
          AskDialog(text, kScreenHeight / 2);
        } else {
          SFX_Play(146, kVolume, 0);
        }
      } else if (ScreenTools_TakePress(0, PAD_CIRCLE)) {
        if (slot >= 0) {
          SFX_Play(145, kVolume, 0);
          // An empty slot goes straight to the card screen. A used one needs a yes to the dialog
          // first, and Update then calls StartLoad.
          if (!UsedSlot(GCustomInfo, slot)) {
            StartLoad();
            requested = CRESEL_CARD;
          } else {
            requested = CRESEL_OVERWRITE;
            AskDialog("Are you sure?", kScreenHeight / 2 + 20);
          }
        } else {
          SFX_Play(146, kVolume, 0);
        }
      } else if (ScreenTools_TakePress(0, PAD_TRIANGLE)) {
        SFX_Play(147, kVolume, 0);
        return SCREEN_BACK;
      }
      return SCREEN_STAY;
    }
    case CRESEL_CARD:
      RunLoadScreen();
      return SCREEN_STAY;
    case CRESEL_CHOOSE:
      if (ScreenTools_TakePress(0, PAD_CROSS)) {
        const int chosen = loadMenu->GetHighlightedId();
        if (chosen == CRESEL_BACK_ID) {
          SFX_Play(145, kVolume, 0);
          StartLoad();
          RestoreCareer();
          requested = CRESEL_CARD;
        } else if (chosen >= 0 && chosen < CUSTOM_SLOTS) {
          // The roster's highlight has not moved since the load was asked for, because Update
          // passes directions only to the menu of the current state, so it still names the slot to
          // fill.
          const int target = RosterSlot();
          Log_Printf("%d %d\n", chosen, target);
          if (UsedSlot(GCareer.customSkaters, chosen)) {
            SFX_Play(145, kVolume, 0);
            ImportSkater(chosen, target);
            requested = CRESEL_ROSTER;
          } else {
            SFX_Play(146, kVolume, 0);
          }
        }
      } else if (ScreenTools_TakePress(0, PAD_TRIANGLE)) {
        SFX_Play(147, kVolume, 0);
        StartLoad();
        RestoreCareer();
        requested = CRESEL_CARD;
      }
      return SCREEN_STAY;
    case CRESEL_OVERWRITE:
    case CRESEL_DELETE:
      return SCREEN_STAY;
    default:
      QASSERT(0, "Unrecognized state %d", state);
      return SCREEN_STAY;
  }
}

int CCreateSelectScreen::Update() {
  // The only place that changes state. Clearing the pads keeps the press that asked for the change
  // from acting in the new state as well: the cross that picks a skater to load could otherwise
  // choose a roster slot too.
  if (requested != state) {
    CreateScreen_ClearPads();
    state = requested;
  }
  switch (state) {
    case CRESEL_ROSTER:
    case CRESEL_CHOOSE: {
      const bool roster = state == CRESEL_ROSTER;
      CMenu* menu = roster ? rosterMenu : loadMenu;
      // Refilled on each pass because a delete, an import or a load changes the records behind the
      // items.
      FillTexts(roster);
      menu->Layout();
      menu->Draw();
      menu->HandleInput(Menu_GetDirection(0));
      menu->UpdateItems();
      CScreenWindow::Update();
      return SCREEN_STAY;
    }
    case CRESEL_OVERWRITE:
    case CRESEL_DELETE: {
      QASSERT(dialog != nullptr, "No dialog box");
      if (!dialog) {
        requested = CRESEL_ROSTER;
        return SCREEN_STAY;
      }
      const int answer = dialog->HandleInput(Menu_GetDirection(0), 0);
      dialog->UpdateItems();
      if (answer != 1 && answer != 2) return SCREEN_STAY;
      DeleteDialog();
      if (state == CRESEL_OVERWRITE && answer == 1) {
        StartLoad();
        requested = CRESEL_CARD;
        return SCREEN_STAY;
      }
      if (state == CRESEL_DELETE && answer == 1) {
        const int slot = RosterSlot();
        if (slot >= 0) {
          // Both databases are built for this one deletion. The reset clears used, so the slot
          // shows as empty, and the random looks that follow leave used and the name alone.
          auto* tricks = new CTrickDb;
          auto* texSets = FileIO_Exists("cretex.bin") ? new CTextureSetDatabase : new CTextureSetDatabase(0);
          Create_ResetCustomSkater(slot, texSets, tricks);
          Create_RandomizeLooks(slot, texSets, tricks);
          delete texSets;
          delete tricks;
        }
      }
      requested = CRESEL_ROSTER;
      return SCREEN_STAY;
    }
    case CRESEL_CARD:
      return SCREEN_STAY;
    default:
      QASSERT(0, "Unrecognized state %d", state);
      return SCREEN_STAY;
  }
}

void CCreateSelectScreen::Draw(int x, int y) {
  for (CTextElement* w : warnings) w->hidden = 1;
  switch (state) {
    case CRESEL_OVERWRITE: {
      for (CTextElement* w : warnings) w->hidden = 0;
      const int slot = RosterSlot();
      char text[64];
      if (slot >= 0)
        snprintf(text, sizeof(text), "[%.*s].", NameLength(GCustomInfo[slot]), GCustomInfo[slot].name);
      else
        snprintf(text, sizeof(text), "[].");
      warnings[3]->SetText(text);
      // Once answered, the dialog is gone while state keeps its old value until the next Update,
      // so a draw in between finds none.
      if (dialog) dialog->Draw();
      CScreenWindow::Draw(x, y);
      break;
    }
    case CRESEL_ROSTER:
    case CRESEL_CHOOSE:
      // The menu itself is drawn in Update; this adds the prompts.
      CScreenWindow::Draw(x, y);
      break;
    case CRESEL_CARD:
      if (MMU_IngameScreen) MMU_DrawIngameScreen();
      break;
    case CRESEL_DELETE:
      if (dialog) dialog->Draw();
      break;
    default:
      QASSERT(0, "Unrecognized state %d", state);
      break;
  }
  CreateScreen_DrawBackground(background);
}

// Passing true asks for the screen flash on an exit other than back.
int Cresel_RunScreen() { return CreateScreen_RunScreen<CCreateSelectScreen>(true); }

void Cresel_Run(int, int* result) { CreateScreen_StoreResult(Cresel_RunScreen(), result); }

void Cresel_InitShellEntry(SShellScreenEntry* entry) { Shell_FillScreenEntry(entry, Cresel_Run); }
