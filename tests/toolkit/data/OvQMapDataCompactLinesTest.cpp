// Data lines handed over in their compact form while a map loads: each
// line's object is made only when somebody asks for it, and every accessor
// sees the lines as the first objects of their type, as if they had been
// added as objects.

#include "OvQMapData.h"

#include "OvQLineData.h"
#include "OvQMapId.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
/// Map data with the scans "Laser" (lines "DataLine") and "Sonar" (lines
/// "Sonar_DataLine"), loading: the lock is held until loaded() is called.
class OvQMapDataCompactLinesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myData.reset(new OvQMapData(OvQMapId(QStringLiteral("compact lines"))));
    myData->lock("test");
    myData->setScanTypes({"Laser", "Sonar"});
  }

  void TearDown() override
  {
    // A test that stops at a failed ASSERT before calling loaded() still holds the lock, so it is
    // released here. The flag keeps a test that did call loaded() from unlocking twice.
    if (myIsLoading)
      myData->unlock("test");
    myData.reset();
    processPostedEvents();
    // Qt holds deleteLater() requests back until control returns to an event loop, so they are
    // sent explicitly. That way no object lives on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// The line from (x, 0) to (x + 10, 10).
  static QLine lineAt(int x) { return QLine(QPoint(x, 0), QPoint(x + 10, 10)); }

  void addCompact(const char *scanType, int x)
  {
    const QLine line = lineAt(x);
    EXPECT_TRUE(myData->addDataLine(scanType, line.p1(), line.p2()));
  }

  // Adds a line as a ready object instead of in compact form. The type is set before the call, and
  // the pointer handed back stays owned by the map.
  OvQLineData *addListed(const char *scanType, int x)
  {
    const QLine line = lineAt(x);
    auto *object = new OvQLineData(line.p1(), line.p2());
    object->setType(myData->getDataLineType(scanType));
    EXPECT_TRUE(myData->addObject(object->type(), object, false, true));
    return object;
  }

  // Ends the loading that SetUp() began. Tests call it once, after adding their lines; clearing
  // myIsLoading tells TearDown() that the lock is already released.
  void loaded()
  {
    myData->setInitialized(true);
    myData->unlock("test");
    myIsLoading = false;
  }

  /// The start x of each object's line, in the list's order.
  static std::vector<int> startsOf(const QList<OvQCoordDataSubject *> &objects)
  {
    std::vector<int> starts;
    for (OvQCoordDataSubject *object : objects)
    {
      auto *line = qobject_cast<OvQLineData *>(object);
      // An object that is no line is entered as -1. The starts compared in these tests are 0 or
      // more, so such an object fails the comparison.
      starts.push_back(line != nullptr ? line->startPoint().x() : -1);
      if (line != nullptr)
      {
        EXPECT_EQ(line->endPoint(), line->startPoint() + QPoint(10, 10));
      }
    }
    return starts;
  }

  // Counts the made objects from position 0 on, with no list to fill. Asking makes no object
  // itself, so the tests can call it between steps.
  int madeCount(const QString &type) { return myData->madeDataLines(type, 0, nullptr); }

  std::unique_ptr<OvQMapData> myData;
  bool myIsLoading = true;
  const QString myLaserType = QStringLiteral("DataLine");
  const QString mySonarType = QStringLiteral("Sonar_DataLine");
};

