// The main window's robot messages: one box per robot and kind, shown when
// its robot is shown, waiting and announced otherwise, rate-limited battery
// and temperature alarms, settings keys, and the scheduler-paused message.

#include "CorvanMainSplitterPane.h"
#include "CorvanRobotMessages.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "ManualClock.h"
#include "QtWaitFor.h"
#include "ScheduleRobot.h"
#include "TestIconFolders.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace
{
const int ROBOT_MESSAGES_ALPHA = 611;
const int BETA = 612;
const int HUB = 613;
const int SUB = 614;

using Kind = CorvanRobotMessages::MessageKind;

/// The routes pane as the window holds it: pane 1, showing a robot.
class TestRoutesPane : public CorvanMainSplitterPane
{
public:
  // The id decides whether a report of overdue items is taken as the routes pane's: with 1 the
  // pane's robot counts, with another id the window's robot does.
  explicit TestRoutesPane(int robotId, int paneId = 1)
    : CorvanMainSplitterPane(robotId, nullptr, nullptr, nullptr, Qt::WindowFlags(), false),
      myPaneId(paneId)
  {
  }
  int paneId() const override { return myPaneId; }
  QString caption() const override { return QStringLiteral("&Routes"); }
  QString iconDir() const override { return QString(); }
  QString iconFile() const override { return QString(); }
  void setRobotId(int robotId) override { myRobotId = robotId; }
  void setInitialFocus() override {}

private:
  int myPaneId;
};

/// Stands in for the window's slot that a sub-robot box's button reaches.
class ButtonReceiver : public QObject
{
  Q_OBJECT

public:
  // Buttons count from 0, so -1 stands for no click yet.
  int clickedButton = -1;
  QObject *clickedBox = nullptr;

public slots:
  void handleButtonClicked(int button)
  {
    clickedButton = button;
    // sender() is valid only while a signal is being handled, so the box is kept here for the
    // lookup by findMessageRobotId() afterwards.
    clickedBox = sender();
  }
};

/// A window stand-in (hidden until a test shows it) showing ALPHA, the
/// registry of its messages, and robots in the environment: ALPHA "alpha",
/// BETA "beta", the central server HUB "hub" and SUB "sub" behind it, whose
/// schedule is the hub's. Every "do not show again" choice is forgotten
/// before and after each test.
class RobotMessagesTest : public ::testing::Test
{
protected:
  // The stored choices are reset first, since a kind turned off earlier would not be made at all.
  // The robots come before the registry, whose messages take their names from them.
  void SetUp() override
  {
    OvQOptionalMessageBox::resetShowMessages();
    window.resize(300, 200);
    addRobot(ROBOT_MESSAGES_ALPHA, QStringLiteral("alpha"), ROBOT_MESSAGES_ALPHA);
    addRobot(BETA, QStringLiteral("beta"), BETA);
    addRobot(HUB, QStringLiteral("hub"), HUB).setCentralServer(true);
    addRobot(SUB, QStringLiteral("sub"), HUB);
    makeMessages();
  }

  // The toolkits leave the environment while their objects still live, and the events this posts
  // are delivered before the robots are destroyed. The registry and its boxes follow, and deferred
  // deletions come last.
  void TearDown() override
  {
    for (auto &robot : robots)
      OvQEnv::getIt()->removeToolkit(robot.first);
    processPostedEvents();
    robots.clear();
    // Deleting the registry takes it out of the window's children, so the window's own destructor
    // does not meet it again.
    delete messages;
    // The search returns a list of its own, which may be walked while children are deleted. Taking
    // direct children only avoids deleting a widget that went with its parent.
    for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      delete child;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OvQOptionalMessageBox::resetShowMessages();
  }

  // The map owns the robot and the environment gets a plain pointer, so the robot must be removed
  // there before its map entry goes. The returned reference lets a caller adjust it further.
  ScheduleRobot &addRobot(int robotId, const QString &name, int scheduleRobotId)
  {
    std::unique_ptr<ScheduleRobot> &robot = robots[robotId];
    robot = std::make_unique<ScheduleRobot>(robotId, name, scheduleRobotId);
    OvQEnv::getIt()->addToolkit(robot.get());
    return *robot;
  }

  /// A fresh registry in place of the one there is (whose boxes go).
  void makeMessages()
  {
    // Null on the first call, from SetUp(), where the delete does nothing.
    delete messages;
    for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      delete child;
    // The function reads windowRobotId each time it is called, so a test changes the window's
    // robot by assigning that field and needs no new registry.
    messages = new CorvanRobotMessages(&window, [this] { return windowRobotId; });
  }

  // Gives null when nothing is registered under this robot and kind. Kinds that belong to the
  // application are found under robot 0, not under the robot they were raised for.
  OvQMessageBox *box(int robotId, int kind)
  {
    CorvanRobotMessages::MessageInfo *info = messages->findMessageInfo(robotId, kind);
    return info == nullptr ? nullptr : info->myBox.data();
  }

  static Qt::TextFormat textFormat(OvQMessageBox *messageBox)
  {
    QLabel *label = messageBox->findChild<QLabel *>(QStringLiteral("messageLabel"));
    // The tests expect plain or rich text, so the automatic format returned for a missing label
    // fails their comparison.
    return label == nullptr ? Qt::AutoText : label->textFormat();
  }

  /// What the user does to turn a message off for good.
  static void tickDoNotShowAndClose(OvQMessageBox *messageBox)
  {
    // The assertion leaves only this helper, which has to return void for it; the calling test
    // carries on and fails at its own next check.
    ASSERT_NE(messageBox->doNotShowCheckBox(), nullptr);
    messageBox->doNotShowCheckBox()->setChecked(true);
    messageBox->close();
  }

  // Boxes are children of this window, and it has to be visible before a message can show.
  QWidget window;
  // Read by the registry through the function given to it. Assigning it shows no waiting boxes;
  // that takes a call of showAllMessageBoxes().
  int windowRobotId = ROBOT_MESSAGES_ALPHA;
  CorvanRobotMessages *messages = nullptr; // a child of the window
  std::map<int, std::unique_ptr<ScheduleRobot>> robots;
};

// ---- what each kind makes ---------------------------------------------------------

TEST_F(RobotMessagesTest, EachKindRegistersUnderItsRobotWithItsIconKeyAndAnnouncement)
{
  // registeredRobotId is the id the box is kept under, 0 for messages of the whole application.
  // hasKey tells whether the user can turn the message off for good, isAnnounced whether waiting
  // is signalled.
  struct Case
  {
    const char *name;
    std::function<void(CorvanRobotMessages *)> raise;
    int kind;
    int registeredRobotId;
    int icon;
    bool hasKey;
    bool isAnnounced;
    const char *button;
  };
  // Each kind is raised for BETA where it takes a robot, yet audio, location and server only are
  // kept under 0. Shutdown temperature, sub-robot shutdown and insufficient resources have no key,
  // so they cannot be turned off.
  const Case cases[] = {
    {"empty map", [](CorvanRobotMessages *m) { m->showEmptyMapMessage(BETA); }, Kind::EMPTY_MAP,
     BETA, 1, true, false, "OK"},
    {"mapping", [](CorvanRobotMessages *m) { m->showMappingMessage(BETA, OvQMappingStatusData::MAPPING_STATUS_OK); },
     Kind::MAPPING, BETA, 2, true, false, "OK"},
    {"low voltage",
     [](CorvanRobotMessages *m) { m->showLowVoltageMessage(BETA, OvQRobotData::VOLTAGE, 11.5); },
     Kind::LOW_VOLTAGE, BETA, 2, true, true, "OK"},
    {"high temperature", [](CorvanRobotMessages *m) { m->showHighTemperatureMessage(BETA, 60); },
     Kind::HIGH_TEMPERATURE, BETA, 2, true, true, "OK"},
    {"shutdown temperature", [](CorvanRobotMessages *m) { m->showShutdownTemperatureMessage(BETA, 75); },
     Kind::SHUTDOWN_TEMPERATURE, BETA, 3, false, true, "OK"},
    {"audio", [](CorvanRobotMessages *m) { m->showAudioErrorMessage(BETA); }, Kind::AUDIO_ERROR, 0, 2,
     true, false, "OK"},
    {"location", [](CorvanRobotMessages *m) { m->showLocationErrorMessage(BETA, QString()); },
     Kind::LOCATION_ERROR, 0, 2, true, false, "OK"},
    {"server only", [](CorvanRobotMessages *m) { m->showServerOnlyMessage(BETA); }, Kind::SERVER_ONLY,
     0, 2, true, false, "OK"},
    {"new features", [](CorvanRobotMessages *m) { m->showNewFeaturesMessage(BETA); },
     Kind::NEW_FEATURES, BETA, 2, true, true, "OK"},
    {"sub-robot shutdown",
     [](CorvanRobotMessages *m) { m->showSubRobotShutdownMessage(BETA, QStringLiteral("gone"), nullptr, nullptr); },
     Kind::SUB_ROBOT_SHUTDOWN, BETA, 3, false, true, "OK"},
    {"insufficient resources", [](CorvanRobotMessages *m) { m->showInsufficientResourcesMessage(); },
     Kind::INSUFFICIENT_RESOURCES, 0, 3, false, true, "&Quit"},
    {"log file", [](CorvanRobotMessages *m) { m->showLogFileErrorMessage(); }, Kind::LOG_FILE_ERROR, 0,
     2, true, true, "OK"},
    {"scheduler paused", [](CorvanRobotMessages *m) { m->showSchedulerPausedMessage(BETA); },
     Kind::SCHEDULER_PAUSED, BETA, 1, true, true, "OK"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    makeMessages();
    // The spy is tied to one registry object, so it is made anew after makeMessages() has replaced
    // that object.
    QSignalSpy pending(messages, &CorvanRobotMessages::messagePending);

    // The window is hidden: every message waits.
    c.raise(messages);

    OvQMessageBox *made = box(c.registeredRobotId, c.kind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &window);
    EXPECT_FALSE(made->isVisible());
    // The message counts as pending whether or not it is announced; the signal is an extra for
    // some kinds.
    EXPECT_TRUE(messages->isMessagePending(c.registeredRobotId));
    // Looks where the box must not be: under 0 for a robot's message, under BETA for one of the
    // application.
    const int otherRobotId = c.registeredRobotId == 0 ? BETA : 0;
    EXPECT_EQ(box(otherRobotId, c.kind), nullptr);
    ASSERT_EQ(pending.count(), c.isAnnounced ? 1 : 0);
    if (c.isAnnounced)
    {
      // The signal carries the id the box is kept under, so an application message is announced
      // with 0.
      EXPECT_EQ(pending.at(0).at(0).toInt(), c.registeredRobotId);
    }

    EXPECT_EQ(made->icon(), c.icon);
    EXPECT_EQ(made->doNotShowCheckBox() != nullptr, c.hasKey);
    // The object name tells the box with a "do not show again" choice from the one without.
    EXPECT_EQ(made->objectName(), c.hasKey ? "OvQOptionalInfoBox" : "OvQInfoBox");
    EXPECT_EQ(made->windowTitle(), OvQEnv::getIt()->getAppName());
    EXPECT_EQ(made->buttonText(0), c.button);
    // One button each: index 0 has a text and index 1 has none.
    EXPECT_TRUE(made->buttonText(1).isNull());
  }
}

TEST_F(RobotMessagesTest, TextsNameTheRobotWithMarkupEscapedWhereTheTextIsRichText)
{
  // A name with markup, an entity and a marker: rich texts show it escaped,
  // plain texts as it is, and no text fills the marker.
  robots[BETA]->setName(QStringLiteral("<i>b</i>&%2"));
  // The angle brackets and the ampersand become entities, while %2 stays as typed. If values were
  // filled in one after the other, the name's %2 would be taken for the next value's place and the
  // battery text would show 12.5 inside the name.
  const QString rich = QStringLiteral("&lt;i&gt;b&lt;/i&gt;&amp;%2");
  // In a plain text box the entities would be shown literally, so there the name must go in
  // unescaped.
  const QString plain = QStringLiteral("<i>b</i>&%2");
  const QString app = OvQEnv::getIt()->getAppName();
  const QString degree = QString(QChar(176));
  windowRobotId = BETA;

  // The expected format matters as much as the text: an escaped name shown as plain text, or a raw
  // one shown as rich text, would read wrongly.
  struct Case
  {
    const char *name;
    std::function<void(CorvanRobotMessages *)> raise;
    int robotId;
    int kind;
    Qt::TextFormat format;
    QString text;
  };
  const Case cases[] = {
    {"empty map", [](CorvanRobotMessages *m) { m->showEmptyMapMessage(BETA); }, BETA, Kind::EMPTY_MAP,
     Qt::RichText,
     "<p><nobr>Robot " + rich + " does not have a map.</nobr></p><p>To learn how to create a map, "
     "please see the documentation.</p><br>"},
    {"mapping started",
     [](CorvanRobotMessages *m) { m->showMappingMessage(BETA, OvQMappingStatusData::MAPPING_STATUS_OK); },
     BETA, Kind::MAPPING, Qt::RichText,
     "<p><nobr>Robot " + rich + " is creating a scan for</nobr> a new map.</p><p>During this process, "
     "the robot does not avoid forbidden lines and areas.</p><p>Please use caution while driving the "
     "robot.</p><br>"},
    {"battery in percent",
     [](CorvanRobotMessages *m) { m->showLowVoltageMessage(BETA, OvQRobotData::STATE_OF_CHARGE, 12.5); },
     BETA, Kind::LOW_VOLTAGE, Qt::RichText,
     "<p>Robot " + rich + "'s battery is low.</p><p><nobr>When the battery level falls to 12.5%,</nobr> "
     "the robot will automatically shutdown.</p>"},
    {"high temperature", [](CorvanRobotMessages *m) { m->showHighTemperatureMessage(BETA, 60); }, BETA,
     Kind::HIGH_TEMPERATURE, Qt::RichText,
     "<p>Robot " + rich + "'s temperature is high.</p><p><nobr>When the temperature reaches 60" + degree +
       ",</nobr> the robot will automatically shutdown.</p>"},
    {"shutdown temperature", [](CorvanRobotMessages *m) { m->showShutdownTemperatureMessage(BETA, 75); },
     BETA, Kind::SHUTDOWN_TEMPERATURE, Qt::RichText,
     "<p>Robot " + rich + "'s temperature is too high.</p><p><nobr>The robot will automatically shutdown "
     "</nobr>because its temperature has reached 75" + degree + "C.</p>"},
    {"audio", [](CorvanRobotMessages *m) { m->showAudioErrorMessage(BETA); }, 0, Kind::AUDIO_ERROR,
     Qt::PlainText,
     "Robot " + plain + " has audio capabilities, but\nlocal audio on this computer is not available.\n\n"
     "You will not be able to use audio \"listen\" or \"talk\" with the\nrobot during this session."},
    {"server only", [](CorvanRobotMessages *m) { m->showServerOnlyMessage(BETA); }, 0, Kind::SERVER_ONLY,
     Qt::PlainText,
     "There are no robots currently connected to server " + plain + ".\n\nAfter a robot connects, please "
     "restart " + app + " in order to\naccess all of the available features."},
    {"new features", [](CorvanRobotMessages *m) { m->showNewFeaturesMessage(BETA); }, BETA,
     Kind::NEW_FEATURES, Qt::PlainText,
     "Robot " + plain + " supports features that are not\ncurrently displayed in " + app +
       ".\n\nTo access these features, please restart " + app + "."},
    {"scheduler paused", [](CorvanRobotMessages *m) { m->showSchedulerPausedMessage(BETA); }, BETA,
     Kind::SCHEDULER_PAUSED, Qt::RichText,
     "<qt><p>Scheduling on robot " + rich + " has been paused and routes are overdue.</p><p>To resume "
     "patrolling scheduled routes, click the Resume button on the Routes/Schedule pane.  The button will "
     "be enabled when a robot is available for scheduling.  </p><p>This message will automatically close "
     "once scheduling has been resumed.</p></qt>"},
    {"sub-robot lost (the caller's plain text)",
     [plain](CorvanRobotMessages *m) {
       // The caller composes this sentence, so the name is not escaped and the box has to show it
       // as plain text, or the name's markup would take effect.
       m->showSubRobotShutdownMessage(BETA, "Robot " + plain + " has been disconnected.", nullptr, nullptr);
     },
     BETA, Kind::SUB_ROBOT_SHUTDOWN, Qt::PlainText, "Robot " + plain + " has been disconnected."},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The registry is not renewed between the cases. Each has a kind of its own, so the lookup
    // cannot find the box of an earlier one.
    c.raise(messages);
    OvQMessageBox *made = box(c.robotId, c.kind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text(), c.text);
    EXPECT_EQ(textFormat(made), c.format);
  }
}

TEST_F(RobotMessagesTest, BatteryLevelsAndTheApplicationTextsAreFilledAsShown)
{
  const QString app = OvQEnv::getIt()->getAppName();
  // The path goes into a rich text, so it is expected escaped like the application's name beside
  // it.
  const QString logFile = OvQEnv::getIt()->getLogFileName().toHtmlEscaped();

  // The level has one decimal and is padded to four characters: 9.5 becomes " 9.5", hence two
  // spaces before it in the text, while 12.5 in the test above fills the width.
  messages->showLowVoltageMessage(ROBOT_MESSAGES_ALPHA, OvQRobotData::VOLTAGE, 9.5);
  EXPECT_EQ(box(ROBOT_MESSAGES_ALPHA, Kind::LOW_VOLTAGE)->text(),
            "<p>Robot alpha's battery is low.</p><p><nobr>When the battery level falls to  9.5V,</nobr> "
            "the robot will automatically shutdown.</p>");

  struct Case
  {
    const char *name;
    std::function<void(CorvanRobotMessages *)> raise;
    int kind;
    Qt::TextFormat format;
    QString text;
  };
  // These three are kept under robot 0, and their texts name no robot, even where the call passes
  // one.
  const Case cases[] = {
    {"no goal configured", [](CorvanRobotMessages *m) { m->showLocationErrorMessage(ROBOT_MESSAGES_ALPHA, QString()); },
     Kind::LOCATION_ERROR, Qt::PlainText,
     "In order to request pickups and deliveries, " + app + " must be configured with the goal name of "
     "this installation.\n\nTo set the goal name, use the \"Tools, Set Map Locations\" menu item.\n"},
    {"insufficient resources", [](CorvanRobotMessages *m) { m->showInsufficientResourcesMessage(); },
     Kind::INSUFFICIENT_RESOURCES, Qt::PlainText,
     app + " cannot run correctly because there are not enough system resources available.\n\nPlease "
     "close some applications and then restart " + app + "."},
    {"log file", [](CorvanRobotMessages *m) { m->showLogFileErrorMessage(); }, Kind::LOG_FILE_ERROR,
     Qt::RichText,
     "<qt><p><b>This session of " + app.toHtmlEscaped() + " is not being logged.</b></p><p>" +
       app.toHtmlEscaped() + " is configured to write an output log file (" + logFile +
       "), but the file could not be opened for writing.</p><p>You may want to adjust your Output Log "
       "Settings under Main Menu, Tools.</p></qt>"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    c.raise(messages);
    OvQMessageBox *made = box(0, c.kind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text(), c.text);
    EXPECT_EQ(textFormat(made), c.format);
  }
}

// ---- showing, waiting and announcing ----------------------------------------------

TEST_F(RobotMessagesTest, MessageOfAnotherRobotWaitsIsAnnouncedAndShowsWhenItsRobotIsShown)
{
  // The window is visible from here on, so a message that still waits does so because of its
  // robot.
  window.show();
  QSignalSpy pending(messages, &CorvanRobotMessages::messagePending);

  // The window shows ALPHA, so both of BETA's messages wait. The low battery is announced and the
  // empty map is not, which makes one signal for two messages.
  messages->showLowVoltageMessage(BETA, OvQRobotData::STATE_OF_CHARGE, 15);
  messages->showEmptyMapMessage(BETA); // waits without an announcement

  ASSERT_EQ(pending.count(), 1);
  EXPECT_EQ(pending.at(0).at(0).toInt(), BETA);
  EXPECT_TRUE(messages->isMessagePending(BETA));
  EXPECT_FALSE(messages->isMessageVisible(BETA));
  // Waiting is kept per robot, so BETA's messages do not mark ALPHA.
  EXPECT_FALSE(messages->isMessagePending(ROBOT_MESSAGES_ALPHA));

  // The window switches to BETA.
  windowRobotId = BETA;
  // Changing the id does not bring boxes up by itself; this call shows what was waiting for the
  // robot.
  messages->showAllMessageBoxes(BETA);

  EXPECT_TRUE(box(BETA, Kind::LOW_VOLTAGE)->isVisible());
  EXPECT_TRUE(box(BETA, Kind::EMPTY_MAP)->isVisible());
  EXPECT_FALSE(messages->isMessagePending(BETA));
  EXPECT_TRUE(messages->isMessageVisible(BETA));

  // Its own messages are shown at once now.
  messages->showNewFeaturesMessage(BETA);
  EXPECT_TRUE(box(BETA, Kind::NEW_FEATURES)->isVisible());
  // Still the one signal from before: a message shown at once is not announced, even one of a kind
  // that would be announced while waiting.
  EXPECT_EQ(pending.count(), 1);
}

TEST_F(RobotMessagesTest, ApplicationMessagesShowWhateverRobotIsShownButWaitForTheFirstShow)
{
  // The window has not been shown yet, so even a message of the application has to wait.
  QSignalSpy pending(messages, &CorvanRobotMessages::messagePending);

  // Before the first show.
  messages->showLogFileErrorMessage();
  OvQMessageBox *logBox = box(0, Kind::LOG_FILE_ERROR);
  ASSERT_NE(logBox, nullptr);
  EXPECT_FALSE(logBox->isVisible());
  EXPECT_TRUE(messages->isMessagePending(0));
  ASSERT_EQ(pending.count(), 1);
  EXPECT_EQ(pending.at(0).at(0).toInt(), 0);
  // Robot 0's waiting messages are not the robot's.
  EXPECT_FALSE(messages->isMessagePending(ROBOT_MESSAGES_ALPHA));

  // The window's first show shows its robot's messages and robot 0's.
  window.show();
  // The call names ALPHA and shows robot 0's boxes along with it, so the window needs no second
  // call for them.
  messages->showAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  EXPECT_TRUE(logBox->isVisible());
  EXPECT_FALSE(messages->isMessagePending(0));

  // Shown at once while the window is visible, with another robot current.
  windowRobotId = BETA;
  // Raised for ALPHA while BETA is shown. The box is kept under 0, and for that id a visible
  // window is enough.
  messages->showServerOnlyMessage(ROBOT_MESSAGES_ALPHA);
  EXPECT_TRUE(box(0, Kind::SERVER_ONLY)->isVisible());
}

TEST_F(RobotMessagesTest, HidingARobotsBoxesTakesRobotZerosAlongOnlyWhenTheRobotHadMessages)
{
  window.show();
  messages->showInsufficientResourcesMessage();
  OvQMessageBox *appBox = box(0, Kind::INSUFFICIENT_RESOURCES);
  ASSERT_TRUE(appBox->isVisible());

  // BETA has no messages at all: robot 0's stay.
  messages->hideAllMessageBoxes(BETA);
  // Hiding for a robot without a single message returns before it reaches robot 0's boxes.
  EXPECT_TRUE(appBox->isVisible());

  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  OvQMessageBox *robotBox = box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP);
  ASSERT_TRUE(robotBox->isVisible());
  // ALPHA has a message by now, so its box and the application's are both hidden.
  messages->hideAllMessageBoxes(ROBOT_MESSAGES_ALPHA);

  EXPECT_FALSE(robotBox->isVisible());
  EXPECT_FALSE(appBox->isVisible());
  // Hidden boxes count as waiting again, which is what lets the next show bring them back.
  EXPECT_TRUE(messages->isMessagePending(ROBOT_MESSAGES_ALPHA));
  EXPECT_TRUE(messages->isMessagePending(0));

  messages->showAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  EXPECT_TRUE(robotBox->isVisible());
  EXPECT_TRUE(appBox->isVisible());
}

// Closing by the user and hiding by the registry differ: a closed once-only box is done with, a
// hidden one is put back among the waiting.
TEST_F(RobotMessagesTest, OnceOnlyMessageClosedByTheUserStaysClosedButAHiddenOneComesBack)
{
  window.show();
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  OvQMessageBox *emptyMap = box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP);
  ASSERT_TRUE(emptyMap->isVisible());

  // The user closes it: neither a later map initialization nor a show of
  // the robot's waiting messages brings it back.
  emptyMap->close();
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  messages->showAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  EXPECT_FALSE(emptyMap->isVisible());
  // The entry and its box survive the close. The registry needs them to know that this once-only
  // message has already been raised.
  EXPECT_EQ(box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP), emptyMap);

  // A once-only box that was open when the robot's boxes were hidden waits
  // and comes back.
  messages->showNewFeaturesMessage(ROBOT_MESSAGES_ALPHA);
  // New features is a once-only kind too, so its return below comes from having been hidden rather
  // than closed.
  OvQMessageBox *features = box(ROBOT_MESSAGES_ALPHA, Kind::NEW_FEATURES);
  ASSERT_TRUE(features->isVisible());
  messages->hideAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  EXPECT_FALSE(features->isVisible());
  messages->showAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  EXPECT_TRUE(features->isVisible());

  // A repeating message closed by the user is shown again on its next raise.
  messages->showMappingMessage(ROBOT_MESSAGES_ALPHA, OvQMappingStatusData::MAPPING_STATUS_ERROR);
  // Mapping is a repeating kind: closing its box does not settle it, and raising it again reuses
  // the same box.
  OvQMessageBox *mapping = box(ROBOT_MESSAGES_ALPHA, Kind::MAPPING);
  mapping->close();
  messages->showMappingMessage(ROBOT_MESSAGES_ALPHA, OvQMappingStatusData::MAPPING_STATUS_ERROR);
  EXPECT_TRUE(mapping->isVisible());
}

