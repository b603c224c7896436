/*
 * Exercises OvQRobotCommandControls against fake robots that list custom commands and record what
 * is sent to them. The controls hand out a command box and a parameter box, and setRobotId() then
 * fills and enables them from the robot's list. Choosing a command announces its description and
 * settles whether a parameter is wanted; the parameter text then settles whether Send is on, and
 * handleSend() passes both to the robot's commander and remembers the parameter. Signal spies
 * record the announcements, while captured messages and answered message boxes show what happens
 * when there is no commander or a command does not go out.
 */
#include "OvQComboBox.h"
#include "OvQRobotCommandControls.h"

#include "CustomCommandRobot.h"
#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// Robots made inside the tests use this id plus 1 to 5, so none of them clashes with the fixture's
// robot.
constexpr int ROBOT_COMMAND_CONTROLS_ROBOT_ID = 71;

// A single solid colour lets one pixel tell which pixmap an icon was made from.
QPixmap filledPixmap(Qt::GlobalColor color)
{
  QPixmap pixmap(8, 8);
  pixmap.fill(color);
  return pixmap;
}

// Texts in list order, including the empty entry when there is one.
QStringList items(QComboBox *combo)
{
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    texts << combo->itemText(i);
  return texts;
}

/// Controls in a parent widget, with both combo boxes asked for before the
/// robot is set, as their owners do.
class RobotCommandControlsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    robot = std::make_unique<CustomCommandRobot>(ROBOT_COMMAND_CONTROLS_ROBOT_ID, QStringLiteral("Rover"));
    // The commands are added in an order that is not alphabetical, so a sorted list shows that the
    // controls did the sorting. The last argument says whether a command takes a parameter; here
    // "say" alone does.
    CustomCommandRecorder &commander = robot->commander();
    commander.addCustomCommand(QStringLiteral("wave"), QStringLiteral("Waves a hand"), false);
    commander.addCustomCommand(QStringLiteral("say"), QStringLiteral("Speaks the text"), true);
    commander.addCustomCommand(QStringLiteral("beep"), QStringLiteral("Beeps"), false);
  }

  // Can be called again within a test: the spies are replaced, so their counts start from zero for
  // the new controls.
  void makeControls(bool isEmptyCommandShown)
  {
    // Red is the pixmap for commands without a parameter, blue the one for commands with a
    // parameter.
    controls = new OvQRobotCommandControls(&parent, filledPixmap(Qt::red), filledPixmap(Qt::blue),
                                           isEmptyCommandShown, "controls");
    // The spies are connected before a robot is set, so they also catch what setRobotId() itself
    // announces.
    description = std::make_unique<QSignalSpy>(controls,
                                               &OvQRobotCommandControls::descriptionChanged);
    sendEnabled = std::make_unique<QSignalSpy>(controls,
                                               &OvQRobotCommandControls::isSendEnabledChanged);
    // Both boxes are asked for here because setRobotId() works on the command box and asserts when
    // it has not been made yet.
    commandCombo = controls->getCommandCombo();
    paramCombo = controls->getParamCombo();
  }

  // Chooses a command as a user would. Setting the index from code does not emit textActivated, so
  // the signal is sent by hand after it. An unlisted name gives index -1, which leaves no entry
  // selected.
  void choose(const QString &command)
  {
    commandCombo->setCurrentIndex(commandCombo->findText(command));
    emit commandCombo->textActivated(command);
  }

  // Replaces the edit text as typing would, without adding a list item. It works because the
  // parameter box is editable.
  void type(const QString &param) { paramCombo->setEditText(param); }

  // Owns the combo boxes as their parent widget. Being declared first it is destroyed last, after
  // the spies and the robot.
  QWidget parent;
  std::unique_ptr<CustomCommandRobot> robot;
  OvQRobotCommandControls *controls = nullptr;
  OvQComboBox *commandCombo = nullptr;
  OvQComboBox *paramCombo = nullptr;
  std::unique_ptr<QSignalSpy> description;
  std::unique_ptr<QSignalSpy> sendEnabled;
};

