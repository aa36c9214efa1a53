// Fuzz target: BMP pictures as the texture table reads them: 8- and 4-bit pictures in memory,
// the same bytes as a "NEWBMP" replacement found by name, and as a 24-bit "NEWTEX"
// replacement of a region texture, both read from a pack.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Pc/compress.h"
#include "Pc/display.h"
#include "Pc/hostfile.h"
#include "Pc/pack.h"
#include "Pc/texture.h"
#include "fuzz/fuzzsupport.h"
#include "tools/bmpwriter.h"

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A pack holding the bytes as NEWBMP/FUZZ.BMP and NEWTEX/00000001.BMP.
bool WritePack(const uint8_t* data, size_t size) {
  const size_t tables = 16 + 2 * 40 + 2 * 48;
  std::vector<uint8_t> pack(tables, 0);
  memcpy(pack.data(), "PKR2", 4);
  Put32(pack, 4, 1);
  Put32(pack, 8, 2);
  Put32(pack, 12, 2);
  const char* folders[2] = {"NEWBMP/", "NEWTEX/"};
  const char* files[2] = {"FUZZ.BMP", "00000001.BMP"};
  for (int i = 0; i < 2; i++) {
    size_t d = 16 + 40 * i;
    strcpy(reinterpret_cast<char*>(&pack[d]), folders[i]);
    Put32(pack, d + 32, static_cast<uint32_t>(16 + 80 + 48 * i));
    Put32(pack, d + 36, 1);
    size_t f = 16 + 80 + 48 * i;
    strcpy(reinterpret_cast<char*>(&pack[f]), files[i]);
    Put32(pack, f + 32, static_cast<uint32_t>(RESCOMP_NONE));
    Put32(pack, f + 36, static_cast<uint32_t>(tables));
    Put32(pack, f + 40, static_cast<uint32_t>(size));
    Put32(pack, f + 44, static_cast<uint32_t>(size));
  }
  pack.insert(pack.end(), data, data + size);
  FILE* out = fopen("fuzz.pkr", "wb");
  if (!out) return false;
  fwrite(pack.data(), 1, pack.size(), out);
  fclose(out);
  return PKR_LoadPack(PackPath) == 1;
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  qvfuzz::SetUpHostTextures();
  strcpy(PackPath, "fuzz.pkr");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size > (1 << 20)) return 0;
  // The pictures alone, no replacements.
  UseReplacementTextures = 0;
  PKR_UnloadPack(PackPath);
  AddToTextureTable3(data, static_cast<int32_t>(size), nullptr, 0, "plain.bmp");
  AddToTextureTable4(data, static_cast<int32_t>(size), nullptr, 0, "plain.bmp");
  // The same bytes found as replacements in the pack.
  // A good 8-bit and 4-bit picture whose replacement by name is the input.
  static const std::vector<uint8_t> kGood8 = qvbmp::WriteIndexed(2, 2, 8, {{10, 20, 30}}, {0, 0, 0, 0});
  static const std::vector<uint8_t> kGood4 = qvbmp::WriteIndexed(2, 2, 4, {{10, 20, 30}}, {0, 0, 0, 0});
  STextureNode node = {};
  if (WritePack(data, size)) {
    UseReplacementTextures = 1;
    AddToTextureTable3(kGood8.data(), static_cast<int32_t>(kGood8.size()), nullptr, 0, "fuzz.bmp");
    AddToTextureTable4(kGood4.data(), static_cast<int32_t>(kGood4.size()), nullptr, 0, "fuzz.bmp");
    uint16_t colours[256] = {0x801F};
    CreateD3DPalette(9, colours, 256);
    std::vector<uint8_t> record(sizeof(STextureRecord) + 16 * 16, 1);
    STextureRecord head = {0, 256, 9, 0, 16, 16};
    memcpy(record.data(), &head, sizeof(head));
    node.checksum = 1;
    AddSpoolTexture(reinterpret_cast<STextureRecord*>(record.data()), 9, &node);
  }
  FreeAllTexturesAndPalettes();
  return 0;
}
