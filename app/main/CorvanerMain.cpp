// The program: prepares the environment, reads the command line, lets the
// operator log in through the splash, connects the robots and opens the main
// window on the robot chosen.

#include "CorvanDeviceSoundPlayer.h"
#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanMapViewModeFilter.h"
#include "CorvanPaneRobots.h"
#include "CorvanSplashDialog.h"
#include "CorvanStartupOptions.h"
#include "CorvanStartupSteps.h"
#include "CorvanToolkitInitializer.h"
#include "Orvo.h"
#include "OvQClientBaseManager.h"
#include "OvQClientConnectThread.h"
#include "OvLog.h"
#include "OvQApplication.h"
#include "OvQEnv.h"
#include "OvQJoystick.h"
#include "OvQMainWindowUserPrefs.h"
#include "OvQMapItemUserPrefs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPixmap>
#include <QPointer>

namespace {

QString translated(const char *text)
{
  return QCoreApplication::translate("CorvanerMain", text);
}

/// Everything from the environment to the end of the event loop; the exit
/// status of the program.
int runClient(OvQApplication &app)
{
  const QString appName = CorvanStartupSteps::appNameFromPath(app.arguments().value(0));
  OvQEnv *env = OvQEnv::getIt();
  env->setDomain(QString::fromLatin1(CorvanStartupSteps::SETTINGS_DOMAIN));
  env->setAppName(appName);
  env->setAppVersion(translated(CorvanStartupOptions::APP_VERSION));

  // No signal handlers unless ORVO_SIGHANDLE_METHOD asks for them.
  Orvo::init(Orvo::SIGHANDLE_NONE, true, true);
  env->getLogUserPrefs();
  // The map font is settled before any map item exists.
  OvQMapItemUserPrefs::determineFont();

  const CorvanStartupSteps::IniChoice ini = CorvanStartupSteps::migrateSettings();

  const QString appDir = QCoreApplication::applicationDirPath();
  const QString iconDir = CorvanStartupSteps::findIconDir(appDir, appName);
  if (!iconDir.isEmpty())
  {
    OvLog::log(OvLog::Normal, "Will look for icons in: %s", iconDir.toLocal8Bit().constData());
    env->setDefaultIconPath(iconDir);
  }
  else
  {
    OvLog::log(OvLog::Normal, "Warning: Tolvane could not find an icon directory.");
  }
  env->setDeleteOrphanMapData(true);
  CorvanStartupSteps::installTranslations(&app, appDir, appName, QLocale::system().name());
  CorvanStartupSteps::installChoosers();

  const CorvanStartupOptions options =
      CorvanStartupOptions::parse(app.arguments(), ini.isReadIni, ini.iniName, appName);
  if (options.helpKind != CorvanStartupOptions::HELP_NONE)
    return CorvanStartupOptions::showHelp(options.helpKind);

  CorvanStartupSteps::applySettingsMode(options);
  OvQRobotServerUserPrefs *serverPrefs = env->getRobotServerUserPrefs();
  OvQUserNameUserPrefs *userNamePrefs = env->getUserNameUserPrefs();
  CorvanStartupSteps::applyLoginOptions(options, serverPrefs);
  CorvanStartupSteps::Look look;
  CorvanMainWindowUserPrefs *windowPrefs = CorvanStartupSteps::makeMainWindowPrefs(options, &look);

  const QPixmap logo(env->getIconPath() + QStringLiteral("corvan_logo.png"));
  CorvanToolkitInitializer::setMicrophoneSwitchPort(options.microphoneSwitchPort);

  // The splash closes and deletes itself when the main window is about to
  // show, or when the operator closes its window: it is only ever reached
  // through a guarded pointer.
  const QPointer<CorvanSplashDialog> splash = new CorvanSplashDialog(userNamePrefs, serverPrefs);
  splash->setWindowTitle(translated("%1 Start-up").arg(appName));
  splash->setWindowIcon(logo);
  if (!options.refusedServer.isNull())
    splash->refuseServer(options.refusedServer);
  splash->show();
  splash->raise();

  CorvanToolkitInitializer *initializer = CorvanToolkitInitializer::getIt();
  if (!initializer->startup(splash.data(), serverPrefs))
  {
    // Quit or cancelled: no window. Robots connected so far are let go.
    env->shutdown();
    return 0;
  }
  const int startupId = initializer->startupRobotId();
  const bool isTempStartup = initializer->isTempStartupToolkit();

  CorvanStartupSteps::applyLook(look, options.isTouchscreen);
  env->setCurrentRobotId(startupId, false);
  CorvanStartupSteps::setUpJoystick(OvQJoystick::getIt(), startupId, options);

  CorvanMainWindow *window = CorvanMainWindow::getIt(startupId);
  if (!splash.isNull())
    QObject::connect(window, &CorvanMainWindow::aboutToShow, splash.data(), &QWidget::close);
  window->setWindowIcon(logo);
  app.setMainWidget(window);

  // The robots the robots pane lists, in its order; without the pane the
  // start-up robot decides.
  QList<int> listedIds;
  if (auto *robotsPane = qobject_cast<CorvanPaneRobots *>(window->getPane(CorvanMainWindow::ROBOTS_PANE)))
  {
    for (int row = 0; row < robotsPane->robotCount(); ++row)
      listedIds << robotsPane->robotIdAt(row);
  }
  const QString restoreName =
      windowPrefs->isRestoreCurrentRobot() ? windowPrefs->currentRobot() : QString();
  bool isServerOnly = false;
  const int chosenId = CorvanStartupSteps::chooseCurrentRobot(
      listedIds, restoreName, env->getRobotIdList(true), startupId, isTempStartup,
      &isServerOnly);
  if (isServerOnly)
    window->showServerOnlyMessage(chosenId);
  env->setCurrentRobotId(chosenId, true);
  if (isTempStartup && chosenId != startupId)
    env->removeToolkit(startupId);

  if (windowPrefs->isMaximized())
    window->showMaximized();
  else
    window->show();
  window->raise();

  app.installEventFilter(new CorvanMapViewModeFilter(&app));
  app.exec();
  return 0;
}

/// Ends every thread the robots and the libraries still run, whichever way
/// the program is left (the splash's Quit or Escape, a cancelled connect
/// among them, or the main window's close), so that none outlives main and
/// finds the program's static objects gone. A robot shut down while its
/// connect attempt was under way waits to be deleted until its connect has
/// ended: the connect workers end once every connect has (an attempt under
/// way is abandoned, its sockets closed, never waited for), then those
/// toolkits are deleted (no event loop turns any more to do it), then the
/// shared client loop ends and the base library joins its threads.
void endThreads()
{
  OvQClientConnectThread::stopPool();
  OvQEnv::getIt()->deleteToolkits();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  OvQClientBaseManager::stopIt();
  Orvo::shutdown();
}

} // namespace

int main(int argc, char **argv)
{
  int status = 0;
  {
    OvQApplication app(argc, argv);
    // The delivery sound plays on the sound device wherever there is one; the
    // player outlives the main window.
    CorvanDeviceSoundPlayer soundPlayer;
    status = runClient(app);
    delete CorvanMainWindow::findIt();
    // The environment holds the main-window preferences for the window
    // without owning them.
    OvQMainWindowUserPrefs *windowPrefs = OvQEnv::getIt()->getMainWindowUserPrefs();
    OvQEnv::getIt()->setMainWindowUserPrefs(nullptr);
    delete windowPrefs;
    endThreads();
  }
  return status;
}
