/*
 * Checks model file images, turns them into usable regions in place, and takes them down again.
 * Spool_CheckImage walks an untouched image and records where its parts lie; Spool_SetupRegion
 * then overwrites file offsets and indices with references to models and texture nodes. Texture
 * nodes are shared between regions through TextureHash and carry a use count, so a node is freed
 * by a sweep once no region counts on it. An image that fails the check stays in its region as
 * plain data until ClearRegion frees it. The lookup functions read the tables that set-up left
 * inside the image, so their results last no longer than the region.
 */
#include "core/spool.h"

#include <algorithm>
#include <cstring>

#include "Pc/log.h"
#include "core/spoolqueue.h"
#include "core/spoolservices.h"
#include "objects/item.h"
#include "render/model.h"

// An empty name marks a free row, and ClearRegion returns at once for such a row.
SRegion Regions[MAXPSXS];
// Heads of doubly linked chains. The low bits of the checksum pick the chain through a mask, so
// TEXTURE_HASH_SIZE must be a power of two.
STextureNode* TextureHash[TEXTURE_HASH_SIZE];
int32_t TextureNodeMemory;
CItem* EnviroItemChain;

namespace {

// A registered sprite-sequence chunk.
struct SSequenceLink {
  uint8_t* chunk;
  SSequenceLink* next;
};
// Newest first. Each link points into a region's image, so ClearRegion removes the links of an
// image before it frees that image.
SSequenceLink* gSequences;

// Only this much of the start of an image is saved and restored; anything beyond it is left as it
// is.
constexpr int32_t MEMORIZE_BYTES = 30000;
uint8_t* gSaved[MAXPSXS];

// Copying the bytes avoids alignment and aliasing trouble when reading words out of a byte image.
// There is no bounds check, so the caller must have proved that the offset is inside.
int32_t Rd32(const uint8_t* image, uint64_t offset) {
  int32_t value;
  memcpy(&value, image + offset, 4);
  return value;
}
uint16_t Rd16(const uint8_t* image, uint64_t offset) {
  uint16_t value;
  memcpy(&value, image + offset, 2);
  return value;
}

// pSpoolTextureTable must be set before any function that reaches the texture or palette services
// runs.
const SSpoolTextureTable& Tex() { return *pSpoolTextureTable; }

bool ValidRegion(int region) { return region >= 0 && region < MAXPSXS; }

// Bytes of pixel data a texture record needs: its own size, and the padded rows the texture
// table reads.
uint64_t PixelBytes(int32_t colours, uint32_t w, uint32_t h) {
  // One byte per pixel, with rows padded to an even width: 5 by 3 needs max(15, 6 * 3) = 18 bytes.
  if (colours == 256) return std::max<uint64_t>(uint64_t{w} * h, uint64_t{(w + 1) & ~1u} * h);
  // Two pixels per byte, with rows padded to a multiple of four pixels: 5 by 3 needs max(7, 4 * 3)
  // = 12 bytes.
  return std::max<uint64_t>(uint64_t{w} * h / 2, uint64_t{((w + 3) & ~3u) / 2} * h);
}

// Where a chunk's contents start, as a file offset past its 8-byte header, and their length in
// bytes.
struct SChunkSeen {
  uint32_t data;
  uint32_t length;
};

// Returns false so that a check can log and fail in a single return statement.
bool Refuse(const char* name, const char* why) {
  Log_Printf("Model file %s.psx refused: %s\n", name, why);
  return false;
}

}  // namespace

