/*
 * Projects a model's vertices to the screen and turns its faces into polygon records sorted by
 * depth. PcModel_DrawMesh copies the viewport and object state into Mesh,
 * PcModel_TransformVertices fills PcMeshVertices from it, and PcModel_EmitFaces walks the faces,
 * colouring and building each in turn. PcModel_LightVertices is a separate step that must have
 * filled PcMeshLitColours before lit faces are drawn. The parts of a hierarchy depend on their
 * order, because later parts can refer to vertices and lit colours that earlier ones shared.
 */
#include "Pc/pcmesh.h"

#include <cmath>
#include <cstring>

#include "Pc/log.h"
#include "Pc/texture.h"
#include "core/texnode.h"
#include "objects/camera.h"
#include "render/m3d.h"
#include "render/model.h"

SPcMeshVertex PcMeshVertices[PCMESH_MAX_VERTICES];
uint32_t PcMeshLitColours[PCMESH_MAX_VERTICES];
uint32_t PcMeshFaceColours[4];
int16_t PcMeshPartRotation[3][3];
int16_t PcMeshPartTranslation[3];

namespace {

// Shared vertices and lit colours handed from one part of a hierarchy to the next.
SPcMeshVertex SharedVertices[PCMESH_MAX_VERTICES];
// Number of valid entries. It also sets the index of the next shared vertex, so references count
// in the order in which vertices were shared.
int SharedVertexCount;
uint32_t SharedLitColours[PCMESH_MAX_VERTICES];
int SharedLitCount;
// What a reference to a shared entry that was never written resolves to: behind the near
// plane, so every face using it is dropped.
SPcMeshVertex MissingShared = {0, 0, -1, 0, 0, 0, PCMESH_OUT_NEAR, nullptr};

// The mesh being drawn.
struct SMeshState {
  float projection, centreX, centreY, nearDistance, farDistance, nearOverFar;
  float left, right, top, bottom;
  int mode;
  float rotation[3][3];
  float translation[3];
  float partRotation[3][3];
  float partTranslation[3];
  SModel* model;
  int faceCounter;
} Mesh;

// A polygon vertex with its camera-space position, while a face is clipped.
struct SClipVertex {
  SPcPolyVertex v;
  float cx, cy, depth;
};

inline uint32_t Argb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// One step is enough, because shared entries are stored with their own shared pointer null.
inline const SPcMeshVertex* Resolve(const SPcMeshVertex* e) { return e->shared ? e->shared : e; }

// Left and top edges belong to the view, right and bottom do not. The negated depth test also
// marks a NaN depth as too near.
uint32_t Outcode(float x, float y, float depth) {
  uint32_t code = 0;
  if (x < Mesh.left) code |= PCMESH_OUT_LEFT;
  if (x >= Mesh.right) code |= PCMESH_OUT_RIGHT;
  if (y < Mesh.top) code |= PCMESH_OUT_TOP;
  if (y >= Mesh.bottom) code |= PCMESH_OUT_BOTTOM;
  if (!(depth >= Mesh.nearDistance)) code |= PCMESH_OUT_NEAR;
  return code;
}

// Vertex i of a record, whichever of the two strides it uses.
SPcPolyVertex GetVertex(SPrimPcPoly* p, int i, bool textured) {
  // A flat record holds only the leading bytes of SPcPolyVertex, so the two structs must agree in
  // layout up to there. For flat vertices u and v come back as 0.
  SPcPolyVertex v{};
  if (textured) return p->Textured()[i];
  memcpy(&v, &p->Flat()[i], sizeof(SPcPolyFlatVertex));
  return v;
}
void PutVertex(SPrimPcPoly* p, int i, bool textured, const SPcPolyVertex& v) {
  if (textured) p->Textured()[i] = v;
  else memcpy(&p->Flat()[i], &v, sizeof(SPcPolyFlatVertex));
}

// Twice the signed area of a, b, c. With y growing downwards, a positive result means clockwise on
// screen: (0,0), (10,0), (0,10) gives 100.
float Cross(const SPcPolyVertex& a, const SPcPolyVertex& b, const SPcPolyVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Truncated to 16 bits; values beyond the range (and NaN) are held at its ends.
int16_t ToShort(float f) {
  if (!(f > -32768.0f)) return -32768;
  if (f > 32767.0f) return 32767;
  return static_cast<int16_t>(f);
}

}  // namespace

void PcModel_Init() {}

void PcModel_DrawMesh(SModel* model, int mode) {
  const SViewport* vp = pCurrentViewport;
  if (!model || !vp) return;
  Mesh.projection = vp->projection;
  Mesh.centreX = vp->centreX;
  Mesh.centreY = vp->centreY;
  Mesh.nearDistance = vp->near;
  Mesh.farDistance = vp->far;
  Mesh.nearOverFar = vp->far ? Mesh.nearDistance / Mesh.farDistance : 0.0f;
  Mesh.left = vp->left;
  Mesh.right = vp->right;
  Mesh.top = vp->top;
  Mesh.bottom = vp->bottom;
  Mesh.mode = mode;
  Mesh.model = model;
  Mesh.faceCounter = 0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) Mesh.rotation[i][j] = M3dObjectRotation[i][j] / 4096.0f;
  // The part matrix and its translation are both reduced by 16: a rotation entry of 4096 becomes
  // 1/16, and the translation is shifted right by 4. Change one and the other has to follow.
  if (mode & PCMESH_PART) {
    for (int i = 0; i < 3; i++) {
      Mesh.translation[i] = static_cast<float>(M3dObjectOrigin[i]);
      for (int j = 0; j < 3; j++) Mesh.partRotation[i][j] = PcMeshPartRotation[i][j] / 65536.0f;
      Mesh.partTranslation[i] = static_cast<float>(static_cast<int16_t>(PcMeshPartTranslation[i] >> 4));
    }
    // Later parts keep the list, so that their references can reach the vertices of the parts
    // before them.
    if (mode & PCMESH_FIRST_PART) SharedVertexCount = 0;
  } else {
    // For a mesh that stands alone, the object's offset is turned by the view matrix to give its
    // camera-space position.
    const SViewCamera* cam = M3dCamera ? M3dCamera : &Cam_CurrentView();
    for (int i = 0; i < 3; i++) {
      float t = 0;
      for (int j = 0; j < 3; j++)
        t += cam->scaledViewRotation[i][j] / 4096.0f * static_cast<float>(M3dObjectOffset[j]);
      Mesh.translation[i] = t;
    }
    SharedVertexCount = 0;
  }
  // Comes after both branches, because it overrides whichever translation they set.
  if (mode & PCMESH_CENTRED) Mesh.translation[0] = Mesh.translation[1] = Mesh.translation[2] = 0;
  // The vertices must be ready before any face is built. With PCMESH_TRANSFORM_ONLY they simply
  // stay in PcMeshVertices, where PcModel_CopyProjected can fetch them.
  PcModel_TransformVertices(model->Vertices(), model->vertexCount, mode & PCMESH_PART);
  if (!(mode & PCMESH_TRANSFORM_ONLY)) PcModel_EmitFaces();
}

