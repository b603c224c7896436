#ifndef OVNETPACKETRECEIVERUDP_H
#define OVNETPACKETRECEIVERUDP_H

#include <netinet/in.h>

#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "OvTime.h"

class OvSocket;

/// Takes one packet from each datagram waiting on a UDP socket and hands the
/// good ones, with the sender's address, to a callback.
///
/// The packet given to the callback points into the receiver's buffer and is
/// overwritten by the next datagram: a handler that keeps it copies it.
class OvNetPacketReceiverUdp
{
public:
  OvNetPacketReceiverUdp();
  ~OvNetPacketReceiverUdp();

  OvNetPacketReceiverUdp(const OvNetPacketReceiverUdp &) = delete;
  OvNetPacketReceiverUdp &operator=(const OvNetPacketReceiverUdp &) = delete;

  void setSocket(OvSocket *socket) { mySocket = socket; }
  OvSocket *getSocket() const { return mySocket; }
  /// Called with each good packet and its sender; not owned.
  void setProcessPacketCB(OvFunctor2<OvNetPacket *, struct sockaddr_in *> *functor)
  { myProcessPacketCB = functor; }
  OvFunctor2<OvNetPacket *, struct sockaddr_in *> *getProcessPacketCB() const
  { return myProcessPacketCB; }

  /// Reads and delivers every waiting datagram. False only without a socket
  /// or on a real read error.
  bool receivePacket();

protected:
  enum
  {
    BUFFER_SIZE = 32020
  };

  OvFunctor2<OvNetPacket *, struct sockaddr_in *> *myProcessPacketCB;
  OvSocket *mySocket;
  OvTime myLastPacket;
  OvNetPacket myPacket;
  char myBuff[BUFFER_SIZE];
};

#endif // OVNETPACKETRECEIVERUDP_H
