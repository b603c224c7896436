// Pictures of the status dialogs for the eye: each dialog of the menus is
// made against the tests' robots in a state that shows what it is for and
// saved as a PNG into the folder given:
//
//   tolvane_dialog_gallery <folder>
//
// It runs on whatever display Qt is given (scripts/screenshots.sh runs it on
// its Xvfb display). It prints the path of every picture it saves and names
// every picture it could not make; the exit status is 1 if any is missing.
#include "CorvanHelpAboutDialog.h"
#include "CorvanLocationPrefsDialog.h"
#include "CorvanMapLocationsDialog.h"
#include "CorvanMapViewModeManager.h"
#include "CorvanMenuTools.h"
#include "CorvanMotorsStatusDialog.h"
#include "CorvanMultiRobotPrefsBox.h"
#include "CorvanRobotDockingStatusDialog.h"
#include "CorvanRobotLostStatusDialog.h"
#include "CorvanStartupOptions.h"
#include "CorvanStartupSteps.h"
#include "OvQArgTable.h"
#include "OvQConfigBox.h"
#include "OvQConfigDialog.h"
#include "OvQApplication.h"
#include "OvQCheckBox.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQLocationUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQPushButton.h"
#include "OvQRobotCommandDialog.h"
#include "OvQRobotFileEditBox.h"
#include "OvQRobotStatusData.h"
#include "OvQUserPrefsDialog.h"

#include "ConfigEditorTestSupport.h"
#include "QtWaitFor.h"
#include "RedirectSettings.h"
#include "RobotFileConfigRobot.h"
#include "StatusTestRobot.h"
#include "TempDir.h"
#include "dialogs/CustomCommandRobot.h"
#include "window/MainWindowTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>


namespace
{

const QString APP_CAPTION = QStringLiteral("Tolvane");
constexpr int ROBOT_ID = 471;

/// Where the pictures go, and which could not be made.
class Gallery
{
public:
  explicit Gallery(const QString &folder) : myFolder(folder) {}

  /// Shows the widget, lets it lay itself out and paint, and saves it as
  /// <name>.png. A widget that is not shown by then is named as missing.
  void save(QWidget *widget, const QString &name)
  {
    if (widget == nullptr)
    {
      missing(name, "not made");
      return;
    }
    if (!widget->isVisible())
      widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
    {
      missing(name, "never shown");
      return;
    }
    widget->raise();
    processPostedEvents();
    const QString path = QDir(myFolder).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path, "PNG"))
    {
      missing(name, "not written");
      return;
    }
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
  }

  void missing(const QString &name, const char *why)
  {
    std::fprintf(stderr, "dialog gallery: no picture of %s (%s)\n", qPrintable(name), why);
    myIsComplete = false;
  }

  /// Runs act, which opens a modal box, saves the box as <name>.png from
  /// the box's own event loop and closes it.
  void saveModalBox(const std::function<void()> &act, const QString &name)
  {
    bool isSeen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [this, &poll, &isSeen, &name] {
      QWidget *box = QApplication::activeModalWidget();
      if (box == nullptr)
        return;
      poll.stop();
      isSeen = true;
      save(box, name);
      if (auto *dialog = qobject_cast<QDialog *>(box))
        dialog->reject();
      else
        box->close();
    });
    poll.start();
    act();
    poll.stop();
    if (!isSeen)
      missing(name, "no box opened");
  }

  bool isComplete() const { return myIsComplete; }

private:
  QString myFolder;
  bool myIsComplete = true;
};

/// A main window of the tests' own (stand-in panes, a scripted initializer,
/// preferences of its own) for the dialogs that work with the window's map
/// pane; it leaves the environment as it found it.
class WindowScene : public MainWindowFixture
{
public:
  WindowScene() { SetUp(); }
  ~WindowScene() override { TearDown(); }

  /// A robot offering the given commands, its window shown and current.
  TestFleetRobot &openWindow(const QString &name, const QList<int> &commands, const QSize &size = QSize(800, 500))
  {
    useStandInPanes();
    TestFleetRobot &robot = addRobot(name);
    for (int command : commands)
      robot.commander().setState(command, true);
    makeWindow(robot.robotId());
    showWindow(size);
    makeCurrent(robot.robotId());
    return robot;
  }

  using MainWindowFixture::window;

private:
  void TestBody() override {}
};

// --- The dialogs ---------------------------------------------------------------

