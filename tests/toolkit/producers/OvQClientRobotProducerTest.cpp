/*
 * Drives the robot producer against a test server and checks both directions of its traffic: the
 * requests it sends and the setter calls it makes on the robot data. Packets go out with
 * sendToClient(), are handled on the client's loop thread, and end as lines of text in a recording
 * subclass of the robot data, which the tests compare with literal expectations. Requests are read
 * back from the server's log as lines such as "repeat update 100". Since two threads are involved,
 * a test first waits for a recorded call or flushes with the "marker" name before it looks at
 * results. Names must be offered and intervals set before attach(), because attaching is what
 * sends the first requests.
 */
#include "OvQClientRobotProducer.h"

#include "LogCapture.h"
#include "OvNetPacket.h"
#include "OvQRobotData.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// A robot data that records every setter call the producer makes, with its
/// arguments, and then stores the values as usual. Calls come from the
/// client's loop thread.
class RecordingRobotData : public OvQRobotData
{
public:
  using OvQRobotData::OvQRobotData;

  void setUpdateData(const char *status, const char *mode, int x, int y, double th, double voltage,
                     double stateOfCharge, int vel, int rotVel, int latVel, int temperature) override
  {
    // The call is recorded before the base class stores the values. A test that sees the new count
    // may therefore still read old values from the getters, which is why waitForCalls() also takes
    // the producer's lock.
    record("setUpdateData", status, mode, x, y, th, voltage, stateOfCharge, vel, rotVel, latVel,
           temperature);
    OvQRobotData::setUpdateData(status, mode, x, y, th, voltage, stateOfCharge, vel, rotVel, latVel,
                                temperature);
  }
  void setUpdateNumbers(int x, int y, double th, double voltage, double stateOfCharge, int vel,
                        int rotVel, int latVel, int temperature) override
  {
    record("setUpdateNumbers", x, y, th, voltage, stateOfCharge, vel, rotVel, latVel, temperature);
    OvQRobotData::setUpdateNumbers(x, y, th, voltage, stateOfCharge, vel, rotVel, latVel, temperature);
  }
  void setStatusAndMode(const char *status, const char *mode) override
  {
    record("setStatusAndMode", status, mode);
    OvQRobotData::setStatusAndMode(status, mode);
  }
  void setPhysicalInfo(const char *robotType, const char *robotSubType, int width, int lengthFront,
                       int lengthRear, bool isHolonomic) override
  {
    // A bool is streamed as 1 or 0, so isHolonomic shows up as the last digit in the expected
    // text.
    record("setPhysicalInfo", robotType, robotSubType, width, lengthFront, lengthRear, isHolonomic);
    OvQRobotData::setPhysicalInfo(robotType, robotSubType, width, lengthFront, lengthRear, isHolonomic);
  }
  void setVoltageThresholds(double low, double shutdown) override
  {
    record("setVoltageThresholds", low, shutdown);
    OvQRobotData::setVoltageThresholds(low, shutdown);
  }
  void setStateOfChargeThresholds(double low, double shutdown) override
  {
    record("setStateOfChargeThresholds", low, shutdown);
    OvQRobotData::setStateOfChargeThresholds(low, shutdown);
  }
  void setHasTemperature(bool hasTemperature) override
  {
    record("setHasTemperature", hasTemperature);
    OvQRobotData::setHasTemperature(hasTemperature);
  }
  void setTemperatureThresholds(int high, int shutdown) override
  {
    record("setTemperatureThresholds", high, shutdown);
    OvQRobotData::setTemperatureThresholds(high, shutdown);
  }
  void setUsesStateOfCharge(bool usesStateOfCharge) override
  {
    record("setUsesStateOfCharge", usesStateOfCharge);
    OvQRobotData::setUsesStateOfCharge(usesStateOfCharge);
  }

  std::vector<std::string> calls() const
  {
    // Returns a copy made under the mutex, so a test can compare the list while the loop thread
    // goes on appending to the original.
    std::lock_guard<std::mutex> guard(myCallsMutex);
    return myCalls;
  }
  size_t callCount() const
  {
    std::lock_guard<std::mutex> guard(myCallsMutex);
    return myCalls.size();
  }
  void clearCalls()
  {
    std::lock_guard<std::mutex> guard(myCallsMutex);
    myCalls.clear();
  }

private:
  // Builds one line per call, such as "setVoltageThresholds(11.8|10.9)". Doubles use the stream's
  // default format, so 12.0 appears as "12" and -90.0 as "-90"; expected texts must be written
  // that way.
  template <typename... Args>
  void record(const char *name, const Args &...args)
  {
    std::ostringstream text;
    text << name << "(";
    // The separator is empty for the first argument and becomes "|" once one has been written, so
    // no bar leads or trails. The comma fold keeps the arguments in order.
    const char *separator = "";
    ((text << separator << args, separator = "|"), ...);
    text << ")";
    // The text is complete before the mutex is taken, so the lock covers just the append.
    std::lock_guard<std::mutex> guard(myCallsMutex);
    myCalls.push_back(text.str());
  }

  // Guards myCalls between the loop thread that appends and the test thread that reads or clears.
  // It is mutable because the const readers have to lock it too.
  mutable std::mutex myCallsMutex;
  std::vector<std::string> myCalls;
};

