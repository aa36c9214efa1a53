// Camera points and the replay camera: the point list, the choice of the nearest visible point,
// fixed and follow points with their views, the return rule and blocked views, on the small
// built level.
#include "objects/campt.h"

#include <gtest/gtest.h>

#include "render/model.h"
#include "tests/objects/camera_fixture.h"

using namespace camtest;

namespace {

CVector Forward(const SViewCamera& v) {
  return CVector{v.orientation.m[0][2], v.orientation.m[1][2], v.orientation.m[2][2]};
}

class CamptTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    LoadLevel();
    Campt_Reset();
    ReplayCameraInfo[0] = SReplayCameraInfo{};
    ReplayCameraInfo[1] = SReplayCameraInfo{};
    for (int i = 1; i < CAMPT_MAX_POINTS; i++) CamptControl[i] = 0;
    CamptControl[0] = 0x532;
    Viewports[0].fovTan = 3413;
    GameVblanks = 1000;
    M3dInit_SetFog(0, 6000, 2048);
    // A point far off stands first in the list: a cleared replay record names it as its
    // current and excluded point.
    Add(0, 20000, -100, 20000, 1, 0);
    skater = Skater(0, U(1000, -100, 1000));
    camera = new CCamera(skater, 0);
    skater->mCamera = camera;
  }
  void Add(int node, int x, int y, int z, int16_t kind, int16_t preset) {
    const int16_t rest[2] = {kind, preset};
    Campt_AddPoint(node, U(x, y, z), rest, sizeof(rest));
  }
  void MoveTo(int x, int y, int z) {
    skater->mPos[0] = x << 12;
    skater->mPos[1] = y << 12;
    skater->mPos[2] = z << 12;
  }
  // One frame of playback: the choice, then the camera.
  void Frame() {
    Campt_UpdateReplayCamera(skater);
    camera->AI();
  }
  SReplayCameraInfo& R() { return ReplayCameraInfo[0]; }
  CRuvak* skater = nullptr;
  CCamera* camera = nullptr;
};

}  // namespace

TEST_F(CamptTest, PointListFillsAndEmpties) {
  EXPECT_EQ(CamptCount, 1);
  Add(7, 100, -50, 200, 2, 5);
  EXPECT_EQ(CamptCount, 2);
  EXPECT_EQ(CamptPoints[1].node, 7);
  EXPECT_EQ(CamptPoints[1].kind, 2);
  EXPECT_EQ(CamptPoints[1].preset, 5);
  EXPECT_TRUE(CamptPoints[1].position == U(100, -50, 200));
  // A record too short for the kind and the preset is refused.
  const int16_t shortRecord[1] = {1};
  Campt_AddPoint(8, U(0, 0, 0), shortRecord, 2);
  EXPECT_EQ(CamptCount, 2);
  EXPECT_NE(Log().find("Camera point node 8 has no kind and preset"), std::string::npos);
  // By node index with no trigger file loaded: no such node.
  Campt_AddPoint(3);
  EXPECT_EQ(CamptCount, 2);
  EXPECT_NE(Log().find("Camera point node 3 has no kind and preset"), std::string::npos);
  while (CamptCount < CAMPT_MAX_POINTS) Add(9, 0, 0, 0, 1, 0);
  Add(10, 0, 0, 0, 1, 0);
  EXPECT_EQ(CamptCount, CAMPT_MAX_POINTS);
  EXPECT_NE(Log().find("Too many camera points!"), std::string::npos);
  Campt_Reset();
  EXPECT_EQ(CamptCount, 0);
  Add(9, 0, 0, 0, 1, 0);
  CamViewDistance = 1;
  Campt_ResetForLevel();
  EXPECT_EQ(CamptCount, 0);
  EXPECT_EQ(CamViewDistance, 290);
  EXPECT_EQ(CamViewPitch, 150);
  EXPECT_EQ(CamViewHeight, -108);
}

