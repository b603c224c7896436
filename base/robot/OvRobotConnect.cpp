// The robot's side of the controller connection: the connect handshake,
// disconnecting, the connection callbacks and waits.

#include "OvRobot.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "OvLog.h"
#include "OvLogFileConnection.h"
#include "OvSerialConnection.h"
#include "OvUtil.h"

// --- The controller's connection and commands ---

void OvRobot::setDeviceConnection(OvDeviceConnection *connection)
{
  // Sender and receiver keep their own pointer to the connection, so all three have to be set
  // together. The previous connection is neither closed nor deleted here, and a null one makes the
  // next connect attempt fail at its first step.
  myConn = connection;
  mySender.setDeviceConnection(connection);
  myReceiver.setDeviceConnection(connection);
}

// --- Connecting ---

bool OvRobot::blockingConnect()
{
  // Runs the same state machine as asyncConnect, but in the caller's thread. The robot stays
  // locked from here to the end, sleeps included, so the callbacks of the attempt run under that
  // lock.
  lock();
  if (myConnected)
    disconnect();
  myBlockingConnectRun = true;
  myAsyncConnectState = -1;
  int result = asyncConnectHandler();
  // Zero means the attempt is still going on. If something else clears myBlockingConnectRun, the
  // loop ends with result 0 and the caller gets false.
  while (result == 0 && myBlockingConnectRun)
  {
    // Sleeps about four fifths of a cycle, as the step itself takes time too: a 100 ms cycle gives
    // floor(80.49), so 80 ms.
    OvUtil::sleep(static_cast<unsigned int>(std::floor(getCycleTime() * 0.80 + 0.49)));
    result = asyncConnectHandler();
  }
  unlock();
  return result == 1;
}

// Only arms the state machine: true means the attempt was accepted, not that the robot is
// connected. State -1 makes the next asyncConnectHandler call start from the beginning.
bool OvRobot::asyncConnect()
{
  if (!isRunning() || myConnected)
    return false;
  myAsyncConnectFlag = true;
  myBlockingConnectRun = false;
  myAsyncConnectState = -1;
  return true;
}

// Takes the attempt one step further and returns 0 to be called again, 1 when connected and 2 when
// failed. State -1 opens the connection, 0 to 2 synchronise, 3 applies the configuration, 4
// switches the baud rate and 5 settles. configStep and baudStep return -1 when they are through,
// which lets the next stage run in the same call.
int OvRobot::asyncConnectHandler()
{
  // A step may block: the handshake's reads are bounded by this deadline
  // or by their own waits, and the cycle is told not to warn about it.
  OvTime deadline;
  // The deadline limits the two loops that empty the line, here and in syncStep. With a 100 ms
  // cycle and a multiplier of 10 it lies 1000 ms ahead.
  deadline.addMsec(static_cast<long>(getCycleTime()) * getConnectionCycleMultiplier());
  myNoTimeWarningThisCycle = true;

  if (myAsyncConnectState == -1)
  {
    myAsyncConnectSentBaudCommand = false;
    myAsyncConnectNoPacketCount = 0;
    myAsyncConnectTimesTried = 0;
    resetState();
    if (myConn == nullptr)
    {
      OvLog::log(OvLog::Terse, "Cannot connect, no connection has been set.");
      failedConnect();
      return 2;
    }
    // A connection that is already open is used as it is.
    if (myConn->getStatus() != OvDeviceConnection::OPEN && !myConn->openSimple())
    {
      OvLog::log(OvLog::Terse, "Could not connect, because open on the device connection failed.");
      failedConnect();
      return 2;
    }
    // Replay finishes within this single call, so the configuration, baud and settle stages are
    // skipped and the settle callbacks do not run.
    OvLogFileConnection *logConn = dynamic_cast<OvLogFileConnection *>(myConn);
    if (logConn != nullptr)
    {
      // A replayed log: no handshake, the log says what robot it was.
      setRobotIdentity(logConn->getRobotName(), logConn->getRobotType(),
                       logConn->getRobotSubType());
      if (logConn->havePose())
        moveTo(logConn->getLogPose());
      setCycleChained(false);
      setUpModel();
      madeConnection();
      return 1;
    }
    if (dynamic_cast<OvSerialConnection *>(myConn) != nullptr)
      myConn->write("WMS2\r", 5);
    // Drop what an earlier connection left on the line.
    while (deadline.mSecTo() > 0 && myReceiver.receivePacket(0) != nullptr)
    {
    }
    myAsyncConnectState = 0;
    return 0;
  }

  if (myAsyncConnectState >= 3)
  {
    // Handling the waiting packets first lets the configuration reader take its reply before
    // configStep asks whether it has arrived.
    OvRobotPacket *packet;
    while ((packet = myReceiver.receivePacket(0)) != nullptr)
      handlePacket(packet);
    if (myAsyncConnectState == 3)
    {
      int ret = configStep();
      if (ret != -1)
        return ret;
    }
    if (myAsyncConnectState == 4)
    {
      int ret = baudStep();
      if (ret != -1)
        return ret;
    }
    // myConnecting is still false on the first pass only, so the settle callbacks run once per
    // attempt. With a settle time of 0 the connection is made in this same call.
    if (!myConnecting)
      startSettling();
    if (mySettleTime != 0 && mySettleStart.elapsedMsec() <= mySettleTime)
      return 0;
    madeConnection();
    return 1;
  }

  return syncStep(deadline);
}

