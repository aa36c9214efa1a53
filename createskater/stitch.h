// The model stitcher of a custom skater. The skin of a skater is closed at its joints by seam
// vertices: a stitch vertex is an ordinary vertex of one part; a ghost vertex of another part
// refers to a stitch vertex by its number among all stitch vertices of the region (model order,
// then vertex order) and is drawn where that stitch vertex ends up. Copying the chosen variants
// of a base model into a build region in a new order changes those numbers: the stitcher copies
// the visible models, renumbers the ghosts and welds the two seams that depend on the chosen
// variants (pelvis to stomach, chest to head).
#pragma once
#include <cstdint>

#include "core/base.h"

class CSuper;
struct SModel;
struct SModelVertex;
struct SShortMatrix;

constexpr int STITCH_MAX_MODELS = 120;
constexpr int STITCH_BUILD_SLOTS = 19;

// Vertex (and normal) flags of a seam.
constexpr uint8_t STITCH_VERTEX = 0x01;
constexpr uint8_t GHOST_VERTEX = 0x02;

// One entry of the part map: a model of the base model and its slot in the build, -1 when it is
// not built.
struct SPartMapEntry {
  int32_t sourceModel;
  int32_t slot;
};

class CStitcher : public CBase {
 public:
  // Logs the source region's stitches, copies its visible models into their slots of the build
  // region and renumbers their ghost vertices.
  CStitcher(int sourceRegion, int buildRegion, const SPartMapEntry* partMap);
  ~CStitcher() override = default;

  // Welds slots 0 and 1 (pelvis to stomach), then slots 2 and 3 (chest to head), where the
  // vertices of the base model's current pose lie together.
  void StitchSeams(const char* baseRegionName, int sourceRegion, int buildRegion, const SPartMapEntry* partMap);

  // For each model, the number of stitch vertices in all models before it (at most 120).
  void LogStitches(int region, int32_t* stitchLog);
  int32_t CountStitches(SModel* model);
  // Bytes from the model's start to the end of its last face.
  int32_t GetModelSize(SModel* model);
  int32_t GetSlot(int32_t sourceModel, const SPartMapEntry* partMap);
  bool IsMapped(int32_t sourceModel, const SPartMapEntry* partMap);
  int32_t GetSourceModel(int32_t slot, const SPartMapEntry* partMap);

  void CopyModels(int sourceRegion, int buildRegion, const SPartMapEntry* partMap);
  void RenumberGhosts(int sourceRegion, int buildRegion, const int32_t* sourceLog, const SPartMapEntry* partMap);
  // Welds where the vertices of the two slots' source models lie together in the object's pose.
  void StitchPair(CSuper* object, int sourceRegion, int buildRegion, int slotA, int slotB,
                  const SPartMapEntry* partMap);
  void MakeStitch(int buildRegion, SModelVertex* stitchVertex, SModelVertex* ghostVertex, SModelVertex* stitchNormal,
                  SModelVertex* ghostNormal);

 private:
  // The pose of every source model: the animated object's current frame, or the rest pose when
  // the base model has no animation.
  void PoseTransforms(CSuper* object, int sourceRegion, SShortMatrix* out);
};