// Reads the image without changing it, and expects the form it has on disk: after set-up the same
// words hold references, so the checks no longer apply. The layout is handed out only on success,
// and offsets are added in 64 bits so that large counts cannot wrap past the size tests.
bool Spool_CheckImage(const uint8_t* image, uint32_t size, SPsxLayout* out, const char* name) {
  if (!name) name = "";
  if (!image) return Refuse(name, "no image");
  if (reinterpret_cast<uintptr_t>(image) & 3) return Refuse(name, "image not aligned");
  SPsxLayout l{};
  l.size = size;
  // -1 means that no colour chunk has been seen yet, which differs from a colour chunk of length
  // 0.
  l.colourCount = -1;
  // 16 bytes cover the 12-byte header and the model count word that follows an empty item list.
  if (size < 16) return Refuse(name, "file too short");
  int32_t chunkList = Rd32(image, 4);
  l.itemCount = Rd32(image, 8);
  // Dividing the room left, instead of multiplying the count, cannot overflow. It also guarantees
  // that the model count word after the items can be read.
  if (l.itemCount < 0 || l.itemCount > static_cast<int64_t>(size - 16) / PSX_ITEM_SIZE)
    return Refuse(name, "item count does not fit the file");
  uint64_t pos = 12 + uint64_t{PSX_ITEM_SIZE} * static_cast<uint32_t>(l.itemCount);
  l.modelCount = Rd32(image, pos);
  if (l.modelCount < 0 || l.modelCount > static_cast<int64_t>(size - pos - 4) / 4)
    return Refuse(name, "model count does not fit the file");
  l.modelTable = static_cast<uint32_t>(pos + 4);
  uint64_t tableEnd = l.modelTable + 4ull * static_cast<uint32_t>(l.modelCount);
  // The chunk list may not begin inside the model table, because set-up overwrites that table.
  if (chunkList < 0 || (chunkList & 3) || static_cast<uint64_t>(chunkList) < tableEnd ||
      static_cast<uint32_t>(chunkList) >= size)
    return Refuse(name, "chunk-list offset outside the file");
  l.chunkList = static_cast<uint32_t>(chunkList);
  for (int32_t i = 0; i < l.itemCount; i++) {
    // With a model count of 0 any item is refused, so each accepted item names an existing model.
    if (Rd16(image, 12 + uint64_t{PSX_ITEM_SIZE} * i + 22) >= static_cast<uint32_t>(l.modelCount))
      return Refuse(name, "item model index out of range");
  }

  // The chunk list, ended by a lone -1.
  SChunkSeen wibbles[64], pulses[64], anims[64], sequences[64];
  int wibbleCount = 0, pulseCount = 0, animCount = 0, sequenceCount = 0;
  uint64_t p = l.chunkList;
  for (;;) {
    if (p + 4 > size) return Refuse(name, "chunk list not ended");
    int32_t tag = Rd32(image, p);
    if (tag == CHUNK_END) {
      p += 4;
      break;
    }
    if (p + 8 > size) return Refuse(name, "chunk header outside the file");
    int32_t length = Rd32(image, p + 4);
    // The header test above keeps size - p - 8 from going below zero.
    if (length < 0 || (length & 3) || static_cast<uint64_t>(length) > size - p - 8)
      return Refuse(name, "chunk length outside the file");
    SChunkSeen seen{static_cast<uint32_t>(p + 8), static_cast<uint32_t>(length)};
    auto keep = [&](SChunkSeen* list, int& count) {
      if (count < 64) list[count++] = seen;
      return count <= 64;
    };
    bool kept = true;
    // Only the first colour chunk sets the count, matching set-up, which takes its colour table
    // from the first one too.
    if (tag == CHUNK_RGBS && l.colourCount < 0) l.colourCount = length / 4;
    else if (tag == CHUNK_TEXWIBBLE) kept = keep(wibbles, wibbleCount);
    else if (tag == CHUNK_COLOURPULSE) kept = keep(pulses, pulseCount);
    else if (tag == CHUNK_ANIMS || tag == CHUNK_ANIMS2) kept = keep(anims, animCount);
    else if (tag == CHUNK_SEQUENCES) kept = keep(sequences, sequenceCount);
    if (!kept) return Refuse(name, "too many chunks of one kind");
    p += 8 + static_cast<uint32_t>(length);
  }

  // One checksum per model follows the end tag. Their extent is not tested here; if they run past
  // the file, the first count below fails on p + 4 > size.
  l.checksums = static_cast<uint32_t>(p);
  p += 4ull * static_cast<uint32_t>(l.modelCount);
  // Reads a count word, checks that its records fit, and moves p past them. With a count of 3 and
  // 4-byte records, at becomes p + 4 and p advances by 16.
  auto count = [&](int32_t& value, uint32_t record, uint32_t& at) {
    if (p + 4 > size) return false;
    value = Rd32(image, p);
    at = static_cast<uint32_t>(p + 4);
    if (value < 0 || static_cast<uint64_t>(value) * record > size - p - 4) return false;
    p += 4 + static_cast<uint64_t>(value) * record;
    return true;
  };
  if (!count(l.textureCount, 4, l.textureList)) return Refuse(name, "texture list outside the file");
  if (!count(l.pal16Count, PSX_PAL16_SIZE, l.pal16)) return Refuse(name, "16-colour palettes outside the file");
  if (!count(l.pal256Count, PSX_PAL256_SIZE, l.pal256))
    return Refuse(name, "256-colour palettes outside the file");
  if (!count(l.texRecordCount, 4, l.texRecordTable)) return Refuse(name, "texture records outside the file");

  // Texture records follow their table in order, none overlapping another part of the file
  // (their pixels are rewritten in place).
  uint64_t recordsEnd = l.texRecordTable + 4ull * static_cast<uint32_t>(l.texRecordCount);
  for (int32_t r = 0; r < l.texRecordCount; r++) {
    // Records must appear in table order, but gaps between them are allowed. The test on
    // recordsEnd also refuses two table entries that name the same record.
    int32_t offset = Rd32(image, l.texRecordTable + 4ull * r);
    if (offset < 0 || (offset & 3) || static_cast<uint64_t>(offset) < recordsEnd ||
        static_cast<uint64_t>(offset) + PSX_TEXREC_HEADER > size)
      return Refuse(name, "texture record outside the file or overlapping another");
    int32_t colours = Rd32(image, offset + 4);
    int32_t index = Rd32(image, offset + 12);
    if (colours != 16 && colours != 256) {
      QASSERT(0, "Bad value %d for NumColours in %s.PSX", colours, name);
      return Refuse(name, "texture colour count not 16 or 256");
    }
    if (index < 0 || index >= l.textureCount) return Refuse(name, "texture record index out of range");
    // The larger of the two pixel sizes is used, so both the in-place swap in RegisterTextures and
    // padded reads stay inside the file.
    uint64_t bytes = PixelBytes(colours, Rd16(image, offset + 16), Rd16(image, offset + 18));
    if (static_cast<uint64_t>(offset) + PSX_TEXREC_HEADER + bytes > size)
      return Refuse(name, "texture pixels outside the file");
    recordsEnd = static_cast<uint64_t>(offset) + PSX_TEXREC_HEADER + bytes;
  }

  // Models lie back to back between the model table and the chunk list.
  uint32_t colours = l.colourCount < 0 ? 0 : static_cast<uint32_t>(l.colourCount);
  uint32_t previousEnd = 0;
  for (int32_t i = 0; i < l.modelCount; i++) {
    // The first model may leave a gap after the table; each later one must start exactly where the
    // one before it ended.
    int32_t offset = Rd32(image, l.modelTable + 4ull * i);
    if (offset < 0 || static_cast<uint64_t>(offset) < tableEnd ||
        (i > 0 && static_cast<uint32_t>(offset) != previousEnd))
      return Refuse(name, "model offsets not back to back after the model table");
    const char* why = "";
    // Gives the offset just past the model, or 0 for a refusal with the reason in why.
    previousEnd = M3dInit_CheckModel(image, static_cast<uint32_t>(offset), l.chunkList,
                                     static_cast<uint32_t>(l.textureCount), colours, &why);
    if (!previousEnd) return Refuse(name, why);
  }

  // Chunks whose contents set-up or the renderer walk.
  for (int c = 0; c < wibbleCount; c++) {
    // A packet is a run of groups, each a 16-byte header plus 16 bytes per face, ended by a zero
    // word. A group with 3 faces takes 16 + 48 = 64 bytes.
    uint64_t g = wibbles[c].data, end = g + wibbles[c].length;
    for (;;) {
      if (g + 4 > end) return Refuse(name, "texture-wibble packet not ended");
      int32_t itemOffset = Rd32(image, g);
      if (itemOffset == 0) break;
      if (g + 16 > end) return Refuse(name, "texture-wibble group outside its chunk");
      // The word is a file offset that must land on the start of an item record: 12 is item 0 and
      // 12 + PSX_ITEM_SIZE is item 1.
      if (itemOffset < 12 || (itemOffset - 12) % PSX_ITEM_SIZE ||
          (itemOffset - 12) / PSX_ITEM_SIZE >= static_cast<uint32_t>(l.itemCount))
        return Refuse(name, "texture-wibble item out of range");
      uint16_t model = Rd16(image, static_cast<uint32_t>(itemOffset) + 22);
      uint16_t faces = Rd16(image, g + 12);
      // Safe to follow only because the item loop has checked the model index and the model loop
      // has checked the offsets; this pass must stay after both.
      int32_t modelOffset = Rd32(image, l.modelTable + 4ull * model);
      if (faces > Rd16(image, static_cast<uint32_t>(modelOffset) + 6))
        return Refuse(name, "texture-wibble face count above the model's");
      g += 16 + 16ull * faces;
      if (g > end) return Refuse(name, "texture-wibble faces outside its chunk");
    }
  }
  for (int c = 0; c < pulseCount; c++) {
    uint64_t q = pulses[c].data, end = q + pulses[c].length;
    // Pulse records fill the chunk with no end mark. Byte 0 is a colour index and byte 1 a key
    // count, so a record with 2 keys takes 4 + 8 = 12 bytes. An empty chunk passes.
    while (q < end) {
      if (q + 4 > end) return Refuse(name, "colour-pulse record outside its chunk");
      if (image[q] >= colours) return Refuse(name, "colour-pulse colour index out of range");
      q += 4 + 4ull * image[q + 1];
      if (q > end) return Refuse(name, "colour-pulse keys outside their chunk");
    }
  }
  for (int c = 0; c < animCount; c++) {
    uint32_t length = anims[c].length;
    if (length < 4) return Refuse(name, "animation chunk too short");
    int32_t animations = Rd32(image, anims[c].data);
    if (animations < 0 || 4 + 8ull * static_cast<uint32_t>(animations) > length)
      return Refuse(name, "animation table outside its chunk");
    // Offsets count from the start of the chunk's data and may not decrease. With 2 animations the
    // table ends at 20, so the first offset must be at least 20; an offset equal to the length is
    // accepted.
    int64_t last = 4 + 8ll * animations;
    for (int32_t a = 0; a < animations; a++) {
      int32_t offset = Rd32(image, anims[c].data + 4 + 8ull * a);
      if (offset < last || offset > static_cast<int64_t>(length))
        return Refuse(name, "animation offset outside its chunk");
      last = offset;
    }
  }
  for (int c = 0; c < sequenceCount; c++) {
    // The chunk is a count followed by sequences: an 8-byte name, a frame count, then 8 bytes per
    // frame with a texture index in the second word.
    uint64_t q = sequences[c].data, end = q + sequences[c].length;
    if (q + 4 > end) return Refuse(name, "sequence chunk too short");
    int32_t count = Rd32(image, q);
    if (count < 0 || count >= PSX_MAX_SEQUENCES) {
      QASSERT(0, "Got a vast number of anims in sequencer PSX");
      return Refuse(name, "sequence count out of range");
    }
    q += 4;
    for (int32_t s = 0; s < count; s++) {
      if (q + 12 > end) return Refuse(name, "sequence outside its chunk");
      int32_t frames = Rd32(image, q + 8);
      if (frames < 0 || frames >= PSX_MAX_FRAMES) {
        QASSERT(0, "Got a vast number of frames in sequencer PSX");
        return Refuse(name, "frame count out of range");
      }
      q += 12;
      if (q + 8ull * static_cast<uint32_t>(frames) > end) return Refuse(name, "frames outside their chunk");
      for (int32_t f = 0; f < frames; f++, q += 8) {
        int32_t texture = Rd32(image, q + 4);
        // RegisterSequences uses this index on the texture table without testing it again.
        if (texture < 0 || texture >= l.textureCount) return Refuse(name, "frame texture index out of range");
      }
    }
  }
  if (out) *out = l;
  return true;
}

