#ifndef OVROBOT_H
#define OVROBOT_H

#include <atomic>
#include <string>

/// The robot object as far as the base library deals with it.
///
/// A robot enters the library's robot list when made and leaves it when
/// destroyed; the library looks robots up by name and stops every listed
/// robot (stopRunning) when a terminating signal arrives. The processing
/// cycle itself belongs to the robot control library, which derives from
/// this class; here the cycle is only a running flag and a connection state.
class OvRobot
{
public:
  /// Enters the robot in the library's robot list (Orvo::addRobot).
  explicit OvRobot(const char *name = nullptr);
  /// Removes the robot from the library's robot list (Orvo::delRobot).
  virtual ~OvRobot();

  OvRobot(const OvRobot &) = delete;
  OvRobot &operator=(const OvRobot &) = delete;

  /// Asks the processing cycle to stop; with doDisconnect, a robot that is
  /// connected or still connecting is disconnected as well. Threads waiting
  /// on the cycle are woken by the robot control library's override.
  virtual void stopRunning(bool doDisconnect = true);

  /// The robot's name; never null.
  const char *getName() const { return myName.c_str(); }
  void setName(const char *name) { myName = (name != nullptr) ? name : ""; }

  bool isRunning() const { return myRunning; }
  bool isConnected() const { return myConnected; }
  bool isTryingToConnect() const { return myConnecting; }

protected:
  void setRunning(bool running) { myRunning = running; }
  void setConnected(bool connected) { myConnected = connected; }
  void setTryingToConnect(bool connecting) { myConnecting = connecting; }

  std::string myName;
  std::atomic<bool> myRunning;
  std::atomic<bool> myConnected;
  std::atomic<bool> myConnecting;
};

#endif // OVROBOT_H
