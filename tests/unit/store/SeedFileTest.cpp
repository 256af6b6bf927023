/*
 * Tests the seed container: a 16-byte head of two little-endian 64-bit values K and L, then K
 * skipped bytes, then the embedded data file of L bytes. ExtractSeed returns those bytes,
 * CreateDataFileFromSeed writes them out as the data file, and CreateEmptyImageFile leaves the
 * image file with zero bytes.
 */
#include <gtest/gtest.h>

#include "TestTrees.h"
#include "store/DataFile.h"
#include "store/FileIo.h"
#include "store/SeedFile.h"

using namespace gd;
using gd::test::SampleTree;
using gd::test::TempDir;

namespace {
// Builds the head with K at offset 0 and L at offset 8.
Bytes Head(uint64_t k, uint64_t l) {
  Bytes b(16);
  PutLE64(b.data(), k);
  PutLE64(b.data() + 8, l);
  return b;
}
}  // namespace

TEST(SeedFile, EmbeddedFileIsTakenAfterTheSkippedBytes) {
  const Bytes data = BuildDataFile(SampleTree(), u"");
  // K = 0 and L = the rest.
  EXPECT_EQ(ExtractSeed(MakeSeedContainer(data)), data);
  // K skipped bytes, trailing bytes ignored, only the low 32 bits of L count.
  Bytes c = Head(5, (uint64_t{7} << 32) | data.size());
  // The 7 in L's high half is dropped, so L is data.size(); these five bytes are the K skipped
  // ones, and the trailing 1, 2, 3 lie beyond L.
  c.insert(c.end(), {9, 9, 9, 9, 9});
  c.insert(c.end(), data.begin(), data.end());
  c.insert(c.end(), {1, 2, 3});
  EXPECT_EQ(ExtractSeed(c), data);
}

// Fewer than 16 bytes, or K past the end, throw IoError; an L past the end yields the 20 bytes
// that exist.
TEST(SeedFile, DamagedContainers) {
  const Bytes tooShort(10, 0);
  EXPECT_THROW(ExtractSeed(tooShort), IoError);
  Bytes beyond = Head(1000, 4);
  EXPECT_THROW(ExtractSeed(beyond), IoError);
  // A short tail is taken as it is; the data file then fails verification.
  Bytes shortTail = Head(0, 500);
  shortTail.insert(shortTail.end(), 20, 0xAB);
  EXPECT_EQ(ExtractSeed(shortTail).size(), 20u);
}

TEST(SeedFile, CreateDataFileFromSeedReplacesDataAndEmptiesImages) {
  TempDir dir;
  const Bytes data = BuildDataFile(SampleTree(), u"");
  const Bytes seed = MakeSeedContainer(data);
  WriteFileAtomically(dir / "Default.db", seed);
  WriteFileAtomically(dir / "Data.db", Bytes{1, 2, 3});
  WriteFileAtomically(dir / "Images.db", Bytes{4, 5, 6});
  CreateDataFileFromSeed(dir / "Default.db", dir / "Data.db");
  CreateEmptyImageFile(dir / "Images.db");
  EXPECT_EQ(ReadWholeFile(dir / "Data.db"), data);
  EXPECT_EQ(std::filesystem::file_size(dir / "Images.db"), 0u);
  ItemTree t;
  EXPECT_TRUE(ReadDataFile(t, dir / "Data.db", u""));
  // A missing seed file throws IoError.
  EXPECT_THROW(CreateDataFileFromSeed(dir / "missing.db", dir / "Data.db"), IoError);
}
