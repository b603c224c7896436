#ifndef OVSERIALCONNECTION_H
#define OVSERIALCONNECTION_H

#include <map>
#include <string>

#include "OvDeviceConnection.h"

/// A serial port driven through termios: raw eight-bit bytes, no parity, a
/// chosen baud rate and optional RTS/CTS flow control. Also reports the modem
/// lines (the carrier-detect line serves as a talk button).
///
/// Baud rate and flow control may be set before opening and are kept across
/// close and open. Where the serial driver offers per-byte arrival times they
/// are switched on whenever the baud rate is set; an ordinary driver refuses
/// them and getTimeRead gives the time of the call.
class OvSerialConnection : public OvDeviceConnection
{
public:
  /// Results of open and openConfigured; getOpenMessage gives their texts.
  enum Open
  {
    OPEN_COULD_NOT_OPEN_PORT = 1,
    OPEN_COULD_NOT_SET_UP_PORT = 2,
    OPEN_INVALID_BAUD_RATE = 3,
    OPEN_COULD_NOT_SET_BAUD = 4,
    OPEN_ALREADY_OPEN = 5
  };

  OvSerialConnection();
  /// Closes the port when it is open.
  ~OvSerialConnection() override;

  /// Sets the port name (null for "/dev/ttyS0") and opens it.
  int open(const char *port = nullptr);
  /// Opens the named port with the stored baud rate and flow control.
  /// Returns 0 or one of the Open results.
  int openConfigured();
  void setPort(const char *port = nullptr);
  const char *getPort() const { return myPortName.c_str(); }

  /// Stores the rate and applies it when the port is open.
  bool setBaud(int rate);
  int getBaud() const { return myBaudRate; }
  /// Stores the flag and applies it when the port is open.
  bool setHardwareControl(bool hardwareControl);
  bool getHardwareControl() const { return myHardwareControl; }

  // Modem lines; false when the driver cannot report them.
  bool getCTS();
  bool getDSR();
  bool getDCD();
  bool getRing();

  /// Terminal speed code of a baud rate, -1 for a rate not supported.
  int rateToBaud(int rate);
  /// Baud rate of a terminal speed code, -1 for an unknown code.
  int baudToRate(int baud);

  bool openSimple() override;
  int read(char *data, unsigned int size, unsigned int msWait = 0) override;
  int write(const char *data, unsigned int size) override;
  int getStatus() override { return myStatus; }
  bool close() override;
  const char *getOpenMessage(int messageNumber) override;
  OvTime getTimeRead(int index) override;
  bool isTimeStamping() override { return myTakingTimeStamps; }

protected:
  /// Asks the driver for per-byte arrival times at the current baud rate.
  void startTimeStamping();
  /// The modem-line bits, or 0 (after printing the error) when unknown.
  /// Virtual so that a test can stand in for a line a pseudo-terminal
  /// cannot raise.
  virtual int getModemBits();

  bool myTakingTimeStamps;
  std::map<int, std::string> myStrMap;
  std::string myPortName;
  int myBaudRate;
  int myStatus;
  bool myHardwareControl;
  int myPort;
};

#endif // OVSERIALCONNECTION_H