TEST_F(RobotCommandControlsTest, CombosAreMadeOnceAsChildrenOfTheParentWidget)
{
  makeControls(false);
  EXPECT_EQ(controls->getCommandCombo(), commandCombo);
  EXPECT_EQ(controls->getParamCombo(), paramCombo);
  EXPECT_EQ(commandCombo->parentWidget(), &parent);
  EXPECT_EQ(paramCombo->parentWidget(), &parent);
  EXPECT_FALSE(commandCombo->isEditable());
  EXPECT_TRUE(paramCombo->isEditable());
  EXPECT_EQ(paramCombo->lineEdit()->maxLength(), 512);
  EXPECT_EQ(commandCombo->toolTip(), QStringLiteral("Command name"));
  EXPECT_EQ(paramCombo->toolTip(), QStringLiteral("Parameter"));
  EXPECT_EQ(controls->robotId(), 0);
  // Send counts as on before there is a robot. A first robot with a command ready to go therefore
  // brings no isSendEnabledChanged signal.
  EXPECT_TRUE(controls->isSendEnabled());
}

TEST_F(RobotCommandControlsTest, ListsTheCommandsSortedWithTheirPixmaps)
{
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  EXPECT_EQ(controls->robotId(), ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  EXPECT_EQ(items(commandCombo), QStringList({"beep", "say", "wave"}));
  EXPECT_TRUE(commandCombo->isEnabled());
  EXPECT_FALSE(commandCombo->itemIcon(0).isNull());
  // In the sorted list index 1 is "say", which takes a parameter, and index 0 is "beep", which
  // does not.
  EXPECT_EQ(commandCombo->itemIcon(1).pixmap(8, 8).toImage().pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(commandCombo->itemIcon(0).pixmap(8, 8).toImage().pixelColor(1, 1), QColor(Qt::red));

  // The first command is chosen: its description, no parameter, Send on.
  ASSERT_EQ(description->count(), 1);
  EXPECT_EQ(description->at(0).at(0).toString(), QStringLiteral("Beeps"));
  EXPECT_FALSE(paramCombo->isEnabled());
  EXPECT_TRUE(controls->isSendEnabled());
  // Send was on from the start and stays on, and the signal reports changes alone.
  EXPECT_EQ(sendEnabled->count(), 0);
}

TEST_F(RobotCommandControlsTest, NullPixmapsShowTheNameAlone)
{
  // Built by hand, since makeControls() passes filled pixmaps. The parameter box is never asked
  // for, so setRobotId() also has to cope without it.
  controls = new OvQRobotCommandControls(&parent, QPixmap(), QPixmap(), false, nullptr);
  commandCombo = controls->getCommandCombo();
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  ASSERT_EQ(commandCombo->count(), 3);
  for (int i = 0; i < commandCombo->count(); ++i)
    EXPECT_TRUE(commandCombo->itemIcon(i).isNull());
}

TEST_F(RobotCommandControlsTest, EveryAnnouncedCommandIsListed)
{
  // Two digits padded with a zero give extra00 to extra11. With the three commands from SetUp()
  // that makes 15 entries.
  for (int i = 0; i < 12; ++i)
    robot->commander().addCustomCommand(QStringLiteral("extra%1").arg(i, 2, 10, QChar('0')),
                                        QString(), false);
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  EXPECT_EQ(commandCombo->count(), 15);
  EXPECT_GE(commandCombo->findText(QStringLiteral("extra11")), 0);
}

TEST_F(RobotCommandControlsTest, CommandListShownBeforeItsNamesWidensToThem)
{
  const QString longName = QStringLiteral("raise the mast and point the antenna north");
  robot->commander().addCustomCommand(longName, QString(), false);
  // Lists no commands, so the box can be shown while it is still empty. By default a QComboBox
  // fits its width to its contents when first shown, and names that arrive later would be cut off.
  CustomCommandRobot bare(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 3, QStringLiteral("Bare"));
  makeControls(false);
  auto *layout = new QHBoxLayout(&parent);
  layout->addWidget(commandCombo);
  // The stretch takes up the spare room, so the box gets the width it asks for rather than the
  // whole row.
  layout->addStretch();
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 3);
  parent.show();
  QApplication::processEvents();

  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  QApplication::processEvents();
  // The bare text width is the lower bound: the box has to be wider still, as its frame and arrow
  // need room too.
  const int nameWidth = commandCombo->fontMetrics().horizontalAdvance(longName);
  EXPECT_GT(commandCombo->sizeHint().width(), nameWidth);
  // The parent takes up the new size hint here, so the next check is on the real width and not
  // just on the hint.
  parent.adjustSize();
  EXPECT_GT(commandCombo->width(), nameWidth);
}

TEST_F(RobotCommandControlsTest, ServerWithoutCustomCommandsDisablesEverything)
{
  CustomCommandRobot bare(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 1, QStringLiteral("Bare"));
  for (bool isEmptyShown : {false, true})
  {
    SCOPED_TRACE(isEmptyShown);
    makeControls(isEmptyShown);
    controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 1);
    // The empty entry is there even when the robot lists nothing, but the box is disabled all the
    // same.
    EXPECT_EQ(items(commandCombo), isEmptyShown ? QStringList({""}) : QStringList());
    EXPECT_FALSE(commandCombo->isEnabled());
    EXPECT_FALSE(paramCombo->isEnabled());
    EXPECT_FALSE(controls->isSendEnabled());
    // One change from on to off gives one signal; makeControls() made a new spy for this pass.
    ASSERT_EQ(sendEnabled->count(), 1);
    EXPECT_FALSE(sendEnabled->at(0).at(0).toBool());
  }
}

