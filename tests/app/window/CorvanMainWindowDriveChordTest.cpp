// The drive chord (Control with an arrow, and Control with Page Up, Page
// Down, Home or End) held or pressed with the focus on the window's controls
// that do not drive themselves: the speed slider, every button of the map
// tool bar, the goals list and its Go To button, the delivery pane's pickup
// list and the custom command box. Against two robots on scripted robot
// servers: nothing the operator chose changes, the focus stays, and only the
// current robot is driven, as from the robot list. And the throttle keys:
// a held one after its chord was broken waits for a new press.

#include "DrivenWindowTestSupport.h"

#include "CorvanPaneDelivery.h"
#include "CorvanPaneRouteSchedule.h"
#include "CorvanRouteTaskListView.h"
#include "CorvanRoutesGoalsBox2.h"
#include "OvQGoalListBox.h"
#include "OvQListBox.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQPushButton.h"
#include "OvQRobotStatusData.h"
#include "OvQToolBar.h"
#include "OvQToolBarRobotCommand.h"
#include "OvQToolRobotSay.h"

#include "DrivenRobot.h"
#include "HeldKey.h"
#include "ManualClock.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// A robot's map with the goals "Dock", "Lab" and "Office".
const char *const GOALS_MAP_TEXT = "2D-Map-Ex2\n"
                                   "MinPos: -3000 -3000\n"
                                   "MaxPos: 3000 3000\n"
                                   "NumPoints: 0\n"
                                   "Resolution: 100\n"
                                   "MapInfo: GoalType \"Name=Goal\"\n"
                                   "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Dock\"\n"
                                   "Vivaz: Goal 1500 0 0.000000 \"\" ICON \"Lab\"\n"
                                   "Vivaz: Goal 0 1500 0.000000 \"\" ICON \"Office\"\n"
                                   "DATA\n";

/// Which of the two panes the window shows beside the map.
enum class SidePane
{
  ROUTES,
  DELIVERY
};

/// How the tool bars came to float off the window.
enum class FloatedBy
{
  DRAG,        ///< dragged off by their handles
  SAVED_LAYOUT ///< brought back floating by the layout saved at the quit
};

/// What the operator chose in the window, and where the focus is.
struct Choices
{
  int speed = -1;
  int slider = -1;
  QString goal;
  QString pickup;
  QString command;
  QWidget *focus = nullptr;

  bool operator==(const Choices &other) const
  {
    return speed == other.speed && slider == other.slider && goal == other.goal && pickup == other.pickup &&
           command == other.command && focus == other.focus;
  }
};

std::ostream &operator<<(std::ostream &stream, const Choices &choices)
{
  return stream << "speed " << choices.speed << ", slider " << choices.slider << ", goal \""
                << choices.goal.toStdString() << "\", pickup \"" << choices.pickup.toStdString() << "\", command \""
                << choices.command.toStdString() << "\", focus "
                << (choices.focus != nullptr ? choices.focus->metaObject()->className() : "none") << " \""
                << (choices.focus != nullptr ? choices.focus->objectName().toStdString() : std::string()) << "\"";
}

