/*
 * Offers the robot commands, configuration editors, message editors, task list and scan controls
 * as actions, each created when first asked for and then kept. A triggered action runs its
 * handler, which may ask a question, sends through the robot's commander, or shows a dialog. All
 * of it works on one current robot ID; setRobotId() moves the connections, kept dialogs and
 * existing actions to another one. Questions run an event loop in which that ID can change, so
 * handlers note the robot before asking and send to that one afterwards. Status changes from the
 * robot flow back into the toggles under a flag that keeps them from being sent out again as
 * commands.
 */
#include "OvQActionsRobotTools.h"

#include "OvQAction.h"
#include "OvQAssert.h"
#include "OvQClientMessageMgr.h"
#include "OvQConfigData.h"
#include "OvQConfigDialog.h"
#include "OvQEnv.h"
#include "OvQInputDialog.h"
#include "OvQMappingStatusData.h"
#include "OvQMessageBox.h"
#include "OvQMessageOfTheDayDialog.h"
#include "OvQNamedRobot.h"
#include "OvQPushButton.h"
#include "OvQRobotCommandDialog.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQTaskListDialog.h"

#include <QPointer>
#include <QTextDocument>
#include <QWidget>
#include <QtDebug>

namespace
{
typedef OvQRobotCommands C;

const char *const ROBOT_TOOLS_ICON_FOLDER = "robot/";
// Names the remembered "do not show again" choice for reloads that wait for idle. It is apart from
// the per-command preference the ordinary reload uses, so silencing one question leaves the other
// in place.
const char *const RELOAD_ON_IDLE_MESSAGE_KEY = "/reloadConfigOnIdle";

/// The answers of the set's Yes/No boxes.
const int ANSWER_YES = 0;
// Both answers are also button positions: askYesNo() labels its buttons by them, and
// askConfirmation() passes Yes first and No second. Changing a value here without changing the
// button order would swap the meaning of a click.
const int ANSWER_NO = 1;
/// What confirmAndSendCommand() answers when the user said yes but the
/// commander did not send the command.
const int ANSWER_NOT_SENT = -1;

/// The configuration type of the user's own copy, which the server knows
/// nothing of.
const int CONFIG_TYPE_USER_COPY = 1;

/// A plain text of ours with a name from a server in it, for a box that
/// decides the format by itself: as it stands while it reads as plain text;
/// a name that would make it read as markup turns the whole text into markup
/// that shows every character as written.
QString plainBoxText(const QString &text)
{
  // The test looks at the finished text rather than the name alone, since that is what the box
  // will judge. A robot called Dock 7 leaves the text as it is, while a name holding a bold tag
  // sends it through the conversion below.
  if (!Qt::mightBeRichText(text))
    return text;
  // The conversion escapes the characters that have a meaning in markup. Keeping the white space
  // matters because the texts carry their own line breaks, which markup would otherwise fold into
  // single spaces.
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

/// The robot's toolkit; null for robot 0 and for a robot without one.
OvQRobotToolkit *robotToolkit(int robotId)
{
  // Robot 0 stands for no robot and is answered here without a lookup, so callers need just one
  // null test for both cases.
  return robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
}

/// A modal Yes/No warning without the "do not show" check box; "&No" is the
/// default and escape answer.
int askYesNo(const QString &caption, const QString &text, Qt::TextFormat format)
{
  // The box has no parent to own it, so this function deletes it. The guarded pointer covers the
  // case that the box is destroyed while exec() runs its event loop: it then reads null, and
  // deleting null does nothing.
  QPointer<OvQMessageBox> box = new OvQMessageBox(nullptr, "OvQActionsRobotToolsWarning");
  box->setWindowTitle(caption);
  box->setTextFormat(format);
  box->setText(text);
  box->setIcon(2);
  box->setButtonText(ANSWER_YES, OvQActionsRobotTools::tr("&Yes"));
  box->setButtonText(ANSWER_NO, OvQActionsRobotTools::tr("&No"));
  // No is the default as well as the escape answer, so pressing Enter or Escape without reading
  // does not shut anything down.
  box->setDefaultButton(ANSWER_NO);
  box->setEscapeButton(ANSWER_NO);
  box->adjustSize();
  const int answer = box->exec();
  delete box.data();
  return answer;
}
} // namespace

// State of one action set, kept out of the header. The guarded pointers refer to objects that can
// be destroyed elsewhere and turn null by themselves, so each use has to test them or be sure the
// object was just made.
struct OvQActionsRobotTools::Impl
{
  // Zero while the set has no robot; the availability tests then answer false and the toolkit
  // lookups give null.
  int myRobotId = 0;
  // Guarded because the widget belongs to the caller: if it is destroyed first, later boxes and
  // dialogs get a null parent instead of a dangling one.
  QPointer<QWidget> myDialogParent;

  // Children of the dialog parent. The configuration and message-of-the-day
  // dialogs delete themselves when closed; the task list and custom-commands
  // dialogs are kept and only go with their parent.
  QPointer<OvQConfigDialog> myConfigDialog;
  // Separate from the robot's configuration dialog, so both can be open side by side.
  QPointer<OvQConfigDialog> myServerConfigDialog;
  QPointer<OvQMessageOfTheDayDialog> myMessageOfTheDayDialog;
  QPointer<OvQMessageOfTheDayDialog> myServerMessageOfTheDayDialog;
  QPointer<OvQTaskListDialog> myTaskListDialog;
  QPointer<OvQRobotCommandDialog> myCustomCommandsDialog;

  // Set only by setRobotId(). It is null for a robot without mapping data, and handlers copy it
  // before opening a question, because by the time the answer comes it may refer to another
  // robot's data.
  QPointer<OvQMappingStatusData> myMappingStatusData;
  // What the set is connected to on its robot, so that a robot switch lets
  // go of exactly these.
  QPointer<OvQRobotStatusData> myRobotStatusData;
  QPointer<OvQConfigData> myConfigData;

  // The action pointers stay null until their getter is first called. Code that updates actions,
  // setRobotId() above all, must therefore skip the null ones.
  OvQAction *myResetToHomeAction = nullptr;
  OvQAction *myReloadConfigAction = nullptr;
  OvQAction *mySafeDrivePlusStatusAction = nullptr;
  OvQAction *myAutoDockPlusStatusAction = nullptr;
  OvQAction *myShutdownRobotAction = nullptr;
  OvQAction *myShutdownAllRobotsAction = nullptr;
  OvQAction *myEditConfigAction = nullptr;
  OvQAction *myEditServerConfigAction = nullptr;
  OvQAction *myEditMessageOfTheDayAction = nullptr;
  OvQAction *myEditServerMessageOfTheDayAction = nullptr;
  OvQAction *myShowTasksAction = nullptr;
  OvQAction *myCustomCommandsAction = nullptr;
  OvQAction *myStartMappingAction = nullptr;
  OvQAction *myStopMappingAction = nullptr;

