/*
 * Turns priority numbers into display names through a table filled on the first call, with one
 * shared text for numbers outside it.
 */
#include "OvPriority.h"

std::map<int, std::string> OvPriority::ourPriorityNames;
std::string OvPriority::ourUnknownPriorityName;
bool OvPriority::ourStringsInited = false;

const char *OvPriority::nameOf(int priority)
{
  if (!ourStringsInited)
  {
    ourPriorityNames[LEVEL_BASIC] = "Basic";
    ourPriorityNames[LEVEL_INTERMEDIATE] = "Intermediate";
    ourPriorityNames[LEVEL_ADVANCED] = "Advanced";
    ourPriorityNames[LEVEL_EXPERT] = "Expert";
    ourPriorityNames[LEVEL_FACTORY] = "Factory";
    ourUnknownPriorityName = "Unknown";
    ourStringsInited = true;
  }
  // find adds no entry for an unknown number, as operator[] would, so the table stays unchanged.
  std::map<int, std::string>::const_iterator it =
      ourPriorityNames.find(priority);
  if (it == ourPriorityNames.end())
    return ourUnknownPriorityName.c_str();
  return it->second.c_str();
}
