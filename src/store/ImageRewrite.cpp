/*
 * Implements compaction and re-encryption of the image file as a single streaming pass. Rewrite
 * walks the image items in preorder and places each distinct (position, length) record once into a
 * TempFileOutput. It then patches each item's header to the new place, writes the data file, and
 * commits. CopyRecord copies bytes inside the kernel, while ReencryptRecord decrypts and
 * re-encrypts in 256 KiB pieces claimed from the output. MatchingRecords supports start-up
 * recovery by counting how many of the tree's large records a candidate file holds.
 */
#include "store/ImageRewrite.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "store/DataFile.h"
#include "store/FileIo.h"
#include "store/ImageChecksum.h"
#include "store/ImageCodec.h"
#include "store/ImageRecord.h"
#include "store/ImageStore.h"

namespace gd {
namespace {

constexpr std::size_t kChunk = std::size_t{256} << 10;

// Where a record of the old file ended up in the new one.
struct Placed {
  // The defaults mean "not placed"; a position of -1 leaves the record unavailable.
  int64_t pos = -1;
  int64_t len = -1;
  uint32_t checksum = 0xFFFFFFFFu;
  bool ok = false;
};

// Copies a checked record unchanged.
Placed CopyRecord(InputFile& in, int64_t pos, int64_t len, TempFileOutput& out) {
  Placed p;
  p.pos = static_cast<int64_t>(out.position());
  p.len = len;
  // The copy includes the 8-byte length field and starts at out.position(), which becomes the
  // record's new offset.
  out.copyFrom(in.fd(), static_cast<uint64_t>(pos), static_cast<uint64_t>(len) + 8, in.path());
  p.ok = true;
  return p;
}

// Decrypts a checked record block by block with the old key and encrypts it with the new one,
// computing the checksum over the bytes written. The plain length stays; bytes of the last
// block beyond it are zero, as a fresh encryption would have them.
Placed ReencryptRecord(InputFile& in, int64_t pos, int64_t len, TempFileOutput& out, AesEcb& dec,
                       AesEcb& enc) {
  Placed p;
  uint8_t head[8];
  // The 8 bytes after the length field hold the plain length and are carried over unencrypted; the
  // cipher blocks start at pos + 16.
  if (!in.readExactly(static_cast<uint64_t>(pos) + 8, head, 8)) return p;
  const int64_t n = static_cast<int64_t>(GetLE64(head));
  // n must fit inside the len - 8 bytes that follow the length field.
  if (n < 0 || n > len - 8) return p;  // not something the cipher wrote: leave it out
  const int64_t newLen = static_cast<int64_t>(EncryptedSize(static_cast<uint64_t>(n)));
  p.pos = static_cast<int64_t>(out.position());
  p.len = newLen;
  uint8_t field[8];
  PutLE64(field, static_cast<uint64_t>(newLen));
  out.write(field, 8);
  out.write(head, 8);
  // The checksum covers the plain-length field and the blocks, not the outer length field.
  uint32_t crc = UpdateImageChecksum(kChecksumStart, head, 8);
  const uint64_t blocks = static_cast<uint64_t>(newLen - 8);
  const uint64_t src = static_cast<uint64_t>(pos) + 16;
  for (uint64_t done = 0; done < blocks;) {
    // Pieces of at most 256 KiB stay within claim's limit.
    const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(kChunk, blocks - done));
    uint8_t* buf = out.claim(piece);
    if (!in.readExactly(src + done, buf, piece)) throw IoError("Unexpected end of " + in.path().string());
    dec.run(buf, buf, piece);
    // Only the last piece is trimmed: with n = 20 and one 32-byte piece, keep is 20 and bytes
    // 20-31 are zeroed.
    if (done + piece == blocks && static_cast<uint64_t>(n) < blocks) {
      const std::size_t keep = static_cast<std::size_t>(static_cast<uint64_t>(n) - done);
      std::memset(buf + keep, 0, piece - keep);
    }
    enc.run(buf, buf, piece);
    crc = UpdateImageChecksum(crc, buf, piece);
    done += piece;
  }
  p.checksum = crc;
  p.ok = true;
  return p;
}

struct Item {
  Node* node;
  ImageHeader original;
};

// Only items whose payload holds a whole header are included.
std::vector<Item> ImageItems(ItemTree& tree) {
  std::vector<Item> items;
  for (Node* n : tree.preorder())
    if (n->imageIndex == kind::Image && n->streamPayload.size() >= kImageHeaderSize)
      items.push_back({n, ReadImageHeader(*n)});
  return items;
}

enum class Mode { Compact, Reencrypt };

// The shared body of both rewrites.
void Rewrite(ItemTree& tree, ImageStoreState& state, Mode mode, std::u16string_view newPassword) {
  std::vector<Item> items = ImageItems(tree);
  InputFile in(state.imageFile);
  const ProgressLabel& label = mode == Mode::Compact ? progress::DeletingImages : progress::ChangingPassword;
  // Progress is counted in thousands of bytes of the old file and is moved by readPos.
  ProgressScope bar(state.progress, label, static_cast<int64_t>(in.size() / 1000));

  TempFileOutput out(state.imageFile, ImageRewriteTempOf(state.imageFile));
  // The ciphers exist only in Reencrypt mode; Compact never dereferences them.
  std::unique_ptr<AesEcb> dec, enc;
  if (mode == Mode::Reencrypt) {
    dec = std::make_unique<AesEcb>(state.password, false);
    enc = std::make_unique<AesEcb>(newPassword, true);
  }
  // An owned copy, since newPassword is only a view.
  const std::u16string dataPassword(mode == Mode::Compact ? std::u16string_view(state.password) : newPassword);

  bool dataWritten = false;
  try {
    // Results are keyed by (pos, len), so a shared record is written once and every header
    // referring to it gets the same place. Failed records are cached as well.
    std::map<std::pair<int64_t, int64_t>, Placed> done;
    uint64_t readPos = 0;
    auto place = [&](int64_t pos, int64_t len) -> Placed {
      auto it = done.find({pos, len});
      if (it != done.end()) return it->second;
      Placed p;
      if (CheckImageRecord(in, pos, len) == RecordCheck::Ok) {
        p = mode == Mode::Compact ? CopyRecord(in, pos, len, out) : ReencryptRecord(in, pos, len, out, *dec, *enc);
        // readPos only drives progress and can move back when an item refers to an earlier record.
        readPos = static_cast<uint64_t>(pos + 8 + len);
      }
      if (!p.ok) {
        // Unreadable before the rewrite: stays unavailable, and is not carried along.
        p.pos = -1;
        p.len = len;
      }
      done.emplace(std::make_pair(pos, len), p);
      return p;
    };
    for (Item& item : items) {
      ImageHeader h = item.original;
      if (h.largeLen >= 0) {
        const Placed p = place(h.largePos, h.largeLen);
        h.largePos = p.pos;
        h.largeLen = p.len;
        // Only re-encryption changes the large record's bytes; compaction copies them unchanged,
        // so the stored checksum stays valid.
        if (p.ok && mode == Mode::Reencrypt) h.checksum = p.checksum;
      }
      if (h.mediumLen >= 0) {
        const Placed p = place(item.original.mediumPos, item.original.mediumLen);
        h.mediumPos = p.pos;
        h.mediumLen = p.len;
      }
      WriteImageHeader(*item.node, h);
      bar.move(static_cast<int64_t>(readPos / 1000));
    }
    // The temporary is on disk before Data.db refers to its positions.
    out.finish();
    WriteDataFile(tree, state.dataFile, dataPassword);
    dataWritten = true;
    // Data.db comes before the rename; a crash between the two is handled by
    // RecoverInterruptedRewrite.
    out.commit();
  } catch (...) {
    // This restores only the in-memory headers of the tree.
    for (Item& item : items) WriteImageHeader(*item.node, item.original);
    out.discard();
    if (dataWritten) {
      // Images.db could not be replaced after Data.db was: put back the Data.db that matches it.
      try {
        // Errors are swallowed so that the original error is the one rethrown.
        WriteDataFile(tree, state.dataFile, state.password);
      } catch (...) {
      }
    }
    throw;
  }
}

// How many of the tree's records a candidate image file holds, checked by their length fields
// and by the first block decrypting to a known picture signature.
std::pair<int, int> MatchingRecords(const ItemTree& tree, const std::filesystem::path& file,
                                    std::u16string_view password) {
  int total = 0, matching = 0;
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  std::unique_ptr<InputFile> in;
  if (exists) in = std::make_unique<InputFile>(file);
  for (const Node* n : tree.preorder()) {
    if (n->imageIndex != kind::Image || n->streamPayload.size() < kImageHeaderSize) continue;
    const ImageHeader h = ReadImageHeader(*n);
    if (h.largeLen < 0 || h.largePos < 0) continue;
    ++total;
    // At least 24 bytes are needed: the 8-byte plain length and one 16-byte block.
    if (!in || CheckImageRecord(*in, h.largePos, h.largeLen) != RecordCheck::Ok || h.largeLen < 24) continue;
    Bytes b(24);
    if (!in->readExactly(static_cast<uint64_t>(h.largePos) + 8, b.data(), 24)) continue;
    const int64_t plain = static_cast<int64_t>(GetLE64(b.data()));
    // The plain length must end within the last block: for len 40 that means 17 to 32.
    if (plain <= 0 || plain > h.largeLen - 8 || plain <= h.largeLen - 8 - 16) continue;
    // Setting the plain length to 16 makes the buffer a complete one-block record, so decrypting
    // it yields the first 16 bytes of the picture to sniff.
    PutLE64(b.data(), 16);
    ImageFormat f;
    if (DecryptWithPasswordInPlace(b, password) && SniffImageFormat(b, f)) ++matching;
  }
  return {matching, total};
}

}  // namespace

