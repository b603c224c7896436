/*
 * Drives a robot while an arrow or lateral button is held and stops it on release. A press slot
 * calls startMoving(), which sends the drive at once, remembers the direction and, if the
 * preferences ask for it, starts a timer that repeats it; the release ends in
 * handleCeaseMovingRobot(), which sends the stop. myIsMoving says that a stop is owed,
 * myIsDriveSent that this hold's drive has gone out. A robot change, a shutdown or a stop sent
 * from elsewhere ends the hold early. Keys take another path: a key drive controller receives
 * them, and the palette just shows the matching button as down.
 */
#include "OvQToolBarRobotDrive.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQRectButton.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotKeyDriveController.h"
#include "OvQRobotToolkit.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"
#include "OvQTriangleButtonInfo.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QTimer>

namespace {

const QString DRIVE_ICON_FOLDER = QStringLiteral("robot/");
const int LATERAL_BUTTON_WIDTH = 50;
const int LATERAL_BUTTON_HEIGHT = 45;
// Grid rows below the arrows (rows 2 to 4): a gap, then the lateral row
// across the arrows' columns 2 to 4.
const int GAP_ROW = 5;
const int GAP_HEIGHT = 4;
const int LATERAL_ROW = 6;
const int FIRST_COLUMN = 2;
const int COLUMN_SPAN = 3;
// Directions are -1, 0 or 1, so multiplying by this gives -100, 0 or 100 for the ratio drive.
const double DRIVE_FULL_RATIO = 100.0;

// The arrows differ in their press slot but share one release slot, which finds out from sender()
// which button came up.
OvQTriangleButtonInfo driveArrowInfo(const char *iconFile, const QString &toolTip, QObject *receiver,
                                const char *pressSlot)
{
  return OvQTriangleButtonInfo::make(QString::fromLatin1(iconFile), DRIVE_ICON_FOLDER, toolTip, receiver, pressSlot,
                                     SLOT(handleCeaseMovingRobot()));
}

} // namespace

