// The map view's interaction modes: which the robot supports, how they
// exclude each other, what each installs on a real offscreen view, the
// cursor, the owner of the arrow keys, and the robot's command states.

#include "CorvanMapViewModeManager.h"

#include "CorvanMapViewMouseGoToGoalHandler.h"
#include "HeldKey.h"
#include "MapModesTestSupport.h"
#include "OvQClientRobotCommander.h"
#include "OvQInputCut.h"
#include "OvQRobotCommands.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
typedef CorvanMapViewModeManager M;
typedef OvQRobotCommands C;

// The helpers see only the modes in this list. A mode added to the manager has to be added here
// too, or the comparisons of whole sets will not notice it.
const int ALL_MODES[] = {M::NO_MODE,         M::PAN_MODE,           M::TRACK_ROBOT_MODE,
                         M::ZOOM_MODE,       M::DEFAULT_MODE,       M::GO_TO_POINT_MODE,
                         M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE,   M::ROBOT_CONTROL_MODE,
                         M::PICK_ROBOT_MODE, M::MAP_LOCATIONS_MODE};

// Returns ints because the tests build their expected sets from them and from plain mode numbers.
std::set<int> activeModes(M &modes)
{
  std::set<int> active;
  for (int mode : ALL_MODES)
    if (modes.isActive(static_cast<M::ModeType>(mode)))
      active.insert(mode);
  return active;
}

std::set<int> supportedModes(M &modes)
{
  std::set<int> supported;
  for (int mode : ALL_MODES)
    if (modes.isSupported(static_cast<M::ModeType>(mode)))
      supported.insert(mode);
  return supported;
}

/// The manager's two signals as "active 9 on" and "enabled 3 off", in the
/// order emitted.
class ModeSignals
{
public:
  explicit ModeSignals(M &modes)
  {
    // The connection is bound to myContext, so it ends with this object. Without it the manager,
    // which can live longer, would call into a destroyed log.
    QObject::connect(&modes, &M::activeChanged, &myContext,
                     [this](int mode, bool isOn) { note("active", mode, isOn); });
    QObject::connect(&modes, &M::enabledChanged, &myContext,
                     [this](int mode, bool isOn) { note("enabled", mode, isOn); });
  }
  // Grows until a test clears it, which the tests do between steps so that one step's signals can
  // be compared exactly.
  std::vector<std::string> log;

private:
  void note(const char *what, int mode, bool isOn)
  {
    log.push_back(std::string(what) + " " + std::to_string(mode) + (isOn ? " on" : " off"));
  }
  QObject myContext;
};

/// The cursor the view shows: the base name of the fixture bitmap it was made
/// from, "arrow", or "other".
std::string cursorOf(OvQMapView &view)
{
  // Bitmaps are told apart by their width alone, so the fixture cursors need different widths.
  const QCursor cursor = view.cursor();
  if (cursor.shape() == Qt::ArrowCursor)
    return "arrow";
  if (cursor.shape() != Qt::BitmapCursor)
    return "other";
  for (const CursorIconFolder::Cursor &known : CursorIconFolder::cursors())
    if (cursor.pixmap().width() == known.width)
      return known.baseName;
  return "other";
}

/// A robot whose commander offers the commands the test chooses (each
/// enabled), a goal map in an offscreen view registered with the arrow-key
/// router, the fixture cursors, and the manager made for the robot and the
/// view once the test has chosen.
class ModeManagerTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 61;
  static constexpr int OTHER_ROBOT_ID = 62;

  // The current robot is shared by the whole process; it is remembered here and put back in
  // TearDown.
  ModeManagerTest() : myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId()) {}

  void TearDown() override
  {
    // The manager follows the current robot, so it goes before the old one is restored and does
    // not react to that change.
    modes.reset();
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
  }

  // Has to come before make(), because the manager decides what it supports while it is built. A
  // later change of a command goes through the commander's report().
  void offer(std::initializer_list<int> commands)
  {
    for (int command : commands)
      robot->commander().setState(command, true);
  }

  M &make()
  {
    modes = std::make_unique<M>(ROBOT_ID, scene.view.get());
    return *modes;
  }

  /// What the robot's commander was asked to send: the command ids.
  std::vector<int> sentIds()
  {
    // Events still in the queue are delivered first, so a command on its way is counted. The list
    // covers everything since the robot was made or clearSent() was called.
    processPostedEvents();
    std::vector<int> ids;
    for (const TestCommander::SentCommand &sent : robot->commander().sent())
      ids.push_back(sent.commandId);
    return ids;
  }

  CursorIconFolder cursors;
  GoalMapScene scene;
  ArrowKeyOwners arrowKeys{scene.view.get()};
  // Held by pointer so that table tests can replace the robot between cases. The manager built for
  // the old one has to be reset first.
  std::unique_ptr<TestCommandedRobot> robot = std::make_unique<TestCommandedRobot>(ROBOT_ID);
  std::unique_ptr<M> modes;

private:
  int myPreviousRobotId;
};

struct SupportCase
{
  const char *label;
  bool hasCommander;
  std::vector<int> offered;
  std::set<int> supported;
};

} // namespace

