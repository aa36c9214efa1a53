// The view records the cameras publish, one per player, and which one ran last.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/gameobject.h"

struct SViewCamera {
  int32_t position[3];              // the eye, whole world units
  int32_t lookAt[3];                // whole world units
  SMatrix orientation;              // camera axes in world space, the eye as translation
  int16_t viewRotation[3][3];       // world to camera: the transpose of the orientation
  int16_t scaledViewRotation[3][3]; // the view rotation with the aspect factors applied
};

extern SViewCamera GViewCameras[2];
extern int32_t GCurrentCameraIndex;

// The camera view settings: follow distance (whole units), pitch (angle) and height (whole
// units, negative = above). The view renderer writes them every frame that is not frozen.
extern int32_t CamViewDistance;
extern int32_t CamViewPitch;
extern int32_t CamViewHeight;

// The record of the view being drawn (GCurrentCameraIndex, 0 when out of range).
SViewCamera& Cam_CurrentView();

// The camera: one per player, following its skater, kept in CameraList.
class CCamera : public CGameObject {
 public:
  explicit CCamera(CGameObject* target);

  void StartHeatIntro() { mHeatIntro = 1; }
  bool PlaysHeatIntro() const { return mHeatIntro != 0; }

  CGameObject* mTarget;
  int mPlayerCamera;  // set for a player's own camera
  int mYawOffset;     // added to the view's yaw (the run-end circling adds to it)
  int mHeatIntro;
};

// Seeds the camera's own random generator.
void Camera_SeedRandom(int seed);
// The generator's next value, 0 to n - 1.
int Camera_Random(int n);
extern int CameraRandomSeed;
