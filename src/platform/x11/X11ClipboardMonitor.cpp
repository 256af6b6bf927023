// Clipboard changes on X11: XFixes tells of every new owner of CLIPBOARD; the formats and the
// content are then fetched as selection transfers on a connection of its own, without ever
// blocking the GUI thread. The guards of a careful clipboard reader apply:
//  - a transfer that stalls for kReadTimeoutMs, or whose owner changes the clipboard again
//    meanwhile, is abandoned;
//  - sizes are checked before content is fetched (and during incremental transfers), so text
//    and pictures over the limits never reach the program's memory;
//  - content a password manager marks as secret is reported as such and never fetched;
//  - the program's own content is recognised by its marker format.
// No timer runs while nothing is being read: the connection is watched by a socket notifier.
#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/ClipboardAccess.h"

namespace gd::platform {
namespace {

constexpr int kReadTimeoutMs = 3000;
// Ceilings when the settings set no limit: nobody wants a history item of this size.
constexpr int64_t kTextCeilingBytes = 64ll << 20;
constexpr int64_t kImageCeilingBytes = 256ll << 20;
constexpr int64_t kMaxPicturePixels = 100'000'000;

// Text formats, best first; pictures likewise.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"};
constexpr const char* kImageTargets[] = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg",
                                         "image/gif", "image/tiff", "image/webp"};

class X11ClipboardMonitor final : public ClipboardMonitor {
 public:
  X11ClipboardMonitor(Display* d, int fixesEventBase)
      : d_(d), fixesEvent_(fixesEventBase + XFixesSelectionNotify), notifier_(ConnectionNumber(d), QSocketNotifier::Read) {
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d_, win_, PropertyChangeMask);
    clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
    targets_ = XInternAtom(d_, "TARGETS", False);
    incr_ = XInternAtom(d_, "INCR", False);
    utf8_ = XInternAtom(d_, "UTF8_STRING", False);
    own_ = XInternAtom(d_, kOwnClipboardFormat, False);
    hint_ = XInternAtom(d_, kPasswordManagerHint, False);
    for (std::size_t i = 0; i < props_.size(); ++i)
      props_[i] = XInternAtom(d_, ("GLYPHDOCK_CLIPBOARD_" + std::to_string(i)).c_str(), False);
    for (const char* t : kTextTargets) textAtoms_.push_back(XInternAtom(d_, t, False));
    for (const char* t : kImageTargets) imageAtoms_.push_back(XInternAtom(d_, t, False));
    XFlush(d_);

