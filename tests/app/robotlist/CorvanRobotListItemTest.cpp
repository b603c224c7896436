// A robot's entry in the robot list: its texts, its display fields, its
// colours as the current robot, and the orange attention state with its
// blinking, driven through the list's blink slot.

#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanRobotListItem.h"
#include "CorvanStatusRobotTemperature.h"
#include "CorvanStatusRobotVoltage.h"

#include "RobotListFixture.h"

#include <QLabel>
#include <QPalette>
#include <QTest>

#include <vector>

namespace {

class RobotListItemTest : public RobotListFixture
{
protected:
  /// Two robots, "current" made current and "other" not, in a shown list
  /// under a main window.
  void SetUp() override
  {
    makeMainWindow();
    current = &addRobot(QStringLiteral("current"));
    other = &addRobot(QStringLiteral("other"));
    other->statusData->setStatusAvailable(OvQRobotStatusData::STATUS_PAUSE, true);
    makeList();
    makeCurrent(*current);
    // The items observe the status data's signals from the next pass on.
    processPostedEvents();
    ASSERT_TRUE(itemOf(*current)->isCurrent());
    ASSERT_FALSE(itemOf(*other)->isCurrent());
  }

  /// What the item shows after each of a number of blink steps: true for
  /// orange, false for the list's colour (anything else fails).
  std::vector<bool> blinkSteps(CorvanRobotListItem *item, int steps)
  {
    std::vector<bool> orange;
    for (int step = 0; step < steps; ++step)
    {
      list->handleTimeout();
      const QColor painted = paintedBackground(item);
      EXPECT_TRUE(painted == item->flashColor() || painted == normalBackground())
          << "step " << step << ": " << painted.name().toStdString();
      orange.push_back(painted == item->flashColor());
    }
    return orange;
  }

  CorvanMultiRobotUserPrefs &multiRobotPrefs() { return *mainWindow->multiRobotPrefs(); }

  ListTestRobot *current = nullptr;
  ListTestRobot *other = nullptr;
};

} // namespace

TEST_F(RobotListItemTest, PauseOnAnotherRobotBlinksThreeTimesStaysOrangeAndClearsWhenTheWaitCompletes)
{
  CorvanRobotListItem *item = itemOf(*other);
  EXPECT_EQ(paintedBackground(item), normalBackground());

  other->statusData->setWaitState(OvQRobotStatusData::STATUS_PAUSE, OvQRobotStatusData::WAIT_UNLIMITED);
  processPostedEvents();
  ASSERT_TRUE(item->isFlash());

  // The first step of the list's beat is an "off" step.
  const std::vector<bool> expected = {false, true, false, true, false, true, true, true, true, true};
  EXPECT_EQ(blinkSteps(item, 10), expected);

  // The current robot never blinks.
  EXPECT_EQ(paintedBackground(itemOf(*current)), normalBackground());

  other->statusData->setWaitState(OvQRobotStatusData::STATUS_PAUSE, 0);
  processPostedEvents();
  EXPECT_FALSE(item->isFlash());
  EXPECT_EQ(paintedBackground(item), normalBackground());
}

TEST_F(RobotListItemTest, RepeatedMotorsDisabledStateDoesNotRestartTheBlinking)
{
  CorvanRobotListItem *item = itemOf(*other);
  other->statusData->setMotorsState(1);
  processPostedEvents();
  ASSERT_TRUE(item->isFlash());
  const std::vector<bool> settled = blinkSteps(item, 8);
  ASSERT_TRUE(settled.back());

  // Another disabled state: the item stays orange instead of blinking anew.
  other->statusData->setMotorsState(3);
  processPostedEvents();
  EXPECT_EQ(blinkSteps(item, 4), std::vector<bool>(4, true));

  other->statusData->setMotorsState(0);
  processPostedEvents();
  EXPECT_FALSE(item->isFlash());
  EXPECT_EQ(paintedBackground(item), normalBackground());
}

