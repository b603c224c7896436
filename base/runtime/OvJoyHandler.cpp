/*
 * Turns joystick records into stored axis and button state and hands it out raw, scaled or
 * multiplied by speeds. The getters that poll go through readDevice, which spaces the reads and
 * passes on to the reader of the chosen scheme; both readers fill myAxes and myButtons under keys
 * that start at 1. init opens a device and sets a first calibration. In the event scheme,
 * switching to another device and losing one happen inside these reads, so a getter call may
 * change which device is open.
 */
#include "OvJoyHandler.h"

#include <stdint.h>

#include <cstring>

#include "Orvo.h"
#include "OvJoyDeviceEventSource.h"
#include "OvJoyEventSource.h"
#include "OvLog.h"
#include "OvMath.h"
#include "OvUtil.h"

namespace
{
const uint8_t JOY_EVENT_BUTTON = OvJoyEventSource::BUTTON_EVENT;
const uint8_t JOY_EVENT_AXIS = OvJoyEventSource::AXIS_EVENT;

const int JOY_EVENT_DEVICE_COUNT = 32;
// Reads closer together than this just return the stored values.
const int READ_SPACING_MS = 4;
// How often the event scheme looks for another device.
const int REOPEN_INTERVAL_MS = 125;
const double JOY_AXIS_MAX = 32767.0;
const double AXIS_SCALE = 128.0;
} // namespace

// myDeviceSource is declared before myEventSource, so it exists when its pointer is taken here.
// myFirstData lets the first read ignore the spacing.
OvJoyHandler::OvJoyHandler(bool useOSCal, bool useOldJoystick)
  : myMaxX(0),
    myMinX(0),
    myMaxY(0),
    myMinY(0),
    myCenX(0),
    myCenY(0),
    mySpeedX(0),
    mySpeedY(0),
    mySpeedZ(0),
    myHaveZ(false),
    myInitialized(false),
    myUseOSCal(useOSCal),
    myUseOld(useOldJoystick),
    myFirstData(true),
    myJoyNumber(0),
    myOldRecord(),
    myOldJoyDesc(nullptr),
    myJoyDevice(-1),
    myEventDevicePrefix("/dev/input/js"),
    myOldDeviceName("/dev/js0"),
    myDeviceSource(new OvJoyDeviceEventSource()),
    myEventSource(myDeviceSource.get())
{
  myDeviceName[0] = '\0';
}

// An open event device is closed through myEventSource, so a source given to setEventSource must
// outlive the handler or be replaced first.
OvJoyHandler::~OvJoyHandler() { closeDevices(); }

OvJoyHandler *OvJoyHandler::getOrMakeLibraryHandler()
{
  OvJoyHandler *joyHandler = Orvo::getJoyHandler();
  if (joyHandler != nullptr)
    return joyHandler;
  joyHandler = new OvJoyHandler(true, false);
  // The handler is installed even when no device opens, because its later reads keep searching for
  // one.
  joyHandler->init();
  Orvo::setJoyHandler(joyHandler);
  return joyHandler;
}

void OvJoyHandler::setEventDevicePrefix(const char *prefix)
{
  myEventDevicePrefix = (prefix == nullptr) ? "" : prefix;
}

void OvJoyHandler::setOldDeviceName(const char *name)
{
  myOldDeviceName = (name == nullptr) ? "" : name;
}

void OvJoyHandler::setEventSource(OvJoyEventSource *source)
{
  // The handle belongs to the source that opened it, so it is closed there before the pointer
  // changes.
  if (myJoyDevice >= 0)
  {
    myEventSource->closeDevice(myJoyDevice);
    myJoyDevice = -1;
    myOpenDeviceName.clear();
    if (!myUseOld)
      myInitialized = false;
  }
  myEventSource = (source != nullptr) ? source : myDeviceSource.get();
}

void OvJoyHandler::closeDevices()
{
  if (myOldJoyDesc != nullptr)
  {
    std::fclose(myOldJoyDesc);
    myOldJoyDesc = nullptr;
  }
  if (myJoyDevice >= 0)
  {
    myEventSource->closeDevice(myJoyDevice);
    myJoyDevice = -1;
  }
  myOpenDeviceName.clear();
}

