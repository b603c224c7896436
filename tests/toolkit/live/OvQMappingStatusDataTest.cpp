/*
 * Checks the mapping state of a robot: whether a scan is running, its name, and the start and end
 * status. The single setters compare with the stored value and notify only on a difference, while
 * setStatus() stores all four values and notifies in any case. Notices are delivered by the GUI
 * event loop and merged until it runs, so the tests pump it before counting.
 */
#include "OvQMappingStatusData.h"
#include "OvQMappingStatusProducer.h"

#include "FakeProducer.h"

#include "WorkerThreadSetters.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class MappingStatusDataTest : public ::testing::Test
{
protected:
  // The subject works without a producer, so the fixture passes none and sets the values itself.
  OvQMappingStatusData myData{7, nullptr};
  EmissionCounter myChanges{&myData, &OvQDataSubject::dataChanged};
};

TEST_F(MappingStatusDataTest, NewObjectHoldsItsDefaults)
{
  EXPECT_EQ(myData.robotId(), 7);
  EXPECT_EQ(myData.objectName(), QStringLiteral("Mapping Data"));
  EXPECT_FALSE(myData.isMapping());
  EXPECT_TRUE(myData.scanName().isEmpty());
  EXPECT_EQ(myData.startStatus(), OvQMappingStatusData::MAPPING_STATUS_NONE);
  EXPECT_EQ(myData.endStatus(), OvQMappingStatusData::MAPPING_STATUS_NONE);
  // MAPPING_STATUS_NONE is 3, not 0; a stored 0 means MAPPING_STATUS_OK. The tests that pass 3
  // rely on this.
  EXPECT_EQ(myData.startStatus(), 3);
  EXPECT_FALSE(myData.isPausable());
}

TEST_F(MappingStatusDataTest, ProducerIsKeptButNotHandedToTheBase)
{
  CountingProducer<OvQMappingStatusProducer> producer;
  OvQMappingStatusData data(2, &producer);
  EXPECT_EQ(data.mappingStatusProducer(), &producer);
  // The base class gets no producer, so its accessor stays null while the subject's own returns
  // the pointer.
  EXPECT_EQ(data.getProducer(), nullptr);
}

TEST_F(MappingStatusDataTest, BurstOfSettersOnAWorkerGivesOneChangeOnTheGuiThread)
{
  // Four changes on the worker before the GUI loop runs give a single notice, by which time all
  // four values are stored.
  callOnWorkerAndPump([this] {
    myData.setMapping(true);
    myData.setScanName(QStringLiteral("lab"));
    myData.setStartStatus(OvQMappingStatusData::MAPPING_STATUS_OK);
    myData.setEndStatus(OvQMappingStatusData::MAPPING_STATUS_INVALID_STATE);
  });
  EXPECT_EQ(myChanges.count(), 1);
  EXPECT_FALSE(myChanges.wasOffGuiThread());
  EXPECT_TRUE(myData.isMapping());
  EXPECT_EQ(myData.scanName(), QStringLiteral("lab"));
  EXPECT_EQ(myData.startStatus(), 0);
  EXPECT_EQ(myData.endStatus(), 1);
}

TEST_F(MappingStatusDataTest, SetterThatChangesNothingEmitsNothing)
{
  // Each setter gets the value the subject already holds. The scan name is tried as a null and as
  // an empty string, because QString treats the two as equal.
  const std::vector<std::function<void(OvQMappingStatusData &)>> unchanged = {
    [](OvQMappingStatusData &data) { data.setMapping(false); },
    [](OvQMappingStatusData &data) { data.setScanName(QString()); },
    [](OvQMappingStatusData &data) { data.setScanName(QStringLiteral("")); },
    [](OvQMappingStatusData &data) { data.setStartStatus(3); },
    [](OvQMappingStatusData &data) { data.setEndStatus(3); },
  };
  for (size_t i = 0; i < unchanged.size(); ++i) {
    callOnWorkerAndPump([&] { unchanged[i](myData); });
    EXPECT_EQ(myChanges.take(), 0) << "setter " << i;
  }
}

TEST_F(MappingStatusDataTest, SameStatusTwiceGivesOneNotice)
{
  callOnWorkerAndPump([this] { myData.setStartStatus(1); });
  // The first notice has been delivered by now, so a second one could not hide by being merged
  // with it.
  callOnWorkerAndPump([this] { myData.setStartStatus(1); });
  EXPECT_EQ(myChanges.count(), 1);
  EXPECT_EQ(myData.startStatus(), 1);
}

TEST_F(MappingStatusDataTest, SetStatusNotifiesEvenWhenNothingChanged)
{
  // These are the default values, so the notice cannot come from a difference.
  callOnWorkerAndPump([this] { myData.setStatus(false, QString(), 3, 3); });
  EXPECT_EQ(myChanges.count(), 1);
}

TEST_F(MappingStatusDataTest, SetStatusStoresAllFour)
{
  myData.setStatus(true, QStringLiteral("hall"), 2, 0);
  EXPECT_TRUE(myData.isMapping());
  EXPECT_EQ(myData.scanName(), QStringLiteral("hall"));
  EXPECT_EQ(myData.startStatus(), 2);
  EXPECT_EQ(myData.endStatus(), 0);
}

TEST_F(MappingStatusDataTest, ScanNameIsComparedExactly)
{
  callOnWorkerAndPump([this] { myData.setScanName(QStringLiteral("Hall")); });
  EXPECT_EQ(myChanges.take(), 1);
  callOnWorkerAndPump([this] { myData.setScanName(QStringLiteral("Hall")); });
  EXPECT_EQ(myChanges.take(), 0);
  // Upper and lower case count as different, so this is a new name and must notify.
  callOnWorkerAndPump([this] { myData.setScanName(QStringLiteral("hall")); });
  EXPECT_EQ(myChanges.take(), 1);
  EXPECT_EQ(myData.scanName(), QStringLiteral("hall"));
}

TEST_F(MappingStatusDataTest, StoresAnyStatusNumber)
{
  // The status bar stores 4 once it has reported a result.
  myData.setStartStatus(4);
  // The setters check no range, so numbers outside the enum, even negative ones, come back
  // unchanged.
  myData.setEndStatus(-2);
  EXPECT_EQ(myData.startStatus(), 4);
  EXPECT_EQ(myData.endStatus(), -2);
}

TEST_F(MappingStatusDataTest, GettersReadUnderTheLock)
{
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.scanName(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.isMapping(); }));
  // The setter compares and stores under the same lock that the getters take.
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.setEndStatus(0); }));
}

} // namespace
