#ifndef TOLVANE_FUZZ_FUZZTOOLKIT_H
#define TOLVANE_FUZZ_FUZZTOOLKIT_H

// What the toolkit targets share: one headless application object with a
// robot registered as the current robot, the delivery of posted events
// without a clock, and a client base connected over a socket pair to a
// server that lists the names a target's producers ask for.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"

class OvClientBase;
class OvSocket;

namespace fuzz
{
/// The robot id of the registered robot.
extern const int ROBOT_ID;

/// Once per process: QT_QPA_PLATFORM=offscreen, settings under the scratch
/// folder, the application object, a quiet log and Qt message channel
/// (FUZZ_LOG=1 keeps both) and a networked robot that never connects,
/// registered as the current robot ROBOT_ID.
void startToolkit();

/// Delivers the events posted so far, deferred deletions included.
void processEvents();

/// The request names the server lists for each toolkit target, in the
/// order of the records' name selectors (FuzzToolkit.cpp says which flag
/// bits add which names).
std::vector<std::string> producerNames(std::uint8_t flags);
std::vector<std::string> mapDownloadNames(std::uint8_t flags);
std::vector<std::string> serviceNames();
/// The selector of the name in the list; aborts for a name not there.
std::uint8_t selectorOf(const std::vector<std::string> &names, const std::string &name);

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
  /// with the posted events after each; then services the client and
  /// delivers the events once more.
  void deliverRecords(Input &input, int maxCount);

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

#endif // TOLVANE_FUZZ_FUZZTOOLKIT_H
