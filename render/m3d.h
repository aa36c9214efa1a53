// The model renderer: the viewports, the view planes, the per-object state it hands to the
// mesh renderer, and the drawing of object lists for one viewport at a time.
#pragma once
#include <cstddef>
#include <cstdint>

class CItem;
struct SViewCamera;
struct SOTEntry;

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

// An object's lighting: one light direction per row, one light colour per column, ambient.
struct SLightingRecord {
  int16_t direction[3][3];
  int16_t colour[3][3];
  int32_t ambient[3];
};
static_assert(sizeof(SLightingRecord) == 48);

// Render flags as the renderer reads them (beyond those of Pc/qvstub.h).
constexpr uint16_t RF_PART_TRANSFORMS = 0x0004;
constexpr uint16_t RF_DARK_PASS = 0x0008;
constexpr uint16_t RF_LIT = 0x0080;
constexpr uint16_t RF_TINTED = 0x0400;
constexpr uint16_t RF_FORCE_SEMITRANS = 0x0800;
constexpr uint16_t RF_ADDITIVE = 0x4000;

// State of the view and of the object being drawn, shared with the mesh renderer.
extern SViewCamera* M3dCamera;
extern SOTEntry* M3dViewOT;
extern int16_t M3dObjectRotation[3][3];  // object to camera, 4096 = 1.0
extern int32_t M3dObjectOffset[3];       // object origin less the eye, whole world units
extern int32_t M3dObjectOrigin[3];       // the same in camera space
extern uint32_t M3dRenderWord;           // AND mask in the high half, OR mask in the low half
extern uint32_t M3dTint;                 // 0x00BBGGRR
extern const uint32_t* M3dColourTable;   // the object's region's colour table (r, g, b bytes)
extern int32_t M3dColourCount;
extern int16_t M3dDepthBiasA;
extern int16_t M3dDepthBiasB;
extern int16_t M3dDepthBiasDefaults[3];  // default A, default B, a third copied along
extern int32_t M3dMirrored;
extern int32_t M3dFastPath;
extern int32_t M3dDebugMode;
extern int32_t M3dSilhouette;
extern int32_t M3dMovieScreenDrawn;
extern int32_t M3dWireframeColour;
extern const SLightingRecord* M3dLighting;
extern int16_t M3dLightDirections[3][3];  // the lights in object space
// The lighting record of objects that carry none.
extern SLightingRecord M3dDefaultLighting;
// This view's game tick and the one before.
extern int32_t M3dTick;
extern int32_t M3dPreviousTick;

void M3d_BeginViewport(SViewCamera* camera, SViewport* viewport, SOTEntry* viewTable);
void M3d_SetCamera(SViewCamera* camera);
void M3d_EndViewport();
void M3d_RenderObjectList(CItem* list);
void M3d_RenderBackgroundList(CItem* list);
// Culls a list of animated objects and draws them without lighting (the skaters' silhouette).
void M3d_RenderSuperItemList(CItem* list);
class CSuper;
// Fills the animated object's object matrix record before it is drawn.
void M3d_CalcObjectMatrix(CSuper* object);

// The level-of-detail threshold of a distance for the current viewport.
int32_t M3d_LodThreshold(int32_t distance);
