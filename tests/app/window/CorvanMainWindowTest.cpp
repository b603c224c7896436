// The main window as one object and its layout: the singleton, the first
// show, the header, the order and widths of the panes, hiding and showing
// panes, and saving the layout.

#include "MainWindowTestSupport.h"

#include "CorvanPaneMap.h"
#include "FakeProducer.h"
#include "CorvanPaneRouteSchedule.h"
#include "CorvanPaneRobots.h"
#include "CorvanToolkitInitStatusMonitor.h"
#include "CorvanRobotMessages.h"
#include "OvQAuxTextTable.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotAuxTextProducer.h"
#include "OvQRobotBox.h"
#include "OvQScrollView.h"
#include "QtMessageCapture.h"
#include "ScheduleRobot.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {
class MainWindowTest : public MainWindowFixture
{
protected:
  /// The pane ids of the splitter's children left to right; a stacked
  /// column gives its panes top to bottom, in braces.
  QString splitterLayout() const
  {
    QStringList parts;
    QSplitter *splitter = window->splitter();
    for (int i = 0; i < splitter->count(); ++i)
    {
      QWidget *child = splitter->widget(i);
      if (auto *pane = qobject_cast<CorvanMainSplitterPane *>(child))
      {
        parts << QString::number(pane->paneId());
        continue;
      }
      QStringList stacked;
      for (QSplitter *column : child->findChildren<QSplitter *>())
      {
        for (int j = 0; j < column->count(); ++j)
        {
          if (auto *pane = qobject_cast<CorvanMainSplitterPane *>(column->widget(j)))
            stacked << QString::number(pane->paneId());
        }
      }
      parts << QStringLiteral("{%1}").arg(stacked.join(QLatin1Char(' ')));
    }
    return parts.join(QLatin1Char(' '));
  }

  /// A window for a robot the environment does not know, so that every
  /// pane is wanted: the robots pane through the forced multi-robot flag,
  /// the others because without a toolkit nothing rules them out.
  CorvanMainWindow &makeFiveWindow()
  {
    OvQEnv::getIt()->setMultiRobot(true);
    useStandInPanes();
    return makeWindow(UNKNOWN_ROBOT_ID);
  }

  static constexpr int UNKNOWN_ROBOT_ID = 9901;

  /// The producers of the robots' auxiliary texts, which outlive the robots
  /// (they go in the fixture's tear-down).
  std::list<CountingProducer<OvQRobotAuxTextProducer>> textProducers;
};
} // namespace

TEST_F(MainWindowTest, GetItMakesOneWindowForTheFirstRobotIdAndForgetsItWhenDeleted)
{
  ASSERT_EQ(CorvanMainWindow::findIt(), nullptr);
  CorvanMainWindow *made = CorvanMainWindow::getIt(7);
  ASSERT_NE(made, nullptr);
  window.reset(made);
  EXPECT_EQ(made->robotId(), 7);
  EXPECT_EQ(CorvanMainWindow::getIt(0), made);
  EXPECT_EQ(CorvanMainWindow::findIt(), made);

  window.reset();

  EXPECT_EQ(CorvanMainWindow::findIt(), nullptr);
}

TEST_F(MainWindowTest, GetItDuringConstructionAnswersNullWithItsLine)
{
  // A pane made while the window is built asks for the window.
  CorvanMainWindow *seen = reinterpret_cast<CorvanMainWindow *>(1);
  CorvanMainWindow::setPaneMaker([&seen](int, int, CorvanMainWindowUserPrefs *, QWidget *) {
    seen = CorvanMainWindow::getIt(0);
    return nullptr;
  });
  QtMessageCapture capture;

  CorvanMainWindow &made = makeWindow(UNKNOWN_ROBOT_ID);

  EXPECT_EQ(seen, nullptr);
  EXPECT_TRUE(capture.contains(
      QStringLiteral("CorvanMainWindow::getIt() called during the construction of the main window, returning NULL")));
  EXPECT_EQ(CorvanMainWindow::findIt(), &made);
}

