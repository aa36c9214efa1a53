/*
 * Gives skater 0 or 1, or null for other indices and empty slots.
 */
#include "objects/objservices.h"

#include "skater/ruvak.h"

const CItem* Obj_Skater(int n) {
  if (n < 0 || n > 1 || !GSkaters[n]) return nullptr;
  return GSkaters[n];
}
