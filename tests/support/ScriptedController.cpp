/*
 * Plays the robot's side of a packet connection: it parses the bytes a client writes, records the
 * commands in them, and queues replies and timed motor packets for the client to read. Bytes go in
 * through received() and come out through takeOutgoing(), while tick() adds the motor packets that
 * have fallen due on OvTime's clock. Two transports drive that core: a device connection within
 * the process, and a TCP server on a loopback port with its own thread. The core's state is
 * guarded by myMutex, which is not recursive; handleCommand, send and motorsDue take no lock and
 * count on the caller holding it.
 */
#include "ScriptedController.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using ControllerPackets::Bytes;

namespace
{
// Catching up after a long jump of the clock stops here.
constexpr int MAX_MOTOR_PACKETS_PER_TICK = 1000;

// Expects a whole packet that received() has checked: two sync bytes, the count, the id, the data
// and two checksum bytes. The count covers all that follows it, so it is at least 3.
ScriptedController::Command decode(const Bytes &packet)
{
  ScriptedController::Command command;
  command.id = packet[3];
  const size_t count = packet[2];
  // The data ends where the checksum starts, at index count + 1. With a count of 6 the data is
  // bytes 4 to 6: a type byte and a two-byte number. A count of 3 gives an empty range.
  Bytes data(packet.begin() + 4, packet.begin() + static_cast<long>(count) + 1);
  if (data.empty())
    return command;
  if ((data[0] == 0x3B || data[0] == 0x1B) && data.size() >= 3)
  {
    // The low byte comes first and the sign is in the type byte: 1B 2C 01 is 0x012C = 300, negated
    // to -300.
    const int magnitude = data[1] | (data[2] << 8);
    command.arg = ScriptedController::Command::INT;
    command.value = data[0] == 0x3B ? magnitude : -magnitude;
  }
  else if (data[0] == 0x2B)
  {
    command.arg = ScriptedController::Command::STRING;
    // For a string, data leaves out the type byte; in the other cases below it is kept.
    command.data.assign(data.begin() + 1, data.end());
    const Bytes &rest = command.data;
    // The first byte is taken as a length if that many bytes follow it: 03 'a' 'b' 'c' gives
    // "abc", and bytes after the counted ones stay only in data. Otherwise the whole rest is the
    // text.
    if (!rest.empty() && rest[0] + 1u <= rest.size())
      command.text.assign(rest.begin() + 1, rest.begin() + 1 + rest[0]);
    else
      command.text.assign(rest.begin(), rest.end());
    return command;
  }
  command.data = data;
  return command;
}
} // namespace

ScriptedController::ScriptedController() = default;
ScriptedController::~ScriptedController() = default;

void ScriptedController::setName(const std::string &name)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myName = name;
}

void ScriptedController::setType(const std::string &type)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myType = type;
}

void ScriptedController::setSubtype(const std::string &subtype)
{
  std::lock_guard<std::mutex> guard(myMutex);
  mySubtype = subtype;
}

void ScriptedController::setAnswers(bool answers)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myAnswers = answers;
}

void ScriptedController::setSendsMotorPackets(bool sends)
{
  std::lock_guard<std::mutex> guard(myMutex);
  // Switching on starts a fresh interval, so the time spent switched off is not made up with a
  // burst of packets. Repeating the call while on leaves the schedule alone.
  if (sends && !mySendsMotorPackets)
  {
    myNextMotor.setToNow();
    myNextMotor.addMsec(myMotorInterval);
  }
  mySendsMotorPackets = sends;
}

void ScriptedController::setAnswersConfigRequest(bool answers)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myAnswersConfig = answers;
}

void ScriptedController::setConfig(const ControllerPackets::ConfigFields &config)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myConfig = config;
}

ControllerPackets::ConfigFields ScriptedController::getConfig() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myConfig;
}

void ScriptedController::setMotorFields(const ControllerPackets::MotorFields &fields)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myMotor = fields;
}

// The change runs under the lock, so no motor packet is built from half-changed fields. It must
// not call back into this controller, which would lock the same mutex twice.
void ScriptedController::updateMotorFields(const std::function<void(ControllerPackets::MotorFields &)> &change)
{
  std::lock_guard<std::mutex> guard(myMutex);
  change(myMotor);
}

ControllerPackets::MotorFields ScriptedController::getMotorFields() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myMotor;
}

