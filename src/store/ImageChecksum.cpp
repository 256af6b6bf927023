/*
 * Computes the image checksum register with two engines that give the same value. One is a
 * carry-less-multiplication folding routine for the 16-byte-multiple bulk of buffers of at least
 * 64 bytes, used on x86 processors that report PCLMUL and SSE4.1. The other is zlib's crc32, which
 * handles the tail, short buffers and every other platform. Both take and return the register
 * form, without the final inversion. Calls can therefore be chained over a record piece by piece,
 * each one starting from the register the previous call returned.
 */
#include "store/ImageChecksum.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only for x86 targets; elsewhere the zlib path is compiled alone.
#define GD_CRC_CLMUL 1
#endif

namespace gd {
namespace {

uint32_t ZlibRegister(uint32_t reg, const uint8_t* p, std::size_t n) {
  // zlib works on the standard (inverted) value; the register is its complement.
  uLong crc = ~reg & 0xFFFFFFFFu;
  while (n > 0) {
    // zlib's crc32 takes its length as uInt, so longer buffers are fed in pieces of at most 2^30
    // bytes.
    const uInt piece = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
    crc = crc32(crc, p, piece);
    p += piece;
    n -= piece;
  }
  // Example: the starting register 0xFFFFFFFF enters zlib as 0, zlib's own initial value, and
  // zlib's result is complemented back into register form.
  return ~static_cast<uint32_t>(crc);
}

#ifdef GD_CRC_CLMUL
// Folding with carry-less multiplication over the bit-reflected polynomial, four 128-bit lanes
// at a time, then Barrett reduction to 32 bits. Works on the register directly; `n` is a
// multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t ClmulRegister(uint32_t reg, const uint8_t* buf, std::size_t n) {
  alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};

  __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
  __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
  __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
  __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
  // The incoming register is XORed into the first 32 bits of the data, which carries the running
  // checksum into the folded value.
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
  buf += 64;
  n -= 64;

  // Each pass multiplies the four running lanes by the folding constants and XORs in the next 64
  // bytes, so 512 bits of state are carried forward.
  while (n >= 64) {
    const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
    const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
    const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
    x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
    x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
    const __m128i y5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
    const __m128i y6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
    const __m128i y7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
    x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
    x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
    x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
    buf += 64;
    n -= 64;
  }

  // Fold the four lanes into one.
  x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
  __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
  x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
  x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
  x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
  x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
  x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);

  // Any whole 16-byte blocks left over are folded one at a time into the single lane; because n is
  // a multiple of 16, no bytes remain afterwards.
  while (n >= 16) {
    x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    buf += 16;
    n -= 16;
  }

  // 128 bits to 64.
  x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
  __m128i x3m = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_srli_si128(x1, 8);
  x1 = _mm_xor_si128(x1, x2);
  x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, x3m);
  x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);

  // Barrett reduction to 32 bits.
  x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  x2 = _mm_and_si128(x1, x3m);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
  x2 = _mm_and_si128(x2, x3m);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  // After the reduction the 32-bit register sits in the second dword of the vector.
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasClmul() {
  // The processor check runs only once; the static local keeps its answer for later calls.
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

}  // namespace

uint32_t UpdateImageChecksum(uint32_t reg, const uint8_t* data, std::size_t n) {
#ifdef GD_CRC_CLMUL
  if (n >= 64 && HasClmul()) {
    // Example: n = 100 sends 96 bytes to the folding routine and the last 4 to zlib. Any n below
    // 64 goes entirely to zlib, because the routine needs at least 64 bytes.
    const std::size_t bulk = n & ~std::size_t{15};
    reg = ClmulRegister(reg, data, bulk);
    data += bulk;
    n -= bulk;
  }
#endif
  // An empty tail returns the register unchanged.
  return n ? ZlibRegister(reg, data, n) : reg;
}

}  // namespace gd
