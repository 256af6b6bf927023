/*
 * Shows one drop-down menu window: the first is owned by MenuSystem, and each window creates on
 * demand, owns and frees one sub-menu window for a hovered folder. loadData turns the node's
 * children into entries, measures them, lays them out and places the window, and regionAt maps a
 * point to an entry index or a region code below zero. Hovering an entry starts dirHintTimer_;
 * when it fires while the pointer is still there, a folder opens the sub-menu and other items show
 * the shared hint window. Clicks paste, run Manage actions or toolbar commands, or open the
 * context menu, and a press-and-move begins an item drag that MenuSystem routes back here through
 * dragOver and dropAt. Hiding a window stops its timers, hides the shared popups and schedules its
 * sub-menu for deletion, which closes everything below it.
 */
#include "menu/MenuWindow.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "menu/HintWindow.h"
#include "menu/ItemContextMenu.h"
#include "menu/MenuBar.h"
#include "menu/MenuSystem.h"
#include "platform/Desktop.h"
#include "platform/OwnWindows.h"
#include "store/FontPrefix.h"

namespace gd::menu {
namespace {

// The text cut with "..." at the end so that it fits `width`.
QString ElideWithDots(const QFontMetrics& fm, const QString& text, int width) {
  // Text that already fits is returned unchanged.
  if (fm.horizontalAdvance(text) <= width) return text;
  const QString dots = QStringLiteral("...");
  const int room = width - fm.horizontalAdvance(dots);
  // When even "..." does not fit, only the dots are returned.
  if (room <= 0) return dots;
  qsizetype lo = 0, hi = text.size();
  while (lo < hi) {  // longest prefix that fits
    // Rounding mid up keeps lo moving, so the search ends. With room 38 it finds the longest
    // prefix no wider than 38 pixels.
    const qsizetype mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(text.left(mid)) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  // Steps back one unit so a surrogate pair is not split before the dots.
  if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;
  return text.left(lo) + dots;
}

// The first `limit` UTF-16 units, not splitting a surrogate pair.
QString FirstUnits(std::u16string_view s, std::size_t limit) {
  if (s.size() > limit) {
    s = s.substr(0, limit);
    // A cut that ends on a high surrogate drops it: with limit 5 and unit 4 a high surrogate, 4
    // units remain.
    if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF) s.remove_suffix(1);
  }
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Buttons are 22 by 20 from x = 3. Buttons from kToolNewMenu on are shifted right by the 8-pixel
// divider, so button b starts at 3 + 22*b, plus 8 after the divider.
constexpr int kToolButtonW = 22, kToolButtonH = 20, kToolLeft = 3, kDividerW = 8;

}  // namespace

MenuWindow::MenuWindow(MenuSystem& system, MenuWindow* parentMenu) : sys_(system), parent_(parentMenu) {
  platform::MakeNonActivatingWindow(this, platform::WindowRole::Popup, sys_.host().ownWindows);
  setObjectName(parentMenu ? QStringLiteral("SubMenu") : QStringLiteral("Menu"));
  // Mouse tracking delivers moves with no button down, which hover needs.
  setMouseTracking(true);
  setFont(sys_.windowFont());
  dirHintTimer_.setSingleShot(true);
  // The hint timer is single-shot. The scroll timer repeats, and scrollTick sets its interval.
  connect(&dirHintTimer_, &QTimer::timeout, this, [this] { fireHintTimer(); });
  connect(&scrollTimer_, &QTimer::timeout, this, [this] { scrollTick(); });
}

MenuWindow::~MenuWindow() {
  // Destroying the sub-menu destroys its own sub-menu in turn, so the whole chain below goes.
  if (sub_) sub_.reset();
}

bool MenuWindow::isManageMenu() const { return node_ && node_ == sys_.host().tree.manageNode(); }

bool MenuWindow::topMenuShowsManage() const {
  Node* m = sys_.host().tree.manageNode();
  // True when the first window, not this one, shows Manage. Both right-click handlers then return
  // without opening the context menu.
  return m && sys_.menu().node() == m;
}

void MenuWindow::loadData(int aLeft, int aTop) {
  // Every hover, press, drag and scroll state is reset, since entry indexes from the old list no
  // longer apply.
  entries_.clear();
  hover_ = kNone;
  hoverTool_ = -1;
  pressedEntry_ = -1;
  pressedTool_ = -1;
  dragEntry_ = kNone;
  scrollTimer_.stop();
  mouseInScrollBtn_ = 0;
  commandStyle_ = sys_.isCommandMenu(node_);
  // Command-style menus (root, Manage and its entries) have no toolbar strip.
  toolbarHeight_ = commandStyle_ ? 0 : kMenuToolbarHeight;

  const std::size_t n = node_ ? node_->childCount() : 0;
  std::vector<int> kinds;
  std::vector<int> widths;
  kinds.reserve(std::max<std::size_t>(n, 1));
  widths.reserve(n);
  // There is always at least one entry, so an empty folder gets a placeholder.
  entries_.resize(std::max<std::size_t>(n, 1));
  int widest = 0;
  const QFontMetrics windowFm(sys_.windowFont());
  for (std::size_t i = 0; i < n; ++i) {
    Node* c = node_->child(i);
    Entry& e = entries_[i];
    e.node = c;
    e.kind = c->kind();
    e.text = QString::fromStdU16String(c->text);
    // Symbols are drawn at 10 points and everything else at 8.
    e.font = &sys_.itemFont(c, e.kind == kind::Symbol ? 10 : 8);
    kinds.push_back(e.kind);
    if (commandStyle_) {
      // Command menus are sized from the widest name in the window font.
      widest = std::max(widest, windowFm.horizontalAdvance(e.text));
    } else if (e.kind == kind::Symbol || e.kind == kind::Image) {
      // Symbols and images pass -1 instead of a text width.
      widths.push_back(-1);
    } else {
      // Each child is measured in the font it is drawn in.
      widths.push_back(sys_.itemFont(c).metrics.horizontalAdvance(e.text));
    }
  }
  if (n == 0) {
    // The placeholder has no node, so clicks and hovers on it do nothing. It uses the empty label
    // in the default font.
    Entry& e = entries_[0];
    e.text = sys_.texts().labelEmpty;
    e.font = &sys_.defaultItemFont();
    kinds.push_back(kPlaceholderKind);
  }
  const int clientW = commandStyle_ ? CommandMenuWidth(widest) : ItemMenuWidth(widths, sys_.host().menuWidth);
  const QSize screen = sys_.screenSize();
  const int limit = MenuLimit(screen.height(), kBarHeight, toolbarHeight_);
  // The width minus 2 leaves one border pixel on each side.
  const EntryLayout layout = LayoutEntries(kinds, clientW - 2, limit, toolbarHeight_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].box = layout.boxes[i].rect;
    entries_[i].visible = layout.boxes[i].visible;
  }
  const int clientH = layout.clientHeight;
  const QRect sr = sys_.screenRect();
  // Placement is done relative to the screen rectangle and shifted back. With the screen's top at
  // 1080 and aTop 1100, 20 is passed in and 1080 is added to the result.
  const int top = PlaceMenuTop(aTop - sr.top(), clientH, screen.height(), openingAtCursor_) + sr.top();
  const int left = PlaceMenuLeft(aLeft - sr.left(), clientW, screen.width(), leftWidth_ - sr.left()) + sr.left();
  topArrowTop_ = entries_.front().box.top() + 1;
  // The top arrow starts hidden (zero width) because the list begins unscrolled.
  topArrowWidth_ = 0;
  bottomArrowTop_ = clientH - kScrollArrowHeight - toolbarHeight_ - 4;
  // A bottom arrow appears only when the last entry did not fit.
  bottomArrowWidth_ = entries_.back().visible ? 0 : kScrollArrowWidth;
  setGeometry(left, top, clientW, clientH);
  update();
}

// Entry boxes are stored relative to the panel, so they are moved into window coordinates here.
QRect MenuWindow::entryRect(int i) const { return entries_[static_cast<std::size_t>(i)].box.translated(panelOrigin()); }

int MenuWindow::entryAt(QPoint local) const {
  const QPoint p = local - panelOrigin();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // Hidden entries are skipped.
    if (e.visible && e.box.contains(p)) return static_cast<int>(i);
  }
  return -1;
}

