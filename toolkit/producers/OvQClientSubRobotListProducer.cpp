/*
 * Fills a list of robots from the packets of a server and decides when that list is complete.
 * setSubRobotListData() attaches the handlers and sends the requests; from then on the packets
 * drive the work. The handlers parse entries with readRobotInfo() or readMapName() and change the
 * list, and markReceived() declares it initialized when the expected kinds are in. One text buffer
 * serves all parsing, so each text is copied out, under the producer's lock, before the next is
 * read. stopProduction() detaches the handlers and lets the list go.
 */
#include "OvQClientSubRobotListProducer.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQRobotServerInfo.h"
#include "OvQSubRobotListData.h"

#include <QtGlobal>

namespace {
// Each name is used twice, to register a handler in the constructor and to attach and request it
// in setSubRobotListData(), and it has to be the name the server knows.
const char ROBOT_LIST_NAME[] = "clientList";
const char ROBOT_ADDED_NAME[] = "clientAdded";
const char ROBOT_REMOVED_NAME[] = "clientRemoved";
const char MAP_NAMES_NAME[] = "getClientMapNames";
const char MAP_UPDATED_NAME[] = "clientMapUpdated";

/// The fewest bytes one robot entry takes: four empty texts and the port.
const int MIN_ROBOT_INFO_LENGTH = 6;
} // namespace

const char *OvQClientSubRobotListProducer::getPacketName()
{
  return ROBOT_LIST_NAME;
}

// The handlers are only noted here under their packet names; they are tied to the client later, in
// setSubRobotListData(). The host name is converted to Latin-1, so characters outside that set do
// not survive.
OvQClientSubRobotListProducer::OvQClientSubRobotListProducer(const QString &defaultHostName,
                                                             OvClientBase *client)
    : myDefaultHostName(defaultHostName.toLatin1().toStdString()), myClient(client)
{
  OVQ_ASSERT(myClient);
  myTextBuffer[0] = '\0';
  myHandlers.add(ROBOT_LIST_NAME, this, &OvQClientSubRobotListProducer::handleRobotListPacket);
  myHandlers.add(ROBOT_ADDED_NAME, this, &OvQClientSubRobotListProducer::handleRobotAddedPacket);
  myHandlers.add(ROBOT_REMOVED_NAME, this, &OvQClientSubRobotListProducer::handleRobotRemovedPacket);
  myHandlers.add(MAP_NAMES_NAME, this, &OvQClientSubRobotListProducer::handleMapNamesPacket);
  myHandlers.add(MAP_UPDATED_NAME, this, &OvQClientSubRobotListProducer::handleMapUpdatedPacket);
}

OvQClientSubRobotListProducer::~OvQClientSubRobotListProducer()
{
  // Normally stopProduction() has removed them already; the client base must
  // never be left calling a deleted handler.
  myHandlers.detach(myClient);
}

const char *OvQClientSubRobotListProducer::logPrefix() const
{
  return mySubRobotListData != nullptr ? OvQ::getRobotLogPrefix(mySubRobotListData->robotId()) : "";
}

// A null list, or a second one while the first is still held, is turned away before anything is
// changed or requested.
void OvQClientSubRobotListProducer::setSubRobotListData(OvQSubRobotListData *subRobotListData)
{
  if (!OVQ_ASSERT(subRobotListData != NULL))
    return;
  lock();
  if (!OVQ_ASSERT(mySubRobotListData == NULL))
  {
    unlock();
    return;
  }
  mySubRobotListData = subRobotListData;
  unlock();
  if (!OVQ_ASSERT(myClient != NULL))
    return;

  // Without map names on the server, that kind is left out of what is expected. Otherwise the list
  // would wait for a packet that is never requested and would never become initialized.
  const bool hasMapNames = myClient->hasData(MAP_NAMES_NAME);
  // Everything the handlers test is in place before the first request: a
  // reply may be handled before this call returns.
  lock();
  myIsExpected[DATA_ROBOT_LIST] = true;
  myIsExpected[DATA_MAP_NAMES] = hasMapNames;
  myIsInit = true;
  unlock();

  myHandlers.attach(myClient, ROBOT_LIST_NAME);
  myHandlers.attach(myClient, ROBOT_ADDED_NAME);
  myHandlers.attach(myClient, ROBOT_REMOVED_NAME);
  myClient->requestOnce(ROBOT_LIST_NAME);
  myClient->requestRepeating(ROBOT_ADDED_NAME, -1);
  myClient->requestRepeating(ROBOT_REMOVED_NAME, -1);

  if (hasMapNames)
  {
    myHandlers.attach(myClient, MAP_NAMES_NAME);
    myHandlers.attach(myClient, MAP_UPDATED_NAME);
    myClient->requestOnce(MAP_NAMES_NAME);
    myClient->requestRepeating(MAP_UPDATED_NAME, -1);
  }
}