OvQToolBarRobotDrive::OvQToolBarRobotDrive(int robotId, OvQActionsRobot *robotActions,
                                           const QString &settingsGroup, QMainWindow *mainWindow,
                                           const char *name, bool isFollowingCurrentRobot)
  : OvQPaletteToolBar(settingsGroup, mainWindow, name),
    myRobotId(robotId),
    myDriveCommand(NO_DRIVE_COMMAND),
    myButtonBox(nullptr),
    myLateralBox(nullptr),
    myLateralLeftButton(nullptr),
    myLateralRightButton(nullptr),
    myIsMoving(false),
    myKeyDriveController(nullptr),
    myGridLayout(nullptr),
    myRotation(0),
    myTranslation(0),
    myLateral(0),
    myRepeatTimer(nullptr),
    myIsDriveSent(false)
{
  OVQ_ASSERT(robotActions);
  setWindowTitle(tr("Drive Robot"));

  myButtonBox = new OvQTriangleButtonBox(
      driveArrowInfo("robot_forward.png", tr("Drive robot forward (Up arrow key)"), this,
                SLOT(handleMoveRobotForward())),
      driveArrowInfo("robot_reverse.png", tr("Drive robot in reverse (Down arrow key)"), this,
                SLOT(handleMoveRobotReverse())),
      driveArrowInfo("robot_turn_left.png", tr("Turn robot left (Left arrow key)"), this,
                SLOT(handleTurnRobotLeft())),
      driveArrowInfo("robot_turn_right.png", tr("Turn robot right (Right arrow key)"), this,
                SLOT(handleTurnRobotRight())),
      this);
  // The box keeps its own size in a docked bar, so that the lateral row
  // stays right below the arrows; a child alone does not appear in a Qt 6
  // tool bar.
  myButtonBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  addWidget(myButtonBox);
  // Focus given to the palette lands on the button box, whose focus changes are then passed on as
  // the palette's own.
  setFocusProxy(myButtonBox);
  QObject::connect(myButtonBox, SIGNAL(focusChanged(bool)), this, SIGNAL(focusChanged(bool)));

  // Without a grid there is no lateral row: the box and both lateral buttons stay null, which is
  // why later code tests them before use.
  myGridLayout = myButtonBox->getLayout();
  if (myGridLayout != nullptr)
  {
    myLateralBox = new OvQHBox(myButtonBox);
    myLateralBox->setMargin(0);
    myLateralBox->setSpacing(5);
    myLateralLeftButton = makeLateralButton(myLateralBox, QStringLiteral("robot_lateral_left.png"),
                                            tr("Lateral left ('A' key)"),
                                            SLOT(handleLateralRobotLeft()));
    myLateralRightButton = makeLateralButton(myLateralBox, QStringLiteral("robot_lateral_right.png"),
                                             tr("Lateral right ('D' key)"),
                                             SLOT(handleLateralRobotRight()));
    myGridLayout->setRowMinimumHeight(GAP_ROW, GAP_HEIGHT);
    myGridLayout->addWidget(myLateralBox, LATERAL_ROW, FIRST_COLUMN, 1, COLUMN_SPAN);
    myLateralBox->hide();
  }

  // Needs the button box and the lateral row to exist, since it shows or hides that row and
  // resizes the box around it.
  updateDriveCommand();
  followToolkit();

  // A held button whose release cannot come (a modal box, a hidden or
  // deactivated palette, the focus gone) is let go, and the release path
  // below sends the stop.
  OvQHeldButtonWatcher *heldButtons = getHeldButtonWatcher();
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    heldButtons->watch(myButtonBox->getButton(i));
  heldButtons->watch(myLateralLeftButton);
  heldButtons->watch(myLateralRightButton);

  myKeyDriveController = new OvQRobotKeyDriveController(myRobotId, true, true);
  // The controller is built without a parent; this hands its deletion to the palette.
  myKeyDriveController->setParent(this);
  QObject::connect(this, SIGNAL(keyPressed(const QString &, int, int)), myKeyDriveController,
          SLOT(handleKeyPressed(const QString &, int, int)));
  QObject::connect(this, SIGNAL(keyReleased(const QString &, int, int)), myKeyDriveController,
          SLOT(handleKeyReleased(const QString &, int, int)));
  QObject::connect(this, SIGNAL(focusChanged(bool)), myKeyDriveController,
                   SLOT(handleFocusChanged(bool)));
  QObject::connect(myKeyDriveController, SIGNAL(directionKeyPressed(int)), this,
          SLOT(handleDirectionKeyPressed(int)));
  QObject::connect(myKeyDriveController, SIGNAL(directionKeyReleased(int)), this,
          SLOT(handleDirectionKeyReleased(int)));

  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQToolBarRobotDrive::~OvQToolBarRobotDrive()
{
  // A held button let go while the palette goes (a floating palette hides
  // its buttons as it closes) must not reach a palette that is half gone.
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (OvQTriangleButton *button = myButtonBox->getButton(i))
      disconnect(button, nullptr, this, nullptr);
  for (OvQRectButton *button : {myLateralLeftButton, myLateralRightButton})
    if (button != nullptr)
      disconnect(button, nullptr, this, nullptr);
}

OvQRectButton *OvQToolBarRobotDrive::makeLateralButton(OvQHBox *lateralBox, const QString &iconFile,
                                                       const QString &toolTip, const char *pressSlot)
{
  if (!OVQ_ASSERT((myButtonBox != NULL) && (myGridLayout != NULL)) || lateralBox == nullptr)
    return nullptr;
  auto *button = new OvQRectButton(LATERAL_BUTTON_WIDTH, LATERAL_BUTTON_HEIGHT, lateralBox);
  button->setIconSet(OvQEnv::getIt()->getIconSet(iconFile, DRIVE_ICON_FOLDER));
  // The proxy chain runs from the button to the palette and on to the button box, so clicking a
  // lateral button does not take the focus away from the arrows.
  button->setFocusProxy(this);
  button->setToolTip(toolTip);
  QObject::connect(button, SIGNAL(pressed()), this, pressSlot);
  QObject::connect(button, SIGNAL(released()), this, SLOT(handleCeaseMovingRobot()));
  return button;
}

QWidget *OvQToolBarRobotDrive::getFocusWidget()
{
  return myButtonBox;
}

int OvQToolBarRobotDrive::getButtonCount()
{
  // The two lateral buttons count even while their row is hidden or was not built.
  return OvQTriangleButtonBox::BUTTON_COUNT + 2;
}

int OvQToolBarRobotDrive::robotId() const
{
  return myRobotId;
}

bool OvQToolBarRobotDrive::hasDriveCommand()
{
  return myDriveCommand != NO_DRIVE_COMMAND;
}

QWidget *OvQToolBarRobotDrive::getLateralBox() const
{
  return myLateralBox;
}

// Picks the drive command from what the robot's commander offers now, then fits the palette to it.
// Ratio drive wins over velocity drive when both are available. Without a toolkit or commander the
// result is NO_DRIVE_COMMAND. Callers that change the robot must set myRobotId first.
void OvQToolBarRobotDrive::updateDriveCommand()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  OvQRobotData *robotData = toolkit != nullptr ? toolkit->getRobotData() : nullptr;

  myDriveCommand = NO_DRIVE_COMMAND;
  bool isLateral = false;
  if (commander != nullptr)
  {
    if (commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE))
    {
      myDriveCommand = OvQRobotCommands::RATIO_DRIVE;
      // The lateral row depends on the ratio drive, because the velocity drive command carries
      // just a rotation and a translation and has no place for a sideways part.
      isLateral = robotData != nullptr && robotData->hasLatVelocity();
    }
    else if (commander->isCommandAvailable(OvQRobotCommands::DRIVE))
    {
      myDriveCommand = OvQRobotCommands::DRIVE;
    }
  }

  // Painting is held back until the row and the sizes have settled, so that the steps in between
  // do not flicker.
  setUpdatesEnabled(false);
  myButtonBox->setUpdatesEnabled(false);
  if (myLateralBox != nullptr && myGridLayout != nullptr)
  {
    if (isLateral)
    {
      myLateralBox->show();
      myGridLayout->setRowMinimumHeight(GAP_ROW, GAP_HEIGHT);
    }
    else
    {
      myLateralBox->hide();
      // A minimum height applies to a grid row even when it is empty, so the gap must be zeroed or
      // the palette would keep a blank strip below the arrows.
      myGridLayout->setRowMinimumHeight(GAP_ROW, 0);
      myGridLayout->setRowMinimumHeight(LATERAL_ROW, 0);
    }
  }
  if (myGridLayout != nullptr)
    myGridLayout->invalidate();
  myButtonBox->adjustSize();
  // A docked palette's size is the main window's to give.
  if (isFloating() || qobject_cast<QMainWindow *>(parentWidget()) == nullptr)
    adjustSize();
  else
    updateGeometry();
  myButtonBox->setUpdatesEnabled(true);
  setUpdatesEnabled(true);
  update();
}

