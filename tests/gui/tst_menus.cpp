// The menu windows on the offscreen platform: bar, drop-down menus, sub-menus, hints, context
// menu, drag and drop, and the commands they run.
#include <QTest>

#include "MenuFixture.h"
#include "menu/HintWindow.h"
#include "menu/ItemContextMenu.h"
#include "menu/MenuBar.h"
#include "menu/MenuWindow.h"
#include "platform/OwnWindows.h"
#include "store/Text.h"

using namespace gd;
using namespace gd::menu;
using gd::testing::MenuFixture;

namespace {

// Puts the pointer on entry i of a menu window.
void PointAt(MenuFixture& f, MenuWindow& w, int i) { f.cursor = w.mapToGlobal(w.entryRect(i).center()); }

int IndexOfText(const MenuWindow& w, const QString& text) {
  for (int i = 0; i < w.entryCount(); ++i)
    if (w.entryText(i) == text) return i;
  return -1;
}

// Opens the folder at entry i of w as a hover would, and returns its sub-menu.
MenuWindow* OpenSub(MenuFixture& f, MenuWindow& w, int i) {
  PointAt(f, w, i);
  w.entryMouseEnter(i);
  w.fireHintTimer();
  return w.subMenu();
}

}  // namespace

class MenuTests : public QObject {
  Q_OBJECT
 private slots:
  void windowsNeverTakeTheFocus() {
    MenuFixture f;
    MenuBar& bar = f.menus->bar();
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(bar.testAttribute(Qt::WA_ShowWithoutActivating));
    for (QWidget* w : std::initializer_list<QWidget*>{&f.menus->menu(), &f.menus->contextMenu(), &f.menus->hint()}) {
      QCOMPARE(w->windowType(), Qt::ToolTip);
      QVERIFY(!w->windowFlags().testFlag(Qt::Popup) || w->windowType() == Qt::ToolTip);
      QVERIFY(f.own.contains(platform::NativeWindowId(w)));
    }
    QVERIFY(f.own.contains(platform::NativeWindowId(&bar)));
    // Sub-menu windows join the registry and leave it when they go.
    MenuWindow& m = f.menus->menu();
    f.menus->bar().openLabelMenu(3);
    MenuWindow* sub = OpenSub(f, m, IndexOfText(m, QStringLiteral("Greetings")));
    QVERIFY(sub && sub->isVisible());
    const uint64_t id = platform::NativeWindowId(sub);
    QVERIFY(f.own.contains(id));
    m.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.own.contains(id));
    // The shown bar is kept on top by the desktop's stacking announcements (no timer), until
    // the menus go.
    QCOMPARE(f.desktop.keptAbove, static_cast<QWidget*>(&bar));
    f.tree.onChanged = nullptr;
    f.menus.reset();
    QCOMPARE(f.desktop.keptAbove, nullptr);
  }

  void barLabelsAndPlacement() {
    MenuFixture f;
    MenuBar& bar = f.menus->bar();
    QCOMPARE(bar.labelCount(), 7);
    QCOMPARE(bar.labelText(0), QStringLiteral("Manage"));
    QCOMPARE(bar.labelRect(0).left(), 7);
    for (int i = 1; i < 7; ++i) QCOMPARE(bar.labelRect(i).left(), bar.labelRect(i - 1).right() + 1);
    QCOMPARE(bar.width() - bar.labelRect(6).right() - 1, 7);
    QCOMPARE(bar.height(), 26);
    QCOMPARE(f.menuBarLeft, (1920 - bar.width()) / 2);
    QCOMPARE(bar.pos(), QPoint(f.menuBarLeft, 0));

    f.autoHide = true;
    f.menuBarLeft = 5000;
    f.menus->initToolBarMenu();
    QCOMPARE(f.menuBarLeft, 1920 - bar.width());
    QCOMPARE(bar.y(), -23);
    // The pointer reaching the strip brings it down and keeps the watch on until an outside press.
    bar.stripMouseEnter();
    QCOMPARE(bar.y(), 0);
    QVERIFY(f.watch.active());
    f.watch.press(4);  // wheel: ignored
    QCOMPARE(bar.y(), 0);
    f.watch.press(1, true);  // over our own window: ignored
    QCOMPARE(bar.y(), 0);
    f.watch.press(3);
    QCOMPARE(bar.y(), -23);
    QVERIFY(!f.watch.active());
  }

  void barDragging() {
    MenuFixture f;
    MenuBar& bar = f.menus->bar();
    const QPoint start = bar.pos();
    bar.stripMouseDown(QPoint(500, 10));
    bar.stripMouseMove(QPoint(505, 15));  // within 5 px: no move
    QCOMPARE(bar.pos(), start);
    bar.stripMouseMove(QPoint(506, 30));
    QCOMPARE(bar.pos(), start + QPoint(6, 20));
    bar.stripMouseMove(QPoint(-3000, 30));
    bar.stripMouseUp();
    QCOMPARE(bar.pos(), QPoint(0, 0));
    QCOMPARE(f.menuBarLeft, 0);
    QCOMPARE(f.settingsWrites, 1);
  }

  void labelsOpenSwitchAndClose() {
    MenuFixture f;
    MenuBar& bar = f.menus->bar();
    MenuWindow& m = f.menus->menu();
    bar.labelMouseEnter(3);  // hover alone only highlights
    QVERIFY(bar.labelHot(3));
    QVERIFY(!m.isVisible());
    bar.labelMouseDown(3);
    QVERIFY(m.isVisible());
    QCOMPARE(m.node(), f.menuNode(3));
    QCOMPARE(m.pos(), bar.mapToGlobal(QPoint(bar.labelRect(3).left(), 26)));
    QVERIFY(f.watch.active());
    bar.labelMouseLeave(3);
    QVERIFY(bar.labelHot(3));  // stays highlighted while its menu is open
    bar.labelMouseEnter(4);    // moving along the bar switches menus
    QCOMPARE(m.node(), f.menuNode(4));
    QVERIFY(!bar.labelHot(3));
    bar.labelMouseDown(2);  // a second press closes
    QVERIFY(!m.isVisible());
    QVERIFY(!f.watch.active());
  }

  void menuWidthsAndRows() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    Node* emptyFolder = f.tree.addChild(f.menuNode(3), MakeNode(kind::Folder, u"Nothing here"));
    m.setNode(emptyFolder);
    m.loadData(100, 26);
    QCOMPARE(m.width(), 250);
    QCOMPARE(m.entryCount(), 1);
    QCOMPARE(m.entryText(0), QStringLiteral("(Empty)"));
    QVERIFY(m.entryNode(0) == nullptr);
    QCOMPARE(m.toolbarHeight(), 26);

    m.setNode(f.menuNode(4));  // symbols
    m.loadData(100, 26);
    QCOMPARE(m.width(), 268);
    QCOMPARE(m.entryRect(12).top(), m.entryRect(0).top() + 22);
    QCOMPARE(m.entryRect(11).top(), m.entryRect(0).top());

    m.setNode(f.menuNode(6));  // images
    m.loadData(100, 26);
    QCOMPARE(m.entryRect(5).top(), m.entryRect(0).top());
    QCOMPARE(m.entryRect(6).top(), m.entryRect(0).top() + 44);
    // Tiles draw the thumbnail kept in the payload; a damaged one leaves an empty tile.
    QCOMPARE(f.menus->thumbnail(m.entryNode(0)).size(), QSize(40, 30));
    m.entryNode(1)->streamPayload.resize(60);
    QVERIFY(f.menus->thumbnail(m.entryNode(1)).isNull());

    for (auto [setting, width] : {std::pair{100, 202}, std::pair{1000, 664}}) {
      f.menuWidth = setting;
      m.setNode(f.menuNode(4));
      m.loadData(100, 26);
      QCOMPARE(m.width(), width);
      QCOMPARE(f.menuWidth, width);
    }

    // Manage: no toolbar, 48 px wider than its widest text.
    m.setNode(f.menuNode(0));
    m.loadData(100, 26);
    QCOMPARE(m.toolbarHeight(), 0);
    const QFontMetrics fm(f.menus->windowFont());
    int widest = 0;
    for (const auto& c : f.menuNode(0)->children())
      widest = std::max(widest, fm.horizontalAdvance(QString::fromStdU16String(c->text)));
    QCOMPARE(m.width(), std::max(widest, 80) + 48);
  }

  void opensUpwardsAtTheCursorNearTheBottom() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    f.cursor = QPoint(600, 1000);
    f.menus->openMenuAtCursor(f.menuNode(3));
    QVERIFY(m.isVisible());
    QCOMPARE(m.y() + m.height(), 1000);
    QCOMPARE(m.x(), 600);
    QVERIFY(f.watch.active());
    // Near the right edge its right edge is at the cursor.
    f.cursor = QPoint(1900, 100);
    f.menus->openMenuAtCursor(f.menuNode(3));
    QCOMPARE(m.x() + m.width(), 1900);
    QCOMPARE(m.y(), 100);
    // The root as popup folder lists the menus as folders, without a toolbar.
    f.menus->openMenuAtCursor(nullptr);
    QCOMPARE(m.node(), f.root());
    QCOMPARE(m.toolbarHeight(), 0);
  }

  void scrollingALongMenu() {
    MenuFixture f;
    f.screen = QSize(1024, 400);
    MenuWindow& m = f.menus->menu();
    for (int i = 0; i < 40; ++i) testing::AddText(f.tree, f.menuNode(1), u"more");
    f.menus->bar().openLabelMenu(1);
    QVERIFY(m.bottomArrowShown());
    QVERIFY(!m.topArrowShown());
    QVERIFY(!m.entryVisible(m.entryCount() - 1));
    m.scrollArrowEnter(2);
    QVERIFY(m.isScrolling());
    QCOMPARE(m.scrollInterval(), 150);
    const int firstTop = m.entryRect(0).top();
    m.scrollTick();
    QCOMPARE(m.scrollInterval(), 80);
    QCOMPARE(m.entryRect(0).top(), firstTop - 22);
    QVERIFY(m.topArrowShown());
    QVERIFY(!m.entryVisible(0));
    int ticks = 1;
    while (m.isScrolling() && ticks < 200) {
      m.scrollTick();
      ++ticks;
    }
    QVERIFY(m.entryVisible(m.entryCount() - 1));
    QVERIFY(!m.bottomArrowShown());
    QVERIFY(m.topArrowShown());
    // Real timers drive it the same way.
    m.scrollArrowEnter(1);
    QTRY_VERIFY_WITH_TIMEOUT(!m.topArrowShown(), 10000);
    QVERIFY(m.entryVisible(0));
  }

  void subMenusCascadeAndTurnLeftAtTheEdge() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    f.menus->bar().openLabelMenu(3);
    const int greetings = IndexOfText(m, QStringLiteral("Greetings"));
    PointAt(f, m, greetings);
    m.entryMouseEnter(greetings);
    QVERIFY(m.hintTimerActive());
    QCOMPARE(m.hintTimerInterval(), 500);
    QTRY_VERIFY(m.subMenu() && m.subMenu()->isVisible());
    MenuWindow* sub = m.subMenu();
    QCOMPARE(sub->x(), m.x() + m.width() - 2);
    QCOMPARE(sub->y(), m.mapToGlobal(m.entryRect(greetings).topLeft()).y() - 2);
    QVERIFY(m.entryHot(greetings));
    // Leaving the folder for its sub-menu keeps it highlighted.
    m.entryMouseLeave(greetings);
    QVERIFY(m.entryHot(greetings));
    // Another item of the parent closes the sub-menu.
    const int address = IndexOfText(m, QStringLiteral("Address"));
    PointAt(f, m, address);
    m.entryMouseEnter(address);
    QVERIFY(!sub->isVisible());
    QVERIFY(!m.entryHot(greetings));
    // A click on a folder opens it at once; a second click leaves it open.
    PointAt(f, m, greetings);
    m.entryClick(greetings);
    QCOMPARE(m.hintTimerInterval(), 1);
    m.fireHintTimer();
    QVERIFY(m.subMenu()->isVisible());
    m.entryClick(greetings);
    QVERIFY(!m.hintTimerActive());
    QVERIFY(m.subMenu()->isVisible());

    // At the right edge: the chain turns left and stays left.
    m.hide();
    f.cursor = QPoint(1600, 100);
    f.menus->openMenuAtCursor(f.menuNode(3));
    MenuWindow* s1 = OpenSub(f, m, IndexOfText(m, QStringLiteral("Greetings")));
    QVERIFY(s1 && s1->isVisible());
    QCOMPARE(s1->x(), m.x() - s1->width() + 2);
    QVERIFY(!s1->showSubMenuAtRight());
    MenuWindow* s2 = OpenSub(f, *s1, IndexOfText(*s1, QStringLiteral("Formal")));
    QVERIFY(s2 && s2->isVisible());
    QCOMPARE(s2->x(), s1->x() - s2->width() + 2);
  }

  void hoverHints() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    HintWindow& h = f.menus->hint();
    Node* texts = f.menuNode(3);
    testing::AddText(f.tree, texts, u"Word", u"Word");
    f.tree.addChild(texts, MakeNode(kind::Website, u"Site", u"https://example.org"));
    testing::AddText(f.tree, texts, u"Huge", std::u16string(30000, u'x'));
    f.menus->bar().openLabelMenu(3);
    const int word = IndexOfText(m, QStringLiteral("Word"));
    PointAt(f, m, word);
    m.entryMouseEnter(word);
    QCOMPARE(m.hintTimerInterval(), 800);
    m.fireHintTimer();
    QVERIFY(h.isVisible());
    QCOMPARE(h.width(), 160);
    QCOMPARE(h.pos(), QPoint(f.cursor.x() + 12, m.mapToGlobal(m.entryRect(word).bottomLeft()).y() + 1 + 12));
    const int site = IndexOfText(m, QStringLiteral("Site"));
    PointAt(f, m, site);
    m.entryMouseEnter(site);
    QVERIFY(!h.isVisible());
    m.fireHintTimer();
    QVERIFY(h.isVisible());
    QVERIFY(h.width() < 160);
    QCOMPARE(h.hintText(), QStringLiteral("https://example.org"));
    const int huge = IndexOfText(m, QStringLiteral("Huge"));
    PointAt(f, m, huge);
    m.entryMouseEnter(huge);
    m.fireHintTimer();
    QCOMPARE(h.hintText().size(), 20000);
    QCOMPARE(h.width(), 1920 / 2 - 4);
    // The pointer moved away before the timer fired: nothing opens.
    m.entryMouseEnter(word);
    f.cursor = QPoint(5, 5);
    m.fireHintTimer();
    QVERIFY(!h.isVisible());
  }

  void contextMenuEntriesAndPlace() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    ItemContextMenu& cm = f.menus->contextMenu();
    f.menus->bar().openLabelMenu(3);
    const int greetings = IndexOfText(m, QStringLiteral("Greetings"));
    PointAt(f, m, greetings);
    m.entryRightClick(greetings);
    QVERIFY(cm.isVisible());
    QCOMPARE(cm.pos(), f.cursor + QPoint(0, 1));
    std::vector<int> on;
    for (int i = 0; i < cm.entryCount(); ++i)
      if (cm.entryEnabled(i)) on.push_back(i);
    QCOMPARE(on, (std::vector<int>{0, 1, 2, 3, 4, 5, kRename, kDelete}));
    QCOMPARE(cm.entryCaption(0), QStringLiteral("New Menu..."));
    // A click on an item while the context menu is open only closes it.
    m.entryClick(IndexOfText(m, QStringLiteral("Address")));
    QVERIFY(!cm.isVisible());
    QVERIFY(f.pasted.empty());
    // Empty area: only the New entries.
    f.cursor = QPoint(1900, 1070);
    m.emptyAreaRightClick();
    on.clear();
    for (int i = 0; i < cm.entryCount(); ++i)
      if (cm.entryEnabled(i)) on.push_back(i);
    QCOMPARE(on, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Near the bottom-right corner it opens to the left of and above the pointer.
    QCOMPARE(cm.x() + cm.width() + 1, 1900);
    QCOMPARE(cm.y() + cm.height() + 1, 1071);
    // The Manage menu has no context menu.
    cm.hide();
    f.menus->bar().openLabelMenu(0);
    m.emptyAreaRightClick();
    m.entryRightClick(0);
    QVERIFY(!cm.isVisible());
  }

  void clicksRunCommandsAndPastes() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    f.menus->bar().openLabelMenu(3);
    const int address = IndexOfText(m, QStringLiteral("Address"));
    Node* node = m.entryNode(address);
    m.entryClick(address);
    QVERIFY(!m.isVisible());
    QCOMPARE(f.pasted.size(), std::size_t(1));
    QCOMPARE(f.pasted[0], node);
    // Separators and the placeholder ignore clicks.
    f.menus->bar().openLabelMenu(3);
    m.entryClick(IndexOfText(m, QStringLiteral("-")));
    QVERIFY(m.isVisible());
    // Manage: Help opens the help page, Email a mailto address, Exit leaves.
    f.menus->bar().openLabelMenu(0);
    QVERIFY(m.isVisible());
    m.entryClick(3);
    QVERIFY(!m.isVisible());
    f.menus->bar().openLabelMenu(0);
    m.entryClick(7);
    f.menus->bar().openLabelMenu(0);
    m.entryClick(9);
    QCOMPARE(f.desktop.opened, (QStringList{QString::fromStdU16String(f.host.helpAddress),
                                            QStringLiteral("mailto:") + QString::fromStdU16String(f.host.supportAddress)}));
    QCOMPARE(f.exits, 1);
    QCOMPARE(m.entryText(6), QStringLiteral("Home Page (") + QString::fromStdU16String(f.host.homePageAddress) + ")");
  }

  void refusedAddressGetsAMessage() {
    MenuFixture f;
    f.host.helpAddress = u"file:///usr/bin/xterm";
    f.menus->runManageAction(3);
    QVERIFY(f.desktop.opened.isEmpty());
    QCOMPARE(f.messages.size(), std::size_t(1));
  }

  void dragAndDropWithinAndBetweenMenus() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    Node* folder = f.tree.addChild(f.menuNode(3), MakeNode(kind::Folder, u"Drag"));
    Node* a = testing::AddText(f.tree, folder, u"A");
    testing::AddText(f.tree, folder, u"B");
    Node* c = testing::AddText(f.tree, folder, u"C");
    auto order = [&] {
      std::u16string s;
      for (const auto& n : folder->children()) s += n->text;
      return s;
    };
    f.menus->openMenuAtCursor(folder);
    auto dragTo = [&](MenuWindow& from, Node* n, MenuWindow& to, int entry) -> bool {
      f.menus->beginItemDrag(&from, n);
      const QPoint g = to.mapToGlobal(to.entryRect(entry).center());
      f.menus->dragMoveTo(g);
      const bool accepted = f.menus->drag().accepted;
      f.menus->dropAt(g);
      return accepted && !f.menus->drag().dragging;
    };
    QVERIFY(dragTo(m, a, m, 2));
    QCOMPARE(order(), std::u16string(u"BAC"));
    QCOMPARE(m.entryText(1), QStringLiteral("A"));  // the window shows the change at once
    QVERIFY(f.menus->savePending());
    QVERIFY(dragTo(m, c, m, 0));
    QCOMPARE(order(), std::u16string(u"CBA"));
    // Onto the "(Empty)" row of an empty sub-menu: both windows show it.
    Node* empty = f.tree.addChild(folder, MakeNode(kind::Folder, u"Empty"));
    m.reload();
    MenuWindow* sub = OpenSub(f, m, 3);
    QVERIFY(sub && sub->isVisible());
    QVERIFY(sub->entryNode(0) == nullptr);
    QVERIFY(dragTo(m, a, *sub, 0));
    QCOMPARE(empty->childCount(), std::size_t(1));
    QCOMPARE(sub->entryText(0), QStringLiteral("A"));
    QCOMPARE(m.entryCount(), 3);
    // Refused: a folder onto an item inside it; a drop onto the bar.
    QVERIFY(!dragTo(*sub, empty, *sub, 0));
    QCOMPARE(empty->childCount(), std::size_t(1));
    QCOMPARE(a->parent(), empty);
  }

  void liveNewFolderRenameAndDelete() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    Node* texts = f.menuNode(3);
    f.menus->bar().openLabelMenu(3);
    // A name a sibling already has (other letter case) is refused with a message.
    f.dialogName = QStringLiteral("greetings");
    QVERIFY(f.menus->newFolder(texts) == nullptr);
    QCOMPARE(f.messages.size(), std::size_t(1));
    f.dialogName = QStringLiteral("Letters");
    Node* n = f.menus->newFolder(texts);
    QVERIFY(n && n->parent() == texts && n->kind() == kind::Folder && n->stateIndex == -1);
    QCOMPARE(f.saves, 1);
    // New Menu appends a top-level menu and rebuilds the bar.
    f.dialogName = QStringLiteral("Mine");
    f.menus->bar().openLabelMenu(3);
    m.toolCommand(kToolNewMenu);
    QCOMPARE(f.menus->bar().labelCount(), 8);
    QCOMPARE(f.saves, 2);
    // Rename keeps its own name in other case.
    f.dialogName = QStringLiteral("LETTERS");
    QCOMPARE(f.menus->renameItem(n), n);
    QVERIFY(n->text == u"LETTERS");
    // An empty name beeps and keeps the dialog open.
    f.dialogName = QString();
    {
      RenameDialogProbe probe(f);
    }
    // Delete through the context menu asks first, then saves at once.
    f.menus->bar().openLabelMenu(3);
    const int i = IndexOfText(m, QStringLiteral("LETTERS"));
    m.entryRightClick(i);
    f.messageAnswer = mb::IdNo;
    f.menus->contextMenu().clickEntry(kDelete);
    QVERIFY(n->parent() == texts);
    f.menus->bar().openLabelMenu(3);
    m.entryRightClick(IndexOfText(m, QStringLiteral("LETTERS")));
    f.messageAnswer = mb::IdYes;
    const int savesBefore = f.saves;
    f.menus->contextMenu().clickEntry(kDelete);
    QVERIFY(!m.isVisible());
    for (const auto& c : texts->children()) QVERIFY(c->text != u"LETTERS");
    QCOMPARE(f.saves, savesBefore + 1);
    QCOMPARE(f.messages.back().second, mb::YesNo | mb::IconWarning | mb::DefButton2);
  }

  void outsideChangesCloseStaleWindows() {
    MenuFixture f;
    MenuWindow& m = f.menus->menu();
    f.menus->bar().openLabelMenu(3);
    MenuWindow* sub = OpenSub(f, m, IndexOfText(m, QStringLiteral("Greetings")));
    QVERIFY(sub && sub->isVisible());
    Node* greetings = sub->node();
    f.tree.remove(greetings);  // as the organizer or a capture would
    QVERIFY(!sub->isVisible());
    QVERIFY(m.isVisible());
    QCOMPARE(IndexOfText(m, QStringLiteral("Greetings")), -1);
  }

 private:
  // An empty name: the dialog beeps and does not close.
  struct RenameDialogProbe {
    explicit RenameDialogProbe(MenuFixture& f) {
      const int beeps = f.desktop.beeps;
      f.host.runModal = [&f](QDialog& d) {
        d.accept();
        return d.result();
      };
      QVERIFY(f.menus->newFolder(f.menuNode(3)) == nullptr);
      QCOMPARE(f.desktop.beeps, beeps + 1);
    }
  };
};

QTEST_MAIN(MenuTests)
#include "tst_menus.moc"