/// The fields of an "update" or "updateNumbers" packet.
struct UpdateValues
{
  // The member types give the width of each field on the wire. The defaults mix signs, and x and y
  // are too large for 16 bits, so a field read with the wrong width or without its sign changes
  // the expected text. The battery is in tenths: 125 arrives at the setter as 12.5.
  std::string status = "Driving";
  std::string mode = "Goto dock";
  std::int16_t battery = 125;
  std::int32_t x = -1234567;
  std::int32_t y = 7654321;
  std::int16_t th = -90;
  std::int16_t vel = 300;
  std::int16_t rotVel = -15;
  std::int16_t latVel = 7;
  std::int8_t temperature = -5;
};

// Writes the fields in the order the handlers read them. With texts the result is an "update"
// packet, without them an "updateNumbers" packet. The temperature byte goes last and belongs there
// when the robot data says it has a temperature.
WireWriter updateBytes(const UpdateValues &values, bool withTexts, bool withTemperature)
{
  WireWriter writer;
  if (withTexts)
    writer.str(values.status).str(values.mode);
  writer.i16(values.battery).i32(values.x).i32(values.y).i16(values.th).i16(values.vel);
  writer.i16(values.rotVel).i16(values.latVel);
  if (withTemperature)
    writer.i8(values.temperature);
  return writer;
}

// The lateral flag is a whole byte and not a bool, so that tests can also send a value such as 2.
// The other fields are fixed: width 500, front 300 and rear 250.
WireWriter physicalInfoBytes(std::int8_t lateral)
{
  return WireWriter().str("Lumo").str("m2rb").i16(500).i16(300).i16(250).i8(lateral);
}

class OvQClientRobotProducerTest : public ProducerTest
{
protected:
  void TearDown() override
  {
    // Once the producer has stopped, packets find no handler, so none can call into data while the
    // fixture is being taken down. One test stops the producer itself, so this may be the second
    // stop.
    producer.stopProduction();
    ProducerTest::TearDown();
  }

  /// Lists the names and the marker name with the server.
  void offerNames(std::initializer_list<const char *> names)
  {
    for (const char *name : names)
      offer(name);
    offer("marker");
  }
  void offerSplitWithInfo()
  {
    offerNames({"updateNumbers", "updateStrings", "physicalInfo", "batteryInfo", "temperatureInfo"});
  }

  /// Connects and hands the producer its robot data.
  void attach()
  {
    // A fatal failure in connect() only leaves attach(), not the test. Callers therefore wrap
    // attach() in the same macro, or they would go on without a connection.
    ASSERT_NO_FATAL_FAILURE(connect());
    producer.setRobotData(&data);
  }

  /// Waits until the client has handled every packet the server sent.
  bool flushServer() { return flushToClient("marker"); }

  /// The requests the server received, after flushing the client, then
  /// forgotten; the marker's own requests left out.
  std::vector<std::string> takeRequestLog()
  {
    // The flush makes sure that requests still on their way have reached the server before its log
    // is read. The log is cleared afterwards, so each call returns just what was sent since the
    // previous one.
    EXPECT_TRUE(flushClient("marker"));
    std::vector<std::string> log;
    for (const std::string &line : requestLog())
      if (line != "once marker")
        log.push_back(line);
    server.clearPackets();
    return log;
  }

  /// Waits until the data has recorded count calls and the handler that
  /// made them is through: it holds the producer's lock until then.
  bool waitForCalls(size_t count)
  {
    // The wait is for at least count calls. Tests that need an exact number compare the whole list
    // afterwards, so a surplus call is noticed there.
    if (!waitGui([&] { return data.callCount() >= count; }))
      return false;
    // Taking the lock blocks until the running handler has let go of it. After that the values are
    // stored, and further calls from the same handler, such as the second one of a "batteryInfo"
    // packet, are recorded as well.
    producer.lock();
    producer.unlock();
    return true;
  }

  /// Sends a packet and waits until the data has recorded one more call.
  bool sendAndWaitForCall(const std::string &name, const WireWriter &bytes)
  {
    // The count is read before sending. Read afterwards, it could already include the new call,
    // and the wait would then run out.
    const size_t before = data.callCount();
    sendToClient(name, bytes);
    return waitForCalls(before + 1);
  }

  /// The toolkit's answer to a changed interval of the data type.
  void applyIntervalChange()
  {
    // A paused producer is resumed, restarted and paused again, in that order, so the final pause
    // puts a stop after whatever requests the first two steps sent.
    const bool wasPaused = producer.isPaused();
    if (wasPaused)
      producer.resumeProduction();
    producer.restartProduction();
    if (wasPaused)
      producer.pauseProduction();
  }

  // The producer is declared before data because data's initializer takes its address. Members are
  // destroyed in reverse, so data goes first and the producer outlives it.
  OvQClientRobotProducer producer{&client};
  RecordingRobotData data{ROBOT_ID, &producer};
};

using Log = std::vector<std::string>;

// ---- Attaching ---------------------------------------------------------------

TEST_F(OvQClientRobotProducerTest, SplitServerIsAskedForInfoOnceNumbersAtTheIntervalAndStringsOnceThenOnChange)
{
  offerSplitWithInfo();
  setInterval(QStringLiteral("robotData"), 250);
  ASSERT_NO_FATAL_FAILURE(attach());

  // The order is part of the check: information first, then numbers, then texts. The interval of
  // 250 applies to the numbers alone; the texts are asked for once to get their present state and
  // then with -1.
  EXPECT_EQ(takeRequestLog(), (Log{"once physicalInfo", "once batteryInfo", "once temperatureInfo",
                                   "repeat updateNumbers 250", "once updateStrings",
                                   "repeat updateStrings -1"}));
  EXPECT_FALSE(data.isInitialized());
  EXPECT_TRUE(producer.isPausable());
  EXPECT_FALSE(producer.isPaused());
}

