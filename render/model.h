// Model records as they lie in a loaded model file, their one-time fix-up when a region
// becomes usable, the texture-wibble packet check and the renderer start-up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory.h"

struct STextureNode;

// A vertex, or a normal (x, y, z with 4096 = 1.0).
struct SModelVertex {
  int16_t x;
  int16_t y;
  int16_t z;
  uint8_t flags;
  uint8_t spare;
};
static_assert(sizeof(SModelVertex) == 8);
static_assert(offsetof(SModelVertex, flags) == 6);

// Vertex flags.
constexpr uint8_t MVF_SHARED = 0x01;
constexpr uint8_t MVF_REFERENCE = 0x02;
constexpr uint8_t MVF_SCREENOFFSET = 0x10;

// A face record; the record is word0 >> 16 bytes long, so only the fields its flags call
// for are present (16 bytes plain, 28 textured, 32 textured with a texture window).
struct SModelFace {
  uint32_t word0;          // low 16 bits face flags, high 16 bits record length in bytes
  uint8_t vertex[4];       // indices into the model's vertices; a triangle repeats vertex 2
  uint8_t colour[4];       // red, green, blue, 0; with MFF_VERTEXCOLOURS colour-table indices
  uint16_t normal;         // face normal index, a byte offset (index x 8) after the fix-up
  uint16_t flags2;         // bit 0 on every face: the model is not collidable
  PoolOffset<STextureNode> texture;  // in the file the index into the texture list
  uint8_t uv[8];           // u, v of vertices 0..3
  uint32_t textureWindow;  // tiled faces: copied from the texture node at fix-up

  uint16_t Flags() const { return static_cast<uint16_t>(word0); }
  uint32_t Length() const { return (word0 >> 18) << 2; }
};
static_assert(sizeof(SModelFace) == 32);
static_assert(offsetof(SModelFace, vertex) == 4);
static_assert(offsetof(SModelFace, colour) == 8);
static_assert(offsetof(SModelFace, normal) == 12);
static_assert(offsetof(SModelFace, flags2) == 14);
static_assert(offsetof(SModelFace, texture) == 16);
static_assert(offsetof(SModelFace, uv) == 20);
static_assert(offsetof(SModelFace, textureWindow) == 28);

// Face flags.
constexpr uint16_t MFF_TEXTURED = 0x0001;
constexpr uint16_t MFF_HASWINDOW = 0x0002;
constexpr uint16_t MFF_LIT = 0x0004;
constexpr uint16_t MFF_TINT = 0x0008;
constexpr uint16_t MFF_TRIANGLE = 0x0010;
constexpr uint16_t MFF_TILED = 0x0020;
constexpr uint16_t MFF_SEMITRANS = 0x0040;
constexpr uint16_t MFF_DRAWABLE = 0x0080;
constexpr uint16_t MFF_VERTEXCOLOURS = 0x0800;
constexpr uint16_t MFF_FLAG1000 = 0x1000;
constexpr uint16_t MFF_DEPTHBIASA = 0x2000;
constexpr uint16_t MFF_DEPTHBIASB = 0x4000;
// The three flags of a face that carries the texture window word.
constexpr uint16_t MFF_WINDOWED = MFF_TEXTURED | MFF_HASWINDOW | MFF_TILED;

// Smallest record a face with the given flags needs.
constexpr uint32_t M3dFace_MinLength(uint16_t flags) {
  if ((flags & MFF_WINDOWED) == MFF_WINDOWED) return 32;
  if (flags & MFF_TEXTURED) return 28;
  return 16;
}

// A model: this 28-byte header, then its vertices, normals and faces.
struct SModel {
  uint8_t flags;
  uint8_t flags2;
  uint16_t vertexCount;
  uint16_t normalCount;
  uint16_t faceCount;
  int32_t radius;
  int16_t box[6];  // max x, min x, max y, min y, max z, min z
  int16_t lodDistance;
  uint16_t nextLod;

  SModelVertex* Vertices() { return reinterpret_cast<SModelVertex*>(this + 1); }
  SModelVertex* Normals() { return Vertices() + vertexCount; }
  SModelFace* FirstFace() { return reinterpret_cast<SModelFace*>(Normals() + normalCount); }
};
static_assert(sizeof(SModel) == 28);
static_assert(offsetof(SModel, radius) == 8);
static_assert(offsetof(SModel, box) == 12);
static_assert(offsetof(SModel, lodDistance) == 24);
static_assert(offsetof(SModel, nextLod) == 26);

// Model flags.
constexpr uint8_t MF_LIGHTMODE = 0x01;
constexpr uint8_t MF_LIT = 0x04;
constexpr uint8_t MF_NEWBOX = 0x08;
constexpr uint8_t MF_NOCOLLIDE = 0x10;
constexpr uint8_t MF_NODRAW = 0x20;
constexpr uint8_t MF_FLAG1000 = 0x40;
// flags2
constexpr uint8_t MF2_SCREENOFFSET = 0x01;
constexpr uint8_t MF2_DEBUGMODE = 0x04;

constexpr uint16_t M3D_LAST_LOD = 0xFFFF;
constexpr int16_t M3D_DEFAULT_LOD_DISTANCE = 6000;

// Renderer globals.
extern int32_t M3dScreenWidth;
extern int32_t M3dScreenHeight;
extern int32_t M3dAspectX;
extern int32_t M3dAspectY;
extern int32_t M3dFogStart;
extern int32_t M3dFogEnd;
extern int32_t M3dFogShift;
// The copy the camera code reads.
extern int32_t CamFogStart;
extern int32_t CamFogEnd;
extern int32_t CamFogShift;
extern int32_t M3dDefaultLodDistance;
// 16 rows of 64: row i has amplitude i x 256.
extern int16_t M3dSinTable[16][64];

void M3dInit_Init();
void M3dInit_CalcAspect();
void M3dInit_SetFog(int32_t first, int32_t start, int32_t range);
// One-time fix-up of a region's models and items, run by the region set-up.
void M3dInit_FixupModels(int region);
void M3dInit_InitTexWibble(uint8_t* packet);

// Checks of a model record at offset in an image of size bytes before anything uses it:
// header, vertices, normals and every face within end; face lengths non-zero and big enough
// for their flags; vertex, normal, texture (below textureCount) and colour-table (below
// colourCount) indices in range. Gives the offset just past the last face, or 0 with the
// reason in why.
uint32_t M3dInit_CheckModel(const uint8_t* image, uint32_t offset, uint32_t end,
                            uint32_t textureCount, uint32_t colourCount, const char** why);
