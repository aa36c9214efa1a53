// The editor camera: orbits the point the editor's cursor points at in one of four views,
// turns by quarter turns, keeps its eye off the park's edge and maps the pad's directions onto
// grid directions as it turns.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "core/vector.h"

class CCamera;
class CGameObject;

// Pad direction bits and the grid direction bits they become.
enum EEditorPadBits { EDPAD_LEFT = 1, EDPAD_RIGHT = 2, EDPAD_UP = 4, EDPAD_DOWN = 8 };
enum EEditorGridBits { EDGRID_X_MINUS = 1, EDGRID_X_PLUS = 2, EDGRID_Z_MINUS = 4, EDGRID_Z_PLUS = 8 };

constexpr int EDITOR_CAMERA_VIEWS = 4;
constexpr int EDITOR_CAMERA_TOP_VIEW = 3;
constexpr int16_t EDITOR_CAMERA_START_ANGLE = 3072;
constexpr int16_t EDITOR_CAMERA_TURN_STEP = 128;

class CEditorCamera : public CBase {
 public:
  CEditorCamera();
  ~CEditorCamera() override;

  // The next of the four views.
  void NextView();
  // Starts a quarter turn (angle rising) unless one is running.
  void StartTurn();
  // The point looked at (12 fraction bits).
  void SetTarget(int32_t x, int32_t y, int32_t z);
  // One frame: the turn, the eye of the view, the park's edge, then the camera's own update.
  void Update();
  // Pad direction bits to grid direction bits for the camera's angle.
  int PadToGrid(int pad) const;

  int mView;
  int16_t mAngle;
  int16_t mTurnStep;
  CGameObject* mTripod;
  CCamera* mCamera;
  CVector mEye;  // 12 fraction bits
  CGameObject* mLookAt;
};
