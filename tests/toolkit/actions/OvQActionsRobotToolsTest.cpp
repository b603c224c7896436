/*
 * Drives one OvQActionsRobotTools set against fake robots and checks which commands go out, what
 * is asked first and which actions and dialogs are usable. A ToolsRobot registers a toolkit with a
 * recording commander and chosen data in OvQEnv; the fixture builds the action set for robot 471;
 * a test then calls a handler or flips an action and compares the recorded strings, such as "22
 * 0". Answer hooks stand in for the user. Hooks, confirmation flags and optional messages are
 * shared by the whole program, so the fixture puts them back. Status changes and dialog deletions
 * travel as posted events, which tests flush before looking.
 */
#include "OvQActionsRobotTools.h"

#include "InertConfigData.h"
#include "LayoutFaults.h"
#include "MessageBoxAnswers.h"
#include "OvQAction.h"
#include "OvQCheckBox.h"
#include "OvQClientMessageMgr.h"
#include "OvQConfigDialog.h"
#include "OvQEnv.h"
#include "OvQInputDialog.h"
#include "OvQInputTextDialog.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQListBox.h"
#include "OvQMappingStatusData.h"
#include "OvQMessageBox.h"
#include "OvQMessageOfTheDayDialog.h"
#include "OvQPushButton.h"
#include "OvQRobotCommandDialog.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQTaskData.h"
#include "OvQTaskListBox.h"
#include "OvQTaskListData.h"
#include "OvQTaskListDialog.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "SimpleCommander.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace
{

typedef OvQRobotCommands C;

/// Configuration data that is empty or not, editable or not, as the test
/// says.
class SettableConfigData : public InertConfigData
{
public:
  using InertConfigData::InertConfigData;

  bool isEmpty() override { return isEmptyNow; }
  bool isSectionEditable() override { return isEditableNow; }
  // Emits the change signal on demand, because setting the two flags below tells nobody. A test
  // therefore sets a flag first and reports afterwards, so that a listener reading the flags sees
  // the new value.
  void reportChanged(int type) { emit configChanged(type); }

  // The defaults describe a configuration that can be edited, so addConfig() alone is enough to
  // make the editor available; a test changes one flag at a time to take that away.
  bool isEmptyNow = false;
  bool isEditableNow = true;
};

/// A message manager without a connection that says whether the server
/// offers the message of the day as the test sets.
class SettableMessageMgr : public OvQClientMessageMgr
{
public:
  explicit SettableMessageMgr(int robotId) : OvQClientMessageMgr(robotId, nullptr, false) {}
  bool hasMessageOfTheDay() override { return hasMessage; }

  // Starts out false, so adding the manager by itself does not make the message of the day
  // available.
  bool hasMessage = false;
};

/// A robot in the environment's registry for as long as it lives: an
/// initialized toolkit with a recording commander (unless made without) and
/// the status, mapping, configuration, task and message data the test gives
/// it. The server configuration may be another robot's (a central server's).
class ToolsRobot
{
public:
  // The commander object exists even when hasCommander is false; the toolkit is then simply given
  // null. commander().commands can thus still be read for a mute robot.
  ToolsRobot(int robotId, const QString &name, bool hasCommander = true)
    : myCommander(robotId), myToolkit(robotId, name, hasCommander ? &myCommander : nullptr)
  {
    // Initialized before it is registered, so whoever reacts to the registration or walks the
    // registry finds a finished toolkit.
    myToolkit.setInit(true);
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~ToolsRobot()
  {
    // Leaves the registry while the toolkit is still whole: the destructor body runs before the
    // members go. The events that the removal posts are handled on the next line for the same
    // reason.
    OvQEnv::getIt()->removeToolkit(myToolkit.robotId());
    processPostedEvents();
  }

  // The registry holds the address of myToolkit, and the toolkit that of myCommander, so a copy
  // would point into another robot.
  ToolsRobot(const ToolsRobot &) = delete;
  ToolsRobot &operator=(const ToolsRobot &) = delete;

  int id() const { return myToolkit.robotId(); }
  SimpleCommander &commander() { return myCommander; }

  // Adds to what was offered before; commands from earlier calls stay on. Turning one off goes
  // through the commander itself.
  void offer(const std::vector<int> &commandIds)
  {
    for (int commandId : commandIds)
      myCommander.setState(commandId, true);
  }
  void setCentralServer(bool isCentral) { myToolkit.setCentralServer(isCentral); }
  void setParentRobotId(int parentId) { myToolkit.parentId = parentId; }

  // The toolkit owns the data and the caller gets a plain pointer to it. The pointer holds until
  // the robot goes or addStatus() is called again, which replaces the object. The other add
  // methods that fill a unique_ptr work alike.
  OvQRobotStatusData *addStatus()
  {
    // Made with the robot's id and no connection, and marked initialized by hand, since no server
    // will deliver a first report.
    myToolkit.status = std::make_unique<OvQRobotStatusData>(id(), nullptr);
    myToolkit.status->setInitialized(true);
    return myToolkit.status.get();
  }
  OvQMappingStatusData *addMapping()
  {
    myToolkit.mapping = std::make_unique<OvQMappingStatusData>(id(), nullptr);
    myToolkit.mapping->setInitialized(true);
    return myToolkit.mapping.get();
  }
  SettableConfigData *addConfig()
  {
    myToolkit.config = std::make_unique<SettableConfigData>(id());
    return myToolkit.config.get();
  }
  /// Not owned: the central server's configuration, say.
  void setServerConfig(OvQConfigData *config) { myToolkit.serverConfig = config; }
  SettableMessageMgr *addMessageMgr()
  {
    myToolkit.messages = std::make_unique<SettableMessageMgr>(id());
    return myToolkit.messages.get();
  }
  /// An initialized task list with tasks of these names.
  OvQTaskListData *addTasks(const QStringList &taskNames)
  {
    // Held by the toolkit through a QPointer rather than a unique_ptr, because the list can also
    // end by destroy(). The toolkit has room for one list, so call destroyTasks() before adding
    // another.
    OvQTaskListData *tasks = new OvQTaskListData(id(), nullptr);
    for (const QString &taskName : taskNames)
      tasks->append(new OvQTaskData(taskName, taskName + QStringLiteral(" label")), false);
    // Set after the tasks are in, so the list counts as initialized with its full content. Events
    // posted while filling it are handled before the toolkit hands the list out, and do not reach
    // a test later.
    tasks->setInitialized(true);
    processPostedEvents();
    myToolkit.tasks = tasks;
    return tasks;
  }
  /// Ends the task list as the toolkit does when the robot's connection
  /// goes: destroy(), the object deleted a little later.
  void destroyTasks()
  {
    // Nothing to end when no list was added or it was ended before, so a second call does no harm.
    if (myToolkit.tasks.isNull())
      return;
    // Dialogs that show the list learn of its end here, while the toolkit still returns it. The
    // pointer is cleared afterwards, so a later request finds no list.
    myToolkit.tasks->destroy();
    myToolkit.tasks = nullptr;
    processPostedEvents();
    // Deferred deletions are not carried out by ordinary event processing outside a running event
    // loop, so they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

private:
  // Answers the getters of the toolkit from plain public members, which ToolsRobot fills. A member
  // left unset yields null, which is how a test describes a robot lacking that data.
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, OvQRobotCommander *commander)
      : TestRobotToolkit(robotId, name), myCommander(commander)
    {
    }
    // The QPointer is null if the list was already deleted elsewhere, and deleting null does
    // nothing, so the list is not deleted twice.
    ~Toolkit() override { delete tasks.data(); }
    OvQRobotCommander *getRobotCommander() override { return myCommander; }
    OvQRobotStatusData *getRobotStatusData() override { return status.get(); }
    OvQMappingStatusData *getMappingStatusData() override { return mapping.get(); }
    OvQConfigData *getConfigData() override { return config.get(); }
    OvQConfigData *getServerConfigData() override { return serverConfig; }
    OvQClientMessageMgr *getMessageMgr() override { return messages.get(); }
    OvQTaskListData *getTaskListData() override { return tasks.data(); }
    int parentRobotId() const override { return parentId; }

    std::unique_ptr<OvQRobotStatusData> status;
    std::unique_ptr<OvQMappingStatusData> mapping;
    std::unique_ptr<SettableConfigData> config;
    // Borrowed: a test that points it at a local object must set it back to null before that
    // object ends, because the robot belongs to the fixture and outlives the test body.
    OvQConfigData *serverConfig = nullptr;
    std::unique_ptr<SettableMessageMgr> messages;
    QPointer<OvQTaskListData> tasks;
    // Stays 0 until a test names a central server through setParentRobotId().
    int parentId = 0;

  private:
    OvQRobotCommander *myCommander;
  };

  // Declared before the toolkit, which keeps its address: members are built in this order and
  // destroyed in reverse, so the commander outlives the toolkit.
  SimpleCommander myCommander;
  Toolkit myToolkit;
};

/// What a rich text shows.
QString shownTextActionsRobotTools(const QString &text)
{
  // Plain text is returned untouched. Running it through the document would parse it as HTML and
  // fold its line breaks, which the tests compare.
  if (!Qt::mightBeRichText(text))
    return text;
  // Setting HTML and reading it back resolves tags and entities, so an escaped name such as
  // &lt;b&gt; comes out as the <b> a user would see.
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

/// The robot tool actions of robot ROBOT_ID ("Alpha"), not following the
/// current robot, with a dialog parent of the test's. The confirmation flags
/// and optional messages of the program's preferences, and every answer
/// hook, are put back afterwards.
class RobotToolsTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 471;
  static constexpr int OTHER_ROBOT_ID = 472;
  static constexpr int CENTRAL_ROBOT_ID = 473;

  RobotToolsTest()
  {
    // Saves the flags in the order of CONFIRMED; the destructor pairs them up again by index. The
    // flags are read before the next loop overwrites them, and switched on so that each test
    // starts with questions being asked.
    for (int commandId : CONFIRMED)
      myOldConfirm.push_back(prefs()->isConfirmCommand(commandId));
    for (int commandId : CONFIRMED)
      prefs()->setConfirmCommand(commandId, true);
    OvQOptionalMessageBox::resetShowMessages();
  }
  ~RobotToolsTest() override
  {
    // The set goes first, while the robot, the owner and the dialog parent still exist. What its
    // end posts or defers is flushed at the bottom of this destructor, before the members are
    // destroyed.
    tools.reset();
    // The hooks are program-wide and may hold this fixture or locals of a finished test, so they
    // must not stay behind for the next test.
    OvQInputDialog::setAnswerHook(OvQInputDialog::AnswerHook());
    OvQMessageBox::setAnswerHook(nullptr);
    // Restores by index: myOldConfirm[i] was read for CONFIRMED[i], so both must keep the same
    // order and length.
    for (size_t i = 0; i < CONFIRMED.size(); ++i)
      prefs()->setConfirmCommand(CONFIRMED[i], myOldConfirm[i]);
    OvQOptionalMessageBox::resetShowMessages();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static OvQRobotCommanderUserPrefs *prefs() { return OvQRobotCommander::getUserPrefs(true); }

  /// The set for the robot; setRobotId() is called when bind is set.
  OvQActionsRobotTools *makeTools(int robotId = ROBOT_ID, bool bind = true)
  {
    // The set gets two parents: dialogs hang under dialogParent, where the tests look for them
    // with findChild(), and actions under owner. A second call replaces the earlier set.
    tools = std::make_unique<OvQActionsRobotTools>(robotId, &dialogParent, &owner, false);
    // Without binding, a test can create actions or data first and then watch what setRobotId()
    // does to them.
    if (bind)
      tools->setRobotId(robotId);
    processPostedEvents();
    return tools.get();
  }

  /// Answers the start-scan question with the text, or cancels it
  /// (isAccepted false); records the dialog's set-up.
  void answerScanName(const QString &name, bool isAccepted = true)
  {
    // Name and answer are captured by value because the hook runs long after this call has
    // returned. It stays in place for later requests too, until another is set.
    OvQInputDialog::setAnswerHook([this, name, isAccepted](OvQInputTextDialog *dialog) {
      scanDialogCaption = dialog->windowTitle();
      scanDialogLabel = dialog->getLabel()->text();
      scanDialogName = dialog->objectName();
      scanDialogMaxLength = dialog->getLineEdit()->maxLength();
      // Read before the text is filled in below, so it tells whether OK can be pressed on an empty
      // name. After setText() it would say something else.
      scanDialogOkWhenEmpty = dialog->getOkButton()->isEnabled();
      dialog->getLineEdit()->setText(name);
      // The returned code takes the place of the user's choice. The name is entered in both cases,
      // so a cancelled dialog still holds a text that must not be sent.
      return isAccepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
  }

  // The commands whose question can be switched off by a preference and which these tests rely on.
  // SHUTDOWN is left out because its question does not depend on the flag.
  const std::vector<int> CONFIRMED = {C::SET_SAFE_DRIVE, C::RESET_TO_HOME, C::RELOAD_CONFIG, C::SET_AUTO_DOCK,
                                      C::STOP_MAPPING};

  // Comes before the set and the dialog parent, so it is destroyed after them and they can still
  // reach its toolkit while they end.
  ToolsRobot robot{ROBOT_ID, QStringLiteral("Alpha")};
  QObject owner;
  QWidget dialogParent;
  std::unique_ptr<OvQActionsRobotTools> tools;

  QString scanDialogCaption;
  QString scanDialogLabel;
  QString scanDialogName;
  // These starting values differ from what the scan test expects, 512 and false, so that test
  // fails if the hook did not run.
  int scanDialogMaxLength = -1;
  bool scanDialogOkWhenEmpty = true;

private:
  std::vector<bool> myOldConfirm;
};

// Lets a table row name an accessor; it is called through tools.get(), as unique_ptr has no ->*
// operator.
typedef OvQAction *(OvQActionsRobotTools::*ToolsGetter)();

// --- The actions ---

TEST_F(RobotToolsTest, EachAccessorMakesItsActionOnceWithItsKeyTextsAndHelp)
{
  // One row for each accessor. The key need not be unique: both shutdown rows use "/Shutdown", so
  // menu text rather than key labels the failure trace.
  struct Case
  {
    ToolsGetter getter;
    const char *key;
    const char *menuText;
    const char *toolTip;
    bool isToggle;
    const char *whatsThisStart;
  };
  const std::vector<Case> cases = {
      {&OvQActionsRobotTools::getResetToHomeAction, "/ResetToHome", "Reset to &Home",
       "Reset the robot to its home location", false, "<p>Click this button to reset the robot"},
      {&OvQActionsRobotTools::getReloadConfigAction, "/ReloadConfig", "&Reload Configuration",
       "Reload the robot's configuration", false, "<p>Click this button to reload"},
      {&OvQActionsRobotTools::getSafeDrivePlusStatusAction, "/SafeDrivePlusStatus", "Sa&fe Drive",
       "Enable safe drive mode", true, "<p>Turn on this button to enable safe driving."},
      {&OvQActionsRobotTools::getAutoDockPlusStatusAction, "/AutoDockPlusStatus", "Auto &Dock",
       "Enable auto docking", true, "<p>Turn on this button to enable auto-docking."},
      {&OvQActionsRobotTools::getShutdownRobotAction, "/Shutdown", "&Shutdown Robot", "Shutdown the robot",
       false, "<p>Click this button to shutdown the robot.</p>"},
      {&OvQActionsRobotTools::getShutdownAllRobotsAction, "/Shutdown", "Shutdown &All Robots",
       "Shutdown all robots", false, "<p>Click this button to shutdown all connected robots.</p>"},
      {&OvQActionsRobotTools::getEditConfigAction, "/EditConfig", "Robot &Configuration",
       "Edit the robot's configuration", false, "<p>Click this button to edit the robot's configuration"},
      {&OvQActionsRobotTools::getEditServerConfigAction, "/EditServerConfig", "C&entral Configuration",
       "Edit the central server's configuration", false, "<p>Click this button to edit the configuration data"},
      {&OvQActionsRobotTools::getEditMessageOfTheDayAction, "/EditMessageOfTheDay", "Robot Message of the Day",
       "Edit the robot's Message of the Day", false, "<p>Click this button to edit the robot's Message"},
      {&OvQActionsRobotTools::getEditServerMessageOfTheDayAction, "/EditServerMessageOfTheDay",
       "Central Message Of The Day", "Edit the central server's Message of the Day", false,
       "<p>Click this button to edit the Message of the Day on the central server."},
      {&OvQActionsRobotTools::getShowTasksAction, "/ShowTasks", "Robot &Tasks", "View the robot's task list",
       false, "<p>Click this button to view the tasks"},
      {&OvQActionsRobotTools::getCustomCommandsAction, "/CustomCommands", "C&ustom Commands",
       "Send custom commands to the robot", false, "<p>Click this button to display the <b>Custom Commands</b>"},
      {&OvQActionsRobotTools::getStartMappingAction, "/StartMapping", "Start &Scan",
       "Begin creating a new map scan", false, ""},
      {&OvQActionsRobotTools::getStopMappingAction, "/StopMapping", "Sto&p Scan", "End map scan creation", false,
       ""},
  };
  makeTools();
  std::vector<OvQAction *> made;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.menuText);
    OvQAction *action = (tools.get()->*c.getter)();
    ASSERT_NE(action, nullptr);
    // A second call must return the same object, otherwise menus and toolbars would hold separate
    // actions with separate states.
    EXPECT_EQ((tools.get()->*c.getter)(), action);
    // The owner passed to the set, not the set itself, is the parent of the actions.
    EXPECT_EQ(action->parent(), &owner);
    EXPECT_EQ(action->getKey(), QLatin1String(c.key));
    EXPECT_EQ(action->text(), QLatin1String(c.menuText));
    EXPECT_EQ(action->toolTip(), QLatin1String(c.toolTip));
    EXPECT_EQ(action->isToggleAction(), c.isToggle);
    EXPECT_TRUE(action->shortcut().isEmpty());
    // The two scan rows have an empty start text, which here means that no help may be set.
    // startsWith() would accept any help text for an empty string and so could not tell.
    if (*c.whatsThisStart == '\0')
      EXPECT_TRUE(action->whatsThis().isEmpty());
    else
      EXPECT_TRUE(action->whatsThis().startsWith(QLatin1String(c.whatsThisStart)));
    // Compares with the actions of earlier rows. This catches two accessors sharing one action,
    // which could easily happen to the two shutdown actions with their common key.
    for (OvQAction *other : made)
      EXPECT_NE(other, action);
    made.push_back(action);
  }
}

// If the actions were looked up by key, one would stand in for the other. Each is therefore
// triggered and judged by its own caption and by the robots it reaches.
TEST_F(RobotToolsTest, TheTwoShutdownActionsShareTheirKeyButEachDoesItsOwnWork)
{
  ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
  // Beta is not offered the command, yet the second half expects it to receive "30": shutting down
  // all robots does not ask what each one offers.
  robot.offer({C::SHUTDOWN});
  makeTools();
  OvQAction *shutdown = tools->getShutdownRobotAction();
  OvQAction *shutdownAll = tools->getShutdownAllRobotsAction();
  ASSERT_NE(shutdown, shutdownAll);
  EXPECT_EQ(shutdown->getKey(), shutdownAll->getKey());

  // Answers are button indexes. The buttons are "&Yes" and "&No", so 0 confirms and 1 declines.
  MessageBoxAnswers answers(0);
  shutdown->trigger();
  EXPECT_EQ(answers.lastCaption(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - Shutdown Robot"));
  EXPECT_EQ(robot.commander().commands, QStringList{"30"});
  EXPECT_TRUE(other.commander().commands.isEmpty());

  shutdownAll->trigger();
  EXPECT_EQ(answers.lastCaption(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - Shutdown All Robots"));
  // Lists add up as they are not cleared in between: Alpha has one "30" from its own shutdown and
  // one from the shutdown of all, Beta just the latter.
  EXPECT_EQ(robot.commander().commands, (QStringList{"30", "30"}));
  EXPECT_EQ(other.commander().commands, QStringList{"30"});
}

// The questions' titles show whole in their title bars, and nothing in the
// boxes is cut.
TEST_F(RobotToolsTest, EachQuestionShowsItsWholeTitle)
{
  // The second robot, the offered commands and the mapping data give the three requests the
  // surroundings they need to get as far as their question.
  ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
  robot.offer({C::SHUTDOWN, C::START_MAPPING});
  robot.addMapping();
  makeTools();
  // Holds the tail of the title, which is compared after the program's name, and the request that
  // brings up the box.
  const struct
  {
    const char *title;
    std::function<void()> ask;
  } cases[] = {{" - Shutdown Robot", [this] { tools->handleShutdownRobot(); }},
               {" - Shutdown All Robots", [this] { tools->handleShutdownAllRobots(); }},
               {" - Start Scan", [this] { tools->handleStartMapping(); }}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.title);
    QString title;
    QStringList faults;
    // Both hooks are set on every pass, since the shutdown rows open a message box and the scan
    // row an input dialog. They write to this pass's locals, so they must be renewed before the
    // next question.
    OvQMessageBox::setAnswerHook([&](OvQMessageBox *box) {
      title = box->windowTitle();
      faults = layoutFaults(box);
      // Closes with index 1, the No button, so measuring the box sends no shutdown. The scan
      // dialog is rejected for the same reason.
      box->done(1);
    });
    OvQInputDialog::setAnswerHook([&](OvQInputTextDialog *dialog) {
      title = dialog->windowTitle();
      faults = layoutFaults(dialog);
      return int(QDialog::Rejected);
    });
    c.ask();
    EXPECT_EQ(title, OvQEnv::getIt()->getAppName() + QLatin1String(c.title));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

// --- Availability ---

TEST_F(RobotToolsTest, CommandActionsAreAvailableExactlyWhenTheServerOffersTheirCommand)
{
  // Pointer to an availability query, so that the same steps can run over the whole table.
  typedef bool (OvQActionsRobotTools::*Test)();
  struct Case
  {
    Test test;
    int commandId;
  };
  const std::vector<Case> cases = {
      {&OvQActionsRobotTools::isResetToHomeAvailable, C::RESET_TO_HOME},
      {&OvQActionsRobotTools::isReloadConfigAvailable, C::RELOAD_CONFIG},
      {&OvQActionsRobotTools::isSafeDrivePlusStatusAvailable, C::SET_SAFE_DRIVE},
      {&OvQActionsRobotTools::isAutoDockPlusStatusAvailable, C::SET_AUTO_DOCK},
      {&OvQActionsRobotTools::isShutdownRobotAvailable, C::SHUTDOWN},
      {&OvQActionsRobotTools::isStartMappingAvailable, C::START_MAPPING},
      {&OvQActionsRobotTools::isStopMappingAvailable, C::STOP_MAPPING},
  };
  makeTools();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.commandId);
    // Offers pile up from row to row. A query that looked at the command of an earlier row would
    // already be true here and fail, so the table also checks that rows are not mixed up.
    EXPECT_FALSE((tools.get()->*c.test)());
    robot.offer({c.commandId});
    EXPECT_TRUE((tools.get()->*c.test)());
  }
  // Without a commander nothing is.
  ToolsRobot mute(OTHER_ROBOT_ID, QStringLiteral("Mute"), false);
  // Moves the same set to a robot whose toolkit returns a null commander; the queries must answer
  // false instead of using it.
  tools->setRobotId(OTHER_ROBOT_ID);
  for (const Case &c : cases)
    EXPECT_FALSE((tools.get()->*c.test)());
}

// These queries read the toolkit anew when asked, so data can be added step by step after binding
// and the next query already shows it.
TEST_F(RobotToolsTest, TheOtherActionsAreAvailableFromTheRobotsDataAndFleet)
{
  makeTools();
  // Auto dock: also from the status channel alone.
  OvQRobotStatusData *status = robot.addStatus();
  // Status data alone is not enough; the auto dock channel has to be marked as available. The
  // command is not offered in this part, so the channel is what turns the answer to true.
  EXPECT_FALSE(tools->isAutoDockPlusStatusAvailable());
  status->setStatusAvailable(OvQRobotStatusData::STATUS_AUTO_DOCK, true);
  EXPECT_TRUE(tools->isAutoDockPlusStatusAvailable());

  // Shutdown all: several robots, and the command.
  OvQEnv::getIt()->setMultiRobot(false);
  robot.offer({C::SHUTDOWN});
  EXPECT_FALSE(tools->isShutdownAllRobotsAvailable());
  {
    // Lives for this block. Its destructor takes Beta out of the registry, and the checks below
    // run with Alpha by itself again.
    ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
    EXPECT_TRUE(tools->isShutdownAllRobotsAvailable());
  }

  // Configuration: present, not empty, with an editable section.
  EXPECT_FALSE(tools->isEditConfigAvailable());
  SettableConfigData *config = robot.addConfig();
  EXPECT_TRUE(tools->isEditConfigAvailable());
  config->isEditableNow = false;
  EXPECT_FALSE(tools->isEditConfigAvailable());
  config->isEditableNow = true;
  config->isEmptyNow = true;
  EXPECT_FALSE(tools->isEditConfigAvailable());
  // The robot's own configuration does not count for the central one, which is still null.
  EXPECT_FALSE(tools->isEditServerConfigAvailable());
  SettableConfigData serverConfig(CENTRAL_ROBOT_ID);
  robot.setServerConfig(&serverConfig);
  EXPECT_TRUE(tools->isEditServerConfigAvailable());
  // serverConfig is a local object and ends before the fixture's robot, so the borrowed pointer is
  // dropped as soon as it has been checked.
  robot.setServerConfig(nullptr);

  // The robot's message of the day: the command, or the manager's word; never
  // on a central server.
  EXPECT_FALSE(tools->isEditMessageOfTheDayAvailable());
  SettableMessageMgr *messages = robot.addMessageMgr();
  messages->hasMessage = true;
  EXPECT_TRUE(tools->isEditMessageOfTheDayAvailable());
  // Switches the manager's word off before offering the command, so each of the two sources is
  // seen to suffice alone.
  messages->hasMessage = false;
  robot.offer({C::SET_MOTD});
  EXPECT_TRUE(tools->isEditMessageOfTheDayAvailable());
  // Alpha still offers SET_MOTD. Becoming a central server moves that ability from the robot's own
  // message to the central one, as the next two checks show.
  robot.setCentralServer(true);
  EXPECT_FALSE(tools->isEditMessageOfTheDayAvailable());
  // ... and the central server's: its commander's command.
  EXPECT_TRUE(tools->isEditServerMessageOfTheDayAvailable());
  robot.setCentralServer(false);
  // Neither a central server itself nor behind one: the parent id is still 0.
  EXPECT_FALSE(tools->isEditServerMessageOfTheDayAvailable());
  ToolsRobot central(CENTRAL_ROBOT_ID, QStringLiteral("Hub"));
  central.setCentralServer(true);
  robot.setParentRobotId(CENTRAL_ROBOT_ID);
  // Alpha's own SET_MOTD does not help here. Its parent 473 is found, but that commander does not
  // offer the command until the next line.
  EXPECT_FALSE(tools->isEditServerMessageOfTheDayAvailable());
  central.offer({C::SET_MOTD});
  EXPECT_TRUE(tools->isEditServerMessageOfTheDayAvailable());

  // Tasks and custom commands.
  EXPECT_FALSE(tools->isShowTasksAvailable());
  robot.addTasks({QStringLiteral("Patrol")});
  EXPECT_TRUE(tools->isShowTasksAvailable());
  EXPECT_FALSE(tools->isCustomCommandsAvailable());
  // Custom commands are counted by name on the commander, apart from the numbered commands offered
  // through offer().
  robot.commander().addCustomCommand(QStringLiteral("beep"), QStringLiteral("Beeps"), false);
  EXPECT_TRUE(tools->isCustomCommandsAvailable());
}

// The id 522 belongs to no registered toolkit. A failed assertion is reported as a Qt message here
// and the code goes on, so both the message and the fallback can be checked.
TEST_F(RobotToolsTest, WithoutAToolkitTheCentralMessageOfTheDayIsUnavailableAfterTheAssertion)
{
  makeTools(OTHER_ROBOT_ID + 50);
  // Installed after makeTools(), so the message found comes from the query and not from binding to
  // the unknown robot.
  QtMessageCapture messages;
  EXPECT_FALSE(tools->isEditServerMessageOfTheDayAvailable());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"toolkit != NULL\"")));
  tools->handleEditServerMessageOfTheDay();
  EXPECT_TRUE(dialogParent.findChildren<OvQMessageOfTheDayDialog *>().isEmpty());
}

// --- Confirmed commands ---

TEST_F(RobotToolsTest, ConfirmedCommandsAskWithTheRobotsNameAndSendOnlyOnYes)
{
  // A row holds the way to make the request, the question it must raise and the string the
  // commander must record on Yes: the command number, then its argument if it has one, as in "22
  // 0".
  struct Case
  {
    const char *name;
    std::function<void(OvQActionsRobotTools *)> request;
    const char *title;
    const char *text;
    const char *sent;
  };
  const std::vector<Case> cases = {
      {"reset to home", [](OvQActionsRobotTools *t) { t->handleResetToHome(); }, "Reset to Home",
       "If robot Alpha is not at its home position, then this\ncommand may cause the robot to become lost."
       "\n\nSend command to robot Alpha?",
       "23"},
      {"reload configuration", [](OvQActionsRobotTools *t) { t->handleReloadConfig(); }, "Reload Configuration",
       "This command may change robot Alpha's state.  Afterwards,\nit may be necessary to restart %APP%."
       "\n\nSend command to robot Alpha?",
       "24"},
      {"safe drive off", [](OvQActionsRobotTools *t) { t->getSafeDrivePlusStatusAction()->setOn(false); },
       "Disable Safe Driving",
       "This command disables the robot's safe-driving mode.\nUse caution when driving robot Alpha."
       "\n\nSend command to robot Alpha?",
       "22 0"},
      {"auto dock off", [](OvQActionsRobotTools *t) { t->getAutoDockPlusStatusAction()->setOn(false); },
       "Disable Auto-Docking",
       "This command disables automatic docking of the robot.\nRobot Alpha will not return to the dock when "
       "its battery\nvoltage is low.\n\nSend command to robot Alpha?",
       "29 0"},
  };
  const QString appName = OvQEnv::getIt()->getAppName();
  makeTools();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // No comes first and Yes second. After a No a toggle is still on; after a Yes it is off, which
    // is why the state is set again at the top of each pass.
    for (int answer : {1, 0})
    {
      // The toggles start on, as the robot reports them.
      tools->getSafeDrivePlusStatusAction()->setOn(true);
      tools->getAutoDockPlusStatusAction()->setOn(true);
      // Turning the toggles on may itself have sent commands such as "22 1". They are dropped so
      // that the list holds just what the request sends.
      robot.commander().commands.clear();
      MessageBoxAnswers answers(answer);
      c.request(tools.get());
      // Asserted rather than expected, because the caption and text checks below need a box that
      // was really shown.
      ASSERT_EQ(answers.count(), 1);
      EXPECT_EQ(answers.lastCaption(), appName + QStringLiteral(" - ") + QLatin1String(c.title));
      // The table cannot know the program's name, so %APP% stands in for it and is replaced before
      // comparing.
      EXPECT_EQ(answers.lastText(), QString::fromLatin1(c.text).replace(QStringLiteral("%APP%"), appName));
      EXPECT_EQ(answers.lastButtons(), (QStringList{"&Yes", "&No"}));
      // For safe drive, answer 1 must leave the list empty and answer 0 must leave exactly "22 0".
      EXPECT_EQ(robot.commander().commands, answer == 0 ? QStringList{c.sent} : QStringList());
    }
  }
}

// Turning on is harmless and goes out unasked; turning off asks. Either way the toggle has to end
// up showing what the robot was really told.
TEST_F(RobotToolsTest, TurningAToggleOnSendsAtOnceAndANoToTurningItOffLeavesItOn)
{
  struct Case
  {
    ToolsGetter getter;
    const char *on;
  };
  makeTools();
  for (const Case &c : {Case{&OvQActionsRobotTools::getSafeDrivePlusStatusAction, "22 1"},
                        Case{&OvQActionsRobotTools::getAutoDockPlusStatusAction, "29 1"}})
  {
    SCOPED_TRACE(c.on);
    OvQAction *toggle = (tools.get()->*c.getter)();
    robot.commander().commands.clear();
    // Set to decline, so if turning on did ask, nothing would be sent and the check of the
    // recorded command would fail as well.
    MessageBoxAnswers answers(1);
    toggle->setOn(true);
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(robot.commander().commands, QStringList{c.on});

    // The No puts the toggle back to on. The list still holds the one "22 1", which shows that
    // this way back is not itself sent as a new command.
    toggle->setOn(false);
    EXPECT_EQ(answers.count(), 1);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(robot.commander().commands, QStringList{c.on});

    // A switch the commander refused is not shown as made: on goes back
    // off, off goes back on.
    answers.setAnswer(0);
    toggle->setOn(false);
    EXPECT_FALSE(toggle->isOn());
    // From here the commander turns requests down, as if they could not be delivered.
    robot.commander().isRefusing = true;
    robot.commander().commands.clear();
    toggle->setOn(true);
    EXPECT_FALSE(toggle->isOn());
    // Tried twice: the first refusal must leave the toggle able to make the same request again and
    // be put back again.
    toggle->setOn(true);
    EXPECT_FALSE(toggle->isOn());
    // One accepted switch brings the toggle to on, the starting point needed for a refused turning
    // off.
    robot.commander().isRefusing = false;
    toggle->setOn(true);
    robot.commander().isRefusing = true;
    toggle->setOn(false);
    EXPECT_TRUE(toggle->isOn());
    // The commander is shared by both rows, so the next one must find it accepting again.
    robot.commander().isRefusing = false;
  }
}

TEST_F(RobotToolsTest, DoNotShowAgainSendsTheNextRequestAtOnceUntilTheConfirmationsAreReset)
{
  makeTools();
  int boxCount = 0;
  // The box is ticked before the button is pressed, since pressing ends it. The lambda returns
  // nothing, which ASSERT_NE requires of the function it is used in.
  OvQMessageBox::setAnswerHook([&boxCount](OvQMessageBox *box) {
    ++boxCount;
    ASSERT_NE(box->doNotShowCheckBox(), nullptr);
    box->doNotShowCheckBox()->setChecked(true);
    box->button(0)->click();
  });
  tools->handleResetToHome();
  EXPECT_EQ(boxCount, 1);
  // The tick is stored as the command's own confirmation flag, so the next request sends "23"
  // without a box and boxCount stays at 1.
  EXPECT_FALSE(prefs()->isConfirmCommand(C::RESET_TO_HOME));
  tools->handleResetToHome();
  EXPECT_EQ(boxCount, 1);
  EXPECT_EQ(robot.commander().commands, (QStringList{"23", "23"}));

  // Turns the flags back on. The request then asks again, and the No leaves the list at the two
  // earlier commands.
  prefs()->resetAllConfirmCommands();
  MessageBoxAnswers answers(1);
  tools->handleResetToHome();
  EXPECT_EQ(answers.count(), 1);
  EXPECT_EQ(robot.commander().commands, (QStringList{"23", "23"}));
}

// Reloading has two questions with separate memories: an optional message under a key while the
// robot offers idle processing, and the command's confirmation flag otherwise.
TEST_F(RobotToolsTest, ReloadAsksUnderTheIdleKeyWhenTheRobotReloadsOnceIdle)
{
  const QString key = QStringLiteral("/reloadConfigOnIdle");
  const QString appName = OvQEnv::getIt()->getAppName();
  OvQRobotStatusData *status = robot.addStatus();
  status->setStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING, true);
  makeTools();
  QString text;
  OvQMessageBox::setAnswerHook([&text](OvQMessageBox *box) {
    text = box->text();
    // Ticks the box but answers No, to separate the two: this request is declined, while the wish
    // not to be asked again is still remembered.
    box->doNotShowCheckBox()->setChecked(true);
    box->button(1)->click();
  });
  tools->handleReloadConfig();
  EXPECT_EQ(text, QStringLiteral("Robot Alpha will reload its configuration when it is idle.  This may change the "
                                 "robot's state and it may be necessary to restart %1 afterwards.\n\nSend "
                                 "command to robot Alpha?")
                      .arg(appName));
  EXPECT_TRUE(robot.commander().commands.isEmpty());
  // The choice is the key's; the command's own flag is untouched.
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(key));
  EXPECT_TRUE(prefs()->isConfirmCommand(C::RELOAD_CONFIG));

  // Emptied so that a text found after the next request could come from a new box only. None
  // appears, and "24" goes out at once despite the earlier No.
  text.clear();
  tools->handleReloadConfig();
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(robot.commander().commands, QStringList{"24"});

  // Without the idle status the command's flag decides.
  status->setStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING, false);
  tools->handleReloadConfig();
  EXPECT_TRUE(text.startsWith(QStringLiteral("This command may change robot Alpha's state.")));
  EXPECT_EQ(robot.commander().commands, QStringList{"24"});
}

