#ifndef OVQEMITSIGNALEVENT_H
#define OVQEMITSIGNALEVENT_H

#include "OvQEventTypes.h"

#include <QEvent>
#include <QVariant>

#include <memory>

/// Posted by an object to itself so that a Qt signal is emitted on the
/// object's own (GUI) thread.
///
/// The signal id is chosen by the class that posts the event, which is also
/// the class that handles it in its customEvent(); ids need only be unique
/// within a class and its bases. The event owns its optional parameters.
class OvQEmitSignalEvent : public QEvent
{
public:
  /// The system number of this event; its Qt type is
  /// OvQEventTypes::type(EMIT_SIGNAL_EVENT_TYPE).
  static constexpr int EMIT_SIGNAL_EVENT_TYPE = OvQEventTypes::EMIT_SIGNAL_EVENT;

  /// Takes ownership of both parameters (either may be null).
  explicit OvQEmitSignalEvent(int signalId, QVariant *param = nullptr, QVariant *param2 = nullptr);
  ~OvQEmitSignalEvent() override;

  OvQEmitSignalEvent(const OvQEmitSignalEvent &) = delete;
  OvQEmitSignalEvent &operator=(const OvQEmitSignalEvent &) = delete;

  /// The Qt event type every emit-signal event carries.
  static QEvent::Type eventType();

  /// The event itself when it is an emit-signal event, else null; meant for
  /// the first line of a customEvent().
  static OvQEmitSignalEvent *cast(QEvent *event);

  int getSignalId() const { return mySignalId; }
  /// The first parameter, still owned by the event; null when absent.
  QVariant *getSignalParam() const { return myParam.get(); }
  /// The second parameter, still owned by the event; null when absent.
  QVariant *getSignalParam2() const { return myParam2.get(); }

private:
  int mySignalId;
  std::unique_ptr<QVariant> myParam;
  std::unique_ptr<QVariant> myParam2;
};

#endif // OVQEMITSIGNALEVENT_H
