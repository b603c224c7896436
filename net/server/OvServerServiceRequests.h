#ifndef OVSERVERSERVICEREQUESTS_H
#define OVSERVERSERVICEREQUESTS_H

#include <atomic>
#include <vector>

#include "OvMutex.h"

class OvServerClient;

/// Connections that asked to be served on the server's next pass although
/// their sockets may have nothing to read: a packet was queued for one, or
/// its state changed, from any thread. It also wakes the server thread out
/// of its wait when a connection is added or when another thread has
/// something else for it (wake).
///
/// Any thread adds; the server thread takes the whole list at the start of a
/// pass and drops a connection from it before deleting the connection. A
/// pass that finds the list empty takes no lock.
///
/// Waking. The server thread waits on getWakeFD among its sockets. Before it
/// looks at what it has to do and waits, it calls setWaiting(true), and
/// setWaiting(false) once the wait is over; wake writes to the descriptor
/// only in between, so that a busy server thread costs the others no system
/// call. Whoever wakes it publishes what the server thread is to see first
/// and calls wake after: either the server thread sees it before it waits or
/// the wait ends on the descriptor.
class OvServerServiceRequests
{
public:
  OvServerServiceRequests();
  ~OvServerServiceRequests();

  OvServerServiceRequests(const OvServerServiceRequests &) = delete;
  OvServerServiceRequests &operator=(const OvServerServiceRequests &) = delete;

  /// Adds a connection and wakes the server thread; the caller makes sure it
  /// is added once until taken.
  void add(OvServerClient *client);
  /// Appends every connection asked for to out, in no particular order, and
  /// empties the list.
  void takeAll(std::vector<OvServerClient *> *out);
  /// Drops every entry of the connection.
  void remove(OvServerClient *client);
  void clear();
  bool empty() const { return myCount.load() == 0; }

  /// The descriptor that turns readable when the server thread is woken; -1
  /// when none could be made (the server thread then never waits long).
  int getWakeFD() const { return myWakeFD; }
  /// Server thread: around each wait, see the class comment.
  void setWaiting(bool waiting) { myWaiting.store(waiting); }
  /// Ends the server thread's wait, or the one it is about to begin; any
  /// thread.
  void wake();
  /// Server thread: takes the wake-ups the descriptor holds.
  void clearWake();

protected:
  OvMutex myMutex;
  std::vector<OvServerClient *> myClients;
  std::atomic<int> myCount;
  int myWakeFD;
  std::atomic<bool> myWaiting;
};

#endif // OVSERVERSERVICEREQUESTS_H
