// Camera points and the replay camera: the level's camera points (from its trigger file),
// their control words, and the per-frame choice during replay playback of the nearest visible
// point, either as a fixed camera looking at the skater or as a follow camera with a framing
// preset.
#pragma once
#include <cstdint>

#include "core/vector.h"

class CRuvak;

constexpr int CAMPT_MAX_POINTS = 70;

// Control word bits: the low byte is the zoom value.
constexpr int32_t CAMPT_FOV_FROM_DISTANCE = 0x100;
constexpr int32_t CAMPT_FIXED_FOV = 0x200;
constexpr int32_t CAMPT_FIXED_CAMERA = 0x400;
constexpr int32_t CAMPT_FOLLOW_CAMERA = 0x800;

struct SCameraPoint {
  int16_t node;      // trigger node index
  int16_t kind;      // 1 fixed camera, anything else a follow camera
  int16_t preset;    // framing preset of a follow camera, 0..6
  CVector position;  // 12 fraction bits
};

extern SCameraPoint CamptPoints[CAMPT_MAX_POINTS];
extern int32_t CamptCount;
// One control word per list position; word 0 is also the template of a newly chosen point's.
extern int32_t CamptControl[CAMPT_MAX_POINTS];

// The replay-camera fields of each skater's replay record (player 1's, player 2's); all 0 when
// the record is cleared.
struct SReplayCameraInfo {
  int32_t currentPoint;     // list position
  CVector currentPosition;  // 12 fraction bits
  int32_t switchTime;       // GameVblanks at the last switch
  int32_t excludedPoint;    // the point the skater cannot be seen from
  int32_t blockedFrames;
  int32_t previousPoint;
  int32_t preset;
};
extern SReplayCameraInfo ReplayCameraInfo[2];

// A level launch forgets the camera points.
void Campt_Reset();
// Every level cleanup: forgets the points and sets the camera view settings to the level's.
void Campt_ResetForLevel();
// The trigger parse adds each camera-point node (type 13) by its index: the node's position
// and, after it in the node's record, int16 kind and int16 preset are read from the loaded
// trigger file (Trig_GetPosition); a record that leaves the file is refused.
void Campt_AddPoint(int32_t node);
// The same from a node's position (12 fraction bits) and the bytes of its record after the
// position, of which restBytes lie inside the file. A record too short for the kind and the
// preset, or a 71st point, is refused.
void Campt_AddPoint(int32_t node, const CVector& position, const void* rest, int32_t restBytes);
// The replay playback's per-frame choice of camera for one skater.
void Campt_UpdateReplayCamera(CRuvak* skater);
