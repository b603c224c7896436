/*
 * Turns a server's task replies into task objects in two stages on two threads. The packet handler
 * on the connection's thread copies a reply into a queue and posts an event; customEvent() on the
 * GUI thread empties the queue and has handlePacket() decode the copies into the list. The
 * constructor settles the request name and reply format, and setTaskListData() must follow, since
 * it attaches the handler and sends the request. stopProduction() detaches the handler before it
 * lets go of the list.
 */
#include "OvQClientRobotTaskListProducer.h"

#include "OvClientArg.h"
#include "OvClientBase.h"
#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvPriority.h"
#include "OvQAssert.h"
#include "OvQEventTypes.h"
#include "OvQGoalTaskData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>

#include <algorithm>
#include <list>

namespace {
const char ROBOT_TASK_LIST_NAME[] = "getRobotTaskList";
const char PLAIN_TASK_LIST_NAME[] = "getTaskList";
const char GOTO_TASK_NAME[] = "goto";
} // namespace

OvQClientRobotTaskListProducer::OvQClientRobotTaskListProducer(int robotId, OvClientBase *client,
                                                               const QString &requestName)
    : QObject(nullptr), myRobotId(robotId), myClient(client),
      myRequestName(requestName.toLatin1().toStdString())
{
  OVQ_ASSERT(client != NULL);
  // The plain replies carry no class field, so handlePacket() has to know the format or it would
  // read the parameter count as text. Another request name, such as "getSchedTaskList", is not
  // checked here and keeps the extended format.
  if (myRequestName == ROBOT_TASK_LIST_NAME && client != nullptr &&
      !client->hasData(ROBOT_TASK_LIST_NAME))
  {
    myRequestName = PLAIN_TASK_LIST_NAME;
    myIsExtendedFormat = false;
  }
  // Added after the fall-back, so that the handler is stored under the name that is really
  // requested.
  myHandlers.add(myRequestName.c_str(), this, &OvQClientRobotTaskListProducer::queueTaskListPacket);
}

OvQClientRobotTaskListProducer::~OvQClientRobotTaskListProducer()
{
  // Normally stopProduction() has removed it already; the client base must
  // never be left calling a deleted handler.
  myHandlers.detach(myClient);
}

int OvQClientRobotTaskListProducer::robotId() const
{
  return myRobotId;
}

QString OvQClientRobotTaskListProducer::requestName() const
{
  return QString::fromLatin1(myRequestName.c_str());
}

bool OvQClientRobotTaskListProducer::isExtendedFormat() const
{
  return myIsExtendedFormat;
}

void OvQClientRobotTaskListProducer::setTaskListData(OvQTaskListData *taskListData)
{
  if (!OVQ_ASSERT(taskListData != NULL))
    return;
  if (!OVQ_ASSERT(myTaskListData == NULL))
    return;
  myTaskListData = taskListData;
  if (!OVQ_ASSERT(myClient != NULL))
    return;
  // The handler is attached before the request goes out, or an early reply could find nobody to
  // take it. A reply that comes before myIsInit is set just waits in the queue, because
  // customEvent() runs on this same thread.
  myHandlers.attach(myClient, myRequestName.c_str());
  myClient->requestOnce(myRequestName.c_str());
  myIsInit = true;
}

void OvQClientRobotTaskListProducer::stopProduction()
{
  // Detached first, so that no more packets are queued for a list being released. Copies already
  // queued still reach handlePacket(), which drops them because the list is null.
  myHandlers.detach(myClient);
  if (myTaskListData != nullptr)
  {
    myTaskListData->clearProducer();
    myTaskListData = nullptr;
  }
}

void OvQClientRobotTaskListProducer::queueTaskListPacket(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  // Decoding happens after this handler has returned, so the queue needs a packet of its own.
  auto copy = std::make_unique<OvNetPacket>();
  copy->duplicatePacket(packet);
  {
    QMutexLocker locker(&myQueueMutex);
    myPacketQueue.push_back(std::move(copy));
  }
  // One event is posted per packet, but the first one handled may take several copies at once; the
  // later events then find the queue empty and do nothing.
  QCoreApplication::postEvent(
      this, new QEvent(OvQEventTypes::type(OvQEventTypes::TASK_LIST_PACKET_EVENT)));
}

void OvQClientRobotTaskListProducer::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  if (evt->type() == OvQEventTypes::type(OvQEventTypes::TASK_LIST_PACKET_EVENT))
  {
    QMutexLocker locker(&myQueueMutex);
    // Taken out first: a handler that runs the event loop may come back here.
    std::vector<std::unique_ptr<OvNetPacket>> packets;
    packets.swap(myPacketQueue);
    for (const std::unique_ptr<OvNetPacket> &packet : packets)
    {
      if (!OVQ_ASSERT(packet != NULL))
        continue;
      handlePacket(packet.get());
    }
  }
  QObject::customEvent(evt);
}

void OvQClientRobotTaskListProducer::handlePacket(OvNetPacket *packet)
{
  if (!myIsInit)
  {
    OvLog::log(OvLog::Terse, "OvQClientRobotTaskListProducer: handlePacket called before initialized");
    return;
  }
  if (!OVQ_ASSERT((myTaskListData != NULL) && (packet != NULL)))
    return;

  char buffer[TEXT_LENGTH];
  packet->bufToStr(buffer, TEXT_LENGTH);
  const QString taskName = QString::fromLatin1(buffer);
  if (taskName.isEmpty())
  {
    myTaskListData->setInitialized(true);
    return;
  }
  packet->bufToStr(buffer, TEXT_LENGTH);
  const QString taskLabel = QString::fromLatin1(buffer);
  QString taskClass;
  if (myIsExtendedFormat)
  {
    packet->bufToStr(buffer, TEXT_LENGTH);
    taskClass = QString::fromLatin1(buffer);
  }
  // The count comes from the packet and is limited before the loop: 500 with 40 bytes left gives
  // at most 40 rounds, and a negative count gives none. The task itself is given the count as
  // sent.
  const int paramCount = packet->bufToByte2();

  OvQTaskData *task;
  if (taskName == QLatin1String(GOTO_TASK_NAME))
  {
    task = new OvQGoalTaskData(taskName, taskLabel, taskClass, paramCount, nullptr);
    // Only the server's parameters: the goal task's own one goes.
    const std::list<OvConfigArg> none;
    task->setParams(&none);
  }
  else
  {
    task = new OvQTaskData(taskName, taskLabel, taskClass, paramCount);
  }

  // Every parameter takes at least one byte, so the count is bounded by the
  // bytes left; reading stops once the packet ran out or stopped moving.
  const int readableCount = std::min(paramCount, packet->getDataLeftLength());
  OvClientArg argReader(myIsExtendedFormat, static_cast<OvPriority::Priority>(4));
  for (int i = 0; i < readableCount && packet->isValid(); ++i)
  {
    const int before = packet->getDataReadLength();
    OvConfigArg param;
    if (!argReader.createArg(packet, param))
    {
      qWarning("OvQClientRobotTaskListProducer::handlePacket() error creating param #%i for task %s", i,
               taskName.toLatin1().constData());
    }
    else if (!task->addParam(param))
    {
      qWarning("OvQClientRobotTaskListProducer::handlePacket() error adding param #%i for task %s", i,
               taskName.toLatin1().constData());
    }
    // Without this stop, a read that consumes nothing would fail at the same place in each
    // remaining round.
    if (packet->getDataReadLength() <= before)
      break;
  }

  // A task the list refuses (a second one of the same name) stays ours.
  if (!myTaskListData->append(task, false))
    task->destroy();
}