// Support is the fixed set plus what the offered commands add. GO_TO_POINT alone gives two modes,
// because driving includes sending the robot to a point with a click; DRIVE alone gives only robot
// control. Without a commander nothing is supported, not even panning.
TEST_F(ModeManagerTest, SupportFollowsWhatTheRobotsServerOffersAtConstruction)
{
  // These modes need no command of the robot, only a commander.
  const std::set<int> always = {M::PAN_MODE, M::TRACK_ROBOT_MODE, M::ZOOM_MODE, M::DEFAULT_MODE,
                                M::PICK_ROBOT_MODE};
  auto with = [&always](std::set<int> more) {
    more.insert(always.begin(), always.end());
    return more;
  };
  const SupportCase cases[] = {
      {"nothing offered", true, {}, always},
      {"go to point", true, {C::GO_TO_POINT}, with({M::GO_TO_POINT_MODE, M::ROBOT_CONTROL_MODE})},
      {"drive only", true, {C::DRIVE}, with({M::ROBOT_CONTROL_MODE})},
      {"localize", true, {C::LOCALIZE_TO_POINT}, with({M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE})},
      {"call to deliver", true, {C::CALL_TO_DELIVER}, with({M::MAP_LOCATIONS_MODE})},
      {"no commander", false, {C::GO_TO_POINT}, {}},
  };
  for (const SupportCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    modes.reset();
    robot.reset();
    robot = std::make_unique<TestCommandedRobot>(ROBOT_ID, c.hasCommander);
    for (int command : c.offered)
      robot->commander().setState(command, true);
    make();
    EXPECT_EQ(supportedModes(*modes), c.supported);
    // Right after construction, enabled and supported mean the same; they drift apart only when a
    // command or the user disables a mode.
    for (int mode : ALL_MODES)
      EXPECT_EQ(modes->isEnabled(static_cast<M::ModeType>(mode)), c.supported.count(mode) == 1) << mode;
    const std::set<int> startActive =
        c.hasCommander ? std::set<int>{M::PAN_MODE, M::DEFAULT_MODE} : std::set<int>{};
    EXPECT_EQ(activeModes(*modes), startActive);
    // Goals are double-clicked only where the server takes the robot to one.
    EXPECT_EQ(modes->goToGoalHandler(), nullptr);
  }
}

TEST_F(ModeManagerTest, AViewThatTracksARobotStartsInTrackingAndLeavingItAlwaysPans)
{
  offer({C::GO_TO_GOAL});
  // Set before make(), since the manager chooses between tracking and panning while it is built.
  scene.view->setTrackingRobot(scene.addRobot(ROBOT_ID, 0, 0));
  make();
  EXPECT_NE(modes->goToGoalHandler(), nullptr);
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::TRACK_ROBOT_MODE, M::DEFAULT_MODE}));

  modes->activate(M::PAN_MODE);
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::DEFAULT_MODE}));
  modes->activate(M::TRACK_ROBOT_MODE);
  // Panning and tracking replace each other, so one of them stays on: leaving tracking turns
  // panning on without being asked.
  modes->deactivate(M::TRACK_ROBOT_MODE);
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::DEFAULT_MODE}));
}

TEST_F(ModeManagerTest, SwitchingToTheStateAModeIsInChangesNothing)
{
  offer({C::DRIVE});
  make();
  // The cross cursor and the empty arrow-key owner are markers. A call that wrongly went through
  // the full switch would set both anew and show up below even without a signal.
  scene.view->setCursor(Qt::CrossCursor);
  OvQArrowKeys::getIt()->setCurrentMode(OvQArrowKeys::NO_MODE, false);
  ModeSignals changes(*modes);
  QSignalSpy arrowOwners(OvQArrowKeys::getIt(), SIGNAL(modeChanged(int)));

  modes->activate(M::DEFAULT_MODE);
  modes->activate(M::PAN_MODE);
  modes->deactivate(M::ZOOM_MODE);
  modes->deactivate(M::PICK_ROBOT_MODE);
  // Unsupported, or no mode at all.
  modes->activate(M::GO_TO_POINT_MODE);
  modes->activate(M::LOCALIZE_MODE);
  modes->activate(M::NO_MODE);
  modes->activate(static_cast<M::ModeType>(11));
  modes->deactivate(static_cast<M::ModeType>(-3));
  // A mode the user disabled.
  modes->setEnabled(M::ROBOT_CONTROL_MODE, false);
  // Drops whatever disabling the mode announced, so only the refused activation is judged.
  changes.log.clear();
  modes->activate(M::ROBOT_CONTROL_MODE);

  EXPECT_EQ(changes.log, std::vector<std::string>{});
  EXPECT_EQ(arrowOwners.count(), 0);
  EXPECT_EQ(scene.view->cursor().shape(), Qt::CrossCursor);
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::DEFAULT_MODE}));
}