namespace {

// Adds the node at the head of its chain without looking for an existing one, so the caller must
// try Spool_FindTexture first or the checksum would be listed twice. The use count is left to the
// caller.
STextureNode* NewTextureNode(uint32_t checksum) {
  auto* node = static_cast<STextureNode*>(Spool_AllocAligned(sizeof(STextureNode), 0));
  node->checksum = checksum;
  STextureNode*& head = TextureHash[checksum & (TEXTURE_HASH_SIZE - 1)];
  node->next = head;
  node->previous = nullptr;
  if (head) head->previous = node;
  head = node;
  TextureNodeMemory += TEXTURE_NODE_BYTES;
  return node;
}

// Needs the texture list already turned into nodes and the palettes already uploaded, because it
// looks up both. It may rewrite the pixels in the image, so the order of its steps matters.
void RegisterTextures(SRegion& r) {
  const uint8_t* image = r.image;
  for (int32_t t = 0; t < r.texRecordCount; t++) {
    uint8_t* record = r.image + Rd32(image, r.texRecordTable + 4ull * t);
    int32_t flags = Rd32(record, 0);
    int32_t colours = Rd32(record, 4);
    int32_t paletteChecksum = Rd32(record, 8);
    int32_t index = Rd32(record, 12);
    uint16_t w = Rd16(record, 16), h = Rd16(record, 18);
    QASSERT(colours == 16 || colours == 256, "Bad value %d for NumColours in %s.PSX", colours, r.name);
    if (index < 0 || index >= r.textureCount) continue;
    STextureNode* node = r.textures[index].get();
    if (!node) continue;
    SPalNode* palette = Tex().findPalette(paletteChecksum);
    uint8_t tiled = flags & 1;
    // The node may have been filled by another region or by an earlier record. Skipping it keeps
    // the first texture and leaves this record's pixels untouched.
    if (node->registered) {
      QASSERT(!(tiled && !node->tiled),
              "Duplicate texture not tiled in first usage, but is in second\n   Checksum =%lx",
              static_cast<unsigned long>(node->checksum));
      continue;
    }
    // Textures with these two checksums count as tiled whatever their record says.
    if (node->checksum == 0xA61814C4u || node->checksum == 0x68B7B136u) tiled = 1;
    // The record is passed on before the swap below changes its pixels.
    node->d3dTexture = Tex().addSpoolTexture(record, paletteChecksum, node);
    // A palette that is found gains one use for this node, which Spool_FreeUnusedTextures gives
    // back when it frees the node.
    if (palette) {
      uint8_t remap = Tex().paletteTransparentIndex(palette);
      uint8_t* pixels = record + PSX_TEXREC_HEADER;
      // Indices 0 and remap trade places, so that the transparent entry ends up as index 0. With
      // remap 5, a 0 becomes 5, a 5 becomes 0 and a 7 stays. Running the swap twice would undo it.
      if (remap != 0 && colours == 256) {
        for (uint32_t i = 0, n = uint32_t{w} * h; i < n; i++) {
          if (pixels[i] == 0) pixels[i] = remap;
          else if (pixels[i] == remap) pixels[i] = 0;
        }
      } else if (remap != 0) {
        QASSERT(remap < 16, "Illegal 16 color remap (%d)", remap);
        if (remap < 16) {
          // Each byte holds two pixels, which are swapped separately: with remap 5, 0x50 becomes
          // 0x05.
          for (uint32_t i = 0, n = uint32_t{w} * h / 2; i < n; i++) {
            uint8_t lo = pixels[i] & 15, hi = pixels[i] >> 4;
            if (lo == 0) lo = remap;
            else if (lo == remap) lo = 0;
            if (hi == 0) hi = remap;
            else if (hi == remap) hi = 0;
            pixels[i] = static_cast<uint8_t>(lo | (hi << 4));
          }
        }
      }
      (*Tex().paletteUsage(palette))++;
      node->paletteId = Tex().paletteWord(palette);
    } else {
      Log_Printf("Palette %08X of texture %08X not found in %s.psx\n",
                 static_cast<unsigned>(paletteChecksum), static_cast<unsigned>(node->checksum), r.name);
    }
    // Stored even when null, so that freeing the node knows there is no palette use to give back.
    node->palette = palette;
    // The four corners are inclusive, so that a side of 256 still fits a byte. A 64 by 32 texture
    // gets (0,0), (63,0), (0,31) and (63,31).
    node->u0 = 0;
    node->v0 = 0;
    node->u1 = static_cast<uint8_t>(w - 1);
    node->v1 = 0;
    node->u2 = 0;
    node->v2 = static_cast<uint8_t>(h - 1);
    node->u3 = static_cast<uint8_t>(w - 1);
    node->v3 = static_cast<uint8_t>(h - 1);
    node->texturePage = colours == 256 ? 0x80 : 0;
    int32_t sw = w, sh = h;
    // Negating the size and dividing by 8 gives a 5-bit mask for sizes that are powers of two. For
    // 64 by 32 the width gives -8 & 31 = 24 and the height -4 & 31 = 28, so the word is
    // 0xE2000398.
    node->textureWindow = 0xE2000000u | (static_cast<uint32_t>(((-sh) >> 3) & 31) << 5) |
                          static_cast<uint32_t>(((-sw) >> 3) & 31);
    node->registered = 1;
    node->tiled = tiled;
  }
}

// Links the chunk for Spool_FindSequence and replaces each frame's texture index with a reference
// to its node. The chunk stays inside the region's image, so only the link itself is allocated.
void RegisterSequences(SRegion& r, uint8_t* chunk) {
  QASSERT(r.itemCount == 0 && r.modelCount == 0, "Sequencer PSX contains items or models!");
  auto* link = static_cast<SSequenceLink*>(Spool_AllocAligned(sizeof(SSequenceLink), 0));
  link->chunk = chunk;
  link->next = gSequences;
  gSequences = link;
  int32_t count = Rd32(chunk, 0);
  QASSERT(count < PSX_MAX_SEQUENCES, "Got a vast number of anims in sequencer PSX");
  uint8_t* q = chunk + 4;
  for (int32_t s = 0; s < count; s++) {
    int32_t frames = Rd32(q, 8);
    QASSERT(frames < PSX_MAX_FRAMES, "Got a vast number of frames in sequencer PSX");
    q += 12;
    for (int32_t f = 0; f < frames; f++, q += 8) {
      int32_t index = Rd32(q, 4);
      // The reference takes the place of the index in the same word, so the index has to be read
      // first and is gone afterwards.
      PoolOffset<STextureNode>* field = reinterpret_cast<PoolOffset<STextureNode>*>(q + 4);
      *field = r.textures[index];
      STextureNode* node = field->get();
      if (!node) continue;
      node->texturePage |= 0x20;
      node->u1++;
      node->v2++;
      node->u3++;
      node->v3++;
    }
  }
}

// Drops the pointers without freeing anything, so a caller that owns items must delete them first.
// Image, size and name are kept, because ClearRegion needs them to release the row.
void MakePlainData(SRegion& r) {
  r.items = nullptr;
  r.models = nullptr;
  r.modelChecksums = nullptr;
  r.textures = nullptr;
  r.itemCount = r.modelCount = r.textureCount = r.texRecordCount = 0;
  r.colourCount = 0;
  r.animTable = r.hierarchy = r.texWibble = r.colourPulse = nullptr;
  r.colourTable = nullptr;
  r.hasAnims = 0;
  r.state = REGION_PLAIN;
}

}  // namespace

