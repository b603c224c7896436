#ifndef TOLVANE_TESTS_NET_FILESERVICETESTSUPPORT_H
#define TOLVANE_TESTS_NET_FILESERVICETESTSUPPORT_H

// Helpers shared by the file service tests: a scratch directory, a recorder
// for update callbacks, and a client connected to the scripted server with
// its own servicing thread.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OvClientBase.h"
#include "OvFunctor.h"
#include "WaitFor.h"
#include "ScriptedServer.h"
#include "TempDir.h"

namespace filetest
{
// Data numbers the scripted server gives the file requests.
enum : std::uint16_t
{
  CMD_GET_DIR_LISTING = 300,
  CMD_GET_DIR_LISTING_MULTIPLE = 301,
  CMD_GET_FILE = 310,
  CMD_GET_FILE_WITH_TIMESTAMP = 311,
  CMD_DELETE_FILE = 320,
  CMD_PUT_FILE = 330,
  CMD_PUT_FILE_INTERLEAVED = 331,
  CMD_PUT_FILE_WITH_TIMESTAMP = 332,
  CMD_PUT_FILE_WITH_TIMESTAMP_INTERLEAVED = 333
};

inline std::uint16_t commandOf(const std::string &name)
{
  static const std::pair<const char *, std::uint16_t> table[] = {
      {"getDirListing", CMD_GET_DIR_LISTING},
      {"getDirListingMultiplePackets", CMD_GET_DIR_LISTING_MULTIPLE},
      {"getFile", CMD_GET_FILE},
      {"getFileWithTimestamp", CMD_GET_FILE_WITH_TIMESTAMP},
      {"deleteFile", CMD_DELETE_FILE},
      {"putFile", CMD_PUT_FILE},
      {"putFileInterleaved", CMD_PUT_FILE_INTERLEAVED},
      {"putFileWithTimestamp", CMD_PUT_FILE_WITH_TIMESTAMP},
      {"putFileWithTimestampInterleaved", CMD_PUT_FILE_WITH_TIMESTAMP_INTERLEAVED}};
  for (const auto &entry : table)
    if (name == entry.first)
      return entry.second;
  ADD_FAILURE() << "no command for " << name;
  return 0;
}

using ::TempDir;

inline bool fileExists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::vector<unsigned char> readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path,
                      const std::vector<unsigned char> &bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

/// Bytes that differ from chunk to chunk, so a lost or repeated chunk shows.
inline std::vector<unsigned char> patternBytes(size_t size, unsigned seed = 1)
{
  std::vector<unsigned char> bytes(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; i++)
  {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<unsigned char>(x >> 16);
  }
  return bytes;
}

/// Records the codes an update callback list hands out.
class CodeRecorder
{
public:
  CodeRecorder() : myFunctor(this, &CodeRecorder::record) {}
  OvFunctor1<int> *functor() { return &myFunctor; }

  void record(int code)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myCodes.push_back(code);
    if (myOnRecord)
      myOnRecord(code);
    myCondition.notify_all();
  }
  std::vector<int> codes()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myCodes;
  }
  /// Waits until at least count codes have arrived.
  bool waitForCount(size_t count, int timeoutMs = 5000)
  {
    std::unique_lock<std::mutex> lock(myMutex);
    return myCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return myCodes.size() >= count; });
  }
  /// Runs (on the thread that calls back) with each code, under the lock.
  void setOnRecord(std::function<void(int)> onRecord)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myOnRecord = std::move(onRecord);
  }

private:
  OvFunctor1C<CodeRecorder, int> myFunctor;
  std::mutex myMutex;
  std::condition_variable myCondition;
  std::vector<int> myCodes;
  std::function<void(int)> myOnRecord;
};

/// A packet handler that only counts the packets it sees.
class PacketCounter
{
public:
  explicit PacketCounter(std::atomic<int> &count)
    : myCount(count), myFunctor(this, &PacketCounter::handle) {}
  OvFunctor1<OvNetPacket *> *functor() { return &myFunctor; }
  void handle(OvNetPacket *) { ++myCount; }

private:
  std::atomic<int> &myCount;
  OvFunctor1C<PacketCounter, OvNetPacket *> myFunctor;
};

using ::waitFor;

/// A scripted server offering the named requests and a client logged in to
/// it over TCP only. The client services itself on its own thread once
/// startServicing is called; services should be made before that, since
/// they register their handlers on construction.
class ConnectedClient
{
public:
  ScriptedServer server;
  OvClientBase client;

  bool connect(const std::vector<std::string> &names)
  {
    for (const std::string &name : names)
      server.addData(commandOf(name), name, "file service request");
    server.setUdp(false, false, false);
    if (!server.start())
      return false;
    return client.blockingConnect("127.0.0.1", server.port(), true);
  }
  void startServicing()
  {
    client.runAsync();
    myServicing = true;
  }
  /// Stops the servicing thread; after this no handler runs any more.
  void stop()
  {
    if (myServicing)
    {
      client.stopRunning();
      client.join();
      myServicing = false;
    }
    client.disconnect();
  }
  ~ConnectedClient() { stop(); }

private:
  bool myServicing = false;
};

/// The first string of a recorded packet's data.
inline std::string firstString(const ScriptedPacket &packet)
{
  WireReader reader(packet.data);
  return reader.str();
}

} // namespace filetest

#endif // TOLVANE_TESTS_NET_FILESERVICETESTSUPPORT_H
