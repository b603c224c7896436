#include "OvDeviceConnection.h"

#include <mutex>

#include "OvBasePacket.h"

std::map<int, std::string> OvDeviceConnection::ourStrMap;
bool OvDeviceConnection::ourStrMapInited = false;

namespace
{
// Connections may be made on several threads at once; the table of status
// texts is filled by exactly one of them.
std::once_flag ourStrMapOnce;
} // namespace

OvDeviceConnection::OvDeviceConnection()
{
  std::call_once(ourStrMapOnce, &OvDeviceConnection::buildStrMap);
}

OvDeviceConnection::~OvDeviceConnection() {}

void OvDeviceConnection::buildStrMap()
{
  ourStrMap[NEVER_OPENED] = "never opened";
  ourStrMap[OPEN] = "open";
  ourStrMap[OPEN_FAILED] = "open failed";
  ourStrMap[CLOSED] = "closed";
  ourStrMap[CLOSED_ON_ERROR] = "closed on error";
  ourStrMapInited = true;
}

const char *OvDeviceConnection::getStatusMessage(int messageNumber)
{
  std::map<int, std::string>::const_iterator it = ourStrMap.find(messageNumber);
  if (it == ourStrMap.end())
    return nullptr;
  return it->second.c_str();
}

int OvDeviceConnection::writePacket(OvBasePacket *packet)
{
  if (packet == nullptr || packet->getLength() == 0)
    return 0;
  return write(packet->getBuf(), packet->getLength());
}
