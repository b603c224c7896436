/*
 * Checks the text and poly data subjects that a robot's auxiliary producers fill, from
 * construction through updates, notices and cloning. Setters store their values at once, while
 * notices travel as posted events, so a test must run the event loop with processPostedEvents or
 * processEventsUntil before it counts signals. The counting producers record pauses and resumes,
 * which shows how observers of a subject steer its producer. Two tests write from a std::thread,
 * join it and then run events, so storage and delivery are checked separately.
 */
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotAuxPolyProducer.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotAuxTextProducer.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using TextProducer = CountingProducer<OvQRobotAuxTextProducer>;
using PolyProducer = CountingProducer<OvQRobotAuxPolyProducer>;

// Each test gets a fresh producer and texts for robot 3 that are not yet initialized, so a test
// decides for itself whether observers connect before or after initialization.
class OvQRobotAuxTextDataTest : public ::testing::Test
{
protected:
  /// Initializes the texts once the test's receivers are connected, so that
  /// they count as observers, and delivers the initial notices.
  void initializeObserved()
  {
    myTexts.setInitialized(true);
    processPostedEvents();
  }

  // Declared before myTexts, which takes its address on construction. Members are destroyed in
  // reverse order, so the producer outlives the texts that point to it.
  TextProducer myProducer;
  OvQRobotAuxTextData myTexts{3, &myProducer};
};

TEST_F(OvQRobotAuxTextDataTest, Construction)
{
  EXPECT_EQ(myTexts.objectName(), QStringLiteral("Robot Text Data"));
  EXPECT_EQ(myTexts.robotId(), 3);
  EXPECT_EQ(myTexts.getAuxProducer(), &myProducer);
  EXPECT_EQ(myTexts.getProducer(), &myProducer);
  EXPECT_TRUE(myTexts.isPausable());
  EXPECT_EQ(myTexts.numItems(), 0);

  // The capture starts after the fixture's texts exist, so the assertion text can come only from
  // the orphan. The assertion is a logged message and not an abort: construction finishes, as the
  // object name below shows.
  QtMessageCapture qt;
  OvQRobotAuxTextData orphan(1, nullptr);
  EXPECT_TRUE(qt.contains("ASSERT: \"producer != NULL\""));
  EXPECT_EQ(orphan.objectName(), QStringLiteral("Robot Text Data"));
}

// The subject answers for its producer through two getters, one general and one typed. Both have
// to turn null together, or a caller of the typed one would keep using a producer that has already
// withdrawn.
TEST_F(OvQRobotAuxTextDataTest, ClearProducerForgetsTheTypedProducerToo)
{
  // What a producer does when it stops production.
  myTexts.clearProducer();
  EXPECT_EQ(myTexts.getProducer(), nullptr);
  EXPECT_EQ(myTexts.getAuxProducer(), nullptr);
}

TEST_F(OvQRobotAuxTextDataTest, OwnMutexes)
{
  OvQRobotAuxPolyData poly(3, nullptr);
  OvQRobotAuxTextData other(3, &myProducer);
  // The temporary subject is gone at the end of this statement. Its mutex pointer is only compared
  // below and must not be locked or dereferenced.
  QRecursiveMutex *shared = OvQDataSubject(nullptr, nullptr, nullptr, false).getMutex();
  EXPECT_NE(myTexts.getMutex(), shared);
  EXPECT_NE(poly.getMutex(), shared);
  // Two subjects of the same class and robot still have separate mutexes, so locking one does not
  // hold up the other.
  EXPECT_NE(myTexts.getMutex(), other.getMutex());
  EXPECT_NE(poly.getMutex(), myTexts.getMutex());
}

enum class Op { Count, Label, Text };

// One call on the texts. For Op::Count the index field carries the new count and value stays null;
// for the other two it is the item's index.
struct ItemStep
{
  Op op;
  int index;
  const char *value = nullptr;
};

// A sequence of steps and the state expected afterwards: the number of stored items, and the label
// and text found at one index.
struct ItemCase
{
  const char *what;
  std::vector<ItemStep> steps;
  int numItems;
  int index;
  // When this is null the text member is not compared; the test then expects both lookups to
  // return a null string.
  const char *label; // null: no entry
  const char *text;
  bool warns;
};

