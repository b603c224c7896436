#ifndef CORVANTOOLKITINITSTATUSMONITOR_H
#define CORVANTOOLKITINITSTATUSMONITOR_H

#include "CorvanShowsToolkitInitStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QStatusBar;
class QTimer;

/// The status display once start-up is complete and no login dialog is up:
/// every text goes to the main window's status bar, where it stays until the
/// next one; status and error texts look alike there.
///
/// A text given to showHeldMessage() is held there for its time: whatever
/// else writes into the status bar meanwhile (the window's own texts, other
/// robots' texts) does not replace it, but a later error text takes its
/// place and is held in turn. Once the hold ends, the next text replaces it.
///
/// With no main window (or one still being built) a call does nothing; the
/// monitor never makes a window. The toolkit initializer makes one monitor
/// as its child. GUI thread only.
class CorvanToolkitInitStatusMonitor : public QObject, public CorvanShowsToolkitInitStatus
{
  Q_OBJECT

public:
  explicit CorvanToolkitInitStatusMonitor(QObject *parent = nullptr);
  ~CorvanToolkitInitStatusMonitor() override;

public slots:
  void handleStatusMessageChanged(const QString &text) override;
  void handleErrorMessageChanged(const QString &text) override;
  /// Shows the text; without one the status bar's message is blanked.
  void handleExitErrorCodeChanged(const QString &text);
  void handleExitErrorCodeChanged();
  void reset() override;
  void clear() override;

public:
  /// Shows the text in the main window's status bar and keeps it there for
  /// msecs against every other text. Nothing happens without a window.
  void showHeldMessage(const QString &text, int msecs);
  /// Whether a text is being held in the status bar.
  bool isHolding() const;

private:
  /// Puts the held text back when something else took its place.
  void handleMessageChanged(const QString &text);
  void endHold();

  /// Shows the text in the main window's status bar; a null text clears it.
  static void showInStatusBar(const QString &text);

  QPointer<QStatusBar> myHeldBar;
  QString myHeldText;
  int myHoldMs = 0;
  QTimer *myHoldTimer; // child of the monitor
};

#endif // CORVANTOOLKITINITSTATUSMONITOR_H
