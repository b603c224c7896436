/*
 * Turns command ids and their arguments into named requests to a robot's server. The constructor
 * fills a table of request names and notes which commands the server lists; each sendCommand form
 * then accepts a fixed set of ids, writes its arguments into a packet in wire order and passes it
 * to sendRequest, which does the last checks. A command is recorded as the last one sent only
 * after its requests went out. The reply to the message of the day comes back through a handler
 * and is posted as a completion event. The mutex guards the tables and the client pointer, which
 * destroy() clears.
 */
#include "OvQClientRobotCommander.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvMath.h"
#include "OvNetPacket.h"
#include "OvQAssert.h"
#include "OvQClientRobotCommanderImpl.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QVariant>

#include <cmath>
#include <limits>

namespace
{
typedef OvQRobotCommands C;

/// The command table: request and second request of each id.
struct CommandRequests
{
  int id;
  // The name under which the client base looks the request up and sends it.
  const char *request;
  // Null where the command is a single request.
  const char *secondRequest;
};

// A name may serve several ids: "switchToRoute" opens three commands, which differ in their second
// request. An id without a row gets an empty request name, and so cannot be sent through the id
// forms.
const CommandRequests kCommandTable[] = {
  {C::STOP, "stop", nullptr},
  {C::HOME, "home", nullptr},
  {C::FOLLOW, "follow", nullptr},
  {C::WANDER, "wander", nullptr},
  {C::TOUR_GOALS, "tourGoals", nullptr},
  {C::DOCK, "dock", nullptr},
  {C::UNDOCK, "undock", nullptr},
  {C::DRIVE, "driveJoystick", nullptr},
  {C::RATIO_DRIVE, "ratioDrive", nullptr},
  {C::GO_TO_POINT, "gotoPose", nullptr},
  {C::GO_TO_GOAL, "gotoGoal", nullptr},
  {C::PATROL_ROUTE, "switchToRoute", "patrol"},
  {C::PATROL_ROUTE_WITH_COUNT, "patrolRouteCount", nullptr},
  {C::PATROL_ROUTE_FROM_INDEX, "patrolRouteFromIndex", nullptr},
  {C::RESUME_PATROL_ROUTE, "resumePatrolRoute", nullptr},
  {C::GO_TO_ROUTE_GOAL, "switchToRoute", "gotoRouteGoal"},
  {C::GO_TO_INDEXED_ROUTE_GOAL, "switchToRoute", "gotoIndexedRouteGoal"},
  {C::CALL_TO_DELIVER, "simpleCall", "simpleCallState"},
  {C::CHANGE_DELIVERY, "simpleCallChange", "simpleCallState"},
  {C::CANCEL_DELIVERY, "simpleCallCancel", "simpleCallState"},
  {C::PAUSE_SCHEDULER, "pauseScheduler", nullptr},
  {C::RESUME_SCHEDULER, "resumeScheduler", nullptr},
  {C::SET_SAFE_DRIVE, "setSafeDrive", "getSafeDrive"},
  {C::RESET_TO_HOME, "resetToHome", nullptr},
  {C::RELOAD_CONFIG, "reloadConfig", nullptr},
  {C::LOCALIZE_TO_POINT, "localizeToPose", nullptr},
  {C::CANCEL_WAIT, "waitCancel", nullptr},
  {C::CANCEL_PAUSE, "pauseCancel", nullptr},
  {C::ENABLE_MOTORS, "enableMotors", nullptr},
  {C::SET_AUTO_DOCK, "setAutoDock", "getAutoDock"},
  {C::SHUTDOWN, "shutdownRobot", nullptr},
  {C::START_MAPPING, "mappingStart", nullptr},
  {C::STOP_MAPPING, "mappingEnd", nullptr},
  {C::SET_MOTD, "setMOTD", nullptr},
  {C::SET_SELF_IDENTIFIER, "identSetSelfIdentifier", nullptr},
  {C::SET_HERE_GOAL, "identSetHereGoal", nullptr},
  {C::AUDIO_SAY, "netSay", nullptr},
};

// Has to equal the name in the SET_MOTD row, since the reply handler is attached under this name
// while the request goes out under the table's.
const char *const kMotdRequest = "setMOTD";

/// A value bound for a narrower wire field is held at the field's ends
/// instead of wrapping to the other sign.
std::int16_t saturate16(int value)
{
  // For example 40000 becomes 32767, where a plain cast would give -25536.
  if (value > std::numeric_limits<std::int16_t>::max())
    return std::numeric_limits<std::int16_t>::max();
  if (value < std::numeric_limits<std::int16_t>::min())
    return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(value);
}

// Texts travel as Latin-1, so characters outside that set do not survive the conversion.
QByteArray wire(const QString &text)
{
  return text.toLatin1();
}

/// Writes a text field (a null text as an empty one).
void writeText(OvNetPacket &packet, const QString &text)
{
  // constData() of a null byte array still points at a terminating zero, so no null pointer
  // reaches the packet.
  packet.strToBuf(wire(text).constData());
}

// The pointer lives only as long as the bytes. chars(wire(x)) is therefore good within one full
// expression, such as a call's argument list, and must not be stored.
const char *chars(const QByteArray &bytes)
{
  return bytes.constData();
}
} // namespace

