/*
 * Breaks the faces of a placed model into debris. Shatter_Object walks the face records and hands
 * each to Shatter_Face, which works out the normal, world corners, colour and centre, leaves most
 * of these in the Shatter globals and then chooses between glass shards and solid pieces.
 * Shatter_SplitFace and the piece constructor read those globals, so they have to be set for the
 * current face before any piece is made. Glass only raises a flag for its sound, which
 * Shatter_PlayPendingSound turns into a single call.
 */
#include "objects/shatter.h"

#include <cstring>

#include "Pc/geom.h"
#include "Pc/gte.h"
#include "Pc/log.h"
#include "Pc/qvstub.h"
#include "core/memory.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/util.h"
#include "objects/item.h"
#include "objects/spritebit.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "render/model.h"

int16_t ShatterFaceNormal[3];
CVector ShatterFaceCentre;
uint8_t ShatterFaceColour[3];
uint16_t ShatterPaletteId;
uint16_t ShatterTexturePage;
int32_t ShatterSoundPending;

namespace {

// The function is a weak symbol whose address is null when nothing defines it, so the address is
// tested before the call.
bool FastForwarding() { return Video_IsFastForwarding && Video_IsFastForwarding(); }

// The model an item is drawn from, or null when its region or model index is not there.
SModel* ItemModel(const CItem* item) {
  // Both indices are checked before use, and an empty model slot also comes back as null, so
  // callers need only the one test.
  if (item->mRegion >= MAXPSXS) return nullptr;
  const SRegion& r = Regions[item->mRegion];
  if (!r.models || item->mModel >= r.modelCount) return nullptr;
  return r.models[item->mModel].get();
}

// Whole units and back, per axis.
CVector Whole(const CVector& v) { return v >> 12; }

}  // namespace

// ---------------------------------------------------------------------------------------------

CShatterPiece::CShatterPiece(const CShortVector& a, const CShortVector& b, const CShortVector& c,
                             const CVector& centre)
    : CChunkBit(a, b, c) {
  // Each piece tumbles about x or y, not both, by 80 to 239 a frame. At 160 a full turn of 4096
  // takes about 26 frames.
  if (Util_Random(2) != 0)
    mSpin = CShortVector{static_cast<int16_t>(80 + Util_Random(160)), 0, 0};
  else
    mSpin = CShortVector{0, static_cast<int16_t>(80 + Util_Random(160)), 0};
  mLife = static_cast<uint16_t>(45 + Util_Random(30));
  mPos = centre;
  const CVector d = centre - ShatterFaceCentre;
  const int32_t length = d.Length();
  const int32_t speed = Util_Random(48);
  // A piece centred exactly on the face centre has no direction to fly in, and the division would
  // be by zero. The rest of the constructor still runs after Die.
  if (length == 0) {
    Die();
  } else {
    mVel = d * speed / length;
  }
  // Adds up to 44 units a frame along the normal, since a component of 4096 times 44 is 44 units
  // in 12 fraction bits.
  const int32_t out = Util_Random(45);
  mVel += CVector{ShatterFaceNormal[0] * out, ShatterFaceNormal[1] * out, ShatterFaceNormal[2] * out};
  // y grows downwards, so subtracting throws the piece up, by as much as 174 units a frame.
  mVel.y -= Util_Random(175) * 4096;
  if (Util_Random(20) == 0) mVel *= 2;
  // No piece starts out moving down; gravity alone brings it back.
  if (mVel.y > 0) mVel.y = 0;
  // Fills mWorld now, so the points are valid before the first Update.
  Transform();
  // About half of the pieces get a trail. The piece feeds it a point each Update and deletes it in
  // its destructor.
  if (Util_Random(2) != 0) {
    mRibbon = new CFadingRibbonChain(mPos, 4, 128, 128, 128);
    mRibbon->mProtected = 1;
    mRibbon->SetSize(1200);
    mRibbon->SetColour(32, 32, 32);
  }
}

CShatterPiece::~CShatterPiece() {
  delete mRibbon;
  mRibbon = nullptr;
}

void CShatterPiece::Update() {
  mPos += mVel;
  // About 5 units a frame faster each frame, applied after the move, so the first step uses the
  // launch velocity unchanged.
  mVel.y += SHATTER_PIECE_GRAVITY;
  mRotation += mSpin;
  if (mRibbon) mRibbon->AddPoint(mPos);
  Transform();
  // The test comes before the decrement, so a life of 45 gives 45 counted updates and Die in the
  // 46th.
  if (mLife != 0)
    mLife--;
  else
    Die();
}

