#ifndef CORVANMENUHELP_H
#define CORVANMENUHELP_H

#include "CorvanMainPopupMenu.h"

#include <QPointer>

class CorvanHelpAboutDialog;
class QAction;

/// The main window's "&Help" menu: "&About %1..." (the program's About box,
/// made on first use and shown again after), "About &Qt..." and
/// "&What's This?" (Shift+F1). Built once; it does not follow the current
/// robot.
///
/// The window is not owned; the About box is a child of the window, the
/// entries' actions children of the menu. GUI thread only.
class CorvanMenuHelp : public CorvanMainPopupMenu
{
  Q_OBJECT

public:
  explicit CorvanMenuHelp(CorvanMainWindow *mainWindow, const char *name = nullptr);
  ~CorvanMenuHelp() override;

  /// The entries; owned by the menu.
  QAction *aboutAppAction() const { return myAboutAppAction; }
  QAction *aboutQtAction() const { return myAboutQtAction; }
  QAction *whatsThisAction() const { return myWhatsThisAction; }
  /// Null until the first handleAboutApp().
  CorvanHelpAboutDialog *aboutDialog() const;

public slots:
  /// Nothing: there is no manual.
  virtual void handleShowManual();
  /// Shows the About box, made by the first call.
  virtual void handleAboutApp();
  /// Only logs that it is not available in this build.
  virtual void handleThrowException();
  /// Logs the data subjects' lock information.
  virtual void handleDebugLocks();
  /// Nothing.
  virtual void handleMemoryInfo();

protected:
  QAction *myWhatsThisAction = nullptr;
  QAction *myAboutAppAction = nullptr;
  QAction *myAboutQtAction = nullptr;
  QPointer<CorvanHelpAboutDialog> myAboutDialog;
};

#endif // CORVANMENUHELP_H