TEST_F(MainWindowTest, EveryShowIsAnnouncedAndOnlyTheFirstCompletesStartupAndStartsTheMessageTimer)
{
  CorvanMainWindow &made = makeWindow(UNKNOWN_ROBOT_ID);
  QSignalSpy aboutToShow(&made, &CorvanMainWindow::aboutToShow);
  QWidget splashStandIn;
  initializer->setStatusDisplay(&splashStandIn);
  // A message of the whole application waits while the window is hidden.
  made.showServerOnlyMessage(0);
  ASSERT_TRUE(made.isMessagePending(0));
  EXPECT_FALSE(made.isMessageVisible(0));

  showWindow();
  made.hide();
  made.show();
  processPostedEvents();

  EXPECT_EQ(aboutToShow.count(), 2);
  EXPECT_TRUE(initializer->isStartupComplete());
  EXPECT_EQ(initializer->getStatusWidget(), static_cast<QObject *>(initializer->getStatusMonitor()));
  // The message timer runs once, a little after the first show, and shows
  // what waited.
  EXPECT_TRUE(waitGui([&made] { return made.isMessageVisible(0); }));
  EXPECT_FALSE(made.isMessagePending(0));
  made.hideAllMessageBoxes(0);
}

TEST_F(MainWindowTest, HeaderHoldsTheStatusAndModeBoxesOfTheRobotUnlessHidden)
{
  struct Case
  {
    QStringList hidden;
    int boxCount;
    int firstRows;
    bool isHeaderShown;
  };
  const Case cases[] = {
      {{}, 2, OvQRobotBox::ROW_STATUS, true},
      {{QStringLiteral("RobotMode")}, 1, OvQRobotBox::ROW_STATUS, true},
      {{QStringLiteral("RobotStatus")}, 1, OvQRobotBox::ROW_MODE, true},
      {{QStringLiteral("Header")}, 2, OvQRobotBox::ROW_STATUS, false},
  };
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.hidden.join(QLatin1Char(',')).toStdString());
    prefs->setHiddenItems(c.hidden);
    CorvanMainWindow &made = makeWindow(robot.robotId());
    showWindow();

    const QList<OvQRobotBox *> boxes = made.robotBoxes();
    ASSERT_EQ(boxes.size(), c.boxCount);
    EXPECT_EQ(boxes.front()->statusEdit() != nullptr, c.firstRows == OvQRobotBox::ROW_STATUS);
    EXPECT_EQ(boxes.front()->modeEdit() != nullptr, c.firstRows == OvQRobotBox::ROW_MODE);
    for (OvQRobotBox *box : boxes)
      EXPECT_EQ(box->getRobotData(), robot.getRobotData());
    EXPECT_EQ(made.header()->isVisible(), c.isHeaderShown);
    // The header lies above the panes.
    if (c.isHeaderShown)
    {
      EXPECT_LT(made.header()->geometry().top(), made.splitter()->geometry().top());
    }
    window.reset();
  }
}

TEST_F(MainWindowTest, MenuBarAndStatusBarHideOnRequest)
{
  prefs->setHiddenItems({QStringLiteral("menubar"), QStringLiteral("STATUSBAR")});
  CorvanMainWindow &made = makeWindow(UNKNOWN_ROBOT_ID);
  showWindow();

  EXPECT_FALSE(made.menuBar()->isVisible());
  EXPECT_FALSE(made.statusBar()->isVisible());
}