// Takes a loaded image to a usable region. Each step feeds later ones: nodes must exist before
// faces, texture records and sequences refer to them, and palettes before textures are registered.
void Spool_SetupRegion(int region) {
  if (!ValidRegion(region)) {
    QASSERT(0, "Bad region number sent to Spool_SetupRegion");
    return;
  }
  SRegion& r = Regions[region];
  if (r.state == REGION_USABLE) {
    // Set-up rewrites the image in place: a second pass would undo and corrupt the first.
    Log_Printf("Region %d (%s) is already set up; not set up again\n", region, r.name);
    return;
  }
  SPsxLayout l;
  // An image size of 0 means that the size of the allocation is used instead.
  uint32_t size = r.imageSize ? r.imageSize : (r.image ? static_cast<uint32_t>(Mem_GetAllocSize(r.image)) : 0);
  // The check must come before the first write, since a refused image is kept unchanged and the
  // steps below index by this layout.
  if (!Spool_CheckImage(r.image, size, &l, r.name)) {
    // Kept as plain data: freed by ClearRegion, never drawn.
    MakePlainData(r);
    return;
  }
  uint8_t* image = r.image;
  r.itemCount = l.itemCount;
  r.modelCount = l.modelCount;
  r.textureCount = l.textureCount;
  r.texRecordCount = l.texRecordCount;
  r.texRecordTable = l.texRecordTable;
  r.colourCount = l.colourCount < 0 ? 0 : l.colourCount;

  // 1-2. Items.
  r.items = nullptr;
  if (l.itemCount > 0) {
    // The items are the one part of a region built outside the image here, and ClearRegion deletes
    // them.
    r.items = new CItem[l.itemCount];
    for (int32_t i = 0; i < l.itemCount; i++) {
      const uint8_t* record = image + 12 + uint64_t{PSX_ITEM_SIZE} * i;
      CItem& item = r.items[i];
      item.mRenderFlags = Rd16(record, 0);
      item.mPos[0] = Rd32(record, 4);
      item.mPos[1] = Rd32(record, 8);
      item.mPos[2] = Rd32(record, 12);
      item.mModel = Rd16(record, 22);
    }
  }
  QASSERT(l.itemCount > 0 || !Spool_HeadIsEnviro(), "Environmental PSX has no geometry");

  // 3. Model offsets become pointers.
  r.models = reinterpret_cast<PoolOffset<SModel>*>(image + l.modelTable);
  for (int32_t i = 0; i < l.modelCount; i++) {
    // The table is converted in place, so the file offset is read before the reference overwrites
    // it.
    int32_t offset = Rd32(image, l.modelTable + 4ull * i);
    r.models[i].set(reinterpret_cast<SModel*>(image + offset));
  }

  // 4-5. Checksums; texture checksums become nodes.
  r.modelChecksums = reinterpret_cast<uint32_t*>(image + l.checksums);
  QASSERT(l.textureCount <= PSX_MAX_TEXTURES, "Bad Numchecksums %d, region %s", l.textureCount, r.name);
  r.textures = reinterpret_cast<PoolOffset<STextureNode>*>(image + l.textureList);
  for (int32_t t = 0; t < l.textureCount; t++) {
    uint32_t checksum = static_cast<uint32_t>(Rd32(image, l.textureList + 4ull * t));
    // A checksum already known from another region shares that node, so the texture is not
    // registered twice.
    STextureNode* node = Spool_FindTexture(checksum);
    if (!node) node = NewTextureNode(checksum);
    // A count of 0xFFFF marks a node that is never counted up or down, and so is never swept.
    if (node->usage != 0xFFFF) node->usage++;
    r.textures[t].set(node);
  }

  // 6. Face texture indices become nodes.
  for (int32_t m = 0; m < l.modelCount; m++) {
    SModel* model = r.models[m].get();
    // Faces vary in length, so each one is reached by adding the length of the one before.
    uint8_t* facePos = reinterpret_cast<uint8_t*>(model->FirstFace());
    for (int f = 0; f < model->faceCount; f++) {
      SModelFace* face = reinterpret_cast<SModelFace*>(facePos);
      QASSERT(face->Length() != 0, "Zero face length");
      // Until this line raw() yields the index from the file; afterwards the field refers to a
      // node. Untextured faces keep their word.
      if (face->Flags() & MFF_TEXTURED) face->texture = r.textures[face->texture.raw()];
      facePos += face->Length();
    }
  }

  // 7.
  Spool_FreeUnusedTextures();
  Tex().freeUnusedPalettes();

  // 8. Palettes.
  bool smooth = Career_IsCheatOn(13) && !Util_StrEqualNoCase(r.name, "bits", 0);
  for (int pass = 0; pass < 2; pass++) {
    int32_t count = pass == 0 ? l.pal16Count : l.pal256Count;
    uint32_t base = pass == 0 ? l.pal16 : l.pal256;
    uint32_t stride = pass == 0 ? PSX_PAL16_SIZE : PSX_PAL256_SIZE;
    int colours = pass == 0 ? 16 : 256;
    for (int32_t i = 0; i < count; i++) {
      uint8_t* record = image + base + uint64_t{stride} * i;
      int32_t checksum = Rd32(record, 0);
      uint16_t* values = reinterpret_cast<uint16_t*>(record + 4);
      if (smooth)
        for (int c = 0; c < colours; c++) values[c] = 0x4210;
      // Palettes are shared by checksum and the first one uploaded wins; a later copy with other
      // colours is ignored.
      if (!Tex().findPalette(checksum)) {
        SPalNode* node = Tex().uploadPalette(checksum, values, pass == 0 ? 1 : 2, true);
        if (node) Tex().createD3DPalette(node, checksum, values, colours);
      }
    }
  }

  // 9-10.
  r.texturesInRAM = 1;
  // Must follow the palette loop: a palette that is not found here leaves the node without one.
  RegisterTextures(r);
  M3dInit_FixupModels(region);

  // 11. The chunk list.
  r.hasAnims = 0;
  r.texWibble = nullptr;
  r.colourPulse = nullptr;
  r.colourTable = nullptr;
  uint8_t* chunk = image + l.chunkList;
  for (;;) {
    // No bounds tests are needed, as Spool_CheckImage has followed this same list to its end tag.
    // Unknown tags are stepped over by their length.
    int32_t tag = Rd32(chunk, 0);
    if (tag == CHUNK_END) break;
    int32_t length = Rd32(chunk, 4);
    uint8_t* data = chunk + 8;
    switch (tag) {
      case CHUNK_TEXWIBBLE:
        r.texWibble = data;
        M3dInit_InitTexWibble(data);
        break;
      case CHUNK_COLOURPULSE:
        r.colourPulse = data;
        break;
      case CHUNK_ZONES: {
        int slot = Spool_GetEnviroSlot(region);
        if (slot >= 0) M3dZone_Build(slot, data, length);
        else Log_Printf("Zone chunk of %s.psx ignored: not an environment file\n", r.name);
        break;
      }
      case CHUNK_ANIMS:
      case CHUNK_ANIMS2:
        // If there are several animation chunks, the last one is kept.
        r.animTable = data;
        r.hasAnims = 1;
        break;
      case CHUNK_SEQUENCES:
        RegisterSequences(r, data);
        break;
      case CHUNK_HIER:
        r.hierarchy = data;
        break;
      case CHUNK_RGBS:
        // The first colour chunk is kept, so that the table agrees with colourCount.
        if (!r.colourTable) r.colourTable = reinterpret_cast<uint32_t*>(data);
        break;
      default:
        break;
    }
    chunk = data + length;
  }
  // Set last, so the region counts as usable only once all its tables are in place.
  r.state = REGION_USABLE;
}

