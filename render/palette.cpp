/*
 * Hands out rows of two palette areas, one for 16-colour and one for 256-colour palettes, and
 * tracks each uploaded palette in a doubly linked list of nodes. An upload makes a node, converts
 * the caller's colours in place, takes a row and stores the row's packed word, which is later the
 * key for giving the row back. Pal_Init must run first, because it sets the row counts and free
 * flags that allocation and release search. Nodes whose usage count is 0 are removed together by
 * Pal_FreeUnused.
 */
#include "render/palette.h"

#include <cstring>

#include "Pc/log.h"
#include "Pc/texture.h"
#include "core/memory.h"

int32_t Pal16Count, Pal256Count;
uint8_t Pal16Free[PAL_MAX_ROWS], Pal256Free[PAL_MAX_ROWS];
uint8_t Pal16HasTransparency[PAL_MAX_ROWS], Pal256HasTransparency[PAL_MAX_ROWS];
int32_t Pal16X, Pal16Y, Pal256X, Pal256Y;
SPalNode* PalNodeList;
int32_t PalNodeBytes;

namespace {

// The frame-memory routines have nothing to do on this platform: the areas stay at 0, 0.
void VramAlloc(int32_t* x, int32_t* y, int /*width*/, int /*height*/) { *x = *y = 0; }
void VramRelease(int32_t, int32_t) {}
void VramClear(int32_t, int32_t, int, int) {}
void VramUpload(const uint16_t*, int, uint16_t) {}

// Pool blocks sit 4 bytes past an 8-byte boundary or on one; a node holds pointers, so it
// starts at the next 8-byte boundary after the block's first word, and the word before it says
// how far it was moved.
SPalNode* AllocNode() {
  auto* block = static_cast<uint8_t*>(Mem_Alloc(sizeof(SPalNode) + 8, 0, 1, nullptr));
  // The shift is 8 for a block on an 8-byte boundary and 4 for one 4 bytes past it. It is thus at
  // least 4, which leaves room inside the block for the shift word, and at most 8, which the extra
  // 8 bytes requested cover.
  const uint32_t shift = 8 - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block) & 7);
  uint8_t* node = block + shift;
  memcpy(node - 4, &shift, 4);
  return reinterpret_cast<SPalNode*>(node);
}

void FreeNode(SPalNode* node) {
  uint32_t shift;
  // The pool knows the block by its original address, so the node pointer itself must not go to
  // Mem_Free; the stored shift leads back to the block start.
  memcpy(&shift, reinterpret_cast<uint8_t*>(node) - 4, 4);
  Mem_Free(reinterpret_cast<uint8_t*>(node) - shift);
}

uint16_t RowWord(int32_t x, int32_t y, int slot) {
  // With the area at 0, 0, slot 5 gives 5 << 6 = 320. Both areas sit at 0, 0 here, so equal slots
  // in the two areas give equal words, and only the node's flags tell which area a word belongs
  // to.
  return static_cast<uint16_t>(((x >> 4) & 63) | ((y + slot) << 6));
}

// Keeps the loops over the flag arrays inside their 256 entries even if the range assertion lets
// execution go on.
int ClampCount(int count) { return count < 0 ? 0 : count > PAL_MAX_ROWS ? PAL_MAX_ROWS : count; }

int AllocRow(uint8_t* freeFlags, int count, const char* report) {
  // The search starts at 1 because row 0 is reserved; a count of 0 or 1 therefore has no row to
  // give.
  for (int i = 1; i < count; i++) {
    if (freeFlags[i]) {
      freeFlags[i] = 0;
      return i;
    }
  }
  // A full area shares its reserved row 0.
  QASSERT(0, "%s", report);
  return 0;
}

void FreeRow(uint8_t* freeFlags, int count, int32_t x, int32_t y, uint16_t word, const char* report) {
  // Rebuilds the word of each row until one matches. Row 0 is left out, so the word of the shared
  // row 0 ends in the report and changes no flag.
  for (int i = 1; i < count; i++) {
    if (RowWord(x, y, i) == word) {
      freeFlags[i] = 1;
      return;
    }
  }
  QASSERT(0, "%s", report);
}

}  // namespace

