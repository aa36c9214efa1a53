// The frame's drawing through RenderFrame on a built level: a model file in a region, items of
// the environment chain, skaters in MechList, the double buffer's tables and primitive areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Pc/display.h"
#include "Pc/timer.h"
#include "core/gamemain.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/views.h"
#include "frontend/front.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "modes/tag.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "render/dbuffer.h"
#include "render/fade.h"
#include "render/model.h"
#include "render/ordertable.h"
#include "render/rect.h"
#include "render/services.h"
#include "skater/ruvak.h"
#include "tests/support/psxsupport.h"
#include "tests/support/wibblewriter.h"

namespace {

// A square of 2 x half facing the camera, one face with the given face flags and colour.
psxw::Model Square(int16_t half, uint8_t red, uint16_t faceFlags = 0) {
  psxw::Model m;
  m.vertices = {{int16_t(-half), int16_t(-half), 0, 0},
                {half, int16_t(-half), 0, 0},
                {int16_t(-half), half, 0, 0},
                {half, half, 0, 0}};
  m.normals = {{0, 0, -4096, 0}};
  psxw::Face f;
  f.flags = faceFlags;
  f.colour[0] = red;
  m.faces = {f};
  m.radius = half << 12;
  return m;
}

// An object of the camera list that counts its frames.
class CCountingCamera : public CGameObject {
 public:
  CCountingCamera() { ObjectList_Insert(this, &CameraList); }
  void AI() override { Frames++; }
  static int Frames;
};
int CCountingCamera::Frames;

class Views : public qvtest::SpoolTest {
 protected:
  std::vector<CItem*> items;
  std::vector<CGameObject*> objects;
  int row = -1;

  void SetUp() override {
    qvtest::SpoolTest::SetUp();
    ScreenWidth = 512;
    ScreenHeight = 240;
    M3dScreenWidth = 512;
    M3dScreenHeight = 240;
    M3dAspectX = M3dAspectY = 4096;
    M3dFogEnd = 8192;
    GNumPlayers = 1;
    GGameType = 2;
    GLevel = 0;
    Pad_Init();
    Buffers();
    Viewports[0] = SViewport{512, 240, 0, 0, 16, 30000, 4096, 0, 0, 0};
    for (SViewCamera& cam : GViewCameras) {
      memset(&cam, 0, sizeof cam);
      for (int i = 0; i < 3; i++) cam.orientation.m[i][i] = 4096;
    }
    // Face 0 plain, face flags 0x2000 and 0x4000 take depth biases A and B.
    row = qvtest::LoadPsxIntoRegion(
        psxw::Build(FileOf({Square(20, 200), Square(20, 100, MFF_DEPTHBIASA), Square(20, 50, MFF_DEPTHBIASB)})),
        "lvl");
    ASSERT_GE(row, 0);
  }

  void TearDown() override {
    EnviroItemChain = nullptr;
    for (CItem* o : items) delete o;
    for (CGameObject* o : objects) {
      for (CGameObject** list : {&MechList, &CameraList, &BaddyList, &PowerUpList, &EnvironmentalObjectList})
        ObjectList_Unlink(o, list);
      delete o;
    }
    GSkaters[0] = GSkaters[1] = nullptr;
    Db_FreeBuffers();
    pNextPrim = GPolyBufferEnd = nullptr;
    qvtest::SpoolTest::TearDown();
  }

  static psxw::File FileOf(std::vector<psxw::Model> models) {
    psxw::File f;
    f.models = std::move(models);
    f.items = {psxw::Item{}};
    return f;
  }

  void Buffers() {
    Db_FreeBuffers();
    Db_Init(0, 0, 1);
    Db_BeginGameFrame();
  }
  // A new frame on the same buffer: the tables cleared, the area from its start.
  void NewFrame() { Db_BeginGameFrame(); }

