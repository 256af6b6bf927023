// The menu bar: a slim strip at the top of the primary screen with one label per top-level menu.
// Pressing a label opens its menu under it; while a menu is open, moving along the labels
// switches menus. The strip can be dragged sideways, and with auto-hide the bar rests with 3 px
// on screen until the pointer reaches it.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "menu/MenuGeometry.h"

namespace gd::menu {

class MenuSystem;

class MenuBar : public QWidget {
 public:
  explicit MenuBar(MenuSystem& system);

  // Lays out labels with these texts and places the bar (part of InitToolBarMenu).
  void setLabels(const std::vector<QString>& texts);
  int labelCount() const { return static_cast<int>(labels_.size()); }
  QString labelText(int i) const { return labels_[static_cast<std::size_t>(i)].text; }
  // In bar coordinates.
  QRect labelRect(int i) const { return labels_[static_cast<std::size_t>(i)].rect; }
  bool labelHot(int i) const { return labels_[static_cast<std::size_t>(i)].hot; }
  // The label at a point of the bar, or -1.
  int labelAt(QPoint local) const;

  // Label and strip behaviour (also driven by item drags along the bar).
  void labelMouseEnter(int i);
  void labelMouseLeave(int i);
  void labelMouseDown(int i);
  void stripMouseEnter();
  void stripMouseDown(QPoint global);
  void stripMouseMove(QPoint global);
  void stripMouseUp();
  // Opens the menu of label i under it.
  void openLabelMenu(int i);
  // Makes label i plain unless the pointer is over it (the first menu window hid).
  void resetLabelUnlessHovered(int i);
  // Tucks an auto-hidden bar away (top 3 - height).
  void tuck();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  struct Label {
    QString text;
    QRect rect;
    bool hot = false;
  };
  void setHot(int i, bool hot);
  // -2: outside, -1: strip, >= 0: label.
  int regionAt(QPoint local) const;
  void hoverTo(int region);

  MenuSystem& sys_;
  std::vector<Label> labels_;
  int hover_ = -2;
  bool mouseIsDown_ = false;
  bool wndIsDrag_ = false;
  QPoint oldPos_;
  QPoint oldCurPos_;
};

}  // namespace gd::menu
