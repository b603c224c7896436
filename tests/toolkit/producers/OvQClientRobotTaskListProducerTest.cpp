/*
 * Plays a server that answers task list requests and checks what the producer makes of the
 * replies. A reply is queued on the client's loop thread by queueTaskListPacket(), and a posted
 * event later lets customEvent() build the tasks and append them on the GUI thread. Tests that
 * talk to the server connect first, then construct the producer, which settles its request name
 * from what the server offers, then attach a list, which sends the request. Others cover the older
 * form without classes, wrong counts, cut records and missing pieces.
 */
#include "OvQClientRobotTaskListProducer.h"

#include "OvClientArg.h"
#include "OvConfigArg.h"
#include "OvNetPacket.h"
#include "OvQEventTypes.h"
#include "OvQGoalTaskData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

/// Generous: the machine may be loaded.
constexpr int WAIT_MS = 30000;

/// A task list that notes, for every task appended, the thread that appends
/// it and the thread the task was made on.
class RecordingTaskList : public OvQTaskListData
{
public:
  using OvQTaskListData::OvQTaskListData;
  // Both threads are noted before the base class runs, so a task the list then refuses would be
  // noted as well.
  bool append(OvQTaskData *task, bool emitSignal) override
  {
    appendThreads.push_back(QThread::currentThread());
    makeThreads.push_back(task->thread());
    return OvQTaskListData::append(task, emitSignal);
  }
  std::vector<QThread *> appendThreads;
  std::vector<QThread *> makeThreads;
};

/// The producer counting the packets its loop-thread handler queued, with
/// its event handler reachable by the test.
class CountingTaskListProducer : public OvQClientRobotTaskListProducer
{
public:
  using OvQClientRobotTaskListProducer::OvQClientRobotTaskListProducer;
  using OvQClientRobotTaskListProducer::customEvent;
  // The count goes up after the base class has queued the packet. A test that sees 6 therefore
  // knows that six packets are in the queue; counting first would let it go on too early.
  void queueTaskListPacket(OvNetPacket *packet) override
  {
    OvQClientRobotTaskListProducer::queueTaskListPacket(packet);
    ++queued;
  }
  // Atomic because the loop thread raises it while the test polls it from the GUI thread.
  std::atomic<int> queued{0};
};

/// The bytes of one parameter record, as the server writes it.
std::vector<unsigned char> paramBytes(const OvConfigArg &param, bool isExtended)
{
  OvNetPacket packet;
  OvClientArg(isExtended).createPacket(param, &packet);
  // The buffer starts with the packet header and getLength() includes it, so the header is skipped
  // at the front and taken off the length. What remains can be placed inside a reply that has a
  // header of its own.
  const char *bytes = packet.getBuf() + OvNetPacket::HEADER_LENGTH;
  return std::vector<unsigned char>(bytes, bytes + packet.getLength() - OvNetPacket::HEADER_LENGTH);
}

/// One task reply: name, label, class (extended form only), the count and
/// the parameter records.
WireWriter taskReply(const std::string &name, const std::string &label, const std::string *taskClass,
                     int count, const std::vector<OvConfigArg> &params, bool isExtended)
{
  // The count is written as given and is not tied to params.size(), which lets a test announce
  // 30000 records and supply one, or announce -5.
  WireWriter data;
  data.str(name).str(label);
  // A null pointer leaves the class field out, as the older form needs. A pointer to an empty
  // string still writes the field, as an empty text.
  if (taskClass != nullptr)
    data.str(*taskClass);
  data.i16(static_cast<std::int16_t>(count));
  for (const OvConfigArg &param : params)
    data.raw(paramBytes(param, isExtended));
  return data;
}

QStringList paramNames(OvQTaskData *task)
{
  QStringList names;
  for (const OvConfigArg &param : *task->params())
    names << QString::fromLatin1(param.getName());
  return names;
}

class OvQClientRobotTaskListProducerTest : public ProducerTest
{
};

