/*
 * Runs a set of view actions against a real QMainWindow and preferences held by the test, covering
 * the toolbar-label toggle and the choice of coordinate unit. A label choice travels from action
 * to window, and the window's style signal travels back to the action and the preference; a unit
 * choice goes to the preferences and the program-wide display. The environment's preferences and
 * that display are shared by the whole process, so the fixture swaps them in and restores them
 * around each test. Other tests call the handlers directly or capture Qt warnings to see which
 * choices write nothing.
 */
#include "OvQActionsView.h"

#include "OvQ.h"
#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQEnv.h"
#include "OvQMainWindowUserPrefs.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace
{
// Has to repeat the asserted condition character for character, because the captured warnings are
// counted by this text.
const QString COORD_ASSERT =
    QStringLiteral("ASSERT: \"(coordDisplay >= 0) && (coordDisplay < OvQ::COORD_DISPLAY_COUNT)\"");

/// The warnings caught, each without its file and line.
QStringList warningHeads(const QtMessageCapture &capture)
{
  QStringList heads;
  for (const QString &line : capture.messages(QtWarningMsg))
    heads << line.section(QStringLiteral(" in "), 0, 0);
  return heads;
}

/// A main window with the view actions, main-window preferences of the
/// test's own in the environment and the program's coordinate display in
/// meters; the environment's preferences and the display are put back.
class ActionsViewTest : public ::testing::Test
{
protected:
  // The old values are read in the initializer list, before the body replaces them. The action set
  // already exists by then, since its member is declared earlier, so it is built while the
  // environment still holds the previous preferences.
  ActionsViewTest()
    : myPreviousPrefs(OvQEnv::getIt()->getMainWindowUserPrefs()), myPreviousDisplay(OvQ::getCoordDisplay())
  {
    OvQEnv::getIt()->setMainWindowUserPrefs(&prefs);
    OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
    // Stored unit and program unit start out equal, so a test can tell from a later difference
    // which of the two was written.
    prefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  }
  ~ActionsViewTest() override
  {
    // The set goes first, while the window, the preferences and the environment's pointer to them
    // are all still in place.
    actions.reset();
    // Must happen in this body: prefs is destroyed as a member right after it, and the environment
    // would keep a dangling pointer.
    OvQEnv::getIt()->setMainWindowUserPrefs(myPreviousPrefs);
    OvQ::setCoordDisplay(myPreviousDisplay);
  }

  OvQMainWindowUserPrefs prefs{false};
  QMainWindow window;
  // Declared after window because it takes the window's address when it is initialized.
  std::unique_ptr<OvQActionsView> actions = std::make_unique<OvQActionsView>(&window);

private:
  OvQMainWindowUserPrefs *myPreviousPrefs;
  OvQ::CoordDisplay myPreviousDisplay;
};

TEST_F(ActionsViewTest, TheLabelsActionFollowsTheWindowBothWaysAndStoresTheChoice)
{
  // Before the action exists a window change reaches nothing.
  prefs.setShowToolBarLabels(false);
  // Called directly with true while the preference is false: had the handler written without an
  // action, the next check would see true.
  actions->handleUsesTextLabelChanged(true);
  EXPECT_FALSE(prefs.isShowToolBarLabels());

  // Set before the action is made, so the action has a state other than the default to pick up.
  // Creating it also carries that state into the preference, which was false until now.
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  OvQAction *action = actions->showLabelsAction();
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(action, actions->showLabelsAction());
  EXPECT_EQ(QStringLiteral("&Toolbar Labels"), action->text());
  EXPECT_EQ(QStringLiteral("/ShowLabels"), action->getKey());
  EXPECT_TRUE(action->isToggleAction());
  EXPECT_TRUE(action->isOn());
  EXPECT_TRUE(prefs.isShowToolBarLabels());
  // The tip names what the next click will do, so it reads "Hide" while the labels are on and
  // "Show" while they are off.
  EXPECT_EQ(QStringLiteral("Hide toolbar labels"), action->toolTip());

  // Switched off by other means: the action and the preference follow.
  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  EXPECT_FALSE(action->isOn());
  EXPECT_FALSE(prefs.isShowToolBarLabels());
  EXPECT_EQ(QStringLiteral("Show toolbar labels"), action->toolTip());

  // The action switches the window, which reports back once.
  QSignalSpy styleChanges(&window, &QMainWindow::toolButtonStyleChanged);
  action->trigger();
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window.toolButtonStyle());
  EXPECT_TRUE(action->isOn());
  EXPECT_TRUE(prefs.isShowToolBarLabels());
  // A count of one shows that the round trip from action to window and back to the action ends
  // there and does not set the style again.
  EXPECT_EQ(1, styleChanges.count());
}

