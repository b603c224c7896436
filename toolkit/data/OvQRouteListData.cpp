/*
 * Adds the robot's patrol state to a task list of routes. Each patrol setter stores its values
 * under the list's lock and then posts an event to the list itself; customEvent() later unpacks
 * that event and emits the matching signal. The getters read the stored state under the same lock,
 * so they may already be ahead of a signal still waiting in the queue. Names are stored as
 * std::string and turned back into QString on reading.
 */
#include "OvQRouteListData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQHasRobotId.h"
#include "OvQRouteData.h"
#include "OvQRouteListProducer.h"

#include <QCoreApplication>
#include <QVariant>

namespace
{
// Takes each byte as one Latin-1 character and stops at the first zero byte.
QString fromText(const std::string &text)
{
  return QString::fromLatin1(text.c_str());
}

std::string toText(const QString &text)
{
  std::string result;
  OvQ::toText(&result, text);
  return result;
}
} // namespace

OvQRouteListData::OvQRouteListData(int robotId, OvQRouteListProducer *producer)
    : OvQTaskListData(tr("Routes"), TASK_LIST_UNIQUE_NAMES, 4, nullptr, nullptr),
      myRouteListRobotId(robotId),
      myRouteListProducer(producer),
      myRouteInProgressValue(-1),
      myIsRouteResumable(false),
      myIsRouteLooping(false)
{
  OVQ_ASSERT(producer != NULL);
  setObjectName(QStringLiteral("Route List Data"));
  setProducer(producer);
  setPausable(true);
  // SIGNAL() turns the signature into plain text that the compiler does not check, so these three
  // lines must be changed together with the signal declarations.
  addObservedSignal(SIGNAL(routeInProgressChanged(const QString&, int)));
  addObservedSignal(SIGNAL(goalInProgressChanged(const QString&)));
  addObservedSignal(SIGNAL(routeResumableChanged(const QString&, bool)));
}

OvQRouteListData::OvQRouteListData(QObject *parent, const char *name)
    : OvQTaskListData(tr("Routes"), TASK_LIST_UNIQUE_NAMES, 4, parent, name),
      myRouteListRobotId(0),
      myRouteListProducer(nullptr),
      myRouteInProgressValue(-1),
      myIsRouteResumable(false),
      myIsRouteLooping(false)
{
  setObjectName(QStringLiteral("Route List Data"));
}

OvQRouteListData::~OvQRouteListData() = default;

int OvQRouteListData::robotId() const
{
  // The cast looks at the producer's run-time type and gives null for a null producer, so a list
  // without one falls through to the task list's id. routeListRobotId() does not depend on this
  // and keeps the constructor's value.
  const OvQHasRobotId *producerWithId = dynamic_cast<const OvQHasRobotId *>(myProducer.load());
  if (producerWithId != nullptr)
    return producerWithId->robotId();
  return OvQTaskListData::robotId();
}

int OvQRouteListData::routeListRobotId()
{
  return myRouteListRobotId;
}

OvQRouteListProducer *OvQRouteListData::routeListProducer()
{
  return myRouteListProducer;
}

void OvQRouteListData::clearProducer()
{
  OvQTaskListData::clearProducer();
  myRouteListProducer = nullptr;
}

QList<OvQRouteData *> OvQRouteListData::routes()
{
  QList<OvQRouteData *> result;
  lock("OvQRouteListData::routes()");
  for (OvQTaskData *task : myTaskList)
  {
    OvQRouteData *route = qobject_cast<OvQRouteData *>(task);
    if (!OVQ_ASSERT(route != NULL))
      continue;
    result.append(route);
  }
  unlock("OvQRouteListData::routes()");
  return result;
}

QStringList OvQRouteListData::routeNames()
{
  QStringList result;
  lock("OvQRouteListData::routeNames()");
  for (OvQTaskData *task : myTaskList)
  {
    // Names are taken from every non-null task, without the route check that routes() makes, so
    // the two lists need not have the same length.
    if (task != nullptr)
      result.append(task->taskName());
  }
  unlock("OvQRouteListData::routeNames()");
  return result;
}

OvQRouteData *OvQRouteListData::findRoute(const QString &routeName)
{
  return qobject_cast<OvQRouteData *>(find(routeName, false));
}

QString OvQRouteListData::routeInProgress()
{
  lock();
  const QString result = fromText(myRouteInProgress);
  unlock();
  return result;
}

