// The console routines: fixed sine and cosine, register loaders, the object cull, segment
// projection, the collision pre-tests, vertex codes and face tests, and the never-ported
// routines' log lines.
#include "Pc/qvstub.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "Pc/gte.h"
#include "core/init.h"
#include "core/memory.h"
#include "core/spool.h"
#include "objects/camera.h"
#include "objects/item.h"
#include "render/m3d.h"
#include "render/m3dcolij.h"
#include "render/model.h"
#include "tests/support/testsupport.h"

namespace {

constexpr int32_t U = 4096;

CVector V(int32_t x, int32_t y, int32_t z) { return CVector{x * U, y * U, z * U}; }

TEST(QvstubTrig, EdgeAngles) {
  EXPECT_EQ(Qvstub_FixedCos(0), 4096);
  EXPECT_EQ(Qvstub_FixedCos(4096), 4096);
  EXPECT_EQ(Qvstub_FixedSin(0), 0);
  EXPECT_EQ(Qvstub_FixedSin(2048), 0);
  EXPECT_EQ(Qvstub_FixedCos(1024), 0);
  EXPECT_EQ(Qvstub_FixedSin(-1), Qvstub_FixedSin(4095));
  EXPECT_EQ(Qvstub_FixedCos(-1), Qvstub_FixedCos(4095));
  EXPECT_LT(Qvstub_FixedSin(-1), 0);
}

TEST(QvstubRegisters, Loaders) {
  SShortMatrix m{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m.m[i][j] = static_cast<int16_t>(i * 3 + j - 4);
  m.t[0] = -5;
  m.t[1] = 32767;
  m.t[2] = -32768;
  Qvstub_LoadShortMatrix(m);
  EXPECT_EQ(GteRotation[2][1], 3);
  EXPECT_EQ(GteTranslation[0], -5);  // sign-extended
  EXPECT_EQ(GteTranslation[2], -32768);

  Qvstub_SetTranslationFromWorld(CVector{5 * U + 100, -1, -U});
  EXPECT_EQ(GteTranslation[0], 5);
  EXPECT_EQ(GteTranslation[1], -1);  // arithmetic shift
  EXPECT_EQ(GteTranslation[2], -1);
  Qvstub_SetBackColour(CVector{1, -2, 256});
  EXPECT_EQ(GteBackColour[0], 16);
  EXPECT_EQ(GteBackColour[1], -32);
  EXPECT_EQ(GteBackColour[2], 4096);

  // Through a hierarchy matrix (a shift by (10, 0, 0)) and then the object's matrix (a
  // quarter turn about y and a shift by (0, 0, 100)).
  SShortMatrix a{};
  for (int i = 0; i < 3; i++) a.m[i][i] = 4096;
  a.t[0] = 10;
  SMatrix b{};
  b.m[0][2] = 4096;
  b.m[1][1] = 4096;
  b.m[2][0] = -4096;
  b.t[2] = 100;
  Qvstub_TransformPointTwoStage(CShortVector{5, 7, 3}, a, b);
  EXPECT_EQ(GteMAC[0], 3);
  EXPECT_EQ(GteMAC[1], 7);
  EXPECT_EQ(GteMAC[2], 100 - 15);
  EXPECT_EQ(GteIR[2], 85);
}

// A model built by hand in the pool, registered as model 0 of region 0.
struct SModelBuilder {
  std::vector<SModelVertex> vertices;
  std::vector<SModelVertex> normals;
  std::vector<SModelFace> faces;
  int32_t radius = 0;
  int16_t box[6] = {};

  SModel* Build() {
    const int32_t size = 28 + 8 * (int32_t)(vertices.size() + normals.size()) + 16 * (int32_t)faces.size();
    uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(size + 16, 1, 1, nullptr));
    uint8_t* base = block + ((8 - (reinterpret_cast<uintptr_t>(block) & 7)) & 7);
    SModel* m = reinterpret_cast<SModel*>(base);
    memset(m, 0, 28);
    m->vertexCount = (uint16_t)vertices.size();
    m->normalCount = (uint16_t)normals.size();
    m->faceCount = (uint16_t)faces.size();
    m->radius = radius;
    memcpy(m->box, box, sizeof(box));
    if (!vertices.empty()) memcpy(m->Vertices(), vertices.data(), 8 * vertices.size());
    if (!normals.empty()) memcpy(m->Normals(), normals.data(), 8 * normals.size());
    uint8_t* f = reinterpret_cast<uint8_t*>(m->FirstFace());
    for (const SModelFace& face : faces) {
      memcpy(f, &face, 16);
      f += 16;
    }
    PoolOffset<SModel>* table = static_cast<PoolOffset<SModel>*>(Mem_Alloc(8, 1, 1, nullptr));
    table[0].set(m);
    Regions[0].state = REGION_USABLE;
    Regions[0].models = table;
    Regions[0].modelCount = 1;
    return m;
  }
};

SModelFace Face(uint16_t flags, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t normal,
                uint16_t flags2 = 0) {
  SModelFace f{};
  f.word0 = flags | (16u << 16);
  f.vertex[0] = a;
  f.vertex[1] = b;
  f.vertex[2] = c;
  f.vertex[3] = d;
  f.normal = static_cast<uint16_t>(normal * 8);  // a byte offset, as after the fix-up
  f.flags2 = flags2;
  return f;
}

class QvstubWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem_CreatePool();
    Init_SplitHeaps(16);
    memset(Regions, 0, sizeof(Regions));
    GCurrentCameraIndex = 0;
    GViewCameras[0] = SViewCamera{};
    viewport = SViewport{};
    viewport.near = 1;
    viewport.far = 1000;
    pCurrentViewport = &viewport;
    // Looking along +z from the origin with a 90-degree cone: far, near, then the four sides.
    const SViewPlane planes[6] = {{{0, 0, -4096}, 0},     {{0, 0, 4096}, 0},
                                  {{2896, 0, 2896}, 0},   {{-2896, 0, 2896}, 0},
                                  {{0, 2896, 2896}, 0},   {{0, -2896, 2896}, 0}};
    memcpy(M3dWorldPlanes, planes, sizeof(planes));
    ColijIgnoreMask = 0;
    ColijRequireMask = 0xFFFFFFFFu;
  }
  void TearDown() override {
    memset(Regions, 0, sizeof(Regions));
    pCurrentViewport = nullptr;
    Mem_DestroyPool();
  }
  CItem* Item(CVector pos, CItem* next = nullptr) {
    CItem* o = new CItem;
    o->mPos[0] = pos.x;
    o->mPos[1] = pos.y;
    o->mPos[2] = pos.z;
    o->mNext = next;
    return o;
  }
  // A model of radius r whose box is the given one, with n faces.
  SModel* BoxModel(int32_t r, std::initializer_list<int16_t> box, int faces = 1) {
    SModelBuilder b;
    b.radius = r * U;
    int i = 0;
    for (int16_t v : box) b.box[i++] = v;
    b.vertices.push_back(SModelVertex{});
    b.normals.push_back(SModelVertex{});
    for (int f = 0; f < faces; f++) b.faces.push_back(Face(0, 0, 0, 0, 0, 0));
    return b.Build();
  }
  bool Culled(CItem* o) { return (o->mRenderFlags & RF_CULLED) != 0; }

  qvtest::ScratchDir dir;
  SViewport viewport;
};