void PcModel_TransformVertices(const SModelVertex* vertices, int count, int part) {
  if (count > PCMESH_MAX_VERTICES) count = PCMESH_MAX_VERTICES;
  for (int i = 0; i < count; i++) {
    const SModelVertex& src = vertices[i];
    SPcMeshVertex& e = PcMeshVertices[i];
    e.flags = src.flags | static_cast<uint32_t>(src.spare) << 8;
    if (src.flags & MVF_SCREENOFFSET) {
      // Two other vertices of the mesh and a width: a point off A across the line A-B.
      int ia = src.x >> 3, ib = src.y >> 3;
      // The indices are stored times eight, so 40 means vertex 5. A and B have to come before this
      // vertex in the array, as only the entries below i have been computed in this pass.
      const SPcMeshVertex* a = (ia >= 0 && ia < count) ? Resolve(&PcMeshVertices[ia]) : &MissingShared;
      const SPcMeshVertex* b = (ib >= 0 && ib < count) ? Resolve(&PcMeshVertices[ib]) : &MissingShared;
      float w = src.z;
      float dx = b->x - a->x, dy = a->y - b->y;
      float len = std::sqrt(dx * dx + dy * dy);
      e.x = a->x;
      e.y = a->y;
      if (len > 0) {
        // Moves at right angles to A-B, scaled by A's perspective. With A at (100,100), B at
        // (100,50), width 4 and scale 0.5, the point lands at (102,100). If A and B coincide it
        // stays on A, which avoids a division by zero.
        e.x = a->x + w * dy / len * a->scale;
        e.y = a->y + w * dx / len * a->scale;
      }
      e.depth = a->depth;
      e.scale = a->scale;
      e.zValue = a->zValue;
      e.shared = nullptr;
      e.outcode = Outcode(e.x, e.y, e.depth);
      // Leaves before the sharing step below, so an offset vertex never enters the shared list.
      continue;
    }
    if (src.flags & MVF_REFERENCE) {
      int index = src.x >> 3;
      // Only the pointer is set and the entry's own position is left stale, so readers must go
      // through Resolve.
      e.shared = (index >= 0 && index < SharedVertexCount) ? &SharedVertices[index] : &MissingShared;
      continue;
    }
    float p[3] = {static_cast<float>(src.x), static_cast<float>(src.y), static_cast<float>(src.z)};
    // The part's transform is applied first, then the object's. Swapping them would turn the part
    // about the wrong point.
    if (part) {
      float q[3];
      for (int r = 0; r < 3; r++)
        q[r] = Mesh.partRotation[r][0] * p[0] + Mesh.partRotation[r][1] * p[1] +
               Mesh.partRotation[r][2] * p[2] + Mesh.partTranslation[r];
      memcpy(p, q, sizeof p);
    }
    float c[3];
    for (int r = 0; r < 3; r++)
      c[r] = Mesh.rotation[r][0] * p[0] + Mesh.rotation[r][1] * p[1] + Mesh.rotation[r][2] * p[2] +
             Mesh.translation[r];
    float depth = c[2];
    // A vertex in the eye's plane is taken as just behind it, so that its projection stays finite.
    if (std::fabs(depth) < 1.0f / 1024) depth = -1.0f / 1024;
    e.depth = depth;
    // Perspective factor: with projection 320 and depth 640 it is 0.5, so a camera x of 100 lands
    // 50 right of the centre.
    e.scale = Mesh.projection / depth;
    e.x = c[0] * e.scale + Mesh.centreX;
    e.y = c[1] * e.scale + Mesh.centreY;
    // Gives 1 at the near distance and falls towards 0 far away.
    e.zValue = Mesh.nearDistance / depth;
    e.shared = nullptr;
    e.outcode = Outcode(e.x, e.y, depth);
    // Once the list is full, further vertices are not shared, and references to them resolve to
    // MissingShared.
    if ((src.flags & MVF_SHARED) && SharedVertexCount < PCMESH_MAX_VERTICES)
      SharedVertices[SharedVertexCount++] = e;
  }
}

