/*
 * Builds message boxes from flag words and runs modal dialogs. For exactly as long as the window's
 * nested event loop runs, it counts each open one in an integer that the caller supplies
 * (ctx.messageBoxCount or ctx.modalWindowCount). A flag word is split into fields: the low four
 * bits pick the buttons, the next four the icon and the next four the default button, and each
 * button keeps the result id it reports. Both paths queue a zero-delay timer, so the window is
 * raised and activated once its event loop is running.
 */
#include "app/ModalWindows.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <vector>

#include "app/AppContext.h"

namespace gd::app {
namespace {

// Raises a counter for the lifetime of the object.
class CountWhileOpen {
 public:
  // A null counter is allowed and makes the object do nothing. Copying is deleted so that every
  // increment is matched by exactly one decrement.
  explicit CountWhileOpen(int* counter) : counter_(counter) {
    if (counter_) ++*counter_;
  }
  ~CountWhileOpen() {
    if (counter_) --*counter_;
  }
  CountWhileOpen(const CountWhileOpen&) = delete;
  CountWhileOpen& operator=(const CountWhileOpen&) = delete;

 private:
  int* counter_;
};

QMessageBox::Icon IconOf(unsigned flags) {
  // Bits 4 to 7 choose the icon; any value other than the four listed gives no icon.
  switch (flags & 0xF0) {
    case mb::IconError: return QMessageBox::Critical;
    case mb::IconQuestion: return QMessageBox::Question;
    case mb::IconWarning: return QMessageBox::Warning;
    case mb::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int result;
};

std::vector<ButtonChoice> ButtonsOf(unsigned flags) {
  // Bits 0 to 3 choose the buttons, each paired with the result it returns; an unknown value falls
  // back to a single OK.
  switch (flags & 0x0F) {
    case mb::OkCancel: return {{QMessageBox::Ok, mb::IdOk}, {QMessageBox::Cancel, mb::IdCancel}};
    case mb::YesNoCancel:
      return {{QMessageBox::Yes, mb::IdYes}, {QMessageBox::No, mb::IdNo}, {QMessageBox::Cancel, mb::IdCancel}};
    case mb::YesNo: return {{QMessageBox::Yes, mb::IdYes}, {QMessageBox::No, mb::IdNo}};
    default: return {{QMessageBox::Ok, mb::IdOk}};
  }
}

void BringToFront(QWidget& window) {
  window.raise();
  window.activateWindow();
}

}  // namespace

void CentreWindow(QWidget& window, const QWidget* owner) {
  // Only a window that was never given a size is first sized to its contents, so a size the caller
  // set is kept.
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  QRect area;
  // Centres over the owner's top-level frame only while that frame is visible; otherwise it uses
  // the primary screen's available area, and with no screen the window stays where it is.
  if (owner && owner->window()->isVisible()) {
    area = owner->window()->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  } else {
    return;
  }
  const QSize size = window.size();
  // Example: an area at (0,0) of 1920x1040 and a 400x300 window give the position (760, 370).
  window.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags, int* openCount) {
  QMessageBox box(IconOf(flags), caption, text);
  const std::vector<ButtonChoice> choices = ButtonsOf(flags);
  std::vector<QPushButton*> buttons;
  for (const ButtonChoice& c : choices) buttons.push_back(box.addButton(c.button));

  std::size_t defaultIndex = 0;
  // Bits 8 to 11 pick the default button. DefButton3 on a two-button box gives index 2, which is
  // past the end, so the box keeps its own default.
  if ((flags & 0xF00) == mb::DefButton2) defaultIndex = 1;
  if ((flags & 0xF00) == mb::DefButton3) defaultIndex = 2;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex]);

  // Escape and the close button: Cancel when there is one, else No, else the only button.
  std::size_t escapeIndex = 0;
  // With YesNoCancel, Cancel at index 2 is chosen; with YesNo there is no Cancel, so No at index
  // 1; with OK alone, index 0.
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i].result == mb::IdCancel) escapeIndex = i;
  if (choices[escapeIndex].result != mb::IdCancel)
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i].result == mb::IdNo) escapeIndex = i;
  box.setEscapeButton(buttons[escapeIndex]);

  // The counter is raised only around exec, and it falls again when the function returns or
  // throws.
  CountWhileOpen counted(openCount);
  QTimer::singleShot(0, &box, [&box] { BringToFront(box); });
  box.exec();

  QAbstractButton* clicked = box.clickedButton();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (clicked == buttons[i]) return choices[i].result;
  // If the clicked button is none of the added buttons, the result of the escape button is
  // returned.
  return choices[escapeIndex].result;
}

int ShowMessageBox(AppContext& ctx, const QString& text, const QString& caption, unsigned flags) {
  return ShowMessageBox(text, caption, flags, &ctx.messageBoxCount);
}

int RunModalWindow(AppContext& ctx, QDialog& dialog) {
  // The counter is raised before centring and exec, and it is lowered on every way out of the
  // function.
  CountWhileOpen counted(&ctx.modalWindowCount);
  CentreWindow(dialog, dialog.parentWidget());
  QTimer::singleShot(0, &dialog, [&dialog] { BringToFront(dialog); });
  return dialog.exec();
}

}  // namespace gd::app