// The numbers are ModeType values: 3 zoom, 4 default, 5 go to point, 9 pick. The new mode is
// announced before the old one goes off, and zoom's change comes last, so a listener briefly hears
// of two exclusive modes being on.
TEST_F(ModeManagerTest, PickingARobotEndsGoingToAPointAndEnablesZoomAgain)
{
  offer({C::GO_TO_POINT});
  make();
  ModeSignals changes(*modes);

  modes->activate(M::GO_TO_POINT_MODE);
  EXPECT_EQ(changes.log, (std::vector<std::string>{"active 5 on", "active 4 off", "enabled 3 off"}));
  EXPECT_EQ(cursorOf(*scene.view), "robot_go_to_cursor");
  EXPECT_FALSE(modes->isEnabled(M::ZOOM_MODE));

  changes.log.clear();
  modes->activate(M::PICK_ROBOT_MODE);
  EXPECT_EQ(changes.log, (std::vector<std::string>{"active 9 on", "active 5 off", "enabled 3 on"}));
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::PICK_ROBOT_MODE}));
  EXPECT_EQ(cursorOf(*scene.view), "robot_pick_cursor");
  EXPECT_EQ(scene.view->cursor().hotSpot(), QPoint(6, 8));

  changes.log.clear();
  modes->deactivate(M::PICK_ROBOT_MODE);
  // No exclusive mode is left after picking, so the default mode comes back by itself, and with it
  // the arrow.
  EXPECT_EQ(changes.log, (std::vector<std::string>{"active 9 off", "active 4 on"}));
  EXPECT_EQ(cursorOf(*scene.view), "arrow");
}

// Tries all 36 ordered pairs, including a mode with itself, where the second activation changes
// nothing. Each pair has to end in panning plus default, so the next one starts from the same
// state.
TEST_F(ModeManagerTest, AtMostOneOfTheExclusiveModesIsActiveAndDefaultFillsTheGap)
{
  offer({C::GO_TO_POINT, C::DRIVE, C::LOCALIZE_TO_POINT, C::CALL_TO_DELIVER});
  make();
  const int exclusive[] = {M::GO_TO_POINT_MODE, M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE,
                           M::ROBOT_CONTROL_MODE, M::PICK_ROBOT_MODE, M::MAP_LOCATIONS_MODE};
  for (int first : exclusive)
  {
    for (int second : exclusive)
    {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      modes->activate(static_cast<M::ModeType>(first));
      modes->activate(static_cast<M::ModeType>(second));
      // The second mode wins. Localizing and then picking, for example, leaves only panning and
      // picking.
      std::set<int> expected = {M::PAN_MODE, second};
      // Going to a point and driving are the one pair that stays together.
      if (std::set<int>{first, second} == std::set<int>{M::GO_TO_POINT_MODE, M::ROBOT_CONTROL_MODE})
        expected.insert(first);
      EXPECT_EQ(activeModes(*modes), expected);

      // For most pairs the first mode is off already, so this also checks that ending it again
      // does not disturb the second.
      modes->deactivate(static_cast<M::ModeType>(first));
      modes->deactivate(static_cast<M::ModeType>(second));
      EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::DEFAULT_MODE}));
      EXPECT_TRUE(modes->isEnabled(M::ZOOM_MODE));
    }
  }
}

TEST_F(ModeManagerTest, RobotControlKeepsGoToPointAndAControlClickSendsTheRobotToThePoint)
{
  offer({C::GO_TO_POINT, C::DRIVE});
  make();
  modes->activate(M::GO_TO_POINT_MODE);
  modes->activate(M::ROBOT_CONTROL_MODE);
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::GO_TO_POINT_MODE, M::ROBOT_CONTROL_MODE}));
  EXPECT_EQ(cursorOf(*scene.view), "robot_control_cursor");
  EXPECT_EQ(scene.view->cursor().hotSpot(), QPoint(3, 6));
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::ROBOT_MODE);

  // Robot control alone: only a click with its modifier goes to the point.
  modes->deactivate(M::GO_TO_POINT_MODE);
  EXPECT_TRUE(modes->isActive(M::ROBOT_CONTROL_MODE));
  // The same click with and without Control shows that the modifier makes the difference while
  // only robot control is on.
  scene.click(scene.lab(), Qt::LeftButton);
  EXPECT_EQ(sentIds(), std::vector<int>{});
  scene.click(scene.lab(), Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(sentIds(), std::vector<int>{C::GO_TO_POINT});
  EXPECT_EQ(robot->commander().sent()[0].values.at(0), 1500);

  modes->deactivate(M::ROBOT_CONTROL_MODE);
  scene.click(scene.kitchen(), Qt::LeftButton, Qt::ControlModifier);
  // The list still holds the earlier command, so a single entry means that the last Control click
  // sent nothing.
  EXPECT_EQ(sentIds(), std::vector<int>{C::GO_TO_POINT});
}