void ScriptedController::setMotorInterval(int ms)
{
  std::lock_guard<std::mutex> guard(myMutex);
  // At least 1 ms, since the loop in tick() only ends early when each packet moves the due time
  // on. A packet already scheduled keeps its time; the new interval counts from there.
  myMotorInterval = std::max(1, ms);
}

void ScriptedController::setOpen(bool open)
{
  std::lock_guard<std::mutex> guard(myMutex);
  if (open && !myOpen)
  {
    myNextMotor.setToNow();
    myNextMotor.addMsec(myMotorInterval);
  }
  myOpen = open;
}

bool ScriptedController::isOpen() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myOpen;
}

// The bytes go out as they are, after those already queued, even when answers are off. They are
// not counted in packetsSent(), so a test can send broken or partial packets.
void ScriptedController::push(const Bytes &bytes)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myOutgoing.insert(myOutgoing.end(), bytes.begin(), bytes.end());
}

std::vector<ScriptedController::Command> ScriptedController::commands() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myCommands;
}

int ScriptedController::countCommands(std::uint8_t id) const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return static_cast<int>(std::count_if(myCommands.begin(), myCommands.end(),
                                        [id](const Command &command) { return command.id == id; }));
}

int ScriptedController::countCommands(std::uint8_t id, int value) const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return static_cast<int>(std::count_if(myCommands.begin(), myCommands.end(), [id, value](const Command &command) {
    return command.id == id && command.arg == Command::INT && command.value == value;
  }));
}

std::vector<int> ScriptedController::commandIds() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  std::vector<int> ids;
  for (const Command &command : myCommands)
    ids.push_back(command.id);
  return ids;
}

void ScriptedController::clearCommands()
{
  std::lock_guard<std::mutex> guard(myMutex);
  myCommands.clear();
}

int ScriptedController::packetsSent(std::uint8_t id) const
{
  std::lock_guard<std::mutex> guard(myMutex);
  // Counted when a packet is queued, whether or not a client has read it yet.
  return mySent[id];
}

int ScriptedController::badBytes() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myBadBytes;
}

// Bytes may arrive split or joined in any way: an unfinished packet stays in myIncoming for the
// next call, and one call may handle several packets.
void ScriptedController::received(const char *data, size_t size)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myIncoming.insert(myIncoming.end(), data, data + size);
  while (true)
  {
    // Drop whatever comes before a sync pair.
    size_t start = 0;
    // An 0xFA at the very end is kept, as its 0xFB may come with the next call.
    while (start < myIncoming.size() &&
           !(myIncoming[start] == 0xFA && (start + 1 == myIncoming.size() || myIncoming[start + 1] == 0xFB)))
      start++;
    myBadBytes += static_cast<int>(start);
    myIncoming.erase(myIncoming.begin(), myIncoming.begin() + static_cast<long>(start));
    if (myIncoming.size() < 3)
      return;
    const size_t count = myIncoming[2];
    // A count below 3 has no room for the id and the checksum. Only the 0xFA is dropped; the next
    // round searches on from the byte after it and counts what it skips as bad.
    if (count < 3)
    {
      myBadBytes++;
      myIncoming.erase(myIncoming.begin());
      continue;
    }
    if (myIncoming.size() < count + 3)
      return;
    // The sum covers the id and the data, count - 2 bytes from index 3, and is sent high byte
    // first. On a mismatch only one byte goes, so a good packet that begins inside the damaged one
    // is still found.
    const std::uint16_t sum = ControllerPackets::checksum(myIncoming.data() + 3, count - 2);
    if (myIncoming[count + 1] != (sum >> 8) || myIncoming[count + 2] != (sum & 0xFF))
    {
      myBadBytes++;
      myIncoming.erase(myIncoming.begin());
      continue;
    }
    Bytes packet(myIncoming.begin(), myIncoming.begin() + static_cast<long>(count) + 3);
    myIncoming.erase(myIncoming.begin(), myIncoming.begin() + static_cast<long>(count) + 3);
    const Command command = decode(packet);
    // Recorded before it is handled, so commands show up in commands() even when answers are off.
    myCommands.push_back(command);
    handleCommand(command);
  }
}

