/*
 * Serves reads and seeks from a caller's memory image and walks the RIFF chunks in it. One
 * position per handle ties the calls together: mmioDescend leaves it at the contents of the chunk
 * it finds, mmioRead moves it on, and mmioAscend sets it past the chunk, ready for the next
 * sibling. The position never exceeds the size, which the subtraction in mmioRead relies on.
 */
#include "platform/winmm/mmio.h"

#include <cstring>

struct MMIOFILE {
  // Borrowed from the caller; mmioClose frees only the handle.
  const uint8_t* data;
  uint32_t size;
  uint32_t pos;
};

namespace {

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

// End of a chunk with its pad byte, held within limit.
uint64_t ChunkEnd(uint64_t dataOffset, uint64_t size, uint64_t limit) {
  // An odd size is followed by one pad byte: offset 20 and size 5 end at 26, or at 25 if that is
  // the limit.
  uint64_t end = dataOffset + size + (size & 1);
  return end > limit ? limit : end;
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
  if (!info || info->fccIOProc != FOURCC_MEM || fileName) {
    if (info) info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  if ((flags & (MMIO_WRITE | MMIO_READWRITE)) || !info->pchBuffer || info->cchBuffer < 0) {
    info->wErrorRet = MMIOERR_CANNOTOPEN;
    return nullptr;
  }
  HMMIO file = new MMIOFILE{reinterpret_cast<const uint8_t*>(info->pchBuffer), (uint32_t)info->cchBuffer, 0};
  info->wErrorRet = MMSYSERR_NOERROR;
  info->hmmio = file;
  return file;
}

MMRESULT mmioClose(HMMIO file, UINT) {
  if (!file) return MMSYSERR_INVALPARAM;
  delete file;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO file, char* buffer, LONG bytes) {
  if (!file || bytes < 0 || (!buffer && bytes > 0)) return -1;
  uint32_t n = file->size - file->pos;
  if ((uint32_t)bytes < n) n = (uint32_t)bytes;
  if (n) memcpy(buffer, file->data + file->pos, n);
  file->pos += n;
  return (LONG)n;
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
  if (!file) return -1;
  int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? file->pos : origin == SEEK_END ? file->size : -1;
  if (base < 0) return -1;
  int64_t to = base + offset;
  // The end itself is a valid position; a read there returns 0.
  if (to < 0 || to > file->size) return -1;
  file->pos = (uint32_t)to;
  return (LONG)to;
}

MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  uint64_t limit = file->size;
  if (parent) {
    uint64_t parentEnd = (uint64_t)parent->dwDataOffset + parent->cksize;
    if (parentEnd < limit) limit = parentEnd;
  }
  FOURCC wantId = chunk->ckid;
  FOURCC wantType = chunk->fccType;
  uint64_t pos = file->pos;
  // Each step moves past a whole chunk header, so the walk ends.
  while (pos + 8 <= limit) {
    const uint8_t* p = file->data + pos;
    FOURCC id = Read32(p);
    uint32_t size = Read32(p + 4);
    uint64_t dataOffset = pos + 8;
    // The search ends here, because the next header is found only through this size.
    if (dataOffset + size > limit) break;  // overruns its parent or the file
    bool isList = id == FOURCC_RIFF || id == FOURCC_LIST;
    FOURCC type = 0;
    if (isList) {
      // The type fills the first 4 data bytes, so a shorter list has none to read.
      if (size < 4) break;
      type = Read32(p + 8);
    }
    // With no find flag the first chunk is taken, whatever its id.
    bool match = true;
    if (flags & MMIO_FINDCHUNK) {
      match = id == wantId;
    } else if (flags & MMIO_FINDRIFF) {
      match = id == FOURCC_RIFF && type == wantType;
    } else if (flags & MMIO_FINDLIST) {
      match = id == FOURCC_LIST && type == wantType;
    }
    if (match) {
      chunk->ckid = id;
      chunk->cksize = size;
      chunk->fccType = type;
      chunk->dwDataOffset = (DWORD)dataOffset;
      chunk->dwFlags = 0;
      // For a RIFF or LIST the position also passes the type and lands on the first child: a RIFF
      // at 0 has its data at 8 and leaves the position at 12.
      file->pos = (uint32_t)(dataOffset + (isList ? 4 : 0));
      return MMSYSERR_NOERROR;
    }
    if (!(flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST))) break;
    pos = ChunkEnd(dataOffset, size, limit);
  }
  return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT) {
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  if (chunk->dwDataOffset > file->size) return MMIOERR_CANNOTSEEK;
  // Counted from the chunk's data, not the current position, so it does not matter how much was
  // read: offset 20 and size 16 lead to 36.
  file->pos = (uint32_t)ChunkEnd(chunk->dwDataOffset, chunk->cksize, file->size);
  return MMSYSERR_NOERROR;
}

FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags) {
  // Blanks fill a short text: "fmt" becomes "fmt ".
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && text && text[i]; i++) {
    c[i] = text[i];
    if ((flags & MMIO_TOUPPER) && c[i] >= 'a' && c[i] <= 'z') c[i] = (char)(c[i] - 'a' + 'A');
  }
  return mmioFOURCC(c[0], c[1], c[2], c[3]);
}