// Sends the state number as a command and expects a packet with the same id back. Answers to 0, 1
// and 2 in turn bring the state to 3; a wrong answer or silence starts again at 0. One call waits
// up to a second for its answer.
int OvRobot::syncStep(const OvTime &deadline)
{
  ++myAsyncConnectTimesTried;
  OvLog::log(OvLog::Normal, "Syncing %d", myAsyncConnectState);
  mySender.com(static_cast<std::uint8_t>(myAsyncConnectState));
  OvRobotPacket *packet = myReceiver.receivePacket(1000);

  if (packet != nullptr)
  {
    const int id = packet->getID();
    if (id == 50)
    {
      // A motor packet: the controller still serves an earlier connection.
      OvLog::log(OvLog::Normal, "Attempting to close previous connection.");
      // The close command is repeated for each motor packet that still comes in, until the line
      // falls silent or the deadline passes. Only then does the sync start over.
      comInt(2, 1);
      int left;
      while ((left = deadline.mSecTo()) > 0)
      {
        OvRobotPacket *more = myReceiver.receivePacket(static_cast<unsigned int>(left));
        // Nothing within the time left: the deadline has passed.
        if (more == nullptr)
          break;
        OvLog::log(OvLog::Verbose, "Got in another packet!");
        if (more->getID() == 50)
          comInt(2, 1);
      }
      myAsyncConnectState = 0;
    }
    else if (id == 255)
    {
      // Whatever is still waiting belongs to the broken sequence and is dropped, so that the next
      // answer read fits the new command 0.
      OvLog::log(OvLog::Normal, "Attempting to correct syncCount");
      while (myReceiver.receivePacket(0) != nullptr)
      {
      }
      myAsyncConnectState = 0;
      return 0;
    }
    else if (id == myAsyncConnectState)
    {
      ++myAsyncConnectState;
    }
    else
    {
      myAsyncConnectState = 0;
    }
  }
  else
  {
    OvLog::log(OvLog::Normal, "No packet.");
    ++myAsyncConnectNoPacketCount;
    // Gives up early only if no try was ever answered: six silent tries out of six fail, while six
    // out of seven go on until the eleventh silent one.
    if (myAsyncConnectNoPacketCount > 10 ||
        (myAsyncConnectNoPacketCount > 5 &&
         myAsyncConnectNoPacketCount >= myAsyncConnectTimesTried))
    {
      OvLog::log(OvLog::Terse, "Could not connect, no robot responding.");
      failedConnect();
      return 2;
    }
    OvSerialConnection *serial = dynamic_cast<OvSerialConnection *>(myConn);
    // Holds only when the first two tries were both silent. The controller may be listening at
    // another speed, so the close command goes out at each rate before the configured one is
    // restored.
    if (myAsyncConnectNoPacketCount == 2 &&
        myAsyncConnectNoPacketCount >= myAsyncConnectTimesTried && serial != nullptr)
    {
      OvLog::log(OvLog::Normal, "Trying to close possible old connection");
      const int baud = serial->getBaud();
      for (int rate : {9600, 38400, 115200, 19200, 57600})
      {
        serial->setBaud(rate);
        comInt(2, 1);
        OvUtil::sleep(3);
      }
      serial->setBaud(baud);
    }
    if (myAsyncConnectNoPacketCount > 3)
    {
      OvLog::log(OvLog::Normal, " Robot may be connected but not open, trying to dislodge.");
      comInt(1, 1);
    }
    myAsyncConnectState = 0;
  }

  // State 3 is reached only by the answer to command 2. Its three texts have to be read in this
  // order, as each bufToStr call goes on where the last one stopped.
  if (myAsyncConnectState == 3 && packet != nullptr)
  {
    // The reply to the last sync step names the robot.
    OvLog::log(OvLog::Terse, "Connected to robot.");
    char text[512];
    packet->bufToStr(text, sizeof(text));
    myRobotName = text;
    OvLog::log(OvLog::Normal, "Name: %s", myRobotName.c_str());
    packet->bufToStr(text, sizeof(text));
    myRobotType = text;
    OvLog::log(OvLog::Normal, "Type: %s", myRobotType.c_str());
    packet->bufToStr(text, sizeof(text));
    char lower[512];
    // The subtype is stored in lower case, the name and type as received.
    OvUtil::lowerCaseCopy(lower, text, sizeof(lower) - 1);
    myRobotSubType = lower;
    OvLog::log(OvLog::Normal, "Subtype: %s", myRobotSubType.c_str());
    OvUtil::sleep(getCycleTime());
    comInt(1, 1);
    if (setUpModel())
    {
      // The one second that configStep allows for the configuration starts here. The nested call
      // enters with state 3, so it goes straight to that stage and does not come back to syncStep.
      myStartedConfigWait.setToNow();
      return asyncConnectHandler();
    }
    comInt(2, 1);
    failedConnect();
    return 2;
  }

  // Bounds an attempt whose answers never complete the sequence: the 51st try ends it.
  if (myAsyncConnectTimesTried > 50)
  {
    failedConnect();
    return 2;
  }
  return 0;
}