void PcModel_LightVertices(const SModelVertex* normals, int count, const int16_t (*matrix)[3],
                           int restart) {
  const SLightingRecord* rec = M3dLighting ? M3dLighting : &M3dDefaultLighting;
  float ambient[3], colour[3][3], dir[3][3];
  const int16_t(*d)[3] = matrix ? matrix : M3dLightDirections;
  for (int i = 0; i < 3; i++) {
    ambient[i] = rec->ambient[i] / 4096.0f;
    for (int j = 0; j < 3; j++) {
      colour[i][j] = rec->colour[i][j] / 4096.0f;
      dir[i][j] = d[i][j] / 4096.0f;
    }
  }
  // Without a matrix the mesh stands alone and starts a fresh list. With one, the list carries on
  // from the previous part unless restart is set.
  if (!matrix || restart) SharedLitCount = 0;
  if (count > PCMESH_MAX_VERTICES) count = PCMESH_MAX_VERTICES;
  for (int i = 0; i < count; i++) {
    const SModelVertex& n = normals[i];
    if (n.flags & MVF_REFERENCE) {
      int index = n.x >> 3;
      // A reference to a colour that was not shared gives black.
      PcMeshLitColours[i] = (index >= 0 && index < SharedLitCount) ? SharedLitColours[index] : 0;
      continue;
    }
    float v[3] = {n.x / 4096.0f, n.y / 4096.0f, n.z / 4096.0f};
    float intensity[3];
    for (int j = 0; j < 3; j++) {
      // Row j of dir belongs to light j. A normal turned away from it gets nothing rather than
      // negative light.
      float dot = dir[j][0] * v[0] + dir[j][1] * v[1] + dir[j][2] * v[2];
      intensity[j] = dot > 0 ? dot : 0;
    }
    uint32_t channel[3];
    for (int k = 0; k < 3; k++) {
      // Here the row is the colour channel and the column the light. Factors 0.5 and 0.25 at full
      // intensity plus ambient 0.125 make 0.875, stored as 223.
      float c = colour[k][0] * intensity[0] + colour[k][1] * intensity[1] +
                colour[k][2] * intensity[2] + ambient[k];
      if (c > 1.0f) c = 1.0f;
      if (!(c > 0.0f)) c = 0.0f;
      channel[k] = static_cast<uint32_t>(c * 255.0f);
    }
    // The alpha byte stays 0. That is harmless in PcModel_ModulateColour, which takes alpha from
    // its first argument.
    uint32_t lit = channel[0] << 16 | channel[1] << 8 | channel[2];
    PcMeshLitColours[i] = lit;
    if ((n.flags & MVF_SHARED) && SharedLitCount < PCMESH_MAX_VERTICES)
      SharedLitColours[SharedLitCount++] = lit;
  }
}

