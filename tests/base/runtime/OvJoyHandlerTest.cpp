#include "OvJoyHandler.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ManualClock.h"
#include "WaitFor.h"

namespace
{


// JS_EVENT_INIT is the flag the Linux joystick driver adds to the events that report the state at
// opening, as opposed to later changes.
js_event axisEvent(unsigned char number, short value, bool initial = false)
{
  js_event event = {};
  event.type = JS_EVENT_AXIS | (initial ? JS_EVENT_INIT : 0);
  event.number = number;
  event.value = value;
  return event;
}

// Number 0 here is the button that getButton(1) reports.
js_event buttonEvent(unsigned char number, bool pressed, bool initial = false)
{
  js_event event = {};
  event.type = JS_EVENT_BUTTON | (initial ? JS_EVENT_INIT : 0);
  event.number = number;
  event.value = pressed ? 1 : 0;
  return event;
}

// A directory standing in for /dev/input, holding FIFOs named js<n> that
// play the joystick event devices.
class JoyDevices
{
public:
  JoyDevices()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ovjoy-XXXXXX").string();
    // mkdtemp replaces the X characters in place and so needs a writable buffer. If it fails,
    // myDir stays empty and ok() returns false.
    if (mkdtemp(&pattern[0]) != nullptr)
      myDir = pattern;
  }
  ~JoyDevices()
  {
    if (myWriter >= 0)
      ::close(myWriter);
    // An empty name means that no directory was made, so there is nothing to remove. The
    // error_code form of remove_all reports failure without throwing, which matters in a
    // destructor.
    if (!myDir.empty())
    {
      std::error_code ec;
      std::filesystem::remove_all(myDir, ec);
    }
  }

  bool ok() const { return !myDir.empty(); }
  // The handler adds the device number to this prefix, so path(0) names the same file that the
  // handler looks for first.
  std::string prefix() const { return myDir + "/js"; }
  std::string path(int number) const { return prefix() + std::to_string(number); }
  std::string file(const char *name) const { return myDir + "/" + name; }

  bool plugIn(int number) { return mkfifo(path(number).c_str(), 0600) == 0; }

  // Opens the writing end once the handler holds the reading end.
  bool connect(int number)
  {
    // Opening a FIFO for writing with O_NONBLOCK fails at once when nobody has it open for
    // reading, so calling this before the handler has opened the device returns false.
    myWriter = ::open(path(number).c_str(), O_WRONLY | O_NONBLOCK);
    return myWriter >= 0;
  }

  void send(const std::vector<js_event> &events)
  {
    const ssize_t size = static_cast<ssize_t>(events.size() * sizeof(js_event));
    // Written in one call: a write of up to PIPE_BUF bytes goes into a FIFO whole, so the handler
    // doesn't find half an event from these small batches.
    ASSERT_EQ(size, ::write(myWriter, events.data(), static_cast<size_t>(size)));
  }

  // Sends the events and polls the handler until it has taken all of them.
  void feed(OvJoyHandler &joy, const std::vector<js_event> &events)
  {
    send(events);
    // One readDevice() may come too soon after the last and take nothing, hence the polling.
    // FIONREAD gives the bytes still unread in the FIFO, and 0 means that the handler has consumed
    // them all.
    ASSERT_TRUE(waitFor([&]() {
      joy.readDevice();
      int pending = 0;
      return ::ioctl(myWriter, FIONREAD, &pending) == 0 && pending == 0;
    }));
  }

private:
  std::string myDir;
  int myWriter = -1;
};

class OvJoyHandlerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The prefix has to be set before init(), otherwise the handler would look for devices under
    // /dev/input.
    ASSERT_TRUE(myDevices.ok());
    myJoy.setEventDevicePrefix(myDevices.prefix().c_str());
  }

  // The handler started on js0, with the test writing to it.
  void startOnFirstDevice()
  {
    // These three steps can't be reordered: init() needs the FIFO to exist, and connect() needs
    // the reader that init() opens.
    ASSERT_TRUE(myDevices.plugIn(0));
    ASSERT_TRUE(myJoy.init());
    ASSERT_TRUE(myDevices.connect(0));
  }

  int rawAxis(unsigned int axis) const
  {
    // getAxis() returns the stored integer divided by 128. As 128 is a power of two the product is
    // exact, so the cast recovers the integer: 0.5 gives 64.
    return static_cast<int>(myJoy.getAxis(axis) * 128.0);
  }

  // Members are destroyed in reverse order, so the handler goes first, while its devices and the
  // log capture still exist.
  LogCapture myLog{OvLog::Verbose};
  JoyDevices myDevices;
  OvJoyHandler myJoy{true, false};
};

TEST_F(OvJoyHandlerTest, OpensTheFirstEventDevice)
{
  startOnFirstDevice();
  EXPECT_TRUE(myJoy.hasJoystick());
  EXPECT_TRUE(myLog.contains("OvJoyHandler: Opened " + myDevices.path(0)));
  EXPECT_FALSE(myJoy.hasZAxis());
  // Opening alone tells the handler nothing about size here: no event has been written yet, so
  // both counts are 0.
  EXPECT_EQ(0u, myJoy.getNumAxes());
  EXPECT_EQ(0u, myJoy.getNumButtons());
}

TEST_F(OvJoyHandlerTest, InitialStateEventsFillAxesAndButtons)
{
  startOnFirstDevice();
  myDevices.feed(myJoy, {buttonEvent(0, true, true), buttonEvent(1, false, true),
                         axisEvent(0, 0, true), axisEvent(1, 0, true),
                         axisEvent(2, 0, true), axisEvent(3, 0, true)});
  EXPECT_EQ(4u, myJoy.getNumAxes());
  EXPECT_EQ(2u, myJoy.getNumButtons());
  EXPECT_TRUE(myJoy.hasZAxis());

  EXPECT_TRUE(myJoy.getButton(1));
  EXPECT_FALSE(myJoy.getButton(2));
  // 0 is no button number, and 3 lies beyond the two buttons seen; both read as released instead
  // of failing. Axes 0 and 5 are treated alike.
  EXPECT_FALSE(myJoy.getButton(0));
  EXPECT_FALSE(myJoy.getButton(3));
  EXPECT_EQ(0.0, myJoy.getAxis(0));
  EXPECT_EQ(0.0, myJoy.getAxis(5));

  myDevices.feed(myJoy, {buttonEvent(0, false), buttonEvent(1, true)});
  EXPECT_FALSE(myJoy.getButton(1));
  EXPECT_TRUE(myJoy.getButton(2));
}

