/*
 * Sets up renderer globals and turns loaded model records into their run-time form.
 * M3dInit_CheckModel only reads a record and expects its texture fields to be list indices;
 * M3dInit_FixupModels rewrites records in place, by which time those fields must be pool links.
 * The ranges the check enforces keep the fix-up's scaling within 16 bits. A second fix-up of the
 * same region would scale and flip fields again.
 */
#include "render/model.h"

#include <cstring>

#include "Pc/display.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/spool.h"
#include "objects/item.h"

int32_t M3dScreenWidth;
int32_t M3dScreenHeight;
int32_t M3dAspectX = 4096;
int32_t M3dAspectY = 4096;
int32_t M3dFogStart;
int32_t M3dFogEnd;
int32_t M3dFogShift;
int32_t CamFogStart;
int32_t CamFogEnd;
int32_t CamFogShift;
int32_t M3dDefaultLodDistance = M3D_DEFAULT_LOD_DISTANCE;
int16_t M3dSinTable[16][64];

void M3dInit_Init() {
  M3dInit_CalcAspect();
  M3dInit_SetFog(0, 6000, 2048);
  // A row spans 64 steps of 64, 4096 angle units in all; the shift by 4 makes row 15 peak at 3840,
  // inside int16_t.
  for (int i = 0; i < 16; i++)
    for (int k = 0; k < 64; k++)
      M3dSinTable[i][k] = static_cast<int16_t>((i * Qvstub_FixedSin(64 * k)) >> 4);
}

// Compares the screen with 4:3, holds one axis at 4096 and enlarges the other: 1920 x 1080 gives Y
// 5760 * 4096 / 4320 = 5461, 1280 x 1024 gives X 4369. A zero divisor yields 4096.
void M3dInit_CalcAspect() {
  int width = 0, height = 0;
  PcSys_GetScreenSize(&width, &height);
  M3dScreenWidth = width;
  M3dScreenHeight = height;
  uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  if (3 * w > 4 * h) {
    M3dAspectX = 4096;
    M3dAspectY = h ? static_cast<int32_t>((3 * w * 4096) / (4 * h)) : 4096;
  } else {
    M3dAspectY = 4096;
    M3dAspectX = w ? static_cast<int32_t>((h * 16384) / (3 * w)) : 4096;
  }
}

void M3dInit_SetFog(int32_t first, int32_t start, int32_t range) {
  QASSERT(range > 0 && (range & (range - 1)) == 0, "Fogging range must be a power of two");
  // Finds the left shift that takes range to 4096: 2048 gives 1, 8192 gives -1. The r > 0 test
  // keeps a zero range from looping for ever.
  int32_t shift = 0;
  int32_t r = range;
  if (r > 0) {
    while (r < 4096) {
      r <<= 1;
      shift++;
    }
    while (r > 4096) {
      r >>= 1;
      shift--;
    }
  }
  M3dFogStart = start;
  M3dFogEnd = start + range;
  M3dFogShift = shift;
  CamFogStart = M3dFogStart;
  CamFogEnd = M3dFogEnd;
  CamFogShift = M3dFogShift;
}

