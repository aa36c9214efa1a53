// The shattering of models: the faces of a placed model break into flying debris. A textured
// opaque face becomes solid pieces (shatter pieces: chunk bits that spin, fall and may trail a
// smoke ribbon); a semi-transparent or untextured face becomes a spray of glass shards. The
// breaking-glass sound of all glass made in a frame is played once, by the level loop.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "objects/quadbit.h"

class CItem;
class CFadingRibbonChain;
struct SModelFace;
struct STextureNode;

// Second flag word bits of a face as the shattering reads and writes them.
constexpr uint16_t FACE2_BREAKABLE = 0x0008;
constexpr uint16_t FACE2_BROKEN = 0x0001;  // the face no longer collides
constexpr int SHATTER_GLASS_SOUND = 42;
constexpr int32_t SHATTER_PIECE_GRAVITY = 20500;
// Faces that may break into something per object; later faces only get marked.
constexpr int SHATTER_MAX_FACES = 6;

// Set for the face being broken; read by the split and the piece constructor.
extern int16_t ShatterFaceNormal[3];  // as stored in the model, 4096 = 1.0
extern CVector ShatterFaceCentre;     // world position, whole-unit precision
extern uint8_t ShatterFaceColour[3];
extern uint16_t ShatterPaletteId;
extern uint16_t ShatterTexturePage;
// Set when glass shards were made; cleared by Shatter_PlayPendingSound.
extern int32_t ShatterSoundPending;

// A solid piece of a broken face.
class CShatterPiece : public CChunkBit {
 public:
  // Corners in whole units relative to the centre (12 fraction bits). Launched away from the
  // face centre and along the face normal; dies at once when it lies on the face centre.
  CShatterPiece(const CShortVector& a, const CShortVector& b, const CShortVector& c, const CVector& centre);
  ~CShatterPiece() override;
  void Update() override;

  CShortVector mSpin;              // added to the rotation every frame
  CFadingRibbonChain* mRibbon;     // a protected smoke trail owned by the piece, or null
};

// Breaks every face of the item's model; 1 when any face broke. With hide set, broken faces
// are marked and the item is hidden once one broke.
int Shatter_Object(CItem* item, int breakableOnly, int hide);
// Breaks one face: 0 not breakable, 1 handled without glass, 2 glass shards made.
int Shatter_Face(CItem* item, SModelFace* face, int depth, int breakableOnly, int markBroken, int allow);
// The solid pieces of one triangle: split depth times along its longest edge, then one piece
// per triangle.
void Shatter_SplitFace(const CVector& a, const CVector& b, const CVector& c, int u0, int v0, int u1, int v1, int u2,
                       int v2, uint32_t textureWindow, int depth, STextureNode* texture);
// count glass shards over one face, falling to the floor found below it.
void Shatter_GlassPieces(int count, const CVector& a, const CVector& b, const CVector& c, const int32_t* normal,
                         int red, int green, int blue);
// Plays the breaking-glass sound once when glass was made since the last call.
void Shatter_PlayPendingSound();

// Whether replay playback is skipping ahead (no shards are made then); owned by the replay
// player, and false while it is not linked.
__attribute__((weak)) bool Video_IsFastForwarding();