TEST_F(CamptTest, WithoutPointsNothingSwitches) {
  Campt_Reset();
  for (int i = 0; i < 5; i++) Frame();
  EXPECT_EQ(camera->mMode, CAM_MODE_FOLLOW);
  EXPECT_EQ(camera->mTripod, skater);
  EXPECT_EQ(Viewports[0].fovTan, 3413);
  EXPECT_EQ(M3dFogStart, 6000);
}

TEST_F(CamptTest, NoSwitchToAPointBeyond9000Units) {
  Add(1, 1000, -100, 10100, 1, 0);  // 9100 away
  Frame();
  EXPECT_EQ(R().currentPoint, 0);
  EXPECT_EQ(camera->mMode, CAM_MODE_FOLLOW);
}

TEST_F(CamptTest, FixedPointLooksAtTheSkaterWithAViewByDistance) {
  Add(1, 1000, -100, 1300, 1, 0);  // 300 units away
  Campt_UpdateReplayCamera(skater);
  EXPECT_EQ(R().currentPoint, 1);
  EXPECT_EQ(R().previousPoint, 0);
  EXPECT_EQ(R().switchTime, 1000);
  EXPECT_TRUE(R().currentPosition == U(1000, -100, 1300));
  EXPECT_EQ(camera->mMode, CAM_MODE_FIXED_POINT);
  EXPECT_EQ(camera->mTripod, nullptr);
  EXPECT_EQ(camera->mTarget, skater);
  EXPECT_TRUE(camera->mTripodPos == U(1000, -100, 1300));
  const int32_t w = CamptControl[1];
  EXPECT_TRUE(w & CAMPT_FIXED_CAMERA);
  EXPECT_FALSE(w & CAMPT_FOLLOW_CAMERA);
  EXPECT_TRUE(w & CAMPT_FOV_FROM_DISTANCE);
  const int zoom = w & 0xFF;
  EXPECT_TRUE(zoom >= 50 && zoom <= 90 && zoom % 10 == 0) << zoom;
  EXPECT_EQ(CamptControl[0], w);
  // The distance is held to at least 450, and the fog moves out by it.
  EXPECT_EQ(Viewports[0].fovTan, zoom * 34130 / 450);
  EXPECT_EQ(M3dFogStart, 6300);
  EXPECT_EQ(M3dFogEnd, 6300 + 2048);
  CamptControl[1] = (w & ~0xFF) | 60;
  Campt_UpdateReplayCamera(skater);
  EXPECT_EQ(Viewports[0].fovTan, 4550);
  EXPECT_EQ(M3dFogStart, 6300);  // the level's fog plus the distance, not added up

  // The camera stands at the point and looks at the skater (along -z).
  camera->AI();
  EXPECT_EQ(camera->mPos[2], 1300 << 12);
  EXPECT_EQ(camera->mSnap, 0);
  EXPECT_LT(Forward(GViewCameras[0]).z, -4000);
  // A fixed field of view.
  CamptControl[1] = CAMPT_FIXED_CAMERA | CAMPT_FIXED_FOV | 60;
  Campt_UpdateReplayCamera(skater);
  EXPECT_EQ(Viewports[0].fovTan, 2860 - 600);
}

TEST_F(CamptTest, FollowPointAppliesItsPreset) {
  Add(1, 1300, -100, 1000, 2, 4);
  Frame();
  EXPECT_EQ(R().currentPoint, 1);
  EXPECT_EQ(R().preset, 4);
  EXPECT_EQ(camera->mMode, CAM_MODE_FOLLOW);
  EXPECT_EQ(camera->mTripod, skater);
  EXPECT_TRUE(camera->mTrackTripod);
  EXPECT_TRUE(CamptControl[1] & CAMPT_FOLLOW_CAMERA);
  // From the front: half a turn, with the preset's view.
  EXPECT_EQ(camera->mYawOffset, 2048);
  EXPECT_EQ(Viewports[0].fovTan, 2410);
  EXPECT_EQ(CamViewDistance, 245);
  EXPECT_EQ(CamViewPitch, 215);
  EXPECT_EQ(CamViewHeight, -70);
  // Preset 3 keeps the view; an unknown preset only clears the yaw.
  const struct {
    int preset;
    uint16_t fov;
    int yaw;
  } cases[] = {{3, 2410, 0}, {5, 2930, 2048}, {9, 2930, 0}};
  for (const auto& k : cases) {
    R().preset = k.preset;
    Campt_UpdateReplayCamera(skater);
    EXPECT_EQ(Viewports[0].fovTan, k.fov) << k.preset;
    EXPECT_EQ(camera->mYawOffset, k.yaw) << k.preset;
  }
  EXPECT_EQ(CamViewDistance, 195);
}

