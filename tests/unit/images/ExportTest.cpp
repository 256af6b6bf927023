/*
 * Tests the folder and all-data export files by writing a subtree with WriteFolderExport or a
 * whole tree with WriteAllDataExport, reading it back with ImportFolder or ImportAllData, and
 * comparing tree shapes, payloads and picture headers. The local helpers walk the format directly.
 * Each record is six 32-bit fields with the level first (24 bytes), then a length-prefixed name
 * and a length-prefixed payload. The picture cases import into a second StoreFixture and check
 * that records are appended to that fixture's image file under its own password. The damage cases
 * check that a broken file stops the import but keeps the nodes already placed.
 */
#include <gtest/gtest.h>

#include "ImageTestUtil.h"
#include "store/DataFile.h"
#include "store/ExportFile.h"
#include "store/ImageRecord.h"
#include "store/ImageRewrite.h"
#include "store/ImageStore.h"
#include "store/Text.h"
#include <zlib.h>
#include <functional>

using namespace gd;
using namespace gd::test;

namespace {

// The tree as "level:name" lines, for comparing shapes.
std::vector<std::string> Shape(const Node* top) {
  // Preorder walk with an explicit stack. Levels are taken relative to top, so a subtree and its
  // imported copy at another depth give equal lists; exporting b at level 3 gives "0:b", "1:c",
  // "2:d", "1:e".
  std::vector<std::string> out;
  std::vector<const Node*> stack{top};
  const int base = top->level();
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    out.push_back(std::to_string(n->level() - base) + ":" + Utf16ToUtf8(n->text));
    // Children are pushed last to first so the first child is popped, and so listed, first.
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

// The level fields of a folder export file, read record by record (text items only).
std::vector<int32_t> Levels(const Bytes& file, std::size_t offset = 0) {
  std::vector<int32_t> levels;
  std::size_t p = offset;
  while (p < file.size()) {
    // The level is the first of the six fixed fields; the walk moves over the 24 fixed bytes, then
    // over each length field plus the bytes it counts, until p reaches the end of the file.
    levels.push_back(static_cast<int32_t>(GetLE32(&file[p])));
    p += 6 * 4;
    p += 4 + GetLE32(&file[p]);  // name
    p += 4 + GetLE32(&file[p]);  // payload
  }
  return levels;
}

// Linear search of direct children only, matching the text exactly; returns nullptr when none
// matches.
Node* Child(Node* parent, std::u16string_view name) {
  for (const auto& c : parent->children())
    if (c->text == name) return c.get();
  return nullptr;
}

}  // namespace

TEST(Export, AFolderImportedIntoItsOwnParentGetsNumberedNames) {
  StoreFixture f;
  Node* texts = f.tree.addChild(f.tree.root(), MakeNode(kind::Folder, u"Texts"));
  Node* greet = f.tree.addChild(texts, MakeNode(kind::Folder, u"Greetings"));
  f.tree.addChild(greet, MakeNode(kind::Text, u"hi", u"0005Arial" u"Hello"));
  f.tree.addChild(greet, MakeNode(kind::Website, u"site", u"cafe.example.org"));
  const auto file = f.dir / "Greetings.gdfld";
  const ExportResult written = WriteFolderExport(*greet, file, f.state);
  // Three records: the Greetings folder and its two items.
  EXPECT_EQ(written.records, 3);

  // Texts already holds Greetings, so the copy gets a numbered name, and a second import of the
  // same file takes the next number.
  const ImportResult first = ImportFolder(f.tree, texts, file, f.state);
  EXPECT_TRUE(first.error.empty());
  EXPECT_EQ(first.nodes, 3);
  ASSERT_TRUE(first.first);
  EXPECT_EQ(first.first->text, u"Greetings (1)");
  EXPECT_EQ(first.first->parent(), texts);
  const ImportResult second = ImportFolder(f.tree, texts, file, f.state);
  EXPECT_EQ(second.first->text, u"Greetings (2)");
  // Everything below the copies comes back as it was.
  auto shape = Shape(greet);
  // Shape puts the top node's name first at relative level 0; renaming that entry lets the rest of
  // the source shape be compared unchanged.
  shape[0] = "0:Greetings (1)";
  EXPECT_EQ(Shape(first.first), shape);
  EXPECT_EQ(Child(first.first, u"hi")->textPayload, u"0005Arial" u"Hello");
  EXPECT_EQ(Child(first.first, u"site")->textPayload, u"cafe.example.org");
  // The item keeps its kind through imageIndex, not only its text.
  EXPECT_EQ(Child(first.first, u"site")->imageIndex, kind::Website);
}

TEST(Export, LevelsAreRelativeToTheExportedNode) {
  StoreFixture f;
  // Root(0) > Images(1) > a(2) > b(3) > {c(4) > d(5), e(4)}
  Node* a = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"a"));
  Node* b = f.tree.addChild(a, MakeNode(kind::Folder, u"b"));
  Node* c = f.tree.addChild(b, MakeNode(kind::Folder, u"c"));
  f.tree.addChild(c, MakeNode(kind::Text, u"d", u"dd"));
  f.tree.addChild(b, MakeNode(kind::Text, u"e", u"ee"));
  ASSERT_EQ(b->level(), 3);
  const auto file = f.dir / "b.gdfld";
  WriteFolderExport(*b, file, f.state);
  // Preorder with levels relative to b: b 0, c 1, d 2, e 1, so the stored value is not b's
  // absolute level 3.
  EXPECT_EQ(Levels(ReadBytes(file)), (std::vector<int32_t>{0, 1, 2, 1}));
  // Imported under a node at depth 1, the subtree's root lands at depth 2.
  Node* target = f.tree.root()->child(1);
  ASSERT_EQ(target->level(), 1);
  const ImportResult r = ImportFolder(f.tree, target, file, f.state);
  // Imported levels are added under the target, so the record at level 0 lands at 1 + 1 = 2.
  EXPECT_EQ(r.first->level(), 2);
  EXPECT_EQ(Shape(r.first), Shape(b));
  // A single item exports as one record and imports as that item.
  Node* d = c->child(0);
  WriteFolderExport(*d, f.dir / "d.gdfld", f.state);
  EXPECT_EQ(Levels(ReadBytes(f.dir / "d.gdfld")), (std::vector<int32_t>{0}));
  const ImportResult one = ImportFolder(f.tree, f.folder, f.dir / "d.gdfld", f.state);
  EXPECT_EQ(one.nodes, 1);
  EXPECT_EQ(one.first->textPayload, u"dd");
}

