/*
 * Keeps one robot's status data up to date from its server's packets and from the replies to
 * delivery commands. A table of status types drives it: the constructor enters their handlers, and
 * startProduction() walks the table, asks the server what it offers, attaches the handlers and
 * sends the requests. Each packet handler then works under the producer's lock, opened by
 * beginHandling(), and stores or announces a value only after dropIfCutShort() has let the packet
 * pass. markStatusReceived() collects the first reports and marks the data initialized once no
 * offered type is missing. beginProduction() and beginHandling() return true with the lock held,
 * so their callers must release it.
 */
#include "OvQClientRobotStatusProducer.h"

#include "OvClientBase.h"
#include "OvMapChanger.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientRobotCommander.h"
#include "OvQClientRobotToolkit.h"
#include "OvQRobotCommands.h"

#include <QByteArray>

#include <vector>

namespace {

using PacketMember = void (OvQClientRobotStatusProducer::*)(OvNetPacket *);

/// One status type: its index on the status data, the key of its request
/// interval and handler, its request, and how it is started.
struct StatusType
{
  // Two rows may share one index; it picks the availability and received flags, not the row.
  int index;
  // Key for getRequestInterval() and getPacketName(); it can differ from the request, as locState
  // does from getLocState.
  const char *key;
  const char *request;
  bool isPeriodic;
  // Has an effect only on types that are not periodic; the periodic rows carry false.
  bool isAskOnce;
  PacketMember handler;
};

/// The status types in the order they are started. The completion notice
/// and the delivery state share index 8; both are started, the notice first.
/// Made on first use: one request name comes from another library.
const std::vector<StatusType> &statusTypes()
{
  static const std::vector<StatusType> types = {
    {0, "statusSafeDriveData", "getSafeDrive", true, false, &OvQClientRobotStatusProducer::handleSafeDrivePacket},
    {1, "waitState", "waitState", false, false, &OvQClientRobotStatusProducer::handleWaitStatePacket},
    {2, "pauseState", "pauseState", false, false, &OvQClientRobotStatusProducer::handlePauseStatePacket},
    {3, "pathPlannerStatus", "pathPlannerStatus", true, false,
     &OvQClientRobotStatusProducer::handlePathPlannerStatusPacket},
    {4, "goalName", "goalName", true, false, &OvQClientRobotStatusProducer::handleGoalNamePacket},
    {5, "queryMotors", "queryMotors", false, false, &OvQClientRobotStatusProducer::handleMotorsPacket},
    {6, "locState", "getLocState", true, false, &OvQClientRobotStatusProducer::handleLocStatePacket},
    {7, "autoDockInfo", "getAutoDock", true, false, &OvQClientRobotStatusProducer::handleAutoDockPacket},
    {8, "DeliveryCompleteNotice", "simpleCallCompleted", false, false,
     &OvQClientRobotStatusProducer::handleDeliveryCompletePacket},
    {8, "deliveryState", "simpleCallState", true, false,
     &OvQClientRobotStatusProducer::handleDeliveryStatePacket},
    {9, "modeBusyChanged", "modeBusyChanged", false, true, &OvQClientRobotStatusProducer::handleModeBusyPacket},
    {10, "idleProcessingPending", "idleProcessingPending", false, true,
     &OvQClientRobotStatusProducer::handleIdleProcessingPendingPacket},
    {11, "mapChangeInProgress", OvMapChanger::CHANGES_IN_PROGRESS_PACKET_NAME, false, true,
     &OvQClientRobotStatusProducer::handleMapChangeInProgressPacket},
  };
  return types;
}

/// The delivery commands whose replies the producer reads.
struct CommandReply
{
  int commandId;
  PacketMember handler;
};

const CommandReply COMMAND_REPLIES[] = {
  {OvQRobotCommands::CALL_TO_DELIVER, &OvQClientRobotStatusProducer::handleCallToDeliverPacket},
  {OvQRobotCommands::CHANGE_DELIVERY, &OvQClientRobotStatusProducer::handleChangeDeliveryPacket},
  {OvQRobotCommands::CANCEL_DELIVERY, &OvQClientRobotStatusProducer::handleCancelDeliveryPacket},
};

/// Status texts are read into buffers of this size; a longer one is cut.
constexpr int TEXT_BUFFER_SIZE = 512;

} // namespace

