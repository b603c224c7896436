/*
 * Checks how a data subject announces changes to its observers and how it treats its producer when
 * nobody is watching. Notices may come from a worker thread, but they are queued and merged, and
 * signals reach receivers from the event loop on the GUI thread. Connecting and disconnecting
 * receivers leads to a recount, also on the event loop, which pauses or resumes the producer or
 * blocks the subject's signals. The tests therefore act, let events run, and then compare counters
 * in a fake producer and a receiver. The later tests cover destruction, the shared mutex and the
 * diagnostics.
 */
#include "OvQDataProducer.h"
#include "OvQDataSubject.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

using FakeProducer = CountingProducer<>;

// Opens up customEvent() and receivers() so that tests can feed in events and count connections,
// and adds a signal the base class does not observe by itself. Having Q_OBJECT in a source file is
// why the .moc file is included at the end.
class TestSubject : public OvQDataSubject
{
  Q_OBJECT

public:
  // By default there is no producer and pausing is off. The name "testSubject" turns up in
  // diagnostic messages that later tests compare word for word.
  TestSubject(OvQDataProducer *producer = nullptr, bool pausable = false)
    : OvQDataSubject(nullptr, "testSubject", producer, pausable)
  {
  }
  using OvQDataSubject::customEvent;
  using QObject::receivers;

signals:
  void goalNameChanged(const QString &name);
};

/// A receiver with slots by name, recording the thread each call came on.
class Receiver : public QObject
{
  Q_OBJECT

public:
  int myDataChanged = 0;
  int myInitialized = 0;
  int myDestroyed = 0;
  int myGoalNames = 0;
  // Once set, the flag stays set, so a single call on a wrong thread is still visible after later
  // calls on the right one.
  bool myWasOffGuiThread = false;

public slots:
  // The tests connect these slots by name through SLOT(), so renaming one breaks its connections
  // at run time and not at compile time.
  void handleDataChanged() { note(myDataChanged); }
  void handleInitialized() { note(myInitialized); }
  void handleDestroyed() { note(myDestroyed); }
  void handleGoalName(const QString &) { note(myGoalNames); }

private:
  void note(int &counter)
  {
    ++counter;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
      myWasOffGuiThread = true;
  }
};

/// Lets every queued notice and observer recount run.
void settle()
{
  // The first pass may itself queue a recount, which the second pass then runs.
  processPostedEvents();
  processPostedEvents();
}

/// A pausable subject with a fake producer, initialized while nobody
/// observes it, so that its producer has just been paused.
struct PausedSubject
{
  // Order matters: the subject receives the producer's address, so the producer must be
  // constructed before it and destroyed after it.
  FakeProducer producer;
  TestSubject subject{&producer, true};

  PausedSubject()
  {
    // With no receiver connected, the recount that follows pauses the producer. Tests using this
    // fixture thus start at one pause and expect the next one to be number 2.
    subject.setInitialized(true);
    settle();
  }
};

} // namespace

TEST(OvQDataSubject, TenNoticesFromAWorkerYieldOneSignalOnTheGuiThread)
{
  TestSubject subject;
  Receiver receiver;
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));

  std::thread worker([&subject] {
    for (int i = 0; i < 10; ++i)
      subject.notifyDataChanged();
  });
  // The GUI thread waits in join() and handles no events meanwhile, so all ten notices are in
  // before the first delivery can take place.
  worker.join();
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myDataChanged >= 1; }));
  // The wait above stops at the first call; settling afterwards would let a second, unmerged one
  // through and make the count 2.
  settle();
  EXPECT_EQ(receiver.myDataChanged, 1);
  EXPECT_FALSE(receiver.myWasOffGuiThread);

  // The next change after the delivery is announced again.
  std::thread second([&subject] { subject.notifyDataChanged(); });
  // Merging must end with the delivery: if the subject still believed a notice to be pending, this
  // change would never be announced.
  second.join();
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myDataChanged >= 2; }));
  settle();
  EXPECT_EQ(receiver.myDataChanged, 2);
  EXPECT_FALSE(receiver.myWasOffGuiThread);
}

