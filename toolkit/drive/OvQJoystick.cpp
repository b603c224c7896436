/*
 * Runs the joystick from a timer: each tick makes sure a device is open, reads it, finds the mode
 * that takes the input and calls that mode with the current robot's commander. myWasActive and
 * myIsReleaseSent together tell whether the current mode is still owed a release, so that a drive
 * ended in several ways at once is stopped once. Robot changes, shutdowns and input cuts arrive
 * between ticks and change the commander or the waiting flag, which the next tick obeys.
 */
#include "OvQJoystick.h"

#include "OvJoyHandler.h"
#include "OvQ.h"
#include "OvQApplication.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCut.h"
#include "OvQJoystickUserPrefs.h"
#include "OvQModalJoystick.h"
#include "OvQRobotCommander.h"
#include "OvQRobotToolkit.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QtDebug>

namespace {
// Guards the making of the poller and of its preferences, not the modes or the polling state. It
// is not recursive and is held while the OvQJoystick constructor runs, so nothing called from
// there may call getIt() or getPrefs().
QMutex ourJoystickMutex;
OvQJoystick *ourJoystick = nullptr;

const char *const TIMER_NAME = "JoystickTimer";
const int NULL_MODE_ID = OvQModalJoystick::NULL_MODE_ID;
/// The buttons that choose the next and the previous mode.
const unsigned int NEXT_MODE_BUTTON = 5;
const unsigned int PREVIOUS_MODE_BUTTON = 6;
/// Buttons 1 to this one are input for the current mode.
const unsigned int LAST_INPUT_BUTTON = 6;

/// The position button 6 moves to from position (-1 for none) among count
/// modes: back one, never past the first.
int previousPosition(int position, int count)
{
  // Position 2 of 5 gives 1; having no mode (-1) gives 0.
  if (count <= 2 || position <= 0)
    return 0;
  return position - 1;
}

/// The position button 5 moves to: on one, never past the last.
int nextPosition(int position, int count)
{
  if (count == 1)
    return 0;
  // From no mode (-1), a list of two goes to its last mode, while a longer list starts at -1 + 1 =
  // 0.
  if (count == 2)
    return 1;
  return position + 1 < count ? position + 1 : count - 1;
}
}

OvQJoystick *OvQJoystick::getIt()
{
  QMutexLocker locker(&ourJoystickMutex);
  if (ourJoystick == nullptr)
  {
    ourJoystick = new OvQJoystick(new OvJoyHandler(true, false), true);
    // Qt runs this routine when the application object is destroyed, so the timer and the modes go
    // before static objects do.
    qAddPostRoutine(&OvQJoystick::deleteIt);
  }
  return ourJoystick;
}

void OvQJoystick::deleteIt()
{
  OvQJoystick *joystick = ourJoystick;
  ourJoystick = nullptr;
  delete joystick;
}

OvQJoystick::OvQJoystick(OvJoyHandler *reader, bool isFollowingCurrentRobot)
  : QObject(nullptr),
    myReader(reader),
    myIsOpen(false),
    myTimer(nullptr),
    myRobotId(0),
    myIsOwningModes(true),
    myCurrentMode(nullptr),
    myWasActive(false),
    myIsReleaseSent(false),
    myPrefs(nullptr)
{
  setObjectName(QStringLiteral("OvQJoystick"));
  myIsOpen = myReader != nullptr && myReader->init();

  myTimer = new QTimer(this);
  myTimer->setObjectName(QLatin1String(TIMER_NAME));
  connect(myTimer, &QTimer::timeout, this, &OvQJoystick::handleJoystick);
  // Starts at the short interval even when no device was opened; the first poll that gets past the
  // main widget check and finds none lengthens it.
  myTimer->start(OPEN_POLL_INTERVAL_MS);
  qDebug("OvQJoystick::ctor() created QTimer: name = %s, id = %i", TIMER_NAME, myTimer->timerId());

  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this, nullptr);
  connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &OvQJoystick::handleInputCut);
}

OvQJoystick::~OvQJoystick()
{
  qDebug("OvQJoystick::~OvQJoystick()");
  if (myTimer != nullptr)
  {
    qDebug("OvQJoystick::dtor() timer %s, id = %i", TIMER_NAME, myTimer->timerId());
    myTimer->stop();
  }
  delete myReader;
  myReader = nullptr;
  myCurrentMode = nullptr;
  // After clearModes(false), modes added later still belong to the caller and are left alone here.
  if (myIsOwningModes)
    qDeleteAll(myModes);
  myModes.clear();
}

OvQJoystickUserPrefs *OvQJoystick::getPrefs(bool readNow)
{
  QMutexLocker locker(&ourJoystickMutex);
  if (myPrefs == nullptr)
    myPrefs = new OvQJoystickUserPrefs(readNow, this);
  return myPrefs;
}

bool OvQJoystick::isConnected()
{
  return myIsOpen;
}

int OvQJoystick::getCurrentMode()
{
  return myCurrentMode != nullptr ? myCurrentMode->modeId() : OvQModalJoystick::NULL_MODE_ID;
}

