#ifndef TOLVANE_TESTS_APP_WINDOW_MAINWINDOWTESTSUPPORT_H
#define TOLVANE_TESTS_APP_WINDOW_MAINWINDOWTESTSUPPORT_H

// What the main window's tests share: main-window preferences of the test's
// own (their dock layout file in a folder of the test), stand-ins for the
// panes the window does not make itself, robots with maps in the
// environment's registry, the scripted toolkit initializer, and the window,
// shown offscreen.

#include "CorvanMainSplitterPane.h"
#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanToolkitInitializer.h"
#include "InitializerTestSupport.h"
#include "OvQEnv.h"
#include "OvQInputCut.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMessageBox.h"
#include "OvQRobotData.h"
#include "OvQToolBarUserPrefs.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TempDir.h"
#include "TestRobotFleet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <list>
#include <memory>
#include <string>
#include <vector>

/// A pane of the given id with nothing in it, for the ids whose panes the
/// window does not make itself: it records the robots and the focus it is
/// given.
class StandInPane : public CorvanMainSplitterPane
{
public:
  StandInPane(int paneId, int robotId, CorvanMainWindowUserPrefs *prefs, QWidget *parent)
    : CorvanMainSplitterPane(robotId, prefs, parent), myPaneId(paneId)
  {
    setMinimumWidth(1);
  }

  int paneId() const override { return myPaneId; }
  QString caption() const override { return QStringLiteral("Pane %1").arg(myPaneId); }
  QString iconDir() const override { return QString(); }
  QString iconFile() const override { return QString(); }
  void setRobotId(int robotId) override { robotIds << robotId; }
  void setInitialFocus() override { ++focusCount; }
  void saveState() override { ++saveCount; }

  QList<int> robotIds;
  int focusCount = 0;
  int saveCount = 0;

private:
  int myPaneId;
};

/// A main window whose close only records that it happened: closing the real
/// one shuts the whole environment down, which the rest of the run needs.
class CloseRecordingWindow : public CorvanMainWindow
{
public:
  using CorvanMainWindow::CorvanMainWindow;
  int closeCount = 0;

protected:
  void closeEvent(QCloseEvent *event) override
  {
    ++closeCount;
    event->accept();
  }
};

/// Each test gets fresh main-window preferences (not read from the settings)
/// in the environment, a scripted initializer installed as the instance, and
/// leaves the environment as it found it: the window goes first, then every
/// toolkit the initializer made, the fleet's robots and the maps.
/// How the operator leaves the program.
enum class QuitWay
{
  QUIT_ENTRY,  ///< Alt+R, then Q in the Robot menu
  WINDOW_CLOSE ///< the window system's close of the window
};

class MainWindowFixture : public ::testing::Test
{
protected:
  static constexpr int WAIT_MS = 10000;

