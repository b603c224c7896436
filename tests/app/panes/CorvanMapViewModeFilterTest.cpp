// The application-wide key filter that switches the map's modes from the
// modifier keys of the keyboard preferences.

#include "CorvanMapViewModeFilter.h"

#include "CorvanMapViewModeManager.h"
#include "HeldKey.h"
#include "MapModesTestSupport.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQRobotCommands.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
typedef CorvanMapViewModeManager M;
typedef OvQRobotCommands C;

/// The modes the keys switch.
const M::ModeType KEY_MODES[] = {M::ZOOM_MODE, M::LOCALIZE_ONCE_MODE, M::LOCALIZE_MODE, M::ROBOT_CONTROL_MODE,
                                 M::PICK_ROBOT_MODE};

/// A widget that counts the key events that reach it.
class KeyTarget : public QWidget
{
public:
  int presses = 0;

protected:
  // Not passed on to QWidget, so the count is the only effect of a key that arrives.
  void keyPressEvent(QKeyEvent *) override { ++presses; }
};

/// A robot that offers every mode, the registered manager for the goal map's
/// view and the filter, with the keyboard preferences as they were put back
/// at the end.
class ModeFilterTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 63;

  // The preferences are shared by the whole process, so they are cloned before a test can change
  // them and put back in the destructor.
  ModeFilterTest() : myPrefsCopy(OvQEnv::getIt()->getKeyboardUserPrefs()->clone())
  {
    // The manager reads these when it is built, so they come first. DRIVE or GO_TO_POINT gives
    // robot control, and LOCALIZE_TO_POINT gives both localize modes; zooming and picking need no
    // command.
    for (int command : {C::GO_TO_POINT, C::DRIVE, C::LOCALIZE_TO_POINT})
      robot.commander().setState(command, true);
    modes = std::make_unique<M>(ROBOT_ID, scene.view.get());
    // The filter finds the manager through this registry, not through a pointer handed to it, so
    // an unregistered manager would never be switched.
    M::setIt(modes.get());
    filter = std::make_unique<CorvanMapViewModeFilter>();
  }
  ~ModeFilterTest() override
  {
    // The filter goes before the manager it switches, and the preferences are put back once
    // nothing in the fixture listens to them.
    filter.reset();
    modes.reset();
    OvQEnv::getIt()->getKeyboardUserPrefs()->setPrefs(myPrefsCopy.get());
  }

  /// Hands the filter a key event as the application would; what it answered.
  bool key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, bool isAutoRepeat = false)
  {
    // The filter is called directly here, so only its own answer counts: false means the key goes
    // on to its receiver.
    QKeyEvent event(type, qtKey, modifiers, QString(), isAutoRepeat);
    return filter->eventFilter(scene.view.get(), &event);
  }

  // Looks only at the modes in KEY_MODES. Panning and the default mode may be active as well and
  // do not show up, so an empty set means no key mode is on.
  std::set<int> activeKeyModes()
  {
    std::set<int> active;
    for (M::ModeType mode : KEY_MODES)
      if (modes->isActive(mode))
        active.insert(mode);
    return active;
  }

  GoalMapScene scene;
  ArrowKeyOwners arrowKeys{scene.view.get()};
  TestCommandedRobot robot{ROBOT_ID};
  std::unique_ptr<M> modes;
  std::unique_ptr<CorvanMapViewModeFilter> filter;

private:
  std::unique_ptr<OvQUserPrefs> myPrefsCopy;
};

struct KeyCase
{
  const char *label;
  // Activated in this order before the event.
  std::vector<M::ModeType> before;
  QEvent::Type type;
  int qtKey;
  /// As Qt reports them with the event.
  Qt::KeyboardModifiers modifiers;
  // The complete set of key modes after the event, including those that were on before and stay.
  std::set<int> after;
  /// Whether the view sent its last mouse move again.
  bool isRefreshed;
};

const QEvent::Type PRESS = QEvent::KeyPress;
const QEvent::Type RELEASE = QEvent::KeyRelease;
const Qt::KeyboardModifiers NONE = Qt::NoModifier;
const Qt::KeyboardModifiers CTRL = Qt::ControlModifier;
const Qt::KeyboardModifiers SHIFT = Qt::ShiftModifier;
const Qt::KeyboardModifiers ALT = Qt::AltModifier;

} // namespace

