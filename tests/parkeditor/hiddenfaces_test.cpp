/*
 * Checks how walls that touch another piece's wall are found and dropped when a park is built. The
 * first tests take the steps alone: gathering candidate faces from a model, turning a face's kind
 * into a world direction, measuring the overlap of two loops, and comparing one pair of faces. The
 * later ones place pieces, run Generate, then read the outcome from the face states and the built
 * image model, so placing has to come before Generate.
 */
#include "parkeditor/hiddenfaces.h"

#include <gtest/gtest.h>

#include <cstring>

#include "parkeditor/levelgen.h"
#include "render/model.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

constexpr int BOX = 98;          // one level, 1 x 1, no flags
constexpr int TALL = 75;         // "medium single" riser: two levels
constexpr int KEEPS_FACES = 25;  // "octagonal": flag 0x01

class HiddenFaceTest : public ParkTest {
 protected:
  void TearDown() override {
    delete gen;
    gen = nullptr;
    ParkTest::TearDown();
  }
  EditorOutModel* At(int x, int z, int level = 0) { return gen->OutModelMap[z][x * PARK_LEVELS + level]; }
  SModel* ImageModel(int x, int z) { return At(x, z)->imageModel; }
  static int Hidden(const EditorOutModel* out) {
    int n = 0;
    for (SFaceState* s = out->faceStates; s; s = s->next.get()) n += s->visible ? 0 : 1;
    return n;
  }
  CLevelGen* gen = nullptr;
};

TEST_F(HiddenFaceTest, CandidatesAreTheVerticalFacesWithTheirKinds) {
  gen = MakeGenerator(0, 1);
  int kinds[4] = {};
  int n = 0;
  for (ModelFace* f = gen->mSources[BOX].faces; f; f = f->next.get(), n++) {
    // Stops before a fifth face would be written past the end of kinds.
    ASSERT_LT(n, 4);
    kinds[n] = f->kind;
    EXPECT_EQ(f->points, 4);
    // The loop is stored closed: a fifth point repeats the first, so an edge can be read as points
    // k and k + 1 without wrapping.
    EXPECT_EQ(f->point[4][0], f->point[0][0]);
  }
  // +x, -x, +z, -z as the theme writes them.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(kinds[0], 2);
  EXPECT_EQ(kinds[1], 0);
  EXPECT_EQ(kinds[2], 1);
  EXPECT_EQ(kinds[3], 3);
  EXPECT_EQ(gen->mSources[KEEPS_FACES].faces, nullptr);
  EXPECT_EQ(gen->mSources[21].faces, nullptr);  // a flat tile has no vertical face
}

TEST_F(HiddenFaceTest, WorldDirectionsTurnWithTheModel) {
  // At rotation 0 the direction is the kind; each quarter turn moves it round by one.
  for (int kind = 0; kind < 4; kind++) EXPECT_EQ(LevelGen_FaceDirection(kind, 0), kind);
  // A turn takes one off the kind, modulo four: kind 0 at rotation 1 gives -1, which wraps to 3.
  EXPECT_EQ(LevelGen_FaceDirection(0, 1), 3);
  EXPECT_EQ(LevelGen_FaceDirection(2, 1), 1);
  EXPECT_EQ(LevelGen_FaceDirection(1, 2), 3);
  EXPECT_EQ(LevelGen_FaceDirection(3, 3), 0);
}

TEST_F(HiddenFaceTest, OverlapAreaOfLoops) {
  auto square = [](SClipPoint* p, int x0, int y0, int x1, int y1, int depth) {
    const int xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; k++) p[k] = SClipPoint{xs[k], ys[k], depth, 1, 0, -1};
  };
  SClipPoint a[4], b[4], c[4];
  square(a, 0, 0, 340, 170, 100);
  square(b, 170, 0, 510, 340, 101);
  EXPECT_EQ(LevelGen_LoopArea(a, 4), 340 * 170);
  // The loops share x 170 to 340 and y 0 to 170. Depths 100 and 101 are one unit apart, which
  // still counts as one plane.
  EXPECT_EQ(LevelGen_OverlapArea(a, 4, b, 4), 170 * 170);
  // Either winding of the second loop.
  std::swap(b[1], b[3]);
  EXPECT_EQ(LevelGen_OverlapArea(a, 4, b, 4), 170 * 170);
  square(c, 0, 0, 340, 170, 102);
  EXPECT_EQ(LevelGen_OverlapArea(a, 4, c, 4), 0);  // two units apart in depth
  square(c, 340, 0, 680, 170, 100);
  EXPECT_EQ(LevelGen_OverlapArea(a, 4, c, 4), 0);  // touching along an edge only
}