OvQClientRobotStatusProducer::OvQClientRobotStatusProducer(OvClientBase *client)
  : myClient(client), myStatusData(nullptr), myIsInit(false), myRobotId(0)
{
  for (bool &isReceived : myReceived)
    isReceived = false;
  // Handlers are entered for the whole table, whatever the server offers; the client base hears of
  // one only when stopOrAttach() attaches it. beginProduction() relies on finding the entry.
  for (const StatusType &type : statusTypes())
    myTypeHandlers.add(type.request, this, type.handler);
  OVQ_ASSERT(myClient != NULL);
}

OvQClientRobotStatusProducer::~OvQClientRobotStatusProducer() = default;

QString OvQClientRobotStatusProducer::getPacketName(const QString &key)
{
  // Built once, on first use; the initialization of a function's static is
  // safe from any thread.
  static const std::map<QString, QString> keyToRequest = [] {
    std::map<QString, QString> table;
    for (const StatusType &type : statusTypes())
      table[QString::fromLatin1(type.key)] = QString::fromLatin1(type.request);
    return table;
  }();
  auto found = keyToRequest.find(key);
  return found == keyToRequest.end() ? QString() : found->second;
}

// Accepts a data object only while none is attached. The pointer has to be set before
// startProduction(), because beginProduction() gives up on a null one.
void OvQClientRobotStatusProducer::setRobotStatusData(OvQRobotStatusData *statusData)
{
  lock();
  if (!OVQ_ASSERT(myClient != NULL) || !OVQ_ASSERT(statusData != NULL) ||
      !OVQ_ASSERT(myStatusData == NULL))
  {
    unlock();
    return;
  }
  myStatusData = statusData;
  myRobotId = statusData->robotId();
  unlock();

  startProduction(false);

  lock();
  myIsInit = true;
  unlock();
}

void OvQClientRobotStatusProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT(myClient != NULL) || !OVQ_ASSERT(myStatusData != NULL))
  {
    unlock();
    return;
  }
  unlock();
  startProduction(true);
}

void OvQClientRobotStatusProducer::stopProduction()
{
  // Both tables are detached before the lock is taken: a handler that is still running needs that
  // lock to finish, and waiting for it here with the lock held would block both.
  myTypeHandlers.detach(myClient);
  myCommandHandlers.detach(myClient);
  lock();
  OvQRobotStatusData *data = myStatusData;
  // From here beginHandling() and beginProduction() find null and give up; the local copy is kept
  // for the one last call on the data.
  myStatusData = nullptr;
  if (data != nullptr)
    data->clearProducer();
  unlock();
}

void OvQClientRobotStatusProducer::startProduction(bool isRestart)
{
  for (const StatusType &type : statusTypes())
  {
    if (type.isPeriodic)
      startPeriodicProduction(type.index, QString::fromLatin1(type.key), isRestart);
    else
      startBroadcastProduction(type.index, QString::fromLatin1(type.key), isRestart, type.isAskOnce);
  }

  lock();
  if (myStatusData == nullptr)
  {
    unlock();
    return;
  }
  // The types that are only ever announced never hold back initialization.
  markStatusReceived(OvQRobotStatusData::STATUS_BUSY);
  markStatusReceived(OvQRobotStatusData::STATUS_IDLE_PROCESSING);
  markStatusReceived(OvQRobotStatusData::STATUS_MAP_CHANGE);
  const bool isDeliveryOffered = myStatusData->isStatusAvailable(OvQRobotStatusData::STATUS_DELIVERY);
  unlock();

  // Command handlers are attached at the first start only; a restart finds them in place. The
  // calls come after unlock() because addCommandHandler() takes the lock itself.
  if (!isRestart && isDeliveryOffered)
  {
    addCommandHandler(OvQRobotCommands::CALL_TO_DELIVER);
    addCommandHandler(OvQRobotCommands::CANCEL_DELIVERY);
    addCommandHandler(OvQRobotCommands::CHANGE_DELIVERY);
  }
}

