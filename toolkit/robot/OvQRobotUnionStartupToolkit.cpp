#include "OvQRobotUnionStartupToolkit.h"

OvQRobotUnionStartupToolkit::OvQRobotUnionStartupToolkit(int robotId)
    : OvQNullRobotToolkit(robotId)
{
}

OvQRobotUnionStartupToolkit::~OvQRobotUnionStartupToolkit() = default;
