// Writer of RIFF WAVE files: a PCM sound as the game reads it, and the chunk pieces from which
// checks build damaged files. Shared by the sound synthesiser and the checks.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wavfile {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)tag[i]);
}

// The 16-byte format record of a PCM sound, or a longer one with a size word and extra bytes.
inline std::vector<uint8_t> FormatBody(int tag, int channels, uint32_t rate, int bits, int extraBytes = -1) {
  std::vector<uint8_t> b;
  int align = channels * bits / 8;
  Put16(b, (uint32_t)tag);
  Put16(b, (uint32_t)channels);
  Put32(b, rate);
  Put32(b, rate * (uint32_t)align);
  Put16(b, (uint32_t)align);
  Put16(b, (uint32_t)bits);
  if (extraBytes >= 0) {
    Put16(b, (uint32_t)extraBytes);
    b.insert(b.end(), (size_t)extraBytes, 0);
  }
  return b;
}

// One chunk: tag, size word (the body's length unless given), body, pad byte to an even size.
inline void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body,
                     int64_t sizeWord = -1) {
  PutTag(out, tag);
  Put32(out, sizeWord >= 0 ? (uint32_t)sizeWord : (uint32_t)body.size());
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
}

// A RIFF form around already made chunks (the size word is the form's length unless given).
inline std::vector<uint8_t> Riff(const char* formType, const std::vector<uint8_t>& chunks, int64_t sizeWord = -1) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, sizeWord >= 0 ? (uint32_t)sizeWord : (uint32_t)(chunks.size() + 4));
  PutTag(out, formType);
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// A whole PCM WAVE file of the given sample bytes.
inline std::vector<uint8_t> Pcm(int channels, uint32_t rate, int bits, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FormatBody(1, channels, rate, bits));
  PutChunk(chunks, "data", samples);
  return Riff("WAVE", chunks);
}

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  b.reserve(samples.size() * 2);
  for (int16_t s : samples) Put16(b, (uint16_t)s);
  return b;
}

inline std::vector<uint8_t> Pcm16(int channels, uint32_t rate, const std::vector<int16_t>& samples) {
  return Pcm(channels, rate, 16, Bytes16(samples));
}

inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace wavfile
