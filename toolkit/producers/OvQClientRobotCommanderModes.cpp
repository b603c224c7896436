// Mode following of OvQClientRobotCommander: which commands the server's current mode allows.

#include "OvQClientRobotCommander.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientRobotCommanderImpl.h"
#include "OvQRobotToolkit.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace
{
const char *const kModeDataListRequest = "getModeDataList";
const char *const kModeInfoRequest = "getModeInfo";
const char *const kReturnIsAlwaysTcp = "requestOnceReturnIsAlwaysTcp";
} // namespace

// Registers the two reply handlers, asks once for the command modes and then chooses how the
// current mode is followed: polled for good, asked for once, or polled until another robot becomes
// current.
void OvQClientRobotCommander::setUpModes()
{
  OvClientBase *client = myClient;
  // Both requests are needed: one tells which mode a command belongs to, the other which mode is
  // current, and neither alone can disable a command.
  if (client == nullptr || !client->hasData(kModeDataListRequest) ||
      !client->hasData(kModeInfoRequest))
    return;

  lock("setUpModes");
  myImpl->myHandlers.add(kModeDataListRequest, this,
                         &OvQClientRobotCommander::handleModeDataListPacket);
  myImpl->myHandlers.add(kModeInfoRequest, this, &OvQClientRobotCommander::handleModeInfoPacket);
  unlock("setUpModes");
  // Attached after the lock is released, as the client base must not be called under it, and
  // before the first request, so that a reply finds its handler.
  myImpl->myHandlers.attach(client, kModeDataListRequest);
  myImpl->myHandlers.attach(client, kModeInfoRequest);

  client->requestOnce(kModeDataListRequest);

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId());
  if (toolkit != nullptr && toolkit->isCentralServer())
  {
    lock("setUpModes");
    // Both flags are set before the request goes out. The second makes handleCurrentRobotIdChanged
    // return at once, so no change of robot stops this polling.
    myIsPolling = true;
    myIsAlwaysPolling = true;
    unlock("setUpModes");
    client->requestRepeating(kModeInfoRequest, MODE_INFO_INTERVAL);
  }
  else if (client->hasData(kReturnIsAlwaysTcp))
  {
    // Polling starts when the robot becomes the current robot.
    client->requestOnce(kModeInfoRequest);
  }
  else
  {
    // Here the always-polling flag stays false, so polling runs from the start but ends when
    // another robot becomes current.
    lock("setUpModes");
    myIsPolling = true;
    unlock("setUpModes");
    client->requestRepeating(kModeInfoRequest, MODE_INFO_INTERVAL);
  }
}

bool OvQClientRobotCommander::isPolling()
{
  QMutexLocker locker(&myMutex);
  return myIsPolling;
}

bool OvQClientRobotCommander::isAlwaysPolling()
{
  QMutexLocker locker(&myMutex);
  return myIsAlwaysPolling;
}

// Decides under the lock and calls the client base after releasing it. For robot 2, a change to 3
// stops the polling, a further change to 4 does nothing, and a change back to 2 starts it again.
void OvQClientRobotCommander::handleCurrentRobotIdChanged(int newRobotId)
{
  lock("handleCurrentRobotIdChanged");
  if (myIsAlwaysPolling)
  {
    unlock("handleCurrentRobotIdChanged");
    return;
  }
  // Copied under the lock, so the null test and the calls below use the same pointer even if the
  // member changes meanwhile.
  OvClientBase *client = myClient;
  bool isStart = false;
  bool isStop = false;
  if (newRobotId == robotId())
  {
    myIsPolling = true;
    isStart = true;
  }
  else if (myIsPolling)
  {
    myIsPolling = false;
    isStop = true;
  }
  unlock("handleCurrentRobotIdChanged");

  // A name the server does not list would go out under command number 0.
  if (client == nullptr || !client->hasData(kModeInfoRequest))
    return;
  if (isStart)
    client->requestRepeating(kModeInfoRequest, MODE_INFO_INTERVAL);
  else if (isStop)
    client->stopRequesting(kModeInfoRequest);
}

void OvQClientRobotCommander::handleModeDataListPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  // The event queue owns the posted event and deletes it after customEvent has handled it.
  QCoreApplication::postEvent(this, new OvQPacketEvent(MODE_DATA_LIST_KIND, packet));
}

void OvQClientRobotCommander::handleModeInfoPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  lock("handleModeInfoPacket");
  // With five replies waiting, a sixth is held back and a seventh replaces it. The held one is
  // posted once the count has dropped to 0.
  if (myImpl->myModeInfoInFlight < MAX_MODE_INFO_IN_FLIGHT)
  {
    // Counted before posting, since the GUI thread may handle the event and lower the count before
    // postEvent returns.
    ++myImpl->myModeInfoInFlight;
    unlock("handleModeInfoPacket");
    QCoreApplication::postEvent(this, new OvQPacketEvent(MODE_INFO_KIND, packet));
    return;
  }
  // The GUI thread is behind: only the newest reply is kept.
  if (!myImpl->myHeldBackModeInfo)
    qDebug("%sOvQClientRobotCommander::handleModeInfoPacket() backup detected, skipping packets",
           OvQ::getRobotLogPrefix(robotId()));
  // Resetting frees the reply held before. The message above appears only while the slot is empty,
  // so a long backlog does not fill the log.
  myImpl->myHeldBackModeInfo.reset(new OvQPacketEvent(MODE_INFO_KIND, packet));
  unlock("handleModeInfoPacket");
}