int OvQRouteListData::routeInProgressValue()
{
  // Each getter locks by itself, so a setter may run between a call to routeInProgress() and one
  // to this method, and the two answers may then belong to different notices.
  lock();
  const int result = myRouteInProgressValue;
  unlock();
  return result;
}

QString OvQRouteListData::goalInProgress()
{
  lock();
  const QString result = fromText(myGoalInProgress);
  unlock();
  return result;
}

bool OvQRouteListData::isRouteResumable(const QString &routeName)
{
  // The stored name can be empty, as it is at the start, so without this test an empty name could
  // match it and be reported as resumable.
  if (routeName.isEmpty())
    return false;
  lock();
  // Flag and name are read under one lock, so they come from the same setRouteResumable() call.
  const bool result = myIsRouteResumable && fromText(myResumableRoute) == routeName;
  unlock();
  return result;
}

bool OvQRouteListData::isRouteLooping(const QString &routeName)
{
  if (routeName.isEmpty())
    return false;
  lock();
  // The looping flag belongs to the route in progress: after setRouteInProgress("A", 2, true) only
  // "A" is looping, and the next call replaces both name and flag.
  const bool result = myIsRouteLooping && fromText(myRouteInProgress) == routeName;
  unlock();
  return result;
}

QString OvQRouteListData::resumableRoute()
{
  lock();
  const QString result = fromText(myResumableRoute);
  unlock();
  return result;
}

void OvQRouteListData::setRouteInProgress(const QString &routeName, int value, bool isLooping)
{
  // The three fields change under one lock, so isRouteLooping() cannot pair a new route with the
  // flag of the previous one. The looping flag is not part of the posted event; a listener has to
  // ask for it and then gets the latest state, not necessarily the one that belonged to the
  // signal.
  lock("OvQRouteListData::setRouteInProgress()");
  myRouteInProgress = toText(routeName);
  myIsRouteLooping = isLooping;
  myRouteInProgressValue = value;
  unlock("OvQRouteListData::setRouteInProgress()");
  // Every notice is passed on, also a repeated one.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ROUTE_IN_PROGRESS,
                                                           new QVariant(routeName),
                                                           new QVariant(value)));
}

void OvQRouteListData::setGoalInProgress(const QString &goalName)
{
  lock("OvQRouteListData::setGoalInProgress()");
  myGoalInProgress = toText(goalName);
  unlock("OvQRouteListData::setGoalInProgress()");
  // The event must be made with new, because Qt's event queue takes ownership and deletes it after
  // delivery. It carries its own copy of the name, so two quick calls with "A" and "B" still emit
  // "A" and then "B", although goalInProgress() may answer "B" both times.
  QCoreApplication::postEvent(
      this, new OvQEmitSignalEvent(EMIT_GOAL_IN_PROGRESS, new QVariant(goalName)));
}

void OvQRouteListData::setRouteResumable(const QString &routeName, bool isResumable)
{
  lock("OvQRouteListData::setRouteResumable()");
  myResumableRoute = toText(routeName);
  myIsRouteResumable = isResumable;
  unlock("OvQRouteListData::setRouteResumable()");
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ROUTE_RESUMABLE,
                                                           new QVariant(routeName),
                                                           new QVariant(isResumable)));
}

void OvQRouteListData::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(evt);
  if (signalEvent != nullptr)
  {
    const QVariant *param = signalEvent->getSignalParam();
    const QVariant *param2 = signalEvent->getSignalParam2();
    // An event posted by setRouteInProgress("A", 2, true) arrives with "A" and 2 as its parameters
    // and ends in routeInProgressChanged("A", 2). A case whose parameters are missing breaks out
    // instead of returning, so the event still goes to the base class.
    switch (signalEvent->getSignalId())
    {
    case EMIT_ROUTE_IN_PROGRESS:
      if (param != nullptr && param2 != nullptr)
      {
        emit routeInProgressChanged(param->toString(), param2->toInt());
        return;
      }
      break;
    case EMIT_GOAL_IN_PROGRESS:
      if (param != nullptr)
      {
        emit goalInProgressChanged(param->toString());
        return;
      }
      break;
    case EMIT_ROUTE_RESUMABLE:
      if (param != nullptr && param2 != nullptr)
      {
        emit routeResumableChanged(param->toString(), param2->toBool());
        return;
      }
      break;
    default:
      break;
    }
  }
  // The base class has to see every event not consumed above, including emit-signal events with
  // other ids.
  OvQTaskListData::customEvent(evt);
}
