#ifndef OVJOYHANDLER_H
#define OVJOYHANDLER_H

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "OvTime.h"

class OvJoyEventSource;

/// Reads a joystick through the Linux joystick devices and keeps the latest
/// state of its axes and buttons.
///
/// Axes are held on a scale of -128 to 128, x growing to the right and y (and
/// every further axis) growing forward, and are handed out as fractions of
/// -1 to 1 (getAxis, getScaledAxes), raw (getRawAxes) or multiplied by the
/// speed factors (getAdjustedAxes). Scaling uses either the driver's own
/// calibration or the handler's (startCalibration, endCalibration).
///
/// Two device schemes exist: the event devices "/dev/input/js<n>", which the
/// handler keeps probing so that a joystick plugged in later is found, and
/// the older state device "/dev/js0". The names can be changed for devices
/// that live elsewhere, and the event devices can be read through another
/// source of records (setEventSource), as tests do.
///
/// An event device whose read fails (the joystick was unplugged) is closed:
/// hasJoystick() turns false and the state of every button and axis is
/// forgotten, until an open succeeds again.
///
/// The handler has no lock: its owner polls it from one thread. Reads of the
/// device are spaced at least 5 ms apart; calls in between use the values
/// already read.
class OvJoyHandler
{
public:
  /// useOSCal: take the driver's calibration (true) or the handler's own.
  /// useOldJoystick: read the old state device instead of the event devices.
  explicit OvJoyHandler(bool useOSCal = true, bool useOldJoystick = false);
  ~OvJoyHandler();

  OvJoyHandler(const OvJoyHandler &) = delete;
  OvJoyHandler &operator=(const OvJoyHandler &) = delete;

  /// Opens a device of the chosen scheme; true when one opened.
  bool init();

  /// The library's joystick handler; when there is none yet, one is made
  /// (the driver's calibration, the event devices), initialised and
  /// installed with Orvo::setJoyHandler. It is never deleted.
  static OvJoyHandler *getOrMakeLibraryHandler();

  void setUseOSCalibration(bool useOSCal) { myUseOSCal = useOSCal; }
  bool getUseOSCalibration() const { return myUseOSCal; }
  bool hasJoystick() const { return myInitialized; }
  bool hasZAxis() const { return myHaveZ; }

  /// Reads the device and gives the state of button (1-based); false for 0,
  /// for a number above the count of buttons and for a button not seen.
  bool getButton(unsigned int button);
  /// The stored value of axis (1-based) as a fraction; 0.0 for 0, above the
  /// count of axes or for an axis not seen. Does not read the device.
  double getAxis(unsigned int axis) const;
  /// Reads the device and gives axes 1 to 3 (a missing axis reads 0).
  void getRawAxes(int *x, int *y, int *z = nullptr);
  /// Axes as fractions of -1 to 1 under the chosen calibration.
  void getScaledAxes(double *x, double *y, double *z = nullptr);
  /// Scaled axes multiplied by the speed factors, as ints.
  void getAdjustedAxes(int *x, int *y, int *z = nullptr);
  unsigned int getNumAxes() const { return static_cast<unsigned int>(myAxes.size()); }
  unsigned int getNumButtons() const
  {
    return static_cast<unsigned int>(myButtons.size());
  }

  /// Takes the current x and y as maximum, minimum and centre.
  void startCalibration();
  /// Takes the current x and y as the centre.
  void endCalibration();
  void getCalibration(int *maxX, int *minX, int *maxY, int *minY, int *cenX,
                      int *cenY) const;
  void setCalibration(int maxX, int minX, int maxY, int minY, int cenX,
                      int cenY);

  /// Factors of getAdjustedAxes. They start at 0, so an owner that has not
  /// chosen them gets no motion out of the adjusted axes.
  void setSpeeds(int x, int y, int z = 0);
  void getSpeeds(int *x, int *y, int *z = nullptr) const;

  /// Reads whatever the device has, unless the last read was less than
  /// 5 ms ago.
  void readDevice();

  /// Names of the event devices are this prefix followed by the device
  /// number ("/dev/input/js" by default). Used from the next open on.
  void setEventDevicePrefix(const char *prefix);
  const char *getEventDevicePrefix() const { return myEventDevicePrefix.c_str(); }
  /// The old state device ("/dev/js0" by default). Used from the next init on.
  void setOldDeviceName(const char *name);
  const char *getOldDeviceName() const { return myOldDeviceName.c_str(); }

  /// Reads the event devices through source (not owned) from now on; null
  /// goes back to the devices themselves. A device open through the former
  /// source is closed, so the handler has no joystick until the next open.
  void setEventSource(OvJoyEventSource *source);

protected:
  /// The old device's record: buttons as bits 0 to 3, then x and y.
  struct OldRecord
  {
    int buttons;
    int x;
    int y;
  };

  void readEventDevice();
  void readOldDevice();
  /// Tries to switch to another event device, when it is time to.
  void reopenEventDevice();
  /// Opens the event device of a number; returns its handle or -1.
  int openEventDevice(int number, bool isReadWrite);
  void useEventDevice(int handle);
  /// Closes the event device whose read failed and forgets its state.
  void loseEventDevice();
  void closeDevices();

  int myMaxX;
  int myMinX;
  int myMaxY;
  int myMinY;
  int myCenX;
  int myCenY;
  int mySpeedX;
  int mySpeedY;
  int mySpeedZ;
  bool myHaveZ;
  std::map<unsigned int, int> myAxes;
  std::map<unsigned int, bool> myButtons;
  bool myInitialized;
  bool myUseOSCal;
  bool myUseOld;
  bool myFirstData;
  OvTime myLastDataTime;
  int myJoyNumber;
  char myDeviceName[512];
  OvTime myLastOpenTry;
  OldRecord myOldRecord;
  FILE *myOldJoyDesc;
  int myJoyDevice;

  std::string myEventDevicePrefix;
  std::string myOldDeviceName;
  /// The name of the event device open now; empty when none is.
  std::string myOpenDeviceName;

  /// The devices themselves, used unless another source was set.
  std::unique_ptr<OvJoyEventSource> myDeviceSource;
  /// Where the event devices are read; myDeviceSource or a source set.
  OvJoyEventSource *myEventSource;
};

#endif // OVJOYHANDLER_H
