/*
 * Keeps the named functors of one owner in step with the client base. Each entry's attached flag
 * records whether the client base accepted its functor, so a second attach() adds just what is
 * still missing and detach() removes just what was added. Nothing here locks.
 */
#include "OvQPacketHandlers.h"

#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"

#include <cstring>

OvQPacketHandlers::~OvQPacketHandlers() = default;

bool OvQPacketHandlers::attach(OvClientBase *client, bool offeredOnly)
{
  if (client == nullptr)
    return false;
  bool allAccepted = true;
  for (Entry &entry : myEntries)
  {
    // Skipped entries do not count against the answer: with nothing left to add, attach() answers
    // true.
    if (entry.attached || (offeredOnly && !client->hasData(entry.name.c_str())))
      continue;
    entry.attached = client->addHandler(entry.name.c_str(), entry.functor.get());
    // A refused handler does not end the loop; it stays unattached, so a later attach() tries it
    // again.
    allAccepted = allAccepted && entry.attached;
  }
  return allAccepted;
}

bool OvQPacketHandlers::attach(OvClientBase *client, const char *name)
{
  Entry *entry = findEntry(name);
  if (client == nullptr || entry == nullptr)
    return false;
  if (!entry->attached)
    entry->attached = client->addHandler(entry->name.c_str(), entry->functor.get());
  return entry->attached;
}

void OvQPacketHandlers::detach(OvClientBase *client)
{
  if (client == nullptr)
    return;
  for (Entry &entry : myEntries)
  {
    if (!entry.attached)
      continue;
    client->remHandler(entry.name.c_str(), entry.functor.get());
    // The entry and its functor stay, so attach() can add them again.
    entry.attached = false;
  }
}

OvQPacketHandlers::Handler *OvQPacketHandlers::find(const char *name) const
{
  const Entry *entry = findEntry(name);
  return entry == nullptr ? nullptr : entry->functor.get();
}

bool OvQPacketHandlers::isAttached(const char *name) const
{
  const Entry *entry = findEntry(name);
  return entry != nullptr && entry->attached;
}

OvQPacketHandlers::Entry *OvQPacketHandlers::findEntry(const char *name)
{
  for (Entry &entry : myEntries)
    if (name != nullptr && entry.name == name)
      return &entry;
  return nullptr;
}

const OvQPacketHandlers::Entry *OvQPacketHandlers::findEntry(const char *name) const
{
  // The cast lets both versions share one search, which changes nothing.
  return const_cast<OvQPacketHandlers *>(this)->findEntry(name);
}

bool OvQPacketHandlers::isWhole(OvNetPacket *packet, int robotId, const char *where)
{
  if (packet != nullptr && packet->isValid())
    return true;
  OvLog::log(OvLog::Normal, "%s%s packet cut short, ignored", OvQ::getRobotLogPrefix(robotId),
             where != nullptr ? where : "");
  return false;
}