TEST_F(MainWindowTest, PaneLayoutOrdersTheCameraAndMapPanes)
{
  struct Case
  {
    int paneLayout;
    QList<int> order;
    bool isReported;
  };
  const Case cases[] = {
      {1, {0, 4, 1, 2, 3}, false},
      {2, {0, 4, 1, 3, 2}, false},
      {3, {0, 4, 1, 3, 2}, false},
      {0, {0, 4, 1, 2, 3}, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.paneLayout);
    prefs->setPaneLayout(c.paneLayout);
    QtMessageCapture capture;
    CorvanMainWindow &made = makeFiveWindow();

    EXPECT_EQ(made.paneOrder(), c.order);
    QStringList expected;
    for (int paneId : c.order)
      expected << QString::number(paneId);
    EXPECT_EQ(splitterLayout(), expected.join(QLatin1Char(' ')));
    EXPECT_EQ(capture.contains(QStringLiteral("(paneLayout & CAMERA_CENTERED) != 0")), c.isReported);
    EXPECT_EQ(made.availablePaneCount(), 5);
    EXPECT_EQ(made.visiblePaneCount(), 5);
    window.reset();
  }
}

TEST_F(MainWindowTest, VideoAboveOrBelowStacksTheRoutesAndCameraPanesInOneColumn)
{
  struct Case
  {
    QString added;
    QList<int> order;
    QString layout;
  };
  const Case cases[] = {
      {QStringLiteral("VideoAbove"), {0, 4, 2, 1, 3}, QStringLiteral("0 4 {2 1} 3")},
      {QStringLiteral("VideoBelow"), {0, 4, 1, 2, 3}, QStringLiteral("0 4 {1 2} 3")},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.added.toStdString());
    prefs->setAddedItems({c.added});
    CorvanMainWindow &made = makeFiveWindow();

    EXPECT_EQ(made.paneOrder(), c.order);
    EXPECT_EQ(splitterLayout(), c.layout);
    window.reset();
  }
}

TEST_F(MainWindowTest, ARobotOfItsOwnGetsTheRoutesAndMapPanesAndAFleetAddsTheRobotsPane)
{
  TestFleetRobot &first = addRobot(QStringLiteral("Rover"));
  CorvanMainWindow &single = makeWindow(first.robotId());
  EXPECT_EQ(splitterLayout(), QStringLiteral("1 3"));
  EXPECT_NE(qobject_cast<CorvanPaneMap *>(single.getPane(CorvanMainWindow::MAP_PANE)), nullptr);
  EXPECT_NE(qobject_cast<CorvanPaneRouteSchedule *>(single.getPane(CorvanMainWindow::ROUTE_SCHEDULE_PANE)),
            nullptr);
  EXPECT_EQ(single.getPane(CorvanMainWindow::ROBOTS_PANE), nullptr);
  EXPECT_EQ(single.availablePaneCount(), 2);
  // Without routes, a schedule or goals there is nothing to show in it.
  EXPECT_FALSE(prefs->isPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE));
  window.reset();

  addRobot(QStringLiteral("Scout"));
  CorvanMainWindow &multi = makeWindow(first.robotId());
  EXPECT_EQ(splitterLayout(), QStringLiteral("0 1 3"));
  EXPECT_NE(qobject_cast<CorvanPaneRobots *>(multi.getPane(CorvanMainWindow::ROBOTS_PANE)), nullptr);
  EXPECT_EQ(multi.availablePaneCount(), 3);
  // No cameras, no audio and no delivery command: neither of their panes.
  for (int paneId : {2, 4, -1, 5})
    EXPECT_EQ(multi.getPane(paneId), nullptr) << paneId;
}

TEST_F(MainWindowTest, MapPaneFirstShownTakesWhatTheOtherStoredWidthsLeaveButNeverLessThanFifty)
{
  struct Case
  {
    int routesWidth;
    int deliveryWidth;
    int cameraWidth;
    int mapWidth;
  };
  const Case cases[] = {
      {150, 0, 300, 550},
      {400, 250, 300, 50},
      {600, 300, 500, 50},
  };
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.mapWidth);
    prefs->setPaneWidth(CorvanMainWindow::ROUTE_SCHEDULE_PANE, c.routesWidth);
    prefs->setPaneWidth(CorvanMainWindow::DELIVERY_PANE, c.deliveryWidth);
    prefs->setPaneWidth(CorvanMainWindow::AUDIO_VIDEO_PANE, c.cameraWidth);
    prefs->setPaneWidth(CorvanMainWindow::MAP_PANE, 1);
    makeWindow(robot.robotId());

    EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::MAP_PANE), c.mapWidth);
    window.reset();
  }
}