QRect MenuWindow::toolButtonRect(int b) const {
  const int x = kToolLeft + kToolButtonW * b + (b >= kToolNewMenu ? kDividerW : 0);
  return {x, 1 + (kMenuToolbarHeight - kToolButtonH) / 2, kToolButtonW, kToolButtonH};
}

int MenuWindow::toolButtonAt(QPoint local) const {
  // A window without a toolbar never reports a button.
  if (!toolbarHeight_) return -1;
  for (int b = 0; b < kToolCount; ++b)
    if (toolButtonRect(b).contains(local)) return b;
  return -1;
}

QRect MenuWindow::topArrowRect() const {
  return QRect(1 + (width() - topArrowWidth_) / 2, panelOrigin().y() + topArrowTop_, topArrowWidth_, kScrollArrowHeight);
}

QRect MenuWindow::bottomArrowRect() const {
  return QRect(1 + (width() - bottomArrowWidth_) / 2, panelOrigin().y() + bottomArrowTop_, bottomArrowWidth_,
               kScrollArrowHeight);
}

int MenuWindow::regionAt(QPoint local) const {
  // Order matters: the toolbar strip and the scroll arrows (when their width is non-zero) win over
  // entries beneath them. Any other point inside the panel is kEmpty, and the border pixels are
  // kNone.
  if (!rect().contains(local)) return kNone;
  if (toolbarHeight_ && local.y() >= 1 && local.y() < 1 + toolbarHeight_) return kToolbar;
  if (topArrowWidth_ && topArrowRect().contains(local)) return kTopArrow;
  if (bottomArrowWidth_ && bottomArrowRect().contains(local)) return kBottomArrow;
  const int i = entryAt(local);
  if (i >= 0) return i;
  const QRect panel(1, 1 + toolbarHeight_, width() - 2, height() - 2 - toolbarHeight_);
  return panel.contains(local) ? kEmpty : kNone;
}