// A missing commander must be noticed before the user is asked, or a question would be answered
// for a command that cannot go out.
TEST_F(RobotToolsTest, WithoutACommanderAConfirmedCommandAsksNothingAndSendsNothing)
{
  ToolsRobot mute(OTHER_ROBOT_ID, QStringLiteral("Mute"), false);
  makeTools(OTHER_ROBOT_ID);
  // Would answer Yes, so an unwanted question could not pass unnoticed as a declined one; the
  // count of 0 settles it.
  MessageBoxAnswers answers(0);
  QtMessageCapture messages;
  tools->handleResetToHome();
  tools->getSafeDrivePlusStatusAction()->setOn(true);
  // With nobody to send to, the toggle must fall back to off, just as after a refused command.
  EXPECT_FALSE(tools->getSafeDrivePlusStatusAction()->isOn());
  EXPECT_EQ(answers.count(), 0);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"commander != NULL\"")));
}

// Robot and scan names come from outside and may look like markup. The user must read them
// character by character, with the unclosed tag and the ampersand intact.
TEST_F(RobotToolsTest, NamesFromTheServerShowAsWrittenInTheQuestions)
{
  const QString name = QStringLiteral("<b>R&D</b> <i>lab");
  ToolsRobot odd(OTHER_ROBOT_ID, name);
  OvQMappingStatusData *mapping = odd.addMapping();
  // The scan name holds both a tag and a ready-made entity. If it were escaped too little, &amp;
  // would show as a bare ampersand; if twice, as something longer.
  mapping->setStatus(true, QStringLiteral("<img src=x>&amp;"), 0, 0);
  makeTools(OTHER_ROBOT_ID);
  MessageBoxAnswers answers(1);

  tools->handleResetToHome();
  // The question may reach the box as rich text, so it is reduced to what is displayed before
  // comparing.
  const QString shown = shownTextActionsRobotTools(answers.lastText());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("If robot ") + name + QStringLiteral(" is not at its home")))
      << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Send command to robot ") + name + QStringLiteral("?")))
      << shown.toStdString();
  // The line break within the sentence must also survive when the text is shown as rich text,
  // where a bare newline would turn into a space.
  EXPECT_TRUE(shown.contains(QStringLiteral("then this\ncommand")));

  tools->handleStopMapping();
  EXPECT_TRUE(shownTextActionsRobotTools(answers.lastText()).contains(QStringLiteral("If the scan (<img src=x>&amp;) is not")))
      << answers.lastText().toStdString();

  // Compared without the conversion: this question must carry the name unchanged in its text.
  tools->handleShutdownRobot();
  EXPECT_EQ(answers.lastText(),
            QStringLiteral("This command will shutdown robot ") + name + QStringLiteral(".\n\nContinue shutdown?"));
  // All three questions were answered No, so nothing may have gone out.
  EXPECT_TRUE(odd.commander().commands.isEmpty());
}

