/*
 * Runs the memory-card screen that saves and loads career, replay and park data. An MMU_Init call
 * creates the single screen in MMU_IngameScreen and gives its card the buffers to write or fill.
 * The owner then updates and draws it each frame until the update returns 1 (done) or 2 (back),
 * and passes that value to MMU_FreeIngameScreen, which deletes the screen and takes over a loaded
 * career or replay header. Update moves the screen from state to state, while drawing picks what
 * is shown and also counts down the delay before a card operation, so both calls are needed for an
 * operation to start.
 */
#include "modes/cardscreens.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Pc/log.h"
#include "Pc/psxcard.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "frontend/controls.h"
#include "frontend/menu.h"
#include "frontend/playerui.h"
#include "modes/career.h"
#include "render/fontslots.h"
#include "skater/replay.h"
#include "skater/video.h"

CMemCardScreen* MMU_IngameScreen;

namespace {

constexpr int kCareerSize = static_cast<int>(sizeof(SCareer));
// Five units of 128 bytes: a replay load on this screen reads only the start of the file, enough
// for its SVideoHeader.
constexpr int kReplayHeaderBuffer = 640;
// Counted in draws, not updates, so the "do not remove" message has been drawn three times before
// the card operation starts.
constexpr int kSaveDelay = 3;
// Counted down once per Update and tested for below zero, so a message left alone ends on the 46th
// update.
constexpr int kMessageFrames = 45;
constexpr int kVolume = 8192;

// Set by the three save calls and handed back by MMU_FreeIngameScreen: gDoneCode for result 1,
// gBackCode otherwise.
int gBackCode, gDoneCode;
// Allocated by the career load call and freed in MMU_FreeIngameScreen, where a non-null pointer
// also tells that a career load was open. The replay buffer below works the same way.
uint8_t* gCareerLoadBuffer;  // MMU_LoadBuffer
uint8_t* gReplayLoadBuffer;  // MMU_ReplayLoadBuffer
int gRestoreSelections = 1;
// Saves and loads go through buffers of whole 128-byte units; the caller's data is copied in
// (and a loaded park out) so that nothing beyond the caller's own size is read or written.
uint8_t gCareerSaveBuffer[MMU_CAREER_BUFFER];
// Used by park saves and park loads alike, which works because only one screen exists at a time.
uint8_t gParkBuffer[MMU_MAX_PARK_BUFFER];
// Set only by a park load and cleared when the screen is freed. The owner's buffer must stay valid
// until then, because RunOperation writes to it.
uint8_t* gParkTarget;  // the owner's park buffer of a park load
int gParkTargetSize;

// Rounds up to a multiple of 128: 300 gives 427, and clearing the low seven bits leaves 384; 256
// stays 256.
int RoundUp128(int size) { return (size + 127) & ~127; }

// Null for an unknown type, so a caller that prints the word has to allow for that.
const char* TypeWord(int type) {
  return type == SAVE_CAREER ? "CAREER" : type == SAVE_REPLAY ? "REPLAY" : type == SAVE_PARK ? "PARK" : nullptr;
}

void ClearPresses() {
  for (SPad& pad : Pads) Pad_ClearPressed(&pad);
}

// The constructor takes this length off NAME_LENGTH, so that the title prefix and the typed name
// together keep within it.
int PrefixLength(int type) {
  char prefix[32] = {};
  MMU_GetTitlePrefix(prefix, type);
  return static_cast<int>(strlen(prefix));
}

CMemCardScreen* NewScreen(int type, int action, int withPrompts) {
  QASSERT(!MMU_IngameScreen, "Possible memory leak");
  // A screen that was never freed is deleted here, so the pointer never loses its owner; deleting
  // null does nothing.
  delete MMU_IngameScreen;
  MMU_IngameScreen = new CMemCardScreen(type, action, withPrompts);
  return MMU_IngameScreen;
}

}  // namespace

// ---- The prompts ----

CMemCardPrompt::CMemCardPrompt() : CScreenWindow(0, 0) {
  // Asked before the load, because afterwards the font is loaded either way. It records whether
  // this window brought the font in and so must unload it; a font already in use by others is left
  // alone, and a failed load clears the flag.
  fontLoaded = !FontTools_IsLoaded("q9font2.fnt");
  if (const CFont* loaded = FontTools_Load("q9font2.fnt")) Menu_CopyFont(&font, loaded);
  else fontLoaded = false;
  font.SetRGB(128, 128, 128);
  font.scale = 4096;
  static const struct {
    const char* picture;
    const char* text;
    int x;
  } kPrompts[4] = {{"q9prmpt5.bmp", "Select", 53},
                   {"q9prmpt3.bmp", "Delete", 159},
                   {"q9prmpt1.bmp", "Accept", 273},
                   {"q9prmpt2.bmp", "Back", 388}};
  // SetPrompts tests bit 1 << i for prompts[i], so the order of the table has to agree with the
  // MMU_PROMPT_ bits.
  for (int i = 0; i < 4; i++) {
    prompts[i] = new CButtonPrompt(kPrompts[i].picture, kPrompts[i].text, &font, kPrompts[i].x, 220, kPrompts[i].x, 260);
    AddElement(prompts[i]);
  }
}

