// A manual demo of the menus on a real X display: the bar with a demo tree, the real desktop
// and outside-click watch. Options: --open N opens the menu of label N after start.
#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "DemoTree.h"
#include "menu/HintWindow.h"
#include "menu/MenuBar.h"
#include "menu/MenuSystem.h"
#include "menu/MenuWindow.h"
#include "platform/Desktop.h"
#include "platform/OutsideClickWatch.h"
#include "platform/OwnWindows.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  gd::ItemTree tree = gd::testing::MakeDemoTree(60);
  int menuBarLeft = -1, menuWidth = 268;
  bool autoHide = app.arguments().contains(QStringLiteral("--autohide"));
  bool imagesDeleted = false;
  gd::Node* captureTarget = nullptr;
  auto desktop = gd::platform::CreateQtDesktop();
  gd::platform::OwnWindowRegistry own;
  auto watch = gd::platform::CreateOutsideClickWatch(own);
  gd::menu::MenuHost host{tree, menuBarLeft, menuWidth, autoHide, imagesDeleted, captureTarget, *desktop, *watch, own};
  host.writeDataFile = [] { std::puts("save"); };
  host.pasteItem = [](gd::Node* n) { std::printf("paste %s\n", QString::fromStdU16String(n->text).toUtf8().constData()); };
  host.loadMediumImage = [](const gd::Node* n, QSize* large) {
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(QColor(0x1E, 0x88, 0xE5));
    if (large) *large = QSize(1600, 1200);
    return img;
  };
  gd::menu::MenuSystem menus(host);
  tree.onChanged = [&menus] { menus.treeChanged(); };
  menus.initToolBarMenu();
  menus.showBar();
  const int open = app.arguments().indexOf(QStringLiteral("--open"));
  if (open > 0 && open + 1 < argc) {
    const int label = app.arguments().at(open + 1).toInt();
    QTimer::singleShot(300, [&menus, label] { menus.bar().openLabelMenu(label); });
  }
  return app.exec();
}