// --- Shutdown ---

TEST_F(RobotToolsTest, ShutdownAsksEveryTimeAndSendsOnlyOnYes)
{
  makeTools();
  // Switches off the preference that silences other commands; the question must still appear on
  // both requests below.
  prefs()->setConfirmCommand(C::SHUTDOWN, false);
  MessageBoxAnswers answers(1);
  tools->handleShutdownRobot();
  EXPECT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.lastButtons(), (QStringList{"&Yes", "&No"}));
  EXPECT_TRUE(robot.commander().commands.isEmpty());
  answers.setAnswer(0);
  tools->handleShutdownRobot();
  EXPECT_EQ(answers.count(), 2);
  EXPECT_EQ(robot.commander().commands, QStringList{"30"});
  // SHUTDOWN is not in CONFIRMED, so the fixture does not restore it and the test turns the flag
  // on again itself.
  prefs()->setConfirmCommand(C::SHUTDOWN, true);
}

TEST_F(RobotToolsTest, ShutdownAllSkipsCentralServersAndSendsToEveryOtherInitializedRobot)
{
  // Four robots, one for each situation: a central server to skip, two ordinary robots to reach,
  // and a mute one whose missing commander must not stop the round.
  ToolsRobot central(CENTRAL_ROBOT_ID, QStringLiteral("Hub"));
  central.setCentralServer(true);
  ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
  ToolsRobot mute(OTHER_ROBOT_ID + 10, QStringLiteral("Mute"), false);
  makeTools();

  MessageBoxAnswers answers(1);
  tools->handleShutdownAllRobots();
  EXPECT_EQ(answers.lastText(),
            QStringLiteral("<nobr>This command will shutdown <b>all</b> robots.</nobr><br><br>Continue?"));
  EXPECT_TRUE(robot.commander().commands.isEmpty());
  EXPECT_TRUE(other.commander().commands.isEmpty());

  answers.setAnswer(0);
  // Captures from the confirmed round on, to catch the assertion raised for the mute robot.
  QtMessageCapture messages;
  tools->handleShutdownAllRobots();
  // Whether the command is offered or enabled there is not asked.
  EXPECT_EQ(robot.commander().commands, QStringList{"30"});
  EXPECT_EQ(other.commander().commands, QStringList{"30"});
  EXPECT_TRUE(central.commander().commands.isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"commander != NULL\"")));
}