TEST(Export, AllDataOfSixEmptyMenusHoldsSixEmptyRecords) {
  StoreFixture f;
  ItemTree menus;
  // Six top-level folders with no parent, standing for the menus of an all-data file.
  for (const char16_t* name : {u"Manage", u"Clipboards", u"Emojis", u"Texts", u"Symbols", u"Websites"})
    menus.addChild(nullptr, MakeNode(kind::Folder, name));
  const auto file = f.dir / "All_Data.gdall";
  EXPECT_EQ(WriteAllDataExport(menus, file, f.state).records, 6);
  const Bytes b = ReadBytes(file);
  // The file opens with a fixed header of kAllDataHeaderSize bytes; the checks below pin its
  // fields, and byte 12 holds 224, the offset where records begin.
  ASSERT_GE(b.size(), kAllDataHeaderSize);
  EXPECT_EQ(GetLE32(&b[0]), 0x6FB783ECu);
  EXPECT_EQ(GetLE32(&b[4]), 0x5E89A3D5u);
  EXPECT_EQ(GetLE32(&b[8]), 1000u);
  EXPECT_EQ(GetLE32(&b[12]), 224u);
  EXPECT_EQ(GetLE64(&b[16]), 0u);
  std::u16string digest;
  // 32 UTF-16 characters stored little-endian from byte 24 to byte 87; each is built from a low
  // and a high byte.
  for (int i = 0; i < 32; ++i) digest.push_back(static_cast<char16_t>(b[24 + 2 * i] | b[25 + 2 * i] << 8));
  EXPECT_EQ(digest, u"D41D8CD98F00B204E9800998ECF8427E");
  // The rest of the header, bytes 88 to 223, is zero-filled.
  EXPECT_TRUE(std::all_of(b.begin() + 88, b.begin() + 224, [](uint8_t x) { return x == 0; }));
  // Records start right after the header; every menu is at level 0.
  EXPECT_EQ(Levels(b, 224), (std::vector<int32_t>(6, 0)));
  std::size_t expected = 224;
  // Per record: six fixed fields plus the name length (7 × 4 bytes), two bytes per name character
  // and a 4-byte payload length with no payload; "Manage" gives 28 + 12 + 4 = 44.
  for (const auto& m : menus.topLevel()) expected += 7 * 4 + m->text.size() * 2 + 4;
  EXPECT_EQ(b.size(), expected) << "each record ends with a payload length of 0";
  EXPECT_EQ(GetLE32(&b[b.size() - 4]), 0u);

  ItemTree back;
  const ImportResult r = ImportAllData(back, file, f.state);
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(back.count(), 6);
  // The menus come back in file order, so the third is Emojis.
  EXPECT_EQ(back.topLevel()[2]->text, u"Emojis");
}

