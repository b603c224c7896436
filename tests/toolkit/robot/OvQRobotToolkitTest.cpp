/*
 * Checks the base robot toolkit and its null variant without a robot: state setters and their
 * signals, log prefix, shutdown, registry, and the making and releasing of data subjects. Setters
 * change a flag at once and post an event, and the signal follows when the toolkit's thread runs
 * its event loop, so most tests call a setter, run the posted events and then read a signal spy.
 * Data getters ask a producer getter, make one subject from it and hand that subject to the
 * producer. Fake producers write their stop and deletion into a shared list, which must outlive
 * the toolkit and shows the order of release. Toolkits that a test registers are taken out of the
 * registry again before they die.
 */
#include "OvClientBase.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraCollectionProducer.h"
#include "OvQClientActionData.h"
#include "OvQClientActionProducer.h"
#include "OvQClientBaseManager.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotAuxTextProducer.h"
#include "OvQClientRobotTaskListProducer.h"
#include "OvQClientSubRobotListProducer.h"
#include "OvQCommMonitorData.h"
#include "OvQCommMonitorProducer.h"
#include "OvQDockingStatusData.h"
#include "OvQDockingStatusProducer.h"
#include "OvQDownloadStatusData.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMappingStatusData.h"
#include "OvQMappingStatusProducer.h"
#include "OvQRobotProducer.h"
#include "OvQRobotStatusProducer.h"
#include "OvQSubRobotListData.h"
#include "InertConfigData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQNullRobotToolkit.h"
#include "OvQRobotToolkit.h"
#include "OvQMapProducer.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotAuxTextProducer.h"
#include "OvQRobotCommander.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "OvQRouteListData.h"
#include "OvQRouteListProducer.h"
#include "OvQTaskListData.h"

#include "FakeProducer.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A toolkit with no connection whose name and central-server answer a test
/// chooses; it tells the test when it is deleted.
class FakeToolkit : public OvQNullRobotToolkit
{
public:
  explicit FakeToolkit(int robotId, const QString &name = QString(), bool isCentral = false)
    : OvQNullRobotToolkit(robotId), myName(name), myIsCentral(isCentral)
  {
  }
  // Runs before the base destructors, so the flag is already true when Qt emits its own
  // destroyed() from ~QObject(). A receiver that still sees false was told by an earlier, separate
  // notice.
  ~FakeToolkit() override
  {
    if (myDeletedFlag != nullptr)
      *myDeletedFlag = true;
  }

  // These two answers feed the log prefix, the robot description and the central server id of the
  // base class.
  QString robotName() const override { return myName; }
  bool isCentralServer() const override { return myIsCentral; }

  // The flag must outlive the toolkit, whose destructor writes to it.
  void setDeletedFlag(bool *flag) { myDeletedFlag = flag; }
  // Opens the protected logPrefix() to the tests.
  std::string prefix() const { return logPrefix(); }
  // QObject::receivers() is protected. The signal has to be given through SIGNAL(), because Qt
  // compares the text with its code prefix.
  int receiversOf(const char *signal) const { return receivers(signal); }

private:
  QString myName;
  bool myIsCentral;
  bool *myDeletedFlag = nullptr;
};

/// A producer that notes in a shared list when it is stopped and when it is
/// deleted. Base is the producer class the toolkit's member holds.
template <class Base>
class TrackedProducer : public CountingProducer<Base>
{
public:
  // Keeps a reference to the list, not a copy: the deletion is noted from the destructor, so the
  // list has to live longer than the producer.
  TrackedProducer(std::vector<std::string> &events, const std::string &name)
    : myEvents(events), myName(name)
  {
  }
  ~TrackedProducer() override { myEvents.push_back("deleted " + myName); }
  // Replaces the inherited stop and does nothing but note the call.
  void stopProduction() override { myEvents.push_back("stopped " + myName); }

private:
  std::vector<std::string> &myEvents;
  std::string myName;
};

// Fills in what the map producer interface demands. It offers no map data, since this producer
// serves only to show that it is stopped and deleted.
class TrackedMapProducer : public TrackedProducer<OvQMapProducer>
{
public:
  using TrackedProducer<OvQMapProducer>::TrackedProducer;
  OvQMapData *getMapData() override { return nullptr; }
  void saveData() override {}
  void saveAs(const QString &, const QString &, const QString &) override {}
};

/// A toolkit whose members are filled by the test, as the networked
/// toolkit's getters fill them.
class StockedToolkit : public FakeToolkit
{
public:
  using FakeToolkit::FakeToolkit;
  using OvQRobotToolkit::deleteAll;

  /// Fills every member whose class exists; the text producer stays the
  /// test's.
  void stock(std::vector<std::string> &events, OvQRobotAuxTextProducer *textProducer)
  {
    // The objects made here pass to the toolkit, which releases them in deleteAll(). Nothing in
    // the test deletes them.
    myMapProducerPtr = new TrackedMapProducer(events, "map");
    myRouteListProducer = new TrackedProducer<OvQRouteListProducer>(events, "route list");
    // The subject refers to the producer made just before it, which is why the producer has to be
    // stopped while its subject is still there.
    myRouteListData = new OvQRouteListData(robotId(), myRouteListProducer);
    mySchedTaskListData = new OvQTaskListData(robotId(), nullptr);
    myTaskListData = new OvQTaskListData(robotId(), nullptr);
    myLocalizationData = new OvQRobotAuxPolyData(robotId(), nullptr);
    myPathData = new OvQRobotAuxPolyData(robotId(), nullptr);
    (*myAuxDataMap)["Obstacles"] = new OvQRobotAuxPolyData(robotId(), nullptr);
    (*myAuxDataMap)["Sensors"] = new OvQRobotAuxPolyData(robotId(), nullptr);
    // The text producer is a local object of the test. The toolkit must let go of the text data
    // without deleting this producer.
    myAuxTextData = new OvQRobotAuxTextData(robotId(), textProducer);
    myRobotCommander = new OvQRobotCommander(robotId());
    myRobotData = new OvQRobotData(robotId(), nullptr);
    myCameraCollectionData = new OvQCameraCollectionData(robotId(), nullptr);
    myConfigData = new InertConfigData(robotId());
    myRobotStatusData = new OvQRobotStatusData(robotId(), nullptr);
    myAudioData = new OvQAudioData(robotId());
  }

  /// The members a null toolkit's getters do not hand out.
  std::vector<QPointer<QObject>> hiddenMembers() const
  {
    // Builds new guarded pointers from the members at the time of the call. A call before
    // deleteAll() gives guards that follow the objects; a call after it shows whether the members
    // were cleared, even while the objects still wait for deletion.
    return {myRobotCommander, myRobotData, myCameraCollectionData,
            myConfigData,     myRobotStatusData, myAudioData};
  }
};

/// What a producer of the producing toolkit below notes: the subjects
/// handed to it, and its stop and deletion in a list shared by the test. A
/// stop notes whether the subject handed over still held the producer then,
/// that is whether the subject had not been released yet.
class HandNotes
{
public:
  // Holds the test's list by reference; the entry made in the destructor requires the list to be
  // alive then.
  HandNotes(std::vector<std::string> &events, const std::string &name)
    : myEvents(events), myName(name)
  {
  }
  virtual ~HandNotes() { myEvents.push_back("deleted " + myName); }

  // Remembers each subject in the order handed over, nulls included, and whether the latest one
  // names this producer as its own. A handover repeated by mistake shows as a second entry.
  void noteHanded(OvQDataSubject *subject, OvQDataProducer *self)
  {
    myHanded.push_back(subject);
    myIsLinked = subject != nullptr && subject->getProducer() == self;
  }
  void noteStopped(OvQDataProducer *self)
  {
    // The subject is looked at only if it was linked at handover, so an empty list or a null
    // subject is never followed. If the subject has dropped its producer since, it was released
    // first: the entry then reads "stopped robot after its subject" instead of "stopped robot" and
    // the expected list no longer matches.
    bool subjectGone = myIsLinked && myHanded.back()->getProducer() != self;
    myEvents.push_back("stopped " + myName + (subjectGone ? " after its subject" : ""));
  }

  // Public so that tests can compare it with the subject a getter returned.
  std::vector<OvQDataSubject *> myHanded;

private:
  std::vector<std::string> &myEvents;
  std::string myName;
  bool myIsLinked = false;
};

/// A producer of the interface Base, noted in the shared list.
template <class Base>
class HandedProducer : public CountingProducer<Base>, public HandNotes
{
public:
  using HandNotes::HandNotes;
  // Both the counting producer and the notes are bases of this class, so the object can pass
  // itself as the producer whose link to the subject is checked.
  void stopProduction() override { noteStopped(this); }
};

// The classes derived from HandedProducer differ in the setter through which the toolkit hands
// over the subject. That setter is the one place where the link between subject and producer is
// noted.
class HandedRobotProducer : public HandedProducer<OvQRobotProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setRobotData(OvQRobotData *data) override { noteHanded(data, this); }
};

class HandedClientActionProducer : public HandedProducer<OvQClientActionProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setClientActionData(OvQClientActionData *data) override { noteHanded(data, this); }
};

class HandedCameraCollectionProducer : public HandedProducer<OvQCameraCollectionProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setCameraCollectionData(OvQCameraCollectionData *data) override { noteHanded(data, this); }
  // Camera and video producers are not offered; the tests look up cameras that the collection does
  // not list.
  OvQCameraProducer *createCameraProducer(const QString &) override { return nullptr; }
  OvQVideoProducer *createVideoProducer(const QString &) override { return nullptr; }
};

