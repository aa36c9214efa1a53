// Console-era 2D routines: a pseudo-random step, a per-player query, loaders that turn 8-bit
// BMP pictures into 15-bit console images and colour tables for the console's frame memory
// (which the PC does not have: the loads go nowhere), and builders of flat rectangles and clip
// rectangles at successive depths of the view table.
#pragma once
#include <cstdint>

struct STextureNode;

// The seed shared with two menu routines.
extern int32_t Prim2dSeed;
// The 2D depth counter: 4095 after Prim2d_ResetDepth, one less for each primitive added.
extern int32_t Prim2dDepth;
// The second word Prim2d_ResetDepth clears.
extern int32_t Prim2dDepthSpare;

// Console 15-bit colour: red in bits 0-4, green 5-9, blue 10-14; bit 15 marks opaque black.
constexpr uint16_t PRIM2D_OPAQUE_BLACK = 0x8000;

int Prim2d_PlayerQueryStub(int player);
// Advances the seed; returns 0.
int Prim2d_RandomStep(int32_t value);
void Prim2d_ResetDepth();
// An opaque flat quad at view-table entry = the depth counter (corners scaled to the window).
void Prim2d_AddFlatRectAtDepth(int x, int y, int w, int h, int red, int green, int blue);
// A draw-area primitive linked the same way.
void Prim2d_AddDrawAreaAtDepth(int x, int y, int w, int h);

// The converted palette of an 8-bit picture and where its transparent key was (-1: none).
struct SPrim2dPalette {
  uint16_t colours[256];
  int32_t transparent;
};

// An 8-bit picture of size bytes as an image of palette indices, top row first, every row
// padded to a multiple of 4 bytes with the transparent index, with its converted colour table.
// Both go to the console's frame memory (nowhere here); the image is a new pool block that the
// caller frees with Mem_Free. Returns 0 (and logs) for a picture that is not 8-bit or damaged.
int Prim2d_BmpToClutImage(const uint8_t* bmp, int32_t size, const char* name, uint8_t** image, int* width,
                          int* height, int* clutId);
// The same from a file read through the file layer ("\nFile %s not found", "\nNot enough
// memory to load %s").
int Prim2d_LoadBmpClut(const char* name, uint8_t** image, int* width, int* height, int* clutId);
// A 15-bit image (row length the padded width) of an 8-bit picture in memory; the doubled form
// writes every row twice. A new pool block, or null when the picture is refused.
uint16_t* Prim2d_BmpToImage(const uint8_t* bmp, int32_t size, int* width, int* height);
uint16_t* Prim2d_BmpToImageDoubled(const uint8_t* bmp, int32_t size, int* width, int* height);
// Sets bit 15 on every non-zero entry of a colour table in frame memory.
void Prim2d_SetClutStp(int clutId);
// A textured quad of the texture's source rectangle at (x, y), its page in 15-bit direct colour
// for depth 16, else in 8-bit mode, handed to the console library's draw call.
void Prim2d_DrawSprite(const STextureNode* texture, int x, int y, int depth, int value);

// The palette conversion of all the loaders: a colour table of count entries of blue, green,
// red and a spare byte.
void Prim2d_ConvertPalette(const uint8_t* entries, int count, SPrim2dPalette* out);
