/*
 * The empty constructor leaves whatever the OvRobotParams constructor has set up.
 */
#include "OvRobotGeneric.h"

OvRobotGeneric::OvRobotGeneric()
{
}

OvRobotGeneric::~OvRobotGeneric() = default;
