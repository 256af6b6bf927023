/*
 * Converts stored colour values and font specs into Qt colours and fonts. It also makes a Tahoma
 * font available when one is installed under the listed paths. It paints every built-in icon in
 * code rather than loading image files. Small painting helpers each draw one glyph at fixed
 * coordinates meant for a 16x16 canvas. Draw wraps a helper with a transparent pixmap and an
 * antialiased painter. The Artwork constructor composes these once into the node-kind icons, the
 * toolbar icons (base glyph plus a green plus badge), the left-bar gradient and the two scroll
 * arrows.
 */
#include "menu/Style.h"

#include <QFile>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace gd::menu {

QColor ToQColor(uint32_t c, const QPalette& pal) {
  // A top byte of all ones marks a system colour index held in the low byte. Any other value is
  // read as 0x00BBGGRR, e.g. 0x00336699 gives red 0x99, green 0x66, blue 0x33.
  if ((c & 0xFF000000u) == 0xFF000000u) {
    // The classic system colour indexes and their nearest palette roles.
    switch (c & 0xFF) {
      case 0: case 15: case 4: case 30: return pal.color(QPalette::Button);           // scroll bar, button face, menu
      case 1: case 12: return pal.color(QPalette::Window);                            // desktop, app workspace
      case 2: case 13: case 29: return pal.color(QPalette::Highlight);               // caption, highlight
      case 3: case 11: case 16: return pal.color(QPalette::Mid);                     // inactive, button shadow
      case 5: return pal.color(QPalette::Base);                                       // window
      case 6: case 21: return pal.color(QPalette::Shadow);                           // frame, dark shadow
      case 7: case 18: return pal.color(QPalette::ButtonText);                       // menu text, button text
      case 8: return pal.color(QPalette::WindowText);                                 // window text
      case 9: case 14: return pal.color(QPalette::HighlightedText);                  // caption text, highlight text
      case 10: case 20: case 22: return pal.color(QPalette::Light);                  // border, button highlight, 3D light
      case 17: case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);  // gray text
      case 23: return pal.color(QPalette::ToolTipText);
      case 24: return pal.color(QPalette::ToolTipBase);
      case 26: return pal.color(QPalette::Link);
      // Indexes not listed above fall back to the window text colour.
      default: return pal.color(QPalette::WindowText);
    }
  }
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Converts points to pixels at 96 dpi and rounds to nearest, since 36 is half of 72. For example,
// 8 pt gives 804/72 = 11 px and 9 pt gives 900/72 = 12 px.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

QFont ToQFont(const FontSpec& s) {
  QFont f(QString::fromStdU16String(s.name));
  // A size of 0 pt converts to 0 px, and setPixelSize ignores values below 1, so the result is
  // clamped to at least 1.
  f.setPixelSize(std::max(1, PointsToPixels(s.size)));
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  f.setStrikeOut(s.strikeOut);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

FontSpec DefaultItemFontSpec() {
  FontSpec s;
  s.name = u"Tahoma";
  s.size = 8;
  s.color = tcolor::WindowText;
  return s;
}

// The static flag makes the font lookup run only on the first call.
void EnsureTahoma() {
  static bool done = false;
  if (done) return;
  done = true;
  // If Tahoma is already known, nothing is loaded. Otherwise each listed file that exists is
  // registered and missing paths are skipped, so the family can still be absent and Qt then
  // substitutes another font.
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive)) return;
  for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf",
                           "/usr/share/fonts/truetype/wine/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahomabd.ttf"}) {
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  }
}

// ---- Artwork --------------------------------------------------------------------------------

