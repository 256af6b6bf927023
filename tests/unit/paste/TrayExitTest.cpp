// The tray menu built from the Manage menu, what tray clicks do, and the steps of Exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/ExitSteps.h"
#include "app/TrayIcon.h"
#include "store/ItemTree.h"

namespace gd::test {
namespace {

using app::TrayMenuEntry;

// All > {Manage > {...}, Clipboards}
struct Tree {
  ItemTree tree;
  Node* manage;
  Node* clipboards;
  // Entries beginning with '-' become separators; all others become commands.
  explicit Tree(std::initializer_list<const char16_t*> manageEntries) {
    Node* all = tree.addChild(nullptr, MakeNode(kind::Folder, u"All"));
    manage = tree.addChild(all, MakeNode(kind::Folder, u"Manage"));
    for (const char16_t* e : manageEntries)
      tree.addChild(manage, e[0] == u'-' ? MakeNode(kind::Separator, u"-") : MakeNode(kind::Command, e));
    clipboards = tree.addChild(all, MakeNode(kind::Folder, u"Clipboards"));
  }
};

TEST(TrayMenu, MirrorsTheManageMenuInItsOrderAndLanguage) {
  Tree t({u"New/Organize...", u"Einstellungen...", u"-", u"Help", u"About...", u"-", u"Home Page", u"Email", u"-",
          u"Exit"});
  // Each entry holds its text, whether it is a separator, and its index in Manage. Separators have
  // empty text.
  const std::vector<TrayMenuEntry> want = {
      {u"New/Organize...", false, 0}, {u"Einstellungen...", false, 1}, {{}, true, 2}, {u"Help", false, 3},
      {u"About...", false, 4},        {{}, true, 5},                   {u"Home Page", false, 6},
      {u"Email", false, 7},           {{}, true, 8},                   {u"Exit", false, 9}};
  EXPECT_EQ(app::BuildTrayMenuEntries(t.manage), want);

  QMenu menu;
  std::vector<int> ran;
  app::FillTrayMenu(menu, want, [&](int p) { ran.push_back(p); });
  const auto actions = menu.actions();
  ASSERT_EQ(actions.size(), 10);
  EXPECT_TRUE(actions[2]->isSeparator());
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Einstellungen..."));
  // Triggering an action calls back with that entry's index in Manage, here 9 and then 0.
  actions[9]->trigger();
  actions[0]->trigger();
  EXPECT_EQ(ran, (std::vector<int>{9, 0}));
}

TEST(TrayMenu, SeparatorsNeverLeadTrailOrDouble) {
  Tree t({u"-", u"A", u"-", u"-", u"B", u"-"});
  // Leading, trailing and doubled separators are dropped, but the kept entries keep their Manage
  // index (A is 1, B is 4).
  const std::vector<TrayMenuEntry> want = {{u"A", false, 1}, {{}, true, 2}, {u"B", false, 4}};
  EXPECT_EQ(app::BuildTrayMenuEntries(t.manage), want);
  EXPECT_TRUE(app::BuildTrayMenuEntries(nullptr).empty());
}

TEST(TrayIcon, ClicksShowTheBarOrTheMenuAndDeferToAnOpenDialog) {
  Tree t({u"Settings...", u"-", u"Exit"});
  bool modal = false;
  int bars = 0, raised = 0;
  std::vector<int> ran;
  // The callbacks give the Manage folder, run an entry by index, show the bar, tell whether a
  // dialog is open, and raise that dialog.
  app::TrayIcon tray({[&] { return t.manage; }, [&](int p) { ran.push_back(p); }, [&] { ++bars; },
                      [&] { return modal; }, [&] { ++raised; }});
  tray.leftClick();
  EXPECT_EQ(bars, 1);
  tray.rightClick();
  ASSERT_NE(tray.menu(), nullptr);
  EXPECT_EQ(tray.menu()->actions().size(), 3);
  // The last action is Exit, which has index 2 in Manage.
  tray.menu()->actions().back()->trigger();
  EXPECT_EQ(ran, std::vector<int>{2});
  tray.menu()->hide();

  modal = true;
  tray.menu()->clear();
  // While a dialog is open, a right click raises it and fills no menu, and a left click raises it
  // as well.
  tray.rightClick();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(tray.menu()->actions().isEmpty());  // no menu while a dialog is open
  tray.leftClick();
  EXPECT_EQ(raised, 2);
}

// Records each exit step by name. Scheduling a save makes one pending, compaction clears
// imagesDeleted, and each save notes how many items Clipboards held at that moment.
struct ExitRun {
  Tree t{{u"Exit"}};
  bool imagesDeleted = false;
  bool pending = false;
  std::vector<std::string> steps;
  std::vector<std::size_t> clipboardsAtSave;
  app::ExitHost host{t.tree, false, imagesDeleted};
  ExitRun() {
    for (auto name : {u"one", u"two", u"three"}) t.tree.addChild(t.clipboards, MakeNode(kind::Text, name));
    host.removeRightButtonGrab = [this] { steps.push_back("ungrab"); };
    host.scheduleSave = [this] {
      steps.push_back("schedule");
      pending = true;
    };
    host.compactImageFile = [this] {
      steps.push_back("compact");
      imagesDeleted = false;
    };
    host.savePending = [this] { return pending; };
    host.saveNow = [this] {
      steps.push_back("save");
      clipboardsAtSave.push_back(t.clipboards->childCount());
      pending = false;
    };
    host.close = [this] { steps.push_back("close"); };
  }
};

// "ungrab" always comes first and "close" last. Auto-clear schedules a save and empties
// Clipboards, deleted images trigger compaction, and in these cases a save follows whenever one is
// pending.
TEST(Exit, RunsEveryStepInOrder) {
  struct Case {
    bool autoClear, imagesDeleted, pending;
    std::vector<std::string> steps;
    std::size_t clipboardsLeft;
  };
  const Case cases[] = {
      {false, false, false, {"ungrab", "close"}, 3},
      {true, false, false, {"ungrab", "schedule", "save", "close"}, 0},
      {false, true, true, {"ungrab", "compact", "save", "close"}, 3},
      {true, true, false, {"ungrab", "schedule", "compact", "save", "close"}, 0},
  };
  for (const Case& c : cases) {
    ExitRun r;
    r.host.autoClearClipboard = c.autoClear;
    r.imagesDeleted = c.imagesDeleted;
    r.pending = c.pending;
    app::ActionExitExecute(r.host);
    EXPECT_EQ(r.steps, c.steps);
    EXPECT_EQ(r.t.clipboards->childCount(), c.clipboardsLeft);
    // The save comes after the clear, so it sees 0 items when auto-clear is on.
    for (std::size_t n : r.clipboardsAtSave) EXPECT_EQ(n, c.clipboardsLeft);  // the save sees the cleared menu
  }
}

TEST(Exit, AFailedCompactionDoesNotStopTheExit) {
  ExitRun r;
  r.imagesDeleted = true;
  // Compaction throws, yet the exit still closes, and with nothing pending no save runs.
  r.host.compactImageFile = [] { throw std::runtime_error("disk full"); };
  app::ActionExitExecute(r.host);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"ungrab", "close"}));
}

}  // namespace
}  // namespace gd::test

int main(int argc, char** argv) {
  // The offscreen platform lets QApplication and QMenu be created without a display. The
  // application has to exist before any menu in the tray tests is built.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
