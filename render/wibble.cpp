/*
 * Animates loaded models by rewriting their data in place from packets stored in the same region
 * file. Texture wibble recomputes face coordinates from base values and the absolute tick, so it
 * carries nothing from one call to the next. Colour pulse instead advances by the ticks since the
 * previous frame and stores its position back in the packet. Both first check the packet against
 * its chunk and the file, then walk variable-length records, testing each one's size before
 * touching its contents.
 */
#include "render/wibble.h"

#include <cstring>

#include "Pc/log.h"
#include "core/spool.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/model.h"

// Set for each group before its faces are worked out; the wobble functions read it, so a call to
// them uses the phase of the last group handled.
int32_t M3dWobblePhase;

namespace {

// Copying the bytes allows reads from addresses that are not aligned for the type.
int32_t Rd32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
int16_t Rd16s(const uint8_t* p) {
  int16_t v;
  memcpy(&v, p, 2);
  return v;
}
uint16_t Rd16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// The chunk in front of a packet: its tag and its length. The packet pointer is the chunk's
// data, right after the two words.
struct SChunk {
  int32_t tag;
  uint32_t length;
};
// Fails when the two header words would lie before the image, the length is negative, or the data
// runs past the end. When no image size is recorded, the size of the allocation is the bound.
bool PacketChunk(const SRegion& r, const uint8_t* packet, SChunk* out) {
  if (!r.image || packet < r.image + 8) return false;
  out->tag = Rd32(packet - 8);
  const int32_t length = Rd32(packet - 4);
  if (length < 0) return false;
  out->length = static_cast<uint32_t>(length);
  const uint32_t size = r.imageSize ? r.imageSize : static_cast<uint32_t>(Mem_GetAllocSize(r.image));
  const uint64_t offset = static_cast<uint64_t>(packet - r.image);
  // The 64-bit sum cannot wrap, so a huge length is still caught.
  return offset + out->length <= size;
}

// The high four bits choose a table row, with 0 meaning no wobble; the low four shift the phase by
// 4 of 64 steps each. Byte 0x25 reads row 2 at the phase plus 20.
int32_t Wobble(uint8_t b) {
  if (b < 16) return 0;
  return M3dSinTable[b >> 4][(M3dWobblePhase + (b & 15) * 4) & 63];
}

// Moves all four values by the period until bit 16 is the same in all of them. A period of
// 0 (a whole 256-texel page) cannot move them; nor can any period once the values spread
// over too much, so the adding is bounded by the steps one full cycle of two pages needs.
bool KeepWithinPage(int32_t value[4], int32_t period) {
  auto same = [&] {
    const int32_t bit = value[0] & 0x10000;
    return (value[1] & 0x10000) == bit && (value[2] & 0x10000) == bit && (value[3] & 0x10000) == bit;
  };
  if (same()) return true;
  if (period == 0) return false;
  for (int step = 0; step < 64; step++) {
    for (int i = 0; i < 4; i++) value[i] += period;
    if (same()) return true;
  }
  // The periods passed in are multiples of 2048, so 64 steps add whole pages and the stored bytes
  // come out as if nothing had moved.
  return false;
}

}  // namespace

int32_t M3d_WobbleU(const uint8_t* bytes) { return Wobble(bytes[2]); }
int32_t M3d_WobbleV(const uint8_t* bytes) { return Wobble(bytes[3]); }