TEST_F(MainWindowTest, StoredWidthsGoToTheSplitterOnePerChildAndAHiddenPaneGetsOne)
{
  prefs->setAddedItems({QStringLiteral("VideoBelow")});
  prefs->setPaneWidth(CorvanMainWindow::ROBOTS_PANE, 120);
  prefs->setPaneWidth(CorvanMainWindow::DELIVERY_PANE, 90);
  prefs->setPaneWidth(CorvanMainWindow::ROUTE_SCHEDULE_PANE, 210);
  prefs->setPaneWidth(CorvanMainWindow::AUDIO_VIDEO_PANE, 170);
  prefs->setPaneWidth(CorvanMainWindow::MAP_PANE, 400);
  prefs->setPaneVisible(CorvanMainWindow::DELIVERY_PANE, false);
  CorvanMainWindow &made = makeFiveWindow();
  showWindow(QSize(790, 500));

  // The stacked column takes its first pane's width; the map keeps its own,
  // not the camera pane's. The splitter then shares out what is left of
  // the window (the robots pane has a width of its own at least).
  const QList<int> sizes = made.splitter()->sizes();
  ASSERT_EQ(sizes.size(), 4);
  EXPECT_GE(sizes[0], 120);
  EXPECT_EQ(sizes[1], 0);
  EXPECT_NEAR(sizes[2], 210, 20);
  EXPECT_NEAR(sizes[3], 400, 30);
  EXPECT_EQ(made.visiblePaneCount(), 4);
  EXPECT_TRUE(made.getPane(CorvanMainWindow::DELIVERY_PANE)->isHidden());
}

TEST_F(MainWindowTest, SavingStoresEachPanesWidthFromItsOwnSplitterEntryAndTheStackedOnesKeepTheirOwn)
{
  prefs->setAddedItems({QStringLiteral("VideoAbove")});
  CorvanMainWindow &made = makeFiveWindow();
  showWindow(QSize(790, 500));
  made.splitter()->setSizes({100, 80, 150, 400});
  processPostedEvents();
  const QList<int> sizes = made.splitter()->sizes();
  QtMessageCapture capture;

  made.saveState();

  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::ROBOTS_PANE), sizes[0]);
  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::DELIVERY_PANE), sizes[1]);
  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::AUDIO_VIDEO_PANE),
            made.getPane(CorvanMainWindow::AUDIO_VIDEO_PANE)->width());
  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::ROUTE_SCHEDULE_PANE),
            made.getPane(CorvanMainWindow::ROUTE_SCHEDULE_PANE)->width());
  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::MAP_PANE), sizes[3]);
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT")));
  // Every pane saved its own layout once.
  for (const QPointer<StandInPane> &pane : standIns)
    EXPECT_EQ(pane->saveCount, 1) << pane->paneId();
}

TEST_F(MainWindowTest, SavingStoresTheGeometryAndZeroForPanesNotMade)
{
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  prefs->setPaneWidth(CorvanMainWindow::DELIVERY_PANE, 333);
  CorvanMainWindow &made = makeWindow(robot.robotId());
  showWindow(QSize(640, 420));
  made.move(30, 40);
  processPostedEvents();

  made.saveState();

  EXPECT_EQ(prefs->getWidth(), 640);
  EXPECT_EQ(prefs->getHeight(), 420);
  EXPECT_EQ(prefs->getX(), made.x());
  EXPECT_EQ(prefs->getY(), made.y());
  EXPECT_FALSE(prefs->isMaximized());
  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::DELIVERY_PANE), 0);
  const int mapIndex = made.splitter()->indexOf(made.getPane(CorvanMainWindow::MAP_PANE));
  ASSERT_GE(mapIndex, 0);
  EXPECT_EQ(prefs->paneWidth(CorvanMainWindow::MAP_PANE), made.splitter()->sizes().at(mapIndex));
  // The robot that was current is what the preferences remember.
  EXPECT_EQ(prefs->currentRobot(), QString());
  makeCurrent(robot.robotId());
  EXPECT_EQ(prefs->currentRobot(), QStringLiteral("Rover"));
}

