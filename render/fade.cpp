/*
 * Keeps a single full-screen colour effect in FadeState and draws it as a semi-transparent
 * rectangle. A start function sets the colour, the step and the frame count, Fade_Update advances
 * them by one frame, and Fade_Draw turns the whole part of the colour into a quad plus a draw-mode
 * record. A fade-out takes precedence over a flash in both stepping and draw mode, and stays on
 * the screen after its last step until Fade_Reset clears it.
 */
#include "render/fade.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "render/dbuffer.h"
#include "render/ordertable.h"

SFadeState FadeState;

namespace {

constexpr int32_t kFull = 255 << 16;

// The layer must name an entry of the main table; the level scripts choose it. Before the
// tables exist only a negative layer is known to be wrong.
bool LayerAcceptable(int layer) {
  const int length = Db_GetOTLength();
  return layer >= 0 && (length <= 0 || layer < length);
}
bool LayerInTable(int layer) { return layer >= 0 && layer < Db_GetOTLength(); }

}  // namespace

void Fade_Reset() {
  FadeState.flashFrames = 0;
  FadeState.fadeOutFrames = 0;
  FadeState.fadingOut = 0;
  FadeState.priority = 0;
}

// Also true when no fade-out was ever started, so the answer means something only after
// Fade_StartFadeOut.
bool Fade_IsFadeOutDone() { return FadeState.fadeOutFrames == 0; }

void Fade_StartFlash(int red, int green, int blue, int frames, int priority, int layer) {
  // A flash of equal priority replaces the running one; a lower one is dropped without a log line.
  if (static_cast<uint32_t>(priority) < FadeState.priority) return;
  // A negative count would never run out: the flash would stay on the screen for good.
  if (frames <= 0) return;
  if (!LayerAcceptable(layer)) {
    Log_Printf("Flash refused: layer %d is not an entry of the main table\n", layer);
    return;
  }
  FadeState.red = static_cast<int32_t>(static_cast<uint32_t>(red) << 16);
  FadeState.green = static_cast<int32_t>(static_cast<uint32_t>(green) << 16);
  FadeState.blue = static_cast<int32_t>(static_cast<uint32_t>(blue) << 16);
  const uint32_t n = static_cast<uint32_t>(frames);
  // A flash of 255 over 10 frames loses 25.5 a frame: nine updates leave 25.5, and the tenth ends
  // the flash instead of subtracting again.
  FadeState.stepRed = static_cast<int32_t>(static_cast<uint32_t>(FadeState.red) / n);
  FadeState.stepGreen = static_cast<int32_t>(static_cast<uint32_t>(FadeState.green) / n);
  FadeState.stepBlue = static_cast<int32_t>(static_cast<uint32_t>(FadeState.blue) / n);
  FadeState.flashFrames = frames;
  FadeState.priority = static_cast<uint8_t>(priority);
  FadeState.layer = layer;
}

void Fade_StartFadeOut(int frames, int layer) {
  if (!LayerAcceptable(layer)) {
    Log_Printf("Fade-out refused: layer %d is not an entry of the main table\n", layer);
    return;
  }
  FadeState.fadingOut = 1;
  FadeState.priority = 255;
  FadeState.layer = layer;
  if (frames <= 0) {
    // No frames to fade over: black at once, and the fade-out is done.
    FadeState.red = FadeState.green = FadeState.blue = kFull;
    FadeState.stepRed = 0;
    FadeState.fadeOutFrames = 0;
    return;
  }
  FadeState.red = FadeState.green = FadeState.blue = 0;
  // One step serves all three channels, since they rise together. Over 4 frames it is 63.75,
  // giving 191.25 after three updates; the fourth sets full intensity outright, so a remainder
  // lost in the division does not matter.
  FadeState.stepRed = 0xFF0000 / frames;
  FadeState.fadeOutFrames = frames;
}

void Fade_Update() {
  SFadeState& f = FadeState;
  if (f.fadingOut) {
    if (f.fadeOutFrames > 0) {
      if (--f.fadeOutFrames == 0) {
        f.red = f.green = f.blue = kFull;
      } else {
        f.red += f.stepRed;
        f.green += f.stepRed;
        f.blue += f.stepRed;
      }
    }
  } else if (f.flashFrames > 0) {
    if (--f.flashFrames == 0) {
      f.priority = 0;
    } else {
      f.red -= f.stepRed;
      f.green -= f.stepGreen;
      f.blue -= f.stepBlue;
    }
  }
}

void Fade_Draw() {
  SFadeState& f = FadeState;
  if (f.flashFrames == 0 && f.fadingOut == 0) return;
  // Room for both records is checked before either is linked, because a quad without its mode
  // record would be blended in whatever mode was left set.
  if (!pNextPrim || !GPolyBufferEnd || GPolyBufferEnd - pNextPrim < FADE_PRIM_BYTES) return;
  if (!pDoubleBuffer || !pDoubleBuffer->OT || !LayerInTable(f.layer)) return;
  SOTEntry* entry = &pDoubleBuffer->OT[f.layer];

  auto* quad = Prim_Alloc<SPrimFlatQuad>();
  if (!quad) return;
  memset(quad, 0, sizeof(*quad));
  quad->hdr.r = static_cast<uint8_t>(f.red >> 16);
  quad->hdr.g = static_cast<uint8_t>(f.green >> 16);
  quad->hdr.b = static_cast<uint8_t>(f.blue >> 16);
  quad->hdr.code = PRIM_FLAT_QUAD | PRIM_FLAG_SEMITRANS;
  const int16_t w = static_cast<int16_t>((512 * ScreenWidth) >> 9);
  const int16_t h = static_cast<int16_t>(240 * ScreenHeight / 240);
  quad->xy0 = {0, 0};
  quad->xy1 = {w, 0};
  quad->xy2 = {0, h};
  quad->xy3 = {w, h};
  quad->depth = PRIM_DEPTH_NONE;
  Prim_Link(entry, quad);

  // Linked after the quad at the same entry, so it is applied first.
  auto* mode = Prim_Alloc<SPrimDrawMode>();
  if (!mode) return;
  memset(mode, 0, sizeof(*mode));
  mode->command = f.fadingOut ? FADE_MODE_SUBTRACT : FADE_MODE_ADD;
  mode->depth = PRIM_DEPTH_NONE;
  Prim_Link(entry, mode);
}
