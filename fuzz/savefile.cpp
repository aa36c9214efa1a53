// A save file of any contents on the card: the scan of its header and title, the load of its
// buffers and, for a career, the block taken into the game with its selections and options.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Pc/options.h"
#include "core/init.h"
#include "core/memory.h"
#include "modes/career.h"
#include "modes/savefile.h"
#include "render/services.h"
#include "skater/skatermanager.h"

// Writes the input to an emptied card under a name that fits its title, then drives one card
// object through polling, scan, load and naming. The career globals are set up once and carry over
// from input to input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    strcpy(ProgramFolder, ".");
    Mem_CreatePool();
    Init_SplitHeaps(16);
    Career_DefaultOptions();
    Career_Reset();
    ready = true;
  }
  if (size > 6 * PSXCARD_BLOCK_SIZE) return 0;
  // The file's name follows the kind its title claims.
  char letter = 'G';
  // The title starts at byte 4, so its 14 characters need 18 bytes; the park title's 12 need 16.
  if (size >= 18 && memcmp(data + 4, "QRVL2 REPLAY- ", 14) == 0) letter = 'V';
  if (size >= 16 && memcmp(data + 4, "QRVL2 PARK- ", 12) == 0) letter = 'P';
  char name[PSXCARD_NAME_SIZE];
  // The first byte picks one of 36 characters: 75 % 36 = 3 gives "QRVL2_G31.SAV" for a file
  // without a replay or park title.
  snprintf(name, sizeof(name), "QRVL2_%c%c%c.SAV", letter, size > 0 ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[data[0] % 36] : '0', '1');
  PsxCard_Format(0);
  {
    int32_t count = 0;
    SPsxCardRow rows[PSXCARD_BLOCKS];
    PsxCard_GetDirectory(0, "*", rows, &count, 0, PSXCARD_BLOCKS);
    // Clears out listed files so that index 0 below means the file written next.
    for (int i = 0; i < count; i++) PsxCard_DeleteFile(0, rows[i].name);
  }
  char path[64];
  snprintf(path, sizeof(path), "./CARD/%s", name);
  if (FILE* f = fopen(path, "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }

  CMemCard card;
  int32_t busy = 1;
  // Bounded to two polls, so a card that stays busy cannot hang the run.
  for (int frame = 0; frame < 2 && busy; frame++) card.PollStatus(&busy);
  if (card.Scan(0) != 0 || card.GetFileCount() == 0) return 0;
  const int type = card.GetFileType(0);
  std::vector<uint8_t> one(MMU_REPLAY_BUFFER), two(MMU_REPLAY_BUFFER);
  if (type == SAVE_CAREER) {
    card.AddSaveBuffer(one.data(), MMU_CAREER_BUFFER);
  } else if (type == SAVE_REPLAY) {
    card.AddSaveBuffer(one.data(), MMU_REPLAY_BUFFER);
    card.AddSaveBuffer(two.data(), MMU_REPLAY_BUFFER);
  } else {
    card.AddSaveBuffer(one.data(), MMU_MAX_PARK_BUFFER);
  }
  // Kept for the check after Load: a failed load must leave the career byte for byte as it was.
  const SCareer before = GCareer;
  const bool loaded = card.Load(0, type);
  if (!loaded && memcmp(&before, &GCareer, sizeof(GCareer)) != 0) __builtin_trap();
  if (loaded && type == SAVE_CAREER) {
    // Load fills the registered buffer, so the career is copied into the global before the
    // restore, which takes no argument.
    memcpy(&GCareer, one.data(), sizeof(GCareer));
    Career_RestoreAfterLoad();
    char out[64];
    GSkaterManager.GetSkaterName(0, out);
  }
  char text[16];
  int blocks = 0;
  card.GetTypeAndBlocks(0, text, &blocks);
  card.FindNewestFile();
  char next[PSXCARD_NAME_SIZE];
  card.MakeFileName(next, type);
  return 0;
}
