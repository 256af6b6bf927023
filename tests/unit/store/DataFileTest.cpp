/*
 * Tests the encrypted data file and the parser that rebuilds an ItemTree from its node stream. The
 * file is a 224-byte header of fixed fields, a password digest, a content digest and a header
 * digest, followed by the encrypted stream. Record and LoadStream build hand-made streams to check
 * how levels place nodes and how short or bad input is refused. Header edits that must still pass
 * verification recompute the header digest with ComputeHeaderDigest and write its low bytes back,
 * since otherwise any header change fails first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "TestTrees.h"
#include "store/DataFile.h"
#include "store/FileIo.h"

using namespace gd;
using gd::test::Names;
using gd::test::SampleTree;
using gd::test::TempDir;

namespace {

// A raw node record for hand-made streams.
void Record(Bytes& s, int32_t level, int32_t k, std::u16string name, std::u16string payload = {}) {
  // Appends v as four little-endian bytes by growing s and writing in place; every record field
  // and length goes through this.
  auto i32 = [&](int32_t v) {
    const std::size_t at = s.size();
    s.resize(at + 4);
    PutLE32(s.data() + at, static_cast<uint32_t>(v));
  };
  // Writes a byte count, two per UTF-16 unit so u"root" gives 8, and then each unit low byte
  // first.
  auto u16 = [&](const std::u16string& t) {
    i32(static_cast<int32_t>(t.size() * 2));
    for (char16_t c : t) {
      s.push_back(static_cast<uint8_t>(c));
      s.push_back(static_cast<uint8_t>(c >> 8));
    }
  };
  // A record is six 32-bit fields (level, k, then 7 when k is 6 or k otherwise, then three -1
  // values) followed by name and payload; with no payload u"root" takes 24 + 4 + 8 + 4 = 40 bytes.
  i32(level);
  i32(k);
  i32(k == 6 ? 7 : k);
  i32(-1);
  i32(-1);
  i32(-1);
  u16(name);
  u16(payload);
}

// Parses into a fresh tree and renders each node in preorder as its text prefixed with one dot per
// level, so depth and order show in a single list.
std::vector<std::u16string> LoadStream(const Bytes& s) {
  ItemTree t;
  EXPECT_TRUE(ParseNodeStream(s, t));
  std::vector<std::u16string> out;
  for (const Node* n : t.preorder()) out.push_back(std::u16string(n->level(), u'.') + n->text);
  return out;
}

// Replaces the file with exactly these bytes, used to plant damaged files.
void WriteBytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

// With no nodes the file is the 224-byte header plus the 8-byte plain length and no cipher blocks:
// 232 bytes. Reading it turns the nine-node sample tree into an empty one, so a successful read
// replaces what the target held.
TEST(DataFile, EmptyTreeIsHeaderAndLengthOnly) {
  TempDir dir;
  ItemTree empty;
  WriteDataFile(empty, dir / "Data.db", u"");
  EXPECT_EQ(std::filesystem::file_size(dir / "Data.db"), 232u);
  ItemTree t = SampleTree();
  EXPECT_TRUE(ReadDataFile(t, dir / "Data.db", u""));
  EXPECT_TRUE(t.empty());
}

// The stream for folder "A" is 24 bytes of fields, 4 + 2 for the name and 4 for the empty payload:
// 34 bytes. Encryption adds the 8-byte length and rounds 34 up to 48, so the payload is 56 and the
// file 224 + 56 = 280; the plain length is the first value after the header, and bytes 222 and 223
// stay zero.
TEST(DataFile, OneNodeGivesA34ByteStreamAnd280ByteFile) {
  ItemTree t;
  t.addChild(nullptr, MakeNode(kind::Folder, u"A"));
  EXPECT_EQ(SerializeNodeStream(t).size(), 34u);
  const Bytes file = BuildDataFile(t, u"");
  ASSERT_EQ(file.size(), 280u);
  EXPECT_EQ(GetLE64(file.data() + 16), 56u);            // payload size
  EXPECT_EQ(GetLE64(file.data() + 224), 34u);           // plain length
  EXPECT_EQ(GetLE32(file.data()), 0x6FB783ECu);
  EXPECT_EQ(GetLE32(file.data() + 4), 0x5E89A3D5u);
  EXPECT_EQ(GetLE32(file.data() + 8), 1000u);
  EXPECT_EQ(GetLE32(file.data() + 12), 224u);
  EXPECT_EQ(file[222], 0);
  EXPECT_EQ(file[223], 0);
}

// The hashed text is 92 characters: 28 from the leading fields, then the password digest of u"pw",
// then the digest of the plain node stream rather than of the ciphertext.
TEST(DataFile, HeaderDigestTextConcatenatesTheFields) {
  ItemTree t;
  t.addChild(nullptr, MakeNode(kind::Folder, u"A"));
  const Bytes file = BuildDataFile(t, u"pw");
  uint8_t raw[kDataHeaderSize];
  std::memcpy(raw, file.data(), sizeof raw);
  const DataFileHeader h = ParseDataFileHeader(raw);
  const std::u16string text = HeaderDigestText(h);
  EXPECT_EQ(text.size(), 92u);
  EXPECT_EQ(text.substr(0, 28), u"6812156048472245228100022456");
  EXPECT_EQ(text.substr(28, 32), MD5HexText(u"pw"));
  EXPECT_EQ(text.substr(60), MD5Hex(SerializeNodeStream(t)));
  EXPECT_EQ(h.headerDigest, MD5HexText(text));
}

// The extra nodes add a kind with non-default indexes, a binary stream payload holding 0 and 255,
// and text outside the basic plane, so every field and payload form passes through the stream.
TEST(DataFile, RoundTripKeepsEveryFieldAndUnknownKinds) {
  TempDir dir;
  ItemTree t = SampleTree();
  Node* odd = t.addChild(t.root()->child(2), MakeNode(7, u"kind seven", u"kept as text"));
  odd->stateIndex = 3;
  odd->expandedImageIndex = 9;
  odd->overlayIndex = 2;
  odd->selectedIndex = 42;
  Node* img = t.addChild(t.root(), MakeNode(kind::Image, u"pic"));
  img->streamPayload = {0, 1, 2, 0, 255};
  Node* emoji = t.addChild(t.clipboardsNode(), MakeNode(kind::Text, u"😀 smile", u"😀"));
  (void)emoji;
  WriteDataFile(t, dir / "Data.db", u"geheim");
  ItemTree back;
  ASSERT_TRUE(ReadDataFile(back, dir / "Data.db", u"geheim"));
  ASSERT_EQ(back.count(), t.count());
  for (int i = 0; i < t.count(); ++i) {
    const Node* a = t.nodeAt(i);
    const Node* b = back.nodeAt(i);
    EXPECT_EQ(a->text, b->text);
    EXPECT_EQ(a->level(), b->level());
    EXPECT_EQ(a->imageIndex, b->imageIndex);
    EXPECT_EQ(a->selectedIndex, b->selectedIndex);
    EXPECT_EQ(a->stateIndex, b->stateIndex);
    EXPECT_EQ(a->expandedImageIndex, b->expandedImageIndex);
    EXPECT_EQ(a->overlayIndex, b->overlayIndex);
    EXPECT_EQ(a->textPayloadView(), b->textPayloadView());
    EXPECT_EQ(a->streamPayload, b->streamPayload);
  }
  // Writing what was read gives the same bytes.
  EXPECT_EQ(BuildDataFile(back, u"geheim"), BuildDataFile(t, u"geheim"));
}

// Flips the low bit of one byte per case. Digest characters are UTF-16 units, so the password
// digest starts at 24, the content digest at 90 and the header digest at 156, digit i's low byte
// at start + 2 * i. Header fields fail both the read and the password check; the padding at 222 is
// covered by no digest; a ciphertext byte only fails the content digest, so CheckDataFilePassword,
// which does not look at the payload, still passes.
TEST(DataFile, TamperingIsDetectedWhereTheDigestsSayIt) {
  ItemTree t = SampleTree();
  const Bytes good = BuildDataFile(t, u"pw");
  TempDir dir;
  const auto path = dir / "Data.db";
  struct Case {
    const char* what;
    std::size_t offset;
    bool readOk;
    bool checkOk;
  };
  const Case cases[] = {
      {"signature", 0, false, false},
      {"version", 8, false, false},
      {"header size", 12, false, false},
      {"payload size", 16, false, false},
      {"password digest digit", 24 + 2 * 5, false, false},
      {"content digest digit", 90 + 2 * 31, false, false},
      {"header digest digit", 156, false, false},
      {"padding", 222, true, true},
      {"ciphertext byte", 224 + 8 + 3, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    b[c.offset] ^= 0x01;
    WriteBytes(path, b);
    ItemTree into = SampleTree();
    std::string error;
    EXPECT_EQ(ReadDataFile(into, path, u"pw", {}, &error), c.readOk) << error;
    EXPECT_EQ(CheckDataFilePassword(path, u"pw"), c.checkOk);
    if (!c.readOk) EXPECT_EQ(into.count(), 9);  // a failed read leaves the tree untouched
  }
}

// A wrong password decrypts to wrong bytes without error, so the content digest catches it;
// MatchesPasswordDigest compares only the stored password digest and returns false rather than
// throwing for a missing file.
TEST(DataFile, WrongPasswordFailsTheContentDigest) {
  TempDir dir;
  WriteDataFile(SampleTree(), dir / "Data.db", u"right");
  ItemTree t;
  std::string error;
  EXPECT_FALSE(ReadDataFile(t, dir / "Data.db", u"wrong", {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(CheckDataFilePassword(dir / "Data.db", u"wrong"));
  EXPECT_TRUE(CheckDataFilePassword(dir / "Data.db", u"right"));
  EXPECT_TRUE(MatchesPasswordDigest(dir / "Data.db", u"right"));
  EXPECT_FALSE(MatchesPasswordDigest(dir / "Data.db", u"wrong"));
  EXPECT_FALSE(MatchesPasswordDigest(dir / "missing.db", u"right"));
}

TEST(DataFile, PasswordDigestComparisonIgnoresCase) {
  TempDir dir;
  Bytes b = BuildDataFile(SampleTree(), u"pw");
  // Lower-case the stored password digest and fix the header digest to match.
  for (int i = 0; i < 32; ++i) {
    // Only the low byte of each UTF-16 digit is edited; adding 32 turns 'A' to 'F' into 'a' to
    // 'f'.
    uint8_t& c = b[24 + 2 * i];
    if (c >= 'A' && c <= 'F') c = static_cast<uint8_t>(c + 32);
  }
  uint8_t raw[kDataHeaderSize];
  std::memcpy(raw, b.data(), sizeof raw);
  // Recomputing the header digest keeps the header valid, so only the case of the password digest
  // differs.
  const std::u16string hd = ComputeHeaderDigest(ParseDataFileHeader(raw));
  for (int i = 0; i < 32; ++i) b[156 + 2 * i] = static_cast<uint8_t>(hd[i]);
  WriteBytes(dir / "Data.db", b);
  EXPECT_TRUE(CheckDataFilePassword(dir / "Data.db", u"pw"));
  EXPECT_TRUE(MatchesPasswordDigest(dir / "Data.db", u"pw"));
  // Characters above 127 count as '?' in the digest.
  WriteDataFile(SampleTree(), dir / "Data.db", u"p\u00E4ss");
  // The stored digest was made from "p?ss", since the character above 127 is hashed as '?'.
  EXPECT_TRUE(MatchesPasswordDigest(dir / "Data.db", u"p?ss"));
}

// A record one level deeper than the previous one becomes its last child, a shallower one returns
// to the ancestor at that level, and level 0 starts a new top-level node.
TEST(DataFile, NodePlacementFollowsTheLevels) {
  Bytes s;
  Record(s, 5, 6, u"root");  // the first record is top-level whatever its level says
  Record(s, 1, 6, u"a");
  Record(s, 2, 4, u"a1");
  Record(s, 2, 4, u"a2");
  Record(s, 3, 4, u"a2x");
  Record(s, 1, 6, u"b");      // up two levels
  Record(s, 0, 6, u"second");  // a second top-level node
  Record(s, 1, 4, u"s1");
  EXPECT_EQ(LoadStream(s), (std::vector<std::u16string>{u"root", u".a", u"..a1", u"..a2", u"...a2x", u".b",
                                                        u"second", u".s1"}));
}

// Root is at 0 and the next record at 3, a jump of more than one level: reading stops there with
// success, keeping what came before even though the record after it would be valid.
TEST(DataFile, ALevelJumpOrNegativeLevelEndsTheReadAsSuccess) {
  Bytes jump;
  Record(jump, 0, 6, u"root");
  Record(jump, 3, 6, u"too deep");
  Record(jump, 1, 6, u"never read");
  EXPECT_EQ(LoadStream(jump), (std::vector<std::u16string>{u"root"}));
  Bytes negative;
  Record(negative, 0, 6, u"root");
  Record(negative, 1, 6, u"a");
  Record(negative, -1, 6, u"bad");
  EXPECT_EQ(LoadStream(negative), (std::vector<std::u16string>{u"root", u".a"}));
}

// Cuts the stream every three bytes; only cut 40, exactly the end of the first record, is a
// complete stream and may succeed. Then the first name length, at offset 24, claims nearly 2 GB
// and must be refused rather than read past the end.
TEST(DataFile, LengthsBeyondTheStreamFailWithoutCrashing) {
  Bytes s;
  Record(s, 0, 6, u"root");
  Record(s, 1, 4, u"item", u"payload");
  for (std::size_t cut = 1; cut < s.size(); cut += 3) {
    Bytes shorter(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(cut));
    ItemTree t;
    const bool ok = ParseNodeStream(shorter, t);
    if (cut != 40) {  // 40: the end of the first record
      EXPECT_FALSE(ok) << cut;
    }
  }
  Bytes huge = s;
  PutLE32(huge.data() + 24, 0x7FFFFFF0);  // the first name length
  ItemTree t;
  EXPECT_FALSE(ParseNodeStream(huge, t));
}

// The header claims a payload far beyond the file yet carries a correct header digest, so the
// header alone verifies while the read must fail on the size.
TEST(DataFile, APayloadSizeBeyondTheFileFailsCleanly) {
  TempDir dir;
  Bytes b = BuildDataFile(SampleTree(), u"");
  // Claim a payload of 4 GB and give the header a matching digest.
  PutLE64(b.data() + 16, 0xFFFFFFF0ull);
  uint8_t raw[kDataHeaderSize];
  std::memcpy(raw, b.data(), sizeof raw);
  const std::u16string hd = ComputeHeaderDigest(ParseDataFileHeader(raw));
  for (int i = 0; i < 32; ++i) b[156 + 2 * i] = static_cast<uint8_t>(hd[i]);
  WriteBytes(dir / "Data.db", b);
  ItemTree t;
  std::string error;
  EXPECT_FALSE(ReadDataFile(t, dir / "Data.db", u"", {}, &error));
  EXPECT_TRUE(CheckDataFilePassword(dir / "Data.db", u""));  // the header itself verifies
}

// Cuts at nothing, inside the header, right after it and one cipher block short; every one must
// fail to read.
TEST(DataFile, TruncatedFilesFailVerification) {
  TempDir dir;
  const Bytes b = BuildDataFile(SampleTree(), u"");
  for (std::size_t keep : {std::size_t{0}, std::size_t{100}, std::size_t{224}, b.size() - 16}) {
    WriteBytes(dir / "Data.db", Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(keep)));
    ItemTree t;
    EXPECT_FALSE(ReadDataFile(t, dir / "Data.db", u"")) << keep;
  }
}

// The sample has nine nodes, so 0 to 8 are valid; for 9, 100 and -1 the popup pointer must keep
// its previous value, checked against a local sentinel.
TEST(DataFile, PopupFolderIsRestoredFromItsIndexWhenInRange) {
  TempDir dir;
  WriteDataFile(SampleTree(), dir / "Data.db", u"");
  struct Case {
    int index;
    bool set;
  };
  for (const Case c : {Case{3, true}, Case{0, true}, Case{8, true}, Case{9, false}, Case{100, false}, Case{-1, false}}) {
    ItemTree t;
    Node sentinel;
    Node* popup = &sentinel;
    ASSERT_TRUE(ReadDataFile(t, dir / "Data.db", u"", ReadDataOptions{c.index, &popup}));
    if (c.set) {
      EXPECT_EQ(popup, t.nodeAt(c.index));
    } else {
      EXPECT_EQ(popup, &sentinel) << c.index;  // left as it was
    }
  }
}

// A directory sitting at the temporary sibling path makes the write throw IoError, and the old
// file must then read back byte for byte with its nine nodes.
TEST(DataFile, AFailedWriteLeavesTheOldFileInPlace) {
  TempDir dir;
  const auto path = dir / "Data.db";
  WriteDataFile(SampleTree(), path, u"");
  const Bytes before = ReadWholeFile(path);
  // The temporary sibling cannot be created: the write fails, the old file stays whole.
  std::filesystem::create_directory(TempSiblingOf(path));
  ItemTree other;
  other.addChild(nullptr, MakeNode(kind::Folder, u"other"));
  EXPECT_THROW(WriteDataFile(other, path, u""), IoError);
  EXPECT_EQ(ReadWholeFile(path), before);
  ItemTree t;
  EXPECT_TRUE(ReadDataFile(t, path, u""));
  EXPECT_EQ(t.count(), 9);
}

// Both the read and the password check throw IoError for a missing file, unlike
// MatchesPasswordDigest, which returns false.
TEST(DataFile, MissingFileIsAnInputOutputError) {
  TempDir dir;
  ItemTree t;
  EXPECT_THROW(ReadDataFile(t, dir / "none.db", u""), IoError);
  EXPECT_THROW(CheckDataFilePassword(dir / "none.db", u""), IoError);
}