// ---- settings keys -------------------------------------------------------------------

TEST_F(RobotMessagesTest, MessageTurnedOffByTheUserIsNeverMadeAgain)
{
  window.show();
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  // The choice is stored under the key of the message, not under the robot, so it turns the
  // message off for BETA as well.
  tickDoNotShowAndClose(box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP));
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/emptyMap")));

  QSignalSpy pending(messages, &CorvanRobotMessages::messagePending);
  messages->showEmptyMapMessage(BETA);
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);

  // For BETA not even an entry is made, so nothing can be left waiting. ALPHA's entry from before
  // remains, with its box closed.
  EXPECT_EQ(messages->findMessageInfo(BETA, Kind::EMPTY_MAP), nullptr);
  EXPECT_FALSE(messages->isMessagePending(BETA));
  EXPECT_FALSE(box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP)->isVisible());
  EXPECT_EQ(pending.count(), 0);
}

TEST_F(RobotMessagesTest, MappingMessagesTakeTheKeyOfTheirStatusAndNoResultRaisesNothing)
{
  window.show();
  // The value 3 is none of the statuses in the table below, and it leaves no entry, waiting or
  // visible.
  messages->showMappingMessage(ROBOT_MESSAGES_ALPHA, OvQMappingStatusData::MappingStatus(3));
  EXPECT_EQ(messages->findMessageInfo(ROBOT_MESSAGES_ALPHA, Kind::MAPPING), nullptr);
  EXPECT_FALSE(messages->isMessagePending(ROBOT_MESSAGES_ALPHA));
  EXPECT_FALSE(messages->isMessageVisible(ROBOT_MESSAGES_ALPHA));

  // Each status has its own key, so turning off the advice for a started scan does not silence the
  // failures.
  struct Case
  {
    OvQMappingStatusData::MappingStatus status;
    const char *key;
    const char *text;
  };
  const Case cases[] = {
    {OvQMappingStatusData::MAPPING_STATUS_OK, "/mappingSafeDrive", "is creating a scan for"},
    {OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE, "/mappingInvalidState",
     "<p><nobr>Robot alpha failed to start scanning.</nobr>  The robot is already in the process of "
     "creating a scan.</p>"},
    {OvQMappingStatusData::MAPPING_STATUS_ERROR, "/mappingError",
     "<p><nobr>Robot alpha failed to start scanning.</nobr></p>"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.key);
    // One kind covers all three statuses, so without a new registry the box of the previous case
    // would be found again.
    makeMessages();
    messages->showMappingMessage(ROBOT_MESSAGES_ALPHA, c.status);
    ASSERT_NE(box(ROBOT_MESSAGES_ALPHA, Kind::MAPPING), nullptr);
    EXPECT_TRUE(box(ROBOT_MESSAGES_ALPHA, Kind::MAPPING)->text().contains(QString::fromLatin1(c.text)));

    // Off under its own key: that status raises nothing any more.
    tickDoNotShowAndClose(box(ROBOT_MESSAGES_ALPHA, Kind::MAPPING));
    EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QString::fromLatin1(c.key)));
    // The closed box would still be registered, so the registry is renewed to tell a new raise
    // from the old entry.
    makeMessages();
    messages->showMappingMessage(ROBOT_MESSAGES_ALPHA, c.status);
    EXPECT_EQ(messages->findMessageInfo(ROBOT_MESSAGES_ALPHA, Kind::MAPPING), nullptr);
    // Turns the keys on again, so that each case starts with no choice made.
    OvQOptionalMessageBox::resetShowMessages();
  }
}

