// The spool queue that loads model files into regions one step per frame, the two
// environment slots, and the loaders that go around the queue or rework a loaded file:
// animation files, skater models and part lists (".psh").
#pragma once
#include <cstdint>

class CItem;

constexpr int SPOOL_QUEUE_SIZE = 20;

// Queue entry types.
constexpr uint8_t SPOOL_PLAIN = 0;
constexpr uint8_t SPOOL_ENVIRO = 1;
constexpr uint8_t SPOOL_LOADONLY = 2;

struct SSpoolEntry {
  char fileName[13];
  uint8_t pending;
  uint8_t type;
  uint8_t region;
  uint8_t keepTextures;
};

extern SSpoolEntry SpoolQueue[SPOOL_QUEUE_SIZE];
extern int SpoolQueueHead;
extern int SpoolQueueTail;
// 0 idle, 1 reading, 2 read.
extern int SpoolStepState;

struct SEnviroSlot {
  int region;               // -1 when empty
  uint32_t* modelChecksums; // read by the collision caches
};
extern SEnviroSlot EnviroSlots[2];
extern int EnviroRecycleIndex;

void Spool_Reset();
int Spool_PSX(const char* name, int type, int keepTextures, int heap);
void Spool_Update();
void SpoolSync();
int Spool_IsBusy();
int Spool_NewRegion();
int Spool_GetEnviroSlot(int region);
void AttachNewEnviro(int region);
void Spool_UnlinkEnviro(int slot);
void Spool_ClearEnviros();
void Spool_ClearAllRegions();
void Spool_RegionsClearedHook();
void Spool_ClearRegionByName(const char* name);
void Spool_ClearNonEnviroRegions();
int Spool_LoadSkaterModel(const char* name);
void Spool_CompactSkaterModel(int region);
int Spool_LoadAnims(const char* name, int inPlay);
void DefaultAnimations(int region, const int16_t* lists);
char* Spool_LoadPartsFile(const char* name, char** names, char** values, int* count, int maximum);
char* Spool_ParsePartsFile(char* text, const char* name, char** values, char** names, int* count,
                           int maximum);
void Spool_CollectModelTextures(int region, int model, uint32_t* checksums, int* count);
// The board part of Spool_FindBoardTexture for a roster skater: of the textures of the board
// model (index into the region's models), the checksum of the one using the most colours (the
// first on a tie), 0 when there is none.
uint32_t Spool_FindModelBoardTexture(int region, int model);

// True while the entry at the head of the queue is an environment file.
bool Spool_HeadIsEnviro();
