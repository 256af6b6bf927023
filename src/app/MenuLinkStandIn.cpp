// The menu link when the program is built without the menus library: a plain bar at the top of
// the screen that names the top-level menus. It keeps the shell usable on its own.
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/AppContext.h"
#include "app/MenuLink.h"
#include "settings/LangQt.h"

namespace gd::app {
namespace {

class StandInLink final : public MenuLink {
 public:
  StandInLink(AppContext& ctx, const ShellServices& services) : ctx_(ctx), services_(services) {
    bar_.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    bar_.setAttribute(Qt::WA_ShowWithoutActivating);
    bar_.setWindowTitle(kProductName);
    auto* layout = new QHBoxLayout(&bar_);
    layout->setContentsMargins(7, 0, 7, 0);
    layout->addWidget(&labels_);
    save_.setSingleShot(true);
    save_.setInterval(5000);
    QObject::connect(&save_, &QTimer::timeout, [this] {
      if (services_.writeDataFile) services_.writeDataFile();
    });
  }

  void initToolBarMenu() override {
    QStringList names;
    if (Node* root = ctx_.tree.root())
      for (const auto& child : root->children()) names << ToQString(child->text);
    labels_.setText(names.join(QStringLiteral("   ")));
    bar_.setFixedHeight(26);
    bar_.adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    int& left = ctx_.settings.menuBarLeft;
    if (left == -1) left = (screen.width() - bar_.width()) / 2;
    if (left < 0) left = 0;
    if (left + bar_.width() >= screen.width()) left = screen.width() - bar_.width();
    bar_.move(left, 0);
  }
  void startMenuWatch() override {}
  void showBar() override { bar_.show(); }
  bool savePending() const override { return save_.isActive(); }
  void restartSaveTimer() override { save_.start(); }
  void stopSaveTimer() override { save_.stop(); }
  void hideMenus() override {}
  QWidget* barWindow() override { return &bar_; }

 private:
  AppContext& ctx_;
  ShellServices services_;
  QWidget bar_;
  QLabel labels_;
  QTimer save_;
};

}  // namespace

std::unique_ptr<MenuLink> CreateMenuLink(AppContext& ctx, const ShellServices& services) {
  return std::make_unique<StandInLink>(ctx, services);
}

}  // namespace gd::app