TEST_F(RobotMessagesTest, LocationBoxRaisedAgainAsBadLocationKeepsItsKeyAndChangesItsText)
{
  window.show();
  messages->showLocationErrorMessage(ROBOT_MESSAGES_ALPHA, QString());
  OvQMessageBox *location = box(0, Kind::LOCATION_ERROR);
  ASSERT_TRUE(location->isVisible());

  // A goal name instead of an empty one switches to the text for a goal missing from the map. The
  // open box is changed in place.
  messages->showLocationErrorMessage(ROBOT_MESSAGES_ALPHA, QStringLiteral("Dock"));

  EXPECT_EQ(box(0, Kind::LOCATION_ERROR), location);
  EXPECT_TRUE(location->isVisible());
  const QString app = OvQEnv::getIt()->getAppName();
  EXPECT_EQ(location->text(),
            "This installation of " + app + " has been configured at goal Dock, but the current map "
            "does not contain a goal named Dock.  Pickups and deliveries have been disabled.  \n\nTo "
            "change the goal name, select the \"Tools, Set Map Locations\" menu item.\n");

  // The key was fixed when the box was made, with no goal name. The tick therefore turns off
  // /noLocationError and leaves /badLocationError on, although the second text is on display.
  tickDoNotShowAndClose(location);
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/noLocationError")));
  EXPECT_TRUE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/badLocationError")));
}

