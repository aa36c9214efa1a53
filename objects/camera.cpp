#include "objects/camera.h"

SViewCamera GViewCameras[2];
int32_t GCurrentCameraIndex;

SViewCamera& Cam_CurrentView() {
  return GViewCameras[GCurrentCameraIndex == 1 ? 1 : 0];
}