TEST_F(ActionsViewTest, TheCoordinateActionsShowTheProgramsUnitAndChooseAnother)
{
  struct Case
  {
    int type;
    const char *menuText;
    bool isOn;
  };
  // Only the meters entry expects to be on, because the fixture put the program's display in
  // meters.
  const Case cases[] = {{OvQ::COORD_DISPLAY_MILLIMETERS, "&Millimeters", false},
                        {OvQ::COORD_DISPLAY_METERS, "M&eters", true},
                        {OvQ::COORD_DISPLAY_FEET_INCHES, "&Feet/Inches", false}};
  // Set up before the first action is made, so that a write during creation would be counted.
  QSignalSpy prefsChanges(&prefs, &OvQUserPrefs::prefsChanged);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.menuText);
    OvQActionPlusInt *action = actions->coordDisplayAction(c.type);
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(action, actions->coordDisplayAction(c.type));
    EXPECT_EQ(QString::fromLatin1(c.menuText), action->text());
    EXPECT_EQ(c.type, action->getInt());
    EXPECT_TRUE(action->isToggleAction());
    EXPECT_EQ(c.isOn, action->isOn());
    EXPECT_TRUE(action->getKey().isEmpty());
    EXPECT_EQ(actions->coordDisplayGroup(), action->actionGroup());
  }
  // Making the actions changed no preference.
  EXPECT_EQ(0, prefsChanges.count());

  OvQActionPlusInt *feet = actions->coordDisplayAction(OvQ::COORD_DISPLAY_FEET_INCHES);
  // Choosing feet also switches meters off within the group. That switch-off must not write
  // anything, hence exactly one preference change.
  feet->trigger();
  EXPECT_EQ(OvQ::COORD_DISPLAY_FEET_INCHES, prefs.getCoordDisplay());
  EXPECT_EQ(OvQ::COORD_DISPLAY_FEET_INCHES, OvQ::getCoordDisplay());
  EXPECT_EQ(1, prefsChanges.count());
  EXPECT_FALSE(actions->coordDisplayAction(OvQ::COORD_DISPLAY_METERS)->isOn());
  EXPECT_TRUE(feet->isOn());
}

TEST_F(ActionsViewTest, ChoosingTheProgramsUnitOrSwitchingOffWritesNothing)
{
  // The stored unit differs from the program's: a write would show.
  prefs.setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
  // Set after the preference, so the program's unit is certain to be meters whatever the line
  // above did to it.
  OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  QSignalSpy prefsChanges(&prefs, &OvQUserPrefs::prefsChanged);

  // The first call chooses the unit already in force, the second reports a unit being switched
  // off. A write from either would turn the stored millimeters into meters or feet.
  actions->handleCoordDisplay(true, OvQ::COORD_DISPLAY_METERS);
  actions->handleCoordDisplay(false, OvQ::COORD_DISPLAY_FEET_INCHES);
  EXPECT_EQ(OvQ::COORD_DISPLAY_MILLIMETERS, prefs.getCoordDisplay());
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, OvQ::getCoordDisplay());
  EXPECT_EQ(0, prefsChanges.count());
}