TEST_F(OvQClientRobotProducerTest, SingleUpdateServesAServerWithoutBothHalvesOfThePair)
{
  // "updateNumbers" alone is not enough for the pair.
  offerNames({"update", "updateNumbers", "batteryInfo"});
  // No interval is set here, and the request goes out with 100. Tests below that expect "repeat
  // update 100" rely on the same default.
  ASSERT_NO_FATAL_FAILURE(attach());

  EXPECT_EQ(takeRequestLog(), (Log{"once batteryInfo", "repeat update 100"}));
  ASSERT_TRUE(sendAndWaitForCall("update", updateBytes(UpdateValues(), true, false)));
  // The robot data reports no temperature, so the packet has no byte for it and the setter
  // receives -128 instead.
  EXPECT_EQ(data.calls(), (Log{"setUpdateData(Driving|Goto dock|-1234567|7654321|-90|12.5|0|300|-15|7|-128)"}));
  // Numbers sent under the other name reach no handler.
  sendToClient("updateNumbers", updateBytes(UpdateValues(), false, false));
  // Nothing is recorded for a packet without a handler, so there is no call to wait for. The flush
  // shows that the client is past the packet before the unchanged count is checked.
  ASSERT_TRUE(flushServer());
  EXPECT_EQ(data.callCount(), 1u);
}

TEST_F(OvQClientRobotProducerTest, SecondOrNullRobotDataIsRefusedAndTheFirstStays)
{
  offerNames({"update"});
  ASSERT_NO_FATAL_FAILURE(attach());
  EXPECT_EQ(takeRequestLog(), (Log{"repeat update 100"}));

  // The second robot data gets no producer of its own, so a call recorded on it could only come
  // from the producer under test.
  RecordingRobotData other(ROBOT_ID, nullptr);
  QtMessageCapture messages;
  producer.setRobotData(&other);
  producer.setRobotData(nullptr);
  // Both refusals show up as Qt assertion messages, which the capture collects, and the test
  // carries on after them. The empty request log that follows shows that a refused call asks the
  // server for nothing.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myRobotData == NULL\"")));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"robotData != NULL\"")));
  EXPECT_EQ(takeRequestLog(), Log{});

  ASSERT_TRUE(sendAndWaitForCall("update", updateBytes(UpdateValues(), true, false)));
  EXPECT_EQ(other.callCount(), 0u);
}

// ---- Turning packets into setter calls ------------------------------------------