// The packet is a run of groups, one per item, ended by a zero word. A bad group stops the walk,
// since the start of the next one depends on it; groups already done keep their new coordinates.
void M3d_UpdateTextureWibble(int region) {
  if (region < 0 || region >= MAXPSXS) return;
  SRegion& r = Regions[region];
  uint8_t* packet = r.texWibble;
  if (!packet) return;
  SChunk chunk;
  if (!PacketChunk(r, packet, &chunk)) {
    Log_Printf("Texture wibble of %s refused: the packet lies outside its file\n", r.name);
    return;
  }
  if (chunk.tag != CHUNK_TEXWIBBLE) {
    QASSERT(0, "Pointer doesn't point to a texture-wibble packet");
    return;
  }
  const uint8_t* end = packet + chunk.length;
  const int32_t t = M3dTick;
  for (uint8_t* group = packet;;) {
    if (end - group < 4) {
      Log_Printf("Texture wibble of %s: the packet is not ended\n", r.name);
      return;
    }
    const int32_t itemOffset = Rd32(group);
    if (itemOffset == 0) return;
    if (end - group < static_cast<ptrdiff_t>(WIBBLE_GROUP_SIZE)) {
      Log_Printf("Texture wibble of %s: a group lies outside its chunk\n", r.name);
      return;
    }
    const uint16_t faces = Rd16(group + 12);
    uint8_t* record = group + WIBBLE_GROUP_SIZE;
    // The count is tested in 64 bits before it is used to find the next group.
    if (static_cast<uint64_t>(end - record) < static_cast<uint64_t>(faces) * WIBBLE_FACE_SIZE) {
      Log_Printf("Texture wibble of %s: face records outside their chunk\n", r.name);
      return;
    }
    uint8_t* next = record + faces * WIBBLE_FACE_SIZE;
    // An item is named by its byte offset, with the first at 12; an offset between two items is
    // refused.
    const int32_t item = (itemOffset - 12) / static_cast<int32_t>(PSX_ITEM_SIZE);
    if (itemOffset < 12 || (itemOffset - 12) % static_cast<int32_t>(PSX_ITEM_SIZE) || !r.items ||
        item >= r.itemCount) {
      Log_Printf("Texture wibble of %s: item offset %d out of range\n", r.name, itemOffset);
      return;
    }
    const CItem& it = r.items[item];
    SModel* model = it.mModel < r.modelCount ? r.models[it.mModel].get() : nullptr;
    // Culled items can be skipped without falling behind, because their coordinates come from the
    // absolute tick when they are next updated.
    if ((it.mRenderFlags & ITEM_CULLED) || !model) {
      group = next;
      continue;
    }
    // Records pair with the model's faces in order from the first, so fewer records than faces
    // leave the rest still.
    if (faces > model->faceCount) {
      Log_Printf("Texture wibble of %s: %d faces asked of a model of %d\n", r.name, faces, model->faceCount);
      return;
    }
    const int16_t uSpeed = Rd16s(group + 4);
    const int16_t vSpeed = Rd16s(group + 6);
    const int32_t rate = Rd32(group + 8);
    M3dWobblePhase = (rate * t) >> 10;
    // A speed of 16 moves 1/256 texel a tick, or one whole texel in 256 ticks.
    const int32_t uShift = (uSpeed * t) >> 4;
    const int32_t vShift = (vSpeed * t) >> 4;
    auto* face = reinterpret_cast<uint8_t*>(model->FirstFace());
    for (int f = 0; f < faces; f++, record += WIBBLE_FACE_SIZE) {
      auto* mf = reinterpret_cast<SModelFace*>(face);
      const uint16_t flags = mf->Flags();
      const uint32_t length = mf->Length();
      // This also stops a zero length, which would leave the walk on the same face.
      if (length < 16) {
        Log_Printf("Texture wibble of %s: a face of length %u\n", r.name, length);
        return;
      }
      bool writable = true;
      if (!(flags & MFF_TEXTURED)) {
        QASSERT(0, "Wibbling a non-textured face");
        // The record has no texture coordinates to rewrite.
        writable = length >= 28;
      }
      if ((uShift || vShift) && !(flags & MFF_TILED)) QASSERT(0, "Scrolling a non-tiled texture");
      if (writable && length >= 28) {
        int32_t u[4], v[4];
        for (int c = 0; c < 4; c++) {
          const uint8_t* b = record + c * 4;
          u[c] = b[0] * 256 + uShift + M3d_WobbleU(b);
          v[c] = b[1] * 256 + vShift + M3d_WobbleV(b);
        }
        // Only a face that carries the window word has one; any other repeats every page.
        const uint32_t window = ((flags & MFF_WINDOWED) == MFF_WINDOWED && length >= 32) ? mf->textureWindow : 0;
        // The low five bits give the horizontal repeat and the next five the vertical: 24 gives 8
        // * 2048, or 64 texels, and 0 gives a period of 0, meaning the whole page.
        const int32_t uPeriod = static_cast<int32_t>(((32 - (window & 31)) & 31) * 2048);
        const int32_t vPeriod = static_cast<int32_t>(((32 - ((window >> 5) & 31)) & 31) * 2048);
        if (!KeepWithinPage(u, uPeriod) || !KeepWithinPage(v, vPeriod))
          Log_Printf("Texture wibble of %s: a face cannot be kept within one texture page\n", r.name);
        for (int c = 0; c < 4; c++) {
          // Drops the fraction and the page bits, leaving the texel within the page.
          mf->uv[c * 2] = static_cast<uint8_t>((u[c] >> 8) & 255);
          mf->uv[c * 2 + 1] = static_cast<uint8_t>((v[c] >> 8) & 255);
        }
      }
      face += length;
    }
    group = next;
  }
}

