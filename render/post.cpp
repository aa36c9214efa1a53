#include "render/post.h"

#include "Pc/log.h"
#include "core/memory.h"
#include "render/dbuffer.h"
#include "render/ordertable.h"

SPostState PostState;

namespace {

uint8_t* ColourBytes(SPrimHeader* record) { return &record->r; }

void TintRecord(SPrimHeader* record) {
  uint8_t* colour = ColourBytes(record);
  const int k = PostState.tintCounter, s = PostState.tintShift;
  for (int i = 0; i < 3; i++) {
    const int byte = colour[i];
    colour[i] = static_cast<uint8_t>(byte + (((PostState.tint[i] - byte) * k) >> s));
  }
}

void FadeRecord(SPrimHeader* record) {
  uint8_t* colour = ColourBytes(record);
  for (int i = 0; i < 3; i++) colour[i] = static_cast<uint8_t>((colour[i] * PostState.fadeLevel) >> 7);
}

}  // namespace

void Post_WalkViewTable(void (*callback)(SPrimHeader* record)) {
  if (!callback || !pDoubleBuffer || !pDoubleBuffer->ViewOT) return;
  auto* h = reinterpret_cast<SPrimHeader*>(&pDoubleBuffer->ViewOT[DB_VIEW_TABLE_LENGTH - 1]);
  // The console's tables end with the end marker; these end with a null link (the last entry
  // of the main table), where the walk stops as well. A table that loops is cut off after as
  // many steps as the area and the tables can hold records.
  const int64_t limit = static_cast<int64_t>(Db_GetPrimAreaSize()) / 8 + Db_GetOTLength() + 1;
  for (int64_t steps = 0; h && steps < limit; steps++) {
    if (h->code != 0) callback(h);
    const uint32_t next = h->next.raw();
    QASSERT((next & 0xFF000000u) == 0, "eh?");
    if (next == POST_END_MARKER || next >= MEM_POOL_SIZE) break;
    h = h->next.get();
  }
}

void Post_StartTint(int shift, int target0, int target1, int target2) {
  PostState.tintShift = static_cast<uint8_t>(shift);
  PostState.tint[0] = static_cast<uint8_t>(target0);
  PostState.tint[1] = static_cast<uint8_t>(target1);
  PostState.tint[2] = static_cast<uint8_t>(target2);
  PostState.tintCounter = static_cast<uint16_t>(1u << (shift & 15));
}

void Post_UpdateTint() {
  if (PostState.tintCounter == 0) return;
  Post_WalkViewTable(TintRecord);
  PostState.tintCounter--;
}

int Post_StartFadeOut() {
  const int was = PostState.fading;
  if (!was) {
    PostState.fading = 1;
    PostState.fadeLevel = 128;
  }
  return was;
}

int Post_UpdateFadeOut() {
  if (!PostState.fading) return PostState.fadeLevel;
  if (PostState.fadeLevel < 8) {
    PostState.fadeLevel = 0;
    PostState.fading = 0;
  }
  Post_WalkViewTable(FadeRecord);
  if (PostState.fadeLevel != 0) PostState.fadeLevel = static_cast<uint8_t>(PostState.fadeLevel - 8);
  return PostState.fadeLevel;
}
