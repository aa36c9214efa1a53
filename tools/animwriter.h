// Writer of animation packets (the data of model-file chunks 42 and 44) and of the hierarchy
// chunk, from the same description as the decoder: the animation count, a pair of words per
// animation (offset of its frame data from the start of the packet, frame count with the key
// step - 1 in the high 16 bits for stored transforms), then the frame data back to back.
// Used by the tests, the fuzz seeds and the benchmark.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace animw {

// One part transform as stored: 9 rotation values row by row (4096 = 1.0), 3 translation.
struct Transform {
  int16_t m[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
  int16_t t[3] = {0, 0, 0};
};

inline void Put16(std::vector<uint8_t>& o, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  o.push_back(static_cast<uint8_t>(u));
  o.push_back(static_cast<uint8_t>(u >> 8));
}
inline void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; i++) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Set32(std::vector<uint8_t>& o, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) o[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An animation of either packet: its frame count word and its frame data bytes.
struct Animation {
  uint32_t frames = 0;   // 0: not loaded
  uint32_t keyStep = 1;  // stored transforms only
  std::vector<uint8_t> data;
};

// Count, pair table, then each animation's bytes in order (each 4-aligned).
inline std::vector<uint8_t> Packet(const std::vector<Animation>& anims) {
  std::vector<uint8_t> o;
  Put32(o, static_cast<uint32_t>(anims.size()));
  for (size_t a = 0; a < anims.size(); a++) {
    Put32(o, 0);
    Put32(o, (anims[a].frames & 0xFFFF) | ((anims[a].keyStep - 1) << 16));
  }
  for (size_t a = 0; a < anims.size(); a++) {
    while (o.size() & 3) o.push_back(0);
    Set32(o, 4 + 8 * a, static_cast<uint32_t>(o.size()));
    o.insert(o.end(), anims[a].data.begin(), anims[a].data.end());
  }
  // Room for the look-ahead of the last bit-stream delta.
  o.push_back(0);
  o.push_back(0);
  while (o.size() & 3) o.push_back(0);
  return o;
}

// Frame data of stored transforms: keys x parts transforms, key-major (every frame when the
// key step is 1).
inline Animation StoredAnimation(uint32_t frames, uint32_t keyStep,
                                 const std::vector<std::vector<Transform>>& keys) {
  Animation a;
  a.frames = frames;
  a.keyStep = keyStep;
  for (const auto& key : keys)
    for (const Transform& t : key) {
      for (int16_t v : t.m) Put16(a.data, v);
      for (int16_t v : t.t) Put16(a.data, v);
    }
  return a;
}

// Channel streams. The header byte holds the type (low nibble) and the key spacing - 1.
inline std::vector<uint8_t> ZeroStream() { return {0x0F}; }
inline std::vector<uint8_t> ConstStream(int16_t v) {
  std::vector<uint8_t> o{0x0E};
  Put16(o, v);
  return o;
}
// The key frames of a channel with spacing m: 0, m, 2m, ..., and the last frame when the
// frames after the last whole interval are not empty.
inline std::vector<int> KeyFrames(int frames, int m) {
  std::vector<int> k;
  for (int f = 0; f < frames; f += m) k.push_back(f);
  if (frames > 0 && k.back() != frames - 1) k.push_back(frames - 1);
  return k;
}
// Type 0: the key values as int16.
inline std::vector<uint8_t> KeyStream(const std::vector<int16_t>& values, int m) {
  std::vector<uint8_t> o{static_cast<uint8_t>((m - 1) << 4)};
  for (int f : KeyFrames(static_cast<int>(values.size()), m)) Put16(o, values[f]);
  return o;
}
// Types 1..13: first value, then the key-to-key deltas as width-bit fields, MSB first. Deltas
// that do not fit the width are written truncated (a hostile stream for the checks).
inline std::vector<uint8_t> DeltaStream(const std::vector<int16_t>& values, int m, int width) {
  std::vector<uint8_t> o{static_cast<uint8_t>(((m - 1) << 4) | (width - 1))};
  Put16(o, values[0]);
  std::vector<int> keys = KeyFrames(static_cast<int>(values.size()), m);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 1; i < keys.size(); i++) {
    int32_t delta = static_cast<int16_t>(values[keys[i]] - values[keys[i - 1]]);
    for (int b = width - 1; b >= 0; b--) {
      acc = (acc << 1) | ((static_cast<uint32_t>(delta) >> b) & 1);
      if (++bits == 8) {
        o.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        bits = 0;
      }
    }
  }
  if (bits) o.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  return o;
}

// A compressed animation: per part six streams (angles x, y, z, offsets x, y, z).
inline Animation CompressedAnimation(uint32_t frames,
                                     const std::vector<std::vector<std::vector<uint8_t>>>& parts) {
  Animation a;
  a.frames = frames;
  for (const auto& part : parts)
    for (const auto& stream : part) a.data.insert(a.data.end(), stream.begin(), stream.end());
  return a;
}

// Hierarchy chunk: one uint16 parent index per part; the root is its own parent.
inline std::vector<uint8_t> Hierarchy(const std::vector<uint16_t>& parents) {
  std::vector<uint8_t> o;
  for (uint16_t p : parents) Put16(o, static_cast<int16_t>(p));
  while (o.size() & 3) o.push_back(0);
  return o;
}

}  // namespace animw
