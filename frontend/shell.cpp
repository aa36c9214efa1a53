#include "frontend/shell.h"

#include <cstring>

#include "core/gamemain.h"
#include "core/crowd.h"
#include "core/fileio.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/init.h"
#include "core/memory.h"
#include "Pc/display.h"
#include "Pc/log.h"

int GShellMusicVoice = -1;

namespace {

const SDeck Decks[1][2] = {{{"d1bdk0.bmp", "Plain"}, {"d1bdk1.bmp", "Stripes"}}};

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A 4- or 8-bit uncompressed BMP in memory, checked against its size.
struct SPicture {
  int width = 0, height = 0, bits = 0;
  bool bottomUp = true;
  const uint8_t* palette = nullptr;  // B, G, R, 0 per colour
  int colours = 0;
  const uint8_t* pixels = nullptr;
  int rowBytes = 0;
};

bool ParseBmp(const uint8_t* data, int32_t size, SPicture* out) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t pixelOffset = U32(data + 10);
  uint32_t infoSize = U32(data + 14);
  int32_t width = static_cast<int32_t>(U32(data + 18));
  int32_t height = static_cast<int32_t>(U32(data + 22));
  int bits = U16(data + 28);
  if (infoSize < 40 || U32(data + 30) != 0 || (bits != 4 && bits != 8)) return false;
  if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096) return false;
  int colours = static_cast<int>(U32(data + 46));
  if (colours == 0 || colours > (1 << bits)) colours = 1 << bits;
  uint64_t paletteEnd = 14ull + infoSize + 4ull * colours;
  out->rowBytes = ((width * bits + 31) / 32) * 4;
  out->height = height < 0 ? -height : height;
  if (paletteEnd > uint64_t(size) || pixelOffset > uint64_t(size) ||
      uint64_t(pixelOffset) + uint64_t(out->rowBytes) * out->height > uint64_t(size))
    return false;
  out->width = width;
  out->bits = bits;
  out->bottomUp = height > 0;
  out->palette = data + 14 + infoSize;
  out->colours = colours;
  out->pixels = data + pixelOffset;
  return true;
}

int ColourIndex(const SPicture& p, int x, int y) {
  const uint8_t* row = p.pixels + size_t(p.bottomUp ? p.height - 1 - y : y) * p.rowBytes;
  if (p.bits == 8) return row[x];
  uint8_t b = row[x >> 1];
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

// Writes the picture, stretched to the whole back buffer, as 5-6-5 pixels, and shows it.
void PresentPicture(const SPicture& p) {
  if (!pBackBuffer || !pPrimarySurface) return;
  uint16_t colours[256];
  for (int i = 0; i < 256; i++) {
    if (i >= p.colours) {
      colours[i] = 0;
      continue;
    }
    const uint8_t* q = p.palette + 4 * i;
    colours[i] = static_cast<uint16_t>((q[2] >> 3) << 11 | (q[1] >> 2) << 5 | (q[0] >> 3));
  }
  DDSURFACEDESC2 desc;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  if (pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return;
  int w = static_cast<int>(desc.dwWidth), h = static_cast<int>(desc.dwHeight);
  for (int y = 0; y < h; y++) {
    uint16_t* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + size_t(y) * desc.lPitch);
    int sy = static_cast<int>(int64_t(y) * p.height / h);
    for (int x = 0; x < w; x++) out[x] = colours[ColourIndex(p, static_cast<int>(int64_t(x) * p.width / w), sy)];
  }
  pBackBuffer->Unlock(nullptr);
  pPrimarySurface->Flip(nullptr, DDFLIP_WAIT);
}

}  // namespace

// The stand-in shell has one screen: it launches the first level as a practice game for one
// player and returns when the player leaves it.
void FrontEnd2_Run() {
  GGameType = 2;
  GNumPlayers = 1;
  FrontEnd2_LaunchLevel(0);
}

void FrontEnd2_LaunchLevel(int level) {
  Init_HardReset();
  LaunchGame(level);
}

const SDeck* FrontEnd2_GetDeck(int set, int deck) {
  if (set != 0) {
    QASSERT(0, "illegal set number");
    return nullptr;
  }
  if (deck < 0 || deck > 1) {
    QASSERT(0, "illegal deck number");
    return nullptr;
  }
  return &Decks[set][deck];
}

void Front_ShowBitmap(const char* fileName) {
  uint8_t* data = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1));
  if (!data) return;
  SPicture picture;
  if (ParseBmp(data, Mem_GetAllocSize(data), &picture)) {
    for (int frame = 0; frame < 2; frame++) PresentPicture(picture);
  } else {
    Log_Printf("%s is not a 4- or 8-bit picture\n", fileName);
  }
  Mem_Free(data);
}

