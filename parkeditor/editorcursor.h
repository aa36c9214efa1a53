// The park editor's cursor: the piece the next press places, turned and standing at the level
// where it would go, the piece under it for erasing and gap sides, the highlight of the pieces
// under its footprint and the base tiles laid under some pieces; and the rules by which a
// placement or an erasure is allowed.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "objects/item.h"

class CLevelGen;
struct EditorOutModel;

// One drawn part of the cursor's piece.
struct SCursorPart {
  CItem item;
  int model;  // -1: empty slot
  int dx, dl, dz;  // offsets from the piece in x cells, levels and z cells
  int xCells, height, zCells, realHCell;
  // The two signed byte fields the theme file's item of the model carries (129 for a pool).
  uint8_t itemBytes[2];
};

constexpr int CURSOR_PARTS = 4;
constexpr int CURSOR_GRID = 8;
constexpr int CURSOR_REST = 4;  // the frame counter of a cursor at rest

// The renderer's wire colour, set while the base grid is drawn.
extern int RenderWireColour;

class CEditorCursor : public CBase {
 public:
  CEditorCursor();
  ~CEditorCursor() override;

  void Init(CLevelGen* generator);
  bool SetPiece(int model);
  void Rotate(int quarterTurns);
  bool SetAnchor(int x, int z);
  // Bits: 1 x - step, 2 x + step, 4 z - step, 8 z + step.
  bool Move(int bits);
  void Animate();
  void Draw();
  EditorOutModel* PieceUnder();
  int GapUnder(int* side);
  bool Place();
  bool Erase();
  bool AddGapSide(int gap, int* gapOut);
  bool RemoveGaps();
  void ShowGapCurtains();
  void Highlight(int on);
  void Recompute();
  void BuildBaseGrid();

  SCursorPart mParts[CURSOR_PARTS];
  CLevelGen* mGenerator;
  int mPiece;
  int mRotation;
  int mAnchorX, mAnchorZ;
  int mOriginX, mOriginZ;
  int mWidth, mDepth;
  int mBaseLevel;
  int mExtentX, mExtentH, mExtentZ;
  // Animation: angles in 4096ths, centre and anchor position in 12-bit fixed point.
  int mStartAngle, mEndAngle;
  int mStartCentre[2], mEndCentre[2];
  int mStartAnchor[2], mEndAnchor[2];
  int mFrame;
  int mAngle;
  int mCentre[2];
  int mAnchorPos[2];
  int mRefresh;
  CItem mGrid[CURSOR_GRID * CURSOR_GRID];
  int mGridShown;

 private:
  bool IsPool() const;
  void ResetItem(CItem& item);
};
