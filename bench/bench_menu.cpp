// Opening a menu of 1000 text items: building its entries from the item tree, laying them out,
// showing the window and painting it once, on the offscreen platform. Qt's own QMenu holding
// 1000 actions, opened and painted the same way, is the reference measured in the same run.
#include "BenchReport.h"
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "menu/MenuSystem.h"
#include "menu/MenuWindow.h"
#include "platform/OwnWindows.h"
#include "platform/fake/FakeDesktop.h"
#include "store/FontPrefix.h"

namespace {

// Builds a tree of All with Manage and a Clipboards folder of kItems text items, wires a MenuHost
// to fake desktop parts, and times reopening that folder's menu window against building a fresh
// QMenu each time; main picks the offscreen platform, runs both and prints the ratio.
constexpr int kItems = 1000;

// Widens each byte to one char16_t, which is only right because the text is plain ASCII; the same
// strings label both menus.
std::u16string ItemName(int i) {
  const std::string s = "Clipboard item " + std::to_string(i) + ": a copied sentence of some length";
  return std::u16string(s.begin(), s.end());
}

// host is built from references to the members above it, so those must stay declared before host.
struct MenuBench {
  gd::ItemTree tree;
  int32_t menuBarLeft = -1, menuWidth = 268;
  bool autoHide = false, imagesDeleted = false;
  gd::Node* captureTarget = nullptr;
  gd::platform::FakeDesktop desktop;
  gd::platform::FakeOutsideClickWatch watch;
  gd::platform::OwnWindowRegistry own;
  gd::menu::MenuHost host{tree, menuBarLeft, menuWidth, autoHide, imagesDeleted, captureTarget, desktop, watch, own};
  std::unique_ptr<gd::menu::MenuSystem> menus;
  gd::Node* folder = nullptr;

  MenuBench() {
    gd::Node* root = tree.addChild(nullptr, gd::MakeNode(gd::kind::Folder, u"All"));
    tree.addChild(root, gd::MakeNode(gd::kind::Folder, u"Manage"));
    folder = tree.addChild(root, gd::MakeNode(gd::kind::Folder, u"Clipboards"));
    const std::u16string prefix = gd::EncodeFontPrefix(gd::FontSpec{});
    for (int i = 0; i < kItems; ++i) tree.addChild(folder, gd::MakeNode(gd::kind::Text, ItemName(i), prefix + ItemName(i)));
    // Needs the QApplication that main creates before any benchmark runs.
    host.screenRect = [] { return QGuiApplication::primaryScreen()->geometry(); };
    host.cursorPos = [] { return QPoint(0, 0); };
    menus = std::make_unique<gd::menu::MenuSystem>(host);
    menus->initToolBarMenu();
  }
};

void BM_GlyphdockMenu1000(benchmark::State& state) {
  MenuBench b;
  // One window is reused; setNode re-points it at the folder each iteration so its entries are
  // rebuilt every time.
  gd::menu::MenuWindow& m = b.menus->menu();
  for (auto _ : state) {
    m.setNode(b.folder);
    m.setLeftWidth(0);
    // Opens at (100, 26), the same point the QMenu pops up at.
    m.loadData(100, 26);
    m.show();
    m.repaint();
    m.hide();
  }
  benchmark::DoNotOptimize(m.entryCount());
}

void BM_QMenu1000(benchmark::State& state) {
  std::vector<QString> names;
  for (int i = 0; i < kItems; ++i) names.push_back(QString::fromStdU16String(ItemName(i)));
  for (auto _ : state) {
    // Created inside the loop, so adding 1000 actions and destroying the menu are part of each
    // timed iteration.
    QMenu menu;
    for (const QString& n : names) menu.addAction(n);
    menu.popup(QPoint(100, 26));
    menu.repaint();
    menu.hide();
  }
}

BENCHMARK(BM_GlyphdockMenu1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QMenu1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  gd::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.time("BM_GlyphdockMenu1000");
  const double q = reporter.time("BM_QMenu1000");
  if (a > 0 && q > 0)
    std::printf("menu of %d items: Glyphdock %.3f ms, QMenu %.3f ms, ratio %.3f (goal <= 0.5)\n", kItems, a, q, a / q);
  benchmark::Shutdown();
  return 0;
}
