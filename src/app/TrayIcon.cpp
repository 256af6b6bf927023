/*
 * Provides the notification-area icon and its right-click menu. BuildTrayMenuEntries reduces the
 * Manage menu's children to text entries and separators, each keeping its child position.
 * FillTrayMenu turns them into actions that report that position back through the host. TrayIcon
 * creates its QSystemTrayIcon on the first successful show and routes activations to leftClick and
 * rightClick. rightClick rebuilds the menu from the host's current tree each time. Every action
 * goes through the TrayHost callbacks, and a missing callback is skipped.
 */
#include "app/TrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "store/ItemTree.h"

namespace gd::app {

std::vector<TrayMenuEntry> BuildTrayMenuEntries(const Node* manage) {
  std::vector<TrayMenuEntry> out;
  if (!manage) return out;
  int position = 0;
  for (const auto& child : manage->children()) {
    // The position counts separators too, so it equals the index among the children. For children
    // [Add, Sep, Sep, Edit, Sep] the result is Add(0), Sep(1), Edit(3): the second separator
    // repeats one and the last trails.
    const int pos = position++;
    if (child->kind() == kind::Separator) {
      if (!out.empty() && !out.back().separator) out.push_back({{}, true, pos});
      continue;
    }
    out.push_back({child->text, false, pos});
  }
  if (!out.empty() && out.back().separator) out.pop_back();
  return out;
}

void FillTrayMenu(QMenu& menu, const std::vector<TrayMenuEntry>& entries, const std::function<void(int)>& run) {
  // clear() removes the actions of the previous opening before the new ones are added.
  menu.clear();
  for (const TrayMenuEntry& e : entries) {
    if (e.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(QString::fromUtf16(e.text.data(), static_cast<qsizetype>(e.text.size())));
    const int position = e.position;
    // The lambda captures the callback and the position, not the entry, and uses the menu as its
    // context object, so the connection ends with the menu.
    QObject::connect(a, &QAction::triggered, &menu, [run, position] {
      if (run) run(position);
    });
  }
}

TrayIcon::TrayIcon(TrayHost host) : host_(std::move(host)) {}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::show(const QIcon& icon, const QString& toolTip) {
  // Without a notification area no QSystemTrayIcon is created at all.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  if (!icon_) {
    // Created once, so the activation signal is connected once; later calls only update the
    // picture and the tooltip.
    icon_ = std::make_unique<QSystemTrayIcon>();
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::Trigger) leftClick();
      if (why == QSystemTrayIcon::Context) rightClick();
    });
  }
  icon_->setIcon(icon);
  icon_->setToolTip(toolTip);
  icon_->show();
  return true;
}

void TrayIcon::hide() {
  if (icon_) icon_->hide();
}

bool TrayIcon::visible() const { return icon_ && icon_->isVisible(); }

void TrayIcon::leftClick() {
  if (host_.showBar) host_.showBar();
  // The bar is shown even while a dialog is open, and the dialog is then raised above it.
  if (host_.modalOpen && host_.modalOpen() && host_.raiseModal) host_.raiseModal();
}

void TrayIcon::rightClick() {
  // While a dialog is open no menu is built, so no Manage command can run beside it.
  if (host_.modalOpen && host_.modalOpen()) {
    if (host_.raiseModal) host_.raiseModal();
    return;
  }
  // The cursor position is read before the menu is rebuilt, so the menu opens where the click was.
  const QPoint at = QCursor::pos();
  if (!menu_) menu_ = std::make_unique<QMenu>();
  // Running an entry can replace the tree, so the menu holds only positions, no nodes.
  FillTrayMenu(*menu_, BuildTrayMenuEntries(host_.manage ? host_.manage() : nullptr), host_.runManageAction);
  menu_->popup(at);
}

QIcon DefaultTrayIcon() {
  QIcon icon;
  // One pixmap per size lets the tray take the nearest size instead of scaling a single picture.
  for (int size : {16, 22, 24, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x8D, 0xD4));  // the menus' border colour
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    p.setBrush(QColor(0xF1, 0xF8, 0xFF));
    const qreal bar = size / 6.0;
    // Three bars, spaced 1.6 bar heights apart and 0.9 bar high. At size 24: bar = 4, so the tops
    // are at 5.76, 12.16 and 18.56, each 3.6 high, starting at x 5.28 and 13.44 wide.
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(size * 0.22, size * 0.24 + i * bar * 1.6, size * 0.56, bar * 0.9));
    // The painter must release the pixmap before it is copied into the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace gd::app