void MenuWindow::updateEntry(int i) { update(entryRect(i)); }

// ---- hover ----------------------------------------------------------------------------------

void MenuWindow::hoverTo(int region, QPoint) {
  // Repeated moves within the same region do nothing.
  if (region == hover_) return;
  const int old = hover_;
  hover_ = region;
  // The old region is left before the new one is entered.
  if (old >= 0 && old < entryCount()) entryMouseLeave(old);
  if (old == kTopArrow || old == kBottomArrow) scrollArrowLeave();
  if (region >= 0) {
    entryMouseEnter(region);
  } else if (region == kToolbar) {
    // Moving onto the toolbar drops the hint, the context menu, any pending timer and the open
    // sub-menu.
    sys_.hint().hide();
    sys_.contextMenu().hide();
    dirHintTimer_.stop();
    hideSubMenu();
  } else if (region == kTopArrow) {
    // 1 means the top arrow (scroll up) and 2 the bottom arrow (scroll down), the values
    // mouseInScrollBtn_ holds.
    scrollArrowEnter(1);
  } else if (region == kBottomArrow) {
    scrollArrowEnter(2);
  }
}

void MenuWindow::entryMouseEnter(int i) {
  Entry& e = entries_[static_cast<std::size_t>(i)];
  // The placeholder selects -1.
  menuItemSelected(e.node ? i : -1);
  // Separators never light up.
  if (e.kind != kind::Separator) {
    e.hot = true;
    updateEntry(i);
  }
  // Folders open after 500 ms and other items show their hint after 800 ms.
  if (e.node) menuItemSelecting(e.kind == kind::Folder ? 500 : 800, i);
}

void MenuWindow::entryMouseLeave(int i) {
  sys_.hint().hide();
  // The entry stays highlighted while the context menu or its sub-menu is open, so it is clear
  // which item they belong to.
  if (sys_.contextMenu().isVisible() || (sub_ && sub_->isVisible())) return;
  Entry& e = entries_[static_cast<std::size_t>(i)];
  if (e.hot) {
    e.hot = false;
    updateEntry(i);
  }
}

void MenuWindow::menuItemSelected(int index) {
  sys_.hint().hide();
  sys_.contextMenu().hide();
  dirHintTimer_.stop();
  // Reselecting the same item keeps its open sub-menu. Otherwise the sub-menu closes and every
  // highlight clears; entryMouseEnter then lights the new one.
  if (index == selectedItem_) return;
  hideSubMenu();
  for (int i = 0; i < entryCount(); ++i) {
    if (entries_[static_cast<std::size_t>(i)].hot) {
      entries_[static_cast<std::size_t>(i)].hot = false;
      updateEntry(i);
    }
  }
}

void MenuWindow::menuItemSelecting(int delayMs, int index) {
  sys_.hint().hide();
  sys_.contextMenu().hide();
  dirHintTimer_.stop();
  // A negative delay comes from a folder click: the sub-menu opens almost at once, unless it is
  // already showing.
  if (delayMs < 0) {
    if (sub_ && sub_->isVisible()) return;
    selectedItem_ = index;
    dirHintTimer_.start(1);
    return;
  }
  // During a drag, hovering neither opens a sub-menu nor shows a hint; the popups and timer were
  // already cleared above.
  if (sys_.drag().dragging) return;
  hideSubMenu();
  selectedItem_ = index;
  dirHintTimer_.start(delayMs);
}

