/*
 * Checks the resource compressors and the pack reader, with packs built in memory and written to a
 * scratch folder. The compression tests go through the scheme tables and compare exact bytes,
 * round trips, damaged input and the choice of the best scheme. The pack tests read resources by
 * folder and name; one pack's tables stay loaded between calls, and a read that names another pack
 * loads that one first. Lookups are held against a plain linear search, and damaged packs must be
 * refused with a reason in the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Pc/compress.h"
#include "Pc/pack.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"

using qvtest::Bytes;
using qvtest::PackFile;

namespace {

// The scheme is used directly as a table index, so it must be BIBD, WIBD or ZLIB; NONE and OPT are
// negative and have no entry. The compressor's buffer belongs to the caller and is freed here
// after the copy.
std::vector<uint8_t> Compress(int32_t scheme, const std::vector<uint8_t>& data) {
  int32_t size = -1;
  uint8_t* out = RescompCompressors[scheme](data.data(), static_cast<int32_t>(data.size()), &size);
  EXPECT_NE(out, nullptr);
  std::vector<uint8_t> v(out, out + (out ? size : 0));
  free(out);
  return v;
}

// The stored bytes do not carry their unpacked size, so the caller has to give it. A refusal and
// an empty result both come back as an empty vector; the ok flag tells them apart.
std::vector<uint8_t> Decompress(int32_t scheme, const std::vector<uint8_t>& stored, int32_t size,
                                bool* ok = nullptr) {
  uint8_t* out = RescompDecompressors[scheme](stored.data(), static_cast<int32_t>(stored.size()),
                                              size, "X");
  if (ok) *ok = out != nullptr;
  std::vector<uint8_t> v;
  if (out) v.assign(out, out + size);
  free(out);
  return v;
}

// Level-like bytes: runs of zeros and repeated values between stretches of noise.
std::vector<uint8_t> MixedData(size_t n, uint32_t seed) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    // Stretches are 1 to 300 bytes long, so some runs pass the 255 that one BIBD run can hold. The
    // last stretch may overshoot the size, and the resize after the loop cuts it off.
    size_t len = 1 + rng() % 300;
    if (rng() % 2) {
      v.insert(v.end(), len, static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng()));
    } else {
      for (size_t i = 0; i < len; ++i) v.push_back(static_cast<uint8_t>(rng()));
    }
  }
  v.resize(n);
  return v;
}

std::string LogText() { return qvtest::ReadFile("QVPCERR.LOG"); }

}  // namespace

TEST(Compress, RunLengthGoldenBytes) {
  // BIBD stores pairs of a count byte and a value. A count stops at 255, so 256 equal bytes become
  // 255 + 1 and 300 become 255 + 45.
  EXPECT_EQ(Compress(RESCOMP_BIBD, std::vector<uint8_t>(256, 7)),
            (std::vector<uint8_t>{0xFF, 7, 0x01, 7}));
  EXPECT_EQ(Compress(RESCOMP_BIBD, std::vector<uint8_t>(300, 9)),
            (std::vector<uint8_t>{0xFF, 9, 45, 9}));
  EXPECT_EQ(Compress(RESCOMP_BIBD, Bytes("aab")), (std::vector<uint8_t>{2, 'a', 1, 'b'}));
  // WIBD has a two-byte count, low byte first, then the value. 65536 is one more than a count can
  // hold and splits into 65535 + 1; 300 is 0x012C and is written as 2C 01.
  EXPECT_EQ(Compress(RESCOMP_WIBD, std::vector<uint8_t>(65536, 3)),
            (std::vector<uint8_t>{0xFF, 0xFF, 3, 0x01, 0x00, 3}));
  EXPECT_EQ(Compress(RESCOMP_WIBD, std::vector<uint8_t>(300, 1)),
            (std::vector<uint8_t>{0x2C, 0x01, 1}));
  // ZLIB is one zlib stream at the default level: header 78 9C.
  std::vector<uint8_t> z = Compress(RESCOMP_ZLIB, std::vector<uint8_t>(1000, 'q'));
  ASSERT_GE(z.size(), 6u);
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0x9C);
}

TEST(Compress, EverySchemeRoundTrips) {
  // Sizes around the limits of the formats: 255 equal bytes just fill one BIBD run, and 65537
  // zeros need a second WIBD run of 2. The mixed data adds many short and long runs in a row.
  const std::vector<std::vector<uint8_t>> inputs = {
      {42},
      Bytes("abcabcabc"),
      std::vector<uint8_t>(65537, 0),
      std::vector<uint8_t>(255, 0xAA),
      MixedData(100000, 1),
      MixedData(4097, 2),
  };
  for (int32_t scheme = RESCOMP_BIBD; scheme <= RESCOMP_ZLIB; ++scheme) {
    for (const auto& in : inputs) {
      if (scheme == RESCOMP_ZLIB && in.size() == 1) continue;  // no room in 1.5 x 1 byte
      std::vector<uint8_t> stored = Compress(scheme, in);
      bool ok = false;
      EXPECT_EQ(Decompress(scheme, stored, static_cast<int32_t>(in.size()), &ok), in)
          << "scheme " << scheme << " size " << in.size();
      EXPECT_TRUE(ok);
    }
  }
}

TEST(Compress, RunsAreCutAtTheSizeAndShortRunsLeaveZeros) {
  // A run that would pass the size is cut there; the runs after it are ignored.
  std::vector<uint8_t> runs = {3, 'a', 5, 'b', 2, 'c'};
  // Three "a" leave room for three of the five "b", and the "c" run is not reached.
  EXPECT_EQ(Decompress(RESCOMP_BIBD, runs, 6), Bytes("aaabbb"));
  std::vector<uint8_t> wruns = {3, 0, 'a', 5, 0, 'b', 2, 0, 'c'};
  EXPECT_EQ(Decompress(RESCOMP_WIBD, wruns, 4), Bytes("aaab"));
  // Runs that cover less than the size leave zero bytes; a partial last run is ignored.
  EXPECT_EQ(Decompress(RESCOMP_BIBD, {2, 'x', 9}, 4), (std::vector<uint8_t>{'x', 'x', 0, 0}));
  EXPECT_EQ(Decompress(RESCOMP_WIBD, {1, 0, 'y', 4, 0}, 3), (std::vector<uint8_t>{'y', 0, 0}));
  // Long runs written as words next to short ones.
  std::vector<uint8_t> mixed = {200, 1, 1, 2, 16, 3, 17, 4};
  std::vector<uint8_t> want(200, 1);
  want.push_back(2);
  want.insert(want.end(), 16, 3);
  want.insert(want.end(), 17, 4);
  EXPECT_EQ(Decompress(RESCOMP_BIBD, mixed, static_cast<int32_t>(want.size())), want);
}

TEST(Compress, DamagedZlibStreamsAreRefusedWithTheirMessage) {
  std::vector<uint8_t> data = MixedData(5000, 3);
  std::vector<uint8_t> stored = Compress(RESCOMP_ZLIB, data);
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t size;
    const char* message;
  };
  std::vector<uint8_t> flipped = stored;
  // Damages a byte in the middle and the last byte, which belongs to the checksum that ends a zlib
  // stream.
  flipped[flipped.size() / 2] ^= 0x55;
  flipped[flipped.size() - 1] ^= 0x55;
  std::vector<uint8_t> badHeader = stored;
  // The low four bits of the first byte name the method, and zlib knows 8; 0x12 gives 2.
  badHeader[0] = 0x12;
  // The first case is an intact stream with room for one byte too few, and it must be told apart
  // from bad data by its message. The halved stream has room enough, so it must be reported as
  // invalid.
  const Case cases[] = {
      {stored, 4999, "decompressZLIB(): Decompressed data buffer is too small!\n"},
      {std::vector<uint8_t>(stored.begin(), stored.begin() + stored.size() / 2), 5000,
       "decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n"},
      {badHeader, 5000, "decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n"},
      {flipped, 5000, "decompressZLIB(): ZLIB uncompress() routine says data is invalid!\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    bool ok = true;
    Decompress(RESCOMP_ZLIB, c.bytes, c.size, &ok);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    // The whole output is compared, so a second message would also fail the test.
    EXPECT_EQ(out, c.message);
  }
}

TEST(Compress, BestSchemeAndItsTies) {
  // One byte: BIBD 2, WIBD 3, ZLIB fails for want of room and keeps 1: NONE wins the tie.
  uint8_t one = 5;
  testing::internal::CaptureStdout();
  // No size can be -99, so the check below proves that the call stored its result.
  int32_t best = -99;
  EXPECT_EQ(RESCOMP_ChooseBestScheme(&one, 1, &best), RESCOMP_NONE);
  fflush(stdout);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "compressZLIB(): Destination (compressed) buffer is not large enough!\n"),
            std::string::npos);
  EXPECT_EQ(best, 1);
  EXPECT_EQ(RESCOMP_CompressionSize(&one, 1, RESCOMP_BIBD), 2);
  // An unknown scheme gives -1 as its size, while NONE gives the size of the data itself.
  EXPECT_EQ(RESCOMP_CompressionSize(&one, 1, -3), -1);
  EXPECT_EQ(RESCOMP_CompressionSize(&one, 1, RESCOMP_NONE), 1);
  // Long runs: BIBD beats WIBD on 255 equal bytes (2 against 3).
  std::vector<uint8_t> run(255, 1);
  EXPECT_EQ(RESCOMP_ChooseBestScheme(run.data(), 255, &best), RESCOMP_BIBD);
  EXPECT_EQ(best, 2);
  std::vector<uint8_t> longRun(60000, 1);
  // 60000 equal bytes take 236 BIBD runs, 472 bytes, against a single WIBD run of 3 bytes.
  EXPECT_EQ(RESCOMP_ChooseBestScheme(longRun.data(), 60000, &best), RESCOMP_WIBD);
  EXPECT_EQ(best, 3);
}

TEST(Compress, CompressAndDecompressResource) {
  SPkrFileEntry e = qvtest::FileEntry("A.BIN", RESCOMP_OPT, 0, 4, 0);
  // The buffer must come from malloc, because the calls below are told by their last argument to
  // free their input.
  uint8_t* data = static_cast<uint8_t*>(malloc(4));
  memset(data, 1, 4);
  testing::internal::CaptureStdout();
  // OPT is a request to choose and no scheme to pack with, so the choice must be made before this
  // call. Here the call prints an error, falls back to NONE and returns the same buffer.
  uint8_t* stored = RESCOMP_CompressResource(&e, data, 1);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: RESCOMP_CompressResource(): compression = OPTIMAL!\n");
  EXPECT_EQ(stored, data);
  EXPECT_EQ(e.compression, RESCOMP_NONE);
  EXPECT_EQ(e.storedSize, 4);
  // NONE hands back the very buffer.
  EXPECT_EQ(RESCOMP_DecompressResource(&e, stored, 1), stored);
  e.compression = RESCOMP_BIBD;
  uint8_t* packed = RESCOMP_CompressResource(&e, stored, 1);
  // Four equal bytes are one BIBD run: the count 4 and the value 1.
  EXPECT_EQ(e.storedSize, 2);
  // The compressed buffer is freed by this call, so the result is the one buffer left to free.
  uint8_t* back = RESCOMP_DecompressResource(&e, packed, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(memcmp(back, "\1\1\1\1", 4), 0);
  free(back);
  // A scheme outside the table is refused, and the input is freed as asked.
  e.compression = 7;
  EXPECT_EQ(RESCOMP_DecompressResource(&e, static_cast<uint8_t*>(malloc(2)), 1), nullptr);
}

class PackTest : public testing::Test {
 protected:
  void Write(const std::vector<PackFile>& files, const char* path = "t.pkr", int32_t align = 1) {
    qvtest::WriteBytes(path, qvtest::BuildPackImage(files, align));
  }
  // Reads through the named pack, whichever one was loaded before. "<null>" marks a refusal or a
  // missing resource, which keeps it apart from an empty resource that reads as "". The string
  // length is the unpacked size from the entry, so resources with zero bytes inside compare in
  // full.
  std::string Read(const char* folder, const char* name, const char* path = "t.pkr") {
    SPkrFileEntry e{};
    uint8_t* data = PKR_ReadResource(path, folder, name, &e, 1);
    if (!data) return "<null>";
    std::string s(reinterpret_cast<char*>(data), e.size);
    free(data);
    return s;
  }
  qvtest::ScratchDir dir;
};

TEST_F(PackTest, ReadsResourcesOfEverySchemeWithoutRegardToCase) {
  std::vector<uint8_t> big = MixedData(20000, 4);
  Write({{"data/", "ONE.TXT", Bytes("first"), RESCOMP_NONE},
         {"data/levels/", "lower.trg", Bytes(std::string(600, 'z')), RESCOMP_BIBD},
         {"data/", "WIBD.BIN", big, RESCOMP_WIBD},
         {"data/", "ZLIB.BIN", big, RESCOMP_ZLIB},
         {"data/", "EMPTY.DAT", {}, RESCOMP_NONE}},
        "t.pkr", 2048);
  ASSERT_EQ(PKR_LoadPack("t.pkr"), 1);
  EXPECT_EQ(Read("data/", "one.txt"), "first");
  EXPECT_EQ(Read("DATA/", "One.Txt"), "first");
  EXPECT_EQ(Read("data/LEVELS/", "LOWER.TRG"), std::string(600, 'z'));
  EXPECT_EQ(Read("data/", "wibd.bin"), std::string(big.begin(), big.end()));
  EXPECT_EQ(Read("data/", "zlib.bin"), std::string(big.begin(), big.end()));
  EXPECT_EQ(Read("data/", "EMPTY.DAT"), "");
  // The folder matches, the name does not: nothing, and no other folder is searched.
  EXPECT_EQ(Read("data/", "lower.trg"), "<null>");
  // Folder names are compared whole, and the closing slash is part of the name.
  EXPECT_EQ(Read("data", "one.txt"), "<null>");
  // Without decompression the stored bytes come back.
  SPkrFileEntry e{};
  uint8_t* raw = PKR_ReadResource("t.pkr", "data/levels/", "lower.trg", &e, 0);
  ASSERT_NE(raw, nullptr);
  // 600 bytes make three runs of 255, 255 and 90, so 6 bytes are stored, and the first count is
  // 255.
  EXPECT_EQ(e.storedSize, 6);
  EXPECT_EQ(raw[0], 255);
  EXPECT_EQ(raw[1], 'z');
  free(raw);
}

TEST_F(PackTest, LoadingTheSamePathKeepsTheTablesAnotherPathReloads) {
  Write({{"a/", "X.BIN", Bytes("x")}});
  Write({{"b/", "Y.BIN", Bytes("y")}}, "other.pkr");
  ASSERT_EQ(PKR_LoadPack("t.pkr"), 1);
  // Replace the file: the same path does not read the tables again.
  Write({{"c/", "Z.BIN", Bytes("z")}});
  EXPECT_EQ(PKR_LoadPack("t.pkr"), 1);
  // The tables in memory are still those of the replaced file, so callers that change a pack must
  // unload it before they can see the new content.
  EXPECT_NE(PKR_FindResource("a/", "x.bin"), nullptr);
  EXPECT_EQ(PKR_FindResource("c/", "z.bin"), nullptr);
  // A read that names another pack swaps the loaded one.
  EXPECT_EQ(Read("b/", "y.bin", "other.pkr"), "y");
  EXPECT_STREQ(PKR_LoadedPath(), "other.pkr");
  // This is the same file under another spelling. Paths are compared as text, so the tables are
  // read again and the new content appears.
  EXPECT_EQ(PKR_LoadPack("./t.pkr"), 1);
  EXPECT_NE(PKR_FindResource("c/", "z.bin"), nullptr);
  // A path that does not match is logged, but the loaded pack is unloaded all the same, as the
  // empty path below shows.
  PKR_UnloadPack("nope.pkr");
  EXPECT_NE(LogText().find("\t\tUnloading PKR does not match loaded PKR, ./t.pkr != nope.pkr\r\n"),
            std::string::npos);
  EXPECT_STREQ(PKR_LoadedPath(), "");
}

TEST_F(PackTest, MissingPackIsLoggedAndServesNothing) {
  EXPECT_EQ(PKR_LoadPack("missing.pkr"), 0);
  // The path is kept even though the load failed, so a non-empty path is no proof that tables are
  // loaded.
  EXPECT_STREQ(PKR_LoadedPath(), "missing.pkr");
  EXPECT_EQ(Read("data/", "a.bin", "missing.pkr"), "<null>");
  std::string log = LogText();
  EXPECT_NE(log.find("\t\tPKR will not load, missing.pkr\r\n"), std::string::npos);
  EXPECT_NE(log.find("\t\tPKR was not loaded, missing.pkr\r\n"), std::string::npos);
}

// The lookup must give what a linear search of the tables gives, whatever the order.
TEST_F(PackTest, LookupEqualsTheLinearSearchOnUnsortedPacks) {
  std::mt19937 rng(7);
  const char* folders[] = {"data/", "DATA/", "data/levels/", "audio/", "_x/"};
  const char* names[] = {"a.bin", "A.BIN", "b.bin", "Zed.TRG", "_.x", "q", "LONGER_NAME_01.PSX"};
  std::vector<PackFile> files;
  // 300 files from 35 spellings of folder and name, so many repeat. The data, the file's number,
  // differs for each.
  for (int i = 0; i < 300; ++i) {
    PackFile f;
    f.folder = folders[rng() % 5];
    f.name = names[rng() % 7];
    f.data = Bytes(std::to_string(i));
    files.push_back(f);
  }
  // A second group of an already used folder name, and a folder repeated in another case.
  std::vector<uint8_t> image = qvtest::BuildPackImage(files);
  qvtest::WriteBytes("t.pkr", image);
  ASSERT_EQ(PKR_LoadPack("t.pkr"), 1);
  int32_t nf = 0, nn = 0;
  const SPkrDirEntry* dirs = PKR_LoadedFolders(&nf);
  const SPkrFileEntry* entries = PKR_LoadedFiles(&nn);
  // The reference for the lookup rule: the first folder that matches without regard to case is the
  // one searched, and in it the first matching name wins. If the name is not there the search
  // ends, even when a later folder of the same name has it.
  auto linear = [&](const char* folder, const char* name) -> const SPkrFileEntry* {
    for (int32_t f = 0; f < nf; ++f) {
      if (strcasecmp(dirs[f].name, folder) != 0) continue;
      // Turns the folder's byte offset into an index. The 16 header bytes are not subtracted but
      // vanish in the division: with three folders and an offset of 184, 64 / 48 gives 1.
      int32_t first = (dirs[f].first - 40 * nf) / 48;
      for (int32_t j = first; j < first + dirs[f].count; ++j)
        if (strcasecmp(entries[j].name, name) == 0) return &entries[j];
      return nullptr;
    }
    return nullptr;
  };
  // Spellings in another case, names that are absent and empty strings, so misses are compared as
  // well as hits.
  const char* queryFolders[] = {"data/", "Data/", "DATA/LEVELS/", "audio/", "_X/", "none/", ""};
  const char* queryNames[] = {"a.bin", "B.BIN", "zed.trg", "_.X", "Q", "longer_name_01.psx",
                              "missing", ""};
  int hits = 0;
  for (const char* qf : queryFolders) {
    for (const char* qn : queryNames) {
      const SPkrFileEntry* want = linear(qf, qn);
      // Compares addresses, so among duplicates the lookup has to pick the same entry as the
      // reference and not just one with an equal name.
      EXPECT_EQ(PKR_FindResource(qf, qn), want) << qf << qn;
      hits += want != nullptr;
    }
  }
  // Without this the test would also pass if both searches found nothing.
  EXPECT_GT(hits, 10);
  // Folder groups in any order and overlapping ranges: built by hand.
  SPkrHeader h{{'P', 'K', 'R', '2'}, 1, 3, 3};
  const int32_t t = 16 + 40 * 3;
  // "b/" covers entries 1 and 2, "a/" covers 0 to 2 and "B/" covers 0, so ranges overlap and the
  // folders are neither sorted nor unique.
  std::vector<SPkrDirEntry> d = {qvtest::DirEntry("b/", t + 48, 2), qvtest::DirEntry("a/", t, 3),
                                 qvtest::DirEntry("B/", t, 1)};
  std::vector<SPkrFileEntry> e = {qvtest::FileEntry("X.BIN", RESCOMP_NONE, 0, 0, 0),
                                  qvtest::FileEntry("x.bin", RESCOMP_NONE, 0, 0, 0),
                                  qvtest::FileEntry("Y.BIN", RESCOMP_NONE, 0, 0, 0)};
  qvtest::WriteBytes("hand.pkr", qvtest::RawPackImage(h, d, e, {}));
  ASSERT_EQ(PKR_LoadPack("hand.pkr"), 1);
  dirs = PKR_LoadedFolders(&nf);
  entries = PKR_LoadedFiles(&nn);
  // "B/" resolves to the earlier "b/", whose range starts at entry 1. Had the folder with the
  // exact spelling been taken, the answer would be entry 0.
  EXPECT_EQ(PKR_FindResource("B/", "X.bin"), &entries[1]);
  EXPECT_EQ(PKR_FindResource("a/", "X.bin"), &entries[0]);
  EXPECT_EQ(PKR_FindResource("b/", "y.bin"), &entries[2]);
  EXPECT_EQ(PKR_FindResource("A/", "y.bin"), &entries[2]);
}

// Damaged packs: refused at load or at the read, with a log line, never a crash.
TEST_F(PackTest, DamagedPacksAreRefused) {
  std::vector<uint8_t> good = qvtest::BuildPackImage({{"d/", "A.BIN", Bytes("hello")}});
  // With one folder and one file the file table is at 56 and the data at 104.
  const int32_t t = 16 + 40;
  const int32_t dataAt = t + 48;
  SPkrHeader h{{'P', 'K', 'R', '2'}, 1, 1, 1};
  // Makes a pack with one folder and one file from the parts given, so a case can spoil a single
  // field and keep the rest valid.
  auto pack = [&](SPkrHeader hh, SPkrDirEntry d, SPkrFileEntry e, std::vector<uint8_t> data) {
    return qvtest::RawPackImage(hh, {d}, {e}, data);
  };
  SPkrDirEntry dir = qvtest::DirEntry("d/", t, 1);
  SPkrFileEntry file = qvtest::FileEntry("A.BIN", RESCOMP_NONE, dataAt, 5, 5);
  SPkrDirEntry noNul = dir;
  // Fills the whole name field, which leaves no room for a terminator.
  memset(noNul.name, 'x', 32);
  SPkrFileEntry fileNoNul = file;
  memset(fileNoNul.name, 'y', 32);
  // The loads flag tells where the damage must be noticed: false when the tables are bad and the
  // load itself fails, true when just one entry is bad and the read has to refuse it.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
  };
  // The 70-byte cut ends 14 bytes into the file entry. "offset past end" is off by one: 5 bytes
  // from 105 need 110, and the file has 109. The run-length case stores two runs, which can make
  // 510 bytes at most, far below the size it claims.
  std::vector<Case> cases = {
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), false},
      {"bad magic", [&] { auto b = good; b[3] = '1'; return b; }(), false},
      {"tables cut short", std::vector<uint8_t>(good.begin(), good.begin() + 70), false},
      {"lying folder count", pack({{'P', 'K', 'R', '2'}, 1, 100000, 1}, dir, file, Bytes("hello")), false},
      {"negative file count", pack({{'P', 'K', 'R', '2'}, 1, 1, -1}, dir, file, Bytes("hello")), false},
      {"huge file count", pack({{'P', 'K', 'R', '2'}, 1, 1, 0x7FFFFFFF}, dir, file, Bytes("hello")), false},
      {"folder range past table", pack(h, qvtest::DirEntry("d/", t, 2), file, Bytes("hello")), false},
      {"folder first before table", pack(h, qvtest::DirEntry("d/", -4800, 1), file, Bytes("hello")), false},
      {"negative folder count", pack(h, qvtest::DirEntry("d/", t, -1), file, Bytes("hello")), false},
      {"folder name without NUL", pack(h, noNul, file, Bytes("hello")), false},
      {"file name without NUL", pack(h, dir, fileNoNul, Bytes("hello")), false},
      {"bad scheme", pack(h, dir, qvtest::FileEntry("A.BIN", 5, dataAt, 5, 5), Bytes("hello")), true},
      {"OPT stored", pack(h, dir, qvtest::FileEntry("A.BIN", -1, dataAt, 5, 5), Bytes("hello")), true},
      {"offset past end", pack(h, dir, qvtest::FileEntry("A.BIN", -2, dataAt + 1, 5, 5), Bytes("hello")), true},
      {"negative offset", pack(h, dir, qvtest::FileEntry("A.BIN", -2, -1, 5, 5), Bytes("hello")), true},
      {"stored size past end", pack(h, dir, qvtest::FileEntry("A.BIN", -2, dataAt, 5, 0x7FFFFFF0), Bytes("hello")), true},
      {"plain sizes differ", pack(h, dir, qvtest::FileEntry("A.BIN", -2, dataAt, 500, 5), Bytes("hello")), true},
      {"lying run-length size", pack(h, dir, qvtest::FileEntry("A.BIN", 0, dataAt, 0x7FFFFFFF, 4), Bytes("\xff" "a\xff" "b")), true},
      {"lying zlib size", pack(h, dir, qvtest::FileEntry("A.BIN", 2, dataAt, 0x7FFFFFFF, 5), Bytes("hello")), true},
      {"garbage zlib", pack(h, dir, qvtest::FileEntry("A.BIN", 2, dataAt, 50, 5), Bytes("hello")), true},
  };
  for (const Case& c : cases) {
    qvtest::WriteBytes("bad.pkr", c.bytes);
    // Loading the same path again keeps the old tables, so without this each later case would be
    // tested against the first pack that loaded.
    PKR_UnloadPack(PKR_LoadedPath());
    EXPECT_EQ(PKR_LoadPack("bad.pkr"), c.loads ? 1 : 0) << c.what;
    // Decompressors print their complaints to the console; the text is caught here and thrown
    // away, as the log is what counts.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read("d/", "a.bin", "bad.pkr"), "<null>") << c.what;
    fflush(stdout);
    testing::internal::GetCapturedStdout();
  }
  std::string log = LogText();
  for (const char* line : {"PKR is damaged (tables pass the end of the file)",
                           "PKR is damaged (folder name without its terminator)",
                           "PKR is damaged (file name without its terminator)",
                           "PKR is damaged (folder's files lie outside the file table)",
                           "refused d/a.bin (unknown compression scheme)",
                           "refused d/a.bin (stored bytes pass the end of the file)",
                           "refused d/a.bin (size beyond what its runs can make)"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // The good pack still reads after all of it.
  qvtest::WriteBytes("bad.pkr", good);
  PKR_UnloadPack(PKR_LoadedPath());
  EXPECT_EQ(Read("d/", "a.bin", "bad.pkr"), "hello");
}