  // An item of the environment chain at (x, y, z) whole units.
  CItem* EnvItem(int32_t x, int32_t y, int32_t z, uint16_t model = 0) {
    CItem* o = new CItem;
    o->mRegion = static_cast<uint8_t>(row);
    o->mModel = model;
    o->mPos[0] = x << 12;
    o->mPos[1] = y << 12;
    o->mPos[2] = z << 12;
    if (items.empty()) EnviroItemChain = o;
    else items.back()->mNext = o;
    items.push_back(o);
    return o;
  }

  // A skater of player p drawn as a plain model.
  CRuvak* Skater(int p, int32_t z, uint16_t model) {
    CRuvak* s = new CRuvak;
    s->mRenderFlags = static_cast<uint16_t>(s->mRenderFlags & ~ITEM_ANIMATED);
    s->mPlayer = p;
    s->mRegion = static_cast<uint8_t>(row);
    s->mModel = model;
    s->mPos[2] = z << 12;
    for (int i = 0; i < 3; i++) s->mOrientation.m[i][i] = 4096;
    GSkaters[p] = s;
    objects.push_back(s);
    return s;
  }

  SOTEntry* View(int p = 0) { return pDoubleBuffer->ViewOT + p * DB_VIEW_TABLE_LENGTH; }

  // Records linked at one entry, in walk order (up to the entry that follows).
  static std::vector<SPrimHeader*> At(SOTEntry* entry) {
    std::vector<SPrimHeader*> out;
    SOTEntry* previous = entry - 1;
    for (SPrimHeader* h = entry->link.get(); h && h != reinterpret_cast<SPrimHeader*>(previous); h = h->next.get())
      out.push_back(h);
    return out;
  }
  // Every PC polygon of a view table with its entry and red byte of vertex 0's colour.
  struct Poly {
    int entry;
    SPrimPcPoly* poly;
    int red() const { return (poly->Flat()[0].colour >> 16) & 255; }
  };
  std::vector<Poly> Polys(int p = 0) {
    std::vector<Poly> out;
    for (int e = 0; e < DB_VIEW_TABLE_LENGTH; e++)
      for (SPrimHeader* h : At(&View(p)[e]))
        if (h->code == PRIM_PC_POLY) out.push_back({e, reinterpret_cast<SPrimPcPoly*>(h)});
    return out;
  }
};

TEST_F(Views, OneFullScreenViewOfTheLocalPlayerInLayoutZero) {
  GNumPlayers = 2;
  Buffers();
  ASSERT_EQ(Db_GetOTLength(), 2 * 4096 + 2);
  GViewCameras[1].position[0] = 5000;  // player 2's camera looks elsewhere
  EnvItem(0, 0, 1000);
  GLayout = 1;
  RenderFrame();
  EXPECT_EQ(GLayout, 0);
  EXPECT_EQ(pDoubleBuffer->CurrentViewOT, View(0));
  EXPECT_EQ(GCurrentCameraIndex, 0);
  EXPECT_EQ(pCurrentViewport, &Viewports[0]);
  ASSERT_EQ(Polys(0).size(), 1u);
  EXPECT_EQ(Polys(0)[0].entry, 1000 / 4 + 1);
  EXPECT_TRUE(Polys(1).empty());
  // The view is bracketed by its draw areas: the whole display at entry 0, the viewport at 4095.
  auto first = At(&View(0)[0]);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back()->code, PRIM_DRAW_AREA);
  auto last = At(&View(0)[4095]);
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back()->code, PRIM_DRAW_AREA);
  EXPECT_EQ(PrimBytesUsed, static_cast<int32_t>(pNextPrim - pDoubleBuffer->PrimArea));
  EXPECT_GT(PrimBytesUsed, 0);

  // In a network game the view is the local player's, through the second view table.
  NewFrame();
  NetGameActive = 1;
  GLocalPlayer = 1;
  GViewCameras[1].position[0] = 0;
  RenderFrame();
  NetGameActive = 0;
  GLocalPlayer = 0;
  EXPECT_EQ(pDoubleBuffer->CurrentViewOT, View(1));
  EXPECT_EQ(GCurrentCameraIndex, 1);
  EXPECT_TRUE(Polys(0).empty());
  EXPECT_EQ(Polys(1).size(), 1u);
}