  // True while the code itself sets a toggle. The toggle handlers return at once when they see it,
  // so showing a state does not send a command.
  bool myIsIgnoringToggle = false;
};

// Stores the robot ID but does not connect to that robot's data; setRobotId() does that. Until it
// has run, the mapping status is null and changes in the robot's data do not reach the set.
OvQActionsRobotTools::OvQActionsRobotTools(int robotId, QWidget *dialogParent, QObject *parent,
                                           bool isFollowingCurrentRobot)
  : OvQActionSet(parent), myImpl(new Impl)
{
  myImpl->myRobotId = robotId;
  myImpl->myDialogParent = dialogParent;
  // A set that does not follow the current robot stays on its ID until someone calls setRobotId()
  // on it directly.
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

// Defaulted here, after Impl has been defined, so that the members are destroyed at a point where
// Impl is a complete type.
OvQActionsRobotTools::~OvQActionsRobotTools() = default;

int OvQActionsRobotTools::robotId() const
{
  return myImpl->myRobotId;
}

// --- Accessors ---

OvQAction *OvQActionsRobotTools::getResetToHomeAction()
{
  // The pattern of the getters below: the first call builds the action and stores it, later calls
  // return the same one. Callers can thus place one action in several menus and toolbars, and its
  // enabled state stays common to them.
  if (myImpl->myResetToHomeAction == nullptr)
  {
    myImpl->myResetToHomeAction =
        createAction("robot_reset_to_home.png", ROBOT_TOOLS_ICON_FOLDER, tr("Reset to &Home"),
                     tr("Reset the robot to its home location"), SLOT(handleResetToHome()),
                     "/ResetToHome");
    myImpl->myResetToHomeAction->setWhatsThis(
        tr("<p>Click this button to reset the robot to its home location.  </p>"));
  }
  return myImpl->myResetToHomeAction;
}

OvQAction *OvQActionsRobotTools::getReloadConfigAction()
{
  if (myImpl->myReloadConfigAction == nullptr)
  {
    myImpl->myReloadConfigAction =
        createAction("robot_reload_config.png", ROBOT_TOOLS_ICON_FOLDER, tr("&Reload Configuration"),
                     tr("Reload the robot's configuration"), SLOT(handleReloadConfig()),
                     "/ReloadConfig");
    myImpl->myReloadConfigAction->setWhatsThis(
        tr("<p>Click this button to reload the robot's configuration.</p>"));
  }
  return myImpl->myReloadConfigAction;
}

OvQAction *OvQActionsRobotTools::getSafeDrivePlusStatusAction()
{
  if (myImpl->mySafeDrivePlusStatusAction == nullptr)
  {
    myImpl->mySafeDrivePlusStatusAction =
        createToggleAction("robot_safe_drive.png", ROBOT_TOOLS_ICON_FOLDER, tr("Sa&fe Drive"),
                           tr("Enable safe drive mode"), SLOT(handleSafeDrivePlusStatus(bool)),
                           "/SafeDrivePlusStatus");
    myImpl->mySafeDrivePlusStatusAction->setWhatsThis(
        tr("<p>Turn on this button to enable safe driving.  Turn off the button to disable safe "
           "driving mode.  </p><p>When safe driving is disabled, please use caution while driving "
           "the robot.</p>"));
    // A new toggle knows nothing of the robot yet, so the current status is read once here.
    // Without this it would show its initial state until the robot's next status change.
    updateRobotStatusData();
  }
  return myImpl->mySafeDrivePlusStatusAction;
}

OvQAction *OvQActionsRobotTools::getAutoDockPlusStatusAction()
{
  if (myImpl->myAutoDockPlusStatusAction == nullptr)
  {
    myImpl->myAutoDockPlusStatusAction =
        createToggleAction("robot_auto_dock.png", ROBOT_TOOLS_ICON_FOLDER, tr("Auto &Dock"),
                           tr("Enable auto docking"), SLOT(handleAutoDockPlusStatus(bool)),
                           "/AutoDockPlusStatus");
    myImpl->myAutoDockPlusStatusAction->setWhatsThis(
        tr("<p>Turn on this button to enable auto-docking.  Turn off the button to disable "
           "auto-docking mode.  </p><p>When auto-docking is disabled, the robot will not return "
           "to the dock when its battery is low.</p>"));
    // Brings the new toggle in line with the robot's present auto-dock state. The safe-drive
    // toggle, if it exists, is refreshed along with it, which is harmless because both are set
    // quietly.
    updateRobotStatusData();
  }
  return myImpl->myAutoDockPlusStatusAction;
}

OvQAction *OvQActionsRobotTools::getShutdownRobotAction()
{
  if (myImpl->myShutdownRobotAction == nullptr)
  {
    myImpl->myShutdownRobotAction =
        createAction("robot_shutdown.png", ROBOT_TOOLS_ICON_FOLDER, tr("&Shutdown Robot"),
                     tr("Shutdown the robot"), SLOT(handleShutdownRobot()), "/Shutdown");
    myImpl->myShutdownRobotAction->setWhatsThis(
        tr("<p>Click this button to shutdown the robot.</p>"));
  }
  return myImpl->myShutdownRobotAction;
}

OvQAction *OvQActionsRobotTools::getShutdownAllRobotsAction()
{
  if (myImpl->myShutdownAllRobotsAction == nullptr)
  {
    // The same settings key as the shutdown action.
    myImpl->myShutdownAllRobotsAction =
        createAction(QString(), ROBOT_TOOLS_ICON_FOLDER, tr("Shutdown &All Robots"), tr("Shutdown all robots"),
                     SLOT(handleShutdownAllRobots()), "/Shutdown");
    myImpl->myShutdownAllRobotsAction->setWhatsThis(
        tr("<p>Click this button to shutdown all connected robots.</p>"));
  }
  return myImpl->myShutdownAllRobotsAction;
}

OvQAction *OvQActionsRobotTools::getEditConfigAction()
{
  if (myImpl->myEditConfigAction == nullptr)
  {
    myImpl->myEditConfigAction =
        createAction(QString(), ROBOT_TOOLS_ICON_FOLDER, tr("Robot &Configuration"),
                     tr("Edit the robot's configuration"), SLOT(handleEditConfig()), "/EditConfig");
    myImpl->myEditConfigAction->setWhatsThis(
        tr("<p>Click this button to edit the robot's configuration.</p>"));
  }
  return myImpl->myEditConfigAction;
}

OvQAction *OvQActionsRobotTools::getEditServerConfigAction()
{
  if (myImpl->myEditServerConfigAction == nullptr)
  {
    myImpl->myEditServerConfigAction =
        createAction(QString(), ROBOT_TOOLS_ICON_FOLDER, tr("C&entral Configuration"),
                     tr("Edit the central server's configuration"), SLOT(handleEditServerConfig()),
                     "/EditServerConfig");
    myImpl->myEditServerConfigAction->setWhatsThis(
        tr("<p>Click this button to edit the configuration data on the central server.</p>"));
  }
  return myImpl->myEditServerConfigAction;
}

OvQAction *OvQActionsRobotTools::getEditMessageOfTheDayAction()
{
  if (myImpl->myEditMessageOfTheDayAction == nullptr)
  {
    myImpl->myEditMessageOfTheDayAction =
        createAction(QString(), ROBOT_TOOLS_ICON_FOLDER, tr("Robot Message of the Day"),
                     tr("Edit the robot's Message of the Day"), SLOT(handleEditMessageOfTheDay()),
                     "/EditMessageOfTheDay");
    myImpl->myEditMessageOfTheDayAction->setWhatsThis(
        tr("<p>Click this button to edit the robot's Message of the Day.</p>"));
  }
  return myImpl->myEditMessageOfTheDayAction;
}

OvQAction *OvQActionsRobotTools::getEditServerMessageOfTheDayAction()
{
  if (myImpl->myEditServerMessageOfTheDayAction == nullptr)
  {
    myImpl->myEditServerMessageOfTheDayAction =
        createAction(QString(), ROBOT_TOOLS_ICON_FOLDER, tr("Central Message Of The Day"),
                     tr("Edit the central server's Message of the Day"),
                     SLOT(handleEditServerMessageOfTheDay()), "/EditServerMessageOfTheDay");
    myImpl->myEditServerMessageOfTheDayAction->setWhatsThis(
        tr("<p>Click this button to edit the Message of the Day on the central server.</p>"));
  }
  return myImpl->myEditServerMessageOfTheDayAction;
}

OvQAction *OvQActionsRobotTools::getShowTasksAction()
{
  if (myImpl->myShowTasksAction == nullptr)
  {
    myImpl->myShowTasksAction =
        createAction(QString(), ROBOT_TOOLS_ICON_FOLDER, tr("Robot &Tasks"), tr("View the robot's task list"),
                     SLOT(handleShowTasks()), "/ShowTasks");
    myImpl->myShowTasksAction->setWhatsThis(
        tr("<p>Click this button to view the tasks supported by the robot.</p>"));
  }
  return myImpl->myShowTasksAction;
}

OvQAction *OvQActionsRobotTools::getCustomCommandsAction()
{
  if (myImpl->myCustomCommandsAction == nullptr)
  {
    myImpl->myCustomCommandsAction =
        createAction("robot_command.png", ROBOT_TOOLS_ICON_FOLDER, tr("C&ustom Commands"),
                     tr("Send custom commands to the robot"), SLOT(handleCustomCommands()),
                     "/CustomCommands");
    myImpl->myCustomCommandsAction->setWhatsThis(
        tr("<p>Click this button to display the <b>Custom Commands</b> window which presents "
           "additional commands that may be sent to the robot.  </p>"));
  }
  return myImpl->myCustomCommandsAction;
}

OvQAction *OvQActionsRobotTools::getStartMappingAction()
{
  if (myImpl->myStartMappingAction == nullptr)
  {
    myImpl->myStartMappingAction =
        createAction("robot_start_mapping.png", ROBOT_TOOLS_ICON_FOLDER, tr("Start &Scan"),
                     tr("Begin creating a new map scan"), SLOT(handleStartMapping()),
                     "/StartMapping");
    // A scan may already be running when the action is first asked for; this disables the new
    // action at once in that case. Without mapping data it changes nothing.
    handleMappingChanged();
  }
  return myImpl->myStartMappingAction;
}

OvQAction *OvQActionsRobotTools::getStopMappingAction()
{
  if (myImpl->myStopMappingAction == nullptr)
  {
    myImpl->myStopMappingAction =
        createAction("robot_stop_mapping.png", ROBOT_TOOLS_ICON_FOLDER, tr("Sto&p Scan"),
                     tr("End map scan creation"), SLOT(handleStopMapping()), "/StopMapping");
  }
  return myImpl->myStopMappingAction;
}

// --- Availability ---

bool OvQActionsRobotTools::isCommandAvailable(int commandId)
{
  // The common test behind most of the availability answers: no robot, no commander and a command
  // the commander does not offer all give false.
  if (myImpl->myRobotId == 0)
    return false;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  return commander != nullptr && commander->isCommandAvailable(commandId);
}

bool OvQActionsRobotTools::isResetToHomeAvailable()
{
  return isCommandAvailable(C::RESET_TO_HOME);
}

bool OvQActionsRobotTools::isReloadConfigAvailable()
{
  return isCommandAvailable(C::RELOAD_CONFIG);
}

bool OvQActionsRobotTools::isSafeDrivePlusStatusAvailable()
{
  return isCommandAvailable(C::SET_SAFE_DRIVE);
}

// Either sign is enough: the robot reports an auto-dock status, or it accepts the command to set
// one. A robot that only reports the status thus still counts as available.
bool OvQActionsRobotTools::isAutoDockPlusStatusAvailable()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  OvQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status != nullptr && status->isStatusAvailable(OvQRobotStatusData::STATUS_AUTO_DOCK))
    return true;
  return isCommandAvailable(C::SET_AUTO_DOCK);
}