CMemCardPrompt::~CMemCardPrompt() {
  // The prompts are children and go with the window; the font copy is released after them.
  DeleteChildren();
  Menu_ReleaseFontCopy(&font);
  if (fontLoaded) FontTools_Unload("q9font2.fnt");
}

// With show set, a prompt whose bit is clear is not hidden but sent to y 260, while one whose bit
// is set goes to 220. With bits 1, the first prompt goes to 220 and the other three to 260. A show
// of 0 hides all four.
void CMemCardPrompt::SetPrompts(int show, int bits) {
  for (int i = 0; i < 4; i++) {
    CButtonPrompt* p = prompts[i];
    p->hidden = show ? 0 : 1;
    p->targetY = 240 + 20;
    if (bits & (1 << i)) p->targetY = 220;
  }
}

// ---- The screen ----

CMemCardScreen::CMemCardScreen(int saveType, int saveAction, int withPrompts)
    : CScreenWindow(0, 0), type(saveType), action(saveAction) {
  fontLoaded = !FontTools_IsLoaded("q9tricks.fnt");
  if (const CFont* loaded = FontTools_Load("q9tricks.fnt")) Menu_CopyFont(&font, loaded);
  else fontLoaded = false;
  font.SetRGB(128, 128, 128);
  font.hAlign = 1;
  font.scale = 3072;
  banner = new CTextElement("BANNER", &font, 256, 50);
  neededText = new CTextElement("blocks needed message", &font, 256, 190);
  freeText = new CTextElement("blocks free message", &font, 256, 200);
  AddElement(banner);
  AddElement(neededText);
  AddElement(freeText);
  // Exactly one of promptWindow and squareText is made, so later code tests the pointer before
  // using either.
  if (withPrompts) {
    promptWindow = new CMemCardPrompt;
    AddElement(promptWindow);
  } else {
    squareText = new CTextElement("Press square to delete", &font, 256, 180);
    AddElement(squareText);
  }
  // Two looks for the file list: normal for files of this screen's type, dimmed for other files,
  // which cannot be loaded or overwritten here.
  normal = new CMenuProperties;
  Menu_CopyFont(&normal->font, &font);
  dimmed = new CMenuProperties;
  Menu_CopyFont(&dimmed->font, &font);
  for (int c = 0; c < 3; c++) {
    normal->normalColour[c] = 128;
    dimmed->normalColour[c] = 64;
  }
  dimmed->highlightedColour[0] = 96;
  dimmed->highlightedColour[1] = 64;
  dimmed->highlightedColour[2] = 16;
  for (CMenuProperties* p : {normal, dimmed}) p->highlightedScale = p->normalScale = 3072;
  // Unlike the banner and the block texts, these three controls are not added as elements. Draw
  // therefore has to draw them itself, and the destructor has to delete them one by one.
  dialog = new CDialogBox(&font, "", 256, 120);
  textBox = new CTextBox(&font, "", 256, 120);
  nameControl = new CNameControl(&font, NAME_LENGTH - PrefixLength(type), 256, 80, 256, 240 / 2 + 30, 1, 1, 1);
}

// The items go before the list, and the two looks after the items that were given them. The
// children are deleted explicitly because the base class would do it only after this body, when
// the font copy they were built with is already released.
CMemCardScreen::~CMemCardScreen() {
  for (int i = 0; i < itemCount; i++) delete items[i];
  delete list;
  delete dialog;
  delete textBox;
  delete nameControl;
  delete normal;
  delete dimmed;
  DeleteChildren();
  Menu_ReleaseFontCopy(&font);
  if (fontLoaded) FontTools_Unload("q9tricks.fnt");
}

// The list is null until the first scan has finished and may be empty after it; -1 then stands for
// no row, and callers check for it.
int CMemCardScreen::Highlighted() { return list && itemCount > 0 ? list->GetHighlightedId() : -1; }

void CMemCardScreen::Ask(const char* question) { dialog->SetText(question); }
void CMemCardScreen::Say(const char* text) { textBox->SetText(text); }

// Takes the press away as it reports it, so one press cannot act on two states. Either pad counts,
// and only the first one found is cleared.
bool CMemCardScreen::TakeCross() {
  for (SPad& pad : Pads)
    if (pad.buttons[PAD_CROSS].pressed) {
      pad.buttons[PAD_CROSS].pressed = 0;
      return true;
    }
  return false;
}

