// Fuzz target: the RIFF reader and the WAV parse of the sound library.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Pc/soundlib.h"
#include "platform/winmm/mmio.h"

// Walks every chunk of a RIFF form and reads each one whole, as far as the reader allows.
static void WalkChunks(const uint8_t* data, size_t size) {
  MMIOINFO info;
  memset(&info, 0, sizeof(info));
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = const_cast<char*>(reinterpret_cast<const char*>(data));
  info.cchBuffer = (LONG)size;
  HMMIO file = mmioOpenA(nullptr, &info, MMIO_READ);
  if (!file) return;
  MMCKINFO riff;
  memset(&riff, 0, sizeof(riff));
  if (mmioDescend(file, &riff, nullptr, 0) == MMSYSERR_NOERROR) {
    static char buffer[4096];
    MMCKINFO chunk;
    for (int i = 0; i < 1000; i++) {
      memset(&chunk, 0, sizeof(chunk));
      if (mmioDescend(file, &chunk, &riff, 0) != MMSYSERR_NOERROR) break;
      LONG want = chunk.cksize < sizeof(buffer) ? (LONG)chunk.cksize : (LONG)sizeof(buffer);
      mmioRead(file, buffer, want);
      mmioAscend(file, &chunk, 0);
    }
  }
  mmioClose(file, 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x100000) return 0;
  WalkChunks(data, size);
  WAVEFORMATEX format;
  DWORD samples = 0;
  uint8_t* out = Wav_Parse(data, (DWORD)size, &format, &samples);
  if (out) {
    // The samples lie within the image.
    if (samples > size) __builtin_trap();
    delete[] out;
  }
  return 0;
}
