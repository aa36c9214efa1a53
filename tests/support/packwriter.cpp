/*
 * Lays a pack out as header, folder table, file table and data. BuildPackImage groups the files by
 * folder, works out where each table and each file's data will land, and compresses the data, then
 * hands the finished tables to RawPackImage, which joins the parts unchanged. The offsets in the
 * tables are absolute, so they hold only while both functions agree on that layout.
 */
#include "tests/support/packwriter.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qvtest {

SPkrDirEntry DirEntry(const std::string& name, int32_t first, int32_t count) {
  SPkrDirEntry d{};
  // A longer name is cut at PKR_NAME_SIZE, and a shorter one is padded by the zeros the entry was
  // initialised with.
  memcpy(d.name, name.data(), std::min<size_t>(name.size(), PKR_NAME_SIZE));
  d.first = first;
  d.count = count;
  return d;
}

SPkrFileEntry FileEntry(const std::string& name, int32_t scheme, int32_t offset, int32_t size,
                        int32_t storedSize) {
  SPkrFileEntry e{};
  memcpy(e.name, name.data(), std::min<size_t>(name.size(), PKR_NAME_SIZE));
  e.compression = scheme;
  e.offset = offset;
  e.size = size;
  e.storedSize = storedSize;
  return e;
}

std::vector<uint8_t> RawPackImage(const SPkrHeader& header, const std::vector<SPkrDirEntry>& folders,
                                  const std::vector<SPkrFileEntry>& files,
                                  const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(sizeof(header));
  memcpy(out.data(), &header, sizeof(header));
  auto append = [&](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  for (const SPkrDirEntry& d : folders) append(&d, sizeof(d));
  for (const SPkrFileEntry& e : files) append(&e, sizeof(e));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> BuildPackImage(const std::vector<PackFile>& files, int32_t alignment) {
  std::vector<std::string> folderNames;
  std::vector<std::vector<const PackFile*>> groups;
  for (const PackFile& f : files) {
    size_t i = 0;
    while (i < folderNames.size() && folderNames[i] != f.folder) ++i;
    if (i == folderNames.size()) {
      folderNames.push_back(f.folder);
      groups.emplace_back();
    }
    groups[i].push_back(&f);
  }
  SPkrHeader header{{'P', 'K', 'R', '2'}, alignment, static_cast<int32_t>(folderNames.size()),
                    static_cast<int32_t>(files.size())};
  std::vector<SPkrDirEntry> dirs;
  // A folder's first is the byte offset of its first file entry, so 40 and 48 must equal the sizes
  // of the two entry structs. With two folders of 3 and 1 files, the entries start 80 and 224
  // bytes past the header.
  int32_t first = PKR_HEADER_SIZE + 40 * header.folderCount;
  for (size_t i = 0; i < folderNames.size(); ++i) {
    dirs.push_back(DirEntry(folderNames[i], first, static_cast<int32_t>(groups[i].size())));
    first += 48 * static_cast<int32_t>(groups[i].size());
  }
  std::vector<SPkrFileEntry> entries;
  std::vector<uint8_t> data;
  // p is the absolute offset of the end of the data so far, while data itself starts after the
  // tables; both must grow by the same amounts.
  int64_t p = first;
  for (const auto& group : groups) {
    for (const PackFile* f : group) {
      SPkrFileEntry e = FileEntry(f->name, f->scheme, 0, static_cast<int32_t>(f->data.size()), 0);
      // The extra byte keeps the allocation non-zero for an empty file. Just the pointer in stored
      // is freed below, so the compressor is taken to own copy once it is called.
      uint8_t* copy = static_cast<uint8_t*>(malloc(f->data.size() + 1));
      if (!f->data.empty()) memcpy(copy, f->data.data(), f->data.size());
      if (e.compression == RESCOMP_OPT)
        e.compression = f->data.empty() ? RESCOMP_NONE
                                        : RESCOMP_ChooseBestScheme(copy, e.size, nullptr);
      // An empty file skips the compressor and is stored as RESCOMP_NONE with size 0, whatever
      // scheme was asked for.
      uint8_t* stored = f->data.empty() ? (e.compression = RESCOMP_NONE, copy)
                                        : RESCOMP_CompressResource(&e, copy, 1);
      if (f->data.empty()) e.storedSize = 0;
      // Rounds up to the alignment, which must be above zero: p 101 with alignment 16 gives 112,
      // and 11 zero bytes fill the gap.
      int64_t offset = (p + alignment - 1) / alignment * alignment;
      data.resize(data.size() + static_cast<size_t>(offset - p), 0);
      e.offset = static_cast<int32_t>(offset);
      data.insert(data.end(), stored, stored + e.storedSize);
      free(stored);
      p = offset + e.storedSize;
      entries.push_back(e);
    }
  }
  return RawPackImage(header, dirs, entries, data);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace qvtest
