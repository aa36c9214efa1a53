// Quad bits, general polygons, chunk bits and glass shards: their set-up, the glass update in
// fixed point, and what the renderer's glass, quad and chunk passes link.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/quadbit.h"
#include "tests/objects/bit_fixture.h"

using namespace bittest;

namespace {

using QuadBits = BitTest;

TEST_F(QuadBits, OrientUsingLaysTheQuadOnTheFloorAndRefusesAWall) {
  struct Case {
    int a, b;
  };
  // 200 would overflow 32 bits on a level floor (v has a component of 2^24).
  for (Case c : {Case{3, 5}, Case{50, 50}, Case{200, 7}}) {
    CQuadBit* q = new CQuadBit;
    q->OrientUsing(V(10, 20, 30), CShortVector{0, -4096, 0}, c.a, c.b);
    // u runs along -z (a), v along +x (b).
    EXPECT_EQ(q->mPos, V(10 - c.b, 20, 30 + c.a)) << c.a;
    EXPECT_EQ(q->mCorner1, V(10 - c.b, 20, 30 - c.a));
    EXPECT_EQ(q->mCorner2, V(10 + c.b, 20, 30 + c.a));
    EXPECT_EQ(q->mCorner3, V(10 + c.b, 20, 30 - c.a));
    delete q;
  }
  CQuadBit* q = new CQuadBit;
  q->SetVertices(V(1, 1, 1), V(2, 2, 2), V(3, 3, 3), V(4, 4, 4));
  q->OrientUsing(V(0, 0, 0), CShortVector{4096, 0, 0}, 10, 10);
  EXPECT_NE(Log().find("Divide by zero in CQuadBit::OrientUsing"), std::string::npos);
  EXPECT_EQ(q->mPos, V(1, 1, 1));
  EXPECT_EQ(q->mCorner3, V(4, 4, 4));
  delete q;
  EXPECT_EQ(QuadBitList, nullptr);
  EXPECT_EQ(NumBits, 0);
}

TEST_F(QuadBits, TexturesColoursAndFlags) {
  LoadSequences({{"SHADOW", {FrameWord(0, 0, 8, 8), FrameWord(0, 0, 8, 8)}}, {"Fizz", {FrameWord(0, 0, 4, 4)}}});
  CQuadBit* q = new CQuadBit;
  EXPECT_EQ(q->mColour, 0x2C808080u);
  EXPECT_EQ(q->mTexture, nullptr);
  q->SetTexture(BITSEQ_SHADOW, 1);
  EXPECT_EQ(q->mTexture, FrameTexture(1));
  q->SetTexture("Fizz", 0);
  EXPECT_EQ(q->mTexture, FrameTexture(2));
  q->SetTexture("Fizz", 1);
  EXPECT_EQ(q->mTexture, nullptr);
  EXPECT_NE(Log().find("Bad frame sent to CQuadBit::SetTexture"), std::string::npos);
  q->SetTexture(4, 0);
  EXPECT_NE(Log().find("Bad lookup value sent to CQuadBit::SetTexture"), std::string::npos);
  q->SetTextureByChecksum(0x500);
  EXPECT_EQ(q->mTexture, FrameTexture(0));
  q->SetSemiTrans();
  q->SetGrey(21);
  EXPECT_EQ(q->mColour, 0x2E151515u);
  q->SetColour(1, 2, 3);
  q->ClearSemiTrans();
  EXPECT_EQ(q->mColour, 0x2C030201u);
  q->SetFlags(0x5);
  q->ClearFlags(0x1);
  EXPECT_EQ(q->mFlags, 4u);
  delete q;
}

TEST_F(QuadBits, QuadPassLinksAtTheDeepestCornerLessTheBias) {
  LoadSequences({{"SHADOW", {FrameWord(0, 0, 8, 8)}}});
  CQuadBit* q = new CQuadBit;
  q->SetTexture(BITSEQ_SHADOW, 0);
  q->SetVertices(V(-10, 0, 100), V(10, 0, 100), V(-10, 10, 120), V(10, 10, 140));
  q->SetFlags(QUADBIT_SUBTRACTIVE);
  q->SetSemiTrans();
  q->mDepthBias = 32;
  CQuadBit* bare = new CQuadBit;  // no texture: skipped
  bare->SetVertices(V(0, 0, 100), V(1, 0, 100), V(0, 1, 100), V(1, 1, 100));
  Bit_DrawAll();
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, (140 - 32) >> 2);
  auto* prim = reinterpret_cast<SPrimTexQuad*>(all[0].second);
  EXPECT_EQ(Prim_CommandWord(prim), 0x2E808080u);
  EXPECT_EQ(prim->node.get(), FrameTexture(0));
  EXPECT_EQ((prim->tpage >> 5) & 3, SEMITRANS_SUBTRACT);
  EXPECT_NEAR(prim->xy0.x, 160 - 16, 1);
  EXPECT_EQ(prim->xy0.y, 120);
  EXPECT_NEAR(prim->xy1.x, 160 + 16, 1);
  EXPECT_NEAR(prim->xy3.y, 120 + 11, 1);
  EXPECT_EQ(Used(), static_cast<int32_t>(sizeof(SPrimTexQuad)));