bool OvQActionsRobotTools::isShutdownRobotAvailable()
{
  return isCommandAvailable(C::SHUTDOWN);
}

// The command is tested on the set's current robot alone, which stands in for the others. With a
// single robot the answer is false, because the plain shutdown action covers that case.
bool OvQActionsRobotTools::isShutdownAllRobotsAvailable()
{
  return OvQEnv::getIt()->isMultiRobot() && isCommandAvailable(C::SHUTDOWN);
}

// Tells whether the robot, or its central server if isServer is set, has configuration data with
// something in it. With isEditableTested the data must also have an editable section: filled but
// read-only data gives true for (false, false) and false for (false, true).
bool OvQActionsRobotTools::hasConfig(bool isServer, bool isEditableTested)
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  if (toolkit == nullptr)
    return false;
  OvQConfigData *config = isServer ? toolkit->getServerConfigData() : toolkit->getConfigData();
  return config != nullptr && !config->isEmpty() && (!isEditableTested || config->isSectionEditable());
}

bool OvQActionsRobotTools::isEditConfigAvailable()
{
  return hasConfig(false, true);
}

bool OvQActionsRobotTools::isEditServerConfigAvailable()
{
  return hasConfig(true, true);
}

bool OvQActionsRobotTools::isEditMessageOfTheDayAvailable()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  // A central server is ruled out here because its message has its own action and its own
  // availability test.
  if (toolkit == nullptr || toolkit->isCentralServer())
    return false;
  // Being able to set the message is enough. Failing that, a message that already exists also
  // makes the action available.
  if (isCommandAvailable(C::SET_MOTD))
    return true;
  OvQClientMessageMgr *messages = toolkit->getMessageMgr();
  return messages != nullptr && messages->hasMessageOfTheDay();
}

