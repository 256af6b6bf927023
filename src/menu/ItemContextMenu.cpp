/*
 * A hand-drawn popup context menu for one menu item. openPopupMenu fills the captions, the enabled
 * flags (from the selected node's kind) and each entry's top. entryRect, entryAt and paintEvent
 * all read these, so it must run first. Mouse moves track the highlighted entry, and a left
 * release goes to clickEntry. The New entries are forwarded to the menu's toolbar commands; every
 * other entry hides the menus and acts on the selected node through MenuSystem or optional host
 * callbacks.
 */
#include "menu/ItemContextMenu.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "menu/MenuSystem.h"
#include "menu/MenuWindow.h"
#include "platform/Desktop.h"
#include "platform/OwnWindows.h"
#include "store/FileIo.h"
#include "store/FontPrefix.h"
#include "store/SaveAs.h"

namespace gd::menu {
namespace {
constexpr int kEntryHeight = 20;
constexpr int kTextIndent = 21;

std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }
}  // namespace

ItemContextMenu::ItemContextMenu(MenuSystem& system) : sys_(system) {
  platform::MakeNonActivatingWindow(this, platform::WindowRole::Popup, sys_.host().ownWindows);
  setObjectName(QStringLiteral("ItemContextMenu"));
  setMouseTracking(true);
  setFont(sys_.windowFont());
}

QRect ItemContextMenu::entryRect(int i) const {
  // Separators are shorter than ordinary entries.
  const int h = IsContextSeparator(i) ? kSeparatorHeight : kEntryHeight;
  // Inset by 2 px at the sides and offset by 1 px down, inside the one-pixel border painted in
  // paintEvent.
  return {2, 1 + tops_[static_cast<std::size_t>(i)], width() - 4, h};
}

// Returns the first entry containing the point, separators included, or -1; callers filter out
// separators.
int ItemContextMenu::entryAt(QPoint local) const {
  for (int i = 0; i < kContextEntryCount; ++i)
    if (entryRect(i).contains(local)) return i;
  return -1;
}

void ItemContextMenu::openPopupMenu() {
  hide();
  hot_ = -1;
  captions_ = sys_.texts().contextCaptions;
  const QFontMetrics fm(font());
  int widest = 0;
  for (const QString& c : captions_) widest = std::max(widest, fm.horizontalAdvance(c));
  // 44 px beyond the widest caption leaves room for the 21 px text indent and a right margin.
  const int w = widest + 44;
  // With no selected node, kind -1 is passed to decide which entries are enabled.
  const int k = selectedNode_ ? selectedNode_->kind() : -1;
  enabled_ = ContextMenuEnabled(k);
  int top = 1, h = 0;
  for (int i = 0; i < kContextEntryCount; ++i) {
    tops_[static_cast<std::size_t>(i)] = top;
    const int eh = IsContextSeparator(i) ? kSeparatorHeight : kEntryHeight;
    // The height ends as the last entry's bottom plus 3. With two 20 px entries, the tops are 1
    // and 21 and h = 21 + 20 + 3 = 44.
    h = top + eh + 3;
    top += eh;
  }
  const QRect sr = sys_.screenRect();
  // Placement starts from the window's current position, so the window must already be moved to
  // the requested point.
  const QPoint at = PlaceContextMenu(pos() - sr.topLeft(), QSize(w, h), sr.size()) + sr.topLeft();
  setGeometry(at.x(), at.y(), w, h);
  show();
  sys_.host().desktop.keepOnTop(this);
}

void ItemContextMenu::clickEntry(int i) {
  // Clicks outside any entry, on a separator or on a disabled entry do nothing.
  if (i < 0 || i >= kContextEntryCount || IsContextSeparator(i) || !enabled_[static_cast<std::size_t>(i)]) return;
  hide();
  Node* n = selectedNode_;
  // Relies on the New entries being the first indices, each mapping to kToolNewMenu plus its
  // index.
  if (i <= kNewImages) {
    // The New commands act as the first menu window's toolbar buttons.
    sys_.menu().toolCommand(kToolNewMenu + i);
    return;
  }
  // The menu is hidden before every other command, even when there is no node to act on.
  sys_.menu().hide();
  if (!n) return;
  MenuHost& h = sys_.host();
  // Host callbacks are optional; a missing one makes the entry do nothing.
  auto paste = [&](PasteVariant v) {
    if (h.pasteFromContextMenu) h.pasteFromContextMenu(n, v);
  };
  switch (i) {
    case kPaste: paste(PasteVariant::Paste); break;
    case kPasteWebsite: paste(PasteVariant::PasteWebsite); break;
    case kPasteThumbnail: paste(PasteVariant::PasteThumbnail); break;
    case kPasteHintImage: paste(PasteVariant::PasteHintImage); break;
    case kView:
      if (h.viewItem) h.viewItem(n);
      break;
    case kRename: sys_.renameItem(n); break;
    case kEdit:
      if (h.editItem) h.editItem(n);
      break;
    case kDelete: {
      const MenuTexts& t = sys_.texts();
      const QString q = t.deleteQuestion + QStringLiteral("\r\n'") + QString::fromStdU16String(n->text) +
                        QStringLiteral("'?");
      // Only an explicit Yes deletes (No is the default button), and the file is saved at once.
      if (sys_.showMessage(q, t.confirmDelete, mb::YesNo | mb::IconWarning | mb::DefButton2) == mb::IdYes) {
        sys_.deleteItemTree(n);
        sys_.saveNow();
      }
      break;
    }
    case kSaveAs: saveItemAs(n); break;
    default: break;
  }
}