TEST_F(Views, SelectTogglesTheCameraOncePerPressWithOneSkaterInPlay) {
  SPadButton& select = Pads[0].buttons[PAD_SELECT];
  struct Step {
    int players, gameType;
    uint8_t held;
    int toggle;  // after the frame
  } steps[] = {
      {1, 2, 1, 1}, {1, 2, 1, 1}, {1, 2, 0, 1}, {1, 2, 1, 0},  // held, still held, released, again
      {2, 2, 0, 0}, {2, 2, 1, 0}, {2, 2, 0, 0},                // two players: nothing
      {2, 7, 1, 1}, {2, 7, 0, 1}, {2, 10, 1, 0},               // HORSE and contest: one skater
  };
  GCameraToggle = 0;
  GCameraToggleLatch = 1;
  int i = 0;
  for (const Step& s : steps) {
    GNumPlayers = s.players;
    GGameType = s.gameType;
    select.held = s.held;
    Pads[1].buttons[PAD_SELECT].pressed = 1;
    NewFrame();
    RenderFrame();
    EXPECT_EQ(GCameraToggle, s.toggle) << "step " << i;
    EXPECT_EQ(Pads[1].buttons[PAD_SELECT].pressed, 0) << "step " << i;
    // The view settings follow the toggle.
    EXPECT_EQ(CamViewDistance, s.toggle ? 386 : 290) << "step " << i;
    EXPECT_EQ(CamViewPitch, s.toggle ? 30 : 150) << "step " << i;
    EXPECT_EQ(CamViewHeight, s.toggle ? -160 : -108) << "step " << i;
    i++;
  }
  select.held = 0;
}

TEST_F(Views, WhileFrozenTheCamerasStayAndTheViewSettingsAreNotRewritten) {
  auto* cam = new CCountingCamera;
  objects.push_back(cam);
  CCountingCamera::Frames = 0;
  RenderFrame();
  EXPECT_EQ(CCountingCamera::Frames, 1);
  CamViewDistance = 1;
  CamViewPitch = 2;
  CamViewHeight = 3;
  GameFrozen = 1;
  NewFrame();
  RenderFrame();
  GameFrozen = 0;
  EXPECT_EQ(CCountingCamera::Frames, 1);
  EXPECT_EQ(CamViewDistance, 1);
  EXPECT_EQ(CamViewPitch, 2);
  EXPECT_EQ(CamViewHeight, 3);
}

TEST_F(Views, PauseDarkensByFourAFrameUpToFortyWithASubtractedQuad) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  GamePaused = 1;
  GFrontMode = 0;
  for (int frame = 1; frame <= 11; frame++) {
    NewFrame();
    RenderFrame();
    EXPECT_EQ(DarkenShade, frame < 10 ? 4 * frame : 40) << frame;
  }
  // At entry 1: the draw mode first (subtract), then the quad in window pixels.
  auto recs = At(&pDoubleBuffer->OT[1]);
  ASSERT_GE(recs.size(), 2u);
  auto* mode = reinterpret_cast<SPrimDrawMode*>(recs[0]);
  EXPECT_EQ(mode->command, 0xE1000640u);
  EXPECT_EQ(mode->depth, -1.0f);
  EXPECT_TRUE(mode->node.null());
  auto* quad = reinterpret_cast<SPrimFlatQuad*>(recs[1]);
  EXPECT_EQ(quad->hdr.code, 0x2A);
  EXPECT_EQ(quad->hdr.r, 40);
  EXPECT_EQ(quad->hdr.g, 40);
  EXPECT_EQ(quad->hdr.b, 40);
  EXPECT_EQ(quad->xy1.x, 640);
  EXPECT_EQ(quad->xy2.y, 480);
  EXPECT_EQ(quad->xy3.x, 640);
  EXPECT_EQ(quad->xy3.y, 480);
  EXPECT_EQ(quad->depth, -1.0f);

  // In front-end mode 42 there is no darkening, and the next pause starts from nothing.
  GFrontMode = 42;
  NewFrame();
  RenderFrame();
  EXPECT_EQ(DarkenShade, 0);
  EXPECT_TRUE(At(&pDoubleBuffer->OT[1]).empty());
  GFrontMode = 0;
  NewFrame();
  RenderFrame();
  EXPECT_EQ(DarkenShade, 4);

  // With the primitive area full the quad is dropped and the shade still rises.
  NewFrame();
  pNextPrim = GPolyBufferEnd - 40;
  DrawScreenDarken();
  EXPECT_EQ(DarkenShade, 8);
  EXPECT_TRUE(At(&pDoubleBuffer->OT[1]).empty());
  GamePaused = 0;
}