QList<int> OvQJoystick::getModeIds()
{
  QList<int> ids;
  for (OvQModalJoystick *mode : myModes)
    ids.append(mode->modeId());
  return ids;
}

int OvQJoystick::indexOfMode(int modeId) const
{
  if (modeId == OvQModalJoystick::NULL_MODE_ID)
    return -1;
  for (int i = 0; i < myModes.size(); ++i)
  {
    if (myModes.at(i)->modeId() == modeId)
      return i;
  }
  return -1;
}

OvQModalJoystick *OvQJoystick::getModalJoystick(int modeId)
{
  const int index = indexOfMode(modeId);
  return index >= 0 ? myModes.at(index) : nullptr;
}

void OvQJoystick::addMode(OvQModalJoystick *joystick)
{
  if (!OVQ_ASSERT(joystick != NULL))
    return;
  if (!OVQ_ASSERT(joystick->modeId() != NULL_MODE_ID))
    return;
  myModes.append(joystick);
}

bool OvQJoystick::removeMode(int modeId, bool isDelete)
{
  const int index = indexOfMode(modeId);
  if (index < 0)
    return false;
  OvQModalJoystick *mode = myModes.at(index);
  if (mode == myCurrentMode)
  {
    // The release calls into the mode, so it must come before the delete. Resetting the flags
    // keeps the next mode from inheriting a release it does not owe.
    releaseCurrentMode(myCommander.data());
    myCurrentMode = nullptr;
    myWasActive = false;
    myIsReleaseSent = false;
  }
  myModes.removeAt(index);
  if (isDelete && myIsOwningModes)
    delete mode;
  return true;
}

void OvQJoystick::clearModes(bool isDelete)
{
  myIsOwningModes = isDelete;
  releaseCurrentMode(myCommander.data());
  myCurrentMode = nullptr;
  // The member list is emptied before the modes are deleted, so it does not hold pointers to
  // deleted modes at any point.
  const QList<OvQModalJoystick *> modes = myModes;
  myModes.clear();
  if (myIsOwningModes)
    qDeleteAll(modes);
  myWasActive = false;
  myIsReleaseSent = false;
  emit modeChanged(OvQModalJoystick::NULL_MODE_ID);
}

int OvQJoystick::setFirstServingMode(const QList<int> &modeIds)
{
  for (int modeId : modeIds)
  {
    OvQModalJoystick *mode = getModalJoystick(modeId);
    if (mode != nullptr && mode->canActivate(myRobotId))
    {
      setCurrentMode(modeId);
      return modeId;
    }
  }
  return OvQModalJoystick::NULL_MODE_ID;
}

int OvQJoystick::robotId() const
{
  return myRobotId;
}

OvJoyHandler *OvQJoystick::getJoyHandler()
{
  return myReader;
}

void OvQJoystick::releaseCurrentMode(OvQRobotCommander *commander)
{
  // myWasActive stays set after a release, and myIsReleaseSent blocks a second one until new input
  // clears it. A robot change right after a cut therefore sends no second stop.
  if (myCurrentMode == nullptr || !myWasActive || myIsReleaseSent)
    return;
  myCurrentMode->release(myReader, commander);
  myIsReleaseSent = true;
}

void OvQJoystick::setPollInterval(int msec)
{
  // Setting the interval of a running QTimer restarts it, so an unchanged value is skipped.
  if (myTimer != nullptr && myTimer->interval() != msec)
    myTimer->setInterval(msec);
}

