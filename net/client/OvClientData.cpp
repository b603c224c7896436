/*
 * Keeps the texts, flag words and handler list of one data item so that one thread can read them
 * while another updates them. Every text setter ends in setText, which swaps an atomic pointer and
 * keeps the old string, so the text getters need no lock. Flag words are added and searched under
 * myDataMutex, while the handler list has its own mutex.
 */
#include "OvClientData.h"

#include <cstring>

OvClientData::OvClientData(const char *name, const char *description,
                           unsigned int command, Handler *functor)
    : myName(nullptr),
      myDescription(nullptr),
      myCommand(command),
      myArgumentDescription(nullptr),
      myReturnDescription(nullptr),
      myCommandGroup(nullptr),
      myDataFlagsBuilder(512, '|')
{
  myDataMutex.setLogName("OvClientData::myDataMutex");
  myMutex.setLogName("OvClientData::myMutex");
  // The five text fields start null and the getters dereference them unchecked, so each must pass
  // through setText before the constructor ends.
  setText(myName, name);
  setText(myDescription, description);
  setText(myArgumentDescription, "");
  setText(myReturnDescription, "");
  setText(myCommandGroup, "");
  // Flag texts of a single "|" or blanks are normal; they need no log line.
  myDataFlagsBuilder.setQuiet(true);
  if (functor != nullptr)
    addFunctor(functor);
}

OvClientData::~OvClientData()
{
}

// Compares only with the current text: setting "a", "b", "a" stores three strings, while setting
// "a" twice stores one and leaves the pointer unchanged.
void OvClientData::setText(Text &field, const char *text)
{
  if (text == nullptr)
    text = "";
  myDataMutex.lock();
  const std::string *current = field.load();
  if (current == nullptr || *current != text)
  {
    // The string gets its owner before the pointer is published, because readers load the field
    // without the mutex.
    myTexts.emplace_back(new std::string(text));
    field.store(myTexts.back().get());
  }
  myDataMutex.unlock();
}

void OvClientData::setName(const char *name) { setText(myName, name); }

void OvClientData::setDescription(const char *description)
{
  setText(myDescription, description);
}

// A null for either text replaces the old one with an empty text; it does not mean "leave
// unchanged".
void OvClientData::setArgRetDescs(const char *argumentDescription,
                                  const char *returnDescription)
{
  setText(myArgumentDescription, argumentDescription);
  setText(myReturnDescription, returnDescription);
}

void OvClientData::setCommandGroup(const char *commandGroup)
{
  setText(myCommandGroup, commandGroup);
}

void OvClientData::addDataFlags(const char *dataFlags)
{
  if (dataFlags == nullptr)
    return;
  myDataMutex.lock();
  myDataFlagsBuilder.addPlain(dataFlags);
  myDataMutex.unlock();
}

bool OvClientData::hasDataFlag(const char *flag)
{
  if (flag == nullptr)
    return false;
  bool found = false;
  myDataMutex.lock();
  for (unsigned int i = 0; i < myDataFlagsBuilder.getArgc(); ++i)
  {
    // The word belongs to the builder, so the mutex is held until the comparison is done.
    const char *word = myDataFlagsBuilder.getArg(i);
    if (word != nullptr && strcmp(word, flag) == 0)
    {
      found = true;
      break;
    }
  }
  myDataMutex.unlock();
  return found;
}

void OvClientData::addFunctor(Handler *functor)
{
  myMutex.lock();
  myFunctorList.push_back(functor);
  myMutex.unlock();
}

void OvClientData::remFunctor(Handler *functor)
{
  myMutex.lock();
  myFunctorList.remove(functor);
  myMutex.unlock();
}
