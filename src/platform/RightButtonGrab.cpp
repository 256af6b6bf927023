#include "platform/RightButtonGrab.h"

#include <algorithm>

namespace gd::platform {

std::vector<uint16_t> RightButtonGrabMasks(int rightMouseKey, uint16_t numLockMask, uint16_t scrollLockMask,
                                           uint16_t altMask) {
  uint16_t base = 0;
  switch (rightMouseKey) {
    case 1: base = 0; break;
    case 2: base = modbits::Control; break;
    case 3: base = modbits::Shift; break;
    default: return {};
  }
  // Bits that never change whether a click qualifies. A bit shared with Shift or Control (an
  // odd keyboard mapping) would change it, so it is left out.
  std::vector<uint16_t> extra;
  for (uint16_t bit : {modbits::Lock, numLockMask, scrollLockMask, altMask}) {
    if (bit == 0 || (bit & (modbits::Shift | modbits::Control)) != 0) continue;
    if (std::find(extra.begin(), extra.end(), bit) == extra.end()) extra.push_back(bit);
  }
  std::vector<uint16_t> masks;
  for (unsigned subset = 0; subset < (1u << extra.size()); ++subset) {
    uint16_t m = base;
    for (std::size_t i = 0; i < extra.size(); ++i)
      if (subset & (1u << i)) m |= extra[i];
    if (std::find(masks.begin(), masks.end(), m) == masks.end()) masks.push_back(m);
  }
  return masks;
}

}  // namespace gd::platform