TEST_F(Views, TheFadeIsDrawnAfterThePauseDarkening) {
  GamePaused = 1;
  Fade_StartFadeOut(10, 1);
  RenderFrame();
  GamePaused = 0;
  // Linked later at the same entry: the fade's records come first in the walk.
  auto recs = At(&pDoubleBuffer->OT[1]);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(reinterpret_cast<SPrimDrawMode*>(recs[0])->command, FADE_MODE_SUBTRACT);
  EXPECT_EQ(recs[1]->code, 0x2A);
  EXPECT_EQ(reinterpret_cast<SPrimDrawMode*>(recs[2])->command, 0xE1000640u);
  EXPECT_EQ(recs[3]->code, 0x2A);
  EXPECT_EQ(recs[3]->r, 4);
  Fade_Reset();
}

TEST_F(Views, SkatersAreDrawnWithTheViewsDepthBiasesAndTheDefaultsComeBack) {
  // Environment faces of both bias kinds, at depth 1000; the skater's at 2000.
  EnvItem(0, 0, 1000, 1);
  EnvItem(0, 0, 1000, 2);
  CRuvak* s = Skater(0, 2000, 1);
  CRuvak* t = Skater(1, 2000, 2);  // heads MechList: made last
  ASSERT_EQ(MechList, t);
  s->mPhysicsState = PHYS_AIR;
  GNumPlayers = 2;
  Buffers();
  M3dDepthBiasDefaults[0] = 8;
  M3dDepthBiasDefaults[1] = 12;
  M3dDepthBiasDefaults[2] = 16;
  struct Case {
    int32_t state, bailing;
    int skaterB;  // entry of player 2's bias-B face
  } cases[] = {{PHYS_AIR, 0, (2000 + 128) / 4 + 1}, {PHYS_GROUND, 0, 2000 / 4 + 1}, {PHYS_AIR, 1, 2000 / 4 + 1}};
  for (const Case& c : cases) {
    s->mPhysicsState = c.state;
    s->mBailing = c.bailing;
    NewFrame();
    RenderFrame();
    // Environment faces take the level's defaults (8 and 12). The skaters' take the view's:
    // bias A is -64, added as an unsigned value, so the face goes to the far end of the table;
    // bias B is 128 while player 1's skater is in the air and not bailing.
    std::vector<int> entries;
    for (const Poly& q : Polys()) entries.push_back(q.entry);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<int>{(1000 + 8) / 4 + 1, (1000 + 12) / 4 + 1, c.skaterB, 4095}))
        << c.state << " " << c.bailing;
    EXPECT_EQ(M3dDepthBiasDefaults[0], 8);
    EXPECT_EQ(M3dDepthBiasDefaults[1], 12);
    EXPECT_EQ(M3dDepthBiasDefaults[2], 16);
  }
}

