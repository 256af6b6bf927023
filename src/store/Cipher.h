// The password cipher (AES-256-ECB, zero-filled last block, int64 plain length in front)
// and the MD5 digests that protect the program's files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gd {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// 32 bytes, zero, into which the first min(N, 32) bytes of the password's UTF-16LE form are
// copied, N being the password's length in characters.
std::array<uint8_t, 32> PasswordKey(std::u16string_view password);

// Size of the cipher's output for n plain bytes: 8 + 16 * ceil(n / 16).
constexpr uint64_t EncryptedSize(uint64_t n) { return 8 + (n + 15) / 16 * 16; }

// Appends the int64 plain length and the ciphertext of `plain` to `out`.
void EncryptWithPassword(ByteView plain, Bytes& out, std::u16string_view password);
// Encrypts `plain` into `out`, which must hold EncryptedSize(plain.size()) bytes.
void EncryptWithPasswordInto(ByteView plain, uint8_t* out, std::u16string_view password);

// Decrypts a cipher stream into `plain` (replaced). On a malformed stream returns false and
// sets `error` ("Invalid buffer size for decryption"). A wrong key gives wrong bytes, not an error.
bool DecryptWithPassword(ByteView cipher, Bytes& plain, std::u16string_view password, std::string* error = nullptr);
// Decrypts in place: `buf` holds the cipher stream and ends up holding the plain bytes.
bool DecryptWithPasswordInPlace(Bytes& buf, std::u16string_view password, std::string* error = nullptr);

inline constexpr const char* kInvalidBufferSize = "Invalid buffer size for decryption";

// AES-256-ECB under a password's key, reusable over many pieces of one stream.
class AesEcb {
 public:
  AesEcb(std::u16string_view password, bool encrypt);
  ~AesEcb();
  AesEcb(const AesEcb&) = delete;
  AesEcb& operator=(const AesEcb&) = delete;
  // n must be a multiple of 16; `in` and `out` may be the same buffer.
  void run(const uint8_t* in, uint8_t* out, std::size_t n);

 private:
  void* ctx_;
};

// 32 upper-case hexadecimal digits of the MD5 digest.
std::u16string MD5Hex(ByteView bytes);
// Text hashed as 7-bit ASCII: characters above 127 count as '?'.
std::u16string MD5HexText(std::u16string_view text);

// Incremental MD5 for streams produced piece by piece.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;
  void update(const void* data, std::size_t n);
  std::u16string hex();

 private:
  void* ctx_;
};

}  // namespace gd
