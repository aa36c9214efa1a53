/*
 * Tables keyed by dust type and terrain decide how many smoke clouds a skater's set releases and
 * how they look. Start reads the table for the cloud count; on later frames Update ages the clouds
 * it holds, makes one more and hands it to insert_cloud, which takes ownership. Both lookups go
 * through get_terrain_parameters, which picks the table by mType, so Start stores the type before
 * it asks. Outside the destructor the set is emptied in one go, which keeps slots 0 to mCount - 1
 * filled without gaps.
 */
#include "objects/dust.h"

#include "Pc/log.h"
#include "core/spool.h"
#include "core/util.h"
#include "objects/spritebit.h"
#include "render/hierarchy.h"
#include "skater/ruvak.h"

namespace {

// Start uses numClouds alone; Update ignores that field and takes the look of a new cloud from the
// rest of the row.
struct SDustRow {
  int16_t scale;
  uint8_t tint;
  int16_t fadeDecay;
  int16_t scaleDecay;
  int32_t numClouds;
  int32_t randomOffset;
};

// Zero clouds means a start on such terrain arms nothing, and also drops what an earlier start had
// still to release.
constexpr SDustRow NoDust{0, 0, 0, 0, 0, 0};

SDustRow LandRow(int terrain) {
  switch (terrain) {
    case 3:
    case 14: return SDustRow{256, 64, 1, 8, 8, 16};
    case 6: return SDustRow{1024, 64, 8, 64, 12, 32};
    default: return NoDust;
  }
}

SDustRow BailRow(int terrain) {
  switch (terrain) {
    case 3:
    case 14: return SDustRow{128, 64, 2, 8, 10, 4};
    case 5:
    case 8:
    case 13: return SDustRow{64, 64, 2, 8, 10, 0};
    default: return NoDust;
  }
}

SDustRow BrakeRow(int terrain) {
  switch (terrain) {
    case 3:
    case 14: return SDustRow{64, 64, 2, 8, 10, 12};
    case 8:
    case 13: return SDustRow{64, 64, 2, 8, 6, 6};
    default: return NoDust;
  }
}

// The result lets the caller leave before Write, which stores through all six pointers without
// testing them.
bool CheckOutputs(int16_t* scale, uint8_t* tint, int16_t* fadeDecay, int16_t* scaleDecay, int32_t* numClouds,
                  int32_t* randomOffset) {
  QASSERT(scale, "No pointer to return scale");
  QASSERT(tint, "No pointer to return tint");
  QASSERT(fadeDecay, "No pointer to return fade decay");
  QASSERT(scaleDecay, "No pointer to return scale decay");
  QASSERT(numClouds, "No pointer to return num clouds");
  QASSERT(randomOffset, "No pointer to return random offset");
  return scale && tint && fadeDecay && scaleDecay && numClouds && randomOffset;
}

void Write(const SDustRow& row, int16_t* scale, uint8_t* tint, int16_t* fadeDecay, int16_t* scaleDecay,
           int32_t* numClouds, int32_t* randomOffset) {
  *scale = row.scale;
  *tint = row.tint;
  *fadeDecay = row.fadeDecay;
  *scaleDecay = row.scaleDecay;
  *numClouds = row.numClouds;
  *randomOffset = row.randomOffset;
  // A row may not ask for more clouds than there are slots; a landing on terrain 6 uses exactly
  // DUST_MAX_CLOUDS, 12.
  QASSERT(*numClouds < 13, "Too many clouds");
}

// Sums the three low bytes of the colour word and ignores the top one, so 0x404040 gives 192. The
// sum serves to rank clouds against each other.
int Brightness(const CFlatBit* cloud) {
  const uint32_t c = cloud->mColour;
  return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF));
}

}  // namespace

// Two separate draws spread the points over a square, not a circle. A range of 16 gives
// Util_Random(64) - 32 on each axis; shift 12 turns whole units into position units, shift 0
// leaves them whole.
void add_random_offset(CVector* position, int range, int shift) {
  position->x += (Util_Random(4 * range) - 2 * range) << shift;
  position->z += (Util_Random(4 * range) - 2 * range) << shift;
}

