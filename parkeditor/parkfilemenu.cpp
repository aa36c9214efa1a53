/*
 * Lets the player pick a park and brings its save block into the caller's buffer, either from
 * numbered slot files or through the memory card screens. The face given at construction decides
 * which half of the constructor, Draw and Update runs. After construction the owner calls Update
 * and Draw until Update gives something other than running. The editor's park name is set only
 * once a load has succeeded.
 */
#include "parkeditor/parkfilemenu.h"

#include "modes/cardscreens.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/fileio.h"
#include "core/memory.h"
#include "createskater/createmenu.h"
#include "frontend/optionwindows.h"
#include "modes/savefile.h"
#include "parkeditor/editorglobal.h"
#include "Pc/log.h"

// Until the card screens offer a park load, the card face opens nothing and backs out.

int ParkFile_ParseSlotNames(char* text, int size, const char* names[PARK_FILE_SLOTS]) {
  // The names point into text, so text has to outlive them. Two names, each between its '$' and a
  // carriage return, fill slots 0 and 1 and give 2. A name that runs to the end of the text is not
  // taken, as no byte is left for its terminator.
  int found = 0;
  int at = 0;
  for (int slot = 0; slot < PARK_FILE_SLOTS; slot++) names[slot] = "";
  for (int slot = 0; slot < PARK_FILE_SLOTS; slot++) {
    while (at < size && text[at] != '$') at++;
    if (at >= size) continue;
    const int start = ++at;
    while (at < size && text[at] != 13) at++;
    // A last name without its carriage return still ends inside the text.
    if (at >= size) break;
    text[at++] = 0;
    names[slot] = text + start;
    found++;
  }
  return found;
}

CParkFileMenu::CParkFileMenu(int kind, uint8_t* buffer_, int player_, int bufferSize_)
    : face(kind), buffer(buffer_), player(player_), bufferSize(bufferSize_) {
  for (const char*& n : slotNames) n = "";
  if (face == 0) {
    // The names are read before the menu is built from them; without the file it still gets its 50
    // entries, with empty names.
    LoadSlotNames();
    static const int ids[PARK_FILE_SLOTS] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                             13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                                             39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    menu = new CMenuWrapper(slotNames, ids, PARK_FILE_SLOTS, "ingame1.fnt", 1);
    menu->pad = player;
  } else {
    MMU_InitLoadParkScreen(buffer, PARK_CARD_BUFFER_SIZE);
  }
}

CParkFileMenu::~CParkFileMenu() {
  if (face == 0) {
    if (namesText) Mem_Free(namesText);
    delete menu;
  } else {
    MMU_FreeIngameScreen(2);
  }
}

void CParkFileMenu::LoadSlotNames() {
  const int32_t size = FileIO_Exists("CDParks.txt") ? FileIO_Open("CDParks.txt") : -1;
  if (size <= 0) {
    Log_Printf("No park names in CDParks.txt\n");
    return;
  }
  namesText = static_cast<char*>(Mem_Alloc(size, 0, 1, nullptr));
  FileIO_Load(namesText);
  FileIO_Sync();
  ParkFile_ParseSlotNames(namesText, size, slotNames);
}

void CParkFileMenu::Draw() {
  if (face == 0) {
    if (menu && menu->menu) menu->menu->Draw();
  } else {
    MMU_DrawIngameScreen();
  }
}

int ParkFile_Load(const char* name, uint8_t* buffer, int bufferSize) {
  if (!name || !buffer || bufferSize < 0) return 0;
  const int32_t size = FileIO_Exists(name) ? FileIO_Open(name) : -1;
  Log_Printf("loading %s!!! ", name);
  Log_Printf("size is %d\n", size);
  if (size < 0) {
    Log_Printf("Park file %s is missing\n", name);
    return 0;
  }
  if (size <= bufferSize) {
    FileIO_Load(buffer);
    FileIO_Sync();
    return 1;
  }
  // Larger than the caller's buffer: only its first part fits.
  Log_Printf("Park file %s is larger than its buffer (%d bytes), cut\n", name, bufferSize);
  // The loader takes no size limit, so the whole file goes to a temporary block first. Its size is
  // rounded up to whole words: 10 bytes give (10 + 3) / 4 = 3 words.
  std::vector<uint32_t> whole((size_t(size) + 3) / 4);
  FileIO_Load(whole.data());
  FileIO_Sync();
  memcpy(buffer, whole.data(), size_t(bufferSize));
  return 1;
}

int CParkFileMenu::LoadLevel(const char* name) { return ParkFile_Load(name, buffer, bufferSize); }

void CParkFileMenu::TakeCardName() {
  // The card's name may be longer than the park's: take it whole, then let the name cut it.
  char cardName[sizeof(MMU_LastParkName)] = {};
  MMU_GetLastParkName(cardName);
  EditorGlobal_SetParkName(cardName, 0);
}

int CParkFileMenu::Update() {
  if (face != 0) {
    // The card screen runs with ActivePlayer set to this menu's player; the old value is put back
    // whatever the result.
    const int saved = ActivePlayer;
    ActivePlayer = player;
    result = MMU_UpdateIngameScreen();
    ActivePlayer = saved;
    if (result == PARKFILE_DONE) TakeCardName();
    return result;
  }
  result = PARKFILE_RUNNING;
  // The choice is read before HandleInput runs below, so one made by this call's input is acted on
  // in the next call.
  if (menu->IsChosen()) {
    const int id = menu->GetId();
    if (id < 0 || id >= PARK_FILE_SLOTS) {
      result = PARKFILE_BACK;
    } else {
      char file[16];
      snprintf(file, sizeof(file), "park%d.prk", id);
      if (LoadLevel(file)) {
        EditorGlobal_SetParkName(slotNames[id], 1);
        result = PARKFILE_DONE;
      } else {
        // A slot without its file leaves the buffer and the name as they were.
        result = PARKFILE_BACK;
      }
    }
  }
  menu->HandleInput();
  return result;
}
