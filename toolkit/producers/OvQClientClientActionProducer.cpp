/*
 * Passes the server's beep and screenshot notices to the client action data. The constructor only
 * registers the two handlers; setting the data attaches and requests those the server offers. Each
 * packet then arrives at its handler, which logs it and calls the data, until stopProduction()
 * removes the handlers and lets go of the data.
 */
#include "OvQClientClientActionProducer.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientActionData.h"

#include <QString>

namespace
{
const char *const BEEP = "beep";
const char *const SCREENSHOT = "requestClientScreenshot";
} // namespace

OvQClientClientActionProducer::OvQClientClientActionProducer(OvClientBase *client)
  : myClient(client)
{
  OVQ_ASSERT(myClient != NULL);
  myHandlers.add(BEEP, this, &OvQClientClientActionProducer::handleBeepPacket);
  myHandlers.add(SCREENSHOT, this, &OvQClientClientActionProducer::handleScreenshotPacket);
}

OvQClientClientActionProducer::~OvQClientClientActionProducer() = default;

void OvQClientClientActionProducer::setClientActionData(OvQClientActionData *clientActionData)
{
  if (!OVQ_ASSERT(clientActionData != NULL) || !OVQ_ASSERT(myClientActionData == NULL))
    return;
  // Without a client nothing can be asked; the data stays as it is.
  if (!OVQ_ASSERT(myClient != NULL))
    return;
  // Stored before any handler is attached, because a handler that finds no data drops its packet.
  myClientActionData = clientActionData;

  // Each notice is attached by its own name, so a server that offers only one of them gets a
  // handler and a request for that one alone.
  if (myClient->hasData(BEEP))
  {
    myHandlers.attach(myClient, BEEP);
    myClient->requestRepeating(BEEP, -1);
  }
  if (myClient->hasData(SCREENSHOT))
  {
    myClientActionData->setScreenshotAvailable(true);
    myHandlers.attach(myClient, SCREENSHOT);
    myClient->requestRepeating(SCREENSHOT, -1);
  }
  else
  {
    myClientActionData->setScreenshotAvailable(false);
  }
  // Set last, when the screenshot availability is already known, and also when the server offers
  // neither notice.
  myClientActionData->setInitialized(true);
}

void OvQClientClientActionProducer::handleBeepPacket(OvNetPacket *)
{
  if (myClientActionData == nullptr)
    return;
  OvLog::log(OvLog::Verbose, "%sBeep", OvQ::getRobotLogPrefix(myClientActionData->robotId()));
  myClientActionData->beep();
}

void OvQClientClientActionProducer::handleScreenshotPacket(OvNetPacket *packet)
{
  if (myClientActionData == nullptr || packet == nullptr)
    return;
  char fileName[FILE_NAME_LENGTH];
  // Starts as an empty text, so the log and the conversion below have a terminated string even if
  // the read stores nothing.
  fileName[0] = '\0';
  packet->bufToStr(fileName, FILE_NAME_LENGTH);
  OvLog::log(OvLog::Verbose, "%sScreenshot to %s",
             OvQ::getRobotLogPrefix(myClientActionData->robotId()), fileName);
  myClientActionData->requestScreenshot(QString::fromLatin1(fileName));
}

void OvQClientClientActionProducer::stopProduction()
{
  // Removes only the handlers that were added, which are those of the
  // notices the server offers.
  if (myClient != nullptr)
    myHandlers.detach(myClient);
  // The data drops its link to this producer before the pointer is cleared; a second call then
  // skips this block.
  if (myClientActionData != nullptr)
  {
    myClientActionData->clearProducer();
    myClientActionData = nullptr;
  }
}
