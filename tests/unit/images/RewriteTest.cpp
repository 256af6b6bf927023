#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "ImageTestUtil.h"
#include "store/DataFile.h"
#include "store/ImageRecord.h"
#include "store/ImageRewrite.h"
#include "store/Text.h"
#include "store/ImageStore.h"

using namespace gd;
using namespace gd::test;

namespace {

uint64_t RecordsSize(const ImageHeader& h) {
  uint64_t n = 0;
  if (h.largeLen >= 0) n += 8 + h.largeLen;
  if (h.mediumLen >= 0 && !(h.mediumPos == h.largePos && h.mediumLen == h.largeLen)) n += 8 + h.mediumLen;
  return n;
}

// Every picture of the tree as stored bytes, by item name.
std::map<std::u16string, std::pair<Bytes, Bytes>> Pictures(const ItemTree& tree, const ImageStoreState& state) {
  std::map<std::u16string, std::pair<Bytes, Bytes>> out;
  for (const Node* n : tree.preorder()) {
    if (n->imageIndex != kind::Image) continue;
    auto large = LoadRenditionBytes(*n, Rendition::Large, state);
    auto medium = LoadRenditionBytes(*n, Rendition::Medium, state);
    out[n->text] = {large ? *large : Bytes{}, medium ? *medium : Bytes{}};
  }
  return out;
}

std::vector<ImageHeader> Headers(const ItemTree& tree) {
  std::vector<ImageHeader> out;
  for (const Node* n : tree.preorder())
    if (n->imageIndex == kind::Image) out.push_back(ReadImageHeader(*n));
  return out;
}

uint32_t Crc(const Bytes& all, const ImageHeader& h) {
  return ~static_cast<uint32_t>(crc32(0, all.data() + h.largePos + 8, static_cast<uInt>(h.largeLen)));
}

// A collection with shared, separate and record-less pictures, saved.
struct Collection : StoreFixture {
  Collection() {
    add("keep.jpg", 600, 400, ImageFormat::Jpeg, 0, 1);  // large + medium
    add("gone.png", 300, 300, ImageFormat::Png, 0, 2);   // large + medium
    add("small.png", 120, 80, ImageFormat::Png, 0, 3);   // one shared record
    add("tiny.bmp", 30, 20, ImageFormat::Bmp, 0, 4);     // no record
    add("also.tif", 500, 333, ImageFormat::Tiff, 0, 5);  // large + medium
    WriteDataFile(tree, state.dataFile, state.password);
  }
  Node* item(std::u16string_view name) {
    for (Node* n : tree.preorder())
      if (n->text == name) return n;
    return nullptr;
  }
};

}  // namespace

TEST(CompactImageFile, KeepsExactlyTheReferencedRecords) {
  Collection c;
  const uint64_t goneSize = RecordsSize(ReadImageHeader(*c.item(u"gone.png")));
  const uint64_t before = c.imageFileSize();
  DeleteItemTree(c.tree, c.item(u"gone.png"), c.state);
  ASSERT_TRUE(c.state.imagesDeleted);
  const auto pictures = Pictures(c.tree, c.state);

  std::vector<ProgressEvent::Kind> events;
  c.state.progress = [&](const ProgressEvent& e) {
    events.push_back(e.kind);
    if (e.kind == ProgressEvent::Kind::Begin) {
      EXPECT_STREQ(e.label->key, "ProgressWindow\\Label\\Deleting_images");
      EXPECT_EQ(e.maximum, static_cast<int64_t>(before / 1000));
    }
  };
  CompactImageFile(c.tree, c.state);

  EXPECT_FALSE(c.state.imagesDeleted);
  EXPECT_EQ(c.imageFileSize(), before - goneSize);
  EXPECT_EQ(Pictures(c.tree, c.state), pictures);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), ProgressEvent::Kind::Begin);
  EXPECT_EQ(events.back(), ProgressEvent::Kind::End);
  EXPECT_FALSE(std::filesystem::exists(c.dir / "Images.$$$"));
  // Checksums stay those of the copied bytes; the shared record stays one record.
  const Bytes all = ReadBytes(c.state.imageFile);
  for (const ImageHeader& h : Headers(c.tree)) {
    if (h.largeLen < 0) continue;
    EXPECT_EQ(h.checksum, Crc(all, h));
  }
  const ImageHeader small = ReadImageHeader(*c.item(u"small.png"));
  EXPECT_EQ(small.mediumPos, small.largePos);
  // Data.db was written with the new positions.
  ItemTree reread;
  ASSERT_TRUE(ReadDataFile(reread, c.state.dataFile, c.state.password));
  EXPECT_EQ(Headers(reread), Headers(c.tree));
  // Compacting again changes nothing.
  c.state.progress = {};
  const Bytes once = ReadBytes(c.state.imageFile);
  CompactImageFile(c.tree, c.state);
  EXPECT_EQ(ReadBytes(c.state.imageFile), once);
}

