/*
 * Gives close-message events their Qt type, looked up from the system number, and recognises them
 * by it: cast() compares types before its static_cast, so foreign events yield null.
 */
#include "OvQCloseMessageEvent.h"

#include "OvQEventTypes.h"

QEvent::Type OvQCloseMessageEvent::eventType()
{
  return OvQEventTypes::type(CLOSE_MESSAGE_EVENT_TYPE);
}

OvQCloseMessageEvent *OvQCloseMessageEvent::cast(QEvent *event)
{
  if (event == nullptr || event->type() != eventType())
    return nullptr;
  return static_cast<OvQCloseMessageEvent *>(event);
}

OvQCloseMessageEvent::OvQCloseMessageEvent(int messageId, const QString &reason)
  : QEvent(eventType()), myMessageId(messageId), myReason(reason)
{
}

OvQCloseMessageEvent::~OvQCloseMessageEvent() = default;
