// The model renderer's view state: the viewports and the view planes of the view being drawn.
#pragma once
#include <cstddef>
#include <cstdint>

struct SViewport {
  uint16_t right;
  uint16_t bottom;
  uint16_t left;
  uint16_t top;
  uint16_t near;
  uint16_t far;
  uint16_t fovTan;
  uint16_t projection;
  int16_t centreX;
  int16_t centreY;
};
static_assert(sizeof(SViewport) == 20);
static_assert(offsetof(SViewport, near) == 8 && offsetof(SViewport, centreY) == 18);

// One view plane: a normal (4096 = 1.0) and a distance.
struct SViewPlane {
  int16_t n[3];
  int16_t distance;
};

extern SViewport* pCurrentViewport;
// The planes of the current view in camera space, and the same rotated into world space
// (read by the object cull: 0 far, 1 near, 2..5 the sides).
extern SViewPlane M3dViewPlanes[6];
extern SViewPlane M3dWorldPlanes[6];