// --- Scans ---

TEST_F(RobotToolsTest, StartScanSendsTheNamedScanAndMarksItAskedFor)
{
  OvQMappingStatusData *mapping = robot.addMapping();
  // Start and end status get different values, 1 and 2, so that a mix-up of the two would show,
  // and so would a change by a request that was not sent.
  mapping->setStatus(false, QString(), 1, 2);
  makeTools();

  // Two ways to send nothing: a cancelled dialog that holds a name, and an accepted one without a
  // name.
  answerScanName(QStringLiteral("Lobby"), false);
  tools->handleStartMapping();
  answerScanName(QString());
  tools->handleStartMapping();
  EXPECT_TRUE(robot.commander().commands.isEmpty());
  EXPECT_EQ(mapping->startStatus(), 1);
  EXPECT_EQ(mapping->endStatus(), 2);

  answerScanName(QStringLiteral("Lobby"));
  tools->handleStartMapping();
  EXPECT_EQ(robot.commander().commands, QStringList{"31 Lobby"});
  // Both results are marked as requested once the command is out, so the old 1 and 2 cannot be
  // taken for the outcome of the new scan.
  EXPECT_EQ(mapping->startStatus(), OvQActionsRobotTools::MAPPING_STATUS_REQUESTED);
  EXPECT_EQ(mapping->endStatus(), OvQActionsRobotTools::MAPPING_STATUS_REQUESTED);
  EXPECT_EQ(scanDialogCaption, OvQEnv::getIt()->getAppName() + QStringLiteral(" - Start Scan"));
  EXPECT_EQ(scanDialogLabel, QStringLiteral("New scan name:"));
  EXPECT_EQ(scanDialogName, QStringLiteral("startMapDlg"));
  EXPECT_EQ(scanDialogMaxLength, 512);
  // Filled by the hook during the last request, before it typed the name.
  EXPECT_FALSE(scanDialogOkWhenEmpty);

  // A scan that did not go out waits for no answer.
  mapping->setStatus(false, QString(), 1, 2);
  // The hook still accepts with "Lobby", so the refusal by the commander is the one difference
  // from the successful request. The statuses must stay at 1 and 2.
  robot.commander().isRefusing = true;
  tools->handleStartMapping();
  EXPECT_EQ(mapping->startStatus(), 1);
  EXPECT_EQ(mapping->endStatus(), 2);
}

