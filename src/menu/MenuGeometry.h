// Layout and rules of the menu windows as pure functions: the menu bar's labels and position,
// menu widths, rows and tiles, placement on the screen, scrolling, sub-menu sides, the hover
// hint's size and place, the item context menu's enabled entries and place, and which drops a
// dragged item may make. The windows only measure texts and call these.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ItemTree.h"

namespace gd::menu {

// ---- Menu bar -------------------------------------------------------------------------------

inline constexpr int kBarHeight = 26;
inline constexpr int kBarEndStrip = 7;      // strip before the first and after the last label
inline constexpr int kBarLabelPadding = 5;  // text padding on each side of a label
inline constexpr int kBarLabelMinHeight = 18;
inline constexpr int kAutoHideVisible = 3;  // rows of the tucked-away bar left on screen
inline constexpr int kDragThreshold = 5;    // a press must move more than this to drag

struct BarLayout {
  std::vector<QRect> labels;  // in bar coordinates, touching each other
  int width = 0;
  int left = 0;  // screen position of the bar
  int top = 0;
};

// Lays the labels out from their text sizes and places the bar. `menuBarLeft` is the setting:
// -1 centres the bar, another negative value becomes 0, a value that would push the bar past
// the right edge makes it flush with it. The corrected value is stored back.
BarLayout LayoutBar(const std::vector<QSize>& textSizes, int screenWidth, bool autoHide, int& menuBarLeft);

// Where the bar lands after a release on its strip: top 0, left within the screen.
int ClampBarLeft(int left, int barWidth, int screenWidth);

// True once a press at `from` has moved beyond the drag threshold to `to`.
bool BeyondDragThreshold(QPoint from, QPoint to);

// ---- Drop-down menus ------------------------------------------------------------------------

inline constexpr int kMenuToolbarHeight = 26;
inline constexpr int kMinMenuWidth = 202;
inline constexpr int kMaxMenuWidth = 664;
inline constexpr int kRowHeight = 22;
inline constexpr int kSeparatorHeight = 5;
inline constexpr int kSymbolTile = 22;
inline constexpr int kImageTile = 44;
inline constexpr int kScrollStep = 22;
inline constexpr int kScrollArrowWidth = 28;
inline constexpr int kScrollArrowHeight = 14;
// An entry that stands for no node: the "(Empty)" row of an empty folder.
inline constexpr int kPlaceholderKind = -100;

// Client width of a command-style menu (the root, Manage and Manage's children).
int CommandMenuWidth(int widestText);

// Client width of any other menu. `childWidths` holds each child's text width, or -1 for a
// symbol or image item. Clamps `menuWidth` into 202..664 and stores it back.
int ItemMenuWidth(const std::vector<int>& childWidths, int& menuWidth);

struct EntryBox {
  QRect rect;  // in data-panel coordinates
  bool visible = true;
};

struct EntryLayout {
  std::vector<EntryBox> boxes;
  int lastVisible = -1;   // index of the last visible entry
  int clientHeight = 0;   // of the whole window
};

// Rows and tiles of a menu: full-width rows of 22 px, separators of 5 px, symbol tiles of
// 22 x 22 and image tiles of 44 x 44 packed in rows while they fit the panel. Entries whose
// bottom reaches `limit` are hidden (the scroll arrows reach them).
EntryLayout LayoutEntries(const std::vector<int>& kinds, int panelWidth, int limit, int toolbarHeight);

// The space an item menu's rows may use below the bar.
inline int MenuLimit(int screenHeight, int barHeight, int toolbarHeight) {
  return screenHeight - barHeight - toolbarHeight - 3;
}

// Top of a menu of height h opened at aTop. At the cursor, a menu that does not fit below opens
// upwards with its bottom at the cursor, or else ends at the screen bottom.
int PlaceMenuTop(int aTop, int h, int screenHeight, bool atCursor);
// Left of a menu of width w opened at aLeft; `leftWidth` is where its right edge goes when it
// does not fit to the right.
int PlaceMenuLeft(int aLeft, int w, int screenWidth, int leftWidth);

struct SubMenuPlace {
  int left = 0;
  bool opensRight = true;  // the side on which the sub-menu opens its own sub-menus
};

// Horizontal place of a sub-menu that overlaps its parent by 2 px. Once a chain turns left it
// keeps opening to the left until it reaches the screen edge.
SubMenuPlace PlaceSubMenu(int parentLeft, int parentWidth, int subWidth, int screenWidth, bool parentOpensRight);

struct ScrollResult {
  bool showTopArrow = false;
  bool showBottomArrow = false;
  bool stop = false;  // nothing more to scroll that way
};

// One scroll step of 22 px. `up` scrolls towards the first entry (the top arrow). Visibility is
// updated by the window's limits: `upperLimit` (the top arrow's top - 1) and `lowerLimit`
// (client height - toolbar height - 3). The arrow flags say what the step made visible; an
// arrow already shown stays shown unless the result stops that direction.
ScrollResult ScrollEntries(std::vector<EntryBox>& boxes, bool up, int upperLimit, int lowerLimit);

// ---- Hover hint -----------------------------------------------------------------------------

inline constexpr int kHintTextLimit = 20000;

// Size of the hint for a text (4), website (19) or symbol (13) item. `measure(maxW, maxH)`
// returns the word-wrapped size the text needs within that box.
QSize HintSize(int kind, QSize screen, const std::function<QSize(int, int)>& measure, QSize current = {});
// Place of a hint of `size` for a hovered item whose bottom is at pt.y.
QPoint PlaceHint(QSize size, QPoint pt, QSize screen);
// Size and place of a picture preview.
QRect PlaceImageHint(QPoint pt, QSize screen);
// Where a picture of `picture` size is drawn in the preview square of side c at (1, 1).
QRect FitPreview(QSize picture, int c = 256);

// ---- Item context menu ----------------------------------------------------------------------

inline constexpr int kContextEntryCount = 18;

enum ContextEntry {
  kNewMenu = 0, kNewFolder, kNewText, kNewSymbols, kNewWebsite, kNewImages,
  kSep1, kPaste, kPasteWebsite, kPasteThumbnail, kPasteHintImage,
  kSep2, kView, kRename, kEdit, kDelete,
  kSep3, kSaveAs,
};

bool IsContextSeparator(int entry);
// Which entries are enabled for an item of `kind` (-1 when opened on an empty area).
std::array<bool, kContextEntryCount> ContextMenuEnabled(int kind);
// Top-left of a context menu of `size` whose corner was put at `pos`: it flips to the left of
// or above the pointer when it would reach the right or bottom screen edge.
QPoint PlaceContextMenu(QPoint pos, QSize size, QSize screen);

// ---- Dragging items -------------------------------------------------------------------------

// Whether a dragged node may be dropped on an entry. `target` is the entry's node, or null for
// the "(Empty)" placeholder of `folder`.
bool DropAllowed(const Node* source, const Node* target, const Node* folder);

// What the windows reload after a drop.
struct DropReload {
  bool sourceWindow = false;
  bool targetWindow = false;
};

// Performs an allowed drop: onto an item the source moves just before it; onto the
// placeholder it becomes the folder's last child. `topMenuChanged` is true when the first
// menu window shows another menu than when the drag began. Returns false when refused.
bool ApplyDrop(ItemTree& tree, Node* source, Node* target, Node* folder, bool topMenuChanged, DropReload* reload);

// ---- Saving items to files ------------------------------------------------------------------

// The picture file types of the Save As dialog, 1-based: .bmp .png .jpg .jpeg .gif .tif .tiff.
// The name with its extension replaced by that of picture type `type` (1 to 7).
std::u16string WithPictureType(std::u16string_view name, int type);

}  // namespace gd::menu