uint32_t M3dInit_CheckModel(const uint8_t* image, uint32_t offset, uint32_t end,
                            uint32_t textureCount, uint32_t colourCount, const char** why) {
  auto fail = [&](const char* text) -> uint32_t {
    *why = text;
    return 0;
  };
  // The subtraction is unsigned, so offset > end has to be ruled out first.
  if ((offset & 3) || offset > end || end - offset < sizeof(SModel))
    return fail("model record outside the file");
  SModel model;
  memcpy(&model, image + offset, sizeof model);
  // 64-bit, so adding counts and lengths cannot wrap before the comparison with end.
  uint64_t pos = offset + sizeof(SModel);
  uint64_t points = uint64_t{model.vertexCount} + model.normalCount;
  if (pos + points * 8 > end) return fail("vertices outside the file");
  const SModelVertex* vertices = reinterpret_cast<const SModelVertex*>(image + pos);
  for (uint32_t i = 0; i < model.vertexCount; i++) {
    const SModelVertex& v = vertices[i];
    // The fix-up stores y * 8 in an int16_t; 4095 * 8 = 32760 still fits.
    if ((v.flags & MVF_REFERENCE) && (v.y < 0 || v.y >= 4096))
      return fail("shared vertex reference out of range");
    // Here x and y are byte offsets, index * 8: 24 names vertex 3.
    if (v.flags & MVF_SCREENOFFSET) {
      if ((v.x & 7) || (v.y & 7) || v.x < 0 || v.y < 0 || v.x / 8 >= model.vertexCount ||
          v.y / 8 >= model.vertexCount)
        return fail("screen-offset vertex index out of range");
    }
  }
  pos += points * 8;
  for (uint32_t f = 0; f < model.faceCount; f++) {
    if (pos + 4 > end) return fail("face outside the file");
    uint32_t word0;
    memcpy(&word0, image + pos, 4);
    SModelFace face{};
    face.word0 = word0;
    uint32_t length = face.Length();
    if (length == 0) {
      QASSERT(0, "Zero face length");
      return fail("zero face length");
    }
    if (length < M3dFace_MinLength(face.Flags())) return fail("face record too short for its flags");
    if (pos + length > end) return fail("face outside the file");
    // The tail beyond a short record stays zero, so the next face's bytes are not taken for
    // fields.
    memcpy(&face, image + pos, length < sizeof face ? length : sizeof face);
    uint16_t flags = face.Flags();
    int corners = (flags & MFF_TRIANGLE) ? 3 : 4;
    for (int c = 0; c < corners; c++)
      if (face.vertex[c] >= model.vertexCount) return fail("face vertex index out of range");
    // The fix-up turns the index into a 16-bit byte offset, and 8191 * 8 = 65528 is the largest
    // that fits.
    if ((model.normalCount > 0 || (flags & MFF_LIT)) &&
        (face.normal >= model.normalCount || face.normal >= 8192))
      return fail("face normal index out of range");
    if ((flags & MFF_LIT) && (flags & MFF_TINT) && model.normalCount < model.vertexCount)
      return fail("per-vertex lighting without vertex normals");
    if ((flags & MFF_TEXTURED) && face.texture.raw() >= textureCount)
      return fail("face texture index out of range");
    if (flags & MFF_VERTEXCOLOURS)
      for (int c = 0; c < corners; c++)
        if (face.colour[c] >= colourCount) return fail("face colour-table index out of range");
    pos += length;
  }
  return static_cast<uint32_t>(pos);
}