// The question protects an unfinished scan. With no scan running, or no mapping data to tell, "32"
// goes out without it.
TEST_F(RobotToolsTest, StopScanAsksOnlyWhileAScanRuns)
{
  makeTools();
  MessageBoxAnswers answers(1);
  // No mapping data at all.
  tools->handleStopMapping();
  EXPECT_EQ(robot.commander().commands, QStringList{"32"});

  OvQMappingStatusData *mapping = robot.addMapping();
  mapping->setStatus(false, QString(), 1, 1);
  // The mapping data was added after binding, so the robot is set again, with the same id, to let
  // the set take it up.
  tools->setRobotId(ROBOT_ID);
  tools->handleStopMapping();
  // Covers both requests so far, the one without mapping data and the one with no scan running.
  EXPECT_EQ(answers.count(), 0);
  EXPECT_EQ(robot.commander().commands, (QStringList{"32", "32"}));
  EXPECT_EQ(mapping->startStatus(), OvQActionsRobotTools::MAPPING_STATUS_REQUESTED);

  // Pairs a scan name with the words it must produce. With an empty name the brackets are left out
  // as well, which leaves two spaces in a row.
  struct Case
  {
    const char *scanName;
    const char *part;
  };
  for (const Case &c : {Case{"Lobby", "If the scan (Lobby) is not complete"},
                        Case{"", "If the scan  is not complete"}})
  {
    SCOPED_TRACE(c.scanName);
    // Puts both statuses back to 1, as the earlier stop left them marked as requested. The No must
    // keep that 1, and the Yes must replace it.
    mapping->setStatus(true, QString::fromLatin1(c.scanName), 1, 1);
    robot.commander().commands.clear();
    answers.setAnswer(1);
    tools->handleStopMapping();
    EXPECT_TRUE(answers.lastText().contains(QLatin1String(c.part))) << answers.lastText().toStdString();
    EXPECT_EQ(answers.lastCaption(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - Stop Scan"));
    EXPECT_TRUE(robot.commander().commands.isEmpty());
    EXPECT_EQ(mapping->startStatus(), 1);
    answers.setAnswer(0);
    tools->handleStopMapping();
    EXPECT_EQ(robot.commander().commands, QStringList{"32"});
    EXPECT_EQ(mapping->startStatus(), OvQActionsRobotTools::MAPPING_STATUS_REQUESTED);
    EXPECT_EQ(mapping->endStatus(), OvQActionsRobotTools::MAPPING_STATUS_REQUESTED);
  }
}

// --- Following the robot ---

TEST_F(RobotToolsTest, TheTogglesFollowTheStatusChannelsTheRobotReports)
{
  // Added before makeTools(), so binding finds the status data and the toggles follow it from the
  // start.
  OvQRobotStatusData *status = robot.addStatus();
  makeTools();
  OvQAction *safeDrive = tools->getSafeDrivePlusStatusAction();
  OvQAction *autoDock = tools->getAutoDockPlusStatusAction();
  MessageBoxAnswers answers(0);

  // Values of channels the server does not offer change nothing.
  status->setSafeDriveEnabled(true);
  status->setAutoDockEnabled(true);
  // Status changes reach the toggles through posted events; without this the check for "still off"
  // would pass no matter what.
  processPostedEvents();
  EXPECT_FALSE(safeDrive->isOn());
  EXPECT_FALSE(autoDock->isOn());

  status->setStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE, true);
  status->setStatusAvailable(OvQRobotStatusData::STATUS_AUTO_DOCK, true);
  // Safe drive is taken off and on again with events handled in between, so two real changes
  // arrive. Auto dock gets no new value: its earlier true has to show once the channel is
  // available.
  status->setSafeDriveEnabled(false);
  processPostedEvents();
  status->setSafeDriveEnabled(true);
  processPostedEvents();
  EXPECT_TRUE(safeDrive->isOn());
  EXPECT_TRUE(autoDock->isOn());
  // The tool tip names what a click would do next, so it turns round with the state.
  EXPECT_EQ(safeDrive->toolTip(), QStringLiteral("Disable safe drive mode"));
  EXPECT_EQ(autoDock->toolTip(), QStringLiteral("Disable auto-docking"));

  status->setSafeDriveEnabled(false);
  status->setAutoDockEnabled(false);
  processPostedEvents();
  EXPECT_FALSE(safeDrive->isOn());
  EXPECT_FALSE(autoDock->isOn());
  EXPECT_EQ(safeDrive->toolTip(), QStringLiteral("Enable safe drive mode"));
  // The text after a change is spelled with a hyphen, unlike the "Enable auto docking" the action
  // starts with; the two are set separately.
  EXPECT_EQ(autoDock->toolTip(), QStringLiteral("Enable auto-docking"));
  // The robot's own changes are neither questioned nor sent back.
  EXPECT_EQ(answers.count(), 0);
  EXPECT_TRUE(robot.commander().commands.isEmpty());

  // After a switch the robot left behind no longer moves them.
  ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
  // Beta has no status data. The old robot's object still exists and still reports, so this fails
  // if its connection is not cut when the robot changes.
  tools->setRobotId(OTHER_ROBOT_ID);
  status->setSafeDriveEnabled(true);
  processPostedEvents();
  EXPECT_FALSE(safeDrive->isOn());
}

// Actions are created before the robot is set, so enabling them is the work of setRobotId() and of
// the reports that follow, not of their creation.
TEST_F(RobotToolsTest, SetRobotIdBindsTheCommandActionsAndEnablesTheEditorsFromTheData)
{
  robot.offer({C::RESET_TO_HOME, C::SHUTDOWN});
  makeTools(ROBOT_ID, false);
  OvQAction *reset = tools->getResetToHomeAction();
  OvQAction *reload = tools->getReloadConfigAction();
  OvQAction *shutdownAll = tools->getShutdownAllRobotsAction();
  OvQAction *startScan = tools->getStartMappingAction();
  OvQAction *editConfig = tools->getEditConfigAction();
  OvQAction *editServerConfig = tools->getEditServerConfigAction();
  OvQAction *motd = tools->getEditMessageOfTheDayAction();
  OvQAction *serverMotd = tools->getEditServerMessageOfTheDayAction();
  OvQAction *tasks = tools->getShowTasksAction();
  SettableConfigData *config = robot.addConfig();
  OvQMappingStatusData *mapping = robot.addMapping();
  // A scan is running and START_MAPPING is not offered, so starting one must be disabled for now.
  mapping->setMapping(true);

  tools->setRobotId(ROBOT_ID);
  EXPECT_TRUE(reset->isEnabled());
  EXPECT_FALSE(reload->isEnabled());
  EXPECT_TRUE(shutdownAll->isEnabled());
  EXPECT_FALSE(startScan->isEnabled());
  EXPECT_TRUE(editConfig->isEnabled());
  EXPECT_FALSE(editServerConfig->isEnabled());
  // Enabled is not the same as available: this robot offers neither SET_MOTD nor a message
  // manager, yet the editor is enabled because its toolkit exists. The task action is likewise
  // enabled without a task list.
  EXPECT_TRUE(motd->isEnabled());
  EXPECT_FALSE(serverMotd->isEnabled());
  EXPECT_TRUE(tasks->isEnabled());

  // A report from the commander takes effect at once, with no events to handle first.
  robot.commander().report(C::RESET_TO_HOME, false);
  EXPECT_FALSE(reset->isEnabled());
  // Starting a scan becomes possible when the command is on and the running scan is over; the end
  // of the scan arrives as a posted event.
  robot.commander().report(C::START_MAPPING, true);
  mapping->setMapping(false);
  processPostedEvents();
  EXPECT_TRUE(startScan->isEnabled());

  // The configuration's changes count, the user's copy aside.
  config->isEmptyNow = true;
  // The configuration is already empty here, but a change of type 1 must not be looked at, so the
  // action stays enabled. Type 0 makes the set read the configuration again and disable it.
  config->reportChanged(1);
  EXPECT_TRUE(editConfig->isEnabled());
  config->reportChanged(0);
  EXPECT_FALSE(editConfig->isEnabled());

  // Behind a central server whose toolkit is there.
  ToolsRobot central(CENTRAL_ROBOT_ID, QStringLiteral("Hub"));
  central.setCentralServer(true);
  robot.setParentRobotId(CENTRAL_ROBOT_ID);
  // The parent id is read while setting the robot, so it has to be set again after Hub was
  // registered and named as parent.
  tools->setRobotId(ROBOT_ID);
  // Hub has not offered SET_MOTD; its registered toolkit is enough to enable the action.
  EXPECT_TRUE(serverMotd->isEnabled());

  // A robot without a toolkit: nothing to edit.
  tools->setRobotId(OTHER_ROBOT_ID + 40);
  for (OvQAction *action : {editConfig, editServerConfig, motd, serverMotd, reset})
    EXPECT_FALSE(action->isEnabled());
}

// --- Dialogs ---

TEST_F(RobotToolsTest, TheTaskListDialogIsMadeOnceAndAlwaysShowsTheSetsRobotsTasks)
{
  // Alpha has two tasks and Beta one, so the count in the list box tells whose tasks are shown.
  robot.addTasks({QStringLiteral("Patrol"), QStringLiteral("Dock")});
  ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
  other.addTasks({QStringLiteral("Charge")});
  makeTools();
  tools->handleShowTasks();
  // The dialog is found as a child of the parent given to the set. The QPointer would turn null if
  // the dialog were deleted and made again instead of reused.
  QPointer<OvQTaskListDialog> dialog = dialogParent.findChild<OvQTaskListDialog *>();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - Robot Task List"));
  EXPECT_EQ(dialog->taskListBox()->taskListBox()->count(), 2);

  // Another robot: its tasks, also before the dialog is asked for again.
  tools->setRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(dialog->taskListBox()->taskListBox()->count(), 1);
  dialog->okButton()->click();
  tools->handleShowTasks();
  // Closing with OK hides the dialog and keeps it, so asking again shows the same one and adds no
  // second child.
  EXPECT_EQ(dialogParent.findChildren<OvQTaskListDialog *>().size(), 1);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->taskListBox()->taskListBox()->item(0)->text(), QStringLiteral("Charge"));

  // Its list going away closes it and leaves nothing of it to read.
  other.destroyTasks();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->taskListData(), nullptr);
  // Beta has no list any more, yet the dialog still opens, empty and disabled.
  tools->handleShowTasks();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->taskListBox()->taskListBox()->count(), 0);
  EXPECT_FALSE(dialog->taskListBox()->isEnabled());

  // Going back to a robot with tasks fills the box and enables it again; the disabled state must
  // not stick.
  tools->setRobotId(ROBOT_ID);
  EXPECT_EQ(dialog->taskListBox()->taskListBox()->count(), 2);
  EXPECT_TRUE(dialog->taskListBox()->isEnabled());
  dialog->hide();
}

