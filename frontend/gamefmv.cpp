/*
 * Holds the list of game movies, passes a chosen one to the movie layer, and preloads a package
 * file for the front end. The movie functions are thin: a selector is turned into a table row,
 * kept in a shared byte, and the player is started. The preloader is a small state machine kept in
 * FrontPreloader. FrontPre_Start queues the file with the spool manager, then FrontPre_Update must
 * be called each frame to fade the screen and hand the finished buffer to the package manager.
 */
#include "frontend/gamefmv.h"

#include <cstring>

#include "core/package.h"
#include "core/spoolmanager.h"
#include "Pc/log.h"
#include "render/rect.h"

// Console paths: the movie layer opens the last component with ".DAT" in place of ".STR".
SGameFmv GameFmvTable[GAMEFMV_ROWS + 1] = {
    {"\\PLMXLOGO.STR;1", "Pellumbrax Logo", FMV_ALWAYS},
    {"\\LOGO.STR;1", "Ostrawind Logo", FMV_ALWAYS},
    {"\\INTRO.STR;1", "Intro", FMV_ALWAYS},
    {"\\PLMXLOGO.STR;1", nullptr, FMV_UNLISTED},
    {"\\STATIC.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL01.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL02.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL03.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL04.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL05.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL06.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL07.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL08.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL09.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\LEVEL10.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\PARKED.STR;1", nullptr, FMV_UNLISTED},
    {"\\X\\BAILS02.STR;1", "Bails", FMV_ALWAYS},
    {"\\X\\SKATER01.STR;1", "Ren Alvero", FMV_SKATER},
    {"\\X\\SKATER02.STR;1", "Maddy Kosk", FMV_SKATER},
    {"\\X\\SKATER03.STR;1", "Theo Brandvik", FMV_SKATER},
    {"\\X\\SKATER04.STR;1", "Juno Pereira", FMV_SKATER},
    {"\\X\\SKATER05.STR;1", "Cal Whitsun", FMV_SKATER},
    {"\\X\\SKATER06.STR;1", "Ines Marlow", FMV_SKATER},
    {"\\X\\SKATER07.STR;1", "Dex Oyelaran", FMV_SKATER},
    {"\\X\\SKATER08.STR;1", "Pia Halloran", FMV_SKATER},
    {"\\X\\SKATER09.STR;1", "Otto Varga", FMV_SKATER},
    {"\\X\\SKATER10.STR;1", "Sol Iturbe", FMV_SKATER},
    {"\\X\\SKATER11.STR;1", "Kit Lindqvist", FMV_SKATER},
    {"\\X\\SKATER12.STR;1", "Bo Achterberg", FMV_SKATER},
    {"\\X\\SKATER13.STR;1", "Rue Castellan", FMV_SKATER},
    {"\\X\\BAILS01.STR;1", "Custom Skater", FMV_SKATER},
    {"\\X\\SECRET01.STR;1", "Officer Gristle", FMV_SECRET},
    {"\\X\\SECRET02.STR;1", "The Mascot", FMV_SECRET},
    {"\\X\\SECRET03.STR;1", "Spacewalker", FMV_SECRET},
    {"\\X\\SKATER14.STR;1", "Nell Farrow", FMV_ALWAYS},
    {nullptr, nullptr, 0},
};
// Leaves out the null row that closes the table.
int GameFmvCount = GAMEFMV_ROWS;
uint8_t GameFmvIndex = 0;
// A second name for the same byte, so a write through either is seen by both.
uint8_t& GameFmvCurrent = GameFmvIndex;

// The row with the null name ends the search in FrontPre_Start and must stay last.
const SFrontPre FrontPreTable[] = {{1, "player.pre"}, {0, nullptr}};
SFrontPreloader FrontPreloader;

void Gamefmv_Init() {}

// Selectors are the bitwise complement of the row: -1 gives row 0 and -17 gives row 16, "Bails".
// The result is cut to 8 bits without a range check, so pass just complements of valid rows.
void Gamefmv_SelectMovie(int selector) { GameFmvCurrent = static_cast<uint8_t>(~selector); }

void Gamefmv_PlayMovie(int selector) {
  // The play call takes no argument, so the row has to be stored first.
  Gamefmv_SelectMovie(selector);
  PCMOVIE_PlayGameFMV();
}

void Gamefmv_UpdateMovie(int) { PCMOVIE_UpdateFMV(); }

void Gamefmv_StopMovie() { PCMOVIE_CloseFMV(); }

// Rows without a title are left out, and so are secret ones although they have a title.
bool Gamefmv_IsListed(int row) {
  return row >= 0 && row < GAMEFMV_ROWS && GameFmvTable[row].title && GameFmvTable[row].kind != FMV_SECRET;
}

// False means the key has no row. While a load is running it answers true whatever the key, and
// the running load carries on.
bool FrontPre_Start(int key) {
  SFrontPreloader& p = FrontPreloader;
  if (p.loading) return true;
  const SFrontPre* row = FrontPreTable;
  while (row->name && row->key != key) row++;
  if (!row->name) return false;
  p.loading = 1;
  QASSERT(!SpoolerBusy, "Spooler is in use");
  strncpy(p.name, row->name, sizeof(p.name) - 1);
  p.name[sizeof(p.name) - 1] = 0;
  if (!pSpoolManager) {
    // Without a spool manager the start still counts as made; the next FrontPre_Update sees the
    // -1, ends the load and returns false.
    p.request = -1;
    return true;
  }
  // Drops whatever the spool manager still had queued, so the package is the one file requested.
  pSpoolManager->KillAll();
  p.request = pSpoolManager->AddFile(p.name, 0, 1, -1);
  pSpoolManager->Start();
  return true;
}

// True on the frame the package arrives. When idle it counts down instead, answering true once the
// countdown is 0: from 2, the first call gives false and the second true.
bool FrontPre_Update() {
  SFrontPreloader& p = FrontPreloader;
  if (pSpoolManager) pSpoolManager->Update();
  if (!p.loading) {
    if (p.countdown > 0) p.countdown--;
    return p.countdown == 0;
  }
  // Rises by 8 a frame and stops at 255, so from 0 it takes 32 frames. The divisions tint the fade
  // blue: at full strength the colour is 31, 63, 255.
  p.fade = p.fade + 8 > 255 ? 255 : p.fade + 8;
  Gfx_AddTransRect(0, 0, 512, 240, p.fade / 8, p.fade / 4, p.fade);
  if (!pSpoolManager || p.request < 0) {
    // The spool manager refused the file: nothing will arrive.
    Log_Printf("FrontPre: cannot load %s\n", p.name);
    p.loading = 0;
    return false;
  }
  if (!pSpoolManager->IsLoaded(p.request)) return false;
  void* buffer = pSpoolManager->TakeBuffer(p.request);
  QASSERT(buffer, "Invalid data");
  if (buffer && pPREManager) pPREManager->AddBuffer(buffer, p.name);
  // The buffer is handed over once; the next start loads afresh.
  p.loading = 0;
  return true;
}