TEST_F(OvQClientRobotProducerTest, UpdateBytesBecomeOneSetterCallWithTheBatteryAndTemperatureOfTheRobot)
{
  offerNames({"update"});
  ASSERT_NO_FATAL_FAILURE(attach());

  // The three cases send the same battery value, 125. What changes is whether 12.5 lands in the
  // voltage or in the state of charge, with 0 in the other, and whether the last argument is the
  // sent -5 or -128.
  struct Case
  {
    const char *label;
    bool stateOfCharge;
    bool hasTemperature;
    const char *expected;
  };
  const Case cases[] = {
    {"voltage, no temperature", false, false,
     "setUpdateData(Driving|Goto dock|-1234567|7654321|-90|12.5|0|300|-15|7|-128)"},
    {"state of charge", true, false,
     "setUpdateData(Driving|Goto dock|-1234567|7654321|-90|0|12.5|300|-15|7|-128)"},
    {"voltage with temperature", false, true,
     "setUpdateData(Driving|Goto dock|-1234567|7654321|-90|12.5|0|300|-15|7|-5)"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    data.setUsesStateOfCharge(c.stateOfCharge);
    data.setHasTemperature(c.hasTemperature);
    // The two setup setters above are overridden as well and leave their own lines, so the list is
    // cleared after them and before the packet is sent.
    data.clearCalls();
    ASSERT_TRUE(sendAndWaitForCall("update", updateBytes(UpdateValues(), true, c.hasTemperature)));
    EXPECT_EQ(data.calls(), Log{c.expected});
  }

  // The values are stored as the robot data's getters give them.
  int x = 0;
  int y = 0;
  double th = 0;
  // These values come from the last case, the one with voltage and temperature; the case before it
  // stored its 12.5 as a state of charge.
  data.getPose(&x, &y, &th);
  EXPECT_EQ(x, -1234567);
  EXPECT_EQ(y, 7654321);
  EXPECT_DOUBLE_EQ(th, -90.0);
  EXPECT_EQ(data.getStatus(), QStringLiteral("Driving"));
  EXPECT_EQ(data.getMode(), QStringLiteral("Goto dock"));
  EXPECT_DOUBLE_EQ(data.getVoltage(), 12.5);
  EXPECT_EQ(data.getTemperature(), -5);
  // One "update" is both halves: with nothing else listed the data is
  // complete.
  EXPECT_TRUE(data.isInitialized());
}

TEST_F(OvQClientRobotProducerTest, SplitPacketsCallTheNumberAndTextSetters)
{
  offerNames({"updateNumbers", "updateStrings"});
  ASSERT_NO_FATAL_FAILURE(attach());

  UpdateValues values;
  // A negative battery value keeps its sign through the scaling: -3 becomes -0.3.
  values.battery = -3;
  ASSERT_TRUE(sendAndWaitForCall("updateNumbers", updateBytes(values, false, false)));
  // The numbers are only half of the pair, so the data has to stay incomplete until the texts are
  // in too.
  EXPECT_FALSE(data.isInitialized());
  ASSERT_TRUE(sendAndWaitForCall("updateStrings", WireWriter().str("Stopped").str("Idle")));
  EXPECT_EQ(data.calls(), (Log{"setUpdateNumbers(-1234567|7654321|-90|-0.3|0|300|-15|7|-128)",
                               "setStatusAndMode(Stopped|Idle)"}));
  EXPECT_TRUE(data.isInitialized());
}

TEST_F(OvQClientRobotProducerTest, TextsLongerThanTheBufferAreCut)
{
  offerNames({"updateNumbers", "updateStrings"});
  ASSERT_NO_FATAL_FAILURE(attach());

  const std::string longText(600, 's');
  ASSERT_TRUE(sendAndWaitForCall("updateStrings", WireWriter().str(longText).str("Idle")));
  // Of the 600 characters 511 are kept. The mode still reads "Idle", so the 89 characters cut off
  // do not spill into the field behind them.
  EXPECT_EQ(data.getStatus().toStdString(), std::string(511, 's'));
  EXPECT_EQ(data.getMode(), QStringLiteral("Idle"));
}

TEST_F(OvQClientRobotProducerTest, InformationPacketsBecomeTheirSetterCalls)
{
  offerNames({"update", "physicalInfo", "batteryInfo", "temperatureInfo"});
  ASSERT_NO_FATAL_FAILURE(attach());

  struct Case
  {
    const char *name;
    WireWriter bytes;
    Log expected;
  };
  // Flag bytes count as set only when they are exactly 1: a lateral flag of 2 gives 0, and a
  // battery flag of 2 still means voltages. The battery and temperature packets make two calls
  // each, with the kind of value set before its thresholds.
  const Case cases[] = {
    {"physicalInfo", physicalInfoBytes(1), {"setPhysicalInfo(Lumo|m2rb|500|300|250|1)"}},
    {"physicalInfo", physicalInfoBytes(0), {"setPhysicalInfo(Lumo|m2rb|500|300|250|0)"}},
    {"physicalInfo", physicalInfoBytes(2), {"setPhysicalInfo(Lumo|m2rb|500|300|250|0)"}},
    // Without the flag byte the thresholds are voltages.
    {"batteryInfo",
     WireWriter().str("11.8").str("10.9"),
     {"setUsesStateOfCharge(0)", "setVoltageThresholds(11.8|10.9)"}},
    {"batteryInfo",
     WireWriter().str("40").str("20.5").u8(1),
     {"setUsesStateOfCharge(1)", "setStateOfChargeThresholds(40|20.5)"}},
    {"batteryInfo",
     WireWriter().str("12").str("11").u8(2),
     {"setUsesStateOfCharge(0)", "setVoltageThresholds(12|11)"}},
    {"temperatureInfo",
     WireWriter().i8(60).i8(-70),
     {"setHasTemperature(1)", "setTemperatureThresholds(60|-70)"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    data.clearCalls();
    sendToClient(c.name, c.bytes);
    ASSERT_TRUE(waitForCalls(c.expected.size()));
    EXPECT_EQ(data.calls(), c.expected);
  }
  // The length is the sum of the front and rear parts, 300 + 250.
  EXPECT_EQ(data.getRobotLength(), 550);
  EXPECT_TRUE(data.hasTemperature());
  // The temperature levels are signed bytes, so -70 must not come back as 186.
  EXPECT_EQ(data.getShutdownTemperature(), -70);
}

TEST_F(OvQClientRobotProducerTest, ShortPhysicalInformationIsReportedAndNothingOfItIsStored)
{
  offerNames({"update", "physicalInfo"});
  ASSERT_NO_FATAL_FAILURE(attach());

  // Two characters without a terminating zero, so the packet ends inside its first text.
  const char typeWithoutEnd[] = {'L', 'u'};
  const WireWriter shortPackets[] = {
    WireWriter().raw(typeWithoutEnd, sizeof typeWithoutEnd),
    WireWriter().str("Lumo"),
    // Ends within the numbers: the size would be stored as zeros.
    WireWriter().str("Lumo").str("m2rb").i16(500),
  };
  QtMessageCapture messages;
  for (const WireWriter &bytes : shortPackets)
    sendToClient("physicalInfo", bytes);
  // The short packets must not lead to any setter call, so the test flushes instead of waiting for
  // one.
  ASSERT_TRUE(flushServer());
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"packet->isValid()\"")), 3);
  EXPECT_EQ(data.callCount(), 0u);
  // -1 is what the width reads while no physical information has been stored. A 0 here would mean
  // that a short packet got through.
  EXPECT_EQ(data.getRobotWidth(), -1);

  // A whole packet afterwards is applied.
  ASSERT_TRUE(sendAndWaitForCall("physicalInfo", physicalInfoBytes(1)));
  EXPECT_EQ(data.getRobotWidth(), 500);
}

