#include "OvNetPacketReceiverTcp.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "OvLog.h"
#include "OvSocket.h"

OvNetPacketReceiverTcp::OvNetPacketReceiverTcp()
  : myState(STATE_SYNC1), myProcessPacketCB(nullptr), myQuiet(false),
    mySocket(nullptr), myPacket(OvNetPacket::MAX_BUFFER_SIZE),
    myReadCount(0), myInBuff(new char[IN_BUFFER_SIZE]), myInPos(0), myInEnd(0),
    myLength(0), mySync1(0x0F), mySync2(0x0C)
{
  // myReadBuff is left as it comes: only the bytes copied into it are read,
  // and filling it would make 32 KB of every connection resident for nothing.
}

void OvNetPacketReceiverTcp::setSocket(OvSocket *socket)
{
  if (socket != mySocket)
  {
    myInPos = 0;
    myInEnd = 0;
  }
  mySocket = socket;
}

int OvNetPacketReceiverTcp::fillInBuffer()
{
  if (myInPos < myInEnd)
    return myInEnd - myInPos;
  myInPos = 0;
  myInEnd = 0;
  const int n = mySocket->read(myInBuff.get(), IN_BUFFER_SIZE, 0);
  if (n > 0)
    myInEnd = n;
  return n;
}

OvNetPacketReceiverTcp::~OvNetPacketReceiverTcp() {}

void OvNetPacketReceiverTcp::setLoggingPrefix(const char *prefix)
{
  myLoggingPrefix = (prefix != nullptr) ? prefix : "";
}

inline int OvNetPacketReceiverTcp::takeBufferedPacket()
{
  // A whole good-looking packet already buffered is taken in one step; it
  // ends exactly as the byte-wise path of readPacket would. Anything else
  // (junk, a bad length, a packet not all there yet) goes the byte-wise way.
  if (myState != STATE_SYNC1 || myInEnd - myInPos < 4)
    return -1;
  const unsigned char *in = reinterpret_cast<const unsigned char *>(&myInBuff[myInPos]);
  const int length = in[2] + in[3] * 256;
  if (in[0] != mySync1 || in[1] != mySync2 || length > OvNetPacket::MAX_LENGTH ||
      length < 4 + OvNetPacket::FOOTER_LENGTH || myInEnd - myInPos < length)
    return -1;
  // Its checksum checked where it lies (as verifyCheckSum judges it: a
  // packet too short for a header and a checksum never holds one), then
  // taken whole, and handed out or refused.
  const bool good = length - OvNetPacket::FOOTER_LENGTH >= myPacket.getHeaderLength() &&
                    OvNetPacket::checksumHolds(in, length);
  myPacket.takeWireBytes(&myInBuff[myInPos], length);
  myInPos += length;
  myLength = length;
  myReadCount = length - 4;
  if (good)
    return RET_GOOD_PACKET;
  return refuseBadChecksum();
}

int OvNetPacketReceiverTcp::finishPacket()
{
  myState = STATE_SYNC1;
  const bool good = myPacket.verifyCheckSum();
  myPacket.resetRead();
  if (good)
    return RET_GOOD_PACKET;
  return refuseBadChecksum();
}

int OvNetPacketReceiverTcp::refuseBadChecksum()
{
  OvLog::log(OvLog::Normal,
             "%sOvNetPacketReceiverTcp::receivePacket: bad packet, bad "
             "checksum on packet %d",
             myLoggingPrefix.c_str(), myPacket.getCommand());
  return RET_BAD_PACKET;
}

bool OvNetPacketReceiverTcp::readData()
{
  const char *prefix = myLoggingPrefix.c_str();
  myIsStopRequested = false;
  while (true)
  {
    // Whole packets already buffered are taken here, without the set-up of
    // a readPacket call each; readPacket does the same for them. A handler
    // may close the socket: its buffered bytes are then left to readPacket,
    // which drops them and reports the close.
    int ret = -1;
    if (mySocket != nullptr && mySocket->getFD() != -1)
      ret = takeBufferedPacket();
    if (ret < 0)
      ret = readPacket(100);
    if (ret == RET_GOOD_PACKET)
    {
      if (myProcessPacketCB != nullptr)
      {
        myPacket.setPacketSource(OvNetPacket::TCP);
        myProcessPacketCB->invoke(&myPacket, true);
      }
      if (myIsStopRequested)
      {
        myIsStopRequested = false;
        return true;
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
  // The time budget is only looked at once the socket has nothing more to
  // give, so the clock is read then rather than for every packet. Until that
  // point the call has not waited, so the budget is the same.
  std::optional<OvTime> deadline;
  auto msLeft = [&deadline, msWait]() {
    if (!deadline)
    {
      deadline.emplace();
      deadline->addMsec(msWait);
    }
    return deadline->mSecTo();
  };

  if (mySocket == nullptr)
  {
    errno = ENOTCONN;
    return RET_FAILED_READ;
  }

  while (true)
  {
    // Bytes buffered from a socket that was closed meanwhile (a handler may
    // close the connection) are dropped: reading then reports the close.
    if (myInPos < myInEnd && mySocket->getFD() == -1)
    {
      myInPos = 0;
      myInEnd = 0;
    }

    const int buffered = takeBufferedPacket();
    if (buffered >= 0)
      return buffered;

    if (myState != STATE_DATA)
    {
      const int n = fillInBuffer();
      if (n == 0)
        return RET_CONN_CLOSED;
      if (n < 0)
      {
        if (myState == STATE_SYNC1)
          return RET_FAILED_READ;
        // Inside a header: the rest of it is usually on its way. Wait for it
        // within the budget rather than spin; the state stays, so the next
        // call goes on with the same packet.
        const int left = msLeft();
        if (left <= 0)
          return RET_TIMED_OUT;
        struct pollfd pfd;
        pfd.fd = mySocket->getFD();
        pfd.events = POLLIN;
        pfd.revents = 0;
        ::poll(&pfd, 1, left);
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(myInBuff[myInPos++]);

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
      // The common case: the whole body is in the input buffer and goes
      // straight into the packet.
      const char *body = myReadBuff;
      if (myReadCount == 0 && myInEnd - myInPos >= rest)
      {
        body = &myInBuff[myInPos];
        myInPos += rest;
        myReadCount = rest;
      }
      else if (myReadCount < rest)
      {
        const int n = fillInBuffer();
        if (n == 0)
          return RET_CONN_CLOSED;
        if (n < 0)
          return RET_FAILED_READ;
        const int take = std::min(rest - myReadCount, myInEnd - myInPos);
        std::memcpy(&myReadBuff[myReadCount], &myInBuff[myInPos], static_cast<size_t>(take));
        myInPos += take;
        myReadCount += take;
      }
      if (myReadCount > rest)
      {
        if (!myQuiet)
          OvLog::log(OvLog::Terse, "%sRead is greater than it should be at %d > %d",
                     prefix, myReadCount, rest);
      }
      else if (myReadCount == rest)
      {
        myPacket.dataToBuf(body, rest);
        return finishPacket();
      }
    }

    if (myState == STATE_SYNC1 && msLeft() <= 0)
      return RET_TIMED_OUT;
  }
}
