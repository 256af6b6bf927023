/*
 * Computes the menu geometry and rules as pure functions with pixel inputs and no stored state.
 * The windows pass in measured text sizes and entry kinds and get back rectangles, positions and
 * flags. Only the settings passed by reference change: LayoutBar corrects menuBarLeft and
 * ItemMenuWidth clamps menuWidth. ApplyDrop is the only function that changes the tree, and it
 * first checks DropAllowed. ScrollEntries works on the boxes that LayoutEntries produced.
 */
#include "menu/MenuGeometry.h"

#include <algorithm>
#include <cmath>

namespace gd::menu {

// ---- Menu bar -------------------------------------------------------------------------------

BarLayout LayoutBar(const std::vector<QSize>& textSizes, int screenWidth, bool autoHide, int& menuBarLeft) {
  // Example: text widths 40 and 60 at height 16 give rects (7,4,50,18) and (57,4,70,18), and a
  // width of 126 + 1 + 7 = 134.
  BarLayout b;
  int x = kBarEndStrip;
  // With no labels the bar is just its two end strips, 14 px wide.
  b.width = 2 * kBarEndStrip;
  for (const QSize& t : textSizes) {
    const int w = t.width() + 2 * kBarLabelPadding;
    const int h = std::max(t.height(), kBarLabelMinHeight);
    const QRect r(x, (kBarHeight - h) / 2, w, h);
    b.labels.push_back(r);
    b.width = r.right() + 1 + kBarEndStrip;
    x += w;
  }
  if (menuBarLeft == -1)
    menuBarLeft = (screenWidth - b.width) / 2;
  else if (menuBarLeft < 0)
    menuBarLeft = 0;
  if (menuBarLeft + b.width >= screenWidth) menuBarLeft = screenWidth - b.width;
  b.left = menuBarLeft;
  // With auto-hide the top is 3 - 26 = -23.
  b.top = autoHide ? kAutoHideVisible - kBarHeight : 0;
  return b;
}

int ClampBarLeft(int left, int barWidth, int screenWidth) {
  if (left < 0) left = 0;
  if (left + barWidth >= screenWidth) left = screenWidth - barWidth;
  return left;
}

bool BeyondDragThreshold(QPoint from, QPoint to) {
  // Each axis is tested on its own: a 5-px move does not count, a 6-px move on either axis does.
  return std::abs(to.x() - from.x()) > kDragThreshold || std::abs(to.y() - from.y()) > kDragThreshold;
}

// ---- Drop-down menus ------------------------------------------------------------------------

int CommandMenuWidth(int widestText) { return std::max(widestText, 80) + 48; }

int ItemMenuWidth(const std::vector<int>& childWidths, int& menuWidth) {
  menuWidth = std::clamp(menuWidth, kMinMenuWidth, kMaxMenuWidth);
  int w = kMinMenuWidth;
  // Any symbol or image child (-1) widens the menu to the full clamped setting. With texts only,
  // widths 150 and 300 give 348, still capped at menuWidth.
  for (int cw : childWidths) w = std::max(w, cw < 0 ? menuWidth : cw);
  return std::min(w + 48, menuWidth);
}

EntryLayout LayoutEntries(const std::vector<int>& kinds, int panelWidth, int limit, int toolbarHeight) {
  EntryLayout out;
  out.boxes.resize(kinds.size());
  int lastBottom = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const int k = kinds[i];
    QRect r;
    const QRect* prev = i ? &out.boxes[i - 1].rect : nullptr;
    // The first entry starts at y 1; each later one starts below the previous box.
    const int top = prev ? prev->bottom() + 1 : 1;
    const int tile = k == kind::Symbol ? kSymbolTile : k == kind::Image ? kImageTile : 0;
    if (tile) {
      r = QRect(1, top, tile, tile);
      // Tiles of the same kind as the previous entry go on its row while one more tile fits; with
      // panel 202 this gives 9 symbol tiles per row, at x 1, 23 and so on up to 177.
      if (prev && kinds[i - 1] == k && prev->left() + prev->width() + tile < panelWidth)
        r.moveTo(prev->left() + prev->width(), prev->top());
    } else {
      r = QRect(1, top, panelWidth - 2, k == kind::Separator ? kSeparatorHeight : kRowHeight);
    }
    EntryBox& box = out.boxes[i];
    box.rect = r;
    const int b = r.top() + r.height();
    // Once one entry's bottom reaches limit, the entries below it are hidden too, and lastBottom
    // stays at the last visible entry.
    if (b < lastBottom || b >= limit) {
      box.visible = false;
    } else {
      box.visible = true;
      out.lastVisible = static_cast<int>(i);
      lastBottom = b;
    }
  }
  // Example: row, separator, row in a 202 panel end at bottoms 23, 28 and 50, so the client height
  // is 50 + 3 + 26 = 79.
  out.clientHeight = lastBottom + 3 + toolbarHeight;
  return out;
}

