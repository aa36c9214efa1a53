/*
 * Puts the editor camera into a chosen view, angle or target, runs Update and reads back the eye.
 * Positions carry 12 fraction bits, so one unit is 4096, and a full turn of the angle is 4096 too.
 * PadToGrid needs no Update, since it takes the angle as it stands.
 */
#include "parkeditor/editorcamera.h"

#include <gtest/gtest.h>

#include "Pc/qvstub.h"
#include "objects/camera.h"
#include "objects/gameobject.h"
#include "tests/parkeditor/park_fixture.h"

namespace {

class EditorCameraTest : public ParkTest {
 protected:
  void SetUp() override {
    ParkTest::SetUp();
    camera = new CEditorCamera();
  }
  void TearDown() override {
    delete camera;
    ParkTest::TearDown();
  }
  CEditorCamera* camera = nullptr;
};

TEST_F(EditorCameraTest, StartsInViewOneOnAFixedPointCamera) {
  EXPECT_EQ(camera->mView, 1);
  EXPECT_EQ(camera->mAngle, 3072);
  EXPECT_EQ(camera->mCamera->mMode, CAM_MODE_FIXED_POINT);
  EXPECT_EQ(camera->mCamera->mTarget, camera->mLookAt);
  EXPECT_EQ(camera->mEye.y, -2000 * 4096);
  for (int i = 0; i < 4; i++) camera->NextView();
  EXPECT_EQ(camera->mView, 1);
}

TEST_F(EditorCameraTest, EyeOfEachView) {
  camera->SetTarget(100 * 4096, 0, -200 * 4096);
  struct Case {
    int view;
    int32_t x, y, z;
  } cases[] = {
      {0, 100 * 4096 + Qvstub_FixedCos(3412) * 1000, -1200 * 4096, -200 * 4096 + Qvstub_FixedSin(3412) * 1000},
      {1, 100 * 4096 + Qvstub_FixedCos(3412) * 2000, -1732 * 4096, -200 * 4096 + Qvstub_FixedSin(3412) * 2000},
      {2, 100 * 4096 + Qvstub_FixedCos(3072) * 2000, -1732 * 4096, -200 * 4096 + Qvstub_FixedSin(3072) * 2000},
      {3, 100 * 4096, -4000 * 4096, -200 * 4096},
  };
  for (const Case& c : cases) {
    camera->mView = c.view;
    // With the angle at 3072, views 0 and 1 look from 340 further round, 3072 + 340 = 3412, while
    // view 2 uses 3072 itself. View 3 stands straight above, so its x and z are the target's.
    camera->mAngle = 3072;
    camera->Update();
    EXPECT_EQ(camera->mEye.x, c.x) << c.view;
    EXPECT_EQ(camera->mEye.y, c.y) << c.view;
    EXPECT_EQ(camera->mEye.z, c.z) << c.view;
  }
  // The top view holds the angle at its start.
  camera->mView = 3;
  camera->mAngle = 1024;
  camera->Update();
  EXPECT_EQ(camera->mAngle, 3072);
}

TEST_F(EditorCameraTest, FourTurnsComeBackEachAfterEightFrames) {
  // View 3 would pin the angle at 3072, so the turns are tried in view 2. The first quarter from
  // 3072 gives 4096, which wraps to 0.
  camera->mView = 2;
  const int16_t stops[] = {0, 1024, 2048, 3072};
  for (int16_t stop : stops) {
    camera->StartTurn();
    for (int frame = 1; frame <= 8; frame++) {
      // If this call restarted the turn, the step would not be back at 0 after the eighth Update.
      camera->StartTurn();  // a turn in progress is not restarted
      camera->Update();
      if (frame < 8) {
        EXPECT_NE(camera->mTurnStep, 0);
      }
    }
    EXPECT_EQ(camera->mTurnStep, 0);
    EXPECT_EQ(camera->mAngle, stop);
  }
}

// The quarters are centred on multiples of 1024: 512 already belongs to the quarter of 1024, 2559
// still to that of 2048, and 4095 wraps into that of 0.
TEST_F(EditorCameraTest, PadDirectionsFollowTheAngle) {
  struct Case {
    int16_t angle;
    int left, right, up, down;
  } cases[] = {
      {3072, EDGRID_X_MINUS, EDGRID_X_PLUS, EDGRID_Z_MINUS, EDGRID_Z_PLUS},
      {0, EDGRID_Z_PLUS, EDGRID_Z_MINUS, EDGRID_X_MINUS, EDGRID_X_PLUS},
      {4095, EDGRID_Z_PLUS, EDGRID_Z_MINUS, EDGRID_X_MINUS, EDGRID_X_PLUS},
      {512, EDGRID_X_PLUS, EDGRID_X_MINUS, EDGRID_Z_PLUS, EDGRID_Z_MINUS},
      {2559, EDGRID_Z_MINUS, EDGRID_Z_PLUS, EDGRID_X_PLUS, EDGRID_X_MINUS},
      {3583, EDGRID_X_MINUS, EDGRID_X_PLUS, EDGRID_Z_MINUS, EDGRID_Z_PLUS},
  };
  for (const Case& c : cases) {
    camera->mAngle = c.angle;
    EXPECT_EQ(camera->PadToGrid(EDPAD_LEFT), c.left) << c.angle;
    EXPECT_EQ(camera->PadToGrid(EDPAD_RIGHT), c.right) << c.angle;
    EXPECT_EQ(camera->PadToGrid(EDPAD_UP), c.up) << c.angle;
    EXPECT_EQ(camera->PadToGrid(EDPAD_DOWN), c.down) << c.angle;
    EXPECT_EQ(camera->PadToGrid(EDPAD_LEFT | EDPAD_UP), c.left | c.up) << c.angle;
  }
}

TEST_F(EditorCameraTest, EyeJustInsideTheEdgeMovesOutside) {
  // 24 x 24 park: the edges lie at +-4080 units. View 3 puts the eye over the target.
  camera->mView = 3;
  struct Case {
    int32_t target, eye;
  } cases[] = {
      {4080 - 29, 4082}, {4080, 4082}, {4080 - 30, 4080 - 30}, {-4080 + 10, -4082}, {-4080 - 1, -4080 - 1},
  };
  // An eye on the edge or less than 30 units inside it is put 2 units beyond: 4051 and 4080 become
  // 4082, while 4050 stays. A point already outside, such as -4081, is left alone.
  for (const Case& c : cases) {
    camera->SetTarget(c.target * 4096, 0, c.target * 4096);
    camera->Update();
    EXPECT_EQ(camera->mEye.x >> 12, c.eye) << c.target;
    EXPECT_EQ(camera->mEye.z >> 12, c.eye) << c.target;
  }
}

}  // namespace