TEST_F(QvstubWorld, CullByFlagsDistanceAndPlanes) {
  BoxModel(10, {10, -10, 10, -10, 10, -10});
  struct Case {
    CVector pos;
    uint16_t flags;
    uint16_t mask;
    bool culled;
  } cases[] = {
      {V(0, 0, 100), 0, 0, false},
      {V(0, 0, 100), RF_ALWAYS_CULLED, 0, true},   // wherever it stands
      {V(0, 0, 100), 0x0001, 0x0001, true},        // a bit of the caller's mask
      {V(0, 0, 100), 0x0040, 0x0001, false},
      {V(40000, 0, 100), 0, 0, true},              // outside the 16-bit range before any plane
      {V(0, 0, -100), 0, 0, true},                 // behind: the near plane
      {V(0, 0, -9), 0, 0, false},                  // within the radius of the near plane
      {V(0, 0, -10), 0, 0, true},
      {V(200, 0, 100), 0, 0, true},                // beside the cone
      {V(0, -200, 100), 0, 0, true},               // above it
      {V(0, 0, 2200), 0, 0, true},                 // beyond 2.1 times the far distance
      {V(0, 0, 2200), RF_NO_FAR, 0, false},
      {V(0, 0, 40000), RF_NO_FAR, 0, false},
      {V(0, 0, 2105), RF_ANIMATED, 0, false},      // an animated one counts eight times
  };
  for (const Case& c : cases) {
    CItem* o = Item(c.pos);
    o->mRenderFlags = static_cast<uint16_t>(c.flags | RF_CULLED);
    Qvstub_CullObjectList(o, c.mask);
    EXPECT_EQ(Culled(o), c.culled) << c.pos.x / U << "," << c.pos.y / U << "," << c.pos.z / U
                                   << " flags " << c.flags;
    EXPECT_EQ(o->mRenderFlags & ~RF_CULLED, c.flags);
  }
  // Scaled by a half: radius 5.
  CItem* o = Item(V(0, 0, -7));
  o->mRenderFlags = RF_SCALED;
  o->mScale[0] = o->mScale[1] = 4096;
  o->mScale[2] = 2048;
  Qvstub_CullObjectList(o, 0);
  EXPECT_TRUE(Culled(o));
  // Relative to the eye of the current view.
  GViewCameras[0].position[2] = 500;
  CItem* near = Item(V(0, 0, 100));
  Qvstub_CullObjectList(near, 0);
  EXPECT_TRUE(Culled(near));
}

