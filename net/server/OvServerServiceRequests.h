#ifndef OVSERVERSERVICEREQUESTS_H
#define OVSERVERSERVICEREQUESTS_H

#include <atomic>
#include <vector>

#include "OvMutex.h"

class OvServerClient;

/// Connections that asked to be served on the server's next pass although
/// their sockets may have nothing to read: a packet was queued for one, or
/// its state changed, from any thread.
///
/// Any thread adds; the server thread takes the whole list at the start of a
/// pass and drops a connection from it before deleting the connection. A
/// pass that finds the list empty takes no lock.
class OvServerServiceRequests
{
public:
  OvServerServiceRequests();

  OvServerServiceRequests(const OvServerServiceRequests &) = delete;
  OvServerServiceRequests &operator=(const OvServerServiceRequests &) = delete;

  /// Adds a connection; the caller makes sure it is added once until taken.
  void add(OvServerClient *client);
  /// Appends every connection asked for to out, in no particular order, and
  /// empties the list.
  void takeAll(std::vector<OvServerClient *> *out);
  /// Drops every entry of the connection.
  void remove(OvServerClient *client);
  void clear();
  bool empty() const { return myCount.load(std::memory_order_acquire) == 0; }

protected:
  OvMutex myMutex;
  std::vector<OvServerClient *> myClients;
  std::atomic<int> myCount;
};

#endif // OVSERVERSERVICEREQUESTS_H