void ItemContextMenu::saveItemAs(Node* n) {
  const MenuTexts& t = sys_.texts();
  const int k = n->kind();
  QFileDialog dlg(nullptr);
  // Qt's own dialog is required, because the filter handler below looks up its "fileNameEdit"
  // child.
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // The list's order defines picture types 1 to 7, used as filter index type - 1.
  static const QStringList pictureFilters = {
      QStringLiteral("Bitmaps (*.bmp)"),          QStringLiteral("Portable Network Graphics (*.png)"),
      QStringLiteral("JPEG Image File (*.jpg)"),  QStringLiteral("JPEG Image File (*.jpeg)"),
      QStringLiteral("GIF Image (*.gif)"),        QStringLiteral("TIFF Images (*.tif)"),
      QStringLiteral("TIFF Images (*.tiff)")};
  if (k == kind::Image) {
    const std::u16string proposed = SafeFileName(n->text);
    dlg.setNameFilters(pictureFilters);
    dlg.setDefaultSuffix(QStringLiteral("bmp"));
    // Type 0 means the name has no known picture extension, so the bmp default stays.
    const int type = PictureFilterIndex(proposed);
    if (type) {
      dlg.selectNameFilter(pictureFilters[type - 1]);
      // WithPictureType on an empty name yields just the extension with its dot, which mid(1)
      // strips.
      dlg.setDefaultSuffix(QString::fromStdU16String(WithPictureType(u"", type)).mid(1));
    }
    dlg.selectFile(QString::fromStdU16String(proposed));
    // Choosing another file type changes the extension of the name in the name box.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& filter) {
      // A filter not in the list gives -1 + 1 = 0 and is ignored.
      const int type = static_cast<int>(pictureFilters.indexOf(filter)) + 1;
      if (type < 1) return;
      dlg.setDefaultSuffix(QString::fromStdU16String(WithPictureType(u"", type)).mid(1));
      if (auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(QString::fromStdU16String(WithPictureType(edit->text().toStdU16String(), type)));
    });
  } else if (k == kind::Text || k == kind::Website || k == kind::Symbol) {
    dlg.setNameFilter(QStringLiteral("Text file (*.txt)"));
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    dlg.selectFile(QString::fromStdU16String(SafeFileName(n->text)) + QStringLiteral(".txt"));
  } else {
    return;
  }
  // Cancelling, or accepting with no file, returns without a message.
  if (sys_.runModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const QString path = dlg.selectedFiles().first();
  bool ok = false;
  try {
    // Images go through the host's callback when there is one; otherwise they take the generic
    // path below.
    if (k == kind::Image && sys_.host().saveLargeImageToFile) {
      ok = sys_.host().saveLargeImageToFile(n, path);
    } else if (k == kind::Symbol) {
      // A symbol is saved like a text item: its text without the font prefix.
      const Bytes bytes = EncodeTextFile(ItemText(n));
      WriteFileAtomically(ToPath(path), bytes);
      ok = true;
    } else {
      // An empty default state is passed when the host has no image store.
      static const ImageStoreState none;
      const ImageStoreState* state = sys_.host().imageStore;
      ok = SaveItemAs(*n, ToPath(path), state ? *state : none);
    }
  } catch (const std::exception&) {
    // A file that cannot be written loses nothing: the item stays as it is.
    ok = false;
  }
  // A false result and a caught exception both end in the same warning.
  if (!ok) sys_.showMessage(t.saveFailed, t.information, mb::IconWarning);
}

void ItemContextMenu::mouseMoveEvent(QMouseEvent* e) {
  int i = entryAt(e->position().toPoint());
  // Separators are never highlighted.
  if (i >= 0 && IsContextSeparator(i)) i = -1;
  if (i != hot_) {
    hot_ = i;
    update();
  }
}

void ItemContextMenu::mouseReleaseEvent(QMouseEvent* e) {
  // Only a left release activates. A release outside every entry yields -1, which clickEntry
  // ignores.
  if (e->button() != Qt::LeftButton) return;
  clickEntry(entryAt(e->position().toPoint()));
}

void ItemContextMenu::leaveEvent(QEvent*) {
  if (hot_ != -1) {
    hot_ = -1;
    update();
  }
}

void ItemContextMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Filling everything in shadow colour and then the inside in white leaves a one-pixel border.
  p.fillRect(rect(), ToQColor(tcolor::BtnShadow, palette()));
  p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::white);
  p.setFont(font());
  for (int i = 0; i < kContextEntryCount; ++i) {
    const QRect r = entryRect(i);
    if (IsContextSeparator(i)) {
      p.setPen(ToQColor(tcolor::ItemLine));
      const int y = r.top() + r.height() / 2;
      p.drawLine(r.left(), y, r.right(), y);
      continue;
    }
    const bool hot = i == hot_;
    if (hot) p.fillRect(r, ToQColor(tcolor::BarLabelHot));
    const bool on = enabled_[static_cast<std::size_t>(i)];
    // Disabled entries stay gray even when highlighted; the highlighted enabled entry is white on
    // the highlight colour.
    p.setPen(!on ? ToQColor(tcolor::BtnShadow, palette()) : hot ? QColor(Qt::white) : QColor(Qt::black));
    p.drawText(r.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               captions_[static_cast<std::size_t>(i)]);
  }
}

}  // namespace gd::menu