TEST_F(QvstubWorld, CullWalksTheListAndTestsTheBox) {
  // The model's geometry lies well off its origin, in x 500..600.
  BoxModel(100, {600, 500, 10, -10, 10, -10}, 11);
  CItem* second = Item(V(0, 0, 100));
  CItem* first = Item(V(0, 0, 100), second);
  second->mAngles[1] = 5;  // turned: no box test
  Qvstub_CullObjectList(first, 0);
  EXPECT_TRUE(Culled(first));  // every corner lies beyond the right side
  EXPECT_FALSE(Culled(second));
  memset(Regions, 0, sizeof(Regions));
  BoxModel(100, {600, 500, 10, -10, 10, -10}, 10);  // ten faces: no box test
  Qvstub_CullObjectList(first, 0);
  EXPECT_FALSE(Culled(first));
}

TEST(QvstubProject, SegmentDepthsAndEntry) {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) GteRotation[i][j] = i == j ? 4096 : 0;
    GteTranslation[i] = 0;
  }
  GteProjection = 256;
  GteScreenOffset[0] = 256 << 16;
  GteScreenOffset[1] = 120 << 16;
  SViewCamera cam{};
  cam.position[0] = 10;
  struct Case {
    CVector a, b;
    int32_t entry;
  } cases[] = {
      {V(10, 0, 100), V(20, 5, 200), 25},
      {V(10, 0, 300), V(10, 0, 120), 30},
      {V(10, 0, -40), V(10, 0, 120), -10},  // the nearer end behind the camera
      {V(10, 0, 20000), V(10, 0, 21000), 4095},  // 5000 is held at 4095
  };
  for (const Case& c : cases) {
    SProjectedSegment s{};
    s.end[0] = c.a;
    s.end[1] = c.b;
    EXPECT_EQ(Qvstub_ProjectSegment(&s, &cam), c.entry);
    EXPECT_EQ(s.zero, 0);
    EXPECT_EQ(s.one, 4096);
    EXPECT_EQ(s.depth[0], c.a.z / U);
    EXPECT_EQ(s.depth[1], c.b.z / U);
    // The second end's screen point is what the coprocessor gives for it.
    GteV0[0] = static_cast<int16_t>(c.b.x / U - 10);
    GteV0[1] = static_cast<int16_t>(c.b.y / U);
    GteV0[2] = static_cast<int16_t>(c.b.z / U);
    Gte_TransformProjectV0();
    EXPECT_EQ(s.screen[1], static_cast<uint16_t>(GteScreenXY[1].x) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(GteScreenXY[1].y)) << 16));
  }
}

