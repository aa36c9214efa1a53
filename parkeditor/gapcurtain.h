// Gap curtains: each side of a park gap is an invisible vertical grid standing on one edge of a
// piece. Passing through one side's curtain and then the other's lands the gap; in the editor
// the curtains show where the sides are, and the pieces that carry them are tinted.
#pragma once
#include <cstdint>

class CLevelGen;
class CItem;
struct EditorOutModel;
struct SModel;

constexpr int GAP_CURTAIN_VERTICES = 49;
constexpr int GAP_CURTAIN_NORMALS = 72;
constexpr int GAP_CURTAIN_FACES = 72;
constexpr int GAP_CURTAIN_MODEL_BYTES = 28 + 8 * (GAP_CURTAIN_VERTICES + GAP_CURTAIN_NORMALS) + 16 * GAP_CURTAIN_FACES;
static_assert(GAP_CURTAIN_MODEL_BYTES == 2148);
// The curtain's height: six rows of one cell.
constexpr int GAP_CURTAIN_HEIGHT = 2040;

// One side of a gap.
struct GapPiece {
  EditorOutModel* model;  // the piece it stands on (which points back to it)
  GapPiece* otherSide;
  int side0;
  GapPiece* next;
  SModel* imageModel;
  CItem* item;
  int itemNumber;  // 1-based in the park's items: its trigger checksum
  int gapIndex;
  int x0, z0, x1, z1;  // whole world units
  int width, depth;
  int complete;  // 0 while only the gap's first side is chosen
  int shown;
  int modelSize;
  int direction;
  int y;
};

void GapPiece_SetRect(GapPiece* curtain, int direction, int leftAdjust, int rightAdjust);
// Writes the curtain's model (GAP_CURTAIN_MODEL_BYTES) and gives its size.
int GapPiece_WriteModel(GapPiece* curtain, uint8_t* destination);
// Recomputes the written model's box, vertices and normals and the item's position.
void GapPiece_SetGeometry(GapPiece* curtain);
void GapPiece_Show(GapPiece* curtain, int shown);

// Tints a piece's item red (level 0..127) or takes the tint off.
void LevelGen_TintModel(EditorOutModel* model, int on, int level);
// Shows the curtains of the gaps that have a side on this piece (none: hides them all).
void LevelGen_ShowCurtainsOf(CLevelGen* generator, EditorOutModel* model);
// Frees the generator's curtains.
void LevelGen_FreeGapCurtains(CLevelGen* generator);