int OvJoyHandler::openEventDevice(int number, bool isReadWrite)
{
  std::snprintf(myDeviceName, sizeof(myDeviceName), "%s%d",
                myEventDevicePrefix.c_str(), number);
  const int handle = myEventSource->openDevice(myDeviceName, isReadWrite);
  return handle > 0 ? handle : -1;
}

// Runs after the new device has opened, so a failed probe leaves the present one in use.
void OvJoyHandler::useEventDevice(int handle)
{
  if (myJoyDevice >= 0)
    myEventSource->closeDevice(myJoyDevice);
  myJoyDevice = handle;
  myOpenDeviceName = myDeviceName;
  myInitialized = true;
}

void OvJoyHandler::loseEventDevice()
{
  OvLog::log(OvLog::Normal, "OvJoyHandler: Lost %s", myOpenDeviceName.c_str());
  myEventSource->closeDevice(myJoyDevice);
  myJoyDevice = -1;
  myOpenDeviceName.clear();
  myInitialized = false;
  // The next search starts again at the first device.
  myJoyNumber = -1;
  // A device that has gone holds no button down and no axis off centre.
  myButtons.clear();
  myAxes.clear();
}

bool OvJoyHandler::init()
{
  myLastOpenTry.setToNow();
  myJoyNumber = 0;
  // A second init starts over rather than leaking the devices of the first.
  closeDevices();

  bool opened = false;
  if (myUseOld)
  {
    std::snprintf(myDeviceName, sizeof(myDeviceName), "%s",
                  myOldDeviceName.c_str());
    myOldJoyDesc = OvUtil::fopen(myDeviceName, "r", true);
    if (myOldJoyDesc != nullptr)
    {
      OvLog::log(OvLog::Verbose,
                 "OvJoyHandler: Opened %s (old Linux device name scheme)",
                 myDeviceName);
      opened = true;
    }
  }
  else
  {
    for (int i = 0; i < JOY_EVENT_DEVICE_COUNT && !opened; i++)
    {
      const int handle = openEventDevice(i, false);
      if (handle > 0)
      {
        myJoyDevice = handle;
        myOpenDeviceName = myDeviceName;
        OvLog::log(OvLog::Verbose, "OvJoyHandler: Opened %s", myDeviceName);
        opened = true;
      }
    }
  }

  if (opened)
  {
    // In the old scheme readDevice returns at once while this flag is false, so it is set before
    // the calibration reads the axes.
    myInitialized = true;
    startCalibration();
    endCalibration();
    readDevice();
    // A device that failed its first reads is closed again already.
    return myInitialized;
  }

  // The periodic search tries myJoyNumber + 1, so -1 makes it begin with device 0.
  myJoyNumber = -1;
  myInitialized = false;
  // Starts the event scheme's periodic search for a device.
  readDevice();
  return false;
}

void OvJoyHandler::readDevice()
{
  if (myUseOld && !myInitialized)
    return;
  // An elapsed time of 4 ms still gives the stored values; 5 ms reads again.
  if (!myFirstData && myLastDataTime.elapsedMsec() <= READ_SPACING_MS)
    return;
  myFirstData = false;
  myLastDataTime.setToNow();

  if (myUseOld)
    readOldDevice();
  else
    readEventDevice();
}

// Called on each event read, also while a device is open, and moves on to the next number if that
// opens. With devices 0 and 1 present and myJoyNumber at 0, one probe opens 1; the following probe
// fails on 2 and goes back to 0.
void OvJoyHandler::reopenEventDevice()
{
  if (myLastOpenTry.elapsedMsec() <= REOPEN_INTERVAL_MS)
    return;
  myLastOpenTry.setToNow();

  int handle = openEventDevice(myJoyNumber + 1, true);
  if (handle > 0)
  {
    OvLog::log(OvLog::Verbose, "OvJoyHandler: Opened next joydev %s",
               myDeviceName);
    useEventDevice(handle);
    myJoyNumber++;
    return;
  }

  // At -1 device 0 was just tried above, so only a number past 0 calls for this wrap back to the
  // first device.
  if (myJoyNumber > 0)
  {
    handle = openEventDevice(0, true);
    if (handle > 0)
    {
      OvLog::log(OvLog::Verbose, "OvJoyHandler: Opened first joydev %s",
                 myDeviceName);
      useEventDevice(handle);
      myJoyNumber = 0;
    }
  }
}