  MainWindowFixture() : myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId()) {}

  void SetUp() override
  {
    myPreviousPrefs = OvQEnv::getIt()->getMainWindowUserPrefs();
    prefs = std::make_unique<CorvanMainWindowUserPrefs>(false);
    prefs->setSettingsFileName(QString::fromStdString(folder.file("layout")));
    OvQEnv::getIt()->setMainWindowUserPrefs(prefs.get());
    initializer = std::make_unique<ScriptedInitializer>();
    CorvanToolkitInitializer::setIt(initializer.get());
  }

  void TearDown() override
  {
    window.reset();
    CorvanMainWindow::setPaneMaker(CorvanMainWindow::PaneMaker());
    OvQMessageBox::setAnswerHook(nullptr);
    shutDownMadeToolkits();
    fleet.reset();
    for (const OvQMapId &mapId : mapIds)
      OvQEnv::getIt()->deleteMapData(mapId);
    OvQEnv::getIt()->setMultiRobot(false);
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
    CorvanToolkitInitializer::setIt(nullptr);
    initializer.reset();
    OvQEnv::getIt()->setMainWindowUserPrefs(myPreviousPrefs);
    prefs.reset();
  }

  /// The routes, audio/video and delivery panes become stand-ins in windows
  /// made from now on.
  void useStandInPanes()
  {
    CorvanMainWindow::setPaneMaker(
        [this](int paneId, int robotId, CorvanMainWindowUserPrefs *panePrefs, QWidget *parent) {
          auto *pane = new StandInPane(paneId, robotId, panePrefs, parent);
          standIns << pane;
          return pane;
        });
  }

  /// The window for the robot (of the given class), not shown.
  template <class Window = CorvanMainWindow> Window &makeWindow(int robotId)
  {
    auto made = std::make_unique<Window>(robotId);
    Window &result = *made;
    window = std::move(made);
    return result;
  }

  /// Shows the window offscreen at the size and lets its first show run.
  void showWindow(const QSize &size = QSize(800, 500))
  {
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    processPostedEvents();
  }

  /// The bars' stored state as a new user has it: no bar shown, no button
  /// hidden.
  static void forgetToolBars()
  {
    for (const char *group : {"ToolBar/Map", "ToolBar/Robot", "ToolBar/RobotTools", "ToolBar/RobotDrive",
                              "ToolBar/MapPan", "/ToolBar/Commands"})
    {
      OvQToolBarUserPrefs barPrefs{QString::fromLatin1(group)};
      barPrefs.setVisible(false);
      barPrefs.setHiddenButtons(QStringList());
      barPrefs.saveState();
    }
  }

  /// The main window's bar dragged by its handle to well below its window
  /// and let go there, as the operator floats a bar: Qt unplugs it from its
  /// dock area and leaves it a window of its own. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  static void dragOffWindow(QToolBar *bar)
  {
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isMovable());
    ASSERT_EQ(bar->orientation(), Qt::Horizontal);
    QStyleOptionToolBar option;
    option.initFrom(bar);
    option.features = QStyleOptionToolBar::Movable;
    option.state |= QStyle::State_Horizontal;
    const QPoint handle = bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar).center();
    const QPoint grabbed = bar->mapToGlobal(handle);
    const QPoint away = grabbed + QPoint(40, bar->window()->height() + 200);
    auto send = [bar](QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(bar->mapFromGlobal(global)), QPointF(global), button, buttons,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, grabbed, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, away + QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, away + QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    processPostedEvents();
    ASSERT_TRUE(bar->isFloating());
    ASSERT_TRUE(bar->isVisible());
  }

  /// The fleet of robots without a connection, made on first use.
  TestRobotFleet &robots()
  {
    if (!fleet)
      fleet = std::make_unique<TestRobotFleet>();
    return *fleet;
  }

  /// A robot of the fleet (initialized and connected) with robot data, on
  /// the map when one is given: its server offers map data then.
  TestFleetRobot &addRobot(const QString &name, OvQMapData *mapData = nullptr)
  {
    const int robotId = OvQEnv::getIt()->getNextRobotId();
    TestFleetRobot &robot = robots().add(robotId, name, false, false);
    auto *robotData = new OvQRobotData(robotId, nullptr);
    robotData->setType(QStringLiteral("robotData"));
    robotData->setName(QStringLiteral("robot"));
    robotData->setInitialized(true);
    robot.stockRobotData(robotData);
    if (mapData != nullptr)
    {
      robot.setDataTypes({QStringLiteral("mapData")});
      robot.setMapData(mapData);
      mapData->addRobotId(robotId);
    }
    robot.setInit(true);
    robot.setConnected(true);
    processPostedEvents();
    return robot;
  }

  /// A map registered under the name with that many points in one scan;
  /// initialized unless asked not to be.
  OvQMapData *addMap(const QString &name, int pointCount, bool isInitialized = true)
  {
    OvQMapId mapId(name);
    OvQMapData *mapData = OvQEnv::getIt()->createMapData(mapId, nullptr);
    mapIds.push_back(mapId);
    mapData->lock("test");
    mapData->setScanTypes(std::list<std::string>{"SickLaser"});
    mapData->setNumPoints(pointCount, "SickLaser");
    mapData->setMinPos(QPoint(0, 0), "SickLaser");
    mapData->setMaxPos(QPoint(qMax(pointCount, 1000), 1000), "SickLaser");
    mapData->setResolution(10, "SickLaser");
    for (int i = 0; i < pointCount; ++i)
      mapData->addPointToScan(QPoint(i * 10, (i * 37) % 1000), "SickLaser");
    mapData->unlock("test");
    if (isInitialized)
      mapData->setInitialized(true);
    processPostedEvents();
    return mapData;
  }

  /// Makes the robot the program's current robot, as the robot list would
  /// at the operator's choice.
  static void makeCurrent(int robotId)
  {
    const OvQInputCut::OperatorChoice choice;
    OvQEnv::getIt()->setCurrentRobotId(robotId);
    processPostedEvents();
  }

  /// Gives the widget (or the widget it passes the focus to) the keyboard
  /// focus and waits until it has it. A popup that closed may have left the
  /// offscreen platform with no active window, so the widget's window is
  /// made active first, as a click on it would.
  static void giveFocus(QWidget *widget)
  {
    QWidget *widgetWindow = widget->window();
    widgetWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(widgetWindow));
    widget->setFocus();
    EXPECT_TRUE(processEventsUntil([widget] { return widget->hasFocus(); }));
  }

  static bool waitGui(const std::function<bool()> &condition, int timeoutMs = WAIT_MS)
  {
    return processEventsUntil(condition, timeoutMs);
  }

  /// Leaves the program the way the operator chose; false when the Robot
  /// menu did not open.
  bool quitAsOperator(QuitWay way)
  {
    if (way == QuitWay::WINDOW_CLOSE)
    {
      QCloseEvent close;
      QCoreApplication::sendEvent(window->windowHandle(), &close);
      // A close with an editor to ask leaves the questions to the event
      // loop: they come next.
      QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
      return true;
    }
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    const bool isMenuOpen = waitGui([] { return QApplication::activePopupWidget() != nullptr; });
    if (QWidget *menu = QApplication::activePopupWidget())
      QTest::keyClick(menu, Qt::Key_Q);
    return isMenuOpen;
  }

  /// The assertions the capture caught, a "logged: " line each, as a check
  /// in a child process lists its failures.
  static std::string loggedAssertions(const QtMessageCapture &messages)
  {
    std::string failures;
    for (const QString &message : messages.messages())
      if (message.contains(QLatin1String("ASSERT:")))
        failures += "logged: " + message.toStdString() + "\n";
    return failures;
  }

  TempDir folder{"tolvane-window"};
  std::unique_ptr<CorvanMainWindowUserPrefs> prefs;
  std::unique_ptr<ScriptedInitializer> initializer;
  std::unique_ptr<CorvanMainWindow> window;
  QList<QPointer<StandInPane>> standIns;
  std::unique_ptr<TestRobotFleet> fleet;
  std::vector<OvQMapId> mapIds;

private:
  /// Shuts down what the initializer made and waits until the environment
  /// has deleted it.
  void shutDownMadeToolkits()
  {
    const QList<QPointer<OvQRobotToolkit>> made = initializer->madeToolkits();
    for (const QPointer<OvQRobotToolkit> &toolkit : made)
    {
      if (toolkit.isNull())
        continue;
      if (!toolkit->isShuttingDown())
        toolkit->shutdown();
      if (!toolkit.isNull() && OvQEnv::getIt()->getToolkit(toolkit->robotId()) == toolkit.data())
        OvQEnv::getIt()->removeToolkit(toolkit->robotId());
    }
    waitUntilToolkitsDeleted(made, WAIT_MS);
    for (const QPointer<OvQRobotToolkit> &toolkit : made)
      delete toolkit.data();
  }

  int myPreviousRobotId;
  OvQMainWindowUserPrefs *myPreviousPrefs = nullptr;
};

#endif // TOLVANE_TESTS_APP_WINDOW_MAINWINDOWTESTSUPPORT_H