// Gives 0 for a bad region number and for a region without a model table, which lets Spool_Model
// rely on it for its range test.
int Spool_ModelCount(int region) {
  if (!ValidRegion(region) || !Regions[region].models) return 0;
  return Regions[region].modelCount;
}

SModel* Spool_Model(int region, int index) {
  if (index < 0 || index >= Spool_ModelCount(region)) return nullptr;
  return Regions[region].models[index].get();
}

// Searches the region's model checksums in order and returns the first match. A miss asserts and
// returns 0.
int Spool_GetModel(uint32_t checksum, int region) {
  if (!ValidRegion(region)) {
    QASSERT(0, "Bad region number sent to Spool_GetModel");
    return 0;
  }
  SRegion& r = Regions[region];
  QASSERT(r.state != REGION_LOADING, "PSX not usable in call to Spool_GetModel");
  if (r.modelChecksums)
    for (int i = 0; i < r.modelCount; i++)
      if (r.modelChecksums[i] == checksum) return i;
  QASSERT(0, "Model checksum not found in call to Spool_GetModel");
  return 0;
}

// Returns 0 when the item, its region or its model index cannot be resolved.
uint32_t Spool_GetItemChecksum(const CItem* item) {
  if (!item || !ValidRegion(item->mRegion)) return 0;
  const SRegion& r = Regions[item->mRegion];
  if (!r.modelChecksums || item->mModel >= r.modelCount) return 0;
  return r.modelChecksums[item->mModel];
}