void motorsDisabled(Gallery &gallery)
{
  StatusTestRobot robot(ROBOT_ID, QStringLiteral("Ada"));
  robot.offerEnable();
  CorvanMotorsStatusDialog dialog(APP_CAPTION, ROBOT_ID);
  robot.reportMotors(3);
  gallery.save(&dialog, QStringLiteral("motors-disabled"));
}

void pendingShutdown(Gallery &gallery)
{
  struct Case
  {
    const char *name;
    bool isForced;
    int secs;
  };
  for (const Case &c : {Case{"shutdown-docking", true, 125}, Case{"shutdown-dock-unreachable", false, 47}})
  {
    StatusTestRobot robot(ROBOT_ID, QStringLiteral("Ada"), true, true);
    CorvanRobotDockingStatusDialog dialog(APP_CAPTION, ROBOT_ID);
    robot.reportShutdown(c.secs, c.isForced);
    gallery.save(&dialog, QString::fromLatin1(c.name));
  }
}

/// The lost robot: with "Localize to Point" offered the dialog shows its
/// localize page, without it only OK.
void robotLost(Gallery &gallery)
{
  struct Case
  {
    const char *name;
    bool isLocalizeOffered;
  };
  for (const Case &c : {Case{"robot-lost-localize", true}, Case{"robot-lost-ok", false}})
  {
    WindowScene scene;
    QList<int> commands;
    if (c.isLocalizeOffered)
      commands << OvQRobotCommands::LOCALIZE_TO_POINT;
    TestFleetRobot &robot = scene.openWindow(QStringLiteral("Ada"), commands);
    OvQRobotStatusData *status = robot.getRobotStatusData();
    status->setStatusAvailable(OvQRobotStatusData::STATUS_LOCALIZATION, true);
    status->setLocalizationState(0);
    auto *dialog = new CorvanRobotLostStatusDialog(APP_CAPTION, robot.robotId(), scene.window.get());
    processPostedEvents();
    status->setLocalizationScore(0.375);
    status->setLocalizationState(2);
    processEventsUntil([dialog] { return dialog->isVisible(); });
    if (dialog->isVisible())
      gallery.save(dialog, QString::fromLatin1(c.name));
    else
      gallery.missing(QString::fromLatin1(c.name), "the lost robot did not open it");
    delete dialog;
  }
}

void mapLocations(Gallery &gallery)
{
  WindowScene scene;
  TestFleetRobot &robot = scene.openWindow(QStringLiteral("Ada"), {OvQRobotCommands::CALL_TO_DELIVER});
  auto *dialog = new CorvanMapLocationsDialog(APP_CAPTION, robot.robotId(), scene.window.get());
  CorvanMapViewModeManager *modes = CorvanMapViewModeManager::getIt();
  if (modes != nullptr && modes->isSupported(CorvanMapViewModeManager::MAP_LOCATIONS_MODE))
  {
    modes->activate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);
    gallery.save(dialog, QStringLiteral("map-locations"));
    modes->deactivate(CorvanMapViewModeManager::MAP_LOCATIONS_MODE);
  }
  else
  {
    gallery.missing(QStringLiteral("map-locations"), "the map pane has no map-locations mode");
  }
  delete dialog;
}

void computerId(Gallery &gallery)
{
  OvQLocationUserPrefs *live = OvQEnv::getIt()->getLocationUserPrefs();
  if (live != nullptr)
    live->setComputerName(QStringLiteral("Front desk"));
  CorvanLocationPrefsDialog dialog(APP_CAPTION);
  gallery.save(&dialog, QStringLiteral("computer-id"));
}

void about(Gallery &gallery)
{
  CorvanHelpAboutDialog dialog(QStringLiteral("About ") + APP_CAPTION);
  gallery.save(&dialog, QStringLiteral("about"));
}

/// The window's tool bar customization, for a robot that offers what fills
/// the robot and map bars.
void customizeToolBars(Gallery &gallery)
{
  WindowScene scene;
  scene.openWindow(QStringLiteral("Ada"),
                   {OvQRobotCommands::STOP, OvQRobotCommands::DRIVE, OvQRobotCommands::GO_TO_GOAL,
                    OvQRobotCommands::GO_TO_POINT, OvQRobotCommands::DOCK, OvQRobotCommands::LOCALIZE_TO_POINT},
                   QSize(1000, 600));
  // The program's main widget is its window: the dialog offers the
  // window's label and icon options then.
  QWidget *previousMainWidget = OvQApplication::getApp()->mainWidget();
  OvQApplication::getApp()->setMainWidget(scene.window.get());
  scene.window->customize();
  gallery.save(scene.window->customizeDialog(), QStringLiteral("customize-toolbars"));
  if (scene.window->customizeDialog() != nullptr)
    scene.window->customizeDialog()->hide();
  OvQApplication::getApp()->setMainWidget(previousMainWidget);
}