void CompactImageFile(ItemTree& tree, ImageStoreState& state) {
  std::error_code ec;
  // Without an image file there is nothing to rewrite, but the flag is still cleared.
  if (std::filesystem::exists(state.imageFile, ec)) Rewrite(tree, state, Mode::Compact, state.password);
  state.imagesDeleted = false;
}

void ChangePassword(ItemTree& tree, ImageStoreState& state, std::u16string_view newPassword) {
  std::error_code ec;
  if (!std::filesystem::exists(state.imageFile, ec)) {
    ProgressScope bar(state.progress, progress::ChangingPassword, 0);
    WriteDataFile(tree, state.dataFile, newPassword);
  } else {
    Rewrite(tree, state, Mode::Reencrypt, newPassword);
  }
  // An exception from either branch skips this, leaving the old password in place.
  state.password = std::u16string(newPassword);
}

bool RecoverInterruptedRewrite(const ItemTree& tree, const ImageStoreState& state) {
  const std::filesystem::path temp = ImageRewriteTempOf(state.imageFile);
  std::error_code ec;
  if (!std::filesystem::exists(temp, ec)) return false;
  const auto [tempMatch, total] = MatchingRecords(tree, temp, state.password);
  const auto [mainMatch, mainTotal] = MatchingRecords(tree, state.imageFile, state.password);
  (void)mainTotal;
  // The temporary wins only when it holds every large record and Images.db does not; a tree with
  // no records (total 0) always removes it.
  if (total > 0 && tempMatch == total && mainMatch < total) {
    std::filesystem::rename(temp, state.imageFile);
    return true;
  }
  // The error_code form ignores a failed removal.
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace gd
