/*
 * Records each skater's frames as a packed bit stream and plays them back by decoding the same
 * stream. Most fields are stored as differences from the state kept in VInfo, so a stream can only
 * be read in order from a rewind, and Video_RecordFrame and DecodeFrame must agree on field order,
 * widths and how that state moves on. Blocks come from Video_AllocStreams or from a loaded replay,
 * and a rewind for writing or reading must come before the first frame. Splats, trick objects and
 * sounds are noted during play and go out with a later recorded frame.
 */
#include "skater/replay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/gamemain.h"
#include "core/memory.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "modes/career.h"
#include "objects/gameobject.h"
#include "objects/item.h"
#include "objects/trigger.h"
#include "Pc/geom.h"
#include "Pc/log.h"
#include "Pc/timer.h"
#include "render/m3d.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/tricks.h"
#include "skater/video.h"

// One record per player. VMode of the first one decides for both players whether events are noted.
VInfo GVInfo[2];

namespace {

// The blocks this module allocated (a loaded replay may point a record elsewhere).
uint8_t* gAllocated[2];

// Class tables: the width of each class.
constexpr int kPosWidths[] = {3, 4, 5, 7, 8, 16, 20};
// Twelve bits hold any wrapped angle change, -2048 to 2047, so the last class fits every case.
constexpr int kAngleWidths[] = {2, 4, 5, 6, 7, 9, 12};
// Class 0 has no value bits: the spin went exactly as predicted.
constexpr int kSpinWidths[] = {0, 6, 7, 8, 12};
constexpr int kMaxClassOnes = 6;

// Pending events of each player's stream, and the sound-event queue.
struct SPendingEvents {
  int splat;      // 0 none, else body part + 1
  int trickOb;    // 0 none, else list position + 1
};
SPendingEvents gEvents[2];
struct SSoundEvent {
  int command;
  int id;
};
SSoundEvent gSounds[VIDEO_SOUND_QUEUE];
int gSoundCount;

// Shifting a 32-bit value by 32 is undefined, hence the separate case for a full word.
uint32_t Mask(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

// Puts the prediction state at zero, where recorder and reader must both begin. bitCount is left
// to the two callers, because it means different things for reading and writing.
void Rewind(VInfo* v) {
  v->pCursor = v->pStreamStart;
  v->bits = 0;
  v->prevState = v->prevAnim = v->prevFrame = 0;
  for (int i = 0; i < 3; i++) {
    v->euler[i] = v->prevEuler[i] = 0;
    v->p1[i] = v->p2[i] = 0;
  }
  v->prevSpinAngle = v->prevSpinResidual = 0;
  v->overrun = 0;
}

// Logs only the first overrun after a rewind; the flag stays set, and Video_FramesWithin uses it
// to see where a stream ends.
void ReportOverrun(VInfo* v, const char* what) {
  if (!v->overrun) Log_Printf("Replay stream %s past the end of its block\n", what);
  v->overrun = 1;
}

// The widths must rise, as the first one that is wide enough is taken: a need of 6 bits picks
// position class 3, width 7. A need beyond the table gets the last class, and the value is then
// cut to that width.
template <size_t N>
int PickClass(const int (&widths)[N], int need) {
  for (size_t k = 0; k < N; k++)
    if (widths[k] >= need) return static_cast<int>(k);
  return static_cast<int>(N) - 1;
}

// k one-bits then a zero; the class of six ones has no zero after it.
void WriteClass(VInfo* v, int k) {
  // Class 2 goes out as 1, 1, 0. With six ones the reader stops counting by itself, so the closing
  // zero is saved.
  if (k > 0) Video_WriteBits(v, Mask(k), k);
  if (k < kMaxClassOnes) Video_WriteBits(v, 0, 1);
}

int ReadClass(VInfo* v) {
  int k = 0;
  while (k < kMaxClassOnes && Video_ReadBit(v)) k++;
  return k;
}

// An optional event field: 0, or 1 and the value (held as value + 1, 0 for none), which is
// then cleared.
void WriteEvent(VInfo* v, int* pending, int width, const char* tooLarge) {
  if (!*pending) {
    Video_WriteBits(v, 0, 1);
    return;
  }
  QASSERT(*pending - 1 < (1 << width), "%s", tooLarge);
  Video_WriteBits(v, 1, 1);
  Video_WriteBits(v, static_cast<uint32_t>(*pending - 1), width);
  *pending = 0;
}

// Takes the short way round the circle of 4096: from 4090 to 5 the raw change is -4085, which
// becomes 11, and the way back gives -11.
int WrapDelta(int d) {
  d &= 4095;
  return d >= 2048 ? d - 4096 : d;
}

// One frame as read from the stream.
struct SFrame {
  int32_t pos[3];  // whole units
  int16_t angles[3];
  int stateChanged, state;
  int animChanged, anim;
  int frame;
  int stance;
  int spinOn, spinAngle;
  int step;  // ticks
  int sound, soundCommand, soundId;
  int events, splat, splatPart, trickOb, trickObIndex;
};

// Reads one frame and moves the record's previous state on, as playing it would.
void DecodeFrame(VInfo* v, SFrame* f) {
  *f = SFrame{};
  int k = ReadClass(v);
  const int pw = kPosWidths[k];
  int32_t r[3];
  for (int i = 0; i < 3; i++) r[i] = Video_ReadSignedBits(v, pw);
  for (int i = 0; i < 3; i++) {
    // The stored value is the error against motion at constant speed. With 100 and 110 behind it
    // the guess is 120, so a position of 121 was stored as 1. Right after a rewind the history is
    // zero and the whole position is stored.
    f->pos[i] = r[i] + 2 * v->p1[i] - v->p2[i];
    v->p2[i] = v->p1[i];
    v->p1[i] = f->pos[i];
  }
  k = ReadClass(v);
  const int aw = kAngleWidths[k];
  int32_t d[3];
  for (int i = 0; i < 3; i++) d[i] = Video_ReadSignedBits(v, aw);
  for (int i = 0; i < 3; i++) {
    v->euler[i] = static_cast<int16_t>((v->prevEuler[i] + d[i]) & 4095);
    v->prevEuler[i] = v->euler[i];
    f->angles[i] = v->euler[i];
  }
  f->stateChanged = Video_ReadBit(v);
  if (f->stateChanged) v->prevState = static_cast<int>(Video_ReadBits(v, 4));
  f->state = v->prevState;
  f->animChanged = Video_ReadBit(v);
  if (f->animChanged) v->prevAnim = static_cast<int>(Video_ReadBits(v, 8));
  f->anim = v->prevAnim;
  // A set bit brings the full frame number in 8 bits; otherwise 2 bits tell how far it advanced, 0
  // to 3.
  if (Video_ReadBit(v)) v->prevFrame = static_cast<int>(Video_ReadBits(v, 8));
  else v->prevFrame += static_cast<int>(Video_ReadBits(v, 2));
  f->frame = v->prevFrame;
  f->stance = Video_ReadBit(v);
  f->spinOn = Video_ReadBit(v);
  if (f->spinOn) {
    k = ReadClass(v);
    // Codes beyond the script spin table only come from a damaged stream.
    if (k >= static_cast<int>(std::size(kSpinWidths))) {
      ReportOverrun(v, "has a spin class beyond its table, read");
      k = static_cast<int>(std::size(kSpinWidths)) - 1;
    }
    const int sw = kSpinWidths[k];
    if (sw) {
      const int32_t res = Video_ReadSignedBits(v, sw);
      // The guess is the last angle plus the last correction, not plus the last step. Angles 100,
      // 250, 400 are stored as 100, 50, 100 and come back as 0+0+100, 100+100+50 and 250+50+100.
      f->spinAngle = v->prevSpinAngle + v->prevSpinResidual + res;
      v->prevSpinAngle = f->spinAngle;
      v->prevSpinResidual = res;
    } else {
      f->spinAngle = v->prevSpinAngle + v->prevSpinResidual;
      v->prevSpinAngle = f->spinAngle;
      v->prevSpinResidual = 0;
    }
  } else {
    // The recorder clears the same two values when no spin runs, so the next spin starts from zero
    // on both sides.
    v->prevSpinAngle = v->prevSpinResidual = 0;
  }
  f->step = static_cast<int>(Video_ReadBits(v, 2)) + 2;
  f->sound = Video_ReadBit(v);
  if (f->sound) {
    f->soundCommand = Video_ReadBit(v);
    f->soundId = static_cast<int>(Video_ReadBits(v, 9));
  }
  f->events = Video_ReadBit(v);
  if (f->events) {
    f->splat = Video_ReadBit(v);
    if (f->splat) f->splatPart = static_cast<int>(Video_ReadBits(v, 2));
    f->trickOb = Video_ReadBit(v);
    if (f->trickOb) f->trickObIndex = static_cast<int>(Video_ReadBits(v, 9));
  }
}

int PlayerOf(const CRuvak* s) { return s && s->mPlayer == 1 ? 1 : 0; }

// Whether the animation keeps the board's parts shown at this frame.
bool BoardPartsShown(int anim, int frame) {
  switch (anim) {
    case 44: case 46: case 54: case 55: case 136: case 138: case 177: case 203:
      return true;
    case 137: return frame >= 22;
    case 204: return frame <= 37;
    case 206: return frame <= 35;
    case 207: return frame <= 25;
    default: return false;
  }
}

// A trick object claimed in the recorded run: lit grey and its links pulsed.
void ReplayTrickObClaim(int index) {
  // The index counts from the head of TrickObList, so the list must have the order it had while
  // recording. An index past its end, or an object without checksum or item, is passed over.
  CTrickOb* t = TrickObList;
  for (int i = 0; t && i < index; i++) t = t->mNext;
  if (!t) return;
  int32_t checksum;
  if (!Trig_GetChecksum(t->mNode, &checksum)) return;
  CItem* item = Spool_FindItemByChecksum(static_cast<uint32_t>(checksum));
  if (!item) return;
  item->mRenderFlags |= 0x10;
  item->mTint = 0x202020;
  if (Trig_LinkCount(t->mNode) > 0) Trig_SendPulseToLinks(Trig_GetLinksPointer(t->mNode));
}

// The triggers and level objects along the replayed path, as they fire in play.
void TouchAlongPath(CRuvak* s, const VInfo* v) {
  // Needs DecodeFrame to have run, which leaves this frame's move in p2 to p1. An all-zero p2 is
  // taken as no earlier position yet; without this test the first frame would sweep a line from
  // the world's origin.
  if (v->p2[0] == 0 && v->p2[1] == 0 && v->p2[2] == 0) return;
  SCollisionLine line{};
  line.start = CVector{v->p2[0] * 4096, v->p2[1] * 4096, v->p2[2] * 4096};
  line.end = CVector{v->p1[0] * 4096, v->p1[1] * 4096, v->p1[2] * 4096};
  M3dColij_InitLine(&line);
  line.includeTriggers = 1;
  const int bit = 1 << PlayerOf(s);
  Trig_ClearTouchBits(bit);
  // Triggers fired by the line take their skater from these globals, so they are set around the
  // query and put back afterwards for whatever step was already running.
  CGameObject* toucher = GCollisionSkater;
  CRuvak* current = pCurrentSkater;
  GCollisionSkater = s;
  pCurrentSkater = s;
  if (ZoneGrid.valid) M3dZone_CollideLine(&line, 0);
  GCollisionSkater = toucher;
  pCurrentSkater = current;
  Trig_RearmTriggers(bit);
  CVector hit;
  if (CGameObject* o = M3dColij_FindObjectOnLine(line.start, line.end, &hit, BaddyList, nullptr, 4096))
    o->Hit(0, line.end, s);
}

// Built from single bytes, so the block needs no alignment and is read as little-endian on any
// machine.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

}  // namespace

// ---- Blocks ----

void Video_AllocStreams() {
  for (int i = 0; i < 2; i++) {
    VInfo& v = GVInfo[i];
    // With one player the second record gets null pointers, which makes recording and playing turn
    // away from it.
    if (i == 1 && GNumPlayers != 2) {
      v.pBlockStart = v.pHeader = v.pStreamStart = v.pCursor = v.pStreamEnd = nullptr;
      break;
    }
    // A block from an earlier call is kept and used again. The pointers below are set either way,
    // so a record that pointed at a loaded replay returns to its own block.
    if (!gAllocated[i]) gAllocated[i] = static_cast<uint8_t*>(Mem_Alloc(VIDEO_STREAM_SIZE, 0, 1, nullptr));
    QASSERT(gAllocated[i], i == 0 ? "no stream 1" : "no stream 2");
    QASSERT((reinterpret_cast<uintptr_t>(gAllocated[i]) & 3) == 0, "Bad val");
    v.pBlockStart = gAllocated[i];
    v.pHeader = v.pBlockStart ? v.pBlockStart + VIDEO_HEADER_OFFSET : nullptr;
    v.pStreamStart = v.pBlockStart ? v.pBlockStart + VIDEO_STREAM_OFFSET : nullptr;
    v.pStreamEnd = v.pBlockStart ? v.pBlockStart + VIDEO_STREAM_SIZE : nullptr;
    v.pCursor = v.pStreamStart;
  }
}

void Video_FreeStreams() {
  for (int i = 0; i < 2; i++) {
    // Frees by gAllocated and not by pBlockStart, which may point at a loaded replay that this
    // module did not allocate.
    if (gAllocated[i]) Mem_Free(gAllocated[i]);
    gAllocated[i] = nullptr;
    GVInfo[i] = VInfo{};
  }
}

void Video_WriteHeader(SVideoHeader* h, int player) {
  if (player != 0 && player != 1) {
    QASSERT(0, "bad skaternum");
    return;
  }
  if (!h) return;
  const VInfo& v = GVInfo[player];
  h->frameCount = v.frameCount;
  memcpy(h->highlights, v.highlights, sizeof h->highlights);
  h->numSkaters = static_cast<int16_t>(GNumPlayers);
  for (int i = 0; i < 2; i++) {
    CRuvak* s = GSkaters[i];
    if (!s) continue;
    h->skater[i] = static_cast<uint8_t>(s->mSkaterId);
    h->costume[i] = static_cast<uint8_t>(GSkaterManager.GetCostume(i));
    const int row = s->mSkaterId;
    // Only skaters whose profile has flag 2 store custom data: the slot that refers to this row is
    // copied to custom0 or custom1 according to the player.
    if (row >= 0 && row < GSkaterProfileCount && (GSkaterProfiles[row].flags & 2)) {
      for (int n = 0; n < CUSTOM_SLOTS; n++) {
        if (Get_Custom_Skater(n) != row) continue;
        Log_Printf("SAVING CUSTOM SKATER INFO to Video Header\n");
        memcpy(i == 0 ? &h->custom0 : &h->custom1, &GCustomInfo[n], sizeof(SCustomInfo));
        break;
      }
    }
  }
  h->level = static_cast<int16_t>(GLevel);
  h->gameType = static_cast<int16_t>(GGameType);
  h->zero = 0;
  if (GGameType == 1) {
    // One bit for each of three goal types in game type 1; the other game types store all three as
    // done.
    h->goalsDone = static_cast<uint8_t>((Career_GotGoalOfType(6) ? 1 : 0) | (Career_GotGoalOfType(1) ? 2 : 0) |
                                        (Career_GotGoalOfType(3) ? 4 : 0));
  } else {
    h->goalsDone = 7;
  }
  // A level outside the career table falls back to entry 0, so the lookup stays inside
  // careerFlags.
  const int level = GLevel >= 0 && GLevel < CAREER_LEVELS ? GLevel : 0;
  h->progress = Career_GetProgress(GSkaterManager.GetCurrentSkater())->careerFlags[level];
  h->levelWords[0] = GLevelWords[0];
  h->levelWords[1] = GLevelWords[1];
  Log_Printf("\nStoring money mask in header %lx,%lx\n", static_cast<unsigned long>(GLevelWords[0]),
             static_cast<unsigned long>(GLevelWords[1]));
}

bool Video_CheckBlock(const uint8_t* block, size_t size, bool firstPlayer) {
  // The size comes first, because the checks below read header fields straight from the block.
  if (!block || size < REPLAY_BUFFER_SIZE) {
    Log_Printf("Replay block of %lu bytes refused: %d are needed\n", static_cast<unsigned long>(size),
               REPLAY_BUFFER_SIZE);
    return false;
  }
  const int32_t frames = Read32(block + offsetof(SVideoHeader, frameCount));
  if (frames < 0 || frames > VIDEO_MAX_SAVED_FRAMES) {
    Log_Printf("Replay block refused: %d frames do not fit its stream\n", frames);
    return false;
  }
  const int16_t skaters = static_cast<int16_t>(Read16(block + offsetof(SVideoHeader, numSkaters)));
  // The skater count is checked only in the first player's block.
  if (firstPlayer && skaters != 1 && skaters != 2) {
    Log_Printf("Replay block refused: %d skaters\n", skaters);
    return false;
  }
  for (int i = 0; i < VIDEO_HIGHLIGHTS; i++) {
    // An entry is 8 bytes: start frame, end frame and a 32-bit word. A zero word marks the entry
    // as unused, and its frames are then not checked.
    const uint8_t* h = block + offsetof(SVideoHeader, highlights) + 8 * i;
    const int start = static_cast<int16_t>(Read16(h)), end = static_cast<int16_t>(Read16(h + 2));
    if (Read32(h + 4) == 0) continue;
    if (start < 0 || end < start || end > VIDEO_LAST_HIGHLIGHT_FRAME) {
      Log_Printf("Replay block refused: highlight %d runs from frame %d to %d\n", i, start, end);
      return false;
    }
  }
  return true;
}

// The record points into the caller's block without copying it, so the block must stay alive as
// long as the record is used. A refused block leaves the record as it was.
bool Video_AttachLoadedBlock(int player, uint8_t* block, size_t size) {
  if (player != 0 && player != 1) return false;
  if (!Video_CheckBlock(block, size, player == 0)) return false;
  VInfo& v = GVInfo[player];
  v.pBlockStart = block;
  v.pHeader = block;
  v.pStreamStart = block + VIDEO_STREAM_OFFSET;
  // Reading stops at the end of the loaded data or at the regular stream size, whichever comes
  // first.
  v.pStreamEnd = block + std::min<size_t>(size, VIDEO_STREAM_SIZE);
  v.frameCount = Read32(block + offsetof(SVideoHeader, frameCount));
  memcpy(v.highlights, block + offsetof(SVideoHeader, highlights), sizeof v.highlights);
  Video_RewindForReading(&v);
  return true;
}

void Video_RewindForReading(VInfo* v) {
  Rewind(v);
  // When reading, bitCount is the number of unread bits left in bits; zero makes the first read
  // fetch a word.
  v->bitCount = 0;
}

void Video_RewindForWriting(VInfo* v) {
  Rewind(v);
  // When writing, bitCount is the number of free bits in bits, so 32 means an empty word.
  v->bitCount = 32;
}

// ---- Bits ----

void Video_WriteBits(VInfo* v, uint32_t value, int n) {
  if (n < 0 || n > 32) {
    QASSERT(0, "Bits must be 0..32");
    return;
  }
  if (n == 0) return;
  // Cuts off the sign bits of a negative value, which would otherwise spill into the fields after
  // it.
  value &= Mask(n);
  const int free = v->bitCount;
  const int used = 32 - free;
  // Strictly less: a value that fits exactly takes the path below and stores the word, so bitCount
  // never rests at 0 while writing.
  if (n < free) {
    v->bits |= value << used;
    v->bitCount = free - n;
    return;
  }
  // This value fills the word: store it and start the next with what is left over.
  const uint32_t word = used == 0 ? value : (v->bits | (value << used));
  if (v->pCursor && v->pStreamEnd && v->pCursor + 4 <= v->pStreamEnd) {
    memcpy(v->pCursor, &word, 4);
    v->pCursor += 4;
  } else {
    ReportOverrun(v, "written");
  }
  // With 4 bits free and a 6-bit value, the low 4 bits complete the old word, the upper 2 start
  // the new one and 30 bits are free. When nothing is left over the shift is skipped, as free may
  // be 32.
  const int left = n - free;
  v->bits = left == 0 ? 0 : value >> free;
  v->bitCount = 32 - left;
}

// Stores the last, partly filled word with zeros in its unused bits. Without this call after the
// last frame, up to 31 recorded bits would stay in the record and miss the block.
void Video_FlushBits(VInfo* v) {
  if (v->bitCount >= 32) return;
  if (v->pCursor && v->pStreamEnd && v->pCursor + 4 <= v->pStreamEnd) {
    memcpy(v->pCursor, &v->bits, 4);
    v->pCursor += 4;
  } else {
    ReportOverrun(v, "written");
  }
  v->bits = 0;
  v->bitCount = 32;
}

uint32_t Video_ReadBits(VInfo* v, int n) {
  if (n < 1 || n > 32) {
    QASSERT(0, "Bits must be 1..32");
    return 0;
  }
  if (v->bitCount >= n) {
    const uint32_t out = v->bits & Mask(n);
    v->bits = n == 32 ? 0 : v->bits >> n;
    v->bitCount -= n;
    return out;
  }
  // The old word supplies the low bits and the next word the rest: with 4 bits left and 10 wanted,
  // 6 come from the new word, are shifted up by 4, and 26 remain. Past the end of the block the
  // missing bits read as zero.
  const int have = v->bitCount;
  uint32_t out = have ? v->bits : 0;
  uint32_t word = 0;
  if (v->pCursor && v->pStreamEnd && v->pCursor >= v->pStreamStart && v->pCursor + 4 <= v->pStreamEnd) {
    memcpy(&word, v->pCursor, 4);
    v->pCursor += 4;
  } else {
    ReportOverrun(v, "read");
  }
  const int need = n - have;
  out |= (word & Mask(need)) << have;
  v->bits = need == 32 ? 0 : word >> need;
  v->bitCount = 32 - need;
  return out;
}

int32_t Video_ReadSignedBits(VInfo* v, int n) {
  const uint32_t u = Video_ReadBits(v, n);
  if (n >= 32 || n < 1) return static_cast<int32_t>(u);
  const uint32_t sign = 1u << (n - 1);
  // Extends the sign without a branch: for n = 3 the bits 110 are 6, 6 ^ 4 = 2, and 2 - 4 = -2.
  return static_cast<int32_t>((u ^ sign) - sign);
}

int Video_ReadBit(VInfo* v) { return static_cast<int>(Video_ReadBits(v, 1)); }

// The smallest two's complement width, at least 2: values from -2 to 1 need 2 bits, 3 needs 3 and
// 4 needs 4. The limits are computed in 64 bits so that they cannot overflow.
int BitsNeeded(int32_t v) {
  int w = 2;
  while (w < 32 && (v < -(int64_t{1} << (w - 1)) || v > (int64_t{1} << (w - 1)) - 1)) w++;
  return w;
}

// The rotations that peel the angles off act from the left (R x M): the matrix is built as
// Ry x Rx x Rz, so taking Y off first leaves Rx x Rz, whose middle row gives Z.
namespace {
void RotateFromLeftY(int32_t angle, SMatrix* m) {
  // Transposing, turning by the opposite angle and transposing back amounts to a turn applied from
  // the left.
  SMatrix t{};
  GeomFloat_TransposeRotation(m, &t);
  GeomFloat_RotateMatrixY(-angle, &t);
  GeomFloat_TransposeRotation(&t, m);
}
}  // namespace

void Video_MatrixToEuler(const SMatrix& in, int16_t out[3]) {
  SMatrix m = in;
  // The sign of column 1 is turned here and turned back in Video_PlayFrame after the matrix is
  // rebuilt, so the two places must change together.
  for (int r = 0; r < 3; r++) m.m[r][1] = static_cast<int16_t>(-m.m[r][1]);
  const int32_t y = GeomFloat_Atan2(m.m[0][2], m.m[2][2]);
  RotateFromLeftY(-y, &m);
  const int32_t x = GeomFloat_Atan2(-m.m[1][2], m.m[2][2]);
  RotateFromLeftY(-x, &m);
  const int32_t z = GeomFloat_Atan2(m.m[1][0], m.m[1][1]);
  out[0] = static_cast<int16_t>(x & 4095);
  out[1] = static_cast<int16_t>(y & 4095);
  out[2] = static_cast<int16_t>(z & 4095);
}

// ---- Frames ----

void Video_RecordFrame(CRuvak* s) {
  if (!s) return;
  const int player = PlayerOf(s);
  VInfo* v = &GVInfo[player];
  if (!v->pStreamStart || !v->pCursor || !v->pStreamEnd) {
    ReportOverrun(v, "has no block and was not");
    return;
  }
  // The longest frame takes 177 bits. With up to 31 bits still waiting in the record that stores
  // at most six words, the 24 bytes kept here. When they are not there, recording stops and this
  // frame is not stored.
  if (v->pCursor + 24 >= v->pStreamEnd) {
    Video_Stop(s);
    return;
  }
  // 1. Position: the second difference of the whole-unit positions.
  int32_t pos[3], r[3];
  int need = 2;
  for (int i = 0; i < 3; i++) {
    // The fraction is dropped before the difference is taken, so recorder and reader predict from
    // the same whole numbers and rounding errors do not add up.
    pos[i] = s->mPos[i] >> 12;
    r[i] = pos[i] - 2 * v->p1[i] + v->p2[i];
    need = std::max(need, BitsNeeded(r[i]));
  }
  QASSERT(need <= 20, "Ack! Too many PosBits!");
  // All three axes share one class, chosen by the one that needs the most bits.
  int k = PickClass(kPosWidths, need);
  WriteClass(v, k);
  for (int i = 0; i < 3; i++) Video_WriteBits(v, static_cast<uint32_t>(r[i]), kPosWidths[k]);
  for (int i = 0; i < 3; i++) {
    v->p2[i] = v->p1[i];
    v->p1[i] = pos[i];
  }
  // 2. Orientation: the change of the three angles.
  Video_MatrixToEuler(s->mOrientation, v->euler);
  int d[3];
  need = 2;
  for (int i = 0; i < 3; i++) {
    d[i] = WrapDelta(v->euler[i] - v->prevEuler[i]);
    need = std::max(need, BitsNeeded(d[i]));
  }
  k = PickClass(kAngleWidths, need);
  WriteClass(v, k);
  for (int i = 0; i < 3; i++) Video_WriteBits(v, static_cast<uint32_t>(d[i]), kAngleWidths[k]);
  static const char* const kEuler[3] = {"Euler X", "Euler Y", "Euler Z"};
  for (int i = 0; i < 3; i++) {
    QASSERT(((v->prevEuler[i] + d[i]) & 4095) == v->euler[i], "%s", kEuler[i]);
    v->prevEuler[i] = v->euler[i];
  }
  // 3-5. Physics state, animation and frame.
  if (s->mPhysicsState == v->prevState) {
    Video_WriteBits(v, 0, 1);
  } else {
    QASSERT(s->mPhysicsState >= 0 && s->mPhysicsState < 16, "state too large");
    Video_WriteBits(v, 1, 1);
    Video_WriteBits(v, static_cast<uint32_t>(s->mPhysicsState), 4);
    v->prevState = s->mPhysicsState;
  }
  const int anim = s->mAnim;
  if (anim == v->prevAnim) {
    Video_WriteBits(v, 0, 1);
  } else {
    QASSERT(anim < 256, "anim too large");
    Video_WriteBits(v, 1, 1);
    Video_WriteBits(v, static_cast<uint32_t>(anim), 8);
    v->prevAnim = anim;
  }
  const int frame = s->mFrame;
  const int df = frame - v->prevFrame;
  // Going backwards, as when an animation restarts, or skipping more than 3 frames needs the full
  // number.
  if (df >= 0 && df <= 3) {
    Video_WriteBits(v, 0, 1);
    Video_WriteBits(v, static_cast<uint32_t>(df), 2);
  } else {
    QASSERT(frame >= 0 && frame < 256, "frame too large");
    Video_WriteBits(v, 1, 1);
    Video_WriteBits(v, static_cast<uint32_t>(frame), 8);
  }
  // The reader rebuilds the frame from what was written.
  v->prevFrame = (df >= 0 && df <= 3) ? frame : frame & 0xFF;
  // 6. Stance.
  Video_WriteBits(v, (s->mDrawMode & SKATER_FLAG_STANCE) ? 1 : 0, 1);
  // 7. Script spin.
  if (s->mScriptSpinTurns == 0) {
    Video_WriteBits(v, 0, 1);
    v->prevSpinAngle = v->prevSpinResidual = 0;
  } else {
    Video_WriteBits(v, 1, 1);
    const int32_t f = s->mScriptSpinAngle - v->prevSpinAngle - v->prevSpinResidual;
    QASSERT(f == 0 || BitsNeeded(f) <= 12, "flipangle too large");
    int sk = 0;
    if (f != 0) {
      sk = static_cast<int>(std::size(kSpinWidths)) - 1;
      // Starts at class 1, since class 0 has no bits and stands for a correction of exactly zero.
      for (int c = 1; c < sk; c++)
        if (kSpinWidths[c] >= BitsNeeded(f)) {
          sk = c;
          break;
        }
    }
    WriteClass(v, sk);
    if (kSpinWidths[sk]) Video_WriteBits(v, static_cast<uint32_t>(f), kSpinWidths[sk]);
    v->prevSpinAngle = s->mScriptSpinAngle;
    v->prevSpinResidual = f;
  }
  // 8. Time step: 2 to 5 ticks; a longer gap is carried into the next frames.
  const int32_t now = GameVblanks.load();
  int32_t step = now - v->recordClock;
  // After a gap of 8 ticks 5 are stored and the clock moves on by 5. If the next frame comes 2
  // ticks later, it sees 3 + 2 = 5 ticks and has caught up.
  if (step > 5) {
    v->recordClock += 5;
    step = 5;
  } else {
    v->recordClock = now;
  }
  if (step < 2) step = 2;  // frames closer than the shortest step are stored as the shortest
  Video_WriteBits(v, static_cast<uint32_t>(step - 2), 2);
  // 9. One queued sound event.
  if (gSoundCount > 0) {
    // Both players share this queue, so an event goes into whichever stream is recorded next,
    // oldest first. An event with an unknown command is removed and written as none.
    const SSoundEvent e = gSounds[0];
    std::memmove(&gSounds[0], &gSounds[1], sizeof(SSoundEvent) * static_cast<size_t>(gSoundCount - 1));
    gSoundCount--;
    if (e.command != 0 && e.command != 1) {
      QASSERT(0, "bad cached sound cmd");
      Video_WriteBits(v, 0, 1);
    } else {
      QASSERT(e.id >= 0 && e.id < 512, "sound too large");
      Video_WriteBits(v, 1, 1);
      Video_WriteBits(v, static_cast<uint32_t>(e.command), 1);
      Video_WriteBits(v, static_cast<uint32_t>(e.id), 9);
    }
  } else {
    Video_WriteBits(v, 0, 1);
  }
  // 10. Splat and trick-object events.
  if (!gEvents[0].splat && !gEvents[0].trickOb && !gEvents[1].splat && !gEvents[1].trickOb) {
    Video_WriteBits(v, 0, 1);
  } else {
    Video_WriteBits(v, 1, 1);
    // The leading bit is set when either player has something pending, but only this player's
    // fields are written. It can therefore be followed by two zero bits, which the reader takes as
    // no event.
    SPendingEvents& e = gEvents[player];
    WriteEvent(v, &e.splat, 2, player == 0 ? "Splat1 too large" : "Splat2 too large");
    WriteEvent(v, &e.trickOb, 9, player == 0 ? "trickob1 too large" : "trickob2 too large");
  }
  v->frameCount++;
}

void Video_PlayFrame(CRuvak* s, int mode) {
  if (!s) return;
  VInfo* v = &GVInfo[PlayerOf(s)];
  if (!v->pStreamStart || !v->pCursor || !v->pStreamEnd) {
    ReportOverrun(v, "has no block and was not");
    return;
  }
  // Must be taken before the new position is set, as the velocity below is the difference between
  // the two.
  s->mOldPos = CVector{s->mPos[0], s->mPos[1], s->mPos[2]};
  SFrame f;
  DecodeFrame(v, &f);
  // Position and velocity.
  for (int i = 0; i < 3; i++) s->mPos[i] = f.pos[i] * 4096;
  s->mVelocity = CVector{s->mPos[0] - s->mOldPos.x, s->mPos[1] - s->mOldPos.y, s->mPos[2] - s->mOldPos.z};
  // Orientation.
  if (mode == 1) {
    SMatrix m{};
    GeomFloat_AnglesToMatrixYXZAlt(CShortVector{f.angles[0], f.angles[1], f.angles[2]}, &m);
    for (int r = 0; r < 3; r++) m.m[r][1] = static_cast<int16_t>(-m.m[r][1]);
    memcpy(s->mOrientation.m, m.m, sizeof m.m);
    s->AxesFromMatrix();
    M3d_CalcObjectMatrix(s);
  }
  // State, animation, frame and stance. A state the game does not have only comes from a
  // damaged stream and is not taken.
  if (f.state <= PHYS_HANDPLANT) s->mPhysicsState = f.state;
  else if (f.stateChanged) Log_Printf("Replay frame with physics state %d ignored\n", f.state);
  s->mAnim = static_cast<uint16_t>(f.anim);
  s->mFrame = static_cast<int16_t>(f.frame);
  if (f.stance) s->mDrawMode |= SKATER_FLAG_STANCE;
  else s->mDrawMode &= static_cast<uint8_t>(~SKATER_FLAG_STANCE);
  // Script spin.
  if (f.spinOn) {
    // The stream tells only whether a script spin runs, not how many turns are left, so any
    // non-zero count will do here.
    s->mScriptSpinTurns = 1000;
    s->mScriptSpinAngle = f.spinAngle;
  } else {
    s->mScriptSpinTurns = 0;
    s->mScriptSpinAngle = 0;
  }
  v->playClock += f.step;
  // Sound.
  const bool skipping = Video_IsFastForwarding();
  if (f.sound && !skipping) {
    if (f.soundCommand) SFX_Play(f.soundId, 8192, 0);
    else SFX_Stop(f.soundId);
  }
  // Events.
  if (f.events) {
    if (f.splat) s->QueueSplat(f.splatPart, 100);
    if (f.trickOb) ReplayTrickObClaim(f.trickObIndex);
  }
  TouchAlongPath(s, v);
  if (BoardPartsShown(f.anim, f.frame)) s->SetBoardPartBits();
  else s->ClearBoardPartBits();
  // Mode -1 drops the step just added and sets the play clock to the present tick.
  if (mode == -1) v->playClock = GameVblanks.load();
}

// Moves the record one frame on without touching a skater. Returns the animation if this frame
// changed it, else -1, which also stands for a record without a block.
int Video_ScanFrame(VInfo* v) {
  if (!v || !v->pStreamStart || !v->pCursor || !v->pStreamEnd) return -1;
  SFrame f;
  DecodeFrame(v, &f);
  return f.animChanged ? f.anim : -1;
}

int Video_FramesWithin(const VInfo* v, int bytes) {
  if (!v || !v->pBlockStart || !v->pStreamStart) return 0;
  // Works on a copy, so the caller's cursor and prediction state stay where they are.
  VInfo copy = *v;
  uint8_t* end = v->pBlockStart + bytes;
  // The limit can shorten the stream but not extend it past its real end.
  if (!copy.pStreamEnd || end < copy.pStreamEnd) copy.pStreamEnd = end;
  Video_RewindForReading(&copy);
  int frames = 0;
  for (; frames < v->frameCount; frames++) {
    SFrame f;
    DecodeFrame(&copy, &f);
    if (copy.overrun) break;  // this frame runs past the end
  }
  return frames;
}

// ---- Events ----

void Video_RecordSplat(CRuvak* s, int bodyPart) {
  if (GVInfo[0].VMode != 1 || !s) return;
  QASSERT(bodyPart >= 0 && bodyPart < 4, "BodyPart > 2 bits");
  // Each player has a single slot, so a second splat before the next recorded frame replaces the
  // first. A negative part is cut to 2 bits, -1 becoming 3, because adding 1 to it would otherwise
  // give 0, the mark for none.
  gEvents[PlayerOf(s)].splat = (bodyPart < 0 ? bodyPart & 3 : bodyPart) + 1;
}

void Video_RecordTrickOb(int player, int listPosition) {
  if (GVInfo[0].VMode != 1) return;
  // Players are counted from 1 here, while the record and event arrays count from 0.
  if (player != 1 && player != 2) {
    QASSERT(0, "wrong skater no");
    return;
  }
  QASSERT(listPosition >= 0 && listPosition < 512, "TrickObIndex > 8 bits");
  gEvents[player - 1].trickOb = (listPosition < 0 ? listPosition & 511 : listPosition) + 1;
}

void Video_PushSound(int command, int id) {
  if (GVInfo[0].VMode != 1) return;
  // The command and id are checked as the event is written.
  if (gSoundCount >= VIDEO_SOUND_QUEUE) return;  // one event a frame: a full queue drops the rest
  gSounds[gSoundCount++] = SSoundEvent{command, id};
}

// Command 1 starts a sound and 0 stops it, as Video_PlayFrame reads them.
void Video_QueueSoundStart(int id) { Video_PushSound(1, id); }
void Video_QueueSoundStop(int id) { Video_PushSound(0, id); }
// The queue and the pending events outlive a recording; what was not written stays and would go
// into the next one unless it is cleared with these three calls.
void Video_ResetSoundQueue() { gSoundCount = 0; }
void Video_ClearSplats() { gEvents[0].splat = gEvents[1].splat = 0; }
void Video_ClearTrickObEvents() { gEvents[0].trickOb = gEvents[1].trickOb = 0; }
