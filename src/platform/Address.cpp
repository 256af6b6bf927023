#include <QUrl>

#include "platform/Desktop.h"

namespace gd::platform {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0; }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  return true;
}

// The scheme of an address: letters, digits, '+', '-', '.' up to the first ':', starting with a
// letter. Empty when there is none.
std::u16string_view SchemeOf(std::u16string_view s) {
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    if (i == 0 ? !letter : !(letter || other)) break;
  }
  if (i == 0 || i >= s.size() || s[i] != u':') return {};
  return s.substr(0, i);
}

}  // namespace

AddressCheck CheckAddress(std::u16string_view address) {
  std::size_t b = 0, e = address.size();
  while (b < e && IsSpace(address[b])) ++b;
  while (e > b && IsSpace(address[e - 1])) --e;
  std::u16string_view a = address.substr(b, e - b);
  AddressCheck r;
  if (a.empty()) return r;
  const std::u16string_view scheme = SchemeOf(a);
  if (scheme.empty()) {
    // "www.example.org" and "example.org/path" open as web addresses. A host name with a port
    // ("example.org:8080") has no scheme by the rule above only when it contains a dot first.
    r.allowed = a.find(u'\\') == std::u16string_view::npos && a.front() != u'/' && a.front() != u'.' &&
                a.front() != u'~';
    if (r.allowed) r.url = u"http://" + std::u16string(a);
    return r;
  }
  for (std::u16string_view ok : {u"http", u"https", u"ftp", u"mailto"}) {
    if (scheme.size() == ok.size() && StartsWithNoCase(scheme, ok)) {
      r.allowed = true;
      r.url = std::u16string(a);
      return r;
    }
  }
  // "example.org:8080/x" looks like a scheme "example.org"; a dot in the scheme and digits after
  // the colon mean a host with a port.
  if (scheme.find(u'.') != std::u16string_view::npos && a.size() > scheme.size() + 1 &&
      a[scheme.size() + 1] >= u'0' && a[scheme.size() + 1] <= u'9') {
    r.allowed = true;
    r.url = u"http://" + std::u16string(a);
  }
  return r;
}

OpenResult OpenAddress(Desktop& desktop, std::u16string_view address) {
  const AddressCheck c = CheckAddress(address);
  if (!c.allowed) return OpenResult::Refused;
  const QUrl url(QString::fromStdU16String(c.url), QUrl::TolerantMode);
  if (!url.isValid()) return OpenResult::Refused;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp") &&
      scheme != QLatin1String("mailto"))
    return OpenResult::Refused;
  return desktop.openUrl(url) ? OpenResult::Opened : OpenResult::Failed;
}

}  // namespace gd::platform