// Ids 1 and 2 have two meanings: without an argument, while closed, they are steps of the
// handshake; with the integer 1 they open and close the controller.
void ScriptedController::handleCommand(const Command &command)
{
  if (!myAnswers)
    return;
  const bool intOne = command.arg == Command::INT && command.value == 1;
  if (command.id <= 2 && command.arg == Command::NONE && !myOpen)
  {
    if (command.id == 2)
      send(ControllerPackets::nameReply(myName, myType, mySubtype));
    else
      send(ControllerPackets::syncReply(command.id));
  }
  else if (command.id == 1 && intOne)
  {
    // A repeated open command must not push back the next motor packet.
    if (!myOpen)
    {
      myNextMotor.setToNow();
      myNextMotor.addMsec(myMotorInterval);
    }
    myOpen = true;
  }
  else if (command.id == 2 && intOne)
  {
    myOpen = false;
  }
  else if (command.id == 18 && myAnswersConfig)
  {
    send(ControllerPackets::config(myConfig));
  }
}

// Needs a complete packet, as the id for the count is read from index 3.
void ScriptedController::send(const Bytes &packet)
{
  myOutgoing.insert(myOutgoing.end(), packet.begin(), packet.end());
  mySent[packet[3]]++;
}

bool ScriptedController::motorsDue() const { return myAnswers && myOpen && mySendsMotorPackets; }

void ScriptedController::tick()
{
  std::lock_guard<std::mutex> guard(myMutex);
  if (!motorsDue())
    return;
  // The due time moves on from the last due time, not from now, so late ticks don't slow the rate.
  // Opened at 0 with an interval of 100, a tick at 350 sends the packets for 100, 200 and 300 and
  // leaves 400 as next. Past the limit, the rest waits for later ticks.
  for (int i = 0; i < MAX_MOTOR_PACKETS_PER_TICK && myNextMotor.mSecTo() <= 0; i++)
  {
    send(ControllerPackets::motor(myMotor));
    myNextMotor.addMsec(myMotorInterval);
  }
}

// Gives -1 when no motor packets are to be sent, and 0 when one is already overdue.
int ScriptedController::msecToNextTick() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  if (!motorsDue())
    return -1;
  return std::max(0, myNextMotor.mSecTo());
}

// Hands out bytes in order without regard to packet ends, so a small buffer splits a packet over
// several calls.
size_t ScriptedController::takeOutgoing(char *data, size_t size)
{
  std::lock_guard<std::mutex> guard(myMutex);
  const size_t count = std::min(size, myOutgoing.size());
  std::copy(myOutgoing.begin(), myOutgoing.begin() + static_cast<long>(count), data);
  myOutgoing.erase(myOutgoing.begin(), myOutgoing.begin() + static_cast<long>(count));
  return count;
}

size_t ScriptedController::outgoingSize() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myOutgoing.size();
}

// --- In-memory transport ---

ScriptedControllerDevice::ScriptedControllerDevice(ScriptedController &controller) : myController(controller) {}

void ScriptedControllerDevice::setIdleHook(std::function<void(unsigned int)> hook) { myIdleHook = std::move(hook); }

int ScriptedControllerDevice::read(char *data, unsigned int size, unsigned int msWait)
{
  if (myStatus != OPEN)
    return -1;
  myController.tick();
  size_t count = myController.takeOutgoing(data, size);
  if (count > 0 || msWait == 0)
    return static_cast<int>(count);
  // Wait as a line would, on OvTime's clock through the hook, or on real
  // time without one. A hook that leaves the clock alone still ends the
  // wait after msWait calls.
  OvTime deadline;
  deadline.addMsec(msWait);
  const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msWait);
  for (unsigned int calls = 0; calls <= msWait; calls++)
  {
    // Called without the controller's lock, so the hook may push bytes or change settings. The
    // packets are looked for again before the deadline is checked, so one due exactly at the
    // deadline is still returned.
    if (myIdleHook)
      myIdleHook(static_cast<unsigned int>(std::max(1, deadline.mSecTo())));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    myController.tick();
    count = myController.takeOutgoing(data, size);
    if (count > 0)
      return static_cast<int>(count);
    if (myIdleHook ? deadline.mSecTo() <= 0 : std::chrono::steady_clock::now() >= realDeadline)
      break;
  }
  return 0;
}

// The hook keeps references to the clock and this device, so the clock must outlive the reads that
// use it.
void ScriptedControllerDevice::advanceClockWhileIdle(ManualClock &clock)
{
  setIdleHook([this, &clock](unsigned int msLeft) {
    const int toTick = myController.msecToNextTick();
    long step = static_cast<long>(msLeft);
    // Stops at the next motor packet instead of jumping past it: with 500 ms left and a packet due
    // in 100, the clock moves 100. The minimum of 1 keeps time moving when a packet is already
    // due.
    if (toTick >= 0)
      step = std::min(step, static_cast<long>(std::max(1, toTick)));
    clock.advance(step);
  });
}