TEST_F(OvJoyHandlerTest, AxesAreScaledToPlusMinus128WithForwardPositive)
{
  startOnFirstDevice();
  // Driver values shrink by a factor of about 256 and are rounded: 16384 gives 64, 255 gives 1 and
  // 1 gives 0. Axes other than x change sign, because the driver reports forward as negative.
  // -32768 has no positive counterpart in a short, yet it still has to end at 128 once flipped.
  const struct
  {
    short value;
    int stored; // on axis number 0 (x)
    int storedOther; // on every other axis (y, z, ...)
  } cases[] = {
      {32767, 128, -128},  {-32767, -128, 128}, {16384, 64, -64},
      {-16384, -64, 64},   {0, 0, 0},           {1, 0, 0},
      {-32768, -128, 128}, {255, 1, -1},
  };
  for (const auto &c : cases)
  {
    myDevices.feed(myJoy, {axisEvent(0, c.value), axisEvent(1, c.value),
                           axisEvent(2, c.value)});
    // The streamed value names the failing row of the table.
    EXPECT_EQ(c.stored, rawAxis(1)) << c.value;
    EXPECT_EQ(c.storedOther, rawAxis(2)) << c.value;
    EXPECT_EQ(c.storedOther, rawAxis(3)) << c.value;
  }
  EXPECT_TRUE(myJoy.hasZAxis());

  // Axis numbers count from 1; one beyond the number of axes seen reads 0.
  myDevices.feed(myJoy, {axisEvent(4, 32767)});
  // Event number 4 would be the fifth axis, but the count ends at 4, so getAxis(5) gives 0.
  EXPECT_EQ(4u, myJoy.getNumAxes());
  EXPECT_EQ(0.0, myJoy.getAxis(5));

  myDevices.feed(myJoy, {axisEvent(0, 16384), axisEvent(1, -32767),
                         axisEvent(2, 32767)});
  EXPECT_DOUBLE_EQ(0.5, myJoy.getAxis(1));
  EXPECT_DOUBLE_EQ(1.0, myJoy.getAxis(2));
  EXPECT_DOUBLE_EQ(-1.0, myJoy.getAxis(3));

  int x = 0, y = 0, z = 0;
  myJoy.getRawAxes(&x, &y, &z);
  EXPECT_EQ(64, x);
  EXPECT_EQ(128, y);
  EXPECT_EQ(-128, z);

  double sx = 0, sy = 0, sz = 0;
  // With the driver's calibration in use, the scaled values equal the fractions that getAxis()
  // returns.
  myJoy.getScaledAxes(&sx, &sy, &sz);
  EXPECT_DOUBLE_EQ(0.5, sx);
  EXPECT_DOUBLE_EQ(1.0, sy);
  EXPECT_DOUBLE_EQ(-1.0, sz);
}

TEST_F(OvJoyHandlerTest, ReadsCloserThanFiveMillisecondsUseStoredValues)
{
  startOnFirstDevice();
  // Fed before the ManualClock exists, because feed() polls and needs real time to pass between
  // the handler's reads.
  myDevices.feed(myJoy, {buttonEvent(0, false)});
  // From here the handler's clock moves only as the test moves it.
  ManualClock clock;
  clock.advance(5);
  // Makes this moment the time of the last read, from which the 4 and 5 milliseconds below are
  // measured.
  myJoy.readDevice();

  // Uses send() and not feed(), which would poll the handler until it had taken the event. The
  // event has to wait in the FIFO while the clock stands 4 ms after the last read; at 5 ms
  // getButton() itself fetches it.
  myDevices.send({buttonEvent(0, true)});
  clock.advance(4);
  EXPECT_FALSE(myJoy.getButton(1));
  clock.advance(1);
  EXPECT_TRUE(myJoy.getButton(1));
}

