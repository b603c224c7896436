// Buttons and actions bound to one command of one robot follow its
// commander; buttons load their pictures again when the icon folder changes.
#include <gtest/gtest.h>

#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQButtonWithPopup.h"
#include "OvQHBox.h"
#include "OvQPushButton.h"
#include "OvQToolButton.h"
#include "OvQToolButtonRegistrar.h"

#include "TestCommandedRobot.h"
#include "TestIconFolders.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// Distinct ids let one test hold two robots with commanders and a third without one, and check
// that reports do not cross over.
const int ROBOT_A = 9101;
const int ROBOT_B = 9102;
const int ROBOT_WITHOUT_COMMANDER = 9103;
const int COMMAND = 7;
const int OTHER_COMMAND = 8;

template <typename T>
std::unique_ptr<T> makeBindable()
{
  // The caller owns the object, so it is destroyed at the end of the test body, before the
  // fixture's robots and their commanders go.
  return std::make_unique<T>();
}

template <typename T>
class CommandBindingTest : public ::testing::Test
{
protected:
  CommandBindingTest() : myRobotA(ROBOT_A), myRobotB(ROBOT_B), myBare(ROBOT_WITHOUT_COMMANDER, false)
  {
  }

  TestCommandedRobot myRobotA;
  TestCommandedRobot myRobotB;
  TestCommandedRobot myBare;
};

using Bindables = ::testing::Types<OvQPushButton, OvQToolButton, OvQAction>;
// Each typed test below runs three times, once for the push button, once for the tool button and
// once for the action.
TYPED_TEST_SUITE(CommandBindingTest, Bindables);

} // namespace

TYPED_TEST(CommandBindingTest, FollowsTheProgramAndTheCommandTogether)
{
  auto bound = makeBindable<TypeParam>();
  // The state is set before binding and no report follows, so the object can be disabled only if
  // binding itself reads the current state.
  this->myRobotA.commander().setState(COMMAND, false);
  bound->bindRobotCommand(ROBOT_A, COMMAND);
  EXPECT_FALSE(bound->isEnabled());

  // The spy starts after the binding, so the change made by the binding is not counted. The signal
  // is named as text, which lets the same line serve all three types.
  QSignalSpy spy(bound.get(), SIGNAL(enabledChanged(bool)));
  // The object is enabled only when both the program and the command allow it. Here the command is
  // off, so the request changes nothing visible and no signal may be sent.
  bound->setEnabled(true);
  EXPECT_FALSE(bound->isEnabled());
  EXPECT_EQ(spy.count(), 0);

  this->myRobotA.commander().report(COMMAND, true);
  EXPECT_TRUE(bound->isEnabled());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toBool(), true);

  bound->setEnabled(false);
  EXPECT_FALSE(bound->isEnabled());
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(0).toBool(), false);

  // The program's wish is kept while the command is off and back on.
  this->myRobotA.commander().report(COMMAND, false);
  this->myRobotA.commander().report(COMMAND, true);
  EXPECT_FALSE(bound->isEnabled());
  // The combined state was false through both reports, so neither may send a signal.
  EXPECT_EQ(spy.count(), 2);
}

TYPED_TEST(CommandBindingTest, IgnoresOtherRobotsAndCommands)
{
  auto bound = makeBindable<TypeParam>();
  this->myRobotA.commander().setState(COMMAND, true);
  bound->bindRobotCommand(ROBOT_A, COMMAND);
  ASSERT_TRUE(bound->isEnabled());
  QSignalSpy spy(bound.get(), SIGNAL(enabledChanged(bool)));

  // Robot and command must both match. The first call has the right robot but another command, the
  // second the right command but another robot.
  this->myRobotA.commander().report(OTHER_COMMAND, false);
  bound->handleCommandEnabledChanged(ROBOT_B, COMMAND, false);
  EXPECT_TRUE(bound->isEnabled());
  EXPECT_EQ(spy.count(), 0);
}