TEST_F(OvQMapDataCompactLinesTest, CompactLinesAreTheFirstObjectsOfTheirTypeInTheOrderAdded)
{
  // Both spies are connected before the first line is added, so that no signal goes unseen.
  QSignalSpy added(myData.get(), &OvQMapData::objectAdded);
  QSignalSpy made(myData.get(), &OvQMapData::dataLinesMade);
  addCompact("Laser", 0);
  addCompact("Laser", 100);
  addCompact("Laser", 200);
  addListed("Laser", 300);
  // After a listed object a line is listed too, so that the order holds.
  addCompact("Laser", 400);
  // Listing is decided for each type by itself: "Laser" has gone over to listed objects, but this
  // line is still kept in compact form.
  addCompact("Sonar", 500);
  loaded();
  processPostedEvents();

  EXPECT_EQ(myData->lineCount("Laser"), 5);
  EXPECT_EQ(myData->lineCount("Sonar"), 1);
  EXPECT_EQ(myData->lineCount(nullptr), 6);
  // Only the compact lines count here. Of the five Laser lines, 0, 100 and 200 are compact while
  // 300 and 400 are listed, so the result is 3 where lineCount() gives 5.
  EXPECT_EQ(myData->dataLineCount(myLaserType), 3);
  EXPECT_EQ(myData->dataLineCount(mySonarType), 1);
  EXPECT_EQ(madeCount(myLaserType), 0) << "nothing made while loading";
  EXPECT_EQ(added.count(), 2) << "only the listed objects are announced";
  EXPECT_EQ(made.count(), 0);

  const QList<OvQCoordDataSubject *> objects = myData->objects(myLaserType, true);
  EXPECT_EQ(startsOf(objects), (std::vector<int>{0, 100, 200, 300, 400}));
  for (OvQCoordDataSubject *object : objects)
  {
    EXPECT_EQ(object->type(), myLaserType);
    EXPECT_EQ(object->parent(), myData.get());
    EXPECT_TRUE(object->isInitialized());
  }
  EXPECT_EQ(myData->objects(myLaserType, true), objects) << "made once, kept";
  QList<OvQCoordDataSubject *> counted;
  EXPECT_EQ(myData->objects(myLaserType, counted), 5);
  EXPECT_EQ(counted, objects);
  EXPECT_EQ(myData->findObject(myLaserType, objects.at(1)->uniqueId()), objects.at(1));
  EXPECT_EQ(startsOf(myData->objects(mySonarType, true)), std::vector<int>{500});
  EXPECT_TRUE(myData->objects(myLaserType, false).isEmpty());

  // One notice for every object made until it is delivered.
  EXPECT_EQ(made.count(), 0);
  // Four objects have been made by now, three for Laser and one for Sonar, and together they bring
  // a single signal.
  processPostedEvents();
  EXPECT_EQ(made.count(), 1);
  std::vector<int> indexes;
  // The return value counts all made lines of the type, 3, while the vector receives only the
  // positions from 1 on, here 1 and 2.
  EXPECT_EQ(myData->madeDataLines(myLaserType, 1, &indexes), 3);
  EXPECT_EQ(indexes, (std::vector<int>{1, 2}));
}

TEST_F(OvQMapDataCompactLinesTest, AnObjectIsMadeOnlyWhenAskedFor)
{
  for (int x = 0; x < 1000; x += 100)
    addCompact("Laser", x);
  loaded();

  // Reading the lines as plain geometry works on the compact form, so the count of made objects is
  // still 0 after these three calls.
  EXPECT_EQ(myData->dataLines(myLaserType).size(), 10u);
  EXPECT_EQ(myData->dataLines(myLaserType).at(3), lineAt(300));
  EXPECT_EQ(myData->dataLineSegments(myLaserType).size(), 10u);
  EXPECT_EQ(madeCount(myLaserType), 0);

  OvQLineData *third = myData->dataLineSubject(myLaserType, 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->startPoint(), QPoint(300, 0));
  EXPECT_EQ(myData->dataLineSubject(myLaserType, 3), third);
  // Ten lines have the positions 0 to 9, so 10 is one past the end. A bad position or a type
  // without lines gives null and makes nothing.
  EXPECT_EQ(myData->dataLineSubject(myLaserType, 10), nullptr);
  EXPECT_EQ(myData->dataLineSubject(myLaserType, -1), nullptr);
  EXPECT_EQ(myData->dataLineSubject(mySonarType, 0), nullptr);
  EXPECT_EQ(madeCount(myLaserType), 1);

  OvQCoordDataSubject *first = myData->firstObject(myLaserType, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qobject_cast<OvQLineData *>(first)->startPoint(), QPoint(0, 0));
  // Position 3 was made before and firstObject() adds position 0 only, which gives 2.
  EXPECT_EQ(madeCount(myLaserType), 2);
  EXPECT_EQ(myData->firstObject(myLaserType, false), nullptr);
  EXPECT_EQ(myData->firstObject(mySonarType, true), nullptr);

  const QList<OvQCoordDataSubject *> objects = myData->objects(myLaserType, true);
  // Listing the type makes the eight objects still lacking and keeps the two that exist, so
  // pointers handed out earlier stay valid.
  EXPECT_EQ(objects.at(0), first);
  EXPECT_EQ(objects.at(3), third);
  EXPECT_EQ(madeCount(myLaserType), 10);
}

