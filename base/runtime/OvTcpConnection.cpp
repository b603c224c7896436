/*
 * Carries a device's byte stream over a TCP socket and keeps a status that gates the traffic.
 * Opening connects the socket, switches it to non-blocking and sets the status to OPEN; read and
 * write refuse to work in any other status. A failed write closes the connection, while a failed
 * read leaves it open.
 */
#include "OvTcpConnection.h"

#include "OvLog.h"
#include "OvSocket.h"

OvTcpConnection::OvTcpConnection()
  : myOwnSocket(true),
    mySocket(new OvSocket()),
    myStatus(NEVER_OPENED),
    myPortNum(0)
{
  myStrMap[OPEN_NET_FAIL] = "Network failed.";
  myStrMap[OPEN_BAD_HOST] = "Could not find host.";
  myStrMap[OPEN_NO_ROUTE] = "No route to host.";
  myStrMap[OPEN_CON_REFUSED] = "Connection refused.";
}

OvTcpConnection::~OvTcpConnection()
{
  if (myOwnSocket)
    delete mySocket;
}

void OvTcpConnection::setSocket(OvSocket *sock)
{
  if (myOwnSocket)
    delete mySocket;
  // The status is left as it was, so read and write follow the old one until setStatus or an open
  // changes it.
  mySocket = sock;
  myOwnSocket = false;
}

void OvTcpConnection::setPort(const char *host, int port)
{
  myHostName = (host == nullptr) ? "localhost" : host;
  myPortNum = port;
}

int OvTcpConnection::open(const char *host, int port)
{
  setPort(host, port);
  return openConfigured();
}

bool OvTcpConnection::openSimple() { return openConfigured() == 0; }

int OvTcpConnection::openConfigured()
{
  OvSocket::init();
  if (mySocket->connect(myHostName.c_str(), myPortNum, OvSocket::TCP, nullptr))
  {
    myStatus = OPEN;
    // Set only after the connect, which therefore blocks until it completes; from here on read
    // does its waiting through the time it passes to the socket.
    mySocket->setNonBlock();
    mySocket->setNoDelay(true);
    return 0;
  }

  myStatus = OPEN_FAILED;
  switch (mySocket->getError())
  {
  case OvSocket::ERR_NETWORK:
    return OPEN_NET_FAIL;
  case OvSocket::ERR_OWN_HOST:
    return OPEN_BAD_HOST;
  case OvSocket::ERR_NO_ROUTE:
    return OPEN_NO_ROUTE;
  case OvSocket::ERR_REFUSED:
    return OPEN_CON_REFUSED;
  case OvSocket::ERR_NONE:
    // The socket leaves the code at 0 when the host name could not be looked
    // up.
    OvLog::log(OvLog::Terse, "OvTcpConnection::open: No error!\n");
    return -1;
  default:
    return -1;
  }
}

bool OvTcpConnection::close()
{
  // The status changes whatever the socket's close returns; the socket object stays for the next
  // open.
  myStatus = CLOSED;
  return mySocket->close();
}

const char *OvTcpConnection::getOpenMessage(int messageNumber)
{
  std::map<int, std::string>::const_iterator it = myStrMap.find(messageNumber);
  if (it == myStrMap.end())
    return "";
  return it->second.c_str();
}

OvTime OvTcpConnection::getTimeRead(int index) { return OvTime(); }

int OvTcpConnection::read(char *data, unsigned int size, unsigned int msWait)
{
  if (myStatus != OPEN)
  {
    OvLog::log(OvLog::Terse,
               "OvTcpConnection::read: Attempt to use port that is not open.");
    return -1;
  }

  OvTime deadline;
  deadline.addMsec(msWait);

  unsigned int bytesRead = 0;
  // One read at least, so that a budget of 0 still takes what is waiting.
  do
  {
    int timeLeft = deadline.mSecTo();
    // A negative rest would turn into a huge wait in the unsigned cast below.
    if (timeLeft < 0)
      timeLeft = 0;
    // Each pass asks for what is still missing within the time left: with size 10 and msWait 100,
    // 4 bytes after 30 ms leave a read of 6 bytes with about 70 ms.
    const int n = mySocket->read(data + bytesRead, size - bytesRead,
                                 static_cast<unsigned int>(timeLeft));
    // A failed read adds nothing, so the result is the count gathered so far, 0 included, and not
    // -1.
    if (n != -1)
      bytesRead += static_cast<unsigned int>(n);
  } while (bytesRead < size && deadline.mSecTo() > 0);
  return static_cast<int>(bytesRead);
}

int OvTcpConnection::write(const char *data, unsigned int size)
{
  if (myStatus != OPEN)
  {
    OvLog::log(OvLog::Terse,
               "OvTcpConnection::write: Attempt to use port that is not open.");
    return -1;
  }

  const int n = mySocket->write(data, size);
  if (n == -1)
  {
    OvLog::log(OvLog::Terse,
               "OvTcpConnection::write: Write failed, closing connection.");
    close();
    return -1;
  }
  // May be less than size, or 0 when the socket can take nothing now; the caller sends the rest.
  return n;
}
