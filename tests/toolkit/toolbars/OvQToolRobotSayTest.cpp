/*
 * Sends texts through a say tool's edit field and button, then compares what reached the robot's
 * commander with what the combo box remembers. The fixture sets up one robot with the say command
 * and one without, and binds a shown tool to the first. Texts go in through type() and out through
 * either a key, which needs waiting for, or a direct click, which does not. The tests after the
 * fixture's build their own windows and tools to check robot following, button style and the tool
 * bar entry.
 */
#include "OvQToolRobotSay.h"

#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQRobotCommands.h"
#include "OvQToolBar.h"
#include "OvQToolButton.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TestIconFolders.h"
#include "TestMessageRobot.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStringList>
#include <QTest>

#include <utility>
#include <vector>

namespace {

constexpr int TOOL_ROBOT_SAY_SAY = OvQRobotCommands::AUDIO_SAY;
// Both ids must differ from each other and from 4899, which a later case uses as an unknown robot.
constexpr int ROBOT_ID = 4801;
constexpr int MUTE_ROBOT_ID = 4802;

// One entry for each text command, oldest first: the command id, then the text.
typedef std::vector<std::pair<int, QString>> Said;

/// A say tool in a shown main window, bound to a robot that offers the say
/// command; a second robot offers nothing.
class SayToolTest : public ::testing::Test
{
protected:
  SayToolTest() : robot(ROBOT_ID, "talker", false), muteRobot(MUTE_ROBOT_ID, "mute", false)
  {
    // Offered before SetUp() binds the tool, so that the binding already finds the command.
    robot.commander().setState(TOOL_ROBOT_SAY_SAY, true);
  }

