/*
 * Drives a robot and opens its microphone while buttons are held, for one robot at a time. A press
 * on a drive button reaches drive(), which sends the command chosen by updateDriveCommand() and
 * records the robot and command used; the release reaches stopDriving(), which works from that
 * record and not from the current robot. Talking goes through the current robot's audio data,
 * looked up on each use. setRobotId() ties this together: it stops a drive under way, carries an
 * open talk over, moves the signal connections and passes the new id to the buttons and tools.
 */
#include "OvQToolBarRobot.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQEnv.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQToolButton.h"
#include "OvQToolRobotSay.h"
#include "OvQToolRobotThrottle.h"

namespace {
constexpr int DRIVE_COMMAND = OvQRobotCommands::DRIVE;
constexpr int RATIO_DRIVE_COMMAND = OvQRobotCommands::RATIO_DRIVE;
constexpr int SAY_COMMAND = OvQRobotCommands::AUDIO_SAY;
// Stands for a robot that offers neither drive command; drive() and stopDriving() send nothing for
// it.
constexpr int NO_COMMAND = -1;
/// Ratios are sent in percent.
constexpr double FULL_RATIO = 100.0;
} // namespace

OvQToolBarRobot::OvQToolBarRobot(int robotId, OvQActionsRobot *robotActions, const QString &settingsGroup,
                                 QMainWindow *mainWindow, const char *name, bool isFollowingCurrentRobot)
  : OvQToolBar(settingsGroup, mainWindow, name),
    myRobotId(robotId),
    myDriveCommand(NO_COMMAND),
    myIsDriving(false),
    myDrivenRobotId(0),
    myDrivenCommand(NO_COMMAND)
{
  OVQ_ASSERT(robotActions);
  // Needs myRobotId, which the initialiser list has already set; for later robots setRobotId()
  // makes the same call.
  updateDriveCommand();
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQToolBarRobot::~OvQToolBarRobot()
{
  // A button held while the bar goes would report its release to a bar
  // that is half gone: its signals are cut first, and a drive under way
  // is stopped on the robot that was driven.
  for (const QPointer<OvQToolButton> &button : myDriveButtons)
    if (button != nullptr)
      disconnect(button, nullptr, this, nullptr);
  if (myTalkButton != nullptr)
    disconnect(myTalkButton, nullptr, this, nullptr);
  if (myIsDriving)
    stopDriving();
}

int OvQToolBarRobot::robotId() const
{
  return myRobotId;
}

OvQToolButton *OvQToolBarRobot::getDriveButton(int index) const
{
  if (index < 0 || index >= DRIVE_BUTTON_COUNT)
    return nullptr;
  return myDriveButtons[index];
}

OvQToolButton *OvQToolBarRobot::getTalkButton() const
{
  return myTalkButton;
}

OvQToolRobotSay *OvQToolBarRobot::getSayTool() const
{
  return mySayTool;
}

OvQToolRobotThrottle *OvQToolBarRobot::getThrottleTool() const
{
  return myThrottleTool;
}

void OvQToolBarRobot::updateDriveCommand()
{
  // Reset first, so that a robot without a commander does not keep the command of the one before.
  // Ratio drive wins when both commands are available, and plain drive is the fallback.
  myDriveCommand = NO_COMMAND;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return;
  if (commander->isCommandAvailable(RATIO_DRIVE_COMMAND))
    myDriveCommand = RATIO_DRIVE_COMMAND;
  else if (commander->isCommandAvailable(DRIVE_COMMAND))
    myDriveCommand = DRIVE_COMMAND;
}

bool OvQToolBarRobot::isDriveAvailable()
{
  return myDriveCommand != NO_COMMAND;
}

// Needs a toolkit, audio data and the ability to talk; if one is missing, the answer is false and
// nothing is reported.
bool OvQToolBarRobot::isTalkAvailable()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr)
    return false;
  OvQAudioData *audioData = toolkit->getAudioData();
  return audioData != nullptr && audioData->canTalk();
}