TEST_F(Views, EachSkaterIsDrawnOnceAndTheListLinkIsRestored) {
  // One player: the skater heads MechList with another object behind it, which is not drawn.
  auto* other = new CGameObject;
  ObjectList_Insert(other, &MechList);
  objects.push_back(other);
  other->mRegion = static_cast<uint8_t>(row);
  other->mPos[2] = 500 << 12;
  CRuvak* s = Skater(0, 1500, 1);
  ASSERT_EQ(MechList, s);
  ASSERT_EQ(s->mNext, other);
  s->mSilhouette = 1;
  s->mDrawMode = 1;
  RenderFrame();
  EXPECT_EQ(s->mNext, other);
  EXPECT_EQ(s->mSilhouette, 1);
  ASSERT_EQ(Polys().size(), 1u);
  EXPECT_EQ(Polys()[0].red(), 100);
}

TEST_F(Views, TheGroundSilhouetteFlattensTheSkaterOntoItsGroundInOnePlayerGames) {
  CRuvak* s = Skater(0, 1500, 0);
  s->mDrawMode = 1;  // drawn with its physics matrix
  s->mPos[0] = 7 << 12;
  s->mPos[1] = -300 << 12;
  s->mGroundPoint = CVector{7 << 12, 40 << 12, 1500 << 12};
  s->mGroundNormal = CShortVector{1024, 2048, -512};
  struct Case {
    int players;
    uint8_t silhouette;
    bool drawn;
  } cases[] = {{1, 0, false}, {2, 1, false}, {1, 1, true}};
  for (const Case& c : cases) {
    GNumPlayers = c.players;
    s->mSilhouette = c.silhouette;
    memset(&s->mObjectMatrix, 0, sizeof s->mObjectMatrix);
    NewFrame();
    RenderFrame();
    const SMatrix& m = s->mObjectMatrix;
    if (!c.drawn) {
      // Only the display rotation's own object matrix: nothing flattened onto the ground.
      EXPECT_NE(m.m[1][1], 0) << c.players << " " << int(c.silhouette);
      continue;
    }
    // Rows (4096, 0, 0), (-nx 4096 / ny, 0, -nz 4096 / ny), (0, 0, 4096), column 1 negated.
    EXPECT_EQ(m.m[0][0], 4096);
    EXPECT_EQ(m.m[1][0], -2048);
    EXPECT_EQ(m.m[1][1], 0);
    EXPECT_EQ(m.m[1][2], 1024);
    EXPECT_EQ(m.m[2][2], 4096);
    EXPECT_EQ(m.t[0], 7);
    EXPECT_EQ(m.t[1], 40);
    EXPECT_EQ(m.t[2], 1500);
  }
  // Everything the silhouette changed is put back.
  EXPECT_EQ(s->mPos[1], -300 << 12);
  EXPECT_EQ(s->mOrientation.m[1][1], 4096);
  EXPECT_EQ(s->mOrientation.m[1][0], 0);
  EXPECT_EQ(s->mSilhouette, 1);
  EXPECT_EQ(M3dSilhouette, 0);

  // A flat normal's ny of 0 is taken as 1.
  s->mGroundNormal = CShortVector{0, 0, 1};
  GNumPlayers = 1;
  NewFrame();
  RenderFrame();
  EXPECT_EQ(s->mObjectMatrix.m[1][2], -4096);
}