TEST_F(OvJoyHandlerTest, OwnCalibrationScalesEachSideOfTheCentre)
{
  startOnFirstDevice();
  myJoy.setUseOSCalibration(false);
  EXPECT_FALSE(myJoy.getUseOSCalibration());
  // The order is maximum and minimum of x, maximum and minimum of y, then the centres of x and y.
  myJoy.setCalibration(100, -50, 80, -40, 0, 10);

  // x 64, y -64 and z 128.
  myDevices.feed(myJoy, {axisEvent(0, 16384), axisEvent(1, 16384),
                         axisEvent(2, -32767)});
  double x = 0, y = 0, z = 0;
  myJoy.getScaledAxes(&x, &y, &z);
  // x is above its centre and is divided by the upper range: (64 - 0) / (100 - 0) = 0.64.
  EXPECT_DOUBLE_EQ(0.64, x);
  // y is below its centre and is divided by the lower range: (-64 - 10) / (10 - -40) = -1.48. The
  // result isn't clamped to -1.
  EXPECT_DOUBLE_EQ(-74.0 / 50.0, y);
  EXPECT_DOUBLE_EQ(1.0, z);

  // Speeds start at 0: nothing moves until the owner chooses them.
  int ax = 1, ay = 1, az = 1;
  myJoy.getAdjustedAxes(&ax, &ay, &az);
  EXPECT_EQ(0, ax);
  EXPECT_EQ(0, ay);
  EXPECT_EQ(0, az);

  myJoy.setSpeeds(10, 20, 30);
  int sx = 0, sy = 0, sz = 0;
  myJoy.getSpeeds(&sx, &sy, &sz);
  EXPECT_EQ(10, sx);
  EXPECT_EQ(20, sy);
  EXPECT_EQ(30, sz);
  myJoy.getAdjustedAxes(&ax, &ay, &az);
  EXPECT_EQ(6, ax);   // 6.4 cut toward zero
  EXPECT_EQ(-29, ay); // -29.6 cut toward zero
  EXPECT_EQ(30, az);

  // A side whose limit equals the centre scales to 0.
  myJoy.setCalibration(0, -50, 80, 10, 0, 10);
  // x at 64 lies above centre 0 with a maximum of 0, and y at -64 lies below centre 10 with a
  // minimum of 10. Both ranges are 0, which would otherwise mean a division by zero.
  myJoy.getScaledAxes(&x, &y);
  EXPECT_DOUBLE_EQ(0.0, x);
  EXPECT_DOUBLE_EQ(0.0, y);
  myJoy.getAdjustedAxes(&ax, &ay);
  EXPECT_EQ(0, ax);
  EXPECT_EQ(0, ay);

  // The driver's calibration: plain fractions, rounded after the speeds.
  myJoy.setUseOSCalibration(true);
  myJoy.getScaledAxes(&x, &y);
  EXPECT_DOUBLE_EQ(0.5, x);
  EXPECT_DOUBLE_EQ(-0.5, y);
  // The stored calibration no longer counts: 0.5 * 10 = 5 and -0.5 * 20 = -10, with z at 1.0 * 30.
  myJoy.getAdjustedAxes(&ax, &ay, &az);
  EXPECT_EQ(5, ax);
  EXPECT_EQ(-10, ay);
  EXPECT_EQ(30, az);
}

TEST_F(OvJoyHandlerTest, CalibrationTakesLimitsThenCentre)
{
  startOnFirstDevice();
  myDevices.feed(myJoy, {axisEvent(0, 16384), axisEvent(1, 16384)});
  // Limits and centre all start at the position held now, so x gets 64 three times and y gets -64.
  myJoy.startCalibration();
  int maxX, minX, maxY, minY, cenX, cenY;
  myJoy.getCalibration(&maxX, &minX, &maxY, &minY, &cenX, &cenY);
  EXPECT_EQ(64, maxX);
  EXPECT_EQ(64, minX);
  EXPECT_EQ(64, cenX);
  EXPECT_EQ(-64, maxY);
  EXPECT_EQ(-64, minY);
  EXPECT_EQ(-64, cenY);

  myDevices.feed(myJoy, {axisEvent(0, 0), axisEvent(1, 0)});
  // Takes the centre from the position held at this moment, 0, and leaves the limits as they were.
  myJoy.endCalibration();
  myJoy.getCalibration(&maxX, &minX, &maxY, &minY, &cenX, &cenY);
  EXPECT_EQ(64, maxX);
  EXPECT_EQ(64, minX);
  EXPECT_EQ(0, cenX);
  EXPECT_EQ(-64, maxY);
  EXPECT_EQ(-64, minY);
  EXPECT_EQ(0, cenY);
}

TEST_F(OvJoyHandlerTest, NoDeviceFailsAndALaterOneIsFound)
{
  EXPECT_FALSE(myJoy.init());
  EXPECT_FALSE(myJoy.hasJoystick());
  EXPECT_FALSE(myJoy.getButton(1));
  EXPECT_EQ(0.0, myJoy.getAxis(1));
  // Starting from 1 shows that getRawAxes() writes zeros even without a joystick, and doesn't
  // leave the variables alone.
  int x = 1, y = 1, z = 1;
  myJoy.getRawAxes(&x, &y, &z);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  EXPECT_EQ(0, z);

  ASSERT_TRUE(myDevices.plugIn(0));
  // No second init() is made: readDevice() itself looks for a device while there is none, and the
  // log says "next joydev" where init() logs a plain "Opened".
  ASSERT_TRUE(waitFor([&]() {
    myJoy.readDevice();
    return myJoy.hasJoystick();
  }));
  EXPECT_TRUE(myLog.contains("OvJoyHandler: Opened next joydev " + myDevices.path(0)));

  ASSERT_TRUE(myDevices.connect(0));
  myDevices.feed(myJoy, {buttonEvent(0, true)});
  EXPECT_TRUE(myJoy.getButton(1));
}