void Pal_Init(int count16, int count256) {
  QASSERT(count16 >= 0 && count16 <= PAL_MAX_ROWS, "Out of range 4-bit pal count (%d must be less than %d)", count16,
          PAL_MAX_ROWS);
  QASSERT(count256 >= 0 && count256 <= PAL_MAX_ROWS, "Out of range 4-bit pal count");
  Pal16Count = ClampCount(count16);
  Pal256Count = ClampCount(count256);
  PalNodeList = nullptr;
  QASSERT(Pal256X == 0, "Pal256X not zero (%d)", Pal256X);
  VramAlloc(&Pal256X, &Pal256Y, 256, Pal256Count);
  VramAlloc(&Pal16X, &Pal16Y, 16, Pal16Count);
  for (int i = 0; i < PAL_MAX_ROWS; i++) {
    // Row 0 and the rows past the count are marked as not free, so AllocRow cannot hand them out.
    Pal16Free[i] = i > 0 && i < Pal16Count;
    Pal256Free[i] = i > 0 && i < Pal256Count;
    Pal16HasTransparency[i] = Pal256HasTransparency[i] = 0;
  }
  VramClear(Pal16X, Pal16Y, 16, Pal16Count);
  VramClear(Pal256X, Pal256Y, 256, Pal256Count);
}

void Pal_Shutdown() {
  VramRelease(Pal16X, Pal16Y);
  VramRelease(Pal256X, Pal256Y);
  Pal16X = Pal256X = 0;
}

SPalNode* Pal_Upload(int32_t key, uint16_t* colours, int flags, bool swap) {
  SPalNode* node = Pal_NewNode(key);
  node->flags = static_cast<uint8_t>(flags);
  QASSERT((flags & 3) != 3 && (flags & 3) != 0, "Bad flags");
  const int n = (flags & 1) ? 16 : 256;
  int transparent = -1;
  if (colours) {
    // The key is looked for before the conversion, which turns it into 0 and makes it
    // indistinguishable from black. The first match wins; bit 15 is ignored in the comparison.
    for (int i = 0; i < n; i++)
      if ((colours[i] & 0x7FFF) == 0x7C1F) {
        transparent = i;
        break;
      }
    for (int i = 0; i < n; i++) {
      uint16_t c = colours[i];
      if ((c & 0x7FFF) == 0x7C1F) c = 0;
      // Key and black both become 0, and all other colours get bit 15 set. For example 0x001F
      // becomes 0x801F. The caller's array is changed, so it must be writable.
      colours[i] = (c & 0x7FFF) == 0 ? 0 : static_cast<uint16_t>(c | 0x8000);
    }
    // With the key at index 5, entry 0 becomes 0 and entry 5 receives the old entry 0. Pixel
    // indices must be exchanged the same way, using transparentIndex; a value of 0 there means
    // that nothing was moved.
    if (swap && transparent > 0) {
      uint16_t t = colours[0];
      colours[0] = colours[transparent];
      colours[transparent] = t;
    }
  }
  node->transparentIndex = static_cast<uint8_t>(swap && transparent > 0 ? transparent : 0);
  const char* packed = "256 color palette not packed at top of tpage\n  Needed for fadeing fixes";
  if (n == 16) {
    node->slot = static_cast<uint8_t>(Pal_Alloc16());
    node->paletteWord = RowWord(Pal16X, Pal16Y, node->slot);
    QASSERT(Pal16Y == 0, "%s", packed);
    Pal16HasTransparency[node->slot] = transparent >= 0;
  } else {
    node->slot = static_cast<uint8_t>(Pal_Alloc256());
    node->paletteWord = RowWord(Pal256X, Pal256Y, node->slot);
    QASSERT(Pal256Y == 0, "%s", packed);
    Pal256HasTransparency[node->slot] = transparent >= 0;
  }
  VramUpload(colours, n, node->paletteWord);
  node->loaded = 1;
  return node;
}

SPalNode* Pal_FindByOwner(int32_t key) {
  // Pal_NewNode inserts at the head, so of several nodes with the same key the newest is found.
  for (SPalNode* n = PalNodeList; n; n = n->next)
    if (n->ownerKey == key) return n;
  return nullptr;
}

