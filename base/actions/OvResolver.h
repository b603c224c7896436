#ifndef OVRESOLVER_H
#define OVRESOLVER_H

#include <map>
#include <string>

class OvAction;
class OvActionDesired;
class OvRobot;

/// Combines the answers of a robot's actions into one desire each cycle.
///
/// The robot's action handler calls resolve() on its cycle thread with the
/// robot's mutex held; a resolver keeps no lock of its own.
class OvResolver
{
public:
  /// The robot's action list: ascending priority, equal priorities in the
  /// order they were added.
  typedef std::multimap<int, OvAction *> ActionMap;

  OvResolver(const char *name, const char *description = "");
  virtual ~OvResolver();

  /// The combined desire (owned by the resolver, valid until the next call),
  /// or none when no list is given.
  virtual OvActionDesired *resolve(ActionMap *actions, OvRobot *robot, bool logActions = false) = 0;
  virtual const char *getName() const;
  virtual const char *getDescription() const;

protected:
  std::string myName;
  std::string myDescription;
};

#endif // OVRESOLVER_H