int PlaceMenuTop(int aTop, int h, int screenHeight, bool atCursor) {
  if (aTop + h < screenHeight) return aTop;
  // Example: screen 1080, h 300, aTop 900: at the cursor this gives 600, otherwise 780.
  if (atCursor && h <= aTop) return aTop - h;
  return screenHeight - h;
}

int PlaceMenuLeft(int aLeft, int w, int screenWidth, int leftWidth) {
  if (aLeft + w < screenWidth) return aLeft;
  // Example: screen 1920, w 300, aLeft 1700, leftWidth 1750 give 1450. A menu at least as wide as
  // leftWidth is made flush with the right screen edge.
  if (w < leftWidth) return leftWidth - w;
  return screenWidth - w;
}

SubMenuPlace PlaceSubMenu(int parentLeft, int parentWidth, int subWidth, int screenWidth, bool parentOpensRight) {
  SubMenuPlace p;
  p.opensRight = parentOpensRight;
  if (parentOpensRight) {
    // Example: parent at 1600 and 300 wide with a sub-menu 250 wide: 1898 + 250 reaches 1920, so
    // the sub-menu goes to 1352 and later sub-menus open to the left.
    p.left = parentLeft + parentWidth - 2;
    if (p.left + subWidth >= screenWidth) {
      p.left = std::max(0, parentLeft - subWidth + 2);
      p.opensRight = false;
    }
  } else {
    p.left = parentLeft - subWidth + 2;
    if (p.left < 0) {
      p.left = parentLeft + parentWidth - 2;
      if (p.left + subWidth > screenWidth) p.left = screenWidth - subWidth;
      p.opensRight = true;
    }
  }
  return p;
}

ScrollResult ScrollEntries(std::vector<EntryBox>& boxes, bool up, int upperLimit, int lowerLimit) {
  ScrollResult r;
  // An empty menu has nothing to scroll and stops at once.
  if (boxes.empty()) {
    r.stop = true;
    return r;
  }
  for (EntryBox& b : boxes) {
    // Scrolling up moves the content down by 22 so that earlier entries come into view.
    b.rect.translate(0, up ? kScrollStep : -kScrollStep);
    const int top = b.rect.top();
    const int bottom = b.rect.top() + b.rect.height();
    if (up) {
      if (top >= upperLimit) b.visible = true;
      if (bottom > lowerLimit) {
        b.visible = false;
        r.showBottomArrow = true;
      }
    } else {
      if (bottom <= lowerLimit) b.visible = true;
      if (top < upperLimit) {
        b.visible = false;
        r.showTopArrow = true;
      }
    }
  }
  // Scrolling stops once the first entry (up) or the last entry (down) has become visible.
  if (up && boxes.front().visible) r.stop = true;
  if (!up && boxes.back().visible) r.stop = true;
  return r;
}

// ---- Hover hint -----------------------------------------------------------------------------

QSize HintSize(int k, QSize screen, const std::function<QSize(int, int)>& measure, QSize current) {
  // Symbols use a fixed size; kinds other than text and website keep the current size.
  if (k == kind::Symbol) return {160, 180};
  if (k != kind::Text && k != kind::Website) return current;
  const int maxW = screen.width() / 2 - 4;
  const int maxH = screen.height() - 44;
  const QSize need = measure(maxW, maxH);
  // Example on 1920x1080: a measured 300x100 becomes 310x110, and for text 310x128.
  int w = std::min(need.width() + 10, maxW);
  int h = std::min(need.height() + 10, maxH);
  if (k == kind::Text) {
    w = std::max(w, 160);
    h += 18;
  }
  return {w, h};
}

QPoint PlaceHint(QSize size, QPoint pt, QSize screen) {
  QPoint p;
  p.setX(pt.x() + 12 + size.width() < screen.width() ? pt.x() + 12 : pt.x() - 12 - size.width());
  if (pt.y() + 12 + size.height() < screen.height()) {
    p.setY(pt.y() + 12);
  } else {
    const int t = pt.y() - 34;
    // Example: screen height 1080, hint 200, pt.y 1000: it does not fit below, and t = 966 gives
    // 766.
    p.setY(t > size.height() ? t - size.height() : screen.height() - size.height() - 12);
  }
  return p;
}

QRect PlaceImageHint(QPoint pt, QSize screen) {
  const int w = 258, h = 276;
  const int left = pt.x() + w < screen.width() ? pt.x() : pt.x() - w;
  const int top = pt.y() + h + 12 < screen.height() ? pt.y() + 12 : pt.y() - h - 56;
  return {left, top, w, h};
}