OvQClientRobotCommander::OvQClientRobotCommander(int robotId, const QString &name,
                                                 OvClientBase *client)
  : OvQRobotCommander(robotId),
    myClient(client),
    myName(name.isNull() ? QString("") : name),
    myIsPolling(false),
    myIsAlwaysPolling(false),
    myImpl(new Impl)
{
  // Without a client the tables stay empty, so isCommandAvailable answers false for the ids and no
  // signal is connected.
  if (!OVQ_ASSERT(myClient != NULL))
    return;

  // The key is kept for the delivery commands and never logged.
  myClient->copySessionKey(myImpl->myCommandKey);
  qDebug("OvQClientRobotCommander::ctor(%s) got cmd key", chars(wire(myName)));

  for (const CommandRequests &entry : kCommandTable)
  {
    myImpl->myRequests[entry.id] = QString::fromLatin1(entry.request);
    if (entry.secondRequest != nullptr)
      myImpl->mySecondRequests[entry.id] = QString::fromLatin1(entry.secondRequest);
  }

  // Needs the request tables filled above. A command with two requests counts as available only if
  // the server lists both: PATROL_ROUTE needs "switchToRoute" and "patrol". Ids that fail are left
  // out of the map, which reads as unavailable.
  for (int id = 0; id < COMMAND_COUNT; ++id)
  {
    const QString request = getPacketName(id);
    const QString second = getSecondPacketName(id);
    if (!request.isEmpty() && myClient->hasData(chars(wire(request))) &&
        (second.isEmpty() || myClient->hasData(chars(wire(second)))))
      myImpl->myAvailable[id] = true;
  }

  // A robot without a toolkit is accepted; the camera collection is then left as Impl set it up.
  if (OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId))
    myImpl->myCameraCollection = toolkit->getCameraCollectionData();

  setUpModes();

  // With this object as the receiver, Qt drops the connection when the commander is destroyed.
  connect(OvQEnv::getIt(), &OvQEnv::currentRobotIdChanged, this,
          &OvQClientRobotCommander::handleCurrentRobotIdChanged);
}

OvQClientRobotCommander::~OvQClientRobotCommander()
{
  // Normally destroy() has already taken the handlers off the client.
  if (myClient != nullptr)
    myImpl->myHandlers.detach(myClient);
}

// --- Tables ---

bool OvQClientRobotCommander::isCommandAvailable(int commandId)
{
  QMutexLocker locker(&myMutex);
  auto found = myImpl->myAvailable.find(commandId);
  // An id missing from the map is unavailable, the opposite default to the one in
  // isCommandEnabled.
  return found != myImpl->myAvailable.end() && found->second;
}

