// Layout of the bar, the menus, the hint and the context menu.
#include <gtest/gtest.h>

#include "menu/MenuGeometry.h"

using namespace gd;
using namespace gd::menu;

namespace {

std::vector<QSize> SevenLabels() {
  return {{40, 13}, {55, 13}, {38, 13}, {30, 13}, {45, 13}, {50, 13}, {42, 13}};
}

}  // namespace

TEST(BarLayout, SevenTouchingLabelsWithSevenPixelEnds) {
  int left = 100;
  const BarLayout b = LayoutBar(SevenLabels(), 1920, false, left);
  ASSERT_EQ(b.labels.size(), 7u);
  EXPECT_EQ(b.labels.front().left(), 7);
  for (std::size_t i = 1; i < b.labels.size(); ++i) EXPECT_EQ(b.labels[i].left(), b.labels[i - 1].right() + 1);
  EXPECT_EQ(b.width - (b.labels.back().right() + 1), 7);
  // 5 px of padding on each side of the text, at least 18 px high, centred in the 26-px bar.
  EXPECT_EQ(b.labels[0].width(), 50);
  EXPECT_EQ(b.labels[0].height(), 18);
  EXPECT_EQ(b.labels[0].top(), 4);
  int sum = 0;
  for (const QSize& s : SevenLabels()) sum += s.width() + 10;
  EXPECT_EQ(b.width, sum + 14);
  EXPECT_EQ(b.top, 0);
}

TEST(BarLayout, PositionCorrectionsAreStoredBack) {
  struct Case {
    int setting, expected;
  };
  int width = 0;
  {
    int l = 0;
    width = LayoutBar(SevenLabels(), 1920, false, l).width;
  }
  for (Case c : {Case{-1, (1920 - width) / 2}, Case{-5, 0}, Case{1900, 1920 - width}, Case{1920 - width, 1920 - width},
                 Case{1919 - width, 1919 - width}, Case{300, 300}}) {
    int left = c.setting;
    const BarLayout b = LayoutBar(SevenLabels(), 1920, false, left);
    EXPECT_EQ(left, c.expected) << c.setting;
    EXPECT_EQ(b.left, c.expected) << c.setting;
  }
  int left = 0;
  EXPECT_EQ(LayoutBar(SevenLabels(), 1920, true, left).top, 3 - 26);
}

TEST(BarLayout, ReleaseClampAndDragThreshold) {
  EXPECT_EQ(ClampBarLeft(-30, 400, 1920), 0);
  EXPECT_EQ(ClampBarLeft(1600, 400, 1920), 1520);
  EXPECT_EQ(ClampBarLeft(1520, 400, 1920), 1520);
  EXPECT_EQ(ClampBarLeft(700, 400, 1920), 700);
  EXPECT_FALSE(BeyondDragThreshold({100, 100}, {105, 95}));
  EXPECT_TRUE(BeyondDragThreshold({100, 100}, {106, 100}));
  EXPECT_TRUE(BeyondDragThreshold({100, 100}, {100, 94}));
}

TEST(MenuWidth, CommandMenusAre48WiderThanTheirWidestText) {
  EXPECT_EQ(CommandMenuWidth(150), 198);
  EXPECT_EQ(CommandMenuWidth(20), 128);
}

TEST(MenuWidth, ItemMenus) {
  int mw = 268;
  EXPECT_EQ(ItemMenuWidth({}, mw), 250);            // an empty folder
  EXPECT_EQ(ItemMenuWidth({-1, -1, -1}, mw), 268);  // symbols or images: exactly MenuWidth
  EXPECT_EQ(ItemMenuWidth({100, 210}, mw), 258);
  EXPECT_EQ(ItemMenuWidth({100, 500}, mw), 268);    // never wider than MenuWidth
  mw = 100;
  EXPECT_EQ(ItemMenuWidth({-1}, mw), 202);
  EXPECT_EQ(mw, 202);
  mw = 1000;
  EXPECT_EQ(ItemMenuWidth({-1}, mw), 664);
  EXPECT_EQ(mw, 664);
  mw = 1000;
  EXPECT_EQ(ItemMenuWidth({}, mw), 250);
  EXPECT_EQ(mw, 664);
}

TEST(MenuEntries, TilesPackedInRows) {
  // MenuWidth 268: the panel is 266 px wide.
  std::vector<int> kinds(30, kind::Symbol);
  kinds.push_back(kind::Text);
  EntryLayout l = LayoutEntries(kinds, 266, 1000, 26);
  int perRow = 0;
  for (int i = 0; i < 30; ++i)
    if (l.boxes[i].rect.top() == l.boxes[0].rect.top()) ++perRow;
  EXPECT_EQ(perRow, 12);
  EXPECT_EQ(l.boxes[12].rect.topLeft(), QPoint(1, 23));
  EXPECT_EQ(l.boxes[11].rect.topLeft(), QPoint(1 + 11 * 22, 1));
  // The text after the tiles starts a new full-width row.
  EXPECT_EQ(l.boxes[30].rect, QRect(1, l.boxes[29].rect.bottom() + 1, 264, 22));

  l = LayoutEntries(std::vector<int>(13, kind::Image), 266, 1000, 26);
  EXPECT_EQ(l.boxes[5].rect.topLeft(), QPoint(1 + 5 * 44, 1));
  EXPECT_EQ(l.boxes[6].rect.topLeft(), QPoint(1, 45));
  EXPECT_EQ(l.boxes[12].rect.topLeft(), QPoint(1, 89));
  EXPECT_EQ(l.clientHeight, 89 + 44 + 3 + 26);
}

