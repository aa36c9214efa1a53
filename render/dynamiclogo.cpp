/*
 * Fills the placeholder textures of a loaded level with bitmaps picked from the selected skaters'
 * logo lists. DynamicLogo_ReplaceLogos builds one null-terminated name list, gives each width
 * class its own start and cursor into it, then looks up the placeholders by checksum and advances
 * the cursor of the class that fits each one's width. DynamicLogo_FindNext does the stepping, and
 * DynamicLogo_MatchClass decides which names belong to a class. The cursors point into the list,
 * so it has to outlive the whole replacement loop.
 */
#include "render/dynamiclogo.h"

#include <cstring>
#include <string>

#include "Pc/log.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/spool.h"
#include "core/texnode.h"
#include "objects/camera.h"
#include "render/services.h"
#include "skater/skatermanager.h"

#define QV_DEFAULT __attribute__((weak))

const uint32_t DynamicLogoPlaceholders[13] = {0x608D2937, 0x1151121A, 0xE80D5664, 0x80AE04A6, 0x5F5B1AE8,
                                              0x8F9C07C3, 0x72F76064, 0xF207A90C, 0xF210CC10, 0x177367BF,
                                              0x477B70C5, 0x2CBC3CD0, 0};

// Until the skater manager provides it: the roster row selected for a player slot (-1 is
// slot 0).
QV_DEFAULT int Get_Selected_Skater(int slot) { return GSkaterManager.GetSkater(slot < 0 ? 0 : slot); }


namespace {

// Entries a walk may take before it is cut off: longer than any logo list.
constexpr int kMaxWalk = 4096;

const char* const* LogoListOf(int row) {
  if (row < 0 || row >= GSkaterProfileCount) return nullptr;
  return GSkaterProfiles[row].logos;
}

// The width class of a placeholder from its corner u coordinates; -1 for another width.
int WidthOf(const STextureNode* node) {
  const int u[4] = {node->u0, node->u1, node->u2, node->u3};
  int lo = u[0], hi = u[0];
  for (int v : u) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  // The corner coordinates are inclusive, so the result is one less than the width in pixels: u
  // from 0 to 63 gives 63 for a 64-pixel texture.
  return hi - lo;
}

}  // namespace

bool DynamicLogo_MatchClass(const char* name, int widthClass) {
  const char* dot = name ? strchr(name, '.') : nullptr;
  QASSERT(dot != nullptr, "Replacement texture %s missing period", name ? name : "");
  if (!dot || dot == name) return false;
  // Class 2 wants the character '3', so "name3.bmp" matches and "name2.bmp" does not; the first
  // period in the name is the one that counts.
  return dot[-1] == '1' + widthClass;
}

const char* const* DynamicLogo_FindNext(const char* const* position, const char* const* start, int widthClass) {
  if (!position) return nullptr;
  QASSERT(start != nullptr, "NULL pStart in DynamicLogo_FindNext");
  QASSERT(widthClass >= 0 && widthClass < DYNAMICLOGO_CLASSES, "Illegal Type (%d) in DynamicLogo_FindNext",
          widthClass);
  if (!start || !*start) return nullptr;
  const char* const* p = position;
  for (int steps = 0; steps < kMaxWalk; steps++) {
    p = *p ? p + 1 : start;
    if (!*p) p = start;
    // The match is tested before the return to position, so a list with a single logo of the class
    // yields that same entry again.
    if (DynamicLogo_MatchClass(*p, widthClass)) return p;
    if (p == position) return nullptr;
  }
  return nullptr;
}

int DynamicLogo_MergeLists(const char* const* a, const char* const* b, const char** out) {
  int count = 0;
  // The limit is tested once per pair: a pass entered at 97 names can end at 99 with the null at
  // index 99, which is why out needs two entries beyond the limit.
  while (count < DYNAMICLOGO_MERGE_LIMIT && ((a && *a) || (b && *b))) {
    if (a && *a) out[count++] = *a++;
    if (b && *b) out[count++] = *b++;
  }
  out[count] = nullptr;
  return count;
}

void DynamicLogo_ReplaceLogos() {
  // The names: one player's list, or two merged one by one.
  const char* merged[DYNAMICLOGO_MERGE_LIMIT + 2] = {};
  const char* const* names = nullptr;
  static const char* const kEmpty[1] = {nullptr};
  if (GNumPlayers < 2) {
    names = LogoListOf(Get_Selected_Skater(0));
  } else {
    DynamicLogo_MergeLists(LogoListOf(Get_Selected_Skater(0)), LogoListOf(Get_Selected_Skater(1)), merged);
    names = merged;
  }
  if (!names) names = kEmpty;

  const char* const* start[DYNAMICLOGO_CLASSES];
  const char* const* cursor[DYNAMICLOGO_CLASSES];
  for (int c = 0; c < DYNAMICLOGO_CLASSES; c++) {
    start[c] = DynamicLogo_FindNext(names, names, c);
    cursor[c] = start[c];
    const int n = Camera_Random(10);
    // A class without logos has a null start, and the null cursor stays null here, so its
    // placeholders are skipped below and keep their textures.
    for (int i = 0; i < n; i++) cursor[c] = DynamicLogo_FindNext(cursor[c], start[c], c);
  }

  for (const uint32_t* checksum = DynamicLogoPlaceholders; *checksum; checksum++) {
    const STextureNode* node = Spool_FindTexture(*checksum);
    if (!node) continue;
    const int width = WidthOf(node);
    int c = 0;
    switch (width) {
      case 31: c = 0; break;
      case 63: c = 1; break;
      case 95: c = 2; break;
      case 127: c = 3; break;
      default:
        Log_Printf("Illegal width (%d) in Placeholder texture %lx\n", width + 1, static_cast<unsigned long>(*checksum));
        c = 0;
        break;
    }
    const char* const* next = DynamicLogo_FindNext(cursor[c], start[c], c);
    if (!next) continue;
    cursor[c] = next;
    const std::string saved = FileIO_GetSubDir();
    FileIO_SetSubDir("logos\\");
    ReplaceTextureWithBMP(*checksum, *next);
    FileIO_SetSubDir(saved.c_str());
  }
}