class HandedCommMonitorProducer : public HandedProducer<OvQCommMonitorProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setCommMonitorData(OvQCommMonitorData *data) override { noteHanded(data, this); }
};

class HandedDockingStatusProducer : public HandedProducer<OvQDockingStatusProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setDockingStatusData(OvQDockingStatusData *data) override { noteHanded(data, this); }
};

class HandedMappingStatusProducer : public HandedProducer<OvQMappingStatusProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setMappingStatusData(OvQMappingStatusData *data) override { noteHanded(data, this); }
};

class HandedRobotStatusProducer : public HandedProducer<OvQRobotStatusProducer>
{
public:
  using HandedProducer::HandedProducer;
  void setRobotStatusData(OvQRobotStatusData *data) override { noteHanded(data, this); }
};

/// Knows its robot, as the client's route list producer does: the route
/// list asks its producer for it.
class HandedRouteListProducer : public HandedProducer<OvQRouteListProducer>, public OvQHasRobotId
{
public:
  HandedRouteListProducer(int robotId, std::vector<std::string> &events, const std::string &name)
    : HandedProducer(events, name), myRobotId(robotId)
  {
  }
  void setRouteListData(OvQRouteListData *data) override { noteHanded(data, this); }
  // Must agree with the id of the toolkit that makes this producer, because the subject's robot id
  // is compared with the toolkit's.
  int robotId() const override { return myRobotId; }

private:
  int myRobotId;
};

/// A client base that never connects, for the client producers below,
/// which want one but are never started.
OvClientBase *idleClient()
{
  // Made on the first call and kept until the program ends, so it outlives the producers that hold
  // its address.
  static OvClientBase client;
  return &client;
}

// Derives from the client's own producer class rather than from an interface, because the toolkit
// getters for the localization, the path and the named drawings return that class.
class HandedAuxPolyProducer : public OvQClientRobotAuxPolyProducer, public HandNotes
{
public:
  HandedAuxPolyProducer(std::vector<std::string> &events, const std::string &name)
    : OvQClientRobotAuxPolyProducer(idleClient(), name.c_str(), -1, false), HandNotes(events, name)
  {
  }
  void setPolyData(OvQRobotAuxPolyData *data) override { noteHanded(data, this); }
  void stopProduction() override { noteStopped(this); }
};

// Overriding both the setter and the stop keeps the client class from using its connection: the
// calls end in the notes.
class HandedAuxTextProducer : public OvQClientRobotAuxTextProducer, public HandNotes
{
public:
  HandedAuxTextProducer(std::vector<std::string> &events, const std::string &name)
    : OvQClientRobotAuxTextProducer(idleClient()), HandNotes(events, name)
  {
  }
  void setTextData(OvQRobotAuxTextData *data) override { noteHanded(data, this); }
  void stopProduction() override { noteStopped(this); }
};

// Serves for the scheduled task list and for the robot's task list. Both get the same request
// name, which does not matter as long as production is not started.
class HandedTaskListProducer : public OvQClientRobotTaskListProducer, public HandNotes
{
public:
  HandedTaskListProducer(int robotId, std::vector<std::string> &events, const std::string &name)
    : OvQClientRobotTaskListProducer(robotId, idleClient(), QStringLiteral("getSchedTaskList")),
      HandNotes(events, name)
  {
  }
  void setTaskListData(OvQTaskListData *data) override { noteHanded(data, this); }
  void stopProduction() override { noteStopped(this); }
};

// Host and client only satisfy the constructor; the handover and the stop are noted and go no
// further.
class HandedSubRobotListProducer : public OvQClientSubRobotListProducer, public HandNotes
{
public:
  HandedSubRobotListProducer(std::vector<std::string> &events, const std::string &name)
    : OvQClientSubRobotListProducer(QStringLiteral("localhost"), idleClient()),
      HandNotes(events, name)
  {
  }
  void setSubRobotListData(OvQSubRobotListData *data) override { noteHanded(data, this); }
  void stopProduction() override { noteStopped(this); }
};

class HandedMapProducer : public HandedProducer<OvQMapProducer>
{
public:
  // The map data exists from the start, so the toolkit can fetch it as soon as it has the
  // producer.
  HandedMapProducer(std::vector<std::string> &events, const std::string &name)
    : HandedProducer(events, name), myMapData(new OvQMapData(OvQMapId(QStringLiteral("Shop.map"))))
  {
  }
  // The map data belongs to the producer. A toolkit must not use its map data any more after it
  // has deleted the producer.
  ~HandedMapProducer() override { delete myMapData; }
  // Counts instead of starting, so a test can tell that repeated asks for the map start the
  // producer a single time.
  void startProduction() override { ++myStarts; }
  OvQMapData *getMapData() override { return myMapData; }
  void saveData() override {}
  void saveAs(const QString &, const QString &, const QString &) override {}

  OvQMapData *myMapData;
  int myStarts = 0;
};

/// A toolkit whose producer getters make producers as the networked
/// toolkit's do (once, stored in the members, under the toolkit lock) while
/// the test lets them; each ask is counted.
class ProducingToolkit : public FakeToolkit
{
public:
  // The producers write into this list when the toolkit releases them, so the list must be
  // declared before the toolkit or otherwise outlive it.
  ProducingToolkit(int robotId, std::vector<std::string> &events)
    : FakeToolkit(robotId), myEvents(events)
  {
  }
  using OvQRobotToolkit::deleteAll;

  // Tests switch this to imitate a server that does not offer the data yet. The flags and the ask
  // counter are atomic because getters are also called from worker threads.
  std::atomic<bool> myIsOffering{true};
  std::atomic<bool> myHasMapData{false};
  std::atomic<int> myAsks{0};

  // Map data is announced apart from the producers, so a test can have data on offer and still be
  // refused the producer.
  bool dataExists(const QString &name) override
  {
    return myHasMapData && name == QLatin1String("mapData");
  }

  // Like the getters below, passes its member by reference together with the code that makes the
  // producer. offer() decides whether that code runs.
  OvQRobotProducer *getRobotProducer() override
  {
    return offer(myRobotProducer, [this] { return new HandedRobotProducer(myEvents, "robot"); });
  }
  OvQClientActionProducer *getClientActionProducer() override
  {
    return offer(myClientActionProducer,
                 [this] { return new HandedClientActionProducer(myEvents, "client action"); });
  }
  OvQCameraCollectionProducer *getCameraCollectionProducer() override
  {
    return offer(myCameraCollectionProducer,
                 [this] { return new HandedCameraCollectionProducer(myEvents, "cameras"); });
  }
  OvQCommMonitorProducer *getCommMonitorProducer() override
  {
    return offer(myCommMonitorProducer,
                 [this] { return new HandedCommMonitorProducer(myEvents, "comm monitor"); });
  }
  OvQDockingStatusProducer *getDockingStatusProducer() override
  {
    return offer(myDockingStatusProducer,
                 [this] { return new HandedDockingStatusProducer(myEvents, "docking"); });
  }
  OvQClientRobotAuxPolyProducer *getLocalizationProducer() override
  {
    return offer(myLocalizationProducer,
                 [this] { return new HandedAuxPolyProducer(myEvents, "localization"); });
  }
  OvQMappingStatusProducer *getMappingStatusProducer() override
  {
    return offer(myMappingStatusProducer,
                 [this] { return new HandedMappingStatusProducer(myEvents, "mapping"); });
  }
  OvQClientRobotAuxPolyProducer *getPathProducer() override
  {
    return offer(myPathProducer, [this] { return new HandedAuxPolyProducer(myEvents, "path"); });
  }
  OvQRobotStatusProducer *getRobotStatusProducer() override
  {
    return offer(myRobotStatusProducer,
                 [this] { return new HandedRobotStatusProducer(myEvents, "status"); });
  }
  OvQClientRobotTaskListProducer *getSchedTaskListProducer() override
  {
    return offer(mySchedTaskListProducer, [this] {
      return new HandedTaskListProducer(robotId(), myEvents, "sched task list");
    });
  }
  OvQClientRobotTaskListProducer *getTaskListProducer() override
  {
    return offer(myTaskListProducer,
                 [this] { return new HandedTaskListProducer(robotId(), myEvents, "task list"); });
  }
  OvQClientRobotAuxPolyProducer *getAuxDataProducer(const QString &name) override
  {
    // Imitates a drawing the robot does not have, while other names get a producer on demand.
    if (name == QLatin1String("Unknown"))
      return nullptr;
    std::string key = name.toStdString();
    // Held until the map entry is filled or removed, because slot refers to an element inside the
    // map. offer() takes the same lock again on this thread, so this relies on the toolkit lock
    // being recursive.
    lock("ProducingToolkit::getAuxDataProducer()");
    // The index operator creates an empty entry for a new name; it stays only if a producer is put
    // into it.
    OvQClientRobotAuxPolyProducer *&slot = (*myAuxProducerMap)[key];
    OvQClientRobotAuxPolyProducer *producer =
        offer(slot, [this, key] { return new HandedAuxPolyProducer(myEvents, key); });
    // Takes back the empty entry made above when nothing was offered, so that a refused name
    // leaves no null producer in the map.
    if (producer == nullptr)
      myAuxProducerMap->erase(key);
    unlock("ProducingToolkit::getAuxDataProducer()");
    return producer;
  }
  OvQClientRobotAuxTextProducer *getAuxTextProducer() override
  {
    return offer(myAuxTextProducer,
                 [this] { return new HandedAuxTextProducer(myEvents, "aux text"); });
  }
  OvQMapProducer *getMapProducer() override
  {
    // Unlike the other getters, this one does not store what it makes: each successful call gives
    // a new producer and the base toolkit has to keep it. Asking twice would therefore make two
    // producers, which is why these calls are counted on their own.
    ++myMapProducerAsks;
    if (!myIsOffering)
      return nullptr;
    return new HandedMapProducer(myEvents, "map");
  }
  OvQRouteListProducer *getRouteListProducer() override
  {
    return offer(myRouteListProducer,
                 [this] { return new HandedRouteListProducer(robotId(), myEvents, "route list"); });
  }
  OvQClientSubRobotListProducer *getSubRobotListProducer() override
  {
    return offer(mySubRobotListProducer,
                 [this] { return new HandedSubRobotListProducer(myEvents, "sub robots"); });
  }

