// The main window's controls that stop robots, clicked with the mouse while
// a drive key repeats where the operator holds it (the robot list, the map),
// against two robots on scripted robot servers: a real press and release go
// to the control as the window system delivers them, the keyboard's repeat
// pairs in between, and each robot's server tells which stops it received.

#include "DrivenWindowTestSupport.h"

#include "CorvanPaneRouteSchedule.h"
#include "CorvanRobotList.h"
#include "OvQAction.h"
#include "OvQActionsRobot.h"
#include "OvQMessageBox.h"
#include "OvQHBox.h"
#include "OvQMapView.h"
#include "OvQPushButton.h"
#include "OvQToolBar.h"

#include "DrivenRobot.h"
#include "HeldKey.h"
#include "ManualClock.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const DriveRequest STOP_REQUEST{"stop", {}};
/// The key drive's stop: a zero drive.
const DriveRequest ZERO_DRIVE_REQUEST = ratioRequest("0", "0", "0", "0");

/// Where the operator holds Control+Up.
enum class HeldPlace
{
  ROBOT_LIST,
  MAP
};

/// The shown, active window of robot "Ares", with "Boreas" beside it in the
/// robot list; each robot's commands go over loopback to a scripted server
/// of its own, which offers the drives and the stop (Stop All stops each
/// robot then). The routes pane is the real one with its stop row below;
/// there is no delivery pane, and the audio/video pane is a stand-in. The
/// map's modifier filter is installed as the program installs it. The
/// parameter is the form in which the keyboard's repeat pairs reach Qt.
class MainWindowStopControlsTest : public TwoDrivenRobotsWindowFixture,
                                   public ::testing::WithParamInterface<HeldKey::Form>
{
protected:
  void SetUp() override
  {
    TwoDrivenRobotsWindowFixture::SetUp();
    prefs->setAddedItems({QStringLiteral("StopBelow")});
    CorvanMainWindow::setPaneMaker(
        [this](int paneId, int robotId, CorvanMainWindowUserPrefs *panePrefs, QWidget *parent) -> CorvanMainSplitterPane * {
          // Without a delivery pane the routes pane shows.
          if (paneId == CorvanMainWindow::ROUTE_SCHEDULE_PANE)
            return new CorvanPaneRouteSchedule(robotId, panePrefs, parent);
          if (paneId == CorvanMainWindow::DELIVERY_PANE)
            return nullptr;
          auto *pane = new StandInPane(paneId, robotId, panePrefs, parent);
          standIns << pane;
          return pane;
        });
    ASSERT_NO_FATAL_FAILURE(startDrivenRobots(100));
    // Stop All asks first; the question is answered through the hook.
    OvQOptionalMessageBox::resetShowMessages();

    makeWindow(aresRobot->robotId());
    showWindow(QSize(1000, 700));
    makeCurrent(aresRobot->robotId());
    // A robot without routes or goals hides the routes pane: shown as the
    // View menu shows it.
    prefs->setPaneVisible(CorvanMainWindow::ROUTE_SCHEDULE_PANE, true);
    ASSERT_NO_FATAL_FAILURE(activateDrivenWindow());
  }

  void TearDown() override
  {
    OvQMessageBox::setAnswerHook(nullptr);
    TwoDrivenRobotsWindowFixture::TearDown();
    OvQOptionalMessageBox::resetShowMessages();
  }

  QWidget *placeWidget(HeldPlace place) const
  {
    if (place == HeldPlace::ROBOT_LIST)
      return robotList;
    return mapView;
  }

public:
  OvQActionsRobot *robotActions() const
  {
    return qobject_cast<OvQActionsRobot *>(window->getActionSet(CorvanMainWindow::ROBOT_ACTIONS));
  }

  /// The robots pane's Stop All button.
  QWidget *stopAllButton() const { return window->findChild<OvQPushButton *>(QStringLiteral("stopAllButton")); }

  /// The Stop button of the robot tool bar.
  QWidget *toolBarStopButton() const
  {
    OvQToolBar *bar = window->getToolBar(CorvanMainWindow::ROBOT_TOOLBAR);
    OvQActionsRobot *actions = robotActions();
    return bar != nullptr && actions != nullptr ? bar->widgetForAction(actions->getStopRobotAction()) : nullptr;
  }

  /// The Stop button in the stop row of the routes pane.
  QWidget *routesPaneStopButton() const
  {
    auto *row = window->findChild<OvQHBox *>(QStringLiteral("stopRow"));
    return row != nullptr ? row->findChild<QToolButton *>() : nullptr;
  }

protected:
  static size_t stopCount(const std::vector<DriveRequest> &requests)
  {
    return static_cast<size_t>(std::count(requests.begin(), requests.end(), STOP_REQUEST));
  }
};

/// The same window, for cases without a held key (no form asked for).
class MainWindowStopControlsFocusTest : public MainWindowStopControlsTest
{
};

struct StopControlCase
{
  const char *what;
  std::function<QWidget *(MainWindowStopControlsTest &)> control;
  /// Whether the control stops every robot (after its question) or the
  /// current one.
  bool isStopAll;
};

} // namespace