TEST(CompactImageFile, CopiesOfAnItemShareTheirRecords) {
  Collection c;
  Node* keep = c.item(u"keep.jpg");
  c.tree.addChild(c.folder, ItemTree::CloneSubtree(*keep));
  DeleteItemTree(c.tree, c.item(u"gone.png"), c.state);
  DeleteItemTree(c.tree, c.item(u"also.tif"), c.state);
  CompactImageFile(c.tree, c.state);
  const uint64_t expected = RecordsSize(ReadImageHeader(*keep)) + RecordsSize(ReadImageHeader(*c.item(u"small.png")));
  EXPECT_EQ(c.imageFileSize(), expected);
  const auto pictures = Pictures(c.tree, c.state);
  EXPECT_FALSE(pictures.at(u"keep.jpg").first.empty());
}

TEST(CompactImageFile, WithoutAnImageFileOnlyClearsTheFlag) {
  StoreFixture f;
  f.state.imagesDeleted = true;
  CompactImageFile(f.tree, f.state);
  EXPECT_FALSE(f.state.imagesDeleted);
  EXPECT_FALSE(std::filesystem::exists(f.state.imageFile));
}

TEST(CompactImageFile, ARecordAlreadyUnreadableIsLeftOutAndStaysUnavailable) {
  Collection c;
  Node* gone = c.item(u"gone.png");
  ImageHeader h = ReadImageHeader(*gone);
  h.largeLen += 16;  // no longer matches the length field in the file
  WriteImageHeader(*gone, h);
  const auto pictures = Pictures(c.tree, c.state);
  EXPECT_TRUE(pictures.at(u"gone.png").first.empty());
  CompactImageFile(c.tree, c.state);
  const ImageHeader after = ReadImageHeader(*gone);
  EXPECT_EQ(after.largePos, -1);
  EXPECT_EQ(after.largeLen, h.largeLen);
  EXPECT_EQ(Pictures(c.tree, c.state), pictures);
}

TEST(ChangePassword, EveryPictureDecryptsUnderTheNewPasswordOnly) {
  Collection c;
  c.state.password = u"";
  const auto pictures = Pictures(c.tree, c.state);
  const uint64_t before = c.imageFileSize();
  bool sawLabel = false;
  c.state.progress = [&](const ProgressEvent& e) {
    if (e.kind == ProgressEvent::Kind::Begin) sawLabel = std::string(e.label->key) == "ProgressWindow\\Label\\Changing_password";
  };
  ChangePassword(c.tree, c.state, u"NEWPASS");
  EXPECT_TRUE(sawLabel);
  EXPECT_EQ(c.state.password, u"NEWPASS");
  EXPECT_EQ(c.imageFileSize(), before);
  EXPECT_EQ(Pictures(c.tree, c.state), pictures);
  // Checksums are computed afresh over the new bytes.
  const Bytes all = ReadBytes(c.state.imageFile);
  for (const ImageHeader& h : Headers(c.tree))
    if (h.largeLen >= 0) {
      EXPECT_EQ(h.checksum, Crc(all, h));
    }
  // Under the old password no record decodes.
  ImageStoreState old = c.state;
  old.password = u"";
  for (const Node* n : c.tree.preorder()) {
    if (n->imageIndex != kind::Image || ReadImageHeader(*n).largeLen < 0) continue;
    EXPECT_THROW(LoadLargeImage(*n, old), ImageError) << Utf16ToUtf8(n->text);
  }
  // Data.db is written under the new password.
  ItemTree reread;
  EXPECT_FALSE(ReadDataFile(reread, c.state.dataFile, u""));
  ASSERT_TRUE(ReadDataFile(reread, c.state.dataFile, u"NEWPASS"));
  EXPECT_EQ(Headers(reread), Headers(c.tree));
  // And back again.
  ChangePassword(c.tree, c.state, u"");
  EXPECT_EQ(Pictures(c.tree, c.state), pictures);
}