  // The producer the base toolkit kept, or null if it holds none or one of another class.
  HandedMapProducer *heldMapProducer() const
  {
    return dynamic_cast<HandedMapProducer *>(myMapProducerPtr.data());
  }

  // A plain number is enough, since the test with worker threads does not ask for the map.
  int myMapProducerAsks = 0;

private:
  // Returns the stored producer, making it on the first successful ask. The member comes as a
  // reference to the pointer, so the new producer lands in the toolkit, where deleteAll() finds
  // it.
  template <class Member, class Make> Member *offer(Member *&member, Make make)
  {
    // Counted before the refusal, so that refused asks are seen too.
    ++myAsks;
    if (!myIsOffering)
      return nullptr;
    // Test and creation happen under one lock. Without it two threads could both find the member
    // null and make a producer each, and one of them would be lost.
    lock("ProducingToolkit::offer()");
    if (member == nullptr)
      member = make();
    // Copied while the lock is held, so the member is not read again after the unlock.
    Member *producer = member;
    unlock("ProducingToolkit::offer()");
    return producer;
  }

  std::vector<std::string> &myEvents;
};

// Ids come from the environment's counter, so a test does not meet a toolkit or a log line of an
// earlier one under its own id.
int freshRobotId()
{
  return OvQEnv::getIt()->getNextRobotId();
}

// Posts a toolkit event directly, past the setters, which allows events without a parameter. Qt
// owns the event once it is posted.
void post(QObject *target, int signalId, QVariant *param = nullptr)
{
  QCoreApplication::postEvent(target, new OvQEmitSignalEvent(signalId, param));
}

class OvQRobotToolkitFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myRobotId = freshRobotId();
    myToolkit.reset(new FakeToolkit(myRobotId, QStringLiteral("alpha")));
  }
  void TearDown() override
  {
    // The toolkit goes first, which makes Qt drop events still waiting for it; the rest of the
    // queue is then run so that nothing reaches the next test.
    myToolkit.reset();
    processPostedEvents();
  }

  int myRobotId = 0;
  std::unique_ptr<FakeToolkit> myToolkit;
};

} // namespace

TEST_F(OvQRobotToolkitFixture, SetInitSignalsOnceOnlyWhenTurnedOn)
{
  QSignalSpy initSpy(myToolkit.get(), &OvQRobotToolkit::initialized);
  QSignalSpy statusSpy(myToolkit.get(), &OvQRobotToolkit::statusMessageChanged);

  // Both calls come before any event is run. The second finds the toolkit initialized and must not
  // post again, so one signal of each kind is expected.
  myToolkit->setInit(true);
  myToolkit->setInit();
  processPostedEvents();
  EXPECT_TRUE(myToolkit->isInitialized());
  EXPECT_EQ(initSpy.count(), 1);
  ASSERT_EQ(statusSpy.count(), 1);
  EXPECT_EQ(statusSpy.at(0).at(0).toString(), QStringLiteral("Initialization complete."));

  // Turning the flag off is silent: it changes the answer of isInitialized() but both counts stay
  // at 1.
  myToolkit->setInit(false);
  processPostedEvents();
  EXPECT_FALSE(myToolkit->isInitialized());
  EXPECT_EQ(initSpy.count(), 1);
  EXPECT_EQ(statusSpy.count(), 1);
}

TEST_F(OvQRobotToolkitFixture, StoredErrorMessageSuppressesCompletionStatus)
{
  QSignalSpy initSpy(myToolkit.get(), &OvQRobotToolkit::initialized);
  QSignalSpy statusSpy(myToolkit.get(), &OvQRobotToolkit::statusMessageChanged);
  QSignalSpy errorSpy(myToolkit.get(), &OvQRobotToolkit::errorMessageChanged);

  // Has to come before setInit(true): the completion message would otherwise cover the error the
  // operator should see.
  myToolkit->setErrorMessage(QStringLiteral("Could not connect to robot."));
  myToolkit->setInit(true);
  processPostedEvents();

  EXPECT_EQ(myToolkit->getErrorMessage(), QStringLiteral("Could not connect to robot."));
  ASSERT_EQ(errorSpy.count(), 1);
  EXPECT_EQ(errorSpy.at(0).at(0).toString(), QStringLiteral("Could not connect to robot."));
  EXPECT_EQ(initSpy.count(), 1);
  // Initialization is still announced, but without the status text.
  EXPECT_EQ(statusSpy.count(), 0);
}

TEST_F(OvQRobotToolkitFixture, SettersSignalOnlyOnChangeWhereTheyShould)
{
  // The signal exists with (bool) and with (int, bool), so the overload has to be chosen by name.
  QSignalSpy connSpy(myToolkit.get(), qOverload<bool>(&OvQRobotToolkit::connectionChanged));
  QSignalSpy codeSpy(myToolkit.get(), &OvQRobotToolkit::exitErrorCodeChanged);
  QSignalSpy statusSpy(myToolkit.get(), &OvQRobotToolkit::statusMessageChanged);
  QSignalSpy errorSpy(myToolkit.get(), &OvQRobotToolkit::errorMessageChanged);
  QSignalSpy mapSpy(myToolkit.get(), &OvQRobotToolkit::mapDataLoaded);

  // The calls come in groups: one that repeats the initial value, one that changes it and one that
  // repeats the change. Only the middle one may signal.
  myToolkit->setConnected(false); // already so
  myToolkit->setConnected(true);
  myToolkit->setConnected(true);
  myToolkit->setExitErrorCode(0); // already so
  myToolkit->setExitErrorCode(2);
  myToolkit->setExitErrorCode(2);
  // These always post, even when repeated.
  myToolkit->setStatusMessage(QStringLiteral("s"));
  myToolkit->setStatusMessage(QStringLiteral("s"));
  myToolkit->setErrorMessage(QStringLiteral("e"));
  myToolkit->setErrorMessage(QStringLiteral("e"));
  myToolkit->setMapDataLoaded(true);
  myToolkit->setMapDataLoaded(true);
  processPostedEvents();

  EXPECT_TRUE(myToolkit->isConnected());
  EXPECT_EQ(connSpy.count(), 1);
  EXPECT_EQ(myToolkit->getExitErrorCode(), 2);
  ASSERT_EQ(codeSpy.count(), 1);
  EXPECT_EQ(codeSpy.at(0).at(0).toInt(), 2);
  EXPECT_EQ(statusSpy.count(), 2);
  EXPECT_EQ(errorSpy.count(), 2);
  // One signal for each of the two equal calls. The assertion guards the reads of the first entry
  // below.
  ASSERT_EQ(mapSpy.count(), 2);
  // This toolkit has no map data, so the map name is empty.
  EXPECT_EQ(mapSpy.at(0).at(0).toString(), QString());
  EXPECT_TRUE(mapSpy.at(0).at(1).toBool());
}

TEST_F(OvQRobotToolkitFixture, ConnectionChangeSignalsPlainThenWithRobotIdAndLogs)
{
  LogCapture cap(OvLog::Verbose);
  // One list for both overloads, because two spies would give counts but not the order between
  // them.
  std::vector<std::string> order;
  QObject::connect(myToolkit.get(), qOverload<bool>(&OvQRobotToolkit::connectionChanged),
                   [&order](bool b) { order.push_back(b ? "plain true" : "plain false"); });
  QObject::connect(myToolkit.get(), qOverload<int, bool>(&OvQRobotToolkit::connectionChanged),
                   [&order, this](int id, bool b) {
                     EXPECT_EQ(id, myRobotId);
                     order.push_back(b ? "id true" : "id false");
                   });

  myToolkit->setConnected(true);
  myToolkit->setConnected(false);
  processPostedEvents();

  // Two changes are queued before any event runs. Each must give its pair of signals, plain first,
  // and the pairs must not mix.
  EXPECT_EQ(order, (std::vector<std::string>{"plain true", "id true", "plain false", "id false"}));
  std::string robot = std::to_string(myRobotId);
  EXPECT_TRUE(cap.contains("OvQRobotToolkit: setConnected() robot = " + robot + ", connected = 1"));
  EXPECT_TRUE(cap.contains("OvQRobotToolkit: setConnected() robot = " + robot + ", connected = 0"));
}

TEST_F(OvQRobotToolkitFixture, SetConnectedAfterShutdownStartNeitherLogsNorPosts)
{
  // Started before the log is captured, so lines of the shutdown itself do not get into the
  // checks.
  myToolkit->startNonBlockingShutdown();
  LogCapture cap(OvLog::Verbose);
  myToolkit->setConnected(true);
  processPostedEvents();

  EXPECT_FALSE(myToolkit->isConnected());
  EXPECT_FALSE(cap.contains("setConnected()"));
  // A posted event would have been dropped with a line of its own.
  EXPECT_FALSE(cap.contains("dropping event"));
}