bool OvQActionsRobotTools::isEditServerMessageOfTheDayAvailable()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  // The assertion is used as a condition, so a null toolkit also ends the call here instead of
  // being used below.
  if (!OVQ_ASSERT(toolkit != NULL))
    return false;
  // The question goes to the central server's own commander, not to that of the current robot. An
  // ID of 0 means this robot has no central server.
  const int centralId = toolkit->centralServerRobotId();
  if (centralId == 0)
    return false;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(centralId);
  return commander != nullptr && commander->isCommandAvailable(C::SET_MOTD);
}

// The task list data only has to exist; an empty list still counts as available.
bool OvQActionsRobotTools::isShowTasksAvailable()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  return toolkit != nullptr && toolkit->getTaskListData() != nullptr;
}

bool OvQActionsRobotTools::isCustomCommandsAvailable()
{
  if (myImpl->myRobotId == 0)
    return false;
  // Having a commander is not enough: with a count of 0 custom commands the window would have
  // nothing to offer.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  return commander != nullptr && commander->customCommandCount() > 0;
}

bool OvQActionsRobotTools::isStartMappingAvailable()
{
  return isCommandAvailable(C::START_MAPPING);
}

bool OvQActionsRobotTools::isStopMappingAvailable()
{
  return isCommandAvailable(C::STOP_MAPPING);
}

// --- Helpers ---

QWidget *OvQActionsRobotTools::getDialogParent()
{
  return myImpl->myDialogParent.data();
}

OvQMappingStatusData *OvQActionsRobotTools::getMappingStatusData()
{
  // Reads null once the data object has been destroyed, so a caller must test the result again
  // after anything that runs an event loop.
  return myImpl->myMappingStatusData.data();
}

QString OvQActionsRobotTools::getRobotName()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  // Without a toolkit the name is empty, and the question texts then simply show nothing in its
  // place.
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

bool OvQActionsRobotTools::sendSimpleCommand(int commandId)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return false;
  if (!commander->sendCommand(commandId))
  {
    qDebug("OvQActionsRobotTools::sendSimpleCommand(%i) the command was not sent to robot ID = %i",
           commandId, myImpl->myRobotId);
    return false;
  }
  return true;
}

// Sends an on/off command without asking. A missing commander and a refused send both give false,
// which is the toggle handlers' signal to put the toggle back.
bool OvQActionsRobotTools::sendSwitchCommand(int commandId, int argument)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return false;
  // The switch requests carry their argument as one on/off byte.
  if (!commander->sendCommand(commandId, argument != 0))
  {
    qDebug("OvQActionsRobotTools::sendSwitchCommand(%i, %i) the command was not sent to robot ID = %i",
           commandId, argument, myImpl->myRobotId);
    return false;
  }
  return true;
}

// Called when switching off was declined or could not be sent. The toggle has already flipped to
// off by then, so undoing the click means showing it as on.
void OvQActionsRobotTools::restoreToggle(OvQAction *toggle, int askedRobotId)
{
  // Still on the robot asked about, the switch it did not make is undone;
  // moved on to another robot meanwhile, the toggle shows that robot's state.
  if (myImpl->myRobotId == askedRobotId)
    setToggleQuietly(toggle, true);
  else
    updateRobotStatusData();
}

void OvQActionsRobotTools::setToggleQuietly(OvQAction *toggle, bool isOn)
{
  if (toggle == nullptr)
    return;
  // The earlier value is put back rather than plain false, so that a quiet update made inside
  // another one does not end the outer one's protection too early.
  const bool wasIgnoring = myImpl->myIsIgnoringToggle;
  myImpl->myIsIgnoringToggle = true;
  // Changing the state may run the same slot as a click by the user. With the flag up the slot
  // returns at once; without it, showing a robot's state would open a question or send a command
  // back to it.
  toggle->setOn(isOn);
  myImpl->myIsIgnoringToggle = wasIgnoring;
}

// --- Confirmations ---

int OvQActionsRobotTools::askConfirmation(bool isByKey, const QString &key, int commandId,
                                          const QString &title, const QString &text)
{
  const QString caption = QStringLiteral("%1 - %2").arg(OvQEnv::getIt()->getAppName(), title);
  // There are two ways to remember that the user wants no more questions: under a message key, or
  // per command in the commander's user preferences. In both, a silenced question counts as
  // answered with Yes.
  if (isByKey)
  {
    if (!OvQOptionalMessageBox::isShowMessage(key))
      return ANSWER_YES;
    return OvQOptionalMessageBox::warning(key, getDialogParent(), caption, text, tr("&Yes"), tr("&No"),
                                          QString(), ANSWER_NO, ANSWER_NO, Qt::AutoText, true,
                                          QString(), -1);
  }

  // Without preferences the question is asked every time, since there is nowhere to read or store
  // the user's choice.
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  if (prefs != nullptr && !prefs->isConfirmCommand(commandId))
    return ANSWER_YES;
  // Filled in by the box from its check box; it is separate from the answer, so both results have
  // to be looked at after the call.
  bool isShowAgain = true;
  const int answer = OvQOptionalMessageBox::warning(&isShowAgain, getDialogParent(), caption, text,
                                                    tr("&Yes"), tr("&No"), QString(), ANSWER_NO,
                                                    ANSWER_NO, Qt::AutoText);
  if (!isShowAgain && prefs != nullptr)
    prefs->setConfirmCommand(commandId, false);
  return answer;
}

