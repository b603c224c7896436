/*
 * Keeps a robot's labelled texts current from two server requests, one describing the strings and
 * one carrying their values. setTextData attaches both packet handlers and starts the requests;
 * the description handler stores the count, labels and longest value, which the value handler
 * needs to walk its own packet. Pausing, resuming and restarting stop or start the requests, while
 * stopProduction takes the handlers off. The producer's lock guards the shared fields, is released
 * before the client is called, and is taken before the texts' lock where both are held.
 */
#include "OvQClientRobotAuxTextProducer.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQRobotAuxTextData.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

const char *const AUX_TEXT_DATA_TYPE_NAME = "auxTextData";
const char *const INFO_NAME = "getStringsInfo";
const char *const UPDATE_NAME = "getStrings";
/// Labels are read into a buffer of this many bytes.
constexpr int LABEL_BUFFER_SIZE = 1024;
/// Each described string takes at least its label's terminating zero and
/// its two-byte maximum length.
constexpr int MIN_DESCRIPTION_BYTES = 3;

} // namespace

OvQClientRobotAuxTextProducer::OvQClientRobotAuxTextProducer(OvClientBase *client)
  : myClient(client)
{
  OVQ_ASSERT(client != NULL);
  myHandlers.add(INFO_NAME, this, &OvQClientRobotAuxTextProducer::handleInfoPacket);
  myHandlers.add(UPDATE_NAME, this, &OvQClientRobotAuxTextProducer::handleUpdatePacket);
}

OvQClientRobotAuxTextProducer::~OvQClientRobotAuxTextProducer()
{
  OVQ_ASSERT(myClient != NULL);
}

void OvQClientRobotAuxTextProducer::setTextData(OvQRobotAuxTextData *textData)
{
  lock();
  // One producer serves one text set: a second call while myTextData is still set is reported and
  // changes nothing.
  if (!OVQ_ASSERT(textData != NULL) || !OVQ_ASSERT(myTextData == NULL))
  {
    unlock();
    return;
  }
  myTextData = textData;
  int interval = OvQClientRobotToolkit::getRequestInterval(AUX_TEXT_DATA_TYPE_NAME, textData->robotId());
  unlock();

  if (myClient != nullptr)
    myHandlers.attach(myClient);
  // Set before the first request: a server may answer before this setter
  // returns, and a description dropped then would not come again.
  lock();
  myIsInit = true;
  unlock();

  // Without a positive interval nothing is requested, so no values packet would come to mark the
  // texts initialized; they are marked here instead.
  if (interval <= 0)
  {
    lock();
    textData->setInitialized(true);
    unlock();
  }
  else
  {
    request(interval);
  }
}

bool OvQClientRobotAuxTextProducer::isPausable() const
{
  return true;
}

void OvQClientRobotAuxTextProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT((myClient != NULL) && (myTextData != NULL)))
  {
    unlock();
    return;
  }
  int interval = OvQClientRobotToolkit::getRequestInterval(AUX_TEXT_DATA_TYPE_NAME, myTextData->robotId());
  unlock();
  // Both requests are stopped first so that the interval just read replaces the old one; at 0 or
  // below they stay stopped.
  myClient->stopRequesting(INFO_NAME);
  myClient->stopRequesting(UPDATE_NAME);
  if (interval >= 1)
    request(interval);
}

void OvQClientRobotAuxTextProducer::pauseProduction()
{
  // lockAndSwitchPaused returns true with the lock still held and false with nothing to unlock, so
  // only the path past this test unlocks.
  if (!lockAndSwitchPaused(&myIsPaused, true))
    return;
  unlock();
  if (!OVQ_ASSERT(myClient != NULL))
    return;
  myClient->stopRequesting(INFO_NAME);
  myClient->stopRequesting(UPDATE_NAME);
}

void OvQClientRobotAuxTextProducer::resumeProduction()
{
  if (!lockAndSwitchPaused(&myIsPaused, false))
    return;
  if (!OVQ_ASSERT((myClient != NULL) && (myTextData != NULL)))
  {
    unlock();
    return;
  }
  int interval = OvQClientRobotToolkit::getRequestInterval(AUX_TEXT_DATA_TYPE_NAME, myTextData->robotId());
  unlock();
  if (interval >= 1)
    request(interval);
}

void OvQClientRobotAuxTextProducer::stopProduction()
{
  if (myClient != nullptr)
    myHandlers.detach(myClient);
  releaseSubject(&myTextData);
}