void OvQJoystick::handleJoystick()
{
  OvQApplication *app = OvQApplication::getApp();
  if (app == nullptr || app->mainWidget() == nullptr || myReader == nullptr)
    return;

  if (!myIsOpen)
  {
    // A failed try leaves the long interval in place; after a successful one the same tick goes on
    // to read the device.
    setPollInterval(CLOSED_POLL_INTERVAL_MS);
    if (myReader->init())
    {
      myIsOpen = true;
      setPollInterval(OPEN_POLL_INTERVAL_MS);
      emit connectionChanged(true);
    }
  }

  // A read finds out whether the device open is still there.
  myReader->readDevice();
  if (!myReader->hasJoystick())
  {
    if (myIsOpen)
    {
      myIsOpen = false;
      // The robot must not go on with the last command of a joystick that
      // was pulled out while driving.
      releaseCurrentMode(myCommander.data());
      emit connectionChanged(false);
    }
    return;
  }

  // Mode buttons: each pass asks for them again, moves one step and tries
  // the mode there, until a mode takes the input.
  const int count = myModes.size();
  const int currentPosition = myModes.indexOf(myCurrentMode);
  // With three modes, the first current and button 5 held, pass 0 tries position 1 and, if that
  // mode cannot serve, pass 1 tries position 2. With no mode button held the position stays put: a
  // current mode that cannot serve gets no input but remains current.
  int position = currentPosition;
  OvQModalJoystick *receiver = nullptr;
  for (int pass = 0; pass < count && receiver == nullptr; ++pass)
  {
    if (myReader->getButton(PREVIOUS_MODE_BUTTON))
    {
      // A mode that refuses to be left becomes the receiver without being asked canActivate(), and
      // gets the button as ordinary input.
      if (myCurrentMode != nullptr && !myCurrentMode->isModeSwitchAllowed(true))
        receiver = myCurrentMode;
      else
        position = previousPosition(position, count);
    }
    else if (myReader->getButton(NEXT_MODE_BUTTON))
    {
      if (myCurrentMode != nullptr && !myCurrentMode->isModeSwitchAllowed(false))
        receiver = myCurrentMode;
      else
        position = nextPosition(position, count);
    }

    if (receiver == nullptr && position >= 0)
    {
      OvQModalJoystick *mode = myModes.at(position);
      if (mode->canActivate(myRobotId))
        receiver = mode;
      else
        qDebug("%sJoystick mode %i is not active", OvQ::getRobotLogPrefix(myRobotId), mode->modeId());
    }
  }
  // If the steps moved but no mode there can serve, no mode is left current. The switch must come
  // before the input is handed over, because it resets the activity flags. It goes by id, so the
  // ids in the list must differ.
  if (position != currentPosition)
    setCurrentMode(receiver != nullptr ? receiver->modeId() : OvQModalJoystick::NULL_MODE_ID);

  if (receiver == nullptr)
    return;

  // The mode buttons count as input too: holding only button 5 makes the new mode active, and
  // letting go releases it.
  bool isInput = false;
  for (unsigned int button = 1; button <= LAST_INPUT_BUTTON && !isInput; ++button)
    isInput = myReader->getButton(button);

  // Stored before the waiting check, because handleInputCut() does not read the device and goes by
  // this value.
  myIsInputHeld = isInput;
  // Input held through a cut was meant for what the cut ended: it waits
  // to be let go.
  if (myIsWaitingForLetGo)
  {
    if (isInput)
      return;
    myIsWaitingForLetGo = false;
  }

  OvQRobotCommander *commander = myCommander.data();
  if (isInput)
  {
    // The mode's own flag can be set while myIsReleaseSent is not: a mode that released itself in
    // deactivate() and is current again still carries it. Unless it is cleared,
    // OvQRobotJoystick::release() would return early and send no stop.
    if (myIsReleaseSent || receiver->isReleased())
    {
      receiver->clearReleased(myReader, commander);
      myIsReleaseSent = false;
    }
    receiver->handleInput(myReader, commander);
    myWasActive = true;
  }
  else if (myWasActive && !myIsReleaseSent)
  {
    receiver->release(myReader, commander);
    myIsReleaseSent = true;
  }
}

void OvQJoystick::setCurrentMode(int modeId)
{
  OvQModalJoystick *target = getModalJoystick(modeId);
  if (target == myCurrentMode)
    return;
  OvQRobotCommander *commander = myCommander.data();
  if (myCurrentMode != nullptr)
  {
    // The old mode is told first, so a stop it sends goes out before anything from the new one.
    // myCurrentMode still names the old mode during both calls.
    myCurrentMode->deactivate(myReader, commander);
    if (target != nullptr)
      target->activate(myReader, commander);
  }
  myCurrentMode = target;
  myWasActive = false;
  myIsReleaseSent = false;
  emit modeChanged(getCurrentMode());
}

void OvQJoystick::setRobotId(int robotId)
{
  // Must run before myCommander changes, or the stop would go to the new robot. The same id again
  // sends no stop but still looks up the toolkit and commander afresh.
  if (robotId != myRobotId)
    releaseCurrentMode(myCommander.data());
  myRobotId = robotId;
  // Keeps the shutdown of a robot left behind from ending the drive of the new one, and keeps a
  // repeated id from connecting twice.
  if (!myToolkit.isNull())
    disconnect(myToolkit, &OvQRobotToolkit::aboutToShutdown, this, &OvQJoystick::handleRobotAboutToShutdown);
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  myToolkit = toolkit;
  // A robot that is being let go (the program quitting) takes no drive.
  myCommander = toolkit != nullptr && !toolkit->isShuttingDown() ? toolkit->getRobotCommander() : nullptr;
  if (toolkit != nullptr)
    connect(toolkit, &OvQRobotToolkit::aboutToShutdown, this, &OvQJoystick::handleRobotAboutToShutdown);
}

void OvQJoystick::handleRobotAboutToShutdown()
{
  // The stop goes while the robot's connection is still open; the polls
  // that follow, the stick still held, reach no commander.
  releaseCurrentMode(myCommander.data());
  myCommander = nullptr;
}

void OvQJoystick::handleInputCut(int cause, int robotId)
{
  if (!OvQInputCut::isCutFor(cause, robotId, myRobotId))
    return;
  if (cause == OvQInputCut::ROBOT_LOST)
  {
    // Its link is gone: the mode lets go of the drive without a word to it.
    releaseCurrentMode(nullptr);
    myCommander = nullptr;
  }
  else
  {
    releaseCurrentMode(myCommander.data());
  }
  // With nothing held at the last poll, the next press drives at once. A second cut during the
  // wait keeps it going, since polls still update myIsInputHeld.
  myIsWaitingForLetGo = myIsInputHeld;
}