// Multiplies channel by channel with 255 as one: 200 by 128 gives 100, and 255 leaves the other
// value unchanged.
uint32_t PcModel_ModulateColour(uint32_t a, uint32_t b) {
  uint32_t out = a & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
    out |= (ca * cb / 255) << shift;
  }
  return out;
}

void PcModel_FaceColours(const SModelFace* face, uint32_t f) {
  bool triangle = (f & MFF_TRIANGLE) != 0;
  if ((f & MFF_VERTEXCOLOURS) && M3dColourTable) {
    for (int k = 0; k < 4; k++) {
      // A triangle has no fourth corner, so its last slot repeats the third and the fourth index
      // is not looked up.
      if (k == 3 && triangle) {
        PcMeshFaceColours[3] = PcMeshFaceColours[2];
        break;
      }
      int index = face->colour[k];
      if (index < M3dColourCount) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&M3dColourTable[index]);
        PcMeshFaceColours[k] = Argb(c[0], c[1], c[2]);
      } else {
        PcMeshFaceColours[k] = Argb(0, 0, 0);
      }
    }
  } else {
    // Also used when the flag asks for vertex colours but no table is set; the bytes are then read
    // as red, green and blue.
    uint32_t c = Argb(face->colour[0], face->colour[1], face->colour[2]);
    for (uint32_t& slot : PcMeshFaceColours) slot = c;
  }
  if (f & MFF_LIT) {
    // Both flags together mean one lit colour per vertex. MFF_LIT alone uses the single colour of
    // the face normal, whose index is stored times eight.
    if (f & MFF_TINT) {
      for (int k = 0; k < 4; k++)
        PcMeshFaceColours[k] = PcModel_ModulateColour(PcMeshFaceColours[k], PcMeshLitColours[face->vertex[k]]);
    } else {
      uint32_t lit = PcMeshLitColours[face->normal >> 3];
      for (uint32_t& slot : PcMeshFaceColours) slot = PcModel_ModulateColour(slot, lit);
    }
  } else if (f & MFF_TINT) {
    // M3dTint keeps red in its lowest byte, so the bytes are reordered before they are multiplied
    // in.
    uint32_t tint = Argb(M3dTint & 255, (M3dTint >> 8) & 255, (M3dTint >> 16) & 255);
    for (uint32_t& slot : PcMeshFaceColours) slot = PcModel_ModulateColour(slot, tint);
  }
}