void MenuWindow::fireHintTimer() {
  dirHintTimer_.stop();
  // The index is checked again because loadData or a scroll may have changed the entries since the
  // timer started.
  if (selectedItem_ < 0 || selectedItem_ >= entryCount()) return;
  Entry& e = entries_[static_cast<std::size_t>(selectedItem_)];
  const QRect r = entryRect(selectedItem_);
  // Nothing is shown when the pointer has left the entry by the time the timer fires.
  if (!e.visible || !e.node || !r.contains(mapFromGlobal(sys_.cursorPos()))) return;
  const QSize screen = sys_.screenSize();
  // The hint goes at the pointer's x, just below the entry's bottom edge.
  const QPoint pt(sys_.cursorPos().x(), mapToGlobal(QPoint(0, r.top() + r.height())).y());
  HintWindow& hint = sys_.hint();
  switch (e.kind) {
    case kind::Folder: {
      // The sub-menu is created on the first folder hover and reused afterwards.
      if (!sub_) sub_ = std::make_unique<MenuWindow>(sys_, this);
      sub_->setNode(e.node);
      sub_->setLeftWidth(0);
      // The sub-menu is laid out at this window's x, with its top 2 pixels above the entry; then
      // it is moved sideways.
      sub_->loadData(x(), mapToGlobal(r.topLeft()).y() - 2);
      // PlaceSubMenu picks the side from this window's position and the screen width. The sub-menu
      // keeps that direction for its own sub-menus.
      const SubMenuPlace place =
          PlaceSubMenu(x() - sys_.screenRect().left(), width(), sub_->width(), screen.width(), showSubMenuAtRight_);
      sub_->setShowSubMenuAtRight(place.opensRight);
      sub_->move(place.left + sys_.screenRect().left(), sub_->y());
      sub_->show();
      break;
    }
    case kind::Text:
    case kind::Symbol:
    case kind::Website: {
      hint.setImageIndex(e.kind);
      if (e.kind == kind::Website) {
        // Websites show their payload in the hint's own font.
        hint.setHintText(FirstUnits(e.node->textPayloadView(), kHintTextLimit));
        hint.setHintFont(hint.ownFontSpec());
      } else {
        const std::u16string text = ItemText(e.node);
        hint.setHintText(FirstUnits(text, kHintTextLimit));
        FontSpec fontSpec = hint.ownFontSpec();
        // Text and symbols show the item's text in the hint font with the item's own font applied.
        ApplyItemFont(e.node, fontSpec);
        hint.setHintFont(fontSpec);
      }
      hint.setHint(pt);
      if (!sys_.contextMenu().isVisible()) hint.show();
      break;
    }
    case kind::Image: {
      hint.setImageIndex(kind::Image);
      // The old picture is cleared first, so a failed load cannot show a stale image.
      hint.setPicture(QImage());
      QSize large;
      QImage medium = sys_.mediumImage(e.node, &large);
      if (medium.isNull()) break;
      // Without a stored size, the medium image's own size is shown.
      if (!large.isValid()) large = medium.size();
      hint.setPicture(std::move(medium));
      hint.setImage(pt);
      // The hint text is the stored size, such as "800*600".
      hint.setHintText(QStringLiteral("%1*%2").arg(large.width()).arg(large.height()));
      hint.setHintFont(hint.ownFontSpec());
      // The hint is not shown over an open context menu.
      if (!sys_.contextMenu().isVisible()) hint.show();
      break;
    }
    default:
      break;
  }
}

void MenuWindow::hideSubMenu() {
  if (sub_ && sub_->isVisible()) sub_->hide();
}

void MenuWindow::freeSubMenu() {
  if (!sub_) return;
  sub_->hide();
  // The sub-menu may be running one of its own handlers right now (a click in it closed the
  // chain), so it goes once control is back in the event loop.
  sub_.release()->deleteLater();
}

void MenuWindow::closeSubMenu() {
  dirHintTimer_.stop();
  hideSubMenu();
}

// The window's current position is the anchor, so it stays in place as it rebuilds.
void MenuWindow::reload() { loadData(x(), y()); }

// ---- clicks ---------------------------------------------------------------------------------

void MenuWindow::entryClick(int i) {
  sys_.hint().hide();
  // A click while the context menu is open only closes it.
  if (sys_.contextMenu().isVisible()) {
    sys_.contextMenu().hide();
    return;
  }
  const Entry& e = entries_[static_cast<std::size_t>(i)];
  // Clicks during a drag and clicks on the placeholder are ignored.
  if (sys_.drag().dragging || !e.node) return;
  if (e.kind == kind::Separator) return;
  if (e.kind == kind::Folder) {
    // A folder click opens its sub-menu right away instead of waiting for the hover delay.
    menuItemSelecting(-1, i);
    return;
  }
  Node* n = e.node;
  Node* manage = sys_.host().tree.manageNode();
  // Manage entries run their action by position once the menu chain is closed.
  if (manage && n->parent() == manage) {
    sys_.menu().hide();
    sys_.runManageAction(n->indexInParent());
    return;
  }
  switch (n->kind()) {
    case kind::CutEntry:
    case kind::CopyEntry:
    case kind::Text:
    case kind::Symbol:
    case kind::Image:
    case kind::Website:
      // Items close the whole chain and then go to the host's paste hook, if it has one.
      sys_.menu().hide();
      if (sys_.host().pasteItem) sys_.host().pasteItem(n);
      break;
    case kind::Stream:
      // Stream items only close the menus.
      sys_.menu().hide();
      break;
    default:
      break;
  }
}