// Robot control brings its own click handler for going to a point. Leaving has to remove it even
// though the command was disabled in between; otherwise it would wake up when the command is
// enabled again and send the robot on a Control click.
TEST_F(ModeManagerTest, LeavingRobotControlRemovesItsGoToHandlerAlsoWhenGoToPointWasDisabledMeanwhile)
{
  offer({C::GO_TO_POINT, C::DRIVE});
  make();
  modes->activate(M::ROBOT_CONTROL_MODE);
  robot->commander().report(C::GO_TO_POINT, false);
  EXPECT_FALSE(modes->isEnabled(M::GO_TO_POINT_MODE));
  ASSERT_TRUE(modes->isActive(M::ROBOT_CONTROL_MODE)) << "the drive is still enabled";

  modes->deactivate(M::ROBOT_CONTROL_MODE);
  robot->commander().report(C::GO_TO_POINT, true);
  scene.click(scene.lab(), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(sentIds(), std::vector<int>{});
}

struct ZoomCase
{
  const char *label;
  // Mode and on or off, applied in order. Zoom comes first in each list because it can no longer
  // be switched on once going to a point or driving has disabled it.
  std::vector<std::pair<int, bool>> switches;
  bool isZoomEnabled;
  std::string cursor;
};

// Either of the two modes is enough to disable zoom, so it is enabled again only when both are
// off. In "both ended" it is disabled from the second switch on, stays so when driving ends, and
// returns with the last switch, together with its cursor.
TEST_F(ModeManagerTest, ZoomIsDisabledWhileGoingToAPointOrDrivingButStaysActive)
{
  const ZoomCase cases[] = {
      {"zoom alone", {{M::ZOOM_MODE, true}}, true, "key_zoom_cursor"},
      {"then go to point", {{M::ZOOM_MODE, true}, {M::GO_TO_POINT_MODE, true}}, false, "robot_go_to_cursor"},
      {"then drive", {{M::ZOOM_MODE, true}, {M::ROBOT_CONTROL_MODE, true}}, false, "robot_control_cursor"},
      {"both, go to point ended",
       {{M::ZOOM_MODE, true}, {M::GO_TO_POINT_MODE, true}, {M::ROBOT_CONTROL_MODE, true},
        {M::GO_TO_POINT_MODE, false}},
       false,
       "robot_control_cursor"},
      {"both, driving ended",
       {{M::ZOOM_MODE, true}, {M::GO_TO_POINT_MODE, true}, {M::ROBOT_CONTROL_MODE, true},
        {M::ROBOT_CONTROL_MODE, false}},
       false,
       "robot_go_to_cursor"},
      {"both ended",
       {{M::ZOOM_MODE, true}, {M::GO_TO_POINT_MODE, true}, {M::ROBOT_CONTROL_MODE, true},
        {M::ROBOT_CONTROL_MODE, false}, {M::GO_TO_POINT_MODE, false}},
       true,
       "key_zoom_cursor"},
  };
  offer({C::GO_TO_POINT, C::DRIVE});
  make();
  for (const ZoomCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    for (const auto &change : c.switches)
      modes->switchMode(static_cast<M::ModeType>(change.first), change.second);
    EXPECT_TRUE(modes->isActive(M::ZOOM_MODE));
    EXPECT_EQ(modes->isEnabled(M::ZOOM_MODE), c.isZoomEnabled);
    EXPECT_EQ(cursorOf(*scene.view), c.cursor);
    // Zoom goes last, after the modes that disable it, so the next case starts with it off but
    // enabled.
    for (M::ModeType mode : {M::ROBOT_CONTROL_MODE, M::GO_TO_POINT_MODE, M::ZOOM_MODE})
      modes->deactivate(mode);
  }
}

// The first mark ends localizing once and the default mode takes over. The other localize mode
// survives its mark and is still on after the loop, which the last check uses to show the
// replacement.
TEST_F(ModeManagerTest, ALocalizeMarkEndsLocalizingOnceButNotLocalizingUntilTurnedOff)
{
  offer({C::LOCALIZE_TO_POINT});
  make();
  struct Case
  {
    M::ModeType mode;
    bool staysActive;
  };
  for (const Case &c : {Case{M::LOCALIZE_ONCE_MODE, false}, Case{M::LOCALIZE_MODE, true}})
  {
    SCOPED_TRACE(c.mode);
    // Makes the single expected command the one this case's click sent.
    robot->commander().clearSent();
    modes->activate(c.mode);
    EXPECT_EQ(cursorOf(*scene.view), "robot_loc_to_cursor");
    scene.click(scene.kitchen(), Qt::LeftButton);
    EXPECT_EQ(sentIds(), std::vector<int>{C::LOCALIZE_TO_POINT});
    EXPECT_EQ(modes->isActive(c.mode), c.staysActive);
    EXPECT_EQ(modes->isActive(M::DEFAULT_MODE), !c.staysActive);
  }

  // One localize mode replaces the other.
  modes->activate(M::LOCALIZE_ONCE_MODE);
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::LOCALIZE_ONCE_MODE}));
}

struct CommandCase
{
  const char *label;
  M::ModeType active;
  /// What the server announces, in order: command id and enabled.
  std::vector<std::pair<int, bool>> reports;
  // Compared with all enabled modes, so a mode that is wrongly left enabled fails as well.
  std::set<int> enabledAfter;
  std::set<int> activeAfter;
};