void OvQToolBarRobot::addDriveButtons()
{
  addDriveButton(FORWARD_BUTTON, QStringLiteral("robot_forward.png"), QStringLiteral("robot/"), tr("Forward"),
                 tr("Drive robot forward"), SLOT(handleMoveRobotForward()));
  addDriveButton(REVERSE_BUTTON, QStringLiteral("robot_reverse.png"), QStringLiteral("robot/"), tr("Reverse"),
                 tr("Drive robot in reverse"), SLOT(handleMoveRobotReverse()));
  addDriveButton(TURN_LEFT_BUTTON, QStringLiteral("robot_turn_left.png"), QStringLiteral("robot/"),
                 tr("Turn Left"), tr("Turn robot left"), SLOT(handleTurnRobotLeft()));
  addDriveButton(TURN_RIGHT_BUTTON, QStringLiteral("robot_turn_right.png"), QStringLiteral("robot/"),
                 tr("Turn Right"), tr("Turn robot right"), SLOT(handleTurnRobotRight()));
}

void OvQToolBarRobot::addDriveButton(int index, const QString &iconFile, const QString &iconFolder,
                                     const QString &textLabel, const QString &toolTip, const char *pressedSlot)
{
  // Tested before the button is made, so a bad index adds nothing to the bar.
  if (!OVQ_ASSERT((index >= 0) && (index < DRIVE_BUTTON_COUNT)))
    return;
  OvQToolButton *button = addButton(iconFile, iconFolder, textLabel, toolTip);
  myDriveButtons[index] = button;
  // Held, not clicked: the press drives and the release stops.
  connect(button, SIGNAL(pressed()), this, pressedSlot);
  // Qt may also send released() during a hold, so the slot checks the button's state before it
  // stops the robot.
  connect(button, SIGNAL(released()), this, SLOT(handleCeaseMovingRobot()));
  // A hold whose release cannot come (a modal box, the bar hidden) stops.
  getHeldButtonWatcher()->watch(button);
}

void OvQToolBarRobot::addTalkButton()
{
  myTalkButton = addButton(QStringLiteral("robot_talk.png"), QStringLiteral("robot/"), tr("Talk"),
                           tr("Use microphone to talk"));
  connect(myTalkButton, &OvQToolButton::pressed, this, &OvQToolBarRobot::talkButtonPressed);
  connect(myTalkButton, &OvQToolButton::released, this, &OvQToolBarRobot::talkButtonReleased);
  // The microphone closes when the release cannot come (a modal box, the
  // bar hidden or deactivated, the focus gone).
  getHeldButtonWatcher()->watch(myTalkButton);
  myTalkButton->setWhatsThis(tr("<p>Press this button to talk via the robot's speakers.  </p>"));

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQAudioData *audioData = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  // setRobotId() makes the same connection; the unique flag keeps a change of talk mode from being
  // handled twice, whichever of the two runs first.
  if (audioData != nullptr)
    connect(audioData, &OvQAudioData::talkModeChanged, this, &OvQToolBarRobot::handleTalkModeChanged,
            Qt::UniqueConnection);
}

OvQToolRobotSay *OvQToolBarRobot::addSayTool()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  // Null is also returned when the tool already exists, so it does not mean that the bar has none;
  // getSayTool() tells.
  if (mySayTool != nullptr || commander == nullptr || !commander->isCommandAvailable(SAY_COMMAND))
    return nullptr;
  mySayTool = new OvQToolRobotSay(myRobotId, parentWidget(), this, "sayTool", false);
  addTool(mySayTool);
  return mySayTool;
}

OvQToolRobotThrottle *OvQToolBarRobot::addThrottleTool()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  // Ratio drive is required because it is the only command of this bar that carries a throttle
  // value (see drive()). As in addSayTool(), a second call returns null and keeps the first tool.
  if (myThrottleTool != nullptr || commander == nullptr || !commander->isCommandAvailable(RATIO_DRIVE_COMMAND))
    return nullptr;
  myThrottleTool =
      new OvQToolRobotThrottle(myRobotId, tr("Speed"),
                               OvQEnv::getIt()->getIconSet(QStringLiteral("robot_speed.png"), QStringLiteral("robot/")),
                               parentWidget(), this, "throttleTool", false);
  myThrottleTool->setToolTip(tr("Adjust speed of robot when driven with arrows"));
  myThrottleTool->setWhatsThis(tr("<p>Slide to the right to drive the robot faster with the arrow keys "
                                  "and the drive buttons, to the left to drive it slower.</p>"));
  addTool(myThrottleTool);
  return myThrottleTool;
}