void OvQClientSubRobotListProducer::stopProduction()
{
  // The handlers go first because they write to the list that is released next.
  myHandlers.detach(myClient);
  releaseSubject(&mySubRobotListData);
}

// The handlers call this with the lock already held, so the lock must be one that the same thread
// can take again; the unlock on each way out gives back only this method's own hold. serverInfo is
// written at the very end, so a failed read leaves it as the caller passed it.
bool OvQClientSubRobotListProducer::readRobotInfo(OvNetPacket *packet, OvQRobotServerInfo &serverInfo)
{
  lock();
  if (!OVQ_ASSERT(packet != NULL))
  {
    unlock();
    return false;
  }
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  std::string host = myTextBuffer;
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return false;
  }
  const int port = packet->bufToUByte2();
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  const std::string robotName = myTextBuffer;
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return false;
  }
  // The flags and the address go only into the log line below, yet they have to be read, because
  // the next entry of a list packet begins after them.
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  const std::string flags = myTextBuffer;
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return false;
  }
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  const std::string ipAddress = myTextBuffer;
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return false;
  }

  if (host.empty())
    host = myDefaultHostName;
  qDebug("%sOvQClientSubRobotListProducer() robot %s (%s:%i): flags = %s ipAddress = %s", logPrefix(),
         robotName.c_str(), host.c_str(), port, flags.c_str(), ipAddress.c_str());
  serverInfo.set(QString::fromLatin1(host.c_str()), port, QString::fromLatin1(robotName.c_str()));
  unlock();
  return true;
}

// Entries are added to what the list already holds; nothing is cleared first, which fits a packet
// that is requested once.
void OvQClientSubRobotListProducer::handleRobotListPacket(OvNetPacket *packet)
{
  lock();
  if (!OVQ_ASSERT((mySubRobotListData != NULL) && (packet != NULL) && (myIsInit)))
  {
    unlock();
    return;
  }
  qDebug("%sOvQClientSubRobotListProducer::handleRobotListPacket() receiving robot list...", logPrefix());

  const int count = packet->bufToUByte2();
  // Entries carry no length: the count is bounded by what the bytes left can
  // hold, and reading stops once the packet ran out or stopped moving.
  const int readableCount = qMin(count, packet->getDataLeftLength() / MIN_ROBOT_INFO_LENGTH);
  // With 100 robots announced and 60 bytes left there is room for 60 / 6 = 10 entries, so at most
  // 10 are read and the mismatch is logged. Entries with real texts are longer than the minimum,
  // so this is only an upper bound and the loop still tests the packet on each turn.
  if (readableCount < count)
    OvLog::log(OvLog::Normal, "%sOvQClientSubRobotListProducer::handleRobotListPacket() %i robots "
                              "announced, room for %i", logPrefix(), count, readableCount);
  for (int i = 0; i < readableCount && packet->isValid(); ++i)
  {
    const int before = packet->getDataReadLength();
    OvQRobotServerInfo serverInfo;
    if (readRobotInfo(packet, serverInfo))
      mySubRobotListData->append(serverInfo);
    else
      OvLog::log(OvLog::Normal, "Error processing clientList entry #%i", i);
    // A failed entry alone does not end the loop. A read position that stood still does, since
    // further turns would only repeat the same failure.
    if (packet->getDataReadLength() <= before)
      break;
  }

  qDebug("%sOvQClientSubRobotListProducer::handleRobotListPacket() finished receiving robot list",
         logPrefix());
  // The list counts as received even when entries were missing or unreadable, so a damaged packet
  // does not hold back initialization forever.
  markReceived(DATA_ROBOT_LIST);
  unlock();
}