// Sets the robot's limits from the controller's report, or from the parameter set if no report
// comes in time. Returns 0 while waiting and -1 when done.
int OvRobot::configStep()
{
  OvRobotConfigPacketReader *reader = myConfigReader.get();
  // Asked on every call, but the reader sends nothing within 200 ms of its previous request, so
  // the controller is not flooded.
  if (!reader->hasPacketArrived())
    reader->requestPacket();
  const bool haveConfig = reader->hasPacketArrived();
  if (!haveConfig && myStartedConfigWait.elapsedMsec() <= 1000)
    return 0;

  OvRobotParams *params = myParams.get();
  if (haveConfig)
  {
    // The report has a single top acceleration for each axis, which therefore limits both speeding
    // up and slowing down.
    setAbsoluteMaxTransVel(reader->getTransVelTop());
    setAbsoluteMaxTransAccel(reader->getTransAccelTop());
    setAbsoluteMaxTransDecel(reader->getTransAccelTop());
    setAbsoluteMaxRotVel(reader->getRotVelTop());
    setAbsoluteMaxRotAccel(reader->getRotAccelTop());
    setAbsoluteMaxRotDecel(reader->getRotAccelTop());
    setTransVelMax(reader->getTransVelMax());
    setTransAccel(reader->getTransAccel());
    setTransDecel(reader->getTransDecel());
    setRotVelMax(reader->getRotVelMax());
    setRotAccel(reader->getRotAccel());
    setRotDecel(reader->getRotDecel());
    if (params->getHasLatVel())
    {
      setAbsoluteMaxLatVel(reader->getLatVelTop());
      setAbsoluteMaxLatAccel(reader->getLatAccelTop());
      setAbsoluteMaxLatDecel(reader->getLatAccelTop());
      setLatVelMax(reader->getLatVelMax());
      setLatAccel(reader->getLatAccel());
      setLatDecel(reader->getLatDecel());
    }
    // A reported delay of 0 leaves the robot's present value alone.
    if (reader->getKinematicsDelay() != 0)
      setKinematicsDelay(reader->getKinematicsDelay());
  }
  else
  {
    // Without a report the speed limits come from the parameter set and the acceleration limits
    // are fixed numbers.
    setAbsoluteMaxTransVel(params->getMaxVelocity());
    setAbsoluteMaxTransAccel(1000);
    setAbsoluteMaxTransDecel(1000);
    setAbsoluteMaxRotVel(params->getMaxRVelocity());
    setAbsoluteMaxRotAccel(100);
    setAbsoluteMaxRotDecel(100);
    setAbsoluteMaxLatVel(params->getMaxLatVelocity());
    setAbsoluteMaxLatAccel(1000);
    setAbsoluteMaxLatDecel(1000);
  }

  // The parameter file may narrow what the controller allows.
  if (std::abs(params->getTransVelMax()) > 1)
    setTransVelMax(params->getTransVelMax());
  else if (!haveConfig)
    setTransVelMax(params->getMaxVelocity());
  if (std::abs(params->getRotVelMax()) > 1)
    setRotVelMax(params->getRotVelMax());
  else if (!haveConfig)
    setRotVelMax(params->getMaxRVelocity());
  if (std::abs(params->getTransAccel()) > 1)
    setTransAccel(params->getTransAccel());
  if (std::abs(params->getTransDecel()) > 1)
    setTransDecel(params->getTransDecel());
  if (std::abs(params->getRotAccel()) > 1)
    setRotAccel(params->getRotAccel());
  if (std::abs(params->getRotDecel()) > 1)
    setRotDecel(params->getRotDecel());
  if (std::abs(params->getLatVelMax()) > 1)
    setLatVelMax(params->getLatVelMax());
  else if (!haveConfig)
    setLatVelMax(params->getMaxLatVelocity());
  if (std::abs(params->getLatAccel()) > 1)
    setLatAccel(params->getLatAccel());
  if (std::abs(params->getLatDecel()) > 1)
    setLatDecel(params->getLatDecel());

  myAsyncConnectState = 4;
  return -1;
}