// A case starts from its own modes, sends one event and compares the result. For "Control while
// zooming localizes", zoom is on and Control arrives with Shift held; localize once joins it, zoom
// stays because the two do not exclude each other, and the last mouse move is not sent again.
TEST_F(ModeFilterTest, ModifierKeysSwitchTheModesAsTheirTableSays)
{
  const KeyCase cases[] = {
      {"Control alone drives", {}, PRESS, Qt::Key_Control, CTRL, {M::ROBOT_CONTROL_MODE}, false},
      {"Shift while driving localizes", {M::ROBOT_CONTROL_MODE}, PRESS, Qt::Key_Shift, CTRL | SHIFT,
       {M::LOCALIZE_ONCE_MODE}, false},
      {"Control while zooming localizes", {M::ZOOM_MODE}, PRESS, Qt::Key_Control, CTRL | SHIFT,
       {M::ZOOM_MODE, M::LOCALIZE_ONCE_MODE}, false},
      {"Control with Alt clears", {M::ZOOM_MODE}, PRESS, Qt::Key_Control, CTRL | ALT, {}, false},
      {"Control-S picks", {M::ROBOT_CONTROL_MODE}, PRESS, Qt::Key_S, CTRL, {M::PICK_ROBOT_MODE}, true},
      {"S alone clears", {M::PICK_ROBOT_MODE}, PRESS, Qt::Key_S, NONE, {}, true},
      {"Shift alone zooms", {}, PRESS, Qt::Key_Shift, SHIFT, {M::ZOOM_MODE}, false},
      {"Shift with Alt clears", {M::ZOOM_MODE}, PRESS, Qt::Key_Shift, SHIFT | ALT, {}, false},
      {"Alt clears", {M::ROBOT_CONTROL_MODE, M::ZOOM_MODE}, PRESS, Qt::Key_Alt, ALT, {}, false},
      {"releasing S with Control held drives again", {M::PICK_ROBOT_MODE}, RELEASE, Qt::Key_S, CTRL,
       {M::ROBOT_CONTROL_MODE}, true},
      {"releasing S alone clears", {M::PICK_ROBOT_MODE}, RELEASE, Qt::Key_S, NONE, {}, true},
      {"releasing Control clears", {M::ROBOT_CONTROL_MODE}, RELEASE, Qt::Key_Control, NONE, {}, true},
      {"releasing Shift clears", {M::ZOOM_MODE}, RELEASE, Qt::Key_Shift, NONE, {}, true},
      // Qt reports the modifiers left held after a modifier's release.
      {"releasing Control with Shift held zooms", {M::LOCALIZE_ONCE_MODE}, RELEASE, Qt::Key_Control, SHIFT,
       {M::ZOOM_MODE, M::LOCALIZE_ONCE_MODE}, false},
      {"releasing Shift with Control held drives", {M::LOCALIZE_ONCE_MODE}, RELEASE, Qt::Key_Shift, CTRL,
       {M::ROBOT_CONTROL_MODE}, false},
      {"other keys change nothing", {M::ROBOT_CONTROL_MODE}, PRESS, Qt::Key_A, CTRL,
       {M::ROBOT_CONTROL_MODE}, false},
      {"other releases change nothing", {M::ZOOM_MODE}, RELEASE, Qt::Key_Alt, SHIFT, {M::ZOOM_MODE}, false},
  };
  for (const KeyCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // Modes left on by the case before would otherwise count as part of this one.
    for (M::ModeType mode : KEY_MODES)
      modes->deactivate(mode);
    for (M::ModeType mode : c.before)
      modes->activate(mode);
    // The view needs a last mouse move that it can send again. The spy is made afterwards, so this
    // move is not counted.
    scene.move(scene.empty());
    QSignalSpy moves(scene.view.get(), &OvQMapView::mouseMoved);

    EXPECT_FALSE(key(c.type, c.qtKey, c.modifiers));
    EXPECT_EQ(activeKeyModes(), c.after);
    EXPECT_EQ(moves.count(), c.isRefreshed ? 1 : 0);
    // What the keys entered, they hold: nothing opens for it.
    for (int mode : c.after)
    {
      // A mode that was on before keeps the way it was switched on, so only newly entered modes
      // must report that keys hold them. In "Control while zooming localizes" that is localize
      // once but not zoom.
      const bool isEnteredNow = std::find(c.before.begin(), c.before.end(), mode) == c.before.end();
      EXPECT_TRUE(!isEnteredNow || modes->isHeldByKeys(static_cast<M::ModeType>(mode))) << mode;
    }
  }
}

// Robot control is supported here but switched off, so pressing Control must not force it on.
TEST_F(ModeFilterTest, RepeatsOtherEventsAndDisabledModesAreLeftAlone)
{
  EXPECT_FALSE(key(PRESS, Qt::Key_Control, CTRL, true));
  EXPECT_EQ(activeKeyModes(), std::set<int>{});

  QEvent enter(QEvent::Enter);
  EXPECT_FALSE(filter->eventFilter(scene.view.get(), &enter));

  modes->setEnabled(M::ROBOT_CONTROL_MODE, false);
  key(PRESS, Qt::Key_Control, CTRL);
  EXPECT_EQ(activeKeyModes(), std::set<int>{});
}