    timeout_.setSingleShot(true);
    timeout_.setInterval(kReadTimeoutMs);
    QObject::connect(&timeout_, &QTimer::timeout, [this] { stepDone(ReadStatus::Failed, {}, None); });
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { drain(); });
    // Xlib may read our events into its queue during another call; drain before blocking.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
      blockConn_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
        if (XEventsQueued(d_, QueuedAlready) > 0) drain();
      });
  }

  ~X11ClipboardMonitor() override {
    QObject::disconnect(blockConn_);
    notifier_.setEnabled(false);
    timeout_.stop();
    XDestroyWindow(d_, win_);
    XCloseDisplay(d_);
  }

  void start() override {
    if (watching_) return;
    watching_ = true;
    // Only new owners count; an owner that goes away (the clipboard becoming empty) is no
    // content to capture.
    XFixesSelectSelectionInput(d_, DefaultRootWindow(d_), clipboard_, XFixesSetSelectionOwnerNotifyMask);
    XFlush(d_);
    // The first notice describes what is already there.
    change(CurrentTime, true);
  }

  void stop() override {
    if (!watching_) return;
    watching_ = false;
    XFixesSelectSelectionInput(d_, DefaultRootWindow(d_), clipboard_, 0);
    XFlush(d_);
    step_ = Step::Idle;
    pending_.reset();
    timeout_.stop();
  }

 private:
  enum class Step { Idle, Targets, Hint, Text, Image };

  void drain() {
    while (XPending(d_) > 0) {
      XEvent ev;
      XNextEvent(d_, &ev);
      if (ev.type == fixesEvent_) {
        const auto& e = reinterpret_cast<const XFixesSelectionNotifyEvent&>(ev);
        if (watching_ && e.selection == clipboard_ && e.owner != None) change(e.selection_timestamp, false);
      } else if (ev.type == SelectionNotify) {
        selectionNotify(ev.xselection);
      } else if (ev.type == PropertyNotify) {
        propertyNotify(ev.xproperty);
      }
    }
  }

  // ---- one change ---------------------------------------------------------------------------

  void change(Time ts, bool initial) {
    if (step_ == Step::Targets || step_ == Step::Hint) {
      // Its formats are on the way; the newest change follows once they are in.
      pending_ = ts;
      return;
    }
    if (step_ == Step::Text || step_ == Step::Image) abandonRead();
    begin(ts, initial);
  }

  void begin(Time ts, bool initial) {
    ts_ = ts;
    offer_ = ClipboardOffer{};
    offer_.initial = initial;
    textTarget_ = imageTarget_ = None;
    hintOffered_ = false;
    if (XGetSelectionOwner(d_, clipboard_) == None) {
      offerReady();  // an empty clipboard offers nothing
      return;
    }
    step_ = Step::Targets;
    convert(targets_, 1 << 20);
  }

  void convert(Atom target, int64_t cap) {
    prop_ = props_[nextProp_++ % props_.size()];
    target_ = target;
    cap_ = cap;
    incremental_ = false;
    buf_.clear();
    XDeleteProperty(d_, win_, prop_);
    XConvertSelection(d_, clipboard_, target, prop_, win_, ts_);
    XFlush(d_);
    timeout_.start();
  }

  void selectionNotify(const XSelectionEvent& e) {
    if (step_ == Step::Idle || incremental_ || e.requestor != win_ || e.selection != clipboard_ ||
        e.target != target_)
      return;
    if (e.property == None) {
      stepDone(ReadStatus::Failed, {}, None);
      return;
    }
    if (e.property != prop_) return;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, win_, prop_, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data) !=
        Success) {
      stepDone(ReadStatus::Failed, {}, None);
      return;
    }
    if (data) XFree(data);
    if (type == incr_) {
      // Incremental transfer: the property holds a lower bound of the size. Deleting it asks
      // the owner for the first chunk.
      std::vector<uint8_t> bound;
      readProperty(true, bound, type);
      int64_t lower = 0;
      if (bound.size() >= 4) {
        uint32_t v;
        std::memcpy(&v, bound.data(), 4);
        lower = v;
      }
      if (lower > cap_) {
        stepDone(ReadStatus::TooLarge, {}, None);
        return;
      }
      incremental_ = true;
      timeout_.start();
      return;
    }
    if (static_cast<int64_t>(after) > cap_) {
      XDeleteProperty(d_, win_, prop_);
      XFlush(d_);
      stepDone(ReadStatus::TooLarge, {}, None);
      return;
    }
    std::vector<uint8_t> bytes;
    if (!readProperty(true, bytes, type)) {
      stepDone(ReadStatus::Failed, {}, None);
      return;
    }
    stepDone(ReadStatus::Ok, std::move(bytes), type);
  }

  void propertyNotify(const XPropertyEvent& e) {
    if (!incremental_ || e.window != win_ || e.atom != prop_ || e.state != PropertyNewValue) return;
    std::vector<uint8_t> chunk;
    Atom type = None;
    if (!readProperty(true, chunk, type)) {
      stepDone(ReadStatus::Failed, {}, None);
      return;
    }
    if (chunk.empty()) {  // a chunk of length zero ends the transfer
      incremental_ = false;
      stepDone(ReadStatus::Ok, std::move(buf_), incrType_ != None ? incrType_ : type);
      return;
    }
    if (static_cast<int64_t>(buf_.size() + chunk.size()) > cap_) {
      incremental_ = false;
      stepDone(ReadStatus::TooLarge, {}, None);
      return;
    }
    buf_.insert(buf_.end(), chunk.begin(), chunk.end());
    incrType_ = type;
    timeout_.start();  // the owner is alive: the stall timer starts again
  }

  // Reads the whole property (deleting it), format-32 items as 32-bit values.
  bool readProperty(bool remove, std::vector<uint8_t>& out, Atom& type) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, win_, prop_, 0, 0x7fffffff / 4, remove ? True : False, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success)
      return false;
    out.clear();
    if (data) {
      if (format == 32) {  // Xlib hands format-32 items over as longs
        const long* v = reinterpret_cast<const long*>(data);
        out.resize(items * 4);
        for (unsigned long i = 0; i < items; ++i) {
          const uint32_t x = static_cast<uint32_t>(v[i]);
          std::memcpy(out.data() + i * 4, &x, 4);
        }
      } else {
        out.assign(data, data + items * (format / 8));
      }
      XFree(data);
    }
    XFlush(d_);
    return true;
  }

  void stepDone(ReadStatus status, std::vector<uint8_t> bytes, Atom type) {
    timeout_.stop();
    incremental_ = false;
    switch (step_) {
      case Step::Idle: return;
      case Step::Targets:
        if (status == ReadStatus::Ok) takeTargets(bytes);
        if (hintOffered_) {
          step_ = Step::Hint;
          convert(hint_, 64);
        } else {
          offerReady();
        }
        return;
      case Step::Hint: {
        std::string v(bytes.begin(), bytes.end());
        while (!v.empty() && (v.back() == '\0' || v.back() == '\n' || v.back() == ' ')) v.pop_back();
        offer_.secret = status != ReadStatus::Ok || v == "secret";  // unreadable hint: be careful
        offerReady();
        return;
      }
      case Step::Text:
        content_.textStatus = status;
        if (status == ReadStatus::Ok) decodeText(bytes, type);
        if (req_.image && imageTarget_ != None) {
          readImage();
        } else {
          deliver();
        }
        return;
      case Step::Image:
        content_.imageStatus = status;
        if (status == ReadStatus::Ok) decodeImage(bytes);
        deliver();
        return;
    }
  }

  void takeTargets(const std::vector<uint8_t>& bytes) {
    std::vector<Atom> atoms(bytes.size() / 4);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      uint32_t a;
      std::memcpy(&a, bytes.data() + i * 4, 4);
      atoms[i] = a;
    }
    auto has = [&](Atom a) { return std::find(atoms.begin(), atoms.end(), a) != atoms.end(); };
    for (Atom a : textAtoms_)
      if (textTarget_ == None && has(a)) textTarget_ = a;
    for (Atom a : imageAtoms_)
      if (imageTarget_ == None && has(a)) imageTarget_ = a;
    offer_.hasText = textTarget_ != None;
    offer_.hasImage = imageTarget_ != None;
    offer_.own = has(own_);
    hintOffered_ = has(hint_);
  }

  void offerReady() {
    step_ = Step::Idle;
    req_ = onOffer ? onOffer(offer_) : ClipboardRequest{};
    content_ = ClipboardContent{};
    if (req_.any() && pending_) {
      // The clipboard changed again while its formats were read: this content is gone.
      if (req_.text && offer_.hasText) content_.textStatus = ReadStatus::Failed;
      if (req_.image && offer_.hasImage) content_.imageStatus = ReadStatus::Failed;
      if (onContent) onContent(offer_, content_);
    } else if (req_.any()) {
      if (req_.text && textTarget_ != None) {
        step_ = Step::Text;
        const int64_t cap = req_.maxTextUnits >= 0 ? req_.maxTextUnits * 3 + 4 : kTextCeilingBytes;
        convert(textTarget_, std::min(cap, kTextCeilingBytes));
      } else if (req_.image && imageTarget_ != None) {
        readImage();
      } else {
        deliver();
      }
      return;
    }
    next();
  }

  void readImage() {
    step_ = Step::Image;
    // Encoded pictures are smaller than the BMP measure except in odd cases (16-bit channels),
    // so twice the limit is fetched at most; the exact test follows the decoding.
    const int64_t cap = req_.maxImageBytes >= 0 ? req_.maxImageBytes * 2 + 65536 : kImageCeilingBytes;
    convert(imageTarget_, std::min(cap, kImageCeilingBytes));
  }

  void deliver() {
    step_ = Step::Idle;
    timeout_.stop();
    if (onContent) onContent(offer_, content_);
    next();
  }

  void abandonRead() {
    if (step_ == Step::Text) {
      content_.textStatus = ReadStatus::Failed;
      if (req_.image && offer_.hasImage) content_.imageStatus = ReadStatus::Failed;
    } else if (step_ == Step::Image) {
      content_.imageStatus = ReadStatus::Failed;
    }
    step_ = Step::Idle;
    incremental_ = false;
    timeout_.stop();
    if (onContent) onContent(offer_, content_);
  }

  void next() {
    if (!pending_ || !watching_) return;
    const Time ts = *pending_;
    pending_.reset();
    begin(ts, false);
  }

  void decodeText(const std::vector<uint8_t>& bytes, Atom type) {
    const bool latin1 = type == XA_STRING;
    const QString s = latin1 ? QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                             : QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (req_.maxTextUnits >= 0 && s.size() > req_.maxTextUnits) {
      content_.textStatus = ReadStatus::TooLarge;
      return;
    }
    content_.text.assign(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
  }

  void decodeImage(const std::vector<uint8_t>& bytes) {
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid()) {
      const int64_t bmp = BmpFileSize(size.width(), size.height());
      if (int64_t{size.width()} * size.height() > kMaxPicturePixels ||
          (req_.maxImageBytes >= 0 && bmp > req_.maxImageBytes)) {
        content_.imageStatus = ReadStatus::TooLarge;
        return;
      }
    }
    QImage img = reader.read();
    if (img.isNull() || int64_t{img.width()} * img.height() > kMaxPicturePixels) {
      content_.imageStatus = ReadStatus::Failed;
      return;
    }
    const int64_t bmp = BmpFileSize(img.width(), img.height());
    if (req_.maxImageBytes >= 0 && bmp > req_.maxImageBytes) {
      content_.imageStatus = ReadStatus::TooLarge;
      return;
    }
    img = img.convertToFormat(QImage::Format_RGBA8888);
    ClipboardPicture& p = content_.image;
    p.width = img.width();
    p.height = img.height();
    p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y)
      std::memcpy(p.rgba.data() + static_cast<std::size_t>(y) * p.width * 4, img.constScanLine(y),
                  static_cast<std::size_t>(p.width) * 4);
    content_.imageBytes = bmp;
  }

  Display* d_;
  int fixesEvent_;
  QSocketNotifier notifier_;
  QMetaObject::Connection blockConn_;
  QTimer timeout_;
  Window win_ = None;
  Atom clipboard_, targets_, incr_, utf8_, own_, hint_;
  std::array<Atom, 4> props_{};
  std::size_t nextProp_ = 0;
  std::vector<Atom> textAtoms_, imageAtoms_;
  bool watching_ = false;

  // The change being read.
  Step step_ = Step::Idle;
  Time ts_ = CurrentTime;
  std::optional<Time> pending_;
  ClipboardOffer offer_;
  ClipboardRequest req_;
  ClipboardContent content_;
  Atom textTarget_ = None, imageTarget_ = None;
  bool hintOffered_ = false;
  // The transfer in progress.
  Atom prop_ = None, target_ = None, incrType_ = None;
  int64_t cap_ = 0;
  bool incremental_ = false;
  std::vector<uint8_t> buf_;
};

}  // namespace

std::unique_ptr<ClipboardMonitor> CreateClipboardMonitor() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(d, &event, &error)) {
    XCloseDisplay(d);
    return nullptr;
  }
  int major = 2, minor = 0;
  XFixesQueryVersion(d, &major, &minor);
  return std::make_unique<X11ClipboardMonitor>(d, event);
}

}  // namespace gd::platform
