// Model files (".psx") and the spool regions they are loaded into: the region table, the
// shared texture nodes, set-up of a loaded image, the lookups by checksum and name, and the
// clearing of a region. The queue that fills the regions is core/spoolqueue.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "core/texnode.h"

class CItem;
struct SModel;
struct D3DTexture;
struct SPalNode;
struct STextureNode;

constexpr int MAXPSXS = 40;

// Region states.
constexpr uint8_t REGION_LOADING = 0;
constexpr uint8_t REGION_USABLE = 1;
constexpr uint8_t REGION_PLAIN = 2;

// One row of Regions.
struct SRegion {
  char name[9];                      // empty: a free row
  uint8_t hasAnims;
  uint8_t state;
  uint32_t* modelChecksums;          // just past the chunk-list terminator
  CItem* items;                      // null when the file has none
  PoolOffset<SModel>* models;        // the model count is the int32 before it
  uint8_t* image;                    // pool block of the loaded file
  uint8_t* animTable;
  uint8_t* hierarchy;
  void* hookTable;
  uint32_t* colourTable;
  uint8_t* texWibble;
  uint8_t* colourPulse;
  int16_t chainEndModels;
  uint8_t fastPath;
  uint8_t texturesInRAM;
  uint8_t keepTexturesInRAM;
  uint8_t heap;
  // Checked at set-up: the counts the lookups may rely on.
  int32_t itemCount;
  int32_t modelCount;
  int32_t textureCount;
  int32_t colourCount;               // colours of the colour table
  PoolOffset<STextureNode>* textures;  // the texture list of the image
  int32_t texRecordCount;
  uint32_t texRecordTable;           // offset of the texture-record offsets
  uint32_t imageSize;                // bytes of the loaded file (0: the block's size)
};

extern SRegion Regions[MAXPSXS];

static_assert(offsetof(STextureNode, textureWindow) == 12);

constexpr int TEXTURE_HASH_SIZE = 512;
// What a node costs in the game's own budget.
constexpr int32_t TEXTURE_NODE_BYTES = 48;
extern STextureNode* TextureHash[TEXTURE_HASH_SIZE];
extern int32_t TextureNodeMemory;

// Items of the environment files, linked through their next pointers.
extern CItem* EnviroItemChain;

// Chunk tags.
constexpr int32_t CHUNK_END = -1;
constexpr int32_t CHUNK_TEXWIBBLE = 6;
constexpr int32_t CHUNK_COLOURPULSE = 7;
constexpr int32_t CHUNK_ZONES = 10;
constexpr int32_t CHUNK_ANIMS = 42;
constexpr int32_t CHUNK_ANIMS2 = 44;
constexpr int32_t CHUNK_SEQUENCES = 69;
constexpr int32_t CHUNK_HIER = 0x52454948;
constexpr int32_t CHUNK_RGBS = 0x73424752;

// Sizes of the file's records.
constexpr uint32_t PSX_ITEM_SIZE = 36;
constexpr uint32_t PSX_PAL16_SIZE = 36;
constexpr uint32_t PSX_PAL256_SIZE = 516;
constexpr uint32_t PSX_TEXREC_HEADER = 20;
constexpr int32_t PSX_MAX_TEXTURES = 1000;
constexpr int32_t PSX_MAX_SEQUENCES = 200;
constexpr int32_t PSX_MAX_FRAMES = 1000;

// Where the parts of a model file lie, found by Spool_CheckImage (offsets from the start).
struct SPsxLayout {
  uint32_t size;
  int32_t itemCount;
  int32_t modelCount;
  uint32_t modelTable;
  uint32_t chunkList;
  uint32_t checksums;
  int32_t textureCount;
  uint32_t textureList;
  int32_t pal16Count;
  uint32_t pal16;
  int32_t pal256Count;
  uint32_t pal256;
  int32_t texRecordCount;
  uint32_t texRecordTable;
  int32_t colourCount;  // colours of the first RGBs chunk, -1 without one
};

// Checks a model file image against its size before set-up: every offset, count, record,
// chunk and index. On a fault it logs why and gives false.
bool Spool_CheckImage(const uint8_t* image, uint32_t size, SPsxLayout* layout, const char* name);

// The texture table and palette manager as set-up sees them: SpoolDefaultTextureTable calls
// them; SpoolHeadlessTextureTable keeps palettes and textures without a display device (the
// checks, the fuzz target and the benchmark put it in).
struct SSpoolTextureTable {
  SPalNode* (*findPalette)(int32_t key);
  SPalNode* (*uploadPalette)(int32_t key, uint16_t* colours, int flags, bool swap);
  void (*createD3DPalette)(SPalNode* node, int32_t key, uint16_t* colours, int count);
  int (*freeUnusedPalettes)();
  int16_t* (*paletteUsage)(SPalNode* node);
  uint8_t (*paletteTransparentIndex)(SPalNode* node);
  uint16_t (*paletteWord)(SPalNode* node);
  D3DTexture* (*addSpoolTexture)(const uint8_t* record, int32_t paletteChecksum, STextureNode* node);
  void (*freeD3DTexture)(D3DTexture* texture);
  int (*countUsedColours)(D3DTexture* texture);
};
extern const SSpoolTextureTable* pSpoolTextureTable;
extern const SSpoolTextureTable SpoolDefaultTextureTable;
extern const SSpoolTextureTable SpoolHeadlessTextureTable;

void Spool_SetupRegion(int region);
int Spool_GetModel(uint32_t checksum, int region);
CItem* Spool_FindItemByChecksum(uint32_t checksum);
uint32_t Spool_GetItemChecksum(const CItem* item);
STextureNode* Spool_FindTexture(uint32_t checksum);
int Spool_FindRegion(const char* name);
uint32_t* Spool_FindRGBsChunk(uint8_t* chunkList);
uint8_t* Spool_FindSequence(const char* name);
uint32_t* Spool_SkipChunkList(uint8_t* image);
void DecrementTextureUsage(int region);
void Spool_FreeUnusedTextures();
void ClearRegion(int region, int freeFlag);
void Spool_OffsetChecksums(uint8_t* image, int32_t delta);
int Spool_CountTextureColours(uint32_t checksum);
void Spool_Memorize(int region);
void Spool_resore(int region);
SModel* Spool_GetItemModel(const CItem* item);
void Spool_ClearTexturesInRAM(int region);

// The model count of a usable region (0 for any other).
int Spool_ModelCount(int region);
// The model at an index of a region, or null.
SModel* Spool_Model(int region, int index);
// Empties the texture hash, the sequence list and the saved copies (the reset).
void Spool_ResetTables();