bool OvQClientRobotCommander::isCommandEnabled(int commandId)
{
  if (!isCommandAvailable(commandId))
    return false;
  QMutexLocker locker(&myMutex);
  auto found = myImpl->myEnabled.find(commandId);
  // An available command is enabled unless an entry says otherwise, so myEnabled needs to hold
  // just the exceptions.
  return found == myImpl->myEnabled.end() || found->second;
}

// Changes the name alone; the availability worked out in the constructor is not looked up again.
// An empty name makes the id forms of sendCommand refuse the command.
void OvQClientRobotCommander::setPacketName(int commandId, const QString &requestName)
{
  QMutexLocker locker(&myMutex);
  myImpl->myRequests[commandId] = requestName;
}

void OvQClientRobotCommander::setSecondPacketName(int commandId, const QString &requestName)
{
  QMutexLocker locker(&myMutex);
  myImpl->mySecondRequests[commandId] = requestName;
}

QString OvQClientRobotCommander::getPacketName(int commandId)
{
  QMutexLocker locker(&myMutex);
  auto found = myImpl->myRequests.find(commandId);
  // The empty string stands for "no request", and callers test for it with isEmpty().
  return found != myImpl->myRequests.end() ? found->second : QString("");
}

QString OvQClientRobotCommander::getSecondPacketName(int commandId)
{
  QMutexLocker locker(&myMutex);
  auto found = myImpl->mySecondRequests.find(commandId);
  // An empty result marks a command with a single request, which the sendCommand forms use to skip
  // the check of the pair.
  return found != myImpl->mySecondRequests.end() ? found->second : QString("");
}

// First requests are searched before second ones. For a name shared by several commands, such as
// "simpleCallState", the id met first in the table is returned, so the answer does not identify
// one command. A name in neither table gives -1.
int OvQClientRobotCommander::findCommandId(const QString &requestName)
{
  QMutexLocker locker(&myMutex);
  for (const auto &entry : myImpl->myRequests)
    if (entry.second == requestName)
      return entry.first;
  for (const auto &entry : myImpl->mySecondRequests)
    if (entry.second == requestName)
      return entry.first;
  return -1;
}

bool OvQClientRobotCommander::isTraceCommands()
{
  QMutexLocker locker(&myMutex);
  return myImpl->myIsTraceCommands;
}

void OvQClientRobotCommander::setTraceCommands(bool isTrace)
{
  QMutexLocker locker(&myMutex);
  myImpl->myIsTraceCommands = isTrace;
}

// --- Sending helpers ---

QString OvQClientRobotCommander::acceptedRequest(int commandId, std::initializer_list<int> acceptedIds,
                                                 bool *hasClient)
{
  // getPacketName below locks myMutex again on the same thread, so the mutex has to be a recursive
  // one.
  QMutexLocker locker(&myMutex);
  *hasClient = OVQ_ASSERT(myClient != NULL);
  if (!*hasClient)
    return QString();
  // The list holds the ids whose arguments fit the calling form. An id sent through another form,
  // such as DRIVE without its two values, gets an empty name and nothing goes out.
  for (int id : acceptedIds)
    if (id == commandId)
      return getPacketName(commandId);
  return QString();
}

// Whether both requests of a command are listed, so that neither goes out
// alone; a single request is checked as it is sent.
bool OvQClientRobotCommander::isListed(const QString &requestName, const QString &secondName)
{
  // The pointer is copied under the lock and used after it, so the lock is not held while the
  // client base is asked. sendRequest does the same.
  lock("isListed");
  OvClientBase *client = myClient;
  unlock("isListed");
  if (client == nullptr || requestName.isEmpty())
    return false;
  if (!client->hasData(chars(wire(requestName))))
    return false;
  return secondName.isEmpty() || client->hasData(chars(wire(secondName)));
}