TEST_F(OvJoyHandlerTest, ChangesBetweenTwoEventDevices)
{
  startOnFirstDevice();
  ASSERT_TRUE(myDevices.plugIn(1));
  // No events are sent, and under repeated reads the handler moves on from the silent js0 to js1.
  EXPECT_TRUE(waitFor([&]() {
    myJoy.readDevice();
    return myLog.contains("OvJoyHandler: Opened next joydev " + myDevices.path(1));
  }));
  // There is no js2, so the search starts over at js0, which is logged as the first device and not
  // as the next.
  EXPECT_TRUE(waitFor([&]() {
    myJoy.readDevice();
    return myLog.contains("OvJoyHandler: Opened first joydev " + myDevices.path(0));
  }));
  EXPECT_TRUE(myJoy.hasJoystick());
}

TEST(OvJoyHandlerSystemTest, NoJoystickOnThisMachineFailsInit)
{
  // This test uses the real default paths, so its expectations hold just on a machine without a
  // joystick.
  if (::access("/dev/input/js0", F_OK) == 0 || ::access("/dev/js0", F_OK) == 0)
    GTEST_SKIP() << "a joystick device is present";
  LogCapture log(OvLog::Verbose);
  OvJoyHandler joy;
  EXPECT_STREQ("/dev/input/js", joy.getEventDevicePrefix());
  EXPECT_STREQ("/dev/js0", joy.getOldDeviceName());
  EXPECT_FALSE(joy.init());
  EXPECT_FALSE(joy.hasJoystick());
  EXPECT_FALSE(log.contains("OvJoyHandler: Opened"));

  OvJoyHandler old(true, true);
  EXPECT_FALSE(old.init());
  EXPECT_FALSE(old.getButton(1));
  EXPECT_EQ(0u, old.getNumButtons());
}

// The old device hands out one whole state record per read.
struct OldRecord
{
  int buttons;
  int x;
  int y;
};