TEST_F(OvQRobotToolkitFixture, EventsWithoutParameterEmitEmptyValues)
{
  QSignalSpy statusSpy(myToolkit.get(), &OvQRobotToolkit::statusMessageChanged);
  QSignalSpy errorSpy(myToolkit.get(), &OvQRobotToolkit::errorMessageChanged);
  QSignalSpy connSpy(myToolkit.get(), qOverload<int, bool>(&OvQRobotToolkit::connectionChanged));
  QSignalSpy mapSpy(myToolkit.get(), &OvQRobotToolkit::mapDataLoaded);
  QSignalSpy routeSpy(myToolkit.get(), &OvQRobotToolkit::routeListDataLoaded);
  QSignalSpy codeSpy(myToolkit.get(), &OvQRobotToolkit::exitErrorCodeChanged);

  struct Case
  {
    int signalId;
    QSignalSpy *spy;
    // The position of the checked value in the signal. For connectionChanged(int, bool) the robot
    // id is at 0 and the value at 1; for mapDataLoaded the map name comes first.
    int argument;
    QVariant expected;
  };
  const Case cases[] = {
    {OvQRobotToolkit::EMIT_STATUS_MESSAGE_CHANGED, &statusSpy, 0, QVariant(QString())},
    {OvQRobotToolkit::EMIT_ERROR_MESSAGE_CHANGED, &errorSpy, 0, QVariant(QString())},
    {OvQRobotToolkit::EMIT_CONNECTION_CHANGED, &connSpy, 1, QVariant(false)},
    {OvQRobotToolkit::EMIT_MAP_DATA_LOADED, &mapSpy, 1, QVariant(false)},
    {OvQRobotToolkit::EMIT_ROUTE_LIST_DATA_LOADED, &routeSpy, 0, QVariant(false)},
    {OvQRobotToolkit::EMIT_EXIT_ERROR_CODE_CHANGED, &codeSpy, 0, QVariant(0)},
  };
  // The events are posted without a parameter. The toolkit must emit a default value of the right
  // type instead of reading through the null pointer.
  for (const Case &c : cases)
    post(myToolkit.get(), c.signalId);
  processPostedEvents();

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.signalId);
    ASSERT_EQ(c.spy->count(), 1);
    EXPECT_EQ(c.spy->at(0).at(c.argument), c.expected);
  }
}

TEST_F(OvQRobotToolkitFixture, EventsAfterShutdownStartAreDroppedWithALogLine)
{
  QSignalSpy statusSpy(myToolkit.get(), &OvQRobotToolkit::statusMessageChanged);
  QSignalSpy initSpy(myToolkit.get(), &OvQRobotToolkit::initialized);
  // Posted before the shutdown starts, delivered after.
  myToolkit->setStatusMessage(QStringLiteral("late"));
  // With the status text above, three events are now waiting: "late", the completion status and
  // the initialized notice. That makes the two log lines with one signal ID and the single line
  // with the other.
  myToolkit->setInit(true);
  myToolkit->startNonBlockingShutdown();

  // Captured only from here, so the counted lines come from the delivery of the events.
  LogCapture cap(OvLog::Verbose);
  processPostedEvents();

  EXPECT_EQ(statusSpy.count(), 0);
  EXPECT_EQ(initSpy.count(), 0);
  std::string head = "OvQRobotToolkit: customEvent() robot " + std::to_string(myRobotId) +
                     " dropping event due to shutdown (signal ID = ";
  EXPECT_EQ(cap.count(head + "79703)"), 2u);
  EXPECT_EQ(cap.count(head + "79701)"), 1u);
}

TEST_F(OvQRobotToolkitFixture, ShutdownAnnouncesStartAndCompletionOnce)
{
  QSignalSpy aboutSpy(myToolkit.get(), &OvQRobotToolkit::aboutToShutdown);
  QSignalSpy completeSpy(myToolkit.get(), &OvQRobotToolkit::shutdownComplete);
  LogCapture cap(OvLog::Verbose);

  EXPECT_FALSE(myToolkit->isShuttingDown());
  // The first call does the work. The three calls after it, in any form, must not announce the
  // start or the end again.
  myToolkit->shutdown();
  EXPECT_TRUE(myToolkit->isShuttingDown());
  myToolkit->shutdown();
  myToolkit->startNonBlockingShutdown();
  myToolkit->finishNonBlockingShutdown();

  // No posted events are run before this check: the shutdown signals are emitted during the calls,
  // so receivers hear of the shutdown while the toolkit is still usable by them.
  ASSERT_EQ(aboutSpy.count(), 1);
  EXPECT_EQ(aboutSpy.at(0).at(0).toInt(), myRobotId);
  ASSERT_EQ(completeSpy.count(), 1);
  EXPECT_EQ(completeSpy.at(0).at(0).toInt(), myRobotId);
  EXPECT_EQ(cap.count("OvQRobotToolkit: shutdown in progress"), 2u);
}

TEST(OvQRobotToolkit, LogPrefixNamesTheRobotForCentralServersAndInMultiRobotMode)
{
  OvQEnv *env = OvQEnv::getIt();
  // Multi-robot mode is a setting of the whole process and is put back at the end.
  const bool wasMultiRobot = env->isMultiRobot();
  struct Case
  {
    const char *name;
    bool isCentral;
    bool isMultiRobot;
    bool isNamed; // the prefix carries "<name>[<id>]: "
  };
  // Either condition alone is enough to name the robot. The last row shows that a robot without a
  // name gets the plain prefix even when both hold.
  const Case cases[] = {
    {"alpha", true, false, true},
    {"alpha", false, true, true},
    {"alpha", false, false, false},
    {"", true, true, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + (c.isCentral ? " central" : "") +
                 (c.isMultiRobot ? " multi" : ""));
    env->setMultiRobot(c.isMultiRobot);
    int id = freshRobotId();
    FakeToolkit toolkit(id, QString::fromLatin1(c.name), c.isCentral);
    // Before initialization the prefix is plain in all cases; setInit(true) is the step after
    // which it may carry the name.
    EXPECT_EQ(toolkit.prefix(), "OvQRobotToolkit: ");
    toolkit.setInit(true);
    std::string expected = "OvQRobotToolkit: ";
    if (c.isNamed)
      expected = std::string(c.name) + "[" + std::to_string(id) + "]: " + expected;
    EXPECT_EQ(toolkit.prefix(), expected);

    LogCapture cap(OvLog::Verbose);
    // Shows that the toolkit's own messages use the same prefix, not just the accessor.
    toolkit.setConnected(true);
    EXPECT_TRUE(cap.contains(expected + "setConnected() robot = " + std::to_string(id) +
                             ", connected = 1"));
  }
  env->setMultiRobot(wasMultiRobot);
  processPostedEvents();
}

TEST(OvQRobotToolkit, LongRobotNamesAreCutToTheLogPrefixLimit)
{
  FakeToolkit toolkit(freshRobotId(), QString(2000, QLatin1Char('n')), true);
  toolkit.setInit(true);
  std::string prefix = toolkit.prefix();
  // The part that names the robot is cut to 511 characters and the class prefix of 17 is added
  // whole, 528 in total. The check below makes sure that the cut did not reach the class prefix.
  EXPECT_EQ(prefix.size(), 511u + std::string("OvQRobotToolkit: ").size());
  EXPECT_EQ(prefix.compare(prefix.size() - 17, 17, "OvQRobotToolkit: "), 0);
  processPostedEvents();
}

TEST(OvQRobotToolkit, RobotDescriptionFollowsCentralServerAndCapitalization)
{
  struct Case
  {
    bool isCentral;
    bool capitalized;
    const char *expected;
  };
  // The two forms for a central server differ in more than the first letter: the capitalized one
  // leaves out the word "server".
  const Case cases[] = {
    {true, true, "Central hub"},
    {true, false, "central server hub"},
    {false, true, "Robot hub"},
    {false, false, "robot hub"},
  };
  for (const Case &c : cases)
  {
    FakeToolkit toolkit(freshRobotId(), QStringLiteral("hub"), c.isCentral);
    EXPECT_EQ(toolkit.robotDescription(c.capitalized), QString::fromLatin1(c.expected));
  }
}

TEST(OvQRobotToolkit, CentralServerIdIsOwnOnCentralServerElseParents)
{
  FakeToolkit central(freshRobotId(), QString(), true);
  FakeToolkit ordinary(freshRobotId(), QString(), false);
  EXPECT_EQ(central.centralServerRobotId(), central.robotId());
  // An ordinary toolkit passes the question to its parent; it has none here, and the answer is 0.
  EXPECT_EQ(ordinary.centralServerRobotId(), 0);
}