// ---------------------------------------------------------------------------------------------

void Shatter_SplitFace(const CVector& a, const CVector& b, const CVector& c, int u0, int v0, int u1, int v1, int u2,
                       int v2, uint32_t textureWindow, int depth, STextureNode* texture) {
  // Checked again at every level of the recursion, so a split that has begun can end with fewer
  // pieces when memory runs low.
  if (MemLowFlag) return;
  if (depth > 0) {
    // The longest edge: BC, then AC, then AB; a later one wins only when strictly longer.
    const CVector* corner[3] = {&a, &b, &c};
    const int uv[3][2] = {{u0, v0}, {u1, v1}, {u2, v2}};
    struct SEdge {
      int first, second, opposite;
    };
    // Indices into corner and uv: the two ends of the edge, then the corner facing it, in the
    // order BC, AC, AB.
    const SEdge edges[3] = {{1, 2, 0}, {0, 2, 1}, {0, 1, 2}};
    int best = 0;
    int32_t longest = (c - b).Length();
    for (int e = 1; e < 3; e++) {
      const int32_t len = (*corner[edges[e].second] - *corner[edges[e].first]).Length();
      if (len > longest) longest = len, best = e;
    }
    const SEdge& e = edges[best];
    // Cuts at 0 to 8 eighths of the edge. At 0 or 8 the cut falls on an end and one half has no
    // area, which the chunk constructor accepts by leaving its normal zero.
    const int t = Util_Random(9);
    const CVector& first = *corner[e.first];
    const CVector& second = *corner[e.second];
    const CVector& o = *corner[e.opposite];
    const CVector s = first + ((second - first) * t >> 3);
    // The texture coordinates use the same t as the position, so the picture stays in place across
    // the cut: from 0 to 64 with t = 3 gives 24.
    const int su = uv[e.first][0] + ((uv[e.second][0] - uv[e.first][0]) * t >> 3);
    const int sv = uv[e.first][1] + ((uv[e.second][1] - uv[e.first][1]) * t >> 3);
    const int* ou = uv[e.opposite];
    const int* fu = uv[e.first];
    const int* gu = uv[e.second];
    // Both halves share the facing corner and the cut point. Each level doubles the count, so
    // depth 1 yields two pieces and depth 2 four.
    Shatter_SplitFace(o, first, s, ou[0], ou[1], fu[0], fu[1], su, sv, textureWindow, depth - 1, texture);
    Shatter_SplitFace(o, second, s, ou[0], ou[1], gu[0], gu[1], su, sv, textureWindow, depth - 1, texture);
    return;
  }
  // Whole units relative to the centre keep the corners small enough for the 16-bit vectors of the
  // chunk.
  const CVector p = Whole(a), q = Whole(b), r = Whole(c);
  const CVector centre = (p + q + r) / 3;
  auto relative = [&](const CVector& v) {
    return CShortVector{static_cast<int16_t>(v.x - centre.x), static_cast<int16_t>(v.y - centre.y),
                        static_cast<int16_t>(v.z - centre.z)};
  };
  CShortVector corners[3] = {relative(p), relative(q), relative(r)};
  const CShortVector normal{ShatterFaceNormal[0], ShatterFaceNormal[1], ShatterFaceNormal[2]};
  // Each corner draws its own shift along the face normal, which tilts the piece out of the face.
  // A zero normal leaves the corners alone.
  for (CShortVector& corner : corners) {
    // Kept in 16 bits as the short vector operators do: the jitter wraps to -8..7 units.
    const short k = static_cast<short>(Util_Random(100));
    corner += (k * normal) >> static_cast<short>(12);
  }
  // The constructor links the piece into ChunkBitList, so the pointer is needed only to finish
  // setting it up here. The centre goes back to 12 fraction bits.
  CShatterPiece* piece = new CShatterPiece(corners[0], corners[1], corners[2], centre << 12);
  piece->SetShades(ShatterFaceColour[0], ShatterFaceColour[1], ShatterFaceColour[2]);
  piece->SetUVs(ShatterPaletteId, ShatterTexturePage, u0, v0, u1, v1, u2, v2);
  piece->mTextureWindow = textureWindow;
  piece->mTexture = texture;
}