TYPED_TEST(CommandBindingTest, RebindingLeavesTheOldCommanderAndTakesTheNewState)
{
  auto bound = makeBindable<TypeParam>();
  this->myRobotA.commander().setState(COMMAND, true);
  this->myRobotB.commander().setState(COMMAND, false);
  bound->bindRobotCommand(ROBOT_A, COMMAND);
  ASSERT_TRUE(bound->isEnabled());

  // Binding again takes over robot B's state at once: enabled under A becomes disabled without a
  // report from B.
  bound->bindRobotCommand(ROBOT_B, COMMAND);
  EXPECT_FALSE(bound->isEnabled());
  // Robot A now reports true. If the object still listened to A, it would be enabled here although
  // B's command is off.
  this->myRobotA.commander().report(COMMAND, true);
  EXPECT_FALSE(bound->isEnabled());
  this->myRobotB.commander().report(COMMAND, true);
  EXPECT_TRUE(bound->isEnabled());
}

TYPED_TEST(CommandBindingTest, CommandTheServerDoesNotOfferDisables)
{
  auto bound = makeBindable<TypeParam>();
  // No state was ever set for this command, so the binding must treat an unknown command as
  // disabled and not keep the enabled default.
  bound->bindRobotCommand(ROBOT_A, OTHER_COMMAND);
  EXPECT_FALSE(bound->isEnabled());
}

TYPED_TEST(CommandBindingTest, RobotZeroOrNoCommanderDisablesAllButThePushButton)
{
  for (int robotId : {0, ROBOT_WITHOUT_COMMANDER})
  {
    SCOPED_TRACE(robotId);
    auto bound = makeBindable<TypeParam>();
    // Robot 0 goes with command -1 and means no binding; the other id is a real robot with a valid
    // command but no commander.
    bound->bindRobotCommand(robotId, robotId == 0 ? -1 : COMMAND);
    // The types differ on purpose in this test: a fresh push button stays enabled, while the tool
    // button and the action become disabled.
    const bool isPushButton = std::is_same<TypeParam, OvQPushButton>::value;
    EXPECT_EQ(bound->isEnabled(), isPushButton);
  }
  // A push button keeps the command state it had.
  OvQPushButton button;
  this->myRobotA.commander().setState(COMMAND, false);
  button.bindRobotCommand(ROBOT_A, COMMAND);
  ASSERT_FALSE(button.isEnabled());
  // Dropping the binding does not enable the button, since it keeps the false it got from robot A.
  // The later report of true must not reach it either, which shows that the old connection is
  // gone.
  button.bindRobotCommand(0, -1);
  EXPECT_FALSE(button.isEnabled());
  this->myRobotA.commander().report(COMMAND, true);
  EXPECT_FALSE(button.isEnabled());
}

namespace {

/// Counts the reloads of a button.
template <typename Base>
class CountingButton : public Base
{
public:
  int refreshes = 0;
  void refreshPixmaps() override
  {
    ++refreshes;
    // The qualified call runs the reload of the real button class and does not come back into this
    // override.
    Base::refreshPixmaps();
  }
};

template <typename T>
class ButtonPixmapTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myFolders.addIcon("robot/", "go.png");
    myFolders.addIcon("map/", "stop.png");
    myFolders.use(TestIconFolders::FIRST);
  }
  TestIconFolders myFolders;
};

using Buttons = ::testing::Types<OvQPushButton, OvQToolButton>;
// Only the two button types are tested here; the action is not in the list.
TYPED_TEST_SUITE(ButtonPixmapTest, Buttons);

} // namespace

