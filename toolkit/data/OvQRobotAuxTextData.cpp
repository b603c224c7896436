/*
 * Keeps a table of label and value pairs by item index, behind its own recursive mutex. The count
 * has to be set first, since it bounds the indexes that the label and text setters accept. Readers
 * get a fresh string made under the lock. A label notice travels as an event posted to the object
 * itself, which customEvent() turns into the signal.
 */
#include "OvQRobotAuxTextData.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQRobotAuxTextProducer.h"

OvQRobotAuxTextData::OvQRobotAuxTextData(int robotId, OvQRobotAuxTextProducer *producer)
  : OvQDataSubject(nullptr, nullptr, producer, true),
    myRobotId(robotId),
    myCount(0),
    myProducer(producer)
{
  OVQ_ASSERT(producer != NULL);
  setObjectName(QStringLiteral("Robot Text Data"));
}

OvQRobotAuxTextData::~OvQRobotAuxTextData() = default;

int OvQRobotAuxTextData::robotId() const
{
  return myRobotId;
}

QRecursiveMutex *OvQRobotAuxTextData::getMutex()
{
  return &myMutex;
}

void OvQRobotAuxTextData::notifyDataChanged()
{
  OvQDataSubject::notifyDataChanged();
}

void OvQRobotAuxTextData::notifyLabelsChanged()
{
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_LABELS_CHANGED));
}

int OvQRobotAuxTextData::numItems()
{
  lock();
  // Counts the stored entries, not the announced count: after setCount(5) and one setLabel(2, ...)
  // the answer is 1.
  int result = (int) myItems.size();
  unlock();
  return result;
}

QString OvQRobotAuxTextData::label(int index)
{
  // Stays null unless an entry is found; an item with only a label gives an empty but non-null
  // text.
  QString result;
  lock();
  auto found = myItems.find(index);
  if (found != myItems.end())
    result = QString::fromLatin1(found->second.first.c_str());
  unlock();
  return result;
}

QString OvQRobotAuxTextData::text(int index)
{
  QString result;
  lock();
  auto found = myItems.find(index);
  if (found != myItems.end())
    result = QString::fromLatin1(found->second.second.c_str());
  unlock();
  return result;
}

void OvQRobotAuxTextData::setCount(int count)
{
  lock();
  // Announcing the same count again keeps the labels and values already stored.
  if (count != myCount) {
    myCount = count;
    myItems.clear();
  }
  unlock();
}

void OvQRobotAuxTextData::setLabel(int i, const char *label)
{
  lock();
  if (OVQ_ASSERT((i >= 0) && (i < myCount)))
    myItems[i].first = label != nullptr ? label : "";
  unlock();
}

void OvQRobotAuxTextData::setText(int i, const char *text)
{
  lock();
  if (OVQ_ASSERT((i >= 0) && (i < myCount)))
    myItems[i].second = text != nullptr ? text : "";
  unlock();
}

OvQRobotAuxTextProducer *OvQRobotAuxTextData::getAuxProducer()
{
  return myProducer;
}

void OvQRobotAuxTextData::clearProducer()
{
  OvQDataSubject::clearProducer();
  myProducer = nullptr;
}

void OvQRobotAuxTextData::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(evt);
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_LABELS_CHANGED) {
    emit labelsChanged();
    return;
  }
  OvQDataSubject::customEvent(evt);
}
