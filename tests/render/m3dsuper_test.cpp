#include <gtest/gtest.h>

#include <cstring>

#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "objects/super.h"
#include "render/services.h"
#include "tests/render/m3dscene.h"
#include "tools/animwriter.h"

// Animated objects drawn part by part: a three-part hierarchy in model units (1/16 world
// unit) placed by its own part transforms, one object at z 1000 in front of the camera.
// Part k sits (k - 1) x 200 world units across, so its centre lands at x 160 + (k - 1) x 32.
namespace {

using m3dtest::FileOf;
using m3dtest::Square;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

SShortMatrix Place(int16_t x) {
  SShortMatrix m{};
  for (int i = 0; i < 3; i++) m.m[i][i] = 4096;
  m.t[0] = x;
  return m;
}

class M3dSuper : public m3dtest::Scene {
 protected:
  SShortMatrix transforms[3] = {Place(-3200), Place(0), Place(3200)};

  // Parts 0 and 1 are squares of 100 units (red, green); part 2 a blue rectangle 100 wide
  // and 50 high.
  static std::vector<psxw::Model> Parts() {
    psxw::Model blue = Square(800, 0, 0, 255);
    for (auto& v : blue.vertices) v.y = static_cast<int16_t>(v.y / 2);
    return {Square(800, 255, 0, 0), Square(800, 0, 255, 0), blue};
  }
  int Load(const std::vector<psxw::Model>& parts, std::vector<psxw::Chunk> chunks = {}) {
    psxw::File f = FileOf(parts);
    f.chunks = std::move(chunks);
    return qvtest::LoadPsxIntoRegion(psxw::Build(f), "skel");
  }

  CSuper* Super(int row) {
    auto* s = new CSuper;
    s->mRegion = static_cast<uint8_t>(row);
    s->mPos[2] = 1000 << 12;
    s->mRenderFlags |= RF_PART_TRANSFORMS;
    s->mPartTransforms = transforms;
    M3d_CalcObjectMatrix(s);
    if (!objects.empty()) objects.back()->mNext = s;
    objects.push_back(s);
    return s;
  }