void MenuWindow::entryRightClick(int i) {
  sys_.hint().hide();
  // No context menu is offered while the first window shows Manage.
  if (topMenuShowsManage()) return;
  const QPoint c = sys_.cursorPos();
  ItemContextMenu& cm = sys_.contextMenu();
  // The context menu opens one pixel below the pointer.
  cm.move(c.x(), c.y() + 1);
  // The node is null for the placeholder entry.
  cm.setSelectedNode(entries_[static_cast<std::size_t>(i)].node);
  closeSubMenu();
  cm.openPopupMenu();
}

void MenuWindow::emptyAreaRightClick() {
  sys_.hint().hide();
  if (topMenuShowsManage()) return;
  const QPoint c = sys_.cursorPos();
  ItemContextMenu& cm = sys_.contextMenu();
  cm.move(c.x(), c.y() + 1);
  cm.setSelectedNode(nullptr);
  closeSubMenu();
  cm.openPopupMenu();
}

void MenuWindow::toolCommand(int button) {
  // The folder is read before any hide, and the commands below receive it.
  Node* folder = node_;
  MenuHost& h = sys_.host();
  switch (button) {
    case kToolCut:
    case kToolCopy:
      // Without a host hook, Cut and Copy do nothing and the menu stays open.
      if (!h.cutOrCopy) return;
      // The capture target records which folder the cut or copy goes into. Cut passes 'X' and Copy
      // passes 'C'.
      h.captureTarget = folder;
      sys_.menu().hide();
      h.cutOrCopy(folder, button == kToolCut ? 'X' : 'C');
      return;
    case kToolNewMenu:
      sys_.menu().hide();
      // newMenu and newFolder save and refresh through MenuSystem.
      sys_.newMenu();
      return;
    case kToolNewFolder:
      sys_.menu().hide();
      sys_.newFolder(folder);
      return;
    default:
      break;
  }
  const std::function<void(Node*)>* editor = nullptr;
  if (button == kToolNewText) editor = &h.newText;
  if (button == kToolNewSymbols) editor = &h.newSymbols;
  if (button == kToolNewWebsite) editor = &h.newWebsite;
  if (button == kToolNewImages) editor = &h.newImages;
  if (!editor || !*editor) return;  // that editor is not part of the program yet
  sys_.menu().hide();
  (*editor)(folder);
  // Saved at once after an editor hook returns.
  sys_.saveNow();
}

// ---- scrolling ------------------------------------------------------------------------------

void MenuWindow::scrollArrowEnter(int which) {
  // Clears the hint, the context menu and any pending timer before scrolling starts.
  menuItemSelected(0);
  mouseInScrollBtn_ = which;
  // The first step waits 150 ms; scrollTick then repeats every 80 ms.
  scrollTimer_.start(150);
  update();
}

void MenuWindow::scrollArrowLeave() {
  scrollTimer_.stop();
  mouseInScrollBtn_ = 0;
  update();
}

void MenuWindow::scrollTick() {
  // The tick stops on an empty list or when the pointer has left the arrows.
  if (entries_.empty() || mouseInScrollBtn_ == 0) {
    scrollTimer_.stop();
    return;
  }
  scrollTimer_.setInterval(80);
  const bool up = mouseInScrollBtn_ == 1;
  // boxes_ is a reused scratch copy that ScrollEntries shifts. The top limit is the top arrow's
  // row and the bottom limit is just above the toolbar strip.
  boxes_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) boxes_[i] = {entries_[i].box, entries_[i].visible};
  const ScrollResult r = ScrollEntries(boxes_, up, topArrowTop_ - 1, height() - toolbarHeight_ - 3);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].box = boxes_[i].rect;
    entries_[i].visible = boxes_[i].visible;
  }
  // An arrow appears once content has scrolled past that side.
  if (r.showTopArrow) topArrowWidth_ = kScrollArrowWidth;
  if (r.showBottomArrow) bottomArrowWidth_ = kScrollArrowWidth;
  // At the end of the list the arrow in the scroll direction disappears. hover_ is cleared so the
  // next move over the spot is handled again.
  if (r.stop) {
    scrollTimer_.stop();
    (up ? topArrowWidth_ : bottomArrowWidth_) = 0;
    mouseInScrollBtn_ = 0;
    hover_ = kNone;
  }
  update();
}

