/*
 * Turns pointer events on the top bar into label and strip behaviour, all around the one menu
 * window that MenuSystem shares. hover_ holds the region under the pointer (-2 outside, -1 strip,
 * otherwise a label index), and hoverTo sends leave and enter calls only when that region changes.
 * Pressing a label opens its menu, or hides the menu if one is already open; while a menu is open,
 * entering another label swaps it for that label's menu. A press on the strip can turn into a
 * sideways drag, and the release snaps the bar to the screen top and stores its left edge in the
 * host settings. During an item drag, moves and releases go to MenuSystem instead.
 */
#include "menu/MenuBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "menu/MenuSystem.h"
#include "menu/MenuWindow.h"
#include "platform/Desktop.h"
#include "platform/OutsideClickWatch.h"
#include "platform/OwnWindows.h"

namespace gd::menu {

MenuBar::MenuBar(MenuSystem& system) : sys_(system) {
  platform::MakeNonActivatingWindow(this, platform::WindowRole::Bar, sys_.host().ownWindows);
  setObjectName(QStringLiteral("MenuBar"));
  setWindowTitle(QStringLiteral("Glyphdock"));
  // Tracking is needed because hover switching runs in mouseMoveEvent even when no button is held.
  setMouseTracking(true);
  setFont(sys_.windowFont());
  // Off screen until the first layout.
  setGeometry(sys_.screenSize().width(), 0, 2 * kBarEndStrip, kBarHeight);
}

void MenuBar::setLabels(const std::vector<QString>& texts) {
  const QFontMetrics fm(font());
  std::vector<QSize> sizes;
  sizes.reserve(texts.size());
  for (const QString& t : texts) sizes.emplace_back(fm.horizontalAdvance(t), fm.height());
  // LayoutBar may correct host().menuBarLeft and writes the result back into the setting.
  const BarLayout layout = LayoutBar(sizes, sys_.screenSize().width(), sys_.host().autoHide, sys_.host().menuBarLeft);
  labels_.clear();
  for (std::size_t i = 0; i < texts.size(); ++i) labels_.push_back({texts[i], layout.labels[i], false});
  // The old hover index may name a label that no longer exists, so the next move starts again from
  // "outside" and enters whatever lies under the pointer.
  hover_ = -2;
  setFixedSize(layout.width, kBarHeight);
  move(sys_.screenRect().left() + layout.left, sys_.screenRect().top() + layout.top);
  update();
}

int MenuBar::labelAt(QPoint local) const {
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (labels_[i].rect.contains(local)) return static_cast<int>(i);
  return -1;
}

int MenuBar::regionAt(QPoint local) const {
  if (!rect().contains(local)) return -2;
  return labelAt(local);
}

// Ignores out-of-range indices and repaints only that label's rect, and only when its state
// changes.
void MenuBar::setHot(int i, bool hot) {
  if (i < 0 || i >= labelCount()) return;
  Label& l = labels_[static_cast<std::size_t>(i)];
  if (l.hot == hot) return;
  l.hot = hot;
  update(l.rect);
}

void MenuBar::labelMouseEnter(int i) {
  for (int j = 0; j < labelCount(); ++j)
    if (j != i) setHot(j, false);
  setHot(i, true);
  MenuWindow& m = sys_.menu();
  // With no menu open, entering a label only highlights it.
  if (!m.isVisible()) return;
  m.hide();
  openLabelMenu(i);
}

void MenuBar::labelMouseLeave(int i) {
  // While a menu is open the label stays highlighted, because the open menu belongs to it.
  if (!sys_.menu().isVisible()) setHot(i, false);
}

void MenuBar::labelMouseDown(int i) {
  if (sys_.menu().isVisible()) {
    sys_.menu().hide();
    return;
  }
  openLabelMenu(i);
}

void MenuBar::openLabelMenu(int i) {
  Node* root = sys_.host().tree.root();
  // Label i stands for the root's i-th child; nothing opens if the tree is empty or i is past the
  // child count.
  if (!root || i < 0 || static_cast<std::size_t>(i) >= root->childCount()) return;
  MenuWindow& m = sys_.menu();
  for (int j = 0; j < labelCount(); ++j) setHot(j, j == i);
  const QRect r = labelRect(i);
  const QPoint screenLeftTop = mapToGlobal(r.topLeft());
  m.setNode(root->child(static_cast<std::size_t>(i)));
  m.setShowSubMenuAtRight(true);
  // The label's right edge on screen becomes the edge that PlaceMenuLeft right-aligns a menu to
  // when it does not fit to the right.
  m.setLeftWidth(screenLeftTop.x() + r.width());
  // The menu's top is the bar's bottom in screen coordinates, so it opens directly under the bar.
  m.loadData(screenLeftTop.x(), mapToGlobal(QPoint(0, 0)).y() + height());
  m.show();
  sys_.setMenuWatch(true);
}

void MenuBar::resetLabelUnlessHovered(int i) {
  if (i < 0 || i >= labelCount()) return;
  const QPoint local = mapFromGlobal(sys_.cursorPos());
  if (!labelRect(i).contains(local) || !isVisible()) setHot(i, false);
}

void MenuBar::stripMouseEnter() {
  sys_.host().desktop.keepOnTop(this);
  if (y() != sys_.screenRect().top()) move(x(), sys_.screenRect().top());
  if (sys_.host().autoHide) sys_.setMenuWatch(true);
}

void MenuBar::tuck() {
  // Example: with the 26-px bar, y = screen top + 3 - 26, so 3 rows stay on screen.
  if (sys_.host().autoHide) move(x(), sys_.screenRect().top() + kAutoHideVisible - height());
}

void MenuBar::stripMouseDown(QPoint global) {
  mouseIsDown_ = true;
  wndIsDrag_ = false;
  oldCurPos_ = global;
  oldPos_ = pos();
  sys_.menu().hide();
}

void MenuBar::stripMouseMove(QPoint global) {
  if (!mouseIsDown_) return;
  // Once set, wndIsDrag_ stays true until the next press, so moving back near the start point
  // keeps the bar following the pointer.
  if (BeyondDragThreshold(oldCurPos_, global)) wndIsDrag_ = true;
  if (wndIsDrag_) move(oldPos_ + (global - oldCurPos_));
}

void MenuBar::stripMouseUp() {
  mouseIsDown_ = false;
  const QRect screen = sys_.screenRect();
  // Example: screen width 1920 and bar width 300 at x 1700 give 1620. y returns to the top even
  // when auto-hide is on.
  const int left = ClampBarLeft(x() - screen.left(), width(), screen.width());
  move(screen.left() + left, screen.top());
  sys_.host().menuBarLeft = left;
  if (sys_.host().writeSettings) sys_.host().writeSettings();
}

void MenuBar::hoverTo(int region) {
  // Each transition first leaves the old label; moving outside (-2) only leaves.
  if (region == hover_) return;
  const int old = hover_;
  hover_ = region;
  if (old >= 0) labelMouseLeave(old);
  if (region >= 0)
    labelMouseEnter(region);
  else if (region == -1)
    stripMouseEnter();
}

void MenuBar::mousePressEvent(QMouseEvent* e) {
  // Presses are ignored while an item is being dragged.
  if (sys_.drag().dragging) return;
  const int i = labelAt(e->position().toPoint());
  if (i >= 0)
    labelMouseDown(i);
  else
    stripMouseDown(e->globalPosition().toPoint());
}

void MenuBar::mouseMoveEvent(QMouseEvent* e) {
  // While an item is dragged the bar holds the pointer grab and passes everything on.
  if (sys_.drag().dragging) {
    sys_.dragMoveTo(e->globalPosition().toPoint());
    return;
  }
  if (mouseIsDown_) {
    stripMouseMove(e->globalPosition().toPoint());
    return;
  }
  hoverTo(regionAt(e->position().toPoint()));
}

void MenuBar::mouseReleaseEvent(QMouseEvent* e) {
  if (sys_.drag().dragging) {
    sys_.dropAt(e->globalPosition().toPoint());
    return;
  }
  if (mouseIsDown_) {
    stripMouseUp();
    // hoverTo was skipped during the press, so the region is checked again here.
    hoverTo(regionAt(e->position().toPoint()));
  }
}

void MenuBar::leaveEvent(QEvent*) {
  // Leaving during a strip press or an item drag does not reset the hover, so that gesture
  // continues.
  if (!mouseIsDown_ && !sys_.drag().dragging) hoverTo(-2);
}

void MenuBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // The strip: a soft vertical gradient with rounded ends (the 6-px end pictures).
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, r.height());
  g.setColorAt(0.0, QColor(0xFB, 0xFD, 0xFF));
  g.setColorAt(0.5, QColor(0xE6, 0xEF, 0xFA));
  g.setColorAt(1.0, QColor(0xC9, 0xDA, 0xF0));
  QPainterPath path;
  // The top is pushed 4 px above the widget, so the top corners are cut off and only the bottom
  // corners show rounded; the half-pixel insets put the 1-px outline on pixel centres.
  path.addRoundedRect(QRectF(r).adjusted(0.5, -4, -0.5, -0.5), 6, 6);
  p.fillPath(path, g);
  p.setPen(QPen(QColor(0x8E, 0xAC, 0xD6), 1));
  p.drawPath(path);
  // Grips at the ends.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  // Five 2x2 dots at y 6, 9, 12, 15 and 18 at each end.
  for (int y = 6; y <= 18; y += 3) {
    p.setBrush(QColor(0x9C, 0xB4, 0xD4));
    p.drawRect(2, y, 2, 2);
    p.drawRect(r.width() - 4, y, 2, 2);
  }
  p.setFont(font());
  for (const Label& l : labels_) {
    // A hot label gets a rounded fill and white text; the others are drawn in black.
    if (l.hot) {
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath lp;
      lp.addRoundedRect(QRectF(l.rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
      p.fillPath(lp, ToQColor(tcolor::BarLabelHot));
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(Qt::white);
    } else {
      p.setPen(Qt::black);
    }
    p.drawText(l.rect, Qt::AlignCenter | Qt::TextSingleLine, l.text);
  }
}

}  // namespace gd::menu
