/*
 * Implements the password cipher and the MD5 helpers over OpenSSL's EVP interface. A stream is an
 * 8-byte little-endian plain length followed by AES-256-ECB blocks, the last one zero-filled,
 * under the key PasswordKey builds from the password's UTF-16LE bytes. AesEcb and Md5 each own an
 * EVP context and throw std::runtime_error when it cannot be set up; every RunAes call builds a
 * fresh AesEcb.
 */
#include "store/Cipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <stdexcept>

namespace gd {
namespace {

// Runs AES-256-ECB over whole blocks; `in` and `out` may be the same buffer.
void RunAes(bool encrypt, std::u16string_view password, const uint8_t* in, uint8_t* out, std::size_t n) {
  // An empty run creates no cipher context, so empty plain text costs only its length field.
  if (n == 0) return;
  AesEcb aes(password, encrypt);
  aes.run(in, out, n);
}

void PutInt64(uint8_t* p, int64_t v) {
  // Little-endian: byte i holds bits 8i..8i+7, so 20 is written 14 00 00 00 00 00 00 00.
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

int64_t GetInt64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

std::u16string HexDigest(const unsigned char* d, unsigned n) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(n * 2);
  for (unsigned i = 0; i < n; ++i) {
    out.push_back(digits[d[i] >> 4]);
    out.push_back(digits[d[i] & 15]);
  }
  return out;
}

}  // namespace

std::array<uint8_t, 32> PasswordKey(std::u16string_view password) {
  std::array<uint8_t, 32> key{};
  const std::size_t n = std::min<std::size_t>(password.size(), 32);
  for (std::size_t i = 0; i < n; ++i) {
    // Byte i is the low (even i) or high (odd i) byte of character i / 2, and only N bytes are
    // taken: password "AB" gives 41 00 followed by 30 zeros.
    const char16_t unit = password[i / 2];
    key[i] = static_cast<uint8_t>((i % 2 == 0) ? (unit & 0xFF) : (unit >> 8));
  }
  return key;
}

void EncryptWithPasswordInto(ByteView plain, uint8_t* out, std::u16string_view password) {
  const std::size_t n = plain.size();
  PutInt64(out, static_cast<int64_t>(n));
  // 20 plain bytes give whole = 16; the last 4 go into a zero-filled block, so 8 + 32 = 40 bytes
  // are written, matching EncryptedSize(20).
  const std::size_t whole = n / 16 * 16;
  RunAes(true, password, plain.data(), out + 8, whole);
  if (whole < n) {
    uint8_t block[16] = {};
    std::memcpy(block, plain.data() + whole, n - whole);
    RunAes(true, password, block, out + 8 + whole, 16);
  }
}

void EncryptWithPassword(ByteView plain, Bytes& out, std::u16string_view password) {
  const std::size_t start = out.size();
  // Grows `out` first so the cipher writes right after whatever it already held.
  out.resize(start + EncryptedSize(plain.size()));
  EncryptWithPasswordInto(plain, out.data() + start, password);
}

bool DecryptWithPasswordInPlace(Bytes& buf, std::u16string_view password, std::string* error) {
  if (buf.size() < 8 || (buf.size() - 8) % 16 != 0) {
    if (error) *error = kInvalidBufferSize;
    return false;
  }
  // The length prefix is stored unencrypted, so these checks hold even under a wrong password.
  const int64_t n = GetInt64(buf.data());
  const std::size_t cipherLen = buf.size() - 8;
  if (n < 0 || static_cast<uint64_t>(n) > cipherLen) {
    // A plain length beyond the decrypted bytes has no defined content; refuse it rather
    // than inventing bytes.
    if (error) *error = kInvalidBufferSize;
    return false;
  }
  RunAes(false, password, buf.data() + 8, buf.data() + 8, cipherLen);
  // Plain bytes move down over the 8-byte prefix and the zero fill of the last block is cut off: a
  // 40-byte buffer stating length 20 ends as 20 bytes.
  std::memmove(buf.data(), buf.data() + 8, static_cast<std::size_t>(n));
  buf.resize(static_cast<std::size_t>(n));
  return true;
}

bool DecryptWithPassword(ByteView cipher, Bytes& plain, std::u16string_view password, std::string* error) {
  plain.assign(cipher.begin(), cipher.end());
  if (!DecryptWithPasswordInPlace(plain, password, error)) {
    // On failure `plain` is emptied rather than left holding the copied cipher bytes.
    plain.clear();
    return false;
  }
  return true;
}

AesEcb::AesEcb(std::u16string_view password, bool encrypt) : ctx_(EVP_CIPHER_CTX_new()) {
  const auto key = PasswordKey(password);
  auto* c = static_cast<EVP_CIPHER_CTX*>(ctx_);
  if (!c || EVP_CipherInit_ex(c, EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
    EVP_CIPHER_CTX_free(c);
    throw std::runtime_error("Cannot initialise the cipher");
  }
  // With padding off each update returns exactly the bytes given, which is why run needs whole
  // blocks.
  EVP_CIPHER_CTX_set_padding(c, 0);
}

AesEcb::~AesEcb() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

void AesEcb::run(const uint8_t* in, uint8_t* out, std::size_t n) {
  // EVP takes int lengths: feed large buffers in pieces.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < n) {
    const std::size_t len = std::min(kChunk, n - done);
    int outl = 0;
    if (EVP_CipherUpdate(static_cast<EVP_CIPHER_CTX*>(ctx_), out + done, &outl, in + done, static_cast<int>(len)) != 1)
      throw std::runtime_error("Cipher failure");
    done += len;
  }
}

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_md5(), nullptr) != 1)
    throw std::runtime_error("Cannot initialise MD5");
}

Md5::~Md5() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Md5::update(const void* data, std::size_t n) {
  if (n) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, n);
}

std::u16string Md5::hex() {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), d, &len);
  return HexDigest(d, len);
}

std::u16string MD5Hex(ByteView bytes) {
  Md5 m;
  m.update(bytes.data(), bytes.size());
  return m.hex();
}

std::u16string MD5HexText(std::u16string_view text) {
  // One byte per UTF-16 unit: "É" and "?" give the same digest, and a surrogate pair counts as two
  // '?'.
  std::string ascii(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] <= 127) ascii[i] = static_cast<char>(text[i]);
  Md5 m;
  m.update(ascii.data(), ascii.size());
  return m.hex();
}

}  // namespace gd
