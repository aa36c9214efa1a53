/*
 * Hands out aligned pool blocks and two interchangeable tables of palette and texture functions
 * for the spooler. One table forwards to the palette manager and the Direct3D textures; the other
 * keeps palettes in a fixed array and each texture as a small block pointing at its file record.
 * pSpoolTextureTable selects the table and starts at the forwarding one. Palettes and textures
 * made through one table must go back to the same table, because each casts the pointers to its
 * own types.
 */
#include "core/spoolservices.h"

#include <cstring>

#include "core/memory.h"
#include "core/spool.h"
#include "Pc/texture.h"
#include "render/palette.h"

#define QV_DEFAULT __attribute__((weak))

QV_DEFAULT int Career_IsCheatOn(int) { return 0; }

QV_DEFAULT void AddTrickAnimsForPlayers() {}
QV_DEFAULT int16_t GExtraAnims[1024] = {0, 1, 2, -1, -1};
QV_DEFAULT int16_t GReplaySkaterCount = 0;

// Data starts at the first multiple of 8 that leaves 4 bytes in front for the distance back to the
// block. A block at 0x1004 gives data at 0x1008 and distance 4; the distance is 11 at most, within
// the 12 extra bytes.
void* Spool_AllocAligned(int32_t size, int direction) {
  size = (size + 3) & ~3;
  uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(size + 12, direction, 1, nullptr));
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + 4 + 7) & ~uintptr_t{7};
  uint8_t* data = reinterpret_cast<uint8_t*>(start);
  uint32_t distance = static_cast<uint32_t>(data - block);
  memcpy(data - 4, &distance, 4);
  memset(data, 0, static_cast<size_t>(size));
  return data;
}

// Takes only pointers from Spool_AllocAligned, since the 4 bytes before them lead back to the
// address Mem_Free needs. Null is ignored.
void Spool_FreeAligned(void* pointer) {
  if (!pointer) return;
  uint8_t* data = static_cast<uint8_t*>(pointer);
  uint32_t distance;
  memcpy(&distance, data - 4, 4);
  Mem_Free(data - distance);
}

