// A scene for the model renderer checks: a pool, a model file in a region, a camera at the
// origin looking along +z, a 320 x 240 viewport (projection 160, centre 160, 120), a view
// table and a primitive area.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Pc/pcmesh.h"
#include "core/spool.h"
#include "objects/camera.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/model.h"
#include "render/ordertable.h"
#include "tests/support/psxsupport.h"

namespace m3dtest {

// A square of 2 x half in the x-y plane, facing the camera, one face of the given colour.
inline psxw::Model Square(int16_t half, uint8_t r, uint8_t g, uint8_t b, uint16_t faceFlags = 0) {
  psxw::Model m;
  m.vertices = {{int16_t(-half), int16_t(-half), 0, 0},
                {half, int16_t(-half), 0, 0},
                {int16_t(-half), half, 0, 0},
                {half, half, 0, 0}};
  m.normals = {{0, 0, -4096, 0}};
  psxw::Face f;
  f.flags = faceFlags;
  f.colour[0] = r;
  f.colour[1] = g;
  f.colour[2] = b;
  m.faces = {f};
  m.radius = half << 12;
  return m;
}

inline psxw::File FileOf(std::vector<psxw::Model> models) {
  psxw::File f;
  f.models = std::move(models);
  f.items = {psxw::Item{0, 0, 0, 0, 0}};
  return f;
}

class Scene : public qvtest::SpoolTest {
 protected:
  static constexpr int TABLE = 4096;
  SViewport viewport{};
  SOTEntry* table = nullptr;
  std::vector<CItem*> objects;

  void SetUp() override {
    qvtest::SpoolTest::SetUp();
    M3dAspectX = M3dAspectY = 4096;
    M3dScreenWidth = 320;
    M3dScreenHeight = 240;
    M3dFogEnd = 8192;
    table = static_cast<SOTEntry*>(Mem_Alloc(TABLE * sizeof(SOTEntry), 1, 1, nullptr));
    memset(table, 0, TABLE * sizeof(SOTEntry));
    pNextPrim = static_cast<uint8_t*>(Mem_Alloc(1 << 20, 1, 1, nullptr));
    GPolyBufferEnd = pNextPrim + (1 << 20) - PRIM_MAX_RECORD_SIZE;
    GCurrentCameraIndex = 0;
    SViewCamera& cam = GViewCameras[0];
    memset(&cam, 0, sizeof cam);
    for (int i = 0; i < 3; i++) cam.orientation.m[i][i] = 4096;
    viewport = SViewport{320, 240, 0, 0, 16, 0, 4096, 0, 0, 0};
    M3dRenderWord = 0xFFFF0000u;
    M3dMirrored = 0;
    M3dDebugMode = 0;
    M3dDepthBiasA = M3dDepthBiasB = 0;
    memset(M3dDepthBiasDefaults, 0, sizeof M3dDepthBiasDefaults);
  }
  void TearDown() override {
    for (CItem* o : objects) delete o;
    objects.clear();
    pNextPrim = GPolyBufferEnd = nullptr;
    qvtest::SpoolTest::TearDown();
  }

  void Begin() { M3d_BeginViewport(&GViewCameras[0], &viewport, table); }

  // An object of region row at (x, y, z) whole units, linked after the last one made.
  CItem* Object(int row, int32_t x, int32_t y, int32_t z, uint16_t model = 0) {
    CItem* o = new CItem;
    o->mRegion = static_cast<uint8_t>(row);
    o->mModel = model;
    o->mPos[0] = x << 12;
    o->mPos[1] = y << 12;
    o->mPos[2] = z << 12;
    if (!objects.empty()) objects.back()->mNext = o;
    objects.push_back(o);
    return o;
  }

  // The PC polygons linked at one entry, in walk order.
  std::vector<SPrimPcPoly*> PolysAt(int entry) {
    std::vector<SPrimPcPoly*> out;
    for (SPrimHeader* h = table[entry].link.get(); h; h = h->next.get())
      if (h->code == PRIM_PC_POLY) out.push_back(reinterpret_cast<SPrimPcPoly*>(h));
    return out;
  }
  // Every PC polygon with its entry.
  std::vector<std::pair<int, SPrimPcPoly*>> AllPolys() {
    std::vector<std::pair<int, SPrimPcPoly*>> out;
    for (int e = 0; e < TABLE; e++)
      for (SPrimPcPoly* p : PolysAt(e)) out.push_back({e, p});
    return out;
  }
};

}  // namespace m3dtest
