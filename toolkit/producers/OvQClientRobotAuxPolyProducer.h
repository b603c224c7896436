#ifndef OVQCLIENTROBOTAUXPOLYPRODUCER_H
#define OVQCLIENTROBOTAUXPOLYPRODUCER_H

#include "OvQPacketHandlers.h"
#include "OvQRobotAuxPolyProducer.h"

#include <QString>

#include <string>

class OvClientBase;
class OvNetPacket;
class OvQClientRobotAuxPolyProducerPrivate;

/// Fills one point set of a robot from one request of its server: the
/// localization points ("getLocPoints"), the planned path ("getPath") or
/// one of the drawings the server lists by name.
///
/// A reply holds a point count (signed 16-bit with the short-count flag,
/// else signed 32-bit; 0 to 3999) and that many points, x then y, each a
/// signed 32-bit number. The loop-thread handler only hands a copy of each
/// packet to the GUI thread, where the points are read and given to the
/// point set. That hand-over is bounded: at most three packets wait for the
/// GUI thread, and while three wait only the newest further packet waits
/// as well; the packets in between are dropped.
///
/// The request interval is the robot's interval for the data type that the
/// point set's type names, or, when the preferences give none, the default
/// interval given here. While nobody observes the point set its repeating
/// request is stopped.
class OvQClientRobotAuxPolyProducer : public OvQRobotAuxPolyProducer
{
public:
  /// Most points a reply may carry, plus one.
  static constexpr int MAX_POINTS = 4000;
  /// Packets that may wait for the GUI thread before newer ones replace
  /// each other.
  static constexpr int MAX_PENDING = 3;

  /// The client is not owned; a null one is reported. defaultInterval is
  /// in ms, -1 for none.
  OvQClientRobotAuxPolyProducer(OvClientBase *client, const char *requestName,
                                int defaultInterval, bool isShortCount);
  ~OvQClientRobotAuxPolyProducer() override;

  void setPolyData(OvQRobotAuxPolyData *polyData) override;
  bool isPausable() const override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() const override;

  /// The point set's robot, 0 without a point set.
  virtual int robotId() const;
  virtual QString getRequestName() const;
  /// On the connection's loop thread: hands a copy of the packet to the GUI
  /// thread, within the bound described above.
  virtual void handleUpdatePacket(OvNetPacket *packet);

protected:
  friend class OvQClientRobotAuxPolyProducerPrivate;

  /// The interval for a request; a negative result means none. Callers
  /// hold the lock and have a point set.
  int requestInterval() const;

  OvClientBase *myClient;
  OvQRobotAuxPolyData *myPolyData = nullptr;
  bool myIsInit = false;
  bool myIsPaused = false;
  const std::string myRequestName;
  const int myDefaultInterval;
  const bool myIsShortCount;
  OvQPacketHandlers myHandlers;
  /// Receives the packets on the GUI thread; owned.
  OvQClientRobotAuxPolyProducerPrivate *myPrivate;
};

#endif // OVQCLIENTROBOTAUXPOLYPRODUCER_H