/// A packet that ends before its last field, after a whole one of its kind.
struct CutShortCase
{
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char *label;
  /// The update form the server lists: "update", or the split pair.
  bool isSplit;
  /// The robot reports its temperature, so an update ends with it.
  bool hasTemperature;
  // The name the packets are sent under. It must be among those offered for the chosen update
  // form.
  const char *name;
  // Sent first, to give the data known contents, and again at the end, to show that the handler
  // still works after the cut packet.
  std::vector<unsigned char> whole;
  std::vector<unsigned char> cut;
  // The start of the expected log line; the test appends " packet cut short, ignored".
  const char *handler;
};

class RobotProducerCutShortTest : public OvQClientRobotProducerTest,
                                  public ::testing::WithParamInterface<CutShortCase>
{
protected:
  /// What the robot data holds, as one text.
  std::string stored()
  {
    // Puts the stored values into one line so that a single comparison covers texts, pose,
    // voltage, speed and thresholds. A value left out here would not be noticed if a cut packet
    // changed it.
    int x = 0;
    int y = 0;
    double th = 0;
    data.getPose(&x, &y, &th);
    std::ostringstream text;
    text << data.getStatus().toStdString() << "|" << data.getMode().toStdString() << "|" << x << "|" << y
         << "|" << th << "|" << data.getVoltage() << "|" << data.getVel() << "|" << data.getTemperature()
         << "|" << data.getLowVoltage() << "|" << data.getShutdownVoltage() << "|"
         << data.getHighTemperature() << "|" << data.getShutdownTemperature();
    return text.str();
  }
};

TEST_P(RobotProducerCutShortTest, PacketCutShortIsLoggedAndNothingOfItIsStored)
{
  const CutShortCase &c = GetParam();
  if (c.isSplit)
    offerNames({"updateNumbers", "updateStrings", "batteryInfo", "temperatureInfo"});
  else
    offerNames({"update", "batteryInfo", "temperatureInfo"});
  ASSERT_NO_FATAL_FAILURE(attach());
  // Set directly because most cases never send "temperatureInfo". It decides whether an update
  // without the last byte is whole or cut short.
  data.setHasTemperature(c.hasTemperature);
  ASSERT_TRUE(sendAndWaitForCall(c.name, WireWriter().raw(c.whole.data(), c.whole.size())));
  // The snapshot is taken after the first whole packet has been handled completely, and the
  // recorded calls are then cleared, so whatever differs later comes from the cut packet.
  const std::string before = stored();
  data.clearCalls();

  LogCapture log(OvLog::Normal);
  sendToClient(c.name, WireWriter().raw(c.cut.data(), c.cut.size()));
  ASSERT_TRUE(flushServer());
  EXPECT_EQ(data.calls(), Log{});
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(log.contains(std::string(c.handler) + " packet cut short, ignored")) << log.text();

  // The next whole packet is applied again.
  ASSERT_TRUE(sendAndWaitForCall(c.name, WireWriter().raw(c.whole.data(), c.whole.size())));
}

namespace
{
// Returns a copy, so the table below can take the bytes from temporary writers.
std::vector<unsigned char> bytesOf(const WireWriter &writer)
{
  return writer.data();
}

// These values differ from the defaults, so a partly applied cut packet becomes visible: the whole
// update stores x 2500 and 13.1 volts, while the one cut within its position carries x 10 and a
// battery of 125.
const UpdateValues SECOND_VALUES = [] {
  UpdateValues values;
  values.x = 2500;
  values.y = -700;
  values.battery = 131;
  return values;
}();
} // namespace

// The cut packets end at different kinds of places: between two fields, within one (two of the
// four bytes of y), one byte before the end, or before anything at all. The last argument turns
// each label into the test's name.
INSTANTIATE_TEST_SUITE_P(
    EachPacket, RobotProducerCutShortTest,
    ::testing::Values(
        CutShortCase{"UpdateCutAfterItsTexts", false, false, "update",
                     bytesOf(updateBytes(SECOND_VALUES, true, false)), bytesOf(WireWriter().str("Driving").str("Goto dock")),
                     "OvQClientRobotProducer::handleUpdatePacket()"},
        CutShortCase{"UpdateCutWithinItsPosition", false, false, "update",
                     bytesOf(updateBytes(SECOND_VALUES, true, false)),
                     bytesOf(WireWriter().str("Driving").str("Goto dock").i16(125).i32(10).i16(3)),
                     "OvQClientRobotProducer::handleUpdatePacket()"},
        CutShortCase{"UpdateWithoutTheTemperatureOfARobotThatHasOne", false, true, "update",
                     bytesOf(updateBytes(SECOND_VALUES, true, true)),
                     bytesOf(updateBytes(UpdateValues(), true, false)),
                     "OvQClientRobotProducer::handleUpdatePacket()"},
        CutShortCase{"NumbersCutAfterTheBattery", true, false, "updateNumbers",
                     bytesOf(updateBytes(SECOND_VALUES, false, false)), bytesOf(WireWriter().i16(125)),
                     "OvQClientRobotProducer::handleUpdateNumbersPacket()"},
        CutShortCase{"TextsWithoutTheMode", true, false, "updateStrings",
                     bytesOf(WireWriter().str("Stopped").str("Idle")), bytesOf(WireWriter().str("Driving")),
                     "OvQClientRobotProducer::handleUpdateStringsPacket()"},
        CutShortCase{"BatteryInfoWithoutTheShutdownThreshold", true, false, "batteryInfo",
                     bytesOf(WireWriter().str("11.8").str("10.9")), bytesOf(WireWriter().str("12.2")),
                     "OvQClientRobotProducer::handleBatteryInfoPacket()"},
        CutShortCase{"EmptyBatteryInfo", true, false, "batteryInfo",
                     bytesOf(WireWriter().str("11.8").str("10.9")), {},
                     "OvQClientRobotProducer::handleBatteryInfoPacket()"},
        CutShortCase{"TemperatureInfoWithoutTheShutdownLevel", true, false, "temperatureInfo",
                     bytesOf(WireWriter().i8(45).i8(70)), bytesOf(WireWriter().i8(50)),
                     "OvQClientRobotProducer::handleTemperatureInfoPacket()"}),
    [](const ::testing::TestParamInfo<CutShortCase> &info) { return std::string(info.param.label); });

