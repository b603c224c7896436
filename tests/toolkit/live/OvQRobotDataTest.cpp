/*
 * Pins down how a robot data object stores what a robot reports and when it tells its observers.
 * The plain tests build a bare object and read values straight back. The fixture tests change a
 * shared object, mostly from a worker thread, pump the GUI event loop and count the dataChanged
 * emissions that result. That count means something only if the counter is connected before the
 * object is initialized and the notices of the setup are taken off first. The last tests cover
 * cloning, refused copies and the lock that readers and writers wait for.
 */
#include "OvQRobotData.h"
#include "OvQRobotProducer.h"

#include "OvQEmitSignalEvent.h"
#include "OvQGoalData.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using FakeRobotProducer = CountingProducer<OvQRobotProducer>;

// Compares unequal to everything, itself included, and fails any ">= 0" check. The heading test
// relies on the first property, the threshold test on the second.
const double NaN = std::numeric_limits<double>::quiet_NaN();

/// A robot data with a producer, initialized while the counter listens, so
/// that its notices reach the GUI thread.
class RobotDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The connection's observer pass runs first, while the subject is not
    // initialized yet.
    pumpGuiLoop();
    // The members are built before SetUp runs, so the counter is already connected at this point
    // and the object counts as observed when it becomes initialized.
    myData.setInitialized(true);
    pumpGuiLoop();
    // Reading the count also resets it. This drops what initialization emitted, so that a test
    // starts counting from zero.
    myChanges.take();
  }

  /// Sets the update values of a first packet.
  void storeFirstUpdate()
  {
    // After the two texts come x, y, heading, voltage, charge, velocity, rotational velocity,
    // lateral velocity and temperature. Tests below repeat these exact values as their baseline,
    // so a change here must be made there too.
    myData.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 30);
    pumpGuiLoop();
    myChanges.take();
  }

  // The order of these three members matters: the data is given the producer's address and the
  // counter the data's. Destruction runs in reverse, so the counter goes first and the producer
  // outlives the data.
  FakeRobotProducer myProducer;
  OvQRobotData myData{3, &myProducer};
  // Also serves as the observer. A subject without a receiver blocks its signals, and the
  // fixture's tests would then count nothing.
  EmissionCounter myChanges{&myData, &OvQDataSubject::dataChanged};
};

/// Counts the emit-signal events delivered to the object it filters.
class EmitEventCounter : public QObject
{
public:
  int myCount = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override
  {
    // The cast gives null for an event of another type, so unrelated events passing through the
    // filter are not counted.
    if (OvQEmitSignalEvent::cast(event) != nullptr)
      ++myCount;
    // False lets the event go on to its object, so the filter watches without changing what is
    // delivered.
    return false;
  }
};

TEST(RobotDataDefaults, NewObjectHoldsItsDefaults)
{
  OvQRobotData data(5, nullptr);
  EXPECT_EQ(data.robotId(), 5);
  EXPECT_EQ(data.objectName(), QStringLiteral("Robot Data"));
  EXPECT_TRUE(data.getStatus().isEmpty());
  EXPECT_TRUE(data.getMode().isEmpty());
  // Seeded with -1 so that a getPose which wrote nothing would fail the checks for zero.
  int x = -1, y = -1;
  double th = -1;
  data.getPose(&x, &y, &th);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(th, 0);
  EXPECT_TRUE(data.hasHeading());
  EXPECT_EQ(data.getVoltageType(), OvQRobotData::VOLTAGE);
  EXPECT_EQ(data.getVoltage(), 0);
  EXPECT_EQ(data.getStateOfCharge(), 0);
  EXPECT_EQ(data.getVel(), 0);
  EXPECT_EQ(data.getRotVel(), 0);
  EXPECT_EQ(data.getLatVel(), 0);
  EXPECT_TRUE(data.getRobotType().isEmpty());
  EXPECT_TRUE(data.getRobotSubType().isEmpty());
  EXPECT_EQ(data.getRobotWidth(), -1);
  EXPECT_EQ(data.getRobotLengthFront(), -1);
  EXPECT_EQ(data.getRobotLengthRear(), -1);
  // With both parts at -1 the total is -1 as well, not their sum of -2.
  EXPECT_EQ(data.getRobotLength(), -1);
  EXPECT_FALSE(data.isHolonomic());
  EXPECT_FALSE(data.hasLatVelocity());
  EXPECT_EQ(data.getLowVoltage(), 11.5);
  EXPECT_EQ(data.getShutdownVoltage(), 11.0);
  EXPECT_EQ(data.getLowStateOfCharge(), 32.0);
  EXPECT_EQ(data.getShutdownStateOfCharge(), 22.0);
  EXPECT_FALSE(data.hasTemperature());
  // -128 stands for "no temperature" in the reading and in both thresholds.
  EXPECT_EQ(data.getTemperature(), -128);
  EXPECT_EQ(data.getHighTemperature(), -128);
  EXPECT_EQ(data.getShutdownTemperature(), -128);
  EXPECT_FALSE(data.isPausable());
  EXPECT_TRUE(data.isBlockWhenUnobserved());
}

