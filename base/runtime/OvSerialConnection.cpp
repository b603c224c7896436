/*
 * Drives a serial port through a non-blocking descriptor and termios. Opening sets raw mode, then
 * applies the stored baud rate and flow control through the same setters callers use; after that,
 * read and write work directly on the descriptor. Two fields carry the state: myStatus decides
 * whether a setter touches the device or just stores its value, while myPort, -1 when there is no
 * port, decides whether read and write may proceed.
 */
#include "OvSerialConnection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "OvLog.h"
#include "OvUtil.h"

namespace
{
const char *DEFAULT_PORT = "/dev/ttyS0";

#ifdef __linux__
// Requests of a serial driver that records when each byte arrived; ordinary
// drivers refuse them. The tty request numbers around them are unused by
// the kernel, so asking is harmless there; elsewhere we do not ask at all.
const unsigned long TIOSTARTTIMESTAMP = 0x5481;
const unsigned long TIOGETTIMESTAMP = 0x5480;
#endif

// Rates the port accepts and their terminal speed codes.
struct BaudEntry
{
  int rate;
  speed_t code;
};

// rateToBaud and baudToRate both search this table, so one new entry serves both directions.
const BaudEntry BAUD_TABLE[] = {
    {300, B300},     {1200, B1200},   {1800, B1800},   {2400, B2400},
    {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};
} // namespace

OvSerialConnection::OvSerialConnection()
  : myTakingTimeStamps(false),
    myPortName("none"),
    myBaudRate(9600),
    myStatus(NEVER_OPENED),
    myHardwareControl(false),
    myPort(-1)
{
  myStrMap[OPEN_COULD_NOT_OPEN_PORT] = "Could not open serial port.";
  myStrMap[OPEN_COULD_NOT_SET_UP_PORT] = "Could not set up serial port.";
  myStrMap[OPEN_INVALID_BAUD_RATE] =
      "Baud rate invalid, could not set baud on serial port.";
  myStrMap[OPEN_COULD_NOT_SET_BAUD] = "Could not set baud rate on serial port.";
  myStrMap[OPEN_ALREADY_OPEN] = "Serial port already open.";
}

OvSerialConnection::~OvSerialConnection()
{
  if (myPort != -1)
    close();
}

void OvSerialConnection::setPort(const char *port)
{
  // Changes just the stored name; a port that is already open keeps its descriptor.
  myPortName = (port == nullptr) ? DEFAULT_PORT : port;
}

int OvSerialConnection::open(const char *port)
{
  setPort(port);
  return openConfigured();
}

bool OvSerialConnection::openSimple() { return openConfigured() == 0; }

// Opens the device, then configures it in a fixed order: raw mode, baud rate, flow control. Any
// failure after the device has been opened closes it again, so no half-configured port stays
// behind.
int OvSerialConnection::openConfigured()
{
  if (myStatus == OPEN)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::open: Serial port already open");
    return OPEN_ALREADY_OPEN;
  }

  OvLog::log(OvLog::Verbose,
             "OvSerialConnection::open: Connecting to serial port '%s'",
             myPortName.c_str());

  // O_NOCTTY: a port must never become our controlling terminal, or a carrier
  // drop would hang the whole process up.
  myPort = OvUtil::open(myPortName.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY, true);
  if (myPort < 0)
  {
    // close and the destructor recognise a missing port by -1 exactly.
    myPort = -1;
    OvLog::log(OvLog::Terse,
               "OvSerialConnection::open: Could not open serial port '%s'",
               myPortName.c_str());
    return OPEN_COULD_NOT_OPEN_PORT;
  }

  struct termios tio;
  if (tcgetattr(myPort, &tio) != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvSerialConnection::open: Could not get port data to set up port");
    close();
    // Set after close, which itself sets myStatus to CLOSED and would overwrite the failure.
    myStatus = OPEN_FAILED;
    return OPEN_COULD_NOT_SET_UP_PORT;
  }