TEST_F(OvQClientRobotProducerTest, NullPacketIsReportedWithoutTouchingTheData)
{
  offerNames({"update"});
  ASSERT_NO_FATAL_FAILURE(attach());
  // Lets the traffic from attaching settle first, because the handlers are called below from the
  // test's own thread.
  ASSERT_TRUE(flushClient("marker"));

  QtMessageCapture messages;
  producer.handleUpdatePacket(nullptr);
  producer.handleUpdateStringsPacket(nullptr);
  producer.handleBatteryInfoPacket(nullptr);
  // One assertion covers both the robot data and the packet. The data is attached here, so the
  // null packet is what trips it, once for each of the three calls.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(myRobotData != NULL) && (packet != NULL)\"")), 3);
  EXPECT_EQ(data.callCount(), 0u);
}

// ---- When the data is initialized ------------------------------------------------

/// Every packet but the one withheld arrives: the data must wait for it.
class RobotProducerWithheldPacketTest : public OvQClientRobotProducerTest,
                                        public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RobotProducerWithheldPacketTest, DataIsInitializedOnlyOnceTheWithheldPacketArrives)
{
  // All five names are offered, so the data has five kinds of packet to wait for. Each test
  // instance withholds one of them and sends the other four twice, which makes eight packets:
  // merely counting arrivals would wrongly reach five.
  offerSplitWithInfo();
  ASSERT_NO_FATAL_FAILURE(attach());

  struct Packet
  {
    const char *name;
    WireWriter bytes;
  };
  // The robot lists "temperatureInfo", so its numbers end with the
  // temperature (read once the information has arrived).
  const Packet packets[] = {
    {"updateNumbers", updateBytes(UpdateValues(), false, true)},
    {"updateStrings", WireWriter().str("Stopped").str("Idle")},
    {"physicalInfo", physicalInfoBytes(0)},
    {"batteryInfo", WireWriter().str("11.8").str("10.9")},
    {"temperatureInfo", WireWriter().i8(60).i8(70)},
  };
  const Packet *withheld = nullptr;
  for (const Packet &packet : packets)
  {
    if (std::strcmp(packet.name, GetParam()) == 0)
    {
      withheld = &packet;
      continue;
    }
    sendToClient(packet.name, packet.bytes);
    // A second one of a kind changes nothing either.
    sendToClient(packet.name, packet.bytes);
  }
  // Catches a parameter that matches no name in the table; without this the pointer would be used
  // as null below.
  ASSERT_NE(withheld, nullptr);
  ASSERT_TRUE(flushServer());
  EXPECT_FALSE(data.isInitialized());

  sendToClient(withheld->name, withheld->bytes);
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));
}

INSTANTIATE_TEST_SUITE_P(EachPacket, RobotProducerWithheldPacketTest,
                         ::testing::Values("updateNumbers", "updateStrings", "physicalInfo", "batteryInfo",
                                           "temperatureInfo"));