// The last step of each sendCommand form. It returns false without sending for an invalid packet,
// a missing client, an empty name or a name the server does not list, and otherwise returns what
// requestOnce says. A null packet skips the payload check.
bool OvQClientRobotCommander::sendRequest(const QString &requestName, OvNetPacket *packet,
                                          bool isQuiet)
{
  // A payload that did not fit its packet (a text longer than a packet
  // holds) never goes out in part.
  if (packet != nullptr && !packet->isValid())
    return false;
  lock("sendRequest");
  OvClientBase *client = myClient;
  unlock("sendRequest");
  if (client == nullptr || requestName.isEmpty())
    return false;
  // Held in a variable because both the lookup and the send need the bytes.
  const QByteArray name = wire(requestName);
  // The client base would send a name it does not know under command
  // number 0, which the server cannot tell from any other.
  if (!client->hasData(name.constData()))
    return false;
  return client->requestOnce(name.constData(), packet, isQuiet);
}

void OvQClientRobotCommander::logStatus(const QString &text)
{
  OvLog::logPlain(OvLog::Normal, chars(wire(text)));
}

// --- The sendCommand forms ---

bool OvQClientRobotCommander::sendCommand(int commandId)
{
  bool hasClient = false;
  const QString request =
      acceptedRequest(commandId, {C::STOP, C::HOME, C::FOLLOW, C::WANDER, C::TOUR_GOALS, C::DOCK,
                                  C::UNDOCK, C::PAUSE_SCHEDULER, C::RESET_TO_HOME,
                                  C::RELOAD_CONFIG, C::CANCEL_WAIT, C::CANCEL_PAUSE,
                                  C::ENABLE_MOTORS, C::SHUTDOWN, C::STOP_MAPPING},
                      &hasClient);
  if (request.isEmpty())
    return false;
  // These commands carry no arguments, so the packet goes out empty.
  OvNetPacket packet;
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s", chars(wire(myName)), chars(wire(request)));
  // Reached only after a successful send; a refused command leaves the earlier one recorded as the
  // last.
  setLastCommandSent(commandId);
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, const QString &text)
{
  bool hasClient = false;
  const QString request = acceptedRequest(
      commandId, {C::GO_TO_GOAL, C::PATROL_ROUTE, C::RESUME_PATROL_ROUTE, C::START_MAPPING,
                  C::SET_MOTD, C::SET_SELF_IDENTIFIER, C::SET_HERE_GOAL, C::AUDIO_SAY},
      &hasClient);
  const QString second = getSecondPacketName(commandId);
  // Of the ids accepted here the table gives only PATROL_ROUTE a second request. Both names are
  // checked before anything is sent, so the route is not switched on a server that lacks "patrol".
  if (request.isEmpty() || (!second.isEmpty() && !isListed(request, second)))
    return false;
  OvNetPacket packet;
  writeText(packet, text);
  // Tested ahead of the handler set-up below, so that a text too long for a packet does not leave
  // a handler registered for a request that is never sent.
  if (!packet.isValid())
    return false;

  if (commandId == C::SET_MOTD)
  {
    // Keeps a handler from being attached for a request that the server does not list.
    if (!isListed(request))
      return false;
    // The reply completes the command: its handler is there before the
    // first request goes out, and stays until destroy().
    lock("sendCommand");
    // The handler is added once: the first message of the day registers it, and later ones find it
    // and skip both add and attach.
    const bool isFirst = myClient != nullptr && myImpl->myHandlers.find(kMotdRequest) == nullptr;
    if (isFirst)
      myImpl->myHandlers.add(kMotdRequest, this, &OvQClientRobotCommander::handleSetMotdReply);
    OvClientBase *client = myClient;
    unlock("sendCommand");
    if (isFirst && client != nullptr)
      myImpl->myHandlers.attach(client, kMotdRequest);
  }

  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s)", chars(wire(myName)),
        chars(wire(request)), chars(wire(text)));

  // "patrol" goes out with an empty packet and names no route itself, so it has to follow the
  // "switchToRoute" request that carried the name.
  if (commandId == C::PATROL_ROUTE)
  {
    OvNetPacket patrol;
    if (!sendRequest(second, &patrol))
      return false;
    OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s", chars(wire(myName)), chars(wire(second)));
  }
  // The message of the day and spoken text are sent without replacing the last command, so that
  // still names the command sent before them.
  if (commandId != C::SET_MOTD && commandId != C::AUDIO_SAY)
    setLastCommandSent(commandId);

  switch (commandId)
  {
  case C::GO_TO_GOAL:
    logStatus(QString("Going to goal ") + text);
    break;
  case C::PATROL_ROUTE:
    logStatus(QString("Patrolling ") + text);
    break;
  case C::RESUME_PATROL_ROUTE:
    logStatus(QString("Resuming patrol of ") + text);
    break;
  case C::START_MAPPING:
    logStatus(QString("Starting map ") + text);
    break;
  case C::SET_MOTD:
    logStatus(QString("Set Message of the Day ") + text);
    break;
  case C::SET_SELF_IDENTIFIER:
    logStatus(QString("Set self ID ") + text);
    break;
  case C::SET_HERE_GOAL:
    logStatus(QString("Set nearest goal ") + text);
    break;
  // Reached for AUDIO_SAY, the one accepted id that writes no status line.
  default:
    break;
  }
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, const QString &text, const QString &text2)
{
  bool hasClient = false;
  const QString request = acceptedRequest(
      commandId, {C::GO_TO_ROUTE_GOAL, C::CALL_TO_DELIVER, C::CHANGE_DELIVERY, C::CANCEL_DELIVERY},
      &hasClient);
  const QString second = getSecondPacketName(commandId);
  // Each id accepted here has a second request in the table: "gotoRouteGoal" for the route goal
  // and "simpleCallState" for the three delivery commands.
  if (request.isEmpty() || (!second.isEmpty() && !isListed(request, second)))
    return false;

  if (commandId == C::GO_TO_ROUTE_GOAL)
  {
    // Both requests are written before the first goes: a goal that does
    // not fit must not leave the route switched alone.
    OvNetPacket route;
    writeText(route, text);
    OvNetPacket goal;
    writeText(goal, text2);
    if (!route.isValid() || !goal.isValid())
      return false;
    if (!sendRequest(request, &route))
      return false;
    OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s)", chars(wire(myName)),
          chars(wire(request)), chars(wire(text)));
    // The goal's packet holds no route, so it relies on the route switch having gone first.
    if (!sendRequest(second, &goal))
      return false;
    OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s)", chars(wire(myName)),
          chars(wire(second)), chars(wire(text2)));
    setLastCommandSent(commandId);
    logStatus(QString("Going to goal ") + text2 + " in route " + text);
    return true;
  }

  // The delivery commands: both places and the connection's command key.
  OvNetPacket packet;
  // The order on the wire is first place, second place, then the key as a block of
  // CLIENT_KEY_LENGTH bytes. If the texts leave too little room, the packet turns invalid and
  // sendRequest refuses it.
  writeText(packet, text);
  writeText(packet, text2);
  {
    // The lock covers just the copy of the key into the packet and is released before the send.
    QMutexLocker locker(&myMutex);
    packet.dataToBuf(myImpl->myCommandKey, OvClientBase::CLIENT_KEY_LENGTH);
  }
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s, %s)", chars(wire(myName)),
        chars(wire(request)), chars(wire(text)), chars(wire(text2)));
  // Recorded before the state request, whose result is ignored, so a failed query does not turn a
  // sent delivery command into a failure.
  setLastCommandSent(commandId);
  // The state request only asks the server to tell the new delivery state;
  // the command itself went out.
  OvNetPacket state;
  sendRequest(second, &state);

  switch (commandId)
  {
  case C::CALL_TO_DELIVER:
    logStatus(QString("Call to deliver from ") + text + " to " + text2);
    break;
  case C::CHANGE_DELIVERY:
    logStatus(QString("Changing ") + text + " delivery destination to " + text2);
    break;
  case C::CANCEL_DELIVERY:
    logStatus(QString("Cancelling delivery from ") + text + " to " + text2);
    break;
  default:
    break;
  }
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, const QString &text, const QString &text2,
                                          int value)
{
  bool hasClient = false;
  const QString request = acceptedRequest(commandId, {C::GO_TO_INDEXED_ROUTE_GOAL}, &hasClient);
  const QString second = getSecondPacketName(commandId);
  if (request.isEmpty() || (!second.isEmpty() && !isListed(request, second)))
    return false;

  // The index has a two-byte field: -40000 is sent as -32768. The trace and the status line print
  // this held value, not the caller's.
  const std::int16_t index = saturate16(value);
  // Both requests are written before the first goes, as for the route goal.
  OvNetPacket route;
  writeText(route, text);
  OvNetPacket goal;
  writeText(goal, text2);
  // The index follows the goal's name in the same packet; the route travels alone in the first
  // one.
  goal.byte2ToBuf(index);
  if (!route.isValid() || !goal.isValid())
    return false;
  if (!sendRequest(request, &route))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s)", chars(wire(myName)),
        chars(wire(request)), chars(wire(text)));
  if (!sendRequest(second, &goal))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s, %i)", chars(wire(myName)),
        chars(wire(second)), chars(wire(text2)), static_cast<int>(index));
  setLastCommandSent(commandId);
  logStatus(QString("Going to goal ") + text2 + " (index #" + QString::number(index) +
            ") in route " + text);
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, const QString &text, const QString &text2,
                                          int value, int value2)
{
  bool hasClient = false;
  const QString request = acceptedRequest(commandId, {C::PATROL_ROUTE_FROM_INDEX}, &hasClient);
  if (request.isEmpty())
    return false;

  // (route, goal, index, count) go out as route, count, goal, index.
  const std::int16_t index = saturate16(value);
  // The count has a four-byte field and is sent as given, while the index beside it is held to 16
  // bits.
  const int count = value2;
  OvNetPacket packet;
  writeText(packet, text);
  packet.byte4ToBuf(count);
  writeText(packet, text2);
  packet.byte2ToBuf(index);
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s, %s, %i, %i)", chars(wire(myName)),
        chars(wire(request)), chars(wire(text)), chars(wire(text2)), static_cast<int>(index), count);
  setLastCommandSent(commandId);
  logStatus(QString("Patrolling route ") + text + " starting at " + text2 + " (index #" +
            QString::number(index) + ") count = " + QString::number(count));
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, const QString &text, int value)
{
  bool hasClient = false;
  const QString request = acceptedRequest(commandId, {C::PATROL_ROUTE_WITH_COUNT}, &hasClient);
  if (request.isEmpty())
    return false;

  OvNetPacket packet;
  writeText(packet, text);
  // Four bytes wide, so the count needs no saturating.
  packet.byte4ToBuf(value);
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s (%s, %i)", chars(wire(myName)),
        chars(wire(request)), chars(wire(text)), value);
  setLastCommandSent(commandId);
  logStatus(QString::asprintf("Patrolling %s %i time(s)", chars(wire(text)), value));
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, bool isOn)
{
  bool hasClient = false;
  const QString request = acceptedRequest(
      commandId, {C::RESUME_SCHEDULER, C::SET_SAFE_DRIVE, C::SET_AUTO_DOCK}, &hasClient);
  const QString second = getSecondPacketName(commandId);
  // RESUME_SCHEDULER has no second request and passes on its first name alone; the two settings
  // need both their set and get requests listed.
  if (request.isEmpty() || (!second.isEmpty() && !isListed(request, second)))
    return false;

  OvNetPacket packet;
  // The flag is sent as a single byte, 1 or 0.
  packet.uByteToBuf(isOn ? 1 : 0);
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%i)", chars(wire(myName)),
        chars(wire(request)), isOn ? 1 : 0);
  setLastCommandSent(commandId);
  if (!second.isEmpty())
  {
    // Asks the server for the setting as it now stands.
    OvNetPacket query;
    // The result is ignored: the setting has already gone out, and a failed query does not undo
    // it.
    sendRequest(second, &query);
  }
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, int value, int value2)
{
  bool hasClient = false;
  const QString request = acceptedRequest(commandId, {C::DRIVE, C::GO_TO_POINT}, &hasClient);
  if (request.isEmpty())
    return false;

  OvNetPacket packet;
  // These two hold the values as they go on the wire, so the trace below shows what was sent and
  // not the order of the parameters.
  int first = value;
  int next = value2;
  if (commandId == C::DRIVE)
  {
    // (rotational, translational) go out as translational, rotational.
    first = saturate16(value2);
    // With value 10 and value2 40000 the packet holds 32767 and then 10, each in two bytes.
    next = saturate16(value);
    packet.byte2ToBuf(static_cast<std::int16_t>(first));
    packet.byte2ToBuf(static_cast<std::int16_t>(next));
  }
  else
  {
    // A point keeps the callers' order and gets four bytes a value, so 50000 passes unchanged
    // where a drive value would be held at 32767.
    packet.byte4ToBuf(first);
    packet.byte4ToBuf(next);
  }
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%i, %i)", chars(wire(myName)),
        chars(wire(request)), first, next);
  setLastCommandSent(commandId);
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, int value, int value2, int value3)
{
  bool hasClient = false;
  // GO_TO_POINT is accepted here as well as in the two-value form; this form adds a third
  // four-byte value to the same request.
  const QString request =
      acceptedRequest(commandId, {C::GO_TO_POINT, C::LOCALIZE_TO_POINT}, &hasClient);
  if (request.isEmpty())
    return false;

  OvNetPacket packet;
  packet.byte4ToBuf(value);
  packet.byte4ToBuf(value2);
  packet.byte4ToBuf(value3);
  if (!sendRequest(request, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%i, %i, %i)", chars(wire(myName)),
        chars(wire(request)), value, value2, value3);
  setLastCommandSent(commandId);
  return true;
}

