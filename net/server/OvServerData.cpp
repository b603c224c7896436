/*
 * Keeps one registered command with its texts, functors and flag words. The constructor splits the
 * flag text into words and derives the slow and idle marks from them once; the flag methods
 * afterwards work on the word list alone and hold myDataMutex while they read or change it.
 * callRequestChangedFunctor takes no lock and chains two functors: the answer of the first is an
 * argument of the second.
 */
#include "OvServerData.h"

#include <cstring>

namespace
{
// Room for the flags of one record; the same capacity every builder of
// flag words in the server uses.
const unsigned int MAX_FLAGS = 512;

std::string textOrEmpty(const char *text)
{
  return (text != nullptr) ? text : "";
}
} // namespace

OvServerData::OvServerData(const char *name, const char *description,
                           unsigned int command, Handler *functor,
                           const char *argumentDescription,
                           const char *returnDescription,
                           const char *commandGroup, const char *dataFlags,
                           FrequencyFunctor *getFrequencyFunctor,
                           RequestChangedFunctor *requestChangedFunctor,
                           Handler *requestOnceFunctor)
    : myName(textOrEmpty(name)),
      myDescription(textOrEmpty(description)),
      myArgumentDescription(textOrEmpty(argumentDescription)),
      myReturnDescription(textOrEmpty(returnDescription)),
      myCommandGroup(textOrEmpty(commandGroup)),
      myDataFlags(MAX_FLAGS, '|'),
      myCommand(command),
      myFunctor(functor),
      myGetFrequencyFunctor(getFrequencyFunctor),
      myRequestChangedFunctor(requestChangedFunctor),
      myRequestOnceFunctor(requestOnceFunctor),
      mySlowPacket(false),
      myIdlePacket(false)
{
  myDataMutex.setLogName("OvServerData::myDataMutex");
  // A record made without flags is normal; an empty add must not be logged.
  myDataFlags.setQuiet(true);
  // The text goes in as an argument of "%s", so a percent sign in a flag is not read as a format.
  if (dataFlags != nullptr && dataFlags[0] != '\0')
    myDataFlags.add("%s", dataFlags);
  // Must follow the add above: on the still empty list both lookups would give false.
  mySlowPacket = hasDataFlag("SLOW_PACKET");
  myIdlePacket = hasDataFlag("IDLE_PACKET");
}

OvServerData::~OvServerData()
{
}

std::string OvServerData::getDataFlagsString()
{
  myDataMutex.lock();
  std::string ret;
  for (unsigned int i = 0; i < myDataFlags.getArgc(); ++i)
  {
    if (i > 0)
      ret += '|';
    ret += myDataFlags.getArg(i);
  }
  myDataMutex.unlock();
  return ret;
}

bool OvServerData::hasDataFlag(const char *dataFlag)
{
  if (dataFlag == nullptr)
    return false;
  bool ret = false;
  myDataMutex.lock();
  // Stopping at the first hit keeps a later, different flag from setting ret back to false.
  for (unsigned int i = 0; i < myDataFlags.getArgc() && !ret; ++i)
    ret = (strcmp(myDataFlags.getArg(i), dataFlag) == 0);
  myDataMutex.unlock();
  return ret;
}

bool OvServerData::addDataFlags(const char *dataFlags)
{
  if (dataFlags == nullptr || dataFlags[0] == '\0')
    return true;
  myDataMutex.lock();
  myDataFlags.add("%s", dataFlags);
  myDataMutex.unlock();
  return true;
}

bool OvServerData::remDataFlag(const char *dataFlag)
{
  if (dataFlag == nullptr)
    return false;
  bool ret = false;
  myDataMutex.lock();
  for (unsigned int i = 0; i < myDataFlags.getArgc(); ++i)
  {
    if (strcmp(myDataFlags.getArg(i), dataFlag) == 0)
    {
      // One removal ends the loop, since it changes the count being walked; with "A|B|A", removing
      // "A" leaves "B|A", and hasDataFlag("A") is still true.
      myDataFlags.removeArg(i, true);
      ret = true;
      break;
    }
  }
  myDataMutex.unlock();
  return ret;
}

void OvServerData::callRequestChangedFunctor()
{
  if (myGetFrequencyFunctor == nullptr || myRequestChangedFunctor == nullptr)
    return;
  // The result is passed on unfiltered, so the -2 for nobody asking also reaches the second
  // functor.
  long frequency = myGetFrequencyFunctor->invokeR(myCommand, true);
  myRequestChangedFunctor->invoke(frequency, myCommand);
}
