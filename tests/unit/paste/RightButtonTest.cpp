// The modifier test of the right-button popup and the modifier combinations it grabs.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/RightButtonGrab.h"

namespace gd::test {
namespace {

using platform::RightClickQualifies;
namespace mb = platform::modbits;

// Key 1 qualifies with no modifier, key 2 with Ctrl alone and key 3 with Shift alone. Keys 0, 4
// and -1 never qualify, and Ctrl with Shift never does.
TEST(RightButton, ModifierTestForEveryRightMouseKey) {
  struct Case {
    int key;
    bool none, ctrl, shift, ctrlShift;
  };
  const Case cases[] = {
      {0, false, false, false, false}, {1, true, false, false, false}, {2, false, true, false, false},
      {3, false, false, true, false},  {4, false, false, false, false}, {-1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RightClickQualifies(c.key, false, false), c.none);
    EXPECT_EQ(RightClickQualifies(c.key, true, false), c.ctrl);
    EXPECT_EQ(RightClickQualifies(c.key, false, true), c.shift);
    EXPECT_EQ(RightClickQualifies(c.key, true, true), c.ctrlShift);
  }
}

TEST(RightButton, GrabsEveryLockAndAltCombinationOfTheKeysOwnModifierOnly) {
  const uint16_t numLock = 1 << 4, scrollLock = 1 << 5, alt = 1 << 3;
  for (int key : {1, 2, 3}) {
    SCOPED_TRACE(key);
    const auto masks = platform::RightButtonGrabMasks(key, numLock, scrollLock, alt);
    // 16 = 2^4 choices of CapsLock, NumLock, ScrollLock and Alt, added on top of the key's own
    // modifier.
    EXPECT_EQ(masks.size(), 16u);  // CapsLock x NumLock x ScrollLock x Alt
    for (uint16_t m : masks) {
      const bool ctrl = m & mb::Control, shift = m & mb::Shift;
      EXPECT_TRUE(RightClickQualifies(key, ctrl, shift)) << m;
      EXPECT_EQ(m & ~(mb::Control | mb::Shift | mb::Lock | numLock | scrollLock | alt), 0) << m;
    }
    // The base mask plus CapsLock, NumLock and Alt must be among the grabbed masks.
    EXPECT_NE(std::find(masks.begin(), masks.end(), uint16_t(masks[0] | mb::Lock | numLock | alt)), masks.end());
  }
  EXPECT_TRUE(platform::RightButtonGrabMasks(0, numLock, scrollLock, alt).empty());
  EXPECT_TRUE(platform::RightButtonGrabMasks(5, numLock, scrollLock, alt).empty());
  // Unmapped keys add nothing; a lock bit that coincides with Control is never used.
  EXPECT_EQ(platform::RightButtonGrabMasks(2, 0, 0, 0).size(), 2u);
  // NumLock equals Control here and is skipped, leaving CapsLock x Alt = 4 masks.
  EXPECT_EQ(platform::RightButtonGrabMasks(1, mb::Control, 0, alt).size(), 4u);
}

}  // namespace
}  // namespace gd::test