TEST_F(Views, LevelFlipMirrorsTheViewButNotTheOverlaysAddedAfterIt) {
  EnvItem(-100, 0, 1000);
  // The world's polygon as drawn unmirrored.
  RenderFrame();
  ASSERT_EQ(Polys().size(), 1u);
  std::vector<float> plain;
  for (int i = 0; i < 4; i++) plain.push_back(Polys()[0].poly->Flat()[i].x);
  EXPECT_LT(plain[0], 256.0f);

  NewFrame();
  // Console records already in the view table.
  auto* tri = Prim_Alloc<SPrimFlatTri>();
  memset(tri, 0, sizeof *tri);
  tri->hdr.code = PRIM_FLAT_TRI;
  tri->xy0 = {10, 5};
  tri->xy1 = {100, 6};
  tri->xy2 = {-20, 7};
  Prim_Link(&View(0)[300], tri);
  auto* tile = Prim_Alloc<SPrimTile>();
  memset(tile, 0, sizeof *tile);
  tile->hdr.code = PRIM_TILE;  // tiles of other sizes stay
  tile->xy = {30, 3};
  Prim_Link(&View(0)[300], tile);
  GMirrorMode = 1;
  GamePaused = 1;
  RenderFrame();
  GMirrorMode = 0;
  GamePaused = 0;
  EXPECT_EQ(tri->xy0.x, 502);
  EXPECT_EQ(tri->xy1.x, 412);
  EXPECT_EQ(tri->xy2.x, 532);
  EXPECT_EQ(tri->xy0.y, 5);
  EXPECT_EQ(tile->xy.x, 30);
  // The world's polygon is mirrored about the window's middle; its other fields stay.
  ASSERT_EQ(Polys().size(), 1u);
  SPrimPcPoly* poly = Polys()[0].poly;
  EXPECT_EQ(poly->count, 4);
  EXPECT_TRUE(poly->node.null());
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(poly->Flat()[i].x, 512 - plain[i]) << i;
  // The pause darkening came later: not mirrored.
  auto recs = At(&pDoubleBuffer->OT[1]);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(reinterpret_cast<SPrimFlatQuad*>(recs[1])->xy1.x, 512);
}

TEST_F(Views, FlipChangesTheXOfEachConsoleKindAtItsOffsets) {
  struct Case {
    uint8_t code;
    int size;
    std::vector<int> offsets;
  } cases[] = {
      {0x20, 24, {8, 12, 16}},     {0x22, 24, {8, 12, 16}},     {0x24, 40, {8, 16, 24}},
      {0x28, 28, {8, 12, 16, 20}}, {0x2C, 48, {8, 16, 24, 32}}, {0x30, 32, {8, 16, 24}},
      {0x34, 48, {8, 20, 32}},     {0x38, 40, {8, 16, 24, 32}}, {0x3C, 60, {8, 20, 32, 44}},
      {0x40, 20, {8, 12}},         {0x50, 24, {8, 16}},         {0x68, 20, {8}},
      {0x48, 28, {}},              {0x60, 20, {}},              {0x70, 20, {}},
      {0xE1, 16, {}},              {0xE3, 20, {}},
  };
  for (const Case& c : cases) {
    NewFrame();
    uint8_t* rec = pNextPrim;
    pNextPrim += 64;
    memset(rec, 0, 64);
    for (int off = 8; off < c.size; off += 2) {
      int16_t v = static_cast<int16_t>(off * 3);
      memcpy(rec + off, &v, 2);
    }
    rec[7] = c.code;
    Prim_Link(&View(0)[7], rec);
    Level_FlipPrimitives();
    for (int off = 8; off < c.size; off += 2) {
      int16_t v;
      memcpy(&v, rec + off, 2);
      bool flipped = std::find(c.offsets.begin(), c.offsets.end(), off) != c.offsets.end();
      EXPECT_EQ(v, flipped ? 512 - off * 3 : off * 3) << std::hex << int(c.code) << std::dec << " at " << off;
    }
    EXPECT_EQ(rec[7], c.code);
  }
}