TEST(QvstubCollision, SortAndUnits) {
  CVector lo{5, -3, 7}, hi{1, 4, 7};
  int32_t flags = 0;
  Qvstub_SortSegment(&lo, &hi, &flags);
  EXPECT_EQ(lo, (CVector{1, -3, 7}));
  EXPECT_EQ(hi, (CVector{5, 4, 7}));
  EXPECT_EQ(flags, 1);
  flags = 7;
  lo = {0, 9, 9};
  hi = {0, 1, 2};
  Qvstub_SortSegment(&lo, &hi, &flags);  // each swap toggles its bit
  EXPECT_EQ(flags, 1);

  SCollisionLine line{};
  line.start = CVector{10 * U + 5, -1, 3 * U};
  line.end = CVector{-10 * U, 0, 3 * U};
  flags = 0;
  Qvstub_SegmentToUnits(&line, &lo, &hi, &flags);
  EXPECT_EQ(lo, (CVector{-10, -1, 3}));
  EXPECT_EQ(hi, (CVector{10, 0, 3}));
  EXPECT_EQ(flags, 1);
}

TEST_F(QvstubWorld, ModelBoxIsWidenedAndMirrored) {
  SModel* m = BoxModel(10, {20, -10, 5, -5, 3, 1});
  CVector lo, hi;
  // Every flag bit set: the box as it is, moved by the offset and widened by 2.
  Qvstub_PrepareModelBox(m, CVector{0, 0, 0}, CVector{100, 0, 0}, CVector{1, 2, 3}, 7, &lo, &hi);
  EXPECT_EQ(lo, (CVector{-11, -5, 2}));
  EXPECT_EQ(hi, (CVector{23, 9, 8}));
  // x clear: mirrored about the segment's middle (50): -11..23 becomes 77..111.
  Qvstub_PrepareModelBox(m, CVector{0, 0, 0}, CVector{100, 0, 0}, CVector{1, 2, 3}, 6, &lo, &hi);
  EXPECT_EQ(lo, (CVector{77, -5, 2}));
  EXPECT_EQ(hi, (CVector{111, 9, 8}));
}

TEST(QvstubCollision, SegmentHitsBox) {
  struct Case {
    CVector s, e, bmin, bmax;
    int hit;
  } cases[] = {
      {{-50, 0, 0}, {50, 0, 0}, {-12, -12, -12}, {12, 12, 12}, 1},   // straight through
      {{-50, 0, 0}, {50, 0, 0}, {60, -12, -12}, {80, 12, 12}, 0},    // past the segment's end
      {{0, 0, 0}, {100, 100, 0}, {40, 40, -5}, {60, 60, 5}, 1},      // diagonal through
      {{0, 0, 0}, {100, 100, 0}, {200, 200, -5}, {300, 300, 5}, 0},  // pointing at it, past E
      {{0, 0, 0}, {100, 0, 0}, {-30, -5, -5}, {-10, 5, 5}, 0},       // before the start
      {{0, 0, 0}, {100, 0, 0}, {40, 0, 20}, {60, 10, 30}, 0},        // below on z
  };
  for (const Case& c : cases)
    EXPECT_EQ(Qvstub_SegmentHitsBox(c.s, c.e, c.bmin, c.bmax, c.e - c.s), c.hit)
        << c.bmin.x << "," << c.bmin.y << "," << c.bmin.z;
}

TEST_F(QvstubWorld, ObjectsTheLineCannotHitAreStamped) {
  BoxModel(20, {10, -10, 10, -10, 10, -10});
  CItem* b = Item(V(100, 0, 0));
  CItem* a = Item(V(0, 0, 0), b);
  SCollisionLine line{};
  line.start = V(-50, 0, 0);
  line.end = V(50, 0, 0);
  Qvstub_CollideSegmentObjectList(a, 0, &line, 7);
  EXPECT_EQ(a->mCollisionStamp, 0);
  EXPECT_EQ(b->mCollisionStamp, 7);  // tested relative to its own position: missed
  line.end = V(150, 0, 0);
  Qvstub_CollideSegmentObjectList(a, 0, &line, 8);
  EXPECT_EQ(a->mCollisionStamp, 0);
  EXPECT_EQ(b->mCollisionStamp, 7);  // may be hit: not stamped by this query
  // Hidden in both views, never collided: stamped without a test; an object already stamped
  // by this query is left alone.
  a->mRenderFlags = 0x41;
  b->mRenderFlags = RF_NOCOLLIDE;
  Qvstub_CollideSegmentObjectList(a, 0, &line, 9);
  EXPECT_EQ(a->mCollisionStamp, 9);
  EXPECT_EQ(b->mCollisionStamp, 9);

  // The array form offsets each box by its object's position.
  a->mRenderFlags = b->mRenderFlags = 0;
  a->mCollisionStamp = b->mCollisionStamp = 0;
  CItem* array[] = {a, b, nullptr};
  line.end = V(50, 0, 0);
  Qvstub_CollideSegmentObjectArray(array, 0, &line, 10);
  EXPECT_EQ(a->mCollisionStamp, 0);
  EXPECT_EQ(b->mCollisionStamp, 10);
}