// ---- battery and temperature alarms ----------------------------------------------------

TEST_F(RobotMessagesTest, AlarmRepeatedEverySecondRaisesOnceAndAgainFiveMinutesAfterTheLastRaise)
{
  // Replaces the passing of time for the alarm limit. It is made before the first raise so that
  // the time noted for that raise comes from it.
  ManualClock clock;
  window.show();

  messages->showLowVoltageMessage(ROBOT_MESSAGES_ALPHA, OvQRobotData::STATE_OF_CHARGE, 20.0);
  OvQMessageBox *battery = box(ROBOT_MESSAGES_ALPHA, Kind::LOW_VOLTAGE);
  ASSERT_TRUE(battery->isVisible());
  battery->close();

  // Stops one second short of the limit, so each raise in the loop must be refused.
  for (int second = 1; second < CorvanRobotMessages::REPEAT_SECS; ++second)
  {
    clock.advance(1000);
    messages->showLowVoltageMessage(ROBOT_MESSAGES_ALPHA, OvQRobotData::STATE_OF_CHARGE, 19.0);
  }
  EXPECT_FALSE(battery->isVisible());
  // A refused raise does not touch the box: it still reads 20.0% although 19.0 was reported.
  EXPECT_TRUE(battery->text().contains(QStringLiteral("20.0%")));

  // This second makes exactly REPEAT_SECS since the first raise, and that is enough. The refused
  // raises in between did not move the start of the count, or an alarm repeated each second would
  // not come again.
  clock.advance(1000);
  messages->showLowVoltageMessage(ROBOT_MESSAGES_ALPHA, OvQRobotData::STATE_OF_CHARGE, 18.5);
  EXPECT_TRUE(battery->isVisible());
  EXPECT_TRUE(battery->text().contains(QStringLiteral("18.5%")));
  EXPECT_EQ(box(ROBOT_MESSAGES_ALPHA, Kind::LOW_VOLTAGE), battery);

  // The count starts again from that raise.
  clock.advance(1000);
  messages->showLowVoltageMessage(ROBOT_MESSAGES_ALPHA, OvQRobotData::STATE_OF_CHARGE, 18.0);
  // One second after the accepted raise the limit holds again, so 18.0 is dropped and 18.5% stays.
  EXPECT_TRUE(battery->text().contains(QStringLiteral("18.5%")));
}