CItem* Spool_FindItemByChecksum(uint32_t checksum) {
  int lastRegion = -1;
  const uint32_t* checksums = nullptr;
  int count = 0;
  for (CItem* item = EnviroItemChain; item; item = item->mNext) {
    // The checksum table is looked up again only when the region changes, which saves work when
    // neighbours on the chain share a region. A region without checksums gets a count of 0, so its
    // items never match.
    if (item->mRegion != lastRegion) {
      lastRegion = item->mRegion;
      checksums = ValidRegion(lastRegion) ? Regions[lastRegion].modelChecksums : nullptr;
      count = checksums ? Regions[lastRegion].modelCount : 0;
    }
    if (item->mModel < count && checksums[item->mModel] == checksum) return item;
  }
  return nullptr;
}

STextureNode* Spool_FindTexture(uint32_t checksum) {
  for (STextureNode* node = TextureHash[checksum & (TEXTURE_HASH_SIZE - 1)]; node; node = node->next)
    if (node->checksum == checksum) return node;
  return nullptr;
}

int Spool_FindRegion(const char* name) {
  for (int i = 0; i < MAXPSXS; i++)
    if (Util_StrEqualNoCase(Regions[i].name, name, 0)) return i;
  return -1;
}

// Returns the colours themselves, 8 bytes past the chunk's start, or null when the end tag comes
// first. The list must have an end tag, as nothing else stops the walk.
uint32_t* Spool_FindRGBsChunk(uint8_t* chunkList) {
  if (!chunkList) return nullptr;
  for (uint8_t* chunk = chunkList;;) {
    int32_t tag = Rd32(chunk, 0);
    if (tag == CHUNK_END) return nullptr;
    if (tag == CHUNK_RGBS) return reinterpret_cast<uint32_t*>(chunk + 8);
    chunk += 8 + Rd32(chunk, 4);
  }
}