// ---- dragging -------------------------------------------------------------------------------

bool MenuWindow::dragOver(QPoint local) {
  const int region = regionAt(local);
  const int arrow = region == kTopArrow ? 1 : region == kBottomArrow ? 2 : 0;
  // Resting on an arrow during a drag scrolls the list, and moving off it stops.
  if (arrow && mouseInScrollBtn_ != arrow) scrollArrowEnter(arrow);
  if (!arrow && mouseInScrollBtn_) scrollArrowLeave();
  // dragEntry_ follows the entry under the drag separately from hover_. Entering it highlights the
  // entry; menuItemSelecting returns early during a drag, so no sub-menu opens.
  if (region != dragEntry_) {
    dragEntry_ = region;
    if (region >= 0) entryMouseEnter(region);
  }
  if (region < 0) return false;
  const DragState& d = sys_.drag();
  // Only an entry can accept. DropAllowed decides from the dragged node, the entry's node (null
  // for the placeholder) and this window's folder.
  return DropAllowed(d.sourceNode, entries_[static_cast<std::size_t>(region)].node, node_);
}

void MenuWindow::dragLeave() {
  if (mouseInScrollBtn_) scrollArrowLeave();
  dragEntry_ = kNone;
}

bool MenuWindow::dropAt(QPoint local) {
  const int i = entryAt(local);
  if (i < 0) return false;
  DragState& d = sys_.drag();
  // True when the first window now shows a different menu from when the drag began.
  const bool topChanged = sys_.menu().node() != d.sourceTopMenu;
  DropReload reload;
  if (!ApplyDrop(sys_.host().tree, d.sourceNode, entries_[static_cast<std::size_t>(i)].node, node_, topChanged,
                 &reload))
    return false;
  // A drop restarts the delayed save instead of writing at once.
  sys_.restartSaveTimer();
  QPointer<MenuWindow> source = d.sourceWindow;
  // A source window still on screen always shows the change, whatever the rule above says.
  if (source && source != this && (reload.sourceWindow || source->isVisible())) source->reload();
  if (reload.targetWindow) this->reload();
  return true;
}

// ---- Qt events ------------------------------------------------------------------------------

void MenuWindow::mousePressEvent(QMouseEvent* e) {
  const QPoint local = e->position().toPoint();
  const int region = regionAt(local);
  if (region >= 0) {
    sys_.contextMenu().hide();
    sys_.hint().hide();
    DragState& d = sys_.drag();
    // The press point is kept for the drag threshold check in mouseMoveEvent.
    d.pressPoint = e->globalPosition().toPoint();
    d.itemPressed = true;
    pressedEntry_ = region;
  } else if (region == kToolbar) {
    pressedTool_ = toolButtonAt(local);
    // Only the toolbar strip is repainted, to show the pressed button.
    update(QRect(0, 0, width(), 1 + toolbarHeight_));
  } else if (region == kEmpty) {
    sys_.contextMenu().hide();
    sys_.hint().hide();
    hideSubMenu();
    pressedEntry_ = kEmpty;
  }
}

void MenuWindow::mouseMoveEvent(QMouseEvent* e) {
  DragState& d = sys_.drag();
  const QPoint global = e->globalPosition().toPoint();
  if (d.dragging) {
    // During a drag, moves go to MenuSystem, which hit-tests the bar and every window.
    sys_.dragMoveTo(global);
    return;
  }
  const QPoint local = e->position().toPoint();
  const int region = regionAt(local);
  hoverTo(region, local);
  const int tool = region == kToolbar ? toolButtonAt(local) : -1;
  if (tool != hoverTool_) {
    hoverTool_ = tool;
    update(QRect(0, 0, width(), 1 + toolbarHeight_));
  }
  // A drag starts only with the left button alone and no modifiers, on a draggable item moved past
  // the threshold from its press point.
  if (d.itemPressed && pressedEntry_ >= 0 && e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) {
    const Entry& en = entries_[static_cast<std::size_t>(pressedEntry_)];
    if (en.node && IsDraggableKind(en.kind) && BeyondDragThreshold(d.pressPoint, global)) {
      // Clearing the pressed entry keeps the release from also counting as a click.
      pressedEntry_ = -1;
      sys_.beginItemDrag(this, en.node);
    }
  }
}