void PcModel_EmitFaces() {
  SModel* model = Mesh.model;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(model->FirstFace());
  // The upper half of the render word keeps flags, the lower half forces them on: 0xFFFF0000
  // leaves a face's low 16 flag bits as they are.
  uint32_t andMask = M3dRenderWord >> 16, orMask = M3dRenderWord & 0xFFFF;
  for (int i = 0; i < model->faceCount; i++) {
    const SModelFace* face = reinterpret_cast<const SModelFace*>(p);
    uint32_t f = (andMask & face->Flags()) | orMask;
    if (f & (MFF_SEMITRANS | MFF_DRAWABLE)) {
      // Has to run first, because PcModel_BuildPoly takes its colours from PcMeshFaceColours.
      PcModel_FaceColours(face, f);
      PcModel_BuildPoly(face, f);
    }
    Mesh.faceCounter++;
    uint32_t length = face->Length();
    if (!length) break;  // a record of no length would never end the walk
    p += length;
  }
  if (pNextPrim > GPolyBufferEnd)
    Log_Printf("\t\tToo Many Polygons... %08X\r\n",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pNextPrim)));
}

void PcModel_BuildPoly(const SModelFace* face, uint32_t f) {
  SPrimPcPoly* prim = Prim_Alloc<SPrimPcPoly>();
  if (!prim) return;
  // Returns the record by moving the allocation pointer back to its start. This holds only as long
  // as nothing else is allocated while a polygon is being built.
  auto giveBack = [&] { pNextPrim = reinterpret_cast<uint8_t*>(prim); };
  int count = (f & MFF_TRIANGLE) ? 3 : 4;
  STextureNode* node = nullptr;
  float width = 1, height = 1;
  if (Mesh.mode & PCMESH_SILHOUETTE) {
    f &= ~static_cast<uint32_t>(MFF_TEXTURED);
    for (uint32_t& slot : PcMeshFaceColours) slot = Argb(1, 1, 1);
  } else if (f & MFF_TEXTURED) {
    node = face->texture.get();
    const D3DTexture* tex = node ? node->d3dTexture : nullptr;
    if (tex) {
      // Texel coordinates are divided by size minus one, so 63 in a texture 64 wide becomes
      // exactly 1.0.
      if (tex->width > 1) width = static_cast<float>(tex->width - 1);
      if (tex->height > 1) height = static_cast<float>(tex->height - 1);
    }
    if (!node) f &= ~static_cast<uint32_t>(MFF_TEXTURED);
  }
  // Decides the vertex stride of the record. PcModel_ClipNear works it out again from prim->node,
  // so the two must agree.
  bool textured = node != nullptr;
  memset(prim, 0, offsetof(SPrimPcPoly, vertices));
  prim->hdr.code = PRIM_PC_POLY;
  prim->flags = f | ((Mesh.mode & PCMESH_CENTRED) ? PCPOLY_NO_FOG : 0);
  prim->node.set(node);
  prim->count = count;
  // Face corners 0, 1, 2, 3 run in a zigzag. Taking 3 before 2 walks around the outline, which the
  // area test and the clipper need because they treat neighbours as edges.
  static const int quadOrder[4] = {0, 1, 3, 2};
  float maxDepth = -1e30f;
  uint32_t andOut = 0x1F, orOut = 0;
  for (int i = 0; i < count; i++) {
    int k = count == 4 ? quadOrder[i] : i;
    const SPcMeshVertex* e = Resolve(&PcMeshVertices[face->vertex[k]]);
    SPcPolyVertex v;
    v.x = e->x;
    v.y = e->y;
    v.z = e->zValue;
    v.rhw = e->scale;
    v.colour = PcMeshFaceColours[k];  // each colour stays with its face vertex
    v.u = textured ? face->uv[2 * k] / width : 0.0f;
    v.v = textured ? face->uv[2 * k + 1] / height : 0.0f;
    PutVertex(prim, i, textured, v);
    if (e->depth > maxDepth) maxDepth = e->depth;
    andOut &= e->outcode;
    orOut |= e->outcode;
  }
  // Dropped when all vertices lie outside the same edge. Vertices outside different edges leave no
  // common bit, and the polygon goes on.
  if (andOut & 0x1F) return giveBack();
  if ((orOut & PCMESH_OUT_NEAR) && !PcModel_ClipNear(prim)) return giveBack();
  // Clipping may have changed the number of vertices, so count and corners are read again from the
  // record.
  count = prim->count;
  SPcPolyVertex p0 = GetVertex(prim, 0, textured), p1 = GetVertex(prim, 1, textured);
  SPcPolyVertex pl = GetVertex(prim, count - 1, textured);
  bool keep = false, decided = false;
  if ((Mesh.mode & PCMESH_PART) && count == 4) {
    SPcPolyVertex p2 = GetVertex(prim, 2, textured), p3 = GetVertex(prim, 3, textured);
    // Splits the quad along the diagonal 1-3. If the halves face opposite ways the quad is folded
    // and is kept regardless; otherwise the usual test below decides.
    bool a = Cross(p0, p1, p3) > 0, b = Cross(p2, p3, p1) > 0;
    if (a != b) keep = decided = true;
  }
  if (!decided) {
    float c = Cross(p0, p1, pl);
    // Mirroring reverses the winding, so the test is reversed as well. A polygon of zero area is
    // dropped normally but kept when mirrored.
    keep = M3dMirrored ? !(c > 0) : (c > 0);
  }
  if (!keep) return giveBack();
  // Limited before the conversion, since turning an out-of-range float into an integer is
  // undefined.
  double clamped = maxDepth < 0 ? 0.0 : (maxDepth > 1e9f ? 1e9 : static_cast<double>(maxDepth));
  int64_t d = static_cast<int64_t>(clamped);
  // Bias A wins when both flags are set. The cast makes the bias count as 0 to 65535, so it can
  // only push a polygon back.
  if (f & MFF_DEPTHBIASA) d += static_cast<uint16_t>(M3dDepthBiasA);
  else if (f & MFF_DEPTHBIASB) d += static_cast<uint16_t>(M3dDepthBiasB);
  // Four depth units share a slot and the first one used is 1: depth 1000 goes to slot 251.
  // Everything from 16376 on shares slot 4095.
  int64_t index = (d >> 2) + 1;
  if (index > 4095) index = 4095;
  if (!M3dViewOT) return giveBack();
  prim->depth = Prim_ViewDepth(pCurrentViewport->near, static_cast<int>(index));
  Prim_Link(&M3dViewOT[index], prim);
}