namespace {

// A new QPixmap has undefined contents, so it is cleared to transparent before any glyph is
// painted.
QPixmap Canvas(int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  return pm;
}

// Paints a page whose top-right corner is folded by 4 units and shaded separately. With `lines`,
// rules are drawn every 2.5 units from 5 below the top while above bottom minus 1.5. For the
// 0.5..15.5 page that gives rules at 5.5, 8, 10.5 and 13.
void Document(QPainter& p, QRectF r, bool lines = true) {
  QPainterPath path;
  const qreal fold = 4;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, Qt::white);
  g.setColorAt(1, QColor(0xE4, 0xEC, 0xF6));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x6A, 0x7F, 0x99), 1));
  p.drawPath(path);
  p.setBrush(QColor(0xD0, 0xDC, 0xEA));
  QPolygonF corner;
  corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
         << QPointF(r.right(), r.top() + fold);
  p.drawPolygon(corner);
  if (!lines) return;
  p.setPen(QPen(QColor(0x4A, 0x79, 0xC0), 1));
  for (qreal y = r.top() + 5; y < r.bottom() - 1.5; y += 2.5)
    p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

// The back shape carries the tab and is painted first. The front then covers it, either as a plain
// rectangle 5.5 below the top (closed) or as a slanted flap starting 6.5 below the top (open).
void Folder(QPainter& p, QRectF r, bool open) {
  const QColor edge(0xB0, 0x85, 0x1E);
  p.setPen(QPen(edge, 1));
  QLinearGradient back(r.topLeft(), r.bottomLeft());
  back.setColorAt(0, QColor(0xF7, 0xD7, 0x7A));
  back.setColorAt(1, QColor(0xE9, 0xB8, 0x3A));
  p.setBrush(back);
  QPainterPath tab;
  tab.moveTo(r.left(), r.top() + 2);
  tab.lineTo(r.left() + 5, r.top() + 2);
  tab.lineTo(r.left() + 6.5, r.top() + 3.5);
  tab.lineTo(r.right(), r.top() + 3.5);
  tab.lineTo(r.right(), r.bottom());
  tab.lineTo(r.left(), r.bottom());
  tab.closeSubpath();
  p.drawPath(tab);
  QLinearGradient front(r.topLeft(), r.bottomLeft());
  front.setColorAt(0, QColor(0xFF, 0xE9, 0xA6));
  front.setColorAt(1, QColor(0xF3, 0xC8, 0x4E));
  p.setBrush(front);
  if (open) {
    QPolygonF flap;
    flap << QPointF(r.left() + 2.5, r.top() + 6.5) << QPointF(r.right() + 0.5, r.top() + 6.5)
         << QPointF(r.right() - 2, r.bottom()) << QPointF(r.left(), r.bottom());
    p.drawPolygon(flap);
  } else {
    p.drawRect(QRectF(r.left(), r.top() + 5.5, r.width(), r.height() - 5.5));
  }
}

// Draws two crossed blades and two red handle rings at fixed positions for a 16x16 canvas.
void Scissors(QPainter& p) {
  p.setPen(QPen(QColor(0x55, 0x5F, 0x6D), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
  p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
  p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(4.5, 12), 2.6, 2.6);
  p.drawEllipse(QPointF(11.5, 12), 2.6, 2.6);
}

// The unruled back page is drawn first so the ruled front page, offset by 4, overlaps it.
void Copy(QPainter& p) {
  Document(p, QRectF(1.5, 0.5, 9, 11), false);
  Document(p, QRectF(5.5, 4.5, 9, 11), true);
}

// The radial gradient's centre is shifted up-left to light the sphere. On top go a narrow meridian
// ellipse 2/5 wide, the equator, the axis, and latitude lines at 28% and 72% of the height.
void Globe(QPainter& p, QRectF r) {
  QRadialGradient g(r.center() - QPointF(2, 2), r.width() * 0.7);
  g.setColorAt(0, QColor(0x9F, 0xD4, 0xFF));
  g.setColorAt(1, QColor(0x1F, 0x6F, 0xC9));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x15, 0x4F, 0x95), 1));
  p.drawEllipse(r);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 170), 0.9));
  p.drawEllipse(QRectF(r.center().x() - r.width() / 5, r.top(), r.width() * 2 / 5, r.height()));
  p.drawLine(QPointF(r.left() + 0.5, r.center().y()), QPointF(r.right() - 0.5, r.center().y()));
  p.drawLine(QPointF(r.center().x(), r.top() + 0.5), QPointF(r.center().x(), r.bottom() - 0.5));
  p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.28), QPointF(r.right() - 2, r.top() + r.height() * 0.28));
  p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.72), QPointF(r.right() - 2, r.top() + r.height() * 0.72));
}

