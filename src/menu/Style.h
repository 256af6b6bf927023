// Colours, fonts and artwork of the menus. Colours are TColor values (red in the low byte;
// 0xFF0000nn are system colours, mapped to palette roles); fonts come from the store's FontSpec
// and are sized in pixels as on a 96-dpi screen, so layouts do not depend on the display's dpi.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>

#include <array>
#include <cstdint>

#include "store/FontPrefix.h"

namespace gd::menu {

namespace tcolor {
inline constexpr uint32_t MenuBorder = 0xD48D4A;
inline constexpr uint32_t MenuBack = 0xFFF8F1;
inline constexpr uint32_t Toolbar = 0xFFD7B0;
inline constexpr uint32_t ItemHotFill = 0xFEE0C7;
inline constexpr uint32_t ItemHotFrame = 0xD48D4A;
inline constexpr uint32_t ItemLine = 0xB8C2C5;
inline constexpr uint32_t BarLabelHot = 0xC56A31;
inline constexpr uint32_t HintBack = 0xE1FFFF;
inline constexpr uint32_t Gray = 0x808080;
// System colours.
inline constexpr uint32_t BtnFace = 0xFF00000F;
inline constexpr uint32_t BtnShadow = 0xFF000010;
inline constexpr uint32_t WindowText = 0xFF000008;
}  // namespace tcolor

// A TColor as a QColor; system colours take the palette's matching role.
QColor ToQColor(uint32_t tcolor, const QPalette& palette = QPalette());

// Font height in pixels for a size in points, as Windows computes it at 96 dpi (8 pt: 11 px).
int PointsToPixels(int points);

// The store's font as a QFont (name, style, size); its colour is separate (ToQColor).
QFont ToQFont(const FontSpec& fontSpec);

// Tahoma 8 pt, the base font of the bar, the menus and their items (DefaultItemFont).
FontSpec DefaultItemFontSpec();

// Makes Tahoma available when fontconfig does not know it but the wine fonts are installed.
void EnsureTahoma();

// The artwork, drawn once with QPainter.
class Artwork {
 public:
  Artwork();
  static constexpr int kKindIcons = 21;
  static constexpr int kArrowIcon = 9;
  // Node-kind icon number `index` (16 x 16); a null pixmap for indexes outside 0..20.
  const QPixmap& kindIcon(int index) const;
  // The 22 x 22 left-bar picture behind the icons of idle menu rows.
  const QPixmap& leftBar() const { return leftBar_; }
  // Glyphs of the toolbar buttons, in toolbar order (Cut, Copy, New Menu, New Folder,
  // New Text/Emoji, New Symbols, New Website, New Images), 16 x 16.
  const QPixmap& toolGlyph(int i) const { return tools_[static_cast<std::size_t>(i)]; }
  // Scroll arrow pictures, 26 x 12.
  const QPixmap& scrollArrow(bool up) const { return up ? scrollUp_ : scrollDown_; }

 private:
  std::array<QPixmap, kKindIcons> kinds_;
  std::array<QPixmap, 8> tools_;
  QPixmap leftBar_, scrollUp_, scrollDown_, none_;
};

}  // namespace gd::menu