TEST_F(OvQClientRobotTaskListProducerTest, QueuedRepliesBecomeTasksOnTheGuiThreadInOrder)
{
  offer("getRobotTaskList");
  offer("marker");
  ASSERT_NO_FATAL_FAILURE(connect());
  // Must come after connect(): the request name and the format are already settled when the
  // constructor returns, as the next checks show.
  CountingTaskListProducer producer(ROBOT_ID, &client, QStringLiteral("getRobotTaskList"));
  EXPECT_EQ(producer.requestName(), QStringLiteral("getRobotTaskList"));
  EXPECT_TRUE(producer.isExtendedFormat());
  EXPECT_EQ(producer.robotId(), ROBOT_ID);
  EXPECT_FALSE(producer.isPausable());
  RecordingTaskList tasks(ROBOT_ID, &producer);
  producer.setTaskListData(&tasks);
  ASSERT_TRUE(waitForSent("getRobotTaskList", 1, WAIT_MS));
  // The marker goes through after the task list request, so a repeating request sent before it
  // would have been recorded by now.
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("getRobotTaskList").empty());

  const std::string move = "Move";
  const std::string none;
  const std::vector<OvConfigArg> dockParams = {OvConfigArg("speed", 250, "mm/s", 0, 1000),
                                               OvConfigArg("precise", true, "stop exactly")};
  sendToClient("getRobotTaskList", taskReply("dock", "Docks the robot", &move, 2, dockParams, true));
  sendToClient("getRobotTaskList",
               taskReply("goto", "Drives", &move, 1, {OvConfigArg("goal", "Bay", "where", 0)}, true));
  sendToClient("getRobotTaskList", taskReply("Goto", "Not the goal task", &none, 0, {}, true));
  sendToClient("getRobotTaskList", taskReply("gotox", "Nor this", &none, 0, {}, true));
  // An empty name ends the list: it adds no task but makes the list initialized. A task arriving
  // afterwards is still appended, so six replies give five tasks.
  sendToClient("getRobotTaskList", WireWriter().str(""));
  sendToClient("getRobotTaskList", taskReply("late", "After the end", &none, 0, {}, true));
  // All six are queued before the GUI thread runs: the first event handles
  // them all, in order.
  ASSERT_TRUE(server.waitUntil([&] { return producer.queued.load() == 6; }, WAIT_MS));
  // Still empty although six packets are queued: the loop-thread handler makes no tasks itself.
  EXPECT_EQ(tasks.count(), 0);
  processPostedEvents();
  ASSERT_EQ(tasks.count(), 5);
  EXPECT_TRUE(tasks.isInitialized());
  EXPECT_EQ(tasks.taskNames(), (QStringList{QStringLiteral("dock"), QStringLiteral("goto"),
                                            QStringLiteral("Goto"), QStringLiteral("gotox"),
                                            QStringLiteral("late")}));

  OvQTaskData *dock = tasks.taskAt(0);
  EXPECT_EQ(dock->taskLabel(), QStringLiteral("Docks the robot"));
  EXPECT_EQ(dock->taskClasses(), QStringList{QStringLiteral("Move")});
  EXPECT_FALSE(dock->isGoalTask());
  EXPECT_EQ(paramNames(dock), (QStringList{QStringLiteral("speed"), QStringLiteral("precise")}));
  EXPECT_EQ(dock->params()->front().getInt(), 250);

  // Exactly "goto" is the goal task, with only the server's parameter.
  EXPECT_NE(dynamic_cast<OvQGoalTaskData *>(tasks.taskAt(1)), nullptr);
  EXPECT_EQ(paramNames(tasks.taskAt(1)), QStringList{QStringLiteral("goal")});
  // The match covers the whole name and its case, so "Goto" and "gotox" stay plain tasks.
  for (int i : {2, 3})
    EXPECT_EQ(dynamic_cast<OvQGoalTaskData *>(tasks.taskAt(i)), nullptr) << i;

  ASSERT_EQ(tasks.appendThreads.size(), 5u);
  for (size_t i = 0; i < tasks.appendThreads.size(); ++i)
  {
    EXPECT_EQ(tasks.appendThreads[i], qApp->thread());
    EXPECT_EQ(tasks.makeThreads[i], qApp->thread());
  }

  // A later event finds the queue empty.
  QCoreApplication::postEvent(&producer,
                              new QEvent(OvQEventTypes::type(OvQEventTypes::TASK_LIST_PACKET_EVENT)));
  processPostedEvents();
  EXPECT_EQ(tasks.count(), 5);
  // Stopping also detaches the list, whose producer pointer is null afterwards.
  producer.stopProduction();
  EXPECT_EQ(tasks.getProducer(), nullptr);
}

