#ifndef OVJOYEVENTSOURCE_H
#define OVJOYEVENTSOURCE_H

#include <stdint.h>

/// One record of the joystick event interface, laid out as the driver writes
/// it: milliseconds, value, type bits, axis or button number. The kernel's
/// own header is kept out of this one: it brings <linux/input.h>, whose KEY_*
/// macros would clash with the key handler's key names.
struct OvJoyEvent
{
  uint32_t time;
  int16_t value;
  uint8_t type;
  uint8_t number;
};

static_assert(sizeof(OvJoyEvent) == 8, "joystick event records are 8 bytes");

/// Where OvJoyHandler gets the records of the joystick event devices from:
/// the devices themselves (OvJoyDeviceEventSource, the default), or a
/// stand-in that a test scripts (a queue of records, a device that comes and
/// goes).
///
/// The handler names a device ("/dev/input/js0"), gets a handle for it and
/// reads records through the handle without waiting until there are none
/// left; a read that finds the device gone reports DEVICE_LOST, after which
/// the handler closes the handle. Used from the handler's thread only.
class OvJoyEventSource
{
public:
  /// The type bits of a record. A record that reports the state found at
  /// open carries INIT_EVENT besides its kind.
  static constexpr uint8_t BUTTON_EVENT = 0x01;
  static constexpr uint8_t AXIS_EVENT = 0x02;
  static constexpr uint8_t INIT_EVENT = 0x80;

  /// What a read found.
  enum ReadResult
  {
    EVENT_READ,  ///< one record was read
    NO_EVENT,    ///< nothing is waiting now
    DEVICE_LOST  ///< the device has gone; the handle is of no more use
  };

  virtual ~OvJoyEventSource();

  /// Opens the named device for reading (and writing when asked) without
  /// blocking; a handle above 0, or -1 when it does not open.
  virtual int openDevice(const char *deviceName, bool isReadWrite) = 0;
  /// Reads one record from an open handle into event.
  virtual ReadResult readEvent(int handle, OvJoyEvent *event) = 0;
  /// Closes a handle that openDevice gave.
  virtual void closeDevice(int handle) = 0;
};

#endif // OVJOYEVENTSOURCE_H
