// Create-a-skater as the rest of the game sees it: build a custom skater from its slot's record,
// finish its background texture loads, give it to a skater object, free it; and the small
// manager that loads the base model of custom slots and builds every saved custom skater.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base.h"
#include "createskater/custommodel.h"

class CSuper;
class CTextureSetDatabase;

// The built custom skater of each player slot, null when none.
extern CCustomSkater* GPlayerCustomSkaters[2];

// The bytes of a custom skater's HSV palette copies.
constexpr int32_t CUSTOM_BUILD_BUFFER_BYTES = 36864;
static_assert(CUSTOM_BUILD_BUFFER_BYTES == CUSTOM_TEXTURE_BUFFER_BYTES);

// A new, finished custom skater of the slot. The base model region "jl7def<slot>" must be
// loaded. Without a texture buffer the skater allocates its own; without a database a
// temporary one is read from "cretex.bin".
CCustomSkater* Create_BuildSkater(int slot, int useSpooler, uint8_t* textureBuffer, CTextureSetDatabase* texSets,
                                  int lowDetail);
// Gives a skater object (a player's skater or a preview) the built model ("No skater to build",
// "No skater").
void Create_AttachSkater(CCustomSkater* custom, CSuper* object);
// Deletes a built custom skater ("No skater to free").
void Create_FreeSkater(CCustomSkater* custom);
// One step of the texture queue: 0 while loads are left; else every listed skater's texture
// buffer is freed and 1 returned. Screens call it every frame until it gives 1.
int Create_FinishSkaters(int count, CCustomSkater** skaters);
// Stops the background spooler and empties the texture queue.
void Create_AbortSpool();
// The skin tone (0-2) of a head set: its first texture's complexion digit (index 7) minus '1'.
// Asserts "No texture set found", "No texture found", "No filename found" and "File has no
// skintone [name]"; a name without a digit there gives tone 0.
int Create_HeadSkinTone(CTextureSetDatabase* texSets, int32_t headSetId);

class CCustomManager : public CBase {
 public:
  CCustomManager();
  // Frees every built skater and a file image still held. The base model regions stay: the
  // skaters and their part databases release them.
  ~CCustomManager() override;

  // Loads "jl7def.psx" (low detail: "jl7def_L.psx") with its checksums offset by the index
  // into a region named "jl7def<index>".
  void LoadBaseModel(int index, int lowDetail);
  // Loads the base model for every used custom slot and builds them all with the spooler.
  void BuildAll();

  CCustomSkater* mSkaters[CUSTOM_SLOTS];
  uint8_t* mFileImage;  // only while BuildAll runs
  int32_t mModelSlots[CUSTOM_SLOTS];

 private:
  // Offsets the image's checksums by the index and makes it region "jl7def<index>".
  void SetupBaseRegion(int index, uint8_t* image);
};
