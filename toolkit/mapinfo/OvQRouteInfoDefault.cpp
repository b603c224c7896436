/*
 * Tells an obsolete object task list from an unknown line by looking up argument 1, quotes
 * removed, as a map object. A match returns 1 and clears the current list and task; anything else
 * returns 0 and leaves both as they were. No task or list is ever written back through this
 * parser.
 */
#include "OvQRouteInfoDefault.h"

#include "OvArgumentBuilder.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapData.h"

OvQRouteInfoDefault::OvQRouteInfoDefault(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfo(mapData, QLatin1String(""), infoName)
{
}

OvQRouteInfoDefault::~OvQRouteInfoDefault() = default;

int OvQRouteInfoDefault::process(OvArgumentBuilder *args)
{
  // With fewer than two arguments, as in a keyword alone, there is no name to look up and the line
  // counts as unknown.
  if (args != nullptr && args->getArgc() >= 2 && mapData() != nullptr)
  {
    const QString objectName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
    OvQCoordDataSubject *coordData = mapData()->findObject(objectName, true);
    if (coordData == nullptr)
      coordData = mapData()->findObject(objectName, false);
    if (coordData != nullptr)
    {
      qDebug("OvQRouteInfoDefault() probably an obsolete task list (%s) in object %s",
             args->getArg(0), args->getArg(1));
      // The task lines that follow are read but attached nowhere.
      setCurrentTaskList(nullptr);
      setCurrentTask(nullptr);
      return 1;
    }
  }
  qDebug("OvQRouteInfoDefault::process() unknown: %s",
         (args != nullptr) ? args->getFullString() : "");
  return 0;
}

int OvQRouteInfoDefault::addArgBuilder(std::list<OvArgumentBuilder *> *, OvQTaskListData *,
                                       OvQTaskData *, const OvConfigArg *)
{
  qDebug("OvQRouteInfoDefault::addArgBuilder() returns unknown");
  return 0;
}