TEST_F(Views, TheCabAndBullRegionsAndTheTrackStepTheirAnimationsEachFrame) {
  qvwibble::WibbleGroup g;
  g.item = 1;
  g.uSpeed = 256;  // one texel per 16 ticks
  g.faces = {{{10, 20}, {20, 20}, {10, 30}, {20, 30}}};
  psxw::File f;
  psxw::Model m;
  m.vertices = {{0, 0, 0, 0}, {64, 0, 0, 0}, {0, 0, 64, 0}, {64, 0, 64, 0}};
  psxw::Face tiled;
  tiled.flags = 0x23;
  m.faces = {tiled};
  f.models = {m};
  f.items = {psxw::Item{}, psxw::Item{}};
  f.chunks = {qvwibble::WibbleChunk({g})};
  f.textures = {0xABCD};
  f.palettes256 = {psxw::Palette{9, std::vector<uint16_t>(256, 0x1234)}};
  f.records = {psxw::TextureRecord{1, 256, 9, 0, 64, 32, {}}};
  const int taxi = qvtest::LoadPsxIntoRegion(psxw::Build(f), "c_taxi");
  ASSERT_GE(taxi, 0);
  qvwibble::PulseRecord pulse;
  pulse.index = 1;
  pulse.keys = {{0, 0, 0, 4}, {255, 128, 64, 4}};
  psxw::File t = FileOf({Square(20, 9)});
  t.chunks = {psxw::ColourChunk({0x11, 0x22, 0x33}), qvwibble::PulseChunk({pulse})};
  const int track = qvtest::LoadPsxIntoRegion(psxw::Build(t), "track");
  ASSERT_GE(track, 0);
  GTrackRegion = track;
  auto* face = reinterpret_cast<SModelFace*>(Spool_Model(taxi, 0)->FirstFace());
  // The cab's wibble runs before the view starts, on the tick of the frame before.
  for (int32_t tick : {0, 16, 18}) {
    GameVblanks = tick;
    NewFrame();
    RenderFrame();
  }
  EXPECT_EQ(face->uv[0], 11) << Log();
  // The track's colour pulse runs at the view's start: the last frame moved it 2 ticks,
  // halfway to key 1.
  EXPECT_EQ(Regions[track].colourTable[1], 127u | 64u << 8 | 32u << 16);
  EXPECT_EQ(Regions[track].colourTable[0], 0x11u);
  GTrackRegion = -1;
  GameVblanks = 0;
}

TEST_F(Views, InTagTheItemsObjectPointsFromTheViewOfItTowardsTheOtherSkater) {
  CRuvak* it = Skater(0, 0, 0);
  CRuvak* other = Skater(1, 0, 0);
  other->mPos[0] = 1000 << 12;
  other->mPos[2] = 0;
  auto* camera = new CCamera(it);
  objects.push_back(camera);
  camera->mPos[2] = -1000 << 12;  // behind "it", looking along +z
  it->mCamera = camera;
  auto* items = new CItemsObject(0, 0);
  pItemsObject = items;
  GNumPlayers = 2;
  Buffers();
  GGameType = 9;
  TagState = 2;
  TagIt = it;
  GameFrozen = 1;  // the camera stays where it was put
  items->mAngles[1] = 5;
  RenderFrame();
  // Towards +z from the view is angle 0; towards +x from "it" is 1024: the yaw is -1024.
  EXPECT_NEAR(items->mAngles[1], 3072, 1);  // the arc tangent truncates
  // Drawn from its own camera, re-aimed for it.
  EXPECT_NE(M3dCamera, &GViewCameras[0]);
  // Not while the chase is off, nor when the viewer is not "it".
  for (int round = 0; round < 2; round++) {
    items->mAngles[1] = 5;
    TagState = round == 0 ? 1 : 2;
    TagIt = round == 0 ? it : other;
    NewFrame();
    RenderFrame();
    EXPECT_EQ(items->mAngles[1], 5) << round;
  }
  GameFrozen = 0;
  TagState = 0;
  TagIt = nullptr;
  pItemsObject = nullptr;
  delete items;
}

TEST_F(Views, TheWireframeCheatDrawsTheViewInDebugModeOne) {
  EnvItem(0, 0, 1000);
  Career_SetCheat(CHEAT_WIREFRAME, 1, 0);
  RenderFrame();
  EXPECT_EQ(M3dDebugMode, 1);
  int lines = 0;
  for (int e = 0; e < DB_VIEW_TABLE_LENGTH; e++)
    for (SPrimHeader* h : At(&View(0)[e])) lines += h->code == PRIM_LINE;
  EXPECT_EQ(lines, 4);  // the square's outline
  Career_SetCheat(CHEAT_WIREFRAME, 0, 0);
  M3dDebugMode = 0;
}

}  // namespace