void Shatter_GlassPieces(int count, const CVector& a, const CVector& b, const CVector& c, const int32_t* normal,
                         int r, int g, int bl) {
  // For a quad, corners 1 and 2 are the ends of a diagonal, so this is the middle of the face; for
  // a triangle it is the middle of one edge.
  const CVector m = (b + c) >> 1;
  const CVector n{normal[0], normal[1], normal[2]};
  SCollisionLine line{};
  // The search for a floor starts 500 units out along the normal and runs 3000 units straight
  // down, once for all shards of the face.
  line.start = m + n * 500;
  line.end = line.start + CVector{0, 3000 << 12, 0};
  M3dColij_InitLine(&line);
  M3dZone_QueryLine(&line, 1);
  const int32_t floor = line.hitItem ? line.hitPoint.y : 0x7FFFFFFF;
  // Edges drop to whole units so the products fit 32 bits: 500 units times 4095 is about two
  // million, but with fraction bits it would pass eight thousand million.
  const CVector e1 = (c - a) >> 12, e2 = (b - a) >> 12;
  const bool skipping = FastForwarding();
  for (int i = 0; i < count; i++) {
    const int32_t s = Util_Random(4096);
    const int32_t t = Util_Random(4096);
    // s and t are independent, so the points cover the whole parallelogram on the two edges, up to
    // nearly b + c - a.
    const CVector point = a + (((e1 * s + e2 * t) >> 12) << 12);
    CVector direction;
    Util_Normalize(&direction, point - m);
    const int32_t k1 = Util_Random(40);
    const int32_t k2 = Util_Random(40);
    const CVector velocity = direction * k2 + n * k1;
    // While replay skips ahead the draws of this loop still happen and only the shards are left
    // out.
    if (!skipping) new CGlass(point, velocity, floor, r, g, bl, 100, 100, 100);
  }
  ShatterSoundPending = 1;
}

