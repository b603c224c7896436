#ifndef TOLVANE_TESTS_BASE_ACTIONS_ACTIONROBOTSUPPORT_H
#define TOLVANE_TESTS_BASE_ACTIONS_ACTIONROBOTSUPPORT_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ControllerPackets.h"
#include "FakeRangeSource.h"
#include "OvAction.h"
#include "OvRobot.h"
#include "OvRobotGeneric.h"
#include "RobotPacketSupport.h"

/// Generic parameters with the shape an action test needs; the conversion
/// factors stay 1, so a motor packet's velocities arrive as written.
class ShapedParams : public OvRobotGeneric
{
public:
  explicit ShapedParams(double width = 400, double length = 500, double radius = 250)
  {
    myRobotWidth = width;
    myRobotLength = length;
    myRobotRadius = radius;
    myVelConvFactor = 1;
  }
  ShapedParams &tableSensing(bool has)
  {
    myTableSensingIR = has;
    return *this;
  }
  ShapedParams &lateral(bool has)
  {
    myHasLatVel = has;
    return *this;
  }
};

/// The robot's sensed motion, set the way the controller sets it: by a motor
/// packet handed to the robot's packet handlers.
struct SensedMotion
{
  int velocity = 0;
  int latVelocity = 0;
  int stallAndBumpers = 0;
  /// Table-sensing bits are triggered while clear: none by default.
  int digitalInputs = 0x0F;
};

inline bool sense(OvRobot &robot, const SensedMotion &motion)
{
  ControllerPackets::MotorFields fields;
  fields.leftVel = motion.velocity;
  fields.rightVel = motion.velocity;
  fields.latVel = motion.latVelocity;
  fields.stallAndBumpers = motion.stallAndBumpers;
  fields.digitalInputs = motion.digitalInputs;
  return robot.handlePacket(motorPacket(fields).get());
}

/// A scripted range source whose sector answers depend on the sector asked
/// (any sector not listed gets the source's distance).
class SectorRangeSource : public FakeRangeSource
{
public:
  SectorRangeSource(std::string name, double distance, std::vector<std::string> *journal = nullptr)
    : FakeRangeSource(std::move(name), distance, journal)
  {
  }
  void answer(double startAngle, double endAngle, double distance)
  {
    mySectors[{startAngle, endAngle}] = distance;
  }
  double nearestCurrentInSector(double startAngle, double endAngle, double *angle) override
  {
    const double fallback = FakeRangeSource::nearestCurrentInSector(startAngle, endAngle, angle);
    const auto found = mySectors.find({startAngle, endAngle});
    return found != mySectors.end() ? found->second : fallback;
  }

private:
  std::map<std::pair<double, double>, double> mySectors;
};

typedef std::vector<std::pair<int, std::string>> Listing;

/// The robot's action list as (priority, name), highest priority first.
inline Listing listing(OvRobot &robot)
{
  Listing entries;
  OvResolver::ActionMap *actions = robot.getActionMap();
  for (auto entry = actions->rbegin(); entry != actions->rend(); ++entry)
    entries.emplace_back(entry->first, entry->second->getName());
  return entries;
}

#endif // TOLVANE_TESTS_BASE_ACTIONS_ACTIONROBOTSUPPORT_H