void MenuWindow::mouseReleaseEvent(QMouseEvent* e) {
  DragState& d = sys_.drag();
  if (d.dragging) {
    sys_.dropAt(e->globalPosition().toPoint());
    return;
  }
  d.itemPressed = false;
  const QPoint local = e->position().toPoint();
  const int region = regionAt(local);
  const int pressed = pressedEntry_;
  const int tool = pressedTool_;
  pressedEntry_ = -1;
  pressedTool_ = -1;
  if (pressed >= 0 && pressed < entryCount()) {
    // A right release opens the context menu for the pressed entry. A left release clicks it only
    // if the pointer is still on that same entry.
    if (e->button() == Qt::RightButton)
      entryRightClick(pressed);
    else if (e->button() == Qt::LeftButton && region == pressed)
      entryClick(pressed);
  } else if (tool >= 0) {
    update(QRect(0, 0, width(), 1 + toolbarHeight_));
    // A toolbar command runs only when the left button is released on the same button that was
    // pressed.
    if (e->button() == Qt::LeftButton && toolButtonAt(local) == tool) toolCommand(tool);
  } else if (pressed == kEmpty && region == kEmpty && e->button() == Qt::RightButton) {
    emptyAreaRightClick();
  }
}

void MenuWindow::leaveEvent(QEvent*) {
  // Leaving during a drag keeps the hover state, since the drag owns the pointer.
  if (sys_.drag().dragging) return;
  hoverTo(kNone, {});
  if (hoverTool_ >= 0) {
    hoverTool_ = -1;
    update(QRect(0, 0, width(), 1 + toolbarHeight_));
  }
}

void MenuWindow::showEvent(QShowEvent*) { sys_.host().desktop.keepOnTop(this); }

void MenuWindow::hideEvent(QHideEvent*) {
  dirHintTimer_.stop();
  scrollTimer_.stop();
  mouseInScrollBtn_ = 0;
  hover_ = kNone;
  sys_.contextMenu().hide();
  sys_.hint().hide();
  freeSubMenu();
  // Only the first window resets its bar label and the outside-click watch.
  if (!parent_) {
    if (node_) sys_.bar().resetLabelUnlessHovered(node_->indexInParent());
    // With an auto-hiding bar the watch stays on, so a later outside press still reaches
    // outsidePress and tucks the bar.
    if (!sys_.host().autoHide) sys_.setMenuWatch(false);
  }
}

bool MenuWindow::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* he = static_cast<QHelpEvent*>(e);
    const int b = toolButtonAt(he->pos());
    // Each toolbar button's tooltip is the hint text with the same index.
    if (b >= 0)
      QToolTip::showText(he->globalPos(), sys_.texts().toolHints[static_cast<std::size_t>(b)], this, toolButtonRect(b));
    else
      QToolTip::hideText();
    // Every ToolTip event is handled here, so none reaches the default handling.
    return true;
  }
  return QWidget::event(e);
}

// ---- painting -------------------------------------------------------------------------------

