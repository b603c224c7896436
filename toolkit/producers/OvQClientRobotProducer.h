#ifndef OVQCLIENTROBOTPRODUCER_H
#define OVQCLIENTROBOTPRODUCER_H

#include "OvQPacketHandlers.h"
#include "OvQRobotProducer.h"

class OvClientBase;
class OvNetPacket;
class OvQRobotData;

/// Fills a robot's robot data from its server: status and mode texts, pose,
/// battery, velocities and temperature at the interval of "robotData", and
/// the physical description, battery and temperature thresholds once at
/// each start, restart and resume.
///
/// The server sends the live values either as one "update" packet or as
/// the pair "updateNumbers" (at the interval) and "updateStrings" (when the
/// texts change); the pair is used when the server lists both names. The
/// choice is made once, in setRobotData(). The robot data counts as
/// initialized once the numbers, the texts and every information packet
/// the server lists have arrived.
///
/// Threads: the handlers run on the connection's loop thread and call the
/// robot data's setters with the producer's lock held (producer, then
/// subject). setRobotData() and the production operations run on the GUI
/// thread and never hold the lock while they call the client base.
class OvQClientRobotProducer : public OvQRobotProducer
{
public:
  /// The request that tells whether the server offers robot data: "update".
  static const char *getPacketName();

  /// The client base is not owned.
  explicit OvQClientRobotProducer(OvClientBase *client);
  ~OvQClientRobotProducer() override;

  bool isPausable() const override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() const override;

  void setRobotData(OvQRobotData *robotData) override;

  // Packet handlers, on the connection's loop thread.
  virtual void handleUpdatePacket(OvNetPacket *packet);
  virtual void handleUpdateNumbersPacket(OvNetPacket *packet);
  virtual void handleUpdateStringsPacket(OvNetPacket *packet);
  virtual void handlePhysicalInfoPacket(OvNetPacket *packet);
  virtual void handleBatteryInfoPacket(OvNetPacket *packet);
  virtual void handleTemperatureInfoPacket(OvNetPacket *packet);

protected:
  /// Marks the robot data initialized once everything expected arrived;
  /// called with the lock held after each applied packet.
  virtual void checkInitialized();

  /// Length of the text buffers.
  static constexpr int TEXT_LENGTH = 512;

  /// Whether the live values come as "updateNumbers" and "updateStrings".
  bool isSplitMode() const;
  /// The interval of "robotData" for the attached robot; under the lock.
  int readInterval() const;
  /// Asks once for each information packet the server lists now; with
  /// noteListed, records which it lists (under the lock). Unlocked.
  void requestInfo(bool noteListed);
  /// The repeating requests of the live values at the interval; unlocked.
  void requestValues(int interval);
  /// Stops the repeating requests of the live values; unlocked.
  void stopValues();
  /// Shared by the "update" and "updateNumbers" handlers.
  void handleValues(OvNetPacket *packet, bool withTexts);

  OvClientBase *myClient;            // not owned
  OvQRobotData *myRobotData = nullptr; // not owned
  OvQPacketHandlers myHandlers;
  // Everything below is guarded by the producer's lock.
  bool myIsInit = false;
  bool myIsPaused = false;
  char myStatus[TEXT_LENGTH];
  char myMode[TEXT_LENGTH];
  bool myHasPhysicalInfo = false;
  bool myHasBatteryInfo = false;
  bool myHasTemperatureInfo = false;
  bool myGotNumbers = false;
  bool myGotStrings = false;
  bool myGotPhysicalInfo = false;
  bool myGotBatteryInfo = false;
  bool myGotTemperatureInfo = false;
};

#endif // OVQCLIENTROBOTPRODUCER_H