TYPED_TEST(ButtonPixmapTest, NamedPicturesComeBackFromTheNewFolderOnce)
{
  using Folders = TestIconFolders;
  CountingButton<TypeParam> button;
  button.setIconSet("stop.png", "map/", false);
  // Naming a second icon set must replace the first without a second registration, or one folder
  // change would count as two reloads.
  button.setIconSet("go.png", "robot/", false);
  EXPECT_EQ(Folders::colorOf(button.icon()), Folders::color(Folders::FIRST));
  // The active mode has its own colour, so a reload that renewed only the normal picture would
  // fail here and below.
  EXPECT_EQ(Folders::colorOf(button.icon(), QIcon::Active), Folders::activeColor(Folders::FIRST));

  this->myFolders.use(Folders::SECOND);
  EXPECT_EQ(button.refreshes, 1);
  EXPECT_EQ(Folders::colorOf(button.icon()), Folders::color(Folders::SECOND));
  EXPECT_EQ(Folders::colorOf(button.icon(), QIcon::Active), Folders::activeColor(Folders::SECOND));

  // With a pixmap named as well, the pixmap is set last and shows.
  button.setPixmap("go.png", "robot/");
  this->myFolders.use(Folders::FIRST);
  // The count goes from 1 to 2, so a button with both a named icon set and a named pixmap still
  // reloads once per folder change.
  EXPECT_EQ(button.refreshes, 2);
  EXPECT_EQ(Folders::colorOf(button.icon()), Folders::color(Folders::FIRST));
}

namespace {

/// A tool bar that keeps the tool buttons made for its actions.
class RegisteringToolBar : public QToolBar, public OvQToolButtonRegistrar
{
public:
  QList<QToolButton *> buttons;
  // Only the pointer is kept; nothing here deletes the button.
  void registerToolButton(QToolButton *button) override { buttons.append(button); }
};

// Returns null both when the box has no tool button and when it has more than one, so a non-null
// result proves there is exactly one. Deeper children do not count.
OvQToolButton *onlyToolButton(QWidget *box)
{
  QList<OvQToolButton *> buttons =
      box->findChildren<OvQToolButton *>(QString(), Qt::FindDirectChildrenOnly);
  return buttons.size() == 1 ? buttons.front() : nullptr;
}

} // namespace

TEST(ActionTest, ToolButtonInABoxFollowsTheAction)
{
  TestCommandedRobot robot(ROBOT_A);
  robot.commander().setState(COMMAND, true);
  OvQAction action(nullptr, "go");
  // Toggle mode, tool tip and binding are set before the action is added, so the button made by
  // addTo must pick up state that already exists.
  action.setToggleAction(true);
  action.setToolTip("Go");
  action.bindRobotCommand(ROBOT_A, COMMAND);
  OvQHBox box;
  ASSERT_TRUE(action.addTo(&box));
  OvQToolButton *button = onlyToolButton(&box);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(action.getLastActionWidget(), button);
  EXPECT_TRUE(button->isCheckable());
  EXPECT_EQ(button->toolTip(), QString("Go"));
  EXPECT_TRUE(button->isEnabled());

  // From here on the changes come after the button was made and must be passed on to it.
  action.setOn(true);
  EXPECT_TRUE(button->isChecked());
  robot.commander().report(COMMAND, false);
  EXPECT_FALSE(button->isEnabled());
  robot.commander().report(COMMAND, true);
  // The command is on again at this point, so only the program's own wish can disable the button.
  action.setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  action.setEnabled(true);
  EXPECT_TRUE(button->isEnabled());

  // A click on the button toggles the action and activates it.
  QSignalSpy triggered(&action, &QAction::triggered);
  // The action was switched on above, so one click turns it off. The spy is new, so its single
  // entry comes from this click.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(action.isChecked());
  EXPECT_EQ(triggered.count(), 1);
}

TEST(ActionTest, SeparatorAndPlainWidgetsTakeNothing)
{
  // This action differs from an ordinary one only by its object name, and that is enough for addTo
  // to refuse it and make no button.
  OvQAction separator(nullptr, "qt_separator_action");
  OvQHBox box;
  EXPECT_FALSE(separator.addTo(&box));
  EXPECT_EQ(onlyToolButton(&box), nullptr);

  OvQAction action;
  // A bare widget is no place for buttons, so both calls return false. An emptied box is
  // different: removing from it again still returns true, as the next test shows.
  QWidget plain;
  EXPECT_FALSE(action.addTo(&plain));
  EXPECT_FALSE(action.removeFrom(&plain));
  EXPECT_EQ(action.getLastActionWidget(), nullptr);
}