// Rebuilds the list from the card's last scan. Each file's item id is its card row, and the empty
// slot gets the id one past the last file: with three files the ids are 0 to 2, and 3 means a new
// file. HandleBrowse and RunOperation rely on this numbering.
void CMemCardScreen::BuildFileMenu() {
  for (int i = 0; i < itemCount; i++) delete items[i];
  itemCount = 0;
  delete list;
  list = new CScrollMenu(16, 57, 496, 240 / 2 - 4 - (promptWindow ? 0 : 10), 0, 13, 3, 0);
  const int rows = card.GetFileCount();
  for (int row = 0; row < rows && itemCount < MMU_LIST_ITEMS; row++) {
    char typeName[16] = {};
    int blocks = 0;
    card.GetTypeAndBlocks(row, typeName, &blocks);
    char blocksText[16];
    snprintf(blocksText, sizeof blocksText, "%d blk%s", blocks, blocks == 1 ? "" : "s");
    char description[MENU_TEXT_LENGTH];
    snprintf(description, sizeof description, "%s", card.GetDescription(row));
    // Shortens the local copy, so the card keeps the full description for messages and name
    // checks.
    font.FitText(description, 276);
    CMenuProperties* look = card.GetFileType(row) == type ? normal : dimmed;
    auto* item = new CColumnItem(row, description, look, 3, nullptr, nullptr);
    item->SetColumn(typeName, 1, 286, nullptr);
    item->SetColumn(blocksText, 2, 398, nullptr);
    items[itemCount++] = item;
    list->AddItem(item);
  }
  // The empty slot is offered only when a whole new file of this type fits in the free blocks.
  if (action == MMU_SAVE && card.GetFreeBlocks() >= MMU_BlocksNeeded(type, MMU_SAVE) && itemCount < MMU_LIST_ITEMS) {
    char text[MENU_TEXT_LENGTH];
    snprintf(text, sizeof text, "           --%s--", "empty slot");
    auto* item = new CTextItem(rows, text, normal);
    items[itemCount++] = item;
    list->AddItem(item);
  }
  if (itemCount > 0) list->Layout();
}

void CMemCardScreen::ScanForSave() {
  card.Scan(0);
  BuildFileMenu();
  // Too few free blocks is final only on a card with no files listed; otherwise the player can
  // still overwrite one or delete one to make room.
  if (card.GetFreeBlocks() < MMU_BlocksNeeded(type, MMU_SAVE) && card.GetFileCount() == 0) {
    state = MCS_NO_ROOM;
    return;
  }
  Log_Printf("Allowing autosave: %d %d\n", MMU_ParkFileKnown, MMU_ParkQuickSave);
  // A quick save goes straight to saving over the last file used, without the overwrite question
  // or name entry. A park needs both a known file and a quick-save setting of 1.
  const bool career = type == SAVE_CAREER && MMU_CareerFileKnown;
  const bool park = type == SAVE_PARK && MMU_ParkFileKnown && MMU_ParkQuickSave == 1;
  if (!career && !park) {
    state = MCS_BROWSE;
    return;
  }
  Log_Printf(career ? "$$$ Quick saving regular file\n" : "$$$ Quick saving park file\n");
  const char* name = career ? MMU_LastCareerFile : MMU_LastParkFile;
  QASSERT(name[0], "name does not exist");
  const int row = name[0] ? card.FindFile(name) : -1;
  // The last file is not on this card, so it is forgotten and the player picks from the list
  // instead.
  if (row < 0) {
    (career ? MMU_CareerFileKnown : MMU_ParkFileKnown) = 0;
    state = MCS_BROWSE;
    return;
  }
  // RunOperation saves to the highlighted row under the name in nameControl, so both must be set
  // before the state becomes MCS_SAVING.
  list->Highlight(row);
  nameControl->SetName(card.GetDescription(row));
  state = MCS_SAVING;
  delayFrames = kSaveDelay;
  char text[160];
  snprintf(text, sizeof text, "Saving&[%s]...&do not remove memory card in memory card slot 1", card.GetDescription(row));
  Say(text);
}

