/*
 * Keeps the queue of pop-up texts and owns the one font they are drawn with. A queued message
 * points at a step in a program array. Updating advances the frame within that step, jumps to
 * another step when it runs out, and deletes the message at an end marker, while drawing
 * interpolates between the step's start and end values. Drawing goes through the same justify,
 * scale and colour setters that outside callers use, so it leaves those font settings changed.
 */
#include "modes/message.h"

#include <cstring>

#include "Pc/log.h"
#include "Pc/timer.h"
#include "core/memory.h"
#include "frontend/menu.h"
#include "render/font.h"
#include "render/fontslots.h"

namespace {

// Step builder for the two programs: centred at (256, 90), depth 0, no blinking.
constexpr SMessProgram Step(uint16_t duration, int16_t from, int16_t to, uint16_t pulse, int8_t next) {
  return SMessProgram{duration, 1,   0, from, to, {255, 255, 255}, {255, 255, 255}, 0, 0, 256, 90, 256, 90,
                      0,        0,   pulse, next, 0};
}

// The message font: glyphs shared with the loaded font, which owns them.
struct SMessFont {
  // Holds a copy of the loaded font, so the settings made here don't touch the loaded one. The
  // destructor releases the copy and doesn't unload the font file.
  CFont font;
  char name[32] = {};
  int loaded = 0;
  ~SMessFont() { Menu_ReleaseFontCopy(&font); }
};
SMessFont MessFont;

}  // namespace

// The text grows from nothing to 384 (one and a half times normal size), settles at 256, holds
// there and shrinks away. A next of 1 means the following entry. With one extra frame per step the
// updates add up to 6 + 2 + 5 + 11 + 16 = 40.
const SMessProgram GMessProgramPlain[5] = {Step(5, 0, 384, 0, 1), Step(1, 384, 384, 0, 1), Step(4, 384, 256, 0, 1),
                                           Step(10, 256, 256, 0, 1), Step(15, 256, 0, 0, 0)};
// Same shape with a hold of 30 instead of 10, which makes 60 updates.
const SMessProgram GMessProgramPulse[5] = {Step(5, 0, 384, 1, 1), Step(1, 384, 384, 1, 1), Step(4, 384, 256, 1, 1),
                                           Step(30, 256, 256, 1, 1), Step(15, 256, 0, 1, 0)};

SMessage* GMessageList;
int MessCount;

// ---- The message font ----

CFont* Mess_GetFont() { return &MessFont.font; }
bool Mess_FontLoaded() { return MessFont.loaded != 0; }

// Does nothing when a font is already loaded, the name is null or loading fails. The name is kept
// because unloading goes by name.
void Mess_LoadFont(const char* fileName, int spacing, int outlineOffset) {
  QASSERT(!MessFont.loaded, "Only 1 mess font is allowed.  Use the new fonttools code.");
  if (MessFont.loaded || !fileName) return;
  CFont* loaded = FontTools_Load(fileName);
  if (!loaded) return;
  Menu_CopyFont(&MessFont.font, loaded);
  snprintf(MessFont.name, sizeof MessFont.name, "%s", fileName);
  MessFont.font.spacing = MessFont.font.spare = spacing;
  MessFont.font.shadowX = MessFont.font.shadowY = outlineOffset;
  MessFont.font.vAlign = 1;
  MessFont.font.transform = nullptr;
  MessFont.loaded = 1;
}

// The copy is released before the loaded font goes, since that font owns the glyphs the copy
// shares.
void Mess_UnloadFont() {
  QASSERT(MessFont.loaded, "No mess font exists");
  if (!MessFont.loaded) return;
  Menu_ReleaseFontCopy(&MessFont.font);
  FontTools_Unload(MessFont.name);
  MessFont.loaded = 0;
}

void Mess_SetJustify(int justify) {
  // The font's own alignment: 0 left edge, 1 centred, 2 right edge.
  MessFont.font.hAlign = justify == 0 ? 1 : justify == 1 ? 0 : 2;
}

// The font counts 4096 as normal size, so 256 here becomes 4096 there and Mess_GetScale divides it
// back.
void Mess_SetScale(int scale) { MessFont.font.scale = scale * 16; }
int Mess_GetScale() { return MessFont.font.scale / 16; }
void Mess_SetColour(int r, int g, int b) { MessFont.font.SetRGB(r, g, b); }
void Mess_SetSort(int sort) { QASSERT(sort == 0 || sort == 1, "Illegal sort value"); }
void Mess_Print(int x, int y, const char* text) { MessFont.font.Print(x, y, text, 0); }
void Mess_PrintAtDepth(int x, int y, const char* text, int) { Mess_Print(x, y, text); }
void Mess_SetCurrentFont() { Log_Printf("Mess_SetCurrentFont is no longer used.\n"); }

