// The RIFF reader over a memory file: walking, finding, ascending, bounds.
#include <gtest/gtest.h>

#include <vector>

#include "platform/winmm/mmio.h"
#include "tools/wavfile.h"

namespace {

// RIFF images are built in memory, opened through MemFile and walked with descend, read, seek and
// ascend. MemFile keeps the bytes together with the handle opened on them and closes the handle
// before the bytes go away. Want prepares a search, mmioDescend fills in the chunk it finds, and
// that chunk is then passed as the parent that bounds the next search. The later tests damage
// sizes and headers to check that those bounds hold.
struct MemFile {
  std::vector<uint8_t> image;
  HMMIO h = nullptr;
  explicit MemFile(std::vector<uint8_t> bytes) : image(std::move(bytes)) {
    MMIOINFO info = {};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(image.data());
    info.cchBuffer = (LONG)image.size();
    h = mmioOpenA(nullptr, &info, MMIO_READ);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(info.wErrorRet, 0u);
  }
  ~MemFile() {
    if (h) mmioClose(h, 0);
  }
};

// Sets just the field a search compares: ckid for a plain chunk, fccType for a RIFF or LIST. The
// rest stays zero.
MMCKINFO Want(const char* id, const char* type = nullptr) {
  MMCKINFO ck = {};
  if (id) ck.ckid = mmioStringToFOURCCA(id, 0);
  if (type) ck.fccType = mmioStringToFOURCCA(type, 0);
  return ck;
}

}  // namespace

TEST(Mmio, FourCharacterCodes) {
  EXPECT_EQ(mmioStringToFOURCCA("RIFF", 0), FOURCC_RIFF);
  EXPECT_EQ(mmioStringToFOURCCA("MEM ", 0), FOURCC_MEM);
  // Short codes are filled up with blanks, and longer ones are cut after four characters.
  EXPECT_EQ(mmioStringToFOURCCA("fmt", 0), mmioFOURCC('f', 'm', 't', ' '));
  EXPECT_EQ(mmioStringToFOURCCA("wave", MMIO_TOUPPER), mmioFOURCC('W', 'A', 'V', 'E'));
  EXPECT_EQ(mmioStringToFOURCCA("datalong", 0), mmioFOURCC('d', 'a', 't', 'a'));
}