TEST(OvQRobotToolkit, SettersFromAWorkerThreadSignalOnTheGuiThread)
{
  FakeToolkit toolkit(freshRobotId());
  // The test runs on the GUI thread, where the toolkit is made and its signals are expected.
  QThread *gui = QThread::currentThread();
  std::vector<QThread *> threads;
  std::vector<std::string> seen;
  // Notes thread and signal together. The lists need no lock as long as the signals really come on
  // this thread, and the thread check at the end covers that.
  auto record = [&](const char *what) {
    threads.push_back(QThread::currentThread());
    seen.push_back(what);
  };
  QObject::connect(&toolkit, &OvQRobotToolkit::initialized, [&] { record("initialized"); });
  QObject::connect(&toolkit, qOverload<int, bool>(&OvQRobotToolkit::connectionChanged),
                   [&](int, bool) { record("connection"); });
  QObject::connect(&toolkit, &OvQRobotToolkit::exitErrorCodeChanged,
                   [&](int) { record("code"); });
  QObject::connect(&toolkit, &OvQRobotToolkit::errorMessageChanged,
                   [&](const QString &) { record("error"); });
  QObject::connect(&toolkit, &OvQRobotToolkit::statusMessageChanged,
                   [&](const QString &) { record("status"); });

  // The order of the calls matters: the error is set after setInit(), so that it does not suppress
  // the completion status.
  std::thread worker([&toolkit] {
    toolkit.setConnected(true);
    toolkit.setExitErrorCode(4);
    toolkit.setStatusMessage(QStringLiteral("working"));
    toolkit.setInit(true);
    toolkit.setErrorMessage(QStringLiteral("oops"));
  });
  worker.join();
  // The flags are visible at once; the signals wait for the GUI thread.
  EXPECT_TRUE(toolkit.isConnected());
  EXPECT_TRUE(toolkit.isInitialized());
  EXPECT_EQ(toolkit.getExitErrorCode(), 4);
  // The worker has ended and no event has been run, so an entry here would mean that a setter
  // emitted its signal directly on the worker.
  EXPECT_TRUE(seen.empty());

  // Five calls give six signals, because setInit(true) posts the completion status before the
  // initialized notice. The second "status" in the list is that message.
  ASSERT_TRUE(processEventsUntil([&] { return seen.size() >= 6; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"connection", "code", "status", "status",
                                            "initialized", "error"}));
  for (QThread *thread : threads)
    EXPECT_EQ(thread, gui);
}

TEST(OvQRobotToolkit, ConcurrentSettersKeepOneSignalPerChange)
{
  FakeToolkit toolkit(freshRobotId());
  QSignalSpy initSpy(&toolkit, &OvQRobotToolkit::initialized);
  QSignalSpy connSpy(&toolkit, qOverload<bool>(&OvQRobotToolkit::connectionChanged));
  std::vector<std::thread> workers;
  // Eight threads set the same two flags. Comparing the old value and storing the new one must be
  // one step, or two threads could both see a change and post twice.
  for (int i = 0; i < 8; ++i)
    workers.emplace_back([&toolkit] {
      toolkit.setInit(true);
      toolkit.setConnected(true);
    });
  for (std::thread &worker : workers)
    worker.join();
  processPostedEvents();
  EXPECT_EQ(initSpy.count(), 1);
  EXPECT_EQ(connSpy.count(), 1);
}

TEST(OvQRobotToolkit, DestroyTellsReceiversBeforeDeletionAndLetsThemGo)
{
  bool deleted = false;
  int robotId = freshRobotId();
  auto *toolkit = new FakeToolkit(robotId);
  toolkit->setDeletedFlag(&deleted);
  // Becomes null when the toolkit is really deleted, which happens later than destroy().
  QPointer<FakeToolkit> guard(toolkit);
  int destroyedCount = 0;
  bool deletedWhenTold = true;
  QObject::connect(toolkit, &QObject::destroyed, [&](QObject *object) {
    ++destroyedCount;
    // Reads the flag at the moment of the notice: false means the toolkit was still whole and a
    // receiver could call it.
    deletedWhenTold = deleted;
    EXPECT_EQ(object, toolkit);
  });
  QSignalSpy statusSpy(toolkit, &OvQRobotToolkit::statusMessageChanged);

  LogCapture cap(OvLog::Verbose);
  toolkit->destroy();
  // After destroy() the toolkit still exists, so the call is valid, but its receivers have been
  // let go and must not hear of it.
  toolkit->setStatusMessage(QStringLiteral("after destroy"));
  processPostedEvents();
  EXPECT_EQ(destroyedCount, 1);
  EXPECT_FALSE(deletedWhenTold);
  EXPECT_EQ(statusSpy.count(), 0);

  ASSERT_TRUE(processEventsUntil([&] {
    // Processing events outside a running event loop does not carry out deferred deletions, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
  }));
  EXPECT_TRUE(deleted);
  // Qt's own destroyed() at deletion finds nobody left.
  EXPECT_EQ(destroyedCount, 1);
  std::string robot = std::to_string(robotId);
  EXPECT_TRUE(cap.contains("OvQRobotToolkit: ~OvQRobotToolkit() destroying toolkit for robot " + robot));
  EXPECT_TRUE(cap.contains("OvQRobotToolkit: ~OvQRobotToolkit() toolkit for robot " + robot + " destroyed"));
}

TEST(OvQRobotToolkit, DestroyNoticeGetsThroughAfterShutdownStarted)
{
  auto *toolkit = new FakeToolkit(freshRobotId());
  QPointer<FakeToolkit> guard(toolkit);
  QSignalSpy destroyedSpy(toolkit, SIGNAL(destroyed()));
  // Ordinary events are dropped from now on. The destroy notice must be an exception, or receivers
  // would keep a pointer to a deleted toolkit.
  toolkit->shutdown();
  LogCapture cap(OvLog::Verbose);
  toolkit->destroy();
  processPostedEvents();
  EXPECT_EQ(destroyedSpy.count(), 1);
  EXPECT_FALSE(cap.contains("dropping event"));
  ASSERT_TRUE(processEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
  }));
}

TEST(OvQRobotToolkit, ConnectInitializedConnectsOnceAndOnlyWhileUninitialized)
{
  FakeToolkit toolkit(freshRobotId());
  FakeToolkit target(freshRobotId());
  const char *initialized = SIGNAL(initialized());
  const char *destroyed = SIGNAL(destroyed());

  // False tells the caller that initialization is still to come and the slot will be called. The
  // repeated call must not connect again, or the slot would run twice.
  EXPECT_FALSE(toolkit.connectInitialized(&target, SLOT(setInit()), SLOT(setStartupComplete())));
  EXPECT_FALSE(toolkit.connectInitialized(&target, SLOT(setInit()), SLOT(setStartupComplete())));
  EXPECT_EQ(toolkit.receiversOf(initialized), 1);
  EXPECT_EQ(toolkit.receiversOf(destroyed), 1);

  // The spy is on the target: its own initialized() shows that the connected slot setInit() was
  // really called.
  QSignalSpy targetInit(&target, &OvQRobotToolkit::initialized);
  toolkit.setInit(true);
  ASSERT_TRUE(processEventsUntil([&] { return targetInit.count() > 0; }));
  // Runs what is left in the queue, so that a second call of the slot would be counted below.
  processPostedEvents();
  EXPECT_EQ(targetInit.count(), 1);

  // Once initialized, only the destroyed slot is (re)connected.
  FakeToolkit late(freshRobotId());
  // True means the toolkit is initialized already. The signal will not come again for this
  // receiver, so the caller has to go on by itself; it is still told about the destruction.
  EXPECT_TRUE(toolkit.connectInitialized(&late, SLOT(setInit()), SLOT(setStartupComplete())));
  EXPECT_EQ(toolkit.receiversOf(initialized), 1);
  EXPECT_EQ(toolkit.receiversOf(destroyed), 2);
  // A caller interested only in the answer may leave out both slots.
  EXPECT_TRUE(toolkit.connectInitialized(&late, nullptr, nullptr));
}

TEST(OvQRobotToolkit, GetItFindsRegisteredToolkitsAndTheNullToolkit)
{
  OvQEnv *env = OvQEnv::getIt();
  // Id 0 gives a toolkit without anything registered by the test, so code with no robot gets an
  // object it can ask instead of null.
  OvQRobotToolkit *nullToolkit = OvQRobotToolkit::getIt(0);
  ASSERT_NE(nullToolkit, nullptr);
  EXPECT_NE(dynamic_cast<OvQNullRobotToolkit *>(nullToolkit), nullptr);
  EXPECT_EQ(nullToolkit->robotId(), 0);

  // This id was handed out but no toolkit was ever set for it, which is logged as a use before
  // initialization.
  int unknownId = freshRobotId();
  {
    LogCapture cap(OvLog::Verbose);
    EXPECT_EQ(OvQRobotToolkit::getIt(unknownId), nullptr);
    EXPECT_TRUE(cap.contains("OvQRobotToolkit::getIt(" + std::to_string(unknownId) +
                             ") called before toolkit initialized"));
  }

  int id = freshRobotId();
  FakeToolkit toolkit(id);
  OvQRobotToolkit::setIt(&toolkit);
  EXPECT_EQ(OvQRobotToolkit::getIt(id), &toolkit);
  // The toolkit stays alive; just its registration ends.
  env->removeToolkit(id);
  {
    LogCapture cap(OvLog::Verbose);
    // Null as for an unknown id, but without the log line: asking for a robot that has been
    // removed is not treated as a mistake in the order of startup.
    EXPECT_EQ(OvQRobotToolkit::getIt(id), nullptr);
    EXPECT_FALSE(cap.contains("called before toolkit initialized"));
  }
  processPostedEvents();
}

TEST(OvQRobotToolkit, SetItRefusesNullAndATakenId)
{
  OvQEnv *env = OvQEnv::getIt();
  {
    // The failed assertion arrives as a Qt message and setIt() returns, so the test can go on and
    // check the text.
    QtMessageCapture qt;
    OvQRobotToolkit::setIt(nullptr);
    EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"it != NULL\"")));
  }

  int id = freshRobotId();
  FakeToolkit first(id);
  // Two toolkits with the same id; the registry can hold one of them, and it must be the first.
  FakeToolkit second(id);
  OvQRobotToolkit::setIt(&first);
  {
    LogCapture cap(OvLog::Verbose);
    QtMessageCapture qt;
    OvQRobotToolkit::setIt(&second);
    EXPECT_TRUE(cap.contains("OvQRobotToolkit::setIt(), error setting toolkit for robot " +
                             std::to_string(id)));
  }
  // The refused call must leave the registered toolkit in place, since other code may already hold
  // a pointer to it.
  EXPECT_EQ(OvQRobotToolkit::getIt(id), &first);
  env->removeToolkit(id);
  processPostedEvents();
}