bool OvQClientRobotCommander::sendCommand(int commandId, double value, double value2,
                                          double value3, double value4)
{
  bool hasClient = false;
  const QString request = acceptedRequest(commandId, {C::RATIO_DRIVE}, &hasClient);
  if (request.isEmpty())
    return false;

  const double values[4] = {value, value2, value3, value4};
  bool isRepeat = false;
  {
    QMutexLocker locker(&myMutex);
    // The first command is never a repetition, since nothing has been sent yet to compare with.
    isRepeat = myImpl->myIsRatioDriveSent;
    // Stops at the first value that differs by more than epsilon. The comparison is with the
    // stored values, which a repetition does not update, so small steps add up until they count as
    // a change.
    for (int i = 0; i < 4 && isRepeat; ++i)
      if (std::fabs(values[i] - myImpl->myRatioDrive[i]) > OvMath::epsilon())
        isRepeat = false;
    if (!isRepeat)
    {
      // Stored before the send, but myIsRatioDriveSent is set only after one succeeds. If the very
      // first send fails, the same values still count as new on the next try.
      for (int i = 0; i < 4; ++i)
        myImpl->myRatioDrive[i] = values[i];
      // New values allow the next run of repetitions to be traced once again.
      myImpl->myIsRatioRepeatReported = false;
    }
  }

  OvNetPacket packet;
  for (double each : values)
    packet.doubleToBuf(each);
  // A repetition goes out without the client base's log line.
  if (!sendRequest(request, &packet, isRepeat))
    return false;

  bool isTraceRepeat = false;
  {
    QMutexLocker locker(&myMutex);
    myImpl->myIsRatioDriveSent = true;
    // Only the first repetition of a run is traced: of three equal commands the first gives the
    // full line, the second the "is repeating..." line and the third none.
    if (isRepeat && !myImpl->myIsRatioRepeatReported)
    {
      myImpl->myIsRatioRepeatReported = true;
      isTraceRepeat = true;
    }
  }
  // The macro stands unbraced between if and else, so it has to expand to a single statement for
  // the else to bind here.
  if (!isRepeat)
    OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%f, %f, %f, %f)", chars(wire(myName)),
          chars(wire(request)), value, value2, value3, value4);
  else if (isTraceRepeat)
    OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%f, %f, %f, %f) is repeating...",
          chars(wire(myName)), chars(wire(request)), value, value2, value3, value4);
  setLastCommandSent(commandId);
  return true;
}

