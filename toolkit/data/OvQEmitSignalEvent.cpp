/*
 * Carries a signal id and up to two owned parameters through Qt's event queue under one shared
 * event type.
 */
#include "OvQEmitSignalEvent.h"

OvQEmitSignalEvent::OvQEmitSignalEvent(int signalId, QVariant *param, QVariant *param2)
  : QEvent(eventType()), mySignalId(signalId), myParam(param), myParam2(param2)
{
}

OvQEmitSignalEvent::~OvQEmitSignalEvent() = default;

QEvent::Type OvQEmitSignalEvent::eventType()
{
  static const QEvent::Type type = OvQEventTypes::type(EMIT_SIGNAL_EVENT_TYPE);
  return type;
}

OvQEmitSignalEvent *OvQEmitSignalEvent::cast(QEvent *event)
{
  // The type check is what makes the static_cast valid.
  if (event == nullptr || event->type() != eventType())
    return nullptr;
  return static_cast<OvQEmitSignalEvent *>(event);
}