/// Opens the Tools menu's preferences in the scene's window of robot "Ada",
/// in a program watching one robot or several. The Tools menu, or null
/// when the window has none, which is told as missing.
CorvanMenuTools *openPreferences(Gallery &gallery, WindowScene &scene, const QString &name, bool isMultiRobot)
{
  OvQEnv::getIt()->setMultiRobot(isMultiRobot);
  scene.openWindow(QStringLiteral("Ada"), {OvQRobotCommands::STOP});
  auto *tools = qobject_cast<CorvanMenuTools *>(scene.window->getMenu(CorvanMainWindow::TOOLS_MENU));
  if (tools == nullptr)
  {
    gallery.missing(name, "the window has no Tools menu");
    return nullptr;
  }
  tools->prefsAction()->trigger();
  return tools;
}

/// The Tools menu's preferences of a program watching several robots, open
/// at the page that chooses which robots the robot list highlights.
void multiRobotPreferences(Gallery &gallery)
{
  const QString name = QStringLiteral("preferences-multi-robot");
  WindowScene scene;
  CorvanMenuTools *tools = openPreferences(gallery, scene, name, true);
  if (tools == nullptr)
    return;
  OvQUserPrefsDialog *dialog = tools->prefsDialog();
  const QList<OvQUserPrefsBox *> pages = dialog != nullptr ? dialog->prefsBoxes() : QList<OvQUserPrefsBox *>();
  auto *page = pages.isEmpty() ? nullptr : qobject_cast<CorvanMultiRobotPrefsBox *>(pages.last());
  if (page == nullptr)
  {
    gallery.missing(name, "the dialog has no Multi-Robot page");
    return;
  }
  dialog->tabWidget()->setCurrentWidget(page);
  // An operator's choice: no notice of a lost robot connection.
  page->checkBoxes().at(2)->setChecked(false);
  gallery.save(dialog, name);
  dialog->reject();
}

/// The Tools menu's preferences of a program with one robot, at the Comm
/// page with TCP/IP only just ticked: the notice that the change waits for
/// the next start shows.
void tcpOnlyPreferences(Gallery &gallery)
{
  const QString name = QStringLiteral("preferences-tcp-only");
  WindowScene scene;
  CorvanMenuTools *tools = openPreferences(gallery, scene, name, false);
  if (tools == nullptr)
    return;
  OvQUserPrefsDialog *dialog = tools->prefsDialog();
  OvQClientRobotPrefsBox *page = nullptr;
  if (dialog != nullptr)
    for (OvQUserPrefsBox *box : dialog->prefsBoxes())
      if (auto *comm = qobject_cast<OvQClientRobotPrefsBox *>(box))
        page = comm;
  if (page == nullptr)
  {
    gallery.missing(name, "the dialog has no Comm page");
    return;
  }
  dialog->tabWidget()->setCurrentWidget(page);
  page->tcpOnlyCheckBox()->click();
  gallery.save(dialog, name);
  dialog->reject();
}

/// The robot's configuration editor, as the Tools menu opens it, with the
/// robot file parameter being edited: the robot file box in its cell. The
/// program's icons and choosers, as its start-up gives them.
void configRobotFile(Gallery &gallery)
{
  const QString name = QStringLiteral("config-robot-file");
  const QString oldIconPath = OvQEnv::getIt()->getIconPath();
  const QString iconDir = CorvanStartupSteps::findIconDir(QCoreApplication::applicationDirPath(), APP_CAPTION);
  if (!iconDir.isEmpty())
    OvQEnv::getIt()->setIconPath(iconDir);
  CorvanStartupSteps::installChoosers();
  RobotFileConfigRobot robot;
  if (robot.connect())
  {
    OvQConfigDialog dialog(robot.robotId(), nullptr, "configDialog", false, Qt::WindowFlags(), true, false);
    dialog.show();
    OvQConfigBox *box = dialog.configBox();
    processEventsUntil([box] { return !box->sectionItems().isEmpty(); }, RobotFileConfigRobot::WAIT_MS);
    const int row =
        ConfigEditorTest::makeParamCurrent(*box, QString::fromLatin1(RobotFileConfigRobot::MAP_PARAM));
    QWidget *cell = row >= 0 ? box->table()->cellWidget(row, OvQArgTable::VALUE_COLUMN) : nullptr;
    if (qobject_cast<OvQRobotFileEditBox *>(cell) != nullptr)
      gallery.save(&dialog, name);
    else
      gallery.missing(name, "the robot file cell has no robot file box");
  }
  else
  {
    gallery.missing(name, "the robot did not connect");
  }
  robot.release();
  OvQEnv::getIt()->setIconPath(oldIconPath);
}