// Localizing needs its one command, going to a point needs GO_TO_POINT, and robot control needs
// either GO_TO_POINT or DRIVE. A mode that loses its command goes off and the default mode
// follows. A command that returns only enables its mode: after DRIVE comes back, picking stays
// active and robot control is merely available.
TEST_F(ModeManagerTest, TheRobotsCommandStatesEnableTheModesThatNeedThem)
{
  // Adds the modes that depend on no command. The case that keeps driving spells its set out
  // instead, because zoom stays disabled there.
  auto with = [](std::set<int> more) {
    more.insert({M::PAN_MODE, M::TRACK_ROBOT_MODE, M::ZOOM_MODE, M::DEFAULT_MODE, M::PICK_ROBOT_MODE});
    return more;
  };
  const CommandCase cases[] = {
      {"localizing ends with its command",
       M::LOCALIZE_MODE,
       {{C::LOCALIZE_TO_POINT, false}},
       with({M::GO_TO_POINT_MODE, M::ROBOT_CONTROL_MODE}),
       {M::PAN_MODE, M::DEFAULT_MODE}},
      {"going to a point ends; the drive keeps robot control",
       M::GO_TO_POINT_MODE,
       {{C::GO_TO_POINT, false}},
       with({M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE, M::ROBOT_CONTROL_MODE}),
       {M::PAN_MODE, M::DEFAULT_MODE}},
      {"going to a point keeps robot control without the drive (zoom waits for its end)",
       M::ROBOT_CONTROL_MODE,
       {{C::DRIVE, false}},
       {M::PAN_MODE, M::TRACK_ROBOT_MODE, M::DEFAULT_MODE, M::GO_TO_POINT_MODE, M::LOCALIZE_ONCE_MODE,
        M::LOCALIZE_MODE, M::ROBOT_CONTROL_MODE, M::PICK_ROBOT_MODE},
       {M::PAN_MODE, M::ROBOT_CONTROL_MODE}},
      {"robot control ends when neither is enabled",
       M::ROBOT_CONTROL_MODE,
       {{C::DRIVE, false}, {C::GO_TO_POINT, false}},
       with({M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE}),
       {M::PAN_MODE, M::DEFAULT_MODE}},
      {"the drive brings robot control back",
       M::PICK_ROBOT_MODE,
       {{C::DRIVE, false}, {C::GO_TO_POINT, false}, {C::DRIVE, true}},
       with({M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE, M::ROBOT_CONTROL_MODE}),
       {M::PAN_MODE, M::PICK_ROBOT_MODE}},
      {"other commands change nothing",
       M::LOCALIZE_ONCE_MODE,
       {{C::STOP, false}},
       with({M::GO_TO_POINT_MODE, M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE, M::ROBOT_CONTROL_MODE}),
       {M::PAN_MODE, M::LOCALIZE_ONCE_MODE}},
  };
  for (const CommandCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // The manager goes before the robot whose commander it listens to.
    modes.reset();
    robot.reset();
    robot = std::make_unique<TestCommandedRobot>(ROBOT_ID);
    // Offered before make(), so each mode starts supported and enabled; the reports below then
    // play the server changing its mind.
    offer({C::GO_TO_POINT, C::DRIVE, C::LOCALIZE_TO_POINT, C::STOP});
    make();
    modes->activate(c.active);
    for (const auto &report : c.reports)
      robot->commander().report(report.first, report.second);

    std::set<int> enabled;
    for (int mode : ALL_MODES)
      if (modes->isEnabled(static_cast<M::ModeType>(mode)))
        enabled.insert(mode);
    EXPECT_EQ(enabled, c.enabledAfter);
    EXPECT_EQ(activeModes(*modes), c.activeAfter);
  }
}

TEST_F(ModeManagerTest, FollowingTheCurrentRobotChangesOnlyTrackingSupportAndIgnoresItsFirstRobotsCommands)
{
  offer({C::LOCALIZE_TO_POINT});
  TestCommandedRobot other(OTHER_ROBOT_ID);
  make();
  const std::set<int> supported = supportedModes(*modes);

  // Changing the current robot is enough; the manager takes over the new id without setRobotId
  // being called.
  OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(modes->robotId(), OTHER_ROBOT_ID);
  EXPECT_EQ(supportedModes(*modes), supported) << "the construction robot's support stays";

  robot->commander().report(C::LOCALIZE_TO_POINT, false);
  EXPECT_TRUE(modes->isEnabled(M::LOCALIZE_MODE)) << "only the followed robot's changes count";
  // Called directly with the old robot's id, this shows that the handler itself compares ids and
  // does not rely on being disconnected.
  modes->handleCommandEnabledChanged(ROBOT_ID, C::LOCALIZE_TO_POINT, false);
  EXPECT_TRUE(modes->isEnabled(M::LOCALIZE_MODE));

  // Id 0 stands for no robot, so there is nothing to track. Tracking comes back with a real id,
  // while the other modes keep the support found at construction.
  modes->setRobotId(0);
  EXPECT_FALSE(modes->isSupported(M::TRACK_ROBOT_MODE));
  modes->setRobotId(ROBOT_ID);
  EXPECT_TRUE(modes->isSupported(M::TRACK_ROBOT_MODE));
}