void M3dInit_FixupModels(int region) {
  SRegion& r = Regions[region];
  r.chainEndModels = 0;
  r.fastPath = 1;
  // Runs on across models, so the fast-path test below also counts shared vertices of earlier
  // models.
  int shared = 0;
  for (int i = 0; i < r.modelCount; i++) {
    SModel* model = r.models[i].get();
    if (model->nextLod == M3D_LAST_LOD) r.chainEndModels++;
    QASSERT(model->flags & MF_NEWBOX, "Old-style bounding box found");
    if (model->lodDistance == -1) model->lodDistance = static_cast<int16_t>(M3dDefaultLodDistance);

    SModelVertex* vertices = model->Vertices();
    for (int v = 0; v < model->vertexCount; v++) {
      SModelVertex& vertex = vertices[v];
      // The reference moves from y to x as a byte offset: 5 becomes 40.
      if (vertex.flags & MVF_REFERENCE) {
        vertex.x = static_cast<int16_t>(vertex.y * 8);
        vertex.y = 0;
      }
      if (vertex.flags & MVF_SCREENOFFSET) model->flags2 |= MF2_SCREENOFFSET;
      if (vertex.flags & MVF_SHARED) shared++;
    }
    if (model->vertexCount + shared > 100) r.fastPath = 0;

    // Runs after the vertex loop, so the x copied for a reference is already scaled.
    if (model->normalCount == model->vertexCount + model->faceCount) {
      SModelVertex* normals = model->Normals();
      for (int v = 0; v < model->vertexCount; v++) {
        normals[v].flags |= vertices[v].flags & (MVF_SHARED | MVF_REFERENCE);
        if (vertices[v].flags & MVF_REFERENCE) {
          normals[v].x = vertices[v].x;
          normals[v].y = 0;
        }
      }
    }

    uint16_t orFlags = 0;
    uint16_t andFlags2 = 0xFFFF;
    uint8_t* facePos = reinterpret_cast<uint8_t*>(model->FirstFace());
    for (int f = 0; f < model->faceCount; f++) {
      SModelFace* face = reinterpret_cast<SModelFace*>(facePos);
      face->normal = static_cast<uint16_t>(face->normal << 3);
      uint16_t flags = face->Flags();
      // Inverts the bit on opaque faces only. The length half of word0 is kept, so Length() can
      // still step to the next face.
      if (!(flags & MFF_SEMITRANS)) flags ^= MFF_DRAWABLE;
      face->word0 = (face->word0 & 0xFFFF0000u) | flags;
      if (!(flags & MFF_VERTEXCOLOURS)) face->colour[3] = 0;
      // Only these records must be 32 bytes long; in a 28-byte one this write would land on the
      // next face's word0.
      if ((flags & MFF_WINDOWED) == MFF_WINDOWED) {
        const STextureNode* node = face->texture.get();
        if (node) face->textureWindow = node->textureWindow;
      }
      if (flags & MFF_TRIANGLE) face->vertex[3] = face->vertex[2];
      orFlags |= flags;
      andFlags2 &= face->flags2;
      facePos += face->Length();
    }
    // A model without faces keeps 0xFFFF and 0 here, so it gets both MF_NOCOLLIDE and MF_NODRAW.
    if (andFlags2 & 1) model->flags |= MF_NOCOLLIDE;
    if (!(orFlags & (MFF_SEMITRANS | MFF_DRAWABLE))) model->flags |= MF_NODRAW;
    if (orFlags & MFF_FLAG1000) model->flags |= MF_FLAG1000;
    if (orFlags & MFF_LIT) model->flags |= MF_LIT;
    if (model->flags & (MF_LIGHTMODE | MF_LIT)) r.fastPath = 0;
  }

  // Needs the model flags set above. An item with mModel out of range is still linked.
  for (int i = 0; i < r.itemCount; i++) {
    CItem& item = r.items[i];
    item.mNext = i + 1 < r.itemCount ? &r.items[i + 1] : nullptr;
    item.mRegion = static_cast<uint8_t>(region);
    const SModel* model = item.mModel < r.modelCount ? r.models[item.mModel].get() : nullptr;
    if (!model) continue;
    if (model->flags & MF_NOCOLLIDE) item.mRenderFlags |= 0x20;
    if (model->flags & MF_NODRAW) item.mRenderFlags |= 0x1000;
  }
}

void M3dInit_InitTexWibble(uint8_t* packet) {
  QASSERT(packet != nullptr, "NULL pTexWibItemInfo");
  if (!packet) return;
  uint8_t* group = packet;
  for (;;) {
    int32_t itemOffset;
    memcpy(&itemOffset, group, 4);
    if (itemOffset == 0) break;
    uint16_t faces;
    memcpy(&faces, group + 12, 2);
    // Both start at 1 and are cleared by a byte of 32 or more; a group without faces keeps them.
    group[14] = 1;
    group[15] = 1;
    uint8_t* record = group + 16;
    for (int f = 0; f < faces; f++, record += 16) {
      for (int c = 0; c < 4; c++) {
        if (record[c * 4 + 2] >= 32) group[14] = 0;
        if (record[c * 4 + 3] >= 32) group[15] = 0;
      }
    }
    // Two faces put the next group 16 + 32 = 48 bytes on.
    group = record;
  }
}