TEST_F(ActionsViewTest, AnUnknownTypeGetsItsOwnTextAndOnlyWarnsWhenChosen)
{
  QSignalSpy prefsChanges(&prefs, &OvQUserPrefs::prefsChanged);
  // The number 5 fails the range check, as the assertion caught below shows, yet an action is
  // still handed out instead of null.
  OvQActionPlusInt *unknown = actions->coordDisplayAction(5);
  ASSERT_NE(nullptr, unknown);
  EXPECT_EQ(QStringLiteral("Unknown"), unknown->text());
  EXPECT_FALSE(unknown->isOn());

  // Capturing starts after the action is made, so the single warning counted belongs to the choice
  // alone.
  QtMessageCapture capture;
  unknown->setOn(true);
  EXPECT_EQ(1, capture.count(COORD_ASSERT));
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, OvQ::getCoordDisplay());
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, prefs.getCoordDisplay());
  EXPECT_EQ(0, prefsChanges.count());
}

TEST_F(ActionsViewTest, WithoutPreferencesTheProgramsUnitStaysAsItIs)
{
  // A unit choice goes through the preferences, so without them the trigger leaves the program in
  // meters. The fixture's destructor puts the earlier preferences back.
  OvQEnv::getIt()->setMainWindowUserPrefs(nullptr);
  OvQActionPlusInt *millimeters = actions->coordDisplayAction(OvQ::COORD_DISPLAY_MILLIMETERS);
  millimeters->trigger();
  EXPECT_EQ(OvQ::COORD_DISPLAY_METERS, OvQ::getCoordDisplay());

  // The label choice still reaches the window.
  actions->showLabelsAction()->trigger();
  // The window starts with icons only, so one trigger of the toggle is enough to reach text under
  // icons.
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window.toolButtonStyle());
}

TEST_F(ActionsViewTest, WithoutAParentTheSetIsMadeAndTheToggleOnlyWarns)
{
  QtMessageCapture capture;
  OvQActionsView orphan(nullptr);
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"(parent != NULL)\"")));
  // Drops the constructor's warning, so the list compared further down holds only what the toggle
  // causes.
  capture.clear();

  prefs.setShowToolBarLabels(false);
  OvQAction *action = orphan.showLabelsAction();
  ASSERT_NE(nullptr, action);
  EXPECT_FALSE(action->isOn());
  action->setOn(true);
  // The whole list is compared, so a second warning from the same switch would fail the test too.
  EXPECT_EQ((QStringList{QStringLiteral("ASSERT: \"myImpl->myMainWindow != NULL\"")}), warningHeads(capture));
  EXPECT_FALSE(prefs.isShowToolBarLabels());
  EXPECT_EQ(Qt::ToolButtonIconOnly, window.toolButtonStyle());

  // Its coordinate actions still work.
  orphan.coordDisplayAction(OvQ::COORD_DISPLAY_MILLIMETERS)->trigger();
  // The unit choice depends on the environment's preferences and not on a window, so it works for
  // this set as well.
  EXPECT_EQ(OvQ::COORD_DISPLAY_MILLIMETERS, OvQ::getCoordDisplay());
}

TEST_F(ActionsViewTest, TheSetDeletesItsActionsAndGroupBeforeTheWindowGoes)
{
  prefs.setShowToolBarLabels(false);
  // A QPointer turns null when its object is deleted, which is how the deletion is seen without
  // touching freed memory.
  QPointer<QAction> labels = actions->showLabelsAction();
  QPointer<QAction> meters = actions->coordDisplayAction(OvQ::COORD_DISPLAY_METERS);
  QPointer<QAction> unknown = actions->coordDisplayAction(7);
  QPointer<QActionGroup> group = actions->coordDisplayGroup();
  // As children of the window they would live as long as it does; the checks after the reset show
  // that the set deletes them earlier.
  ASSERT_EQ(&window, labels->parent());
  ASSERT_EQ(&window, meters->parent());
  ASSERT_EQ(&window, group->parent());

  actions.reset();
  EXPECT_TRUE(labels.isNull());
  EXPECT_TRUE(meters.isNull());
  EXPECT_TRUE(unknown.isNull());
  EXPECT_TRUE(group.isNull());
  // The window's later style changes reach no deleted set.
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The preference was set to false at the start; a connection that outlived the set would have
  // turned it to true.
  EXPECT_FALSE(prefs.isShowToolBarLabels());
}
} // namespace