// Does the card work of the current state, called by Update once the delay has run out. Most
// outcomes move to a message state; a successful load sets the result at once and so ends the
// screen without a message.
void CMemCardScreen::RunOperation() {
  char text[160];
  const int row = Highlighted();
  switch (state) {
    case MCS_FORMATTING:
      if (card.Format()) {
        Say("formatting successful");
        state = MCS_FORMATTED;
      } else {
        Say("formatting failed");
        state = MCS_FAILED;
      }
      break;
    case MCS_DELETING: {
      // Copied before the delete, because the message needs the text after the row is gone.
      char description[MMU_DESCRIPTION_SIZE] = {};
      if (row >= 0 && row < card.GetFileCount()) snprintf(description, sizeof description, "%s", card.GetDescription(row));
      if (row >= 0 && row < card.GetFileCount() && card.Delete(row)) {
        snprintf(text, sizeof text, "[%s]&Deleted", description);
        Say(text);
        countdown = kMessageFrames;
        state = MCS_DELETED;
      } else {
        Say("deleting failed");
        state = MCS_FAILED;
      }
      break;
    }
    case MCS_SAVING:
      // The row may equal the file count here, which means a new file, so only a missing row is
      // refused. Deleting and loading need a row that holds a file.
      if (row >= 0 && card.Save(nameControl->GetName(), row, type)) {
        Log_Printf("Saved name: %s\n", nameControl->GetName());
        Say("saving successful");
        countdown = kMessageFrames;
        state = MCS_SAVED;
      } else {
        Say("saving failed");
        state = MCS_FAILED;
      }
      break;
    case MCS_LOADING:
      if (row >= 0 && row < card.GetFileCount() && card.Load(row, type)) {
        Log_Printf("Loaded name: %s %s\n", card.GetFileName(row), card.GetDescription(row));
        // The owner's buffer is touched only after a successful load, and only for its own size: a
        // 300-byte park is read as 384 bytes and 300 are copied out.
        if (type == SAVE_PARK && gParkTarget) memcpy(gParkTarget, gParkBuffer, static_cast<size_t>(gParkTargetSize));
        result = 1;
      } else {
        Say("loading failed");
        state = MCS_FAILED;
      }
      break;
    default:
      break;
  }
}

// Returns 0 while the screen is running. In name entry and the three questions the triangle press
// is left in place, since those controls handle their own input. Elsewhere it returns 2 without
// storing it in result, so the caller has to act on that very call.
int CMemCardScreen::GetResult() {
  if (state == MCS_NAME) return 0;
  if (state == MCS_UNFORMATTED || state == MCS_OVERWRITE || state == MCS_DELETE) return result;
  for (SPad& pad : Pads)
    if (pad.buttons[PAD_TRIANGLE].pressed) {
      SFX_Play(176, kVolume, 0);
      pad.buttons[PAD_TRIANGLE].pressed = 0;
      return 2;
    }
  return result;
}

void CMemCardScreen::HandleBrowse() {
  const int direction = Menu_GetDirection(-1);
  if (!list) return;
  // The list moves first and the row is read afterwards, so a button pressed in the same frame
  // acts on the row now highlighted.
  list->HandleInput(direction);
  list->UpdateItems();
  if (direction == MENU_UP || direction == MENU_DOWN) SFX_Play(287, kVolume, 0);
  const int row = Highlighted();
  const int rows = card.GetFileCount();
  const bool onFile = row >= 0 && row < rows;
  char text[160];
  if (action == MMU_SAVE) {
    if (TakeCross()) {
      if (row == rows) {
        SFX_Play(180, kVolume, 0);
        char name[NAME_LENGTH];
        // Suggests the first unused letter: with "CAREER A" and "CAREER B" on the card it stops at
        // "CAREER C". If all 26 are taken the name stays at Z, and the check after name entry asks
        // for another.
        for (char letter = 'A'; letter <= 'Z'; letter++) {
          snprintf(name, sizeof name, "%s %c", TypeWord(type), letter);
          if (!card.HasDescription(name)) break;
        }
        nameControl->SetName(name);
        state = MCS_NAME;
      } else if (onFile && card.GetFileType(row) == type) {
        SFX_Play(180, kVolume, 0);
        dialog->Select(0);
        nameControl->SetName(card.GetDescription(row));
        state = MCS_OVERWRITE;
      } else if (onFile) {
        Log_Printf("can't overwrite\n");
      }
    }
    // A file of any type can be deleted, while overwriting needs a file of this screen's type. On
    // the empty slot the press only plays a sound.
    if (Pads[0].buttons[PAD_SQUARE].pressed || Pads[1].buttons[PAD_SQUARE].pressed) {
      Pads[0].buttons[PAD_SQUARE].pressed = Pads[1].buttons[PAD_SQUARE].pressed = 0;
      if (row == rows) {
        SFX_Play(146, kVolume, 0);
      } else if (onFile) {
        SFX_Play(180, kVolume, 0);
        dialog->Select(0);
        state = MCS_DELETE;
      }
    }
  } else if (action == MMU_LOAD) {
    // TakeCross comes first in the test, so the press is used up even when the row cannot be
    // loaded.
    if (TakeCross() && onFile && card.GetFileType(row) == type) {
      SFX_Play(180, kVolume, 0);
      state = MCS_LOADING;
      delayFrames = kSaveDelay;
      snprintf(text, sizeof text, "Loading&[%s]...&do not remove memory card for memory card slot 1",
               card.GetDescription(row));
      Say(text);
    }
  } else {
    QASSERT(0, "Unrecognized action type");
  }
}

