// The map's modes in the main window against two networked robots, each
// logged in to a scripted robot server of its own that offers every
// feature: the modifier modes held from the keyboard take nothing from it
// and open nothing, and a mode armed to send the robot on the next click
// ends with its robot's loss and with the stop key, but not with a robot
// the operator chooses.

#include "MainWindowTestSupport.h"

#include "CorvanActionsRobotTools.h"
#include "CorvanMapViewModeFilter.h"
#include "CorvanMapViewModeManager.h"
#include "CorvanPaneMap.h"
#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "CorvanRobotLostStatusDialog.h"
#include "CorvanToolBarMap.h"
#include "OvQAction.h"
#include "OvQMapView.h"
#include "OvQMessageBox.h"
#include "OvQToolButton.h"

#include "HeldKey.h"
#include "MessageBoxAnswers.h"
#include "ScriptedRobotServer.h"

#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
typedef CorvanMapViewModeManager Modes;

const OvQUserInfo MAP_MODES_OPERATOR(QStringLiteral("operator"), QString());

/// The requests that drive a robot from the keyboard.
const char *const KEY_DRIVES[] = {"ratioDrive", "driveJoystick"};
} // namespace

/// Ares and Boreas, networked robots on the known map that offer every
/// feature (going to a point, localizing, the localization state), in a
/// shown window on Ares, with the map's modifier filter made after the
/// window and installed as the program does.
class MapModesWindowTest : public MainWindowFixture
{
protected:
  void TearDown() override
  {
    if (myModeFilter)
      qApp->removeEventFilter(myModeFilter.get());
    myModeFilter.reset();
    MainWindowFixture::TearDown();
    OvQOptionalMessageBox::resetShowMessages();
    // The robots went with the fixture (those still connected said
    // goodbye) before their servers stop.
    for (const auto &server : servers)
      server->stop();
    servers.clear();
    robotIds.clear();
  }

