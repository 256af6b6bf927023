// The hover hint: a small preview next to a resting pointer: the text of a text item in its own
// font with the font's name, a symbol drawn at 96 pt, a website's address, or a picture with its
// size. It never takes the focus.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include "store/FontPrefix.h"

namespace gd::menu {

class MenuSystem;

class HintWindow : public QWidget {
 public:
  explicit HintWindow(MenuSystem& system);

  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int kind) { imageIndex_ = kind; }
  QString hintText() const { return hintText_; }
  void setHintText(const QString& text) { hintText_ = text; }
  // The window's own font (Tahoma 8 pt) as the store describes fonts.
  FontSpec ownFontSpec() const;
  void setHintFont(const FontSpec& fontSpec);
  const QFont& hintFont() const { return hintFont_; }
  const QImage& picture() const { return picture_; }
  void setPicture(QImage image) { picture_ = std::move(image); }

  // The area the text needs, word-wrapped within maxWidth x maxHeight, in the hint font.
  QSize calcHintRect(int maxWidth, int maxHeight, const QString& text) const;
  // Sizes and places the window for a text, website or symbol preview at `pt` (screen).
  void setHint(QPoint pt);
  // Sizes and places the window for a picture preview.
  void setImage(QPoint pt);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void drawWrapped(QPainter& p, const QRect& r, const QString& text, const QFont& font) const;

  MenuSystem& sys_;
  int imageIndex_ = 0;
  QString hintText_;
  FontSpec hintSpec_;
  QFont hintFont_;
  QColor hintColor_;
  QImage picture_;
};

}  // namespace gd::menu
