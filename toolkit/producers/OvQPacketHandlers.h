#ifndef OVQPACKETHANDLERS_H
#define OVQPACKETHANDLERS_H

#include "OvClientBase.h"
#include "OvFunctor.h"

#include <memory>
#include <string>
#include <vector>

class OvNetPacket;

/// The packet handlers of one producer or commander on its connection: one
/// functor per request name, bound to a member of the owner and owned here.
///
///   myHandlers.add("update", this, &OvQClientRobotProducer::handleUpdatePacket);
///   myHandlers.attach(myClient);        // on the GUI thread, unlocked
///   ...
///   myHandlers.detach(myClient);        // in stopProduction()
///
/// attach() and detach() call the client base, so the owner must not hold
/// its own lock around them. The functors are deleted with this object:
/// detach them first, so that the client base no longer refers to them.
class OvQPacketHandlers
{
public:
  typedef OvClientBase::Handler Handler;

  OvQPacketHandlers() = default;
  OvQPacketHandlers(const OvQPacketHandlers &) = delete;
  OvQPacketHandlers &operator=(const OvQPacketHandlers &) = delete;
  ~OvQPacketHandlers();

  /// Makes the handler of a request name; a name added twice keeps its
  /// first handler and returns it.
  template <class T>
  Handler *add(const char *name, T *owner, void (T::*member)(OvNetPacket *))
  {
    if (Handler *existing = find(name))
      return existing;
    myEntries.push_back(Entry{name, std::make_unique<OvFunctor1C<T, OvNetPacket *>>(owner, member), false});
    return myEntries.back().functor.get();
  }

  /// Adds every handler not yet attached to the client base, in the order
  /// made; with offeredOnly, only those whose name the server listed.
  /// Answers whether every handler it tried was accepted.
  bool attach(OvClientBase *client, bool offeredOnly = false);
  /// Adds the one handler of the name, when not attached yet.
  bool attach(OvClientBase *client, const char *name);
  /// Removes every attached handler from the client base.
  void detach(OvClientBase *client);

  /// The handler of the name; null when none was made.
  Handler *find(const char *name) const;
  /// Whether the handler of the name is attached to the client base.
  bool isAttached(const char *name) const;

  /// Whether the packet held every field a handler read from it. A field
  /// that was not there reads as 0 (or an empty text), which must never be
  /// stored: a handler reads its fields, asks this, and on false drops the
  /// packet whole. The drop is logged at the normal level as
  /// "<robot's log prefix><where> packet cut short, ignored".
  static bool isWhole(OvNetPacket *packet, int robotId, const char *where);

private:
  struct Entry
  {
    std::string name;
    std::unique_ptr<Handler> functor;
    bool attached;
  };
  Entry *findEntry(const char *name);
  const Entry *findEntry(const char *name) const;

  std::vector<Entry> myEntries;
};

#endif // OVQPACKETHANDLERS_H