int ScriptedControllerDevice::write(const char *data, unsigned int size)
{
  if (myStatus != OPEN)
    return -1;
  // Handled within the call, so a reply is queued by the time write returns and the next read can
  // get it.
  myController.received(data, size);
  return static_cast<int>(size);
}

bool ScriptedControllerDevice::openSimple()
{
  myOpens++;
  if (myOpenFails)
  {
    myStatus = OPEN_FAILED;
    return false;
  }
  myStatus = OPEN;
  return true;
}

// Only the device closes: the controller keeps its open state and its queued bytes.
bool ScriptedControllerDevice::close()
{
  myStatus = CLOSED;
  return true;
}

const char *ScriptedControllerDevice::getOpenMessage(int) { return "The scripted controller refused to open."; }

OvTime ScriptedControllerDevice::getTimeRead(int) { return OvTime(); }

// --- TCP transport ---

ScriptedControllerPeer::ScriptedControllerPeer(ScriptedController &controller) : myController(controller) {}

ScriptedControllerPeer::~ScriptedControllerPeer() { stop(); }

bool ScriptedControllerPeer::start()
{
  if (myRunning)
    return true;
  myListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (myListenFd < 0)
    return false;
  const int yes = 1;
  ::setsockopt(myListenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(myListenFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
      ::listen(myListenFd, 4) != 0 ||
      ::getsockname(myListenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
  {
    ::close(myListenFd);
    myListenFd = -1;
    return false;
  }
  // Port 0 let the kernel choose a free port; the number is stored before the thread starts.
  myPort = ntohs(address.sin_port);
  // Set before the thread starts, or serve() could find it false and end at once.
  myRunning = true;
  myThread = std::thread([this] { serve(); });
  return true;
}

void ScriptedControllerPeer::stop()
{
  myRunning = false;
  // The thread polls the listening socket, so it must have ended before that socket is closed.
  if (myThread.joinable())
    myThread.join();
  if (myListenFd >= 0)
    ::close(myListenFd);
  myListenFd = -1;
}

void ScriptedControllerPeer::serve()
{
  int client = -1;
  auto closeClient = [&client, this] {
    if (client >= 0)
      ::close(client);
    client = -1;
    myHasClient = false;
  };
  char buffer[4096];
  while (myRunning)
  {
    pollfd fds[2] = {{myListenFd, POLLIN, 0}, {client, POLLIN, 0}};
    // Waking at least every 10 ms lets the loop notice stop(), a drop request, pushed bytes and a
    // clock moved by a test, none of which wake poll.
    int wait = 10;
    const int toTick = client >= 0 ? myController.msecToNextTick() : -1;
    if (toTick >= 0)
      wait = std::min(wait, std::max(1, toTick));
    ::poll(fds, client >= 0 ? 2 : 1, wait);
    if (fds[0].revents & POLLIN)
    {
      const int accepted = ::accept4(myListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (accepted >= 0)
      {
        // The newest connection replaces the one before. The controller is not reset, so bytes
        // still queued in it go to the new client.
        closeClient();
        client = accepted;
        myHasClient = true;
        myAccepted++;
      }
    }
    // The flag is only taken while there is a client; a request made without one stays set for the
    // next client accepted.
    if (client >= 0 && myDropClient.exchange(false))
      closeClient();
    if (client < 0)
      continue;
    while (true)
    {
      const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
      if (got > 0)
      {
        myController.received(buffer, static_cast<size_t>(got));
        continue;
      }
      // Zero means the client closed its side. The listed errors only mean nothing can be read
      // just now, so the connection stays.
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        closeClient();
      break;
    }
    if (client < 0)
      continue;
    myController.tick();
    size_t count;
    while (client >= 0 && (count = myController.takeOutgoing(buffer, sizeof(buffer))) > 0)
    {
      size_t done = 0;
      while (done < count)
      {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which by
        // default ends the whole process.
        const ssize_t sent = ::send(client, buffer + done, count - done, MSG_NOSIGNAL);
        if (sent > 0)
        {
          done += static_cast<size_t>(sent);
        }
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
          // The client's buffer is full: wait briefly for room, then look at myRunning, so a
          // client that never reads cannot keep stop() from joining.
          pollfd out{client, POLLOUT, 0};
          ::poll(&out, 1, 10);
          if (!myRunning)
            break;
        }
        else
        {
          closeClient();
          break;
        }
      }
      if (!myRunning)
        break;
    }
  }
  closeClient();
}