TEST(Export, PicturesTravelAndAreEncryptedAgainOnImport) {
  StoreFixture f;
  f.state.password = u"OLD";
  Node* pics = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"pics"));
  AddImageItemFromFile(f.tree, pics, PictureFile(f.dir, "big.jpg", 700, 500, ImageFormat::Jpeg, 1), 0, f.state);
  AddImageItemFromFile(f.tree, pics, PictureFile(f.dir, "mid.png", 200, 100, ImageFormat::Png, 2), 0, f.state);
  AddImageItemFromFile(f.tree, pics, PictureFile(f.dir, "tiny.gif", 30, 20, ImageFormat::Gif, 3), 0, f.state);
  const auto file = f.dir / "pics.gdfld";
  WriteFolderExport(*pics, file, f.state);

  // Into another installation with another password and pictures of its own.
  StoreFixture g;
  g.state.password = u"NEW";
  g.add("own.png", 100, 100);
  const Bytes own = ReadBytes(g.state.imageFile);
  // Four nodes: the pics folder and its three pictures.
  const ImportResult r = ImportFolder(g.tree, g.folder, file, g.state);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.nodes, 4);
  const Bytes after = ReadBytes(g.state.imageFile);
  ASSERT_GT(after.size(), own.size());
  // The image file bytes from before the import are a prefix of the bytes after it.
  EXPECT_TRUE(std::equal(own.begin(), own.end(), after.begin())) << "existing pictures stay, new ones are appended";
  for (std::size_t i = 0; i < pics->childCount(); ++i) {
    const Node* src = pics->child(i);
    const Node* dst = r.first->child(i);
    SCOPED_TRACE(Utf16ToUtf8(src->text));
    EXPECT_EQ(dst->text, src->text);
    const ImageHeader hs = ReadImageHeader(*src), hd = ReadImageHeader(*dst);
    EXPECT_EQ(hd.width, hs.width);
    EXPECT_EQ(hd.height, hs.height);
    EXPECT_EQ(hd.reserved, hs.reserved);
    // The 30 × 20 GIF has no large record in either store; the two larger pictures have one in
    // both.
    EXPECT_EQ(hd.largeLen < 0, hs.largeLen < 0);
    EXPECT_EQ(hd.mediumPos == hd.largePos, hs.mediumPos == hs.largePos) << "a shared record stays shared";
    if (hd.largeLen >= 0) {
      // Imported records start at or past the end of what the target file held.
      EXPECT_GE(hd.largePos, static_cast<int64_t>(own.size()));
      // The checksum is recomputed in the target: the complement of CRC-32 over the encrypted
      // bytes after the record's 8-byte length field.
      EXPECT_EQ(hd.checksum, ~static_cast<uint32_t>(crc32(0, after.data() + hd.largePos + 8, static_cast<uInt>(hd.largeLen))));
    } else {
      // An item without a large record keeps an all-ones checksum.
      EXPECT_EQ(hd.checksum, 0xFFFFFFFFu);
    }
    // Each side is decrypted with its own password, so equal plain bytes show the import
    // re-encrypted the records.
    EXPECT_EQ(LoadRenditionBytes(*dst, Rendition::Large, g.state), LoadRenditionBytes(*src, Rendition::Large, f.state));
    EXPECT_EQ(LoadRenditionBytes(*dst, Rendition::Medium, g.state), LoadRenditionBytes(*src, Rendition::Medium, f.state));
    // Past the first 48 bytes the payloads match byte for byte; only that leading part may differ
    // between the two stores.
    EXPECT_TRUE(std::equal(dst->streamPayload.begin() + 48, dst->streamPayload.end(), src->streamPayload.begin() + 48,
                           src->streamPayload.end()));
  }
}