int32_t Pal_FreeUnused() {
  SPalNode* next = nullptr;
  for (SPalNode* n = PalNodeList; n; n = next) {
    // The link is read first because Pal_DeleteNode releases the node. A node fresh from
    // Pal_Upload has usage 0 too, so it must be counted as used before this runs if it is to
    // survive.
    next = n->next;
    if (n->usage != 0) continue;
    if (n->d3dPalette) FreeD3DPalette(n->d3dPalette);
    n->d3dPalette = nullptr;
    if (n->flags & 1)
      Pal_Free16(n->paletteWord);
    else
      Pal_Free256(n->paletteWord);
    Pal_DeleteNode(n);
  }
  return PalNodeBytes;
}

void Pal_GetColours(const SPalNode* node, uint16_t* buffer) {
  if (!node || !buffer || !node->d3dPalette || !node->d3dPalette->source) return;
  // The buffer must hold 16 or 256 two-byte colours, 32 or 512 bytes; it is left untouched when no
  // source colours are attached.
  memcpy(buffer, node->d3dPalette->source, (node->flags & 1) ? 32 : 512);
}

void Pal_SetColours(SPalNode* node, const uint16_t* colours) {
  if (!node || !colours || !node->d3dPalette) return;
  SD3DPalette* p = node->d3dPalette;
  const int n = (node->flags & 1) ? 16 : 256;
  // Updating the stored source keeps later Pal_GetColours calls in step with the converted
  // palette.
  if (p->source && p->count == n) memcpy(p->source, colours, sizeof(uint16_t) * n);
  SetD3DPaletteColours(p, p->source ? p->source : const_cast<uint16_t*>(colours));
}

int Pal_Alloc16() { return AllocRow(Pal16Free, Pal16Count, "Run out of 16 colour palettes"); }
int Pal_Alloc256() { return AllocRow(Pal256Free, Pal256Count, "Run out of 256 colour palettes"); }

void Pal_Free16(uint16_t word) {
  FreeRow(Pal16Free, Pal16Count, Pal16X, Pal16Y, word, "Couldn't deallocate 16 colour palette");
}
void Pal_Free256(uint16_t word) {
  FreeRow(Pal256Free, Pal256Count, Pal256X, Pal256Y, word, "Couldn't deallocate 256 colour palette");
}

void Pal_ReportUsage() {
  int used256 = 0, used16 = 0;
  // The reserved row 0 counts as used, so an area of 16 rows with none handed out reports 1 out of
  // 16.
  for (int i = 0; i < Pal256Count; i++) used256 += !Pal256Free[i];
  for (int i = 0; i < Pal16Count; i++) used16 += !Pal16Free[i];
  Log_Printf("8-bit palettes used: %d out of %d\n", used256, Pal256Count);
  Log_Printf("4-bit palettes used: %d out of %d\n", used16, Pal16Count);
}

SPalNode* Pal_NewNode(int32_t key) {
  SPalNode* node = AllocNode();
  memset(node, 0, sizeof(*node));
  node->ownerKey = key;
  node->next = PalNodeList;
  if (PalNodeList) PalNodeList->previous = node;
  PalNodeList = node;
  PalNodeBytes += PAL_NODE_BYTES;
  return node;
}

void Pal_DeleteNode(SPalNode* node) {
  if (!node) return;
  // Unlinks and frees the node alone. Its row and its Direct3D palette must be released
  // beforehand, as Pal_FreeUnused does, since the node holds the word and pointer needed for that.
  if (node->previous)
    node->previous->next = node->next;
  else if (PalNodeList == node)
    PalNodeList = node->next;
  if (node->next) node->next->previous = node->previous;
  PalNodeBytes -= PAL_NODE_BYTES;
  FreeNode(node);
}

uint16_t Pal_AllocVram256() {
  // This row has no node, so Pal_FreeUnused cannot return it; the word has to be passed to
  // Pal_Free256.
  int slot = Pal_Alloc256();
  return RowWord(Pal256X, Pal256Y, slot);
}

uint16_t Pal_FirstRowWord() { return RowWord(Pal256X, Pal256Y, 0); }