TEST(MenuEntries, RowsSeparatorsAndVisibilityCut) {
  const EntryLayout l = LayoutEntries({kind::Text, kind::Separator, kind::Folder, kPlaceholderKind}, 248, 1000, 26);
  EXPECT_EQ(l.boxes[0].rect, QRect(1, 1, 246, 22));
  EXPECT_EQ(l.boxes[1].rect, QRect(1, 23, 246, 5));
  EXPECT_EQ(l.boxes[2].rect.top(), 28);
  EXPECT_EQ(l.clientHeight, 72 + 3 + 26);

  // Rows whose bottom reaches the limit are hidden.
  const EntryLayout cut = LayoutEntries(std::vector<int>(100, kind::Text), 248, 1000, 26);
  EXPECT_EQ(cut.lastVisible, 44);  // bottom 1 + 45 * 22 = 991 < 1000; the next reaches 1013
  EXPECT_FALSE(cut.boxes[45].visible);
  EXPECT_FALSE(cut.boxes[99].visible);
  EXPECT_EQ(cut.clientHeight, 991 + 3 + 26);
}

TEST(MenuPlacement, Vertical) {
  const int H = 1080;
  EXPECT_EQ(PlaceMenuTop(26, 300, H, false), 26);
  EXPECT_EQ(PlaceMenuTop(900, 300, H, false), 780);
  // At the cursor near the bottom: upwards, its bottom at the cursor.
  EXPECT_EQ(PlaceMenuTop(900, 300, H, true), 600);
  // Taller than the room above the cursor too: pushed up to end at the screen bottom.
  EXPECT_EQ(PlaceMenuTop(500, 700, H, true), 380);
  EXPECT_EQ(PlaceMenuTop(779, 300, H, true), 779);
}

TEST(MenuPlacement, Horizontal) {
  EXPECT_EQ(PlaceMenuLeft(100, 250, 1920, 150), 100);
  EXPECT_EQ(PlaceMenuLeft(1800, 250, 1920, 1850), 1600);  // right edge at LeftWidth
  EXPECT_EQ(PlaceMenuLeft(1800, 250, 1920, 200), 1670);   // wider than LeftWidth: flush right
}

TEST(MenuPlacement, SubMenusTurnLeftAtTheEdgeAndStayLeft) {
  const int W = 1920;
  SubMenuPlace p = PlaceSubMenu(100, 268, 250, W, true);
  EXPECT_EQ(p.left, 366);  // 2 px overlap
  EXPECT_TRUE(p.opensRight);
  p = PlaceSubMenu(1400, 268, 250, W, true);
  EXPECT_EQ(p.left, 1666);
  EXPECT_TRUE(p.opensRight);
  p = PlaceSubMenu(1700, 268, 250, W, true);  // 1966 would pass the edge
  EXPECT_EQ(p.left, 1452);
  EXPECT_FALSE(p.opensRight);
  // The next one keeps going left although there would be room on the right of it.
  p = PlaceSubMenu(1452, 250, 250, W, false);
  EXPECT_EQ(p.left, 1204);
  EXPECT_FALSE(p.opensRight);
  // Until it reaches the left edge: then right again, within the screen.
  p = PlaceSubMenu(100, 250, 250, W, false);
  EXPECT_EQ(p.left, 348);
  EXPECT_TRUE(p.opensRight);
  p = PlaceSubMenu(10, 1800, 250, W, false);
  EXPECT_EQ(p.left, W - 250);
}

TEST(MenuScrolling, BottomArrowScrollsUntilTheLastRowShows) {
  EntryLayout l = LayoutEntries(std::vector<int>(10, kind::Text), 248, 120, 26);
  ASSERT_EQ(l.lastVisible, 4);  // rows end at 23, 45, 67, 89, 111
  const int lower = l.clientHeight - 26 - 3;
  EXPECT_EQ(lower, 111);
  const int upper = l.boxes[0].rect.top() + 1 - 1;
  int steps = 0;
  ScrollResult r;
  do {
    r = ScrollEntries(l.boxes, false, upper, lower);
    ++steps;
    EXPECT_TRUE(r.showTopArrow);
  } while (!r.stop && steps < 20);
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(l.boxes[9].visible);
  EXPECT_FALSE(l.boxes[4].visible);
  EXPECT_TRUE(l.boxes[5].visible);
  // And back up.
  steps = 0;
  do {
    r = ScrollEntries(l.boxes, true, upper, lower);
    ++steps;
    EXPECT_TRUE(r.showBottomArrow);
  } while (!r.stop && steps < 20);
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(l.boxes[0].visible);
  EXPECT_FALSE(l.boxes[5].visible);
}