TEST(OvQDataSubject, InitializationIsAnnouncedOnce)
{
  TestSubject subject;
  QSignalSpy initSpy(&subject, &OvQDataSubject::initialized);
  QSignalSpy changeSpy(&subject, &OvQDataSubject::dataChanged);

  std::thread worker([&subject] {
    subject.setInitialized(true);
    // The second call changes nothing, so it must not lead to a second announcement.
    subject.setInitialized(true);
  });
  worker.join();
  EXPECT_TRUE(subject.isInitialized());
  EXPECT_TRUE(subject.isDataCurrent());
  ASSERT_TRUE(processEventsUntil([&] { return initSpy.count() >= 1; }));
  settle();
  EXPECT_EQ(initSpy.count(), 1);
  // Becoming initialized is also announced as one data change, next to the initialized() signal.
  EXPECT_EQ(changeSpy.count(), 1);

  subject.setInitialized(false);
  settle();
  EXPECT_FALSE(subject.isInitialized());
  EXPECT_FALSE(subject.isDataCurrent());
  // Going back to uninitialized is silent: both counts remain at 1, so observers learn of it only
  // by asking.
  EXPECT_EQ(initSpy.count(), 1);
  EXPECT_EQ(changeSpy.count(), 1);
}

TEST(OvQDataSubject, PausableSubjectPausesWhileNobodyObserves)
{
  PausedSubject fixture;
  FakeProducer &producer = fixture.producer;
  TestSubject &subject = fixture.subject;
  EXPECT_EQ(producer.myPauses, 1);
  // Being initialized is not enough: while its producer is paused, the subject does not regard its
  // data as current.
  EXPECT_FALSE(subject.isDataCurrent());
  // Data arriving while paused is still not current.
  subject.setInitialized(true);
  EXPECT_FALSE(subject.isDataCurrent());

  Receiver receiver;
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  // Connecting a receiver is enough to resume the producer, but this happens on the event loop and
  // so has to be awaited.
  ASSERT_TRUE(processEventsUntil([&] { return producer.myResumes == 1; }));
  // The data is delivered afresh after the resume, and then counts as current, unlike the same
  // call made during the pause.
  subject.setInitialized(true);
  EXPECT_TRUE(subject.isDataCurrent());
  subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myDataChanged == 1; }));

  // A null slot disconnects the receiver from this signal altogether, leaving the subject without
  // observers.
  QObject::disconnect(&subject, SIGNAL(dataChanged()), &receiver, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return producer.myPauses == 2; }));
  EXPECT_FALSE(subject.isDataCurrent());
  EXPECT_EQ(producer.myResumes, 1);
}

TEST(OvQDataSubject, ObserverGoingAwayByDeletionPausesToo)
{
  PausedSubject fixture;
  {
    Receiver receiver;
    fixture.subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
    // The resume has to be seen before the receiver is destroyed; otherwise the recount could find
    // no change and the second pause would not come.
    ASSERT_TRUE(processEventsUntil([&] { return fixture.producer.myResumes == 1; }));
  }
  // The receiver's destruction is reported from inside Qt; the recount
  // follows on the next pass of the event loop.
  ASSERT_TRUE(processEventsUntil([&] { return fixture.producer.myPauses == 2; }));
}

TEST(OvQDataSubject, ReceiversOfAddedSignalsCountAsObservers)
{
  PausedSubject fixture;
  FakeProducer &producer = fixture.producer;
  TestSubject &subject = fixture.subject;
  // The signal has to be registered first, since receivers of a signal the subject does not watch
  // would not count as observers.
  subject.addObservedSignal(SIGNAL(goalNameChanged(const QString &)));

  Receiver goalWatcher;
  QObject::connect(&subject, SIGNAL(goalNameChanged(const QString &)), &goalWatcher,
                   SLOT(handleGoalName(const QString &)));
  ASSERT_TRUE(processEventsUntil([&] { return producer.myResumes == 1; }));

  // A dataChanged() receiver coming and going leaves the subject observed.
  Receiver passerby;
  subject.connectDataChanged(&passerby, SLOT(handleDataChanged()));
  settle();
  QObject::disconnect(&subject, SIGNAL(dataChanged()), &passerby, nullptr);
  settle();
  // The one pause is the fixture's own. When the passer-by leaves, the goal watcher is still
  // connected, so the recount must add none.
  EXPECT_EQ(producer.myPauses, 1);
  EXPECT_FALSE(producer.isPaused());

  QObject::disconnect(&subject, SIGNAL(goalNameChanged(const QString &)), &goalWatcher, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return producer.myPauses == 2; }));
}

