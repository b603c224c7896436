#include "OvServerServiceRequests.h"

#include <algorithm>

OvServerServiceRequests::OvServerServiceRequests() : myCount(0)
{
  myMutex.setLogName("OvServerServiceRequests::myMutex");
}

void OvServerServiceRequests::add(OvServerClient *client)
{
  myMutex.lock();
  myClients.push_back(client);
  myCount.store(static_cast<int>(myClients.size()), std::memory_order_release);
  myMutex.unlock();
}

void OvServerServiceRequests::takeAll(std::vector<OvServerClient *> *out)
{
  if (empty())
    return;
  myMutex.lock();
  out->insert(out->end(), myClients.begin(), myClients.end());
  myClients.clear();
  myCount.store(0, std::memory_order_release);
  myMutex.unlock();
}

void OvServerServiceRequests::remove(OvServerClient *client)
{
  myMutex.lock();
  myClients.erase(std::remove(myClients.begin(), myClients.end(), client), myClients.end());
  myCount.store(static_cast<int>(myClients.size()), std::memory_order_release);
  myMutex.unlock();
}

void OvServerServiceRequests::clear()
{
  myMutex.lock();
  myClients.clear();
  myCount.store(0, std::memory_order_release);
  myMutex.unlock();
}