  // Raw bytes both ways: the devices speak binary protocols.
  tio.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  // With these left on, the terminal layer could alter binary data: ICRNL turns byte 13 into 10,
  // and IXON swallows 17 and 19 as start and stop marks.
  tio.c_iflag &= ~(BRKINT | INPCK | ISTRIP | ICRNL | IXON);
  // CSIZE masks the whole character-size field, so it is cleared before CS8 is put in.
  tio.c_cflag &= ~(CSIZE | PARENB);
  tio.c_cflag |= CS8;
  tio.c_oflag &= ~OPOST;
  // With both at zero a system read returns at once with whatever has arrived; the waiting is left
  // to poll in read.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(myPort, TCSAFLUSH, &tio) != 0)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::open: Could not set up port");
    close();
    myStatus = OPEN_FAILED;
    return OPEN_COULD_NOT_SET_UP_PORT;
  }

  // Must come before setBaud and setHardwareControl: while the status is not OPEN they merely
  // store their value and return true, and the port would keep its old settings.
  myStatus = OPEN;

  // Checked apart from setBaud, whose plain false could not tell an unsupported rate from a
  // refusal by the port.
  if (rateToBaud(myBaudRate) == -1)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::open: Invalid baud rate.");
    close();
    myStatus = OPEN_FAILED;
    return OPEN_INVALID_BAUD_RATE;
  }

  if (!setBaud(myBaudRate))
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::open: Could not set baud rate.");
    close();
    myStatus = OPEN_FAILED;
    return OPEN_COULD_NOT_SET_BAUD;
  }

  if (!setHardwareControl(myHardwareControl))
  {
    OvLog::log(OvLog::Terse,
               "OvSerialConnection::open: Could not set hardware control.");
    close();
    myStatus = OPEN_FAILED;
    return OPEN_COULD_NOT_SET_UP_PORT;
  }

  OvLog::log(OvLog::Verbose,
             "OvSerialConnection::open: Successfully opened and configured serial port '%s'.",
             myPortName.c_str());
  return 0;
}

bool OvSerialConnection::close()
{
  // The status becomes CLOSED in every case, even when no port was open or the system close fails.
  myStatus = CLOSED;
  if (myPort == -1)
    return true;

  const bool closed = (::close(myPort) == 0);
  if (closed)
    OvLog::log(OvLog::Verbose,
               "OvSerialConnection::close: Successfully closed serial port.");
  else
    OvLog::log(OvLog::Verbose,
               "OvSerialConnection::close: Unsuccessfully closed serial port.");
  // Dropped even after a failed close: Linux frees the descriptor anyway, and closing the same
  // number again could hit a file opened since.
  myPort = -1;
  return closed;
}

// The code is a terminal constant, not the rate itself: 9600 gives B9600, while 14400 is not in
// the table and gives -1.
int OvSerialConnection::rateToBaud(int rate)
{
  for (const BaudEntry &entry : BAUD_TABLE)
    if (entry.rate == rate)
      return static_cast<int>(entry.code);
  OvLog::log(OvLog::Terse,
             "OvSerialConnection::rateToBaud: Did not know baud for rate %d.", rate);
  return -1;
}

int OvSerialConnection::baudToRate(int baud)
{
  for (const BaudEntry &entry : BAUD_TABLE)
    if (static_cast<int>(entry.code) == baud)
      return entry.rate;
  OvLog::log(OvLog::Terse,
             "OvSerialConnection:baudToRate: Did not know rate for baud.");
  return -1;
}

bool OvSerialConnection::setBaud(int rate)
{
  // Stored before any check, so a closed port accepts an unsupported rate here and openConfigured
  // reports it later as OPEN_INVALID_BAUD_RATE.
  myBaudRate = rate;
  // A closed port takes the rate at the next open.
  if (myStatus != OPEN)
    return true;

  const int baud = rateToBaud(myBaudRate);
  if (baud == -1)
    return false;

  struct termios tio;
  if (tcgetattr(myPort, &tio) != 0)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::setBaud: Could not get port data.");
    return false;
  }
  if (cfsetospeed(&tio, static_cast<speed_t>(baud)) != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvSerialConnection::setBaud: Could not set output baud rate on termios struct.");
    return false;
  }
  if (cfsetispeed(&tio, static_cast<speed_t>(baud)) != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvSerialConnection::setBaud: Could not set input baud rate on termios struct.");
    return false;
  }
  // TCSAFLUSH waits until written bytes have gone out and discards input not yet read, so changing
  // the rate of an open port loses bytes still waiting.
  if (tcsetattr(myPort, TCSAFLUSH, &tio) != 0)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::setBaud: Could not set baud rate.");
    return false;
  }

  // The request carries the rate, so it is repeated after each change. A refusal by the driver
  // does not make setBaud fail.
  startTimeStamping();
  return true;
}

bool OvSerialConnection::setHardwareControl(bool hardwareControl)
{
  myHardwareControl = hardwareControl;
  if (myStatus != OPEN)
    return true;

  // The current settings are read first so that raw mode and speed survive; just the CRTSCTS bit
  // changes.
  struct termios tio;
  bool ok = (tcgetattr(myPort, &tio) == 0);
  if (ok)
  {
    if (myHardwareControl)
      tio.c_cflag |= CRTSCTS;
    else
      tio.c_cflag &= ~CRTSCTS;
    ok = (tcsetattr(myPort, TCSAFLUSH, &tio) == 0);
  }
  if (!ok)
  {
    OvLog::log(OvLog::Terse,
               "OvSerialConnection::setHardwareControl: Could not set hardware control.");
    return false;
  }
  return true;
}