// The filter exists before the preferences change, so it has to follow the new masks and cannot
// keep those from its construction. With Alt for driving and Control for zooming, both together
// localize once, and releasing Control alone goes back to driving.
TEST_F(ModeFilterTest, TheModifiersFollowTheKeyboardPreferences)
{
  OvQKeyboardUserPrefs *live = OvQEnv::getIt()->getKeyboardUserPrefs();
  // The change is made on a clone and handed over in one step, so the live preferences never hold
  // only half of it.
  std::unique_ptr<OvQUserPrefs> changed(live->clone());
  auto *keyboard = static_cast<OvQKeyboardUserPrefs *>(changed.get());
  keyboard->setRobotControlState(OvQKeyboardUserPrefs::ALT_MASK);
  keyboard->setZoomState(OvQKeyboardUserPrefs::CONTROL_MASK);
  live->setPrefs(changed.get());

  key(PRESS, Qt::Key_Alt, ALT);
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::ROBOT_CONTROL_MODE});
  key(PRESS, Qt::Key_Control, ALT | CTRL);
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::LOCALIZE_ONCE_MODE});
  key(RELEASE, Qt::Key_Control, ALT);
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::ROBOT_CONTROL_MODE});
  key(RELEASE, Qt::Key_Alt, NONE);
  EXPECT_EQ(activeKeyModes(), std::set<int>{});
  key(PRESS, Qt::Key_Control, CTRL);
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::ZOOM_MODE});
  // Shift is now no mode's key: like any other modifier it clears.
  key(PRESS, Qt::Key_Shift, CTRL | SHIFT);
  EXPECT_EQ(activeKeyModes(), std::set<int>{});
}

TEST_F(ModeFilterTest, InstalledOnTheApplicationItSwitchesModesAndEveryKeyGoesOn)
{
  // An ordinary widget takes the key, not the map view: a filter on the application sees keys for
  // every widget.
  KeyTarget target;
  qApp->installEventFilter(filter.get());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(&target, &press);
  // Removed before the checks, so that a failing one cannot leave the filter on the application.
  qApp->removeEventFilter(filter.get());

  EXPECT_EQ(target.presses, 1);
  EXPECT_TRUE(modes->isActive(M::ROBOT_CONTROL_MODE));
}

// Destroying the manager also takes it out of the registry, so the filter finds none. It reports
// this and still lets the key through.
TEST_F(ModeFilterTest, WithoutAManagerOrAnEventItReportsAndTakesNothing)
{
  modes.reset();
  QtMessageCapture messages;
  EXPECT_FALSE(key(PRESS, Qt::Key_Control, CTRL));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"modeManager != NULL\"")));
  EXPECT_FALSE(filter->eventFilter(scene.view.get(), nullptr));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"evt != NULL\"")));
}

/// The held-key cases, run with the repeat pairs marked and unmarked.
class ModeFilterHeldKeyTest : public ModeFilterTest, public ::testing::WithParamInterface<HeldKey::Form>
{
};

// Control-S held picks a robot until S comes up: the repeat pairs of S,
// marked or not, neither leave the pick mode nor enter it again.
TEST_P(ModeFilterHeldKeyTest, ControlSHeldPicksARobotUntilTheRealReleaseOfS)
{
  KeyTarget target;
  qApp->installEventFilter(filter.get());
  HeldKey control(Qt::Key_Control, CTRL, &target);
  // The parameter decides whether the repeats are marked as such. An unmarked pair looks like a
  // real release and press of S.
  HeldKey s(Qt::Key_S, CTRL, &target, std::function<void(int)>(), GetParam());
  control.press();
  s.press();
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::PICK_ROBOT_MODE});
  // Made after both presses, so it counts only what the repeats cause. The active set alone would
  // miss a mode that is left and entered again within one pair.
  QSignalSpy changes(modes.get(), SIGNAL(activeChanged(int,bool)));
  s.repeat(8);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::PICK_ROBOT_MODE});
  s.release();
  // Control is still down when S comes up, so driving takes over, as in the table case for
  // releasing S.
  EXPECT_EQ(activeKeyModes(), std::set<int>{M::ROBOT_CONTROL_MODE});
  control.release();
  qApp->removeEventFilter(filter.get());
  EXPECT_EQ(activeKeyModes(), std::set<int>{});
}

INSTANTIATE_TEST_SUITE_P(BothForms, ModeFilterHeldKeyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
