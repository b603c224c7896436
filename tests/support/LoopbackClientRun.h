#ifndef TOLVANE_TESTS_LOOPBACKCLIENTRUN_H
#define TOLVANE_TESTS_LOOPBACKCLIENTRUN_H

#include "OvClientBase.h"

/// Runs a client base the way the program runs a robot connection: connected
/// to a server on this machine and serviced by a loop thread of its own.
/// stop() (also on destruction) stops and joins that thread and closes the
/// connection; it is safe to repeat. Declare it after the client it runs.
class LoopbackClientRun
{
public:
  explicit LoopbackClientRun(OvClientBase &client) : myClient(client) {}
  ~LoopbackClientRun() { stop(); }
  LoopbackClientRun(const LoopbackClientRun &) = delete;
  LoopbackClientRun &operator=(const LoopbackClientRun &) = delete;

  /// Connects to the port and starts the loop thread; false, with nothing
  /// started, when the client cannot connect.
  bool start(int port)
  {
    if (!myClient.blockingConnect("127.0.0.1", port, true, "", ""))
      return false;
    myClient.runAsync();
    myIsRunning = true;
    return true;
  }

  void stop()
  {
    if (myIsRunning)
    {
      myClient.stopRunning();
      myClient.join();
      myIsRunning = false;
    }
    if (myClient.getState() == OvClientBase::STATE_CONNECTED)
      myClient.disconnect();
  }

private:
  OvClientBase &myClient;
  bool myIsRunning = false;
};

#endif // TOLVANE_TESTS_LOOPBACKCLIENTRUN_H
