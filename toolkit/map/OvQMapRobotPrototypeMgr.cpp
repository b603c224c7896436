#include "OvQMapRobotPrototypeMgr.h"

#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>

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
  const int suffixLength = static_cast<int>(qstrlen(CURRENT_SUFFIX));
  return type.left(type.length() - suffixLength) + QLatin1String(CUMULATIVE_SUFFIX);
}

void OvQMapRobotPrototypeMgr::destroy()
{
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_DISCONNECT_ALL));
  deleteLater();
}

void OvQMapRobotPrototypeMgr::customEvent(QEvent *event)
{
  OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event);
  if (emitEvent == nullptr || emitEvent->getSignalId() != EMIT_DISCONNECT_ALL)
  {
    OvQMapPrototypeMgr::customEvent(event);
    return;
  }
  // Qt emits destroyed() only from the destructor; the receivers are told
  // now, while the manager can still be asked, and then let go.
  emit destroyed(this);
  disconnect();
}
