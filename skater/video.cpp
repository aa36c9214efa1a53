/*
 * Records each skater's run into a per-player stream, plays it back whole or by highlight, and
 * keeps the list of best moments. Video_Startup decides which: a request or a loaded replay starts
 * playback, otherwise recording begins. During recording, Video_StartHighlight and
 * Video_EndHighlight rank moments by score; Video_MergeHighlights later puts player 1's list in
 * time order and joins close neighbours, and both skaters follow that list in playback.
 * Video_LoadReplay fills the same stream blocks from a save and copies their header into
 * GVideoRestart. GReplayRequest and the VMode in each GVInfo entry tie these steps together.
 */
#include "skater/video.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/gamemain.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "frontend/front.h"
#include "modes/card.h"
#include "modes/savefile.h"
#include "objects/bit.h"
#include "objects/blood.h"
#include "objects/camera.h"
#include "objects/campt.h"
#include "objects/gameobject.h"
#include "objects/platform.h"
#include "Pc/log.h"
#include "Pc/timer.h"
#include "render/fade.h"
#include "skater/physics.h"
#include "skater/replay.h"
#include "skater/ruvak.h"
#include "skater/trickfile.h"

SVideoRestart GVideoRestart;
uint8_t ReplayBuffers[2][REPLAY_BUFFER_SIZE];
int GVideoLoaded;
int GReplayActive;
int GStartedFromReplay;
int GVideoFastForward;
// 0 asks for no replay, a negative value for the whole run, and 1 to VIDEO_HIGHLIGHTS for a
// highlight counted from 1. Playback raises it as it moves from one highlight to the next.
int GReplayRequest;
int GVideoPaused;
int GVideoStepCounter;
// One open highlight shared by both skaters, so while it is open a second start is ignored.
SOpenHighlight GOpenHighlight;

// Until the in-game front end provides them.
__attribute__((weak)) bool Front_ReplayActive() { return GReplayActive != 0; }