TEST(RobotDataDefaults, ProducerIsStoredTwiceAndForgottenWhenCleared)
{
  FakeRobotProducer producer;
  OvQRobotData data(5, &producer);
  EXPECT_EQ(data.getRobotProducer(), &producer);
  // The cast gives both sides the same pointer type, so the comparison holds even if the base part
  // lies at another address. The typed pointer and the base pointer must be cleared together, or
  // one would still point to a producer that may be gone.
  EXPECT_EQ(data.getProducer(), static_cast<OvQDataProducer *>(&producer));
  data.clearProducer();
  EXPECT_EQ(data.getRobotProducer(), nullptr);
  EXPECT_EQ(data.getProducer(), nullptr);
}

TEST(RobotDataDefaults, TotalLengthNeedsBothParts)
{
  struct Case
  {
    int front, rear, total;
  };
  // -1 marks an unknown part and makes the total unknown: 300 and -1 give -1, not 299. Two zeros
  // give 0, so zero counts as a known length.
  const std::vector<Case> cases = {{300, 200, 500}, {300, -1, -1}, {-1, 200, -1}, {0, 0, 0}};
  OvQRobotData data(5, nullptr);
  for (const Case &c : cases) {
    data.setPhysicalInfo("carrier", "mk2", 400, c.front, c.rear, false);
    EXPECT_EQ(data.getRobotLength(), c.total) << c.front << " + " << c.rear;
  }
}

TEST(RobotDataDefaults, PhysicalInfoIsStoredAsGiven)
{
  OvQRobotData data(5, nullptr);
  data.setPhysicalInfo("carrier", "mk2", 400, 300, 250, true);
  EXPECT_EQ(data.getRobotType(), QStringLiteral("carrier"));
  EXPECT_EQ(data.getRobotSubType(), QStringLiteral("mk2"));
  EXPECT_EQ(data.getRobotWidth(), 400);
  EXPECT_EQ(data.getRobotLengthFront(), 300);
  EXPECT_EQ(data.getRobotLengthRear(), 250);
  EXPECT_TRUE(data.isHolonomic());
  EXPECT_TRUE(data.hasLatVelocity());
  // Null texts are stored as empty ones and the width of -7 is kept unchecked. Lateral velocity
  // follows the holonomic flag, so it is gone again after this call.
  data.setPhysicalInfo(nullptr, nullptr, -7, -1, -1, false);
  EXPECT_TRUE(data.getRobotType().isEmpty());
  EXPECT_TRUE(data.getRobotSubType().isEmpty());
  EXPECT_EQ(data.getRobotWidth(), -7);
  EXPECT_FALSE(data.hasLatVelocity());
}

TEST(RobotDataDefaults, TemperaturesAnswerNoneUntilTheRobotReportsOne)
{
  OvQRobotData data(5, nullptr);
  data.setTemperatureThresholds(60, 70);
  // The last argument is the temperature. It is stored now, along with the thresholds, but the
  // getters keep answering -128.
  data.setUpdateNumbers(0, 0, 0, 0, 0, 0, 0, 0, 35);
  EXPECT_EQ(data.getHighTemperature(), -128);
  EXPECT_EQ(data.getShutdownTemperature(), -128);
  EXPECT_EQ(data.getTemperature(), -128);
  // Nothing is set again after this flag, so 60, 70 and 35 show that the values were kept all
  // along and merely hidden.
  data.setHasTemperature(true);
  EXPECT_EQ(data.getHighTemperature(), 60);
  EXPECT_EQ(data.getShutdownTemperature(), 70);
  EXPECT_EQ(data.getTemperature(), 35);
}

