// The image checksum: the CRC-32 register (reflected polynomial 0xEDB88320, started at
// 0xFFFFFFFF) over a record's encrypted bytes, kept without the final inversion; that is, the
// complement of the standard CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gd {

inline constexpr uint32_t kChecksumStart = 0xFFFFFFFFu;

// Continues the register over more bytes. Uses carry-less multiplication where the processor
// has it; the result is the same as zlib's crc32.
uint32_t UpdateImageChecksum(uint32_t reg, const uint8_t* data, std::size_t n);

inline uint32_t ImageChecksum(const uint8_t* data, std::size_t n) {
  return UpdateImageChecksum(kChecksumStart, data, n);
}

}  // namespace gd