TEST_F(MainWindowTest, SavingStoresTheLabelsAndIconSizeTheWindowShowsHoweverTheyWereSwitched)
{
  TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
  CorvanMainWindow &made = makeWindow(robot.robotId());
  // The view actions and the customise dialog switch the window's own tool
  // button style and icon size.
  for (bool isOn : {true, false})
  {
    SCOPED_TRACE(isOn);
    made.setToolButtonStyle(isOn ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    const int small = made.style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, &made);
    const int side = isOn ? small + 8 : small;
    made.setIconSize(QSize(side, side));
    EXPECT_EQ(isOn, made.usesTextLabel());
    EXPECT_EQ(isOn, made.usesBigPixmaps());

    made.saveState();
    EXPECT_EQ(isOn, prefs->isShowToolBarLabels());
    EXPECT_EQ(isOn, prefs->isShowLargeIcons());
  }
}

TEST_F(MainWindowTest, DockLayoutIsWrittenToThePreferencesFileAndReadBack)
{
  CorvanMainWindow &first = makeWindow(UNKNOWN_ROBOT_ID);
  auto *bar = new QToolBar(QStringLiteral("Test bar"), &first);
  bar->setObjectName(QStringLiteral("TestBar"));
  first.addToolBar(Qt::LeftToolBarArea, bar);
  showWindow();
  first.saveState();

  const QString fileName = prefs->getSettingsFileName(true);
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), first.QMainWindow::saveState());
  file.close();
  window.reset();

  // The bytes are a layout: a bar of that name goes back where it was left.
  CorvanMainWindow &second = makeWindow(UNKNOWN_ROBOT_ID);
  auto *secondBar = new QToolBar(QStringLiteral("Test bar"), &second);
  secondBar->setObjectName(QStringLiteral("TestBar"));
  second.addToolBar(Qt::TopToolBarArea, secondBar);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(second.restoreState(file.readAll()));
  EXPECT_EQ(second.toolBarArea(secondBar), Qt::LeftToolBarArea);
}

TEST_F(MainWindowTest, UnreadableOrGarbledDockLayoutFileIsIgnored)
{
  const std::string path = folder.write("layout", "not a layout at all");
  CorvanMainWindow &made = makeWindow(UNKNOWN_ROBOT_ID);
  showWindow();
  EXPECT_TRUE(made.isVisible());
  window.reset();

  prefs->setSettingsFileName(QString::fromStdString(folder.file("missing/dir/layout")));
  CorvanMainWindow &other = makeWindow(UNKNOWN_ROBOT_ID);
  other.saveState();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.file("missing/dir/layout"))));
}

TEST_F(MainWindowTest, HidingAPaneFromTheFullLayoutSavesItFirstAndASecondHideDoesNot)
{
  CorvanMainWindow &made = makeFiveWindow();
  showWindow();
  QtMessageCapture capture;

  prefs->setPaneVisible(CorvanMainWindow::DELIVERY_PANE, false);
  EXPECT_EQ(capture.messages().count(QStringLiteral("CorvanMainWindow::saveState()")), 1);
  EXPECT_TRUE(made.getPane(CorvanMainWindow::DELIVERY_PANE)->isHidden());
  EXPECT_EQ(made.visiblePaneCount(), 4);
  EXPECT_TRUE(QFile::exists(prefs->getSettingsFileName(true)));

  prefs->setPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE, false);
  EXPECT_EQ(capture.messages().count(QStringLiteral("CorvanMainWindow::saveState()")), 1);
  EXPECT_EQ(made.visiblePaneCount(), 3);

  // The preferences announce every call: a repeated hide changes nothing.
  prefs->setPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE, false);
  EXPECT_EQ(made.visiblePaneCount(), 3);

  prefs->setPaneVisible(CorvanMainWindow::DELIVERY_PANE, true);
  prefs->setPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE, true);
  EXPECT_EQ(made.visiblePaneCount(), 5);
  // With all shown again, the next hide saves again.
  prefs->setPaneVisible(CorvanMainWindow::MAP_PANE, false);
  EXPECT_EQ(capture.messages().count(QStringLiteral("CorvanMainWindow::saveState()")), 2);
}

