#ifndef OVCLIENTDATA_H
#define OVCLIENTDATA_H

#include <atomic>
#include <list>
#include <memory>
#include <string>

#include "OvArgumentBuilder.h"
#include "OvFunctor.h"
#include "OvMutex.h"

class OvNetPacket;

/// One named data item of a server's data list: its number, texts, command
/// group, data flags and the packet handlers attached to it.
///
/// The client keeps one record per listed number. When the server announces
/// a number again the client updates the record in place (setName,
/// setDescription), so the handlers attached to it stay.
///
/// A text handed out by a getter stays valid as long as the record lives,
/// even when the server announces a new text meanwhile: replaced texts are
/// kept until the record goes. The data flags are guarded by myDataMutex,
/// the handler list by myMutex, which is held while the handlers run.
/// Handlers are not owned.
class OvClientData
{
public:
  typedef OvFunctor1<OvNetPacket *> Handler;

  OvClientData(const char *name, const char *description,
               unsigned int command, Handler *functor = nullptr);
  virtual ~OvClientData();

  OvClientData(const OvClientData &) = delete;
  OvClientData &operator=(const OvClientData &) = delete;

  const char *getName() const { return myName.load()->c_str(); }
  const char *getDescription() const { return myDescription.load()->c_str(); }
  unsigned int getCommand() const { return myCommand; }
  const char *getArgumentDescription() const
  { return myArgumentDescription.load()->c_str(); }
  const char *getReturnDescription() const
  { return myReturnDescription.load()->c_str(); }
  const char *getCommandGroup() const { return myCommandGroup.load()->c_str(); }
  /// The flag words joined by "|".
  const char *getDataFlagsString() const { return myDataFlagsBuilder.getFullString(); }

  /// Null texts are stored as empty.
  void setName(const char *name);
  void setDescription(const char *description);
  void setArgRetDescs(const char *argumentDescription,
                      const char *returnDescription);
  void setCommandGroup(const char *commandGroup);
  /// Adds the words of a "|"-separated flag text; null is ignored.
  void addDataFlags(const char *dataFlags);
  /// Whether one of the flag words equals flag exactly (case matters).
  bool hasDataFlag(const char *flag);

  void addFunctor(Handler *functor);
  /// Removes every entry equal to functor.
  void remFunctor(Handler *functor);
  /// The handler list; read it between lockFunctorList and
  /// unlockFunctorList.
  std::list<Handler *> *getFunctorList() { return &myFunctorList; }
  int lockFunctorList() { return myMutex.lock(); }
  int unlockFunctorList() { return myMutex.unlock(); }

protected:
  typedef std::atomic<const std::string *> Text;
  /// Points field at text, keeping the text it held before alive.
  void setText(Text &field, const char *text);

  Text myName;
  Text myDescription;
  unsigned int myCommand;
  Text myArgumentDescription;
  Text myReturnDescription;
  Text myCommandGroup;
  OvMutex myDataMutex;
  OvArgumentBuilder myDataFlagsBuilder;
  OvMutex myMutex;
  std::list<Handler *> myFunctorList;
  // Every text the record has held, freed with it; guarded by myDataMutex.
  std::list<std::unique_ptr<std::string>> myTexts;
};

#endif // OVCLIENTDATA_H