int CMemCardScreen::Update() {
  // Once there is a result nothing moves on any more; presses are still dropped until the owner
  // frees the screen.
  if (result) {
    ClearPresses();
    return 0;
  }
  const int wasBusy = busy;
  card.PollStatus(&busy);
  // The card is scanned only on the update where busy falls from 1 to 0. States that need a fresh
  // list, after a format or a delete, set busy back to 1 to bring this about.
  if (wasBusy == 1 && busy == 0 && card.GetState() == CARD_READY) {
    if (action == MMU_SAVE) {
      ScanForSave();
    } else {
      QASSERT(action == MMU_LOAD, "unrecognized action type");
      card.Scan(type);
      BuildFileMenu();
      state = card.CountFilesOfType(type) > 0 ? MCS_BROWSE : MCS_NO_FILES;
    }
  }
  // An unformatted card brings up the format question from every state except a running format,
  // which the question would otherwise replace.
  if (card.GetState() == CARD_UNFORMATTED && !busy && state != MCS_FORMATTING) state = MCS_UNFORMATTED;
  // The question and the format have to run on a card that is not ready. With a missing or bad
  // card the current state waits.
  const bool workable = card.GetState() == CARD_READY || state == MCS_UNFORMATTED || state == MCS_FORMATTING;
  if (!busy && workable) {
    char text[200];
    const int row = Highlighted();
    // On the empty slot or without a list there is no description to read, so an empty one is
    // used.
    const char* description = row >= 0 && row < card.GetFileCount() ? card.GetDescription(row) : "";
    switch (state) {
      case MCS_BROWSE:
        HandleBrowse();
        break;
      case MCS_UNFORMATTED: {
        banner->hidden = 1;
        Ask("Memory Card in Memory Card slot 1 is unformatted. Do you want to format?");
        const int answer = dialog->HandleInput(Menu_GetDirection(-1), -1);
        if (answer == 1) {
          state = MCS_FORMATTING;
          delayFrames = kSaveDelay;
          Say("Formatting...&do not remove memory card in memory card slot 1");
        } else if (answer == 2) {
          result = 2;
        }
        break;
      }
      case MCS_OVERWRITE: {
        banner->hidden = 1;
        char cut[MMU_DESCRIPTION_SIZE + 4];
        snprintf(cut, sizeof cut, "%s", description);
        font.FitText(cut, 400);
        snprintf(text, sizeof text, "Do you want to overwrite&[%s]?", cut);
        Ask(text);
        const int answer = dialog->HandleInput(Menu_GetDirection(-1), -1);
        // Yes leads to name entry, not straight to the save. HandleBrowse has already filled in
        // the old description, so the player can keep or change it.
        if (answer == 1) state = MCS_NAME;
        else if (answer == 2) state = MCS_BROWSE;
        break;
      }
      case MCS_DELETE: {
        snprintf(text, sizeof text, "Do you want to delete&[%s]?", description);
        Ask(text);
        const int answer = dialog->HandleInput(Menu_GetDirection(-1), -1);
        if (answer == 1) {
          snprintf(text, sizeof text, "Deleting&[%s]...&do not remove memory card in memory card slot 1", description);
          Say(text);
          // No delay is set, so the delete runs on the next update. PrepareDraw does not count
          // delayFrames down in this state, and a delay given here would keep the delete from ever
          // starting.
          state = MCS_DELETING;
        } else if (answer == 2) {
          state = MCS_BROWSE;
        }
        break;
      }
      case MCS_NAME: {
        const int answer = nameControl->HandleInput(Menu_GetDirection(-1));
        if (answer == 1) {
          const char* name = nameControl->GetName();
          // The chosen row is left out of the check, so overwriting a file under its own name is
          // allowed while a name used by another file is refused.
          if (card.HasDescriptionElsewhere(name, row)) {
            snprintf(text, sizeof text, "A file named&[%s]&already exists.  Please select a different name.", name);
            Say(text);
            state = MCS_NAME_TAKEN;
          } else {
            state = MCS_SAVING;
            delayFrames = kSaveDelay;
            snprintf(text, sizeof text, "Saving&[%s]...&do not remove memory card in memory card slot 1", name);
            Say(text);
          }
        } else if (answer == 2) {
          state = MCS_BROWSE;
        }
        break;
      }
      case MCS_FORMATTING:
      case MCS_DELETING:
      case MCS_SAVING:
      case MCS_LOADING:
        if (delayFrames <= 0) RunOperation();
        break;
      case MCS_SAVED:
        if (--countdown < 0) {
          result = 1;
        } else if (TakeCross()) {
          SFX_Play(180, kVolume, 0);
          result = 1;
        }
        break;
      case MCS_FORMATTED:
        if (TakeCross()) {
          SFX_Play(180, kVolume, 0);
          busy = 1;
        }
        break;
      case MCS_FAILED:
        if (TakeCross()) {
          SFX_Play(180, kVolume, 0);
          result = 2;
        }
        break;
      case MCS_DELETED: {
        const bool cross = TakeCross();
        if (cross) SFX_Play(180, kVolume, 0);
        if (--countdown < 0 || cross) {
          // The card is accepted anew and busy is set, so that the list is rebuilt without the
          // deleted file.
          PsxCard_StartAccept(0);
          busy = 1;
        }
        break;
      }
      case MCS_NAME_TAKEN:
        if (TakeCross()) {
          SFX_Play(180, kVolume, 0);
          state = MCS_NAME;
        }
        break;
      default:
        break;
    }
  }
  // Presses that no state took are dropped here, so they cannot act on a later state or on the
  // owner's menus.
  ClearPresses();
  return CScreenWindow::Update();
}

