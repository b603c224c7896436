#ifndef OVSTRINGINFOGROUP_H
#define OVSTRINGINFOGROUP_H

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "OvFunctor.h"
#include "OvMutex.h"

/// Registry of named value strings.
///
/// A producer registers a name, a maximum length and a writer that puts the
/// current value into a buffer; the group hands every registration on to each
/// listener that added an add-string callback. The group keeps only the names
/// (to refuse duplicates); it owns neither the writers nor the callbacks.
class OvStringInfoGroup
{
public:
  /// Writes the current value as text into (buffer, buffer length).
  typedef OvFunctor2<char *, uint16_t> Writer;
  /// Told of each registration: (name, maximum length, writer).
  typedef OvFunctor3<const char *, uint16_t, Writer *> AddStringCallback;

  OvStringInfoGroup();
  virtual ~OvStringInfoGroup();

  OvStringInfoGroup(const OvStringInfoGroup &) = delete;
  OvStringInfoGroup &operator=(const OvStringInfoGroup &) = delete;

  /// Registers name and passes it on to every callback; false (and nothing
  /// passed on) when the name was added before.
  bool addString(const char *name, uint16_t maxLen, Writer *writer);

  // Register a value functor with a printf format for its value. Each makes a
  // writer that is never deleted, even when the name is refused.
  bool addStringInt(const char *name, uint16_t maxLen,
                    OvRetFunctor<int> *functor, const char *format = "%d");
  bool addStringDouble(const char *name, uint16_t maxLen,
                       OvRetFunctor<double> *functor,
                       const char *format = "%g");
  /// The format receives "true" or "false".
  bool addStringBool(const char *name, uint16_t maxLen,
                     OvRetFunctor<bool> *functor, const char *format = "%s");
  bool addStringString(const char *name, uint16_t maxLen,
                       OvRetFunctor<const char *> *functor,
                       const char *format = "%s");

  /// position 1 puts the callback first, 2 last; any other adds nothing.
  /// Callbacks are meant to be added before registrations start: this does
  /// not take the group's lock.
  void addAddStringCallback(AddStringCallback *functor, int position = 2);

protected:
  OvMutex myDataMutex;
  std::set<std::string> myAddedStrings;
  std::list<AddStringCallback *> myAddStringCBList;
};

/// Writers behind the typed adds of OvStringInfoGroup. Each formats the
/// functor's value with format into buffer, writing at most bufferLen - 2
/// characters and an end mark, and always ends the buffer at bufferLen - 1.
class OvStringInfoHolderFunctions
{
public:
  static void intWrapper(char *buffer, uint16_t bufferLen,
                         OvRetFunctor<int> *functor, const char *format);
  static void doubleWrapper(char *buffer, uint16_t bufferLen,
                            OvRetFunctor<double> *functor,
                            const char *format);
  static void boolWrapper(char *buffer, uint16_t bufferLen,
                          OvRetFunctor<bool> *functor, const char *format);
  static void stringWrapper(char *buffer, uint16_t bufferLen,
                            OvRetFunctor<const char *> *functor,
                            const char *format);
};

#endif // OVSTRINGINFOGROUP_H
