/*
 * Creates the platform objects for clipboard watching, clipboard writing, key injection and the
 * right-button grab. It wraps them in a capture host and a paste host whose callbacks reach the
 * program through the context and the hooks. Member order matters: the platform objects are built
 * before pasteHost_, which binds *writer_ and *keys_, and captureHost_ is built before capture_.
 * Hooks are checked before they are called, so an unset hook turns its action into nothing.
 * Right-button releases come back here and either open the popup menu or, while modal UI is up,
 * beep and bring that window forward.
 */
#include "app/PasteLink.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

#include "app/AppContext.h"
#include "menu/MenuHost.h"
#include "paste/StoreImages.h"
#include "platform/ClipboardAccess.h"
#include "platform/Desktop.h"
#include "platform/KeyInjector.h"
#include "platform/RightButtonGrab.h"

namespace gd::app {
namespace {

// captureHost_.settings calls this anew on each use, so the copy always reflects the current
// settings.
paste::CaptureSettings CaptureSettingsOf(const Settings& s) {
  paste::CaptureSettings c;
  c.clipboardMaxCount = s.clipboardMaxCount;
  c.autoCaptureClipboardText = s.autoCaptureClipboardText;
  c.prohibtCapturingText = s.prohibtCapturingText;
  c.prohibtCapturingTextLength = s.prohibtCapturingTextLength;
  c.autoCaptureClipboardImage = s.autoCaptureClipboardImage;
  c.prohibtCapturingImage = s.prohibtCapturingImage;
  c.prohibtCapturingImageLength = s.prohibtCapturingImageLength;
  return c;
}

}  // namespace

PasteLink::PasteLink(AppContext& ctx, PasteLinkHooks hooks)
    : ctx_(ctx),
      hooks_(std::move(hooks)),
      monitor_(platform::CreateClipboardMonitor()),
      writer_(platform::CreateClipboardWriter()),
      keys_(platform::CreateKeyInjector()),
      grab_(platform::CreateRightButtonGrab()),
      captureHost_{ctx.tree, ctx.captureTarget, ctx.captureAllowed},
      capture_(captureHost_),
      pasteHost_{ctx.tree, ctx.captureTarget, ctx.captureAllowed, *writer_, *keys_},
      tray_(TrayHost{[this] { return ctx_.tree.manageNode(); },
                     [this](int position) {
                       if (hooks_.runManageAction) hooks_.runManageAction(position);
                     },
                     [this] {
                       if (hooks_.showBar) hooks_.showBar();
                     },
                     [this] { return ctx_.modalUiOpen(); }, [this] { raiseModal(); }}) {
  // captureHost_ received only its references in the initialiser list; its operations are assigned
  // here, one by one.
  captureHost_.settings = [this] { return CaptureSettingsOf(ctx_.settings); };
  captureHost_.modalOpen = [this] { return ctx_.modalUiOpen(); };
  // Without the hook, the font prefix is an empty string.
  captureHost_.defaultFontPrefix = [this] { return hooks_.defaultFontPrefix ? hooks_.defaultFontPrefix() : u""; };
  captureHost_.restartSave = [this] {
    if (hooks_.restartSave) hooks_.restartSave();
  };
  captureHost_.saveNow = [this] {
    if (hooks_.saveNow) hooks_.saveNow();
  };
  paste::UseImageStore(captureHost_, ctx.images);

  pasteHost_.hideMenus = [this] {
    if (hooks_.hideMenus) hooks_.hideMenus();
  };
  // A save already scheduled keeps its time.
  pasteHost_.saveSoon = [this] {
    // A pending save is not pushed back by another paste; the timer is started only when no save
    // is waiting.
    if (hooks_.savePending && hooks_.savePending()) return;
    if (hooks_.restartSave) hooks_.restartSave();
  };
  pasteHost_.openAddress = [this](std::u16string_view address) {
    if (hooks_.openAddress) hooks_.openAddress(address);
  };
  paste::UseImageStore(pasteHost_, ctx.images);

  // The grab's thread cannot look into the registry; it keeps a copy, renewed on every change.
  // (Dialogs and other windows of the program need no entry: the grab also recognises the
  // windows that carry this process's id.)
  ctx_.ownWindows.setOnChanged([this] { publishOwnWindows(); });
  // Published once here, so the grab has the list before the first change; after that, the
  // onChanged callback keeps it current.
  publishOwnWindows();
  grab_->onPress = [this] {
    if (hooks_.hideMenus) hooks_.hideMenus();
  };
  // The release coordinates are ignored; the menu opens at the cursor.
  grab_->onRelease = [this](int, int) { rightButtonReleased(); };
  grab_->onProblem = [this](const std::string& what) {
    // Only the first grab problem is printed to standard error; later ones are dropped for the
    // rest of the run.
    if (grabProblemTold_) return;
    grabProblemTold_ = true;
    std::fprintf(stderr, "glyphdock: right-button popup: %s\n", what.c_str());
  };
}

PasteLink::~PasteLink() {
  // The callback captures this, so it is cleared first to keep the registry from calling into a
  // destroyed link.
  ctx_.ownWindows.setOnChanged(nullptr);
  // A platform that gives no monitor leaves monitor_ null, and that case is skipped here as in
  // joinClipboardChain.
  if (monitor_) monitor_->stop();
}

void PasteLink::publishOwnWindows() { grab_->setOwnWindows(ctx_.ownWindows.ids()); }

void PasteLink::connectMenus(menu::MenuHost& host) {
  host.pasteItem = [this](Node* item) { paste::PasteItem(pasteHost_, item); };
  host.cutOrCopy = [this](Node* folder, char letter) { paste::CutOrCopy(pasteHost_, folder, letter); };
  host.pasteFromContextMenu = [this](Node* item, menu::PasteVariant v) {
    paste::ContextPaste what = paste::ContextPaste::Paste;
    // Maps each menu paste variant to its paste action; the initial Paste covers any value outside
    // the four cases.
    switch (v) {
      case menu::PasteVariant::Paste: what = paste::ContextPaste::Paste; break;
      case menu::PasteVariant::PasteWebsite: what = paste::ContextPaste::Website; break;
      case menu::PasteVariant::PasteThumbnail: what = paste::ContextPaste::Thumbnail; break;
      case menu::PasteVariant::PasteHintImage: what = paste::ContextPaste::HintImage; break;
    }
    paste::PasteFromContextMenu(pasteHost_, item, what);
  };
}

void PasteLink::joinClipboardChain() {
  // Without a monitor, clipboard capture stays off.
  if (!monitor_) return;
  capture_.attach(*monitor_);
  monitor_->start();
}

bool PasteLink::showTrayIcon() { return tray_.show(DefaultTrayIcon(), kProductName); }

// rightMouseKey is read when this is called, so a changed setting takes effect only when this is
// called again.
void PasteLink::installRightButtonHook() { grab_->install(ctx_.settings.rightMouseKey); }

void PasteLink::removeRightButtonHook() { grab_->remove(); }

void PasteLink::rightButtonReleased() {
  // While a message box or modal dialog is open, the popup is refused and that window is brought
  // forward instead.
  if (ctx_.modalUiOpen()) {
    raiseModal();
    return;
  }
  // Releases are ignored until startup has set ctx.running.
  if (!ctx_.running) return;
  // Uses the configured popup folder and falls back to the tree's root; with neither, nothing
  // opens.
  Node* folder = ctx_.popupFolder ? ctx_.popupFolder : ctx_.tree.root();
  if (folder && hooks_.openMenuAtCursor) hooks_.openMenuAtCursor(folder);
}

void PasteLink::raiseModal() {
  if (ctx_.desktop) ctx_.desktop->beep();
  QWidget* w = QApplication::activeModalWidget();
  // When there is no modal widget, an open popup widget is raised instead.
  if (!w) w = QApplication::activePopupWidget();
  if (w) {
    w->show();
    w->raise();
    w->activateWindow();
  }
}

void PasteLink::exit() {
  // The exit host binds the tree, the auto-clear flag and the deleted-images state by reference.
  // Menus are hidden and the tray icon is removed before ActionExitExecute runs the exit steps.
  ExitHost host{ctx_.tree, ctx_.settings.autoClearClipboard, ctx_.images.imagesDeleted};
  host.removeRightButtonGrab = [this] { removeRightButtonHook(); };
  host.scheduleSave = [this] {
    if (hooks_.restartSave) hooks_.restartSave();
  };
  // These hooks are copied as they are, so an unset hook stays empty in the exit host.
  host.compactImageFile = hooks_.compactImageFile;
  host.savePending = hooks_.savePending;
  host.saveNow = hooks_.saveNow;
  host.close = hooks_.close;
  if (hooks_.hideMenus) hooks_.hideMenus();
  tray_.hide();
  ActionExitExecute(host);
}

}  // namespace gd::app
