/*
 * Plays a crowd's reactions through the sound effects: a murmur with wandering left and right
 * levels, and one-off sounds scaled by score or impact. Crowd_Start opens the murmur voice,
 * Crowd_Update moves its levels, and Crowd_Stop closes it. The bail and landing reactions also
 * change CrowdExcitement, a count of cheers that Crowd_Update later plays off at random. The
 * murmur, cheers and single bails need a career game, while the two score reactions need a single
 * player instead.
 */
#include "core/crowd.h"

#include <cstdint>

#include "Pc/log.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/leveltable.h"

#define QV_DEFAULT __attribute__((weak))

QV_DEFAULT int GLevel = 0;
// With this default, 0, the functions that ask for a career game return at once.
QV_DEFAULT int GGameType = 0;

int CrowdVoice = -1;
int CrowdLeft, CrowdRight;
int CrowdLeftTarget, CrowdRightTarget;
int CrowdExcitement;

namespace {

// A level outside the table gives null, which the two tests below read as no crowd and no big
// cheers.
const SLevelInfo* Row() {
  return GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS ? &GLevelTable[GLevel] : nullptr;
}
bool CrowdLevel() { return Row() && Row()->crowd != 0; }
bool BigCheers() { return Row() && Row()->bigCheer != 0; }
bool Career() { return GGameType == 1; }
bool OnePlayer() { return GNumPlayers < 2; }

// Moves a level towards its target by up to 100; false when it was already there.
bool Step(int& level, int target) {
  if (level == target) return false;
  int diff = target - level;
  // A gap under 100 is closed exactly, so the level cannot swing back and forth around its target:
  // 950 goes to 1000, not 1050.
  if (diff > -100 && diff < 100) {
    level = target;
  } else {
    level += diff > 0 ? 100 : -100;
  }
  return true;
}

// score × numerator / denominator, truncated, capped at 16384 without overflow.
int Scaled(int score, int64_t numerator, int64_t denominator) {
  // The product needs 64 bits: 200000 × 16384 is already past the 32-bit range.
  int64_t v = (int64_t)score * numerator / denominator;
  return v > 16384 ? 16384 : (int)v;
}

}  // namespace

void Crowd_Start() {
  if (!CrowdLevel() || !Career()) return;
  CrowdExcitement = 0;
  CrowdVoice = SFX_Play(44, 0, 0);
  Log_Printf("Pitch = %d \n", (int16_t)SFX_GetPitch(CrowdVoice));
  CrowdLeft = CrowdRight = 0;
  CrowdLeftTarget = CrowdRightTarget = 0;
}

void Crowd_Stop() {
  if (!CrowdLevel() || !Career()) return;
  if (CrowdVoice != -1) SFX_Stop(CrowdVoice);
  CrowdVoice = -1;
}

void Crowd_Update() {
  if (!CrowdLevel() || !Career()) return;
  if (CrowdVoice != -1) {
    bool moved = Step(CrowdLeft, CrowdLeftTarget);
    // The right level moves only once the left has arrived, and new targets are drawn only when
    // both have.
    if (!moved) moved = Step(CrowdRight, CrowdRightTarget);
    if (moved) {
      SFX_SetVolume(CrowdVoice, 2 * CrowdLeft / 3, 2 * CrowdRight / 3);
    } else if (Util_Random(30) == 0) {
      CrowdLeftTarget = Util_Random(8192);
      CrowdRightTarget = Util_Random(8192);
    }
  }
  if (CrowdExcitement > 0 && Util_Random(50) == 0) {
    // The cheer is played before the count drops, so a count of 3 gives strengths 24576, 16384 and
    // 8192 in turn.
    Crowd_Cheer(CrowdExcitement * 8192);
    CrowdExcitement--;
  }
}

// Each side draws its own 90 to 109 percent, so 8192 becomes 7372 to 8929 and the cheer sits
// slightly off centre.
void Crowd_Cheer(int strength) {
  if (!CrowdLevel() || !Career()) return;
  int right = (int)((int64_t)strength * (90 + Util_Random(20)) / 100);
  int left = (int)((int64_t)strength * (90 + Util_Random(20)) / 100);
  SFX_PlayStereo(50, left, right, 0);
}

void Crowd_ReactLanded(int score) {
  if (score == 0 || !CrowdLevel() || !OnePlayer()) return;
  if (BigCheers() && score > 15000) SFX_Play(222, Scaled(score, 2048, 6250), 0);
  if (CrowdExcitement > 0) {
    if (score >= 100) {
      CrowdExcitement = 0;
    } else {
      CrowdExcitement--;
    }
  }
  // Full level comes at 10000 points. Scores above 1250 pass the 2048 test below; from 400 to 1250
  // only sound 46 plays, at four times the level, so 400 gives 2620.
  int level = Scaled(score, 16384, 10000);
  int cheer = Util_Random(2) ? 285 : 48;
  if (level > 2048) {
    SFX_Play(cheer, level, 0);
    SFX_Play(46, level, 0);
    if (score >= 8000) SFX_Play(49, level, 0);
  } else if (score >= 400) {
    SFX_Play(46, level * 4, 0);
  }
}

void Crowd_ReactBail(int impact) {
  if (!CrowdLevel() || !Career()) return;
  CrowdExcitement++;
  // Impact 80 reaches the full 16384, and impacts up to 10 share the floor of 2048.
  int64_t level = (int64_t)impact * 16384 / 80;
  if (level < 2048) level = 2048;
  if (level > 16384) level = 16384;
  SFX_Play(49, (int)level, 0);
}

void Crowd_ReactBailedCombo(int score) {
  if (!CrowdLevel() || !OnePlayer()) return;
  if (BigCheers() && score > 15000) SFX_Play(223, Scaled(score, 2048, 6250), 0);
  if (score < 100) {
    CrowdExcitement += 2;
  } else {
    CrowdExcitement = 0;
  }
  // Full level comes at 5000 points and the floor of 4096 at 1250. Sound 46 joins from 1250 up at
  // half the level, and so never above 8192.
  int64_t level = (int64_t)score * 16384 / 5000;
  if (level > 16384) {
    level = 16384;
    SFX_Play(46, 8192, 0);
  } else if (level >= 4096) {
    SFX_Play(46, (int)(level / 2), 0);
  } else {
    level = 4096;
  }
  SFX_Play(Util_Random(2) ? 50 : 47, (int)level, 0);
}

void Crowd_LevelHook() {}
// Forgets the voice without stopping it, unlike Crowd_Stop.
void Crowd_ResetVoice() { CrowdVoice = -1; }
int Crowd_LevelHasCrowd() { return CrowdLevel() ? 1 : 0; }