TEST_F(RobotListItemTest, RobotThatStopsBeingCurrentWithItsMotorsDisabledTurnsOrangeAtOnce)
{
  current->statusData->setMotorsState(2);
  processPostedEvents();
  CorvanRobotListItem *item = itemOf(*current);
  EXPECT_FALSE(item->isFlash()) << "the current robot needs no attention";

  makeCurrent(*other);
  ASSERT_FALSE(item->isCurrent());
  EXPECT_TRUE(item->isFlash());
  EXPECT_EQ(paintedBackground(item), item->flashColor());
  EXPECT_EQ(blinkSteps(item, 2), std::vector<bool>(2, true));

  // Becoming current again ends it.
  makeCurrent(*current);
  EXPECT_FALSE(item->isFlash());
  EXPECT_EQ(paintedBackground(item), normalBackground());
}

TEST_F(RobotListItemTest, OnlyConditionsWhosePreferenceSwitchIsOnCallForAttention)
{
  CorvanMultiRobotUserPrefs &prefs = multiRobotPrefs();
  prefs.setNotifyPaused(false);
  prefs.setNotifyMotorsDisabled(false);
  prefs.setNotifyLost(false);
  CorvanRobotListItem *item = itemOf(*other);

  other->statusData->setWaitState(OvQRobotStatusData::STATUS_PAUSE, OvQRobotStatusData::WAIT_UNLIMITED);
  other->statusData->setMotorsState(1);
  other->statusData->setLocalizationState(2);
  processPostedEvents();
  EXPECT_FALSE(item->isFlash());
  EXPECT_EQ(blinkSteps(item, 3), std::vector<bool>(3, false));

  // Switching one on while its condition holds starts the blinking (the
  // list's beat, three steps on, is at an "on" step).
  prefs.setNotifyMotorsDisabled(true);
  EXPECT_TRUE(item->isFlash());
  EXPECT_EQ(blinkSteps(item, 2), (std::vector<bool>{true, false}));

  // And switching it off again, with nothing else switched on, ends it.
  prefs.setNotifyMotorsDisabled(false);
  EXPECT_FALSE(item->isFlash());
  EXPECT_EQ(paintedBackground(item), normalBackground());

  prefs.setNotifyPaused(true);
  prefs.setNotifyMotorsDisabled(true);
  prefs.setNotifyLost(true);
}

TEST_F(RobotListItemTest, LostRobotCallsForAttentionUntilItIsLocalizingAgain)
{
  CorvanRobotListItem *item = itemOf(*other);
  struct Step
  {
    int state;
    bool isFlash;
  };
  const Step steps[] = {{2, true}, {3, false}, {2, true}, {0, false}, {2, true}, {1, false}};
  for (const Step &step : steps)
  {
    other->statusData->setLocalizationState(step.state);
    processPostedEvents();
    EXPECT_EQ(item->isFlash(), step.isFlash) << "localization state " << step.state;
  }
}

TEST_F(RobotListItemTest, StatusLineShowsTheRemainingWaitInMinutesOrSeconds)
{
  other->robotData->setStatus("Waiting");
  CorvanRobotListItem *item = itemOf(*other);
  struct Case
  {
    int seconds;
    const char *text;
  };
  const Case cases[] = {
      {125, "Waiting  (2 minutes)"}, {120, "Waiting  (2 minutes)"}, {119, "Waiting  (1 minute)"},
      {61, "Waiting  (1 minute)"},   {60, "Waiting  (1 minute)"},   {59, "Waiting  (59 seconds)"},
      {2, "Waiting  (2 seconds)"},   {1, "Waiting  (1 second)"},    {0, "Waiting"},
      {-1, "Waiting"},
  };
  for (const Case &c : cases)
  {
    item->handleWaitRemainingChanged(c.seconds);
    EXPECT_EQ(item->statusLabel()->text().toStdString(), c.text) << c.seconds << " seconds";
  }

  // A status from the server is never taken for a marker of the line.
  other->robotData->setStatus("Waiting at %2");
  item->handleWaitRemainingChanged(59);
  EXPECT_EQ(item->statusLabel()->text().toStdString(), "Waiting at %2  (59 seconds)");
}