TEST_F(RobotCommandControlsTest, EmptyEntryLeavesSendOffUntilACommandIsChosen)
{
  makeControls(true);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  EXPECT_EQ(items(commandCombo), QStringList({"", "beep", "say", "wave"}));
  // The empty entry sorts first and is the current one, so there is no command to send and no
  // description to announce.
  EXPECT_FALSE(controls->isSendEnabled());
  EXPECT_EQ(description->count(), 0);
  choose(QStringLiteral("wave"));
  EXPECT_TRUE(controls->isSendEnabled());
  ASSERT_EQ(description->count(), 1);
  EXPECT_EQ(description->at(0).at(0).toString(), QStringLiteral("Waves a hand"));
}

TEST_F(RobotCommandControlsTest, ParameterCommandTakesBackTheLastParameter)
{
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  choose(QStringLiteral("say"));
  EXPECT_TRUE(paramCombo->isEnabled());
  // The command needs a parameter and none has been typed, so Send goes off until there is some
  // text.
  EXPECT_FALSE(controls->isSendEnabled());
  type(QStringLiteral("hello"));
  EXPECT_TRUE(controls->isSendEnabled());

  choose(QStringLiteral("wave"));
  EXPECT_FALSE(paramCombo->isEnabled());
  // The text is taken out of the disabled box but not forgotten, as the return to "say" below
  // shows.
  EXPECT_TRUE(paramCombo->currentText().isEmpty());
  EXPECT_TRUE(controls->isSendEnabled());

  choose(QStringLiteral("say"));
  EXPECT_TRUE(paramCombo->isEnabled());
  // "hello" was typed but never sent, so it cannot have come back from the history of sent
  // parameters.
  EXPECT_EQ(paramCombo->currentText(), QStringLiteral("hello"));
  EXPECT_TRUE(controls->isSendEnabled());
  EXPECT_EQ(description->at(description->count() - 1).at(0).toString(),
            QStringLiteral("Speaks the text"));
}