namespace {

// Passed as the last frame to mean the full recorded length, which Video_Start then takes from
// frameCount.
constexpr int kWholeStream = INT_MAX;
// Highlights that start within this many frames of the previous one's end are joined.
constexpr int kMergeGap = 15;

// Null and any player number other than 1 give stream 0.
int PlayerOf(const CRuvak* s) { return s && s->mPlayer == 1 ? 1 : 0; }

bool ContestScreens() { return GFrontMode >= 20 && GFrontMode <= 22; }

// The skaters whose streams play: player 1, and player 2 when present.
template <typename F>
void ForEachSkater(F f) {
  for (int i = 0; i < 2; i++)
    if (GSkaters[i]) f(GSkaters[i], i);
}

// The animations whose grinds throw sparks in a replay.
bool SparkAnim(int anim) {
  switch (anim) {
    case 40: case 41: case 42: case 57: case 58: case 65: case 66: case 68: case 71: case 72: case 139: case 140:
      return true;
    default:
      return false;
  }
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void Video_RestartFromHeader(const SVideoHeader& h) {
  GVideoRestart.numSkaters = h.numSkaters;
  for (int i = 0; i < 2; i++) {
    GVideoRestart.skater[i] = h.skater[i];
    GVideoRestart.costume[i] = h.costume[i];
  }
  GVideoRestart.level = h.level;
  GVideoRestart.gameType = h.gameType;
  GVideoRestart.highlight = 0;
  GVideoRestart.frameCount = h.frameCount;
  memcpy(GVideoRestart.highlights, h.highlights, sizeof h.highlights);
  GVideoRestart.levelWords[0] = h.levelWords[0];
  GVideoRestart.levelWords[1] = h.levelWords[1];
  GVideoRestart.goalsDone = h.goalsDone;
  GVideoRestart.progress = h.progress;
  // The custom-skater records sit in 256-byte slots from byte 128.
  static_assert(offsetof(SVideoHeader, custom1) - offsetof(SVideoHeader, custom0) == 256);
  // Whole 256-byte slots are copied, counted from the start of the header; the assert above pins
  // the spacing this relies on.
  memcpy(GVideoRestart.customInfo[0], reinterpret_cast<const uint8_t*>(&h) + offsetof(SVideoHeader, custom0), 256);
  memcpy(GVideoRestart.customInfo[1], reinterpret_cast<const uint8_t*>(&h) + offsetof(SVideoHeader, custom1), 256);
}

// ---- Starting and stopping ----

void Video_Start(CRuvak* skater, int mode, int firstFrame, int lastFrame) {
  if (!skater) {
    QASSERT(0, "NULL pSkater");
    return;
  }
  QASSERT(mode != 0, "Incorrect VMode");
  GOpenHighlight.open = 0;
  Video_ResetSoundQueue();
  Video_ClearSplats();
  Video_ClearTrickObEvents();
  VInfo& v = GVInfo[PlayerOf(skater)];
  v.VMode = mode;
  if (mode == 1) {
    v.frameCount = 0;
    // A score of 0 marks a list entry as empty.
    for (SHighlight& h : v.highlights) h.score = 0;
    v.nextHighlight = 0;
    QASSERT(v.pBlockStart, "NULL VInfo->pBlockStart");
    if (v.pBlockStart) {
      // Cleared before the header is written, which would otherwise be wiped again. The loop stops
      // at the block size or the stream end, whichever comes first.
      for (uint8_t* p = v.pBlockStart; p < v.pBlockStart + VIDEO_STREAM_SIZE && p < v.pStreamEnd; p++) *p = 0;
      if (v.pHeader) {
        SVideoHeader header{};
        Video_WriteHeader(&header, PlayerOf(skater));
        std::memcpy(v.pHeader, &header, sizeof header);
      }
    }
    Video_RewindForWriting(&v);
  } else {
    Video_RewindForReading(&v);
  }
  // Both ends are included: frames 100 to 160 are 61 frames.
  v.framesToPlay = lastFrame == kWholeStream ? v.frameCount : lastFrame - firstFrame + 1;
  v.recordClock = v.playClock = GameVblanks.load();
  skater->mAnim = 0;
  skater->mFrame = 0;
  skater->mScriptSpinAngle = 0;
  skater->ClearBoardPartBits();
}

void Video_Stop(CRuvak* skater) {
  if (!skater) return;
  VInfo& v = GVInfo[PlayerOf(skater)];
  // Done while the mode still says recording, so that bits not yet written reach the stream; a
  // playback has none to write.
  if (v.VMode == 1) Video_FlushBits(&v);
  v.VMode = 0;
  GReplayRequest = 0;
}

void Video_ClearModes() { GVInfo[0].VMode = GVInfo[1].VMode = 0; }

void Video_Startup() {
  int r = GReplayRequest;
  // A loaded replay (a save or the attract demo) waits to be played whole.
  if (r == 0 && GVideoLoaded) r = -1;
  if (r > VIDEO_HIGHLIGHTS) {
    Log_Printf("Replay highlight %d does not exist: playing the whole replay\n", r);
    r = -1;
  }
  if (r != 0) {
    if (r < 0) {
      GReplayRequest = 0;
      ForEachSkater([](CRuvak* s, int i) {
        // With 0 here, Video_PlaybackFrame does not go on to any highlight when the frames run
        // out.
        GVInfo[i].nextHighlight = 0;
        Video_Start(s, 2, 1, kWholeStream);
      });
    } else {
      // Player 2 follows player 1's highlight list.
      const SHighlight h = GVInfo[0].highlights[r - 1];
      ForEachSkater([&](CRuvak* s, int i) {
        // Requests count from 1 and the list from 0, so r is also the index of the highlight that
        // follows this one.
        GVInfo[i].nextHighlight = r;
        Video_Start(s, 2, h.start, h.end);
      });
      // Called once, after both streams have been rewound, because the skip moves both of them.
      Video_SkipToHighlight();
    }
    // While GReplayActive is set the loaded flag survives, so a later call without a request plays
    // the replay again.
    if (!GReplayActive) GVideoLoaded = 0;
    GState = 0;
    Fade_Reset();
    ForEachSkater([](CRuvak* s, int) { s->mEndOfRunTime = GameVblanks.load() + 216030; });
    return;
  }
  QASSERT(GSkaters[0], "No skaters when starting replay in Video_Startup()");
  // Nothing starts during the heat intro; recording has to wait for a later call.
  if (CCamera* first = Camera_First(); first && first->InHeatIntro()) return;
  ForEachSkater([](CRuvak* s, int) { Video_Start(s, 1, 1, kWholeStream); });
  QASSERT(GVInfo[0].pBlockStart && GVInfo[0].pHeader, "No block for video info");
}

void Video_RecordTick(CRuvak* skater) {
  if (!skater) {
    QASSERT(0, "NULL pSkater");
    return;
  }
  QASSERT(GVInfo[PlayerOf(skater)].pBlockStart, "no stream!");
  if (GState == 1) {
    Video_Stop(skater);
    return;
  }
  Video_RecordFrame(skater);
}

// ---- Playback ----

void Video_PlaybackFrame(CRuvak* s) {
  if (!s) {
    QASSERT(0, "NULL pSkater");
    return;
  }
  Campt_UpdateReplayCamera(s);
  const int player = PlayerOf(s);
  VInfo& v = GVInfo[player];
  // Behind the judges' screens the run loops.
  if (ContestScreens() && v.framesToPlay <= 0) {
    Front_ReplayRestart();
    Video_Start(s, 2, 1, kWholeStream);
  }
  if (v.framesToPlay <= 0) {
    const int n = v.nextHighlight;
    const SHighlight* list = GVInfo[0].highlights;  // both skaters follow player 1's list
    // The range test keeps the index inside the list, and the first empty entry ends the chain.
    if (n >= 1 && n <= VIDEO_HIGHLIGHTS - 1 && list[n].score != 0) {
      v.framesToPlay = list[n].end - list[n].start + 1;
      v.nextHighlight = n + 1;
      // One skip moves both streams: player 2 only takes the new range.
      if (player == 0) {
        // The raised request tells Video_SkipToHighlight which highlight comes next.
        GReplayRequest += 1;
        Video_SkipToHighlight();
      }
      return;
    }
    Video_Stop(s);
    // With two skaters the switch waits for player 2, so it is not made while that stream still
    // has to be handled.
    if (GNumPlayers == 1 || s == GSkaters[1]) Front_SwitchOnVideoScreen();
    return;
  }
  Video_PlayFrame(s, 1);
  v.framesToPlay--;

  if (s->mPhysicsState == PHYS_RAIL && SparkAnim(s->mAnim) && NumBits < BLOOD_BIT_BUDGET)
    Bit_BloodBurst(s, CShortVector{v.euler[0], v.euler[1], v.euler[2]}, 9, CVector{0, -25 * 4096, 0});

  // The probe is redone off the ground or when the height has moved more than 64 from the
  // shadow's; otherwise the existing shadow only follows in x and z.
  if (s->mPhysicsState != PHYS_GROUND || std::abs(s->mPos[1] - s->mShadowHeight) > 64) {
    s->mShadowHeight = s->mPos[1];
    s->UpdateShadowProbe();
  } else if (s->mShadowGeometry) {
    auto* g = static_cast<SSkaterShadowGeometry*>(s->mShadowGeometry);
    g->point.x = s->mPos[0];
    g->point.z = s->mPos[2];
  }
  s->UpdateTintFlash();
  if (v.p2[0] != 0 || v.p2[1] != 0 || v.p2[2] != 0) Platform_KnockBouncyObjects(s);
  s->UpdateSplash();
}

// ---- Fast-forward ----

void Video_SkipFrames(int n) {
  GVideoFastForward = 1;
  for (int i = 0; i < n; i++) {
    // The object lists are advanced along with the skaters, so the level's objects keep pace with
    // the skipped frames.
    ResetObjectListFlags(&BaddyList);
    ResetObjectListFlags(&EnvironmentalObjectList);
    if (GSkaters[0]) Video_PlayFrame(GSkaters[0], -1);
    if (GSkaters[1]) Video_PlayFrame(GSkaters[1], -1);
    DisplayObjectList(&EnvironmentalObjectList);
    UpdateObjectList(&BaddyList);
  }
  GVideoFastForward = 0;
}

void Video_SkipToHighlight() {
  const int a = GReplayRequest;
  const SHighlight* h = GVInfo[0].highlights;
  if (a == 1) {
    // Frames count from 1: a highlight starting at 50 skips 49 frames, and one starting at 1 skips
    // none.
    if (h[0].start != 1) Video_SkipFrames(h[0].start - 1);
  } else if (a > 1 && a <= VIDEO_HIGHLIGHTS) {
    Video_SkipFrames(h[a - 1].start - h[a - 2].end - 2);
  }
}

bool Video_IsPlayback() { return GVInfo[0].VMode == 2; }
bool Video_IsFastForwarding() { return GVideoFastForward != 0; }

// ---- Pause and slow motion ----

void Video_ClearPause() {
  GVideoPaused = 0;
  GVideoStepCounter = 0;
  GameFrozen = 0;
}

void Video_UpdatePlayback() {
  if (GAttractMode) {
    // Any button ends the demo as cross does.
    static const int kEnders[] = {PAD_TRIANGLE, PAD_SQUARE, PAD_CIRCLE, PAD_L1, PAD_L2, PAD_R1, PAD_R2,
                                  PAD_LEFT,     PAD_RIGHT,  PAD_UP,     PAD_DOWN, PAD_SELECT};
    for (SPad& pad : Pads)
      for (int b : kEnders)
        if (pad.buttons[b].pressed) {
          // The press is moved to cross rather than copied, so the original button is not acted on
          // as well.
          pad.buttons[b].pressed = 0;
          pad.buttons[PAD_CROSS].pressed = 1;
        }
    return;
  }
  if (GVInfo[0].VMode != 2 || ContestScreens()) return;
  const bool twoPads = GNumPlayers == 2;
  auto pressed = [&](int b) { return Pads[0].buttons[b].pressed || (twoPads && Pads[1].buttons[b].pressed); };
  auto held = [&](int b) { return Pads[0].buttons[b].held || (twoPads && Pads[1].buttons[b].held); };
  if (pressed(PAD_SQUARE)) {
    // Cleared on both pads so that one press toggles the pause once.
    Pads[0].buttons[PAD_SQUARE].pressed = Pads[1].buttons[PAD_SQUARE].pressed = 0;
    GVideoPaused = !GVideoPaused;
    GameFrozen = GVideoPaused;
  }
  if (!GVideoPaused) return;
  // Frozen again on every call while paused; a step below lifts it for one call.
  GameFrozen = 1;
  // Circle steps one frame in seven, triangle every second frame.
  int every = 0;
  if (held(PAD_CIRCLE)) every = 6;
  else if (held(PAD_TRIANGLE)) every = 1;
  if (!every) {
    // Letting go resets the counter, so the next press steps at once.
    GVideoStepCounter = 0;
    return;
  }
  // With circle the counter goes to 6 and the frame is released, then six calls count it back to 0
  // before the next release.
  if (GVideoStepCounter == 0) {
    GVideoStepCounter = every;
    GameFrozen = 0;
  } else {
    GVideoStepCounter--;
  }
}

// ---- Highlights ----

void Video_StartHighlight(CRuvak* s) {
  if (!s || GOpenHighlight.open) return;
  GOpenHighlight.open = 1;
  GOpenHighlight.startFrame = GVInfo[PlayerOf(s)].frameCount;
  GOpenHighlight.startHeight = s->mPos[1];
}

void Video_EndHighlight(CRuvak* s, int score) {
  // The shared highlight is closed by the first combo that ends; a later end has nothing open.
  if (!s || !GOpenHighlight.open) return;
  VInfo& v = GVInfo[PlayerOf(s)];
  GOpenHighlight.open = 0;
  GOpenHighlight.endFrame = v.frameCount;
  GOpenHighlight.endHeight = s->mPos[1];
  // Taken in 64 bits, so neither the difference nor the absolute value can overflow.
  const int64_t dy = std::llabs(int64_t{GOpenHighlight.endHeight} - GOpenHighlight.startHeight);
  // Height adds to a score or stands in for a missing one. For a difference of 40960, a score of
  // 500 becomes 505, and a score of 0 becomes 20.
  const int64_t value = score != 0 ? std::llabs(int64_t{score}) + (dy >> 13) : (dy * 2) >> 12;
  const int32_t val = static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
  // The list runs from best to worst, and an equal score goes behind the older one. A value of 0
  // passes even the empty entries and is not stored.
  int slot = 0;
  while (slot < VIDEO_HIGHLIGHTS && v.highlights[slot].score >= val) slot++;
  if (slot == VIDEO_HIGHLIGHTS) return;
  for (int i = VIDEO_HIGHLIGHTS - 1; i > slot; i--) v.highlights[i] = v.highlights[i - 1];
  const int start = std::max(GOpenHighlight.startFrame - 15, 0);
  // A negative score gets a longer tail: frames 100 to 160 are kept as 85 to 190 instead of 85 to
  // 168.
  const int end = std::min(GOpenHighlight.endFrame + (score < 0 ? 30 : 8), VIDEO_LAST_HIGHLIGHT_FRAME);
  v.highlights[slot] = SHighlight{static_cast<int16_t>(start), static_cast<int16_t>(end), val};
}

void Video_MergeHighlights() {
  VInfo& v = GVInfo[0];
  SHighlight* h = v.highlights;
  for (int i = 0; i < VIDEO_HIGHLIGHTS; i++)
    if (h[i].end >= v.frameCount) h[i].end = static_cast<int16_t>(v.frameCount - 1);
  SHighlight work[VIDEO_HIGHLIGHTS]{};
  // Picks the earliest remaining highlight each time and zeroes its score to mark it as taken, so
  // unused entries end up last.
  for (SHighlight& w : work) {
    int best = -1;
    for (int i = 0; i < VIDEO_HIGHLIGHTS; i++)
      if (h[i].score != 0 && (best < 0 || h[i].start < h[best].start)) best = i;
    if (best < 0) continue;
    w = h[best];
    h[best].score = 0;
  }
  // Working from the back lets chains collapse: with 10-50, 60-90 and 100-130, the third joins the
  // second, then 60-130 joins the first to give 10-130.
  for (int i = VIDEO_HIGHLIGHTS - 1; i >= 1; i--) {
    SHighlight& a = work[i - 1];
    SHighlight& b = work[i];
    // The second test also keeps out emptied entries, whose start is 0.
    if (b.start <= a.end + kMergeGap && b.start > a.start) {
      a.end = std::max(a.end, b.end);
      a.score += b.score;
      b = SHighlight{};
    }
  }
  int n = 0;
  // The list is rebuilt without the holes left by joining, since playback stops at the first entry
  // with score 0.
  for (int i = 0; i < VIDEO_HIGHLIGHTS; i++) h[i] = SHighlight{};
  for (const SHighlight& w : work)
    if (w.score != 0) h[n++] = w;
}

// ---- Loaded replays ----

void Video_LoadReplay() {
  QASSERT(Front_ReplayActive(), "Not replay mode");
  // The count is stored negative once a replay has been loaded, so the sign is dropped here.
  const int count = std::abs(GVideoRestart.numSkaters);
  if (count > 1) QASSERT(GVInfo[1].pBlockStart, "No replay buffer");
  char name[32] = {};
  MMU_GetLastFileOpen(name);
  name[sizeof name - 1] = 0;
  uint8_t* one = GVInfo[0].pBlockStart;
  uint8_t* two = count > 1 ? GVInfo[1].pBlockStart : nullptr;
  bool ok = one && (count == 1 || (count == 2 && two)) && Card_LoadReplay(one, two, name);
  // What was read is checked before anything plays it.
  for (int i = 0; ok && i < count; i++) {
    uint8_t* block = i == 0 ? one : two;
    // Only the first block's header must hold the count; the second goes straight to
    // Video_AttachLoadedBlock.
    ok = Read16(block + offsetof(SVideoHeader, numSkaters)) == static_cast<uint16_t>(count) || i == 1;
    if (!ok) Log_Printf("Replay %s refused: its header does not hold %d skaters\n", name, count);
    ok = ok && Video_AttachLoadedBlock(i, block, REPLAY_BUFFER_SIZE);
  }
  if (!ok) {
    QASSERT(0, "Could not load video");
    GLevelState = 9;
    return;
  }
  SVideoHeader h;
  memcpy(&h, one, sizeof h);
  Video_RestartFromHeader(h);
  // Set after the header has been copied, which writes a positive count. Video_ScanAnims expects
  // the negative one.
  GVideoRestart.numSkaters = static_cast<int16_t>(-count);
  GVideoLoaded = 1;
  GReplayRequest = -1;
}

void Video_ScanAnims() {
  ExtraAnims_Reset();
  const int count = -GVideoRestart.numSkaters;
  if (count != 1 && count != 2) {
    QASSERT(0, "Illegal NumSkaters (%d)in scanning animations", count);
    return;
  }
  for (int i = 0; i < count; i++) {
    // Reads through a copy, so the real stream's reading position is not disturbed.
    VInfo copy = GVInfo[i];
    if (!copy.pStreamStart) continue;
    Video_RewindForReading(&copy);
    // Ends early if the stream runs out before the number of frames its header promised.
    for (int f = 0; f < copy.frameCount && !copy.overrun; f++) {
      const int anim = Video_ScanFrame(&copy);
      if (anim >= 0 && !ExtraAnims_Contains(anim)) ExtraAnims_Add(anim);
    }
  }
}