void OvQToolBarRobot::setRobotId(int robotId)
{
  // A drive under way belongs to the robot that was driven: it stops there,
  // and the robot switched to does not move until a button is pressed.
  if (myIsDriving && robotId != myDrivenRobotId)
    stopDriving();

  // Remembers an open talk across the switch, so that holding the talk button goes on with the
  // next robot.
  bool wasTalking = false;
  if (myRobotId != 0)
  {
    OvQRobotToolkit *oldToolkit = OvQRobotToolkit::getIt(myRobotId);
    OvQAudioData *oldAudioData = oldToolkit != nullptr ? oldToolkit->getAudioData() : nullptr;
    if (oldAudioData != nullptr)
    {
      if (oldAudioData->canTalk() && oldAudioData->isTalking())
      {
        // The old microphone is closed before the id changes, since talkButtonReleased() will look
        // up only the new robot.
        oldAudioData->setTalking(false);
        wasTalking = true;
      }
      // Removes everything this bar hears from the old audio data, including the connection made
      // in addTalkButton(); otherwise the old robot would go on changing the talk button.
      disconnect(oldAudioData, nullptr, this, nullptr);
    }
  }

  // From here on the helpers must see the new robot: updateDriveCommand(), isTalkAvailable() and
  // updateAudioState() all read myRobotId.
  myRobotId = robotId;
  updateDriveCommand();

  if (myTalkButton != nullptr)
    myTalkButton->setEnabled(isTalkAvailable());

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQAudioData *audioData = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  if (audioData != nullptr)
  {
    // If the new robot cannot talk, the talk simply ends with the old one.
    if (audioData->canTalk() && wasTalking)
      audioData->setTalking(true);
    connect(audioData, &OvQAudioData::dataChanged, this, &OvQToolBarRobot::updateAudioState,
            Qt::UniqueConnection);
    // The talk button follows the talk mode of the robot it talks to.
    if (myTalkButton != nullptr)
      connect(audioData, &OvQAudioData::talkModeChanged, this, &OvQToolBarRobot::handleTalkModeChanged,
              Qt::UniqueConnection);
  }

  // Runs after the button was set from isTalkAvailable() and may overrule it: audio data that is
  // listening enables the button, missing audio data disables it.
  updateAudioState();

  // Has to follow updateDriveCommand(), so that the buttons get the new robot's command; that is
  // NO_COMMAND when it has none.
  for (const QPointer<OvQToolButton> &button : myDriveButtons)
    if (button != nullptr)
      button->bindRobotCommand(myRobotId, myDriveCommand);
  if (mySayTool != nullptr)
    mySayTool->setRobotId(myRobotId);
  if (myThrottleTool != nullptr)
    myThrottleTool->setRobotId(myRobotId);

  // Id 0 means no robot and disables the whole bar. The buttons keep their own enabled states
  // underneath, which show again when the bar is enabled.
  setEnabled(myRobotId != 0);
}

void OvQToolBarRobot::handleMoveRobotForward()
{
  drive(0, 1);
}

void OvQToolBarRobot::handleMoveRobotReverse()
{
  drive(0, -1);
}

void OvQToolBarRobot::handleTurnRobotRight()
{
  // Rotation is positive to the left, so a right turn is -1.
  drive(-1, 0);
}

void OvQToolBarRobot::handleTurnRobotLeft()
{
  drive(1, 0);
}