// The last step after a Yes: it sends to the robot captured before the question, whatever the
// set's current robot is by now. The result is ANSWER_YES only if the command went out; a robot
// that is gone, a missing commander and a refused send all give ANSWER_NOT_SENT.
int OvQActionsRobotTools::sendConfirmed(const OvQNamedRobot &robot, int commandId, const QString &title,
                                        int argument, bool isWithArgument)
{
  // The robot can disappear while the question is open. The user has just agreed to the command,
  // so they are told that it did not go out instead of being left to assume that it did.
  if (robot.isGone())
  {
    qDebug("OvQActionsRobotTools::sendConfirmed(%i) robot ID = %i is gone, the command was not sent", commandId,
           robot.robotId());
    robot.tellNotSent(getDialogParent(), title);
    return ANSWER_NOT_SENT;
  }
  OvQRobotCommander *commander = robot.commander();
  if (!OVQ_ASSERT(commander != NULL))
    return ANSWER_NOT_SENT;
  // The switch requests carry their argument as one on/off byte.
  const bool isSent =
      isWithArgument ? commander->sendCommand(commandId, argument != 0) : commander->sendCommand(commandId);
  if (!isSent)
    qDebug("OvQActionsRobotTools::sendConfirmed(%i) the command was not sent to robot ID = %i", commandId,
           robot.robotId());
  return isSent ? ANSWER_YES : ANSWER_NOT_SENT;
}

// Asks by the per-command preference and sends on Yes. Callers should compare with ANSWER_YES: the
// other results, 1 for a No and -1 for a command that did not go out, both mean that the robot
// received nothing.
int OvQActionsRobotTools::confirmAndSendCommand(int commandId, const QString &title, const QString &text,
                                                int argument, bool isWithArgument)
{
  // Checked before the question so that the user is not asked about a command that has nowhere to
  // go. sendConfirmed() fetches the commander again, as this pointer may no longer hold after the
  // event loop.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return ANSWER_NO;
  // The question runs an event loop, in which the set may move on to another
  // current robot: the answer is for the robot the question named.
  const OvQNamedRobot robot(myImpl->myRobotId);
  const int answer = askConfirmation(false, QString(), commandId, title, text);
  if (answer != ANSWER_YES)
    return answer;
  return sendConfirmed(robot, commandId, title, argument, isWithArgument);
}

// Does the same as confirmAndSendCommand() but remembers the choice under a message key. That
// suits a command with differently worded questions, each of which can then be silenced by itself.
int OvQActionsRobotTools::confirmAndSendCommandWithKey(const QString &key, int commandId,
                                                       const QString &title, const QString &text,
                                                       int argument, bool isWithArgument)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return ANSWER_NO;
  // Captured before the question opens, because myRobotId may have changed by the time it closes.
  const OvQNamedRobot robot(myImpl->myRobotId);
  const int answer = askConfirmation(true, key, commandId, title, text);
  if (answer != ANSWER_YES)
    return answer;
  return sendConfirmed(robot, commandId, title, argument, isWithArgument);
}

// --- Commands ---

void OvQActionsRobotTools::handleResetToHome()
{
  const QString robotName = getRobotName();
  const QString text =
      tr("If robot %1 is not at its home position, then this\ncommand may cause the robot to become lost.")
          .arg(robotName) +
      tr("\n\nSend command to robot %1?").arg(robotName);
  // The text is built from a robot name and goes to a box that guesses its format, so it passes
  // through plainBoxText() first. The same holds for the other questions built on the name that
  // are asked through askConfirmation().
  confirmAndSendCommand(C::RESET_TO_HOME, QStringLiteral("Reset to Home"), plainBoxText(text));
}

void OvQActionsRobotTools::handleReloadConfig()
{
  const QString robotName = getRobotName();
  const QString appName = OvQEnv::getIt()->getAppName();
  const QString suffix = tr("\n\nSend command to robot %1?").arg(robotName);
  const QString title = QStringLiteral("Reload Configuration");

  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  OvQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  // A robot that reports idle processing gets a different wording and its own remembered choice,
  // because the reload then happens later rather than at once. The command sent is the same in
  // both cases.
  if (status != nullptr && status->isStatusAvailable(OvQRobotStatusData::STATUS_IDLE_PROCESSING))
  {
    // The server reloads once it is idle.
    const QString text = tr("Robot %1 will reload its configuration when it is idle.  This may change the "
                            "robot's state and it may be necessary to restart %2 afterwards.")
                             .arg(robotName, appName) +
                         suffix;
    confirmAndSendCommandWithKey(QLatin1String(RELOAD_ON_IDLE_MESSAGE_KEY), C::RELOAD_CONFIG, title,
                                 plainBoxText(text));
    return;
  }
  const QString text =
      tr("This command may change robot %1's state.  Afterwards,\nit may be necessary to restart %2.")
          .arg(robotName, appName) +
      suffix;
  confirmAndSendCommand(C::RELOAD_CONFIG, title, plainBoxText(text));
}

// Runs after the toggle has changed, so isOn is the state asked for and the toggle already shows
// it. Each path that sends nothing has to set the toggle back, or it would show a state the robot
// is not in.
void OvQActionsRobotTools::handleSafeDrivePlusStatus(bool isOn)
{
  if (myImpl->myIsIgnoringToggle)
    return;
  OvQAction *toggle = myImpl->mySafeDrivePlusStatusAction;
  if (isOn)
  {
    // Safer driving needs no question; a switch that did not go out is
    // not shown as made.
    if (!sendSwitchCommand(C::SET_SAFE_DRIVE, 1))
      setToggleQuietly(toggle, false);
    return;
  }
  const QString robotName = getRobotName();
  const QString text =
      tr("This command disables the robot's safe-driving mode.\nUse caution when driving robot %1.")
          .arg(robotName) +
      tr("\n\nSend command to robot %1?").arg(robotName);
  // Kept from before the question so that restoreToggle() can see whether the set has moved on.
  // For example, asked on robot 3 and now on robot 5, a No must not turn on the toggle, which by
  // then stands for robot 5.
  const int askedRobotId = myImpl->myRobotId;
  if (confirmAndSendCommand(C::SET_SAFE_DRIVE, QStringLiteral("Disable Safe Driving"), plainBoxText(text), 0,
                            true) != ANSWER_YES)
    restoreToggle(toggle, askedRobotId);
}

// Follows the safe-drive handler: switching on is sent without a question, switching off is
// confirmed first, and a switch that did not go out is taken back on the toggle.
void OvQActionsRobotTools::handleAutoDockPlusStatus(bool isOn)
{
  if (myImpl->myIsIgnoringToggle)
    return;
  OvQAction *toggle = myImpl->myAutoDockPlusStatusAction;
  if (isOn)
  {
    // No event loop runs between the click and this send, so the toggle still belongs to the same
    // robot and can be set back directly, without restoreToggle().
    if (!sendSwitchCommand(C::SET_AUTO_DOCK, 1))
      setToggleQuietly(toggle, false);
    return;
  }
  const QString robotName = getRobotName();
  const QString text = tr("This command disables automatic docking of the robot.\nRobot %1 will not return "
                          "to the dock when its battery\nvoltage is low.")
                           .arg(robotName) +
                       tr("\n\nSend command to robot %1?").arg(robotName);
  // As with safe drive, the robot asked about is noted so that a declined question does not alter
  // the toggle of a robot chosen meanwhile.
  const int askedRobotId = myImpl->myRobotId;
  if (confirmAndSendCommand(C::SET_AUTO_DOCK, QStringLiteral("Disable Auto-Docking"), plainBoxText(text), 0,
                            true) != ANSWER_YES)
    restoreToggle(toggle, askedRobotId);
}