void M3d_UpdateColourPulse(int region) {
  if (region < 0 || region >= MAXPSXS) return;
  SRegion& r = Regions[region];
  uint8_t* packet = r.colourPulse;
  if (!packet) return;
  SChunk chunk;
  if (!PacketChunk(r, packet, &chunk)) {
    Log_Printf("Colour pulse of %s refused: the packet lies outside its file\n", r.name);
    return;
  }
  if (chunk.tag != CHUNK_COLOURPULSE) {
    QASSERT(0, "Pointer doesn't point to a colour pulsing packet");
    return;
  }
  if (!r.colourTable) {
    QASSERT(0, "Pulsing a non-existent colour table");
    return;
  }
  const uint32_t now = static_cast<uint32_t>(M3dTick), before = static_cast<uint32_t>(M3dPreviousTick);
  // A tick that has gone backwards counts as one step, where the unsigned difference would be
  // enormous.
  const uint32_t delta = now < before ? 1u : now - before;
  uint8_t* end = packet + chunk.length;
  for (uint8_t* rec = packet; rec < end;) {
    if (end - rec < static_cast<ptrdiff_t>(PULSE_RECORD_HEADER)) {
      Log_Printf("Colour pulse of %s: a record lies outside its chunk\n", r.name);
      return;
    }
    // A record's header holds the colour index, the key count, the current key and the time spent
    // in it; each key is three colour bytes and an interval.
    const uint8_t index = rec[0];
    const uint8_t keys = rec[1];
    uint8_t* key = rec + PULSE_RECORD_HEADER;
    uint8_t* next = key + keys * PULSE_KEY_SIZE;
    if (next > end) {
      Log_Printf("Colour pulse of %s: keys outside their chunk\n", r.name);
      return;
    }
    if (keys == 0) {
      QASSERT(0, "Zero list length");
      rec = next;
      continue;
    }
    if (index >= r.colourCount) {
      Log_Printf("Colour pulse of %s: colour index %d out of range\n", r.name, index);
      rec = next;
      continue;
    }
    uint32_t total = 0;
    for (int k = 0; k < keys; k++) total += key[k * 4 + 3];
    if (total == 0) {
      // Every interval is zero: the keys could never be stepped through.
      QASSERT(0, "Zero interval");
      rec = next;
      continue;
    }
    // A stored key beyond the list starts the cycle again at key 0.
    uint32_t current = rec[2] < keys ? rec[2] : 0;
    uint64_t time = static_cast<uint64_t>(rec[3]) + delta;
    // A whole cycle from any key comes back to it having used up the total.
    if (time >= total) time %= total;
    // With intervals 10 and 20, key 0 at time 8 plus 5 ticks becomes key 1 at time 3. Keys with a
    // zero interval are passed over, so the division below has a nonzero divisor, and the time
    // left is below a byte-sized interval and fits its byte.
    while (time >= key[current * 4 + 3]) {
      time -= key[current * 4 + 3];
      current = current + 1 < keys ? current + 1 : 0;
    }
    rec[2] = static_cast<uint8_t>(current);
    rec[3] = static_cast<uint8_t>(time);
    const uint8_t* a = key + current * 4;
    // The last key blends towards the first, closing the cycle.
    const uint8_t* b = key + (current + 1 < keys ? current + 1 : 0) * 4;
    if (b[3] == 0) QASSERT(0, "Zero interval");
    const int32_t f = static_cast<int32_t>(time * 4096 / a[3]);
    uint8_t out[3];
    for (int c = 0; c < 3; c++) {
      const int32_t from = a[c] << 4, to = b[c] << 4;
      // The fraction is in 4096ths and the colours carry four extra bits. Going from 100 to 200 at
      // 3 of 20 ticks, f is 614 and the result is 1839, or 114 after the shift.
      int32_t v = ((from << 12) + (to - from) * f) >> 12;
      v >>= 4;
      out[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    // The whole word is replaced, first channel in the low byte and the top byte zero.
    r.colourTable[index] = static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
                           static_cast<uint32_t>(out[2]) << 16;
    rec = next;
  }
}
