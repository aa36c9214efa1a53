// Builds resource pack images in memory for the checks: well-formed ones in any entry order,
// and raw ones from explicit tables for damaged packs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Pc/pack.h"

namespace qvtest {

struct PackFile {
  std::string folder;  // with its trailing "/"
  std::string name;
  std::vector<uint8_t> data;
  int32_t scheme = RESCOMP_NONE;  // OPT picks the smallest
};

// A pack with the folders in order of first appearance and each folder's files in the order
// given (so unsorted packs can be made), data aligned to the alignment.
std::vector<uint8_t> BuildPackImage(const std::vector<PackFile>& files, int32_t alignment = 1);

// A pack from explicit tables followed by the given data bytes, nothing checked.
std::vector<uint8_t> RawPackImage(const SPkrHeader& header, const std::vector<SPkrDirEntry>& folders,
                                  const std::vector<SPkrFileEntry>& files,
                                  const std::vector<uint8_t>& data);

SPkrDirEntry DirEntry(const std::string& name, int32_t first, int32_t count);
SPkrFileEntry FileEntry(const std::string& name, int32_t scheme, int32_t offset, int32_t size,
                        int32_t storedSize);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Bytes(const std::string& text);

}  // namespace qvtest