// --- Custom commands ---

bool OvQClientRobotCommander::sendCommand(const QString &customName)
{
  // A custom name has no table row and no list of accepted ids; the check that the server lists it
  // is left to sendRequest.
  lock("sendCommand");
  const bool hasClient = OVQ_ASSERT(myClient != NULL);
  unlock("sendCommand");
  if (!hasClient)
    return false;
  OvNetPacket packet;
  if (!sendRequest(customName, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s", chars(wire(myName)),
        chars(wire(customName)));
  // Custom commands share this one id, so the last command tells that one was sent but not which.
  setLastCommandSent(CUSTOM_COMMAND_ID);
  return true;
}

bool OvQClientRobotCommander::sendCommand(const QString &customName, const QString &param)
{
  lock("sendCommand");
  const bool hasClient = OVQ_ASSERT(myClient != NULL);
  unlock("sendCommand");
  if (!hasClient)
    return false;
  OvNetPacket packet;
  // The parameter is a single text field. One too long for the packet makes sendRequest refuse the
  // command.
  writeText(packet, param);
  if (!sendRequest(customName, &packet))
    return false;
  OVQ_TRACE_COMMAND("OvQClientRobotCommander::sendCommand (%s): %s(%s)", chars(wire(myName)),
        chars(wire(customName)), chars(wire(param)));
  setLastCommandSent(CUSTOM_COMMAND_ID);
  return true;
}

// --- Replies and life cycle ---

void OvQClientRobotCommander::handleSetMotdReply(OvNetPacket *packet)
{
  postCommandComplete(C::SET_MOTD, packet);
}

// Turns a reply into a completion event with the command id and a success flag. A missing reply is
// posted as a failure, so a listener hears of the outcome either way.
void OvQClientRobotCommander::postCommandComplete(int commandId, OvNetPacket *reply)
{
  bool isSuccess = false;
  if (reply != nullptr)
  {
    // Reading starts again from the front, wherever an earlier reader left the position.
    reply->resetRead();
    const std::int8_t result = reply->bufToByte();
    // Validity is tested after the read, so a reply too short to hold the result byte is a failure
    // whatever value came back. With a whole byte, 0 means success and any other value, such as 1
    // or -1, failure.
    isSuccess = reply->isValid() && result == 0;
  }
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_COMMAND_COMPLETE, new QVariant(commandId),
                                             new QVariant(isSuccess)));
}

void OvQClientRobotCommander::destroy()
{
  lock("destroy");
  OvClientBase *client = myClient;
  // Cleared under the lock before the handlers come off, so a command that looks for the client
  // from here on finds none and is refused. A second call finds null and skips the detaching.
  myClient = nullptr;
  unlock("destroy");
  if (client != nullptr)
    myImpl->myHandlers.detach(client);
  // The base class is shut down last, once the reply handler has been taken off the client.
  OvQRobotCommander::destroy();
}
