#include "OvNetPacketSenderTcp.h"

#include <errno.h>

#include <algorithm>
#include <cstring>

#include "OvLog.h"
#include "OvSocket.h"

OvNetPacketSenderTcp::OvNetPacketSenderTcp()
  : myDebugLogging(false), myLogLevel(OvLog::Verbose), mySocket(nullptr),
    myPacket(nullptr), myAlreadySent(0), myBuf(nullptr), myLength(0),
    myBackupTimeout(-1)
{
  myDataMutex.setLogName("OvNetPacketSenderTcp::myDataMutex");
  myLastGoodSend.setToNow();
}

OvNetPacketSenderTcp::~OvNetPacketSenderTcp()
{
  int count = 0;
  long bytes = 0;
  if (myPacket != nullptr)
  {
    ++count;
    bytes += myPacket->getLength();
    delete myPacket;
    myPacket = nullptr;
  }
  for (OvNetPacket *packet : myPacketList)
  {
    ++count;
    bytes += packet->getLength();
    delete packet;
  }
  myPacketList.clear();
  for (OvNetPacket *packet : mySparePackets)
    delete packet;
  mySparePackets.clear();
  if (count > 0)
    OvLog::log(OvLog::Normal, "Deleted %d packets of %d bytes", count,
               static_cast<int>(bytes));
}

void OvNetPacketSenderTcp::setSocket(OvSocket *socket)
{
  myDataMutex.lock();
  mySocket = socket;
  myDataMutex.unlock();
}

void OvNetPacketSenderTcp::setLoggingPrefix(const char *prefix)
{
  myLoggingPrefix = (prefix != nullptr) ? prefix : "";
}

void OvNetPacketSenderTcp::setDebugLogging(bool debugLogging)
{
  myDebugLogging = debugLogging;
  myLogLevel = debugLogging ? OvLog::Normal : OvLog::Verbose;
}

void OvNetPacketSenderTcp::setBackupTimeout(double minutes)
{
  myBackupTimeout = minutes;
}

void OvNetPacketSenderTcp::sendPacket(OvNetPacket *packet, const char *debugText)
{
  if (packet == nullptr)
    return;
  int capacity = packet->getLength() + 5;
  if (capacity > 0xffff)
    capacity = 0xffff;

  // A small packet is copied under the lock, into a spare packet when there
  // is one: copying it costs less than a second lock or an allocation.
  const bool setText = myDebugLogging && packet->getCommand() < 256 && debugText != nullptr &&
                       debugText[0] != '\0';
  const int wanted = packet->getLength() + packet->getFooterLength();
  if (wanted <= SPARE_MAX_LENGTH)
  {
    myDataMutex.lock();
    OvNetPacket *copy = nullptr;
    if (!mySparePackets.empty() && mySparePackets.back()->getMaxLength() >= wanted)
    {
      copy = mySparePackets.back();
      mySparePackets.pop_back();
    }
    else
    {
      copy = new OvNetPacket(static_cast<std::uint16_t>(capacity));
    }
    copy->duplicatePacket(packet);
    copy->setDebugText(setText ? debugText : nullptr);
    stampIfIdle();
    myPacketList.push_back(copy);
    myDataMutex.unlock();
    return;
  }

  // A large copy is made outside the lock: only the append needs it.
  OvNetPacket *copy = new OvNetPacket(static_cast<std::uint16_t>(capacity));
  copy->duplicatePacket(packet);
  if (myDebugLogging && copy->getCommand() < 256 && debugText != nullptr &&
      debugText[0] != '\0')
    copy->setDebugText(debugText);

  myDataMutex.lock();
  stampIfIdle();
  myPacketList.push_back(copy);
  myDataMutex.unlock();
}

void OvNetPacketSenderTcp::stampIfIdle()
{
  // Time spent with nothing to send never counts as backed up: the wait
  // for progress starts when the first packet is queued, however long ago
  // sendData last ran.
  if (myPacketList.empty() && myPacket == nullptr)
    myLastGoodSend.setToNow();
}

int OvNetPacketSenderTcp::getPacketsQueued()
{
  myDataMutex.lock();
  const int count =
      static_cast<int>(myPacketList.size()) + (myPacket != nullptr ? 1 : 0);
  myDataMutex.unlock();
  return count;
}

bool OvNetPacketSenderTcp::backedUp()
{
  if (myBackupTimeout < -0.0000001)
    return false;
  const int seconds = myLastGoodSend.elapsedSec();
  if (seconds > 4 && seconds / 60.0 >= myBackupTimeout)
  {
    OvLog::log(OvLog::Normal,
               "%sConnection to %s backed up for %g minutes and is being closed",
               myLoggingPrefix.c_str(),
               mySocket != nullptr ? mySocket->getIpString() : "",
               myBackupTimeout);
    return true;
  }
  return false;
}