void OvSerialConnection::startTimeStamping()
{
#ifdef __linux__
  // A refusal also clears an earlier true, which sends getTimeRead back to the time of the call.
  myTakingTimeStamps =
      (myPort >= 0 && ::ioctl(myPort, TIOSTARTTIMESTAMP, myBaudRate) == 0);
#else
  myTakingTimeStamps = false;
#endif
}

OvTime OvSerialConnection::getTimeRead(int index)
{
  OvTime now;
#ifdef __linux__
  if (!myTakingTimeStamps || myPort <= 0)
    return now;

  // In: the byte's index; out: seconds and microseconds of its arrival.
  int timeStamp[2] = {index, 0};
  if (::ioctl(myPort, TIOGETTIMESTAMP, timeStamp) != 0)
    return now;

  OvTime arrival;
  arrival.setSec(timeStamp[0]);
  // Microseconds are cut down to whole milliseconds: 250999 becomes 250.
  arrival.setMSec(timeStamp[1] / 1000);
  return arrival;
#else
  return now;
#endif
}

int OvSerialConnection::getModemBits()
{
  int bits = 0;
  if (::ioctl(myPort, TIOCMGET, &bits) != 0)
  {
    std::perror("ioctl: TIOCMGET");
    return 0;
  }
  return bits;
}

// Each of these four asks the driver afresh, so two lines read one after the other may reflect
// different moments.
bool OvSerialConnection::getCTS() { return (getModemBits() & TIOCM_CTS) != 0; }
bool OvSerialConnection::getDSR() { return (getModemBits() & TIOCM_DSR) != 0; }
bool OvSerialConnection::getDCD() { return (getModemBits() & TIOCM_CD) != 0; }
bool OvSerialConnection::getRing() { return (getModemBits() & TIOCM_RI) != 0; }

const char *OvSerialConnection::getOpenMessage(int messageNumber)
{
  std::map<int, std::string>::const_iterator it = myStrMap.find(messageNumber);
  if (it == myStrMap.end())
    return "";
  return it->second.c_str();
}

// Collects bytes until size is reached or msWait has passed, and returns the count so far, which
// may be 0 or short; -1 means there is no port. With size 10 and msWait 100, if 4 bytes come after
// 30 ms, the loop waits up to 70 ms more for the other 6 and otherwise returns 4.
int OvSerialConnection::read(char *data, unsigned int size, unsigned int msWait)
{
  if (myPort < 0)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::read:  Connection invalid.");
    return -1;
  }

  OvTime deadline;
  deadline.addMsec(msWait);

  unsigned int bytesRead = 0;
  while (bytesRead < size)
  {
    // Worked out anew on each pass, so the limit covers the whole call and not each chunk. A
    // negative value must not reach poll, which would take it as waiting without end.
    const int timeLeft = deadline.mSecTo();
    if (timeLeft < 0)
      break;

    struct pollfd pfd;
    pfd.fd = myPort;
    pfd.events = POLLIN;
    pfd.revents = 0;
    // A timeout (0) and a failed poll (-1) both end the read with what has been collected.
    if (::poll(&pfd, 1, timeLeft) <= 0)
      break;

    const ssize_t n = ::read(myPort, data + bytesRead, size - bytesRead);
    if (n == -1)
    {
      OvLog::log(OvLog::Terse, "OvSerialConnection::read:  Blocking read failed.");
      break;
    }
    bytesRead += static_cast<unsigned int>(n);
  }
  return static_cast<int>(bytesRead);
}

int OvSerialConnection::write(const char *data, unsigned int size)
{
  if (myPort < 0)
  {
    OvLog::log(OvLog::Terse, "OvSerialConnection::write: Connection invalid.");
    return -1;
  }

  // The system may take fewer bytes than asked; that short count is returned as it is, and sending
  // the rest is up to the caller.
  int n = static_cast<int>(::write(myPort, data, size));
  if (n != -1)
    return n;

  if (errno == EAGAIN)
  {
    // The driver's buffer was full for a moment; one more try.
    usleep(10);
    n = static_cast<int>(::write(myPort, data, size));
    if (n >= 0)
      return n;
  }

  // Saved first, because the logging call may change errno before the text is printed.
  const int err = errno;
  OvLog::log(OvLog::Terse, "OvSerialConnection::write: Error on writing.");
  std::fprintf(stderr, "OvSerialConnection::write: %s\n", std::strerror(err));
  return n;
}
