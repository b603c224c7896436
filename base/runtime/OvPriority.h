#ifndef OVPRIORITY_H
#define OVPRIORITY_H

#include <map>
#include <string>

/// The priority levels of configuration parameters and their display names.
/// Levels travel as plain ints (configuration parameters, packets).
class OvPriority
{
public:
  enum Priority
  {
    LEVEL_BASIC = 0,
    LEVEL_INTERMEDIATE = 1,
    LEVEL_ADVANCED = 2,
    LEVEL_EXPERT = 3,
    LEVEL_FACTORY = 4
  };

  /// Display name of a level, "Unknown" for any other value. The text is
  /// owned by the table and stays valid for the life of the program.
  static const char *nameOf(int priority);

protected:
  // Filled on first use, without a lock: the first use happens during
  // single-threaded start-up.
  static std::map<int, std::string> ourPriorityNames;
  static std::string ourUnknownPriorityName;
  static bool ourStringsInited;
};

#endif // OVPRIORITY_H