TEST(Export, ImportingAllDataLeavesOnlyTheImportedPicturesOnceSaved) {
  StoreFixture f;
  f.add("a.png", 300, 200, ImageFormat::Png, 0, 1);
  f.add("b.jpg", 400, 300, ImageFormat::Jpeg, 0, 2);
  const auto file = f.dir / "All_Data.gdall";
  WriteAllDataExport(f.tree, file, f.state);

  StoreFixture g;
  g.add("old1.png", 500, 400, ImageFormat::Png, 0, 5);
  g.add("old2.png", 500, 400, ImageFormat::Png, 0, 6);
  // Saving first puts g's own two pictures in its data file before the import replaces the tree.
  WriteDataFile(g.tree, g.state.dataFile, g.state.password);
  const ImportResult r = ImportAllData(g.tree, file, g.state);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(g.tree.count(), f.tree.count());
  // The replaced tree held pictures, so the flag that asks for compaction is raised.
  EXPECT_TRUE(g.state.imagesDeleted);
  // What closing the organizer does: save, then compact.
  WriteDataFile(g.tree, g.state.dataFile, g.state.password);
  CompactImageFile(g.tree, g.state);
  uint64_t referenced = 0;
  for (const Node* n : g.tree.preorder()) {
    if (n->imageIndex != kind::Image) continue;
    const ImageHeader h = ReadImageHeader(*n);
    // Each record costs its 8-byte length field plus its data; a medium rendition sharing the
    // large record is counted once.
    referenced += 8 + h.largeLen + (h.mediumPos == h.largePos ? 0 : 8 + h.mediumLen);
    EXPECT_TRUE(LoadLargeImage(*n, g.state));
  }
  // After compaction the image file holds nothing but the records the imported tree points at.
  EXPECT_EQ(g.imageFileSize(), referenced);
  // Both fixtures now hold the same two pictures, so the compacted file is as large as the
  // exporter's.
  EXPECT_EQ(g.imageFileSize(), f.imageFileSize());
}