bool OvQClientRobotAuxTextProducer::isPaused() const
{
  return lockedRead(myIsPaused);
}

int OvQClientRobotAuxTextProducer::getValueBufferSize() const
{
  lock();
  int size = (int) myValueBuffer.size();
  unlock();
  return size;
}

void OvQClientRobotAuxTextProducer::request(int interval)
{
  // The description is asked for first, because values that arrive before it are dropped. The
  // interval -1 asks for it on change instead of periodically.
  myClient->requestRepeating(INFO_NAME, -1);
  myClient->requestRepeating(UPDATE_NAME, interval);
}

void OvQClientRobotAuxTextProducer::handleInfoPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit)
  {
    unlock();
    return;
  }
  if (!OVQ_ASSERT((packet != NULL) && (myTextData != NULL)))
  {
    unlock();
    return;
  }

  // The whole description is read before any of it is stored, so that a
  // packet cut short describes the strings it holds whole and no more.
  int numStrings = packet->bufToUByte2();
  // The announced count is cut to what the remaining bytes could hold before memory is reserved:
  // with 5 announced and 9 bytes left, 9 / 3 allows 3.
  numStrings = std::min(numStrings, packet->getDataLeftLength() / MIN_DESCRIPTION_BYTES);
  std::vector<std::string> labels;
  labels.reserve(numStrings);
  int maxStringLength = 0;
  char label[LABEL_BUFFER_SIZE];
  for (int i = 0; i < numStrings; ++i)
  {
    packet->bufToStr(label, sizeof(label));
    int maxLength = packet->bufToUByte2();
    // Tested after both reads, so a string whose label or length is missing is not stored.
    if (!packet->isValid())
      break;
    labels.push_back(label);
    maxStringLength = std::max(maxStringLength, maxLength);
  }
  numStrings = (int) labels.size();

  myTextData->lock("OvQClientRobotAuxTextProducer::handleInfoPacket");
  myNumStrings = numStrings;
  myTextData->setCount(numStrings);
  for (int i = 0; i < numStrings; ++i)
    myTextData->setLabel(i, labels[i].c_str());
  // A longest value of 20 gives a buffer of 30 bytes; a later description with 5 keeps those 30
  // but limits each read to 15.
  myMaxStringLength = maxStringLength;
  // The buffer only grows: a smaller description keeps the larger one.
  if ((int) myValueBuffer.size() < myMaxStringLength + 10)
    myValueBuffer.assign(myMaxStringLength + 10, '\0');
  myIsDescribed = true;
  myTextData->notifyLabelsChanged();
  myTextData->unlock("OvQClientRobotAuxTextProducer::handleInfoPacket");
  unlock();
}

void OvQClientRobotAuxTextProducer::handleUpdatePacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit || !myIsDescribed)
  {
    unlock();
    return;
  }
  if (!OVQ_ASSERT((packet != NULL) && (myTextData != NULL)))
  {
    unlock();
    return;
  }

  char *value = myValueBuffer.data();
  myTextData->lock("OvQClientRobotAuxTextProducer::handleUpdatePacket");
  for (int i = 0; i < myNumStrings; ++i)
  {
    // The limit stays within the buffer, which handleInfoPacket made at least this large. The ten
    // spare bytes let an overlong value show up: with a longest value of 20, one of 25 characters
    // still fits and is reported below.
    packet->bufToStr(value, myMaxStringLength + 10);
    if (!packet->isValid())
    {
      // A failed read gives this string an empty text instead of what an earlier string left in
      // the shared buffer; the loop then goes on to the next index.
      value[0] = '\0';
      OvLog::log(OvLog::Normal,
                 "OvQClientRobotAuxTextProducer::handleUpdatePacket() invalid packet detected:\n"
                 "     index = %i, numStrings = %i, maxLength = %i, value = %s",
                 i, myNumStrings, myMaxStringLength, value);
    }
    if ((int) strlen(value) > myMaxStringLength)
      qDebug("OvQClientRobotAuxTextProducer string received from server is too long: "
             "index = %i label = %s value = %s",
             i, qPrintable(myTextData->label(i)), value);
    myTextData->setText(i, value);
  }
  myTextData->setInitialized(true);
  myTextData->notifyDataChanged();
  myTextData->unlock("OvQClientRobotAuxTextProducer::handleUpdatePacket");
  unlock();
}