TEST_F(MainWindowTest, PaneShownAgainIsAtLeastFiftyWideAndBadIdsAreReported)
{
  CorvanMainWindow &made = makeFiveWindow();
  showWindow();
  prefs->setPaneVisible(CorvanMainWindow::DELIVERY_PANE, false);
  CorvanMainSplitterPane *delivery = made.getPane(CorvanMainWindow::DELIVERY_PANE);
  delivery->resize(3, delivery->height());

  prefs->setPaneVisible(CorvanMainWindow::DELIVERY_PANE, true);
  processPostedEvents();
  EXPECT_FALSE(delivery->isHidden());
  EXPECT_GE(delivery->width(), CorvanMainWindow::MIN_PANE_WIDTH);

  QtMessageCapture capture;
  made.handlePaneVisibleChanged(5, false);
  made.handlePaneVisibleChanged(-1, true);
  EXPECT_EQ(capture.count(QStringLiteral("(paneId >= 0) && (paneId < PANE_COUNT)")), 2);
  EXPECT_EQ(made.visiblePaneCount(), 5);
}

TEST_F(MainWindowTest, InitialFocusGoesToTheFirstShownOfRobotsDeliveryRoutesAndMap)
{
  prefs->setPaneVisible(CorvanMainWindow::ROBOTS_PANE, false);
  prefs->setPaneVisible(CorvanMainWindow::DELIVERY_PANE, false);
  CorvanMainWindow &made = makeFiveWindow();
  showWindow();

  StandInPane *routes = static_cast<StandInPane *>(made.getPane(CorvanMainWindow::ROUTE_SCHEDULE_PANE));
  StandInPane *delivery = static_cast<StandInPane *>(made.getPane(CorvanMainWindow::DELIVERY_PANE));
  EXPECT_EQ(routes->focusCount, 1);
  EXPECT_EQ(delivery->focusCount, 0);
  made.hide();
  made.show();
  EXPECT_EQ(routes->focusCount, 1) << "only the first show";
}

TEST_F(MainWindowTest, AStoredWindowLargerThanTheScreenIsFittedToIt)
{
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  prefs->setWidth(screen.width() + 200);
  prefs->setHeight(screen.height());
  prefs->setX(100);
  prefs->setY(100);
  QtMessageCapture capture;

  CorvanMainWindow &made = makeWindow(UNKNOWN_ROBOT_ID);

  EXPECT_EQ(made.width(), screen.width() - 10);
  EXPECT_EQ(made.height(), screen.height());
  EXPECT_EQ(made.pos(), QPoint(5, 100));
  EXPECT_TRUE(capture.contains(QStringLiteral("CorvanMainWindow::init() reducing width from %1 to %2")
                                   .arg(screen.width() + 200)
                                   .arg(screen.width())));
  EXPECT_FALSE(capture.contains(QStringLiteral("reducing height")));
}