// Starts with everything hidden and shows what the card status and state call for. A busy card
// comes before both. The resulting promptBits stay until the next draw and are what the
// MMU_IngameScreenShows calls report.
void CMemCardScreen::PrepareDraw() {
  banner->hidden = neededText->hidden = freeText->hidden = 1;
  if (squareText) squareText->hidden = 1;
  promptBits = 0;
  showList = showDialog = showText = showName = false;
  char text[200];
  if (busy == 1) {
    Say("Scanning memory card in memory card slot 1");
    showText = true;
    promptBits = MMU_PROMPT_BACK;
  } else {
    switch (card.GetState()) {
      case CARD_READY:
        switch (state) {
          case MCS_BROWSE:
            showList = true;
            banner->hidden = 0;
            banner->SetText(action == MMU_SAVE ? "select a file to save" : "select a file to load");
            promptBits = MMU_PROMPT_SELECT | MMU_PROMPT_ACCEPT | MMU_PROMPT_BACK;
            if (action == MMU_SAVE) {
              promptBits |= MMU_PROMPT_DELETE;
              if (squareText) squareText->hidden = 0;
            }
            break;
          case MCS_NO_ROOM:
            Say("Insufficient free blocks on your memory card.&insert a memory card with at least 1 free block or "
                "delete 1 block using the console's internal memory card manager");
            showText = true;
            promptBits = MMU_PROMPT_BACK;
            break;
          case MCS_UNFORMATTED:
          case MCS_OVERWRITE:
          case MCS_DELETE:
            showDialog = true;
            promptBits = MMU_PROMPT_SELECT | MMU_PROMPT_ACCEPT;
            break;
          case MCS_NAME:
            banner->hidden = 0;
            banner->SetText("enter a name");
            showName = true;
            promptBits = MMU_PROMPT_ACCEPT | MMU_PROMPT_BACK;
            break;
          case MCS_FORMATTING:
          case MCS_SAVING:
          case MCS_LOADING:
            showText = true;
            // Goes 3, 2, 1, 0 over three draws; Update starts the operation once it finds 0.
            if (delayFrames > 0) delayFrames--;
            break;
          case MCS_DELETING:
            break;
          case MCS_NO_FILES: {
            const char* word = TypeWord(type);
            QASSERT(word, "Unrecognized file type");
            snprintf(text, sizeof text, "Memory Card in memory card slot 1 has no qrvl2 %s files", word ? word : "");
            Say(text);
            showText = true;
            promptBits = MMU_PROMPT_BACK;
            break;
          }
          case MCS_SAVED:
          case MCS_FORMATTED:
          case MCS_FAILED:
          case MCS_DELETED:
          case MCS_NAME_TAKEN:
            showText = true;
            promptBits = MMU_PROMPT_ACCEPT;
            break;
          default:
            QASSERT(0, "Unrecognized display status 0x%x", state);
            break;
        }
        break;
      case CARD_NONE:
        Say("memory card is not inserted in memory card slot 1");
        showText = true;
        promptBits = MMU_PROMPT_BACK;
        break;
      case CARD_UNFORMATTED:
        // The card still counts as unformatted while a format is waiting, so the delay has to run
        // down here too or the format would never start.
        if (state == MCS_FORMATTING) {
          showText = true;
          if (delayFrames > 0) delayFrames--;
        } else {
          state = MCS_UNFORMATTED;
          showDialog = true;
          promptBits = MMU_PROMPT_SELECT | MMU_PROMPT_ACCEPT;
        }
        break;
      case CARD_BAD:
        Say("bad memory card in memory card slot 1.&please insert a new card.");
        showText = true;
        promptBits = MMU_PROMPT_BACK;
        break;
      default:
        QASSERT(0, "Unrecognized memcard status 0x%x", card.GetState());
        break;
    }
  }
  if (promptWindow) promptWindow->SetPrompts(promptBits != 0, promptBits);
  if (action == MMU_SAVE) {
    snprintf(text, sizeof text, "%s: %d", "blocks needed", MMU_BlocksNeeded(type, MMU_SAVE));
    neededText->SetText(text);
    snprintf(text, sizeof text, "%s: %d", "blocks free", card.GetFreeBlocks());
    freeText->SetText(text);
    neededText->hidden = freeText->hidden = 0;
  }
}