// A framed sky gradient with a small sun near the top-right corner and a two-peaked hill along the
// bottom.
void Picture(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(0x5B, 0x6B, 0x7F), 1));
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(0x8E, 0xC9, 0xF7));
  sky.setColorAt(1, QColor(0xD9, 0xEE, 0xFF));
  p.setBrush(sky);
  p.drawRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF5, 0xC0, 0x28));
  p.drawEllipse(QPointF(r.right() - 3.5, r.top() + 3.5), 1.8, 1.8);
  p.setBrush(QColor(0x3E, 0x9B, 0x3A));
  QPolygonF hill;
  hill << QPointF(r.left() + 0.5, r.bottom() - 0.5) << QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.42)
       << QPointF(r.left() + r.width() * 0.62, r.bottom() - 3) << QPointF(r.left() + r.width() * 0.76, r.top() + r.height() * 0.6)
       << QPointF(r.right() - 0.5, r.bottom() - 0.5);
  p.drawPolygon(hill);
}

// A rounded purple tile with one bold white glyph centred in it.
void Symbol(QPainter& p, QRectF r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(0xA0, 0x7C, 0xE8));
  g.setColorAt(1, QColor(0x6A, 0x3F, 0xC2));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x4E, 0x2C, 0x96), 1));
  p.drawRoundedRect(r, 3, 3);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, QString(QChar(0x03A9)));
}

// An unruled page carrying two rows of tiny monospace digits, one in the upper part and one in the
// lower.
void Stream(QPainter& p, QRectF r) {
  Document(p, r, false);
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setPixelSize(6);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x2E, 0x7D, 0x32));
  p.drawText(r.adjusted(1, 2, -1, -5), Qt::AlignCenter, QStringLiteral("01"));
  p.drawText(r.adjusted(1, 7, -1, 0), Qt::AlignCenter, QStringLiteral("10"));
}

// A right-pointing triangle centred vertically at y = 10.
void Arrow(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  QPolygonF tri;
  tri << QPointF(7, 6) << QPointF(7, 14) << QPointF(11, 10);
  p.drawPolygon(tri);
}

// The board is drawn first, then a small ruled page on it, then the clip across the top edge so it
// overlaps the board.
void Clipboard(QPainter& p) {
  p.setPen(QPen(QColor(0x7A, 0x55, 0x2E), 1));
  p.setBrush(QColor(0xC8, 0x92, 0x5A));
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1.5, 1.5);
  Document(p, QRectF(4.5, 4.5, 7, 9), true);
  p.setBrush(QColor(0x9E, 0xA7, 0xB3));
  p.setPen(QPen(QColor(0x55, 0x5F, 0x6D), 1));
  p.drawRoundedRect(QRectF(5.5, 1, 5, 3), 1, 1);
}

// A green badge with a white cross in the lower-right corner (9.5..15.5). It is meant to be drawn
// last so it sits above the base glyph.
void Plus(QPainter& p) {
  p.setPen(QPen(QColor(0x1B, 0x7A, 0x2E), 1));
  p.setBrush(QColor(0x3C, 0xB3, 0x4F));
  p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
  p.setPen(QPen(Qt::white, 1.2));
  p.drawLine(QPointF(12.5, 10.8), QPointF(12.5, 14.2));
  p.drawLine(QPointF(10.8, 12.5), QPointF(14.2, 12.5));
}

void MenuGlyph(QPainter& p) {
  p.setPen(QPen(QColor(0x4A, 0x6B, 0x95), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 12, 12));
  p.setBrush(QColor(0x4A, 0x8D, 0xD4));
  p.drawRect(QRectF(1.5, 1.5, 12, 3));
  p.setPen(QPen(QColor(0x90, 0xA4, 0xBE), 1));
  for (qreal y = 7; y < 13; y += 2.5) p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
}

// Runs a painting callable on a fresh transparent w x h pixmap with antialiasing on, then returns
// the pixmap.
template <typename F>
QPixmap Draw(int w, int h, F f) {
  QPixmap pm = Canvas(w, h);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  f(p);
  return pm;
}

}  // namespace