// Works over several calls: the first sends the switch command and changes the host's rate, later
// ones wait for a packet at the new rate. Whatever the outcome, the state ends at 5, so a refused
// switch does not fail the connection.
int OvRobot::baudStep()
{
  OvSerialConnection *serial = dynamic_cast<OvSerialConnection *>(myConn);
  const bool resetBaud =
      myConfigReader->hasPacketArrived() && myConfigReader->getResetBaud();
  const int switchTo = myParams->getSwitchToBaudRate();
  if (!resetBaud || serial == nullptr || switchTo == 0)
  {
    // Kept even without a switch, because disconnect sets the port back to this rate.
    if (serial != nullptr)
      myPreviousBaud = serial->getBaud();
    myAsyncConnectState = 5;
    return -1;
  }

  if (myAsyncConnectSentBaudCommand)
  {
    // Any packet read now proves that both sides use the new rate. The command sent after the read
    // gives the controller something to answer before the next call.
    OvRobotPacket *packet = myReceiver.receivePacket(100);
    com(0);
    if (packet == nullptr)
    {
      // More than 900 ms without a packet means the switch failed, and the host returns to the old
      // rate.
      if (myBaudSwitchTime.elapsedMsec() <= 900)
        return 0;
      OvLog::log(OvLog::Verbose, "Controller did not switch to baud, reset to %d baud.",
                 myPreviousBaud);
      serial->setBaud(myPreviousBaud);
    }
    myAsyncConnectState = 5;
    return -1;
  }

  myPreviousBaud = serial->getBaud();
  // Packets received at the old rate must go, or the next call would take one of them as proof of
  // the switch.
  while (myReceiver.receivePacket(0) != nullptr)
  {
  }
  // The controller takes the rate as an index, so 38400 is sent as 2.
  int index;
  switch (switchTo)
  {
  case 9600: index = 0; break;
  case 19200: index = 1; break;
  case 38400: index = 2; break;
  case 57600: index = 3; break;
  case 115200: index = 4; break;
  default:
    OvLog::log(OvLog::Normal, "Warning: SwitchToBaud is set to %d baud, ignoring.", switchTo);
    OvLog::log(OvLog::Normal, "\tGood bauds are 9600 19200 38400 56800 115200.");
    myAsyncConnectState = 5;
    return 0;
  }
  // The command has to leave at the old rate, hence the pause before the host changes its own.
  comInt(50, static_cast<short>(index));
  OvUtil::sleep(10);
  myAsyncConnectSentBaudCommand = true;
  myBaudSwitchTime.setToNow();
  serial->setBaud(switchTo);
  OvUtil::sleep(10);
  com(0);
  return 0;
}

// Sets myConnecting before the callbacks run, so that disconnect also acts on a robot that is
// still settling.
void OvRobot::startSettling()
{
  myConnecting = true;
  mySettleStart.setToNow();
  invokeList(mySettleCBList);
}

// The connect callbacks already find the robot marked as connected. The packet time is stamped
// after them, so their run time does not count as silence, and waiting threads are woken last.
void OvRobot::madeConnection()
{
  myConnecting = false;
  myConnected = true;
  myAsyncConnectFlag = false;
  myBlockingConnectRun = false;
  resetTripOdometer();
  invokeList(myConnectCBList);
  myLastPacketReceivedTime.setToNow();
  wakeAllConnWaitingThreads();
  wakeAllConnOrFailWaitingThreads();
}