namespace
{
/// A central server "hub" and a robot "sub" behind it, known to the
/// environment until the end of the test.
struct CentralServerAndRobot
{
  CentralServerAndRobot(int serverId, int robotId)
    : hubId(serverId), subId(robotId), hub(serverId, QStringLiteral("hub"), serverId),
      sub(robotId, QStringLiteral("sub"), serverId)
  {
    hub.setCentralServer(true);
    for (ScheduleRobot *robot : {&hub, &sub})
      OvQEnv::getIt()->addToolkit(robot);
  }
  ~CentralServerAndRobot()
  {
    for (int robotId : {hubId, subId})
      OvQEnv::getIt()->removeToolkit(robotId);
    processPostedEvents();
  }
  const int hubId;
  const int subId;
  ScheduleRobot hub;
  ScheduleRobot sub;
};
} // namespace

// The central server's paused message is the application's, kept under
// robot 0: it goes when the server's toolkit shuts down, while scheduling
// is still paused.
TEST_F(MainWindowTest, PausedMessageOfACentralServerGoesWhenTheServersToolkitShutsDown)
{
  const int hubId = 9913;
  const int subId = 9914;
  CentralServerAndRobot robots(hubId, subId);
  CorvanMainWindow &made = makeFiveWindow();
  showWindow();
  made.showSchedulerPausedMessage(subId);
  CorvanRobotMessages::MessageInfo *info =
      made.robotMessages()->findMessageInfo(0, CorvanRobotMessages::SCHEDULER_PAUSED);
  ASSERT_NE(info, nullptr);
  QPointer<OvQMessageBox> paused = info->myBox.data();
  ASSERT_TRUE(paused->isVisible());

  // A robot behind the server goes: the server's schedule is still paused.
  OvQEnv::getIt()->removeToolkit(subId);
  processPostedEvents();
  ASSERT_FALSE(paused.isNull());
  EXPECT_TRUE(paused->isVisible());

  OvQEnv::getIt()->removeToolkit(hubId);
  processPostedEvents();
  EXPECT_EQ(made.robotMessages()->findMessageInfo(0, CorvanRobotMessages::SCHEDULER_PAUSED), nullptr);
  EXPECT_TRUE(paused.isNull() || !paused->isVisible());
  flushDeletes();
  EXPECT_TRUE(paused.isNull());
}

TEST_F(MainWindowTest, PausedMessageOfACentralServersScheduleClosesOnceSchedulingResumes)
{
  const int hubId = 9911;
  const int subId = 9912;
  CentralServerAndRobot robots(hubId, subId);
  CorvanMainWindow &made = makeFiveWindow();
  showWindow();

  // The central server reports its schedule itself, or through a robot
  // behind it.
  for (int reporterId : {hubId, subId})
  {
    SCOPED_TRACE(reporterId);
    made.showSchedulerPausedMessage(reporterId);
    CorvanRobotMessages::MessageInfo *info =
        made.robotMessages()->findMessageInfo(0, CorvanRobotMessages::SCHEDULER_PAUSED);
    ASSERT_NE(info, nullptr);
    QPointer<OvQMessageBox> paused = info->myBox.data();
    ASSERT_TRUE(paused->isVisible());

    made.hideSchedulerPausedMessage(reporterId);

    EXPECT_TRUE(paused->text().contains(QStringLiteral("Scheduling on central server hub has been resumed")))
        << qPrintable(paused->text());
    EXPECT_TRUE(waitGui([&paused] { return paused.isNull() || !paused->isVisible(); }));
  }
}

/// A window size, and the robot's texts in the columns chosen, under the map
/// (the window's only pane) with the details shown; which of the details
/// area's scroll bars the row needs there.
struct DetailsRowCase
{
  const char *name;
  QSize windowSize;
  int textCount;
  int columnCount;
  bool isScrolledDown;
  bool isScrolledAcross;
};