/// The program's icons, as its start-up gives them, while it lives.
class ProgramIcons
{
public:
  ProgramIcons() : myOldIconPath(OvQEnv::getIt()->getIconPath())
  {
    const QString iconDir = CorvanStartupSteps::findIconDir(QCoreApplication::applicationDirPath(), APP_CAPTION);
    if (!iconDir.isEmpty())
      OvQEnv::getIt()->setIconPath(iconDir);
  }
  ~ProgramIcons() { OvQEnv::getIt()->setIconPath(myOldIconPath); }

private:
  QString myOldIconPath;
};

/// The configuration editor, open on a robot with a configuration, after
/// the operator made current a robot whose server offers none: the editor
/// says so.
void configNoConfiguration(Gallery &gallery)
{
  const QString name = QStringLiteral("config-no-configuration");
  ProgramIcons icons;
  CorvanStartupSteps::installChoosers();
  RobotFileConfigRobot robot;
  if (!robot.connect())
  {
    gallery.missing(name, "the robot did not connect");
    return;
  }
  {
    TestRobotToolkit bare(ROBOT_ID, QStringLiteral("Bea"));
    OvQEnv::getIt()->addToolkit(&bare);
    OvQEnv::getIt()->setCurrentRobotId(robot.robotId());
    OvQConfigDialog dialog(robot.robotId(), nullptr, "configDialog", false, Qt::WindowFlags(), true, false);
    dialog.show();
    OvQConfigBox *box = dialog.configBox();
    processEventsUntil([box] { return !box->sectionItems().isEmpty(); }, RobotFileConfigRobot::WAIT_MS);
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
    processEventsUntil([&dialog] { return dialog.robotId() == ROBOT_ID; });
    if (dialog.robotId() == ROBOT_ID)
      gallery.save(&dialog, name);
    else
      gallery.missing(name, "the editor did not follow the current robot");
    dialog.hide();
    OvQEnv::getIt()->setCurrentRobotId(0);
    OvQEnv::getIt()->removeToolkit(ROBOT_ID);
  }
  robot.release();
}

/// Custom Commands, Send of a command the robot lists but does not offer:
/// the warning box that says so.
void customCommandNotOffered(Gallery &gallery)
{
  const QString name = QStringLiteral("custom-command-not-offered");
  ProgramIcons icons;
  CustomCommandRobot robot(ROBOT_ID, QStringLiteral("Ada"));
  robot.commander().addCustomCommand(QStringLiteral("dockNow"), QStringLiteral("Drives to the dock and charges"),
                                     false);
  // Listed, not offered: the commander sends nothing.
  robot.setOffered({});
  robot.commander().refused = QStringList{QStringLiteral("dockNow")};
  OvQEnv *env = OvQEnv::getIt();
  OvQRobotCommandDialog dialog(ROBOT_ID, env->getIconSet("robot_command.png", "robot/"),
                               env->getPixmap("robot_command_plain.png", "robot/"),
                               env->getPixmap("robot_command_param.png", "robot/"),
                               QStringLiteral("%1 - Ada").arg(APP_CAPTION));
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog))
  {
    gallery.missing(name, "the Custom Commands dialog never showed");
    return;
  }
  gallery.saveModalBox([&dialog] { dialog.sendButton()->click(); }, name);
}

} // namespace

int main(int argc, char **argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder))
  {
    std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[1]);
    return 1;
  }
  TempDir settingsRoot("tolvane-gallery");
  redirectSettings(settingsRoot.path());
  bool isComplete;
  {
    OvQApplication app(argc, argv);
    // The name and version the program's start-up gives the environment.
    OvQEnv::getIt()->setAppName(APP_CAPTION);
    OvQEnv::getIt()->setAppVersion(QString::fromLatin1(CorvanStartupOptions::APP_VERSION));
    Gallery gallery(folder);
    const std::function<void(Gallery &)> pictures[] = {motorsDisabled, pendingShutdown, robotLost,
                                                        mapLocations,   computerId,      about,
                                                        customizeToolBars,
                                                        multiRobotPreferences, tcpOnlyPreferences,
                                                        configRobotFile, configNoConfiguration,
                                                        customCommandNotOffered};
    for (const auto &picture : pictures)
      picture(gallery);
    isComplete = gallery.isComplete();
  }
  return isComplete ? 0 : 1;
}