/// The shown, active window of "Ares", with "Boreas" beside it, both on a
/// map with goals, both offering the ratio drive, the goals, deliveries,
/// the point on the map and the custom commands "dock", "wander" and "zap".
/// The custom command bar, hidden by default, is shown. The repeat pairs come
/// in the form of the parameter.
class DriveChordWindowTest : public TwoDrivenRobotsWindowFixture,
                             public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  static constexpr int SEND_INTERVAL_MS = 100;

  void TearDown() override
  {
    window.reset();
    TwoDrivenRobotsWindowFixture::TearDown();
    mapProducers.clear();
    forgetToolBars();
  }

  /// The window with the pane beside the map. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void startWindow(SidePane side)
  {
    CorvanMainWindow::setPaneMaker(
        [this, side](int paneId, int robotId, CorvanMainWindowUserPrefs *panePrefs,
                     QWidget *parent) -> CorvanMainSplitterPane * {
          if (paneId == CorvanMainWindow::ROUTE_SCHEDULE_PANE && side == SidePane::ROUTES)
            return new CorvanPaneRouteSchedule(robotId, panePrefs, parent);
          if (paneId == CorvanMainWindow::DELIVERY_PANE && side == SidePane::DELIVERY)
            return new CorvanPaneDelivery(robotId, panePrefs, parent);
          auto *pane = new StandInPane(paneId, robotId, panePrefs, parent);
          standIns << pane;
          return pane;
        });
    ASSERT_NO_FATAL_FAILURE(startDrivenRobots(SEND_INTERVAL_MS, {"ratioDrive", "stop", "gotoGoal", "gotoPose",
                                                                 "simpleCall", "simpleCallState", "netSay"}));
      for (TestFleetRobot *robot : {aresRobot, boreasRobot})
    {
      OvQMapData *map = addGoalsMap(QStringLiteral("goals%1.map").arg(robot->robotId()));
      robot->setDataTypes({QStringLiteral("mapData")});
      robot->setMapData(map);
      map->addRobotId(robot->robotId());
      robot->getRobotStatusData()->setDeliveryState(true, 0, "", "");
    }
    for (OvQClientRobotCommander *commander : {aresCommander, boreasCommander})
      for (const char *name : {"dock", "wander", "zap"})
        commander->addCustomCommand(QString::fromLatin1(name), QString(), false);
    processPostedEvents();

    makeWindow(aresRobot->robotId());
    showWindow(QSize(1100, 700));
    makeCurrent(aresRobot->robotId());
    ASSERT_NO_FATAL_FAILURE(activateDrivenWindow());
    ASSERT_NE(window->commandToolBar(), nullptr);
    window->commandToolBar()->show();
    processPostedEvents();
  }

  /// The window's state saved as at the program's quit, and the window
  /// made, shown and activated anew from it. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void restartWindow()
  {
    window->saveState();
    window.reset();
    // As at a start: no robot is current before the window is made.
    makeCurrent(0);
    makeWindow(aresRobot->robotId());
    showWindow(QSize(1100, 700));
    makeCurrent(aresRobot->robotId());
    ASSERT_NO_FATAL_FAILURE(activateDrivenWindow());
  }

  OvQMapData *addGoalsMap(const QString &name)
  {
    OvQMapId mapId(name);
    OvQMapData *map = OvQEnv::getIt()->createMapData(mapId, nullptr);
    mapIds.push_back(mapId);
    mapProducers.push_back(std::make_unique<TestMapProducer>());
    mapProducers.back()->bind(map, false);
    QString error;
    EXPECT_TRUE(mapProducers.back()->processMapText(GOALS_MAP_TEXT, &error)) << qPrintable(error);
    processPostedEvents();
    return map;
  }

  QAbstractSlider *speedSlider() const
  {
    return window->findChild<QAbstractSlider *>(QStringLiteral("throttleSlider"));
  }
  QTreeWidget *goalsList() const
  {
    auto *box = window->findChild<CorvanRoutesGoalsBox2 *>();
    return box != nullptr ? box->routeTaskListView() : nullptr;
  }
  QWidget *goToButton() const
  {
    auto *box = window->findChild<CorvanRoutesGoalsBox2 *>();
    return box != nullptr ? box->goToButton() : nullptr;
  }
  QListWidget *pickupList() const
  {
    auto *pane = window->findChild<CorvanPaneDelivery *>();
    return pane != nullptr && pane->goalListBox() != nullptr ? pane->goalListBox()->listBox() : nullptr;
  }
  QComboBox *commandBox() const
  {
    return window->commandToolBar() != nullptr ? window->commandToolBar()->findChild<QComboBox *>() : nullptr;
  }
  /// The buttons of the map tool bar that take the focus.
  QList<QWidget *> mapToolButtons() const
  {
    QList<QWidget *> buttons;
    OvQToolBar *bar = window->getToolBar(CorvanMainWindow::MAP_TOOLBAR);
    if (bar == nullptr)
      return buttons;
    for (QToolButton *button : bar->findChildren<QToolButton *>())
    {
      if (button->isVisible() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus) != 0)
        buttons << button;
    }
    return buttons;
  }

  /// Chooses the middle entry of each list and box, so that a key moving
  /// the choice either way shows.
  void chooseMiddleEntries()
  {
    if (QTreeWidget *goals = goalsList())
    {
      QTreeWidgetItem *lab = nullptr;
      for (QTreeWidgetItemIterator it(goals); *it != nullptr; ++it)
        if ((*it)->text(0) == QStringLiteral("Lab"))
          lab = *it;
      ASSERT_NE(lab, nullptr);
      goals->setCurrentItem(lab);
    }
    if (QListWidget *pickups = pickupList())
    {
      ASSERT_GE(pickups->count(), 3);
      pickups->setCurrentRow(1);
    }
    QComboBox *commands = commandBox();
    ASSERT_NE(commands, nullptr);
    const int wander = commands->findText(QStringLiteral("wander"));
    ASSERT_GE(wander, 1);
    ASSERT_LT(wander, commands->count() - 1);
    commands->setCurrentIndex(wander);
    speedSlider()->setValue(50);
    processPostedEvents();
  }

  Choices choices() const
  {
    Choices now;
    now.speed = OvQRobotCommander::getUserPrefs(true)->getKeyThrottleRatio();
    now.slider = speedSlider()->value();
    if (QTreeWidget *goals = goalsList())
      now.goal = goals->currentItem() != nullptr ? goals->currentItem()->text(0) : QString();
    if (QListWidget *pickups = pickupList())
      now.pickup = pickups->currentItem() != nullptr ? pickups->currentItem()->text() : QString();
    now.command = commandBox()->currentText();
    now.focus = QApplication::focusWidget();
    return now;
  }

  /// A key held where the focus is, its repeat pairs at the keyboard's
  /// pace on the manual clock.
  HeldKey heldKey(int qtKey, Qt::KeyboardModifiers modifiers)
  {
    return HeldKey(qtKey, modifiers, nullptr, [this](int msec) { clock.advance(msec); }, GetParam());
  }

  /// Every case of the table with the focus on each control: afterwards
  /// the choices and the focus are what they were, Boreas received nothing,
  /// and what Ares received ends in a stop, when it received anything.
  void checkChordsOn(const QList<QPair<QString, QWidget *>> &controls);