void OvJoyHandler::readEventDevice()
{
  reopenEventDevice();
  if (myJoyDevice < 0)
    return;

  OvJoyEvent event;
  OvJoyEventSource::ReadResult result;
  while ((result = myEventSource->readEvent(myJoyDevice, &event)) ==
         OvJoyEventSource::EVENT_READ)
  {
    // The type is tested by bit because the Linux driver adds a flag bit to the events that report
    // the initial state after an open.
    if (event.type & JOY_EVENT_BUTTON)
      myButtons[event.number + 1u] = (event.value != 0);
    if (event.type & JOY_EVENT_AXIS)
    {
      // A value of 16384 gives 16384 * 128 / 32767, about 64.002, stored as 64 on x and -64 on y;
      // getAxis then returns 0.5 or -0.5.
      double value = event.value * AXIS_SCALE / JOY_AXIS_MAX;
      // The device counts forward as negative; only x keeps its sign.
      if (event.number != 0)
        value = -value;
      myAxes[event.number + 1u] = OvMath::roundToInt(value);
      if (event.number == 2)
        myHaveZ = true;
    }
  }
  if (result == OvJoyEventSource::DEVICE_LOST)
    loseEventDevice();
}

void OvJoyHandler::readOldDevice()
{
  if (myOldJoyDesc != nullptr && myInitialized &&
      std::fread(&myOldRecord, 1, sizeof(myOldRecord), myOldJoyDesc) ==
          sizeof(myOldRecord))
  {
    // Both axes are centred on 128 and y is turned round: a record with x 255 and y 0 is stored as
    // 127 and 128.
    const int x = myOldRecord.x - 128;
    const int y = 128 - myOldRecord.y;
    if (x > myMaxX)
      myMaxX = x;
    if (x < myMinX)
      myMinX = x;
    if (y > myMaxY)
      myMaxY = y;
    if (y < myMinY)
      myMinY = y;
    myAxes[1] = x;
    myAxes[2] = y;
    myAxes[3] = 0;
    for (unsigned int i = 0; i < 4; i++)
      myButtons[i + 1] = (myOldRecord.buttons & (1 << i)) != 0;
  }
  else
  {
    // A short or failed read centres the axes and releases the buttons but keeps their entries, so
    // the counts stay at 3 and 4.
    myAxes[1] = 0;
    myAxes[2] = 0;
    myAxes[3] = 0;
    for (unsigned int i = 1; i <= 4; i++)
      myButtons[i] = false;
  }
}

bool OvJoyHandler::getButton(unsigned int button)
{
  readDevice();
  if (button == 0 || button > getNumButtons())
    return false;
  std::map<unsigned int, bool>::const_iterator it = myButtons.find(button);
  return it != myButtons.end() && it->second;
}

double OvJoyHandler::getAxis(unsigned int axis) const
{
  if (axis == 0 || axis > getNumAxes())
    return 0.0;
  std::map<unsigned int, int>::const_iterator it = myAxes.find(axis);
  if (it == myAxes.end())
    return 0.0;
  return it->second / AXIS_SCALE;
}

void OvJoyHandler::getRawAxes(int *x, int *y, int *z)
{
  readDevice();
  std::map<unsigned int, int>::const_iterator it;
  // find is used rather than operator[], which would insert missing axes and so raise getNumAxes.
  if (x != nullptr)
    *x = ((it = myAxes.find(1)) != myAxes.end()) ? it->second : 0;
  if (y != nullptr)
    *y = ((it = myAxes.find(2)) != myAxes.end()) ? it->second : 0;
  if (z != nullptr)
    *z = ((it = myAxes.find(3)) != myAxes.end()) ? it->second : 0;
}