// A mode armed to send the robot on the next click belongs to the robot it
// was armed for: the robot's loss, a robot the program makes current and a
// modal box end it; the current robot the operator chooses, or another
// robot's loss, keep it.
TEST_F(ModeManagerTest, AModeArmedToSendTheRobotEndsWhenItsInputIsCut)
{
  struct Case
  {
    const char *what;
    // Receives the robot the mode was armed for; the other robot is reached through its id.
    std::function<void(TestCommandedRobot &)> happen;
    bool staysArmed;
  };
  const Case cases[] = {
      {"its connection lost", [](TestCommandedRobot &lost) { lost.toolkit().setConnected(false); }, false},
      {"its toolkit gone", [](TestCommandedRobot &lost) { OvQEnv::getIt()->removeToolkit(lost.toolkit().robotId()); },
       false},
      {"another robot chosen",
       [](TestCommandedRobot &) {
         // Lives until the end of the lambda, so the change of robot below happens while it marks
         // an operator's choice. The next case makes the same change without it and loses the
         // mode.
         const OvQInputCut::OperatorChoice choice;
         OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
       },
       true},
      {"another robot made current by the program",
       [](TestCommandedRobot &) { OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID); }, false},
      {"a modal box shown",
       [](TestCommandedRobot &) {
         // The box is gone again when the lambda returns. Having been shown is enough to end the
         // mode, and closing it must not bring the mode back.
         QDialog box;
         box.setModal(true);
         box.show();
       },
       false},
      {"another robot's connection lost",
       [](TestCommandedRobot &) {
         OvQRobotToolkit *other = OvQEnv::getIt()->getToolkit(OTHER_ROBOT_ID);
         ASSERT_NE(other, nullptr);
         other->setConnected(false);
       },
       true},
  };
  // Each of the three modes that send the robot on a click meets every case with new robots and a
  // new manager, since some cases remove a toolkit or a connection for good.
  for (M::ModeType armed : {M::GO_TO_POINT_MODE, M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE})
  {
    for (const Case &c : cases)
    {
      SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(armed));
      modes.reset();
      robot.reset();
      robot = std::make_unique<TestCommandedRobot>(ROBOT_ID);
      TestCommandedRobot other(OTHER_ROBOT_ID);
      offer({C::GO_TO_POINT, C::LOCALIZE_TO_POINT});
      // Both robots are connected before the manager exists, so losing a connection later is a
      // real change and not the starting state.
      robot->toolkit().setConnected(true);
      other.toolkit().setConnected(true);
      OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
      processPostedEvents();
      make();
      modes->activate(armed);
      ASSERT_TRUE(modes->isActive(armed));

      c.happen(*robot);
      // Delivers what the change left in the event queue, so the check sees its final effect.
      processPostedEvents();

      EXPECT_EQ(modes->isActive(armed), c.staysArmed);
      EXPECT_EQ(modes->isActive(M::DEFAULT_MODE), !c.staysArmed);
      // Leaves no robot current before the other robot goes out of scope, so the next round starts
      // without one.
      OvQEnv::getIt()->setCurrentRobotId(0);
    }
  }
}

// The stop key's disarming ends the modes that send the robot on a click
// and leaves the others.
TEST_F(ModeManagerTest, DeactivatingTheSendModesLeavesDrivingAndPickingAlone)
{
  offer({C::GO_TO_POINT, C::LOCALIZE_TO_POINT, C::DRIVE});
  make();
  for (M::ModeType armed : {M::GO_TO_POINT_MODE, M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE})
  {
    modes->activate(armed);
    modes->deactivateSendModes();
    EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::DEFAULT_MODE})) << armed;
  }
  modes->activate(M::GO_TO_POINT_MODE);
  modes->activate(M::ROBOT_CONTROL_MODE);
  // Going to a point and driving are on together here. Only the first is a send mode, so driving
  // stays and the default mode does not come back.
  modes->deactivateSendModes();
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::ROBOT_CONTROL_MODE}));
  modes->deactivate(M::ROBOT_CONTROL_MODE);
  modes->activate(M::PICK_ROBOT_MODE);
  modes->deactivateSendModes();
  EXPECT_EQ(activeModes(*modes), (std::set<int>{M::PAN_MODE, M::PICK_ROBOT_MODE}));
}

// A mode switched on while keys hold it says so for as long as it stays on,
// and a mode on already stays as it was switched on.
TEST_F(ModeManagerTest, AModeHeldByKeysSaysSoUntilItGoesOff)
{
  offer({C::LOCALIZE_TO_POINT});
  make();
  // Records what a listener sees during the signal. The held state has to be set before
  // activeChanged is emitted, or code that reacts to the signal would take the mode for one the
  // operator turned on.
  bool wasHeldWhenAnnounced = false;
  // Ends the connection when the test returns; the lambda refers to locals, while the manager
  // lives on until TearDown.
  QObject context;
  QObject::connect(modes.get(), &M::activeChanged, &context, [&](int mode, bool isActive) {
    if (mode == M::LOCALIZE_MODE && isActive)
      wasHeldWhenAnnounced = modes->isHeldByKeys(M::LOCALIZE_MODE);
  });

  modes->activateWhileHeld(M::LOCALIZE_MODE);
  EXPECT_TRUE(modes->isActive(M::LOCALIZE_MODE));
  EXPECT_TRUE(wasHeldWhenAnnounced);
  EXPECT_TRUE(modes->isHeldByKeys(M::LOCALIZE_MODE));
  modes->deactivate(M::LOCALIZE_MODE);
  EXPECT_FALSE(modes->isHeldByKeys(M::LOCALIZE_MODE));

  modes->activate(M::LOCALIZE_MODE);
  EXPECT_FALSE(wasHeldWhenAnnounced);
  // The mode is on already, so this changes nothing: the operator's own activation is not turned
  // into one that the keys hold.
  modes->activateWhileHeld(M::LOCALIZE_MODE);
  EXPECT_FALSE(modes->isHeldByKeys(M::LOCALIZE_MODE)) << "turned on by the operator before";
  modes->deactivate(M::LOCALIZE_MODE);

  modes->activateWhileHeld(M::GO_TO_POINT_MODE);
  EXPECT_FALSE(modes->isActive(M::GO_TO_POINT_MODE)) << "not supported";
  EXPECT_FALSE(modes->isHeldByKeys(M::GO_TO_POINT_MODE));
}

