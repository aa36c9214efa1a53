// The mesh renderer: a model's vertices transformed into screen space in floating point, its
// normals lit, its faces coloured, culled, clipped against the near plane and linked into the
// current view's ordering table as PC polygons.
#pragma once
#include <cstdint>

#include "render/ordertable.h"

struct SModel;
struct SModelVertex;
struct SModelFace;

// One transformed vertex.
struct SPcMeshVertex {
  float x, y;     // window pixels
  float depth;    // camera-space depth, world units
  float scale;    // projection / depth
  float zValue;   // near / depth
  uint32_t flags; // the vertex's flag byte and the byte after it
  uint32_t outcode;
  SPcMeshVertex* shared;  // reference vertex: the shared entry to use instead
};

constexpr uint32_t PCMESH_OUT_LEFT = 0x01;
constexpr uint32_t PCMESH_OUT_RIGHT = 0x02;
constexpr uint32_t PCMESH_OUT_TOP = 0x04;
constexpr uint32_t PCMESH_OUT_BOTTOM = 0x08;
constexpr uint32_t PCMESH_OUT_NEAR = 0x10;

// Mode bits of PcModel_DrawMesh.
constexpr int PCMESH_PART = 0x01;
constexpr int PCMESH_FIRST_PART = 0x02;
constexpr int PCMESH_TRANSFORM_ONLY = 0x04;
constexpr int PCMESH_SILHOUETTE = 0x08;
constexpr int PCMESH_CENTRED = 0x10;

// Room of the buffers: any vertex or normal count of a model record.
constexpr int PCMESH_MAX_VERTICES = 65536;

extern SPcMeshVertex PcMeshVertices[PCMESH_MAX_VERTICES];
extern uint32_t PcMeshLitColours[PCMESH_MAX_VERTICES];
extern uint32_t PcMeshFaceColours[4];
// The part transform of a hierarchy part (rotation 4096 = 1.0 in model units, translation in
// model units), set before a part mesh is drawn.
extern int16_t PcMeshPartRotation[3][3];
extern int16_t PcMeshPartTranslation[3];

void PcModel_Init();
void PcModel_DrawMesh(SModel* model, int mode);
void PcModel_LightVertices(const SModelVertex* normals, int count, const int16_t (*matrix)[3],
                           int restart);
void PcModel_TransformVertices(const SModelVertex* vertices, int count, int part);
void PcModel_EmitFaces();
void PcModel_FaceColours(const SModelFace* face, uint32_t flags);
uint32_t PcModel_ModulateColour(uint32_t a, uint32_t b);
void PcModel_BuildPoly(const SModelFace* face, uint32_t flags);
SPrimPcPoly* PcModel_ClipNear(SPrimPcPoly* prim);
void PcModel_ClipEdge(SPcPolyVertex* out, const SPcPolyVertex* inside, const SPcPolyVertex* outside,
                      float nearDistance, int textured);
// Copies the first count transformed vertices' x, y and depth, truncated, as int16 triples.
void PcModel_CopyProjected(int count, int16_t* projected);
