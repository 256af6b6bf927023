// The link between the shell and the menus library.
#include <QWidget>

#include "app/AppContext.h"
#include "app/MenuLink.h"
#include "menu/MenuBar.h"
#include "menu/MenuHost.h"
#include "menu/MenuSystem.h"

namespace gd::app {
namespace {

// The host's operations are set one by one below; its references come first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

class MenusLink final : public MenuLink {
 public:
  MenusLink(AppContext& ctx, const ShellServices& services)
      : host_{ctx.tree,          ctx.settings.menuBarLeft, ctx.settings.menuWidth,
              ctx.settings.autoHide, ctx.images.imagesDeleted, ctx.captureTarget,
              *ctx.desktop,      *ctx.outsideClicks,       ctx.ownWindows} {
    const Language& language = ctx.language;
    host_.lang = [&language](std::u16string_view key, std::u16string_view english) {
      return language.Lang(key, english);
    };
    host_.writeDataFile = services.writeDataFile;
    host_.writeSettings = services.writeSettings;
    host_.showMessageBox = services.showMessageBox;
    host_.runModal = services.runModal;
    host_.exit = services.exit;
    // Previews, Save As and Delete of pictures use the program's image store state.
    host_.imageStore = &ctx.images;
    menus_ = std::make_unique<menu::MenuSystem>(host_);
  }
#pragma GCC diagnostic pop

  void initToolBarMenu() override { menus_->initToolBarMenu(); }
  void startMenuWatch() override { menus_->setMenuWatch(true); }
  void showBar() override { menus_->showBar(); }
  bool savePending() const override { return menus_->savePending(); }
  void restartSaveTimer() override { menus_->restartSaveTimer(); }
  void stopSaveTimer() override { menus_->stopSaveTimer(); }
  void hideMenus() override { menus_->hideAll(); }
  QWidget* barWindow() override { return &menus_->bar(); }
  menu::MenuSystem* menuSystem() override { return menus_.get(); }
  menu::MenuHost* menuHost() override { return &host_; }

 private:
  menu::MenuHost host_;
  std::unique_ptr<menu::MenuSystem> menus_;
};

}  // namespace

std::unique_ptr<MenuLink> CreateMenuLink(AppContext& ctx, const ShellServices& services) {
  return std::make_unique<MenusLink>(ctx, services);
}

}  // namespace gd::app
