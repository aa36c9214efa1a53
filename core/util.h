// Shared utilities: the game's pseudo-random generator, distance and angle queries between
// world positions, the view cone, line-of-sight and ground-height queries, box queries over
// the object lists, the per-position sound volumes and a few small arithmetic helpers.
//
// Positions are CVector values with 12 fraction bits; angles are 4096 to the turn. The y axis
// points down (up is negative y); a yaw of 0 faces along negative z, 3072 along positive x; a
// pitch of +1024 looks straight down.
#pragma once
#include <cstdint>

#include "core/vector.h"

class CItem;
class CGameObject;

// The generator: three words, all 0 until the first seed.
struct SRandomState {
  uint32_t w0;
  uint32_t w1;
  uint32_t w2;
};
extern SRandomState UtilRandom;

// The seed of the level start, of a loaded game and of the level clean-up.
constexpr int UTIL_LEVEL_SEED = 312921176;

void Util_SeedRandom(int seed);
// The next value scaled to 0..n-1 (0 for n of 0 or 1).
int Util_Random(int n);

// Whole-unit distances.
int32_t Util_Distance(const CVector& a, const CVector& b);
int32_t Util_DistanceXZ(const CVector& a, const CVector& b);
// Largest + middle/2 + smallest/4 of the absolute differences, in whole units.
int32_t Util_ApproxDistance(const CVector& a, const CVector& b);
// Cosine (4096 = 1.0) of the angle at origin between the directions to a and b; 10000 when
// either distance exceeds 40000 units; 0 when either is 0.
int32_t Util_CosAngleBetween(const CVector& a, const CVector& origin, const CVector& b);

// Vectors and angles.
void Util_Normalize(CVector* out, const CVector& in);
void Util_RotateY(CVector* out, const CVector& in, int32_t angle);
void Util_RotateYCoarse(CVector* out, const CVector& in, int32_t angle);
void Util_VectorFromAngles(CVector* out, int32_t length, const CShortVector& angles);
// Pitch and yaw from one position to another (roll 0); returns the horizontal distance.
int32_t Util_GetAnglesTo(CShortVector* outAngles, const CVector& from, const CVector& to);
void Util_GetAngleStep(CShortVector current, CShortVector* restOut, CShortVector* stepOut,
                       CShortVector target, int32_t rate);
// acos(x / 4096) in 4096ths of a turn, 0..2048 (x is held within -4096..4096).
int32_t Util_ArcCos(int32_t x);
// The horizontal distance (at least 1) when target lies within the viewer's cone, else 0.
int32_t Util_IsInViewCone(const CItem* viewer, const CItem* target, int32_t maxYaw,
                          int32_t maxPitch, int32_t maxDistance);

// Queries over the collision layer.
int Util_IsLineClear(const CVector& a, const CVector& b);
// The y of an upward-facing ground face under (or over) the position, else -1.
int32_t Util_FindGroundY(const CVector& position, int32_t unitsAbove, int32_t unitsBelow);
CItem* Util_FindObjectHitByLine(const CVector& start, const CVector& end, CGameObject* list);

// Object queries. Live objects are those without the dead state flag.
int Util_KillObjectsInBox(const CVector& min, const CVector& max);
int Util_KillObjectsInBoxInList(const CVector& min, const CVector& max, CGameObject* list,
                                int killFlag);
void Util_SetVisibilityInBox(const CVector& min, const CVector& max, int hide, int inside);
CGameObject* Util_FindNearestFacing(const CVector& from, const CShortVector& fromAngles,
                                    CGameObject* list, int32_t maxDistance, int32_t maxYaw,
                                    uint16_t mask);
CGameObject* Util_FindTargetInCone(CShortVector* outAngles, const CVector& position,
                                   const CShortVector& angles, int32_t maxDistance,
                                   int32_t maxYaw, int32_t maxPitch, int32_t lead, uint16_t mask,
                                   CGameObject* list);
CGameObject* Util_FindObjectInRadius(int unused, const CVector& position, CVector* outPosition,
                                     CGameObject* list, const CGameObject* skip);
void Util_HitObjectsInRadius(int32_t power, CGameObject* source, const CVector& position,
                             int32_t radius, CGameObject* list, const CGameObject* skip);
int Util_IsLevelItem(const CItem* item);

// Volumes of a positional sound: bits 0-11 the first channel, bits 16-27 the second, bit 31
// when the source lies behind the listener.
uint32_t Util_GetPositionVolumes(const CVector& position, int nearDistance, int farDistance);

// Small arithmetic.
void Util_Clamp(int32_t* value, int32_t min, int32_t max);
int32_t Util_TriangleRamp(int32_t x, int32_t period, int32_t peak);
int32_t Util_EaseValue(int32_t* out, int32_t a, int32_t b, int32_t angle);
void Util_EaseVector(CVector* out, const CVector& a, const CVector& b, int32_t angle);
void Util_ShuffleShorts(int16_t* values, int count);
int Util_StrEqualNoCase(const char* a, const char* b, int maxChars);
const char* Util_CopyString(const char* source, char* destination);

// The event table: filled by nothing, emptied every frame.
struct SUtilEvent {
  CVector position;
  int32_t value[3];
  int32_t priority;
};
extern int32_t UtilEventCount;
extern SUtilEvent UtilEvents[3];

void Util_ClearEventTable();
void Util_AddEvent(const CVector& position, int32_t value1, int32_t value2, int32_t value3,
                   int32_t priority);
void Util_MarkObjectsForEvent(CGameObject* list);

// Frame hooks. The vertical-blank handler is the console's; it is registered with a call that
// does nothing, so it never runs here.
extern int32_t UtilFlashFrames;         // remaining
extern int32_t UtilFlashInitialFrames;
extern int32_t UtilFlashMode;           // 0, 1 or 2
extern int32_t UtilVBlankEffectsOn;
extern int32_t UtilBufferFrames[2];     // frames counted per display buffer

void Util_WaitVBlank(int count);
void Util_StartScreenFlash(int frames, int mode);
void Util_StopScreenFlash();
void Util_VBlankHandler();
void Util_VBlankEffects();
void Util_Nothing();