// Two walls facing each other across x = 340: the model's +x face (kind 2) and a neighbour's
// -x face (kind 0) covering `covered` units of its width.
TEST_F(HiddenFaceTest, AFaceWithAtMostAThirtySecondLeftUncoveredIsHidden) {
  gen = new CLevelGen(1);
  auto* faces = static_cast<ModelFace*>(Mem_Alloc(2 * sizeof(ModelFace), 1, 1, nullptr));
  auto* states = static_cast<SFaceState*>(Mem_Alloc(2 * sizeof(SFaceState), 1, 1, nullptr));
  auto setFace = [](ModelFace& f, int kind, const int (*uvd)[3]) {
    memset(&f, 0, sizeof f);
    f.kind = static_cast<uint8_t>(kind);
    f.points = 4;
    for (int k = 0; k < 5; k++)
      for (int c = 0; c < 3; c++) f.point[k][c] = static_cast<int16_t>(uvd[k % 4][c]);
  };
  struct Case {
    int covered;
    // The wall's area is 340 * 340 = 115600, and a thirty-second of it is 3612.5. Covering 330
    // leaves 10 * 340 = 3400, so the wall goes; covering 320 leaves 6800, so it stays.
    bool modelHidden;
  } cases[] = {{330, true}, {320, false}, {340, true}};
  for (const Case& c : cases) {
    const int wall[4][3] = {{0, -340, 340}, {340, -340, 340}, {340, 0, 340}, {0, 0, 340}};
    // Both walls lie in the plane x = 340: the first by its own third coordinate, the second by 0
    // plus the neighbour's worldX. Opposite faces measure their width in opposite senses, so this
    // one runs from 0 down to -covered.
    const int other[4][3] = {{0, -340, 0}, {-c.covered, -340, 0}, {-c.covered, 0, 0}, {0, 0, 0}};
    setFace(faces[0], 2, wall);
    setFace(faces[1], 0, other);
    EditorOutModel model{}, neighbour{};
    neighbour.worldX = 340;
    for (int i = 0; i < 2; i++) {
      states[i] = SFaceState{FACE_AREA_UNKNOWN, 1, FACE_DIRECTION_UNKNOWN, 0, {}, {}};
      // The assignment above resets the whole state, its face handle included, so the face is
      // attached after it.
      states[i].face.set(&faces[i]);
    }
    gen->CompareFacePair(&model, &neighbour, &states[0], &states[1], 0);
    EXPECT_EQ(states[0].area, 340 * 340 - c.covered * 340) << c.covered;
    EXPECT_EQ(states[0].visible, c.modelHidden ? 0 : 1) << c.covered;
    EXPECT_EQ(states[1].visible, 0) << c.covered;  // covered whole
    EXPECT_EQ(states[0].direction, 2);
    EXPECT_EQ(states[1].direction, 0);
  }
  // Looking the wrong way across the side: nothing changes.
  states[0] = SFaceState{FACE_AREA_UNKNOWN, 1, FACE_DIRECTION_UNKNOWN, 0, {}, {}};
  states[0].face.set(&faces[0]);
  EditorOutModel model{}, neighbour{};
  // The last argument picks the side compared. These faces matched on side 0; on side 1 the
  // unknown area and the visible flag must stay as they were set.
  gen->CompareFacePair(&model, &neighbour, &states[0], &states[1], 1);
  EXPECT_EQ(states[0].area, FACE_AREA_UNKNOWN);
  EXPECT_EQ(states[0].visible, 1);
  LevelGen_FreeClipBuffer();
  Mem_Free(states);
  Mem_Free(faces);
}