TEST_F(OvQRobotAuxTextDataTest, Items)
{
  // The rows tell the count, which is the valid index range, from the number of stored items. With
  // count 5 and labels at 0 and 4, numItems() is 2; setting 5 again keeps both, while setting 6
  // leaves 0. An item comes into being with whichever of label or text arrives first, and the
  // other part reads as empty until it is set.
  const ItemCase cases[] = {
      {"label then value", {{Op::Count, 5}, {Op::Label, 1, "Battery"}, {Op::Text, 1, "12.4"}},
       1, 1, "Battery", "12.4", false},
      {"value before any label", {{Op::Count, 5}, {Op::Text, 2, "ok"}}, 1, 2, "", "ok", false},
      {"a later label keeps the value",
       {{Op::Count, 5}, {Op::Text, 2, "ok"}, {Op::Label, 2, "State"}}, 1, 2, "State", "ok", false},
      {"a later value keeps the label",
       {{Op::Count, 5}, {Op::Label, 2, "State"}, {Op::Text, 2, "a"}, {Op::Text, 2, "b"}}, 1, 2,
       "State", "b", false},
      {"the same count keeps the items",
       {{Op::Count, 5}, {Op::Label, 0, "A"}, {Op::Label, 4, "B"}, {Op::Count, 5}}, 2, 4, "B", "",
       false},
      {"a new count drops every item",
       {{Op::Count, 5}, {Op::Label, 0, "A"}, {Op::Text, 4, "x"}, {Op::Count, 6}}, 0, 0, nullptr,
       nullptr, false},
      {"a null label is stored empty", {{Op::Count, 5}, {Op::Label, 3, nullptr}}, 1, 3, "", "",
       false},
      {"a negative index stores nothing", {{Op::Count, 5}, {Op::Label, -1, "A"}}, 0, -1, nullptr,
       nullptr, true},
      {"the count itself is out of range", {{Op::Count, 5}, {Op::Text, 5, "A"}}, 0, 5, nullptr,
       nullptr, true},
      {"nothing is in range before the count", {{Op::Label, 0, "A"}}, 0, 0, nullptr, nullptr,
       true},
      {"an index without entry", {{Op::Count, 9}, {Op::Label, 1, "A"}}, 1, 7, nullptr, nullptr,
       false},
  };
  for (const ItemCase &c : cases) {
    // Each row gets new texts, so no count or item carries over. The last-but-one row relies on
    // this, since it needs an object whose count was never set.
    OvQRobotAuxTextData texts(1, &myProducer);
    QtMessageCapture qt;
    for (const ItemStep &step : c.steps) {
      switch (step.op) {
      case Op::Count:
        texts.setCount(step.index);
        break;
      case Op::Label:
        texts.setLabel(step.index, step.value);
        break;
      case Op::Text:
        texts.setText(step.index, step.value);
        break;
      }
    }
    EXPECT_EQ(texts.numItems(), c.numItems) << c.what;
    // These lookups run while the capture is still active, so an assertion they raise counts too.
    // Index 7 with count 9 must therefore stay silent although nothing is stored there.
    QString label = texts.label(c.index);
    QString text = texts.text(c.index);
    // QString compares a null and an empty string as equal, so isNull() is needed to tell a
    // missing entry from one whose label is empty.
    if (c.label == nullptr) {
      EXPECT_TRUE(label.isNull()) << c.what;
      EXPECT_TRUE(text.isNull()) << c.what;
    }
    else {
      EXPECT_FALSE(label.isNull()) << c.what;
      EXPECT_EQ(label, QString::fromLatin1(c.label)) << c.what;
      EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.what;
    }
    // Compared in both directions: a row that expects no warning fails if the assertion shows up.
    EXPECT_EQ(qt.contains("ASSERT: \"(i >= 0) && (i < myCount)\""), c.warns) << c.what;
  }
}

