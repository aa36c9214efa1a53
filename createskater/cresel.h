// The custom skater select screen: the roster of the four custom skater slots. The player
// picks a slot to edit, deletes a slot's skater, or loads a custom skater from a career saved
// on the memory card into a slot; the rest of the loaded career is not kept.
#pragma once
#include <cstdint>

#include "createskater/cresave.h"
#include "createskater/custominfo.h"

struct SCareer;

enum {
  CRESEL_ROSTER = 0,
  CRESEL_OVERWRITE = 1,
  CRESEL_CARD = 2,
  CRESEL_CHOOSE = 3,
  CRESEL_DELETE = 4,
};
// The id of the two menus' "Back".
constexpr int CRESEL_BACK_ID = -3;

class CCreateSelectScreen : public CScreenWindow {
 public:
  CCreateSelectScreen();
  // Frees the saved career copy; a card screen still open is freed and, when the loaded
  // career is in the career block, the player's own is put back.
  ~CCreateSelectScreen() override;
  // Takes the requested state, then the work of the state.
  int Update() override;
  void Draw(int x, int y) override;
  // On pad 1: 0 stay, 1 a slot was chosen, 2 back.
  int HandleInput();
  // The memory-card step of the load state.
  void RunLoadScreen();
  // Copies the saved career copy back into the career block.
  void RestoreCareer();
  // Takes one custom skater of the loaded career (in the career block) into the target slot
  // of the saved copy, then puts the copy back: the player's own career with that one skater
  // replaced.
  void ImportSkater(int source, int target);

  // The highlighted slot of the roster, -1 for "Back".
  int RosterSlot();

  int32_t state = CRESEL_ROSTER;
  int32_t requested = CRESEL_ROSTER;
  SCareer* savedCareer = nullptr;  // 3,688 bytes from the long-lived heap
  int32_t loadResult = 0;          // the card screen's last result in the load state
  uint8_t cardOpen = 0;            // the card screen is ours to free
  uint8_t holdsLoadedCareer = 0;   // the career block holds the loaded career
  D3DSprite* background = nullptr;
  CFont fonts[3];  // "mainf.fnt" at 3072, "q9font2.fnt", "q9font1.fnt"
  CMenuProperties* properties = nullptr;
  CMenuProperties* headingProperties = nullptr;
  CMenuProperties* dimProperties = nullptr;
  CBmpImage* cursors[2] = {};
  CMenu* rosterMenu = nullptr;
  CMenu* loadMenu = nullptr;
  CMenuItem* rosterItems[6] = {};  // heading, the four slots, "Back"
  CMenuItem* loadItems[6] = {};
  CTextElement* warnings[4] = {};  // children
  CDialogBox* dialog = nullptr;
  CButtonPrompt* prompts[5] = {};  // select, delete, load, accept, back; children

 private:
  void BuildMenu(CMenu*& menu, CMenuItem** items, const char* heading);
  void AskDialog(const char* text, int y);
  void DeleteDialog();
  void StartLoad();
  // The slot items' texts of the roster (from the player's records) or of the load menu (from
  // the loaded career's).
  void FillTexts(int roster);
  // Sets a slot item's text from a record, shortened to 480 units.
  void SetSlotText(CMenuItem* item, const char* text);
};

// 0 when a slot was chosen for editing (or on a soft reset), -1 for back.
int Cresel_RunScreen();
void Cresel_Run(int unused, int* result);
void Cresel_InitShellEntry(SShellScreenEntry* entry);