TEST_F(HiddenFaceTest, BackToBackPiecesLoseTheWallsBetweenThemInPlay) {
  gen = MakeGenerator(1, 1);
  gen->PlacePiece(4, 4, 0, 0, BOX);
  gen->PlacePiece(5, 4, 0, 0, BOX);  // past its x extent
  gen->PlacePiece(4, 5, 0, 0, BOX);  // past its z extent
  gen->Generate(nullptr, 0);
  EXPECT_EQ(Hidden(At(4, 4)), 2);
  EXPECT_EQ(Hidden(At(5, 4)), 1);
  EXPECT_EQ(Hidden(At(4, 5)), 1);
  // In play a hidden wall is left out of the built model, so the full count of 5 drops by the
  // walls hidden.
  EXPECT_EQ(ImageModel(4, 4)->faceCount, 5 - 2);
  EXPECT_EQ(ImageModel(5, 4)->faceCount, 5 - 1);
  EXPECT_EQ(LevelGen_FacesLeft(), FACE_BUDGET - 12);  // hidden or not, every candidate counts
  EXPECT_EQ(Log().find("ASSERT"), std::string::npos);
}

TEST_F(HiddenFaceTest, EditorKeepsHiddenWallsUndrawn) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(4, 4, 0, 1, BOX);
  // Rotations 1 and 3 are half a turn apart, so the walls that meet are the same kind of face on
  // both pieces. They pair up only after their kinds are turned into world directions.
  gen->PlacePiece(5, 4, 0, 3, BOX);
  gen->Generate(nullptr, 0);
  SModel* model = ImageModel(4, 4);
  // Built for the editor, the model keeps all five faces; a hidden one only loses its drawing
  // flags.
  ASSERT_EQ(model->faceCount, 5);
  int undrawn = 0;
  auto* at = reinterpret_cast<uint8_t*>(model->FirstFace());
  for (int f = 0; f < model->faceCount; f++) {
    auto* face = reinterpret_cast<SModelFace*>(at);
    if (!(face->Flags() & (MFF_SEMITRANS | MFF_DRAWABLE))) undrawn++;
    EXPECT_TRUE(face->Flags() & MFF_TINT);
    at += face->Length();
  }
  EXPECT_EQ(undrawn, 1);
  EXPECT_EQ(Hidden(At(5, 4)), 1);
}

TEST_F(HiddenFaceTest, PartlyCoveredFaceStaysAndPiecesThatKeepFacesTakeNoPart) {
  gen = MakeGenerator(1, 1);
  gen->PlacePiece(4, 4, 0, 0, TALL);
  gen->PlacePiece(5, 4, 0, 0, BOX);
  // This piece has no candidate faces, so the box beside it has nothing to be compared with and
  // keeps its wall.
  gen->PlacePiece(8, 8, 0, 0, KEEPS_FACES);
  gen->PlacePiece(9, 8, 0, 0, BOX);
  gen->Generate(nullptr, 0);
  // Half of the tall wall stays uncovered; the low wall is covered whole.
  EXPECT_EQ(Hidden(At(4, 4)), 0);
  EXPECT_EQ(Hidden(At(5, 4)), 1);
  SFaceState* state = At(4, 4)->faceStates;  // its +x face comes first
  EXPECT_EQ(state->area, 340 * 340 - 340 * 170);
  EXPECT_EQ(Hidden(At(9, 8)), 0);
  EXPECT_EQ(ImageModel(8, 8)->faceCount, 5);
}

TEST_F(HiddenFaceTest, RemovingAPieceShowsItsNeighboursFacesAgain) {
  gen = MakeGenerator(0, 1);
  gen->PlacePiece(4, 4, 0, 0, BOX);
  gen->PlacePiece(5, 4, 0, 0, BOX);
  gen->PlacePiece(6, 4, 0, 0, BOX);
  gen->Generate(nullptr, 0);
  EXPECT_EQ(Hidden(At(5, 4)), 2);
  ASSERT_TRUE(gen->RemovePieceAt(6, 4, nullptr, 0));
  gen->Generate(nullptr, 0);
  EXPECT_EQ(Hidden(At(5, 4)), 1);
  EXPECT_EQ(Hidden(At(4, 4)), 1);
  // Two boxes with four candidates each are left; the 12 faces counted by the first Generate are
  // not carried over.
  EXPECT_EQ(LevelGen_FacesLeft(), FACE_BUDGET - 8);
}

}  // namespace