// A click on a control that stops robots acts while a drive key repeats:
// the mouse press leaves the keyboard focus where the key is held, so the
// key's repeats neither move the focus on nor cancel the press, and the
// release clicks. Stop All asks its question and stops every robot; the
// tool bar's and the routes pane's Stop stop the current robot. The key
// itself goes on reaching the list or the map.
TEST_P(MainWindowStopControlsTest, AStopControlClickedWhileADriveKeyRepeatsStopsTheRobots)
{
  const StopControlCase controls[] = {
      {"Stop All of the robots pane", [](MainWindowStopControlsTest &t) { return t.stopAllButton(); }, true},
      {"Stop of the robot tool bar", [](MainWindowStopControlsTest &t) { return t.toolBarStopButton(); }, false},
      {"Stop of the routes pane", [](MainWindowStopControlsTest &t) { return t.routesPaneStopButton(); }, false},
  };
  const HeldPlace places[] = {HeldPlace::ROBOT_LIST, HeldPlace::MAP};
  for (const StopControlCase &c : controls)
  {
    for (HeldPlace place : places)
    {
      SCOPED_TRACE(std::string(c.what) + (place == HeldPlace::ROBOT_LIST ? ", key held in the robot list"
                                                                         : ", key held on the map"));
      QWidget *control = c.control(*this);
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(control->isVisible());
      ASSERT_TRUE(control->isEnabled());
      makeCurrent(aresRobot->robotId());
      ares.server.clearPackets();
      boreas.server.clearPackets();

      std::vector<QString> questions;
      OvQMessageBox::setAnswerHook([&questions](OvQMessageBox *box) {
        questions.push_back(box->text());
        box->button(0)->click();
      });

      QWidget *keyWidget = placeWidget(place);
      giveFocus(keyWidget);
      ManualClock clock;
      HeldKey controlKey(Qt::Key_Control);
      HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, [&clock](int msec) { clock.advance(msec); }, GetParam());
      controlKey.press();
      up.press();
      up.repeat(3);
      const QPoint middle = control->rect().center();
      QTest::mousePress(control, Qt::LeftButton, Qt::ControlModifier, middle);
      EXPECT_EQ(QApplication::focusWidget(), keyWidget);
      up.repeat(3);
      QTest::mouseRelease(control, Qt::LeftButton, Qt::ControlModifier, middle);
      processPostedEvents();
      OvQMessageBox::setAnswerHook(nullptr);
      // The question, when one came, has closed, and the window system
      // gives the window its activation back (the offscreen platform leaves
      // no window active): the focus is back where the key is held.
      if (QApplication::activeWindow() == nullptr)
        window->activateWindow();
      EXPECT_TRUE(waitGui([keyWidget] { return QApplication::focusWidget() == keyWidget; }));
      up.repeat(2);
      EXPECT_EQ(QApplication::focusWidget(), keyWidget);
      up.release();
      controlKey.release();

      const std::vector<DriveRequest> toAres = ares.received();
      const std::vector<DriveRequest> toBoreas = boreas.received();
      if (c.isStopAll)
        EXPECT_EQ(questions, std::vector<QString>{QStringLiteral("Stop <b>all</b> robots?")});
      else
        EXPECT_EQ(questions, std::vector<QString>{});
      EXPECT_EQ(stopCount(toAres), 1u);
      EXPECT_EQ(stopCount(toBoreas), c.isStopAll ? 1u : 0u);
      EXPECT_TRUE(std::all_of(toBoreas.begin(), toBoreas.end(),
                              [](const DriveRequest &request) { return request == STOP_REQUEST; }));
    }
  }
}

// Stop All's question opened by a click while Control+Up is held in the
// robot list: the drive stops as the question takes the keyboard, and the
// key's repeats, which the window system now sends to the question, and its
// release leave the question's focus on its default "No". The operator's
// Return then answers No: no robot is stopped by Stop All, none driven.
TEST_P(MainWindowStopControlsTest, StopAllsQuestionOpenedUnderAHeldDriveKeyKeepsItsDefaultButtonForReturn)
{
  QWidget *control = stopAllButton();
  ASSERT_NE(control, nullptr);
  makeCurrent(aresRobot->robotId());
  ares.server.clearPackets();
  boreas.server.clearPackets();
  giveFocus(robotList);
  ManualClock clock;
  const auto pass = [&clock](int msec) { clock.advance(msec); };
  HeldKey controlKey(Qt::Key_Control);
  HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, pass, GetParam());
  HeldKey returnKey(Qt::Key_Return, Qt::NoModifier, nullptr, pass, GetParam());

  bool isAsked = false;
  bool isDefaultFocusedAtOpen = false;
  bool isDefaultFocusedAfterRelease = false;
  std::vector<DriveRequest> toAresAtOpen;
  std::vector<int> answers;
  OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
    isAsked = true;
    QObject::connect(box, &OvQMessageBox::buttonClicked, [&answers](int button) { answers.push_back(button); });
    OvQPushButton *defaultButton = box->button(1);
    if (!waitGui([box] { return QApplication::activeWindow() == box; }) || defaultButton == nullptr)
      return;
    isDefaultFocusedAtOpen = QApplication::focusWidget() == defaultButton;
    // The robot stopped as the question took the keyboard.
    waitGui([this] {
      const std::vector<DriveRequest> now = ares.arrived();
      return !now.empty() && now.back() == ZERO_DRIVE_REQUEST;
    });
    toAresAtOpen = ares.arrived();
    // Would move the focus back to Yes.
    up.repeat(13);
    up.release();
    controlKey.release();
    isDefaultFocusedAfterRelease = QApplication::focusWidget() == defaultButton;
    returnKey.press();
    returnKey.release();
  });

  controlKey.press();
  up.press();
  up.repeat(3);
  const QPoint middle = control->rect().center();
  QTest::mouseClick(control, Qt::LeftButton, Qt::ControlModifier, middle);
  processPostedEvents();
  OvQMessageBox::setAnswerHook(nullptr);

  ASSERT_TRUE(isAsked);
  EXPECT_TRUE(isDefaultFocusedAtOpen);
  EXPECT_TRUE(isDefaultFocusedAfterRelease);
  EXPECT_EQ(answers, std::vector<int>{1});
  ASSERT_GE(toAresAtOpen.size(), 2u);
  EXPECT_EQ(toAresAtOpen.front(), ratioRequest("100", "0", "50", "0"));
  EXPECT_EQ(toAresAtOpen.back(), ZERO_DRIVE_REQUEST);
  EXPECT_EQ(ares.received(), toAresAtOpen);
  EXPECT_EQ(boreas.received(), std::vector<DriveRequest>{});
}

