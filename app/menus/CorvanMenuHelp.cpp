/*
 * Builds a fixed set of help entries in the constructor and connects each to its handler: the
 * program's About box through handleAboutApp(), Qt's own box through the application object, and
 * What's This mode through a lambda. The remaining slots have no entry here.
 */
#include "CorvanMenuHelp.h"

#include "CorvanHelpAboutDialog.h"
#include "CorvanMainWindow.h"
#include "OvQDataSubject.h"
#include "OvQEnv.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QWhatsThis>

CorvanMenuHelp::CorvanMenuHelp(CorvanMainWindow *mainWindow, const char *name)
  : CorvanMainPopupMenu(0, mainWindow, mainWindow, name)
{
  myAboutAppAction = addAction(tr("&About %1...").arg(OvQEnv::getIt()->getAppName()));
  connect(myAboutAppAction, &QAction::triggered, this, &CorvanMenuHelp::handleAboutApp);

  myAboutQtAction = addAction(tr("About &Qt..."));
  connect(myAboutQtAction, &QAction::triggered, qApp, &QApplication::aboutQt);

  addSeparator();

  myWhatsThisAction = addAction(tr("&What's This?"));
  myWhatsThisAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  connect(myWhatsThisAction, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

CorvanMenuHelp::~CorvanMenuHelp() = default;

void CorvanMenuHelp::handleShowManual() {}

void CorvanMenuHelp::handleAboutApp()
{
  // The guarded pointer turns null if the box is destroyed, for instance with its parent window,
  // so the next call makes a new one. Otherwise the same box is shown again.
  if (myAboutDialog == nullptr)
    myAboutDialog = new CorvanHelpAboutDialog(tr("About %1").arg(OvQEnv::getIt()->getAppName()), myMainWindow);
  myAboutDialog->show();
}

void CorvanMenuHelp::handleThrowException()
{
  qDebug("CorvanMenuHelp::handleThrowException() not implemented in release mode");
}

void CorvanMenuHelp::handleDebugLocks()
{
  OvQDataSubject::printMutexDbgInfo();
}

void CorvanMenuHelp::handleMemoryInfo() {}

CorvanHelpAboutDialog *CorvanMenuHelp::aboutDialog() const
{
  return myAboutDialog;
}