// Finds where an edge crosses the near plane. The caller passes one end on each side, so the
// divisor is never 0. Depths 200 and 50 with the plane at 100 give t = 2/3.
void PcModel_ClipEdge(SPcPolyVertex* out, const SPcPolyVertex* inside, const SPcPolyVertex* outside,
                      float nearDistance, int textured) {
  // Used with the camera-space vertices of PcModel_ClipNear: x, y hold x', y' and z the depth.
  float t = (nearDistance - inside->z) / (outside->z - inside->z);
  out->x = inside->x + t * (outside->x - inside->x);
  out->y = inside->y + t * (outside->y - inside->y);
  // Set to the plane itself rather than interpolated, so rounding cannot leave the point short of
  // it. The zero rhw is a placeholder that PcModel_ClipNear replaces.
  out->z = nearDistance;
  out->rhw = 0;
  uint32_t c = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int ci = static_cast<int>((inside->colour >> shift) & 255);
    int co = static_cast<int>((outside->colour >> shift) & 255);
    // The difference is taken as a signed number so that channels can fall as well as rise: from
    // 200 to 100, halfway gives 150.
    int v = ci + static_cast<int>(t * static_cast<float>(co - ci));
    c |= static_cast<uint32_t>(v & 255) << shift;
  }
  out->colour = c;
  out->u = textured ? inside->u + t * (outside->u - inside->u) : 0.0f;
  out->v = textured ? inside->v + t * (outside->v - inside->v) : 0.0f;
}