TEST(HintGeometry, Sizes) {
  const QSize screen(1920, 1080);
  auto fixed = [](QSize s) { return [s](int, int) { return s; }; };
  EXPECT_EQ(HintSize(kind::Text, screen, fixed({30, 13})), QSize(160, 23 + 18));    // one word: the 160-px minimum
  EXPECT_EQ(HintSize(kind::Website, screen, fixed({30, 13})), QSize(40, 23));       // no minimum, no name line
  EXPECT_EQ(HintSize(kind::Symbol, screen, fixed({30, 13})), QSize(160, 180));
  // Wrapping happens within W/2 - 4; a text taller than the screen is cut at H - 44.
  int seenW = 0, seenH = 0;
  const QSize big = HintSize(kind::Text, screen, [&](int w, int h) {
    seenW = w;
    seenH = h;
    return QSize(w, 5000);
  });
  EXPECT_EQ(seenW, 956);
  EXPECT_EQ(seenH, 1036);
  EXPECT_EQ(big, QSize(956, 1036 + 18));
  EXPECT_EQ(HintSize(kind::Folder, screen, fixed({1, 1}), QSize(7, 9)), QSize(7, 9));
}

TEST(HintGeometry, Placement) {
  const QSize screen(1920, 1080);
  EXPECT_EQ(PlaceHint({200, 100}, {500, 300}, screen), QPoint(512, 312));
  EXPECT_EQ(PlaceHint({200, 100}, {1800, 300}, screen), QPoint(1588, 312));  // left of the pointer
  EXPECT_EQ(PlaceHint({200, 100}, {500, 1000}, screen), QPoint(512, 866));   // above the item
  EXPECT_EQ(PlaceHint({200, 900}, {500, 1000}, screen), QPoint(512, 66));    // above, tall
  EXPECT_EQ(PlaceHint({200, 970}, {500, 1000}, screen), QPoint(512, 98));    // no room above: 12 px over the bottom
  EXPECT_EQ(PlaceImageHint({500, 300}, screen), QRect(500, 312, 258, 276));
  EXPECT_EQ(PlaceImageHint({1800, 900}, screen), QRect(1542, 568, 258, 276));
}

TEST(HintGeometry, PicturePreviewFit) {
  EXPECT_EQ(FitPreview({20, 10}), QRect(1 + 118, 1 + 123, 20, 10));  // unscaled, centred
  EXPECT_EQ(FitPreview({256, 128}), QRect(1, 1 + 64, 256, 128));
  EXPECT_EQ(FitPreview({1000, 500}), QRect(1, 1 + 64, 256, 128));
  EXPECT_EQ(FitPreview({500, 333}).size(), QSize(256, 170));
  EXPECT_EQ(FitPreview({512, 257}).size(), QSize(256, 128));  // 128.5 rounds to even
  EXPECT_EQ(FitPreview({300, 600}).size(), QSize(128, 256));
}

TEST(ContextMenu, EnabledEntriesByKind) {
  auto enabledSet = [](int k) {
    std::vector<int> on;
    const auto e = ContextMenuEnabled(k);
    for (int i = 0; i < kContextEntryCount; ++i)
      if (e[i]) on.push_back(i);
    return on;
  };
  const std::vector<int> news = {kNewMenu, kNewFolder, kNewText, kNewSymbols, kNewWebsite, kNewImages};
  EXPECT_EQ(enabledSet(-1), news);
  std::vector<int> folder = news;
  folder.insert(folder.end(), {kRename, kDelete});
  EXPECT_EQ(enabledSet(kind::Folder), folder);
  std::vector<int> image = news;
  image.insert(image.end(), {kPaste, kPasteThumbnail, kPasteHintImage, kView, kRename, kDelete, kSaveAs});
  EXPECT_EQ(enabledSet(kind::Image), image);
  std::vector<int> web = news;
  web.insert(web.end(), {kPaste, kPasteWebsite, kView, kRename, kEdit, kDelete, kSaveAs});
  EXPECT_EQ(enabledSet(kind::Website), web);
  std::vector<int> symbol = news;
  symbol.insert(symbol.end(), {kPaste, kView, kEdit, kDelete, kSaveAs});
  EXPECT_EQ(enabledSet(kind::Symbol), symbol);
  std::vector<int> stream = news;
  stream.insert(stream.end(), {kPaste, kDelete});
  EXPECT_EQ(enabledSet(kind::Stream), stream);
}

TEST(ContextMenu, FlipsAtTheScreenEdges) {
  const QSize screen(1920, 1080), size(150, 300);
  EXPECT_EQ(PlaceContextMenu({500, 400}, size, screen), QPoint(500, 400));
  EXPECT_EQ(PlaceContextMenu({1800, 400}, size, screen), QPoint(1649, 400));
  EXPECT_EQ(PlaceContextMenu({500, 900}, size, screen), QPoint(500, 599));
  EXPECT_EQ(PlaceContextMenu({1770, 780}, size, screen), QPoint(1619, 479));
}