TEST_F(RobotMessagesTest, EachAlarmKindIsLimitedPerRobotAndKind)
{
  ManualClock clock;
  // raise takes the registry, a robot id and a value that shows up in the text, so the text tells
  // which call got through.
  struct Case
  {
    const char *name;
    int kind;
    std::function<void(CorvanRobotMessages *, int, int)> raise;
  };
  const Case cases[] = {
    {"battery", Kind::LOW_VOLTAGE,
     [](CorvanRobotMessages *m, int robotId, int value) {
       m->showLowVoltageMessage(robotId, OvQRobotData::VOLTAGE, value);
     }},
    {"high temperature", Kind::HIGH_TEMPERATURE,
     [](CorvanRobotMessages *m, int robotId, int value) { m->showHighTemperatureMessage(robotId, value); }},
    {"shutdown temperature", Kind::SHUTDOWN_TEMPERATURE,
     [](CorvanRobotMessages *m, int robotId, int value) { m->showShutdownTemperatureMessage(robotId, value); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The clock runs on from case to case, while the new registry brings no times of earlier
    // raises with it.
    makeMessages();
    QSignalSpy pending(messages, &CorvanRobotMessages::messagePending);
    c.raise(messages, BETA, 11);
    // Ten seconds are well within the limit, so the raise with 22 that follows is dropped.
    clock.advance(10 * 1000);
    c.raise(messages, BETA, 22);
    // Another robot is not held back by BETA's raise.
    c.raise(messages, SUB, 33);

    // The calls with 11 for BETA and 33 for SUB got through and the one with 22 did not, which
    // makes two signals: a refused raise is not announced either.
    EXPECT_TRUE(box(BETA, c.kind)->text().contains(QStringLiteral("11")));
    EXPECT_FALSE(box(BETA, c.kind)->text().contains(QStringLiteral("22")));
    ASSERT_NE(box(SUB, c.kind), nullptr);
    EXPECT_TRUE(box(SUB, c.kind)->text().contains(QStringLiteral("33")));
    EXPECT_EQ(pending.count(), 2);

    // BETA's last accepted raise is now REPEAT_SECS and ten seconds old, so 44 gets through and
    // brings the third signal.
    clock.advance(CorvanRobotMessages::REPEAT_SECS * 1000);
    c.raise(messages, BETA, 44);
    EXPECT_TRUE(box(BETA, c.kind)->text().contains(QStringLiteral("44")));
    EXPECT_EQ(pending.count(), 3);
  }
}

TEST_F(RobotMessagesTest, AlarmRaisedLongAgoIsRaisedAgain)
{
  ManualClock clock;
  messages->showHighTemperatureMessage(ROBOT_MESSAGES_ALPHA, 50);
  // Longer than a millisecond count in an int holds.
  clock.advance(30L * 24 * 3600 * 1000);
  // Thirty days are 2,592,000,000 milliseconds, above the 2,147,483,647 a 32-bit int can hold. An
  // elapsed time kept in one would turn negative, look shorter than the limit and hold the alarm
  // back.
  messages->showHighTemperatureMessage(ROBOT_MESSAGES_ALPHA, 51);
  EXPECT_TRUE(box(ROBOT_MESSAGES_ALPHA, Kind::HIGH_TEMPERATURE)->text().contains(QStringLiteral("51")));
}

// ---- the scheduler-paused message ---------------------------------------------------------

TEST_F(RobotMessagesTest, ResumedSchedulingReplacesThePausedTextAndClosesTheBox)
{
  window.show();
  // Without a paused box nothing is shown.
  messages->hideSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  // Hiding without a box makes no entry, so no resumed text appears for a pause the user was not
  // told about.
  EXPECT_EQ(messages->findMessageInfo(ROBOT_MESSAGES_ALPHA, Kind::SCHEDULER_PAUSED), nullptr);

  messages->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  // The pointer turns null by itself if the box is deleted, so the later checks can tell a closed
  // box from one that is gone.
  QPointer<OvQMessageBox> paused = box(ROBOT_MESSAGES_ALPHA, Kind::SCHEDULER_PAUSED);
  ASSERT_TRUE(paused->isVisible());
  EXPECT_TRUE(paused->text().contains(QStringLiteral("Scheduling on robot alpha has been paused")));

  messages->hideSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);

  // The box is not closed at once: its text is replaced first so that the user can read that
  // scheduling goes on.
  EXPECT_EQ(paused->text(),
            "<qt><p><nobr>Scheduling on robot alpha has been resumed.</nobr></p><br><br><br><br><br></qt>");
  EXPECT_TRUE(paused->isVisible());
  // Waits on the box's real timer, with ten seconds as the upper bound; the wait ends as soon as
  // the box is closed.
  EXPECT_TRUE(processEventsUntil([&] { return !paused->isVisible(); }, 10000));
  // The same box serves the next pause.
  messages->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  // Closing itself does not delete the box or its entry, and the next pause fills it with the
  // paused text again.
  EXPECT_EQ(box(ROBOT_MESSAGES_ALPHA, Kind::SCHEDULER_PAUSED), paused.data());
  EXPECT_TRUE(paused->isVisible());
}

// Scheduling paused again while the resumed box is still closing itself:
// the paused notice stays up, answerable, until scheduling resumes again.
TEST_F(RobotMessagesTest, PausedAgainWhileTheResumedBoxClosesKeepsThePausedBoxOpen)
{
  // Lives outside the table because the lambdas refer to it when they are called in the loop.
  TestRoutesPane betaPane(BETA);
  // windowRobot is the robot shown and messageRobot the id the box is kept under. They differ for
  // SUB, whose schedule is the central server's, so that its box is found under 0.
  struct Case
  {
    const char *what;
    int windowRobot;
    int messageRobot;
    std::function<void(CorvanRobotMessages *)> pause;
    std::function<void(CorvanRobotMessages *)> resume;
  };
  const Case cases[] = {
    {"the robot's own schedule", ROBOT_MESSAGES_ALPHA, ROBOT_MESSAGES_ALPHA,
     [](CorvanRobotMessages *m) { m->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA); },
     [](CorvanRobotMessages *m) { m->hideSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA); }},
    {"reported overdue by the routes pane", BETA, BETA,
     [&betaPane](CorvanRobotMessages *m) { m->handleItemsOverdue(&betaPane, true, false); },
     [&betaPane](CorvanRobotMessages *m) { m->handleItemsOverdue(&betaPane, false, false); }},
    {"a central server's schedule, kept under robot 0", SUB, 0,
     [](CorvanRobotMessages *m) { m->showSchedulerPausedMessage(SUB); },
     [](CorvanRobotMessages *m) { m->hideSchedulerPausedMessage(SUB); }},
  };
  window.show();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    makeMessages();
    windowRobotId = c.windowRobot;
    c.pause(messages);
    QPointer<OvQMessageBox> paused = box(c.messageRobot, Kind::SCHEDULER_PAUSED);
    ASSERT_FALSE(paused.isNull());
    c.resume(messages);
    // Resuming has started the timed close. The second pause has to arrive in this state for the
    // case to mean anything.
    ASSERT_TRUE(paused->isClosePending());

    c.pause(messages);

    EXPECT_TRUE(paused->isVisible());
    EXPECT_TRUE(paused->text().contains(QStringLiteral("has been paused")));
    // The second pause must call off the close that the resume started, or that timer would take
    // the new notice away from the user.
    EXPECT_FALSE(paused->isClosePending());
    EXPECT_TRUE(paused->button(0)->isEnabled());
    // The next resume closes it as ever.
    c.resume(messages);
    EXPECT_TRUE(paused->isClosePending());
    // The timeout is called directly instead of waited for, which keeps the loop quick.
    paused->handleCloseTimeout();
    EXPECT_FALSE(paused->isVisible());
  }
}

