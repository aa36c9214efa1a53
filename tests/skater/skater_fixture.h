// A fresh pool, empty object lists and a neutral game state for the skater checks, with a
// small skater model file and a flat floor to ride on.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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
#include "skater/ground.h"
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

// The skate park, a 4 x 4 grid of 512-unit cells over x, z 0..2048:
// - a floor over x 0..1024, z 0..2048 at y 0;
// - a slope over x 1024..2048, z 0..512 rising 256 units toward +x (normal (-993, -3974, 0));
// - a wall (neither walkable nor rideable) across x 0..512 at z 1536, facing -z, 256 high;
// - a ceiling over x 512..1024, z 1536..2048 at y -100, facing down;
// - a vert bank over x 1024..1100, z 1024..1536 rising 300 units toward +x, without the
//   special bit (the loader flips word 0 bit 7 of the faces as written, so every face here
//   is without it).
enum ParkItem { kParkFloor, kParkSlope, kParkWall, kParkCeiling, kParkVert, kParkItems };
constexpr int16_t kSlopeNormal[3] = {-993, -3974, 0};
inline std::vector<uint8_t> ParkFile() {
  using colijtest::AddFace;
  psxw::File f;
  std::vector<psxw::Model> m(kParkItems);
  AddFace(m[kParkFloor], {{0, 0, 0}, {0, 0, 2048}, {1024, 0, 2048}, {1024, 0, 0}}, colijtest::kUp);
  AddFace(m[kParkSlope], {{1024, 0, 0}, {2048, -256, 0}, {2048, -256, 512}, {1024, 0, 512}},
          {kSlopeNormal[0], kSlopeNormal[1], kSlopeNormal[2]});
  AddFace(m[kParkWall], {{0, 0, 1536}, {512, 0, 1536}, {512, -256, 1536}, {0, -256, 1536}}, {0, 0, -4096},
          FACE2_NOTWALKABLE | FACE2_NOTRIDEABLE);
  AddFace(m[kParkCeiling], {{512, -100, 1536}, {512, -100, 2048}, {1024, -100, 2048}, {1024, -100, 1536}},
          {0, 4096, 0});
  AddFace(m[kParkVert], {{1024, 0, 1024}, {1100, -300, 1024}, {1100, -300, 1536}, {1024, 0, 1536}},
          {-3970, -1006, 0}, FACE2_VERT);
  for (int i = 0; i < kParkItems; i++) {
    m[i].checksum = 0x7200C000u + uint32_t(i);
    colijtest::FitBox(m[i]);
  }
  f.models = m;
  for (int i = 0; i < kParkItems; i++) f.items.push_back(psxw::Item{0, 0, 0, 0, uint16_t(i)});
  psxw::ZoneGrid g;
  g.minX = g.minZ = 0;
  g.maxX = g.maxZ = 2048 << 12;
  g.cellsX = g.cellsZ = 4;
  g.cells.assign(4, std::vector<std::vector<int32_t>>(4));
  auto put = [&](int x, int z, int item) { g.cells[z][x].push_back(item); };
  for (int x = 0; x < 2; x++)
    for (int z = 0; z < 4; z++) put(x, z, kParkFloor);
  put(2, 0, kParkSlope);
  put(3, 0, kParkSlope);
  put(0, 2, kParkWall);
  put(0, 3, kParkWall);
  put(1, 3, kParkCeiling);
  put(2, 2, kParkVert);
  f.chunks.push_back(psxw::ZoneChunk(g));
  return psxw::Build(f);
}

// A level file of models, one item per model at the origin, in a 4 x 4 zone grid of 512-unit
// cells over x, z 0..2048; fill (x, z) gives the items of each cell.
inline std::vector<uint8_t> GridLevelFile(std::vector<psxw::Model> models, uint32_t checksumBase,
                                          const std::function<std::vector<int32_t>(int, int)>& fill) {
  psxw::File f;
  for (size_t i = 0; i < models.size(); i++) {
    models[i].checksum = checksumBase + uint32_t(i);
    colijtest::FitBox(models[i]);
    f.items.push_back(psxw::Item{0, 0, 0, 0, uint16_t(i)});
  }
  f.models = std::move(models);
  psxw::ZoneGrid g;
  g.minX = g.minZ = 0;
  g.maxX = g.maxZ = 2048 << 12;
  g.cellsX = g.cellsZ = 4;
  g.cells.assign(4, std::vector<std::vector<int32_t>>(4));
  for (int x = 0; x < 4; x++)
    for (int z = 0; z < 4; z++) g.cells[z][x] = fill(x, z);
  f.chunks.push_back(psxw::ZoneChunk(g));
  return psxw::Build(f);
}

inline CVector U(int x, int y, int z) { return CVector{x * 4096, y * 4096, z * 4096}; }

// One frame of a pad's button records as the pad reader builds them, from which buttons are
// held.
inline void FeedPad(SPad& pad, const bool* held) {
  for (int b = 0; b < PAD_NUM_BUTTONS; b++) {
    SPadButton& r = pad.buttons[b];
    if (held[b]) {
      r.pressed = r.held ? r.pressed : 1;
      r.held = 1;
      r.framesHeld++;
      r.framesReleased = 0;
    } else {
      r.held = 0;
      r.framesHeld = 0;
      r.framesReleased++;
    }
  }
}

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
    GVInfo[0] = GVInfo[1] = VInfo{};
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
    // The level's zone grid points into the pool that goes with the test.
    ZoneGrid = SZoneGrid{};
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
  // Loads the skate park: see ParkFile.
  void LoadPark() { colijtest::LoadEnvironment(ParkFile()); }
  static constexpr int kAnimRegion = MAXPSXS - 1;
  std::vector<uint8_t> animTable;
  CRuvak* a = nullptr;
  CRuvak* b = nullptr;
};

}  // namespace skatertest