// The slots must start out null because insert_cloud asserts that a slot is empty before it fills
// it.
CDust::CDust() {
  for (CFlatBit*& cloud : mClouds) cloud = nullptr;
  mCount = 0;
  mCloudsLeft = 0;
  mType = DUST_LAND;
}

CDust::~CDust() {
  for (int i = 0; i < mCount && i < DUST_MAX_CLOUDS; i++) delete mClouds[i];
  for (CFlatBit*& cloud : mClouds) cloud = nullptr;
  mCount = 0;
}

void CDust::get_land_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                        int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset) {
  if (!CheckOutputs(scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset)) return;
  QASSERT(mType == DUST_LAND, "Dust type (%d) is not DUST_LAND in get_land_terrain_parameters", mType);
  Write(LandRow(terrain), scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset);
}

void CDust::get_bail_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                        int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset) {
  if (!CheckOutputs(scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset)) return;
  QASSERT(mType == DUST_BAIL, "Dust type (%d) is not DUST_BAIL in get_bail_terrain_parameters", mType);
  Write(BailRow(terrain), scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset);
}

void CDust::get_brake_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                         int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset) {
  if (!CheckOutputs(scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset)) return;
  QASSERT(mType == DUST_BRAKE, "Dust type (%d) is not DUST_BRAKE in get_brake_terrain_parameters", mType);
  Write(BrakeRow(terrain), scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset);
}

void CDust::get_terrain_parameters(int terrain, int16_t* scale, uint8_t* tint, int16_t* fadeDecay,
                                   int16_t* scaleDecay, int32_t* numClouds, int32_t* randomOffset) {
  switch (mType) {
    case DUST_LAND:
      get_land_terrain_parameters(terrain, scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset);
      break;
    case DUST_BAIL:
      get_bail_terrain_parameters(terrain, scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset);
      break;
    case DUST_BRAKE:
      get_brake_terrain_parameters(terrain, scale, tint, fadeDecay, scaleDecay, numClouds, randomOffset);
      break;
    // The outputs are left alone here, so the caller's own values stand; with Start's default of 0
    // clouds nothing is released.
    default:
      QASSERT(0, "Unrecognized dust type");
      break;
  }
}

void CDust::Start(int terrain, int type) {
  QASSERT(type >= DUST_LAND && type <= DUST_BRAKE, "Unsupported dust type");
  mType = type;
  // A new start replaces the clouds still due and does not add to them: 5 left over and a new row
  // of 8 make 8, not 13.
  mCloudsLeft = 0;
  int16_t scale = 0, fadeDecay = 1, scaleDecay = 8;
  uint8_t tint = 64;
  int32_t numClouds = 0, randomOffset = 16;
  get_terrain_parameters(terrain, &scale, &tint, &fadeDecay, &scaleDecay, &numClouds, &randomOffset);
  mCloudsLeft = numClouds;
}

void CDust::insert_cloud(CFlatBit* cloud) {
  QASSERT(cloud, "No dust cloud to insert");
  if (!cloud) return;
  if (mCount < DUST_MAX_CLOUDS) {
    QASSERT(mClouds[mCount] == nullptr, "Possible memory leak");
    mClouds[mCount] = cloud;
    mCount++;
    return;
  }
  // The set is full, so the cloud with the lowest colour sum gives way, being the one least missed
  // on screen. The strict comparison keeps the lower slot on a tie.
  int slot = -1;
  int least = 0;
  for (int i = 0; i < DUST_MAX_CLOUDS; i++) {
    if (!mClouds[i]) continue;
    const int level = Brightness(mClouds[i]);
    if (slot < 0 || level < least) slot = i, least = level;
  }
  QASSERT(slot >= 0, "No LRU slot");
  if (slot < 0) {
    // The set owns the cloud from the call on, so one that finds no slot has to be deleted here or
    // it would leak.
    delete cloud;
    return;
  }
  delete mClouds[slot];
  mClouds[slot] = cloud;
}