TEST(ActionTest, RemovingFromOneBoxLeavesTheOthers)
{
  OvQAction action;
  OvQHBox first;
  OvQHBox second;
  ASSERT_TRUE(action.addTo(&first));
  ASSERT_TRUE(action.addTo(&second));
  // A QPointer turns null when its object is deleted, so the test can see that removal destroys
  // the button at once and does not just hide it.
  QPointer<OvQToolButton> firstButton = onlyToolButton(&first);
  QPointer<OvQToolButton> secondButton = onlyToolButton(&second);
  ASSERT_NE(secondButton, nullptr);
  EXPECT_EQ(action.getLastActionWidget(), secondButton);

  EXPECT_TRUE(action.removeFrom(&second));
  EXPECT_TRUE(secondButton.isNull());
  EXPECT_FALSE(firstButton.isNull());
  // The last widget was the removed one. It becomes null and does not fall back to the button in
  // the first box.
  EXPECT_EQ(action.getLastActionWidget(), nullptr);
  // Again, with nothing left there.
  EXPECT_TRUE(action.removeFrom(&second));

  // The button in the first box must still be connected to the action after the removal from the
  // second.
  action.setEnabled(false);
  EXPECT_FALSE(firstButton->isEnabled());
}

TEST(ActionTest, BoxDestroyedWithoutRemovalIsForgotten)
{
  OvQAction action;
  auto box = std::make_unique<OvQHBox>();
  ASSERT_TRUE(action.addTo(box.get()));
  // The box deletes its child button without removeFrom being called. The action has to notice
  // this by itself, or the calls below would reach a deleted button.
  box.reset();
  EXPECT_EQ(action.getLastActionWidget(), nullptr);
  action.setEnabled(false);
  action.setOn(true);
  OvQHBox other;
  EXPECT_TRUE(action.addTo(&other));
  EXPECT_NE(onlyToolButton(&other), nullptr);
}

TEST(ActionTest, ToolBarsGetTheButtonAndHiddenButtonsStayHidden)
{
  OvQAction action(nullptr, "go");
  action.setText("Go");
  // One bar takes registrations and the other is a plain QToolBar, so both ways of adding are
  // covered.
  RegisteringToolBar first;
  QToolBar second;
  ASSERT_TRUE(action.addTo(&first));
  QWidget *firstButton = action.getLastActionWidget();
  ASSERT_NE(firstButton, nullptr);
  ASSERT_EQ(first.buttons.size(), 1);
  EXPECT_EQ(first.buttons.front(), firstButton);
  first.show();
  // Hidden while the bar itself is shown, so the button's own hidden state is what the rest of the
  // test checks.
  firstButton->hide();

  // Adding the action to a second bar must not show the hidden button in the first one again.
  ASSERT_TRUE(action.addTo(&second));
  second.show();
  EXPECT_TRUE(firstButton->isHidden());
  EXPECT_NE(action.getLastActionWidget(), firstButton);

  EXPECT_TRUE(action.removeFrom(&second));
  EXPECT_FALSE(second.actions().contains(&action));
  EXPECT_EQ(action.getLastActionWidget(), nullptr);
}

TEST(ActionTest, ToggleToolTipsFollowTheState)
{
  OvQAction action;
  action.setToolTip("plain");
  // The first text is for on, the second for off. They replace the plain tip at once.
  action.setToggleToolTips("Stop following", "Follow");
  // Not a toggle action yet: the off tip shows, and toggling changes nothing.
  EXPECT_EQ(action.toolTip(), QString("Follow"));
  action.setToggleAction(true);
  action.setOn(true);
  EXPECT_EQ(action.toolTip(), QString("Stop following"));
  action.setOn(false);
  EXPECT_EQ(action.toolTip(), QString("Follow"));

  // Neither the null nor the empty text may replace a tip, so "Follow" stays even though the
  // action is switched on.
  action.setToggleToolTips(QString(), "");
  action.setOn(true);
  EXPECT_EQ(action.toolTip(), QString("Follow"));

  // The action is already on, so the on text has to show without waiting for the next toggle.
  action.setToggleToolTips("on", "off");
  EXPECT_EQ(action.toolTip(), QString("on"));
  action.setToggleAction(false);
  EXPECT_FALSE(action.isToggleAction());
  action.setToolTip("fixed");
  // Checkable is set here through QAction, not through setToggleAction. The action still does not
  // count as a toggle action, so its toggle texts must not replace "fixed".
  action.setCheckable(true);
  action.setChecked(false);
  EXPECT_EQ(action.toolTip(), QString("fixed"));
}