TEST_F(OvQClientRobotTaskListProducerTest, WithoutTheRobotTaskListTheOlderListWithoutClassesIsUsed)
{
  // Only the older request is offered, so a producer asked for "getRobotTaskList" has to fall
  // back.
  offer("getTaskList");
  offer("marker");
  ASSERT_NO_FATAL_FAILURE(connect());
  CountingTaskListProducer producer(ROBOT_ID, &client, QStringLiteral("getRobotTaskList"));
  EXPECT_EQ(producer.requestName(), QStringLiteral("getTaskList"));
  EXPECT_FALSE(producer.isExtendedFormat());
  // The schedule list has no older form.
  OvQClientRobotTaskListProducer schedule(ROBOT_ID, &client, QStringLiteral("getSchedTaskList"));
  // The server does not offer this request either, yet the name and the extended format stay as
  // they were.
  EXPECT_EQ(schedule.requestName(), QStringLiteral("getSchedTaskList"));
  EXPECT_TRUE(schedule.isExtendedFormat());

  OvQTaskListData tasks(ROBOT_ID, &producer);
  producer.setTaskListData(&tasks);
  ASSERT_TRUE(waitForSent("getTaskList", 1, WAIT_MS));
  // The null class and the false flag belong together: one drops the class field, the other writes
  // the parameter record in the older form. Mixing the forms would make the reader take one field
  // for another.
  sendToClient("getTaskList", taskReply("wander", "Wanders", nullptr, 1,
                                        {OvConfigArg("minutes", 5, "how long", 0, 60)}, false));
  sendToClient("getTaskList", WireWriter().str(""));
  ASSERT_TRUE(waitGui([&] { return tasks.isInitialized(); }, WAIT_MS));
  ASSERT_EQ(tasks.count(), 1);
  EXPECT_EQ(tasks.taskAt(0)->taskLabel(), QStringLiteral("Wanders"));
  EXPECT_TRUE(tasks.taskAt(0)->taskClasses().isEmpty());
  EXPECT_EQ(paramNames(tasks.taskAt(0)), QStringList{QStringLiteral("minutes")});
  producer.stopProduction();
}

