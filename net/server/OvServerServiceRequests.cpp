#include "OvServerServiceRequests.h"

#include <errno.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

OvServerServiceRequests::OvServerServiceRequests()
    : myCount(0), myWakeFD(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), myWaiting(false)
{
  myMutex.setLogName("OvServerServiceRequests::myMutex");
}

OvServerServiceRequests::~OvServerServiceRequests()
{
  if (myWakeFD >= 0)
    ::close(myWakeFD);
}

void OvServerServiceRequests::add(OvServerClient *client)
{
  myMutex.lock();
  myClients.push_back(client);
  myCount.store(static_cast<int>(myClients.size()));
  myMutex.unlock();
  wake();
}

void OvServerServiceRequests::takeAll(std::vector<OvServerClient *> *out)
{
  if (empty())
    return;
  myMutex.lock();
  out->insert(out->end(), myClients.begin(), myClients.end());
  myClients.clear();
  myCount.store(0);
  myMutex.unlock();
}

void OvServerServiceRequests::remove(OvServerClient *client)
{
  myMutex.lock();
  myClients.erase(std::remove(myClients.begin(), myClients.end(), client), myClients.end());
  myCount.store(static_cast<int>(myClients.size()));
  myMutex.unlock();
}

void OvServerServiceRequests::clear()
{
  myMutex.lock();
  myClients.clear();
  myCount.store(0);
  myMutex.unlock();
}

void OvServerServiceRequests::wake()
{
  // Both this load and the server thread's store of the flag are
  // sequentially consistent, as are the stores of what wakes it: either the
  // server thread sees what was published, or this sees it waiting.
  if (myWakeFD < 0 || !myWaiting.load())
    return;
  const std::uint64_t one = 1;
  // A full counter (never reached) is as good as a write: the wait ends.
  while (::write(myWakeFD, &one, sizeof(one)) < 0 && errno == EINTR)
  {
  }
}

void OvServerServiceRequests::clearWake()
{
  if (myWakeFD < 0)
    return;
  std::uint64_t count = 0;
  while (::read(myWakeFD, &count, sizeof(count)) < 0 && errno == EINTR)
  {
  }
}
