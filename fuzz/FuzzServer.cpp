/*
 * Registers its own methods as request handlers on a server base through functor members, so that
 * a request comes back into this object, which reads the packet and answers the client that asked.
 * The user list, when wanted, is loaded during construction, before open().
 */
#include "FuzzServer.h"

#include <string>

#include "FuzzSupport.h"
#include "OvNetPacket.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvServerUserInfo.h"

namespace fuzz
{
const char *const SERVER_USER = "fuzz";
const char *const SERVER_PASSWORD = "pw";

FuzzServer::FuzzServer(bool withUsers)
    : myServer(new OvServerBase(false, "FuzzServer", false, "", "", false,
                                false, false, false, false)),
      myEchoCB(this, &FuzzServer::echo),
      myNumbersCB(this, &FuzzServer::numbers),
      myNothingCB(this, &FuzzServer::nothing)
{
  myServer->addData("alpha", "echoes a text", &myEchoCB, "string", "string");
  myServer->addData("beta", "reads numbers", &myNumbersCB, "int double",
                    "int", "Drive", nullptr);
  myServer->addData("gamma", "answers with nothing", &myNothingCB, "none",
                    "none", "Map", nullptr);
  myServer->addData("delta", "no handler", nullptr, "none", "none", nullptr,
                    "RETURN_SINGLE");
  if (withUsers)
  {
    const std::string path = scratchPath("users.txt");
    // The list is loaded from a file, so one is written first. Its user gets the group "Map",
    // which gamma is in, but not beta's "Drive".
    writeFile(path, std::string("UserInfoVersion1\nuser ") + SERVER_USER + " " +
                        SERVER_PASSWORD + " Map\n");
    myServer->loadUserInfo(path.c_str());
  }
}

FuzzServer::~FuzzServer()
{
  // Members are destroyed in reverse order, the functors before the server that was given their
  // addresses, so the server is closed while they still exist.
  myServer->close();
}

bool FuzzServer::open()
{
  return myServer->open(0, "127.0.0.1", true);
}

void FuzzServer::echo(OvServerClient *client, OvNetPacket *packet)
{
  char text[512];
  packet->bufToStr(text, sizeof(text));
  OvNetPacket reply;
  reply.strToBuf(text);
  client->sendPacketTcp(&reply);
}

void FuzzServer::numbers(OvServerClient *client, OvNetPacket *packet)
{
  const std::int32_t value = packet->bufToByte4();
  // Read to take the second argument from the packet; only the integer is sent back.
  packet->bufToDouble();
  OvNetPacket reply;
  reply.byte4ToBuf(value);
  client->sendPacketUdp(&reply);
}

void FuzzServer::nothing(OvServerClient *client, OvNetPacket *packet)
{
  OvNetPacket reply;
  client->sendPacketTcp(&reply);
}
} // namespace fuzz