QRect FitPreview(QSize picture, int c) {
  int w = picture.width(), h = picture.height();
  // Only pictures larger than c shrink, keeping their aspect ratio; the larger side is never zero
  // here, so the division is safe. Example: 512x256 becomes (1,65,256,128).
  if (w > c || h > c) {
    if (h < w) {
      h = static_cast<int>(std::lrint(static_cast<long double>(h) / w * c));
      w = c;
    } else {
      w = static_cast<int>(std::lrint(static_cast<long double>(w) / h * c));
      h = c;
    }
  }
  return {1 + (c - w) / 2, 1 + (c - h) / 2, w, h};
}

// ---- Item context menu ----------------------------------------------------------------------

bool IsContextSeparator(int e) { return e == kSep1 || e == kSep2 || e == kSep3; }

std::array<bool, kContextEntryCount> ContextMenuEnabled(int k) {
  std::array<bool, kContextEntryCount> on{};
  // The six New entries are always on and separators stay off; for kind -1 every other entry is
  // off. Example: a folder enables only Rename and Delete beyond these.
  for (int e = kNewMenu; e <= kNewImages; ++e) on[e] = true;
  auto in = [k](std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
  using namespace kind;
  on[kPaste] = in({Text, Stream, Symbol, Image, Website});
  on[kPasteWebsite] = in({Website});
  on[kPasteThumbnail] = in({Image});
  on[kPasteHintImage] = in({Image});
  on[kView] = in({Text, Symbol, Image, Website});
  on[kRename] = in({Text, Folder, Image, Website});
  on[kEdit] = in({Text, Symbol, Website});
  on[kDelete] = in({Text, Folder, Stream, Symbol, Image, Website});
  on[kSaveAs] = in({Text, Symbol, Image, Website});
  return on;
}

QPoint PlaceContextMenu(QPoint pos, QSize size, QSize screen) {
  QPoint p = pos;
  // The extra 1 px puts the right edge left of the pointer; example: x 1800, width 200, screen
  // 1920 give 1599.
  if (p.x() + size.width() >= screen.width()) p.setX(p.x() - size.width() - 1);
  if (p.y() + size.height() >= screen.height()) p.setY(p.y() - size.height() - 1);
  return p;
}

// ---- Dragging items -------------------------------------------------------------------------

bool DropAllowed(const Node* source, const Node* target, const Node* folder) {
  // A node may not be dropped on itself or inside its own subtree; for the placeholder the same
  // test applies to its folder.
  if (!source || !IsDraggableKind(source->kind())) return false;
  if (!target) return folder && folder != source && !IsDescendantOf(folder, source);
  return target != source && IsDraggableKind(target->kind()) && !IsDescendantOf(target, source);
}

bool ApplyDrop(ItemTree& tree, Node* source, Node* target, Node* folder, bool topMenuChanged, DropReload* reload) {
  if (!DropAllowed(source, target, folder)) return false;
  DropReload r;
  if (!target) {
    // If the tree refuses the move, false is returned and reload is left untouched.
    if (!tree.moveToEnd(source, folder)) return false;
    r.sourceWindow = r.targetWindow = true;
  } else {
    Node* s = source->parent();
    Node* t = target->parent();
    if (!tree.moveBefore(source, target)) return false;
    r.targetWindow = true;
    // The source's window reloads only when the source's old parent differs from the target's
    // parent and contains it, and the first menu still shows the same menu.
    if (s != t && !topMenuChanged && IsDescendantOf(t, s)) r.sourceWindow = true;
  }
  if (reload) *reload = r;
  return true;
}

// ---- Saving items to files ------------------------------------------------------------------

namespace {
// Type n (1 to 7) picks entry n - 1.
constexpr std::u16string_view kPictureExt[] = {u".bmp", u".png", u".jpg", u".jpeg", u".gif", u".tif", u".tiff"};

std::size_t ExtensionStart(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  const std::size_t slash = name.find_last_of(u"/\\");
  // A dot before the last slash or backslash belongs to a folder name, so the name is treated as
  // having no extension. Example: "pic.old.png" keeps "pic.old".
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return name.size();
  return dot;
}
}  // namespace

std::u16string WithPictureType(std::u16string_view name, int type) {
  // Example: "photo.bmp" with type 2 becomes "photo.png"; a type outside 1 to 7 returns the name
  // unchanged.
  if (type < 1 || type > 7) return std::u16string(name);
  return std::u16string(name.substr(0, ExtensionStart(name))) + std::u16string(kPictureExt[type - 1]);
}

}  // namespace gd::menu