// Callbacks run before the device is closed. Only the connect-or-fail waiters are woken; threads
// in waitForConnect sleep on, as a later attempt may still succeed. The connection may be null
// here.
void OvRobot::failedConnect()
{
  myAsyncConnectFlag = false;
  myBlockingConnectRun = false;
  OvLog::log(OvLog::Terse, "Failed to connect to robot.");
  myConnected = false;
  invokeList(myFailedConnectCBList);
  if (myConn != nullptr)
    myConn->close();
  wakeAllConnOrFailWaitingThreads();
}

// Returns true at once if there is nothing to disconnect, otherwise whether the close command was
// sent and the device closed.
bool OvRobot::disconnect()
{
  if (!myConnected && !myConnecting)
    return true;
  OvLog::log(OvLog::Terse, "Disconnecting from robot.");
  myNoTimeWarningThisCycle = true;
  // Runs while the robot still counts as connected and before the close command, so callbacks can
  // still send. A robot that was only settling skips them.
  if (myConnected)
    invokeList(myDisconnectNormallyCBList);
  myConnected = false;
  myConnecting = false;
  const bool sent = comInt(2, 1);
  OvUtil::sleep(1000);
  if (!sent)
  {
    if (myConn != nullptr)
      myConn->close();
    return false;
  }
  // The send needs a connection, so there is one here.
  const bool closed = myConn->close();
  OvSerialConnection *serial = dynamic_cast<OvSerialConnection *>(myConn);
  if (serial != nullptr && myPreviousBaud > 0)
    serial->setBaud(myPreviousBaud);
  return closed;
}

// Unlike disconnect, it clears the flag before the callbacks and sends no close command to the
// controller.
void OvRobot::dropConnection()
{
  if (!myConnected)
    return;
  OvLog::log(OvLog::Terse, "Lost connection to the robot because of error.");
  myConnected = false;
  invokeList(myDisconnectOnErrorCBList);
  if (myConn != nullptr)
    myConn->close();
}

// Only resets flags: no callbacks run, nothing is sent, and the device stays open.
void OvRobot::cancelConnection()
{
  OvLog::log(OvLog::Verbose, "Cancelled connection to the robot because of command.");
  myConnected = false;
  myConnecting = false;
  myNoTimeWarningThisCycle = true;
}

void OvRobot::resetConnectionState()
{
  myConnected = false;
  myConnecting = false;
  myLastPacketReceivedTime.setToNow();
  myLastOdometryReceivedTime.setToNow();
  myRobotLengthFront = 0;
  myRobotLengthRear = 0;
  // The old reader leaves the robot's lists before the new one joins them.
  myConfigReader.reset();
  // A single reset with the new reader would construct it while the old one was still registered.
  // The new reader starts without a packet, so the next attempt asks for the configuration again.
  myConfigReader.reset(new OvRobotConfigPacketReader(this));
}

// --- Waits ---

namespace
{
// Waits on cond in short slices until done() holds or msecs (0: no limit)
// pass; a broadcast that came before the wait began is not lost that way.
template <typename Done>
int waitSliced(OvCondition &cond, unsigned int msecs, Done done)
{
  // Returns 0 when done, otherwise the timeout or error status. A limit of 250 ms gives waits of
  // at most 100, 100 and 50 ms, with done() checked before each and once more at the end.
  const unsigned int slice = 100;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
  while (!done())
  {
    unsigned int waitMs = slice;
    if (msecs != 0)
    {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0)
        return OvCondition::STATUS_WAIT_TIMEDOUT;
      if (left < static_cast<long>(waitMs))
        waitMs = static_cast<unsigned int>(left);
    }
    const int ret = cond.timedWait(waitMs);
    // A slice that times out only leads to another check; other errors end the wait.
    if (ret != 0 && ret != OvCondition::STATUS_WAIT_TIMEDOUT)
      return ret;
  }
  return 0;
}
} // namespace