void OvQClientSubRobotListProducer::handleRobotAddedPacket(OvNetPacket *packet)
{
  handleRobotChange(packet, true);
}

void OvQClientSubRobotListProducer::handleRobotRemovedPacket(OvNetPacket *packet)
{
  handleRobotChange(packet, false);
}

// An added and a removed robot arrive as one entry of the same layout, so only the call at the end
// differs. When the entry cannot be read, the list stays as it was.
void OvQClientSubRobotListProducer::handleRobotChange(OvNetPacket *packet, bool isAdded)
{
  lock();
  if (!OVQ_ASSERT((mySubRobotListData != NULL) && (packet != NULL) && (myIsInit)))
  {
    unlock();
    return;
  }
  OvQRobotServerInfo serverInfo;
  if (!readRobotInfo(packet, serverInfo))
  {
    if (isAdded)
      qWarning("%sOvQClientSubRobotListProducer::handleRobotAddedPacket() error parsing robot info",
               logPrefix());
    else
      qWarning("%sOvQClientSubRobotListProducer::handleRobotRemovedPacket() error parsing robot info",
               logPrefix());
    unlock();
    return;
  }
  if (isAdded)
  {
    qDebug("%sOvQClientSubRobotListProducer::handleRobotAddedPacket() adding robot %s (%s: %i)",
           logPrefix(), serverInfo.serverText(), serverInfo.serverHostName(), serverInfo.serverPort());
    mySubRobotListData->append(serverInfo);
  }
  else
  {
    qDebug("%sOvQClientSubRobotListProducer::handleRobotRemovedPacket() removing robot %s (%s: %i)",
           logPrefix(), serverInfo.serverText(), serverInfo.serverHostName(), serverInfo.serverPort());
    // The info to remove went through the same readRobotInfo() as the one appended, with the
    // default host filled in for an empty one, so both describe a robot in the same form.
    mySubRobotListData->remove(serverInfo);
  }
  unlock();
}

// Each packet with data holds one robot and its map, and a packet without data marks the end. Two
// robots thus take three packets, and only the third calls markReceived().
void OvQClientSubRobotListProducer::handleMapNamesPacket(OvNetPacket *packet)
{
  lock();
  if (!OVQ_ASSERT(packet != NULL))
  {
    unlock();
    return;
  }
  if (packet->getDataLength() > 0)
    readMapName(packet);
  else
    markReceived(DATA_MAP_NAMES);
  unlock();
}

// An update never counts towards the initial list, so one that arrives before the end marker
// changes a map name without completing anything.
void OvQClientSubRobotListProducer::handleMapUpdatedPacket(OvNetPacket *packet)
{
  lock();
  if (!OVQ_ASSERT(packet != NULL))
  {
    unlock();
    return;
  }
  readMapName(packet);
  unlock();
}

bool OvQClientSubRobotListProducer::readMapName(OvNetPacket *packet)
{
  lock();
  if (!OVQ_ASSERT((packet != NULL) && (mySubRobotListData != NULL)))
  {
    unlock();
    return false;
  }
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  // Converted at once, because the next bufToStr() overwrites the buffer.
  const QString robotName = QString::fromLatin1(myTextBuffer);
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return false;
  }
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  const QString mapName = QString::fromLatin1(myTextBuffer);
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return false;
  }
  qDebug("%sOvQClientSubRobotListProducer() robot %s: map = %s", logPrefix(),
         robotName.toLatin1().constData(), mapName.toLatin1().constData());
  mySubRobotListData->setMapName(robotName, mapName);
  unlock();
  return true;
}

// With both kinds expected, the robot list sets its flag, the loop finds the map names still open
// and returns; the empty map packet later passes the loop and initializes the list. With only the
// robot list expected, its packet does so at once. A kind that is already marked returns at the
// top, so repeated packets do not initialize the list again.
void OvQClientSubRobotListProducer::markReceived(int dataType)
{
  if (myIsReceived[dataType])
    return;
  if (!OVQ_ASSERT(mySubRobotListData != NULL))
    return;
  myIsReceived[dataType] = true;
  for (int i = 0; i < DATA_COUNT; ++i)
    if (myIsExpected[i] && !myIsReceived[i])
      return;
  mySubRobotListData->setInitialized(true);
}