TEST_F(CamptTest, FarPointsZoomTheWorkingWord) {
  Add(1, 1000, -100, 6000, 1, 0);  // 5000 away
  Campt_UpdateReplayCamera(skater);
  ASSERT_EQ(R().currentPoint, 1);
  EXPECT_EQ(CamptControl[0] & 0xFF, 5000 * 30 / 6000 + 10);
  const int own = CamptControl[1] & 0xFF;
  EXPECT_TRUE(own >= 50 && own <= 90) << own;
}

TEST_F(CamptTest, CutsBetweenPointsAndReturnsOnlyAfter60Ticks) {
  Add(1, 1000, -100, 1200, 1, 0);
  Add(2, 1000, -100, 1800, 2, 2);
  std::vector<int> cuts;
  for (int z = 1000; z <= 1900; z += 50) {
    MoveTo(1000, -100, z);
    GameVblanks += 2;
    Frame();
    if (cuts.empty() || cuts.back() != R().currentPoint) cuts.push_back(R().currentPoint);
  }
  EXPECT_EQ(cuts, (std::vector<int>{1, 2}));
  EXPECT_EQ(camera->mMode, CAM_MODE_FOLLOW);
  EXPECT_EQ(R().previousPoint, 1);
  // Straight back to the previous point: not before 60 ticks have passed since the cut.
  const int32_t cut = R().switchTime;
  MoveTo(1000, -100, 1150);
  GameVblanks = cut + 59;
  Frame();
  EXPECT_EQ(R().currentPoint, 2);
  GameVblanks = cut + 60;
  Frame();
  EXPECT_EQ(R().currentPoint, 1);
  EXPECT_EQ(camera->mMode, CAM_MODE_FIXED_POINT);
}

TEST_F(CamptTest, ABlockedFixedCameraIsExcludedAfter11Frames) {
  // The point and the skater on the wall's back side; then the skater rides round to its face
  // side, and the wall stands between them.
  Add(1, 300, -100, 1000, 1, 0);
  MoveTo(400, -100, 1000);
  camera->mPos[1] = -100 << 12;  // off the floor
  Frame();
  ASSERT_EQ(R().blockedFrames, 0);
  ASSERT_EQ(R().currentPoint, 1);
  MoveTo(900, -100, 1000);
  for (int i = 1; i <= 11; i++) {
    Frame();
    EXPECT_EQ(R().blockedFrames, i);
    EXPECT_EQ(R().excludedPoint, i <= 10 ? 0 : 1) << i;
  }
  // A point the skater can be seen from takes over; the excluded one stays out.
  Add(2, 1000, -100, 1600, 1, 0);
  Frame();
  EXPECT_EQ(R().currentPoint, 2);
  Frame();
  EXPECT_EQ(R().blockedFrames, 0);
  EXPECT_EQ(R().excludedPoint, 1);
}

TEST_F(CamptTest, ABlockedNearestPointGivesWayToTheNextVisibleOne) {
  // From the skater at x 900 the nearest point (x 500) lies behind the camera wall; the one it
  // displaced as nearest (x 1350) is in view.
  Add(1, 1350, -100, 1000, 1, 0);
  Add(2, 500, -100, 1000, 1, 0);
  MoveTo(900, -100, 1000);
  Frame();
  EXPECT_EQ(R().currentPoint, 1);
  // With no visible second choice nothing switches.
  Campt_Reset();
  R() = SReplayCameraInfo{};
  Add(0, 20000, -100, 20000, 1, 0);
  Add(1, 500, -100, 1000, 1, 0);
  Frame();
  EXPECT_EQ(R().currentPoint, 0);
}
