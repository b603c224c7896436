#ifndef OVSERVERDATA_H
#define OVSERVERDATA_H

#include <string>

#include "OvArgumentBuilder.h"
#include "OvFunctor.h"
#include "OvMutex.h"

class OvNetPacket;
class OvServerClient;

/// One entry of a server's registry: a named request or command with its
/// command number, its handler and the texts that clients receive in the
/// data list.
///
/// The flags "SLOW_PACKET" and "IDLE_PACKET" decide on which server thread
/// and when the server answers the data; every other flag only travels to
/// the client. Whether the record is slow or idle is fixed when it is made:
/// adding or removing flags later changes what the client is told, not how
/// the server treats it.
///
/// Texts, number and functors never change after construction and are read
/// without a lock; the flags have their own lock. The functors belong to
/// whoever registered the data and must outlive the record.
class OvServerData
{
public:
  /// Handler of a request: the connection that asked and its packet.
  typedef OvFunctor2<OvServerClient *, OvNetPacket *> Handler;
  /// The server's frequency query: (command number, internal call) ->
  /// shortest interval any client asked for (ms), -1 only on change, -2
  /// nobody.
  typedef OvRetFunctor2<long, unsigned int, bool> FrequencyFunctor;
  /// Told of the combined frequency whenever some client's requests change:
  /// (frequency, command number).
  typedef OvFunctor2<long, unsigned int> RequestChangedFunctor;

  /// The name and the three descriptions must be given; commandGroup and
  /// dataFlags may be null, and every functor may be null.
  OvServerData(const char *name, const char *description, unsigned int command,
               Handler *functor, const char *argumentDescription,
               const char *returnDescription, const char *commandGroup = nullptr,
               const char *dataFlags = nullptr,
               FrequencyFunctor *getFrequencyFunctor = nullptr,
               RequestChangedFunctor *requestChangedFunctor = nullptr,
               Handler *requestOnceFunctor = nullptr);
  virtual ~OvServerData();

  OvServerData(const OvServerData &) = delete;
  OvServerData &operator=(const OvServerData &) = delete;

  const char *getName() const { return myName.c_str(); }
  const char *getDescription() const { return myDescription.c_str(); }
  const char *getArgumentDescription() const { return myArgumentDescription.c_str(); }
  const char *getReturnDescription() const { return myReturnDescription.c_str(); }
  const char *getCommandGroup() const { return myCommandGroup.c_str(); }
  unsigned int getCommand() const { return myCommand; }
  Handler *getFunctor() const { return myFunctor; }
  Handler *getRequestOnceFunctor() const { return myRequestOnceFunctor; }
  bool isSlowPacket() const { return mySlowPacket; }
  bool isIdlePacket() const { return myIdlePacket; }

  /// The flags joined with "|"; a copy, since the flags may change meanwhile.
  std::string getDataFlagsString();
  /// Whether one flag equals the text exactly (case matters).
  bool hasDataFlag(const char *dataFlag);
  /// Adds the words of the text (split at blanks and "|") after the present
  /// flags. Always true.
  bool addDataFlags(const char *dataFlags);
  /// Removes the first flag equal to the text; false when none does.
  bool remDataFlag(const char *dataFlag);

  /// Asks the server for the combined frequency of this command and hands it
  /// to the request-changed functor; nothing when either functor is missing.
  /// Called on the server thread, which may walk its clients unlocked.
  void callRequestChangedFunctor();

protected:
  std::string myName;
  std::string myDescription;
  std::string myArgumentDescription;
  std::string myReturnDescription;
  std::string myCommandGroup;
  OvMutex myDataMutex;
  OvArgumentBuilder myDataFlags;
  unsigned int myCommand;
  Handler *myFunctor;
  FrequencyFunctor *myGetFrequencyFunctor;
  RequestChangedFunctor *myRequestChangedFunctor;
  Handler *myRequestOnceFunctor;
  bool mySlowPacket;
  bool myIdlePacket;
};

#endif // OVSERVERDATA_H
