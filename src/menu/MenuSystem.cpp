/*
 * Coordinates the menu bar, the first drop-down window (which owns its own chain of sub-menus),
 * the item context menu and the hint window. The constructor creates them after the fonts and
 * texts, and the destructor tears them down in reverse. Host callbacks are tried first for
 * language lookup, message boxes, modal dialogs, pointer and screen queries, image loading and
 * deletion, with Qt or built-in behaviour when a callback is empty. Edits made by the menus run
 * inside an OwnChange guard, so treeChanged ignores the notifications they cause. An item drag
 * passes through here from beginItemDrag through dragMoveTo to dropAt, and endDrag undoes the
 * pointer grab and cursor override.
 */
#include "menu/MenuSystem.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <unordered_set>

#include "menu/HintWindow.h"
#include "menu/ItemContextMenu.h"
#include "menu/MenuBar.h"
#include "menu/MenuWindow.h"
#include "menu/RenameDialog.h"
#include "platform/Desktop.h"
#include "platform/OutsideClickWatch.h"
#include "store/FontPrefix.h"
#include "store/ImageCodec.h"
#include "store/ImageStore.h"

namespace gd::menu {
namespace {

// Marks a stretch in which the menus change the tree themselves.
struct OwnChange {
  // A counter rather than a flag, so guards can nest; treeChanged acts only once every guard has
  // gone out of scope and the count is back to zero.
  explicit OwnChange(int& n) : n_(n) { ++n_; }
  ~OwnChange() { --n_; }
  int& n_;
};

// The node kinds below `node` include an image item.
bool HoldsImage(const Node* node) {
  // Depth-first search that stops at the first image, and the node itself counts.
  if (node->kind() == kind::Image) return true;
  for (const auto& c : node->children())
    if (HoldsImage(c.get())) return true;
  return false;
}

}  // namespace

MenuSystem::MenuSystem(MenuHost& host) : host_(host) {
  // Fonts and texts are set up before any window exists because MenuWindow's constructor already
  // reads windowFont().
  EnsureTahoma();
  const FontSpec fontSpec = DefaultItemFontSpec();
  windowFont_ = ToQFont(fontSpec);
  // This shared font is returned by itemFont for every item without a font prefix at 8 points, so
  // most entries point at it.
  defaultFont_ = std::make_unique<ItemFont>(fontSpec, windowFont_, ToQColor(fontSpec.color));
  defaultFontPrefix_ = EncodeFontPrefix(fontSpec);
  // The tree may not be loaded yet; loadLanguage then fills only the texts and returns at the root
  // check.
  loadLanguage();

  saveTimer_.setSingleShot(true);
  // Single-shot, so every restartSaveTimer pushes the write back to 5 s after the latest edit.
  saveTimer_.setInterval(5000);
  connect(&saveTimer_, &QTimer::timeout, this, [this] { saveNow(); });

  bar_ = std::make_unique<MenuBar>(*this);
  menu_ = std::make_unique<MenuWindow>(*this, nullptr);
  context_ = std::make_unique<ItemContextMenu>(*this);
  hint_ = std::make_unique<HintWindow>(*this);

  // An outside press closes every menu through outsidePress.
  host_.outsideClicks.onOutsidePress = [this] { outsidePress(); };
}

MenuSystem::~MenuSystem() {
  // The host's desktop and outside-click hooks are detached before the windows go, so neither can
  // call back into windows that are being destroyed.
  host_.desktop.keepAbove(nullptr);
  host_.outsideClicks.setActive(false);
  host_.outsideClicks.onOutsidePress = nullptr;
  hint_.reset();
  context_.reset();
  menu_.reset();
  bar_.reset();
}

QString MenuSystem::lang(LangKey id) const {
  const LangKeyInfo& info = Info(id);
  // The host lookup gets both the key and the English text, so it can fall back to English itself;
  // with no lookup the English text is used directly.
  if (host_.lang) return QString::fromStdU16String(host_.lang(info.key, info.english));
  return QString::fromUtf16(info.english.data(), static_cast<qsizetype>(info.english.size()));
}

void MenuSystem::loadLanguage() {
  MenuTexts& t = texts_;
  const LangKey toolKeys[8] = {LangKey::MainHintCut,       LangKey::MainHintCopy,       LangKey::MainHintNewMenu,
                               LangKey::MainHintNewFolder, LangKey::MainHintNewText,    LangKey::MainHintNewSymbols,
                               LangKey::MainHintNewWebsite, LangKey::MainHintNewImages};
  // Hints are indexed by toolbar button, in the order of toolKeys.
  for (int i = 0; i < 8; ++i) t.toolHints[static_cast<std::size_t>(i)] = lang(toolKeys[i]);
  // Context captions 0 to 5 reuse hints 2 to 7 with "..." appended, so caption 0 is the New Menu
  // hint plus "...", and Cut and Copy get no caption.
  for (int i = 0; i < 6; ++i) t.contextCaptions[static_cast<std::size_t>(i)] = t.toolHints[static_cast<std::size_t>(i + 2)] + QStringLiteral("...");
  const QString sep = QStringLiteral("-");
  t.contextCaptions[kSep1] = t.contextCaptions[kSep2] = t.contextCaptions[kSep3] = sep;
  t.contextCaptions[kPaste] = lang(LangKey::MainPopupPaste);
  t.contextCaptions[kPasteWebsite] = lang(LangKey::MainPopupPasteWebsite);
  t.contextCaptions[kPasteThumbnail] = lang(LangKey::MainPopupPasteThumbnail);
  t.contextCaptions[kPasteHintImage] = lang(LangKey::MainPopupPasteHintImage);
  t.contextCaptions[kView] = lang(LangKey::MainPopupView);
  t.contextCaptions[kRename] = lang(LangKey::MainPopupRename);
  t.contextCaptions[kEdit] = lang(LangKey::MainPopupEdit);
  t.contextCaptions[kDelete] = lang(LangKey::MainPopupDelete);
  t.contextCaptions[kSaveAs] = lang(LangKey::MainPopupSaveAs);
  t.titleNewMenu = lang(LangKey::PublicTitleNewMenu);
  t.titleNewFolder = lang(LangKey::PublicTitleNewFolder);
  t.titleRename = lang(LangKey::PublicTitleRename);
  t.labelName = lang(LangKey::PublicLabelName);
  t.labelEmpty = lang(LangKey::PublicLabelEmpty);
  t.buttonOk = lang(LangKey::PublicButtonOk);
  t.buttonCancel = lang(LangKey::PublicButtonCancel);
  t.buttonClose = lang(LangKey::PublicButtonClose);
  t.buttonDefault = lang(LangKey::PublicButtonDefault);
  t.confirmDelete = lang(LangKey::PublicMsgConfirmDelete);
  t.information = lang(LangKey::PublicMsgInformation);
  t.nameExists = lang(LangKey::PublicMsgNameExists);
  t.newVersion = lang(LangKey::PublicMsgNewVersion);
  t.latestVersion = lang(LangKey::PublicMsgLatestVersion);
  t.deleteQuestion = lang(LangKey::MainPopupMsgDeleteItem);
  t.saveFailed = lang(LangKey::MainPopupMsgSaveFailed);
  t.addressRefused = lang(LangKey::MainMsgAddressRefused);

  // The built-in menus and the Manage entries take their names from the language.
  Node* root = host_.tree.root();
  // Without a tree only the texts above are filled.
  if (!root) return;
  const LangKey menuKeys[7] = {LangKey::MainManage,  LangKey::MainClipboards, LangKey::MainEmojis, LangKey::MainTexts,
                               LangKey::MainSymbols, LangKey::MainWebsites,   LangKey::MainImages};
  // Renaming is by position: root children 0 to 6 take the seven built-in names in menuKeys order,
  // and a root with fewer children renames only those it has.
  for (std::size_t i = 0; i < 7 && i < root->childCount(); ++i)
    root->child(i)->text = lang(menuKeys[i]).toStdU16String();
  Node* manage = root->child(0);
  if (!manage) return;
  // Positions past the end of Manage are skipped; positions 2, 5 and 8 are never set here, and
  // runManageAction gives them no action either.
  auto set = [&](std::size_t pos, LangKey id, std::u16string suffix = {}) {
    if (pos < manage->childCount()) manage->child(pos)->text = lang(id).toStdU16String() + suffix;
  };
  set(0, LangKey::MainManageNewOrganize);
  set(1, LangKey::MainManageSettings);
  set(3, LangKey::MainManageHelp);
  set(4, LangKey::MainManageAbout);
  set(6, LangKey::MainManageHomePage, u" (" + host_.homePageAddress + u")");
  set(7, LangKey::MainManageEmail, u" (" + host_.supportAddress + u")");
  set(9, LangKey::MainManageExit);
}

void MenuSystem::initToolBarMenu() {
  // Clears the host's capture target before rebuilding.
  host_.captureTarget = nullptr;
  // The language is loaded before the labels are read, so the bar shows the translated names just
  // written into the root's children.
  loadLanguage();
  std::vector<QString> labels;
  if (Node* root = host_.tree.root())
    for (const auto& c : root->children()) labels.push_back(QString::fromStdU16String(c->text));
  bar_->setLabels(labels);
}

void MenuSystem::showBar() {
  bar_->show();
  // keepOnTop raises the bar now; keepAbove makes the desktop keep it there later.
  host_.desktop.keepOnTop(bar_.get());
  // From now on the bar goes back above windows that put themselves on top after it - when
  // the desktop says the stacking changed, not on a timer.
  host_.desktop.keepAbove(bar_.get());
}

void MenuSystem::setMenuWatch(bool on) { host_.outsideClicks.setActive(on); }

bool MenuSystem::menuWatch() const { return host_.outsideClicks.active(); }

// The context menu and hint go first, then the first menu, whose hideEvent also frees its
// sub-menus. The watch is turned off and the bar is tucked.
void MenuSystem::outsidePress() {
  context_->hide();
  hint_->hide();
  menu_->hide();
  setMenuWatch(false);
  bar_->tuck();
}

void MenuSystem::restartSaveTimer() { saveTimer_.start(); }

void MenuSystem::stopSaveTimer() { saveTimer_.stop(); }

void MenuSystem::saveNow() {
  // Stopping the timer first keeps a pending delayed save from writing a second time.
  saveTimer_.stop();
  if (host_.writeDataFile) host_.writeDataFile();
}

void MenuSystem::openMenuAtCursor(Node* folder) {
  // A null folder opens the root's menu.
  if (!folder) folder = host_.tree.root();
  if (!folder) return;
  // A window that is already open is hidden first, so its sub-menus are freed before it is
  // rebuilt.
  if (menu_->isVisible()) menu_->hide();
  const QPoint p = cursorPos();
  menu_->setNode(folder);
  menu_->setShowSubMenuAtRight(true);
  // The pointer's x is used as the left edge for placing the window.
  menu_->setLeftWidth(p.x());
  // The at-cursor placement flag is on only for this one layout, so later reloads place the window
  // the normal way.
  menu_->setOpeningAtCursor(true);
  menu_->loadData(p.x(), p.y());
  menu_->setOpeningAtCursor(false);
  menu_->show();
  // The watch turns on after the show, so a press outside the new menu closes it.
  setMenuWatch(true);
}

void MenuSystem::hideAll() {
  context_->hide();
  hint_->hide();
  menu_->hide();
}

bool MenuSystem::anyMenuVisible() const { return menu_->isVisible() || context_->isVisible(); }

std::vector<MenuWindow*> MenuSystem::visibleMenus() const {
  std::vector<MenuWindow*> out;
  // Follows subMenu() from the first window and stops at the first one that is missing or hidden.
  for (MenuWindow* w = menu_.get(); w && w->isVisible(); w = w->subMenu()) out.push_back(w);
  return out;
}

bool MenuSystem::isCommandMenu(const Node* node) const {
  if (!node) return false;
  const Node* root = host_.tree.root();
  const Node* manage = host_.tree.manageNode();
  // True for the root, the Manage node and Manage's direct children; false for null.
  return node == root || (manage && (node == manage || node->parent() == manage));
}

// The positions match the Manage entries named in loadLanguage; any other position does nothing.
void MenuSystem::runManageAction(int position) {
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (position) {
    case 0: call(host_.organize); break;
    case 1: call(host_.options); break;
    case 3: openAddress(host_.helpAddress); break;
    case 4: call(host_.about); break;
    case 6: openAddress(host_.homePageAddress); break;
    case 7: openAddress(u"mailto:" + host_.supportAddress); break;
    // Without a host exit hook, the data file is written before quitting so no pending edit is
    // lost.
    case 9:
      if (host_.exit) {
        host_.exit();
      } else {
        saveNow();
        QCoreApplication::quit();
      }
      break;
    default: break;
  }
}

void MenuSystem::openAddress(std::u16string_view address) {
  // Only a Refused result gets a message, with the address after a blank line.
  if (platform::OpenAddress(host_.desktop, address) == platform::OpenResult::Refused)
    showMessage(texts_.addressRefused + QStringLiteral("\n\n") + QString::fromUtf16(address.data(), address.size()),
                texts_.information, mb::IconWarning);
}

Node* MenuSystem::newMenu() {
  Node* root = host_.tree.root();
  if (!root) return nullptr;
  RenameDialog dlg(*this, RenameDialog::Mode::NewMenu, root, nullptr);
  // A cancelled dialog returns null and leaves the tree unchanged.
  if (runModal(dlg) != QDialog::Accepted) return nullptr;
  Node* n;
  {
    // The guard covers only the insertion and ends before saveNow and initToolBarMenu.
    OwnChange own(ownChange_);
    n = host_.tree.addChild(root, MakeNode(kind::Folder, dlg.name().toStdU16String()));
  }
  saveNow();
  // A new top-level menu needs its own bar label, so the bar is rebuilt.
  initToolBarMenu();
  return n;
}

Node* MenuSystem::newFolder(Node* folder) {
  if (!folder) return nullptr;
  RenameDialog dlg(*this, RenameDialog::Mode::NewFolder, folder, nullptr);
  if (runModal(dlg) != QDialog::Accepted) return nullptr;
  Node* n;
  {
    OwnChange own(ownChange_);
    // Same flow as newMenu, but the bar is not rebuilt because the new folder is not a top-level
    // menu.
    n = host_.tree.addChild(folder, MakeNode(kind::Folder, dlg.name().toStdU16String()));
  }
  saveNow();
  return n;
}

Node* MenuSystem::renameItem(Node* item) {
  if (!item) return nullptr;
  RenameDialog dlg(*this, RenameDialog::Mode::Rename, item->parent(), item);
  if (runModal(dlg) != QDialog::Accepted) return nullptr;
  item->text = dlg.name().toStdU16String();
  saveNow();
  // Only a top-level item's name appears on the bar.
  if (item->parent() == host_.tree.root()) initToolBarMenu();
  return item;
}

void MenuSystem::deleteItemTree(Node* item) {
  // The guard covers every branch, so none of the three removals triggers treeChanged.
  OwnChange own(ownChange_);
  // The branches run in order of preference: the host hook, then the image-store deletion, then a
  // plain removal that sets imagesDeleted when the removed subtree held an image.
  if (host_.deleteItemTree) {
    host_.deleteItemTree(item);
    return;
  }
  if (host_.imageStore) {
    DeleteItemTree(host_.tree, item, *host_.imageStore);
    if (host_.imageStore->imagesDeleted) host_.imagesDeleted = true;
    return;
  }
  if (HoldsImage(item)) host_.imagesDeleted = true;
  host_.tree.remove(item);
}

void MenuSystem::treeChanged() {
  // Changes made by the menus themselves are ignored, since their callers already reload.
  if (ownChange_) return;
  context_->hide();
  hint_->hide();
  std::vector<MenuWindow*> chain = visibleMenus();
  if (chain.empty()) return;
  const std::vector<Node*>& all = host_.tree.preorder();
  // A set of the live nodes makes each window's check a hash lookup instead of a tree walk.
  const std::unordered_set<const Node*> alive(all.begin(), all.end());
  for (MenuWindow* w : chain) {
    // The walk runs from the first window down. In a chain A, B, C where B's folder was deleted, A
    // reloads, B hides, and C goes with B.
    if (!alive.count(w->node())) {
      w->hide();  // closes its sub-menus too
      break;
    }
    w->reload();
  }
}

// ---- dragging -------------------------------------------------------------------------------

void MenuSystem::beginItemDrag(MenuWindow* source, Node* node) {
  drag_.dragging = true;
  drag_.sourceNode = node;
  drag_.sourceTopMenu = menu_->node();
  drag_.sourceWindow = source;
  drag_.overWindow = nullptr;
  drag_.overLabel = -1;
  // Every per-drag field is reset. sourceTopMenu records the first window's node so
  // MenuWindow::dropAt can tell whether the user switched menus during the drag.
  drag_.accepted = false;
  // The bar takes the pointer grab for the rest of the drag: the window the drag began in may
  // close (switching menus along the bar, leaving a sub-menu) while the button is still down.
  // A pointer grab leaves the keyboard focus where it is.
  bar_->grabMouse();
  // The forbidden cursor shows until some window accepts the drag.
  QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

void MenuSystem::dragMoveTo(QPoint global) {
  if (!drag_.dragging) return;
  // Bar labels first, then the menu windows, deepest sub-menu first (it lies on top).
  int label = -1;
  // A bar label is hit only while the bar is visible and contains the point; the menu windows are
  // tested only when no label is hit.
  if (bar_->isVisible() && bar_->geometry().contains(global)) label = bar_->labelAt(bar_->mapFromGlobal(global));
  MenuWindow* over = nullptr;
  if (label < 0) {
    std::vector<MenuWindow*> chain = visibleMenus();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if ((*it)->geometry().contains(global)) {
        over = *it;
        break;
      }
  }
  // Label enter and leave notices go out only when the label under the pointer changes, such as
  // from 2 to -1.
  if (label != drag_.overLabel) {
    if (drag_.overLabel >= 0) bar_->labelMouseLeave(drag_.overLabel);
    drag_.overLabel = label;
    if (label >= 0) bar_->labelMouseEnter(label);
  }
  // The window being left gets dragLeave so its auto-scroll stops.
  if (over != drag_.overWindow) {
    if (drag_.overWindow) drag_.overWindow->dragLeave();
    drag_.overWindow = over;
  }
  // The drag is not accepted when the pointer is over no window.
  drag_.accepted = over && over->dragOver(over->mapFromGlobal(global));
  QGuiApplication::changeOverrideCursor(drag_.accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void MenuSystem::dropAt(QPoint global) {
  if (!drag_.dragging) return;
  // The hover state is refreshed at the release point, so the drop uses the window and acceptance
  // found there.
  dragMoveTo(global);
  // The QPointer turns null if the window under the pointer has been destroyed.
  QPointer<MenuWindow> target = drag_.overWindow;
  if (target && drag_.accepted) {
    // The drop runs under the guard; MenuWindow::dropAt reloads the affected windows itself.
    OwnChange own(ownChange_);
    target->dropAt(target->mapFromGlobal(global));
  }
  // The drag is ended whether or not anything was dropped.
  endDrag();
}

void MenuSystem::endDrag() {
  if (!drag_.dragging) return;
  // The window last hovered gets dragLeave before the state is cleared.
  if (drag_.overWindow) drag_.overWindow->dragLeave();
  // The whole state resets, itemPressed included.
  drag_ = DragState{};
  bar_->releaseMouse();
  // This pairs with setOverrideCursor in beginItemDrag; changeOverrideCursor only replaced the top
  // cursor, so one restore is enough.
  QGuiApplication::restoreOverrideCursor();
}

// ---- environment ----------------------------------------------------------------------------

QPoint MenuSystem::cursorPos() const { return host_.cursorPos ? host_.cursorPos() : QCursor::pos(); }

QRect MenuSystem::screenRect() const {
  if (host_.screenRect) return host_.screenRect();
  QScreen* s = QGuiApplication::primaryScreen();
  // With no primary screen, 1024 by 768 is used.
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

int MenuSystem::showMessage(const QString& text, const QString& caption, unsigned flags) {
  if (host_.showMessageBox) return host_.showMessageBox(text, caption, flags);
  QMessageBox box;
  box.setWindowTitle(caption);
  box.setText(text);
  // The icon is taken from the 0xF0 bits; unknown values show Information.
  const unsigned icon = flags & 0xF0;
  box.setIcon(icon == mb::IconError ? QMessageBox::Critical
              : icon == mb::IconWarning ? QMessageBox::Warning
              : icon == mb::IconQuestion ? QMessageBox::Question
                                         : QMessageBox::Information);
  if (flags & mb::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // DefButton2 makes No the default; the result is mapped to IdYes or IdNo.
    box.setDefaultButton((flags & mb::DefButton2) ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? mb::IdYes : mb::IdNo;
  }
  box.exec();
  // Without YesNo, the box has Qt's default button and always reports IdOk.
  return mb::IdOk;
}

int MenuSystem::runModal(QDialog& dialog) {
  if (host_.runModal) return host_.runModal(dialog);
  return dialog.exec();
}

const ItemFont& MenuSystem::itemFont(const Node* node, int points) {
  std::u16string_view payload;
  // Only a text payload can carry a font prefix; stream-payload nodes and null nodes use an empty
  // payload.
  if (node && !node->hasStreamPayload()) payload = node->textPayloadView();
  const std::u16string_view text = PayloadText(payload);
  // The prefix is what comes before the text: a 10-unit payload whose text part is 6 units has a
  // 4-unit prefix.
  const std::u16string_view prefix = payload.substr(0, payload.size() - text.size());
  // This is the common case, with no prefix at 8 points, and it skips the cache.
  if (prefix.empty() && points == 8) return *defaultFont_;
  std::u16string key(prefix);
  // The size is one extra unit after the prefix, so one prefix at 8 and at 10 points gives two
  // entries.
  key += static_cast<char16_t>(points);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return *it->second;
  FontSpec fontSpec = DefaultItemFontSpec();
  ApplyPayloadFont(payload, fontSpec);
  fontSpec.size = points;
  auto f = std::make_unique<ItemFont>(fontSpec, ToQFont(fontSpec), ToQColor(fontSpec.color));
  const ItemFont& ref = *f;
  // Each font sits behind a unique_ptr and entries are never erased here, so references handed
  // out, including MenuWindow's Entry::font pointers, stay valid across rehashes.
  fonts_.emplace(std::move(key), std::move(f));
  return ref;
}

namespace {
QImage ToQImage(const PixelBuffer& px) {
  if (px.empty()) return {};
  // A QImage built over external memory does not own it, so copy() detaches the pixels before px
  // goes away.
  return QImage(px.rgba.data(), px.width, px.height, px.width * 4, QImage::Format_RGBA8888).copy();
}
}  // namespace

QImage MenuSystem::thumbnail(const Node* node) const {
  if (!node || !node->hasStreamPayload()) return {};
  if (host_.loadThumbnail) return host_.loadThumbnail(node);
  const std::vector<uint8_t>& s = node->streamPayload;
  // Streams of 48 bytes or fewer are treated as having no thumbnail.
  if (s.size() <= 48) return {};
  try {
    return ToQImage(LoadThumbnail(ByteView(s.data(), s.size())).pixels());
  } catch (const std::exception&) {
    return {};  // an undecodable thumbnail leaves an empty tile
  }
}

QImage MenuSystem::mediumImage(const Node* node, QSize* largeSize) const {
  if (!node) return {};
  if (host_.loadMediumImage) return host_.loadMediumImage(node, largeSize);
  if (!host_.imageStore) return {};
  try {
    std::optional<Picture> p = LoadMediumImage(*node, *host_.imageStore);
    if (!p) return {};
    const ImageHeader h = ReadImageHeader(*node);
    // The size reported is that of the stored picture, read from its header, not of the medium
    // rendition.
    if (largeSize) *largeSize = QSize(h.width, h.height);
    return ToQImage(p->pixels());
  } catch (const std::exception&) {
    return {};  // a picture that cannot be read is not previewed
  }
}

}  // namespace gd::menu
