#include "OvNetPacketSenderTcp.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "OvLog.h"
#include "OvSocket.h"

namespace
{
/// Spare nodes a queueing thread took from a sender's offer and has not used
/// yet. A spare belongs to no sender, so it may serve any of them, and those
/// left are freed when the thread ends. The chain is a plain thread-local
/// pointer, which costs nothing to reach; the object that frees it at the
/// thread's end is made when the thread first takes spares.
thread_local OvNetPacketSenderTcp::Node *tSpareFirst = nullptr;
struct ThreadSpares
{
  bool made = true;
  ~ThreadSpares();
};
thread_local ThreadSpares tSpares;

/// Makes node hold a copy of the packet, of length bytes, and nothing else.
inline void fillNode(OvNetPacketSenderTcp::Node *node, OvNetPacket *packet, int length)
{
  node->next.store(nullptr, std::memory_order_relaxed);
  node->after = nullptr;
  node->length = length;
  node->command = packet->getCommand();
  node->debugText = nullptr;
  if (length > 0)
    OvNetPacket::copyBytes(node->bytes(), packet->getBuf(), static_cast<size_t>(length));
}

/// Puts node at the end of the list chained by after from *first to *last.
void append(OvNetPacketSenderTcp::Node **first, OvNetPacketSenderTcp::Node **last, int *count,
            OvNetPacketSenderTcp::Node *node)
{
  node->after = nullptr;
  if (*last != nullptr)
    (*last)->after = node;
  else
    *first = node;
  *last = node;
  ++*count;
}
} // namespace

ThreadSpares::~ThreadSpares()
{
  OvNetPacketSenderTcp::freeChain(tSpareFirst);
  tSpareFirst = nullptr;
}

OvNetPacketSenderTcp::OvNetPacketSenderTcp()
  : myHead(&myStub), myTail(&myStub), myOwnFirst(nullptr), myOwnLast(nullptr), myOwnCount(0),
    myCountSent(false), myGeneration(0), mySpareFirst(nullptr), mySpareLast(nullptr), mySpareCount(0),
    mySpares(nullptr),
    myDebugLogging(false), myLogLevel(OvLog::Verbose), mySocket(nullptr), myPacket(nullptr),
    myAlreadySent(0), myBuf(nullptr), myLength(0), myBackupTimeout(-1)
{
  myStub.next.store(nullptr, std::memory_order_relaxed);
  myStub.after = nullptr;
  myStub.length = 0;
  myStub.capacity = 0;
  myStub.command = 0;
  myStub.generation = 0;
  myStub.debugText = nullptr;
  myLastGoodSend.setToNow();
}

int OvNetPacketSenderTcp::dropAll(long *bytes)
{
  int count = 0;
  while (Node *node = popShared())
  {
    ++count;
    *bytes += node->length;
    freeNode(node);
  }
  if (myPacket != nullptr)
  {
    ++count;
    *bytes += myPacket->length;
    freeNode(myPacket);
    myPacket = nullptr;
  }
  while (Node *node = popOwn())
  {
    ++count;
    *bytes += node->length;
    freeNode(node);
  }
  myAlreadySent = 0;
  myBuf = nullptr;
  myLength = 0;
  return count;
}

void OvNetPacketSenderTcp::restart()
{
  long bytes = 0;
  int count = 0;
  {
    std::lock_guard<std::mutex> hold(myWriteMutex);
    // Raised first: a packet linked from now on under the old number is
    // dropped when it is taken off the list.
    myGeneration.fetch_add(1);
    count = dropAll(&bytes);
    myLastGoodSend.setToNow();
  }
  if (count > 0)
    OvLog::log(OvLog::Normal, "Deleted %d packets of %d bytes", count,
               static_cast<int>(bytes));
}

OvNetPacketSenderTcp::~OvNetPacketSenderTcp()
{
  long bytes = 0;
  std::lock_guard<std::mutex> hold(myWriteMutex);
  const int count = dropAll(&bytes);
  freeChain(mySpareFirst);
  freeChain(mySpares.exchange(nullptr));
  if (count > 0)
    OvLog::log(OvLog::Normal, "Deleted %d packets of %d bytes", count,
               static_cast<int>(bytes));
}