// Sends zeros in the form of the given drive command. False means that the robot has no commander;
// true does not say that a stop was accepted, as the result of sendCommand() is not looked at, and
// with NO_DRIVE_COMMAND nothing is sent at all.
bool OvQToolBarRobotDrive::sendStop(int robotId, int driveCommand)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander == nullptr)
    return false;
  if (driveCommand == OvQRobotCommands::DRIVE)
    commander->sendCommand(OvQRobotCommands::DRIVE, 0, 0);
  else if (driveCommand == OvQRobotCommands::RATIO_DRIVE)
    commander->sendCommand(OvQRobotCommands::RATIO_DRIVE, 0.0, 0.0, 0.0, 0.0);
  return true;
}

// Ends the current hold on the robot being left. Call it while myRobotId and myDriveCommand still
// describe that robot, or the stop goes to the wrong one.
void OvQToolBarRobotDrive::stopBeforeRobotChange()
{
  if (myRepeatTimer != nullptr)
    myRepeatTimer->stop();
  // The stop goes to the robot that was driven, with its drive command; a
  // robot that is gone needs none.
  if (myIsMoving)
    sendStop(myRobotId, myDriveCommand);
  // Cleared before releaseHeld() below: the release runs into handleCeaseMovingRobot(), which
  // sends nothing once myIsMoving is false.
  myIsMoving = false;
  myIsDriveSent = false;
  myRotation = 0;
  myTranslation = 0;
  myLateral = 0;
  // A button still held is let go without a second stop: it comes up, and
  // only a new press drives the next robot.
  getHeldButtonWatcher()->releaseHeld();
}

// Moves the shutdown connection to the toolkit of myRobotId. Dropping the old connection first
// also keeps a repeated call for the same robot from connecting twice, which would run the handler
// twice.
void OvQToolBarRobotDrive::followToolkit()
{
  if (!myToolkit.isNull())
    QObject::disconnect(myToolkit, &OvQRobotToolkit::aboutToShutdown, this,
               &OvQToolBarRobotDrive::handleRobotAboutToShutdown);
  myToolkit = myRobotId != 0 ? OvQRobotToolkit::getIt(myRobotId) : nullptr;
  if (!myToolkit.isNull())
    QObject::connect(myToolkit, &OvQRobotToolkit::aboutToShutdown, this,
            &OvQToolBarRobotDrive::handleRobotAboutToShutdown);
}

void OvQToolBarRobotDrive::handleRobotAboutToShutdown()
{
  // Every way out of the program shuts the robots down, each announcing it
  // before its goodbye: a held button's robot is stopped here, and the
  // button's later release finds nothing to stop.
  stopBeforeRobotChange();
}

