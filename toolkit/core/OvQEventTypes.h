#ifndef OVQEVENTTYPES_H
#define OVQEVENTTYPES_H

#include <QEvent>

/// The one table of the client's own event types.
///
/// The client names its custom events by numbers (89234 and so on) that no
/// longer fit Qt's 16-bit event types. Each number keeps its name here for
/// logs and tests, and is given a Qt type of its own the first time any
/// thread asks for it; the same number yields the same type for the rest of
/// the run, and the type maps back to its number.
class OvQEventTypes
{
public:
  /// Posted by an object to itself to emit a Qt signal on the GUI thread.
  static constexpr int EMIT_SIGNAL_EVENT = 89234;
  /// Carries a received packet to the GUI thread.
  static constexpr int PACKET_EVENT = 81850;
  /// Carries a received packet and an item number to the GUI thread.
  static constexpr int ITEM_PACKET_EVENT = 81750;
  /// Carries a map object prototype to the GUI thread.
  static constexpr int MAP_PROTOTYPE_EVENT = 88301;
  /// Announces that the connect thread has reached a server.
  static constexpr int CONNECT_EVENT = 89776;
  /// Tells a route list producer on the GUI thread that the routes changed.
  static constexpr int ROUTES_UPDATED_EVENT = 89656;
  /// Tells a task list producer on the GUI thread that packets are queued.
  static constexpr int TASK_LIST_PACKET_EVENT = 81034;

  /// The Qt event type of a system event number, registered with Qt on first
  /// use; safe from any thread. QEvent::None for a number below 1 or when
  /// Qt has no user types left.
  static QEvent::Type type(int systemNumber);

  /// The system event number behind a Qt type; 0 when the type was not
  /// handed out by type().
  static int systemNumber(QEvent::Type type);

private:
  OvQEventTypes() = delete;
};

#endif // OVQEVENTTYPES_H