// Shared opening of both start methods. On true the lock is still held and the caller must release
// it; on false it is released and the type is skipped. On true, name holds the request name for
// the calls that follow.
bool OvQClientRobotStatusProducer::beginProduction(int index, const QString &typeKey, bool isRestart,
                                                   const char *caller, QByteArray *name)
{
  lock();
  if (myClient == nullptr || myStatusData == nullptr)
  {
    ovqAssertFailed("(myClient != NULL) && (myStatusData != NULL) && (myTypeToCBMap != NULL)", __FILE__,
                    __LINE__);
    unlock();
    return false;
  }
  *name = getPacketName(typeKey).toLatin1();
  // Given up for the question to the client base, then taken again, which is why myStatusData is
  // tested a second time below.
  unlock();
  const bool isOffered = myClient->hasData(name->constData());
  lock();
  if (myStatusData == nullptr)
  {
    unlock();
    return false;
  }
  // The server's answer is stored at the first start only. A restart goes by that stored answer,
  // so a type that was not offered then stays off. For index 8 this call is made twice, last with
  // the answer for simpleCallState.
  if (!isRestart)
    myStatusData->setStatusAvailable(index, isOffered);
  if (!myStatusData->isStatusAvailable(index))
  {
    unlock();
    return false;
  }
  if (myTypeHandlers.find(name->constData()) == nullptr)
  {
    qDebug("OvQClientRobotStatusProducer::%s() cannot find handler for %s", caller, qPrintable(typeKey));
    unlock();
    return false;
  }
  return true;
}

// At the first start the handler must be attached before the request goes out, or an early reply
// would find none. At a restart it is attached already, and the old request is stopped so that the
// new interval can replace it.
void OvQClientRobotStatusProducer::stopOrAttach(const QByteArray &name, bool isRestart)
{
  if (isRestart)
    myClient->stopRequesting(name.constData());
  else
    myTypeHandlers.attach(myClient, name.constData());
}

void OvQClientRobotStatusProducer::startPeriodicProduction(int index, const QString &typeKey, bool isRestart)
{
  QByteArray name;
  if (!beginProduction(index, typeKey, isRestart, "startPeriodicProduction", &name))
    return;
  const int interval = OvQClientRobotToolkit::getRequestInterval(typeKey, myRobotId);
  unlock();

  stopOrAttach(name, isRestart);
  // With an interval of 500 the type is requested at 500. With 0, a restart has just stopped the
  // old request and asks for nothing new, which turns the type off.
  if (interval > 0)
  {
    myClient->requestRepeating(name.constData(), interval);
  }
  else if (!isRestart)
  {
    // Not requested (0), or on change (-1), which a periodic type does not
    // support: it never reports, so it must not hold back initialization.
    lock();
    markStatusReceived(index);
    unlock();
  }
}

void OvQClientRobotStatusProducer::startBroadcastProduction(int index, const QString &typeKey, bool isRestart,
                                                            bool isAskOnce)
{
  QByteArray name;
  if (!beginProduction(index, typeKey, isRestart, "startBroadcastProduction", &name))
    return;
  unlock();

  stopOrAttach(name, isRestart);
  // A request on change brings nothing until the next change; asking once first fetches the value
  // that holds now.
  if (isAskOnce)
    myClient->requestOnce(name.constData());
  myClient->requestRepeating(name.constData(), -1);
}

// Called with the lock held. Counts the type as reported and marks the data initialized once no
// offered type is left waiting; types that are not available do not count.
void OvQClientRobotStatusProducer::markStatusReceived(int index)
{
  if (!OVQ_ASSERT(myStatusData != NULL))
    return;
  if (index < 0 || index >= OvQRobotStatusData::STATUS_TYPE_COUNT)
    return;
  if (!myStatusData->isInitialized())
  {
    if (myReceived[index])
      return;
    myReceived[index] = true;
    // With only types 0 and 6 available, the first report of 0 stops at 6 and returns; the report
    // of 6 then finds nothing missing and falls through.
    for (int i = 0; i < OvQRobotStatusData::STATUS_TYPE_COUNT; ++i)
      if (!myReceived[i] && myStatusData->isStatusAvailable(i))
        return;
  }
  // Also reached directly once the data is initialized, so later reports repeat the call.
  myStatusData->setInitialized(true);
}

void OvQClientRobotStatusProducer::addCommandHandler(int commandId)
{
  OvQClientRobotCommander *robotCommander =
      dynamic_cast<OvQClientRobotCommander *>(OvQRobotCommander::getIt(myRobotId));
  if (!OVQ_ASSERT((robotCommander != NULL) && (myClient != NULL)))
    return;
  if (!robotCommander->isCommandAvailable(commandId))
    return;
  const QByteArray name = robotCommander->getPacketName(commandId).toLatin1();
  // packetName points into name and is good only until this method returns. An empty name becomes
  // null so that the check below catches it.
  const char *packetName = name.isEmpty() ? nullptr : name.constData();
  if (!OVQ_ASSERT(packetName != NULL))
    return;

  lock();
  PacketMember handler = nullptr;
  for (const CommandReply &reply : COMMAND_REPLIES)
    if (reply.commandId == commandId)
      handler = reply.handler;
  if (handler == nullptr)
  {
    qDebug("OvQClientRobotStatusProducer::addCommandHandler() cannot find handler for %i", commandId);
    unlock();
    return;
  }
  myCmdToPacketNameMap[commandId] = packetName;
  myCommandHandlers.add(packetName, this, handler);
  unlock();
  myCommandHandlers.attach(myClient, packetName);
}