public:
  /// Control down, the key held for the time, Control up.
  void holdChord(int qtKey, int msec)
  {
    control.press();
    HeldKey key = heldKey(qtKey, Qt::ControlModifier);
    key.hold(msec);
    control.release();
  }

  /// Control down, the key pressed and let go at once, Control up.
  void pressChord(int qtKey) { holdChord(qtKey, 0); }

  /// Control+Up held, Control let go while Up stays down.
  void letGoOfControlMidHold()
  {
    control.press();
    HeldKey up = heldKey(Qt::Key_Up, Qt::ControlModifier);
    up.press();
    up.repeat(8);
    up.letGoOfModifier(control);
    up.repeat(25);
    up.release();
  }

  /// Control+Down held, Shift added while Down stays down.
  void addShiftMidHold()
  {
    control.press();
    HeldKey down = heldKey(Qt::Key_Down, Qt::ControlModifier);
    down.press();
    down.repeat(8);
    down.holdModifier(shift);
    down.repeat(10);
    down.release();
    shift.release();
    control.release();
  }

protected:
  ManualClock clock;
  HeldKey control{Qt::Key_Control};
  HeldKey shift{Qt::Key_Shift, Qt::ControlModifier};
  std::vector<std::unique_ptr<TestMapProducer>> mapProducers;
};

