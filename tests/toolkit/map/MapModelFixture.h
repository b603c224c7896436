#ifndef TOLVANE_TESTS_MAPMODELFIXTURE_H
#define TOLVANE_TESTS_MAPMODELFIXTURE_H

// The set-up of the map model tests: map data with two scans, a recording
// map over it and a view of the map (not shown), with helpers that put
// visible test items on the map.

#include "OvQ.h"
#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"

#include "MapTestItems.h"
#include "QtWaitFor.h"
#include "RecordingMap.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

/// Pose data of a robot, initialized, so that items read it at once. The
/// caller deletes it.
inline OvQPoseData *makeRobotPose(int robotId, int x, int y, const QString &name,
                                  const QString &type = QStringLiteral("TestPose"))
{
  auto *pose = new OvQPoseData(robotId, OvQPoseData::HEADING_OPTIONAL);
  pose->setType(type);
  pose->setName(name);
  pose->setPose(x, y, 0);
  pose->setInitialized(true);
  return pose;
}

/// A map over map data with the scans "Laser" and "Sonar" (layers -70 and
/// -69, -40 and -39), and a view of it.
class MapModelFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mapTestLog().clear();
    myData = new OvQMapData();
    myData->lock("test");
    myData->setScanTypes({"Laser", "Sonar"});
    myData->unlock("test");
    myMap = new RecordingMap(myData, nullptr, "testMap");
    myView = new OvQMapView(myMap);
  }

  void TearDown() override
  {
    delete myView;
    delete myMap;
    for (OvQCoordDataSubject *subject : mySubjects)
      delete subject;
    delete myData;
    processPostedEvents();
  }

  /// A visible plain item on the layer, covering the rect.
  TestMapItem *addPlain(const QString &name, int layer, const OvQ::DoubleRect &rect)
  {
    auto *item = new TestMapItem(name, nullptr, layer, rect);
    EXPECT_TRUE(myMap->addItem(item, layer));
    item->setVisible(true);
    return item;
  }

  /// A visible coordinate item on the layer, a square of side 200 around
  /// (x, y), over a pose of the robot that the fixture deletes.
  TestCoordItem *addCoord(const QString &name, int layer, int x, int y, int robotId = 0,
                          const QString &type = QStringLiteral("TestPose"))
  {
    OvQPoseData *pose = makeRobotPose(robotId, x, y, name, type);
    mySubjects.push_back(pose);
    auto *item = new TestCoordItem(pose, nullptr, nullptr, layer, false, name);
    EXPECT_TRUE(myMap->addItem(item, layer));
    item->setVisible(true);
    return item;
  }

  OvQMapData *myData = nullptr;
  RecordingMap *myMap = nullptr;
  OvQMapView *myView = nullptr;
  std::vector<OvQCoordDataSubject *> mySubjects;
};

#endif // TOLVANE_TESTS_MAPMODELFIXTURE_H
