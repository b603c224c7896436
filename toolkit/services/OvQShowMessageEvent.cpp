/*
 * Carries the values of one message box request through Qt's event queue. The constructor and
 * cast() both take the type from eventType(), so a receiver recognises the event by its type
 * before it reads any value.
 */
#include "OvQShowMessageEvent.h"

#include "OvQEventTypes.h"

QEvent::Type OvQShowMessageEvent::eventType()
{
  return OvQEventTypes::type(SHOW_MESSAGE_EVENT_TYPE);
}

OvQShowMessageEvent *OvQShowMessageEvent::cast(QEvent *event)
{
  if (event == nullptr || event->type() != eventType())
    return nullptr;
  // The type test above is the only check made before this static cast, so no other event class
  // may use the same type number.
  return static_cast<OvQShowMessageEvent *>(event);
}

OvQShowMessageEvent::OvQShowMessageEvent(int messageId, const QString &caption,
                                         const QString &text, int icon,
                                         const QString &button0Text, const QString &button1Text,
                                         const QString &button2Text, int defaultButton,
                                         int escapeButton, const QString &key)
  : QEvent(eventType()),
    myMessageId(messageId),
    myCaption(caption),
    myText(text),
    myIcon(icon),
    myButtonTexts{button0Text, button1Text, button2Text},
    myDefaultButton(defaultButton),
    myEscapeButton(escapeButton),
    myKey(key)
{
}

OvQShowMessageEvent::~OvQShowMessageEvent() = default;

QString OvQShowMessageEvent::getButtonText(int button) const
{
  if (button < 0 || button >= 3)
    return QString();
  return myButtonTexts[button];
}
