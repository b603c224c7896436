#ifndef TOLVANE_FUZZ_FUZZCLIENT_H
#define TOLVANE_FUZZ_FUZZCLIENT_H

// A client base connected over a socket pair to a server whose data list
// holds the names a target asks for: the robot connection that the toolkit
// targets and the network audio target feed their packets through.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"

class OvClientBase;
class OvSocket;

namespace fuzz
{
/// A client base connected over a socket pair. The far end plays a server
/// whose data list holds the given names, name i under command
/// FIRST_COMMAND + i; the client is serviced by direct calls only.
class RobotClient
{
public:
  static constexpr std::uint16_t FIRST_COMMAND = 300;

  explicit RobotClient(const std::vector<std::string> &names);
  ~RobotClient();
  RobotClient(const RobotClient &) = delete;
  RobotClient &operator=(const RobotClient &) = delete;

  /// Whether the handshake ended connected.
  bool connected() const { return myConnected; }
  OvClientBase *client() { return myClient.get(); }
  size_t nameCount() const { return myNames.size(); }
  const std::string &name(size_t index) const { return myNames[index]; }

  /// Sends the packet of the record to the client as the server would and
  /// services the client until it has read it (and what came before).
  void deliver(const PacketRecord &record);
  /// deliver() of the data under the name's command (0 for a name not
  /// listed).
  void deliver(const std::string &name, const std::string &data);
  std::uint16_t commandOf(const std::string &name) const;
  /// Delivers up to maxCount records of the input, each a name selector (a
  /// byte, taken modulo the names), a data length (two bytes) and the data,
  /// calling afterEach (when given) after each; then services the client
  /// and calls afterEach once more.
  void deliverRecords(Input &input, int maxCount, void (*afterEach)() = nullptr);

  /// Services the client once and drops what it sent.
  void service();

private:
  bool pendingForClient() const;

  std::vector<std::string> myNames;
  SocketPair myPair;
  int myNearFd = -1;
  std::unique_ptr<OvSocket> mySocket;
  std::unique_ptr<OvClientBase> myClient;
  bool myConnected = false;
};
} // namespace fuzz

#endif // TOLVANE_FUZZ_FUZZCLIENT_H