TEST_F(OvQMapDataCompactLinesTest, TakingOrRetypingACompactLineLeavesItsPositionRemoved)
{
  for (int x = 0; x < 500; x += 100)
    addCompact("Laser", x);
  loaded();
  processPostedEvents();
  QSignalSpy removed(myData.get(), &OvQMapData::objectRemoved);

  OvQLineData *taken = myData->dataLineSubject(myLaserType, 1);
  ASSERT_TRUE(myData->takeObject(taken, true));
  // Taking hands ownership to the caller, so the test frees the line itself, even when a later
  // ASSERT ends it early.
  std::unique_ptr<OvQLineData> owned(taken);
  EXPECT_EQ(taken->parent(), nullptr);
  EXPECT_FALSE(myData->takeObject(taken, true)) << "taken once";
  processPostedEvents();
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(1).toInt(), taken->uniqueId());
  EXPECT_TRUE(myData->isDataLineRemoved(myLaserType, 1));
  EXPECT_EQ(myData->dataLineSubject(myLaserType, 1), nullptr);
  EXPECT_EQ(myData->lineCount("Laser"), 4);
  // Removing lowers lineCount() from 5 to 4 but does not shift positions, so index 3 below still
  // means the line that starts at 300.
  EXPECT_EQ(myData->dataLineCount(myLaserType), 5) << "positions stay";

  OvQLineData *retyped = myData->dataLineSubject(myLaserType, 3);
  // The caller sets the new type first; changeObject() then moves the object out of the old type,
  // which it is told by its second argument.
  retyped->setType(mySonarType);
  EXPECT_TRUE(myData->changeObject(mySonarType, myLaserType, retyped, false));
  EXPECT_TRUE(myData->isDataLineRemoved(myLaserType, 3));
  EXPECT_EQ(myData->lineCount("Laser"), 3);
  EXPECT_EQ(myData->lineCount("Sonar"), 1);
  EXPECT_EQ(myData->objects(mySonarType, true), QList<OvQCoordDataSubject *>{retyped});
  EXPECT_EQ(startsOf(myData->objects(myLaserType, true)), (std::vector<int>{0, 200, 400}));
  EXPECT_EQ(myData->findObject(myLaserType, retyped->uniqueId()), nullptr);
  EXPECT_EQ(myData->findObject(mySonarType, retyped->uniqueId()), retyped);
  EXPECT_TRUE(myData->isEdited(OvQMapData::LINE_DATA));
}

TEST_F(OvQMapDataCompactLinesTest, SegmentsFollowTheObjectsWithoutMakingMore)
{
  for (int x = 0; x < 400; x += 100)
    addCompact("Laser", x);
  OvQLineData *listed = addListed("Laser", 900);
  loaded();

  myData->dataLineSubject(myLaserType, 2)->setPoints(QPoint(-5, -5), QPoint(5, 5));
  OvQLineData *gone = myData->dataLineSubject(myLaserType, 0);
  ASSERT_TRUE(myData->takeObject(gone, false));
  // The taken line is destroyed before the segments are read, so the map must no longer reach for
  // it.
  delete gone;
  listed->setEndPoint(QPoint(7, 7));

  const std::vector<QLine> segments = myData->dataLineSegments(myLaserType);
  // Position 0 is gone, 1 and 3 come from the compact form, 2 comes from its edited object, and
  // the listed line follows last with its new end point.
  EXPECT_EQ(segments, (std::vector<QLine>{lineAt(100), QLine(-5, -5, 5, 5), lineAt(300),
                                          QLine(QPoint(900, 0), QPoint(7, 7))}));
  // Positions 2 and 0 were made. Position 0 still counts although its object has been taken and
  // deleted.
  EXPECT_EQ(madeCount(myLaserType), 2);
  // The compact form keeps the lines as they were added.
  EXPECT_EQ(myData->dataLines(myLaserType).at(2), lineAt(200));
}

TEST_F(OvQMapDataCompactLinesTest, AnObjectMadeOnAnotherThreadLivesOnTheMapDatasThread)
{
  addCompact("Laser", 0);
  addCompact("Laser", 100);
  loaded();

  OvQLineData *made = nullptr;
  std::thread worker([&] { made = myData->dataLineSubject(myLaserType, 1); });
  // Joining before `made` is read ensures that the worker's write is finished and visible here.
  worker.join();
  ASSERT_NE(made, nullptr);
  // A QObject starts out on the thread that creates it, so the map data has to bring the line over
  // to its own thread before it can be the parent.
  EXPECT_EQ(made->thread(), myData->thread());
  EXPECT_EQ(made->parent(), myData.get());
  processPostedEvents();
  EXPECT_EQ(myData->objects(myLaserType, true).at(1), made);
}

TEST_F(OvQMapDataCompactLinesTest, AScanWithoutALineTypeTakesNoLine)
{
  // "Radar" is not among the scan types given in SetUp(), so no line type exists for it and the
  // line is refused, not stored elsewhere.
  EXPECT_FALSE(myData->addDataLine("Radar", QPoint(0, 0), QPoint(1, 1)));
  loaded();
  EXPECT_EQ(myData->lineCount(nullptr), 0);
}
} // namespace