TEST_F(OvJoyHandlerTest, OldDeviceRecordsGiveAxesButtonsAndLimits)
{
  const std::string name = myDevices.file("oldjs");
  {
    FILE *file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    // Each state several times over, so that a test slowed down enough to
    // let more reads through than planned still sees it.
    const OldRecord first = {0x5, 200, 28};
    // 0xA sets buttons 2 and 4; x is 100 - 128 = -28 and y is 128 - 228 = -100.
    const OldRecord second = {0xA, 100, 228};
    const OldRecord records[] = {first,  first,  first,  first,  first,  first,
                                 second, second, second, second, second, second};
    const size_t count = sizeof(records) / sizeof(records[0]);
    ASSERT_EQ(count, std::fwrite(records, sizeof(OldRecord), count, file));
    std::fclose(file);
  }

  // A handler of its own, since the fixture's one is set up for event devices; the two flags are
  // the reverse of that one's.
  OvJoyHandler joy(false, true);
  joy.setOldDeviceName(name.c_str());
  ASSERT_TRUE(joy.init());
  EXPECT_TRUE(myLog.contains("OvJoyHandler: Opened " + name +
                             " (old Linux device name scheme)"));
  // The count is 3 although a record holds just x and y, so hasZAxis() is false and axis 3 reads
  // 0.
  EXPECT_EQ(3u, joy.getNumAxes());
  EXPECT_EQ(4u, joy.getNumButtons());
  EXPECT_FALSE(joy.hasZAxis());
  EXPECT_DOUBLE_EQ(72 / 128.0, joy.getAxis(1));
  EXPECT_DOUBLE_EQ(100 / 128.0, joy.getAxis(2));
  EXPECT_EQ(0.0, joy.getAxis(3));
  EXPECT_TRUE(joy.getButton(1));
  EXPECT_FALSE(joy.getButton(2));
  EXPECT_TRUE(joy.getButton(3));
  EXPECT_FALSE(joy.getButton(4));

  // Second state: x -28, y -100, buttons 2 and 4.
  ASSERT_TRUE(waitFor([&]() {
    joy.readDevice();
    // x goes from 72 to -28, so its sign is enough to tell that the second state has been read.
    return joy.getAxis(1) < 0;
  }));
  EXPECT_DOUBLE_EQ(-100 / 128.0, joy.getAxis(2));
  EXPECT_FALSE(joy.getButton(1));
  EXPECT_TRUE(joy.getButton(2));
  EXPECT_FALSE(joy.getButton(3));
  EXPECT_TRUE(joy.getButton(4));
  int maxX, minX, maxY, minY, cenX, cenY;
  joy.getCalibration(&maxX, &minX, &maxY, &minY, &cenX, &cenY);
  // The limits have widened to cover both states, 72 to -28 and 100 to -100, while the centre
  // keeps the first position read, 72 and 100.
  EXPECT_EQ(72, maxX);
  EXPECT_EQ(-28, minX);
  EXPECT_EQ(100, maxY);
  EXPECT_EQ(-100, minY);
  EXPECT_EQ(72, cenX);
  EXPECT_EQ(100, cenY);

  // A device with nothing more to give reads as centred and released.
  ASSERT_TRUE(waitFor([&]() {
    joy.readDevice();
    // At the end of the file the reads return no record, and x goes from -28 to 0.
    return joy.getAxis(1) == 0.0;
  }));
  for (unsigned int b = 1; b <= 4; b++)
    EXPECT_FALSE(joy.getButton(b)) << b;
  EXPECT_EQ(0.0, joy.getAxis(2));
}

} // namespace

#include "OvJoyDeviceEventSource.h"
#include "ScriptedJoyEventSource.h"

