#include "OvQClientMappingStatusProducer.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQMappingStatusData.h"

namespace {

const char *const MAPPING_STATUS = "mappingStatus";
const char *const MAPPING_START = "mappingStart";
const char *const MAPPING_END = "mappingEnd";
const char *const MAPPING_DATA_TYPE = "mappingData";

/// Scan names are read into a buffer of this size; a longer one is cut.
constexpr int NAME_BUFFER_SIZE = 512;

} // namespace

OvQClientMappingStatusProducer::OvQClientMappingStatusProducer(OvClientBase *client)
  : myClient(client), myMappingStatusData(nullptr), myIsInit(false)
{
  myHandlers.add(MAPPING_STATUS, this, &OvQClientMappingStatusProducer::handleMappingStatusPacket);
  myHandlers.add(MAPPING_START, this, &OvQClientMappingStatusProducer::handleMappingStartPacket);
  myHandlers.add(MAPPING_END, this, &OvQClientMappingStatusProducer::handleMappingEndPacket);
}

OvQClientMappingStatusProducer::~OvQClientMappingStatusProducer() = default;

const char *OvQClientMappingStatusProducer::getPacketName()
{
  return MAPPING_STATUS;
}

void OvQClientMappingStatusProducer::setMappingStatusData(OvQMappingStatusData *mappingData)
{
  lock();
  if (!OVQ_ASSERT(mappingData != NULL) || !OVQ_ASSERT(myMappingStatusData == NULL))
  {
    unlock();
    return;
  }
  myMappingStatusData = mappingData;
  const int interval =
      OvQClientRobotToolkit::getRequestInterval(QString::fromLatin1(MAPPING_DATA_TYPE), mappingData->robotId());
  unlock();

  myHandlers.attach(myClient);
  // Set before the request: a server may answer before this setter returns,
  // and with the interval -1 a status dropped then would not come again
  // until it changed.
  lock();
  myIsInit = true;
  unlock();
  // The start and end replies are never requested: the server sends them
  // when it answers the start and stop commands.
  if (isRequestedInterval(interval))
  {
    if (myClient != nullptr)
      myClient->requestRepeating(MAPPING_STATUS, interval);
  }
  else
  {
    // Nothing will come, so the start-up must not wait for it.
    lock();
    myMappingStatusData->setInitialized(true);
    unlock();
  }
}

void OvQClientMappingStatusProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT((myClient != NULL) && (myMappingStatusData != NULL)))
  {
    unlock();
    return;
  }
  const int interval = OvQClientRobotToolkit::getRequestInterval(QString::fromLatin1(MAPPING_DATA_TYPE),
                                                                 myMappingStatusData->robotId());
  unlock();
  myClient->stopRequesting(MAPPING_STATUS);
  if (interval >= 1)
    myClient->requestRepeating(MAPPING_STATUS, interval);
}

void OvQClientMappingStatusProducer::stopProduction()
{
  myHandlers.detach(myClient);
  lock();
  OvQMappingStatusData *data = myMappingStatusData;
  myMappingStatusData = nullptr;
  if (data != nullptr)
    data->clearProducer();
  unlock();
}

void OvQClientMappingStatusProducer::handleMappingStatusPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit || packet == nullptr)
  {
    unlock();
    return;
  }
  if (!OVQ_ASSERT(myMappingStatusData != NULL))
  {
    unlock();
    return;
  }
  char name[NAME_BUFFER_SIZE];
  packet->bufToStr(name, sizeof(name));
  // A packet without its text would read as "not mapping".
  if (!OvQPacketHandlers::isWhole(packet, myMappingStatusData->robotId(),
                                  "OvQClientMappingStatusProducer::handleMappingStatusPacket()"))
  {
    unlock();
    return;
  }
  if (name[0] != '\0')
  {
    myMappingStatusData->setMapping(true);
    myMappingStatusData->setScanName(QString::fromLatin1(name));
  }
  else
  {
    myMappingStatusData->setMapping(false);
    myMappingStatusData->setScanName(QString());
  }
  myMappingStatusData->setInitialized(true);
  unlock();
}

int OvQClientMappingStatusProducer::readReplyStatus(OvNetPacket *packet, const char *where)
{
  if (!myIsInit || packet == nullptr)
    return -1;
  if (!OVQ_ASSERT(myMappingStatusData != NULL))
    return -1;
  const int status = packet->bufToByte();
  // An empty reply would read as the outcome 0.
  if (!OvQPacketHandlers::isWhole(packet, myMappingStatusData->robotId(), where))
    return -1;
  // The statuses 0 to 2 are the outcomes; anything else is not one.
  return (status >= 0 && status <= 2) ? status : -1;
}

void OvQClientMappingStatusProducer::handleMappingStartPacket(OvNetPacket *packet)
{
  lock();
  const int status = readReplyStatus(packet, "OvQClientMappingStatusProducer::handleMappingStartPacket()");
  if (status >= 0)
    myMappingStatusData->setStartStatus(status);
  unlock();
}

void OvQClientMappingStatusProducer::handleMappingEndPacket(OvNetPacket *packet)
{
  lock();
  const int status = readReplyStatus(packet, "OvQClientMappingStatusProducer::handleMappingEndPacket()");
  if (status >= 0)
    myMappingStatusData->setEndStatus(status);
  unlock();
}
