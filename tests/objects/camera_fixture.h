// Cameras on skaters for the camera checks: a skater riding along -z on a pad, the viewport,
// and a small level built with the model-file writer for the collision lines (a floor, a
// wall the camera sees and one it does not).
#pragma once
#include <gtest/gtest.h>

#include "Pc/timer.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/views.h"
#include "frontend/front.h"
#include "objects/camera.h"
#include "objects/campt.h"
#include "render/m3d.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "tests/objects/objects_fixture.h"
#include "tests/render/colij_level.h"

namespace camtest {

using colijtest::P3;
using colijtest::U;

// A skater facing +z (so it rides forward along -z), upright, on the ground.
inline CRuvak* Skater(int player, CVector at) {
  CRuvak* s = objtest::MakeSkater(player);
  s->mPad = &Pads[player];
  s->mPos[0] = at.x;
  s->mPos[1] = at.y;
  s->mPos[2] = at.z;
  s->mForward = CVector{0, 0, 4096};
  s->mSide = CVector{-4096, 0, 0};
  s->mUp = CVector{0, -4096, 0};
  const CVector* columns[3] = {&s->mSide, &s->mUp, &s->mForward};
  for (int j = 0; j < 3; j++) {
    s->mOrientation.m[0][j] = static_cast<int16_t>(columns[j]->x);
    s->mOrientation.m[1][j] = static_cast<int16_t>(columns[j]->y);
    s->mOrientation.m[2][j] = static_cast<int16_t>(columns[j]->z);
  }
  s->mPhysicsState = PHYS_GROUND;
  return s;
}

inline CVector Pos(const CItem* o) { return CVector{o->mPos[0], o->mPos[1], o->mPos[2]}; }

// The level: a floor at y 0 over x, z 0..2048 (no camera bit), a wall the camera sees facing
// +x at x 600 and one it does not see facing -x at x 1400, both z 0..2048, y -400..0.
enum LevelItem { kFloor, kCameraWall, kPlainWall, kLevelItems };

inline psxw::File CameraLevel() {
  using colijtest::AddFace;
  psxw::File f;
  std::vector<psxw::Model> m(kLevelItems);
  AddFace(m[kFloor], {{0, 0, 0}, {0, 0, 2048}, {2048, 0, 2048}, {2048, 0, 0}}, colijtest::kUp);
  AddFace(m[kCameraWall], {{600, 0, 0}, {600, -400, 0}, {600, -400, 2048}, {600, 0, 2048}},
          {4096, 0, 0}, FACE2_CAMERA);
  AddFace(m[kPlainWall], {{1400, 0, 0}, {1400, -400, 0}, {1400, -400, 2048}, {1400, 0, 2048}},
          {-4096, 0, 0});
  for (int i = 0; i < kLevelItems; i++) {
    m[i].checksum = 0x7400C000u + uint32_t(i);
    colijtest::FitBox(m[i]);
  }
  f.models = m;
  for (int i = 0; i < kLevelItems; i++) f.items.push_back(psxw::Item{0, 0, 0, 0, uint16_t(i)});
  psxw::ZoneGrid g;
  g.minX = g.minZ = 0;
  g.maxX = g.maxZ = 2048 << 12;
  g.cellsX = g.cellsZ = 4;
  g.cells.assign(4, std::vector<std::vector<int32_t>>(4));
  for (int x = 0; x < 4; x++)
    for (int z = 0; z < 4; z++) {
      g.cells[z][x].push_back(kFloor);
      if (x == 1) g.cells[z][x].push_back(kCameraWall);
      if (x == 2) g.cells[z][x].push_back(kPlainWall);
    }
  f.chunks.push_back(psxw::ZoneChunk(g));
  return f;
}

class CameraTest : public objtest::ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    pSpoolTextureTable = &SpoolHeadlessTextureTable;
    Spool_Reset();
    M3dZone_ClearAll();
    pCurrentViewport = &Viewports[0];
    GamePaused = 0;
    GameFrozen = 0;
    GState = 0;
    GLevelFrameCount = 0;
  }
  void TearDown() override {
    for (CGameObject* o = CameraList; o;) {
      CGameObject* next = Obj_Next(o);
      delete o;
      o = next;
    }
    M3dZone_ClearAll();
    Spool_Reset();
    ObjectsTest::TearDown();
  }
  void LoadLevel() { colijtest::LoadEnvironment(psxw::Build(CameraLevel())); }
  // n frames of the skater riding at (dx, dy, dz) whole units a frame, the camera after it.
  void Ride(CRuvak* s, CCamera* c, int frames, CVector step) {
    for (int i = 0; i < frames; i++) {
      s->mVelocity = step;
      s->mPos[0] += step.x;
      s->mPos[1] += step.y;
      s->mPos[2] += step.z;
      GLevelFrameCount++;
      c->AI();
    }
  }
};

}  // namespace camtest