namespace
{

// A directory opens for reading like a device, but every read of it fails,
// as the reads of an unplugged joystick do.
TEST_F(OvJoyHandlerTest, AnEventDeviceWhoseReadsFailCountsAsNoJoystick)
{
  ASSERT_EQ(0, ::mkdir(myDevices.path(0).c_str(), 0700));
  EXPECT_FALSE(myJoy.init());
  EXPECT_FALSE(myJoy.hasJoystick());
  EXPECT_TRUE(myLog.contains("OvJoyHandler: Opened " + myDevices.path(0)));
  // init() also reads what it has opened, so the failure shows at once and both messages are
  // logged before it returns false.
  EXPECT_TRUE(myLog.contains("OvJoyHandler: Lost " + myDevices.path(0)));
}

TEST(OvJoyDeviceEventSourceTest, ReadResultsFollowWhatTheDescriptorAnswers)
{
  OvJoyDeviceEventSource source;
  EXPECT_EQ(-1, source.openDevice("/nonexistent/js0", false));

  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  // Without O_NONBLOCK the read of the empty pipe would wait forever, because the writing end is
  // still open.
  ASSERT_EQ(0, ::fcntl(fds[0], F_SETFL, O_NONBLOCK));
  OvJoyEvent event = {};
  EXPECT_EQ(OvJoyEventSource::NO_EVENT, source.readEvent(fds[0], &event));

  const js_event written = buttonEvent(3, true);
  ASSERT_EQ(static_cast<ssize_t>(sizeof(written)), ::write(fds[1], &written, sizeof(written)));
  ASSERT_EQ(OvJoyEventSource::EVENT_READ, source.readEvent(fds[0], &event));
  // At this level the number is still the driver's, counted from 0; the handler does the shift to
  // 1.
  EXPECT_EQ(3, event.number);
  EXPECT_EQ(JS_EVENT_BUTTON, event.type);
  EXPECT_EQ(1, event.value);

  // With the writer gone the end of the pipe is only "nothing waiting": a
  // FIFO standing in for a device has no writer until its test connects.
  ::close(fds[1]);
  EXPECT_EQ(OvJoyEventSource::NO_EVENT, source.readEvent(fds[0], &event));
  source.closeDevice(fds[0]);

  JoyDevices devices;
  ASSERT_TRUE(devices.ok());
  ASSERT_EQ(0, ::mkdir(devices.path(0).c_str(), 0700));
  const int dirFd = source.openDevice(devices.path(0).c_str(), false);
  ASSERT_GT(dirFd, 0);
  // Reading a directory fails with a real error, unlike an empty pipe or a closed writer, so it
  // counts as a lost device.
  EXPECT_EQ(OvJoyEventSource::DEVICE_LOST, source.readEvent(dirFd, &event));
  source.closeDevice(dirFd);
}

TEST(OvJoyHandlerScriptedTest, ALostJoystickLetsGoOfEverythingUntilItIsFoundAgain)
{
  LogCapture log(OvLog::Verbose);
  ManualClock clock;
  // Declared before the handler, and so destroyed after it, because the handler keeps using it
  // through the pointer set below.
  ScriptedJoyEventSource joystick;
  OvJoyHandler joy(true, false);
  joy.setEventSource(&joystick);
  ASSERT_TRUE(joy.init());
  EXPECT_TRUE(log.contains("OvJoyHandler: Opened /dev/input/js0"));
  // The counts are known right after init(), before any button or axis has been touched.
  EXPECT_EQ(10u, joy.getNumButtons());
  EXPECT_EQ(4u, joy.getNumAxes());

  joystick.press(1);
  joystick.moveAxis(2, 0.5);
  // 10 ms is past the 5 ms limit, so the getters below read afresh and don't answer from stored
  // values.
  clock.advance(10);
  EXPECT_TRUE(joy.getButton(1));
  EXPECT_DOUBLE_EQ(0.5, joy.getAxis(2));

  joystick.unplug();
  clock.advance(10);
  // This call does the read that discovers the loss, so it has to come before the hasJoystick()
  // check.
  EXPECT_FALSE(joy.getButton(1));
  EXPECT_FALSE(joy.hasJoystick());
  EXPECT_EQ(0.0, joy.getAxis(2));
  EXPECT_TRUE(log.contains("OvJoyHandler: Lost /dev/input/js0"));
  // The handler must close its handle when the device is lost, or each replug would leave one
  // open.
  EXPECT_EQ(0u, joystick.openHandleCount());

  // Neither the search between reads nor a new init finds it while it is out.
  clock.advance(200);
  joy.readDevice();
  EXPECT_FALSE(joy.hasJoystick());
  EXPECT_FALSE(joy.init());

  // Plugged in again with button 1 still held: the search finds the first
  // device, whose opening state says so.
  joystick.plugIn();
  clock.advance(200);
  // The same 200 ms step that found nothing above now finds the device, so it is long enough for
  // the next search to be due.
  joy.readDevice();
  EXPECT_TRUE(joy.hasJoystick());
  EXPECT_TRUE(log.contains("OvJoyHandler: Opened next joydev /dev/input/js0"));
  clock.advance(10);
  EXPECT_TRUE(joy.getButton(1));
  // The axis position was also kept by the scripted joystick while it was out, and comes back with
  // the opening state.
  EXPECT_DOUBLE_EQ(0.5, joy.getAxis(2));

  // Going back to the devices closes the scripted one.
  joy.setEventSource(nullptr);
  EXPECT_EQ(0u, joystick.openHandleCount());
  EXPECT_FALSE(joy.hasJoystick());
}

} // namespace