TEST_F(OvQClientRobotTaskListProducerTest, BadRepliesAreReadNoFurtherThanTheirBytes)
{
  offer("getSchedTaskList");
  ASSERT_NO_FATAL_FAILURE(connect());
  OvQClientRobotTaskListProducer producer(ROBOT_ID, &client, QStringLiteral("getSchedTaskList"));
  OvQTaskListData tasks(ROBOT_ID, &producer);
  producer.setTaskListData(&tasks);
  ASSERT_TRUE(waitForSent("getSchedTaskList", 1, WAIT_MS));

  QtMessageCapture messages;
  const std::string none;
  // A complete extended record, used whole, repeated after other counts, and cut in half below.
  const std::vector<unsigned char> good = paramBytes(OvConfigArg("first", 1, ""), true);
  // A count far beyond the bytes: the one record there is read, then the
  // reading stops at the end of the packet.
  sendToClient("getSchedTaskList", taskReply("many", "Many", &none, 30000, {}, true).raw(good));
  // A negative count: no parameters.
  sendToClient("getSchedTaskList", taskReply("negative", "Negative", &none, -5, {}, true).raw(good));
  // A record cut in the middle.
  std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // Two records are announced: #0 is whole and #1 ends halfway through, so the task keeps "first"
  // and the error names #1.
  sendToClient("getSchedTaskList", taskReply("cut", "Cut", &none, 2, {}, true).raw(good).raw(cut));
  // A name taken already: the task is refused.
  sendToClient("getSchedTaskList", taskReply("many", "Again", &none, 0, {}, true));
  sendToClient("getSchedTaskList", WireWriter().str(""));
  ASSERT_TRUE(waitGui([&] { return tasks.isInitialized(); }, WAIT_MS));

  // Four named replies give three tasks, since the second "many" is refused. The label "Many"
  // below shows that the first one was kept, not replaced.
  ASSERT_EQ(tasks.count(), 3);
  EXPECT_EQ(paramNames(tasks.taskAt(0)), QStringList{QStringLiteral("first")});
  EXPECT_EQ(tasks.taskAt(0)->taskLabel(), QStringLiteral("Many"));
  // The bytes of a good record follow the count of -5 but are not read.
  EXPECT_TRUE(paramNames(tasks.taskAt(1)).isEmpty());
  EXPECT_EQ(paramNames(tasks.taskAt(2)), QStringList{QStringLiteral("first")});
  // Records are numbered from zero, so #1 is the second one. Of the 30000 announced, the first is
  // read, the second fails, and the loop ends there; without that stop, an error for #2 and later
  // would follow.
  EXPECT_EQ(messages.count(QStringLiteral("error creating param #1 for task many")), 1);
  EXPECT_EQ(messages.count(QStringLiteral("error creating param #1 for task cut")), 1);
  EXPECT_EQ(messages.count(QStringLiteral("error creating param #2")), 0);
  producer.stopProduction();
}

TEST_F(OvQClientRobotTaskListProducerTest, MissingPiecesAreReportedAndNothingFollows)
{
  QtMessageCapture messages;
  LogCapture log(OvLog::Terse);
  // The missing client is reported through a Qt message and the constructor still returns, so the
  // object can be used below.
  CountingTaskListProducer producer(ROBOT_ID, nullptr, QStringLiteral("getRobotTaskList"));
  EXPECT_TRUE(messages.contains(QStringLiteral("client != NULL")));

  OvNetPacket packet;
  packet.strToBuf("dock");
  packet.strToBuf("Docks");
  packet.strToBuf("Move");
  packet.byte2ToBuf(0);
  packet.finalizePacket();
  // Puts the read position back to the start, so that the handler would find the name first.
  packet.resetRead();
  // No list has been attached yet, which is the state the log line reports; the packet itself is
  // complete.
  producer.handlePacket(&packet);
  EXPECT_TRUE(log.contains("OvQClientRobotTaskListProducer: handlePacket called before initialized"));

  struct Case
  {
    const char *what;
    std::function<void()> call;
    const char *assertion;
  };
  const std::vector<Case> cases = {
      {"null packet queued", [&] { producer.queueTaskListPacket(nullptr); }, "packet != NULL"},
      {"null event", [&] { producer.customEvent(nullptr); }, "evt != NULL"},
      {"null list", [&] { producer.setTaskListData(nullptr); }, "taskListData != NULL"},
  };
  for (const Case &c : cases)
  {
    // Cleared for each case, so that a count of exactly 1 belongs to this call alone.
    messages.clear();
    c.call();
    EXPECT_EQ(messages.count(QString::fromLatin1(c.assertion)), 1) << c.what;
  }

  OvQTaskListData tasks(ROBOT_ID, &producer);
  messages.clear();
  // The null list tried above was not kept, so this one is accepted as the first. The complaint is
  // now about the client, which is needed to send the request.
  producer.setTaskListData(&tasks);
  EXPECT_TRUE(messages.contains(QStringLiteral("myClient != NULL")));
  OvQTaskListData other(ROBOT_ID, &producer);
  // The assertion about the list already set proves that the first list was kept in spite of the
  // missing client.
  producer.setTaskListData(&other);
  EXPECT_TRUE(messages.contains(QStringLiteral("myTaskListData == NULL")));
  producer.stopProduction();
  // Delivers whatever is still posted while the producer and both lists exist.
  processPostedEvents();
}

} // namespace