// The order matters: the old robot is stopped before the id changes, and the command is chosen
// before the buttons are bound to it. Setting the same id again leaves a drive under way alone but
// refreshes the toolkit, the command and the bindings.
void OvQToolBarRobotDrive::setRobotId(int robotId)
{
  if (robotId != myRobotId)
    stopBeforeRobotChange();
  myRobotId = robotId;
  followToolkit();
  updateDriveCommand();

  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (OvQTriangleButton *button = myButtonBox->getButton(i))
      button->bindRobotCommand(myRobotId, myDriveCommand);
  for (OvQRectButton *button : {myLateralLeftButton, myLateralRightButton})
    if (button != nullptr)
      button->bindRobotCommand(myRobotId, myDriveCommand);

  // Id 0 stands for no robot and disables the whole palette.
  setEnabled(myRobotId != 0);
}

void OvQToolBarRobotDrive::handleMoveRobotForward()
{
  startMoving(0, 1, 0);
}

void OvQToolBarRobotDrive::handleMoveRobotReverse()
{
  startMoving(0, -1, 0);
}

// Positive rotation is to the left, as is positive lateral movement, so the right-hand slots pass
// -1.
void OvQToolBarRobotDrive::handleTurnRobotRight()
{
  startMoving(-1, 0, 0);
}

void OvQToolBarRobotDrive::handleTurnRobotLeft()
{
  startMoving(1, 0, 0);
}

void OvQToolBarRobotDrive::handleLateralRobotRight()
{
  startMoving(0, 0, -1);
}

void OvQToolBarRobotDrive::handleLateralRobotLeft()
{
  startMoving(0, 0, 1);
}

// Begins a hold in one direction. The first command goes out here without waiting for the timer,
// and the stored direction is what handleTimeout() sends again.
void OvQToolBarRobotDrive::startMoving(int rotation, int translation, int lateral)
{
  // A stop sent before this press may still be the commander's last command. Clearing the flag
  // keeps it from ending the new hold before a drive has gone out.
  myIsDriveSent = false;
  sendDriveCommand(rotation, translation, lateral);
  myRotation = rotation;
  myTranslation = translation;
  myLateral = lateral;

  if (rotation == 0 && translation == 0 && lateral == 0)
  {
    if (myRepeatTimer != nullptr)
      myRepeatTimer->stop();
    return;
  }
  if (myRepeatTimer == nullptr)
  {
    myRepeatTimer = new QTimer(this);
    QObject::connect(myRepeatTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
  }
  OvQRobotCommanderUserPrefs *prefs =
      OvQRobotCommander::getIt(myRobotId) != nullptr ? OvQRobotCommander::getUserPrefs(true) : nullptr;
  // Starting a running timer restarts it, so a new press gets a full interval before its first
  // repeat. With an interval of 200, a button held for 500 ms sends at 0, 200 and 400 ms.
  if (prefs != nullptr && prefs->getKeyDriveSendInterval() > 0)
    myRepeatTimer->start(prefs->getKeyDriveSendInterval());
  else
    // One command per press: a repeat left from an earlier press ends too.
    myRepeatTimer->stop();
}

// Sends one drive for the given directions, at the press and again at each timeout. The
// preferences are read anew each time, so a changed speed takes effect during a hold. Without a
// commander or preferences it returns early and leaves both flags as they were.
void OvQToolBarRobotDrive::sendDriveCommand(int rotation, int translation, int lateral)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  OvQRobotCommanderUserPrefs *prefs =
      commander != nullptr ? OvQRobotCommander::getUserPrefs(true) : nullptr;
  if (prefs == nullptr)
    return;

  if (myDriveCommand == OvQRobotCommands::DRIVE)
  {
    // With a forward velocity of 300 and a reverse velocity of 200, forward sends 1 * 300 = 300
    // and reverse -1 * 200 = -200. A turn also picks the reverse value, but its translation of 0
    // cancels it.
    const int speed =
        translation > 0 ? prefs->getForwardKeyVelocity() : prefs->getReverseKeyVelocity();
    const int turn = prefs->getTurnKeyVelocity();
    if (commander->sendCommand(OvQRobotCommands::DRIVE, rotation * turn, translation * speed))
      myIsDriveSent = true;
  }
  else if (myDriveCommand == OvQRobotCommands::RATIO_DRIVE)
  {
    // Forward sends 100, 0, the throttle ratio, 0; a right turn sends 0, -100, the throttle ratio,
    // 0. The speed setting travels as its own argument and does not scale the directions here.
    if (commander->sendCommand(OvQRobotCommands::RATIO_DRIVE, translation * DRIVE_FULL_RATIO,
                               rotation * DRIVE_FULL_RATIO, double(prefs->getKeyThrottleRatio()),
                               lateral * DRIVE_FULL_RATIO))
      myIsDriveSent = true;
  }
  // Set even when sendCommand() returned false, so that the release still sends a stop.
  myIsMoving = true;
}

