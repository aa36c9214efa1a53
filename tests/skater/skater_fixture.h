// A fresh pool, empty object lists and a neutral game state for the skater checks, with a
// small skater model file and a flat floor to ride on.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/gamemain.h"
#include "core/pad.h"
#include "frontend/front.h"
#include "frontend/leveltable.h"
#include "modes/career.h"
#include "modes/tag.h"
#include "objects/bit.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "skater/physics.h"
#include "skater/ruvak.h"
#include "skater/skatermanager.h"
#include "skater/video.h"
#include "tests/render/colij_level.h"
#include "tests/support/psxsupport.h"
#include "tools/animwriter.h"
#include "tools/psxwriter.h"

namespace skatertest {

// A one-model file: the skater's body as a single quad.
inline std::vector<uint8_t> SkaterModelFile() {
  psxw::File f;
  psxw::Model m;
  m.checksum = 0x5C473001;
  colijtest::AddFace(m, {{-8, 0, -8}, {-8, 0, 8}, {8, 0, 8}, {8, 0, -8}}, colijtest::kUp);
  colijtest::FitBox(m);
  f.models.push_back(m);
  return psxw::Build(f);
}

inline CVector U(int x, int y, int z) { return CVector{x * 4096, y * 4096, z * 4096}; }

inline void Place(CRuvak* s, const CVector& p) {
  s->mPos[0] = p.x;
  s->mPos[1] = p.y;
  s->mPos[2] = p.z;
  s->mOldPos = p;
}

class SkaterTest : public qvtest::SpoolTest {
 protected:
  void SetUp() override {
    SpoolTest::SetUp();
    for (CGameObject** l : {&MechList, &CameraList, &BaddyList, &EnvironmentalObjectList, &BackgroundList,
                            &PowerUpList, &SuspendedList})
      *l = nullptr;
    GSkaters[0] = GSkaters[1] = nullptr;
    RuvakCount = 0;
    GNumPlayers = 1;
    GGameType = 0;
    GLevel = 0;
    GState = 0;
    GLevelState = 0;
    GGameClock = 0;
    GFrameTimeFactor = 256;
    GFrameTicksScaled = 4096;
    GamePaused = 0;
    TagState = 0;
    GHorsePlayer = 0;
    GWaterLevel[0] = GWaterLevel[1] = 0x7FFFFFFF;
    GPlayerAutoKick[0] = GPlayerAutoKick[1] = 1;
    GCheatKidMode = GCheatAlwaysSpecial = GCheatStatOverride = GCheatLevelFlip = 0;
    for (int c = 0; c <= 16; c++) Career_SetCheat(c, 0, 0);
    Career_Reset();
    memset(Pads, 0, sizeof(Pads));
    VideoMode[0] = VideoMode[1] = 0;
    GLevelTable[0].competition = 0;
    // The skaters' animations: 140 of 30 frames each, in a region of their own.
    std::vector<animw::Animation> anims(140);
    for (animw::Animation& an : anims) an.frames = 30;
    animTable = animw::Packet(anims);
    SRegion& r = Regions[kAnimRegion];
    snprintf(r.name, sizeof r.name, "anims");
    r.image = animTable.data();
    r.imageSize = static_cast<uint32_t>(animTable.size());
    r.animTable = animTable.data();
  }
  void TearDown() override {
    Bit_CleanupLevel();
    while (MechList) delete MechList;
    while (CameraList) delete CameraList;
    GSkaters[0] = GSkaters[1] = nullptr;
    ColijCameraOnly = 0;
    memset(&Regions[kAnimRegion], 0, sizeof(SRegion));
    SpoolTest::TearDown();
  }
  CRuvak* Make(int player) {
    CRuvak* s = new CRuvak;
    s->mPlayer = player;
    s->mRegion = kAnimRegion;
    GSkaters[player] = s;
    return s;
  }
  // Two skaters that know each other, as the level set-up makes them.
  void MakePair() {
    GNumPlayers = 2;
    a = Make(0);
    b = Make(1);
    a->mOtherSkater = b;
    b->mOtherSkater = a;
  }
  // Loads the flat test level (a floor over x, z 0..1024 at y 0).
  void LoadFloor() { colijtest::LoadEnvironment(psxw::Build(colijtest::LevelFile())); }
  static constexpr int kAnimRegion = MAXPSXS - 1;
  std::vector<uint8_t> animTable;
  CRuvak* a = nullptr;
  CRuvak* b = nullptr;
};

}  // namespace skatertest