TEST(OvQDataSubject, StillObservedSubjectResumesAPausedProducer)
{
  PausedSubject fixture;
  Receiver first;
  Receiver second;
  fixture.subject.connectDataChanged(&first, SLOT(handleDataChanged()));
  fixture.subject.connectDataChanged(&second, SLOT(handleDataChanged()));
  ASSERT_TRUE(processEventsUntil([&] { return fixture.producer.myResumes == 1; }));

  // Someone else paused the producer meanwhile.
  fixture.producer.pauseProduction();
  // Two receivers are connected and one leaves. The recount still finds an observer but a paused
  // producer, so it resumes it and the count goes from 1 to 2.
  QObject::disconnect(&fixture.subject, SIGNAL(dataChanged()), &first, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return fixture.producer.myResumes == 2; }));
  EXPECT_FALSE(fixture.producer.isPaused());
}

TEST(OvQDataSubject, BlockingSubjectBlocksItsSignalsWhileUnobserved)
{
  FakeProducer producer;
  // The subject has a producer but is not pausable, so being unobserved can only show itself in
  // blocked signals.
  TestSubject subject(&producer);
  subject.setBlockWhenUnobserved(true);
  EXPECT_TRUE(subject.isBlockWhenUnobserved());
  EXPECT_FALSE(subject.isPausable());
  subject.setInitialized(true);
  settle();
  EXPECT_TRUE(subject.signalsBlocked());

  Receiver receiver;
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  // The subject has to notice the new receiver although its signals are blocked, and then lift the
  // block so that the next change gets through.
  ASSERT_TRUE(processEventsUntil([&] { return !subject.signalsBlocked(); }));
  subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myDataChanged == 1; }));

  QObject::disconnect(&subject, SIGNAL(dataChanged()), &receiver, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return subject.signalsBlocked(); }));
  // Blocking takes the place of pausing here, so the producer must never have been paused through
  // all these changes.
  EXPECT_EQ(producer.myPauses, 0);
}

TEST(OvQDataSubject, BlockingSubjectUndoesOnlyItsOwnBlock)
{
  // Observed before its first count: nothing was blocked, so nothing is
  // unblocked, and a block of the owner's survives observers coming and going.
  FakeProducer producer;
  TestSubject subject(&producer);
  subject.setBlockWhenUnobserved(true);
  QtMessageCapture messages;
  Receiver receiver;
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  subject.setInitialized(true);
  // The first recount already finds a receiver. Lifting a block that was never set would draw the
  // "mismatched" message checked for below.
  settle();
  settle();
  EXPECT_FALSE(subject.signalsBlocked());
  EXPECT_FALSE(messages.contains("mismatched"));

  // The owner's block makes the depth 1. If the subject adds its own while unobserved, the depth
  // is 2, and the returning receiver may take it back to 1 but not to 0.
  subject.recursiveBlockSignals(true);
  QObject::disconnect(&subject, SIGNAL(dataChanged()), &receiver, nullptr);
  settle();
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  settle();
  EXPECT_TRUE(subject.signalsBlocked());
  subject.recursiveBlockSignals(false);
  EXPECT_FALSE(subject.signalsBlocked());
  EXPECT_FALSE(messages.contains("mismatched"));
}