OvRobot::WaitResult OvRobot::waitForConnect(unsigned int msecs)
{
  if (myConnected)
    return WAIT_CONNECTED;
  // Comparing the counter with this copy shows a wake that happened between two slices, even if no
  // connection came of it.
  const unsigned int wakes = myConnWakes;
  const int ret =
      waitSliced(myConnectCond, msecs, [&] { return myConnected || myConnWakes != wakes; });
  if (ret == 0)
    // Woken without a connection (the robot was told to stop): no success.
    return myConnected ? WAIT_CONNECTED : WAIT_INTR;
  if (ret == OvCondition::STATUS_WAIT_TIMEDOUT)
    return WAIT_TIMEDOUT;
  if (ret == OvCondition::STATUS_WAIT_INTR)
    return WAIT_INTR;
  OvLog::log(OvLog::Normal, "OvRobot::waitForConnect: Unknown error while waiting.");
  return WAIT_FAIL;
}

OvRobot::WaitResult OvRobot::waitForConnectOrConnFail(unsigned int msecs)
{
  if (myConnected)
    return WAIT_CONNECTED;
  const unsigned int wakes = myConnOrFailWakes;
  // madeConnection and failedConnect raise this counter as their last step, so their callbacks
  // have run by the time the wait ends.
  const int ret = waitSliced(myConnOrFailCond, msecs, [&] { return myConnOrFailWakes != wakes; });
  if (ret == 0)
    return myConnected ? WAIT_CONNECTED : WAIT_FAILED_CONN;
  if (ret == OvCondition::STATUS_WAIT_TIMEDOUT)
    return WAIT_TIMEDOUT;
  if (ret == OvCondition::STATUS_WAIT_INTR)
    return WAIT_INTR;
  OvLog::log(OvLog::Normal, "OvRobot::waitForConnectOrConnFail: Unknown error while waiting.");
  return WAIT_FAIL;
}

void OvRobot::wakeAllConnWaitingThreads()
{
  // Counted before the broadcast, so a woken thread finds the change when it checks.
  ++myConnWakes;
  myConnectCond.broadcast();
}

void OvRobot::wakeAllConnOrFailWaitingThreads()
{
  ++myConnOrFailWakes;
  myConnOrFailCond.broadcast();
}

// --- Callback lists ---

bool OvRobot::addToList(std::list<OvFunctor *> &list, OvFunctor *functor, int position,
                        const char *message)
{
  // Position 1 is the front and 2 the back. The list stores the bare pointer, so the functor must
  // outlive its entry, and one added twice runs twice.
  if (position == 1)
    list.push_front(functor);
  else if (position == 2)
    list.push_back(functor);
  else
  {
    OvLog::log(OvLog::Terse, "%s", message);
    return false;
  }
  return true;
}

// A callback must not remove itself from the list being run, since the loop still needs its entry
// to move on.
void OvRobot::invokeList(const std::list<OvFunctor *> &list)
{
  for (OvFunctor *functor : list)
    functor->invoke();
}

// Settle callbacks run once the handshake is through, before the robot counts as connected.
void OvRobot::addSettleCallback(OvFunctor *functor, int position)
{
  addToList(mySettleCBList, functor, position, "OvRobot::addSettleCallback: Invalid position.");
}

void OvRobot::remSettleCallback(OvFunctor *functor)
{
  // Takes out every entry with this pointer, and does nothing if there is none; the other removers
  // work alike.
  mySettleCBList.remove(functor);
}

void OvRobot::addConnectCallback(OvFunctor *functor, int position)
{
  addToList(myConnectCBList, functor, position, "OvRobot::addConnectCallback: Invalid position.");
}

void OvRobot::remConnectCallback(OvFunctor *functor)
{
  myConnectCBList.remove(functor);
}

void OvRobot::addFailedCallback(OvFunctor *functor, int position)
{
  addToList(myFailedConnectCBList, functor, position,
            "OvRobot::addFailedCallback: Invalid position.");
}

void OvRobot::remFailedCallback(OvFunctor *functor)
{
  myFailedConnectCBList.remove(functor);
}

void OvRobot::addDisconnectNormallyCB(OvFunctor *functor, int position)
{
  addToList(myDisconnectNormallyCBList, functor, position,
            "OvRobot::addDisconnectNormallyCB: Invalid position.");
}

void OvRobot::remDisconnectNormallyCB(OvFunctor *functor)
{
  myDisconnectNormallyCBList.remove(functor);
}

void OvRobot::addDisconnectOnErrorCB(OvFunctor *functor, int position)
{
  addToList(myDisconnectOnErrorCBList, functor, position,
            "OvRobot::addDisconnectOnErrorCB: Invalid position");
}

void OvRobot::remDisconnectOnErrorCB(OvFunctor *functor)
{
  myDisconnectOnErrorCBList.remove(functor);
}
