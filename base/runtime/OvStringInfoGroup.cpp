/*
 * Passes named value writers on to listeners and formats the values when a writer is called. The
 * typed adds bind a value functor and a printf format into a writer, and addString checks the name
 * and hands the writer to the callbacks under the group's lock. No value is read at that point:
 * the functor runs each time somebody invokes the writer with a buffer, outside this group's lock.
 * Callbacks have to be in the list before a name is added, since earlier names are not replayed to
 * a later callback.
 */
#include "OvStringInfoGroup.h"

#include "OvLog.h"
#include "OvUtil.h"

#include <cstdio>

OvStringInfoGroup::OvStringInfoGroup()
{
  myDataMutex.setLogName("OvStringInfoGroup::myDataMutex");
}

OvStringInfoGroup::~OvStringInfoGroup()
{
  // The callbacks belong to their listeners.
  myAddStringCBList.clear();
  myAddedStrings.clear();
}

bool OvStringInfoGroup::addString(const char *name, uint16_t maxLen,
                                  Writer *writer)
{
  // A null name is registered as the empty name, so a second null name is refused as a duplicate.
  std::string key = (name != nullptr) ? name : "";
  // The lock stays held while the listeners run, so that registrations from
  // several threads reach every listener one at a time and in one order.
  myDataMutex.lock();
  if (myAddedStrings.count(key) != 0)
  {
    OvLog::log(OvLog::Normal,
               "OvStringInfoGroups: Cannot add info '%s', duplicate",
               key.c_str());
    myDataMutex.unlock();
    return false;
  }

  OvLog::log(OvLog::Verbose, "OvStringInfoGroups: Adding info '%s'",
             key.c_str());
  // The name is recorded before the listeners run and stays recorded whatever they do with it.
  // They receive a pointer into the local key, which ends with this call, so a listener that keeps
  // the name must copy it.
  myAddedStrings.insert(key);
  for (AddStringCallback *callback : myAddStringCBList)
    callback->invoke(key.c_str(), maxLen, writer);
  OvLog::log(OvLog::Verbose, "OvStringInfoGroups: Added info '%s'",
             key.c_str());
  myDataMutex.unlock();
  return true;
}

bool OvStringInfoGroup::addStringInt(const char *name, uint16_t maxLen,
                                     OvRetFunctor<int> *functor,
                                     const char *format)
{
  // The null and 0 hold the places of the buffer and its length, which the caller of the writer
  // supplies; intWrapper returns at once for such values. The functor and format are bound as
  // pointers, so both must outlive the writer.
  return addString(
      name, maxLen,
      new OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<int> *,
                           const char *>(&OvStringInfoHolderFunctions::intWrapper,
                                         nullptr, 0, functor, format));
}

bool OvStringInfoGroup::addStringDouble(const char *name, uint16_t maxLen,
                                        OvRetFunctor<double> *functor,
                                        const char *format)
{
  return addString(
      name, maxLen,
      new OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<double> *,
                           const char *>(
          &OvStringInfoHolderFunctions::doubleWrapper, nullptr, 0, functor,
          format));
}

bool OvStringInfoGroup::addStringBool(const char *name, uint16_t maxLen,
                                      OvRetFunctor<bool> *functor,
                                      const char *format)
{
  return addString(
      name, maxLen,
      new OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<bool> *,
                           const char *>(
          &OvStringInfoHolderFunctions::boolWrapper, nullptr, 0, functor,
          format));
}

bool OvStringInfoGroup::addStringString(const char *name, uint16_t maxLen,
                                        OvRetFunctor<const char *> *functor,
                                        const char *format)
{
  return addString(
      name, maxLen,
      new OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<const char *> *,
                           const char *>(
          &OvStringInfoHolderFunctions::stringWrapper, nullptr, 0, functor,
          format));
}

void OvStringInfoGroup::addAddStringCallback(AddStringCallback *functor,
                                             int position)
{
  // Callbacks run from front to back, so one added at position 1 hears of a name before those
  // already in the list.
  if (position == 1)
    myAddStringCBList.push_front(functor);
  else if (position == 2)
    myAddStringCBList.push_back(functor);
  else
    OvLog::log(OvLog::Terse,
               "OvStringInfoGroup::addAddStringCallback: Invalid position.");
}

// --- Writers ---
//
// The size handed to snprintf is one less than the buffer, so at most
// bufferLen - 2 characters are written; the last byte is then ended as well.
// A buffer of length 0 has no room even for the end mark and is left alone.

void OvStringInfoHolderFunctions::intWrapper(char *buffer, uint16_t bufferLen,
                                             OvRetFunctor<int> *functor,
                                             const char *format)
{
  if (buffer == nullptr || bufferLen == 0)
    return;
  // With bufferLen 8 and the value 1234567 under "%d", snprintf gets size 7 and stores "123456"
  // with its end mark at index 6; the next line then ends index 7.
  snprintf(buffer, bufferLen - 1u, format, functor->invokeR());
  buffer[bufferLen - 1] = '\0';
}

void OvStringInfoHolderFunctions::doubleWrapper(char *buffer,
                                                uint16_t bufferLen,
                                                OvRetFunctor<double> *functor,
                                                const char *format)
{
  if (buffer == nullptr || bufferLen == 0)
    return;
  // With bufferLen 1 the size is 0 and snprintf stores nothing; the line below then leaves an
  // empty text.
  snprintf(buffer, bufferLen - 1u, format, functor->invokeR());
  buffer[bufferLen - 1] = '\0';
}

void OvStringInfoHolderFunctions::boolWrapper(char *buffer, uint16_t bufferLen,
                                              OvRetFunctor<bool> *functor,
                                              const char *format)
{
  if (buffer == nullptr || bufferLen == 0)
    return;
  // The bool becomes text first, so the format needs a string conversion such as "%s", not "%d".
  snprintf(buffer, bufferLen - 1u, format,
           OvUtil::convertBool(functor->invokeR()));
  buffer[bufferLen - 1] = '\0';
}

void OvStringInfoHolderFunctions::stringWrapper(
    char *buffer, uint16_t bufferLen, OvRetFunctor<const char *> *functor,
    const char *format)
{
  if (buffer == nullptr || bufferLen == 0)
    return;
  snprintf(buffer, bufferLen - 1u, format, functor->invokeR());
  buffer[bufferLen - 1] = '\0';
}
