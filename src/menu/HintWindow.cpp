/*
 * A non-activating popup that previews the item under a resting pointer. The owner sets the kind,
 * text, font and picture, then calls setHint or setImage to size and place the window, and
 * paintEvent draws according to the kind. calcHintRect and drawWrapped share LayoutText and the
 * same wrap mode, so the measured size matches what is drawn. Hiding drops the picture.
 */
#include "menu/HintWindow.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "menu/MenuGeometry.h"
#include "menu/MenuSystem.h"
#include "platform/Desktop.h"
#include "platform/OwnWindows.h"

namespace gd::menu {

// Declared ahead because calcHintRect uses it before its definition further down.
static QString LayoutText(const QString& text);

HintWindow::HintWindow(MenuSystem& system) : sys_(system) {
  platform::MakeNonActivatingWindow(this, platform::WindowRole::Popup, sys_.host().ownWindows);
  setObjectName(QStringLiteral("Hint"));
  setFont(sys_.windowFont());
  // Starts with the window's own font; setHintFont can replace it later for a given item.
  setHintFont(ownFontSpec());
}

FontSpec HintWindow::ownFontSpec() const { return DefaultItemFontSpec(); }

void HintWindow::setHintFont(const FontSpec& fontSpec) {
  hintSpec_ = fontSpec;
  hintFont_ = ToQFont(fontSpec);
  // The colour is resolved against the palette at the time of this call.
  hintColor_ = ToQColor(fontSpec.color, palette());
}

QSize HintWindow::calcHintRect(int maxWidth, int maxHeight, const QString& text) const {
  // Measured the way it is drawn: wrapped at word boundaries (inside a word only when one word
  // is wider than the box).
  QTextLayout layout(LayoutText(text), hintFont_);
  QTextOption opt(Qt::AlignLeft);
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(opt);
  layout.beginLayout();
  qreal w = 0, h = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(maxWidth);
    // The width is that of the widest wrapped line, not of the box.
    w = std::max(w, line.naturalTextWidth());
    h += line.height();
    // Only bounds the work for very long text: with maxHeight 100, layout stops once the lines
    // pass 400 px. The returned height can still exceed maxHeight.
    if (h > 4 * qreal(maxHeight)) break;  // far beyond what is shown
  }
  layout.endLayout();
  // Fractional sizes are rounded up so no pixel is cut, and the width never exceeds maxWidth.
  return {std::min(static_cast<int>(std::ceil(w)), maxWidth), static_cast<int>(std::ceil(h))};
}

void HintWindow::setHint(QPoint pt) {
  const QSize screen = sys_.screenSize();
  // HintSize gets a measuring callback bound to the current hint text, so the text must be set
  // before this call.
  const QSize size = HintSize(imageIndex_, screen, [this](int w, int h) { return calcHintRect(w, h, hintText_); },
                              this->size());
  // PlaceHint works relative to the screen rectangle. The pointer is shifted into it, and the
  // result is shifted back to global coordinates.
  const QPoint at = PlaceHint(size, pt - sys_.screenRect().topLeft(), screen) + sys_.screenRect().topLeft();
  setGeometry(QRect(at, size));
}

void HintWindow::setImage(QPoint pt) {
  const QRect r = PlaceImageHint(pt - sys_.screenRect().topLeft(), sys_.screenSize());
  setGeometry(r.translated(sys_.screenRect().topLeft()));
}

// Raised again each time it is shown.
void HintWindow::showEvent(QShowEvent*) { sys_.host().desktop.keepOnTop(this); }

// The picture is released on hide, so each image preview must set it again.
void HintWindow::hideEvent(QHideEvent*) { picture_ = QImage(); }

// Line breaks of any kind (CR LF, CR, LF) become the layout's line separator.
static QString LayoutText(const QString& text) {
  QString t = text;
  // CR LF must be replaced first. Otherwise its CR and LF would each become a separator and leave
  // an empty line.
  t.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  t.replace(QLatin1Char('\r'), QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);
  return t;
}