/// What the operator does with the chord.
struct ChordCase
{
  const char *what;
  std::function<void(DriveChordWindowTest &)> keys;
};

const std::vector<ChordCase> &chordCases()
{
  static const std::vector<ChordCase> cases = {
      {"Control+Up held 1.5 s", [](DriveChordWindowTest &t) { t.holdChord(Qt::Key_Up, 1500); }},
      {"Control+Down held 1.5 s", [](DriveChordWindowTest &t) { t.holdChord(Qt::Key_Down, 1500); }},
      {"Control+Left held 1 s", [](DriveChordWindowTest &t) { t.holdChord(Qt::Key_Left, 1000); }},
      {"Control+PageUp pressed", [](DriveChordWindowTest &t) { t.pressChord(Qt::Key_PageUp); }},
      {"Control+PageDown pressed", [](DriveChordWindowTest &t) { t.pressChord(Qt::Key_PageDown); }},
      {"Control+Home pressed", [](DriveChordWindowTest &t) { t.pressChord(Qt::Key_Home); }},
      {"Control+End pressed", [](DriveChordWindowTest &t) { t.pressChord(Qt::Key_End); }},
      {"Control let go mid-hold of Control+Up", [](DriveChordWindowTest &t) { t.letGoOfControlMidHold(); }},
      {"Shift added mid-hold of Control+Down", [](DriveChordWindowTest &t) { t.addShiftMidHold(); }},
  };
  return cases;
}

void DriveChordWindowTest::checkChordsOn(const QList<QPair<QString, QWidget *>> &controls)
{
  DriveChordWindowTest &test = *this;
  for (const auto &control : controls)
  {
    ASSERT_NE(control.second, nullptr) << control.first.toStdString();
    for (const ChordCase &chord : chordCases())
    {
      SCOPED_TRACE(control.first.toStdString() + ": " + chord.what);
      ASSERT_NO_FATAL_FAILURE(test.chooseMiddleEntries());
      MainWindowFixture::giveFocus(control.second);
      ASSERT_TRUE(control.second->hasFocus());
      test.ares.server.clearPackets();
      test.boreas.server.clearPackets();
      const Choices before = test.choices();

      chord.keys(test);

      EXPECT_EQ(test.choices(), before);
      EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), test.aresRobot->robotId());
      EXPECT_TRUE(test.boreas.received().empty());
      const std::vector<DriveRequest> received = test.ares.received();
      for (const DriveRequest &request : received)
        EXPECT_EQ(request.first, "ratioDrive");
      if (!received.empty())
      {
        EXPECT_EQ(received.back(), ratioRequest("0", "0", "0", "0"));
      }
    }
  }
}

} // namespace

// The chord from the speed slider, each button of the map tool bar, the
// goals list, its Go To button and the custom command box.
TEST_P(DriveChordWindowTest, TheChordChangesNoChoiceAndMovesNoFocusBesideTheRoutesPane)
{
  ASSERT_NO_FATAL_FAILURE(startWindow(SidePane::ROUTES));
  ASSERT_NO_FATAL_FAILURE(chooseMiddleEntries());
  QList<QPair<QString, QWidget *>> controls = {{"speed slider", speedSlider()},
                                               {"goals list", goalsList()},
                                               {"Go To button", goToButton()},
                                               {"command box", commandBox()}};
  const QList<QWidget *> buttons = mapToolButtons();
  EXPECT_GE(buttons.size(), 5);
  for (QWidget *button : buttons)
    controls << qMakePair(QStringLiteral("map tool button ") + static_cast<QToolButton *>(button)->text(), button);
  checkChordsOn(controls);
}

// The chord from the delivery pane's pickup list.
TEST_P(DriveChordWindowTest, TheChordChangesNoChoiceAndMovesNoFocusBesideTheDeliveryPane)
{
  ASSERT_NO_FATAL_FAILURE(startWindow(SidePane::DELIVERY));
  ASSERT_NO_FATAL_FAILURE(chooseMiddleEntries());
  checkChordsOn({{"pickup list", pickupList()}, {"speed slider", speedSlider()}});
}