// Without a display device: palettes are kept with their usage and transparent index, textures
// remember their record so that used colours can be counted; nothing is uploaded.
namespace {

struct SStandInPalette {
  int32_t key;
  int16_t usage;
  uint8_t transparent;
  uint8_t used;
  uint16_t word;
};
constexpr int STANDIN_PALETTES = 1024;
SStandInPalette gPalettes[STANDIN_PALETTES];

struct SStandInTexture {
  const uint8_t* record;
};

SStandInPalette* AsPal(SPalNode* node) { return reinterpret_cast<SStandInPalette*>(node); }

SPalNode* HeadlessFindPalette(int32_t key) {
  for (auto& p : gPalettes)
    if (p.used && p.key == key) return reinterpret_cast<SPalNode*>(&p);
  return nullptr;
}

// Takes the first free entry and rewrites the caller's colours in place: 0x7C1F and black become
// 0, the others get bit 15. Null means all entries are taken.
SPalNode* HeadlessUploadPalette(int32_t key, uint16_t* colours, int flags, bool swap) {
  int n = (flags & 1) ? 16 : 256;
  for (int i = 0; i < STANDIN_PALETTES; i++) {
    SStandInPalette& p = gPalettes[i];
    if (p.used) continue;
    p = SStandInPalette{key, 0, 0, 1, static_cast<uint16_t>(i << 6)};
    int transparent = -1;
    for (int c = 0; c < n; c++) {
      if ((colours[c] & 0x7FFF) == 0x7C1F && transparent < 0) transparent = c;
      if ((colours[c] & 0x7FFF) == 0x7C1F || (colours[c] & 0x7FFF) == 0) colours[c] = 0;
      else colours[c] |= 0x8000;
    }
    // Brings the first transparent colour to index 0. One already there needs no swap, so a stored
    // transparent of 0 means nothing moved.
    if (swap && transparent > 0) {
      uint16_t t = colours[0];
      colours[0] = colours[transparent];
      colours[transparent] = t;
      p.transparent = static_cast<uint8_t>(transparent);
    }
    return reinterpret_cast<SPalNode*>(&p);
  }
  return nullptr;
}

void HeadlessCreateD3DPalette(SPalNode*, int32_t, uint16_t*, int) {}

int HeadlessFreeUnusedPalettes() {
  int bytes = 0;
  for (auto& p : gPalettes) {
    // Only usage keeps an entry alive, so a holder must raise it through HeadlessPaletteUsage
    // before this runs. The result counts 28 bytes for each survivor.
    if (p.used && p.usage == 0) p.used = 0;
    if (p.used) bytes += 28;
  }
  return bytes;
}

int16_t* HeadlessPaletteUsage(SPalNode* node) { return &AsPal(node)->usage; }
uint8_t HeadlessPaletteTransparentIndex(SPalNode* node) { return AsPal(node)->transparent; }
uint16_t HeadlessPaletteWord(SPalNode* node) { return AsPal(node)->word; }

D3DTexture* HeadlessAddSpoolTexture(const uint8_t* record, int32_t, STextureNode*) {
  auto* texture = static_cast<SStandInTexture*>(Spool_AllocAligned(sizeof(SStandInTexture), 0));
  // Only the pointer is kept: the record must stay in memory while its colours may still be
  // counted.
  texture->record = record;
  return reinterpret_cast<D3DTexture*>(texture);
}

void HeadlessFreeD3DTexture(D3DTexture* texture) { Spool_FreeAligned(texture); }

int HeadlessCountUsedColours(D3DTexture* texture) {
  if (!texture) return 0;
  const uint8_t* record = reinterpret_cast<SStandInTexture*>(texture)->record;
  int32_t colours;
  uint16_t w, h;
  memcpy(&colours, record + 4, 4);
  memcpy(&w, record + 16, 2);
  memcpy(&h, record + 18, 2);
  bool seen[256] = {};
  const uint8_t* pixels = record + PSX_TEXREC_HEADER;
  uint32_t count = uint32_t{w} * h;
  for (uint32_t i = 0; i < count; i++) {
    // With 256 colours a pixel is one byte; otherwise two share a byte, low half first, so pixel 5
    // is the high half of byte 2.
    if (colours == 256) seen[pixels[i]] = true;
    else seen[(pixels[i / 2] >> ((i & 1) * 4)) & 15] = true;
  }
  int used = 0;
  for (bool s : seen) used += s;
  return used;
}

}  // namespace

const SSpoolTextureTable SpoolHeadlessTextureTable = {
    HeadlessFindPalette,      HeadlessUploadPalette,           HeadlessCreateD3DPalette,
    HeadlessFreeUnusedPalettes, HeadlessPaletteUsage,          HeadlessPaletteTransparentIndex,
    HeadlessPaletteWord,      HeadlessAddSpoolTexture,         HeadlessFreeD3DTexture,
    HeadlessCountUsedColours};

// The texture table and the palette manager.
namespace {

void AttachD3DPalette(SPalNode* node, int32_t key, uint16_t* colours, int count) {
  node->d3dPalette = ::CreateD3DPalette(key, colours, count);
}
int FreeUnusedPalNodes() { return Pal_FreeUnused(); }
int16_t* PalUsage(SPalNode* node) { return &node->usage; }
uint8_t PalTransparentIndex(SPalNode* node) { return node->transparentIndex; }
uint16_t PalWord(SPalNode* node) { return node->paletteWord; }
D3DTexture* AddRegionTexture(const uint8_t* record, int32_t paletteChecksum, STextureNode* node) {
  return ::AddSpoolTexture(reinterpret_cast<const STextureRecord*>(record), paletteChecksum, node);
}

}  // namespace

const SSpoolTextureTable SpoolDefaultTextureTable = {
    Pal_FindByOwner, Pal_Upload,       AttachD3DPalette, FreeUnusedPalNodes, PalUsage,
    PalTransparentIndex, PalWord, AddRegionTexture, ::FreeD3DTexture,   ::CountUsedColours};
const SSpoolTextureTable* pSpoolTextureTable = &SpoolDefaultTextureTable;
