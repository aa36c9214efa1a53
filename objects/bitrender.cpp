#include "objects/bitrender.h"

#include <cstring>

#include "Pc/gte.h"
#include "core/texnode.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "render/dbuffer.h"
#include "render/m3d.h"

SBitView BitView;

namespace {

void ProjectV0(SBitPoint* out) {
  Gte_TransformProjectV0();
  out->vx = GteMAC[0];
  out->vy = GteMAC[1];
  out->vz = GteMAC[2];
  out->sx = GteScreenXY[1].x;
  out->sy = GteScreenXY[1].y;
}

}  // namespace

void BitRender_Project(const CVector& p, SBitPoint* out) {
  GteV0[0] = static_cast<int16_t>((p.x >> 12) - BitView.eye[0]);
  GteV0[1] = static_cast<int16_t>((p.y >> 12) - BitView.eye[1]);
  GteV0[2] = static_cast<int16_t>((p.z >> 12) - BitView.eye[2]);
  ProjectV0(out);
}

void BitRender_ProjectUnits(const CVector& p, SBitPoint* out) {
  GteV0[0] = static_cast<int16_t>(p.x - BitView.eye[0]);
  GteV0[1] = static_cast<int16_t>(p.y - BitView.eye[1]);
  GteV0[2] = static_cast<int16_t>(p.z - BitView.eye[2]);
  ProjectV0(out);
}

void BitRender_SetTexture(SPrimTexQuad* quad, const STextureNode* node) {
  quad->uv0 = {node->u0, node->v0};
  quad->clut = node->paletteId;
  quad->uv1 = {node->u1, node->v1};
  quad->tpage = node->texturePage;
  quad->uv2 = {node->u2, node->v2};
  quad->pad2 = static_cast<uint16_t>(node->u3 | node->v3 << 8);
  quad->uv3 = {node->u3, node->v3};
  quad->pad3 = 0;
  quad->node.set(node);
}

void BitRender_SetTexture(SPrimTexTri* tri, const STextureNode* node) {
  tri->uv0 = {node->u0, node->v0};
  tri->clut = node->paletteId;
  tri->uv1 = {node->u1, node->v1};
  tri->tpage = node->texturePage;
  tri->uv2 = {node->u2, node->v2};
  tri->pad2 = static_cast<uint16_t>(node->u3 | node->v3 << 8);
  tri->node.set(node);
}

void BitRender_SetAdditive(SPrimDrawMode* mode) {
  mode->next.setNull();
  mode->command = BIT_ADDITIVE_DRAW_MODE;
  mode->node.setNull();
}

// ---------------------------------------------------------------------------------------------
// The list passes.

bool BitRender_SpecialDisplay() {
  for (CBit* b = SpecialDisplayList; b; b = b->mNext) static_cast<CSpecialDisplayBit*>(b)->Draw();
  return true;
}

// Kinds whose bits are not made yet: their lists stay empty and draw nothing.
bool BitRender_Glows() { return true; }
bool BitRender_GPolyLines() { return true; }
bool BitRender_PolyLines() { return true; }
bool BitRender_FlatBits() { return true; }
bool BitRender_Glass() { return true; }
bool BitRender_GLines() { return true; }
bool BitRender_QuadBits() { return true; }
bool BitRender_ChunkBits() { return true; }
bool BitRender_Pixels() { return true; }
bool BitRender_Linked2Ended() { return true; }

// ---------------------------------------------------------------------------------------------

void Bit_DrawAll() {
  if (!pCurrentViewport || !pDoubleBuffer || !pDoubleBuffer->CurrentViewOT) return;
  const SViewCamera& camera = Cam_CurrentView();
  const SViewport& vp = *pCurrentViewport;
  for (int i = 0; i < 3; i++) BitView.eye[i] = camera.position[i];
  BitView.nearZ = vp.near;
  BitView.farZ = vp.far;
  BitView.h = vp.projection;
  BitView.centreX = vp.centreX;
  BitView.centreY = vp.centreY;
  BitView.table = pDoubleBuffer->CurrentViewOT;
  BitView.mainTable = pDoubleBuffer->CurrentViewOT == pDoubleBuffer->OT;

  memcpy(GteRotation, camera.scaledViewRotation, sizeof GteRotation);
  GteTranslation[0] = GteTranslation[1] = GteTranslation[2] = 0;

  bool (*const passes[])() = {BitRender_SpecialDisplay, BitRender_Glows,     BitRender_GPolyLines,
                              BitRender_PolyLines,      BitRender_FlatBits,  BitRender_Glass,
                              BitRender_GLines,         BitRender_QuadBits,  BitRender_ChunkBits,
                              BitRender_Pixels,         BitRender_Linked2Ended};
  for (auto pass : passes)
    if (!pass()) return;
}