TEST(Export, DamagedFilesEndTheImportKeepingWhatCameBefore) {
  StoreFixture f;
  Node* src = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"src"));
  for (const char16_t* n : {u"one", u"two", u"three"}) f.tree.addChild(src, MakeNode(kind::Text, n, n));
  const auto file = f.dir / "src.gdfld";
  WriteFolderExport(*src, file, f.state);
  const Bytes good = ReadBytes(file);
  // Offsets of the records: src, one, two, three.
  std::vector<std::size_t> at;
  for (std::size_t p = 0; p < good.size();) {
    at.push_back(p);
    p += 24;
    p += 4 + GetLE32(&good[p]);
    p += 4 + GetLE32(&good[p]);
  }
  ASSERT_EQ(at.size(), 4u);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    int nodes;
    bool error;
  } cases[] = {
      {"cut inside the last record", [&](Bytes& b) { b.resize(b.size() - 3); }, 3, true},
      {"cut after a level field", [&](Bytes& b) { b.resize(at[3] + 4); }, 3, true},
      {"negative name length", [&](Bytes& b) { PutLE32(&b[at[2] + 24], 0xFFFFFFF0u); }, 2, true},
      {"huge payload length",
       [&](Bytes& b) { PutLE32(&b[at[2] + 24 + 4 + GetLE32(&b[at[2] + 24])], 0x7FFFFFF0u); }, 2, true},
      {"level jump", [&](Bytes& b) { PutLE32(&b[at[2]], 3); }, 2, false},
      {"level above the imported root", [&](Bytes& b) { PutLE32(&b[at[2]], static_cast<uint32_t>(-1)); }, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.damage(b);
    WriteBytes(f.dir / "bad.gdfld", b);
    // A fresh target per case keeps the placed counts from mixing.
    Node* target = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"target"));
    const ImportResult r = ImportFolder(f.tree, target, f.dir / "bad.gdfld", f.state);
    EXPECT_EQ(r.nodes, c.nodes);
    EXPECT_EQ(!r.error.empty(), c.error) << r.error;
    EXPECT_EQ(r.endedAtLevelJump, !c.error);
    int placed = 0;
    // Counting in the whole tree catches nodes placed under the target beyond what r.nodes
    // reports.
    for (const Node* n : f.tree.preorder())
      if (IsDescendantOf(n, target)) ++placed;
    EXPECT_EQ(placed, c.nodes);
  }
  // A truncated picture block: the item is not added and its bytes are left for compaction.
  Node* pics = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"pics"));
  AddImageItemFromFile(f.tree, pics, PictureFile(f.dir, "p.png", 300, 300, ImageFormat::Png), 0, f.state);
  WriteFolderExport(*pics, f.dir / "pics.gdfld", f.state);
  Bytes b = ReadBytes(f.dir / "pics.gdfld");
  b.resize(b.size() - 100);
  WriteBytes(f.dir / "pics.gdfld", b);
  const uint64_t size = f.imageFileSize();
  const ImportResult r = ImportFolder(f.tree, f.folder, f.dir / "pics.gdfld", f.state);
  // Only the pics folder is placed before the cut picture record.
  EXPECT_EQ(r.nodes, 1);
  EXPECT_FALSE(r.error.empty());
  // The image file size is as before the import.
  EXPECT_EQ(f.imageFileSize(), size);
}

TEST(Export, AllDataImportRefusesOtherFilesAndKeepsTheTree) {
  StoreFixture f;
  Node* t = f.tree.addChild(f.folder, MakeNode(kind::Text, u"t", u"x"));
  WriteFolderExport(*t, f.dir / "t.gdfld", f.state);
  // Neither a folder export nor an empty file may change the tree.
  const int before = f.tree.count();
  for (const char* name : {"t.gdfld", "empty.gdall"}) {
    if (std::string(name) == "empty.gdall") WriteBytes(f.dir / name, Bytes{});
    const ImportResult r = ImportAllData(f.tree, f.dir / name, f.state);
    EXPECT_FALSE(r.error.empty()) << name;
    EXPECT_EQ(f.tree.count(), before) << name;
  }
  // A file that cannot be opened throws IoError instead of returning an error text.
  EXPECT_THROW(ImportAllData(f.tree, f.dir / "missing.gdall", f.state), IoError);
}

TEST(Export, AnUnreadablePictureIsExportedWithItsThumbnailOnly) {
  StoreFixture f;
  Node* pics = f.tree.addChild(f.folder, MakeNode(kind::Folder, u"pics"));
  Node* p = AddImageItemFromFile(f.tree, pics, PictureFile(f.dir, "p.png", 300, 300, ImageFormat::Png), 0, f.state);
  // Cutting the image file to 10 bytes leaves the item's large record out of reach.
  std::filesystem::resize_file(f.state.imageFile, 10);
  const ExportResult e = WriteFolderExport(*pics, f.dir / "pics.gdfld", f.state);
  // The export still goes through and lists the unreadable item by name.
  ASSERT_EQ(e.missingPictures.size(), 1u);
  EXPECT_EQ(e.missingPictures[0], u"p.png");
  StoreFixture g;
  const ImportResult r = ImportFolder(g.tree, g.folder, f.dir / "pics.gdfld", g.state);
  ASSERT_EQ(r.nodes, 2);
  const Node* q = r.first->child(0);
  // The copy has no large record but keeps the stored width.
  EXPECT_EQ(ReadImageHeader(*q).largeLen, -1);
  EXPECT_EQ(ReadImageHeader(*q).width, 300);
  auto shown = LoadLargeImage(*q, g.state);
  ASSERT_TRUE(shown);
  // Loading the large picture falls back to the thumbnail carried in the payload.
  EXPECT_EQ(shown->width(), LoadThumbnail(p->streamPayload).width());
}