TEST(RobotDataDefaults, BatteryValuesAndTheirKind)
{
  OvQRobotData data(5, nullptr);
  data.setUsesStateOfCharge(true);
  EXPECT_EQ(data.getVoltageType(), OvQRobotData::STATE_OF_CHARGE);
  data.setStateOfChargeThresholds(40.0, 15.0);
  data.setStateOfCharge(88.5);
  EXPECT_EQ(data.getLowStateOfCharge(), 40.0);
  EXPECT_EQ(data.getShutdownStateOfCharge(), 15.0);
  EXPECT_EQ(data.getStateOfCharge(), 88.5);
  // The flag decides which kind getVoltageType names. Charge and voltage have their own values and
  // their own thresholds.
  data.setUsesStateOfCharge(false);
  EXPECT_EQ(data.getVoltageType(), OvQRobotData::VOLTAGE);
  data.setVoltageThresholds(23.0, 21.5);
  data.setVoltage(24.2);
  EXPECT_EQ(data.getLowVoltage(), 23.0);
  EXPECT_EQ(data.getShutdownVoltage(), 21.5);
  EXPECT_EQ(data.getVoltage(), 24.2);
}

TEST_F(RobotDataTest, BurstOfUpdatesOnAWorkerGivesOneChangeOnTheGuiThread)
{
  callOnWorkerAndPump([this] {
    // Each pass changes the stored values, yet the notices are expected to merge with that of
    // setPhysicalInfo into one emission. The last pass, i = 20, leaves x = 200, y = 400, heading
    // 20 and velocity 300 + 20 = 320.
    for (int i = 1; i <= 20; ++i)
      myData.setUpdateData("Driving", "Goto", i * 10, i * 20, i, 12.0, 0, 300 + i, 5, 1, 30);
    myData.setPhysicalInfo("carrier", "mk2", 400, 300, 250, false);
  });
  EXPECT_EQ(myChanges.count(), 1);
  // The setters run on the worker, but the signal has to come out on the GUI thread, where
  // observers may touch widgets.
  EXPECT_FALSE(myChanges.wasOffGuiThread());
  int x = 0, y = 0;
  double th = 0;
  myData.getPose(&x, &y, &th);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 400);
  EXPECT_EQ(th, 20.0);
  EXPECT_EQ(myData.x(), 200);
  EXPECT_EQ(myData.getStatus(), QStringLiteral("Driving"));
  EXPECT_EQ(myData.getMode(), QStringLiteral("Goto"));
  EXPECT_EQ(myData.getVel(), 320);
  EXPECT_EQ(myData.getRotVel(), 5);
  EXPECT_EQ(myData.getLatVel(), 1);
}

TEST_F(RobotDataTest, UpdateWithTheStoredValuesPostsNoNotice)
{
  storeFirstUpdate();
  // Both update calls compare with what is stored before they notify. The values must match the
  // first update exactly, since a single difference would count as a change.
  callOnWorkerAndPump([this] {
    myData.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 30);
    myData.setUpdateNumbers(100, 200, 45.0, 12.5, 0, 300, 10, 0, 30);
  });
  EXPECT_EQ(myChanges.count(), 0);
}