namespace
{
// One axis on the handler's own calibration, as a fraction of -1 to 1.
double scaleOwn(int value, int max, int min, int center)
{
  // Each side of the centre has its own span. With centre 10, maximum 110 and minimum -40, a value
  // of 60 gives 50 / 100 = 0.5 and -15 gives -25 / 50 = -0.5. The tests against center avoid
  // dividing by zero when a side has no span, as right after startCalibration.
  if (value > center && max != center)
    return static_cast<double>(value - center) / (max - center);
  if (value <= center && min != center)
    return -static_cast<double>(center - value) / (center - min);
  return 0.0;
}

// One axis on the handler's own calibration times its speed, cut toward 0.
int adjustOwn(int value, int max, int min, int center, int speed)
{
  // The cast cuts, while the driver calibration in getAdjustedAxes rounds: 70 with centre 0,
  // maximum 128 and speed 5 is 2.73, giving 2 here and 3 there.
  if (value > center && max != center)
    return static_cast<int>(static_cast<double>(value - center) /
                            (max - center) * speed);
  if (value <= center && min != center)
    return static_cast<int>(static_cast<double>(center - value) /
                            (center - min) * -speed);
  return 0;
}
} // namespace

void OvJoyHandler::getScaledAxes(double *x, double *y, double *z)
{
  int rawX = 0;
  int rawY = 0;
  int rawZ = 0;
  getRawAxes(&rawX, &rawY, &rawZ);

  double scaledX;
  double scaledY;
  if (myUseOSCal)
  {
    scaledX = rawX / AXIS_SCALE;
    scaledY = rawY / AXIS_SCALE;
  }
  else
  {
    scaledX = scaleOwn(rawX, myMaxX, myMinX, myCenX);
    scaledY = scaleOwn(rawY, myMaxY, myMinY, myCenY);
  }
  if (x != nullptr)
    *x = scaledX;
  if (y != nullptr)
    *y = scaledY;
  // No extremes or centre are kept for z, so it uses the fixed scale under either calibration.
  if (z != nullptr)
    *z = rawZ / AXIS_SCALE;
}

void OvJoyHandler::getAdjustedAxes(int *x, int *y, int *z)
{
  int rawX = 0;
  int rawY = 0;
  int rawZ = 0;
  getRawAxes(&rawX, &rawY, &rawZ);

  int adjX;
  int adjY;
  if (myUseOSCal)
  {
    adjX = OvMath::roundToInt(rawX / AXIS_SCALE * mySpeedX);
    adjY = OvMath::roundToInt(rawY / AXIS_SCALE * mySpeedY);
  }
  else
  {
    adjX = adjustOwn(rawX, myMaxX, myMinX, myCenX, mySpeedX);
    adjY = adjustOwn(rawY, myMaxY, myMinY, myCenY, mySpeedY);
  }
  if (x != nullptr)
    *x = adjX;
  if (y != nullptr)
    *y = adjY;
  if (z != nullptr)
    *z = OvMath::roundToInt(rawZ / AXIS_SCALE * mySpeedZ);
}

void OvJoyHandler::startCalibration()
{
  int x = 0;
  int y = 0;
  getRawAxes(&x, &y);
  myMaxX = myMinX = myCenX = x;
  myMaxY = myMinY = myCenY = y;
}

// Only the centre moves here, so the stick should rest in the middle before this call; extremes
// gathered by readOldDevice since startCalibration stay.
void OvJoyHandler::endCalibration()
{
  int x = 0;
  int y = 0;
  getRawAxes(&x, &y);
  myCenX = x;
  myCenY = y;
}

void OvJoyHandler::getCalibration(int *maxX, int *minX, int *maxY, int *minY,
                                  int *cenX, int *cenY) const
{
  *maxX = myMaxX;
  *minX = myMinX;
  *maxY = myMaxY;
  *minY = myMinY;
  *cenX = myCenX;
  *cenY = myCenY;
}

void OvJoyHandler::setCalibration(int maxX, int minX, int maxY, int minY,
                                  int cenX, int cenY)
{
  myMaxX = maxX;
  myMinX = minX;
  myMaxY = maxY;
  myMinY = minY;
  myCenX = cenX;
  myCenY = cenY;
}

void OvJoyHandler::setSpeeds(int x, int y, int z)
{
  mySpeedX = x;
  mySpeedY = y;
  mySpeedZ = z;
}

void OvJoyHandler::getSpeeds(int *x, int *y, int *z) const
{
  if (x != nullptr)
    *x = mySpeedX;
  if (y != nullptr)
    *y = mySpeedY;
  if (z != nullptr)
    *z = mySpeedZ;
}
