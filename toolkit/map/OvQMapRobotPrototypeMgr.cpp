/*
 * Ties a set of drawing types to one robot id and derives the name of a cumulative type from that
 * of a current one by swapping the ending.
 */
#include "OvQMapRobotPrototypeMgr.h"

namespace
{
const char *const CURRENT_SUFFIX = "Current";
const char *const CUMULATIVE_SUFFIX = "Cumulative";
} // namespace

OvQMapRobotPrototypeMgr::OvQMapRobotPrototypeMgr(int robotId)
  : OvQMapPrototypeMgr(), myRobotId(robotId)
{
}

OvQMapRobotPrototypeMgr::~OvQMapRobotPrototypeMgr() = default;

int OvQMapRobotPrototypeMgr::robotId() const
{
  return myRobotId;
}

bool OvQMapRobotPrototypeMgr::isCurrentType(const QString &type) const
{
  return type.endsWith(QLatin1String(CURRENT_SUFFIX), Qt::CaseSensitive);
}

QString OvQMapRobotPrototypeMgr::toCumulativeType(const QString &type) const
{
  if (!isCurrentType(type))
    return QString("");
  // For "laserCurrent" 12 - 7 keeps "laser"; a bare "Current" gives "Cumulative".
  const int suffixLength = static_cast<int>(qstrlen(CURRENT_SUFFIX));
  return type.left(type.length() - suffixLength) + QLatin1String(CUMULATIVE_SUFFIX);
}