TEST_F(OvQClientRobotProducerTest, PacketBeforeTheDataIsAttachedIsLoggedAndDropped)
{
  offerNames({"update"});
  // Only connects. The producer has no robot data yet, which is the state the handlers are tested
  // in.
  ASSERT_NO_FATAL_FAILURE(connect());

  // The client base hands over what arrives before the setter is through;
  // the producer must drop it.
  OvNetPacket packet;
  const std::vector<unsigned char> bytes = updateBytes(UpdateValues(), true, false).data();
  // The packet is filled by hand since the handlers are called directly. The read position is set
  // back to the start, as a packet from the network would have it.
  packet.dataToBuf(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
  packet.finalizePacket();
  packet.resetRead();
  {
    LogCapture log(OvLog::Terse);
    // All five handlers get the same update bytes. That is enough, because without robot data they
    // have to drop a packet whatever it contains.
    producer.handleUpdatePacket(&packet);
    producer.handleUpdateStringsPacket(&packet);
    producer.handlePhysicalInfoPacket(&packet);
    producer.handleBatteryInfoPacket(&packet);
    producer.handleTemperatureInfoPacket(&packet);
    EXPECT_TRUE(log.contains("OvQClientRobotProducer: handleUpdatePacket called before initialized"));
    EXPECT_TRUE(log.contains("OvQClientRobotProducer: handleUpdateStringsPacket called before initialized"));
    EXPECT_TRUE(log.contains("OvQClientRobotProducer: handlePhysicalInfoPacket called before initialized"));
    EXPECT_TRUE(log.contains("OvQClientRobotProducer: handleBatteryInfoPacket called before initialized"));
    EXPECT_TRUE(log.contains("OvQClientRobotProducer: handleTemperatureInfoPacket called before initialized"));
  }
  EXPECT_EQ(data.callCount(), 0u);
  EXPECT_FALSE(data.isInitialized());

  // The data stays uninitialized until the next packet of that kind.
  producer.setRobotData(&data);
  ASSERT_TRUE(flushClient("marker"));
  // The dropped packet is not kept for later: attaching alone does not complete the data, and a
  // new update has to arrive.
  EXPECT_FALSE(data.isInitialized());
  ASSERT_TRUE(sendAndWaitForCall("update", updateBytes(UpdateValues(), true, false)));
  EXPECT_TRUE(data.isInitialized());
}

TEST_F(OvQClientRobotProducerTest, RepliesThatComeBeforeTheSetterReturnsAreApplied)
{
  // A server that answers at once: its replies may be handled while the
  // setter is still sending requests. Information asked for once and
  // dropped then would never come again, and the data would never be
  // complete.
  offerNames({"update", "physicalInfo", "batteryInfo", "temperatureInfo"});
  server.replyTo("physicalInfo", physicalInfoBytes(1));
  server.replyTo("batteryInfo", WireWriter().str("11.8").str("10.9"));
  server.replyTo("temperatureInfo", WireWriter().i8(45).i8(70));
  // The update carries a temperature byte because the reply to "temperatureInfo" may be applied
  // before it, and an update without the byte would then count as cut short.
  server.replyTo("update", updateBytes(UpdateValues(), true, true));
  ASSERT_NO_FATAL_FAILURE(connect());

  // The fixture's own producer stays unattached here, so the requests and replies belong to this
  // one. It is declared before eagerData, which takes its address and is destroyed first.
  RepliesFirstProducer<OvQClientRobotProducer> eager(&client);
  RecordingRobotData eagerData(ROBOT_ID, &eager);
  LogCapture log(OvLog::Terse);
  // The hook is set only around setRobotData() and removed right after, so later requests are not
  // held up by it.
  eager.repliesFirst = [this] { EXPECT_TRUE(settle("marker")); };
  eager.setRobotData(&eagerData);
  eager.repliesFirst = nullptr;

  EXPECT_TRUE(waitGui([&] { return eagerData.isInitialized(); }));
  EXPECT_EQ(eagerData.getRobotWidth(), 500);
  EXPECT_DOUBLE_EQ(eagerData.getLowVoltage(), 11.8);
  EXPECT_EQ(eagerData.getShutdownTemperature(), 70);
  EXPECT_FALSE(log.contains("called before initialized")) << log.text();
  // TearDown() stops only the fixture's producer, so this one has to be stopped before it goes out
  // of scope.
  eager.stopProduction();
}

// ---- Intervals that ask for nothing -----------------------------------------------

struct NoRequestCase
{
  // The interval set for "robotData" before attaching.
  int interval;
  // Whether the server also lists "batteryInfo". It never answers the request for it.
  bool listBattery;
  // What isInitialized() must give right after attaching, before any packet has come.
  bool initialized;
};

class RobotProducerNoRequestTest : public OvQClientRobotProducerTest,
                                   public ::testing::WithParamInterface<NoRequestCase>
{
};

TEST_P(RobotProducerNoRequestTest, IntervalThatAsksForNothingSendsNoRepeatingRequest)
{
  if (GetParam().listBattery)
    offerNames({"updateNumbers", "updateStrings", "batteryInfo"});
  else
    offerNames({"updateNumbers", "updateStrings"});
  setInterval(QStringLiteral("robotData"), GetParam().interval);
  ASSERT_NO_FATAL_FAILURE(attach());

  // Requests for information do not depend on the interval, so the battery is still asked about
  // once.
  EXPECT_EQ(takeRequestLog(), GetParam().listBattery ? Log{"once batteryInfo"} : Log{});
  EXPECT_EQ(data.isInitialized(), GetParam().initialized);

  // A resume asks for the information again but not for the values.
  producer.pauseProduction();
  producer.resumeProduction();
  // The pause sends its stops although no repeating request was ever made, so they do not depend
  // on what was asked for before.
  EXPECT_EQ(takeRequestLog(), GetParam().listBattery
                                ? (Log{"stop updateNumbers", "stop updateStrings", "once batteryInfo"})
                                : (Log{"stop updateNumbers", "stop updateStrings"}));
}

// Without information to wait for, the data is complete at once; with
// battery information listed it waits for numbers that never come. (The
// preferences turn an interval below -1 into the built-in one, so 0 is the
// one interval of "robotData" that asks for nothing.)
INSTANTIATE_TEST_SUITE_P(Intervals, RobotProducerNoRequestTest,
                         ::testing::Values(NoRequestCase{0, false, true}, NoRequestCase{0, true, false}));

TEST_F(OvQClientRobotProducerTest, RestartWithAnIntervalOfZeroOnlyStopsTheRequests)
{
  offerNames({"update", "batteryInfo"});
  ASSERT_NO_FATAL_FAILURE(attach());
  EXPECT_EQ(takeRequestLog(), (Log{"once batteryInfo", "repeat update 100"}));

  // A restart at 0 sends the information requests and the stop but no new repeat. Going to 40
  // afterwards sends the stop once more, although the update was already stopped.
  setInterval(QStringLiteral("robotData"), 0);
  producer.restartProduction();
  EXPECT_EQ(takeRequestLog(), (Log{"once batteryInfo", "stop update"}));

  setInterval(QStringLiteral("robotData"), 40);
  producer.restartProduction();
  EXPECT_EQ(takeRequestLog(), (Log{"once batteryInfo", "stop update", "repeat update 40"}));
}

// ---- Pause, resume, restart ----------------------------------------------------------

TEST_F(OvQClientRobotProducerTest, PauseResumeAndRestartSendTheirStopAndRequestPairs)
{
  offerSplitWithInfo();
  setInterval(QStringLiteral("robotData"), 200);
  ASSERT_NO_FATAL_FAILURE(attach());
  // Discards the requests made while attaching, so the comparisons below start from an empty log.
  takeRequestLog();

  producer.pauseProduction();
  EXPECT_TRUE(producer.isPaused());
  EXPECT_EQ(takeRequestLog(), (Log{"stop updateNumbers", "stop updateStrings"}));
  // A second pause stops nothing more.
  producer.pauseProduction();
  EXPECT_EQ(takeRequestLog(), Log{});

  producer.resumeProduction();
  EXPECT_FALSE(producer.isPaused());
  // A resume sends no stops, since the pause has already sent them. The restart further down does,
  // and puts each stop right before the new request for the same name, so the server drops the old
  // interval first.
  EXPECT_EQ(takeRequestLog(),
            (Log{"once physicalInfo", "once batteryInfo", "once temperatureInfo", "repeat updateNumbers 200",
                 "once updateStrings", "repeat updateStrings -1"}));
  // A resume without a pause sends nothing.
  producer.resumeProduction();
  EXPECT_EQ(takeRequestLog(), Log{});

  setInterval(QStringLiteral("robotData"), 300);
  producer.restartProduction();
  EXPECT_EQ(takeRequestLog(),
            (Log{"once physicalInfo", "once batteryInfo", "once temperatureInfo", "stop updateNumbers",
                 "repeat updateNumbers 300", "stop updateStrings", "once updateStrings",
                 "repeat updateStrings -1"}));
}

TEST_F(OvQClientRobotProducerTest, SingleRequestServerPausesAndResumesItsUpdate)
{
  offerNames({"update"});
  ASSERT_NO_FATAL_FAILURE(attach());
  takeRequestLog();

  producer.pauseProduction();
  EXPECT_EQ(takeRequestLog(), (Log{"stop update"}));
  producer.resumeProduction();
  // With the single form there is no separate request for texts, since each "update" carries them.
  EXPECT_EQ(takeRequestLog(), (Log{"repeat update 100"}));
  producer.restartProduction();
  EXPECT_EQ(takeRequestLog(), (Log{"stop update", "repeat update 100"}));
}

TEST_F(OvQClientRobotProducerTest, IntervalChangedWhilePausedLeavesItPausedUntilTheNextResume)
{
  offerNames({"update"});
  ASSERT_NO_FATAL_FAILURE(attach());
  producer.pauseProduction();
  takeRequestLog();

  setInterval(QStringLiteral("robotData"), 700);
  applyIntervalChange();
  EXPECT_TRUE(producer.isPaused());
  // Whatever went out in between, the last word to the server is a stop.
  const Log log = takeRequestLog();
  // Ends the test if the log is empty, because back() on an empty vector is undefined.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "stop update");

  producer.resumeProduction();
  // Exactly one request goes out, with the interval set during the pause and not the 100 the
  // producer was attached with.
  EXPECT_EQ(takeRequestLog(), (Log{"repeat update 700"}));
}

// ---- Stopping -----------------------------------------------------------------------

TEST_F(OvQClientRobotProducerTest, AfterStopTheDataForgetsTheProducerAndPacketsReachNoHandler)
{
  offerSplitWithInfo();
  ASSERT_NO_FATAL_FAILURE(attach());
  ASSERT_EQ(data.getProducer(), &producer);
  ASSERT_EQ(data.getRobotProducer(), &producer);

  // The stop has to clear both links from the data to the producer, or code that holds the data
  // could still reach a producer that no longer serves it.
  producer.stopProduction();
  EXPECT_EQ(data.getProducer(), nullptr);
  EXPECT_EQ(data.getRobotProducer(), nullptr);

  // The repeating requests are left to the server; its packets find no
  // handler.
  sendToClient("updateNumbers", updateBytes(UpdateValues(), false, false));
  sendToClient("updateStrings", WireWriter().str("Stopped").str("Idle"));
  sendToClient("physicalInfo", physicalInfoBytes(1));
  sendToClient("batteryInfo", WireWriter().str("11.8").str("10.9"));
  sendToClient("temperatureInfo", WireWriter().i8(60).i8(70));
  // The flush proves that the client has dealt with all five packets, so the zero count below
  // means that they found no handler and not that they are still on their way.
  ASSERT_TRUE(flushServer());
  EXPECT_EQ(data.callCount(), 0u);
  EXPECT_FALSE(data.isInitialized());
  const Log log = takeRequestLog();
  // The log still holds the requests from attaching, so it is searched and not compared with an
  // empty one. rfind() with position 0 matches only at the start of a line, so this looks for
  // lines that begin with "stop ".
  for (const std::string &line : log)
    EXPECT_NE(line.rfind("stop ", 0), 0u) << line;
}

} // namespace