// On true the caller holds the lock and must release it on each way out; on false it is released
// already. After stopProduction() myStatusData is null, and a late packet is dropped here.
bool OvQClientRobotStatusProducer::beginHandling(OvNetPacket *packet)
{
  lock();
  if (!OVQ_ASSERT((packet != NULL) && (myStatusData != NULL)))
  {
    unlock();
    return false;
  }
  return true;
}

// To be called after the last read and before the first store. When it returns true it has
// released the lock taken by beginHandling(), so the caller returns without unlocking.
bool OvQClientRobotStatusProducer::dropIfCutShort(OvNetPacket *packet, const char *where)
{
  if (OvQPacketHandlers::isWhole(packet, myRobotId, where))
    return false;
  unlock();
  return true;
}

void OvQClientRobotStatusProducer::handleSafeDrivePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const bool isEnabled = packet->bufToUByte() != 0;
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleSafeDrivePacket()"))
    return;
  myStatusData->setSafeDriveEnabled(isEnabled);
  markStatusReceived(OvQRobotStatusData::STATUS_SAFE_DRIVE);
  unlock();
}

void OvQClientRobotStatusProducer::handleWaitStatePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const int value = packet->bufToByte4();
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleWaitStatePacket()"))
    return;
  // setWaitState() serves both the wait and the pause state; its first argument tells them apart,
  // and handlePauseStatePacket() passes STATUS_PAUSE.
  myStatusData->setWaitState(OvQRobotStatusData::STATUS_WAIT, value);
  markStatusReceived(OvQRobotStatusData::STATUS_WAIT);
  unlock();
}

void OvQClientRobotStatusProducer::handlePauseStatePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const int value = packet->bufToByte4();
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handlePauseStatePacket()"))
    return;
  myStatusData->setWaitState(OvQRobotStatusData::STATUS_PAUSE, value);
  markStatusReceived(OvQRobotStatusData::STATUS_PAUSE);
  unlock();
}

void OvQClientRobotStatusProducer::handlePathPlannerStatusPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  char text[TEXT_BUFFER_SIZE];
  packet->bufToStr(text, sizeof(text));
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handlePathPlannerStatusPacket()"))
    return;
  myStatusData->setPathPlannerStatus(text);
  markStatusReceived(OvQRobotStatusData::STATUS_PATH_PLANNER);
  unlock();
}

void OvQClientRobotStatusProducer::handleGoalNamePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  char text[TEXT_BUFFER_SIZE];
  packet->bufToStr(text, sizeof(text));
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleGoalNamePacket()"))
    return;
  myStatusData->setGoalName(text);
  markStatusReceived(OvQRobotStatusData::STATUS_GOAL_NAME);
  unlock();
}

void OvQClientRobotStatusProducer::handleMotorsPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const int s = packet->bufToUByte();
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleMotorsPacket()"))
    return;
  // A state out of range is not stored and not counted as received, so before initialization the
  // type goes on waiting for a usable packet.
  if (OVQ_ASSERT((s >= 0) && (s < OvQRobotStatusData::MOTORS_STATE_COUNT)))
  {
    myStatusData->setMotorsState(s);
    markStatusReceived(OvQRobotStatusData::STATUS_MOTORS);
  }
  unlock();
}

void OvQClientRobotStatusProducer::handleLocStatePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const int state = packet->bufToUByte();
  const int tempScore = packet->bufToUByte2();
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleLocStatePacket()"))
    return;
  // Both values are checked before either is stored, so that a packet with
  // one bad value changes nothing.
  if (OVQ_ASSERT((state >= 0) && (state < OvQRobotStatusData::LOCALIZATION_STATE_COUNT)) &&
      OVQ_ASSERT((tempScore >= 0) && (tempScore <= 1000)))
  {
    myStatusData->setLocalizationState(state);
    // The score comes in thousandths: 873 is stored as 0.873 and 1000 as 1.0, while 1001 fails the
    // check above and the state in that packet is refused with it.
    myStatusData->setLocalizationScore(tempScore / 1000.0);
    markStatusReceived(OvQRobotStatusData::STATUS_LOCALIZATION);
  }
  unlock();
}