// The robot is left while its resumed box closes itself and shown again: the
// resumed text has had its say and does not come back to stay.
TEST_F(RobotMessagesTest, ResumedBoxHiddenWithItsRobotDoesNotComeBack)
{
  window.show();
  messages->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  QPointer<OvQMessageBox> paused = box(ROBOT_MESSAGES_ALPHA, Kind::SCHEDULER_PAUSED);
  messages->hideSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);

  // An open box normally becomes waiting when it is hidden. One that is closing itself is left
  // out, so the next check finds nothing pending.
  messages->hideAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  EXPECT_FALSE(messages->isMessagePending(ROBOT_MESSAGES_ALPHA));
  messages->showAllMessageBoxes(ROBOT_MESSAGES_ALPHA);
  // Shown again, the resumed text would stay up with nothing left to close it.
  EXPECT_FALSE(paused->isVisible());

  // A pause after it shows the box again.
  messages->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  EXPECT_TRUE(paused->isVisible());
  // The new pause starts clean, with no close left over from the resume before it.
  EXPECT_FALSE(paused->isClosePending());
}

TEST_F(RobotMessagesTest, PausedMessageThatWaitedIsNotShownOnceSchedulingResumed)
{
  window.show();
  // The window shows ALPHA, so BETA's notice waits and the user has not seen it.
  messages->showSchedulerPausedMessage(BETA);
  ASSERT_TRUE(messages->isMessagePending(BETA));

  messages->hideSchedulerPausedMessage(BETA);
  // Resuming withdraws a notice that is still waiting, instead of changing it to the resumed text.
  EXPECT_FALSE(messages->isMessagePending(BETA));

  windowRobotId = BETA;
  messages->showAllMessageBoxes(BETA);
  // The box still exists, so that a later pause can use it, but it is no longer among those to be
  // shown.
  EXPECT_FALSE(box(BETA, Kind::SCHEDULER_PAUSED)->isVisible());
}