TEST_F(QvstubWorld, TurnedObjectsOutsideTheirRadiusAreStamped) {
  BoxModel(20, {10, -10, 10, -10, 10, -10});
  CItem* a = Item(V(0, 0, 0));
  a->mAngles[1] = 1024;
  SCollisionLine line{};
  line.start = V(-50, 30, 0);  // passes above, beyond the radius
  line.end = V(50, 30, 0);
  Qvstub_CollideSegmentObjectList(a, 0, &line, 3);
  EXPECT_EQ(a->mCollisionStamp, 3);
  line.start = V(0, 0, -50);  // straight through, turned into the object's space
  line.end = V(0, 0, 50);
  Qvstub_CollideSegmentObjectList(a, 0, &line, 4);
  EXPECT_EQ(a->mCollisionStamp, 3);
}

TEST_F(QvstubWorld, VertexCodesCarryOver) {
  SModelBuilder b;
  b.vertices = {{5, 5, 5, 0, 0}, {-5, -5, 50, 0, 0}, {5, -5, 5, 0, 0}};
  SModel* m = b.Build();
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) GteLightMatrix[i][j] = i == j ? 4096 : 0;
    GteTranslation[i] = 0;
  }
  GteTranslation[2] = 1;
  SClassifiedVertex out[3];
  const uint16_t all = Qvstub_ClassifyVertices(m, out, 20, CShortVector{0, 0, 0});
  EXPECT_EQ(out[0].code, 0x600);
  EXPECT_EQ(out[1].code, 0xE);
  EXPECT_EQ(out[2].code, 0x40E);  // keeps the z bit of the vertex before it
  EXPECT_EQ(all, 0);
  EXPECT_EQ(out[1].z, 51);
  // Moved by the origin.
  Qvstub_ClassifyVertices(m, out, 20, CShortVector{100, 0, -6});
  EXPECT_EQ(out[0].x, 105);
  EXPECT_EQ(out[0].z, 0);
}

class QvstubFaces : public QvstubWorld {
 protected:
  // A square of side 20 across the line at depth z, facing the line's start.
  void Square(SModelBuilder& b, int16_t z, int16_t x = 0) {
    const uint8_t n = static_cast<uint8_t>(b.vertices.size());
    b.vertices.push_back({static_cast<int16_t>(x - 10), -10, z, 0, 0});
    b.vertices.push_back({static_cast<int16_t>(x + 10), -10, z, 0, 0});
    b.vertices.push_back({static_cast<int16_t>(x - 10), 10, z, 0, 0});
    b.vertices.push_back({static_cast<int16_t>(x + 10), 10, z, 0, 0});
    b.faces.push_back(Face(0, n, n + 1, n + 3, n + 2, 0));
  }
  void Run(SModel* m, uint16_t code = 0x400) {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) GteLightMatrix[i][j] = i == j ? 4096 : 0;
    std::vector<SClassifiedVertex> v;
    for (int i = 0; i < m->vertexCount; i++)
      v.push_back({m->Vertices()[i].x, m->Vertices()[i].y, m->Vertices()[i].z, code});
    line = SCollisionLine{};
    line.start = V(0, 0, 0);
    line.end = V(0, 0, 100);
    line.length = 100;
    line.hitDistance = INT_MAX;
    line.hitModel = -1;
    line.includeTriggers = triggers;
    Qvstub_RayHitFaces(m, v.data(), &line, object);
  }
  void SetUp() override {
    QvstubWorld::SetUp();
    object = Item(V(0, 0, 0));
    object->mModel = 3;
  }
  SCollisionLine line;
  CItem* object = nullptr;
  uint8_t triggers = 0;
};

