#include "core/viewservices.h"

#include <cstring>

#define QV_DEFAULT __attribute__((weak))


namespace {

// What ApplyDisplayRotation saved of each player's skater.
struct SSavedDisplay {
  CRuvak* skater;
  SMatrix orientation;
  int32_t pos[3];
};
SSavedDisplay SavedDisplay[2];

}  // namespace

// Without the skater's own spin and lean, the pair only keeps the matrix and position safe
// across the drawing.
QV_DEFAULT void ApplyDisplayRotation(CRuvak* skater) {
  if (!skater) return;
  SSavedDisplay& s = SavedDisplay[skater->mPlayer == 1 ? 1 : 0];
  s.skater = skater;
  s.orientation = skater->mOrientation;
  memcpy(s.pos, skater->mPos, sizeof s.pos);
}

QV_DEFAULT void UndoDisplayRotation(CRuvak* skater) {
  if (!skater) return;
  SSavedDisplay& s = SavedDisplay[skater->mPlayer == 1 ? 1 : 0];
  if (s.skater != skater) return;
  skater->mOrientation = s.orientation;
  memcpy(skater->mPos, s.pos, sizeof s.pos);
  s.skater = nullptr;
}

QV_DEFAULT void OffsetModelParts(int32_t) {}

