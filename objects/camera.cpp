#include "objects/camera.h"

SViewCamera GViewCameras[2];
int32_t GCurrentCameraIndex;

SViewCamera& Cam_CurrentView() {
  return GViewCameras[GCurrentCameraIndex == 1 ? 1 : 0];
}

int CameraRandomSeed;

CCamera::CCamera(CGameObject* target) {
  mTarget = target;
  ObjectList_Insert(this, &CameraList);
}

void Camera_SeedRandom(int seed) { CameraRandomSeed = seed; }