  // One corner beyond the far distance: the record is given back.
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  q->mCorner3 = V(10, 10, 9000);
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(Used(), 0);
}

TEST_F(QuadBits, GeneralPolygonsAreDataOnly) {
  CGenPoly* quad = new CGenPoly(CShortVector{0, 0, 0}, CShortVector{1, 0, 0}, CShortVector{0, 1, 0},
                                CShortVector{1, 1, 0});
  CGenPoly* tri = new CGenPoly(CShortVector{0, 0, 0}, CShortVector{10, 0, 0}, CShortVector{0, 10, 0});
  EXPECT_EQ(quad->mPolyKind, 6);
  EXPECT_EQ(tri->mPolyKind, 5);
  EXPECT_EQ(Members(GenPolyList), (std::vector<CBit*>{tri, quad}));
  tri->SetRGB(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(tri->mGouraud, 1);
  EXPECT_EQ(tri->mColours[2], 0x090807u);
  quad->SetRGB(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_NE(Log().find("Bad call to triangle SetRGB"), std::string::npos);
  tri->SetUVs(0, 0, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_NE(Log().find("Bad call to quad SetUVs"), std::string::npos);
  tri->SetUVs(0x91, 0x80, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(tri->mUV0Clut, 0x00910201u);
  EXPECT_EQ(tri->mUV1Page, 0x00800403u);
  EXPECT_EQ(tri->mUV2, 0x0605);
  tri->SetFlatRGB(9, 9, 9);
  EXPECT_EQ(tri->mGouraud, 0);
  tri->mPos = V(100, 200, 300);
  tri->mRotation = CShortVector{0, 1024, 0};  // a quarter turn about y
  tri->Transform();
  EXPECT_EQ(tri->mWorld[1][0], 100);
  EXPECT_EQ(tri->mWorld[1][1], 200);
  EXPECT_EQ(tri->mWorld[1][2], 300 - 10);
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  delete quad;
  delete tri;
}

TEST_F(QuadBits, ChunkApexStandsOffTheFaceOnTheSideOfItsNormal) {
  struct Case {
    CShortVector a, b, c;
    int axis, sign;  // the side of (c - a) x (b - a)
  };
  const Case cases[] = {
      {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, 2, -1},
      {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, 2, 1},
      {{-3, 0, -3}, {3, 0, -3}, {0, 0, 5}, 1, 1},
      {{-300, 5, 0}, {300, 5, 0}, {0, 5, 400}, 1, 1},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 20; i++) {
      CChunkBit* chunk = new CChunkBit(c.a, c.b, c.c);
      const int16_t apex[3] = {chunk->mLocal[3].x, chunk->mLocal[3].y, chunk->mLocal[3].z};
      EXPECT_GE(apex[c.axis] * c.sign, 127);
      EXPECT_LE(apex[c.axis] * c.sign, 223);
      EXPECT_EQ(apex[(c.axis + 1) % 3], 0);
      EXPECT_EQ(apex[(c.axis + 2) % 3], 0);
      delete chunk;
    }
  }
}

TEST_F(QuadBits, ChunkShadesAndTransform) {
  CChunkBit* chunk = new CChunkBit(CShortVector{-4, 0, 0}, CShortVector{4, 0, 0}, CShortVector{0, 4, 0});
  chunk->SetShades(200, 100, 40);
  EXPECT_EQ(chunk->mColours[0], 0x2864C8u);
  for (int i = 1; i < 4; i++) {
    const uint32_t r = chunk->mColours[i] & 0xFF, g = chunk->mColours[i] >> 8 & 0xFF;
    EXPECT_LE(r, 200u);
    EXPECT_LE(g, 100u);
    EXPECT_NEAR(static_cast<double>(g) * 2, static_cast<double>(r), 2.0);
  }
  chunk->mPos = V(50, 60, 70);
  chunk->Transform();
  EXPECT_EQ(chunk->mWorld[0][0], 46);
  EXPECT_EQ(chunk->mWorld[1][0], 54);
  EXPECT_EQ(chunk->mWorld[2][1], 64);
  EXPECT_EQ(chunk->mWorld[3][2], 70 + chunk->mLocal[3].z);
  delete chunk;
}

TEST_F(QuadBits, ChunkPassDrawsItsFrontFacesInsideTheTextureWindow) {
  LoadSequences({{"SHADOW", {FrameWord(0, 0, 8, 8)}}});
  // A face seen from the camera: its apex points away (+z), so the front face and the sides
  // that face the camera are drawn.
  CChunkBit* chunk = new CChunkBit(CShortVector{-20, 0, 0}, CShortVector{20, 0, 0}, CShortVector{0, -20, 0});
  chunk->SetShades(128, 128, 128);
  chunk->SetUVs(0x91, 0x80, 0, 0, 63, 0, 0, 63);
  chunk->mTexture = FrameTexture(0);
  chunk->mTextureWindow = 0xE2012345u;
  chunk->mPos = V(0, 0, 400);
  chunk->Transform();
  Bit_DrawAll();
  auto all = All();
  ASSERT_GE(all.size(), 3u);
  int deepest = 0;
  for (int i = 0; i < 4; i++) deepest = std::max(deepest, chunk->mWorld[i][2]);
  const int index = deepest >> 2;
  for (auto& [entry, h] : all) EXPECT_EQ(entry, index);
  // Walk order: window on, the faces, window off.
  EXPECT_EQ(Prim_CommandWord(all.front().second), 0xE2012345u);
  EXPECT_EQ(Prim_CommandWord(all.back().second), 0xE2000000u);
  const size_t faces = all.size() - 2;
  EXPECT_GE(faces, 1u);
  EXPECT_LE(faces, 3u);  // a closed solid never shows all four faces
  for (size_t i = 1; i + 1 < all.size(); i++) {
    auto* tri = reinterpret_cast<SPrimTexTri*>(all[i].second);
    EXPECT_EQ(tri->hdr.code, PRIM_TEX_TRI);
    EXPECT_EQ(tri->clut, 0x91);
    EXPECT_EQ(tri->tpage, 0x80);
    EXPECT_EQ(tri->uv1.u, 63);
    EXPECT_EQ(tri->node.get(), FrameTexture(0));
  }
  EXPECT_EQ(Used(), static_cast<int32_t>(32 + faces * sizeof(SPrimTexTri)));

  // Without a window no mode records; out of the depth range nothing.
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  chunk->mTextureWindow = 0;
  Bit_DrawAll();
  EXPECT_EQ(All().size(), faces);
  memset(table, 0, TABLE * sizeof(SOTEntry));
  ResetArea();
  chunk->mPos = V(0, 0, 8000);
  chunk->Transform();
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(Used(), 0);
  // Less than 192 bytes left: the pass stops.
  chunk->mPos = V(0, 0, 400);
  chunk->Transform();
  GPolyBufferEnd = area;  // room is the end plus one largest record
  pNextPrim = area + PRIM_MAX_RECORD_SIZE - 100;
  Bit_DrawAll();
  EXPECT_TRUE(All().empty());
  delete chunk;
}

TEST_F(QuadBits, GlassFallsBouncesTwiceAndFades) {
  // Corners without scatter, white (63 once quartered), 10 units below a floor at 0.
  CGlass* g = new CGlass(V(0, 10, 0), CVector{8 << 12, 0, 0}, 0, 255, 255, 255, 0, 0, 0);
  EXPECT_EQ(g->mCorners[2], V(0, 10, 0));
  EXPECT_EQ(g->mBase[0], 63);
  EXPECT_GE(g->mLife, 30);
  EXPECT_LE(g->mLife, 59);
  EXPECT_EQ(g->mFadeStep, 4);
  EXPECT_EQ(Members(GlassList), (std::vector<CBit*>{g}));
  // Already below the floor: the first update bounces.
  g->Update();
  EXPECT_EQ(g->mAge, 1);
  EXPECT_LE(g->mCorners[0].y, 0);
  EXPECT_GT(g->mCorners[0].y, -(50 << 12));
  EXPECT_EQ(g->mVel.y, -GLASS_GRAVITY >> 2);
  EXPECT_EQ(g->mVel.x, 4 << 12);
  int frames = 1;
  while (g->mAge < 2 && frames < 200) {
    g->Update();
    frames++;
  }
  EXPECT_EQ(g->mAge, 2);
  // From the second bounce on it stops at the floor each time it drops below it, and no longer
  // glints.
  for (int i = 0; i < 10; i++) {
    g->Update();
    EXPECT_EQ(g->mAge, 2);
    if (g->mCorners[0].y > 0) {
      EXPECT_EQ(g->mVel.y, 0);
    }
    EXPECT_EQ(g->mDrawn[0], g->mBase[0]);
    EXPECT_EQ(g->mDrawn[2], g->mBase[2]);
  }
  delete g;

  // Never reaching a floor: dies on the last of 16 fading updates, the first at the end of life.
  CGlass* h = new CGlass(V(0, 0, 0), CVector{0, 0, 0}, 0x7FFFFFFF, 255, 0, 128, 0, 0, 0);
  EXPECT_EQ(h->mBase[2], 32);
  const int hLife = h->mLife;
  int updates = 0;
  while (!h->mDead && updates < 200) {
    h->Update();
    updates++;
    if (updates == hLife) {
      EXPECT_EQ(h->mBase[0], 59);
    }
    if (updates < hLife) {
      EXPECT_EQ(h->mBase[0], 63);
    }
  }
  EXPECT_EQ(updates, hLife + 15);
  EXPECT_EQ(h->mAge, 0);
  Bit_DeleteDead();
  EXPECT_EQ(GlassList, nullptr);
}

TEST_F(QuadBits, GlassBounceTable) {
  struct Case {
    int32_t vx, vy;        // velocity at construction
    int32_t bouncedVy;     // after the first update: -(vy + gravity) >> 2
    int32_t bouncedVx;     // halved
  };
  const Case cases[] = {
      {0, 0, -(GLASS_GRAVITY >> 2), 0},
      {8 << 12, 4 << 12, -((4 << 12) + GLASS_GRAVITY) >> 2, 4 << 12},
      {-3, 1 << 20, -((1 << 20) + GLASS_GRAVITY) >> 2, -2},  // arithmetic shifts round down
      {5, -20000, 2500, 2},                                   // still rising: pushed down
  };
  for (const Case& c : cases) {
    CGlass* g = new CGlass(V(0, 10, 0), CVector{c.vx, c.vy, c.vx}, 0, 255, 255, 255, 0, 0, 0);
    g->Update();
    EXPECT_EQ(g->mAge, 1) << c.vy;
    EXPECT_EQ(g->mVel.y, c.bouncedVy) << c.vy;
    EXPECT_EQ(g->mVel.x, c.bouncedVx) << c.vy;
    EXPECT_EQ(g->mVel.z, c.bouncedVx);
    delete g;
  }
}

TEST_F(QuadBits, GlassPassLinksAFlatTriangleUnderTheAdditiveMode) {
  CGlass* g = new CGlass(V(0, 0, 200), CVector{0, 0, 0}, 0x7FFFFFFF, 128, 64, 32, 0, 0, 0);
  g->mCorners[0] = V(-10, 0, 200);
  g->mCorners[1] = V(10, 0, 200);
  g->mCorners[2] = V(0, 10, 300);
  // Even behind the camera a shard is linked: there is no depth test.
  new CGlass(V(0, 0, -50), CVector{0, 0, 0}, 0x7FFFFFFF, 128, 64, 32, 0, 0, 0);
  Bit_DrawAll();
  auto at = At(table, 300 >> 2);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(Prim_CommandWord(at[0]), BIT_ADDITIVE_DRAW_MODE);
  auto* tri = reinterpret_cast<SPrimFlatTri*>(at[1]);
  EXPECT_EQ(Prim_CommandWord(tri), 0x22081020u);
  EXPECT_NEAR(tri->xy0.x, 160 - 8, 1);
  EXPECT_NEAR(tri->xy1.x, 160 + 8, 1);
  EXPECT_NEAR(tri->xy2.y, 120 + 5, 1);
  EXPECT_EQ(At(table, (-50 >> 2) & 0xFFF).size(), 2u);
}

}  // namespace