TEST_F(RobotDataTest, EachUpdateValueCountsAsAChange)
{
  using Update = std::function<void(OvQRobotData &)>;
  // Each entry differs from the first update in one value, so a comparison that forgot that value
  // would give 0 here. The last entry goes through setUpdateNumbers, with temperature 29 instead
  // of 30.
  const std::vector<std::pair<const char *, Update>> changes = {
    {"x", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 101, 200, 45.0, 12.5, 0, 300, 10, 0, 30); }},
    {"y", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 201, 45.0, 12.5, 0, 300, 10, 0, 30); }},
    {"th", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 46.0, 12.5, 0, 300, 10, 0, 30); }},
    {"status", [](OvQRobotData &d) { d.setUpdateData("Stopped", "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 30); }},
    {"mode", [](OvQRobotData &d) { d.setUpdateData("Driving", "Dock", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 30); }},
    {"voltage", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.4, 0, 300, 10, 0, 30); }},
    {"charge", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 1, 300, 10, 0, 30); }},
    {"vel", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 0, 301, 10, 0, 30); }},
    {"rotVel", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 0, 300, 11, 0, 30); }},
    {"latVel", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 1, 30); }},
    {"temperature", [](OvQRobotData &d) { d.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 31); }},
    {"numbers", [](OvQRobotData &d) { d.setUpdateNumbers(100, 200, 45.0, 12.5, 0, 300, 10, 0, 29); }},
  };
  for (const auto &change : changes) {
    // Restores the baseline before each entry. Without it the "y" entry would also move x back
    // from 101 to 100, and would pass even if y were never compared.
    storeFirstUpdate();
    callOnWorkerAndPump([&] { change.second(myData); });
    EXPECT_EQ(myChanges.take(), 1) << change.first;
  }
}

TEST_F(RobotDataTest, UpdateNumbersLeavesTheTextsAlone)
{
  storeFirstUpdate();
  // The fifth argument is the charge, read back below as 5.0. The texts have no place in this call
  // and must survive it.
  myData.setUpdateNumbers(1, 2, 3.0, 4.0, 5.0, 6, 7, 8, 9);
  EXPECT_EQ(myData.getStatus(), QStringLiteral("Driving"));
  EXPECT_EQ(myData.getMode(), QStringLiteral("Goto"));
  EXPECT_EQ(myData.getStateOfCharge(), 5.0);
}