int OvNetPacketSenderTcp::gather(const char **out)
{
  const int first = myLength - myAlreadySent;
  if (!myGather)
    myGather.reset(new char[GATHER_SIZE]);
  if (first >= GATHER_SIZE)
    return first;
  char *const gathered = myGather.get();
  std::memcpy(gathered, myBuf + myAlreadySent, static_cast<size_t>(first));
  int total = first;
  for (OvNetPacket *packet : myPacketList)
  {
    const int length = packet->getLength();
    // A bad length is dealt with when that packet comes up on its own.
    if (length < 0 || length > OvNetPacket::MAX_LENGTH || total + length > GATHER_SIZE)
      break;
    std::memcpy(gathered + total, packet->getBuf(), static_cast<size_t>(length));
    total += length;
  }
  if (total > first)
    *out = gathered;
  return total;
}

bool OvNetPacketSenderTcp::sendData()
{
  const char *prefix = myLoggingPrefix.c_str();
  myDataMutex.lock();

  // Time spent with nothing to send never counts as backed up.
  if (myPacketList.empty() && myPacket == nullptr)
    myLastGoodSend.setToNow();

  while (true)
  {
    if (myPacketList.empty() && myPacket == nullptr)
    {
      myDataMutex.unlock();
      return true;
    }

    if (myPacket == nullptr)
    {
      myPacket = myPacketList.front();
      myPacketList.pop_front();
      myAlreadySent = 0;
      myBuf = myPacket->getBuf();
      myLength = myPacket->getLength();
      if (myDebugLogging && myPacket->getCommand() < 256)
      {
        OvLog::log(OvLog::Normal, "%s %s Starting sending tcp command %d", prefix,
                   myPacket->getDebugText(), myPacket->getCommand());
        if (myPacket->getCommand() == 0)
          OvLog::log(OvLog::Normal,
                     "%sgetCommand is %d when it probably shouldn't be", prefix,
                     myPacket->getCommand());
      }
    }

    const unsigned int command = myPacket->getCommand();
    const bool debugThis = myDebugLogging && command < 256;

    if (myLength < 0 || myLength > OvNetPacket::MAX_LENGTH)
    {
      OvLog::log(OvLog::Terse,
                 "%sOvNetPacketSenderTcp: getLength for command %u packet is bad at %d",
                 prefix, command, myLength);
      delete myPacket;
      myPacket = nullptr;
      continue;
    }

    if (myLength == myAlreadySent)
      OvLog::log(OvLog::Normal, "%sHave no data to send... but ...", prefix);

    const char *out = myBuf + myAlreadySent;
    int outLength = myLength - myAlreadySent;
    // Without debug logging, the rest of the packet under way and the queued
    // packets behind it go out in one write. Debug logging traces every packet
    // on its own, so it keeps to one packet per write.
    if (!myDebugLogging && !myPacketList.empty() && mySocket != nullptr)
      outLength = gather(&out);

    int ret = 0;
    if (mySocket != nullptr)
      ret = mySocket->write(out, static_cast<size_t>(outLength));
    else
      errno = 0;

    if (ret > 0)
    {
      myLastGoodSend.setToNow();
      int left = ret;
      while (left > 0)
      {
        const int part = std::min(left, myLength - myAlreadySent);
        myAlreadySent += part;
        left -= part;
        if (myAlreadySent >= myLength)
        {
          if (debugThis)
            OvLog::log(OvLog::Normal, "%s%sFinished sending tcp command %u", prefix,
                       myPacket->getDebugText(), command);
          // Kept for sendPacket to fill again, up to a few small ones.
          if (mySparePackets.size() < SPARE_COUNT && myPacket->getMaxLength() <= SPARE_MAX_LENGTH)
            mySparePackets.push_back(myPacket);
          else
            delete myPacket;
          myPacket = nullptr;
          // Written bytes beyond this packet belong to the gathered packets
          // behind it, in queue order.
          if (left > 0 && !myPacketList.empty())
          {
            myPacket = myPacketList.front();
            myPacketList.pop_front();
            myAlreadySent = 0;
            myBuf = myPacket->getBuf();
            myLength = myPacket->getLength();
          }
          else
          {
            break;
          }
        }
        else if (debugThis)
        {
          OvLog::log(OvLog::Normal, "%s%sContinue sending tcp command %u, sent %d",
                     prefix, myPacket->getDebugText(), command, ret);
        }
      }
      continue;
    }

    if (ret < 0)
    {
      const int err = errno;
      if (backedUp())
      {
        myDataMutex.unlock();
        return false;
      }
      if (err == EAGAIN || err == EWOULDBLOCK)
      {
        const std::string debugText = myPacket->getDebugText();
        myDataMutex.unlock();
        if (debugThis)
          OvLog::log(OvLog::Normal,
                     "%s%sContinue sending tcp command %u, no data could be sent",
                     prefix, debugText.c_str(), command);
        return true;
      }
      OvLog::log(OvLog::Normal,
                 "%sLinux failed write with error %d on packet %u with length of %d",
                 prefix, err, command, myLength);
      myDataMutex.unlock();
      return false;
    }

    if (backedUp())
    {
      myDataMutex.unlock();
      return false;
    }
    OvLog::log(myLogLevel,
               "%s Couldn't send packet with command %u and length %d: No data "
               "could be sent through socket (%d bytes sent until now).",
               prefix, command, myLength, myAlreadySent);
    myDataMutex.unlock();
    return true;
  }
}
