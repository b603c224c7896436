#ifndef CORVANTOOLKITINITSTATUSMONITOR_H
#define CORVANTOOLKITINITSTATUSMONITOR_H

#include "CorvanShowsToolkitInitStatus.h"

#include <QObject>
#include <QString>

/// The status display once start-up is complete and no login dialog is up:
/// every text goes to the main window's status bar, where it stays until the
/// next one; status and error texts look alike there.
///
/// It holds no state. With no main window (or one still being built) a call
/// does nothing; the monitor never makes a window. The toolkit initializer
/// makes one monitor as its child. GUI thread only.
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

private:
  /// Shows the text in the main window's status bar; a null text clears it.
  static void showInStatusBar(const QString &text);
};

#endif // CORVANTOOLKITINITSTATUSMONITOR_H