// Unlike the task list, these dialogs are deleted when closed, so the set has to notice that and
// make a new one on the next request.
TEST_F(RobotToolsTest, MessageOfTheDayDialogsAreModelessAndGoneOnceClosed)
{
  ToolsRobot central(CENTRAL_ROBOT_ID, QStringLiteral("Hub"));
  central.setCentralServer(true);
  robot.setParentRobotId(CENTRAL_ROBOT_ID);
  makeTools();

  tools->handleEditMessageOfTheDay();
  QPointer<OvQMessageOfTheDayDialog> dialog = dialogParent.findChild<OvQMessageOfTheDayDialog *>();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(dialog->isFollowingCurrentRobot());
  EXPECT_EQ(dialog->windowTitle(), OvQEnv::getIt()->getAppName());
  // While the dialog is open a further request brings up the same one.
  tools->handleEditMessageOfTheDay();
  EXPECT_EQ(dialogParent.findChildren<OvQMessageOfTheDayDialog *>().size(), 1);

  dialog->close();
  // Closing merely schedules the deletion; it happens here, and the QPointer then reads null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  tools->handleEditMessageOfTheDay();
  dialog = dialogParent.findChild<OvQMessageOfTheDayDialog *>();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  // Its own Cancel ends it as well.
  dialog->getCancelButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());

  // The central server's is for the central server, and is switched back to
  // it when asked for again.
  tools->handleEditServerMessageOfTheDay();
  // The robot's own dialog is already deleted at this point, so the child found can only be the
  // central server's.
  QPointer<OvQMessageOfTheDayDialog> serverDialog = dialogParent.findChild<OvQMessageOfTheDayDialog *>();
  ASSERT_FALSE(serverDialog.isNull());
  EXPECT_EQ(serverDialog->robotId(), CENTRAL_ROBOT_ID);
  EXPECT_FALSE(serverDialog->isFollowingCurrentRobot());
  EXPECT_TRUE(serverDialog->testAttribute(Qt::WA_DeleteOnClose));
  // Stands for the dialog having been moved to another robot. The next request must reuse it and
  // set it back to 473.
  serverDialog->setRobotId(ROBOT_ID);
  tools->handleEditServerMessageOfTheDay();
  EXPECT_EQ(dialogParent.findChildren<OvQMessageOfTheDayDialog *>().size(), 1);
  EXPECT_EQ(serverDialog->robotId(), CENTRAL_ROBOT_ID);
  serverDialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(serverDialog.isNull());
}