TEST_F(RobotDataTest, NullStatusClearsAStoredOneAndIsNoChangeOtherwise)
{
  storeFirstUpdate();
  callOnWorkerAndPump(
    [this] { myData.setUpdateData(nullptr, "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 30); });
  EXPECT_EQ(myChanges.take(), 1);
  EXPECT_TRUE(myData.getStatus().isEmpty());
  // A null status is stored as an empty string that is not null. A second null therefore compares
  // equal to the stored text and posts nothing.
  EXPECT_FALSE(myData.getStatus().isNull());
  callOnWorkerAndPump(
    [this] { myData.setUpdateData(nullptr, "Goto", 100, 200, 45.0, 12.5, 0, 300, 10, 0, 30); });
  EXPECT_EQ(myChanges.take(), 0);
}

TEST_F(RobotDataTest, NaNHeadingIsAChangeEveryTime)
{
  for (int i = 0; i < 3; ++i) {
    // From the second call on, all the other values equal the stored ones, so the heading alone
    // accounts for the change: NaN never equals the NaN stored before.
    callOnWorkerAndPump(
      [this] { myData.setUpdateData("", "", 0, 0, NaN, 0, 0, 0, 0, 0, -128); });
    EXPECT_EQ(myChanges.take(), 1) << "call " << i;
  }
  // EXPECT_EQ could not be used here, because NaN does not equal itself.
  EXPECT_TRUE(std::isnan(myData.th()));
}

TEST_F(RobotDataTest, PlainSettersNotifyEvenWithoutAChange)
{
  using Setter = std::function<void(OvQRobotData &)>;
  // The entries pass values the object already holds. Unlike setUpdateData, these setters do not
  // compare first, so a caller that repeats a value still causes a notice.
  const std::vector<std::pair<const char *, Setter>> setters = {
    {"status", [](OvQRobotData &d) { d.setStatus(""); }},
    {"mode", [](OvQRobotData &d) { d.setMode(nullptr); }},
    {"statusAndMode", [](OvQRobotData &d) { d.setStatusAndMode("", ""); }},
    {"voltage", [](OvQRobotData &d) { d.setVoltage(0); }},
    {"charge", [](OvQRobotData &d) { d.setStateOfCharge(0); }},
    {"vel", [](OvQRobotData &d) { d.setVel(0); }},
    {"rotVel", [](OvQRobotData &d) { d.setRotVel(0); }},
    {"latVel", [](OvQRobotData &d) { d.setLatVel(0); }},
    {"physical", [](OvQRobotData &d) { d.setPhysicalInfo("", "", -1, -1, -1, false); }},
    {"voltageThresholds", [](OvQRobotData &d) { d.setVoltageThresholds(11.5, 11.0); }},
    {"chargeThresholds", [](OvQRobotData &d) { d.setStateOfChargeThresholds(32.0, 22.0); }},
    {"hasTemperature", [](OvQRobotData &d) { d.setHasTemperature(false); }},
    {"temperatureThresholds", [](OvQRobotData &d) { d.setTemperatureThresholds(-128, -128); }},
    {"usesCharge", [](OvQRobotData &d) { d.setUsesStateOfCharge(false); }},
  };
  for (const auto &setter : setters) {
    callOnWorkerAndPump([&] { setter.second(myData); });
    EXPECT_EQ(myChanges.take(), 1) << setter.first;
  }
}

TEST_F(RobotDataTest, StatusAndModeAreSetTogether)
{
  myData.setStatusAndMode("Docking", nullptr);
  EXPECT_EQ(myData.getStatus(), QStringLiteral("Docking"));
  EXPECT_TRUE(myData.getMode().isEmpty());
}

TEST_F(RobotDataTest, InvalidThresholdsAreRefused)
{
  struct Case
  {
    double low, shutdown;
  };
  // One bad value in either place refuses the pair. The negative values and NaN all fail the ">=
  // 0" condition, while the valid 10 beside them must not be stored alone.
  const std::vector<Case> cases = {{-1, 10}, {10, -0.5}, {NaN, 10}, {10, NaN}};
  for (const Case &c : cases) {
    // A fresh capture for each case, so that a message from an earlier case cannot satisfy the
    // checks of this one.
    QtMessageCapture capture;
    callOnWorkerAndPump([&] {
      myData.setVoltageThresholds(c.low, c.shutdown);
      myData.setStateOfChargeThresholds(c.low, c.shutdown);
    });
    EXPECT_EQ(myChanges.take(), 0) << c.low << ", " << c.shutdown;
    // The message quotes the condition literally, so renaming the setter's parameters or rewording
    // its check breaks this text.
    EXPECT_TRUE(capture.contains(
      QStringLiteral("ASSERT: \"(lowVoltage >= 0) && (shutdownVoltage >= 0)\"")));
    EXPECT_TRUE(capture.contains(
      QStringLiteral("ASSERT: \"(lowStateOfCharge >= 0) && (shutdownStateOfCharge >= 0)\"")));
  }
  EXPECT_EQ(myData.getLowVoltage(), 11.5);
  EXPECT_EQ(myData.getShutdownVoltage(), 11.0);
  EXPECT_EQ(myData.getLowStateOfCharge(), 32.0);
  EXPECT_EQ(myData.getShutdownStateOfCharge(), 22.0);
}

TEST_F(RobotDataTest, NoOtherSetterValidates)
{
  myData.setPhysicalInfo("", "", -400, -3, -2, false);
  myData.setVel(-500);
  // Thresholds may be negative. They show up below once the temperature flag is set.
  myData.setTemperatureThresholds(-40, -20);
  EXPECT_EQ(myData.getRobotWidth(), -400);
  EXPECT_EQ(myData.getVel(), -500);
  myData.setHasTemperature(true);
  EXPECT_EQ(myData.getHighTemperature(), -40);
}

TEST_F(RobotDataTest, UnobservedSubjectStoresButStaysSilent)
{
  FakeRobotProducer producer;
  // A second object without any receiver, since the one in the fixture is already observed by its
  // counter.
  OvQRobotData data(4, &producer);
  data.setInitialized(true);
  pumpGuiLoop();
  EXPECT_TRUE(data.signalsBlocked());
  // The value is stored at once, although the object's signals are blocked.
  callOnWorker([&] { data.setUpdateData("Driving", "", 5, 6, 7, 0, 0, 0, 0, 0, 0); });
  EXPECT_EQ(data.getStatus(), QStringLiteral("Driving"));

  EmissionCounter changes(&data, &OvQDataSubject::dataChanged);
  // Runs the observer pass that lifts the block. The update made while nobody listened is not
  // emitted afterwards, hence the count of 0; the next change is emitted normally.
  pumpGuiLoop();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(data.signalsBlocked());
  callOnWorkerAndPump([&] { data.setVel(9); });
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(RobotDataTest, CloneCopiesEveryValueSilentlyAndWithoutProducer)
{
  // The values set from here on differ from the defaults, so a value that clone forgot would show
  // up below.
  myData.setUpdateData("Driving", "Goto", 100, 200, 45.0, 12.5, 66.0, 300, 10, 3, 30);
  myData.setPhysicalInfo("carrier", "mk2", 400, 300, 250, true);
  myData.setUsesStateOfCharge(true);
  myData.setVoltageThresholds(23.0, 21.5);
  myData.setStateOfChargeThresholds(40.0, 15.0);
  myData.setHasTemperature(true);
  myData.setTemperatureThresholds(60, 70);
  pumpGuiLoop();

  // The caller owns the clone, so the smart pointer deletes it.
  std::unique_ptr<OvQRobotData> copy(myData.clone());
  ASSERT_NE(copy, nullptr);
  EmitEventCounter events;
  // The event loop has not run since the clone was made, so an event posted during copying would
  // still be queued and would pass this filter in the next pump.
  copy->installEventFilter(&events);
  pumpGuiLoop();
  EXPECT_EQ(events.myCount, 0);
  EXPECT_FALSE(copy->signalsBlocked());

  EXPECT_EQ(copy->robotId(), 3);
  EXPECT_EQ(copy->getRobotProducer(), nullptr);
  EXPECT_EQ(copy->getProducer(), nullptr);
  int x = 0, y = 0;
  double th = 0;
  copy->getPose(&x, &y, &th);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(th, 45.0);
  EXPECT_EQ(copy->getStatus(), QStringLiteral("Driving"));
  EXPECT_EQ(copy->getMode(), QStringLiteral("Goto"));
  EXPECT_EQ(copy->getVoltageType(), OvQRobotData::STATE_OF_CHARGE);
  EXPECT_EQ(copy->getVoltage(), 12.5);
  EXPECT_EQ(copy->getStateOfCharge(), 66.0);
  EXPECT_EQ(copy->getVel(), 300);
  EXPECT_EQ(copy->getRotVel(), 10);
  EXPECT_EQ(copy->getLatVel(), 3);
  EXPECT_EQ(copy->getRobotType(), QStringLiteral("carrier"));
  EXPECT_EQ(copy->getRobotSubType(), QStringLiteral("mk2"));
  EXPECT_EQ(copy->getRobotWidth(), 400);
  // Derived from the two copied parts: 300 + 250 = 550.
  EXPECT_EQ(copy->getRobotLength(), 550);
  EXPECT_TRUE(copy->isHolonomic());
  EXPECT_EQ(copy->getLowVoltage(), 23.0);
  EXPECT_EQ(copy->getShutdownVoltage(), 21.5);
  EXPECT_EQ(copy->getLowStateOfCharge(), 40.0);
  EXPECT_EQ(copy->getShutdownStateOfCharge(), 15.0);
  EXPECT_TRUE(copy->hasTemperature());
  EXPECT_EQ(copy->getTemperature(), 30);
  EXPECT_EQ(copy->getHighTemperature(), 60);
  EXPECT_EQ(copy->getShutdownTemperature(), 70);
}

TEST_F(RobotDataTest, CopyToAnotherKindOfPoseIsRefused)
{
  OvQGoalData goal;
  QtMessageCapture capture;
  // The casts select the overload that takes the base pose. A goal is not a robot data and null is
  // no object at all, so both calls fail the same check, which makes two messages.
  myData.copyDataTo(static_cast<OvQPoseData *>(&goal));
  myData.copyDataTo(static_cast<OvQPoseData *>(nullptr));
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"robotTarget != NULL\"")), 2);
}

TEST_F(RobotDataTest, GettersReadUnderTheSubjectsOwnLock)
{
  // The temporary lives until the end of the full expression, so two existing mutexes are compared
  // and a reused address cannot mislead the check.
  EXPECT_NE(myData.getMutex(), OvQRobotData(1, nullptr).getMutex());
  // Null pointers are accepted for the pose values, so the call does nothing but read under the
  // lock.
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getPose(nullptr, nullptr, nullptr); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getStatus(); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getTemperature(); }));
  EXPECT_TRUE(accessWaitsForLock(
    myData, [this] { myData.setUpdateNumbers(1, 1, 1, 1, 1, 1, 1, 1, 1); }));
}

} // namespace