// All pixmaps are made once here; shared ones (scissors, copy) are reused across the tables.
Artwork::Artwork() {
  // The shared page rectangle keeps the text and stream icons the same size and position.
  const QRectF doc(2.5, 0.5, 11, 15);
  auto scissors = Draw(16, 16, Scissors);
  auto copy = Draw(16, 16, Copy);
  auto text = Draw(16, 16, [&](QPainter& p) { Document(p, doc); });
  auto folder = Draw(16, 16, [](QPainter& p) { Folder(p, QRectF(0.5, 1.5, 15, 12.5), false); });
  auto openFolder = Draw(16, 16, [](QPainter& p) { Folder(p, QRectF(0.5, 1.5, 15, 12.5), true); });
  auto arrow = Draw(16, 16, Arrow);
  auto stream = Draw(16, 16, [&](QPainter& p) { Stream(p, doc); });
  auto symbol = Draw(16, 16, [](QPainter& p) { Symbol(p, QRectF(1.5, 1.5, 13, 13)); });
  auto picture = Draw(16, 16, [](QPainter& p) { Picture(p, QRectF(0.5, 2.5, 15, 11)); });
  auto globe = Draw(16, 16, [](QPainter& p) { Globe(p, QRectF(1, 1, 14, 14)); });
  auto clip = Draw(16, 16, Clipboard);
  // Index = node kind; the odd pictures after a kind are its selected look.
  kinds_ = {scissors, scissors, copy, copy, text, text, folder, openFolder, openFolder, arrow, arrow,
            stream, stream, symbol, symbol, picture, picture, clip, clip, globe, globe};

  // The order must follow ToolButton (Cut, Copy, then the six New commands), since the table is
  // read by button index. Each New icon's base glyph is shrunk toward the top-left to leave room
  // for the plus badge.
  tools_ = {scissors,
            copy,
            Draw(16, 16, [](QPainter& p) { MenuGlyph(p); Plus(p); }),
            Draw(16, 16, [](QPainter& p) { Folder(p, QRectF(0.5, 1.5, 13, 11), false); Plus(p); }),
            Draw(16, 16, [](QPainter& p) { Document(p, QRectF(1.5, 0.5, 10, 14)); Plus(p); }),
            Draw(16, 16, [](QPainter& p) { Symbol(p, QRectF(0.5, 0.5, 12, 12)); Plus(p); }),
            Draw(16, 16, [](QPainter& p) { Globe(p, QRectF(0.5, 0.5, 12.5, 12.5)); Plus(p); }),
            Draw(16, 16, [](QPainter& p) { Picture(p, QRectF(0.5, 1.5, 13, 10)); Plus(p); })};

  // fillRect covers every pixel, so this pixmap needs no transparent clear first.
  leftBar_ = QPixmap(22, 22);
  {
    QPainter p(&leftBar_);
    QLinearGradient g(0, 0, 22, 0);
    g.setColorAt(0, QColor(0xFA, 0xFC, 0xFF));
    g.setColorAt(1, QColor(0xD6, 0xE5, 0xF8));
    p.fillRect(0, 0, 22, 22, g);
  }
  // Builds a 26x12 scroll-arrow pixmap: a triangle centred at x = 13, pointing up or down.
  auto arrowPic = [](bool up) {
    return Draw(26, 12, [up](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x30, 0x30, 0x30));
      QPolygonF tri;
      if (up)
        tri << QPointF(9, 8.5) << QPointF(17, 8.5) << QPointF(13, 3.5);
      else
        tri << QPointF(9, 3.5) << QPointF(17, 3.5) << QPointF(13, 8.5);
      p.drawPolygon(tri);
    });
  };
  scrollUp_ = arrowPic(true);
  scrollDown_ = arrowPic(false);
}

// Any index outside 0..kKindIcons-1 returns none_ instead of reading past the table.
const QPixmap& Artwork::kindIcon(int index) const {
  if (index < 0 || index >= kKindIcons) return none_;
  return kinds_[static_cast<std::size_t>(index)];
}

}  // namespace gd::menu