TEST(OvQNullRobotToolkit, InitReportsConnectedAndInitializedThroughEvents)
{
  OvQNullRobotToolkit toolkit(0);
  QSignalSpy initSpy(&toolkit, &OvQRobotToolkit::initialized);
  QSignalSpy connSpy(&toolkit, qOverload<int, bool>(&OvQRobotToolkit::connectionChanged));

  toolkit.init();
  // Even the null toolkit reports through posted events, so a caller can connect after init() and
  // before the loop runs.
  EXPECT_EQ(initSpy.count(), 0);
  processPostedEvents();

  EXPECT_TRUE(toolkit.isInitialized());
  EXPECT_TRUE(toolkit.isConnected());
  EXPECT_EQ(initSpy.count(), 1);
  ASSERT_EQ(connSpy.count(), 1);
  EXPECT_EQ(connSpy.at(0).at(0).toInt(), 0);
  EXPECT_TRUE(connSpy.at(0).at(1).toBool());
}

TEST(OvQNullRobotToolkit, OffersNoDataAndNoProducers)
{
  OvQNullRobotToolkit toolkit(0);
  EXPECT_EQ(toolkit.robotName(), QString());
  // The name is empty, so the description ends with the blank that separates the two.
  EXPECT_EQ(toolkit.robotDescription(true), QStringLiteral("Robot "));
  EXPECT_EQ(toolkit.getRobotCommander(), nullptr);
  EXPECT_EQ(toolkit.getAudioData(), nullptr);
  EXPECT_TRUE(toolkit.getAuxDataNames().isEmpty());
  // The names include the empty one; the null toolkit has no data under any of them.
  for (const char *name : {"robotData", "mapData", "configData", ""})
    EXPECT_FALSE(toolkit.dataExists(QString::fromLatin1(name))) << name;
  EXPECT_FALSE(toolkit.hasMapData());
  // A null receiver and slot are accepted and connect nothing.
  EXPECT_EQ(toolkit.getMapData(nullptr, nullptr), nullptr);
  EXPECT_EQ(toolkit.getRobotData(), nullptr);
  EXPECT_EQ(toolkit.getRobotStatusData(), nullptr);
  EXPECT_EQ(toolkit.getConfigData(), nullptr);
  EXPECT_EQ(toolkit.getAuxData(QString()), nullptr);
  EXPECT_EQ(toolkit.getAuxData(QStringLiteral("drawing")), nullptr);
  EXPECT_EQ(toolkit.getCameraData(QStringLiteral("Camera")), nullptr);
  EXPECT_FALSE(toolkit.hasAuxTextData());
  EXPECT_EQ(toolkit.getRobotProducer(), nullptr);
  EXPECT_EQ(toolkit.getMapProducer(), nullptr);
  EXPECT_EQ(toolkit.getAuxDataProducer(QStringLiteral("drawing")), nullptr);
  // There is no connection to wait for, so the attempt counts as finished and a waiting caller is
  // not held up.
  EXPECT_TRUE(toolkit.isConnectFinished());
  EXPECT_FALSE(toolkit.isCentralServer());
  EXPECT_FALSE(toolkit.isSubRobot());
}

TEST(OvQRobotToolkit, DeleteAllReleasesEveryMemberItHolds)
{
  std::vector<std::string> events;
  // Declared before the toolkit, like the event list, so that both still exist when the toolkit's
  // destructor runs.
  CountingProducer<OvQRobotAuxTextProducer> textProducer;
  auto toolkit = std::make_unique<StockedToolkit>(freshRobotId());
  toolkit->stock(events, &textProducer);
  // Guarded pointers, so that the later deletion of each subject can be seen. The getters give the
  // stocked members back without making anything.
  std::vector<QPointer<QObject>> subjects = {
      toolkit->getRouteListData(), toolkit->getSchedTaskListData(), toolkit->getTaskListData(),
      toolkit->getLocalizationData(), toolkit->getPathData(),
      toolkit->getAuxData(QStringLiteral("Obstacles")), toolkit->getAuxData(QStringLiteral("Sensors")),
      toolkit->getAuxTextData()};
  for (const QPointer<QObject> &member : toolkit->hiddenMembers())
    subjects.push_back(member);
  // Makes sure that the members were really filled; otherwise the checks after deleteAll() would
  // pass without testing anything.
  for (const QPointer<QObject> &subject : subjects)
    ASSERT_FALSE(subject.isNull());

  toolkit->deleteAll();
  // Producers are stopped and deleted at once, each before its subject.
  EXPECT_EQ(events, (std::vector<std::string>{"stopped map", "deleted map", "stopped route list",
                                              "deleted route list"}));
  EXPECT_EQ(toolkit->getRouteListData(), nullptr);
  EXPECT_EQ(toolkit->getSchedTaskListData(), nullptr);
  EXPECT_EQ(toolkit->getTaskListData(), nullptr);
  EXPECT_EQ(toolkit->getLocalizationData(), nullptr);
  EXPECT_EQ(toolkit->getPathData(), nullptr);
  EXPECT_EQ(toolkit->getAuxData(QStringLiteral("Obstacles")), nullptr);
  EXPECT_EQ(toolkit->getAuxTextData(), nullptr);
  // Asks the toolkit anew: the members must be null already, although the objects may still wait
  // for their deferred deletion.
  for (const QPointer<QObject> &member : toolkit->hiddenMembers())
    EXPECT_EQ(member.data(), nullptr);

  // The subjects delete themselves on a later pass of the event loop.
  EXPECT_TRUE(processEventsUntil([&subjects] {
    // Carries out the deletions that the subjects have requested for themselves.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return std::all_of(subjects.begin(), subjects.end(),
                       [](const QPointer<QObject> &subject) { return subject.isNull(); });
  }));

  // A second run, as from the destructor, finds nothing left to release.
  toolkit->deleteAll();
  // The destructor runs after two explicit releases. The list keeps its four entries, a stop and a
  // deletion for each of the two tracked producers, so nothing was released twice.
  toolkit.reset();
  EXPECT_EQ(events.size(), 4u);
}

TEST(OvQRobotToolkit, UserFlagIsAPlainFlag)
{
  FakeToolkit toolkit(freshRobotId());
  EXPECT_FALSE(toolkit.isUserFlagSet());
  toolkit.setUserFlag(true);
  EXPECT_TRUE(toolkit.isUserFlagSet());
  toolkit.setUserFlag(false);
  EXPECT_FALSE(toolkit.isUserFlagSet());
}