// Looks through the newest chunk first and returns the frames of the first match, so the frame
// count sits 4 bytes before the result.
uint8_t* Spool_FindSequence(const char* name) {
  for (SSequenceLink* link = gSequences; link; link = link->next) {
    int32_t count = Rd32(link->chunk, 0);
    uint8_t* q = link->chunk + 4;
    for (int32_t s = 0; s < count; s++) {
      const char* seq = reinterpret_cast<const char*>(q);
      bool match = true;
      // Names fill at most 8 bytes and a full one has no terminator, so characters of name after
      // the eighth are ignored. Clearing bit 0x20 folds case: 'a' (0x61) becomes 'A' (0x41).
      for (int j = 0; j < 8; j++) {
        if (name[j] == 0 && seq[j] == 0) break;
        if (name[j] == 0 || seq[j] == 0 || (name[j] & ~0x20) != (seq[j] & ~0x20)) {
          match = false;
          break;
        }
      }
      int32_t frames = Rd32(q, 8);
      if (match) return q + 12;
      // A sequence with 2 frames takes 12 + 16 = 28 bytes.
      q += 12 + 8 * frames;
    }
  }
  return nullptr;
}

// Returns the word after the end tag, which is where the model checksums begin.
uint32_t* Spool_SkipChunkList(uint8_t* image) {
  uint8_t* chunk = image + Rd32(image, 4);
  for (;;) {
    int32_t tag = Rd32(chunk, 0);
    if (tag == CHUNK_END) return reinterpret_cast<uint32_t*>(chunk + 4);
    chunk += 8 + Rd32(chunk, 4);
  }
}

void DecrementTextureUsage(int region) {
  if (!ValidRegion(region)) {
    QASSERT(0, "Bad Region number %d in DecrementTextureUsage", region);
    return;
  }
  SRegion& r = Regions[region];
  QASSERT(r.name[0] != 0, "Region %d has null filename", region);
  QASSERT(r.state != REGION_LOADING, "Region %d (%s) not usable\n  Maybe SpoolSync Missing? ", region, r.name);
  // Only a usable region has raised the counts, so only such a region may lower them.
  if (r.state != REGION_USABLE || !r.textures) return;
  QASSERT(r.modelCount < 10000, "Illegal NumModels (%d) in Decrement Texture Usage", r.modelCount);
  QASSERT(r.textureCount <= PSX_MAX_TEXTURES, "Bad Numchecksums %d, region %s", r.textureCount, r.name);
  for (int32_t t = 0; t < r.textureCount; t++) {
    STextureNode* node = r.textures[t].get();
    if (!node) continue;
    QASSERT(node->usage < 10 || node->usage == 0xFFFF, "Too much texture usage");
    QASSERT(node->usage != 0, "Tried to decrement zero usage");
    // A node that reaches 0 stays in the hash table until the next sweep, and a region set up
    // before then can take it over.
    if (node->usage != 0 && node->usage != 0xFFFF) node->usage--;
  }
}

// Frees each node whose use count is 0, along with its Direct3D texture and its hold on a palette.
// Palettes themselves are not freed here, so callers follow up with freeUnusedPalettes.
void Spool_FreeUnusedTextures() {
  for (int b = 0; b < TEXTURE_HASH_SIZE; b++) {
    for (STextureNode* node = TextureHash[b]; node;) {
      // Saved first because the node may be freed below.
      STextureNode* next = node->next;
      if (node->usage == 0) {
        if (node->registered && node->palette) {
          int16_t* usage = Tex().paletteUsage(node->palette);
          QASSERT(*usage != 0, "Palette usage counter error!");
          (*usage)--;
        }
        if (node->d3dTexture) Tex().freeD3DTexture(node->d3dTexture);
        // A node without a predecessor is the head of its chain, so the bucket itself has to move
        // on.
        if (node->previous) node->previous->next = node->next;
        else TextureHash[b] = node->next;
        if (node->next) node->next->previous = node->previous;
        Spool_FreeAligned(node);
        TextureNodeMemory -= TEXTURE_NODE_BYTES;
      }
      node = next;
    }
  }
}

// Releases a region and leaves a free row. A region of -1 or an unnamed row is ignored, so
// clearing twice does no harm. Plain data takes the short path, as it holds no texture counts.
void ClearRegion(int region, int freeFlag) {
  if (region == -1) return;
  if (!ValidRegion(region)) {
    QASSERT(0, "Bad region number sent to ClearRegion");
    return;
  }
  SRegion& r = Regions[region];
  if (r.name[0] == 0) return;
  if (r.state == REGION_PLAIN) {
    // A refused environment file holds its slot but put no items on the chain.
    int plainSlot = Spool_GetEnviroSlot(region);
    if (plainSlot >= 0) EnviroSlots[plainSlot] = SEnviroSlot{-1, nullptr};
    // An animation file kept as plain data still owns the items its set-up made.
    delete[] r.items;
    // Must come after the delete, since it nulls the items pointer, and it leaves the image for
    // the next line to free.
    MakePlainData(r);
    if (r.image) Mem_Free(r.image);
    r.image = nullptr;
    r.imageSize = 0;
    r.name[0] = 0;
    r.state = REGION_LOADING;  // a free row
    return;
  }
  // Runs before anything is cleared, because it needs the usable state and reads the texture list
  // inside the image.
  DecrementTextureUsage(region);
  // An environment's items leave the chain before they are destroyed.
  int slot = Spool_GetEnviroSlot(region);
  if (slot >= 0) {
    M3dZone_Clear(slot);
    Spool_UnlinkEnviro(slot);
    EnviroSlots[slot].region = -1;
    EnviroSlots[slot].modelChecksums = nullptr;
  }
  delete[] r.items;
  r.items = nullptr;
  r.animTable = r.colourPulse = r.texWibble = nullptr;
  r.hookTable = nullptr;
  r.models = nullptr;
  r.modelChecksums = nullptr;
  r.textures = nullptr;
  r.colourTable = nullptr;
  r.hierarchy = nullptr;
  r.itemCount = r.modelCount = r.textureCount = r.texRecordCount = r.colourCount = 0;
  r.state = REGION_LOADING;
  r.name[0] = 0;
  r.texturesInRAM = 0;
  r.keepTexturesInRAM = 0;
  r.heap = 1;
  // Sequence chunks of this image go with it.
  for (SSequenceLink** link = &gSequences; r.image && *link;) {
    // A link belongs to this region if its chunk lies inside the image, so the pass must run while
    // the image and its allocation size are still valid.
    if ((*link)->chunk >= r.image && (*link)->chunk < r.image + Mem_GetAllocSize(r.image)) {
      SSequenceLink* dead = *link;
      *link = dead->next;
      Spool_FreeAligned(dead);
    } else {
      link = &(*link)->next;
    }
  }
  if (r.image) Mem_Free(r.image);
  r.image = nullptr;
  r.imageSize = 0;
  // Without the flag, unused textures and palettes remain for the next region to reuse;
  // Spool_SetupRegion sweeps in any case.
  if (freeFlag) {
    Spool_FreeUnusedTextures();
    Tex().freeUnusedPalettes();
  }
}