void OvNetPacketSenderTcp::setSocket(OvSocket *socket)
{
  std::lock_guard<std::mutex> hold(myWriteMutex);
  mySocket = socket;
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

OvNetPacketSenderTcp::Node *OvNetPacketSenderTcp::makeNode(OvNetPacket *packet,
                                                           const char *debugText)
{
  const int length = packet->getLength();
  Node *node = nullptr;
  if (length <= SPARE_ROOM)
  {
    // The whole offer is taken at once and used up by this thread, so that
    // queueing a packet costs no atomic operation beyond linking it.
    node = tSpareFirst;
    if (node == nullptr && mySpares.load(std::memory_order_relaxed) != nullptr)
    {
      // Reaching tSpares makes it, so that what is left is freed in the end.
      tSpares.made = true;
      node = mySpares.exchange(nullptr, std::memory_order_acquire);
    }
    if (node != nullptr)
      tSpareFirst = node->after;
  }
  if (node == nullptr)
  {
    const int capacity = length <= SPARE_ROOM ? static_cast<int>(SPARE_ROOM) : length;
    void *memory = ::operator new(sizeof(Node) + static_cast<size_t>(capacity));
    node = new (memory) Node;
    node->capacity = capacity;
  }
  fillNode(node, packet, length);
  if (debugText != nullptr)
  {
    const size_t size = std::strlen(debugText) + 1;
    node->debugText = new char[size];
    std::memcpy(node->debugText, debugText, size);
  }
  return node;
}

void OvNetPacketSenderTcp::freeNode(Node *node)
{
  delete[] node->debugText;
  node->~Node();
  ::operator delete(node);
}

void OvNetPacketSenderTcp::freeChain(Node *node)
{
  while (node != nullptr)
  {
    Node *after = node->after;
    freeNode(node);
    node = after;
  }
}

void OvNetPacketSenderTcp::retire(Node *node)
{
  if (node->capacity != SPARE_ROOM || mySpareCount >= SPARE_COUNT)
  {
    freeNode(node);
    return;
  }
  if (node->debugText != nullptr)
  {
    delete[] node->debugText;
    node->debugText = nullptr;
  }
  append(&mySpareFirst, &mySpareLast, &mySpareCount, node);
}

void OvNetPacketSenderTcp::offerSpares()
{
  if (mySpareFirst == nullptr || mySpares.load(std::memory_order_relaxed) != nullptr)
    return;
  Node *empty = nullptr;
  if (mySpares.compare_exchange_strong(empty, mySpareFirst, std::memory_order_release,
                                       std::memory_order_relaxed))
  {
    mySpareFirst = nullptr;
    mySpareLast = nullptr;
    mySpareCount = 0;
  }
}

void OvNetPacketSenderTcp::sendPacket(OvNetPacket *packet, const char *debugText)
{
  sendPacket(packet, debugText, myGeneration.load(std::memory_order_relaxed));
}

void OvNetPacketSenderTcp::sendPacket(OvNetPacket *packet, const char *debugText,
                                      unsigned int generation)
{
  if (packet == nullptr)
    return;
  const bool setText = myDebugLogging.load(std::memory_order_relaxed) &&
                       packet->getCommand() < 256 && debugText != nullptr &&
                       debugText[0] != '\0';
  const int length = packet->getLength();
  Node *node = tSpareFirst;
  if (node != nullptr && length <= SPARE_ROOM && !setText)
  {
    // The usual case, a small packet into a spare this thread holds, as
    // makeNode would take it.
    tSpareFirst = node->after;
    fillNode(node, packet, length);
  }
  else
  {
    node = makeNode(packet, setText ? debugText : nullptr);
  }
  node->generation = generation;
  // Linked at the tail: the exchange orders this packet after every one
  // queued before it, and the writer follows the links as they appear.
  Node *previous = myTail.exchange(node);
  previous->next.store(node, std::memory_order_release);
}

OvNetPacketSenderTcp::Node *OvNetPacketSenderTcp::popShared()
{
  Node *head = myHead;
  Node *next = head->next.load(std::memory_order_acquire);
  if (head == &myStub)
  {
    if (next == nullptr)
      return nullptr;
    myHead = next;
    head = next;
    next = head->next.load(std::memory_order_acquire);
  }
  if (next != nullptr)
  {
    myHead = next;
    return head;
  }
  // head is the last node linked. Unless another thread has already
  // exchanged the tail (and will link its packet shortly), the stub goes
  // behind it, so that head can be handed out without the list running dry.
  if (myTail.load(std::memory_order_acquire) != head)
    return nullptr;
  myStub.next.store(nullptr, std::memory_order_relaxed);
  Node *previous = myTail.exchange(&myStub);
  previous->next.store(&myStub, std::memory_order_release);
  next = head->next.load(std::memory_order_acquire);
  if (next != nullptr)
  {
    myHead = next;
    return head;
  }
  return nullptr;
}

void OvNetPacketSenderTcp::tally(Node *node)
{
  if (!myTally.empty() && myTally.back().command == node->command)
  {
    ++myTally.back().packets;
    myTally.back().bytes += node->length;
    return;
  }
  for (Tally &entry : myTally)
    if (entry.command == node->command)
    {
      ++entry.packets;
      entry.bytes += node->length;
      return;
    }
  Tally entry;
  entry.command = node->command;
  entry.packets = 1;
  entry.bytes = node->length;
  myTally.push_back(entry);
}

void OvNetPacketSenderTcp::takeShared()
{
  const bool count = myCountSent.load(std::memory_order_relaxed);
  const unsigned int generation = myGeneration.load(std::memory_order_relaxed);
  while (Node *node = popShared())
  {
    if (node->generation != generation)
    {
      retire(node);
      continue;
    }
    if (count)
    {
      // Mostly the same command as the packet before.
      if (!myTally.empty() && myTally.back().command == node->command)
      {
        ++myTally.back().packets;
        myTally.back().bytes += node->length;
      }
      else
      {
        tally(node);
      }
    }
    append(&myOwnFirst, &myOwnLast, &myOwnCount, node);
  }
}

OvNetPacketSenderTcp::Node *OvNetPacketSenderTcp::popOwn()
{
  Node *node = myOwnFirst;
  if (node == nullptr)
    return nullptr;
  myOwnFirst = node->after;
  if (myOwnFirst == nullptr)
    myOwnLast = nullptr;
  --myOwnCount;
  return node;
}

int OvNetPacketSenderTcp::getPacketsQueued()
{
  std::lock_guard<std::mutex> hold(myWriteMutex);
  takeShared();
  return myOwnCount + (myPacket != nullptr ? 1 : 0);
}

bool OvNetPacketSenderTcp::hasPacketsQueued()
{
  std::lock_guard<std::mutex> hold(myWriteMutex);
  takeShared();
  return myOwnCount > 0 || myPacket != nullptr || myHead != &myStub ||
         myTail.load() != &myStub;
}

void OvNetPacketSenderTcp::takeSentTally(std::vector<Tally> *tally)
{
  std::lock_guard<std::mutex> hold(myWriteMutex);
  takeShared();
  if (tally != nullptr)
  {
    tally->clear();
    tally->swap(myTally);
  }
  myTally.clear();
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
  OvNetPacket::copyBytes(gathered, myBuf + myAlreadySent, static_cast<size_t>(first));
  int total = first;
  // Counted up to the last one that has bytes: once those are written, the
  // empty packets behind it still wait, as they do when counted off one by
  // one.
  myGatheredNodes = 0;
  int count = 0;
  for (Node *node = myOwnFirst; node != nullptr; node = node->after)
  {
    const int length = node->length;
    // A bad length is dealt with when that packet comes up on its own.
    if (length < 0 || length > OvNetPacket::MAX_LENGTH || total + length > GATHER_SIZE)
      break;
    OvNetPacket::copyBytes(gathered + total, node->bytes(), static_cast<size_t>(length));
    total += length;
    ++count;
    if (length > 0)
      myGatheredNodes = count;
  }
  if (total > first)
    *out = gathered;
  return total;
}

bool OvNetPacketSenderTcp::sendData()
{
  const char *prefix = myLoggingPrefix.c_str();
  std::unique_lock<std::mutex> hold(myWriteMutex);
  // Whichever way the pass ends, the nodes it wrote are offered for reuse.
  struct OfferOnReturn
  {
    OvNetPacketSenderTcp *sender;
    ~OfferOnReturn() { sender->offerSpares(); }
  } offer{this};
  const bool debugLogging = myDebugLogging.load(std::memory_order_relaxed);

  // Time spent with nothing to send never counts as backed up: the wait for
  // progress starts when packets are first found queued. Packets queued
  // after this look wait for the next pass, so that threads queueing without
  // pause cannot keep this one writing for ever.
  if (myOwnFirst == nullptr && myPacket == nullptr)
    myLastGoodSend.setToNow();
  takeShared();

  while (true)
  {
    if (myOwnFirst == nullptr && myPacket == nullptr)
      return true;

    if (myPacket == nullptr)
    {
      myPacket = popOwn();
      myAlreadySent = 0;
      myBuf = myPacket->bytes();
      myLength = myPacket->length;
      if (debugLogging && myPacket->command < 256)
      {
        OvLog::log(OvLog::Normal, "%s %s Starting sending tcp command %d", prefix,
                   debugTextOf(myPacket), static_cast<int>(myPacket->command));
        if (myPacket->command == 0)
          OvLog::log(OvLog::Normal,
                     "%sgetCommand is %d when it probably shouldn't be", prefix,
                     static_cast<int>(myPacket->command));
      }
    }

    const unsigned int command = myPacket->command;
    const bool debugThis = debugLogging && command < 256;

    if (myLength < 0 || myLength > OvNetPacket::MAX_LENGTH)
    {
      OvLog::log(OvLog::Terse,
                 "%sOvNetPacketSenderTcp: getLength for command %u packet is bad at %d",
                 prefix, command, myLength);
      freeNode(myPacket);
      myPacket = nullptr;
      continue;
    }

    if (myLength == myAlreadySent)
      OvLog::log(OvLog::Normal, "%sHave no data to send... but ...", prefix);

    const char *out = myBuf + myAlreadySent;
    int outLength = myLength - myAlreadySent;
    int ret = 0;
    // Without debug logging, the rest of the packet under way and the queued
    // packets behind it go out in one write. Debug logging traces every packet
    // on its own, so it keeps to one packet per write.
    myGatheredNodes = 0;
    if (!debugLogging && myOwnFirst != nullptr && mySocket != nullptr)
      outLength = gather(&out);
    // A non-blocking socket is written without asking first whether it can
    // take data (one system call instead of two); that it cannot is then
    // taken as write reports it, with 0.
    if (mySocket != nullptr && mySocket->isNonBlocking())
    {
      ret = mySocket->writeNow(out, static_cast<size_t>(outLength));
      if (ret < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        ret = 0;
    }
    else if (mySocket != nullptr)
    {
      ret = mySocket->write(out, static_cast<size_t>(outLength));
    }
    else
      errno = 0;

    if (ret > 0 && ret == outLength && myGatheredNodes > 0)
    {
      // Everything gathered went: the packet under way and the gathered ones
      // behind it are done, in order. (Nothing is logged per packet: debug
      // logging never gathers.)
      myLastGoodSend.setToNow();
      retire(myPacket);
      for (int i = 0; i < myGatheredNodes; ++i)
        retire(popOwn());
      myGatheredNodes = 0;
      myPacket = nullptr;
      myAlreadySent = 0;
      myBuf = nullptr;
      myLength = 0;
      continue;
    }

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
                       debugTextOf(myPacket), command);
          retire(myPacket);
          myPacket = nullptr;
          // Written bytes beyond this packet belong to the gathered packets
          // behind it, in queue order.
          if (left > 0 && myOwnFirst != nullptr)
          {
            myPacket = popOwn();
            myAlreadySent = 0;
            myBuf = myPacket->bytes();
            myLength = myPacket->length;
          }
          else
          {
            break;
          }
        }
        else if (debugThis)
        {
          OvLog::log(OvLog::Normal, "%s%sContinue sending tcp command %u, sent %d",
                     prefix, debugTextOf(myPacket), command, ret);
        }
      }
      continue;
    }

    if (ret < 0)
    {
      const int err = errno;
      if (backedUp())
        return false;
      if (err == EAGAIN || err == EWOULDBLOCK)
      {
        if (debugThis)
          OvLog::log(OvLog::Normal,
                     "%s%sContinue sending tcp command %u, no data could be sent",
                     prefix, debugTextOf(myPacket), command);
        return true;
      }
      OvLog::log(OvLog::Normal,
                 "%sLinux failed write with error %d on packet %u with length of %d",
                 prefix, err, command, myLength);
      return false;
    }

    if (backedUp())
      return false;
    OvLog::log(myLogLevel,
               "%s Couldn't send packet with command %u and length %d: No data "
               "could be sent through socket (%d bytes sent until now).",
               prefix, command, myLength, myAlreadySent);
    return true;
  }
}