int Shatter_Face(CItem* item, SModelFace* face, int depth, int breakableOnly, int markBroken, int allow) {
  QASSERT(item != nullptr, "NULL pItem");
  QASSERT(face != nullptr, "NULL pFace");
  if (!item || !face) return 0;
  if (breakableOnly) {
    // Marking clears the breakable bit, so a face that has been marked returns 0 here the next
    // time.
    if (!(face->flags2 & FACE2_BREAKABLE)) return 0;
    if (markBroken) {
      face->flags2 = static_cast<uint16_t>((face->flags2 & ~FACE2_BREAKABLE) | FACE2_BROKEN);
      face->word0 &= ~uint32_t{0x0180};
      if (!allow) {
        face->word0 &= ~uint32_t{MFF_SEMITRANS};
        return 1;
      }
    }
  }
  // With allow at 0 the face makes no debris, but it still reports 1 and so counts as broken for
  // the caller.
  if (!allow) return 1;
  SModel* model = ItemModel(item);
  const uint16_t flags = face->Flags();
  STextureNode* texture = (flags & MFF_TEXTURED) ? face->texture.get() : nullptr;
  // A face without a texture leaves the previous palette and page in place; it goes to the glass
  // branch, which doesn't read them.
  if (texture) {
    ShatterPaletteId = texture->paletteId;
    ShatterTexturePage = texture->texturePage;
  }
  ShatterFaceNormal[0] = ShatterFaceNormal[1] = ShatterFaceNormal[2] = 0;
  // face->normal is a byte offset, so it is divided by the record size for the range check and
  // added to a byte pointer below. Out of range, the normal stays zero.
  if (model && face->normal / sizeof(SModelVertex) < model->normalCount) {
    const SModelVertex* n = reinterpret_cast<const SModelVertex*>(reinterpret_cast<const uint8_t*>(model->Normals()) + face->normal);
    ShatterFaceNormal[0] = n->x, ShatterFaceNormal[1] = n->y, ShatterFaceNormal[2] = n->z;
  }

  // Corners: rotation from the item's angles, its position as translation, no scale.
  const bool triangle = (flags & MFF_TRIANGLE) != 0;
  const int corners = triangle ? 3 : 4;
  CVector corner[4] = {};
  SMatrix matrix{};
  Geom_AnglesToMatrix(CShortVector{item->mAngles[0], item->mAngles[1], item->mAngles[2]}, &matrix);
  memcpy(GteRotation, matrix.m, sizeof GteRotation);
  Qvstub_SetTranslationFromWorld(CVector{item->mPos[0], item->mPos[1], item->mPos[2]});
  for (int i = 0; i < corners; i++) {
    // An index outside the model is replaced by the local origin, which the transform turns into
    // the item's position.
    const SModelVertex* v = model && face->vertex[i] < model->vertexCount ? &model->Vertices()[face->vertex[i]] : nullptr;
    GteV0[0] = v ? v->x : 0;
    GteV0[1] = v ? v->y : 0;
    GteV0[2] = v ? v->z : 0;
    Gte_TransformV0Alt();
    corner[i] = CVector{GteMAC[0] << 12, GteMAC[1] << 12, GteMAC[2] << 12};
  }

  // Colour: the average of the vertices' colour-table entries, or the face's own.
  const SRegion* region = item->mRegion < MAXPSXS ? &Regions[item->mRegion] : nullptr;
  if ((flags & MFF_VERTEXCOLOURS) && region && region->colourTable) {
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < corners; i++) {
      const int index = face->colour[i];
      // An index past the table adds black to the average instead of reading beyond it.
      const uint32_t entry = index < region->colourCount ? region->colourTable[index] : 0;
      for (int k = 0; k < 3; k++) sum[k] += static_cast<int>((entry >> (8 * k)) & 0xFF);
    }
    for (int k = 0; k < 3; k++) ShatterFaceColour[k] = static_cast<uint8_t>(triangle ? sum[k] / 3 : sum[k] >> 2);
  } else {
    for (int k = 0; k < 3; k++) ShatterFaceColour[k] = face->colour[k];
  }

  // Centre: the mean of the whole-unit corners (a quad's rounded down).
  if (triangle) {
    ShatterFaceCentre = ((Whole(corner[0]) + Whole(corner[1]) + Whole(corner[2])) / 3) << 12;
  } else {
    ShatterFaceCentre = ((Whole(corner[0]) + Whole(corner[1]) + Whole(corner[2]) + Whole(corner[3])) >> 2) << 12;
  }

  // The result is 2 only when shards were made; under low memory the face reports 1 like a solid
  // one.
  if ((flags & MFF_SEMITRANS) || !(flags & MFF_TEXTURED)) {
    int result = 1;
    if (!MemLowFlag) {
      const int32_t normal[3] = {ShatterFaceNormal[0], ShatterFaceNormal[1], ShatterFaceNormal[2]};
      Shatter_GlassPieces(triangle ? 15 : 30, corner[0], corner[1], corner[2], normal, ShatterFaceColour[0],
                          ShatterFaceColour[1], ShatterFaceColour[2]);
      result = 2;
    }
    if (markBroken) face->word0 &= ~uint32_t{MFF_SEMITRANS};
    return result;
  }

  const uint32_t window = (flags & MFF_TILED) && texture ? texture->textureWindow : 0;
  if (!MemLowFlag) {
    const int u[4] = {texture ? texture->u0 : 0, texture ? texture->u1 : 0, texture ? texture->u2 : 0,
                      texture ? texture->u3 : 0};
    const int v[4] = {texture ? texture->v0 : 0, texture ? texture->v1 : 0, texture ? texture->v2 : 0,
                      texture ? texture->v3 : 0};
    Shatter_SplitFace(corner[0], corner[1], corner[2], u[0], v[0], u[1], v[1], u[2], v[2], window, depth, texture);
    // The quad is cut along its diagonal from corner 1 to 2. Both triangles keep the one face
    // centre, so their pieces fly apart from the middle of the quad.
    if (!triangle)
      Shatter_SplitFace(corner[1], corner[2], corner[3], u[1], v[1], u[2], v[2], u[3], v[3], window, depth, texture);
  }
  return 1;
}

int Shatter_Object(CItem* item, int breakableOnly, int hide) {
  QASSERT(item != nullptr, "NULL pItem");
  SModel* model = item ? ItemModel(item) : nullptr;
  if (!model) return 0;
  int any = 0;
  int handled = 0;
  // Face records vary in length, so the walk steps by each record's own length instead of indexing
  // an array.
  uint8_t* p = reinterpret_cast<uint8_t*>(model->FirstFace());
  for (int i = 0; i < model->faceCount; i++) {
    SModelFace* face = reinterpret_cast<SModelFace*>(p);
    const uint32_t length = face->Length();
    if (length == 0) break;  // the model check refuses these; never loop in place
    // About one face in five is split once more, giving two pieces per triangle instead of one.
    const int depth = Util_Random(5) == 0 ? 1 : 0;
    const int result = Shatter_Face(item, face, depth, breakableOnly, hide, handled < SHATTER_MAX_FACES ? 1 : 0);
    // Shards return 2 and don't use up the limit. Once six faces have returned 1, later ones are
    // passed with allow at 0.
    if (result == 1) handled++;
    if (result) any = 1;
    p += length;
  }
  if (hide && any) item->mRenderFlags |= ITEM_HIDE;
  return any;
}

void Shatter_PlayPendingSound() {
  if (ShatterSoundPending) SFX_Play(SHATTER_GLASS_SOUND, 8192, 0);
  ShatterSoundPending = 0;
}