// Shifts texture and palette checksums by delta so that a second copy of a file does not share
// nodes with the first. It must run before set-up, while the texture list still holds checksums.
// Model checksums are not changed.
void Spool_OffsetChecksums(uint8_t* image, int32_t delta) {
  SPsxLayout l;
  if (!image || !Spool_CheckImage(image, static_cast<uint32_t>(Mem_GetAllocSize(image)), &l, "(custom)")) return;
  auto add = [&](uint64_t offset) {
    uint32_t value;
    memcpy(&value, image + offset, 4);
    value += static_cast<uint32_t>(delta);
    memcpy(image + offset, &value, 4);
  };
  for (int32_t t = 0; t < l.textureCount; t++) add(l.textureList + 4ull * t);
  for (int32_t p = 0; p < l.pal16Count; p++) add(l.pal16 + uint64_t{PSX_PAL16_SIZE} * p);
  for (int32_t p = 0; p < l.pal256Count; p++) add(l.pal256 + uint64_t{PSX_PAL256_SIZE} * p);
  // The word at 8 is the palette checksum, which must shift with the palettes or the record would
  // no longer find its own. The texture is named by index and needs no change.
  for (int32_t t = 0; t < l.texRecordCount; t++)
    add(static_cast<uint32_t>(Rd32(image, l.texRecordTable + 4ull * t)) + 8ull);
}

int Spool_CountTextureColours(uint32_t checksum) {
  STextureNode* node = Spool_FindTexture(checksum);
  if (!node) {
    QASSERT(0, "Board texture not found\n");
    return 0;
  }
  // A node without a Direct3D texture gives 0, as a missing node does.
  return node->d3dTexture ? Tex().countUsedColours(node->d3dTexture) : 0;
}

void Spool_Memorize(int region) {
  if (!ValidRegion(region) || !Regions[region].image) return;
  uint8_t* copy = static_cast<uint8_t*>(Mem_Alloc(MEMORIZE_BYTES, 1, 1, nullptr));
  // A 10000-byte image is copied whole, while a 40000-byte one has only its first 30000 bytes
  // saved.
  int32_t bytes = std::min<int32_t>(MEMORIZE_BYTES, Mem_GetAllocSize(Regions[region].image));
  memcpy(copy, Regions[region].image, static_cast<size_t>(bytes));
  // A second call replaces the earlier copy, so at most one is held per region.
  if (gSaved[region]) Mem_Free(gSaved[region]);
  gSaved[region] = copy;
}

void Spool_resore(int region) {
  if (!ValidRegion(region)) return;
  QASSERT(gSaved[region] != nullptr, "Spool_resore called un memorized region");
  if (!gSaved[region] || !Regions[region].image) return;
  // The length is taken from the image present now, so it must be the same image that was
  // memorized.
  int32_t bytes = std::min<int32_t>(MEMORIZE_BYTES, Mem_GetAllocSize(Regions[region].image));
  memcpy(Regions[region].image, gSaved[region], static_cast<size_t>(bytes));
  // The copy serves one restore; another needs a new Spool_Memorize.
  Mem_Free(gSaved[region]);
  gSaved[region] = nullptr;
}

// Returns null when the item, its region or its model index does not resolve, so callers must test
// the result.
SModel* Spool_GetItemModel(const CItem* item) {
  if (!item || !ValidRegion(item->mRegion)) return nullptr;
  const SRegion& r = Regions[item->mRegion];
  QASSERT(r.state != REGION_LOADING, "Tried to get model pointer when PSX was still spooling");
  QASSERT(r.models != nullptr, "No model table");
  if (!r.models || item->mModel >= r.modelCount) return nullptr;
  return r.models[item->mModel].get();
}

void Spool_ClearTexturesInRAM(int region) {
  if (!ValidRegion(region)) return;
  SRegion& r = Regions[region];
  QASSERT(r.keepTexturesInRAM, "Tried to clear textures that are not kept in RAM");
  QASSERT(r.texturesInRAM, "TexturesInRAM flag not set");
  if (!r.textures) return;
  for (int32_t t = r.texRecordCount - 1; t >= 0; t--) {
    const uint8_t* record = r.image + Rd32(r.image, r.texRecordTable + 4ull * t);
    int32_t index = Rd32(record, 12);
    STextureNode* node = index >= 0 && index < r.textureCount ? r.textures[index].get() : nullptr;
    // Only the flag is dropped: the node stays in the hash table with its use count, and
    // RegisterTextures will no longer skip it.
    if (node) node->registered = 0;
  }
}

// Forgets the lists without freeing their memory, so whatever they pointed to must be released
// elsewhere. The region rows are not touched.
void Spool_ResetTables() {
  for (auto& head : TextureHash) head = nullptr;
  TextureNodeMemory = 0;
  gSequences = nullptr;
  for (auto& saved : gSaved) saved = nullptr;
  EnviroItemChain = nullptr;
}