TEST_F(RobotCommandControlsTest, BlanksAloneAreNoParameter)
{
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  choose(QStringLiteral("say"));
  type(QStringLiteral("   "));
  // The text is trimmed before it is judged, so three blanks count as an empty parameter.
  EXPECT_FALSE(controls->isSendEnabled());
  // Nor do they count when the command is chosen again.
  choose(QStringLiteral("beep"));
  choose(QStringLiteral("say"));
  EXPECT_FALSE(controls->isSendEnabled());
}

TEST_F(RobotCommandControlsTest, SendsByNameWithTheTrimmedParameter)
{
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  // Sends "beep" without a choice having been made: setRobotId() selects the first entry of the
  // sorted list.
  controls->handleSend();
  choose(QStringLiteral("say"));
  type(QStringLiteral("  hello there "));
  controls->handleSend();
  choose(QStringLiteral("wave"));
  controls->handleSend();
  // The recorder writes a command with its parameter as name(parameter). The outer blanks are gone
  // and the one between the words stays.
  EXPECT_EQ(robot->commander().sent, QStringList({"beep", "say(hello there)", "wave"}));
  // Commands without a parameter leave no trace in the history, and the one entry is kept in its
  // trimmed form.
  EXPECT_EQ(controls->paramHistory(), QStringList({"hello there"}));
}

// Send of a command that does not go out tells the operator, in a warning
// box: that the robot lists the command but does not offer it, or, for an
// offered one (the link gone), only that it was not sent. A command that
// goes out says nothing.
TEST_F(RobotCommandControlsTest, ACommandThatIsNotSentIsReportedInAWarningBox)
{
  struct Case
  {
    const char *command;
    const char *param;
    QStringList offered;
    QString expectedText; // empty: no box
  };
  const QString appName = OvQEnv::getIt()->getAppName();
  // The first two commands are missing from the offered list. "beep" is offered but refused, which
  // gives the shorter text, and the last case goes out and expects no box.
  const std::vector<Case> cases = {
    {"wave", "", {"say", "beep"},
     "Robot Rover lists the command wave but does not offer it.\n\nThe command was not sent."},
    {"say", "hello", {"wave", "beep"},
     "Robot Rover lists the command say but does not offer it.\n\nThe command was not sent."},
    {"beep", "", {"wave", "say", "beep"}, "The command beep could not be sent to robot Rover."},
    {"say", "hello", {"wave", "say", "beep"}, ""},
  };
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.command);
    const bool isSent = c.expectedText.isEmpty();
    robot->setOffered(c.offered);
    // The commander refuses the command in every failing case, so the offered list alone decides
    // which of the two texts is shown.
    robot->commander().refused = isSent ? QStringList() : QStringList{QString::fromLatin1(c.command)};
    robot->commander().sent.clear();
    // Made anew for each case, so that count() covers the boxes of that case alone.
    MessageBoxAnswers answers(0);
    choose(QString::fromLatin1(c.command));
    type(QString::fromLatin1(c.param));
    controls->handleSend();
    if (isSent)
    {
      EXPECT_EQ(answers.count(), 0);
      EXPECT_EQ(robot->commander().sent.size(), 1);
      continue;
    }
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.lastText(), c.expectedText);
    EXPECT_EQ(answers.lastCaption(), appName);
    EXPECT_TRUE(robot->commander().sent.isEmpty());
    // Cases with an empty parameter have nothing to keep, so they skip these checks.
    if (*c.param != 0)
    {
      // Kept in its box for another try; not in the history.
      EXPECT_EQ(paramCombo->currentText(), QString::fromLatin1(c.param));
      EXPECT_FALSE(controls->paramHistory().contains(QString::fromLatin1(c.param)));
    }
  }
}