TEST(OvQDataSubject, SubjectWithoutProducerNeverPausesOrBlocks)
{
  struct Case
  {
    const char *name;
    bool pausable;
    bool blocking;
  };
  // Pausing, blocking and both together are tried; without a producer none of these settings may
  // have an effect.
  const Case cases[] = {{"pausable", true, false}, {"blocking", false, true}, {"both", true, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TestSubject subject(nullptr, c.pausable);
    subject.setBlockWhenUnobserved(c.blocking);
    subject.setInitialized(true);
    settle();
    EXPECT_FALSE(subject.signalsBlocked());
    EXPECT_TRUE(subject.isDataCurrent());

    Receiver receiver;
    subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
    // Connected and disconnected with no event pass between, so the recount sees only the final
    // state, in which nobody observes.
    QObject::disconnect(&subject, SIGNAL(dataChanged()), &receiver, nullptr);
    settle();
    EXPECT_FALSE(subject.signalsBlocked());
    EXPECT_TRUE(subject.isDataCurrent());
  }
}

TEST(OvQDataSubject, ShutdownLeavesTheProducerRunning)
{
  // In this style the child process runs the test program anew up to this test. It exits with 2 if
  // the producer never resumed, 1 if losing the receiver changed the pause count after the
  // shutdown, and 0 if the count stayed at the fixture's 1.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Shutting the environment down cannot be undone, so it happens in a
  // process of its own.
  EXPECT_EXIT(
    {
      PausedSubject fixture;
      Receiver receiver;
      fixture.subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
      if (!processEventsUntil([&] { return fixture.producer.myResumes == 1; }))
        std::_Exit(2);
      OvQEnv::getIt()->shutdown();
      QObject::disconnect(&fixture.subject, SIGNAL(dataChanged()), &receiver, nullptr);
      settle();
      settle();
      std::_Exit(fixture.producer.myPauses == 1 ? 0 : 1);
    },
    ::testing::ExitedWithCode(0), "");
}

TEST(OvQDataSubject, NestedBlockingNeedsMatchingUnblocks)
{
  TestSubject subject;
  Receiver receiver;
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  QtMessageCapture messages;

  // The depth goes 1, 2, 1, so the signals are still blocked after the first unblock; the next
  // unblock brings it to 0 and opens them.
  subject.recursiveBlockSignals(true);
  subject.recursiveBlockSignals(true);
  subject.recursiveBlockSignals(false);
  EXPECT_TRUE(subject.signalsBlocked());

  // Changes while blocked are dropped, not replayed after the unblock.
  subject.notifyDataChanged();
  subject.notifyDataChanged();
  subject.recursiveBlockSignals(false);
  EXPECT_FALSE(subject.signalsBlocked());
  settle();
  EXPECT_EQ(receiver.myDataChanged, 0);
  EXPECT_FALSE(messages.contains("mismatched"));

  // One unblock too many: the depth is already 0, so the call is reported and otherwise ignored.
  subject.recursiveBlockSignals(false);
  EXPECT_TRUE(messages.contains(
    "OvQDataSubject::internalRecursiveBlockSignals() mismatched block/unblock count for testSubject"));
  EXPECT_FALSE(subject.signalsBlocked());
  // The count went back to 0, not below: one block is undone by one unblock.
  subject.recursiveBlockSignals(true);
  // From 0 the depth goes to 1 and back to 0. Had the surplus unblock left it at -1, these two
  // calls would end at -1 again.
  subject.recursiveBlockSignals(false);
  EXPECT_FALSE(subject.signalsBlocked());

  // Notices dropped during the block must not leave the subject believing that one is still
  // pending; a new change has to come through.
  subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myDataChanged == 1; }));
}

TEST(OvQDataSubject, InitializationWhileBlockedIsNeverAnnounced)
{
  TestSubject subject;
  QSignalSpy initSpy(&subject, &OvQDataSubject::initialized);
  subject.recursiveBlockSignals(true);
  subject.setInitialized(true);
  subject.recursiveBlockSignals(false);
  settle();
  // The state is set although the signal is lost, so code that connects afterwards has to ask for
  // the state instead of waiting for the signal.
  EXPECT_TRUE(subject.isInitialized());
  EXPECT_EQ(initSpy.count(), 0);
}

