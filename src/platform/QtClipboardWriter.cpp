// The program's own clipboard content goes through the toolkit's clipboard, which serves other
// applications' requests (pictures converted on request into PNG, BMP and the other formats
// it can write) and hands the content to a clipboard manager when the program ends.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/ClipboardAccess.h"

namespace gd::platform {
namespace {

class QtClipboardWriter final : public ClipboardWriter {
 public:
  bool setText(std::u16string_view text) override {
    auto* data = new QMimeData;
    data->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    return put(data);
  }

  bool setPicture(const ClipboardPicture& picture) override {
    if (picture.empty() || picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
      return false;
    const QImage view(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
    auto* data = new QMimeData;
    data->setImageData(view.copy());
    return put(data);
  }

 private:
  static bool put(QMimeData* data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
      delete data;
      return false;
    }
    data->setData(QString::fromLatin1(kOwnClipboardFormat), QByteArrayLiteral("1"));
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return true;
  }
};

}  // namespace

std::unique_ptr<ClipboardWriter> CreateClipboardWriter() { return std::make_unique<QtClipboardWriter>(); }

}  // namespace gd::platform
