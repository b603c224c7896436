#ifndef OVDEVICECONNECTION_H
#define OVDEVICECONNECTION_H

#include <map>
#include <string>

#include "OvTime.h"

class OvBasePacket;

/// A byte stream to a device: a serial port, a TCP peer or anything else a
/// robot or sensor is reached through.
///
/// Owners open it with the settings stored beforehand (openSimple) or through
/// the open operation of the concrete class, which returns a numbered result
/// whose text getOpenMessage gives. Reads take a time budget; getTimeRead tells
/// when a byte of the last read arrived, where the connection can know that.
///
/// A connection has no lock: one thread uses it at a time.
class OvDeviceConnection
{
public:
  /// Values of getStatus.
  enum Status
  {
    NEVER_OPENED = 1,
    OPEN = 2,
    OPEN_FAILED = 3,
    CLOSED = 4,
    /// Never set by the connections themselves; left to their owners.
    CLOSED_ON_ERROR = 5
  };

  OvDeviceConnection();
  virtual ~OvDeviceConnection();

  OvDeviceConnection(const OvDeviceConnection &) = delete;
  OvDeviceConnection &operator=(const OvDeviceConnection &) = delete;

  /// Reads up to size bytes, waiting at most msWait milliseconds in all.
  /// Returns the bytes read (0 when none came) or -1.
  virtual int read(char *data, unsigned int size,
                   unsigned int msWait = 0) = 0;
  /// Writes the packet's bytes; a null or empty packet writes nothing and
  /// gives 0.
  virtual int writePacket(OvBasePacket *packet);
  /// Writes up to size bytes; returns the bytes written or -1.
  virtual int write(const char *data, unsigned int size) = 0;
  virtual int getStatus() = 0;
  /// Opens with the stored settings; true on success.
  virtual bool openSimple() = 0;
  virtual bool close() { return false; }
  /// Text of an open result of this connection; never null.
  virtual const char *getOpenMessage(int messageNumber) = 0;
  /// When byte index of the last read arrived.
  virtual OvTime getTimeRead(int index) = 0;
  /// Whether getTimeRead gives real arrival times rather than now.
  virtual bool isTimeStamping() = 0;

  /// Text of a status value, or null for a value that is not one.
  static const char *getStatusMessage(int messageNumber);

protected:
  static void buildStrMap();

  static std::map<int, std::string> ourStrMap;
  static bool ourStrMapInited;
};

#endif // OVDEVICECONNECTION_H