  void SetUp() override
  {
    tool = new OvQToolRobotSay(ROBOT_ID, &window, &window, "say", false);
    window.setCentralWidget(tool);
    window.show();
    // The id given to the constructor does not bind the tool; robotId() stays 0 until this call.
    tool->setRobotId(ROBOT_ID);
    box = tool->findChild<OvQComboBox *>();
    button = tool->findChild<OvQToolButton *>();
    // A fatal failure here keeps the test body from running, so the tests use these pointers
    // unchecked.
    ASSERT_NE(box, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
  }

  /// Types the text into the edit field, as the user does.
  void type(const QString &text)
  {
    // Key clicks insert at the cursor, so text left in the field would mix with the new one.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
  }

  /// Presses the key in the edit field and waits for the animated click to
  /// send what it sends; false when nothing new was said in time.
  bool pressAndWaitForSay(Qt::Key key)
  {
    // Counted before the key goes down, so that a say sent during the key click itself is noticed
    // too.
    const size_t before = said().size();
    QTest::keyClick(box->lineEdit(), key);
    return processEventsUntil([&] { return said().size() > before; });
  }

  QStringList history() const
  {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
      texts << box->itemText(i);
    return texts;
  }

  // A reference to the commander's live list: the waiting lambda sees it grow, and a count to
  // compare with must be taken beforehand.
  const Said &said() { return robot.commander().textCommands; }

  // Declared before the window, the robots are destroyed after it and so outlive the tool it owns.
  TestMessageRobot robot;
  TestMessageRobot muteRobot;
  QMainWindow window;
  OvQToolRobotSay *tool = nullptr;
  OvQComboBox *box = nullptr;
  OvQToolButton *button = nullptr;
};

TEST_F(SayToolTest, ReturnAndEnterSayTheTextAsTypedAndPutItFirstInTheHistory)
{
  // The spaces show that nothing is trimmed, and "Hello" after "hello" that case matters: the
  // history ends with three entries, not two.
  const std::vector<std::pair<Qt::Key, QString>> cases = {
    {Qt::Key_Enter, QStringLiteral("hello")},
    {Qt::Key_Return, QStringLiteral("  two  words ")},
    {Qt::Key_Enter, QStringLiteral("Hello")},
  };
  QStringList expectedHistory;
  Said expectedSaid;
  for (const auto &[key, text] : cases)
  {
    type(text);
    EXPECT_TRUE(button->isEnabled()) << text.toStdString();
    ASSERT_TRUE(pressAndWaitForSay(key)) << text.toStdString();
    expectedSaid.emplace_back(TOOL_ROBOT_SAY_SAY, text);
    expectedHistory.prepend(text);
    EXPECT_EQ(said(), expectedSaid);
    EXPECT_EQ(history(), expectedHistory);
    // Saying empties the field, which disables the button again, so each round starts from the
    // same state.
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_FALSE(button->isEnabled());
  }
}

TEST_F(SayToolTest, EnterInAnEmptyBoxSendsNothing)
{
  EXPECT_FALSE(button->isEnabled());
  QTest::keyClick(box->lineEdit(), Qt::Key_Enter);
  // A click on its way shows the button down.
  EXPECT_FALSE(button->isDown());

  // Something said afterwards is the only thing said.
  type("after");
  ASSERT_TRUE(pressAndWaitForSay(Qt::Key_Return));
  EXPECT_EQ(said(), (Said{{TOOL_ROBOT_SAY_SAY, "after"}}));
  EXPECT_EQ(history(), QStringList{"after"});
}

TEST_F(SayToolTest, AHistoryEntrySaidAgainStaysOnceOnTop)
{
  for (const char *text : {"a", "hello", "b"})
  {
    type(text);
    // A direct click has sent its text when it returns; only the animated click behind Enter needs
    // a wait.
    button->click();
  }
  ASSERT_EQ(history(), (QStringList{"b", "hello", "a"}));

  // Entry 1 of b, hello, a is hello. Saying it moves it to the top instead of adding a fourth
  // entry.
  box->setCurrentIndex(1);
  ASSERT_EQ(box->currentText(), QString("hello"));
  EXPECT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(said().back(), std::make_pair(TOOL_ROBOT_SAY_SAY, QString("hello")));
  EXPECT_EQ(history(), (QStringList{"hello", "b", "a"}));

  // Chosen and said with Enter: the same.
  box->setCurrentIndex(2);
  ASSERT_TRUE(pressAndWaitForSay(Qt::Key_Enter));
  EXPECT_EQ(history(), (QStringList{"a", "hello", "b"}));

  // The comparison is exact: another case is another text.
  type("A");
  button->click();
  EXPECT_EQ(history(), (QStringList{"A", "a", "hello", "b"}));
}

TEST_F(SayToolTest, TheHistoryKeepsTheTwentyMostRecentTexts)
{
  QStringList expected;
  // Five more than the history holds: text 25 down to text 6 stay, text 1 to text 5 drop out, yet
  // all 25 are sent.
  for (int i = 1; i <= 25; ++i)
  {
    const QString text = QStringLiteral("text %1").arg(i);
    type(text);
    button->click();
    expected.prepend(text);
  }
  EXPECT_EQ(said().size(), 25u);
  EXPECT_EQ(history(), expected.mid(0, 20));
}

TEST_F(SayToolTest, TheToolIsUsableOnlyForARobotOfferingTheCommand)
{
  struct Case
  {
    const char *name;
    int robotId;
    bool isEnabled;
  };
  const std::vector<Case> cases = {
    {"offering", ROBOT_ID, true},
    {"not offering", MUTE_ROBOT_ID, false},
    {"no robot", 0, false},
    {"unknown robot", 4899, false},
  };
  for (const Case &c : cases)
  {
    tool->setRobotId(c.robotId);
    EXPECT_EQ(tool->robotId(), c.robotId) << c.name;
    EXPECT_EQ(box->isEnabled(), c.isEnabled) << c.name;
    // Whatever is typed.
    box->setEditText("hello");
    // The button needs both a robot offering the command and a text; the box needs only the robot.
    EXPECT_EQ(button->isEnabled(), c.isEnabled) << c.name;
    box->setEditText(QString());
    EXPECT_FALSE(button->isEnabled()) << c.name;
  }

  // Text typed before the switch counts at once.
  box->setEditText("ready");
  // The loop ended on the unknown robot, so the button becomes enabled through this switch,
  // without another edit.
  tool->setRobotId(ROBOT_ID);
  EXPECT_TRUE(button->isEnabled());

  // A robot whose commander has gone cannot be spoken to: the click that
  // was enabled earlier sends nothing and only warns.
  robot.setCommanderShown(false);
  QtMessageCapture capture;
  button->click();
  EXPECT_TRUE(capture.contains("(commander != NULL) && (!OvQ::isStringEmpty(text))"));
  EXPECT_TRUE(said().empty());
  // The failed say leaves no trace in the history either.
  EXPECT_EQ(box->count(), 0);
}

TEST(SayTool, StartsUnboundAndFollowsTheCurrentRobotWhenAsked)
{
  TestMessageRobot talker(ROBOT_ID, "talker", false);
  TestMessageRobot mute(MUTE_ROBOT_ID, "mute", false);
  talker.commander().setState(TOOL_ROBOT_SAY_SAY, true);
  OvQEnv *env = OvQEnv::getIt();
  // The current robot is shared through OvQEnv, so it is put back at the end. The one fatal check
  // stands before the first change and cannot skip that.
  const int previous = env->getCurrentRobotId();
  QMainWindow window;

  OvQToolRobotSay follower(ROBOT_ID, &window, &window, "follower", true);
  OvQToolRobotSay fixed(ROBOT_ID, &window, &window, "fixed", false);
  auto *followerBox = follower.findChild<QComboBox *>();
  ASSERT_NE(followerBox, nullptr);
  // The robot id given is not applied.
  EXPECT_EQ(follower.robotId(), 0);

  env->setCurrentRobotId(ROBOT_ID, true);
  EXPECT_EQ(follower.robotId(), ROBOT_ID);
  EXPECT_TRUE(followerBox->isEnabled());
  env->setCurrentRobotId(MUTE_ROBOT_ID, true);
  EXPECT_EQ(follower.robotId(), MUTE_ROBOT_ID);
  EXPECT_FALSE(followerBox->isEnabled());
  // Made with the same id but without following, this tool is still unbound after both switches.
  EXPECT_EQ(fixed.robotId(), 0);
  env->setCurrentRobotId(previous, true);
}

TEST(SayTool, ShowsTheButtonTextWhileTheMainWindowShowsTextLabels)
{
  QMainWindow window;
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  OvQToolRobotSay tool(0, &window, &window, "say", false);
  auto *button = tool.findChild<OvQToolButton *>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // Text beside the icon is not copied as it is: the button shows its text under the icon for this
  // style too.
  window.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

  // Without a main window there is nothing to follow.
  QtMessageCapture capture;
  OvQToolRobotSay orphan(0, nullptr, nullptr, "orphan", false);
  EXPECT_TRUE(capture.contains("ASSERT: \"mainWindow != NULL\""));
}

TEST(SayTool, StandsInAToolBarUnderItsTextAndIcon)
{
  // Declared before the window, the icon folders outlive the tool bar and tool that take pixmaps
  // from them.
  TestIconFolders icons;
  icons.addIcon("robot/", "robot_say.png");
  icons.use(TestIconFolders::FIRST);
  QMainWindow window;
  auto *bar = new OvQToolBar("ToolBar/RobotTools", &window, "robotTools");
  auto *tool = new OvQToolRobotSay(0, &window, bar, "say", false);
  bar->addTool(tool);

  EXPECT_EQ(tool->getToolText(), QString("Say"));
  EXPECT_EQ(TestIconFolders::colorOf(tool->getToolPixmap()),
            TestIconFolders::color(TestIconFolders::FIRST));
  // Fatal, because the checks below read button 0.
  ASSERT_EQ(bar->getButtonCount(), 1);
  EXPECT_EQ(bar->getButtonText(0), QString("Say"));
  EXPECT_FALSE(bar->getButtonPixmap(0).isNull());

  // The icon follows the icon folder.
  icons.use(TestIconFolders::SECOND);
  EXPECT_EQ(TestIconFolders::colorOf(tool->getToolPixmap()),
            TestIconFolders::color(TestIconFolders::SECOND));
}

} // namespace