void CMemCardScreen::Draw(int x, int y) {
  PrepareDraw();
  // The window draws its added elements first; the list, dialog, text box and name control then go
  // on top.
  CScreenWindow::Draw(x, y);
  if (showList && list && itemCount > 0) list->Draw();
  if (showDialog) dialog->Draw();
  if (showText) textBox->Draw();
  if (showName) nameControl->Draw();
}

// ---- The owners' calls ----

void MMU_InitSaveCareerScreen(int backCode, int doneCode, int withPrompts) {
  // Must come before GCareer is copied: the save is written from that copy, and later changes to
  // GCareer do not reach it.
  Career_StoreSelections();
  CMemCardScreen* s = NewScreen(SAVE_CAREER, MMU_SAVE, withPrompts);
  memset(gCareerSaveBuffer, 0, sizeof gCareerSaveBuffer);
  memcpy(gCareerSaveBuffer, &GCareer, kCareerSize);
  s->card.AddSaveBuffer(gCareerSaveBuffer, MMU_CAREER_BUFFER);
  gBackCode = backCode;
  gDoneCode = doneCode;
}

void MMU_InitSaveReplayScreen(int backCode, int doneCode, int players, int withPrompts) {
  QASSERT(players == 1 || players == 2, "Invalid player count");
  CMemCardScreen* s = NewScreen(SAVE_REPLAY, MMU_SAVE, withPrompts);
  Log_Printf("saving %d blocks\n", MMU_BlocksNeeded(SAVE_REPLAY, MMU_SAVE));
  for (int i = 0; i < 2; i++) {
    // The header is written into the start of the live replay block, and the card gets the block
    // itself, not a copy. The blocks must therefore stay in place until the screen is freed.
    // Player 2 is skipped when there is no second block.
    uint8_t* block = GVInfo[i].pBlockStart;
    if (i == 0) QASSERT(block, "player 1 header does not exist");
    if (!block) continue;
    SVideoHeader h{};
    Video_WriteHeader(&h, i);
    // A stream longer than the saved part keeps the frames that fit whole.
    h.frameCount = Video_FramesWithin(&GVInfo[i], REPLAY_BUFFER_SIZE);
    memcpy(block, &h, sizeof h);
    if (i == 0) {
      Log_Printf("saving skaters: %d %d %d\n", h.numSkaters, h.skater[0], h.costume[0]);
      Log_Printf("1 diff: %d\n", GVInfo[0].frameCount - h.frameCount);
    } else {
      Log_Printf("saving skaters: %d %d\n", h.skater[1], h.costume[1]);
      Log_Printf("2 diff: %d\n", GVInfo[1].frameCount - h.frameCount);
    }
    s->card.AddSaveBuffer(block, REPLAY_BUFFER_SIZE);
  }
  gBackCode = backCode;
  gDoneCode = doneCode;
}

void MMU_InitSaveParkScreen(void* data, int size, int withPrompts, int quickSave) {
  QASSERT(data, "No buffer to save");
  CMemCardScreen* s = NewScreen(SAVE_PARK, MMU_SAVE, withPrompts);
  // A setting of 1 lets ScanForSave skip the list, 2 always shows it, and freeing the screen puts
  // it back to 0.
  MMU_ParkQuickSave = quickSave ? 1 : 2;
  const int rounded = RoundUp128(size);
  QASSERT(rounded % 128 == 0, "data size must be a multiple of 128 bytes");
  QASSERT(rounded + MMU_HEADER_SIZE <= PSXCARD_BLOCK_SIZE, "File overflows block size");
  if (data && size > 0 && rounded <= MMU_MAX_PARK_BUFFER) {
    memset(gParkBuffer, 0, sizeof gParkBuffer);
    // Copies only the caller's size; the zeroed rest pads the save up to the rounded length.
    memcpy(gParkBuffer, data, static_cast<size_t>(size));
    s->card.AddSaveBuffer(gParkBuffer, rounded);
  }
  gBackCode = 5;
  gDoneCode = 14;
}

void MMU_InitLoadCareerScreen(int withPrompts, int restoreSelections) {
  CMemCardScreen* s = NewScreen(SAVE_CAREER, MMU_LOAD, withPrompts);
  gRestoreSelections = restoreSelections;
  Log_Printf("non padded career size %d\n", kCareerSize);
  Log_Printf("padded career size %d\n", MMU_CAREER_BUFFER);
  // The card fills this separate buffer, so GCareer stays as it is until MMU_FreeIngameScreen is
  // called with result 1.
  if (!gCareerLoadBuffer) gCareerLoadBuffer = static_cast<uint8_t*>(Mem_Alloc(MMU_CAREER_BUFFER, 0, 1, nullptr));
  if (gCareerLoadBuffer) s->card.AddSaveBuffer(gCareerLoadBuffer, MMU_CAREER_BUFFER);
}

