// Animation packets of model files and their decoding into part transforms.
//
// A packet (the data of a chunk of tag 42 or 44, kept by the region as its animation table)
// starts with the animation count and a pair of words per animation: the offset of its frame
// data from the start of the packet, and its frame count (low 16 bits; for tag 42 the high 16
// bits are the key step - 1). Tag 42 holds ready part transforms, tag 44 six compressed
// channel streams per part (three absolute angles, three offsets from the parent) with the
// region's hierarchy chunk naming each part's parent.
//
// Packets are outside input: every count, offset and stream is checked against the bytes of
// the loaded file before it is read, and a bad packet is logged and refused (null result).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/vector.h"

// The six decoded channel values of one part for one frame.
struct SEulerPivot {
  int16_t angle[3];   // x, y, z in 4096ths of a turn
  int16_t offset[3];  // x, y, z in model units (1/16 world unit)
};
static_assert(sizeof(SEulerPivot) == 12);
static_assert(offsetof(SEulerPivot, offset) == 6);

// Render flag of an animated object: use its own stored part transforms.
constexpr uint16_t RF_OWN_TRANSFORMS = 0x0004;
// Mode-byte bit of an animated object drawn mirrored in x.
constexpr uint8_t ANIM_MODE_MIRRORED = 0x02;
// Play mode that cycles (the tween blends the last key back into key 0).
constexpr uint8_t ANIM_PLAY_CYCLE = 1;

constexpr int TWEEN_BUFFER_PARTS = 30;
constexpr uint16_t ANIM_NO_ROOT = 0xFFFF;

// The animation fields of an animated object: what the decoder, the tween and the hook
// queries read and keep. An animated object holds one of these; it starts zero-filled with
// the root index ANIM_NO_ROOT.
struct SAnimState {
  uint8_t region = 0;
  uint16_t renderFlags = 0;
  uint8_t mode = 0;                       // bit 1 mirrored
  SMatrix objectMatrix{};                 // rotation and position in whole units
  int32_t pos[3] = {0, 0, 0};             // 12 fraction bits
  SShortMatrix* partTransforms = nullptr; // stored transforms (RF_OWN_TRANSFORMS)
  uint16_t anim = 0;
  int16_t frame = 0;
  uint8_t playMode = 0;
  // Decode buffer: parts result transforms, then rows x parts SEulerPivot.
  SShortMatrix* decodeBuffer = nullptr;
  uint16_t* calcOrder = nullptr;
  uint16_t root = ANIM_NO_ROOT;
  // The animation and frame the buffer holds. Kept at full width so that an animation
  // above 255 or a frame above 127 never passes for another one.
  uint16_t lastAnim = 0;
  int16_t lastFrame = -1;
  uint8_t decoded = 0;                    // 1 while the rows hold lastAnim
  int32_t refusedAnim = -1;               // an animation whose streams were refused
  uint16_t bufferParts = 0;               // the shape the decode buffer was made for
  uint16_t bufferRows = 0;
  // Instance hierarchy (render/hierarchy.h).
  SShortMatrix* hierTransforms = nullptr;
  int16_t* linkRecords = nullptr;
  uint8_t* linkTable = nullptr;
  uint16_t linkCount = 0;
};

// The shared buffer of interpolated key-frame transforms.
extern SShortMatrix TweenBuffer[TWEEN_BUFFER_PARTS];

// The part transforms, one per part, of the object's animation and frame; null for a
// refused packet, animation or frame (logged).
SShortMatrix* Decomp_GetAnimTransform(SAnimState* object);

// Decodes one channel stream that must end before end, writing every frame's value stride
// values apart. Gives the address just past the stream, or null when the stream runs past
// end (bytes a delta merely looks ahead at count as 0, which leaves every value the same).
const uint8_t* Decomp_DecodeChannel(const uint8_t* stream, const uint8_t* end, int16_t* out,
                                    int stride, int frames);

// Frees the decode buffer and calculation order of an object (its destructor's part).
void Decomp_FreeBuffers(SAnimState* object);

// Interpolates the stored key frames of the object's animation into the tween buffer;
// false when refused.
bool M3dUtils_FillTweenBuffer(SAnimState* object);
// values int16 of parts first..first + count - 1 (12 per part), key step step, from the
// animation's frame data; false when refused.
bool M3dUtils_TweenParts(int values, int step, const uint8_t* animData, SAnimState* object,
                         int first, int count);

// The checked view of an object's packet that the decoder works from.
struct SAnimPacket {
  const uint8_t* data = nullptr;  // the count word
  uint32_t size = 0;              // bytes readable from data
  int32_t tag = 0;
  const uint8_t* hierarchy = nullptr;
  uint32_t hierarchySize = 0;     // bytes readable from hierarchy
  int parts = 0;
};
// The packet of a region, bounded by its loaded image; false (logged) when it has none or
// it does not lie inside the image.
bool Anim_RegionPacket(int region, SAnimPacket* packet);
// Frame count (low 16 bits) and key step (tag 42: high 16 bits + 1, else 1) of animation a,
// with its data offset; false when the pair table does not fit the packet.
bool Anim_Entry(const SAnimPacket& packet, int a, uint32_t* offset, uint32_t* frames,
                uint32_t* step);