// Takes directions of -1, 0 or 1 and scales them to what the chosen command expects. Without a
// commander or preferences nothing is sent and no drive is recorded.
void OvQToolBarRobot::drive(int rotation, int translation)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  if (prefs == nullptr)
    return;

  if (myDriveCommand == DRIVE_COMMAND)
  {
    // Forward and reverse have their own speeds: with 300 and 200, a translation of 1 gives 300
    // and -1 gives -200. A pure turn takes the second branch and gives 0.
    const int translationVelocity = translation > 0 ? translation * prefs->getForwardKeyVelocity()
                                                    : translation * prefs->getReverseKeyVelocity();
    const int rotationVelocity = rotation * prefs->getTurnKeyVelocity();
    // Plain drive takes the rotation first, while ratio drive below takes the translation first;
    // swapping them would turn the robot instead of moving it.
    commander->sendCommand(DRIVE_COMMAND, rotationVelocity, translationVelocity);
  }
  else if (myDriveCommand == RATIO_DRIVE_COMMAND)
  {
    // Forward is sent as 100 and 0, a left turn as 0 and 100; the speed setting travels separately
    // as the third value.
    commander->sendCommand(RATIO_DRIVE_COMMAND, translation * FULL_RATIO, rotation * FULL_RATIO,
                           static_cast<double>(prefs->getKeyThrottleRatio()), 0.0);
  }
  // Recorded for stopDriving(), so the stop goes to the same robot by the same command even if the
  // bar has changed to another robot since.
  myIsDriving = true;
  myDrivenRobotId = myRobotId;
  myDrivenCommand = myDriveCommand;
}

void OvQToolBarRobot::handleCeaseMovingRobot()
{
  // Works only as a slot: called directly, there is no sender, which is reported, and the robot is
  // not stopped.
  OvQToolButton *btnSource = qobject_cast<OvQToolButton *>(sender());
  if (!OVQ_ASSERT(btnSource != NULL))
    return;
  // With auto-repeat Qt sends released() while the button is still down; that is not the end of
  // the hold and must not stop the robot.
  if (btnSource->isDown() || !myIsDriving)
    return;
  stopDriving();
}

// Callers check myIsDriving first. The result is false only when the driven robot has no
// commander; the flag is cleared either way, so the stop is not tried again.
bool OvQToolBarRobot::stopDriving()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myDrivenRobotId);
  if (!OVQ_ASSERT(commander != NULL))
  {
    // Nothing can reach a robot without a commander: the drive is over.
    myIsDriving = false;
    return false;
  }
  if (myDrivenCommand == DRIVE_COMMAND)
    commander->sendCommand(DRIVE_COMMAND, 0, 0);
  else if (myDrivenCommand == RATIO_DRIVE_COMMAND)
    commander->sendCommand(RATIO_DRIVE_COMMAND, 0.0, 0.0, 0.0, 0.0);
  myIsDriving = false;
  return true;
}

void OvQToolBarRobot::talkButtonPressed()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit))
    return;
  OvQAudioData *audioData = toolkit->getAudioData();
  if (!OVQ_ASSERT(audioData))
    return;
  audioData->setTalking(true);
}

// Acts on the current robot, not the one talked to at the press; this fits because setRobotId()
// has moved an open talk to the current robot by then.
void OvQToolBarRobot::talkButtonReleased()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit))
    return;
  OvQAudioData *audioData = toolkit->getAudioData();
  if (!OVQ_ASSERT(audioData))
    return;
  OvLog::log(OvLog::Verbose, "OvQToolBarRobot::talkButtonReleased. audioData->isTalking() = %d",
             audioData->isTalking() ? 1 : 0);
  audioData->setTalking(false);
}

void OvQToolBarRobot::handleTalkModeChanged(bool isTalkMode)
{
  // While talk mode is on, the hold-to-talk button is disabled; it comes back when the mode ends.
  if (myTalkButton != nullptr)
    myTalkButton->setEnabled(!isTalkMode);
}

void OvQToolBarRobot::updateAudioState()
{
  if (myTalkButton == nullptr)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  OvQAudioData *audioData = toolkit->getAudioData();
  if (audioData == nullptr)
  {
    myTalkButton->setEnabled(false);
    myTalkButton->setToolTip(tr("No sound connected"));
    return;
  }
  // This only enables: audio data that is not listening leaves the button as it was.
  if (audioData->isListening())
    myTalkButton->setEnabled(true);
}