TEST(Mmio, OpensOnlyMemoryFilesForReading) {
  char bytes[4] = {};
  MMIOINFO info = {};
  info.fccIOProc = FOURCC_DOS;
  info.pchBuffer = bytes;
  info.cchBuffer = 4;
  EXPECT_EQ(mmioOpenA(nullptr, &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, (UINT)MMIOERR_CANNOTOPEN);
  info.fccIOProc = FOURCC_MEM;
  // The file type is right from here on, so the refusals come from the write mode, the null buffer
  // and the null info.
  EXPECT_EQ(mmioOpenA(nullptr, &info, MMIO_WRITE), nullptr);
  info.pchBuffer = nullptr;
  EXPECT_EQ(mmioOpenA(nullptr, &info, MMIO_READ), nullptr);
  EXPECT_EQ(mmioOpenA(nullptr, nullptr, MMIO_READ), nullptr);
}

TEST(Mmio, WalksChunksSkippingPadBytes) {
  using namespace wavfile;
  std::vector<uint8_t> inner;
  PutChunk(inner, "abcd", {1, 2, 3});  // odd: one pad byte follows
  PutChunk(inner, "note", {9, 8});
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "odd1", {7});
  std::vector<uint8_t> list;
  PutTag(list, "INFO");
  list.insert(list.end(), inner.begin(), inner.end());
  PutChunk(chunks, "LIST", list);
  PutChunk(chunks, "data", {10, 11, 12, 13});
  MemFile f(Riff("WAVE", chunks));

  MMCKINFO riff = Want(nullptr, "WAVE");
  ASSERT_EQ(mmioDescend(f.h, &riff, nullptr, MMIO_FINDRIFF), 0u);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  // The data starts after the 4-byte id and 4-byte size, and cksize counts the form type as well,
  // so only those 8 bytes are left out.
  EXPECT_EQ(riff.dwDataOffset, 8u);
  EXPECT_EQ(riff.cksize, f.image.size() - 8);

  MMCKINFO info = Want(nullptr, "INFO");
  ASSERT_EQ(mmioDescend(f.h, &info, &riff, MMIO_FINDLIST), 0u);
  MMCKINFO note = Want("note");
  // Getting here means stepping over abcd: 8 bytes of header, 3 of data and 1 of padding.
  ASSERT_EQ(mmioDescend(f.h, &note, &info, MMIO_FINDCHUNK), 0u);
  char buf[8] = {};
  EXPECT_EQ(mmioRead(f.h, buf, 2), 2);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(mmioAscend(f.h, &note, 0), 0u);
  // Nothing more inside the list: the search stops at its end, not in the next chunk.
  MMCKINFO data = Want("data");
  EXPECT_EQ(mmioDescend(f.h, &data, &info, MMIO_FINDCHUNK), (MMRESULT)MMIOERR_CHUNKNOTFOUND);
  // Ascending from the list puts the position behind it, where the next chunk of the RIFF is data.
  mmioAscend(f.h, &info, 0);
  ASSERT_EQ(mmioDescend(f.h, &data, &riff, MMIO_FINDCHUNK), 0u);
  EXPECT_EQ(data.cksize, 4u);
  // Reads stop at the end of the file.
  EXPECT_EQ(mmioRead(f.h, buf, 8), 4);
  // The chunk is the last in the file and holds 4 bytes, so a read of 8 returns 4 and the next one
  // 0.
  EXPECT_EQ(buf[3], 13);
  EXPECT_EQ(mmioRead(f.h, buf, 8), 0);
  EXPECT_EQ(mmioSeek(f.h, 0, SEEK_SET), 0);
  EXPECT_EQ(mmioSeek(f.h, 1, SEEK_END), -1);

  // Without a search flag the chunk at the current position is entered.
  mmioSeek(f.h, 12, SEEK_SET);
  MMCKINFO any = {};
  ASSERT_EQ(mmioDescend(f.h, &any, &riff, 0), 0u);
  EXPECT_EQ(any.ckid, mmioStringToFOURCCA("odd1", 0));
}

TEST(Mmio, RefusesChunksThatOverrunTheirParent) {
  using namespace wavfile;
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<uint8_t> big;
  PutChunk(big, "data", {1, 2, 3, 4}, 1000);  // claims more than the file holds
  std::vector<uint8_t> inner;
  PutChunk(inner, "data", {1, 2, 3, 4});
  std::vector<Case> cases = {
      {"riff larger than the file", Riff("WAVE", inner, 5000)},
      {"child larger than the file", Riff("WAVE", big)},
      {"riff without room for its type", Riff("WAVE", {}, 2)},
      {"truncated header", std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0}},
      {"empty", {}},
  };
  // A child that fits the file but not its parent.
  std::vector<uint8_t> tight = Riff("WAVE", inner, 4 + 8 + 2);
  // The RIFF claims 14 bytes: 4 of type, 8 of child header and 2 of data. The child has 4 data
  // bytes, so it ends 2 past its parent though the file holds them.
  cases.push_back({"child past the parent's end", tight});
  for (const Case& c : cases) {
    std::vector<uint8_t> image = c.image;
    image.push_back(0);  // a trailing byte, so that even the empty case has a buffer to open
    MemFile f(image);
    MMCKINFO riff = Want(nullptr, "WAVE");
    MMRESULT r = mmioDescend(f.h, &riff, nullptr, MMIO_FINDRIFF);
    // A RIFF that is accepted moves the check on to its child; a refusal at either level must give
    // the same code.
    if (r == 0) {
      MMCKINFO data = Want("data");
      r = mmioDescend(f.h, &data, &riff, MMIO_FINDCHUNK);
    }
    EXPECT_EQ(r, (MMRESULT)MMIOERR_CHUNKNOTFOUND) << c.what;
  }
}