// Tells whether a stop from any sender has followed this hold's drive. Any other last command
// counts as not stopped, so the repeats go on.
bool OvQToolBarRobotDrive::isStoppedSinceLastDrive()
{
  // The commander records the last command at once, whoever sent it; a stop
  // from before the press does not count until a drive of this hold went.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr || !myIsDriveSent)
    return false;
  const int lastCommand = commander->lastCommandSent();
  return lastCommand == OvQRobotCommands::STOP || lastCommand == OvQRobotCommands::STOP_ALL_ROBOTS;
}

// Unlike stopBeforeRobotChange() this sends nothing. The flags are again cleared before
// releaseHeld(), so that the release it causes finds no stop owed.
void OvQToolBarRobotDrive::endHoldAfterStop()
{
  if (myRepeatTimer != nullptr)
    myRepeatTimer->stop();
  // The robot has its stop: letting go of the button sends no second one.
  myIsMoving = false;
  myIsDriveSent = false;
  getHeldButtonWatcher()->releaseHeld();
}

void OvQToolBarRobotDrive::handleTimeout()
{
  // Must come before the send: a repeated drive would become the commander's last command, hide
  // the stop and set the robot moving again.
  if (isStoppedSinceLastDrive())
  {
    endHoldAfterStop();
    return;
  }
  sendDriveCommand(myRotation, myTranslation, myLateral);
}

// Works only as a slot of a button's released(): it needs sender(), and a direct call from
// ordinary code fails the assertion and sends no stop.
void OvQToolBarRobotDrive::handleCeaseMovingRobot()
{
  OvQToolButton *btnSource = qobject_cast<OvQToolButton *>(sender());
  if (!OVQ_ASSERT(btnSource != NULL))
    return;
  // An auto-repeating button releases between its repeats while held.
  if (btnSource->isDown())
    return;
  // Stopped before the test of myIsMoving, so that no repeat outlives the button whatever the flag
  // says.
  if (myRepeatTimer != nullptr)
    myRepeatTimer->stop();
  if (!myIsMoving)
    return;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;
  sendStop(myRobotId, myDriveCommand);
  myIsMoving = false;
}

// Maps a key direction to the button that shows it. Null for an unknown direction, and for the
// lateral ones when their row was not built.
QAbstractButton *OvQToolBarRobotDrive::getKeyDirectionButton(int direction) const
{
  switch (direction)
  {
  case KEY_FORWARD:
    return myButtonBox->getButton(FORWARD_BUTTON);
  case KEY_REVERSE:
    return myButtonBox->getButton(REVERSE_BUTTON);
  case KEY_TURN_RIGHT:
    return myButtonBox->getButton(TURN_RIGHT_BUTTON);
  case KEY_TURN_LEFT:
    return myButtonBox->getButton(TURN_LEFT_BUTTON);
  case KEY_LATERAL_RIGHT:
    return myLateralRightButton;
  case KEY_LATERAL_LEFT:
    return myLateralLeftButton;
  default:
    return nullptr;
  }
}

// Makes a button look held or let go for a key. The button's own handler is called directly,
// because without a pressed() or released() signal nothing else would tell it. As those signals
// stay silent, startMoving() does not run and the repeat timer plays no part.
void OvQToolBarRobotDrive::showKeyDirection(int direction, bool isPressed)
{
  QAbstractButton *button = getKeyDirectionButton(direction);
  if (button == nullptr)
    return;
  // Setting a button down emits nothing, so the palette itself sends
  // nothing for a key.
  button->setDown(isPressed);
  if (auto *triangle = qobject_cast<OvQTriangleButton *>(button))
  {
    if (isPressed)
      triangle->handlePressed();
    else
      triangle->handleReleased();
  }
  else if (auto *rect = qobject_cast<OvQRectButton *>(button))
  {
    if (isPressed)
      rect->handlePressed();
    else
      rect->handleReleased();
  }
}

void OvQToolBarRobotDrive::handleDirectionKeyPressed(int direction)
{
  showKeyDirection(direction, true);
}

void OvQToolBarRobotDrive::handleDirectionKeyReleased(int direction)
{
  showKeyDirection(direction, false);
}