// Only the start of driving gives the arrow keys to the robot. Every other real change gives them
// to the map, even while driving goes on, and activating robot control again does not win them
// back. It has to be left and entered anew.
TEST_F(ModeManagerTest, ArrowKeysGoToTheRobotWhenDrivingBeginsAndToTheMapOnEveryOtherChange)
{
  offer({C::DRIVE});
  make();
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::MAP_MODE);
  modes->activate(M::ROBOT_CONTROL_MODE);
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::ROBOT_MODE);
  // Any change while driving goes on handing them to the map.
  modes->activate(M::TRACK_ROBOT_MODE);
  EXPECT_TRUE(modes->isActive(M::ROBOT_CONTROL_MODE));
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::MAP_MODE);
  modes->activate(M::ROBOT_CONTROL_MODE);
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::MAP_MODE) << "driving already: nothing changes";
  modes->deactivate(M::ROBOT_CONTROL_MODE);
  modes->activate(M::ROBOT_CONTROL_MODE);
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::ROBOT_MODE);
  modes->activate(M::PICK_ROBOT_MODE);
  EXPECT_FALSE(modes->isActive(M::ROBOT_CONTROL_MODE));
  EXPECT_EQ(ArrowKeyOwners::owner(), OvQArrowKeys::MAP_MODE);
}

struct CursorCase
{
  const char *label;
  // Base names of the cursors for which no bitmap is provided in this case.
  std::vector<std::string> leftOut;
  std::vector<M::ModeType> activated;
  std::string cursor;
  QPoint hotSpot;
};

// Robot control's cursor goes before go to point's, and picking's before zoom's. If a bitmap is
// missing, the next active mode gets its turn: without the driving bitmap the go-to cursor shows,
// and with no bitmap left the arrow does.
TEST_F(ModeManagerTest, TheCursorIsTheFirstActiveModesAndAMissingBitmapFallsThrough)
{
  const CursorCase cases[] = {
      {"default", {}, {}, "arrow", QPoint()},
      {"zoom", {}, {M::ZOOM_MODE}, "key_zoom_cursor", QPoint(3, 6)},
      {"pick before zoom", {}, {M::ZOOM_MODE, M::PICK_ROBOT_MODE}, "robot_pick_cursor", QPoint(6, 8)},
      {"localize", {}, {M::LOCALIZE_MODE}, "robot_loc_to_cursor", QPoint(6, 8)},
      {"go to point", {}, {M::GO_TO_POINT_MODE}, "robot_go_to_cursor", QPoint(6, 8)},
      {"driving before going", {}, {M::GO_TO_POINT_MODE, M::ROBOT_CONTROL_MODE}, "robot_control_cursor",
       QPoint(3, 6)},
      {"no driving bitmap", {"robot_control_cursor"}, {M::GO_TO_POINT_MODE, M::ROBOT_CONTROL_MODE},
       "robot_go_to_cursor", QPoint(6, 8)},
      {"no bitmap at all", {"robot_pick_cursor", "key_zoom_cursor"}, {M::ZOOM_MODE, M::PICK_ROBOT_MODE},
       "arrow", QPoint()},
  };
  offer({C::GO_TO_POINT, C::DRIVE, C::LOCALIZE_TO_POINT});
  for (const CursorCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    modes.reset();
    // Set up while no manager exists and before make(), so that the new manager works with this
    // case's bitmaps.
    CursorIconFolder folder(c.leftOut);
    make();
    for (M::ModeType mode : c.activated)
      modes->activate(mode);
    EXPECT_EQ(cursorOf(*scene.view), c.cursor);
    // The arrow is a standard shape without a bitmap, so it has no hot spot worth comparing.
    if (c.cursor != "arrow")
    {
      EXPECT_EQ(scene.view->cursor().hotSpot(), c.hotSpot);
    }
    // The manager goes before the folder with its cursors, which is removed at the end of the
    // round.
    modes.reset();
  }
}

// The same single click that leaves the robot alone in the default mode chooses one in pick mode.
// The test switches to the second robot by double click and back to the first by single click.
TEST_F(ModeManagerTest, DefaultModeSwitchesRobotsByDoubleClickAndPickModeBySingleClick)
{
  TestCommandedRobot other(OTHER_ROBOT_ID);
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  make();
  scene.addRobot(OTHER_ROBOT_ID, 0, 0);
  const QPoint robotPixel = scene.pixelOf(0, 0);

  scene.click(robotPixel, Qt::LeftButton);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), ROBOT_ID) << "a single click in the default mode";
  scene.doubleClick(robotPixel, Qt::LeftButton);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), OTHER_ROBOT_ID);

  // Placed away from the other robot so that the click can hit only one of them.
  scene.addRobot(ROBOT_ID, 1000, 0);
  modes->activate(M::PICK_ROBOT_MODE);
  scene.click(scene.pixelOf(1000, 0), Qt::LeftButton);
  EXPECT_EQ(OvQEnv::getIt()->getCurrentRobotId(), ROBOT_ID);
}