void MMU_InitLoadReplayScreen(int withPrompts) {
  CMemCardScreen* s = NewScreen(SAVE_REPLAY, MMU_LOAD, withPrompts);
  if (!gReplayLoadBuffer) gReplayLoadBuffer = static_cast<uint8_t*>(Mem_Alloc(kReplayHeaderBuffer, 0, 1, nullptr));
  if (gReplayLoadBuffer) s->card.AddSaveBuffer(gReplayLoadBuffer, kReplayHeaderBuffer);
}

void MMU_InitLoadParkScreen(void* buffer, int size) {
  QASSERT(buffer, "No buffer to load");
  CMemCardScreen* s = NewScreen(SAVE_PARK, MMU_LOAD, 1);
  const int rounded = RoundUp128(size);
  // Cleared first, so that a refused buffer or size cannot leave the target of an earlier load
  // behind.
  gParkTarget = nullptr;
  if (buffer && size > 0 && rounded <= MMU_MAX_PARK_BUFFER) {
    gParkTarget = static_cast<uint8_t*>(buffer);
    gParkTargetSize = size;
    s->card.AddSaveBuffer(gParkBuffer, rounded);
  }
}

int MMU_UpdateIngameScreen() {
  QASSERT(MMU_IngameScreen, "MMU_UpdateIngameScreen called without MMU_InitSaveWhateverScreen");
  if (!MMU_IngameScreen) return 2;
  // GetResult has to come before Update, which clears the presses it looks at. A result set during
  // this Update is therefore returned by the next call. Without a screen the answer is 2, so the
  // owner backs out.
  const int result = MMU_IngameScreen->GetResult();
  MMU_IngameScreen->Update();
  return result;
}

void MMU_DrawIngameScreen() {
  QASSERT(MMU_IngameScreen, "No screen");
  if (MMU_IngameScreen) MMU_IngameScreen->Draw(0, 0);
}

bool MMU_IngameScreenShowsBack() { return MMU_IngameScreen && (MMU_IngameScreen->promptBits & MMU_PROMPT_BACK); }
bool MMU_IngameScreenShowsAccept() {
  return MMU_IngameScreen && (MMU_IngameScreen->promptBits & MMU_PROMPT_ACCEPT);
}

void MMU_AfterCareerLoad(void*) {}

int MMU_FreeIngameScreen(int result) {
  QASSERT(MMU_IngameScreen, "MMU_FreeIngameScreen called without MMU_InitSaveWhateverScreen");
  // The screen goes first, because its card was given the load buffers that are freed below.
  delete MMU_IngameScreen;
  MMU_IngameScreen = nullptr;
  MMU_ParkQuickSave = 0;
  gParkTarget = nullptr;
  if (gCareerLoadBuffer) {
    if (result == 1) {
      // The buffer is padded to whole units, so only the size of SCareer is copied. With any other
      // result GCareer is left unchanged.
      memcpy(&GCareer, gCareerLoadBuffer, kCareerSize);
      if (gRestoreSelections) Career_RestoreAfterLoad();
    }
    Mem_Free(gCareerLoadBuffer);
    gCareerLoadBuffer = nullptr;
  }
  if (gReplayLoadBuffer) {
    if (result == 1) {
      SVideoHeader h;
      // Copied out and checked before Video_RestartFromHeader sees it, so a refused header leaves
      // GVideoRestart as it was.
      memcpy(&h, gReplayLoadBuffer, sizeof h);
      if (h.numSkaters != 1 && h.numSkaters != 2) {
        // The count picks the streams a later load reads: a header without one is not taken.
        Log_Printf("Replay header refused: %d skaters\n", h.numSkaters);
      } else {
        Video_RestartFromHeader(h);
        Log_Printf("%d: In MMU_FreeIngameScreen\n", result);
        Log_Printf("GVideoRestart.NumSkaters = %d\n", GVideoRestart.numSkaters);
        Log_Printf("GVideoRestart.Skater = %d\n", GVideoRestart.skater[0]);
        Log_Printf("GVideoRestart.Costume1 = %d\n", GVideoRestart.costume[0]);
        Log_Printf("GVideoRestart.Skater2 = %d\n", GVideoRestart.skater[1]);
        Log_Printf("GVideoRestart.Costume2 = %d\n", GVideoRestart.costume[1]);
        Log_Printf("GVideoRestart.Level = %d\n", GVideoRestart.level);
        Log_Printf("GVideoRestart.GGame = %d\n", GVideoRestart.gameType);
        Log_Printf("GVideoRestart.NumFrames = %d\n", GVideoRestart.frameCount);
        Log_Printf("GVideoRestart.Highlights = {%d, %d}\n", GVideoRestart.highlights[0].start,
                   GVideoRestart.highlights[0].end);
      }
    }
    Mem_Free(gReplayLoadBuffer);
    gReplayLoadBuffer = nullptr;
  }
  MMU_AfterCareerLoad(&GCareer);
  QASSERT(result == 1 || result == 2, "Invalid key press");
  gRestoreSelections = 1;
  return result == 1 ? gDoneCode : gBackCode;
}