void OvQActionsRobotTools::handleShutdownRobot()
{
  const QString appName = OvQEnv::getIt()->getAppName();
  // Plain text: the robot's name shows as written.
  const QString text =
      tr("This command will shutdown robot %1.").arg(getRobotName()) + tr("\n\nContinue shutdown?");
  // Noted before the box opens: the shutdown must reach the robot named in the text, even if the
  // current robot changes while the box is up.
  const OvQNamedRobot robot(myImpl->myRobotId);
  // Asked through askYesNo(), which has no check box to silence it, so this question appears on
  // each shutdown. The fixed plain format makes plainBoxText() unnecessary here.
  if (askYesNo(tr("%1 - Shutdown Robot").arg(appName), text, Qt::PlainText) != ANSWER_YES)
    return;
  sendConfirmed(robot, C::SHUTDOWN, tr("Shutdown Robot"), 0, false);
}

void OvQActionsRobotTools::handleShutdownAllRobots()
{
  const QString appName = OvQEnv::getIt()->getAppName();
  const QString text =
      tr("<nobr>This command will shutdown <b>all</b> robots.</nobr><br>") + tr("<br>Continue?");
  if (askYesNo(tr("%1 - Shutdown All Robots").arg(appName), text, Qt::RichText) != ANSWER_YES)
    return;

  // The list is read after the answer, so it holds the robots known at that moment and not those
  // from when the box opened.
  const QList<int> robotIds = OvQEnv::getIt()->getRobotIdList(true);
  for (int id : robotIds)
  {
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(id);
    // A robot without a toolkit or commander is skipped with continue, so that it does not keep
    // the remaining robots from being shut down.
    if (!OVQ_ASSERT(toolkit != NULL))
      continue;
    // A central server stands for the robots behind it, which are in the
    // list themselves.
    if (toolkit->isCentralServer())
      continue;
    OvQRobotCommander *commander = toolkit->getRobotCommander();
    if (!OVQ_ASSERT(commander != NULL))
      continue;
    // A failed send is only logged and the loop goes on: with three robots of which the second
    // refuses, the first and third still get the command.
    if (!commander->sendCommand(C::SHUTDOWN))
      qWarning("OvQActionsRobotTools::handleShutdownAllRobots() could not shut down %s (id = %i)",
               qPrintable(toolkit->robotName()), id);
  }
}

// --- Dialogs ---