TEST_F(RobotCommandControlsTest, HistoryKeepsTenDistinctParametersNewestFirst)
{
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  choose(QStringLiteral("say"));
  for (const char *param : {"one", "two", "one"})
  {
    type(QString::fromLatin1(param));
    controls->handleSend();
  }
  // The second "one" neither adds an entry nor moves the old one up: after "one" and "two" the
  // history reads two, one, and it stays that way. The edit text still shows what was sent last.
  EXPECT_EQ(controls->paramHistory(), QStringList({"two", "one"}));
  EXPECT_EQ(items(paramCombo), QStringList({"two", "one"}));
  EXPECT_EQ(paramCombo->currentText(), QStringLiteral("one"));

  // Eleven new parameters meet the two old ones. By p7 the history holds ten; p8 then pushes out
  // "one", p9 "two" and p10 p0, which leaves p10 down to p1.
  for (int i = 0; i < 11; ++i)
  {
    type(QStringLiteral("p%1").arg(i));
    controls->handleSend();
  }
  QStringList expected;
  for (int i = 10; i >= 1; --i)
    expected << QStringLiteral("p%1").arg(i);
  EXPECT_EQ(controls->paramHistory(), expected);
  EXPECT_EQ(items(paramCombo), expected);
  EXPECT_EQ(paramCombo->currentText(), QStringLiteral("p10"));
  // Three sends from the first loop and eleven from the second: a parameter already in the history
  // is still sent.
  EXPECT_EQ(robot->commander().sent.size(), 14);
}

TEST_F(RobotCommandControlsTest, RobotWithoutCommanderDisablesBothBoxes)
{
  // The last argument gives a robot that exists but has no commander.
  CustomCommandRobot lost(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 2, QStringLiteral("Lost"), false);
  makeControls(false);
  // Starts from a robot that works with both boxes enabled, so that their going off below is a
  // real change.
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  choose(QStringLiteral("say"));
  ASSERT_TRUE(paramCombo->isEnabled());

  QtMessageCapture capture;
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 2);
  EXPECT_TRUE(capture.contains("ASSERT: \"commander != NULL\""));
  EXPECT_EQ(commandCombo->count(), 0);
  EXPECT_FALSE(commandCombo->isEnabled());
  EXPECT_FALSE(paramCombo->isEnabled());

  // Cleared so that the count of two below comes from handleSend() and handleCombo(), one
  // assertion each.
  capture.clear();
  const int descriptions = description->count();
  controls->handleSend();
  controls->handleCombo();
  EXPECT_EQ(capture.count("ASSERT: \"commander != NULL\""), 2);
  EXPECT_EQ(description->count(), descriptions);
  // The robot set before is not sent anything either: its commander is no longer used once the id
  // has changed.
  EXPECT_TRUE(robot->commander().sent.isEmpty());
}

// Robot 0 is no robot at all (the current robot once the last has gone):
// the boxes go off without a word about a missing commander.
TEST_F(RobotCommandControlsTest, NoRobotDisablesBothBoxesQuietly)
{
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  choose(QStringLiteral("say"));
  ASSERT_TRUE(paramCombo->isEnabled());

  QtMessageCapture capture;
  controls->setRobotId(0);
  // Matches an assertion about anything, not just about the commander.
  EXPECT_FALSE(capture.contains("ASSERT:"));
  EXPECT_EQ(commandCombo->count(), 0);
  EXPECT_FALSE(commandCombo->isEnabled());
  EXPECT_FALSE(paramCombo->isEnabled());
}

TEST_F(RobotCommandControlsTest, SettingTheRobotBeforeTheComboWarns)
{
  // Built by hand because makeControls() would ask for the command box first.
  controls = new OvQRobotCommandControls(&parent, QPixmap(), QPixmap(), false, nullptr);
  QtMessageCapture capture;
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  EXPECT_TRUE(capture.contains("ASSERT: \"myCommandCombo != NULL\""));
  // The id is kept although the list could not be filled.
  EXPECT_EQ(controls->robotId(), ROBOT_COMMAND_CONTROLS_ROBOT_ID);
}