TEST_F(OvQRobotAuxTextDataTest, SettersDoNotNotify)
{
  QSignalSpy changed(&myTexts, &OvQDataSubject::dataChanged);
  QSignalSpy labels(&myTexts, &OvQRobotAuxTextData::labelsChanged);
  initializeObserved();
  // Drops the notice that initialization may have caused, so that the zero below speaks for the
  // three setters alone.
  changed.clear();
  myTexts.setCount(2);
  myTexts.setLabel(0, "A");
  myTexts.setText(0, "1");
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(labels.count(), 0);
}

// Three rounds of both notices give three labelsChanged but one dataChanged, because no events run
// until the loop is over.
TEST_F(OvQRobotAuxTextDataTest, LabelNoticesAreNotCoalesced)
{
  QSignalSpy changed(&myTexts, &OvQDataSubject::dataChanged);
  QSignalSpy labels(&myTexts, &OvQRobotAuxTextData::labelsChanged);
  initializeObserved();
  changed.clear();
  for (int i = 0; i < 3; ++i) {
    myTexts.notifyLabelsChanged();
    myTexts.notifyDataChanged();
  }
  processPostedEvents();
  EXPECT_EQ(labels.count(), 3);
  EXPECT_EQ(changed.count(), 1) << "value notices are coalesced";

  myTexts.recursiveBlockSignals(true);
  myTexts.notifyLabelsChanged();
  myTexts.notifyLabelsChanged();
  // The block is lifted before events run. Had a notice been posted during the block, it would now
  // be delivered and raise the count above 3.
  myTexts.recursiveBlockSignals(false);
  processPostedEvents();
  EXPECT_EQ(labels.count(), 3) << "nothing while blocked, nothing owed afterwards";
}

TEST_F(OvQRobotAuxTextDataTest, WorkerThreadUpdatesArriveOnGuiThread)
{
  QThread *guiThread = QThread::currentThread();
  std::atomic<int> labels{0};
  std::atomic<int> changes{0};
  std::atomic<bool> offGuiThread{false};
  // Without a receiver object the lambda runs directly in the thread that emits, so
  // currentThread() reveals where the signal was really sent. A receiver living in the GUI thread
  // would have the call queued there and hide a wrong thread.
  QObject::connect(&myTexts, &OvQRobotAuxTextData::labelsChanged, [&]() {
    ++labels;
    // Once true the flag stays true, so a single wrong delivery is not overwritten by later
    // correct ones.
    offGuiThread = offGuiThread || QThread::currentThread() != guiThread;
  });
  QObject::connect(&myTexts, &OvQDataSubject::dataChanged, [&]() {
    ++changes;
    offGuiThread = offGuiThread || QThread::currentThread() != guiThread;
  });
  initializeObserved();
  changes = 0;

  std::thread producer([this]() {
    // As the producer handles one information packet and then updates.
    myTexts.setCount(2);
    myTexts.setLabel(0, "Voltage");
    myTexts.setLabel(1, "Mode");
    myTexts.notifyLabelsChanged();
    for (int i = 0; i < 10; ++i) {
      myTexts.setText(0, QByteArray::number(12 + i).constData());
      myTexts.setText(1, "docked");
      myTexts.notifyDataChanged();
    }
  });
  // Joining before any events run leaves all ten value notices pending together, which is why
  // exactly one dataChanged can be expected. The last pass stores 12 + 9, hence the text 21.
  producer.join();

  ASSERT_TRUE(processEventsUntil([&]() { return labels.load() == 1 && changes.load() == 1; }));
  // The wait above ends as soon as both counts are 1; this further run gives a surplus notice the
  // chance to show.
  processPostedEvents();
  EXPECT_EQ(labels.load(), 1);
  EXPECT_EQ(changes.load(), 1);
  EXPECT_FALSE(offGuiThread.load());
  EXPECT_EQ(myTexts.text(0), QStringLiteral("21"));
  EXPECT_EQ(myTexts.label(1), QStringLiteral("Mode"));
}

TEST_F(OvQRobotAuxTextDataTest, UnobservedTextsPauseTheirProducer)
{
  // No receiver is connected yet, so initialization leads to one pause. Connecting to dataChanged
  // afterwards brings one resume, without any call to the producer from the test.
  myTexts.setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&]() { return myProducer.myPauses.load() == 1; }));

  QObject receiver;
  QObject::connect(&myTexts, &OvQDataSubject::dataChanged, &receiver, []() {});
  EXPECT_TRUE(processEventsUntil([&]() { return myProducer.myResumes.load() == 1; }));
}

