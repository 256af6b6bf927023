/*
 * Builds and unpacks the seed container, a 16-byte head of two little-endian 64-bit numbers
 * followed by the embedded data file, and copies the unpacked data file to disk.
 */
#include "store/SeedFile.h"

#include "store/FileIo.h"

namespace gd {

Bytes MakeSeedContainer(ByteView dataFile) {
  Bytes out(16);
  PutLE64(out.data(), 0);
  PutLE64(out.data() + 8, dataFile.size());
  out.insert(out.end(), dataFile.begin(), dataFile.end());
  return out;
}

Bytes ExtractSeed(ByteView c) {
  if (c.size() < 16) throw IoError("The seed file is damaged: it is too short");
  const uint64_t skip = GetLE64(c.data());
  // Only the low 32 bits of the length count.
  const uint64_t length = GetLE64(c.data() + 8) & 0xFFFFFFFFu;
  // Compared against size minus 16 (size is at least 16 here) so the addition cannot overflow; a
  // 20-byte container with skip 0 and length 10 yields only the 4 bytes present.
  if (skip > c.size() - 16) throw IoError("The seed file is damaged: its data lies beyond its end");
  const uint64_t start = 16 + skip;
  const uint64_t take = std::min<uint64_t>(length, c.size() - start);
  return Bytes(c.begin() + static_cast<std::ptrdiff_t>(start), c.begin() + static_cast<std::ptrdiff_t>(start + take));
}

void CreateDataFileFromSeed(const std::filesystem::path& seedPath, const std::filesystem::path& dataPath) {
  const Bytes seed = ReadWholeFile(seedPath);
  WriteFileAtomically(dataPath, ExtractSeed(seed));
}

void CreateEmptyImageFile(const std::filesystem::path& imagePath) { WriteFileAtomically(imagePath, ByteView{}); }

}  // namespace gd