TEST_F(RobotMessagesTest, ScheduleOfACentralServerIsAnApplicationMessageNamingTheServer)
{
  window.show();
  // SUB leads to the server that keeps its schedule. An id without a toolkit gives 0, and for 0
  // the name falls back to "the robot".
  EXPECT_EQ(messages->getScheduleRobotId(SUB), HUB);
  EXPECT_EQ(messages->getScheduleRobotId(9999), 0);
  EXPECT_EQ(messages->getScheduleRobotName(HUB), "central server hub");
  EXPECT_EQ(messages->getScheduleRobotName(BETA), "robot beta");
  EXPECT_EQ(messages->getScheduleRobotName(0), "the robot");

  messages->showSchedulerPausedMessage(SUB);

  // The box is kept neither under the robot that raised it nor under the server but under 0, and
  // its text names the server. The window shows ALPHA, so it is visible only because it belongs to
  // the application.
  EXPECT_EQ(messages->findMessageInfo(SUB, Kind::SCHEDULER_PAUSED), nullptr);
  EXPECT_EQ(messages->findMessageInfo(HUB, Kind::SCHEDULER_PAUSED), nullptr);
  OvQMessageBox *paused = box(0, Kind::SCHEDULER_PAUSED);
  ASSERT_NE(paused, nullptr);
  EXPECT_TRUE(paused->isVisible());
  EXPECT_TRUE(paused->text().contains(QStringLiteral("Scheduling on central server hub has been paused")));
}

// The paused box of a central server is kept under robot 0; it goes when
// that server's connection does, and stays for another robot's.
TEST_F(RobotMessagesTest, CentralServersPausedBoxGoesWithTheServersToolkit)
{
  window.show();
  windowRobotId = SUB;
  messages->showSchedulerPausedMessage(SUB);
  // A second box under robot 0, one with no tie to the server, to show that removing the server
  // does not clear all of robot 0's messages.
  messages->showAudioErrorMessage(SUB);
  QPointer<OvQMessageBox> paused = box(0, Kind::SCHEDULER_PAUSED);
  QPointer<OvQMessageBox> audio = box(0, Kind::AUDIO_ERROR);
  ASSERT_FALSE(paused.isNull());
  ASSERT_TRUE(paused->isVisible());

  // SUB raised the message, but the schedule is the hub's, so removing SUB leaves the box alone,
  // as does removing BETA.
  messages->removeRobotMessages(SUB);
  messages->removeRobotMessages(BETA);
  // Boxes may be deleted later instead of at once. Carrying that out here makes the check that the
  // box survived meaningful.
  flushDeletes();
  ASSERT_FALSE(paused.isNull());
  EXPECT_TRUE(paused->isVisible());

  // The box is kept under 0, so the registry must remember which server it belongs to in order to
  // remove it here.
  messages->removeRobotMessages(HUB);
  flushDeletes();
  EXPECT_TRUE(paused.isNull());
  EXPECT_EQ(messages->findMessageInfo(0, Kind::SCHEDULER_PAUSED), nullptr);
  // The application's own messages stay.
  ASSERT_FALSE(audio.isNull());
  EXPECT_TRUE(audio->isVisible());

  // A server that comes back pauses afresh.
  messages->showSchedulerPausedMessage(SUB);
  // The entry went together with the box, so this pause makes a new one rather than finding a
  // deleted box.
  ASSERT_NE(box(0, Kind::SCHEDULER_PAUSED), nullptr);
  EXPECT_TRUE(box(0, Kind::SCHEDULER_PAUSED)->isVisible());
}