TEST(ChangePassword, WithoutAnImageFileWritesOnlyTheDataFile) {
  StoreFixture f;
  ChangePassword(f.tree, f.state, u"ABC");
  EXPECT_FALSE(std::filesystem::exists(f.state.imageFile));
  ItemTree reread;
  EXPECT_TRUE(ReadDataFile(reread, f.state.dataFile, u"ABC"));
  EXPECT_EQ(f.state.password, u"ABC");
}

// An error in the middle of a rewrite (here: the progress window's callback failing, and the
// data file failing to be written) must leave both files and the tree as they were.
TEST(Rewrites, AnErrorMidwayLeavesFilesAndHeadersAsTheyWere) {
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    Collection c;
    DeleteItemTree(c.tree, c.item(u"gone.png"), c.state);
    const Bytes images = ReadBytes(c.state.imageFile);
    const Bytes data = ReadBytes(c.state.dataFile);
    const auto headers = Headers(c.tree);
    const bool compact = which % 2 == 0;
    int moves = 0;
    if (which < 2) {
      c.state.progress = [&](const ProgressEvent& e) {
        if (e.kind == ProgressEvent::Kind::Move && ++moves == 2) throw std::runtime_error("interrupted");
      };
    } else {
      c.state.dataFile = c.dir / "no-such-folder" / "Data.db";
    }
    if (compact) {
      EXPECT_ANY_THROW(CompactImageFile(c.tree, c.state));
      EXPECT_TRUE(c.state.imagesDeleted);
    } else {
      EXPECT_ANY_THROW(ChangePassword(c.tree, c.state, u"NEW"));
      EXPECT_EQ(c.state.password, u"");
    }
    EXPECT_EQ(ReadBytes(c.state.imageFile), images);
    EXPECT_EQ(ReadBytes(c.dir / "Data.db"), data);
    EXPECT_EQ(Headers(c.tree), headers);
    EXPECT_FALSE(std::filesystem::exists(c.dir / "Images.$$$"));
    c.state.dataFile = c.dir / "Data.db";
    c.state.progress = {};
    EXPECT_FALSE(Pictures(c.tree, c.state).at(u"keep.jpg").first.empty());
  }
}

// A crash between writing Data.db and replacing Images.db leaves Images.$$$ as the file the
// saved tree refers to; at the next start it is put in place. A stale one is removed.
TEST(Rewrites, AnInterruptedReplacementIsRecoveredAtStart) {
  Collection c;
  c.state.password = u"";
  const Bytes oldImages = ReadBytes(c.state.imageFile);
  DeleteItemTree(c.tree, c.item(u"gone.png"), c.state);
  ChangePassword(c.tree, c.state, u"PW");
  const Bytes newImages = ReadBytes(c.state.imageFile);
  // Put the files into the state of the crash.
  std::filesystem::rename(c.state.imageFile, c.dir / "Images.$$$");
  WriteBytes(c.state.imageFile, oldImages);

  ItemTree saved;
  ASSERT_TRUE(ReadDataFile(saved, c.state.dataFile, u"PW"));
  EXPECT_TRUE(RecoverInterruptedRewrite(saved, c.state));
  EXPECT_EQ(ReadBytes(c.state.imageFile), newImages);
  EXPECT_FALSE(std::filesystem::exists(c.dir / "Images.$$$"));

  // A temporary left from a rewrite that never reached Data.db is removed.
  WriteBytes(c.dir / "Images.$$$", oldImages);
  EXPECT_FALSE(RecoverInterruptedRewrite(saved, c.state));
  EXPECT_EQ(ReadBytes(c.state.imageFile), newImages);
  EXPECT_FALSE(std::filesystem::exists(c.dir / "Images.$$$"));
}
