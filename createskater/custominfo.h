// The custom skater record: everything that describes a created skater, one 232-byte record
// per custom skater slot (0 to 3, shown as skaters "A" to "D"), with the operations that give
// a slot its defaults and random looks and the start-up pass over every slot.
#pragma once
#include <cstddef>
#include <cstdint>

class CTextureSetDatabase;
class CTrickDb;

constexpr int CUSTOM_SLOTS = 4;
constexpr int CUSTOM_TEXSET_SLOTS = 7;
constexpr int CUSTOM_TEXTURE_PARTS = 9;
constexpr int CUSTOM_COLOURS = 36;

// One colour entry: hue offset in degrees, saturation and value scales (128 = unchanged) and
// a word carried along unread.
struct SCustomColour {
  int32_t hue;
  int32_t saturation;
  int32_t value;
  int32_t spare;
};

// Stored byte for byte in the career block, replay headers and loaded-skater copies.
struct SCustomInfo {
  char name[16];
  char hometown[16];
  int8_t age;
  int8_t pointsLeft;       // stat points to spend while in the initial revision (0-5)
  int8_t initialRevision;  // 1 while the stats are set from the free point pool
  uint8_t weight;          // percent of the base model's size, 70-145 in steps of 5
  int8_t style;            // 0-2: the style table added to the base stats
  int8_t stance;           // 0 regular, 1 goofy
  int8_t used;             // 1 once the slot holds a saved skater
  uint8_t capColour;       // entries of CustomColorTable
  uint8_t shirtColour;
  uint8_t sleeveColour;
  uint8_t pantsColour;
  uint8_t spare;
  int32_t bodyGroupVariants[4];  // head, torso, legs, board and wheels
  // Head, torso style, applied torso (the style or a logo of it), unused, legs, shins, shoes.
  int32_t textureSetIds[CUSTOM_TEXSET_SLOTS];
  // By texture part: head, cap, chest, upper arm, forearm, hand, thigh, shin, shoe.
  SCustomColour colours[CUSTOM_TEXTURE_PARTS];
};
static_assert(sizeof(SCustomInfo) == 232);
static_assert(offsetof(SCustomInfo, age) == 32);
static_assert(offsetof(SCustomInfo, weight) == 35);
static_assert(offsetof(SCustomInfo, used) == 38);
static_assert(offsetof(SCustomInfo, capColour) == 39);
static_assert(offsetof(SCustomInfo, pantsColour) == 42);
static_assert(offsetof(SCustomInfo, bodyGroupVariants) == 44);
static_assert(offsetof(SCustomInfo, textureSetIds) == 60);
static_assert(offsetof(SCustomInfo, colours) == 88);

// The four records, held in the career block.
extern SCustomInfo (&GCustomInfo)[CUSTOM_SLOTS];

// {hue in degrees, saturation, value}; entry 0 is "none".
extern const int32_t CustomColorTable[CUSTOM_COLOURS][3];
// Per style, added to the base stats in stat order; each row sums to 0.
extern const int8_t CustomStyleStatTables[3][10];

// The texture-set database a reset, random looks or build is working with; null otherwise.
extern CTextureSetDatabase* GBuildTexSetDb;

extern const char* const CustomDefaultHometown;

void Create_ResetCustomSkater(int slot, CTextureSetDatabase* texSets, CTrickDb* tricks);
void Create_RandomizeLooks(int slot, CTextureSetDatabase* texSets, CTrickDb* tricks);
// At start-up, before the career block is loaded: every custom row's slot reset.
void Create_InitCustomSkaters();
