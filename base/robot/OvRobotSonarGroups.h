#ifndef OVROBOTSONARGROUPS_H
#define OVROBOTSONARGROUPS_H

#include "OvRobotParams.h"

/// The sonar rings of the robot models, eight units each: x (mm), y (mm) and
/// heading (degrees) of every unit in rising unit number. A model enters a
/// ring at a unit number with OvRobotParams::setSonarGroup. The units at
/// (0, 0, -180) in S10 to S13 stand at the robot's centre.
namespace OvRobotSonarGroups
{
extern const OvRobotParams::SonarGroup S1;
extern const OvRobotParams::SonarGroup S2;
extern const OvRobotParams::SonarGroup S3;
extern const OvRobotParams::SonarGroup S4;
extern const OvRobotParams::SonarGroup S5;
extern const OvRobotParams::SonarGroup S6;
extern const OvRobotParams::SonarGroup S7;
extern const OvRobotParams::SonarGroup S8;
extern const OvRobotParams::SonarGroup S9;
extern const OvRobotParams::SonarGroup S10;
extern const OvRobotParams::SonarGroup S11;
extern const OvRobotParams::SonarGroup S12;
extern const OvRobotParams::SonarGroup S13;
extern const OvRobotParams::SonarGroup S14;
extern const OvRobotParams::SonarGroup S15;
} // namespace OvRobotSonarGroups

#endif // OVROBOTSONARGROUPS_H