TEST(OvQDataSubject, ConnectDataChangedConnectsAReceiverOnce)
{
  TestSubject subject;
  Receiver receiver;
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  subject.connectDataChanged(&receiver, SLOT(handleDataChanged()));
  // The same receiver and slot were connected twice, yet one connection exists, so a change calls
  // the slot once.
  EXPECT_EQ(subject.receivers(SIGNAL(dataChanged())), 1);
  subject.notifyDataChanged();
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myDataChanged >= 1; }));
  settle();
  EXPECT_EQ(receiver.myDataChanged, 1);

  QtMessageCapture messages;
  subject.connectDataChanged(nullptr, SLOT(handleDataChanged()));
  subject.connectDataChanged(&receiver, nullptr);
  // Either null argument trips the same check, so two calls give two messages, and the existing
  // connection is left as it was.
  EXPECT_EQ(messages.count("ASSERT: \"(receiver != NULL) && (slotName != NULL)\""), 2);
  EXPECT_EQ(subject.receivers(SIGNAL(dataChanged())), 1);
}

TEST(OvQDataSubject, ConnectInitializedDependsOnTheInitializedState)
{
  TestSubject subject;
  Receiver receiver;
  // False tells the caller that the data is not ready and the slot will be called later. Repeating
  // the call adds no second connection for either signal.
  EXPECT_FALSE(subject.connectInitialized(&receiver, SLOT(handleInitialized()), SLOT(handleDestroyed())));
  EXPECT_FALSE(subject.connectInitialized(&receiver, SLOT(handleInitialized()), SLOT(handleDestroyed())));
  EXPECT_EQ(subject.receivers(SIGNAL(initialized())), 1);
  EXPECT_EQ(subject.receivers(SIGNAL(destroyed())), 1);
  // A null receiver also yields false and connects nothing, so false alone does not prove that a
  // call will follow.
  EXPECT_FALSE(subject.connectInitialized(nullptr, SLOT(handleInitialized()), SLOT(handleDestroyed())));
  EXPECT_EQ(subject.receivers(SIGNAL(initialized())), 1);

  subject.setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return receiver.myInitialized == 1; }));

  TestSubject ready;
  ready.setInitialized(true);
  settle();
  Receiver late;
  // True means the data is already there: no initialized() connection is made and the caller has
  // to go on by itself. The destroyed() connection is made all the same.
  EXPECT_TRUE(ready.connectInitialized(&late, SLOT(handleInitialized()), SLOT(handleDestroyed())));
  EXPECT_EQ(ready.receivers(SIGNAL(initialized())), 0);
  EXPECT_EQ(ready.receivers(SIGNAL(destroyed())), 1);
}

TEST(OvQDataSubject, DestroyAnnouncesTheEndBeforeDeletion)
{
  struct Case
  {
    const char *name;
    bool blocked;
  };
  const Case cases[] = {{"signals open", false}, {"signals blocked", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    FakeProducer producer;
    // QPointer turns null on deletion, which lets the test tell the announcement of the end from
    // the deletion itself.
    QPointer<TestSubject> subject = new TestSubject(&producer, false);
    Receiver receiver;
    int destroyedWithObject = 0;
    subject->connectInitialized(&receiver, SLOT(handleInitialized()), SLOT(handleDestroyed()));
    subject->connectDataChanged(&receiver, SLOT(handleDataChanged()));
    QObject::connect(subject.data(), &QObject::destroyed, &receiver,
                     [&destroyedWithObject](QObject *object) { destroyedWithObject += object != nullptr; });
    if (c.blocked)
      subject->recursiveBlockSignals(true);

    // The producer is let go within the call, while the announcement is awaited below. It has to
    // arrive even when the signals are blocked.
    subject->destroy();
    EXPECT_EQ(subject->getProducer(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return receiver.myDestroyed == 1; }));
    // The receiver has been told, but the object still exists, so a handler can still use the
    // pointer it is given.
    EXPECT_FALSE(subject.isNull());
    EXPECT_EQ(destroyedWithObject, 1);
    EXPECT_EQ(subject->receivers(SIGNAL(dataChanged())), 0);

    // Nothing reaches the receiver any more, the deletion included.
    if (c.blocked)
      subject->recursiveBlockSignals(false);
    subject->notifyDataChanged();
    settle();
    // Deferred deletions are asked for by type, because ordinary event passes outside a running
    // event loop may leave them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(subject.isNull());
    EXPECT_EQ(receiver.myDataChanged, 0);
    // QObject's destructor emits destroyed() once more; the counts staying at 1 show that the
    // receivers were disconnected before that.
    EXPECT_EQ(receiver.myDestroyed, 1);
    EXPECT_EQ(destroyedWithObject, 1);
    EXPECT_EQ(producer.myPauses, 0);
  }
}

