#include "platform/fake/FakeDesktop.h"

#include <QUrl>

namespace gd::platform {

bool FakeDesktop::openUrl(const QUrl& url) {
  opened << url.toString();
  return true;
}

}  // namespace gd::platform