  struct Drawn {
    uint32_t colour;
    float cx, cy, w, h;
    uint32_t flags;
    SPrimPcPoly* p;
  };
  // Every polygon in walk order with its first vertex's colour and its screen box.
  std::vector<Drawn> Polys() {
    std::vector<Drawn> out;
    for (auto& [entry, p] : AllPolys()) {
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (int i = 0; i < p->count; i++) {
        const SPcPolyFlatVertex& v = p->Flat()[i];
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
      }
      out.push_back({p->Flat()[0].colour, (x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0, p->flags, p});
    }
    return out;
  }
  const Drawn* Find(const std::vector<Drawn>& polys, uint32_t colour) {
    for (const Drawn& d : polys)
      if (d.colour == colour) return &d;
    return nullptr;
  }
  void Clear() { memset(table, 0, TABLE * sizeof(SOTEntry)); }
};

TEST_F(M3dSuper, PartsAreDrawnWhereTheirTransformsPutThem) {
  int row = Load(Parts());
  ASSERT_EQ(Regions[row].chainEndModels, 3);
  CSuper* s = Super(row);
  // Part 2 turned a quarter about z: the wide rectangle stands upright.
  transforms[2].m[0][0] = transforms[2].m[1][1] = 0;
  transforms[2].m[0][1] = -4096;
  transforms[2].m[1][0] = 4096;
  Begin();
  M3d_RenderObjectList(s);
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 3u);
  const struct {
    uint32_t colour;
    float cx, w, h;
  } want[] = {{kRed, 128, 16, 16}, {kGreen, 160, 16, 16}, {kBlue, 192, 8, 16}};
  for (const auto& w : want) {
    const Drawn* d = Find(polys, w.colour);
    ASSERT_NE(d, nullptr) << std::hex << w.colour;
    EXPECT_FLOAT_EQ(d->cx, w.cx) << std::hex << w.colour;
    EXPECT_FLOAT_EQ(d->cy, 120);
    EXPECT_FLOAT_EQ(d->w, w.w) << std::hex << w.colour;
    EXPECT_FLOAT_EQ(d->h, w.h) << std::hex << w.colour;
  }
  EXPECT_EQ(AllPolys()[0].first, 1000 / 4 + 1);
}

TEST_F(M3dSuper, WithoutItsOwnTransformsAnObjectTakesItsAnimationsFrame) {
  // Frame 0 lays the parts out left to right, frame 1 right to left.
  auto key = [](int16_t step) {
    std::vector<animw::Transform> k(3);
    for (int p = 0; p < 3; p++) k[p].t[0] = static_cast<int16_t>((p - 1) * step);
    return k;
  };
  psxw::Chunk anims{CHUNK_ANIMS, animw::Packet({animw::StoredAnimation(2, 1, {key(3200), key(-3200)})})};
  int row = Load(Parts(), {anims});
  CSuper* s = Super(row);
  s->mRenderFlags &= static_cast<uint16_t>(~RF_PART_TRANSFORMS);
  s->mPartTransforms = nullptr;
  for (int frame : {0, 1}) {
    Clear();
    s->mFrame = static_cast<int16_t>(frame);
    Begin();
    M3d_RenderObjectList(s);
    auto polys = Polys();
    ASSERT_EQ(polys.size(), 3u) << frame;
    EXPECT_FLOAT_EQ(Find(polys, kRed)->cx, frame ? 192 : 128);
    EXPECT_FLOAT_EQ(Find(polys, kBlue)->cx, frame ? 128 : 192);
  }
  // A frame the animation does not have places nothing.
  Clear();
  s->mFrame = 2;
  Begin();
  M3d_RenderObjectList(s);
  EXPECT_TRUE(AllPolys().empty());
}

TEST_F(M3dSuper, AHiddenPartStillHandsItsSharedVerticesOn) {
  std::vector<psxw::Model> parts = Parts();
  parts[0].vertices[3].flags = MVF_SHARED;  // the red square's corner (+50, +50)
  parts[1].vertices[0] = {0, 0, 0, MVF_REFERENCE};  // the green square's first corner is it
  int row = Load(parts);
  CSuper* s = Super(row);
  for (uint32_t mask : {1u, 0u}) {
    Clear();
    s->mPartMask = mask;
    Begin();
    M3d_RenderObjectList(s);
    auto polys = Polys();
    EXPECT_EQ(polys.size(), mask ? 2u : 3u);
    EXPECT_EQ(Find(polys, kRed) != nullptr, mask == 0);
    const Drawn* green = Find(polys, kGreen);
    ASSERT_NE(green, nullptr);
    // At the red part's corner: world (-150, 50, 1000).
    EXPECT_FLOAT_EQ(green->p->Flat()[0].x, 136) << mask;
    EXPECT_FLOAT_EQ(green->p->Flat()[0].y, 128) << mask;
  }
  // The do-not-draw bit leaves every part undrawn.
  Clear();
  s->mPartMask = 0;
  s->mStatus = SUPER_NOT_DRAWN;
  Begin();
  M3d_RenderObjectList(s);
  EXPECT_TRUE(AllPolys().empty());
}

TEST_F(M3dSuper, TheOrderTableGivesEachPartItsTransformAndMirroringFlipsX) {
  int row = Load(Parts());
  CSuper* s = Super(row);
  s->mUseAnimOrder = 1;
  s->mRenderOrder[0] = 2;
  s->mRenderOrder[1] = 0;
  s->mRenderOrder[2] = 1;
  Begin();
  M3d_RenderObjectList(s);
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_FLOAT_EQ(Find(polys, kRed)->cx, 192);
  EXPECT_FLOAT_EQ(Find(polys, kGreen)->cx, 128);
  EXPECT_FLOAT_EQ(Find(polys, kBlue)->cx, 160);

  // Mirrored in x: every part on the other side, still facing the camera through the
  // reversed back-face test, and the object matrix as it was afterwards.
  s->mUseAnimOrder = 0;
  s->mDrawMode = ANIM_MODE_MIRRORED;
  s->mObjectMatrix.m[0][1] = 100;  // an entry the flip must leave alone
  const SMatrix before = s->mObjectMatrix;
  Clear();
  Begin();
  M3d_RenderObjectList(s);
  polys = Polys();
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_NEAR(Find(polys, kRed)->cx, 192, 0.5);
  EXPECT_NEAR(Find(polys, kBlue)->cx, 128, 0.5);
  EXPECT_EQ(memcmp(&before, &s->mObjectMatrix, sizeof before), 0);
  EXPECT_EQ(M3dMirrored, 0);
}

TEST_F(M3dSuper, TheDarkPassDrawsTheHierarchyAgainTintedAndUnlit) {
  int row = Load(Parts());
  CSuper* s = Super(row);
  s->mRenderFlags |= RF_DARK_PASS | RF_LIT;
  const uint16_t flags = s->mRenderFlags;
  const int savedLevel = GLevel;
  const struct {
    int level;
    uint32_t red, green;
  } cases[] = {{0, 0xFF080000u, 0xFF000D00u}, {3, 0xFF200000u, 0xFF002000u}};
  for (const auto& c : cases) {
    GLevel = c.level;
    Clear();
    Begin();
    M3d_RenderObjectList(s);
    auto polys = Polys();
    ASSERT_EQ(polys.size(), 6u) << c.level;
    int lit = 0, dark = 0;
    for (const Drawn& d : polys) {
      if (d.flags & MFF_LIT) {
        lit++;
        EXPECT_EQ(d.flags & MFF_TINT, 0u);
      } else {
        dark++;
        EXPECT_NE(d.flags & MFF_TINT, 0u);
      }
    }
    EXPECT_EQ(lit, 3);
    EXPECT_EQ(dark, 3);
    EXPECT_NE(Find(polys, c.red), nullptr) << c.level;
    EXPECT_NE(Find(polys, c.green), nullptr) << c.level;
    EXPECT_EQ(s->mRenderFlags, flags);
  }
  GLevel = savedLevel;
}

TEST_F(M3dSuper, OnlyOffTheFastPathDoDebugModesOutlineTheParts) {
  int row = Load(Parts());
  ASSERT_EQ(Regions[row].fastPath, 1);
  CSuper* s = Super(row);
  auto lines = [&] {
    size_t n = 0;
    for (int e = 0; e < TABLE; e++)
      for (SPrimHeader* h = table[e].link.get(); h; h = h->next.get()) n += h->code == PRIM_LINE;
    return n;
  };
  const struct {
    uint16_t flags;
    size_t polys, lines;
  } cases[] = {{0, 3, 0}, {RF_TINTED, 0, 12}};
  for (const auto& c : cases) {
    Clear();
    s->mRenderFlags = static_cast<uint16_t>(RF_ANIMATED | RF_PART_TRANSFORMS | c.flags);
    M3dDebugMode = 1;
    Begin();
    M3d_RenderObjectList(s);
    M3dDebugMode = 0;
    EXPECT_EQ(AllPolys().size(), c.polys) << c.flags;
    EXPECT_EQ(lines(), c.lines) << c.flags;
  }
}

TEST_F(M3dSuper, TheSilhouetteListDrawsUnlitDarkPartsAndSkipsEmptyModels) {
  std::vector<psxw::Model> parts = Parts();
  parts[1].faces[0].flags = MFF_DRAWABLE;  // stored hidden: the model has nothing to draw
  int row = Load(parts);
  CSuper* s = Super(row);
  s->mRenderFlags |= RF_LIT | RF_FORCE_SEMITRANS;  // forced blending makes every face drawable
  CSuper* hidden = Super(row);
  hidden->mRenderFlags |= RF_HIDE_A;  // culled: marked 0x8000
  Begin();
  M3d_RenderObjectList(s);
  EXPECT_EQ(Polys().size(), 3u);
  EXPECT_NE(hidden->mRenderFlags & RF_CULLED, 0);

  Clear();
  M3dSilhouette = 1;
  M3d_RenderSuperItemList(s);
  M3dSilhouette = 0;
  auto polys = Polys();
  ASSERT_EQ(polys.size(), 2u);
  for (const Drawn& d : polys) {
    EXPECT_EQ(d.colour, 0xFF010101u);
    EXPECT_EQ(d.flags & (MFF_LIT | MFF_TEXTURED), 0u);
  }

  // A superitem's model number is always 0: another is reported and the parts still drawn.
  Clear();
  s->mModel = 1;
  M3d_RenderSuperItemList(s);
  EXPECT_EQ(Polys().size(), 2u);
  EXPECT_NE(Log().find("I thought the model number was always 0 for a superitem"), std::string::npos);
}

}  // namespace