TEST(OvQRobotAuxPolyDataTest, ConstructionAndProducer)
{
  PolyProducer producer;
  OvQRobotAuxPolyData poly(4, &producer);
  EXPECT_EQ(poly.objectName(), QStringLiteral("Robot Poly Data"));
  EXPECT_EQ(poly.robotId(), 4);
  EXPECT_EQ(poly.getAuxProducer(), &producer);
  EXPECT_EQ(poly.getProducer(), &producer);
  EXPECT_TRUE(poly.isPausable());
  EXPECT_FALSE(poly.objectFlag());
  EXPECT_EQ(poly.numPoints(), 0);

  poly.setInitialized(true);
  EXPECT_TRUE(processEventsUntil([&]() { return producer.myPauses.load() == 1; }))
      << "nobody observes the drawing";
}

TEST(OvQRobotAuxPolyDataTest, ClearProducerForgetsTheTypedProducerToo)
{
  PolyProducer producer;
  OvQRobotAuxPolyData poly(4, &producer);
  // What a producer does when it stops production.
  poly.clearProducer();
  EXPECT_EQ(poly.getProducer(), nullptr);
  EXPECT_EQ(poly.getAuxProducer(), nullptr);
}

TEST(OvQRobotAuxPolyDataTest, PointsFromWorkerThreadArriveAsOneNotice)
{
  PolyProducer producer;
  OvQRobotAuxPolyData poly(4, &producer);
  poly.setInitialized(true);
  QObject receiver;
  std::atomic<int> changes{0};
  // Connected after initialization but before events run, which is early enough: the pause count
  // is still 0 at the end.
  QObject::connect(&poly, &OvQDataSubject::dataChanged, &receiver, [&]() { ++changes; });
  processPostedEvents();
  changes = 0;

  std::thread worker([&poly]() {
    // Pass i stores i points, so ten points remain after the last one. A lower number would mean
    // that an earlier set had won.
    for (int i = 1; i <= 10; ++i)
      poly.setPoints(std::vector<QPoint>(i, QPoint(i, -i)));
  });
  worker.join();
  ASSERT_TRUE(processEventsUntil([&]() { return changes.load() == 1; }));
  processPostedEvents();
  EXPECT_EQ(changes.load(), 1);
  EXPECT_EQ(poly.numPoints(), 10);
  EXPECT_EQ(producer.myPauses.load(), 0) << "observed all along";
}

// The original was never initialized here, yet its clone reports that it is, and does so without
// sending the initialized signal.
TEST(OvQRobotAuxPolyDataTest, CloneHasNoProducer)
{
  PolyProducer producer;
  OvQRobotAuxPolyData poly(4, &producer);
  poly.setName(QStringLiteral("Path"));
  poly.setType(QStringLiteral("Path"));
  poly.setPoints(std::vector<QPoint>{QPoint(1, 2), QPoint(3, 4)});
  processPostedEvents();

  std::unique_ptr<OvQRobotAuxPolyData> copy(poly.clone());
  // Attached before events run, so a signal posted during cloning would be caught.
  QSignalSpy initialized(copy.get(), &OvQDataSubject::initialized);
  processPostedEvents();
  EXPECT_EQ(initialized.count(), 0);
  EXPECT_TRUE(copy->isInitialized());
  EXPECT_EQ(copy->getAuxProducer(), nullptr);
  EXPECT_EQ(copy->getProducer(), nullptr);
  EXPECT_EQ(copy->robotId(), 4);
  EXPECT_EQ(copy->name(), QStringLiteral("Path"));
  EXPECT_EQ(copy->points(), poly.points());
  EXPECT_NE(copy->getMutex(), poly.getMutex());
  // The copy is initialized and unobserved, a state in which a subject with a producer would pause
  // it.
  EXPECT_EQ(producer.myPauses.load(), 0) << "a copy never touches the original's producer";
}

} // namespace