TEST(ActionTest, LabelsAndKey)
{
  OvQAction action;
  // The three labels go to three QAction properties: icon text, menu text and tool tip. The icon
  // text stays "Go" although the menu text set after it is longer.
  action.setTextLabel("Go");
  action.setMenuTextLabel("&Go home");
  action.setToolTipLabel("Sends the robot home");
  action.setKey("goHome");
  EXPECT_EQ(action.iconText(), QString("Go"));
  EXPECT_EQ(action.text(), QString("&Go home"));
  EXPECT_EQ(action.toolTip(), QString("Sends the robot home"));
  EXPECT_EQ(action.getKey(), QString("goHome"));
}

TEST(ActionTest, ActionPlusIntReportsItsNumber)
{
  OvQActionPlusInt action(42, "Dock", QKeySequence(), nullptr, "dock");
  EXPECT_EQ(action.getInt(), 42);
  // Both signals carry the action's number: alone in activated, and after the new state in
  // toggled.
  QSignalSpy activated(&action, SIGNAL(activated(int)));
  QSignalSpy toggled(&action, SIGNAL(toggled(bool, int)));
  action.trigger();
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).toInt(), 42);

  action.setToggleAction(true);
  action.setOn(true);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
  EXPECT_EQ(toggled.at(0).at(1).toInt(), 42);
}

TEST(ToolButtonTest, ToolBarConstructorPlacesTheButtonAndConnectsTheSlot)
{
  QToolBar bar;
  // An action serves as receiver because its trigger() slot sends a signal that a spy can count.
  QAction receiver;
  QSignalSpy triggered(&receiver, &QAction::triggered);
  // The button is placed in the bar, which owns it, so the test does not delete it.
  auto *button = new OvQToolButton(QIcon(), "Dock", "Robot", &receiver, SLOT(trigger()), &bar,
                                   "dockButton");
  EXPECT_EQ(button->objectName(), QString("dockButton"));
  EXPECT_EQ(button->toolTip(), QString("Dock"));
  EXPECT_NE(bar.actions().size(), 0);
  button->click();
  EXPECT_EQ(triggered.count(), 1);

  OvQToolButton arrow(Qt::LeftArrow);
  EXPECT_EQ(arrow.arrowType(), Qt::LeftArrow);
}

TEST(ButtonWithPopupTest, DownKeyOpensThePopupOnceUntilTheOwnerClearsTheFlag)
{
  OvQButtonWithPopup button;
  QMenu menu;
  menu.addAction("one");
  button.setMenu(&menu);
  button.show();
  int opened = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &opened] {
    ++opened;
    // The zero timer closes the menu on the next turn of the event loop after opening, so it does
    // not stay open and hold up the test.
    QTimer::singleShot(0, &menu, &QMenu::close);
  });

  QTest::keyClick(&button, Qt::Key_Down);
  EXPECT_EQ(opened, 1);
  // The menu is closed again, but the flag is still set, so this key press must not open it a
  // second time. Only setPopupOpenedByKey(false) allows that.
  QTest::keyClick(&button, Qt::Key_Down);
  EXPECT_EQ(opened, 1);
  button.setPopupOpenedByKey(false);
  QTest::keyClick(&button, Qt::Key_Down);
  EXPECT_EQ(opened, 2);
}

TEST(ButtonWithPopupTest, ActivatingThePopupClicksTheButton)
{
  OvQButtonWithPopup button;
  QSignalSpy clicked(&button, &QToolButton::clicked);
  button.handlePopupActivated(3);
  // The click may come later through the event loop or may already have happened. In the second
  // case wait() runs out its two seconds and returns false, and the count decides.
  EXPECT_TRUE(clicked.wait(2000) || clicked.count() == 1);
  EXPECT_EQ(clicked.count(), 1);
}