TEST(OvQRobotUnionStartupToolkit, IsAToolkitWithNoData)
{
  int id = freshRobotId();
  OvQRobotUnionStartupToolkit toolkit(id);
  EXPECT_EQ(toolkit.robotId(), id);
  // Asked through Qt's class information, so code that knows a toolkit only as a QObject can
  // recognize it.
  EXPECT_TRUE(toolkit.inherits("OvQRobotToolkit"));
  EXPECT_FALSE(toolkit.dataExists(QStringLiteral("robotData")));
  EXPECT_EQ(toolkit.getRobotProducer(), nullptr);
  // Stopping the shared client loop is safe whether or not it was made. The
  // stop is for good, so it happens in a process of its own (started afresh,
  // where the loop was never made): the robot connections of the tests that
  // follow in this program still need the loop.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends with 0 if the manager can still be fetched after a stop and is not running.
  // _Exit() leaves at once, without running static destructors in a process where the loop has
  // been stopped.
  EXPECT_EXIT(
      {
        OvQClientBaseManager::stopIt();
        OvQClientBaseManager *manager = OvQClientBaseManager::getIt();
        OvQClientBaseManager::stopIt();
        std::_Exit(manager != nullptr && !manager->getRunning() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

/// One data getter of the base that makes its subject from a producer.
struct SubjectGetter
{
  const char *label;
  // Calls the getter under test. A second call has to give the same subject.
  std::function<OvQDataSubject *(ProducingToolkit &)> get;
  /// The producer the getter asks for, as the toolkit holds it.
  std::function<OvQDataProducer *(ProducingToolkit &)> producer;
  const char *objectName; // null: not named by the toolkit
  const char *type;       // coordinate subjects only
  const char *name;       // coordinate subjects only
};

// Gives the base pointer of any producer class, so that the table can treat all of them alike. It
// compiles only for classes derived from OvQDataProducer.
template <class Producer> OvQDataProducer *asProducer(Producer *producer)
{
  return producer;
}

std::vector<SubjectGetter> subjectGetters()
{
  using T = ProducingToolkit;
  // One row for each subject that the base makes from a producer. The release test uses the labels
  // as names of the subjects too, so a changed label has to be changed in its expected list as
  // well.
  return {
      {"robot", [](T &t) { return t.getRobotData(); },
       [](T &t) { return asProducer(t.getRobotProducer()); }, "Robot Data", "robotData", "robot"},
      {"client action", [](T &t) { return t.getClientActionData(); },
       [](T &t) { return asProducer(t.getClientActionProducer()); }, nullptr, nullptr, nullptr},
      {"cameras", [](T &t) { return t.getCameraCollectionData(); },
       [](T &t) { return asProducer(t.getCameraCollectionProducer()); }, nullptr, nullptr,
       nullptr},
      {"comm monitor", [](T &t) { return t.getCommMonitorData(); },
       [](T &t) { return asProducer(t.getCommMonitorProducer()); }, nullptr, nullptr, nullptr},
      {"docking", [](T &t) { return t.getDockingStatusData(); },
       [](T &t) { return asProducer(t.getDockingStatusProducer()); }, nullptr, nullptr, nullptr},
      {"localization", [](T &t) { return t.getLocalizationData(); },
       [](T &t) { return asProducer(t.getLocalizationProducer()); }, "Localization Data",
       "locData", "localization"},
      {"mapping", [](T &t) { return t.getMappingStatusData(); },
       [](T &t) { return asProducer(t.getMappingStatusProducer()); }, nullptr, nullptr, nullptr},
      {"path", [](T &t) { return t.getPathData(); },
       [](T &t) { return asProducer(t.getPathProducer()); }, "Path Data", "pathData", "path"},
      {"status", [](T &t) { return t.getRobotStatusData(); },
       [](T &t) { return asProducer(t.getRobotStatusProducer()); }, "Robot Status Data", nullptr,
       nullptr},
      {"route list", [](T &t) { return t.getRouteListData(); },
       [](T &t) { return asProducer(t.getRouteListProducer()); }, "Route List Data", nullptr,
       nullptr},
      {"sched task list", [](T &t) { return t.getSchedTaskListData(); },
       [](T &t) { return asProducer(t.getSchedTaskListProducer()); }, "Schedule Task List",
       nullptr, nullptr},
      {"task list", [](T &t) { return t.getTaskListData(); },
       [](T &t) { return asProducer(t.getTaskListProducer()); }, "Robot Task List", nullptr,
       nullptr},
      {"sub robots", [](T &t) { return t.getSubRobotListData(); },
       [](T &t) { return asProducer(t.getSubRobotListProducer()); }, nullptr, nullptr, nullptr},
      {"aux text", [](T &t) { return t.getAuxTextData(); },
       [](T &t) { return asProducer(t.getAuxTextProducer()); }, nullptr, nullptr, nullptr},
      {"aux Obstacles", [](T &t) { return t.getAuxData(QStringLiteral("Obstacles")); },
       [](T &t) { return asProducer(t.getAuxDataProducer(QStringLiteral("Obstacles"))); },
       "Obstacles", "Obstacles", "Obstacles"},
  };
}

// Crosses from the producer base to the notes base of the same object. The result is null for a
// null producer and for one that keeps no notes.
HandNotes *notesOf(OvQDataProducer *producer)
{
  return dynamic_cast<HandNotes *>(producer);
}

class RobotToolkitDataFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each test gets a toolkit that has made nothing yet, so the first ask in the test is really
    // the first.
    myToolkit = std::make_unique<ProducingToolkit>(freshRobotId(), myEvents);
  }
  void TearDown() override
  {
    myToolkit.reset();
    // Releasing the toolkit leaves its subjects waiting for deferred deletion, which has to be
    // sent explicitly here so that none reach the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }

  // Declared before the toolkit because producers write their last entries while the toolkit is
  // being destroyed.
  std::vector<std::string> myEvents;
  std::unique_ptr<ProducingToolkit> myToolkit;
};

} // namespace

TEST_F(RobotToolkitDataFixture, EachSubjectIsMadeOnceFromItsProducerNamedAndHandedOver)
{
  for (const SubjectGetter &getter : subjectGetters())
  {
    SCOPED_TRACE(getter.label);
    OvQDataSubject *subject = getter.get(*myToolkit);
    ASSERT_NE(subject, nullptr);
    // The second ask must return the stored subject. A new one would leave receivers connected to
    // an object that gets no data.
    EXPECT_EQ(getter.get(*myToolkit), subject);
    EXPECT_EQ(subject->robotId(), myToolkit->robotId());
    // Posted events of a subject are delivered on its own thread, so this has to be the toolkit's.
    EXPECT_EQ(subject->thread(), myToolkit->thread());

    HandNotes *notes = notesOf(getter.producer(*myToolkit));
    ASSERT_NE(notes, nullptr);
    // Exactly one handover, of this very subject, although the getter was called twice.
    EXPECT_EQ(notes->myHanded, std::vector<OvQDataSubject *>{subject});
    if (getter.objectName != nullptr)
    {
      EXPECT_EQ(subject->objectName(), QString::fromLatin1(getter.objectName));
    }
    if (getter.type != nullptr)
    {
      // Type and name exist only for subjects that carry coordinates. They differ for some rows,
      // such as "locData" and "localization", so the two cannot be swapped unnoticed.
      auto *coord = dynamic_cast<OvQCoordDataSubject *>(subject);
      ASSERT_NE(coord, nullptr);
      EXPECT_EQ(coord->type(), QString::fromLatin1(getter.type));
      EXPECT_EQ(coord->name(), QString::fromLatin1(getter.name));
    }
  }
}

TEST_F(RobotToolkitDataFixture, GetterWithoutProducerGivesNullAndAsksAgainLater)
{
  // Refuses all producers, as when the server's offer is not known yet.
  myToolkit->myIsOffering = false;
  for (const SubjectGetter &getter : subjectGetters())
  {
    SCOPED_TRACE(getter.label);
    const int asks = myToolkit->myAsks;
    EXPECT_EQ(getter.get(*myToolkit), nullptr);
    EXPECT_EQ(getter.get(*myToolkit), nullptr);
    // Two calls, two asks: a refusal must not be remembered, or data offered later would never be
    // found.
    EXPECT_EQ(myToolkit->myAsks, asks + 2);
  }
  myToolkit->myIsOffering = true;
  for (const SubjectGetter &getter : subjectGetters())
  {
    SCOPED_TRACE(getter.label);
    // The same toolkit now gives a subject, so the refused asks left nothing behind that blocks
    // it.
    EXPECT_NE(getter.get(*myToolkit), nullptr);
  }
}

TEST_F(RobotToolkitDataFixture, AuxDataIsOneSubjectPerDrawingName)
{
  const int asks = myToolkit->myAsks;
  EXPECT_EQ(myToolkit->getAuxData(QString()), nullptr);
  EXPECT_EQ(myToolkit->getAuxData(QStringLiteral("")), nullptr);
  EXPECT_EQ(myToolkit->myAsks, asks); // an empty name asks for no producer
  // This name does reach the producer getter, which refuses it.
  EXPECT_EQ(myToolkit->getAuxData(QStringLiteral("Unknown")), nullptr);

  // Two names must give two subjects, and a repeated name the first one again.
  OvQRobotAuxPolyData *sensors = myToolkit->getAuxData(QStringLiteral("Sensors"));
  OvQRobotAuxPolyData *lines = myToolkit->getAuxData(QStringLiteral("Lines"));
  ASSERT_NE(sensors, nullptr);
  ASSERT_NE(lines, nullptr);
  EXPECT_NE(sensors, lines);
  EXPECT_EQ(myToolkit->getAuxData(QStringLiteral("Sensors")), sensors);
  EXPECT_EQ(sensors->name(), QStringLiteral("Sensors"));
  EXPECT_EQ(lines->type(), QStringLiteral("Lines"));
  // The drawing's own producer got its subject once; that of "Lines" went to another producer.
  EXPECT_EQ(notesOf(myToolkit->getAuxDataProducer(QStringLiteral("Sensors")))->myHanded,
            std::vector<OvQDataSubject *>{sensors});
}

TEST_F(RobotToolkitDataFixture, AuxTextCountsOnlyWhenItHoldsAText)
{
  myToolkit->myIsOffering = false;
  EXPECT_FALSE(myToolkit->hasAuxTextData());
  myToolkit->myIsOffering = true;
  // The producer is offered now, yet a subject without texts does not count as text data.
  EXPECT_FALSE(myToolkit->hasAuxTextData());
  // The count makes room for one text before the label at index 0 is set.
  myToolkit->getAuxTextData()->setCount(1);
  myToolkit->getAuxTextData()->setLabel(0, "Battery");
  EXPECT_TRUE(myToolkit->hasAuxTextData());
}

TEST_F(RobotToolkitDataFixture, CamerasAndVideoComeFromTheCollection)
{
  // Without a producer there is no collection to look in. The camera getters must return null and
  // not follow the missing collection.
  myToolkit->myIsOffering = false;
  EXPECT_EQ(myToolkit->getCameraData(QStringLiteral("Camera")), nullptr);
  EXPECT_EQ(myToolkit->getVideoData(QStringLiteral("Camera")), nullptr);
  myToolkit->myIsOffering = true;
  // The collection lists no camera of that name.
  EXPECT_EQ(myToolkit->getCameraData(QStringLiteral("Camera")), nullptr);
  EXPECT_EQ(myToolkit->getVideoData(QStringLiteral("Camera")), nullptr);
  // The collection itself exists, so the nulls above came from the unknown name.
  EXPECT_NE(myToolkit->getCameraCollectionData(), nullptr);
}

TEST_F(RobotToolkitDataFixture, MapDataComesFromTheMapProducerStartedOnce)
{
  // Without map data offered nothing is asked.
  EXPECT_EQ(myToolkit->getMapData(), nullptr);
  EXPECT_EQ(myToolkit->myMapProducerAsks, 0);

  myToolkit->myHasMapData = true;
  myToolkit->myIsOffering = false;
  {
    LogCapture cap(OvLog::Verbose);
    // Map data is announced but the producer is refused. That is worth a log line, unlike the
    // missing collection of a robot that has no map.
    EXPECT_EQ(myToolkit->getMapData(), nullptr);
    EXPECT_TRUE(cap.contains("OvQRobotToolkit: getMapData() map producer not created"));
  }
  myToolkit->myIsOffering = true;
  FakeToolkit receiver(freshRobotId());
  const char *loaded = SIGNAL(mapDataLoaded(const QString &, bool));
  // Counted before the connection, so the check below does not depend on receivers that were there
  // already.
  const int receivers = myToolkit->receiversOf(loaded);
  OvQMapData *mapData = myToolkit->getMapData(&receiver, SLOT(setStartupComplete()));
  ASSERT_NE(mapData, nullptr);
  EXPECT_EQ(mapData->mapId(), OvQMapId(QStringLiteral("Shop.map")));
  // The same receiver and slot once more, and then a call without a receiver: both return the
  // stored map data without another producer or connection.
  EXPECT_EQ(myToolkit->getMapData(&receiver, SLOT(setStartupComplete())), mapData);
  EXPECT_EQ(myToolkit->getMapData(), mapData);
  // The failed ask and the one that made the producer; it was started once.
  EXPECT_EQ(myToolkit->myMapProducerAsks, 2);
  ASSERT_NE(myToolkit->heldMapProducer(), nullptr);
  EXPECT_EQ(myToolkit->heldMapProducer()->myStarts, 1);
  // One connection per receiver however often it asks.
  EXPECT_EQ(myToolkit->receiversOf(loaded), receivers + 1);

  // The map's name goes with the loaded notice.
  QSignalSpy mapSpy(myToolkit.get(), &OvQRobotToolkit::mapDataLoaded);
  // Loading is announced by the test itself, since the fake producer loads nothing.
  myToolkit->setMapDataLoaded(true);
  processPostedEvents();
  ASSERT_EQ(mapSpy.count(), 1);
  EXPECT_EQ(mapSpy.at(0).at(0).toString(), QStringLiteral("Shop.map"));
  EXPECT_TRUE(mapSpy.at(0).at(1).toBool());
}

TEST_F(RobotToolkitDataFixture, MapDataRegisteredForTheRobotComesFirst)
{
  OvQEnv *env = OvQEnv::getIt();
  const OvQMapId yard(QStringLiteral("Yard.map"));
  // Makes the map in the environment, which keeps maps by their id independently of any toolkit.
  OvQMapData *registered = env->createMapData(yard, nullptr);
  ASSERT_NE(registered, nullptr);
  // Ties the map to the robot. From here on the registered map takes the place of the producer's.
  env->setRobotMap(myToolkit->robotId(), yard);
  myToolkit->myHasMapData = true;

  EXPECT_EQ(myToolkit->getMapData(), registered);
  // The toolkit would offer a producer, so zero asks show that the registered map was found first.
  EXPECT_EQ(myToolkit->myMapProducerAsks, 0);
  QSignalSpy mapSpy(myToolkit.get(), &OvQRobotToolkit::mapDataLoaded);
  // The name is sent along with a failed load too, so receivers know which map it was.
  myToolkit->setMapDataLoaded(false);
  processPostedEvents();
  ASSERT_EQ(mapSpy.count(), 1);
  EXPECT_EQ(mapSpy.at(0).at(0).toString(), QStringLiteral("Yard.map"));
  EXPECT_FALSE(mapSpy.at(0).at(1).toBool());

  // The robot is untied before the map is deleted, so that no entry leads to a deleted map.
  env->clearRobotMap(myToolkit->robotId());
  env->deleteMapData(yard);
  processPostedEvents();
}

TEST_F(RobotToolkitDataFixture, DeleteAllStopsProducersBeforeTheirSubjectsInOrder)
{
  std::vector<std::string> destroyed;
  // Notes the real destruction of a subject. The label is captured by copy because the connection
  // outlives the call, while the list is shared by reference.
  auto follow = [&destroyed](QObject *object, const std::string &label) {
    QObject::connect(object, &QObject::destroyed,
                     [&destroyed, label](QObject *) { destroyed.push_back(label); });
  };
  for (const SubjectGetter &getter : subjectGetters())
    follow(getter.get(*myToolkit), getter.label);
  // Made after "Obstacles", yet expected before it in both lists: drawings are released in the
  // order of their names, not of their creation.
  follow(myToolkit->getAuxData(QStringLiteral("Beams")), "aux Beams");
  // This subject and the prototype manager have no producer. They show up in the list of destroyed
  // objects but not among the producers.
  follow(myToolkit->getDownloadStatusData(), "download");
  follow(myToolkit->getPrototypeMgr(), "prototypes");
  myToolkit->myHasMapData = true;
  // Makes the toolkit hold a map producer, so that its place in the order can be checked.
  ASSERT_NE(myToolkit->getMapData(), nullptr);

  myToolkit->deleteAll();
  std::vector<std::string> expectedProducers;
  for (const char *name :
       {"robot", "client action", "cameras", "comm monitor", "docking", "localization", "map",
        "mapping", "path", "status", "route list", "sched task list", "sub robots", "task list",
        "Beams", "Obstacles", "aux text"})
  {
    expectedProducers.push_back(std::string("stopped ") + name);
    expectedProducers.push_back(std::string("deleted ") + name);
  }
  // 17 producers give 34 entries, each stop directly followed by the deletion. A producer stopped
  // too late would carry the addition "after its subject" and fail the comparison.
  EXPECT_EQ(myEvents, expectedProducers);

  // 18 objects are followed: the 15 of the table, "Beams", the download status and the prototype
  // manager. The map data is not among them, as it belongs to its producer.
  ASSERT_TRUE(processEventsUntil([&] { return destroyed.size() >= 18; }));
  EXPECT_EQ(destroyed,
            (std::vector<std::string>{"robot", "client action", "cameras", "comm monitor",
                                      "docking", "download", "localization", "mapping", "path",
                                      "prototypes", "status", "route list", "sched task list",
                                      "sub robots", "task list", "aux Beams", "aux Obstacles",
                                      "aux text"}));

  // A second run finds nothing; the getters start again from nothing.
  myEvents.clear();
  myToolkit->deleteAll();
  // Producers must not be stopped or deleted a second time, as the destructor will run the release
  // once more.
  EXPECT_TRUE(myEvents.empty());
}

TEST_F(RobotToolkitDataFixture, FirstUseFromManyThreadsMakesOneSubjectOnTheToolkitThread)
{
  std::vector<std::thread> workers;
  // Sized before the threads start. Each worker writes to its own element, so the lists need no
  // lock and never move.
  std::vector<OvQDataSubject *> seen(8, nullptr);
  std::vector<OvQMapRobotPrototypeMgr *> managers(8, nullptr);
  std::vector<OvQDownloadStatusData *> downloads(8, nullptr);
  std::atomic<bool> go{false};
  for (int i = 0; i < 8; ++i)
    workers.emplace_back([&, i] {
      // Holds the workers back until all are started, which makes it likely that their first asks
      // meet.
      while (!go)
        std::this_thread::yield();
      seen[i] = myToolkit->getRobotData();
      managers[i] = myToolkit->getPrototypeMgr();
      downloads[i] = myToolkit->getDownloadStatusData();
    });
  go = true;
  for (std::thread &worker : workers)
    worker.join();

  // Read after the workers are done, as the subject that all of them should have seen.
  OvQRobotData *data = myToolkit->getRobotData();
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(seen[i], data);
    EXPECT_EQ(managers[i], myToolkit->getPrototypeMgr());
    EXPECT_EQ(downloads[i], myToolkit->getDownloadStatusData());
  }
  // If two threads had both made a subject, the producer would have been handed two, even if one
  // of them had been thrown away later.
  EXPECT_EQ(notesOf(myToolkit->getRobotProducer())->myHanded,
            std::vector<OvQDataSubject *>{data});
  // Made on a worker thread, yet their posted events reach the GUI thread.
  EXPECT_EQ(data->thread(), myToolkit->thread());
  EXPECT_EQ(myToolkit->getPrototypeMgr()->thread(), myToolkit->thread());
  EXPECT_EQ(myToolkit->getDownloadStatusData()->thread(), myToolkit->thread());
  QSignalSpy initialized(data, &OvQDataSubject::initialized);
  // Changes the subject from a thread without an event loop. The signal can arrive here only
  // because the subject belongs to the toolkit's thread.
  std::thread([data] { data->setInitialized(true); }).join();
  EXPECT_TRUE(processEventsUntil([&] { return initialized.count() > 0; }));
}

TEST(OvQNullRobotToolkit, MakesItsDownloadStatusAndPrototypeManagerWithoutProducers)
{
  OvQNullRobotToolkit toolkit(0);
  OvQDownloadStatusData *download = toolkit.getDownloadStatusData();
  ASSERT_NE(download, nullptr);
  // No producer will ever report that this subject is ready, so it has to be initialized from the
  // start.
  EXPECT_TRUE(download->isInitialized());
  EXPECT_EQ(download->robotId(), 0);
  EXPECT_EQ(toolkit.getDownloadStatusData(), download);

  OvQMapRobotPrototypeMgr *mgr = toolkit.getPrototypeMgr();
  ASSERT_NE(mgr, nullptr);
  // The manager takes the id of its toolkit, here 0.
  EXPECT_EQ(mgr->robotId(), 0);
  EXPECT_EQ(toolkit.getPrototypeMgr(), mgr);
  // The robot's default layers, registered when the registry was made.
  EXPECT_EQ(mgr->registeredTypes(),
            QStringList({QStringLiteral("robot"), QStringLiteral("camera"),
                         QStringLiteral("path"), QStringLiteral("localization")}));

  // These subjects depend on a producer, and the null toolkit offers none, so in contrast to the
  // two above they stay null.
  EXPECT_EQ(toolkit.getClientActionData(), nullptr);
  EXPECT_EQ(toolkit.getCommMonitorData(), nullptr);
  EXPECT_EQ(toolkit.getSubRobotListData(), nullptr);
  EXPECT_EQ(toolkit.getAuxTextData(), nullptr);
}