// Word-wrapped text with an ellipsis at the end of the last line that fits.
void HintWindow::drawWrapped(QPainter& p, const QRect& r, const QString& text, const QFont& font) const {
  const QString t = LayoutText(text);
  QTextLayout layout(t, font);
  QTextOption opt(Qt::AlignLeft);
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(opt);
  const QFontMetrics fm(font);
  layout.beginLayout();
  qreal y = 0;
  int lineCount = 0;
  bool cut = false;
  int lastStart = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(r.width());
    // A line that would pass the bottom stops the layout, but the first line is always kept, even
    // when it is taller than the box.
    if (y + line.height() > r.height() && lineCount > 0) {
      cut = true;
      break;
    }
    line.setPosition(QPointF(0, y));
    // Remembers where the last placed line starts, so the cut text can be elided from there.
    lastStart = line.textStart();
    y += line.height();
    ++lineCount;
  }
  layout.endLayout();
  for (int i = 0; i < lineCount; ++i) {
    QTextLine line = layout.lineAt(i);
    if (cut && i + 1 == lineCount) {
      // The last line that fits ends with "..." (the rest of the text is not shown).
      QString rest = t.mid(lastStart);
      // Separators become spaces so the rest of the text is elided as a single line.
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      QString s = fm.elidedText(rest, Qt::ElideRight, r.width());
      // Qt's single ellipsis character is swapped for three dots.
      if (s.endsWith(QChar(0x2026))) s = s.chopped(1) + QStringLiteral("...");
      // Drawn as plain text, so the baseline is placed by hand at the line's top plus the font
      // ascent.
      p.drawText(QPointF(r.left(), r.top() + line.y() + fm.ascent()), s);
    } else {
      line.draw(&p, r.topLeft());
    }
  }
}

void HintWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect c = rect();
  auto frame = [&] {
    p.setPen(Qt::black);
    p.setBrush(ToQColor(tcolor::HintBack));
    // Shrunk by one pixel so the one-pixel outline stays inside the widget.
    p.drawRect(c.adjusted(0, 0, -1, -1));
  };
  const QColor gray = ToQColor(tcolor::Gray);
  // The font-name strip is the bottom 19 px. Text previews leave 24 px at the bottom (or 4 for
  // websites, which show no font name) so the text stays clear of it.
  const QRect nameLine(c.left() + 1, c.bottom() + 1 - 19, c.width() - 5, 18);
  auto fontNameLine = [&] {
    p.setFont(sys_.defaultItemFont().font);
    p.setPen(gray);
    p.drawText(nameLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, hintFont_.family());
  };
  switch (imageIndex_) {
    case kind::Text:
    case kind::Website: {
      frame();
      const QRect tr = c.adjusted(4, 4, -4, imageIndex_ == kind::Text ? -24 : -4);
      p.setPen(hintColor_);
      p.setFont(hintFont_);
      drawWrapped(p, tr, hintText_, hintFont_);
      if (imageIndex_ == kind::Text) fontNameLine();
      break;
    }
    case kind::Symbol: {
      frame();
      const QRect tr = c.adjusted(4, 4, -4, -24);
      QFont big = hintFont_;
      // The symbol is drawn at 96 points converted to pixels, whatever the hint font's own size.
      big.setPixelSize(PointsToPixels(96));
      p.setFont(big);
      p.setPen(hintColor_);
      p.drawText(tr, Qt::AlignCenter | Qt::TextSingleLine, hintText_);
      fontNameLine();
      break;
    }
    case kind::Image: {
      frame();
      p.setFont(hintFont_);
      p.setPen(gray);
      p.drawText(nameLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, hintText_);
      if (!picture_.isNull()) {
        // The picture is scaled to fit two pixels less than the window width and drawn smoothed.
        const QRect target = FitPreview(picture_.size(), width() - 2);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture_);
      }
      break;
    }
    // Other kinds paint nothing, not even the frame.
    default:
      break;
  }
}

}  // namespace gd::menu
