#include "OvNetPacketReceiverTcp.h"

#include <errno.h>
#include <poll.h>

#include "OvLog.h"
#include "OvSocket.h"

OvNetPacketReceiverTcp::OvNetPacketReceiverTcp()
  : myState(STATE_SYNC1), myProcessPacketCB(nullptr), myQuiet(false),
    mySocket(nullptr), myPacket(OvNetPacket::MAX_BUFFER_SIZE), myReadBuff(),
    myReadCount(0), myLength(0), mySync1(0x0F), mySync2(0x0C)
{
}

OvNetPacketReceiverTcp::~OvNetPacketReceiverTcp() {}

void OvNetPacketReceiverTcp::setLoggingPrefix(const char *prefix)
{
  myLoggingPrefix = (prefix != nullptr) ? prefix : "";
}

bool OvNetPacketReceiverTcp::readData()
{
  const char *prefix = myLoggingPrefix.c_str();
  while (true)
  {
    const int ret = readPacket(100);
    if (ret == RET_GOOD_PACKET)
    {
      if (myProcessPacketCB != nullptr)
      {
        myPacket.setPacketSource(OvNetPacket::TCP);
        myProcessPacketCB->invoke(&myPacket, true);
      }
    }
    else if (ret == RET_BAD_PACKET)
    {
      continue;
    }
    else if (ret == RET_CONN_CLOSED)
    {
      if (!myQuiet)
        OvLog::log(OvLog::Terse, "%sConnection to %s closed", prefix,
                   mySocket != nullptr ? mySocket->getIpString() : "");
      return false;
    }
    else if (ret == RET_FAILED_READ)
    {
      const int err = errno;
      if (err == EAGAIN || err == EWOULDBLOCK)
        return true;
      if (!myQuiet)
      {
        OvLog::log(OvLog::Terse, "%sFailed on read TCP, error %d", prefix, err);
        OvLog::log(OvLog::Terse, "%sFailed on the tcp read", prefix);
      }
      return false;
    }
    else if (ret == RET_TIMED_OUT)
    {
      if (!myQuiet)
        OvLog::log(OvLog::Terse, "%sReadTcp timed out", prefix);
      return true;
    }
    else
    {
      if (!myQuiet)
        OvLog::log(OvLog::Terse, "%sOvNetPacketReceiverTcp: bad Ret value %d",
                   prefix, ret);
      return false;
    }
  }
}

int OvNetPacketReceiverTcp::readPacket(int msWait)
{
  const char *prefix = myLoggingPrefix.c_str();
  OvTime deadline;
  deadline.addMsec(msWait);

  if (mySocket == nullptr)
  {
    errno = ENOTCONN;
    return RET_FAILED_READ;
  }

  while (true)
  {
    if (myState != STATE_DATA)
    {
      unsigned char c = 0;
      const int n = mySocket->read(&c, 1, 0);
      if (n == 0)
        return RET_CONN_CLOSED;
      if (n < 0)
      {
        if (myState == STATE_SYNC1)
          return RET_FAILED_READ;
        // Inside a header: the rest of it is usually on its way. Wait for it
        // within the budget rather than spin; the state stays, so the next
        // call goes on with the same packet.
        const int left = deadline.mSecTo();
        if (left <= 0)
          return RET_TIMED_OUT;
        struct pollfd pfd;
        pfd.fd = mySocket->getFD();
        pfd.events = POLLIN;
        pfd.revents = 0;
        ::poll(&pfd, 1, left);
        continue;
      }

      switch (myState)
      {
      case STATE_SYNC1:
        if (c == mySync1)
        {
          myPacket.empty();
          myPacket.setLength(0);
          myPacket.uByteToBuf(c);
          myState = STATE_SYNC2;
        }
        else
        {
          OvLog::log(OvLog::Verbose, "%sBad char in sync1 %d", prefix, c);
          return RET_BAD_PACKET;
        }
        break;
      case STATE_SYNC2:
        if (c == mySync2)
        {
          myPacket.uByteToBuf(c);
          myState = STATE_LENGTH1;
        }
        else
        {
          OvLog::log(OvLog::Verbose, "%sBad char in sync2 %d, returning to sync1",
                     prefix, c);
          myState = STATE_SYNC1;
          return RET_BAD_PACKET;
        }
        break;
      case STATE_LENGTH1:
        myLength = c;
        myPacket.uByteToBuf(c);
        myState = STATE_LENGTH2;
        break;
      case STATE_LENGTH2:
        myLength += c * 256;
        myPacket.uByteToBuf(c);
        myReadCount = 0;
        myState = STATE_DATA;
        break;
      default:
        break;
      }
    }
    else
    {
      const int minLength = myPacket.getLength() + myPacket.getFooterLength();
      if (myLength > OvNetPacket::MAX_LENGTH || myLength < minLength)
      {
        if (!myQuiet)
          OvLog::log(OvLog::Normal,
                     "%sOvNetPacketReceiverTcp::readPacket: bad packet length, "
                     "it is %d which is more than max length of %d bytes or "
                     "less than the minimum %d",
                     prefix, myLength, static_cast<int>(OvNetPacket::MAX_LENGTH),
                     minLength);
        myState = STATE_SYNC1;
        return RET_BAD_PACKET;
      }

      const int rest = myLength - 4;
      if (myReadCount < rest)
      {
        const int n = mySocket->read(&myReadBuff[myReadCount],
                                     static_cast<size_t>(rest - myReadCount), 0);
        if (n == 0)
          return RET_CONN_CLOSED;
        if (n < 0)
          return RET_FAILED_READ;
        myReadCount += n;
      }
      if (myReadCount > rest)
      {
        if (!myQuiet)
          OvLog::log(OvLog::Terse, "%sRead is greater than it should be at %d > %d",
                     prefix, myReadCount, rest);
      }
      else if (myReadCount == rest)
      {
        myPacket.dataToBuf(myReadBuff, rest);
        if (myPacket.verifyCheckSum())
        {
          myPacket.resetRead();
          myState = STATE_SYNC1;
          return RET_GOOD_PACKET;
        }
        myPacket.resetRead();
        OvLog::log(OvLog::Normal,
                   "%sOvNetPacketReceiverTcp::receivePacket: bad packet, bad "
                   "checksum on packet %d",
                   prefix, myPacket.getCommand());
        myState = STATE_SYNC1;
        return RET_BAD_PACKET;
      }
    }

    if (deadline.mSecTo() <= 0 && myState == STATE_SYNC1)
      return RET_TIMED_OUT;
  }
}