// Tab reaches Stop All: Shift+Tab from the widget after it in the Tab
// order goes to it, and Tab from it goes on to that widget. A click on it
// leaves the keyboard focus where it was (where a drive key may be held).
TEST_F(MainWindowStopControlsFocusTest, TabReachesStopAllButAClickLeavesTheFocusWhereItWas)
{
  QWidget *control = stopAllButton();
  ASSERT_NE(control, nullptr);
  QWidget *after = control->nextInFocusChain();
  while (after != control && !(after->isVisible() && after->isEnabled() && (after->focusPolicy() & Qt::TabFocus)))
    after = after->nextInFocusChain();
  ASSERT_NE(after, control);
  giveFocus(after);
  QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
  processPostedEvents();
  EXPECT_TRUE(control->hasFocus());
  if (control->hasFocus())
  {
    QTest::keyClick(control, Qt::Key_Tab);
    processPostedEvents();
    EXPECT_TRUE(after->hasFocus());
  }

  giveFocus(robotList);
  std::vector<QString> questions;
  OvQMessageBox::setAnswerHook([&questions](OvQMessageBox *box) {
    questions.push_back(box->text());
    box->button(1)->click();
  });
  const QPoint middle = control->rect().center();
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, middle);
  EXPECT_EQ(QApplication::focusWidget(), robotList);
  EXPECT_FALSE(control->hasFocus());
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, middle);
  processPostedEvents();
  OvQMessageBox::setAnswerHook(nullptr);
  EXPECT_EQ(questions, std::vector<QString>{QStringLiteral("Stop <b>all</b> robots?")});
  EXPECT_FALSE(control->hasFocus());
}

// Tab and Shift+Tab take the focus out of the robot list as out of any other
// widget of the window, whichever robot is current, and the current robot
// stays; Tab on from the list comes to Stop All.
TEST_F(MainWindowStopControlsFocusTest, TabAndShiftTabLeaveTheRobotListAndKeepTheCurrentRobot)
{
  QWidget *control = stopAllButton();
  ASSERT_NE(control, nullptr);
  struct Key
  {
    const char *what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Key keys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier}, {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier}};
  const auto isInList = [this] {
    QWidget *focus = QApplication::focusWidget();
    return focus != nullptr && (focus == robotList || robotList->isAncestorOf(focus));
  };
  const std::pair<const char *, TestFleetRobot *> robots[] = {{"Ares", aresRobot}, {"Boreas", boreasRobot}};
  for (const auto &robot : robots)
  {
    for (const Key &k : keys)
    {
      SCOPED_TRACE(std::string(k.what) + " on " + robot.first);
      const int robotId = robot.second->robotId();
      const int row = robotList->findRow(robotId);
      makeCurrent(robotId);
      ASSERT_TRUE(waitGui([&] { return robotList->currentRow() == row; }));
      giveFocus(robotList);
      QTest::keyClick(robotList, k.key, k.modifiers);
      processPostedEvents();
      EXPECT_FALSE(isInList());
      EXPECT_EQ(robotList->currentRow(), row);
      EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), robotId);
    }
  }

  // On from the list, never back into it, to Stop All.
  giveFocus(robotList);
  int widgetCount = 0;
  for (QWidget *w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain())
    ++widgetCount;
  for (int i = 0; i < widgetCount && !control->hasFocus(); ++i)
  {
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab);
    processPostedEvents();
    ASSERT_FALSE(isInList());
  }
  EXPECT_TRUE(control->hasFocus());
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), boreasRobot->robotId());
}

INSTANTIATE_TEST_SUITE_P(BothForms, MainWindowStopControlsTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