TEST_F(MainWindowTest, TheDetailsRowShowsWholeWhereThereIsRoomAndElseScrollsAsAWhole)
{
  const DetailsRowCase cases[] = {
      {"default size, a column of eight texts", QSize(1000, 600), 8, 1, false, false},
      {"default size, a column of thirty texts", QSize(1000, 600), 30, 1, true, false},
      {"a narrow window", QSize(500, 600), 2, 1, false, true},
      {"a large window, three columns", QSize(1800, 1000), 8, 3, false, false},
  };
  int caseNumber = 0;
  for (const DetailsRowCase &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new operator's preferences each time: none of the last window's
    // widths and divisions.
    window.reset();
    prefs = std::make_unique<CorvanMainWindowUserPrefs>(false);
    prefs->setSettingsFileName(QString::fromStdString(folder.file("layout")));
    OvQEnv::getIt()->setMainWindowUserPrefs(prefs.get());
    prefs->setDetailsVisible(true);
    prefs->setCustomVisible(true);
    prefs->setCustomColCount(c.columnCount);
    // The map pane as wide as the window: the robots of the earlier cases
    // make a fleet, whose list is not shown either.
    prefs->setPaneVisible(CorvanMainWindow::ROBOTS_PANE, false);
    prefs->setPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE, false);
    OvQMapData *map = addMap(QStringLiteral("details%1.map").arg(++caseNumber), 10);
    TestFleetRobot &robot = addRobot(QStringLiteral("Rover%1").arg(caseNumber), map);
    // Texts as a robot's server names them, wider than a short label.
    textProducers.emplace_back();
    auto *texts = new OvQRobotAuxTextData(robot.robotId(), &textProducers.back());
    texts->setCount(c.textCount);
    for (int i = 0; i < c.textCount; ++i)
    {
      texts->setLabel(i, QStringLiteral("Battery state of charge %1").arg(i).toLatin1().constData());
      texts->setText(i, QStringLiteral("87.5 %, charging %1").arg(i).toLatin1().constData());
    }
    texts->setInitialized(true);
    robot.stockAuxTextData(texts);
    makeWindow(robot.robotId());
    showWindow(c.windowSize);
    makeCurrent(robot.robotId());
    processPostedEvents();

    auto *mapPane = qobject_cast<CorvanPaneMap *>(window->getPane(CorvanMainWindow::MAP_PANE));
    ASSERT_NE(mapPane, nullptr);
    OvQScrollView *area = mapPane->detailsScrollView();
    QWidget *row = area->widget();
    QWidget *viewport = area->viewport();
    ASSERT_NE(row, nullptr);
    // The map keeps the larger part of the pane.
    const QList<int> sizes = mapPane->splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GE(sizes.at(0), sizes.at(1));

    // Nothing in the row is squeezed: every table shows all its rows, with
    // no scroll bar of its own, and the row is as large as it asks.
    int shownTables = 0;
    for (OvQAuxTextTable *table : mapPane->customTables())
    {
      if (!table->isVisible())
        continue;
      ++shownTables;
      EXPECT_EQ(table->height(), table->verticalHeader()->length() + 2 * table->frameWidth());
      EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    }
    EXPECT_EQ(shownTables, std::min(c.textCount, c.columnCount));
    EXPECT_GE(row->width(), row->sizeHint().width());
    EXPECT_GE(row->height(), row->sizeHint().height());

    // Where the row does not fit, the area scrolls it, and the scroll bar
    // reaches its far end; where it fits, no scroll bar shows.
    QScrollBar *down = area->verticalScrollBar();
    QScrollBar *across = area->horizontalScrollBar();
    EXPECT_EQ(down->isVisible(), c.isScrolledDown);
    EXPECT_EQ(across->isVisible(), c.isScrolledAcross);
    EXPECT_EQ(row->sizeHint().height() > viewport->height(), c.isScrolledDown)
        << row->sizeHint().height() << " in " << viewport->height();
    EXPECT_EQ(row->sizeHint().width() > viewport->width(), c.isScrolledAcross)
        << row->sizeHint().width() << " in " << viewport->width();
    if (c.isScrolledDown)
    {
      EXPECT_EQ(down->maximum(), row->height() - viewport->height());
    }
    if (c.isScrolledAcross)
    {
      EXPECT_EQ(across->maximum(), row->width() - viewport->width());
    }
  }
}