TEST_F(RobotListItemTest, RefreshShowsTheRobotDataAsPlainText)
{
  other->robotData->setStatusAndMode("<b>Driving</b>", "Goal & Go");
  CorvanRobotListItem *item = itemOf(*other);
  EXPECT_NE(item->statusLabel()->text(), QStringLiteral("<b>Driving</b>")) << "read only when the list asks";

  list->handleRefreshTimeout();
  EXPECT_EQ(item->statusLabel()->text(), QStringLiteral("<b>Driving</b>"));
  EXPECT_EQ(item->statusLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(item->modeLabel()->text(), QStringLiteral("Goal & Go"));
}

TEST_F(RobotListItemTest, DisplayFieldsChooseTheLinesAndTheNumbersGoWithTheIcons)
{
  other->robotData->setHasTemperature(true);
  // An item made afresh reports the temperature the data now has.
  CorvanRobotListItem item(other->robotId(), list.get(), 0);
  ASSERT_NE(item.temperatureIndicator(), nullptr);
  item.show();

  using F = CorvanRobotListItem;
  struct Case
  {
    int fields;
    bool isStatus, isMode, isIcons, isDetails;
  };
  const Case cases[] = {
      {F::FIELD_STATUS, true, false, false, false},
      {F::FIELD_MODE, false, true, false, false},
      {F::FIELD_ICONS, false, false, true, false},
      {F::FIELD_ICONS | F::FIELD_DETAILS, false, false, true, true},
      // The numbers alone, without the icons they belong to, show nothing.
      {F::FIELD_DETAILS, false, false, false, false},
      {F::FIELD_STATUS | F::FIELD_MODE | F::FIELD_ICONS | F::FIELD_DETAILS, true, true, true, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "fields " << c.fields);
    item.setDisplayFields(c.fields);
    EXPECT_EQ(item.statusLabel()->isVisibleTo(&item), c.isStatus);
    EXPECT_EQ(item.modeLabel()->isVisibleTo(&item), c.isMode);
    EXPECT_EQ(item.statusBox()->isVisibleTo(&item), c.isIcons);
    for (QWidget *indicator : {static_cast<QWidget *>(item.voltageIndicator()),
                               static_cast<QWidget *>(item.temperatureIndicator())})
    {
      const bool isNumberShown = indicator->findChildren<QLabel *>().last()->isVisibleTo(&item);
      EXPECT_EQ(isNumberShown, c.isDetails);
    }
  }
}

TEST_F(RobotListItemTest, CurrentRobotsNameTakesTheInactiveSelectionColoursWhenTheListLosesTheFocus)
{
  const QColor active(10, 20, 200);
  const QColor inactive(180, 180, 190);
  QPalette colors = list->palette();
  colors.setColor(QPalette::Active, QPalette::Highlight, active);
  colors.setColor(QPalette::Inactive, QPalette::Highlight, inactive);
  list->setPalette(colors);
  QWidget elsewhere;
  elsewhere.setFocusPolicy(Qt::StrongFocus);
  elsewhere.show();
  CorvanRobotListItem *item = itemOf(*current);
  auto focus = [](QWidget *widget) {
    widget->activateWindow();
    widget->setFocus();
    return processEventsUntil([widget] { return widget->hasFocus(); });
  };

  for (int round = 0; round < 2; ++round)
  {
    ASSERT_TRUE(focus(&elsewhere));
    EXPECT_EQ(item->nameLabel()->palette().color(QPalette::Window), inactive) << "round " << round;
    ASSERT_TRUE(focus(list.get()));
    EXPECT_EQ(item->nameLabel()->palette().color(QPalette::Window), active) << "round " << round;
  }

  // Another robot's name is drawn on the item's own colour.
  EXPECT_EQ(itemOf(*other)->nameLabel()->palette().color(QPalette::Window), normalBackground());
}

TEST_F(RobotListItemTest, AClickOnAnyOfAnItemsTextsGivesTheListTheFocus)
{
  QWidget elsewhere;
  elsewhere.setFocusPolicy(Qt::StrongFocus);
  elsewhere.show();
  CorvanRobotListItem *item = itemOf(*other);
  item->setDisplayFields(CorvanRobotListItem::FIELD_STATUS | CorvanRobotListItem::FIELD_MODE);
  for (QLabel *label : {item->nameLabel(), item->statusLabel(), item->modeLabel()})
  {
    SCOPED_TRACE(label == item->nameLabel() ? "name" : label == item->statusLabel() ? "status" : "mode");
    ASSERT_TRUE(label->isVisible());
    elsewhere.activateWindow();
    elsewhere.setFocus();
    ASSERT_TRUE(processEventsUntil([&elsewhere] { return elsewhere.hasFocus(); }));
    list->window()->activateWindow();
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(processEventsUntil([this] { return list->hasFocus(); }));
  }
}