  /// Connects the two robots, shows the window on the first with the other
  /// in the list, and installs the filter. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void startRobots()
  {
    ScriptedRobotServer::Profile profile;
    profile.hasMap = true;
    profile.hasEveryFeature = true;
    for (int i = 0; i < 2; ++i)
    {
      auto server = std::make_unique<ScriptedRobotServer>();
      server->offerRobotProfile(profile);
      ASSERT_TRUE(server->start());
      const QString serverText = QStringLiteral("127.0.0.1:%1").arg(server->port());
      servers.push_back(std::move(server));
      const int robotId = initializer->connectToRobot(MAP_MODES_OPERATOR, OvQRobotServerInfo(serverText));
      ASSERT_NE(robotId, 0);
      robotIds.push_back(robotId);
    }
    ASSERT_TRUE(waitGui([this] {
      for (int robotId : robotIds)
      {
        OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
        if (toolkit == nullptr || !toolkit->isInitialized() || !toolkit->isConnected())
          return false;
      }
      return true;
    }));
    OvQEnv::getIt()->setMultiRobot(true);
    makeWindow(robotIds[0]);
    showWindow(QSize(1000, 700));
    makeCurrent(robotIds[0]);
    // The program makes the filter once the window is there: both
    // modifiers then enter the mode of "Localize to Point".
    myModeFilter = std::make_unique<CorvanMapViewModeFilter>();
    qApp->installEventFilter(myModeFilter.get());

    robotList = window->findChild<CorvanRobotList *>();
    mapView = window->findChild<OvQMapView *>();
    auto *mapPane = window->findChild<CorvanPaneMap *>();
    ASSERT_NE(robotList, nullptr);
    ASSERT_NE(mapView, nullptr);
    ASSERT_NE(mapPane, nullptr);
    modes = mapPane->modeManager();
    ASSERT_NE(modes, nullptr);
    ASSERT_TRUE(waitGui([this] { return robotList->rowCount() == 2; }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  ScriptedRobotServer &server(int index) { return *servers.at(index); }

  /// How many requests of the name the robot's server received.
  size_t received(int index, const char *name) { return server(index).countCommand(server(index).commandOf(name)); }

  size_t keyDrives(int index)
  {
    size_t count = 0;
    for (const char *name : KEY_DRIVES)
      count += received(index, name);
    return count;
  }

  /// A plain left click on the map, away from its items.
  void clickMap()
  {
    const QPoint pixel(mapView->width() / 2 + 7, mapView->height() / 2 + 5);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    {
      QMouseEvent event(type, QPointF(pixel), QPointF(mapView->mapToGlobal(pixel)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(mapView, &event);
      processPostedEvents();
    }
  }

  /// The stop key pressed in the window, where the focus is.
  void pressEscape()
  {
    HeldKey escape(Qt::Key_Escape, Qt::NoModifier, window.get());
    escape.followFocus();
    escape.press();
    escape.release();
  }

  /// Everything the robot was sent before has arrived: the stop key, sent
  /// after it, has.
  void stopAndWait(int index)
  {
    const size_t stopsBefore = received(index, "stop");
    pressEscape();
    ASSERT_TRUE(server(index).waitForCommand(server(index).commandOf("stop"), stopsBefore + 1));
  }

  /// The window's top-level windows but the main window that are shown.
  QStringList otherWindowsShown() const
  {
    QStringList shown;
    for (QWidget *topLevel : QApplication::topLevelWidgets())
    {
      if (topLevel != window.get() && topLevel->isVisible() && topLevel->isWindow() &&
          !topLevel->inherits("QToolBar"))
        shown << QString::fromLatin1(topLevel->metaObject()->className()) + QLatin1Char(' ') +
                     topLevel->windowTitle();
    }
    return shown;
  }

  std::vector<std::unique_ptr<ScriptedRobotServer>> servers;
  std::vector<int> robotIds;
  CorvanRobotList *robotList = nullptr;
  OvQMapView *mapView = nullptr;
  Modes *modes = nullptr;

private:
  std::unique_ptr<CorvanMapViewModeFilter> myModeFilter;
};

// --- Modifier modes held from the keyboard ---------------------------------

namespace {
enum class MapModesPlace
{
  ROBOT_LIST,
  MAP
};

/// How the operator comes to hold Control and Shift together.
enum class BothModifiers
{
  /// Control pressed, Shift pressed, both let go, Shift first.
  CONTROL_THEN_SHIFT,
  /// Up held with Control, Shift added (a slip), then Up, Shift and Control
  /// let go.
  SHIFT_ADDED_TO_CONTROL_UP
};

struct HeldModeCase
{
  const char *what;
  MapModesPlace place;
  BothModifiers keys;
};
} // namespace

// Control and Shift held together localize on a click of the map while
// they are down, and nothing else: the focus stays where the operator
// works, no window opens over the robot list for the mode (so no key held
// meanwhile lands in one), the next Control+Up drives the current robot,
// and a Space, a Return and a plain click afterwards localize nothing.
TEST_F(MapModesWindowTest, ControlAndShiftHeldTakeNothingFromTheKeyboardAndOpenNothing)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_TRUE(modes->isSupported(Modes::LOCALIZE_MODE));
  // The robot reports its localization: the localize dialog is made, and
  // "Localize to Point" switches the mode the dialog follows.
  ASSERT_TRUE(waitGui([this] { return window->findChild<CorvanRobotLostStatusDialog *>() != nullptr; }));
  auto *lostDialog = window->findChild<CorvanRobotLostStatusDialog *>();
  auto *tools = qobject_cast<CorvanActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->localizeMode(), static_cast<int>(Modes::LOCALIZE_MODE));

  const HeldModeCase cases[] = {
      {"in the robot list", MapModesPlace::ROBOT_LIST, BothModifiers::CONTROL_THEN_SHIFT},
      {"on the map", MapModesPlace::MAP, BothModifiers::CONTROL_THEN_SHIFT},
      {"in the robot list, Shift added to Control+Up", MapModesPlace::ROBOT_LIST,
       BothModifiers::SHIFT_ADDED_TO_CONTROL_UP},
      {"on the map, Shift added to Control+Up", MapModesPlace::MAP, BothModifiers::SHIFT_ADDED_TO_CONTROL_UP},
  };
  for (HeldKey::Form form : {HeldKey::Form::Marked, HeldKey::Form::Unmarked})
  {
    for (const HeldModeCase &c : cases)
    {
      SCOPED_TRACE(std::string(c.what) + (form == HeldKey::Form::Marked ? ", marked" : ", unmarked"));
      QWidget *place = c.place == MapModesPlace::ROBOT_LIST ? static_cast<QWidget *>(robotList) : mapView;
      giveFocus(place);
      const QStringList shownBefore = otherWindowsShown();
      const std::function<void(int)> pass;
      HeldKey control(Qt::Key_Control, Qt::NoModifier, nullptr, pass, form);
      HeldKey shift(Qt::Key_Shift, Qt::ControlModifier, nullptr, pass, form);
      bool wasLocalizing = false;
      if (c.keys == BothModifiers::CONTROL_THEN_SHIFT)
      {
        control.press();
        shift.press();
        wasLocalizing = modes->isActive(Modes::LOCALIZE_MODE);
        shift.repeat(20);
        EXPECT_EQ(QApplication::focusWidget(), place);
        shift.release();
        control.release();
      }
      else
      {
        control.press();
        HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, pass, form);
        up.press();
        up.repeat(5);
        up.holdModifier(shift);
        wasLocalizing = modes->isActive(Modes::LOCALIZE_MODE);
        up.repeat(20);
        EXPECT_EQ(QApplication::focusWidget(), place);
        up.release();
        shift.release();
        control.release();
      }
      processPostedEvents();

      EXPECT_TRUE(wasLocalizing) << "both modifiers enter the localize mode while held";
      EXPECT_FALSE(modes->isActive(Modes::LOCALIZE_MODE));
      EXPECT_EQ(QApplication::focusWidget(), place);
      EXPECT_EQ(QApplication::activeWindow(), window.get());
      EXPECT_FALSE(lostDialog->isVisible());
      EXPECT_EQ(otherWindowsShown(), shownBefore);

      // The next Control+Up drives the current robot.
      const size_t drivesBefore = keyDrives(0);
      HeldKey controlAgain(Qt::Key_Control, Qt::NoModifier, nullptr, pass, form);
      HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, pass, form);
      controlAgain.press();
      up.press();
      EXPECT_TRUE(waitGui([&] { return keyDrives(0) > drivesBefore; })) << "the next Control+Up drove nothing";
      up.release();
      controlAgain.release();
      EXPECT_EQ(keyDrives(1), 0u);

      // Keys that would work "Localize to Point" where it had the focus,
      // and a click of the map, localize nothing.
      for (int key : {Qt::Key_Space, Qt::Key_Return})
      {
        HeldKey plain(key, Qt::NoModifier, nullptr, pass, form);
        plain.press();
        plain.release();
      }
      EXPECT_FALSE(modes->isActive(Modes::LOCALIZE_MODE));
      clickMap();
      ASSERT_NO_FATAL_FAILURE(stopAndWait(0));
      giveFocus(place);
      EXPECT_EQ(received(0, "localizeToPose"), 0u);
      EXPECT_EQ(received(1, "localizeToPose"), 0u);
    }
  }
}

// The mode the dialog is for still opens it when the operator turns it on
// from "Localize to Point".
TEST_F(MapModesWindowTest, LocalizeToPointTurnedOnByTheOperatorOpensTheLocalizeDialog)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_TRUE(waitGui([this] { return window->findChild<CorvanRobotLostStatusDialog *>() != nullptr; }));
  auto *lostDialog = window->findChild<CorvanRobotLostStatusDialog *>();
  auto *tools = qobject_cast<CorvanActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
  ASSERT_NE(tools, nullptr);

