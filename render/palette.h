// The palette manager: one node per palette in use, rows handed out in a 16-colour and a
// 256-colour palette area (laid out as the console's frame memory was), the transparency
// conversion of the colours, and the release of palettes nobody uses. The colours reach
// Direct3D through the texture table, which attaches a converted palette to the node.
#pragma once
#include <cstdint>

struct SD3DPalette;

struct SPalNode {
  uint16_t paletteWord;      // ((area x >> 4) AND 63) OR ((area y + slot) << 6)
  uint8_t slot;              // row in its area
  uint8_t flags;             // 1 = 16 colours, 2 = 256 colours
  int16_t usage;             // textures using the palette; 0 makes it freeable
  uint8_t loaded;            // 1 once the colours were uploaded
  uint8_t transparentIndex;  // where the transparent colour was before the swap to 0
  int32_t ownerKey;          // the model file's palette checksum
  SD3DPalette* d3dPalette;   // converted colours, attached by the texture table
  SPalNode* next;
  SPalNode* previous;
};

constexpr int PAL_MAX_ROWS = 256;
constexpr int32_t PAL_NODE_BYTES = 28;  // what each node counts for in the byte counter

extern int32_t Pal16Count, Pal256Count;
extern uint8_t Pal16Free[PAL_MAX_ROWS], Pal256Free[PAL_MAX_ROWS];
extern uint8_t Pal16HasTransparency[PAL_MAX_ROWS], Pal256HasTransparency[PAL_MAX_ROWS];
extern int32_t Pal16X, Pal16Y, Pal256X, Pal256Y;
extern SPalNode* PalNodeList;
extern int32_t PalNodeBytes;

void Pal_Init(int count16, int count256);
void Pal_Shutdown();
SPalNode* Pal_Upload(int32_t key, uint16_t* colours, int flags, bool swap);
SPalNode* Pal_FindByOwner(int32_t key);
int32_t Pal_FreeUnused();
void Pal_GetColours(const SPalNode* node, uint16_t* buffer);
void Pal_SetColours(SPalNode* node, const uint16_t* colours);
int Pal_Alloc16();
int Pal_Alloc256();
void Pal_Free16(uint16_t paletteWord);
void Pal_Free256(uint16_t paletteWord);
void Pal_ReportUsage();
SPalNode* Pal_NewNode(int32_t key);
void Pal_DeleteNode(SPalNode* node);
// The two routines nothing in the game calls: a 256-colour row's palette word, and the palette
// word of the 256-colour area's first row.
uint16_t Pal_AllocVram256();
uint16_t Pal_FirstRowWord();
