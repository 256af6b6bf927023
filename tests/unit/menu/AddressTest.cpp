// Which addresses the program hands to the desktop.
#include <gtest/gtest.h>

#include "platform/Desktop.h"
#include "platform/fake/FakeDesktop.h"

using namespace gd::platform;

TEST(Address, OnlyWebAndMailAddressesOpen) {
  struct Case {
    std::u16string in;
    bool allowed;
    std::u16string url;
  };
  const Case cases[] = {
      {u"https://example.org/a?b=c", true, u"https://example.org/a?b=c"},
      {u"HTTP://EXAMPLE.ORG", true, u"HTTP://EXAMPLE.ORG"},
      {u"ftp://files.example.org/x", true, u"ftp://files.example.org/x"},
      {u"mailto:someone@example.org", true, u"mailto:someone@example.org"},
      {u"  www.example.org  ", true, u"http://www.example.org"},
      {u"example.org/path", true, u"http://example.org/path"},
      {u"example.org:8080/x", true, u"http://example.org:8080/x"},
      {u"file:///etc/passwd", false, u""},
      {u"/usr/bin/xterm", false, u""},
      {u"javascript:alert(1)", false, u""},
      {u"smb://server/share", false, u""},
      {u"C:\\Windows\\notepad.exe", false, u""},
      {u"~/script.sh", false, u""},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    const AddressCheck r = CheckAddress(c.in);
    // The message narrows each UTF-16 unit to one char, which is enough for these ASCII inputs.
    EXPECT_EQ(r.allowed, c.allowed) << std::string(c.in.begin(), c.in.end());
    if (c.allowed) EXPECT_EQ(r.url, c.url);
  }
}

TEST(Address, RefusedAddressesNeverReachTheDesktop) {
  FakeDesktop d;
  // A refused address is never handed to the fake desktop, so only the normalized www address is
  // recorded.
  EXPECT_EQ(OpenAddress(d, u"file:///bin/sh"), OpenResult::Refused);
  EXPECT_EQ(OpenAddress(d, u"www.example.org"), OpenResult::Opened);
  ASSERT_EQ(d.opened.size(), 1);
  EXPECT_EQ(d.opened[0], QStringLiteral("http://www.example.org"));
}