// ---- The queue ----

SMessage* Mess_AddMessage(const char* text, const SMessProgram* program, int stacked, int xOffset, int yOffset) {
  // Pool blocks are 4-byte aligned; the record holds pointers, so it starts on 8 bytes.
  void* block = Mem_Alloc(sizeof(SMessage) + 8, 0, 1, nullptr);
  if (!block) return nullptr;
  // The 8 spare bytes leave room for rounding up: a block ending in 4 gives a record 4 bytes
  // later, ending in 8. The unrounded address is kept in the record, since that is what must be
  // freed.
  auto* m = reinterpret_cast<SMessage*>((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t{7});
  memset(m, 0, sizeof *m);
  m->block = block;
  m->text = text;
  m->xOffset = static_cast<int16_t>(xOffset);
  m->yOffset = static_cast<int16_t>(yOffset);
  m->stacked = static_cast<uint8_t>(stacked);
  // Must not be null, as updating and drawing read the step without a check.
  m->step = program;
  m->next = GMessageList;
  if (GMessageList) GMessageList->prev = m;
  GMessageList = m;
  MessCount++;
  return m;
}

void Mess_DeleteMessage(SMessage* message) {
  QASSERT(message != nullptr, "Tried to delete a NULL pMessage");
  if (!message) return;
  // A record with no predecessor is the list head, so the head pointer moves on instead.
  if (message->prev)
    message->prev->next = message->next;
  else if (GMessageList == message)
    GMessageList = message->next;
  if (message->next) message->next->prev = message->prev;
  Mem_Free(message->block);
  if (MessCount > 0) MessCount--;
}

// Removes the newest match and returns at once, because the loop can't step on from a freed
// record.
void Mess_DeleteMessageByText(const char* text) {
  for (SMessage* m = GMessageList; m; m = m->next)
    if (m->text == text) {
      Mess_DeleteMessage(m);
      return;
    }
}

void Mess_DeleteAllMessages() {
  while (GMessageList) Mess_DeleteMessage(GMessageList);
  MessCount = 0;
}

void Mess_UpdateMessages() {
  for (SMessage* m = GMessageList; m;) {
    // Taken first, because the message may be freed below.
    SMessage* next = m->next;
    const SMessProgram* p = m->step;
    if (m->stepFrame < p->duration) {
      m->stepFrame++;
      m->age++;
    } else if (p->next == MESS_NEXT_END) {
      Mess_DeleteMessage(m);
    } else if (p->next != MESS_NEXT_HOLD) {
      m->stepFrame = 0;
      // The jump counts from the current step, so a negative value goes back and makes a loop. On
      // a hold, neither branch runs: the step stays on its last frame and age stops.
      m->step = p + p->next;
      m->age++;
    }
    m = next;
  }
}

void Mess_DrawMessages() {
  int stacked = 0;
  for (SMessage* m = GMessageList; m; m = m->next)
    if (m->stacked) stacked++;
  // Stacked messages sit 32 units apart around their normal height, newest lowest. Three of them
  // start at 32 and get +32, 0 and -32; a single one gets 0.
  int offset = 16 * stacked - 16;
  for (SMessage* m = GMessageList; m; m = m->next) {
    const SMessProgram* p = m->step;
    const int t = m->stepFrame, d = p->duration;
    // With a blink of 4, frames 0 to 3 show and frames 4 to 7 are skipped.
    if (p->blink != 0 && (t / p->blink) % 2 == 1) continue;
    QASSERT(d != 0, "Zero duration in message program");
    Mess_SetJustify(p->justify);
    // A step without a duration shows its end state rather than dividing by zero.
    auto lerp = [&](int from, int to) { return d == 0 ? to : from + (to - from) * t / d; };
    Mess_SetScale(lerp(p->startScale, p->endScale));
    // Red climbs from 0 to 228 over 20 vblanks and drops back, ignoring the step's own colours.
    if (p->pulse)
      Mess_SetColour((GameVblanks % 20) * 12, 100, 100);
    else
      Mess_SetColour(lerp(p->startRGB[0], p->endRGB[0]), lerp(p->startRGB[1], p->endRGB[1]),
                     lerp(p->startRGB[2], p->endRGB[2]));
    int x = lerp(p->startX, p->endX) + m->xOffset;
    int y = lerp(p->startY, p->endY) + m->yOffset;
    const int depth = lerp(p->startDepth, p->endDepth);
    if (m->stacked) {
      y += offset;
      offset -= 32;
    }
    Mess_PrintAtDepth(x, y, m->text, depth);
  }
}
