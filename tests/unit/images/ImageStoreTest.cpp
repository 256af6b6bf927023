/*
 * Tests how pictures become image items and how their renditions are read back. Adding a picture
 * writes a header and a thumbnail into the item's stream payload and appends records to the image
 * file, each an 8-byte length followed by password-encrypted bytes. ReadImageHeader,
 * LoadLargeImage, LoadMediumImage and LoadRenditionBytes follow that header back into the image
 * file. The cases cover rendition sizes, checksums, damaged or impossible lengths, a missing file,
 * a wrong password, unique naming, saving by extension, thumbnail drawing and deletion.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "ImageTestUtil.h"
#include "store/ImageNaming.h"
#include "store/ImageRecord.h"
#include "store/ImageStore.h"

using namespace gd;
using namespace gd::test;

namespace {

// The record at a position: its length field and its encrypted bytes.
Bytes RecordBytes(const std::filesystem::path& imageFile, int64_t pos, int64_t len) {
  // EXPECTs, not ASSERTs: a record that does not fit or whose length field disagrees is reported,
  // and the caller still gets the slice.
  const Bytes all = ReadBytes(imageFile);
  EXPECT_LE(static_cast<uint64_t>(pos + 8 + len), all.size());
  EXPECT_EQ(static_cast<int64_t>(GetLE64(all.data() + pos)), len);
  // The returned bytes skip the 8-byte length field at pos.
  return Bytes(all.begin() + pos + 8, all.begin() + pos + 8 + len);
}

// The thumbnail is decoded from the item's payload alone, without touching the image file.
Picture Thumbnail(const Node* n) { return LoadThumbnail(n->streamPayload); }

}  // namespace

TEST(ImageItems, RenditionsFollowThePicturesSize) {
  StoreFixture f;
  // 30 x 20: no records; the thumbnail is the picture itself.
  Node* tiny = f.add("tiny.png", 30, 20);
  ImageHeader h = ReadImageHeader(*tiny);
  EXPECT_EQ(h.reserved, 0xFFFFFFFFu);
  EXPECT_EQ(h.checksum, 0xFFFFFFFFu);
  EXPECT_EQ(std::make_pair(h.width, h.height), std::make_pair(30, 20));
  EXPECT_EQ(h.largePos, -1);
  EXPECT_EQ(h.largeLen, -1);
  EXPECT_EQ(h.mediumPos, -1);
  EXPECT_EQ(h.mediumLen, -1);
  EXPECT_EQ(f.imageFileSize(), 0u);
  // With no record, the large image is the thumbnail, still a PNG.
  auto large = LoadLargeImage(*tiny, f.state);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->format(), ImageFormat::Png);
  EXPECT_EQ(std::make_pair(large->width(), large->height()), std::make_pair(30, 20));

  // 200 x 100: one record shared by the medium rendition.
  Node* mid = f.add("mid.png", 200, 100);
  h = ReadImageHeader(*mid);
  EXPECT_EQ(h.largePos, 0);
  EXPECT_EQ(h.mediumPos, h.largePos);
  EXPECT_EQ(h.mediumLen, h.largeLen);
  EXPECT_EQ(f.imageFileSize(), static_cast<uint64_t>(8 + h.largeLen));
  // Fitted into 40: 200 × 100 becomes 40 × 20.
  EXPECT_EQ(std::make_pair(Thumbnail(mid).width(), Thumbnail(mid).height()), std::make_pair(40, 20));

  // 1000 x 500 at maximum 800: 800 x 400, medium 256 x 128 in a second record, thumbnail 40 x 20.
  const uint64_t before = f.imageFileSize();
  Node* big = f.add("big.jpg", 1000, 500, ImageFormat::Jpeg, 800);
  h = ReadImageHeader(*big);
  EXPECT_EQ(std::make_pair(h.width, h.height), std::make_pair(800, 400));
  EXPECT_EQ(h.largePos, static_cast<int64_t>(before));
  EXPECT_EQ(h.mediumPos, h.largePos + 8 + h.largeLen);
  // Two records, each with its own 8-byte length field: 16 plus both lengths.
  EXPECT_EQ(f.imageFileSize(), before + 16 + h.largeLen + h.mediumLen);
  large = LoadLargeImage(*big, f.state);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->format(), ImageFormat::Jpeg) << "a resized picture is re-encoded in its own format";
  EXPECT_EQ(std::make_pair(large->width(), large->height()), std::make_pair(800, 400));
  auto medium = LoadMediumImage(*big, f.state);
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->format(), ImageFormat::Jpeg);
  EXPECT_EQ(std::make_pair(medium->width(), medium->height()), std::make_pair(256, 128));
  const Picture thumb = Thumbnail(big);
  EXPECT_EQ(thumb.format(), ImageFormat::Png);
  EXPECT_EQ(std::make_pair(thumb.width(), thumb.height()), std::make_pair(40, 20));

  // 500 x 333: medium fitted into 256 is 256 x 170.
  Node* odd = f.add("odd.tif", 500, 333, ImageFormat::Tiff);
  medium = LoadMediumImage(*odd, f.state);
  ASSERT_TRUE(medium);
  EXPECT_EQ(std::make_pair(medium->width(), medium->height()), std::make_pair(256, 170));
  EXPECT_EQ(medium->format(), ImageFormat::Tiff);
  // A GIF's medium rendition is a GIF again.
  Node* gif = f.add("anim.gif", 300, 280, ImageFormat::Gif);
  medium = LoadMediumImage(*gif, f.state);
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->format(), ImageFormat::Gif);
  EXPECT_EQ(std::make_pair(medium->width(), medium->height()), std::make_pair(256, 239));

  // Items are named after their file, made unique in the folder.
  EXPECT_EQ(tiny->text, u"tiny.png");
  // Picture items use kind::Image for both icons and -1 for the state and expanded icons.
  EXPECT_EQ(tiny->imageIndex, kind::Image);
  EXPECT_EQ(tiny->selectedIndex, kind::Image);
  EXPECT_EQ(tiny->stateIndex, -1);
  EXPECT_EQ(tiny->expandedImageIndex, -1);
  EXPECT_EQ(tiny->parent(), f.folder);
}

TEST(ImageItems, AnUnresizedFileIsStoredAsItsOwnBytesUnderTheChecksum) {
  StoreFixture f;
  f.state.password = u"secret";
  const auto file = PictureFile(f.dir, "photo.jpg", 640, 480, ImageFormat::Jpeg);
  // No maximum size, so the file is stored without being resized.
  Node* n = AddImageItemFromFile(f.tree, f.folder, file, 0, f.state);
  const ImageHeader h = ReadImageHeader(*n);
  auto stored = LoadRenditionBytes(*n, Rendition::Large, f.state);
  ASSERT_TRUE(stored);
  // The decrypted record is the original file, byte for byte.
  EXPECT_EQ(*stored, ReadBytes(file));
  // Checksum: the complement of the standard CRC-32 over the record's encrypted bytes.
  const Bytes record = RecordBytes(f.state.imageFile, h.largePos, h.largeLen);
  EXPECT_EQ(h.checksum, ~static_cast<uint32_t>(crc32(0, record.data(), static_cast<uInt>(record.size()))));
  // The record is the password cipher's output: plain length, then 16-byte blocks.
  EXPECT_EQ(static_cast<uint64_t>(h.largeLen), EncryptedSize(stored->size()));
  Bytes plain;
  ASSERT_TRUE(DecryptWithPassword(record, plain, u"secret"));
  // Decrypting with the same password gives back the stored bytes.
  EXPECT_EQ(plain, *stored);
}

TEST(ImageItems, TheSameClipboardBitmapTwiceGivesEqualChecksums) {
  StoreFixture f;
  f.state.password = u"pw";
  const PixelBuffer px = Gradient(120, 90, true);
  // A fixed clock keeps the item names from depending on the time the test runs.
  auto clock = [] { return std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1234); };
  Node* a = AddImageItemFromPixels(f.tree, f.folder, px, 0, f.state, clock);
  Node* b = AddImageItemFromPixels(f.tree, f.folder, px, 0, f.state, clock);
  ASSERT_TRUE(a && b);
  // Equal checksums mean equal encrypted bytes, so encrypting the same bitmap under the same
  // password is repeatable and does not depend on the record position.
  EXPECT_EQ(ReadImageHeader(*a).checksum, ReadImageHeader(*b).checksum);
  EXPECT_NE(ReadImageHeader(*a).largePos, ReadImageHeader(*b).largePos);
  // The second name is made unique even though the clock gives the same time.
  EXPECT_NE(a->text, b->text);
  EXPECT_EQ(a->text.rfind(u"FromClipboard-", 0), 0u);
  // Stored as a 32-bit bitmap.
  auto bytes = LoadRenditionBytes(*a, Rendition::Large, f.state);
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 30u);
  // A BMP starts with 'B'; the value 32 at byte 28 is the bits-per-pixel field.
  EXPECT_EQ((*bytes)[0], 'B');
  EXPECT_EQ((*bytes)[28], 32);
  // The alpha ramp survives, since a 32-bit bitmap keeps all four channels.
  EXPECT_EQ(Picture::Decode(*bytes).pixels().rgba, px.rgba);
  // An empty bitmap adds nothing.
  const uint64_t size = f.imageFileSize();
  // An empty buffer returns nullptr before any record is written.
  EXPECT_EQ(AddImageItemFromPixels(f.tree, f.folder, PixelBuffer{}, 0, f.state), nullptr);
  EXPECT_EQ(f.imageFileSize(), size);
}

TEST(ImageItems, SavingFollowsTheExtension) {
  StoreFixture f;
  Node* n = f.add("pic.png", 300, 200);
  struct Case {
    const char* name;
    ImageFormat format;
  } cases[] = {{"out.JPG", ImageFormat::Jpeg}, {"out.jpeg", ImageFormat::Jpeg}, {"out.Bmp", ImageFormat::Bmp},
               {"out.gif", ImageFormat::Gif},  {"out.TIFF", ImageFormat::Tiff}, {"out.tif", ImageFormat::Tiff},
               {"out.png", ImageFormat::Png},  {"out.ico", ImageFormat::Png},   {"out", ImageFormat::Png}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveLargeImageToFile(*n, f.dir / c.name, f.state)) << c.name;
    const Bytes written = ReadBytes(f.dir / c.name);
    ImageFormat got;
    ASSERT_TRUE(SniffImageFormat(written, got)) << c.name;
    EXPECT_EQ(got, c.format) << c.name;
    const Picture p = Picture::Decode(written);
    EXPECT_EQ(std::make_pair(p.width(), p.height()), std::make_pair(300, 200)) << c.name;
  }
  // The stored format is written as the stored bytes themselves.
  EXPECT_EQ(ReadBytes(f.dir / "out.ico"), ReadBytes(f.dir / "pic.png"));
  // A thumbnail-only item saves its thumbnail.
  Node* tiny = f.add("tiny.bmp", 12, 9, ImageFormat::Bmp);
  ASSERT_TRUE(SaveLargeImageToFile(*tiny, f.dir / "tiny-out.bmp", f.state));
  EXPECT_EQ(Picture::Decode(ReadBytes(f.dir / "tiny-out.bmp")).pixels().rgba, Gradient(12, 9).rgba);
}

TEST(ImageItems, ADamagedLengthFieldMakesOnlyThatLargeRenditionUnavailable) {
  StoreFixture f;
  Node* a = f.add("a.png", 300, 200, ImageFormat::Png, 0, 1);
  Node* b = f.add("b.png", 300, 200, ImageFormat::Png, 0, 2);
  const ImageHeader ha = ReadImageHeader(*a);
  // Damage a's large record length field in the file.
  Bytes file = ReadBytes(f.state.imageFile);
  // The length field now claims 16 bytes more than the record holds.
  PutLE64(file.data() + ha.largePos, static_cast<uint64_t>(ha.largeLen + 16));
  WriteBytes(f.state.imageFile, file);
  std::string why;
  EXPECT_FALSE(LoadLargeImage(*a, f.state, &why));
  EXPECT_FALSE(why.empty());
  // A failed load writes no output file.
  EXPECT_FALSE(SaveLargeImageToFile(*a, f.dir / "a-out.png", f.state));
  EXPECT_FALSE(std::filesystem::exists(f.dir / "a-out.png"));
  // Only a's record is damaged; b's records around it still load.
  EXPECT_TRUE(LoadLargeImage(*b, f.state));
  EXPECT_TRUE(LoadMediumImage(*b, f.state));
  // The thumbnail lives in the payload, so it still decodes.
  EXPECT_NO_THROW(Thumbnail(a));
}

TEST(ImageItems, LengthsAreCheckedAgainstTheFileBeforeReading) {
  StoreFixture f;
  Node* n = f.add("a.png", 300, 200);
  const ImageHeader good = ReadImageHeader(*n);
  struct Case {
    int64_t pos, len;
  } cases[] = {
      {good.largePos, INT64_MAX - 8},       // an impossible length
      {good.largePos, good.largeLen + 16},  // runs past the end of the file
      {INT64_MAX - 4, good.largeLen},       // a position beyond the end
      {good.largePos, good.largeLen + 1},   // not the cipher's shape
      {-1, good.largeLen},                  // no position
  };
  for (const Case& c : cases) {
    // Each case starts from the good header with only the large position and length replaced.
    ImageHeader h = good;
    h.largePos = c.pos;
    h.largeLen = c.len;
    WriteImageHeader(*n, h);
    EXPECT_FALSE(LoadLargeImage(*n, f.state)) << c.pos << " " << c.len;
  }
  // A missing image file makes records unavailable, not an error.
  WriteImageHeader(*n, good);
  std::filesystem::remove(f.state.imageFile);
  std::string why;
  EXPECT_FALSE(LoadLargeImage(*n, f.state, &why));
  // The failure is returned with a reason, not thrown.
  EXPECT_EQ(why, "The image file is missing");
  // A wrong password gives bytes that do not decode.
  f.state.password = u"wrong";
  Node* other = f.add("b.png", 300, 200);
  f.state.password = u"right";
  // The record was encrypted under "wrong" and read under "right"; unlike the length checks this
  // throws ImageError.
  EXPECT_THROW(LoadLargeImage(*other, f.state), ImageError);
}

TEST(ImageItems, UnreadableFilesAddNothing) {
  StoreFixture f;
  WriteBytes(f.dir / "junk.png", Bytes(100, 'x'));
  // Bytes that are no picture throw ImageError.
  EXPECT_THROW(AddImageItemFromFile(f.tree, f.folder, f.dir / "junk.png", 0, f.state), ImageError);
  WriteBytes(f.dir / "bomb.png", PngHeaderOnly(30000, 30000));
  // A header claiming 30000 × 30000 is refused with ImageError even with a maximum size of 800.
  EXPECT_THROW(AddImageItemFromFile(f.tree, f.folder, f.dir / "bomb.png", 800, f.state), ImageError);
  EXPECT_THROW(AddImageItemFromFile(f.tree, f.folder, f.dir / "missing.png", 0, f.state), IoError);
  EXPECT_EQ(f.folder->childCount(), 0u);
  // None of the three failures added an item or a record.
  EXPECT_EQ(f.imageFileSize(), 0u);
}

TEST(ImageItems, NamesAreUniqueIgnoringCaseOfAToZ) {
  ItemTree t;
  Node* folder = t.addChild(nullptr, MakeNode(kind::Folder, u"F"));
  t.addChild(folder, MakeNode(kind::Image, u"a.png"));
  t.addChild(folder, MakeNode(kind::Image, u"A.PNG (1)"));
  t.addChild(folder, MakeNode(kind::Image, u"\u00e9.png"));
  // "a.png" and "A.PNG (1)" both clash when ASCII case is ignored, so the next number is 2.
  EXPECT_EQ(MakeImageItemName(folder, u"A.png"), u"A.png (2)");
  // É and é differ only outside A-Z, so no clash.
  EXPECT_EQ(MakeImageItemName(folder, u"\u00c9.png"), u"\u00c9.png") << "only A-Z fold";
  EXPECT_EQ(MakeImageItemName(folder, u"b.png"), u"b.png");

  // 14:25:03.075 local time.
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 6;
  tm.tm_hour = 14;
  tm.tm_min = 25;
  tm.tm_sec = 3;
  tm.tm_isdst = -1;
  const auto at = std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(75);
  auto clock = [&] { return at; };
  // The time is appended as HHMMSSmmm: 14:25:03.075 gives 142503075.
  EXPECT_EQ(MakeImageItemName(folder, u"fromclipboard", clock), u"fromclipboard-142503075");
  t.addChild(folder, MakeNode(kind::Image, u"FROMCLIPBOARD-142503075"));
  int calls = 0;
  // The first three calls return the same instant and later ones one millisecond later; the taken
  // name is passed over until the clock moves, giving 076.
  auto ticking = [&] { return at + std::chrono::milliseconds(calls++ > 2 ? 1 : 0); };
  EXPECT_EQ(MakeImageItemName(folder, u"FromClipboard", ticking), u"FromClipboard-142503076");

  // The general rule keeps the first 52 characters before the number.
  const std::u16string longName(60, u'x');
  t.addChild(folder, MakeNode(kind::Text, longName));
  // Sixty x's clash, so the name is cut to 52 characters before " (1)" is added.
  EXPECT_EQ(MakeUniqueName(longName, folder), std::u16string(52, u'x') + u" (1)");
  EXPECT_EQ(MakeUniqueName(u"new", folder), u"new");
}

TEST(ImageItems, DrawThumbnailCentresOnTheBackground) {
  StoreFixture f;
  Node* n = f.add("wide.png", 400, 200);  // thumbnail 40 x 20
  PixelBuffer bitmap(44, 44);
  // The 40 × 20 thumbnail is centred in 44 × 44: x from (44 − 40) / 2 = 2 to 41, y from (44 − 20)
  // / 2 = 12 to 31. The colour 0xFF102030 lands as bytes 10 20 30 FF.
  DrawThumbnail(*n, bitmap, 0xFF102030);
  const uint8_t bg[4] = {0x10, 0x20, 0x30, 0xFF};
  EXPECT_TRUE(std::equal(bg, bg + 4, bitmap.pixel(0, 0)));
  EXPECT_TRUE(std::equal(bg, bg + 4, bitmap.pixel(2, 11)));    // just above the thumbnail
  EXPECT_FALSE(std::equal(bg, bg + 4, bitmap.pixel(2, 12)));   // its first row and column
  EXPECT_FALSE(std::equal(bg, bg + 4, bitmap.pixel(41, 31)));  // its last
  EXPECT_TRUE(std::equal(bg, bg + 4, bitmap.pixel(42, 31)));
  EXPECT_TRUE(std::equal(bg, bg + 4, bitmap.pixel(41, 32)));
  // A bitmap smaller than the thumbnail shows its middle; a node without payload, the background.
  PixelBuffer small(10, 10);
  // A bitmap smaller than the thumbnail must not write outside its own pixels.
  EXPECT_NO_THROW(DrawThumbnail(*n, small, 0));
  Node* empty = f.tree.addChild(f.folder, MakeNode(kind::Image, u"empty"));
  DrawThumbnail(*empty, bitmap, 0xFF102030);
  EXPECT_TRUE(std::equal(bg, bg + 4, bitmap.pixel(20, 20)));
  EXPECT_FALSE(LoadLargeImage(*empty, f.state));
  // A node with no payload reads as a default header.
  EXPECT_EQ(ReadImageHeader(*empty), ImageHeader{});
}

TEST(ImageItems, DeletingATreeWithPicturesRaisesImagesDeleted) {
  StoreFixture f;
  Node* sub = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"sub"));
  Node* text = f.tree.addChild(f.folder, MakeNode(kind::Text, u"t", u"x"));
  AddImageItemFromFile(f.tree, sub, PictureFile(f.dir, "p.png", 50, 50, ImageFormat::Png), 0, f.state);
  DeleteItemTree(f.tree, text, f.state);
  // Deleting a tree without pictures leaves the flag down.
  EXPECT_FALSE(f.state.imagesDeleted);
  const uint64_t size = f.imageFileSize();
  DeleteItemTree(f.tree, sub, f.state);
  // A picture anywhere below the deleted node raises the flag.
  EXPECT_TRUE(f.state.imagesDeleted);
  EXPECT_EQ(f.folder->childCount(), 0u);
  EXPECT_EQ(f.imageFileSize(), size) << "records stay until the compaction";
}
