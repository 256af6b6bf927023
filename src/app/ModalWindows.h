// Message boxes and modal dialogs. Every message box and every modal dialog of the program goes
// through ShowMessageBox and RunModalWindow, which keep count of what is open: while anything is
// open, clipboard capture and the right-button popup hold back.
#pragma once

#include <QString>

#include "platform/MessageBoxFlags.h"

class QDialog;
class QWidget;

namespace gd::app {

struct AppContext;

// Flags and results of message boxes (the menus use the same ones).
namespace mb = platform::mb;

// Shows a modal message box with `text`, `caption`, the icon and buttons of `flags`, and returns
// the button chosen (mb::IdOk, IdCancel, IdYes, IdNo). Closing the box with the window manager
// or Escape counts as Cancel, or as No when there is no Cancel button. `openCount`, when given,
// is raised while the box is open.
int ShowMessageBox(const QString& text, const QString& caption, unsigned flags, int* openCount = nullptr);

// The same, counted in ctx.messageBoxCount.
int ShowMessageBox(AppContext& ctx, const QString& text, const QString& caption, unsigned flags);

// Runs a dialog modally and returns its result. The dialog is centred over its parent window, or
// on the primary screen when it has none, and brought to the front; ctx.modalWindowCount is
// raised while it runs, also when it ends with an exception. Dialogs are ordinary top-level
// windows with a taskbar entry while they are open.
int RunModalWindow(AppContext& ctx, QDialog& dialog);

// Centres a top-level window over `owner`'s window, or on the primary screen when there is no owner.
void CentreWindow(QWidget& window, const QWidget* owner);

}  // namespace gd::app
