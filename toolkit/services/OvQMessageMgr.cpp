#include "OvQMessageMgr.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>
#include <QMutexLocker>

OvQMessageMgr::OvQMessageMgr(int robotId, bool isAlwaysShowMessages)
  : QObject(nullptr),
    myRobotId(robotId),
    myIsAlwaysShowMessages(isAlwaysShowMessages)
{
}

OvQMessageMgr::~OvQMessageMgr() = default;

int OvQMessageMgr::robotId() const
{
  return myRobotId;
}

void OvQMessageMgr::destroy()
{
  deleteLater();
}

bool OvQMessageMgr::isAlwaysShowMessages() const
{
  return myIsAlwaysShowMessages;
}

QString OvQMessageMgr::getMessageOfTheDay()
{
  QMutexLocker locker(&myMutex);
  return myMessageOfTheDay;
}

QString OvQMessageMgr::getMessageOfTheDayLastUpdated()
{
  QMutexLocker locker(&myMutex);
  return myLastUpdatedText;
}

QDateTime OvQMessageMgr::getMessageOfTheDayTime()
{
  QMutexLocker locker(&myMutex);
  return myLastUpdated;
}

void OvQMessageMgr::setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated)
{
  {
    QMutexLocker locker(&myMutex);
    myMessageOfTheDay = text;
    myLastUpdated = lastUpdated;
  }
  postSignal(EMIT_MESSAGE_OF_THE_DAY_CHANGED, text);
}

void OvQMessageMgr::setMessageOfTheDay(const QString &text)
{
  setMessageOfTheDay(text, QDateTime::currentDateTime());
}

void OvQMessageMgr::postSignal(int signalId, const QString &text)
{
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(signalId, new QVariant(text)));
}

void OvQMessageMgr::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr)
  {
    QObject::customEvent(event);
    return;
  }
  const QVariant *param = signalEvent->getSignalParam();
  switch (signalEvent->getSignalId())
  {
  case EMIT_MESSAGE_OF_THE_DAY_CHANGED:
    if (param != nullptr)
      emit messageOfTheDayChanged(param->toString());
    break;
  case EMIT_MESSAGE_OF_THE_DAY_LAST_UPDATED_CHANGED:
    if (param != nullptr)
      emit messageOfTheDayLastUpdatedChanged(param->toString());
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}