// The chord held on the speed slider drives the current robot as from the
// robot list: forward while Up is held, then the stop.
TEST_P(DriveChordWindowTest, TheChordHeldOnTheSpeedSliderDrivesTheCurrentRobotAsFromTheList)
{
  ASSERT_NO_FATAL_FAILURE(startWindow(SidePane::ROUTES));
  giveFocus(speedSlider());
  ares.server.clearPackets();
  boreas.server.clearPackets();
  control.press();
  HeldKey up = heldKey(Qt::Key_Up, Qt::ControlModifier);
  up.press();
  up.repeat(10);
  const std::vector<DriveRequest> driving = ares.received();
  ASSERT_FALSE(driving.empty());
  EXPECT_EQ(driving.front(), ratioRequest("100", "0", "50", "0"));
  EXPECT_EQ(driving.back(), ratioRequest("100", "0", "50", "0"));
  up.release();
  control.release();
  EXPECT_EQ(ares.received().back(), ratioRequest("0", "0", "0", "0"));
  EXPECT_TRUE(boreas.received().empty());
  EXPECT_EQ(speedSlider()->value(), 50);
}

// The robot tool bar, with the speed slider, and the custom command bar
// dragged off the window by their handles, as the operator floats a bar, or
// brought back floating by the layout saved at the last quit: each is a
// window of its own, and the chord from the slider and from the command box
// drives the current robot as from the list and changes neither. Control+Up
// held drives at the speed of the slider, Control+PageUp leaves the slider
// where it was, and the next drive goes at the same speed.
TEST_P(DriveChordWindowTest, TheChordOnAFloatedToolBarDrivesTheCurrentRobotAndChangesNoChoice)
{
  ASSERT_NO_FATAL_FAILURE(startWindow(SidePane::ROUTES));
  for (const FloatedBy way : {FloatedBy::DRAG, FloatedBy::SAVED_LAYOUT})
  {
    SCOPED_TRACE(way == FloatedBy::DRAG ? "dragged off" : "restored floating");
    if (way == FloatedBy::DRAG)
    {
      for (QToolBar *bar : {static_cast<QToolBar *>(window->getToolBar(CorvanMainWindow::ROBOT_TOOLBAR)),
                            static_cast<QToolBar *>(window->commandToolBar())})
        ASSERT_NO_FATAL_FAILURE(dragOffWindow(bar));
    }
    else
      ASSERT_NO_FATAL_FAILURE(restartWindow());
    for (QWidget *floated : {static_cast<QWidget *>(speedSlider()), static_cast<QWidget *>(commandBox())})
    {
      ASSERT_NE(floated, nullptr);
      EXPECT_TRUE(floated->isVisible());
      EXPECT_TRUE(qobject_cast<QToolBar *>(floated->window()) != nullptr) << floated->window()->metaObject()->className();
    }
    ASSERT_NO_FATAL_FAILURE(chooseMiddleEntries());
    checkChordsOn({{"floated speed slider", speedSlider()}, {"floated command box", commandBox()}});

    for (QWidget *floated : {static_cast<QWidget *>(speedSlider()), static_cast<QWidget *>(commandBox())})
    {
      SCOPED_TRACE(floated->metaObject()->className());
      giveFocus(floated);
      ares.server.clearPackets();
      boreas.server.clearPackets();
      holdChord(Qt::Key_Up, 2000);
      pressChord(Qt::Key_PageUp);
      EXPECT_EQ(speedSlider()->value(), 50);
      EXPECT_EQ(commandBox()->currentText(), QStringLiteral("wander"));
      EXPECT_EQ(ares.receivedCount("wander"), 0u);
      std::vector<DriveRequest> received = ares.received();
      ASSERT_FALSE(received.empty());
      EXPECT_EQ(received.front(), ratioRequest("100", "0", "50", "0"));
      EXPECT_EQ(received.back(), ratioRequest("0", "0", "0", "0"));

      // The next drive, from the list, at the speed of before.
      giveFocus(robotList);
      ares.server.clearPackets();
      control.press();
      HeldKey up = heldKey(Qt::Key_Up, Qt::ControlModifier);
      up.press();
      received = ares.received();
      ASSERT_FALSE(received.empty());
      EXPECT_EQ(received.back(), ratioRequest("100", "0", "50", "0"));
      up.release();
      control.release();
      EXPECT_TRUE(boreas.received().empty());
    }
  }
}

