// Hidden-face removal between park pieces: the axis-aligned vertical faces of each piece are
// compared with those of the pieces touching it, and a face covered by a neighbour's
// back-to-back face is hidden.
#pragma once
#include <cstdint>

#include "core/memory.h"

struct SModel;
struct SModelFace;
struct SSourcePiece;

// A face candidate of a source model: in its plane, u and v across it and depth along the
// normal; the fifth point repeats the first.
struct ModelFace {
  uint8_t kind;  // bit 0 z-plane face; bit 1 counter-clockwise in (u, v)
  uint8_t points;
  uint16_t spare;
  PoolOffset<ModelFace> next;
  PoolOffset<SModelFace> face;
  int16_t point[5][3];
  uint16_t spare2;
};
static_assert(sizeof(ModelFace) == 44);

constexpr int MODELFACE_BLOCK_RECORDS = 100;
constexpr int MODELFACE_BLOCKS = 100;
constexpr int MODELFACE_BLOCK_BYTES = 4 + MODELFACE_BLOCK_RECORDS * static_cast<int>(sizeof(ModelFace));
static_assert(MODELFACE_BLOCK_BYTES == 4404);

constexpr int32_t FACE_AREA_UNKNOWN = -8888;
constexpr int32_t FACE_AREA_FREE = -9999;
constexpr uint8_t FACE_DIRECTION_UNKNOWN = 255;

// One face candidate of a placed model.
struct SFaceState {
  int32_t area;  // uncovered area; FACE_AREA_UNKNOWN, FACE_AREA_FREE
  uint8_t visible;
  uint8_t direction;
  uint16_t spare;
  PoolOffset<ModelFace> face;
  PoolOffset<SFaceState> next;
};
static_assert(sizeof(SFaceState) == 16);

constexpr int FACE_STATE_POOL = 2540;
constexpr int FACE_BUDGET = 2500;
extern int FaceStatesInUse;

// A point of a clip loop: in the plane of the shared side, x' across and y.
struct SClipPoint {
  int32_t x, y, depth;
  int32_t inside;
  int32_t next;
  int32_t cross;
};
static_assert(sizeof(SClipPoint) == 24);
constexpr int CLIP_POINTS = 48;
constexpr int CLIP_POINTS_PER_TEST = 40;

// The face candidates of a source model (none for a piece that keeps all its faces).
void SourcePiece_Init(SSourcePiece* source);
// Model face blocks: kept between themes, freed at the end.
void LevelGen_ResetModelFaces();
void LevelGen_ReleaseModelFaces();

// Face state pool.
void LevelGen_AllocFaceStates();
void LevelGen_FreeFaceStatePool();
SFaceState* LevelGen_NewFaceState();

// The world direction of a face of a model turned by rotation quarter turns.
int LevelGen_FaceDirection(int kind, int rotation);
// Area of a loop of count points (x, y), halved shoelace sum, absolute.
int32_t LevelGen_LoopArea(const SClipPoint* points, int count);
// Area of the intersection of two loops; 0 when they lie more than 1 apart in depth.
int32_t LevelGen_OverlapArea(const SClipPoint* loop1, int count1, const SClipPoint* loop2, int count2);

// The clip point buffer of a hidden-face pass.
void LevelGen_AllocClipBuffer();
void LevelGen_FreeClipBuffer();
