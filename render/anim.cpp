/*
 * Turns an object's current animation and frame into one transform per part.
 * Decomp_GetAnimTransform checks the packet and picks the path: CHUNK_ANIMS with a step of 1
 * returns a pointer straight into the loaded packet, a larger step blends two key frames into the
 * shared TweenBuffer, and CHUNK_ANIMS2 decodes channel streams into a buffer kept by the object.
 * On that last path a whole animation is decoded once, and each new frame only composes its row
 * through the hierarchy, parents first. TweenBuffer is overwritten by the next tween, so its
 * contents must be used before another object is tweened.
 */
#include "render/anim.h"

#include <cstring>

#include "Pc/geom.h"
#include "Pc/log.h"
#include "core/memory.h"
#include "core/spool.h"

SShortMatrix TweenBuffer[TWEEN_BUFFER_PARTS];

namespace {

// Copies bytes instead of casting the pointer, because words in a packet need not be aligned.
int32_t Rd32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

int16_t Rd16(const uint8_t* p) {
  int16_t v;
  memcpy(&v, p, 2);
  return v;
}

int16_t Sat16(int64_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

// Wraps where Sat16 clamps: 32767 + 1 gives -32768. Delta keys rely on this to stay in 16 bits.
int16_t Add16(int32_t a, int32_t b) { return static_cast<int16_t>(a + b); }

// Writes previous + step, previous + 2 x step, ... for count frames, then the key.
void StepTo(int16_t*& out, int stride, int16_t previous, int32_t step, int count, int16_t key) {
  // The step is a truncated quotient, so the key is written exactly and rounding never carries
  // into the next interval. From 0 to key 10 over 4 frames the step is 2, giving 2, 4, 6, 10.
  int16_t v = previous;
  for (int i = 0; i < count; i++) {
    v = Add16(v, step);
    *out = v;
    out += stride;
  }
  *out = key;
  out += stride;
}

// MSB-first reader of w-bit signed deltas.
struct BitReader {
  const uint8_t* byte;
  const uint8_t* end;
  int bit;  // 0 = bit 7 of *byte

  // Widths here are 2 to 14 bits and bit is at most 7, so a delta ends within 21 bits and three
  // bytes always cover it.
  bool Read(int w, int32_t* out) {
    // The bytes that hold the delta's own bits must lie before end; the rest of the three
    // bytes read are looked at only for bits that the shift drops.
    if (byte + (bit + w - 1) / 8 >= end) return false;
    uint32_t b0 = byte[0];
    uint32_t b1 = byte + 1 < end ? byte[1] : 0;
    uint32_t b2 = byte + 2 < end ? byte[2] : 0;
    // Moves the delta's top bit to bit 31, so that the signed shift down also extends its sign.
    // With w 4, bit 0 and byte 0xE0 the result is -2.
    uint32_t v = ((b0 << 16) | (b1 << 8) | b2) << (bit + 8);
    *out = static_cast<int32_t>(v) >> (32 - w);
    bit += w;
    byte += bit >> 3;
    bit &= 7;
    return true;
  }
  // A partly used byte counts as consumed, since the next channel's stream starts on a whole byte.
  const uint8_t* Finish() const { return bit ? byte + 1 : byte; }
};

// Returns false so that a refusal can log and return in one statement; pointer functions add
// nullptr after a comma.
bool AnimLog(const char* what, int anim) {
  Log_Printf("Bad packet: %s (animation %d)\n", what, anim);
  return false;
}

// Breadth-first calculation order from the hierarchy; false (asserted) for a bad one.
bool BuildOrder(const SAnimPacket& p, uint16_t* order, uint16_t* rootOut) {
  // The order array is also the work queue: e walks the parts already placed while their children
  // are appended behind them. Parents 0, 0, 1, 0 give the order 0, 1, 3, 2.
  const int n = p.parts;
  int root = -1;
  for (int i = 0; i < n; i++) {
    uint16_t parent = static_cast<uint16_t>(Rd16(p.hierarchy + 2 * i));
    if (parent >= n) {
      Log_Printf("Bad packet: part %d has parent %d of %d parts\n", i, parent, n);
      return false;
    }
    // The root is the one part that names itself as its parent.
    if (parent == i) {
      if (root >= 0) {
        QASSERT(0, "More than one root in hierarchy");
        return false;
      }
      root = i;
    }
  }
  if (root < 0) {
    QASSERT(0, "No root found in hierarchy");
    return false;
  }
  order[0] = static_cast<uint16_t>(root);
  int count = 1;
  for (int e = 0; e < count; e++) {
    for (int i = 0; i < n; i++) {
      if (i == root || static_cast<uint16_t>(Rd16(p.hierarchy + 2 * i)) != order[e]) continue;
      if (count >= n) {
        QASSERT(0, "Error in calculating order");
        return false;
      }
      order[count++] = static_cast<uint16_t>(i);
    }
  }
  // Parts that form a loop apart from the root, such as two naming each other, are never appended
  // and show up here as a short count.
  if (count != n) {
    Log_Printf("Bad packet: %d of %d parts are not reached from the root\n", n - count, n);
    return false;
  }
  *rootOut = static_cast<uint16_t>(root);
  return true;
}

// The rows share one allocation with the result transforms and begin right behind them, so
// bufferParts must be set before this is used.
SEulerPivot* Rows(SAnimState* o) {
  return reinterpret_cast<SEulerPivot*>(o->decodeBuffer + o->bufferParts);
}

// Fills the rotation only; the caller sets the translation.
void MatrixOfAngles(const int16_t angle[3], SShortMatrix* out) {
  SMatrix m{};
  GeomFloat_AnglesToMatrixYXZ(CShortVector{angle[0], angle[1], angle[2]}, &m);
  memcpy(out->m, m.m, sizeof out->m);
}

SShortMatrix* Compressed(SAnimState* o, const SAnimPacket& p, uint32_t offset, uint32_t frames) {
  const int n = p.parts;
  QASSERT(n == static_cast<int>(Regions[o->region].modelCount),
          "LOD models in zapped PSXs not supported yet");
  if (n <= 0) return AnimLog("no parts", o->anim), nullptr;
  if (!p.hierarchy) {
    QASSERT(0, "Hierarchy required to decompress anim");
    return nullptr;
  }
  // The hierarchy holds one 16-bit parent index per part.
  if (p.hierarchySize < 2u * n) return AnimLog("hierarchy shorter than the parts", o->anim), nullptr;

  // The rows must hold the longest animation of the packet.
  uint32_t rows = 0;
  int32_t count = Rd32(p.data);
  // (A count beyond the pair table stops at the packet's end.)
  for (int a = 0; a < count; a++) {
    uint32_t off, f, s;
    if (!Anim_Entry(p, a, &off, &f, &s)) break;
    // Frame counts come from a 16-bit field, so the maximum also fits bufferRows.
    if (f > rows) rows = f;
  }
  bool fresh = false;
  // A buffer with spare rows is kept, so changing animation within the same packet does not
  // allocate again.
  if (o->decodeBuffer && (o->bufferParts != n || o->bufferRows < rows)) Decomp_FreeBuffers(o);
  if (!o->decodeBuffer) {
    // Each part takes 24 bytes for its result and 12 bytes per row. 10 parts and 50 rows need 240
    // + 6000 = 6240 bytes. The sum is 64-bit so that a large packet cannot wrap it to a small
    // size.
    const uint64_t bytes = 24ull * n + 12ull * n * rows;
    // A packet may ask for more than the pool holds; that is a refusal, not a stop.
    void* block = bytes < 0x7FFFFF00ull ? Mem_Alloc(static_cast<int32_t>(bytes < 8 ? 8 : bytes), 1, 0, nullptr)
                                        : nullptr;
    if (!block) {
      Log_Printf("Bad packet: no room for a decode buffer of %llu bytes\n",
                 static_cast<unsigned long long>(bytes));
      return nullptr;
    }
    memset(block, 0, static_cast<size_t>(bytes));
    o->decodeBuffer = static_cast<SShortMatrix*>(block);
    o->bufferParts = static_cast<uint16_t>(n);
    o->bufferRows = static_cast<uint16_t>(rows);
    QASSERT(o->calcOrder == nullptr, "CalculationOrder array already exists?");
    if (o->calcOrder) Mem_Free(o->calcOrder);
    o->calcOrder = static_cast<uint16_t*>(Mem_Alloc(n * 2 < 8 ? 8 : n * 2, 0, 1, nullptr));
    // On failure both blocks go, so a decode buffer never remains without a valid calculation
    // order.
    if (!BuildOrder(p, o->calcOrder, &o->root)) {
      Decomp_FreeBuffers(o);
      return nullptr;
    }
    fresh = true;
  }

  bool decodedNow = false;
  if (fresh || !o->decoded || o->lastAnim != o->anim) {
    // Cleared before decoding, because a stream that fails half way leaves rows mixed from two
    // animations.
    o->decoded = 0;
    // A refused animation stays refused without decoding it again every frame.
    if (o->refusedAnim == o->anim) return nullptr;
    const uint8_t* s = p.data + offset;
    const uint8_t* end = p.data + p.size;
    int16_t* base = reinterpret_cast<int16_t*>(Rows(o));
    for (int part = 0; part < n; part++)
      for (int ch = 0; ch < 6; ch++) {
        // Channels are stored one after another but written as columns: with 10 parts, part 2
        // channel 1 fills values 13, 73, 133 and so on. Each call returns where the next stream
        // begins.
        s = Decomp_DecodeChannel(s, end, base + part * 6 + ch, n * 6, static_cast<int>(frames));
        if (!s) {
          o->refusedAnim = o->anim;
          return AnimLog("channel stream runs past the packet", o->anim), nullptr;
        }
      }
    o->lastAnim = o->anim;
    o->decoded = 1;
    decodedNow = true;
  }

  SShortMatrix* result = o->decodeBuffer;
  // The same frame number in a newly decoded animation is a different pose, so decodedNow forces
  // the transforms to be composed again.
  if (!decodedNow && o->lastFrame == o->frame) return result;

  const SEulerPivot* row = Rows(o) + static_cast<size_t>(o->frame) * n;
  const uint16_t root = o->root;
  // The root has no parent, so its offset is used directly as its translation.
  MatrixOfAngles(row[root].angle, &result[root]);
  for (int i = 0; i < 3; i++) result[root].t[i] = row[root].offset[i];
  // The calculation order puts each parent ahead of its children, so the parent's matrix and
  // translation are already final here.
  for (int k = 1; k < n; k++) {
    const int part = o->calcOrder[k];
    const int parent = static_cast<uint16_t>(Rd16(p.hierarchy + 2 * part));
    const SShortMatrix& pm = result[parent];
    // Angles are absolute, so the parent's rotation is not multiplied in; it only turns the part's
    // offset.
    MatrixOfAngles(row[part].angle, &result[part]);
    for (int i = 0; i < 3; i++) {
      int64_t sum = 0;
      for (int j = 0; j < 3; j++) sum += int64_t{pm.m[i][j]} * row[part].offset[j];
      // Matrix entries have 12 fraction bits, 4096 being 1.0. The turned offset is clamped, but
      // adding the parent's translation wraps.
      result[part].t[i] = Add16(Sat16(sum >> 12), pm.t[i]);
    }
  }
  o->lastFrame = o->frame;
  return result;
}

// Blend is in 4096ths: from 100 to 200 at 1024 gives 125. It may exceed 4096 to run past b, which
// is why the result is clamped.
int16_t Interpolate(int16_t a, int16_t b, int32_t blend) {
  return Sat16(((int64_t{a} << 12) + (int64_t{b} - a) * blend) >> 12);
}

}  // namespace

bool Anim_RegionPacket(int region, SAnimPacket* p) {
  *p = SAnimPacket{};
  if (region < 0 || region >= MAXPSXS) return false;
  const SRegion& r = Regions[region];
  if (!r.animTable) return false;
  const uint8_t* image = r.image;
  uint32_t imageSize = r.imageSize;
  if (!imageSize && image) imageSize = static_cast<uint32_t>(Mem_GetAllocSize(r.image));
  const uint8_t* data = r.animTable;
  // The tag and the length lie in the 8 bytes before the table, so those must be inside the image
  // too.
  if (!image || data < image + 8 || data > image + imageSize) {
    Log_Printf("Bad packet: animation table of %s lies outside its file\n", r.name);
    return false;
  }
  uint32_t avail = static_cast<uint32_t>(image + imageSize - data);
  int32_t length = Rd32(data - 4);
  p->data = data;
  // A negative length, or one larger than the bytes left, is replaced by the bytes left.
  p->size = length >= 0 && static_cast<uint32_t>(length) < avail ? static_cast<uint32_t>(length) : avail;
  p->tag = Rd32(data - 8);
  p->parts = r.modelCount;
  // A hierarchy outside the image is left null without failing, since only compressed animations
  // need it.
  if (r.hierarchy && r.hierarchy >= image && r.hierarchy <= image + imageSize) {
    p->hierarchy = r.hierarchy;
    p->hierarchySize = static_cast<uint32_t>(image + imageSize - r.hierarchy);
  }
  // Guarantees the count word, which callers then read without a check of their own.
  if (p->size < 4) {
    Log_Printf("Bad packet: animation table of %s is empty\n", r.name);
    return false;
  }
  return true;
}

bool Anim_Entry(const SAnimPacket& p, int a, uint32_t* offset, uint32_t* frames, uint32_t* step) {
  int32_t count = Rd32(p.data);
  // Pairs are 8 bytes each after the count word; animation 2 takes bytes 20 to 27 and needs a size
  // of at least 28.
  if (a < 0 || a >= count || 4 + 8ull * a + 8 > p.size) return false;
  const uint8_t* pair = p.data + 4 + 8 * a;
  *offset = static_cast<uint32_t>(Rd32(pair));
  // For CHUNK_ANIMS the word 0x0003000A means 10 frames with a key step of 4.
  uint32_t word = static_cast<uint32_t>(Rd32(pair + 4));
  *frames = word & 0xFFFF;
  *step = p.tag == CHUNK_ANIMS ? (word >> 16) + 1 : 1;
  return true;
}

const uint8_t* Decomp_DecodeChannel(const uint8_t* s, const uint8_t* end, int16_t* out, int stride,
                                    int frames) {
  if (frames <= 0 || s >= end) return nullptr;
  // The low four bits choose the coding: 15 is all zeros with no data, 14 one constant, 0 full
  // 16-bit keys, and 1 to 13 deltas of type + 1 bits. The high four bits are the key spacing less
  // 1.
  const int type = s[0] & 0x0F;
  const int m = (s[0] >> 4) + 1;
  // After the first value come n intervals of m frames and a shorter one of d. 12 frames at
  // spacing 4 give n 2 and d 3: 1 + 8 + 3 = 12.
  const int n = m == 1 ? frames - 1 : (frames - 1) / m;
  const int d = m == 1 ? 0 : (frames - 1) % m;
  s++;
  if (type == 15) {
    for (int f = 0; f < frames; f++) out[static_cast<ptrdiff_t>(f) * stride] = 0;
    return s;
  }
  if (end - s < 2) return nullptr;
  int16_t previous = Rd16(s);
  s += 2;
  if (type == 14) {
    for (int f = 0; f < frames; f++) out[static_cast<ptrdiff_t>(f) * stride] = previous;
    return s;
  }
  *out = previous;
  out += stride;
  if (type == 0) {
    // The short last interval has a key of its own, so all keys are checked at once before
    // reading.
    const int keys = n + (d > 0 ? 1 : 0);
    if ((end - s) / 2 < keys) return nullptr;
    for (int i = 0; i < n; i++) {
      int16_t key = Rd16(s);
      s += 2;
      StepTo(out, stride, previous, (int32_t{key} - previous) / m, m - 1, key);
      previous = key;
    }
    if (d > 0) {
      int16_t key = Rd16(s);
      s += 2;
      StepTo(out, stride, previous, (int32_t{key} - previous) / d, d - 1, key);
    }
    return s;
  }
  const int w = type + 1;
  BitReader bits{s, end, 0};
  for (int i = 0; i < n; i++) {
    int32_t delta;
    if (!bits.Read(w, &delta)) return nullptr;
    // The delta is between keys, not frames, so it is divided by the spacing to get the step.
    int16_t key = Add16(previous, delta);
    StepTo(out, stride, previous, delta / m, m - 1, key);
    previous = key;
  }
  if (d > 0) {
    int32_t delta;
    if (!bits.Read(w, &delta)) return nullptr;
    StepTo(out, stride, previous, delta / d, d - 1, Add16(previous, delta));
  }
  return bits.Finish();
}

// Also works on an object with no buffers. Clearing refusedAnim lets a refused animation be tried
// again after a new allocation.
void Decomp_FreeBuffers(SAnimState* o) {
  if (o->decodeBuffer) Mem_Free(o->decodeBuffer);
  if (o->calcOrder) Mem_Free(o->calcOrder);
  o->decodeBuffer = nullptr;
  o->calcOrder = nullptr;
  o->root = ANIM_NO_ROOT;
  o->decoded = 0;
  o->lastFrame = -1;
  o->refusedAnim = -1;
  o->bufferParts = o->bufferRows = 0;
}

SShortMatrix* Decomp_GetAnimTransform(SAnimState* o) {
  QASSERT(o != nullptr, "NULL pSuper sent to Decomp_GetAnimTransform");
  if (!o) return nullptr;
  SAnimPacket p;
  if (!Anim_RegionPacket(o->region, &p)) {
    QASSERT(0, "NULL pAnimFile in pSuper");
    return nullptr;
  }
  uint32_t offset, frames, step;
  int32_t count = Rd32(p.data);
  // A negative count is refused here as well, since anim is unsigned.
  if (o->anim >= count) {
    QASSERT(0, "Bad anim number in pSuper");
    return nullptr;
  }
  if (!Anim_Entry(p, o->anim, &offset, &frames, &step))
    return AnimLog("pair table runs past the packet", o->anim), nullptr;
  if (frames == 0) {
    QASSERT(0, "Can't play animation %d that is unloaded", o->anim);
    return nullptr;
  }
  if (o->frame < 0 || static_cast<uint32_t>(o->frame) >= frames) {
    QASSERT(0, "Bad frame number in pSuper");
    return nullptr;
  }
  if (offset > p.size) return AnimLog("frame data offset beyond the packet", o->anim), nullptr;

  if (p.tag == CHUNK_ANIMS) {
    const uint64_t parts = p.parts > 0 ? static_cast<uint64_t>(p.parts) : 0;
    if (step <= 1) {
      if (parts == 0 || offset + (uint64_t{frames} * parts) * 24 > p.size)
        return AnimLog("stored transforms run past the packet", o->anim), nullptr;
      // The result points into the packet itself, so writing through it would alter the loaded
      // animation.
      return reinterpret_cast<SShortMatrix*>(const_cast<uint8_t*>(p.data) + offset +
                                             static_cast<size_t>(o->frame) * parts * 24);
    }
    return M3dUtils_FillTweenBuffer(o) ? TweenBuffer : nullptr;
  }
  if (p.tag != CHUNK_ANIMS2) {
    Log_Printf("Bad packet\n");
    return nullptr;
  }
  return Compressed(o, p, offset, frames);
}

bool M3dUtils_FillTweenBuffer(SAnimState* o) {
  SAnimPacket p;
  if (!Anim_RegionPacket(o->region, &p)) return false;
  uint32_t offset, frames, step;
  if (!Anim_Entry(p, o->anim, &offset, &frames, &step) || step <= 1) return false;
  if (p.parts > TWEEN_BUFFER_PARTS) {
    QASSERT(0, "Too many parts for TweenBuffer");
    return false;
  }
  return M3dUtils_TweenParts(p.parts * 12, static_cast<int>(step), p.data + offset, o, 0, p.parts);
}

bool M3dUtils_TweenParts(int values, int step, const uint8_t* animData, SAnimState* o, int first,
                         int count) {
  SAnimPacket p;
  if (!Anim_RegionPacket(o->region, &p) || step <= 0) return false;
  uint32_t offset, frames, ignored;
  if (!Anim_Entry(p, o->anim, &offset, &frames, &ignored)) return false;
  const int parts = p.parts;
  const int e = o->frame;
  const int h = static_cast<int>(frames);
  if (parts <= 0 || first < 0 || count <= 0 || first + count > parts ||
      first + count > TWEEN_BUFFER_PARTS || e < 0 || e >= h)
    return AnimLog("tween of parts or frame out of range", o->anim);
  // Limits the values to the parts asked for, which the check above has already fitted to
  // TweenBuffer.
  if (values > count * 12) values = count * 12;
  // Every key up to the last frame must lie inside the packet.
  const uint64_t keys = static_cast<uint64_t>(h - 1) / step + 1;
  if (animData < p.data || animData > p.data + p.size ||
      static_cast<uint64_t>(animData - p.data) + keys * parts * 24 > p.size)
    return AnimLog("key frames run past the packet", o->anim);

  // The key at or before the frame: frame 6 at step 4 lies between keys 4 and 8, with blend 2048.
  const int a = e - e % step;
  const int b = a + step;
  int from, to;
  int32_t blend;
  if (b < h) {
    from = a, to = b;
    blend = ((e % step) * 4096) / step;
  } else if (o->playMode == ANIM_PLAY_CYCLE) {
    // Past the last key a cycling animation returns to key 0 over the frames that remain. With 10
    // frames and step 4, frame 9 is halfway from key 8 to key 0.
    from = a, to = 0;
    blend = ((e % step) * 4096) / (h - a);
  } else {
    // Otherwise the motion of the last two keys is carried on. In the same case frame 9 runs from
    // key 4 through key 8 at blend 5120, or 1.25. With a single key a equals a2, so blend is set
    // to 0 to avoid dividing by zero.
    const int a2 = a - step > 0 ? a - step : 0;
    from = a2, to = a;
    blend = b == step ? 0 : ((e - a2) * 4096) / (a - a2);
  }
  // Takes a frame number that is a multiple of step; a stored key holds 24 bytes for every part of
  // the model.
  auto key = [&](int k) {
    return reinterpret_cast<const uint8_t*>(animData) + (static_cast<size_t>(parts) * (k / step)) * 24 +
           static_cast<size_t>(first) * 24;
  };
  const uint8_t* ka = key(from);
  const uint8_t* kb = key(to);
  int16_t* outValues = reinterpret_cast<int16_t*>(&TweenBuffer[first]);
  for (int i = 0; i < values; i++) {
    int16_t va = Rd16(ka + 2 * i);
    outValues[i] = blend == 0 ? va : Interpolate(va, Rd16(kb + 2 * i), blend);
  }
  return true;
}
