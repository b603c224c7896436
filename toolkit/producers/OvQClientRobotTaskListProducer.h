#ifndef OVQCLIENTROBOTTASKLISTPRODUCER_H
#define OVQCLIENTROBOTTASKLISTPRODUCER_H

#include "OvQHasRobotId.h"
#include "OvQPacketHandlers.h"
#include "OvQRobotTaskListProducer.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class OvClientBase;
class OvNetPacket;
class QEvent;

/// Fills a task list with the tasks a robot server offers: one reply packet
/// per task (name, label, class, and its typed parameters), a packet with
/// an empty name marks the list complete. The toolkit makes one for the
/// robot's tasks ("getRobotTaskList", or the older "getTaskList" without
/// task classes when the server lacks it) and one for the tasks schedules
/// may use ("getSchedTaskList"). The list is fetched once: there is no
/// repeating request, no pause and no restart.
///
/// Threads: tasks are Qt objects, so the loop-thread handler only queues a
/// copy of each packet, under the queue mutex, and posts an event to the
/// producer; the tasks are made on the GUI thread in customEvent(), in the
/// order the packets came. setTaskListData() and stopProduction() run on the
/// GUI thread.
class OvQClientRobotTaskListProducer : public QObject,
                                       public OvQRobotTaskListProducer,
                                       public OvQHasRobotId
{
  Q_OBJECT

public:
  /// The client base is not owned. The request name is "getRobotTaskList"
  /// or "getSchedTaskList".
  OvQClientRobotTaskListProducer(int robotId, OvClientBase *client, const QString &requestName);
  ~OvQClientRobotTaskListProducer() override;

  void stopProduction() override;
  int robotId() const override;
  /// On the connection's loop thread: queues a copy of the packet.
  virtual void queueTaskListPacket(OvNetPacket *packet);
  void setTaskListData(OvQTaskListData *taskListData) override;
  /// GUI thread: makes one task from a reply packet and appends it.
  virtual void handlePacket(OvNetPacket *packet);

  /// The request name in use, after the fall-back.
  QString requestName() const;
  /// Whether the replies carry task classes and parameter display hints.
  bool isExtendedFormat() const;

protected:
  void customEvent(QEvent *evt) override;

  /// Length of the text buffers.
  static constexpr int TEXT_LENGTH = 512;

  const int myRobotId;
  OvClientBase *const myClient; // not owned
  std::string myRequestName;
  bool myIsExtendedFormat = true;
  OvQPacketHandlers myHandlers;

  // GUI thread only.
  OvQTaskListData *myTaskListData = nullptr; // not owned
  bool myIsInit = false;

  // Guarded by the queue mutex.
  QRecursiveMutex myQueueMutex;
  std::vector<std::unique_ptr<OvNetPacket>> myPacketQueue;
};

#endif // OVQCLIENTROBOTTASKLISTPRODUCER_H