TEST_F(RobotCommandControlsTest, ServerTextsStayPlainText)
{
  robot->commander().addCustomCommand(QStringLiteral("<b>bold</b>"),
                                      QStringLiteral("<i>described</i>"), true);
  makeControls(false);
  controls->setRobotId(ROBOT_COMMAND_CONTROLS_ROBOT_ID);
  choose(QStringLiteral("<b>bold</b>"));
  // Markup in a description is passed on character for character; how it is displayed is up to the
  // receiver.
  EXPECT_EQ(description->at(description->count() - 1).at(0).toString(),
            QStringLiteral("<i>described</i>"));
  type(QStringLiteral("<b>x</b>"));
  controls->handleSend();
  EXPECT_EQ(robot->commander().sent, QStringList({"<b>bold</b>(<b>x</b>)"}));
  EXPECT_EQ(paramCombo->currentText(), QStringLiteral("<b>x</b>"));
}

// A change of robot keeps the command chosen where the new robot lists it
// too and chooses none where it does not: never another command, in the
// dialog's list and in the tool bar's (whose empty entry stands for none).
// The operator's choice outlives a robot without it and no robot at all;
// the description and Send follow the new robot.
TEST_F(RobotCommandControlsTest, ARobotChangeKeepsTheChosenCommandOrChoosesNone)
{
  // Lists the same names as the fixture's robot with other descriptions, so a description left
  // over from the robot before would be noticed.
  CustomCommandRobot same(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 4, QStringLiteral("Same"));
  same.commander().addCustomCommand(QStringLiteral("beep"), QStringLiteral("Beeps loudly"), false);
  same.commander().addCustomCommand(QStringLiteral("wave"), QStringLiteral("Waves both hands"), false);
  CustomCommandRobot without(ROBOT_COMMAND_CONTROLS_ROBOT_ID + 5, QStringLiteral("Without"));
  // Its one command is an entry that a fallback to the first of the list would pick, and the test
  // must not see it chosen.
  without.commander().addCustomCommand(QStringLiteral("beep"), QStringLiteral("Beeps"), false);
  struct Step
  {
    int robotId;
    const char *shown;
    const char *description;
    bool isSendEnabled;
  };
  const int rover = ROBOT_COMMAND_CONTROLS_ROBOT_ID;
  for (bool isEmptyCommandShown : {false, true})
  {
    SCOPED_TRACE(isEmptyCommandShown ? "tool bar" : "dialog");
    makeControls(isEmptyCommandShown);
    controls->setRobotId(rover);
    choose(QStringLiteral("wave"));
    // "wave" carries over to the first robot, gives way to no choice for the next two steps and
    // comes back at the last. The choice therefore has to be remembered apart from what the box
    // shows.
    for (const Step &step : {Step{same.robotId(), "wave", "Waves both hands", true},
                             Step{without.robotId(), "", "", false}, Step{0, "", "", false},
                             Step{rover, "wave", "Waves a hand", true}})
    {
      SCOPED_TRACE(step.robotId);
      controls->setRobotId(step.robotId);
      EXPECT_EQ(commandCombo->currentText(), QString::fromLatin1(step.shown));
      // With robot 0 just the shown name is checked, not Send or the description.
      if (step.robotId != 0)
      {
        EXPECT_EQ(controls->isSendEnabled(), step.isSendEnabled);
        EXPECT_EQ(description->at(description->count() - 1).at(0).toString(), QString::fromLatin1(step.description));
      }
      // Sent at every step: with no command chosen nothing may go out, so each robot that lists
      // "wave" gets it exactly once.
      controls->handleSend();
    }
    EXPECT_EQ(robot->commander().sent, QStringList({"wave"}));
    EXPECT_EQ(same.commander().sent, QStringList({"wave"}));
    EXPECT_TRUE(without.commander().sent.isEmpty());
    // The robots outlive the loop, so their records are emptied before the second pass counts
    // again.
    robot->commander().sent.clear();
    same.commander().sent.clear();
    // Removed before the next pass makes its own, so that two sets of controls are never at work
    // on the same robots.
    delete controls;
  }
}

} // namespace