void OvQClientRobotStatusProducer::handleAutoDockPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const bool isEnabled = packet->bufToUByte() != 0;
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleAutoDockPacket()"))
    return;
  myStatusData->setAutoDockEnabled(isEnabled);
  markStatusReceived(OvQRobotStatusData::STATUS_AUTO_DOCK);
  unlock();
}

void OvQClientRobotStatusProducer::handleDeliveryStatePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  // The packet holds state, pickup, destination and availability in this order, and the reads must
  // follow it; setDeliveryState() takes the availability first.
  const int state = packet->bufToUByte();
  char pickup[TEXT_BUFFER_SIZE];
  char destination[TEXT_BUFFER_SIZE];
  packet->bufToStr(pickup, sizeof(pickup));
  packet->bufToStr(destination, sizeof(destination));
  const bool isAvailable = packet->bufToUByte() != 0;
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleDeliveryStatePacket()"))
    return;
  if (OVQ_ASSERT((state >= 0) && (state < OvQRobotStatusData::DELIVERY_STATE_COUNT)))
  {
    myStatusData->setDeliveryState(isAvailable, state, pickup, destination);
    markStatusReceived(OvQRobotStatusData::STATUS_DELIVERY);
  }
  unlock();
}

void OvQClientRobotStatusProducer::handleDeliveryCompletePacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const bool isComplete = packet->bufToUByte() != 0;
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleDeliveryCompletePacket()"))
    return;
  // Does not count index 8 as received; that is left to handleDeliveryStatePacket(), which shares
  // the index.
  myStatusData->notifyDeliveryComplete(isComplete);
  unlock();
}

// A handler is given nothing but the packet, so each of the three replies has its own handler that
// adds the command id before the common reading.
void OvQClientRobotStatusProducer::handleCallToDeliverPacket(OvNetPacket *packet)
{
  handleDeliveryRequestStatusPacket(OvQRobotCommands::CALL_TO_DELIVER, packet);
}

void OvQClientRobotStatusProducer::handleChangeDeliveryPacket(OvNetPacket *packet)
{
  handleDeliveryRequestStatusPacket(OvQRobotCommands::CHANGE_DELIVERY, packet);
}

void OvQClientRobotStatusProducer::handleCancelDeliveryPacket(OvNetPacket *packet)
{
  handleDeliveryRequestStatusPacket(OvQRobotCommands::CANCEL_DELIVERY, packet);
}

void OvQClientRobotStatusProducer::handleDeliveryRequestStatusPacket(int commandId, OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const int status = packet->bufToUByte();
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleDeliveryRequestStatusPacket()"))
    return;
  // A status outside the known range is not passed on. There is no markStatusReceived() because a
  // reply answers a command and is not one of the status types.
  if (OVQ_ASSERT((status >= 0) && (status < OvQRobotStatusData::DELIVERY_REQUEST_STATUS_COUNT)))
    myStatusData->notifyDeliveryRequestStatus(commandId, status);
  unlock();
}

void OvQClientRobotStatusProducer::handleModeBusyPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const bool isBusy = packet->bufToByte() != 0;
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleModeBusyPacket()"))
    return;
  // No markStatusReceived() here or in the two handlers below: startProduction() counts these
  // three types itself.
  myStatusData->setBusy(isBusy);
  unlock();
}

void OvQClientRobotStatusProducer::handleIdleProcessingPendingPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  const bool isPending = packet->bufToByte() != 0;
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleIdleProcessingPendingPacket()"))
    return;
  myStatusData->setIdleProcessingPending(isPending);
  unlock();
}

void OvQClientRobotStatusProducer::handleMapChangeInProgressPacket(OvNetPacket *packet)
{
  if (!beginHandling(packet))
    return;
  // Kept as a number so that the log shows the value as read; it is reduced to true or false when
  // stored.
  const int isInProgress = packet->bufToByte();
  if (dropIfCutShort(packet, "OvQClientRobotStatusProducer::handleMapChangeInProgressPacket()"))
    return;
  qDebug("%sOvQClientRobotStatusProducer::handleMapChangeInProgressPacket() in progress = %i",
         OvQ::getRobotLogPrefix(myRobotId), isInProgress);
  myStatusData->setMapChangeInProgress(isInProgress != 0);
  unlock();
}