void OvQClientRobotCommander::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  // Other event types belong to the base class, which would miss them if they were not passed on.
  if (event->type() != OvQPacketEvent::eventType())
  {
    OvQRobotCommander::customEvent(event);
    return;
  }
  OvQPacketEvent *packetEvt = dynamic_cast<OvQPacketEvent *>(event);
  if (!OVQ_ASSERT(packetEvt != NULL))
    return;
  const int kind = packetEvt->getKind();
  if (kind == MODE_DATA_LIST_KIND)
  {
    unpackModeDataListPacket(packetEvt->getPacket());
  }
  else if (kind == MODE_INFO_KIND)
  {
    unpackModeInfoPacket(packetEvt->getPacket());
    QEvent *heldBack = nullptr;
    lock("customEvent");
    // A held-back reply arrives uncounted, so the count may already be 0; the test keeps it from
    // going negative.
    if (myImpl->myModeInfoInFlight > 0)
      --myImpl->myModeInfoInFlight;
    // Releasing empties the slot and leaves the event to the queue, which takes ownership when it
    // is posted below.
    if (myImpl->myModeInfoInFlight == 0 && myImpl->myHeldBackModeInfo)
      heldBack = myImpl->myHeldBackModeInfo.release();
    unlock("customEvent");
    // The held-back reply is handled like the others, without having been
    // counted.
    if (heldBack != nullptr)
      QCoreApplication::postEvent(this, heldBack);
  }
}

// Reads a four-byte count and then pairs of strings, the mode followed by the request name, and
// files each mode under the command id that the request serves.
void OvQClientRobotCommander::unpackModeDataListPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  QMutexLocker locker(&myMutex);
  packet->resetRead();
  const unsigned int count = packet->bufToUByte4();
  // Each entry takes at least its two string terminators.
  const unsigned int left = static_cast<unsigned int>(packet->getDataLength()) -
                            static_cast<unsigned int>(packet->getDataReadLength());
  // The count comes from the packet and may exceed what it holds: a count of 1000 with 40 bytes
  // left gives at most 20 rounds.
  const unsigned int bound = count < left / 2 ? count : left / 2;
  for (unsigned int i = 0; i < bound && packet->isValid(); ++i)
  {
    const int before = packet->getDataReadLength();
    packet->bufToStr(myImpl->myText, sizeof(myImpl->myText));
    // Both strings are read into the same buffer, so the mode must be copied out before the next
    // read overwrites it.
    const QString mode = QString::fromLatin1(myImpl->myText);
    packet->bufToStr(myImpl->myText, sizeof(myImpl->myText));
    const QString request = QString::fromLatin1(myImpl->myText);
    // Ends the loop at a pair that could not be read or did not move the read position, so no
    // half-read entry is stored.
    if (!packet->isValid() || packet->getDataReadLength() <= before)
      break;

    // An unknown request gives -1 and only that entry is skipped. For a request shared by several
    // commands, the lowest id alone gets the mode.
    const int commandId = findCommandId(request);
    if (!OVQ_ASSERT(commandId >= 0))
    {
      qDebug("%sOvQClientRobotCommander::unpackModeDataListPacket() Could not find command ID "
             "for packet %s",
             OvQ::getRobotLogPrefix(robotId()), request.toLatin1().constData());
      continue;
    }
    myImpl->myCommandModes[commandId] = mode;
    qDebug("%s - %s (%i)", mode.toLatin1().constData(), request.toLatin1().constData(), commandId);
  }
}

// Reads the mode name and two flag bytes in that order, then works out anew the enabled state of
// the commands that have a known mode. Commands without one are left alone.
void OvQClientRobotCommander::unpackModeInfoPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  QMutexLocker locker(&myMutex);
  packet->resetRead();
  packet->bufToStr(myImpl->myText, sizeof(myImpl->myText));
  myImpl->myCurrentMode = QString::fromLatin1(myImpl->myText);
  myImpl->myIsLocked = packet->bufToUByte() != 0;
  myImpl->myWillUnlockIfRequested = packet->bufToUByte() != 0;

  // With mode "A" locked and not willing to unlock, commands of "A" stay enabled and those of "B"
  // are disabled. If it would unlock, or the mode name is empty, all of them are enabled.
  const bool isOthersLocked = !myImpl->myCurrentMode.isEmpty() && myImpl->myIsLocked &&
                              !myImpl->myWillUnlockIfRequested;
  // A copy: the virtual checks below may be a subclass's.
  const std::map<int, QString> modes = myImpl->myCommandModes;
  for (const auto &entry : modes)
  {
    const int commandId = entry.first;
    if (!isCommandAvailable(commandId))
      continue;
    // Read before the new state is stored, or no change would ever be seen.
    const bool wasEnabled = isCommandEnabled(commandId);
    const bool isEnabled = !isOthersLocked || entry.second == myImpl->myCurrentMode;
    myImpl->myEnabled[commandId] = isEnabled;
    if (isEnabled != wasEnabled)
    {
      qDebug("%sOvQClientRobotCommander::unpackModeInfoPacket() %s changed enabled = %i",
             OvQ::getRobotLogPrefix(robotId()), commandName(commandId).toLatin1().constData(),
             isEnabled ? 1 : 0);
      // Posted only on a change; while polling, a reply may come every 100 milliseconds and would
      // otherwise repeat the same news.
      postCommandEnabledChanged(commandId, isEnabled);
    }
  }
}