TEST(OvQDataSubject, ProducerCanBeAttachedAndDetached)
{
  // Declared before the subject, so the producer is still alive when the subject is destroyed.
  FakeProducer producer;
  TestSubject subject;
  EXPECT_EQ(subject.getProducer(), nullptr);
  subject.setProducer(&producer);
  EXPECT_EQ(subject.getProducer(), &producer);
  subject.clearProducer();
  EXPECT_EQ(subject.getProducer(), nullptr);

  subject.setPausable(true);
  EXPECT_TRUE(subject.isPausable());
  subject.setPausable(false);
  EXPECT_FALSE(subject.isPausable());
}

TEST(OvQDataSubject, SubjectsShareOneRecursiveMutex)
{
  TestSubject first;
  TestSubject second;
  ASSERT_EQ(first.getMutex(), second.getMutex());
  first.lock("test");
  // The same thread locks the one mutex a second time through another subject; a mutex that was
  // not recursive would hang here. The label passed to lock() is optional.
  second.lock();
  bool otherGotIt = true;
  // The attempt has to come from another thread, since the owner could lock again. The result
  // starts as true, so false can only come from the failed attempt.
  std::thread([&] { otherGotIt = first.getMutex()->tryLock(); }).join();
  EXPECT_FALSE(otherGotIt);
  second.unlock();
  // Two locks need two unlocks, and it does not matter through which subject they are made, as
  // both reach the same mutex.
  first.unlock("test");
  // Whoever obtains the mutex has to release it on the same thread, so the unlock takes place
  // inside the lambda.
  std::thread([&] {
    otherGotIt = first.getMutex()->tryLock();
    if (otherGotIt)
      first.getMutex()->unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(OvQDataSubject, DiagnosticsAndMissingArguments)
{
  struct Case
  {
    const char *name;
    std::function<void(TestSubject &)> action;
    const char *message;
  };
  // Every entry pairs an action with the message it must produce, and the action returns normally,
  // even for a null argument.
  const Case cases[] = {
    {"robot id", [](TestSubject &s) { EXPECT_EQ(s.robotId(), 0); },
     "OvQDataSubject::robotId() method should be overridden for testSubject"},
    {"null observed signal", [](TestSubject &s) { s.addObservedSignal(nullptr); },
     "ASSERT: \"signalName != NULL\""},
    {"null event", [](TestSubject &s) { s.customEvent(nullptr); }, "ASSERT: \"event != NULL\""},
    {"mutex info", [](TestSubject &) { OvQDataSubject::printMutexDbgInfo(); },
     "OvQDataSubject::printMutexDbgInfo() not tracking locks"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TestSubject subject;
    // Capturing starts after the subject is built, so the message found below stems from the
    // action and not from the construction.
    QtMessageCapture messages;
    c.action(subject);
    EXPECT_TRUE(messages.contains(c.message)) << messages.messages().join('\n').toStdString();
  }
}

TEST(OvQDataSubject, ForeignAndUnknownEventsAreIgnored)
{
  TestSubject subject;
  QSignalSpy changeSpy(&subject, &OvQDataSubject::dataChanged);
  QSignalSpy initSpy(&subject, &OvQDataSubject::initialized);
  // The event is of the subject's own class, but its number stands for no signal the subject
  // knows; the handler must pass over it.
  OvQEmitSignalEvent unknown(79301);
  // A plain QEvent lacks the data of an OvQEmitSignalEvent, so the handler has to look at the type
  // before it casts.
  QEvent foreign(OvQEventTypes::type(OvQEventTypes::PACKET_EVENT));
  // The handler is called directly, so the events can live on the stack and the counts can be read
  // without an event pass.
  subject.customEvent(&unknown);
  subject.customEvent(&foreign);
  EXPECT_EQ(changeSpy.count(), 0);
  EXPECT_EQ(initSpy.count(), 0);
}

#include "OvQDataSubjectTest.moc"
