// The progress window: a small stay-on-top window with a bar and a line of text that long work
// on the GUI thread shows while it runs (adding and compacting images, changing the password,
// exporting, importing, copying files). It has no buttons and the user cannot close it; the
// code doing the work places it, shows it, moves the bar and hides it:
//
//   progress.centreOver(settingsWindow);             // or nullptr: centred on the screen
//   progress.begin(files.size() - 1, progress.labelText(LangKey::ProgressCopyingFiles));
//   for (i ...) { ...; progress.setPosition(i); }
//   progress.end();
//
// positionCallback() gives the same as a plain function for code that only reports positions,
// and callback() as the ProgressFn that the store's long operations drive (begin, move, end).
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "settings/LangKeys.h"
#include "store/ImageStoreState.h"

class QLabel;
class QProgressBar;

namespace gd {

class Language;

class ProgressWindow : public QWidget {
 public:
  // Client area 354 x 92 with a 16 px border: the bar (17 px high) at the top, the label at the bottom.
  static constexpr int kClientWidth = 354;
  static constexpr int kClientHeight = 92;

  explicit ProgressWindow(const Language& language);

  // Applies the window's texts (its caption); called again after every language file load.
  void loadLanguage();
  // One of the window's label texts in the current language (ProgressAddingImages, ...).
  QString labelText(LangKey key) const;

  // Centres the window over `owner`'s window, or on the primary screen when owner is null.
  void centreOver(const QWidget* owner);

  // The steps of a piece of work.
  void setRange(int minimum, int maximum);
  void setLabel(const QString& text);
  // Range 0..maximum, the label, shown and drawn (pending window events run once, without user
  // input and timers, so nothing else of the program runs in the middle of the work).
  void begin(int64_t maximum, const QString& label);
  // Moves the bar and redraws it at once.
  void setPosition(int64_t position);
  // Hides the window.
  void end();
  std::function<void(int64_t position)> positionCallback();
  // The store's progress events: Begin shows the window with the event's label in the current
  // language (its language key from settings/ProgressLabels.h), Move moves the bar, End hides
  // the window.
  ProgressFn callback();

  // For checks.
  int minimum() const;
  int maximum() const;
  int position() const;
  QString label() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  const Language& language_;
  QProgressBar* bar_;
  QLabel* label_;
  // Ranges beyond int are scaled down by this divisor.
  int64_t divisor_ = 1;
};

}  // namespace gd