TEST(ModeManagerRegistryTest, GetItAndSetItReportMisuseAndTheLastRegisteredWins)
{
  OvQMapView view(nullptr);
  QtMessageCapture messages;
  // The first check needs an empty registry, so no earlier test may leave a manager registered.
  EXPECT_EQ(M::getIt(), nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"ourIt != NULL\"")));
  M::setIt(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"it != NULL\"")));

  auto first = std::make_unique<M>(0, &view);
  auto second = std::make_unique<M>(0, &view);
  M::setIt(first.get());
  messages.clear();
  // Registering over another manager is reported but still takes effect.
  M::setIt(second.get());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"ourIt == NULL\"")));
  EXPECT_EQ(M::getIt(), second.get());

  // A manager that goes leaves the registry.
  second.reset();
  messages.clear();
  // The first manager still exists but was replaced, and it does not move up again when the second
  // one goes.
  EXPECT_EQ(M::getIt(), nullptr);
}

namespace
{
/// A robot on a scripted server whose client commander drives it, the goal
/// map in an offscreen view and the manager for the robot, which follows it
/// as the current robot.
class RobotControlWireTest : public ProducerTest
{
protected:
  void SetUp() override
  {
    // The packet names the server offers, given before connecting. Driving and going to a point
    // are what robot control needs; the marker serves drives() for flushing.
    for (const char *name : {"driveJoystick", "gotoPose", "marker"})
      offer(name);
    // A fatal failure inside connect() returns only from connect() itself. This wrapper stops
    // SetUp as well, before the manager is built on a missing connection.
    ASSERT_NO_FATAL_FAILURE(connect());
    // The commander has to be in place before the manager is made, which reads the supported modes
    // from it.
    robot->setRobotCommander(new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("localhost"), &client));
    modes = std::make_unique<M>(ROBOT_ID, scene.view.get());
    // The program makes its robot current after the window is built.
    OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID, true);
  }
  void TearDown() override
  {
    // The manager goes while the robot and the connection of the base class are still there.
    modes.reset();
    ProducerTest::TearDown();
  }

  /// The translation and rotation of every drive the server received.
  std::vector<std::pair<int, int>> drives()
  {
    std::vector<std::pair<int, int>> result;
    // Flushes the client first, so that drives still on their way are counted. Each call returns
    // the whole history since the connection, not just what is new.
    EXPECT_TRUE(flushClient("marker"));
    for (const ScriptedPacket &packet : sentUnder("driveJoystick"))
    {
      WireReader reader(packet.data);
      // Read in separate statements because the order decides which value is which, and the order
      // in which function arguments are evaluated is not fixed.
      const int translation = reader.i16();
      const int rotation = reader.i16();
      result.emplace_back(translation, rotation);
    }
    return result;
  }

  GoalMapScene scene;
  ArrowKeyOwners arrowKeys{scene.view.get()};
  std::unique_ptr<M> modes;
};
} // namespace

/// The held-key cases, run with the repeat pairs marked and unmarked.
class RobotControlHeldKeyTest : public RobotControlWireTest, public ::testing::WithParamInterface<HeldKey::Form>
{
};

TEST_P(RobotControlHeldKeyTest, LeavingRobotControlWithAnArrowKeyHeldStopsTheRobot)
{
  modes->activate(M::ROBOT_CONTROL_MODE);
  HeldKey up(Qt::Key_Up, Qt::ControlModifier, scene.view.get(), std::function<void(int)>(), GetParam());
  up.press();
  // The drive, and its resends while the key stays down.
  std::vector<std::pair<int, int>> sent = drives();
  // The number of resends depends on timing, so only a lower limit is checked.
  ASSERT_GE(sent.size(), 1u);
  EXPECT_GT(sent[0].first, 0);

  modes->deactivate(M::ROBOT_CONTROL_MODE);
  sent = drives();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.back(), std::make_pair(0, 0));
  // One stop is enough: leaving the mode sends it, and no resend of the held key may follow or
  // repeat it.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::make_pair(0, 0)), 1);

  // The key's repeats, its release and a new press no longer reach the
  // drive.
  up.repeat(3);
  up.release();
  up.press();
  // Comparing the whole history shows that not even a further stop went out after the mode ended.
  EXPECT_EQ(drives(), sent);
  // Leaves no key down for the next test.
  up.release();
}

INSTANTIATE_TEST_SUITE_P(BothForms, RobotControlHeldKeyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());

// The release has already stopped the robot, so leaving the mode finds no drive to end and the
// count stays at two.
TEST_F(RobotControlWireTest, LeavingRobotControlWithNoKeyHeldSendsNothing)
{
  modes->activate(M::ROBOT_CONTROL_MODE);
  scene.key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
  scene.key(QEvent::KeyRelease, Qt::Key_Up, Qt::ControlModifier);
  ASSERT_EQ(drives().size(), 2u) << "a drive and its stop";

  modes->deactivate(M::ROBOT_CONTROL_MODE);
  EXPECT_EQ(drives().size(), 2u);
}
