#ifndef TOLVANE_TESTS_BASE_MEMORYDEVICECONNECTION_H
#define TOLVANE_TESTS_BASE_MEMORYDEVICECONNECTION_H

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "OvDeviceConnection.h"

/// An in-memory byte connection: the test feeds the bytes a device would
/// send and reads back every write.
///
/// Each feed is one arrival: a read hands out at most the rest of the oldest
/// arrival, so a test decides where reads split the stream. A read that finds
/// nothing calls the idle hook with the wait it was asked for, where a test
/// holding a ManualClock moves time on (or feeds the next arrival) instead of
/// really waiting. Reads and writes happen on the thread that calls them.
class MemoryDeviceConnection : public OvDeviceConnection
{
public:
  MemoryDeviceConnection() = default;

  /// Queues bytes as one arrival.
  void feed(const std::vector<unsigned char> &bytes)
  {
    if (!bytes.empty())
      myArrivals.emplace_back(bytes.begin(), bytes.end());
  }
  void feedText(const std::string &bytes) { feed(std::vector<unsigned char>(bytes.begin(), bytes.end())); }
  /// Bytes fed and not read yet.
  size_t pending() const
  {
    size_t total = 0;
    for (const auto &arrival : myArrivals)
      total += arrival.size();
    return total;
  }

  /// Called with the asked wait whenever a read finds nothing queued.
  void setIdleHook(std::function<void(unsigned int msWait)> hook) { myIdleHook = std::move(hook); }
  /// Every write, one entry each, as written.
  const std::vector<std::vector<unsigned char>> &writes() const { return myWrites; }
  /// What the next writes report. Below 0 (a failing line) the write records
  /// nothing and reports it; otherwise the bytes are recorded and the result
  /// is min(result, size). Unset: the size.
  void setWriteResult(int result)
  {
    myWriteResult = result;
    myWriteResultSet = true;
  }
  void setStatus(int status) { myStatus = status; }
  /// Calls to read so far.
  int readCalls() const { return myReadCalls; }
  /// What getTimeRead reports for every byte.
  void setTimeRead(const OvTime &time) { myTimeRead = time; myTimeReadSet = true; }

  int read(char *data, unsigned int size, unsigned int msWait = 0) override
  {
    myReadCalls++;
    if (myArrivals.empty() && myIdleHook)
      myIdleHook(msWait);
    if (myArrivals.empty() || size == 0)
      return 0;
    std::vector<unsigned char> &arrival = myArrivals.front();
    const size_t count = std::min<size_t>(size, arrival.size());
    std::memcpy(data, arrival.data(), count);
    arrival.erase(arrival.begin(), arrival.begin() + static_cast<long>(count));
    if (arrival.empty())
      myArrivals.pop_front();
    return static_cast<int>(count);
  }
  int write(const char *data, unsigned int size) override
  {
    if (myWriteResultSet && myWriteResult < 0)
      return myWriteResult;
    myWrites.emplace_back(data, data + size);
    if (myWriteResultSet)
      return std::min(myWriteResult, static_cast<int>(size));
    return static_cast<int>(size);
  }
  int getStatus() override { return myStatus; }
  bool openSimple() override
  {
    myStatus = OPEN;
    return true;
  }
  bool close() override
  {
    myStatus = CLOSED;
    return true;
  }
  const char *getOpenMessage(int) override { return "In-memory connection."; }
  OvTime getTimeRead(int) override { return myTimeReadSet ? myTimeRead : OvTime(); }
  bool isTimeStamping() override { return myTimeReadSet; }

private:
  std::deque<std::vector<unsigned char>> myArrivals;
  std::vector<std::vector<unsigned char>> myWrites;
  std::function<void(unsigned int)> myIdleHook;
  int myWriteResult = 0;
  bool myWriteResultSet = false;
  int myStatus = OPEN;
  int myReadCalls = 0;
  OvTime myTimeRead;
  bool myTimeReadSet = false;
};

#endif // TOLVANE_TESTS_BASE_MEMORYDEVICECONNECTION_H