  tools->localizeToPointAction()->trigger();
  processPostedEvents();

  EXPECT_TRUE(modes->isActive(Modes::LOCALIZE_MODE));
  EXPECT_TRUE(lostDialog->isVisible());
  EXPECT_TRUE(lostDialog->localizeButton()->isChecked());
  // Only a click works its toggle.
  EXPECT_EQ(lostDialog->localizeButton()->focusPolicy(), Qt::NoFocus);
  lostDialog->doneButton()->click();
  processPostedEvents();
  EXPECT_FALSE(modes->isActive(Modes::LOCALIZE_MODE));
}

// --- Modes armed to send the robot -----------------------------------------

namespace {
/// How the operator arms the map to send the current robot on the next
/// click.
enum class SendMode
{
  SEND_ROBOT,
  LOCALIZE_TO_POINT
};

struct ArmedLossCase
{
  const char *what;
  SendMode mode;
  /// The answer to the lost-connection box (MessageBoxAnswers).
  int answer;
};
} // namespace

class MapModesSendWindowTest : public MapModesWindowTest
{
protected:
  /// Turns the mode on as the operator does: the Send Robot button, or
  /// "Localize to Point".
  void arm(SendMode mode)
  {
    if (mode == SendMode::SEND_ROBOT)
    {
      auto *mapBar = window->findChild<CorvanToolBarMap *>();
      ASSERT_NE(mapBar, nullptr);
      ASSERT_NE(mapBar->sendRobotButton(), nullptr);
      mapBar->sendRobotButton()->click();
      processPostedEvents();
      ASSERT_TRUE(modes->isActive(Modes::GO_TO_POINT_MODE));
      return;
    }
    auto *tools =
        qobject_cast<CorvanActionsRobotTools *>(window->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
    ASSERT_NE(tools, nullptr);
    tools->localizeToPointAction()->trigger();
    processPostedEvents();
    ASSERT_TRUE(modes->isActive(static_cast<Modes::ModeType>(tools->localizeMode())));
  }

  static const char *requestOf(SendMode mode)
  {
    return mode == SendMode::SEND_ROBOT ? "gotoPose" : "localizeToPose";
  }

  bool isArmed() const
  {
    return modes->isActive(Modes::GO_TO_POINT_MODE) || modes->isActive(Modes::LOCALIZE_ONCE_MODE) ||
           modes->isActive(Modes::LOCALIZE_MODE);
  }

  /// The Send Robot button shows the mode.
  bool isSendRobotButtonOn() const
  {
    auto *mapBar = window->findChild<CorvanToolBarMap *>();
    return mapBar != nullptr && mapBar->sendRobotButton() != nullptr && mapBar->sendRobotButton()->isChecked();
  }
};

// The current robot is lost while a mode waits to send it on the next
// click: whatever the answer to its box, the program makes the other robot
// current by itself, and the next plain click on the map sends no robot
// anywhere.
TEST_F(MapModesSendWindowTest, AModeArmedToSendTheRobotEndsWhenTheRobotIsLost)
{
  const ArmedLossCase cases[] = {
      {"Send Robot, OK", SendMode::SEND_ROBOT, 2},
      {"Send Robot, Re-Connect", SendMode::SEND_ROBOT, 0},
      {"Send Robot, Escape", SendMode::SEND_ROBOT, MessageBoxAnswers::ESCAPE},
      {"Send Robot, Return", SendMode::SEND_ROBOT, MessageBoxAnswers::RETURN},
      {"Localize to Point, OK", SendMode::LOCALIZE_TO_POINT, 2},
      {"Localize to Point, Re-Connect", SendMode::LOCALIZE_TO_POINT, 0},
  };
  for (const ArmedLossCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(startRobots());
    ASSERT_NO_FATAL_FAILURE(arm(c.mode));
    MessageBoxAnswers answers(c.answer);

    server(0).closeClient();

    ASSERT_TRUE(waitGui([&] { return answers.count() == 1 && OvQEnv::getIt()->getCurrentRobotId() == robotIds[1]; }));
    processPostedEvents();
    EXPECT_FALSE(isArmed());
    EXPECT_FALSE(isSendRobotButtonOn());
    clickMap();
    ASSERT_NO_FATAL_FAILURE(stopAndWait(1));
    EXPECT_EQ(received(1, requestOf(c.mode)), 0u);
    EXPECT_EQ(received(0, requestOf(c.mode)), 0u);
  }
}

// The stop key stops the robot and disarms the map: the next click sends it
// nowhere.
TEST_F(MapModesSendWindowTest, TheStopKeyEndsAModeArmedToSendTheRobot)
{
  for (SendMode mode : {SendMode::SEND_ROBOT, SendMode::LOCALIZE_TO_POINT})
  {
    SCOPED_TRACE(requestOf(mode));
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(startRobots());
    ASSERT_NO_FATAL_FAILURE(arm(mode));
    giveFocus(mapView);

    ASSERT_NO_FATAL_FAILURE(stopAndWait(0));
    EXPECT_FALSE(isArmed());
    EXPECT_FALSE(isSendRobotButtonOn());
    giveFocus(mapView);
    clickMap();
    ASSERT_NO_FATAL_FAILURE(stopAndWait(0));
    EXPECT_EQ(received(0, requestOf(mode)), 0u);
    EXPECT_EQ(received(1, requestOf(mode)), 0u);
  }
}

// A robot the operator chooses in the list while Send Robot is on keeps
// the mode: the next click sends the chosen robot, and only it.
TEST_F(MapModesSendWindowTest, ARobotTheOperatorChoosesWhileSendRobotIsOnKeepsTheMode)
{
  ASSERT_NO_FATAL_FAILURE(startRobots());
  ASSERT_NO_FATAL_FAILURE(arm(SendMode::SEND_ROBOT));
  CorvanRobotListItem *item = robotList->itemAt(robotList->findRow(robotIds[1]));
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(4, item->height() - 4));
  ASSERT_TRUE(waitGui([this] { return OvQEnv::getIt()->getCurrentRobotId() == robotIds[1]; }));
  processPostedEvents();

  EXPECT_TRUE(modes->isActive(Modes::GO_TO_POINT_MODE));
  EXPECT_TRUE(isSendRobotButtonOn());
  clickMap();
  EXPECT_TRUE(server(1).waitForCommand(server(1).commandOf("gotoPose"), 1));
  ASSERT_NO_FATAL_FAILURE(stopAndWait(1));
  EXPECT_EQ(received(1, "gotoPose"), 1u);
  EXPECT_EQ(received(0, "gotoPose"), 0u);
}