TEST_F(QvstubFaces, NearestFaceIsRecordedWithItsPoint) {
  SModelBuilder b;
  b.normals = {{0, 0, -4096, 0, 0}};
  Square(b, 80);
  Square(b, 50);
  Square(b, 150);  // beyond the line
  Square(b, 50, 40);  // beside it
  SModel* m = b.Build();
  Run(m);
  EXPECT_EQ(line.hitItem, object);
  EXPECT_EQ(line.hitDistance, 50);
  EXPECT_EQ(line.hitModel, 3);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(line.hitFace),
            reinterpret_cast<uint8_t*>(m->FirstFace()) + 16);
  EXPECT_EQ(ColijLastHitFace, line.hitFace);
  EXPECT_EQ(ColijLastHitNormal[2], -4096);
  EXPECT_EQ(line.hitPoint, V(0, 0, 50));
}

TEST_F(QvstubFaces, FacesThatDoNotCount) {
  struct Case {
    uint16_t flags2;
    uint16_t code;
    uint32_t ignore;
    int16_t normalZ;
  } cases[] = {
      {0x0001, 0x400, 0, -4096},       // not collidable
      {0x0040, 0x400, 0x400000, -4096}, // the ignore mask
      {0x0000, 0x000, 0, -4096},       // codes without a common side
      {0x0000, 0x400, 0, 4096},        // facing away
      {0x0000, 0x400, 0, 0},           // along the line
  };
  for (const Case& c : cases) {
    memset(Regions, 0, sizeof(Regions));
    SModelBuilder b;
    b.normals = {{0, 0, c.normalZ, 0, 0}};
    Square(b, 50);
    b.faces[0].flags2 = c.flags2;
    ColijIgnoreMask = c.ignore;
    Run(b.Build(), c.code);
    EXPECT_EQ(line.hitItem, nullptr) << c.flags2 << " " << c.code << " " << c.normalZ;
  }
  // A required bit the face lacks.
  memset(Regions, 0, sizeof(Regions));
  SModelBuilder b;
  b.normals = {{0, 0, -4096, 0, 0}};
  Square(b, 50);
  ColijIgnoreMask = 0;
  ColijRequireMask = ~0x20000u;
  Run(b.Build());
  EXPECT_EQ(line.hitItem, nullptr);
}

TEST_F(QvstubFaces, TriggerFacesAreTouchedNotHit) {
  SModelBuilder b;
  b.normals = {{0, 0, -4096, 0, 0}};
  Square(b, 50);
  b.faces[0].flags2 = 0x0002;
  SModel* m = b.Build();
  Run(m);
  EXPECT_EQ(line.hitItem, nullptr);
  EXPECT_EQ(line.hitModel, -1);
  triggers = 1;
  Run(m);
  EXPECT_EQ(line.hitItem, nullptr);
  EXPECT_EQ(line.hitModel, 3);
}

TEST_F(QvstubFaces, TrianglesUseOnlyTheFirstTest) {
  SModelBuilder b;
  b.normals = {{0, 0, -4096, 0, 0}};
  // Ordered so that the first cross product is negative: a quad passes by its other edges,
  // the same face as a triangle is skipped.
  b.vertices = {{-10, -10, 50, 0, 0}, {10, 10, 50, 0, 0}, {-10, 10, 50, 0, 0}, {10, -10, 50, 0, 0}};
  b.faces.push_back(Face(MFF_TRIANGLE, 0, 1, 2, 2, 0));
  b.faces.push_back(Face(0, 0, 1, 2, 3, 0));
  SModel* m = b.Build();
  Run(m);
  EXPECT_EQ(line.hitItem, object);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(line.hitFace),
            reinterpret_cast<uint8_t*>(m->FirstFace()) + 16);
}

TEST(QvstubUnported, EachLogsItsLine) {
  qvtest::ScratchDir dir;
  Qvstub_UnimplementedModelDraw(nullptr, nullptr, nullptr);
  Qvstub_Unimplemented1488();
  Qvstub_Unimplemented1558();
  EXPECT_EQ(Qvstub_Unimplemented1603(), 0);
  EXPECT_EQ(Qvstub_Unimplemented1652(), 0);
  Qvstub_Nothing();
  Qvstub_ClearOrderTableStub(nullptr, 10);
  const std::string log = qvtest::ReadFile(dir.file("QVPCERR.LOG"));
  for (int line : {731, 1488, 1558, 1603, 1652}) {
    const std::string want = "Unimplemented Function!  Line:" + std::to_string(line) + "  Pc\\qvstub.cpp\n";
    EXPECT_NE(log.find(want), std::string::npos) << line;
  }
}

}  // namespace