// Control+F held; Control let go while F stays down, then pressed again:
// F's repeats raise the speed only while the chord of its press holds, in
// the robot list, on the map and on the speed slider.
TEST_P(DriveChordWindowTest, AThrottleKeyAfterABrokenChordWaitsForANewPress)
{
  ASSERT_NO_FATAL_FAILURE(startWindow(SidePane::ROUTES));
  const QList<QPair<const char *, QWidget *>> places = {
      {"robot list", robotList}, {"map", mapView}, {"speed slider", speedSlider()}};
  OvQRobotCommanderUserPrefs *commanderPrefs = OvQRobotCommander::getUserPrefs(true);
  for (const auto &place : places)
  {
    SCOPED_TRACE(place.first);
    commanderPrefs->setKeyThrottleRatio(30);
    giveFocus(place.second);
    control.press();
    HeldKey f = heldKey(Qt::Key_F, Qt::ControlModifier);
    f.press();
    f.repeat(6);
    const int raised = commanderPrefs->getKeyThrottleRatio();
    EXPECT_GT(raised, 35);
    f.letGoOfModifier(control);
    f.repeat(4);
    f.holdModifier(control);
    f.repeat(12);
    EXPECT_EQ(commanderPrefs->getKeyThrottleRatio(), raised);
    f.release();
    control.release();
    // A new press steps again.
    control.press();
    HeldKey again = heldKey(Qt::Key_F, Qt::ControlModifier);
    again.hold(0);
    control.release();
    EXPECT_EQ(commanderPrefs->getKeyThrottleRatio(), raised + 5);
    EXPECT_TRUE(boreas.received().empty());
  }
}

// A text field keeps its own word navigation: Control+Left and
// Control+Right in the robot tool bar's say box move its cursor by words and
// drive no robot.
TEST_P(DriveChordWindowTest, ATextFieldKeepsItsWordNavigation)
{
  ASSERT_NO_FATAL_FAILURE(startWindow(SidePane::ROUTES));
  auto *sayTool = window->findChild<OvQToolRobotSay *>();
  ASSERT_NE(sayTool, nullptr);
  QComboBox *sayBox = sayTool->findChild<QComboBox *>();
  ASSERT_NE(sayBox, nullptr);
  ASSERT_NE(sayBox->lineEdit(), nullptr);
  giveFocus(sayBox);
  sayBox->lineEdit()->setText(QStringLiteral("go to the lab"));
  sayBox->lineEdit()->setCursorPosition(13);
  ares.server.clearPackets();
  boreas.server.clearPackets();

  pressChord(Qt::Key_Left);
  EXPECT_EQ(sayBox->lineEdit()->cursorPosition(), 10);
  pressChord(Qt::Key_Left);
  EXPECT_EQ(sayBox->lineEdit()->cursorPosition(), 6);
  pressChord(Qt::Key_Right);
  EXPECT_EQ(sayBox->lineEdit()->cursorPosition(), 10);
  EXPECT_EQ(sayBox->lineEdit()->text(), QStringLiteral("go to the lab"));
  EXPECT_TRUE(ares.received().empty());
  EXPECT_TRUE(boreas.received().empty());
}

INSTANTIATE_TEST_SUITE_P(BothForms, DriveChordWindowTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
