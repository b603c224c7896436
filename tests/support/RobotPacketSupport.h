#ifndef TOLVANE_TESTS_BASE_ROBOT_ROBOTPACKETSUPPORT_H
#define TOLVANE_TESTS_BASE_ROBOT_ROBOTPACKETSUPPORT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "ControllerPackets.h"
#include "OvFunctor.h"
#include "OvRobotGeneric.h"
#include "OvRobotPacket.h"
#include "OvTime.h"

/// A received packet of that id and data, read position at the start of the
/// data, as a robot's packet handlers get it.
inline std::unique_ptr<OvRobotPacket> robotPacket(std::uint8_t id, const ControllerPackets::Bytes &data,
                                                  const OvTime &received = OvTime())
{
  auto packet = std::make_unique<OvRobotPacket>();
  packet->setID(id);
  packet->dataToBuf(data.data(), static_cast<int>(data.size()));
  packet->finalizePacket();
  packet->resetRead();
  packet->setTimeReceived(received);
  return packet;
}

inline std::unique_ptr<OvRobotPacket> motorPacket(const ControllerPackets::MotorFields &fields,
                                                  const OvTime &received = OvTime())
{
  return robotPacket(fields.id, ControllerPackets::motorData(fields), received);
}

/// Generic parameters with conversion factors that are not 1, so that a
/// test sees each one applied.
class ConvertingParams : public OvRobotGeneric
{
public:
  ConvertingParams()
  {
    myAngleConvFactor = 0.001534;
    myDistConvFactor = 0.5;
    myVelConvFactor = 2;
    myRangeConvFactor = 0.268;
    myDiffConvFactor = 0.0056;
  }
};

/// A packet handler running a test's function.
class PacketHandlerFunctor : public OvRetFunctor1<bool, OvRobotPacket *>
{
public:
  explicit PacketHandlerFunctor(std::function<bool(OvRobotPacket *)> action) : myAction(std::move(action)) {}
  bool invokeR() override { return false; }
  bool invokeR(OvRobotPacket *packet) override { return myAction(packet); }

private:
  std::function<bool(OvRobotPacket *)> myAction;
};

/// A correction of the heading change of each motor packet by a test's
/// function.
class EncoderCorrectionFunctor : public OvRetFunctor1<double, OvPoseWithTime>
{
public:
  explicit EncoderCorrectionFunctor(std::function<double(OvPoseWithTime)> action) : myAction(std::move(action)) {}
  double invokeR() override { return 0; }
  double invokeR(OvPoseWithTime delta) override { return myAction(delta); }

private:
  std::function<double(OvPoseWithTime)> myAction;
};

#endif // TOLVANE_TESTS_BASE_ROBOT_ROBOTPACKETSUPPORT_H