SPrimPcPoly* PcModel_ClipNear(SPrimPcPoly* prim) {
  bool textured = !prim->node.null();
  int n = prim->count;
  if (n < 3 || n > PCPOLY_MAX_VERTICES) {
    prim->count = 0;
    return nullptr;
  }
  const float nearDistance = Mesh.nearDistance;
  SPcPolyVertex in[PCPOLY_MAX_VERTICES], out[PCPOLY_MAX_VERTICES * 2];
  for (int i = 0; i < n; i++) {
    in[i] = GetVertex(prim, i, textured);
    // Undoes the projection, because positions change linearly along an edge in camera space but
    // not on the screen.
    float rhw = in[i].rhw;
    in[i].x = (in[i].x - Mesh.centreX) / rhw;
    in[i].y = (in[i].y - Mesh.centreY) / rhw;
    in[i].z = Mesh.projection / rhw;  // camera depth while clipping
  }
  int m = 0;
  // Goes around the outline, keeping each vertex in front of the plane and adding a point where an
  // edge crosses it. A triangle with one vertex behind becomes a quad; with two behind it stays a
  // triangle.
  for (int i = 0; i < n; i++) {
    const SPcPolyVertex& a = in[i];
    const SPcPolyVertex& b = in[(i + 1) % n];
    bool aIn = a.z >= nearDistance, bIn = b.z >= nearDistance;
    if (aIn) out[m++] = a;
    if (aIn != bIn) {
      // The inner vertex is always passed first, so two faces sharing an edge get the same cut
      // point whichever way they walk it.
      if (aIn) PcModel_ClipEdge(&out[m++], &a, &b, nearDistance, textured);
      else PcModel_ClipEdge(&out[m++], &b, &a, nearDistance, textured);
    }
  }
  // A count of 0 with a null result tells the caller that nothing drawable is left.
  if (m < 3 || m > PCPOLY_MAX_VERTICES) {
    prim->count = 0;
    return nullptr;
  }
  for (int i = 0; i < m; i++) {
    SPcPolyVertex v = out[i];
    float depth = v.z;
    // Projects again with the formulas of PcModel_TransformVertices; a cut point ends up with z
    // equal to 1.
    float rhw = Mesh.projection / depth;
    v.z = nearDistance / depth;
    v.rhw = rhw;
    v.x = rhw * v.x + Mesh.centreX;
    v.y = rhw * v.y + Mesh.centreY;
    PutVertex(prim, i, textured, v);
  }
  prim->count = m;
  return prim;
}

// Writes x, y and depth for each vertex, so projected needs room for three times count values.
// References are resolved, so shared vertices come out with their real position.
void PcModel_CopyProjected(int count, int16_t* projected) {
  if (count > PCMESH_MAX_VERTICES) count = PCMESH_MAX_VERTICES;
  for (int i = 0; i < count; i++) {
    const SPcMeshVertex* e = Resolve(&PcMeshVertices[i]);
    projected[3 * i] = ToShort(e->x);
    projected[3 * i + 1] = ToShort(e->y);
    projected[3 * i + 2] = ToShort(e->depth);
  }
}