void OvQActionsRobotTools::handleEditConfig()
{
  // The dialog deletes itself on closing, which turns the guarded pointer null. A null pointer
  // therefore means that none is open, and a request made while one is open reuses it.
  if (myImpl->myConfigDialog.isNull())
  {
    OvQConfigDialog *dialog = new OvQConfigDialog(myImpl->myRobotId, getDialogParent(), nullptr, false,
                                                  Qt::WindowFlags(), true, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    myImpl->myConfigDialog = dialog;
  }
  myImpl->myConfigDialog->show();
  // show() does nothing for a dialog that is already visible, so raise() is what brings it out
  // from behind other windows.
  myImpl->myConfigDialog->raise();
}

void OvQActionsRobotTools::handleEditServerConfig()
{
  if (myImpl->myServerConfigDialog.isNull())
  {
    OvQConfigDialog *dialog = new OvQConfigDialog(myImpl->myRobotId, getDialogParent(), nullptr, false,
                                                  Qt::WindowFlags(), true, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    myImpl->myServerConfigDialog = dialog;
  }
  OvQConfigDialog *dialog = myImpl->myServerConfigDialog;
  dialog->show();
  // Named after the robot that holds the central configuration; the dialog
  // names the robot it edits when it shows, so the caption comes after.
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  // The central data names the robot that holds it, which need not be the set's current one. If
  // the data or that robot's toolkit is missing, the caption is set with an empty name.
  OvQConfigData *serverConfig = toolkit != nullptr ? toolkit->getServerConfigData() : nullptr;
  OvQRobotToolkit *owner = serverConfig != nullptr ? robotToolkit(serverConfig->robotId()) : nullptr;
  dialog->setWindowTitle(tr("%1 - Central %2 Configuration")
                             .arg(OvQEnv::getIt()->getAppName(), owner != nullptr ? owner->robotName() : QString()));
  dialog->raise();
}

void OvQActionsRobotTools::handleEditMessageOfTheDay()
{
  if (myImpl->myMessageOfTheDayDialog.isNull())
  {
    OvQMessageOfTheDayDialog *dialog =
        new OvQMessageOfTheDayDialog(myImpl->myRobotId, OvQEnv::getIt()->getAppName(), getDialogParent(),
                                     nullptr, Qt::WindowFlags(), true);
    // Modeless, and gone once closed: the next request makes a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    myImpl->myMessageOfTheDayDialog = dialog;
  }
  myImpl->myMessageOfTheDayDialog->show();
  myImpl->myMessageOfTheDayDialog->raise();
}

void OvQActionsRobotTools::handleEditServerMessageOfTheDay()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // The message is edited on the central server, so the dialog gets that server's ID and not the
  // ID of the current robot.
  const int centralId = toolkit->centralServerRobotId();
  if (myImpl->myServerMessageOfTheDayDialog.isNull())
  {
    OvQMessageOfTheDayDialog *dialog =
        new OvQMessageOfTheDayDialog(centralId, OvQEnv::getIt()->getAppName(), getDialogParent(), nullptr,
                                     Qt::WindowFlags(), false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    myImpl->myServerMessageOfTheDayDialog = dialog;
  }
  else
  {
    // A dialog left open from an earlier request may still show another central server, as the
    // current robot can have changed since. It is pointed at the present one before it comes to
    // the front.
    myImpl->myServerMessageOfTheDayDialog->setRobotId(centralId);
  }
  myImpl->myServerMessageOfTheDayDialog->show();
  myImpl->myServerMessageOfTheDayDialog->raise();
}

void OvQActionsRobotTools::handleShowTasks()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  OvQTaskListData *tasks = toolkit != nullptr ? toolkit->getTaskListData() : nullptr;
  // This dialog is kept after closing, so later requests only hand it the current robot's list.
  // The list may be null when the robot has none.
  if (myImpl->myTaskListDialog.isNull())
    myImpl->myTaskListDialog =
        new OvQTaskListDialog(tr("%1 - Robot Task List").arg(OvQEnv::getIt()->getAppName()), tasks,
                              getDialogParent(), nullptr, false, Qt::WindowFlags());
  else
    myImpl->myTaskListDialog->setTaskListData(tasks);
  myImpl->myTaskListDialog->show();
  myImpl->myTaskListDialog->raise();
}

void OvQActionsRobotTools::handleCustomCommands()
{
  // Built once and then kept; setRobotId() passes each new robot on to it, so nothing has to be
  // updated here when it is shown again.
  if (myImpl->myCustomCommandsDialog.isNull())
  {
    OvQEnv *env = OvQEnv::getIt();
    myImpl->myCustomCommandsDialog = new OvQRobotCommandDialog(
        myImpl->myRobotId, env->getIconSet("robot_command.png", ROBOT_TOOLS_ICON_FOLDER),
        env->getPixmap("robot_command_plain.png", ROBOT_TOOLS_ICON_FOLDER),
        env->getPixmap("robot_command_param.png", ROBOT_TOOLS_ICON_FOLDER),
        QStringLiteral("%1 - %2").arg(env->getAppName(), getRobotName()), getDialogParent(), nullptr, false,
        Qt::WindowFlags(), true);
  }
  myImpl->myCustomCommandsDialog->show();
  myImpl->myCustomCommandsDialog->raise();
}

// --- Scans ---

void OvQActionsRobotTools::handleStartMapping()
{
  // The name is asked for in an event loop, in which the set may move on to
  // another current robot: the scan starts on the robot it was asked for,
  // and its status is that robot's.
  const OvQNamedRobot robot(myImpl->myRobotId);
  // Held as a guarded pointer because the data can be destroyed while the name is typed. It is
  // taken together with the robot above so that both refer to the same one.
  const QPointer<OvQMappingStatusData> askedMapping = getMappingStatusData();
  bool isOk = false;
  const QString scanName = OvQInputDialog::getText(
      tr("%1 - Start Scan").arg(OvQEnv::getIt()->getAppName()), tr("New scan name:"), &isOk,
      getDialogParent(), "startMapDlg", QLineEdit::Normal, QString(), false, true, MAX_SCAN_NAME_LENGTH);
  // A cancelled dialog and an empty name both end here, before any status has been touched.
  if (!isOk || scanName.isEmpty())
    return;
  if (robot.isGone())
  {
    qDebug("OvQActionsRobotTools::handleStartMapping() robot ID = %i is gone, scan %s not started",
           robot.robotId(), qPrintable(scanName));
    robot.tellNotSent(getDialogParent(), tr("Start Scan"));
    return;
  }
  OvQRobotCommander *commander = robot.commander();
  if (!OVQ_ASSERT(commander != NULL))
    return;

  // Until the server answers, the scan's status says that it was asked for.
  OvQMappingStatusData *mapping = askedMapping.data();
  // Remembered so that a failed send can be undone. The zeros are placeholders for the case
  // without mapping data and are not written anywhere.
  const int oldStartStatus = mapping != nullptr ? mapping->startStatus() : 0;
  const int oldEndStatus = mapping != nullptr ? mapping->endStatus() : 0;
  if (mapping != nullptr)
  {
    // Marked before the command goes out, so that a status coming back from the server lands on
    // top of the mark and is not overwritten by it.
    mapping->setStartStatus(MAPPING_STATUS_REQUESTED);
    mapping->setEndStatus(MAPPING_STATUS_REQUESTED);
  }
  // Once the command is out, the requested marks stay until newer status replaces them. Only a
  // failed send goes on to the restoring code below.
  if (commander->sendCommand(C::START_MAPPING, scanName))
    return;
  qWarning("OvQActionsRobotTools::handleStartMapping() could not start scan %s on robot ID = %i",
           qPrintable(scanName), robot.robotId());
  // No answer will come: the status is what it was.
  if (mapping != nullptr)
  {
    mapping->setStartStatus(oldStartStatus);
    mapping->setEndStatus(oldEndStatus);
  }
}

void OvQActionsRobotTools::handleStopMapping()
{
  // The status marked is that of the robot the scan is stopped on, even when
  // the set has moved on while the question was open.
  const QPointer<OvQMappingStatusData> askedMapping = getMappingStatusData();
  OvQMappingStatusData *mapping = askedMapping.data();
  bool isSent = false;
  // With no mapping data, or none that reports a running scan, no work is known to be at risk, so
  // the stop command is sent without a question.
  if (mapping == nullptr || !mapping->isMapping())
  {
    OvQRobotCommander *commander = OvQRobotCommander::getIt(myImpl->myRobotId);
    if (!OVQ_ASSERT(commander != NULL))
      return;
    isSent = commander->sendCommand(C::STOP_MAPPING);
  }
  else
  {
    const QString scanName = mapping->scanName();
    // The question is written in markup, so the name is escaped to show as typed. A scan called
    // hall2 appears as (hall2), while an empty name leaves out the brackets as well.
    const QString shownName =
        scanName.isEmpty() ? QString() : QStringLiteral("(%1)").arg(scanName.toHtmlEscaped());
    const QString text = tr("<p><nobr>If the scan %1 is not complete, then </nobr>it will be necessary to "
                            "restart the entire scanning operation.</p><p>Stop scanning?</p>")
                             .arg(shownName);
    // Only a Yes whose command really went out counts as sent. A No and a failed send both leave
    // the scan's status alone.
    isSent = confirmAndSendCommand(C::STOP_MAPPING, QStringLiteral("Stop Scan"), text) == ANSWER_YES;
  }
  // The data may have gone while the question was up.
  mapping = askedMapping.data();
  // Unlike starting a scan, the marks are set after the send, so there is nothing to restore when
  // it fails.
  if (isSent && mapping != nullptr)
  {
    mapping->setStartStatus(MAPPING_STATUS_REQUESTED);
    mapping->setEndStatus(MAPPING_STATUS_REQUESTED);
  }
}

// --- Following the robot ---

void OvQActionsRobotTools::setRobotId(int robotId)
{
  // Moves the set to another robot in a fixed order: let go of the old data, store the new ID,
  // connect to the new data, then refresh the actions. An ID of 0 leaves the set connected to
  // nothing.
  Impl &d = *myImpl;
  for (QObject *old : {static_cast<QObject *>(d.myMappingStatusData.data()),
                       static_cast<QObject *>(d.myRobotStatusData.data()),
                       static_cast<QObject *>(d.myConfigData.data())})
  {
    // Removes every connection from the old object to this set. If they stayed, a change on the
    // previous robot would still run the handlers, and they would refresh the actions at the wrong
    // moments.
    if (old != nullptr)
      disconnect(old, nullptr, this, nullptr);
  }
  // Cleared even if the new robot has data of its own to put here, because it may have none; an
  // old pointer would then keep describing the previous robot.
  d.myMappingStatusData = nullptr;
  d.myRobotStatusData = nullptr;
  d.myConfigData = nullptr;

  // Has to come before the refresh calls further down, since they look up the toolkit by this ID
  // and would otherwise read the previous robot's state.
  d.myRobotId = robotId;
  if (!d.myCustomCommandsDialog.isNull())
    d.myCustomCommandsDialog->setRobotId(robotId);

  OvQRobotToolkit *toolkit = robotToolkit(robotId);
  // The task list shown is always the set's robot's.
  if (!d.myTaskListDialog.isNull())
    d.myTaskListDialog->setTaskListData(toolkit != nullptr ? toolkit->getTaskListData() : nullptr);

  if (toolkit != nullptr)
  {
    // Each kind of data is optional. A missing one leaves its pointer null, and there is nothing
    // to connect.
    if (OvQMappingStatusData *mapping = toolkit->getMappingStatusData())
    {
      d.myMappingStatusData = mapping;
      connect(mapping, &OvQDataSubject::dataChanged, this, &OvQActionsRobotTools::handleMappingChanged);
    }
    if (OvQRobotStatusData *status = toolkit->getRobotStatusData())
    {
      d.myRobotStatusData = status;
      connect(status, &OvQDataSubject::dataChanged, this, &OvQActionsRobotTools::updateRobotStatusData);
    }
    if (OvQConfigData *config = toolkit->getConfigData())
    {
      d.myConfigData = config;
      connect(config, &OvQConfigData::configChanged, this, &OvQActionsRobotTools::handleConfigChanged);
    }
  }
  // The connections only report later changes, so the present state is fetched by calling the
  // handlers once by hand.
  handleMappingChanged();
  updateRobotStatusData();
  // Any type other than CONFIG_TYPE_USER_COPY gets past the handler's filter; 0 serves for that
  // here.
  handleConfigChanged(0);

  const bool hasToolkit = toolkit != nullptr;
  // Comes after handleConfigChanged(0), which only requires data that is not empty. This stricter
  // test, which also needs an editable section, therefore decides the state right after a robot
  // switch.
  if (d.myEditConfigAction != nullptr)
    d.myEditConfigAction->setEnabled(hasConfig(false, true));
  if (d.myEditServerConfigAction != nullptr)
    d.myEditServerConfigAction->setEnabled(hasConfig(true, true));
  if (d.myEditMessageOfTheDayAction != nullptr)
    d.myEditMessageOfTheDayAction->setEnabled(hasToolkit && !toolkit->isCentralServer());
  if (d.myEditServerMessageOfTheDayAction != nullptr)
  {
    // Two things are needed: the robot has a central server, and that server has a toolkit here. A
    // server ID alone is not enough to enable the action.
    const int centralId = hasToolkit ? toolkit->centralServerRobotId() : 0;
    d.myEditServerMessageOfTheDayAction->setEnabled(centralId != 0 &&
                                                    OvQRobotToolkit::getIt(centralId) != nullptr);
  }

  // Pairs the command actions with the command each depends on. A new command action needs a row
  // here, or a robot switch will leave it bound to the previous robot. Both shutdown actions share
  // one command.
  const struct
  {
    OvQAction *action;
    int commandId;
  } bindings[] = {{d.myResetToHomeAction, C::RESET_TO_HOME},   {d.myReloadConfigAction, C::RELOAD_CONFIG},
                  {d.mySafeDrivePlusStatusAction, C::SET_SAFE_DRIVE},
                  {d.myAutoDockPlusStatusAction, C::SET_AUTO_DOCK}, {d.myShutdownRobotAction, C::SHUTDOWN},
                  {d.myShutdownAllRobotsAction, C::SHUTDOWN},  {d.myStartMappingAction, C::START_MAPPING},
                  {d.myStopMappingAction, C::STOP_MAPPING}};
  for (const auto &binding : bindings)
  {
    // Actions nobody has asked for yet are null and are passed over.
    if (binding.action != nullptr)
      binding.action->bindRobotCommand(robotId, binding.commandId);
  }
}

// Keeps a second scan from being started while one is running. It serves as slot, as refresh after
// a robot switch and as first setup of the action, so either the data or the action may be
// missing; the action is then left as it is.
void OvQActionsRobotTools::handleMappingChanged()
{
  OvQMappingStatusData *mapping = getMappingStatusData();
  if (mapping == nullptr || myImpl->myStartMappingAction == nullptr)
    return;
  myImpl->myStartMappingAction->setEnabled(!mapping->isMapping());
}

// Copies the robot's reported state into the two toggles. It can be called at any time: without
// status data it does nothing, and toggles not yet created are skipped.
void OvQActionsRobotTools::updateRobotStatusData()
{
  OvQRobotToolkit *toolkit = robotToolkit(myImpl->myRobotId);
  OvQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status == nullptr)
    return;
  OvQAction *safeDrive = myImpl->mySafeDrivePlusStatusAction;
  // A status the robot does not report leaves the toggle untouched, since reading it as off would
  // show something the robot never said.
  if (safeDrive != nullptr && status->isStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE))
  {
    setToggleQuietly(safeDrive, status->isSafeDriveEnabled());
    safeDrive->setToggleToolTips(tr("Disable safe drive mode"), tr("Enable safe drive mode"));
  }
  OvQAction *autoDock = myImpl->myAutoDockPlusStatusAction;
  if (autoDock != nullptr && status->isStatusAvailable(OvQRobotStatusData::STATUS_AUTO_DOCK))
  {
    // Set quietly because this is news from the robot. Otherwise a robot that turned its
    // auto-docking off by itself would bring up the question about disabling it.
    setToggleQuietly(autoDock, status->isAutoDockEnabled());
    autoDock->setToggleToolTips(tr("Disable auto-docking"), tr("Enable auto-docking"));
  }
}

void OvQActionsRobotTools::handleConfigChanged(int type)
{
  // A change to the user's own copy says nothing about what the server holds, so it does not
  // affect whether the action is enabled.
  if (type == CONFIG_TYPE_USER_COPY || myImpl->myEditConfigAction == nullptr)
    return;
  // Disables the editor when the robot's configuration becomes empty and enables it once there is
  // something in it.
  myImpl->myEditConfigAction->setEnabled(hasConfig(false, false));
}
