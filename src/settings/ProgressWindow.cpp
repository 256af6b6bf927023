/*
 * Implements a stay-on-top progress window whose bar and label are driven by code doing long work
 * on the GUI thread. begin sets the range and label, then shows and paints the window at once;
 * setPosition moves the bar and end hides it. callback and positionCallback wrap these for the
 * store's events and for plain position reports. Ranges wider than int are scaled by divisor_,
 * which begin sets and setRange resets to 1, and setPosition divides every position by it.
 */
#include "settings/ProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

#include "settings/LangQt.h"
#include "settings/ProgressLabels.h"

namespace gd {

ProgressWindow::ProgressWindow(const Language& language)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      language_(language) {
  // Showing the window does not take focus from the window where the work was started.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kClientWidth, kClientHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(0);
  bar_ = new QProgressBar(this);
  bar_->setFixedHeight(17);
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  label_ = new QLabel(this);
  layout->addWidget(bar_);
  layout->addStretch(1);
  layout->addWidget(label_);
  loadLanguage();
}

void ProgressWindow::loadLanguage() { setWindowTitle(Tr(language_, LangKey::ProgressTitle)); }

QString ProgressWindow::labelText(LangKey key) const { return Tr(language_, key); }

void ProgressWindow::centreOver(const QWidget* owner) {
  QRect area;
  if (owner && owner->window()->isVisible()) {
    area = owner->window()->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->geometry();
  } else {
    return;
  }
  // A 1000 px wide area at x = 100 puts the 354 px window at 100 + (1000 - 354) / 2 = 423.
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void ProgressWindow::setRange(int minimum, int maximum) {
  divisor_ = 1;
  // A maximum below the minimum collapses the range to the single value minimum.
  bar_->setRange(minimum, maximum < minimum ? minimum : maximum);
}

void ProgressWindow::setLabel(const QString& text) { label_->setText(text); }

void ProgressWindow::begin(int64_t maximum, const QString& label) {
  if (maximum < 0) maximum = 0;
  // Maximum 5,000,000,000 gives 5e9 / INT_MAX + 1 = 3, so the bar runs 0..1,666,666,666 and
  // position p shows as p / 3.
  divisor_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
  bar_->setRange(0, static_cast<int>(maximum / divisor_));
  bar_->setValue(0);
  label_->setText(label);
  show();
  raise();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
  repaint();
}

void ProgressWindow::setPosition(int64_t position) {
  const int value = static_cast<int>(std::clamp<int64_t>(position / divisor_, bar_->minimum(), bar_->maximum()));
  // Skips the repaint when successive scaled positions land on the same bar value.
  if (value == bar_->value()) return;
  bar_->setValue(value);
  if (isVisible()) bar_->repaint();
}

void ProgressWindow::end() { hide(); }

std::function<void(int64_t)> ProgressWindow::positionCallback() {
  // The function keeps `this`, so it, like callback's function, must not be called after the
  // window is destroyed.
  return [this](int64_t position) { setPosition(position); };
}

ProgressFn ProgressWindow::callback() {
  return [this](const ProgressEvent& event) {
    switch (event.kind) {
      case ProgressEvent::Kind::Begin: {
        QString label;
        // A label listed in ProgressLabels.h uses its language key; any other label passes its own
        // key and English text to Tr; a null label leaves the text empty.
        if (const std::optional<LangKey> key = ProgressLabelKeyOf(event.label))
          label = Tr(language_, *key);
        else if (event.label)  // a label the table does not know yet keeps its own texts
          label = Tr(language_, QString::fromLatin1(event.label->key).toStdU16String(), event.label->english);
        begin(event.maximum, label);
        break;
      }
      case ProgressEvent::Kind::Move: setPosition(event.position); break;
      case ProgressEvent::Kind::End: end(); break;
    }
  };
}

int ProgressWindow::minimum() const { return bar_->minimum(); }
int ProgressWindow::maximum() const { return bar_->maximum(); }
int ProgressWindow::position() const { return bar_->value(); }
QString ProgressWindow::label() const { return label_->text(); }

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Only the work that showed the window hides it.
  event->ignore();
}

}  // namespace gd