void MenuWindow::paintEvent(QPaintEvent* ev) {
  QPainter p(this);
  const QRect all = rect();
  // The whole window is filled with the border colour, and the panel is painted over it, leaving a
  // 1-pixel frame.
  p.fillRect(all, ToQColor(tcolor::MenuBorder));
  const QRect panel(1, 1 + toolbarHeight_, width() - 2, height() - 2 - toolbarHeight_);
  p.fillRect(panel, ToQColor(tcolor::MenuBack));
  // The toolbar is drawn only when the dirty area touches it.
  if (toolbarHeight_ && ev->rect().intersects(QRect(1, 1, width() - 2, toolbarHeight_))) {
    const QRect tb(1, 1, width() - 2, toolbarHeight_);
    QLinearGradient g(tb.topLeft(), tb.bottomLeft());
    const QColor base = ToQColor(tcolor::Toolbar);
    g.setColorAt(0, base.lighter(112));
    g.setColorAt(1, base);
    p.fillRect(tb, g);
    p.setPen(ToQColor(tcolor::MenuBorder).lighter(130));
    p.drawLine(tb.left(), tb.bottom(), tb.right(), tb.bottom());
    for (int b = 0; b < kToolCount; ++b) {
      const QRect r = toolButtonRect(b);
      if (b == hoverTool_) {
        const bool down = b == pressedTool_;
        p.setPen(ToQColor(tcolor::ItemHotFrame));
        // The hovered button gets a frame, and the fill is darkened while it is pressed.
        p.setBrush(down ? ToQColor(tcolor::ItemHotFill).darker(110) : ToQColor(tcolor::ItemHotFill));
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
      const QPixmap& glyph = sys_.art().toolGlyph(b);
      // Glyphs are 16 by 16 pixels, centred on their button.
      p.drawPixmap(r.left() + (r.width() - 16) / 2, r.top() + (r.height() - 16) / 2, glyph);
    }
    // The divider is a shaded line with a white one beside it, in the gap after the Copy button.
    const int dx = toolButtonRect(kToolCopy).right() + 1 + kDividerW / 2 - 1;
    p.setPen(ToQColor(tcolor::MenuBorder).lighter(115));
    p.drawLine(dx, 5, dx, toolbarHeight_ - 4);
    p.setPen(Qt::white);
    p.drawLine(dx + 1, 5, dx + 1, toolbarHeight_ - 4);
  }
  // Clipping to the panel keeps partly scrolled entries from drawing over the toolbar or the
  // border.
  p.setClipRect(panel);
  const QRect dirty = ev->rect();
  for (Entry& e : entries_) {
    if (!e.visible) continue;
    const QRect r = e.box.translated(panelOrigin());
    // Stops at the first visible entry that starts below the dirty area, which relies on entries
    // being in top-to-bottom order.
    if (r.top() > dirty.bottom()) break;
    if (r.intersects(dirty)) paintEntry(p, e);
  }
  auto arrow = [&](const QRect& r, bool up, bool down) {
    // Hidden arrows have zero width and are skipped.
    if (!r.width()) return;
    p.fillRect(r, palette().color(QPalette::Button));
    // The bevel colours swap while the pointer rests on the arrow, so it looks pressed.
    p.setPen(down ? palette().color(QPalette::Mid) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? Qt::white : palette().color(QPalette::Mid));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawPixmap(r.left() + 1, r.top() + 1, sys_.art().scrollArrow(up));
  };
  arrow(topArrowRect(), true, mouseInScrollBtn_ == 1);
  arrow(bottomArrowRect(), false, mouseInScrollBtn_ == 2);
}

void MenuWindow::paintEntry(QPainter& p, Entry& e) {
  const QRect r = e.box.translated(panelOrigin());
  const QColor back = ToQColor(tcolor::MenuBack);
  const QColor brush = e.hot ? ToQColor(tcolor::ItemHotFill) : back;
  const QColor pen = e.hot ? ToQColor(tcolor::ItemHotFrame) : ToQColor(tcolor::ItemLine);
  // Hot entries get their fill from the frame drawn below instead.
  if (!e.hot) p.fillRect(r, back);
  const ItemFont& f = e.font ? *e.font : sys_.defaultItemFont();
  if (e.kind == kind::Image) {
    const QRect s = r.adjusted(1, 1, -1, -1);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRect(s.adjusted(0, 0, -1, -1));
    // The thumbnail is decoded on first paint and kept, even when empty, so a failed decode is not
    // retried on every repaint.
    if (!e.thumbLoaded) {
      e.thumb = sys_.thumbnail(e.node);
      e.thumbLoaded = true;
    }
    if (!e.thumb.isNull()) {
      // The thumbnail is drawn at up to 40 by 40 pixels, centred in the tile.
      const int w = std::min(e.thumb.width(), 40), h = std::min(e.thumb.height(), 40);
      p.drawImage(QRect(s.left() + 1 + (40 - w) / 2, s.top() + 1 + (40 - h) / 2, w, h), e.thumb);
    }
    return;
  }
  if (e.kind == kind::Symbol) {
    const QRect s = r.adjusted(1, 1, -1, -1);
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRect(s.adjusted(0, 0, -1, -1));
    p.setFont(f.font);
    p.setPen(f.color);
    // Symbols are drawn as framed tiles with the text centred in the item's font and colour.
    p.drawText(s, Qt::AlignCenter | Qt::TextSingleLine, e.text);
    return;
  }
  if (e.hot) {
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    // An entry that is not hot gets the left-bar strip instead of a frame.
    p.drawPixmap(r.topLeft(), sys_.art().leftBar());
  }
  // The Manage menu draws no kind icons.
  if (!isManageMenu()) {
    const QPixmap& icon = sys_.art().kindIcon(e.kind);
    if (!icon.isNull()) p.drawPixmap(r.left() + 2, r.top() + 3, icon);
  }
  const bool folder = e.kind == kind::Folder;
  // Folders reserve 22 pixels on the right for the arrow, and the text area shrinks by the same
  // amount.
  if (folder) p.drawPixmap(r.left() + r.width() - 22, r.top() + 1, sys_.art().kindIcon(Artwork::kArrowIcon));
  if (e.kind == kind::Separator) {
    p.setPen(ToQColor(tcolor::ItemLine));
    const int y = r.top() + r.height() / 2;
    // Separators are a line starting 26 pixels in, past the icon column.
    p.drawLine(r.left() + 26, y, r.left() + r.width() - 2, y);
    return;
  }
  const QRect tr(r.left() + 26, r.top(), r.width() - 26 - (folder ? 22 : 0), r.height());
  p.setFont(f.font);
  // The placeholder has no node and is drawn in the button-shadow colour.
  p.setPen(e.node ? f.color : ToQColor(tcolor::BtnShadow, palette()));
  p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ElideWithDots(f.metrics, e.text, tr.width()));
}

}  // namespace gd::menu
