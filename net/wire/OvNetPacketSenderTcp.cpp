#include "OvNetPacketSenderTcp.h"

#include <errno.h>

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
  // The copy is made outside the lock: only the append needs it.
  int capacity = packet->getLength() + 5;
  if (capacity > 0xffff)
    capacity = 0xffff;
  OvNetPacket *copy = new OvNetPacket(static_cast<std::uint16_t>(capacity));
  copy->duplicatePacket(packet);
  if (myDebugLogging && copy->getCommand() < 256 && debugText != nullptr &&
      debugText[0] != '\0')
    copy->setDebugText(debugText);

  myDataMutex.lock();
  myPacketList.push_back(copy);
  myDataMutex.unlock();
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

    int ret = 0;
    if (mySocket != nullptr)
      ret = mySocket->write(myBuf + myAlreadySent,
                            static_cast<size_t>(myLength - myAlreadySent));
    else
      errno = 0;

    if (ret > 0)
    {
      myLastGoodSend.setToNow();
      myAlreadySent += ret;
      if (myAlreadySent >= myLength)
      {
        if (debugThis)
          OvLog::log(OvLog::Normal, "%s%sFinished sending tcp command %u", prefix,
                     myPacket->getDebugText(), command);
        delete myPacket;
        myPacket = nullptr;
      }
      else if (debugThis)
      {
        OvLog::log(OvLog::Normal, "%s%sContinue sending tcp command %u, sent %d",
                   prefix, myPacket->getDebugText(), command, ret);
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