void CDust::Update(CRuvak* skater) {
  QASSERT(skater, "No Ruvak");
  if (!skater) return;
  // Bail clouds move with the skater's full velocity, the others with half of it and so fall
  // behind. The type is that of the last start, so a new start also changes the drift of older
  // clouds.
  const int shift = mType == DUST_BAIL ? 0 : 1;
  for (int i = 0; i < mCount; i++) {
    CFlatBit* cloud = mClouds[i];
    QASSERT(cloud, "No dust bit");
    if (!cloud) continue;
    // The limit is tested before the step is added, so a cloud may end slightly above it: 508 with
    // a step of 8 stops at 516.
    if (cloud->mSize < DUST_GROW_LIMIT) cloud->mSize = static_cast<int16_t>(cloud->mSize + cloud->mShrinkStep);
    cloud->Fade(0);
    cloud->mPos.x += skater->mVelocity.x >> shift;
    cloud->mPos.z += skater->mVelocity.z >> shift;
    // Smaller y is higher, so subtracting makes the cloud rise, by a random number of whole units
    // (4096 each).
    cloud->mPos.y -= Util_Random(3) * 4096;
  }

  if (mCloudsLeft <= 0) {
    if (mCount > 0) {
      // Black clouds wait for the last one to fade and then go together, since deleting them
      // singly would leave gaps below mCount. The mask drops the top byte, which is not part of
      // the colour.
      bool black = true;
      for (int i = 0; i < mCount; i++)
        if (mClouds[i] && (mClouds[i]->mColour & 0xFFFFFF) != 0) black = false;
      if (black) {
        for (int i = 0; i < mCount; i++) {
          delete mClouds[i];
          mClouds[i] = nullptr;
        }
        mCount = 0;
      }
    }
    return;
  }

  mCloudsLeft--;
  int16_t scale = 0, fadeDecay = 1, scaleDecay = 8;
  uint8_t tint = 64;
  int32_t numClouds = 0, randomOffset = 16;
  // The terrain is the one under the skater now, not the one given to Start, so a skater who rolls
  // onto other ground gets that ground's look for the remaining clouds. The count read here is not
  // used.
  get_terrain_parameters(skater->mTerrain, &scale, &tint, &fadeDecay, &scaleDecay, &numClouds, &randomOffset);
  CFlatBit* cloud = new CFlatBit;
  cloud->mPos = CVector{skater->mPos[0], skater->mPos[1], skater->mPos[2]};
  if (mType == DUST_BAIL) {
    // The offset is in the hook's own whole units, hence shift 0, and the hook sits on a randomly
    // drawn model part so that the dust comes from the whole body.
    CVector offset{0, 0, 0};
    add_random_offset(&offset, 32, 0);
    const int parts = skater->mRegion < MAXPSXS ? Regions[skater->mRegion].modelCount : 0;
    const SHook hook{static_cast<int16_t>(offset.x), 0, static_cast<int16_t>(offset.z),
                     static_cast<uint16_t>(Util_Random(parts))};
    // The address of a weak function is null when nothing defines it, so it has to be tested
    // before the call.
    if (Ruvak_GetDynamicHookPosition) Ruvak_GetDynamicHookPosition(&cloud->mPos, skater, &hook);
    // Bail clouds get twice the table's size and step: on terrain 3, 128 and 8 become 256 and 16.
    scale = static_cast<int16_t>(scale * 2);
    scaleDecay = static_cast<int16_t>(scaleDecay * 2);
  } else {
    add_random_offset(&cloud->mPos, randomOffset, 12);
  }
  cloud->SetAnimByName("smoke");
  cloud->SetSemiTrans();
  cloud->SetRandomFrame();
  cloud->SetSize(scale);
  cloud->SetGrey(tint);
  cloud->SetFadeRate(fadeDecay);
  cloud->SetShrinkRate(scaleDecay);
  // The cloud joins after the ageing loop, so its first growth, fade and drift come on the next
  // frame.
  insert_cloud(cloud);
}