TEST_F(RobotMessagesTest, OverdueReportRaisesClosesOrLeavesThePausedMessage)
{
  window.show();
  // Three senders that differ in one respect each: the routes pane with a robot, a pane with
  // another id, and a routes pane without a robot.
  TestRoutesPane routesPane(BETA);
  TestRoutesPane otherPane(BETA, 3);
  TestRoutesPane paneWithoutRobot(0);

  // robotId is where the entry is looked for; isRaised tells whether there must be one.
  struct Case
  {
    const char *name;
    QObject *sender;
    bool isOverdue;
    bool isClicked;
    int robotId;
    bool isRaised;
  };
  // The report names no robot, so it is worked out: the sender's if that is the routes pane and
  // has one, otherwise the window's. A report that follows a click raises nothing, as the user
  // caused that pause.
  const Case cases[] = {
    {"overdue: the routes pane's robot", &routesPane, true, false, BETA, true},
    {"overdue after a click: nothing", &routesPane, true, true, BETA, false},
    {"another sender: the window's robot", &otherPane, true, false, ROBOT_MESSAGES_ALPHA, true},
    {"no sender: the window's robot", nullptr, true, false, ROBOT_MESSAGES_ALPHA, true},
    {"the pane shows no robot: the window's robot", &paneWithoutRobot, true, false, ROBOT_MESSAGES_ALPHA, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    makeMessages();
    messages->handleItemsOverdue(c.sender, c.isOverdue, c.isClicked);
    EXPECT_EQ(messages->findMessageInfo(c.robotId, Kind::SCHEDULER_PAUSED) != nullptr, c.isRaised);
  }

  makeMessages();
  messages->handleItemsOverdue(&routesPane, true, false);
  // No longer overdue and not clicked: the report takes the way of hideSchedulerPausedMessage()
  // and the text turns to resumed.
  messages->handleItemsOverdue(&routesPane, false, false);
  EXPECT_TRUE(box(BETA, Kind::SCHEDULER_PAUSED)->text().contains(QStringLiteral("has been resumed")));
}

TEST_F(RobotMessagesTest, PausedMessageShowsTheSchedulerPictureOfTheIconFolder)
{
  messages->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  // Without the picture in the icon folder the box falls back to the information icon.
  EXPECT_EQ(box(ROBOT_MESSAGES_ALPHA, Kind::SCHEDULER_PAUSED)->icon(), CorvanRobotMessages::ICON_INFORMATION);

  TestIconFolders icons;
  // The folder is put to use before the registry and the box are made anew, since the box above
  // already has its icon.
  icons.addIcon(QStringLiteral("corvan/"), QStringLiteral("scheduler_paused_msg.png"));
  icons.use(TestIconFolders::FIRST);
  makeMessages();
  messages->showSchedulerPausedMessage(ROBOT_MESSAGES_ALPHA);
  // The picture replaced the information icon.
  EXPECT_EQ(box(ROBOT_MESSAGES_ALPHA, Kind::SCHEDULER_PAUSED)->icon(), 0);
}

// ---- buttons, removal, log file ---------------------------------------------------------------

TEST_F(RobotMessagesTest, QuitOfTheInsufficientResourcesBoxClosesTheWindow)
{
  window.show();
  messages->showInsufficientResourcesMessage();
  OvQMessageBox *resources = box(0, Kind::INSUFFICIENT_RESOURCES);
  ASSERT_TRUE(resources->isVisible());

  // The button is labelled Quit, and clicking it closes the window the registry was given, not
  // just the box.
  resources->button(0)->click();

  EXPECT_FALSE(window.isVisible());
}

TEST_F(RobotMessagesTest, SubRobotBoxButtonReachesTheReceiverWhichFindsTheRobotOfTheBox)
{
  window.show();
  windowRobotId = SUB;
  ButtonReceiver receiver;
  // SLOT() puts a code character in front of the signature, while the second call below passes the
  // bare text. Both forms have to end up connected to the same slot.
  messages->showSubRobotShutdownMessage(SUB, QStringLiteral("Robot sub has been disconnected."), &receiver,
                                        SLOT(handleButtonClicked(int)));
  // A plain signature is taken as well.
  messages->showSubRobotShutdownMessage(BETA, QStringLiteral("Robot beta has been disconnected."),
                                        &receiver, "handleButtonClicked(int)");

  for (int robotId : {SUB, BETA})
  {
    SCOPED_TRACE(robotId);
    OvQMessageBox *lost = box(robotId, Kind::SUB_ROBOT_SHUTDOWN);
    ASSERT_NE(lost, nullptr);
    // Cleared before each click, or the box from the first round could pass for the second.
    receiver.clickedBox = nullptr;
    // BETA's box is still waiting, as the window shows SUB. A click from code reaches a hidden
    // button as well, so both boxes can be tried.
    lost->button(0)->click();
    EXPECT_EQ(receiver.clickedButton, 0);
    ASSERT_EQ(receiver.clickedBox, lost);
    // The slot receives only a button number, so the robot is found from the box that sent the
    // signal.
    EXPECT_EQ(messages->findMessageRobotId(Kind::SUB_ROBOT_SHUTDOWN, receiver.clickedBox), robotId);
  }
  // The kind has to match as well as the box, and an object that is no message box, or null, finds
  // nothing. All three give 0.
  EXPECT_EQ(messages->findMessageRobotId(Kind::EMPTY_MAP, box(SUB, Kind::SUB_ROBOT_SHUTDOWN)), 0);
  EXPECT_EQ(messages->findMessageRobotId(Kind::SUB_ROBOT_SHUTDOWN, &receiver), 0);
  EXPECT_EQ(messages->findMessageRobotId(Kind::SUB_ROBOT_SHUTDOWN, nullptr), 0);
}

TEST_F(RobotMessagesTest, RemovingARobotsMessagesDeletesItsBoxesAndLeavesTheOthers)
{
  window.show();
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  messages->showLowVoltageMessage(BETA, OvQRobotData::VOLTAGE, 10);
  // Raised for BETA but kept under 0, so removing BETA must not take it along.
  messages->showAudioErrorMessage(BETA);
  QPointer<OvQMessageBox> shown = box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP);
  QPointer<OvQMessageBox> waiting = box(BETA, Kind::LOW_VOLTAGE);
  QPointer<OvQMessageBox> application = box(0, Kind::AUDIO_ERROR);

  messages->removeRobotMessages(BETA);
  messages->removeRobotMessages(ROBOT_MESSAGES_ALPHA);
  // The boxes are only queued for deletion, and the pointers turn null once the queue has been
  // worked off.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(waiting.isNull());
  EXPECT_EQ(messages->findMessageInfo(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP), nullptr);
  // The entry leaves with the box, so a removed robot does not go on being reported as having
  // something waiting.
  EXPECT_FALSE(messages->isMessagePending(BETA));
  ASSERT_FALSE(application.isNull());
  EXPECT_TRUE(application->isVisible());

  // A robot that comes back starts afresh.
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  ASSERT_NE(box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP), nullptr);
  EXPECT_TRUE(box(ROBOT_MESSAGES_ALPHA, Kind::EMPTY_MAP)->isVisible());
}

TEST_F(RobotMessagesTest, LogFileErrorOfTheEnvironmentRaisesTheLogFileMessage)
{
  window.show();
  messages->watchLogFileErrors();
  // An error from before the watching began must be raised at once. The environment may or may not
  // have one here, so the expectation follows its state.
  EXPECT_EQ(messages->findMessageInfo(0, Kind::LOG_FILE_ERROR) != nullptr,
            OvQEnv::getIt()->isLogFileError());

  // The signal is sent by hand to stand for an error that occurs later, which the registry hears
  // through the connection made above.
  emit OvQEnv::getIt()->logFileError();

  ASSERT_NE(box(0, Kind::LOG_FILE_ERROR), nullptr);
  EXPECT_TRUE(box(0, Kind::LOG_FILE_ERROR)->isVisible());
}

// A box whose size was set before its text and buttons were laid out could cut off the lower edge
// of its buttons.
TEST_F(RobotMessagesTest, RaisedBoxHoldsItsWholeButtonRow)
{
  window.show();
  messages->showEmptyMapMessage(ROBOT_MESSAGES_ALPHA);
  messages->showShutdownTemperatureMessage(ROBOT_MESSAGES_ALPHA, 80);
  // One box with the "do not show again" choice and one without, as that choice adds to the
  // height.
  for (int kind : {int(Kind::EMPTY_MAP), int(Kind::SHUTDOWN_TEMPERATURE)})
  {
    SCOPED_TRACE(kind);
    OvQMessageBox *raised = box(ROBOT_MESSAGES_ALPHA, kind);
    ASSERT_TRUE(raised->isVisible());
    QPushButton *ok = raised->button(0);
    // The button may sit inside nested widgets, so its corner is first converted to the box's own
    // coordinates; its position alone would be relative to its direct parent.
    const QRect okInBox(ok->mapTo(raised, QPoint(0, 0)), ok->size());
    EXPECT_TRUE(raised->rect().contains(okInBox)) << "button at " << okInBox.bottom() << " in a box "
                                                  << raised->height() << " high";
  }
}
} // namespace

#include "CorvanRobotMessagesTest.moc"