// Like the message dialogs, these are deleted on closing. The set must reuse one while it is open
// and must not hold on to it afterwards.
TEST_F(RobotToolsTest, ConfigurationDialogsAreReusedWhileOpenAndMadeAnewAfterClosing)
{
  ToolsRobot central(CENTRAL_ROBOT_ID, QStringLiteral("Hub"));
  central.setCentralServer(true);
  // Carries the id of Hub, and the title is expected to name that robot. Alpha is given no parent
  // id in this test.
  SettableConfigData serverConfig(CENTRAL_ROBOT_ID);
  robot.setServerConfig(&serverConfig);
  makeTools();

  tools->handleEditServerConfig();
  QPointer<OvQConfigDialog> dialog = dialogParent.findChild<OvQConfigDialog *>();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), OvQEnv::getIt()->getAppName() + QStringLiteral(" - Central Hub Configuration"));
  tools->handleEditServerConfig();
  EXPECT_EQ(dialogParent.findChildren<OvQConfigDialog *>().size(), 1);
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());

  // Alpha has no configuration data of its own here; the dialog opens nevertheless, as the handler
  // does not repeat the availability check.
  tools->handleEditConfig();
  dialog = dialogParent.findChild<OvQConfigDialog *>();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  // The configuration is a local of this test and ends before the robot, so the borrowed pointer
  // is cleared first.
  robot.setServerConfig(nullptr);
}

// This dialog is kept after closing, so it must also follow the robot while hidden.
TEST_F(RobotToolsTest, TheCustomCommandsDialogIsMadeOnceAndFollowsTheSetsRobot)
{
  ToolsRobot other(OTHER_ROBOT_ID, QStringLiteral("Beta"));
  makeTools();
  tools->handleCustomCommands();
  QPointer<OvQRobotCommandDialog> dialog = dialogParent.findChild<OvQRobotCommandDialog *>();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->robotId(), ROBOT_ID);
  // Closed before the robot changes: the hidden dialog must take over id 472 right away, not on
  // its next showing.
  dialog->close();
  tools->setRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(dialog->robotId(), OTHER_ROBOT_ID);
  tools->handleCustomCommands();
  // Still one child, so the closed dialog was shown again and not replaced.
  EXPECT_EQ(dialogParent.findChildren<OvQRobotCommandDialog *>().size(), 1);
  EXPECT_TRUE(dialog->isVisible());
  dialog->hide();
}

} // namespace
